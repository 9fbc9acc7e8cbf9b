#!/usr/bin/env bash
# Undo and Redo of a new line as the user draws it, on the virtual display:
# Measurement > Line, line 1 dragged; Measurement > Rectangle, a rectangle
# dragged; Measurement > Line, "+" on the image's tool bar and line 2
# dragged. Undo must show line 1 (not the rectangle), the Measurement window
# on it; Redo line 2 back with line 1; after a second Undo a drag on line 1
# moves it and draws no new line. What the image shows is read from its
# window: the coloured pixels along each tool on the grey image.
#
# tools_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 120
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

IMG="$WORK/soft ramp.png"
"$CONVERT" -size 512x384 gradient:gray40-gray60 -depth 8 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }
COMPARE="${CONVERT%convert}compare"

# Window places of the image window's controls (a 512 x 384 image at 100 %,
# its tool bars 36 pixels high): Undo, Redo, the tool-mode bar's "+" (New)
# while Line is the kind, and the Line type button.
UNDO_X=459
REDO_X=492
NEW_X=329
BAR_Y=19
LINE_BTN="34x34+258+2"
# Where the tools are dragged, in the window: line 1 and line 2 across, the
# rectangle from its top left, line 1 moved down.
L1_Y=150
L2_Y=300
MOVED_Y=200
# Strips along each tool: a tool shows when more than STROKE pixels of its
# strip are coloured.
L1_STRIP="160x9+80+$((L1_Y - 4))"
L2_STRIP="160x9+80+$((L2_Y - 4))"
MOVED_STRIP="160x9+80+$((MOVED_Y - 4))"
RECT_STRIP="80x9+320+$((250 - 4))"
STROKE=40
# The title of the Measurement window's Active page, in the window.
MEAS_TITLE="420x24+10+80"

