# Shared by the project's scripts: installing the Debian packages that are
# missing, and the project's version. Source it; it defines functions only.

_tobelu_apt_updated=

# Runs apt-get with its arguments, with sudo when not root, without
# questions; the package lists are updated once per script before the first
# installation.
apt_get() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  if [ -z "$_tobelu_apt_updated" ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
    _tobelu_apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" </dev/null
}

# Installs those of the Debian packages named that are not installed, and
# says which; does nothing when every one is.
install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# Prints the project's version, as the CMake project states it (the one
# place it is written; the build hands it to the programs, the help page and
# the manual pages).
project_version() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  sed -n 's/^project( *Tobelu VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt"
}
