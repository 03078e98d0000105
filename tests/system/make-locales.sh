#!/bin/sh
# Makes the locales that the tests run the programs in, into FOLDER (for
# LOCPATH), from the locale sources of Debian's "locales" package; nothing
# is installed into the system. Usage: tests/make-locales.sh FOLDER
set -eu
folder=$1
mkdir -p "$folder"
for locale in ja_JP.UTF-8 en_US.UTF-8 ja_JP.EUC-JP; do
  [ -d "$folder/$locale" ] && continue
  # Warnings about the locale sources do not spoil the locale.
  localedef -c -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale" >/dev/null 2>&1 || true
  [ -d "$folder/$locale" ] || { echo "could not make $locale"; exit 1; }
done
