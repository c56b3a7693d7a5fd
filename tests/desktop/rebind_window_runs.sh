#!/bin/sh
# The two runs of rebind_window.sh, inside its X server.
#   rebind_window_runs.sh CITYDRIVE SCRIPTDIR DATADIR OUTDIR
set -eu
game=$1 scripts=$2 data=$3 out=$4
pid=
# The scenarios' screenshots land beside the logs, not wherever the tests were started.
out=$(cd "$out" && pwd)
cd "$out"

# Starts the game on a scenario in the background, its output in LOG.
play() {
  log=$2
  if [ -n "${CD_GAME_PRELOAD:-}" ]; then
    env LD_PRELOAD="$CD_GAME_PRELOAD" "$game" --windowed --screensize 1280x720 \
      --script "$1" --data-dir "$data" >"$log" 2>&1 &
  else
    "$game" --windowed --screensize 1280x720 --script "$1" --data-dir "$data" >"$log" 2>&1 &
  fi
  pid=$!
}

fail() {
  echo "$1"
  cat "$log"
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Waits until the game logs TEXT (or ends, or two minutes pass).
wait_for() {
  n=0
  until grep -q "$1" "$log"; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before it logged \"$1\""
    n=$((n + 1))
    [ "$n" -le 1200 ] || fail "the game did not log \"$1\""
    sleep 0.1
  done
}

# The keys go to the game's window: it takes the keyboard focus first.
focus() {
  window=$(xdotool search --sync --name '^City Drive$' | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

finish() {
  if ! wait "$pid"; then
    fail "the scenario failed"
  fi
  cat "$log"
}

# Run 1: the throttle moves from W to I, with the keyboard.
play "$scripts/rebind_window_1.scn" "$out/rebind_1.log"
wait_for "Waiting for a key for THROTTLE"
focus
xdotool key i
# On a loaded machine the first press can reach the server before the window has the focus:
# press again, a few seconds apart, until the game takes it.
tries=0
until grep -q "Key bindings: THROTTLE on I" "$log"; do
  tries=$((tries + 1))
  [ "$tries" -le 12 ] || break
  sleep 5
  grep -q "Key bindings: THROTTLE on I" "$log" && break
  focus
  xdotool key i
done
finish

# Run 2, a new launch: W does nothing, I drives; then tilt follows the mouse.
play "$scripts/rebind_window_2.scn" "$out/rebind_2.log"
wait_for "Note: hold w"
focus
xdotool keydown w
wait_for "Note: hold i"
xdotool keyup w
xdotool keydown i
wait_for "Note: mouse right"
xdotool keyup i
xdotool mousemove --window "$window" 1200 360
wait_for "Note: mouse middle"
xdotool mousemove --window "$window" 640 360
finish
