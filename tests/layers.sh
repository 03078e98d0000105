#!/bin/sh
# Checks that the folders of src/ depend one way: a file includes headers of
# its own folder and of the folders below it, never of one above.
#
#   common < sources, copies < model < learn, generate < widgets < dialogs < shell < app
#   cli sits on the core (common to generate).
src=${1:?usage: layers.sh <src folder>}
rank() {
  case $1 in
    common) echo 1 ;; sources | copies) echo 2 ;; model) echo 3 ;;
    learn | generate) echo 4 ;; cli | widgets) echo 5 ;; dialogs) echo 6 ;;
    shell) echo 7 ;; app) echo 8 ;;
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
