#!/usr/bin/env bash
# Formats every manual page given with man's warnings on and fails on any
# warning. Exit status 77 (skipped) when man is not installed.
set -euo pipefail
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
export LC_ALL=C.UTF-8 MANWIDTH=80
status=0
for page in "$@"; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) || { echo "$page: man failed"; status=1; }
  # Japanese runs its sentences on: no blank after a full stop or a comma.
  if [[ $page == */ja/* ]] && man -l "$page" 2>/dev/null | grep -n '[。、] '; then
    echo "$page: a blank after 。 or 、 (above)"
    status=1
  fi
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
