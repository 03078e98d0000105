#!/usr/bin/env bash
# Brings translations/*.ts up to date with the texts marked in the sources
# (QT_TRANSLATE_NOOP) with Debian's lupdate: new texts come in unfinished,
# texts gone from the sources are dropped. Write the English of each new
# text into the .ts file (by hand or with Qt Linguist); the build makes the
# .qm files. Usage: scripts/update-translations.sh [--check]
#   --check  changes nothing; fails when a .ts file is not up to date with
#            the sources or holds a text without its English.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)

# The sources of each translation file: the core's messages, which both
# programs print, stand in one file that goes into both programs' .qm files
# (cmake/translations.cmake); each program's own texts in its own.
declare -A sources=(
  [messages]="src/common/messages.h"
  [tobelu-cli]="src/cli"
  [tobelu]="src/app/usagetext.h"
)

status=0
for name in "${!sources[@]}"; do
  ts=translations/${name}_en.ts
  if [ "${1:-}" = --check ]; then
    copy=$(mktemp --suffix=.ts)
    cp "$ts" "$copy"
    # shellcheck disable=SC2086
    "$lupdate" -silent -locations none -no-obsolete -source-language ja -target-language en \
      ${sources[$name]} -ts "$copy"
    if ! cmp -s "$ts" "$copy"; then
      echo "$ts is not up to date with the sources (run scripts/update-translations.sh):"
      diff "$ts" "$copy" || true
      status=1
    fi
    rm -f "$copy"
    if grep -q 'type="unfinished"' "$ts"; then
      echo "$ts: texts without their English:"
      grep -B2 'type="unfinished"' "$ts" | grep '<source>' || true
      status=1
    fi
  else
    # shellcheck disable=SC2086
    "$lupdate" -locations none -no-obsolete -source-language ja -target-language en ${sources[$name]} -ts "$ts"
  fi
done
exit $status
