#!/usr/bin/env bash
# A window dragged part off the screen, under a window manager with real
# keys and mouse: the Measurement window dragged over the screen's right
# edge comes back at every start at the same place, whole on the screen at
# the height it was left, not a title bar's height higher each time.
#
# windows_restart_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 90
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/windows_lib.sh"

start_program ramp.tif 01
shot 01-started
main_menu m "Down Down Down Down Down Down Down Down Down Return"
MEASWIN=$(wait_window '^Measurement') || { fail "Measurement > Circle opened no Measurement window"; session_end; }
wait_quiet

read -r L T R _ <<<"$(frame_box "$MEASWIN")"
TOX=$((SCREENW - (R - L) + 41))
TOY=$((MAINBOTTOM + 25))
TY=$(title_y "$MEASWIN")
xdotool mousemove $((L + 60)) "$TY" mousedown 1
for ((I = 1; I <= 10; ++I)); do
  xdotool mousemove $((L + 60 + (TOX - L) * I / 10)) $((TY + (TOY - T) * I / 10))
  sleep 0.05
done
xdotool mouseup 1
wait_settled "$MEASWIN"
read -r L T R _ <<<"$(frame_box "$MEASWIN")"
echo "Measurement window dragged to $L,$T (right $R)"
shot 02-dragged
[ "$R" -gt "$SCREENW" ] && pass "the drag takes the Measurement window over the screen's right edge" ||
  fail "the Measurement window dragged over the screen's right edge stays at $L,$T (right $R)"
exit_program "first run"
PLACES=
for RUN in 2 3; do
  start_program ramp.tif "1$RUN"
  if MEASWIN=$(wait_window '^Measurement'); then
    wait_settled "$MEASWIN"
    BOX=$(frame_box "$MEASWIN")
    read -r ML MT MR MB <<<"$BOX"
    echo "start $RUN: Measurement window at $BOX"
    [ "$MT" -eq "$T" ] && [ "$MR" -le "$SCREENW" ] && [ "$ML" -ge 0 ] && [ "$MT" -ge "$MAINBOTTOM" ] &&
      pass "start $RUN: the Measurement window is back at its height, whole on the screen" ||
      fail "start $RUN: the Measurement window left at $L,$T comes back at $BOX"
    PLACES="$PLACES $ML,$MT"
  else
    fail "start $RUN: the Measurement window did not come back"
  fi
  shot "1$RUN-started-again"
  exit_program "start $RUN"
done
read -r P2 P3 <<<"$PLACES"
[ "$P2" = "$P3" ] && pass "the Measurement window keeps its place over starts" ||
  fail "the Measurement window moves at every start ($P2 -> $P3)"

session_end