# Measurement > item: the menu opens on Statistics; Down $1 times.
# The image window shows the kind chosen (its type button, the tools of
# that kind) once the menu has closed.
measure_item() {
  local MAINWIN SUM
  MAINWIN=$(wait_window '^Pictora \[')
  SUM=$(win_sum "$IMGWIN")
  activate "$MAINWIN"
  xdotool key --clearmodifiers alt+m
  wait_menu || fail "alt+m opened no menu"
  for ((K = 0; K < $1; ++K)); do xdotool key Down; done
  xdotool key Return
  wait_no_menu
  wait_redrawn "$IMGWIN" "$SUM" 10
  wait_quiet
}
# A drag with the left button held, in image window $1, from ($2, $3) to
# ($4, $5) in steps; waits until the window shows what it drew.
drag() {
  local W=$1 X0=$2 Y0=$3 X1=$4 Y1=$5 S SUM
  activate "$W"
  SUM=$(win_sum "$W")
  xdotool mousemove --window "$W" "$X0" "$Y0" mousedown 1
  for S in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$W" $((X0 + (X1 - X0) * S / 8)) $((Y0 + (Y1 - Y0) * S / 8))
    sleep 0.05
  done
  xdotool mouseup 1
  wait_redrawn "$W" "$SUM" || fail "a drag in $(xdotool getwindowname "$W") changed nothing"
}
# A click at ($2, $3) of window $1; waits until the window has redrawn what
# it changed, if anything.
click_at() {
  local SUM
  SUM=$(win_sum "$1")
  xdotool mousemove --window "$1" "$2" "$3" click 1
  wait_redrawn "$1" "$SUM" 10
}
# The image window as it is now, into $OUT/w-$1.png.
grab() { import -window "$IMGWIN" "$OUT/w-$1.png" 2>/dev/null; }
# How many pixels of region $2 of the window grab $1 are coloured: the
# image is grey, the tools are drawn in colour.
coloured() {
  "$CONVERT" "$OUT/w-$1.png" -crop "$2" +repage -colorspace HSL -channel G -separate +channel \
    -threshold 30% -format "%[fx:round(mean*w*h)]" info:
}
# Expects in $OUT/$1.png tool $2 (named $3) shown (yes) or not (no).
expect_tool() {
  local N
  N=$(coloured "$1" "$2")
  if [ "$4" = yes ] && [ "${N:-0}" -gt "$STROKE" ]; then
    pass "$1: $3 shows"
  elif [ "$4" = no ] && [ "${N:-0}" -le "$STROKE" ]; then
    pass "$1: $3 does not show"
  else
    fail "$1: $3 should $([ "$4" = yes ] || echo "not ")show ($N coloured pixels along it)"
  fi
}
# Region $2 of window $1 as it is now, into $OUT/$3.png.
cut_of() { import -window "$1" png:- 2>/dev/null | "$CONVERT" png:- -crop "$2" +repage "$OUT/$3.png"; }
same() { [ "$("$COMPARE" -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = "0" ]; }
# After step $1 the title of the Measurement window's page reads as it did
# when tool $2 was drawn ($3 names it).
meas_names() {
  [ -n "$MEASWIN" ] || return
  names_it() { cut_of "$MEASWIN" "$MEAS_TITLE" "meas-$1" && same "$OUT/meas-$2.png" "$OUT/meas-$1.png"; }
  wait_for 10 names_it "$1" "$2" && pass "after $1 the Measurement window names $3" ||
    fail "after $1 the Measurement window does not name $3 as it did when it was drawn"
}

cd "$WORK" || exit 1
"$PROGRAM" "$IMG" >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window 'BUFFER1 \[' 60); then
  shot 01-no-image-window
  fail "no image window after a start with a path"
  exit 1
fi
wait_quiet
wait_drawn "$IMGWIN"

# ---- 1. line 1, a rectangle, line 2 after "+" ----
measure_item 3 # Line
MEASWIN=$(wait_window '^Measurement') || fail "Measurement > Line showed no Measurement window"
# Clear of the image window, wherever it opened.
[ -n "$MEASWIN" ] && xdotool windowmove "$MEASWIN" 1300 500 && wait_quiet && wait_drawn "$MEASWIN"
drag "$IMGWIN" 60 "$L1_Y" 260 "$L1_Y"
grab 01-line1
shot 01-line1
expect_tool 01-line1 "$L1_STRIP" "line 1" yes
[ -n "$MEASWIN" ] && wait_drawn "$MEASWIN" && cut_of "$MEASWIN" "$MEAS_TITLE" meas-line1
cut_of "$IMGWIN" "$LINE_BTN" btn-line1
measure_item 5 # Rectangle
drag "$IMGWIN" 300 250 420 330
grab 02-rectangle
expect_tool 02-rectangle "$RECT_STRIP" "the rectangle" yes
expect_tool 02-rectangle "$L1_STRIP" "line 1 (another kind)" no
measure_item 3 # Line
grab 03-line-again
expect_tool 03-line-again "$L1_STRIP" "line 1" yes
expect_tool 03-line-again "$RECT_STRIP" "the rectangle" no
click_at "$IMGWIN" "$NEW_X" "$BAR_Y"
shot 03-new-pressed
drag "$IMGWIN" 60 "$L2_Y" 260 "$L2_Y"
grab 04-line2
shot 04-line2
expect_tool 04-line2 "$L2_STRIP" "line 2" yes
names_line2() { cut_of "$MEASWIN" "$MEAS_TITLE" meas-line2 && ! same "$OUT/meas-line1.png" "$OUT/meas-line2.png"; }
[ -n "$MEASWIN" ] && ! wait_for 10 names_line2 &&
  fail "the Measurement window's title stays on line 1 after line 2 was drawn"

# ---- 2. Undo: line 1 shown and active, the rectangle not ----
click_at "$IMGWIN" "$UNDO_X" "$BAR_Y"
grab 05-undo
shot 05-undo
expect_tool 05-undo "$L1_STRIP" "line 1" yes
expect_tool 05-undo "$L2_STRIP" "line 2" no
expect_tool 05-undo "$RECT_STRIP" "the rectangle" no
meas_names undo line1 "line 1"
cut_of "$IMGWIN" "$LINE_BTN" btn-undo
same "$OUT/btn-line1.png" "$OUT/btn-undo.png" && pass "after Undo the Line type button is chosen" ||
  fail "after Undo the Line type button looks otherwise than while Line was chosen"

# ---- 3. Redo: line 2 back, shown, with line 1 ----
click_at "$IMGWIN" "$REDO_X" "$BAR_Y"
grab 06-redo
shot 06-redo
expect_tool 06-redo "$L2_STRIP" "line 2" yes
expect_tool 06-redo "$L1_STRIP" "line 1" yes
expect_tool 06-redo "$RECT_STRIP" "the rectangle" no
meas_names redo line2 "line 2"

# ---- 4. Undo again: a drag on line 1 moves it, no new line ----
click_at "$IMGWIN" "$UNDO_X" "$BAR_Y"
drag "$IMGWIN" 160 "$L1_Y" 160 "$MOVED_Y"
grab 07-moved
shot 07-moved
expect_tool 07-moved "$MOVED_STRIP" "line 1 moved down" yes
expect_tool 07-moved "$L1_STRIP" "line 1 where it was" no
expect_tool 07-moved "$L2_STRIP" "line 2" no

session_end
