#!/usr/bin/env bash
# Installs the Debian packages that building, testing or running Tobelu needs,
# but only those that are missing. Usage: scripts/deps.sh build|run|test|fuzz
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libbenchmark-dev libdivsufsort-dev)
# IPAPGothic has the metrics the windows were laid out for; Noto is the fallback.
window=(fonts-ipafont-gothic fonts-noto-cjk qt6-qpa-plugins qt6-translations-l10n)
fuzzer=(clang libclang-rt-14-dev)
case "${1:-build}" in
  run) packages+=("${window[@]}") ;;
  fuzz) packages+=("${fuzzer[@]}") ;;
  # The tests start the real program under Xvfb and a window manager, run
  # the fuzzer, format the manual pages and check the Debian package with its
  # metainfo and desktop entry.
  test) packages+=("${window[@]}" "${fuzzer[@]}" xvfb xauth x11-utils openbox wmctrl xdotool man-db groff-base
                   lintian appstream desktop-file-utils) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
