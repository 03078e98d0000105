#!/usr/bin/env bash
# Checks that Tobelu installs like a desktop program: checks the layout of an
# installed tree, runs tobelu-cli from it, then starts the installed program
# through its link in bin under a private X server, presses F1 and checks
# that the desktop was asked to open the help page that lies beside the
# program's real file.
#
# Usage: scripts/check-install.sh [--cli|--window] [TREE]
#   Without TREE, builds in ${TOBELU_BUILD_DIR:-build} and installs into a
#   temporary DESTDIR with the prefix /usr/local. With TREE, checks TREE/usr
#   as it is (a Debian package unpacked with dpkg-deb -x, for instance) and
#   builds and installs nothing. --cli checks only what the package
#   tobelu-cli holds, --window only what the package tobelu holds, each
#   working in a tree without the other.
set -euo pipefail
part=both
case "${1:-}" in
  --cli) part=cli; shift ;;
  --window) part=window; shift ;;
esac
tree=${1:-}
if [ -n "$tree" ]; then tree=$(cd "$tree" && pwd); fi
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
source scripts/xsession.sh

build=${TOBELU_BUILD_DIR:-build}
version=$(project_version)
metainfo=share/metainfo/io.github.tobelu.tobelu.metainfo.xml

scripts/deps.sh run
ensure_x_tools
if [ -z "$tree" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --parallel --target tobelu tobelu-cli
fi

begin_session_cleanup

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

if [ -n "$tree" ]; then
  root=$tree/usr
else
  DESTDIR="$work/dest" cmake --install "$build" --prefix /usr/local >"$work/install.log"
  root=$work/dest/usr/local
fi

# want cli|window: whether this run checks that part.
want() { [ "$part" = both ] || [ "$part" = "$1" ]; }
# Files, compressed or not (a Debian package compresses the manual pages).
check_files() {
  local f
  for f in "$@"; do
    [ -f "$root/$f" ] || [ -f "$root/$f.gz" ] && pass "$f" || fail "$f is missing"
  done
}

if want cli; then
  [ -x "$root/bin/tobelu-cli" ] && pass "bin/tobelu-cli" || fail "bin/tobelu-cli is missing or not executable"
  check_files share/man/{,ja/}man1/tobelu-cli.1 share/tobelu/translations/tobelu-cli_en.qm \
              share/bash-completion/completions/tobelu-cli
  if cli_version=$("$root/bin/tobelu-cli" --version 2>&1) && [[ "$cli_version" == "tobelu-cli (Tobelu) $version"* ]]; then
    pass "tobelu-cli --version: ${cli_version%%$'\n'*}"
  else
    fail "tobelu-cli --version gave \"$cli_version\", expected tobelu-cli (Tobelu) $version"
  fi
  # Its English, found beside it (the check runs in C.UTF-8).
  cli_error=$("$root/bin/tobelu-cli" "$work/missing" 2>&1 || true)
  if [ "$cli_error" = "tobelu-cli: $work/missing: cannot open the file (No such file or directory)" ]; then
    pass "tobelu-cli speaks English in C.UTF-8"
  else
    fail "tobelu-cli in C.UTF-8 said \"$cli_error\""
  fi
  if printf 'ab' | "$root/bin/tobelu-cli" -l 9 --no-line-breaks >"$work/cli.out" && [ "$(cat "$work/cli.out")" = ababa ]; then
    pass "tobelu-cli learns standard input"
  else
    fail "tobelu-cli -l 9 --no-line-breaks on \"ab\" wrote \"$(cat "$work/cli.out")\""
  fi
fi

if ! want window; then
  [ "$failures" -eq 0 ] && echo "install check passed" || echo "install check: $failures failed"
  exit $((failures > 0))
fi

[ -x "$root/lib/tobelu/tobelu" ] && pass "lib/tobelu/tobelu" || fail "lib/tobelu/tobelu is missing or not executable"
check_files share/man/{,ja/}man1/tobelu.1 share/tobelu/translations/tobelu_en.qm share/bash-completion/completions/tobelu
if usage=$("$root/bin/tobelu" --help 2>&1) && [[ "$usage" == "Usage: tobelu [FILE]..."* ]]; then
  pass "tobelu --help speaks English in C.UTF-8"
else
  fail "tobelu --help in C.UTF-8 gave \"${usage%%$'\n'*}\""
fi
for f in lib/tobelu/help/index.htm share/applications/tobelu.desktop "$metainfo" \
         share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/tobelu.png; do
  [ -f "$root/$f" ] && pass "$f" || fail "$f is missing"
done
if [ "$(readlink "$root/bin/tobelu" || true)" = ../lib/tobelu/tobelu ]; then
  pass "bin/tobelu -> ../lib/tobelu/tobelu"
else
  fail "bin/tobelu is not a link to ../lib/tobelu/tobelu"
fi
if grep -q "<release version=\"$version\"" "$root/$metainfo" 2>/dev/null; then
  pass "the metainfo lists the release $version"
else
  fail "the metainfo does not list the release $version"
fi
if grep -q "Ver$version" "$root/lib/tobelu/help/index.htm" 2>/dev/null \
   && ! grep -q "@PROJECT_VERSION@" "$root/lib/tobelu/help/index.htm"; then
  pass "the help page names Ver$version"
else
  fail "the help page does not name Ver$version"
fi
# A generator is never the program a user means for a text file: the entry
# takes files from the command line, drops and "open with", and claims no type.
if grep -q '^MimeType=' "$root/share/applications/tobelu.desktop"; then
  fail "the desktop entry claims file types: $(grep '^MimeType=' "$root/share/applications/tobelu.desktop")"
else
  pass "the desktop entry claims no file type"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/tobelu.desktop" && pass "desktop entry is valid" \
    || fail "desktop entry does not validate"
fi

# The desktop's opener, replaced by one that writes down what it was given.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"

start_xvfb
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  "$root/bin/tobelu" >"$work/tobelu.log" 2>&1 &
app_pid=$!
main=$(wait_window "Tobelu")
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 0.5
keys F1
for i in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done

expected="file://$root/lib/tobelu/help/index.htm"
opened=$(head -n 1 "$work/opened" 2>/dev/null || true)
# The opener is given the page's URL or its path.
if [ "$opened" = "$expected" ] || [ "$opened" = "${expected#file://}" ]; then
  pass "F1 opened $opened"
else
  fail "F1 opened \"$opened\", expected \"$expected\""
fi
if xdotool search --onlyvisible --name '^Tobelu$' | grep -vxq "$main"; then
  fail "a message box appeared after F1"
fi

[ "$failures" -eq 0 ] && echo "install check passed" || echo "install check: $failures failed"
exit $((failures > 0))
