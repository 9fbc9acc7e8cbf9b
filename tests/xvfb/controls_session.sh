#!/usr/bin/env bash
# Window managers: openbox metacity
# Time limit: 120
# Controls that take the first time, with the real mouse and keys: the first
# double-click on a row of the Buffers window shows that row's image window,
# in front and active, in one-window mode and with a window each, also when
# another image window covers it; a click on one circle and a Ctrl+click on
# another select the second every time, also after an Undo brought back the
# selection of its snapshot; a limit typed in Brightness & Contrast and left
# by a click into the other field counts as with Enter. Every check waits for
# what it expects with a deadline, so that a loaded machine only slows it.
#
# controls_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

for N in a b; do
  "$CONVERT" -size 400x300 gradient:gray20-gray80 -depth 8 -colorspace Gray "$WORK/$N.tif" ||
    { fail "no test image"; exit 1; }
done
# Wide enough for the whole tool-mode bar of the circles.
"$CONVERT" -size 800x400 gradient:gray40-gray60 -depth 8 -colorspace Gray "$WORK/c.tif" ||
  { fail "no test image"; exit 1; }

# Window $1 is the active one and above image windows $2...
in_front() {
  local W=$1 O
  shift
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$W" ] || return 1
  for O in "$@"; do
    [ "$(stack_index "$W")" -gt "$(stack_index "$O")" ] || return 1
  done
}
# The centre of row $1 (from 1) of the Buffers window's list, in the window:
# rows of 50 pixels, the first centred 333 pixels below the client's top.
row_y() { echo $((333 + 50 * ($1 - 1))); }
# A double-click on row $1, with the Buffers window as it is (the user does
# not activate it first).
dblclick_row() {
  xdotool mousemove --window "$BUFWIN" 80 "$(row_y "$1")"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
}

cd "$WORK" || exit 1
"$PROGRAM" a.tif b.tif c.tif >>"$LOG" 2>&1 &
PID=$!
# The buffer opens in one-window mode: its one window shows image 3.
if ! ONE=$(wait_window '^BUFFER1 \[3\]' 40); then
  shot 01-no-image-window
  fail "no image window after a start with three paths"
  session_end
fi
MAINWIN=$(wait_window '^Pictora \[' 20)
BUFWIN=$(wait_window '^Buffers$' 20) || { fail "no Buffers window"; session_end; }
shot 01-started

# ---- 1. a double-click on a Buffers row shows its window in front ----
# One-window mode, its window closed: the first double-click on row 1 shows
# it with image 1.
close_window "$ONE"
wait_gone '^BUFFER1' 20 || fail "the image window did not close"
dblclick_row 1
if IMG1=$(wait_window '^BUFFER1 \[1\]' 15) && wait_for 15 eval "in_front $IMG1"; then
  pass "one-window mode: the first double-click on row 1 shows its window, active"
else
  shot 02-one-window
  fail "one-window mode: the first double-click on row 1 showed no active window"
fi
# A window each: the Buffers window's one-window button up, then rows 2 and
# 1 double-clicked, row 1's window dragged over row 2's.
xdotool mousemove --window "$BUFWIN" 145 128 click 1
dblclick_row 2
if IMG2=$(wait_window '^BUFFER1 \[2\]' 15) && IMG1=$(wait_window '^BUFFER1 \[1\]' 5) &&
  wait_for 15 eval "in_front $IMG2 $IMG1"; then
  pass "the first double-click on row 2 opens its own window in front, active"
else
  shot 03-row2
  fail "the first double-click on row 2 opened no window of its own in front (one-window mode still?)"
  session_end
fi
read -r L1 T1 R1 _ <<<"$(frame_box "$IMG1")"
read -r L2 T2 _ _ <<<"$(frame_box "$IMG2")"
XT=$(((L1 + R1) / 2))
YT=$(title_y "$IMG1")
DX=$((L2 + 20 - L1)) DY=$((T2 + 20 - T1))
xdotool mousemove "$XT" "$YT" mousedown 1
for S in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((XT + DX * S / 8)) $((YT + DY * S / 8))
  sleep 0.05
done
xdotool mouseup 1
wait_for 10 eval "in_front $IMG1 $IMG2" || fail "the dragged window 1 is not in front"
overlap "$(frame_box "$IMG1")" "$(frame_box "$IMG2")" || fail "window 1 was not dragged over window 2"
shot 04-covered
for K in 2 1 2; do
  if [ "$K" = 1 ]; then W=$IMG1 O=$IMG2; else W=$IMG2 O=$IMG1; fi
  dblclick_row "$K"
  if wait_for 15 eval "in_front $W $O"; then
    pass "a double-click on row $K brings its covered window in front, active"
  else
    shot "05-row$K-covered"
    fail "a double-click on row $K left its window covered or not active (active $(xdotool getactivewindow), stacking $(stack_index "$W") under $(stack_index "$O"))"
  fi
done

# ---- 2. Ctrl+click adds a circle to the selection, also after Undo ----
dblclick_row 3
IMG3=$(wait_window '^BUFFER1 \[3\]' 15) || { shot 06-no-window3; fail "no window of image 3"; session_end; }
xdotool windowactivate --sync "$IMG3" 2>/dev/null
main_menu m "Down Down Down Down Down Down Down Down Down Return" # Measurement > Circle
if MEASWIN=$(wait_window '^Measurement' 15); then
  xdotool windowmove "$MEASWIN" 1400 600
