#!/usr/bin/env bash
# Shows what a user sees: starts the built program under a private X server
# (Xvfb, xcb platform) with a window manager (openbox), learns a sample text
# given on its command line, generates text and saves screenshots of the
# main window (also resized and maximised), the menu 元文章(U), the viewer,
# the settings dialog and the version dialog, each with its window frame.
#
# Usage: scripts/screenshots.sh [--listing] [FOLDER]     (default build/screenshots)
# --listing also refreshes data/screenshots/main.png, the main window as the
# software listing shows it (see the metainfo in data/).
# Builds the program in ${TOBELU_BUILD_DIR:-build} first; installs what it
# needs (Xvfb, openbox, xdotool, wmctrl, ImageMagick, the Japanese fonts)
# when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
source scripts/xsession.sh

build=${TOBELU_BUILD_DIR:-build}
listing=
if [ "${1:-}" = --listing ]; then listing=data/screenshots/main.png; shift; fi
out=${1:-$build/screenshots}

scripts/deps.sh run
ensure_x_tools
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel --target tobelu
mkdir -p "$out"
out=$(cd "$out" && pwd)

begin_session_cleanup

# A sample source text in UTF-8.
cat >"$work/sample.txt" <<'TEXT'
春の朝、川のほとりを歩いていると、小さな舟が流れてきた。
舟には手紙が一通だけ載っていて、宛名はなかった。
私はその手紙を拾い上げ、しばらく川の音を聞いていた。
手紙には、遠い町の古い本屋のことが書いてあった。
本屋の主人は、毎朝川の水を汲んで店の前に打ち水をするという。
私はいつかその町へ行き、本屋の前に立ってみたいと思った。
TEXT

start_xvfb
start_openbox
# import can stall on a busy server: give it a bounded time and one more try.
shot() {
  timeout 30 import -frame -window "$1" "$out/$2" || timeout 30 import -frame -window "$1" "$out/$2"
  echo "saved $out/$2"
}

# Started in the sample's folder and given its bare name, so that the source
# list shows "sample.txt" and no temporary folder.
program=$(cd "$build/src" && pwd)/tobelu
(cd "$work" && QT_QPA_PLATFORM=xcb exec "$program" sample.txt) >"$work/tobelu.log" 2>&1 &
app_pid=$!
main=$(wait_window "Tobelu")
sleep 1                       # the sample is learned right after the window shows
refocus() { xdotool windowfocus --sync "$main" 2>/dev/null || true; sleep 0.3; }
refocus

# 作成文章(N) > 作成(M): generate 1000 characters.
keys alt+n m
sleep 1
shot "$main" main.png

# The menu 元文章(U) open, with its check item at the end: the whole screen,
# as the menu is a window of its own.
keys alt+u
sleep 0.7
timeout 30 import -window root "$out/menu-source.png" || true
echo "saved $out/menu-source.png"
keys Escape
sleep 0.3
refocus

# 元文章(U) > 状態遷移ﾋﾞｭｰｱ(V), then look up the state "川の" (order 2).
keys alt+u v
viewer=$(wait_window "状態遷移ﾋﾞｭｰｱ")
sleep 0.5
xdotool type --delay 150 "川の"
sleep 0.5
shot "$viewer" viewer.png
# Its OK button (3480, 5040; 1215 x 495 twips), at any scale.
scale=${QT_SCALE_FACTOR:-1}
xdotool mousemove --window "$viewer" "$(awk -v s="$scale" 'BEGIN {print int(272 * s)}')" \
  "$(awk -v s="$scale" 'BEGIN {print int(352 * s)}')" click 1
wait_window_gone "状態遷移ﾋﾞｭｰｱ"
refocus

# ﾍﾙﾌﾟ(H) > ﾊﾞｰｼﾞｮﾝ情報(A).
keys alt+h a
version=$(wait_window "ﾊﾞｰｼﾞｮﾝ情報")
sleep 0.5
shot "$version" version.png
keys Return
wait_window_gone "ﾊﾞｰｼﾞｮﾝ情報"
refocus

# Alt+O presses the button 設定(O). Sources are loaded, so the question
# comes first.
keys alt+o
question=$(wait_window "Tobelu" 5 "$main")
shot "$question" settings-question.png
keys Return
settings=$(wait_window "設定")
sleep 0.5
shot "$settings" settings.png
keys Escape
wait_window_gone "設定"

# The layout at a small size and maximised.
xdotool windowsize "$main" 560 420
sleep 1
shot "$main" main-small.png
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
sleep 1
shot "$main" main-maximised.png

echo "screenshots in $out"
if [ -n "$listing" ]; then
  # Without its time stamps, so that the file changes only with the picture.
  convert "$out/main.png" -strip "$listing"
  echo "saved $listing (its size goes into the metainfo's <image>)"
fi
