#!/bin/sh
# Checks that the folders of src/ depend one way: a file includes headers of
# its own folder and of the folders below it, never of one above.
#
#   common < model < generate < widgets < dialogs < shell < app
#   widemodel sits beside generate: common, its own headers and the random source.
#   cli sits on the core (common, model, generate).
src=${1:?usage: layers.sh <src folder>}
rank() {
  case $1 in
    common) echo 1 ;; model) echo 2 ;; generate) echo 3 ;; widemodel) echo 3 ;; cli) echo 4 ;;
    widgets) echo 4 ;; dialogs) echo 5 ;; shell) echo 6 ;; app) echo 7 ;;
    *) echo 0 ;;
  esac
}
status=0
for file in $(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.h.in'); do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  for included in $(sed -n 's/^#include "\([a-z]*\)\/.*"/\1/p' "$file" | sort -u); do
    if [ "$(rank "$included")" -gt "$own" ] || { [ "$folder" = cli ] && [ "$included" = widgets ]; } \
       || { [ "$folder" = widemodel ] && [ "$included" = model ]; }; then
      echo "${file#"$src"/} includes a header of $included/, a layer above $folder/"
      status=1
    fi
  done
done
exit $status
