#!/usr/bin/env bash
# Builds the Debian packages and checks them: lintian (no errors, and no
# warnings but those overridden with a reason in debian/), the AppStream
# metainfo and the desktop entry through their validators, that tobelu-cli
# depends on no desktop library, and each package unpacked alone through
# scripts/check-install.sh. Installs nothing into the
# machine's own /usr; the package is unpacked into a temporary folder.
#
# Usage: scripts/check-package.sh [FOLDER]     (default build-deb)
# DEB_BUILD_OPTIONS is passed on to the package build (nocheck skips the
# test suite in it).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-deb}
scripts/deps.sh test

bash scripts/package.sh "$out"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

echo "== lintian"
lintian --fail-on error,warning --display-info "$out/tobelu_${version}_${arch}.changes"

echo "== AppStream metainfo and desktop entry"
appstreamcli validate --no-net data/io.github.tobelu.tobelu.metainfo.xml
# The listed size of the screenshot is that of the picture (PNG: width and
# height as 32-bit big-endian numbers from byte 16 on).
read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 data/screenshots/main.png)
size="width=\"$(((w3 << 24) + (w2 << 16) + (w1 << 8) + w0))\" height=\"$(((h3 << 24) + (h2 << 16) + (h1 << 8) + h0))\""
if ! grep -q "<image type=\"source\" $size>" data/io.github.tobelu.tobelu.metainfo.xml; then
  echo "the metainfo's screenshot does not give the picture's size: $size" >&2
  exit 1
fi
desktop-file-validate data/tobelu.desktop

echo "== tobelu-cli needs no desktop"
cli_depends=$(dpkg-deb -f "$out/tobelu-cli_${version}_${arch}.deb" Depends)
echo "tobelu-cli depends on: $cli_depends"
if grep -Eq 'libqt6(gui|widgets)|fonts-' <<<"$cli_depends"; then
  echo "tobelu-cli depends on more than QtCore" >&2
  exit 1
fi

# Morphemes need MeCab's dictionary, which both packages recommend.
for package in tobelu-cli tobelu; do
  if ! dpkg-deb -f "$out/${package}_${version}_${arch}.deb" Recommends | grep -q 'mecab-ipadic-utf8'; then
    echo "$package does not recommend mecab-ipadic-utf8" >&2
    exit 1
  fi
done

echo "== Each package unpacked alone"
trees=$(mktemp -d)
trap 'rm -rf "$trees"' EXIT
mkdir "$trees/cli" "$trees/window"
dpkg-deb -x "$out/tobelu-cli_${version}_${arch}.deb" "$trees/cli"
dpkg-deb -x "$out/tobelu_${version}_${arch}.deb" "$trees/window"
# The metainfo again, now with its desktop entry and icons beside it.
appstreamcli validate-tree --no-net "$trees/window"
bash scripts/check-install.sh --cli "$trees/cli"
bash scripts/check-install.sh --window "$trees/window"
