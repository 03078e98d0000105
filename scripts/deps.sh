#!/usr/bin/env bash
# Installs the Debian packages that building, testing or running Tobelu needs,
# but only those that are missing. Usage: scripts/deps.sh build|run|test|fuzz
set -euo pipefail
source "$(dirname "$0")/common.sh"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libgl-dev libbenchmark-dev libdivsufsort-dev zlib1g-dev libuchardet-dev libarchive-dev libmecab-dev)
# IPAPGothic has the metrics the windows were laid out for; Noto is the fallback.
window=(fonts-ipafont-gothic fonts-noto-cjk qt6-qpa-plugins qt6-translations-l10n)
fuzzer=(clang libclang-rt-14-dev mecab-ipadic-utf8)
case "${1:-build}" in
  run) packages+=("${window[@]}") ;;
  fuzz) packages+=("${fuzzer[@]}") ;;
  # The tests start the real program under Xvfb and a window manager, run
  # the fuzzer, format the manual pages, make the locales they run the
  # programs in and check the Debian package with its metainfo and desktop entry.
  test) packages+=("${window[@]}" "${fuzzer[@]}" xvfb xauth x11-utils openbox wmctrl xdotool man-db groff-base locales bash-completion
                   lintian appstream desktop-file-utils
                   # The morpheme tests split with MeCab's IPA dictionary.
                   mecab-ipadic-utf8) ;;
esac

install_missing_packages "${packages[@]}"
