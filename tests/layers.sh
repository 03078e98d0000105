#!/bin/sh
# Checks that the folders of src/ depend one way: a file includes headers of
# its own folder and of the folders below it, never of one above.
#
#   common < model < generate < widgets < dialogs < shell < app
#   cli sits on the core (common, model, generate).
#   sources (folders and archives of sources) sits beside model and includes
#   only common/ and its own headers.
src=${1:?usage: layers.sh <src folder>}
rank() {
  case $1 in
    common) echo 1 ;; model|sources) echo 2 ;; generate) echo 3 ;; cli) echo 4 ;;
    widgets) echo 4 ;; dialogs) echo 5 ;; shell) echo 6 ;; app) echo 7 ;;
    *) echo 0 ;;
  esac
}
status=0
for file in $(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.h.in'); do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  for included in $(sed -n 's/^#include "\([a-z]*\)\/.*"/\1/p' "$file" | sort -u); do
    if [ "$(rank "$included")" -gt "$own" ] || { [ "$folder" = cli ] && [ "$included" = widgets ]; }; then
      echo "${file#"$src"/} includes a header of $included/, a layer above $folder/"
      status=1
    elif [ "$folder" = sources ] && [ "$included" != common ] && [ "$included" != sources ]; then
      echo "${file#"$src"/} includes a header of $included/; sources/ includes only common/ and its own"
      status=1
    fi
  done
done
exit $status
