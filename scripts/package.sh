#!/usr/bin/env bash
# Builds the Debian packages tobelu_<version>_<arch>.deb (the window program)
# and tobelu-cli_<version>_<arch>.deb (the command-line program), with their
# source package and debug-symbols packages, from this tree, into FOLDER. Installs
# the missing build dependencies that debian/control names first, with sudo
# when not root.
#
# Usage: scripts/package.sh [FOLDER]     (default build-deb)
# DEB_BUILD_OPTIONS=nocheck skips the test suite inside the package build.
# Install the result with: sudo apt install ./FOLDER/tobelu_<version>_<arch>.deb
# (and/or ./FOLDER/tobelu-cli_<version>_<arch>.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
out=${1:-build-deb}
export DEBIAN_FRONTEND=noninteractive
source scripts/common.sh

install_missing_packages dpkg-dev
profile=()
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profile=(-Pnocheck) ;; esac
if ! dpkg-checkbuilddeps "${profile[@]}" 2>/dev/null; then
  echo "Installing the missing build dependencies of debian/control"
  apt_get build-dep -y -qq --no-install-recommends "${profile[@]}" ./
fi

# The package's version is the project's: debian/changelog must say so.
project_version=$(project_version)
package_version=$(dpkg-parsechangelog -S Version)
if [ "$package_version" != "$project_version" ]; then
  echo "debian/changelog is at $package_version, the project at $project_version:" >&2
  echo "add a changelog entry for $project_version first." >&2
  exit 1
fi

# A clean copy of the tree (what git tracks, plus new files it does not
# ignore), so that build folders stay out of the source package.
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/tobelu-$package_version"
rm -rf "$tree" "$out"/tobelu_"$package_version"* "$out"/tobelu-dbgsym_"$package_version"_* \
  "$out"/tobelu-cli_"$package_version"_* "$out"/tobelu-cli-dbgsym_"$package_version"_*
mkdir "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -C "$source" --null -T - --ignore-failed-read -cf - \
    | tar -C "$tree" -xf -
else
  tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
fi

(cd "$tree" && dpkg-buildpackage -us -uc -jauto "${profile[@]}")
rm -rf "$tree"
ls "$out"/tobelu_"$package_version"_*.deb "$out"/tobelu-cli_"$package_version"_*.deb
