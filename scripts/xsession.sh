# Shared by scripts/screenshots.sh and scripts/check-install.sh: a private
# X server (Xvfb) on which the program runs with the xcb platform, driven by
# xdotool. Source it; it defines functions only.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Installs the X tools that are missing (with sudo when not root).
ensure_x_tools() {
  install_missing_packages xvfb xdotool imagemagick openbox wmctrl
}

# Starts Xvfb on the first free display from :90 on, at 96 dots per inch,
# and exports DISPLAY. Sets XVFB_PID.
start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x900x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

# Starts the openbox window manager on $DISPLAY and waits until it runs, so
# that windows get a frame, are placed and can be maximised as on a desktop.
# Sets WM_PID.
start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  local i
  for i in $(seq 50); do
    wmctrl -m >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}

stop_xvfb() {
  if [ -n "${WM_PID:-}" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
    WM_PID=
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# Prints the id of a visible window whose title is exactly $1 and whose id
# is not $3, waiting up to ${2:-15} seconds for it.
wait_window() {
  local title=$1 seconds=${2:-15} other=${3:-} id i
  for i in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | grep -vx "${other:-none}" | tail -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window \"$title\" appeared" >&2
  return 1
}

# Waits until no visible window has the title $1 (up to ${2:-15} seconds).
wait_window_gone() {
  local title=$1 seconds=${2:-15} i
  for i in $(seq $((seconds * 10))); do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window \"$title\" did not close" >&2
  return 1
}

# Sends keys to the window that has the focus, with a pause after each.
keys() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

# Makes a scratch folder in $work and, when the script exits, stops the
# program started as $app_pid and the X server and removes the folder.
begin_session_cleanup() {
  work=$(mktemp -d)
  app_pid=
  trap 'if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi; stop_xvfb; rm -rf "$work"' EXIT
}
