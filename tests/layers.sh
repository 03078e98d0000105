#!/bin/sh
# Checks that the folders of src/ depend one way: a file includes headers of
# its own folder and of the folders below it, never of one above.
#
#   common < sources, copies < model < learn, generate < widgets < dialogs < shell < app
#   widemodel sits beside learn and generate, but never includes model/.
#   morphemes (MeCab, a library of its own) sits on widemodel and, like it,
#   never includes model/.
#   cli sits on the core (common to generate) and morphemes; so do widgets.
#
# Inside the folders of the core that are untangled (listed in `untangled`),
# also that no two files know each other: a file and its header (name.h,
# name.cpp) include nothing whose own file or header includes them back.
src=${1:?usage: layers.sh <src folder>}
rank() {
  case $1 in
    common) echo 1 ;; sources | copies) echo 2 ;; model) echo 3 ;;
    learn | generate | widemodel) echo 4 ;; cli | widgets | morphemes) echo 5 ;; dialogs) echo 6 ;;
    shell) echo 7 ;; app) echo 8 ;;
    *) echo 0 ;;
  esac
}
status=0
for file in $(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.h.in'); do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  for included in $(sed -n 's/^#include "\([a-z]*\)\/.*"/\1/p' "$file" | sort -u); do
    if [ "$(rank "$included")" -gt "$own" ] || { [ "$folder" = cli ] && [ "$included" = widgets ]; } \
       || { [ "$folder" = widemodel ] && [ "$included" = model ]; } \
       || { [ "$folder" = morphemes ] && { [ "$included" = model ] || [ "$included" = widgets ] || [ "$included" = cli ]; }; }; then
      echo "${file#"$src"/} includes a header of $included/, a layer above $folder/"
      status=1
    elif [ "$folder" = sources ] && [ "$included" != common ] && [ "$included" != sources ]; then
      echo "${file#"$src"/} includes a header of $included/; sources/ includes only common/ and its own"
      status=1
    fi
  done
done

# The core's folders in which no two units include each other; copies/
# (KeptText builds the CopyIndex made from it) is not among them yet.
untangled="common sources copies model learn generate"
edges=$(for folder in $untangled; do
  [ -d "$src/$folder" ] || continue
  for file in $(find "$src/$folder" -name '*.h' -o -name '*.cpp'); do
    unit=$folder/$(basename "$file" | sed 's/\.\(h\|cpp\)$//')
    sed -n 's/^#include "\([a-z]*\/[a-z0-9_]*\)\.h"/\1/p' "$file" | while read -r included; do
      [ "$included" != "$unit" ] && echo "$unit $included"
    done
  done
done | sort -u)
pairs=$(echo "$edges" | awk 'NF == 2 { seen[$1 " " $2] = 1; order[++n] = $1 " " $2 }
  END { for (i = 1; i <= n; ++i) { split(order[i], e, " "); if (e[1] < e[2] && (e[2] " " e[1]) in seen) print e[1] " " e[2] } }')
if [ -n "$pairs" ]; then
  echo "$pairs" | while read -r a b; do echo "$a and $b include each other"; done
  status=1
fi
exit $status
