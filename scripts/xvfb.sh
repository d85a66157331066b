# Sourced by the scripts that run the GUI tests (scripts/test.sh, scripts/windows.sh):
#   start_xvfb  without DISPLAY, starts an Xvfb of our own on a free display number and exports DISPLAY
#               (with DISPLAY set, uses that display and starts nothing)
#   stop_xvfb   ends the Xvfb that start_xvfb started, if any (for the caller's EXIT trap)
# Xvfb picks the number itself and writes it once it accepts connections, so two runs at the same time never
# race for one number and nothing polls the display.

xvfb_pid=""

start_xvfb() {
  [ -n "${DISPLAY:-}" ] && return 0
  local dir fifo n=""
  dir=$(mktemp -d)
  fifo=$dir/display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r n <"$fifo" || true
  rm -rf "$dir"
  if [ -z "$n" ]; then
    echo "Xvfb did not start; no X display for the GUI tests" >&2
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$n"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
