#!/usr/bin/env bash
# Builds the Debian package and checks it: lintian (no errors, and no
# warnings but those overridden with a reason in debian/), the AppStream
# metainfo and the desktop entry through their validators, and the unpacked
# package through scripts/check-install.sh. Installs nothing into the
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

echo "== The unpacked package"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$out/tobelu_${version}_${arch}.deb" "$tree"
# The metainfo again, now with its desktop entry and icons beside it.
appstreamcli validate-tree --no-net "$tree"
bash scripts/check-install.sh "$tree"
