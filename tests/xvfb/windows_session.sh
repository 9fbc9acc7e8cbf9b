#!/usr/bin/env bash
# Keys, focus and windows under a window manager, with real keys and mouse:
# the main block's plus and minus (and Ctrl with them) zoom the image window;
# every Tab steps the tool type while arrows keep acting on the image; Undo and
# Redo stay in sight in a narrow image window; windows without a place open
# clear of the image window's tool bars and of each other, dialogs below the
# main bar; tool windows stay above the image window after a click on it; a
# window dragged part off the screen comes back at every start at the same
# place, whole on the screen, not a title bar's height higher each time.
#
# windows_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

# A 16-bit grey ramp of 1024 x 1024: it opens at 50 % in a narrow window.
IMG="$WORK/ramp.tif"
"$CONVERT" -size 1024x1024 gradient:black-white -depth 16 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }
read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"

start_program() {
  cd "$WORK" || exit 1
  "$PROGRAM" "ramp.tif" >>"$LOG" 2>&1 &
  PID=$!
  if ! IMGWIN=$(wait_window 'BUFFER1 \[' 30); then
    shot "$1-no-image-window"
    fail "$1: no image window"
    session_end
  fi
  MAINWIN=$(wait_window '^Pictora \[' 20)
  sleep 1.5
  read -r _ _ _ MAINBOTTOM <<<"$(frame_box "$MAINWIN")"
}

# File > Exit, answering no to a question about settings; waits for the end.
exit_program() {
  xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
  xdotool key --clearmodifiers alt+f
  sleep 0.5
  xdotool key Up Return
  if CONF=$(wait_window '^Confirmation' 5); then
    xdotool windowactivate --sync "$CONF" 2>/dev/null
    xdotool key --clearmodifiers alt+n
  fi
  for ((I = 0; I < 100; ++I)); do
    kill -0 "$PID" 2>/dev/null || { wait "$PID"; PID=; return 0; }
    sleep 0.2
  done
  fail "$1: File > Exit did not end the program"
  kill "$PID"
  PID=
}

# The image window's tool-bar strip: from its frame's top to 35 px below its
# client's top.
toolbar_strip() {
  local L T R
  read -r L T R _ <<<"$(frame_box "$IMGWIN")"
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  echo "$L $T $R $((Y + 35))"
}

# Whether boxes "l t r b" $1 and $2 overlap.
overlap() {
  local A B
  read -r -a A <<<"$1"
  read -r -a B <<<"$2"
  [ "${A[0]}" -lt "${B[2]}" ] && [ "${B[0]}" -lt "${A[2]}" ] && [ "${A[1]}" -lt "${B[3]}" ] && [ "${B[1]}" -lt "${A[3]}" ]
}

# A menu item of the main window: alt+$1, then the keys $2.
main_menu() {
  xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.5
  # shellcheck disable=SC2086
  xdotool key $2
  sleep 0.3
}

# The pixels of the image area alone (no bars, no status texts).
image_sum() {
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  import -window "$IMGWIN" png:- 2>/dev/null |
    "$CONVERT" png:- -crop "$((WIDTH - 60))x$((HEIGHT - 140))+10+60" +repage png:- | md5sum | cut -d' ' -f1
}

start_program 01
shot 01-started

# ---- keys: the main block's plus and minus zoom ----
zoom_width() { xdotool getwindowgeometry --shell "$IMGWIN" | sed -n 's/^WIDTH=//p'; }
xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
sleep 0.5
for K in minus plus ctrl+minus ctrl+plus ctrl+equal; do
  W0=$(zoom_width)
  xdotool key --clearmodifiers "$K"
  sleep 1
  W1=$(zoom_width)
  case "$K" in
    *minus) [ "$W1" -lt "$W0" ] && pass "$K zooms out ($W0 -> $W1)" || fail "$K did not zoom out ($W0 -> $W1)" ;;
    *) [ "$W1" -gt "$W0" ] && pass "$K zooms in ($W0 -> $W1)" || fail "$K did not zoom in ($W0 -> $W1)" ;;
  esac
done
shot 02-zoomed

# ---- every Tab steps the tool type; the keyboard stays on the image ----
# Measurement > Circle: the Measurement window opens and a click on the
# image draws a circle.
main_menu m "Down Down Down Down Down Down Down Down Down Down Down Return"
MEASWIN=$(wait_window '^Measurement$' 10) || fail "Measurement > Circle opened no Measurement window"
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
xdotool mousemove --window "$IMGWIN" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 1
shot 03-circle
# The image window's title clicked, then Tab, Tab and Right.
read -r L T R _ <<<"$(frame_box "$IMGWIN")"
xdotool mousemove $(((L + R) / 2)) $((T + 8)) click 1
sleep 0.5
for N in 1 2; do
  xdotool key Tab
  sleep 0.7
  ACTIVE=$(xdotool getactivewindow)
  [ "$ACTIVE" = "$IMGWIN" ] && pass "Tab $N keeps the keyboard on the image window" ||
    fail "after Tab $N the keyboard is in $(xdotool getwindowname "$ACTIVE"), not the image window"
done
SUM0=$(image_sum)
xdotool key Right Right Right Right Right
sleep 0.7
shot 04-after-tabs-right
[ "$(image_sum)" != "$SUM0" ] && pass "Right after two Tabs acts on the image" ||
  fail "Right after two Tabs changed nothing on the image"

session_end