fi
C1X=100 C2X=280 CY=150
# White pixels (a selected tool's colour) in the 30 x 30 box around circle $1.
white_at() {
  import -window "$IMG3" png:- 2>/dev/null | "$CONVERT" png:- -crop "30x30+$(($1 - 15))+$((CY - 15))" +repage \
    -colorspace Gray -threshold 90% -format "%[fx:round(mean*w*h)]" info:
}
# Pixels of the box around circle $1 that differ from the image without tools.
drawn_at() {
  import -window "$IMG3" png:- 2>/dev/null | "$CONVERT" png:- -crop "30x30+$(($1 - 15))+$((CY - 15))" +repage \
    "$OUT/plain-$1.png" -compose difference -composite -colorspace Gray -threshold 8% \
    -format "%[fx:round(mean*w*h)]" info:
}
activate "$IMG3"
for X in $C1X $C2X; do
  import -window "$IMG3" png:- 2>/dev/null | "$CONVERT" png:- -crop "30x30+$((X - 15))+$((CY - 15))" +repage \
    "$OUT/plain-$X.png"
done
# Two circles drawn by clicks, then "+" (New) off on the tool-mode bar.
xdotool mousemove --window "$IMG3" $C1X $CY click 1
wait_for 10 eval '[ "$(drawn_at $C1X)" -gt 20 ]' || fail "the click drew no circle 1"
xdotool mousemove --window "$IMG3" $C2X $CY click 1
wait_for 10 eval '[ "$(drawn_at $C2X)" -gt 20 ]' || fail "the click drew no circle 2"
xdotool mousemove --window "$IMG3" 310 19 click 1
wait_drawn "$IMG3"
shot 06-circles
for T in 1 2 3; do
  xdotool mousemove --window "$IMG3" $C1X $CY click 1
  wait_for 10 eval '[ "$(white_at $C2X)" -lt 10 ]' ||
    fail "try $T: after a click on circle 1, circle 2 still shows selected"
  xdotool mousemove --window "$IMG3" $C2X $CY keydown ctrl click 1 keyup ctrl
  if wait_for 10 eval '[ "$(white_at $C2X)" -ge 10 ]'; then
    pass "try $T: Ctrl+click adds circle 2 to the selection"
  else
    shot "07-try$T-not-selected"
    fail "try $T: Ctrl+click did not add circle 2 to the selection"
  fi
  # Delete, answered yes: the selected circle goes, the active one stays.
  xdotool key Delete
  if CONF=$(wait_window '^Confirmation' 10); then
    xdotool windowactivate --sync "$CONF" 2>/dev/null
    xdotool key --clearmodifiers alt+y
  fi
  wait_for 10 eval '[ "$(drawn_at $C2X)" -le 5 ]' && [ "$(drawn_at $C1X)" -gt 20 ] ||
    { shot "08-try$T-deleted"; fail "try $T: Delete did not remove just the selected circle 2"; }
  # Undo brings circle 2 back, selected as it was. It stands left of Redo
  # and of the button of the buffer's strip that a window each shows.
  xdotool windowactivate --sync "$IMG3" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$IMG3")"
  xdotool mousemove --window "$IMG3" $((WIDTH - 87)) 19 click 1
  wait_for 10 eval '[ "$(drawn_at $C2X)" -gt 20 ]' || { shot "09-try$T-undo"; fail "try $T: Undo did not bring circle 2 back"; }
done

# ---- 3. a limit typed in Brightness & Contrast counts when left by a click ----
main_menu i "Up Up Return" # Image > Brightness & Contrast
if BCWIN=$(wait_window '^Brightness' 15); then
  activate "$BCWIN"
  eval "$(xdotool getwindowgeometry --shell "$BCWIN")"
  LOW_X=$((WIDTH * 110 / 640)) HIGH_X=$((WIDTH * 520 / 640)) FIELD_Y=$((HEIGHT - 70))
  # Into field $1 (its x), the text $2 typed over what it holds.
  type_limit() {
    xdotool mousemove --window "$BCWIN" "$1" "$FIELD_Y" click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$2"
  }
  graph() { import -window "$BCWIN" png:- 2>/dev/null | "$CONVERT" png:- -crop "${WIDTH}x$((HEIGHT - 110))+0+50" +repage "$OUT/$1.png"; }
  # The user's route: the low limit, a click into the high one, Enter there.
  type_limit $LOW_X 110
  type_limit $HIGH_X 140
  xdotool key Return
  # The band as it settles.
  wait_for 10 eval 'graph bc-before; sleep 0.5; graph bc-clicked; same_png "$OUT/bc-before.png" "$OUT/bc-clicked.png"'
  # Another range, then the same limits each with Enter.
  type_limit $LOW_X 105
  xdotool key Return
  type_limit $HIGH_X 150
  xdotool key Return
  type_limit $LOW_X 110
  xdotool key Return
  type_limit $HIGH_X 140
  xdotool key Return
  if wait_for 10 eval 'graph bc-entered; same_png "$OUT/bc-clicked.png" "$OUT/bc-entered.png"'; then
    pass "a low limit left by a click into the high field counts as with Enter"
  else
    shot 11-bc
    fail "the low limit typed and left by a click was lost: the band differs from the one both limits give with Enter"
  fi
else
  fail "Image > Brightness & Contrast opened no window"
fi
shot 12-end
session_end
