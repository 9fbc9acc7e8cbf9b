#!/usr/bin/env bash
# Lengths on the virtual display: an image calibrated in nm leaves every
# other image in pixels. Started with a 16-bit image, the program opens an
# 8-bit picture beside it; its list entry in the Buffers window and its
# rulers are kept. The first image is calibrated in nm through Image >
# Calibration (its entry changes), then the picture's entry and rulers must
# read as before, also for the picture opened once more and after a restart.
#
# lengths_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 150
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

BIG="$WORK/disks16.tif"
SMALL="$WORK/small8.png"
"$CONVERT" -size 384x512 gradient:black-white -rotate 90 -depth 16 -colorspace Gray "$BIG" &&
  "$CONVERT" -size 240x320 gradient:black-white -rotate 90 -depth 8 -colorspace Gray "$SMALL" ||
  { fail "no test images"; exit 1; }

# The detail line of the Buffers window's entry $1 (from 1): the size and
# depth under the name, without the number and the picture left of it.
entry_crop() {
  import -window root png:- 2>/dev/null |
    "$CONVERT" png:- -crop "$ENTRY_W"x"$DETAIL_H"+"$DETAIL_X"+$((LIST_TOP + ($1 - 1) * ENTRY_H + DETAIL_Y)) +repage "$2"
}
# Image window $1 below its tool bar: the image, its rulers and unit strip.
ruler_crop() {
  import -window "$1" png:- 2>/dev/null | "$CONVERT" png:- -gravity South -chop 0x0 -gravity North -chop 0x36 +repage "$2"
}
# The two pictures have the same size and pixels.
same() {
  [ -s "$1" ] && [ -s "$2" ] || return 1
  [ "$("$CONVERT" "$1" -format '%wx%h' info:)" = "$("$CONVERT" "$2" -format '%wx%h' info:)" ] || return 1
  [ "$("${CONVERT%convert}compare" -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}

# File > Open (Ctrl+O in the main window) with the path typed; waits for
# its image window, whose title matches $2.
open_file() {
  local MAINWIN DLG
  MAINWIN=$(wait_window '^Pictora \[')
  activate "$MAINWIN"
  xdotool key --clearmodifiers ctrl+o
  if DLG=$(wait_window '^Open'); then
    wait_active "$DLG"
    wait_quiet
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_hidden "$DLG" || fail "the Open dialog stays"
    wait_window "$2" >/dev/null || fail "File > Open of $1 shows no image window"
    wait_quiet
  else
    fail "Ctrl+O in the main window did nothing"
  fi
}

# A click on entry $1 of the Buffers window makes that image active: the
# entry shows chosen.
pick_entry() {
  local BUFWIN SUM
  BUFWIN=$(wait_window '^Buffers$')
  SUM=$(win_sum "$BUFWIN")
  xdotool mousemove $((DETAIL_X + 40)) $((LIST_TOP + ($1 - 1) * ENTRY_H + ENTRY_H / 2)) click 1
  wait_redrawn "$BUFWIN" "$SUM" 10
  wait_quiet
}

# Image window $1's popup > View > Rulers.
show_rulers() {
  local SUM
  activate "$1"
  SUM=$(win_sum "$1")
  # Away from the cursor, whose own menu a click on it opens.
  xdotool mousemove --window "$1" 30 80 click 3
  wait_menu || fail "a right click on the image opened no menu"
  xdotool key Down Down Down Down Right Down Return
  wait_no_menu
  wait_redrawn "$1" "$SUM" || fail "View > Rulers changed nothing on the image window"
  wait_quiet
}

# Where the Buffers window's list stands on the screen as the program places
# it (read off its screenshots): entries of 50 pixels from row 468, the
# detail line 22 below an entry's top, from column 63 (right of the glyph
# that marks an image with tools of its own).
LIST_TOP=468
ENTRY_H=50
DETAIL_X=63
DETAIL_Y=22
DETAIL_H=22
ENTRY_W=287
# The Calibration window's distance field, unit list and Calibrate button,
# in the window.
CAL_DIST_X=87
CAL_DIST_Y=152
CAL_UNIT_X=198
CAL_BTN_X=307
CAL_BTN_Y=206

# ---- 1. the picture opened beside the 16-bit image: pixels ----
cd "$WORK" || exit 1
"$PROGRAM" "$BIG" >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window 'BUFFER1 \[.*disks16' 60); then
  shot 01-no-image-window
  fail "no image window after a start with a path"
  exit 1
fi
wait_window '^Buffers$' >/dev/null || fail "no Buffers window"
wait_quiet
# File > Open reads into the active image: the second entry first.
pick_entry 2
open_file "$SMALL" 'BUFFER1 \[.*small8'
IMGWIN=$(wait_window 'BUFFER1 \[.*small8')
show_rulers "$IMGWIN"
shot 01-both-open
entry_crop 1 "$OUT/e1-before.png"
entry_crop 2 "$OUT/e2-before.png"
ruler_crop "$IMGWIN" "$OUT/r2-before.png"

# ---- 2. the 16-bit image calibrated in nm ----
pick_entry 1
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+i
wait_menu || fail "alt+i opened no menu"
shot 02-image-menu
# "Calibration" is the menu's fourth item.
xdotool key Down Down Down Return
if CALWIN=$(wait_window '^Calibration'); then
  wait_quiet
  wait_drawn "$CALWIN"
  shot 03-calibration
  # The unit first (nm is the list's fourth: the image, not calibrated yet,
  # shows its line in pixels), then the length typed.
  xdotool mousemove --window "$CALWIN" "$CAL_UNIT_X" "$CAL_DIST_Y" click 1
  wait_menu || fail "a click on the Calibration window's unit opened no list"
  xdotool key Home Down Down Down Return
  wait_no_menu
  xdotool mousemove --window "$CALWIN" "$CAL_DIST_X" "$CAL_DIST_Y" click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "100"
  xdotool mousemove --window "$CALWIN" "$CAL_BTN_X" "$CAL_BTN_Y" click 1
  # Calibrated once the image's entry in the Buffers window reads otherwise.
  entry_calibrated() {
    entry_crop 1 "$OUT/e1-after.png"
    ! same "$OUT/e1-before.png" "$OUT/e1-after.png"
  }
  wait_for 20 entry_calibrated
  shot 04-calibrated
  close_window "$CALWIN"
  wait_gone '^Calibration' || fail "the Calibration window stays"
else
  shot 03-no-calibration
  fail "Image > Calibration opened no window"
fi
wait_quiet

# ---- 3. the picture still reads in pixels ----
pick_entry 2
IMGWIN=$(wait_window 'BUFFER1 \[.*small8')
wait_drawn "$IMGWIN"
shot 05-picture-again
entry_crop 1 "$OUT/e1-after.png"
same "$OUT/e1-before.png" "$OUT/e1-after.png" && fail "the calibrated image's entry did not change" ||
  pass "the calibrated image's entry changes"
entry_crop 2 "$OUT/e2-after.png"
ruler_crop "$IMGWIN" "$OUT/r2-after.png"
same "$OUT/e2-before.png" "$OUT/e2-after.png" && pass "the picture's entry reads as before" ||
  fail "the picture's entry changed with another image's calibration"
same "$OUT/r2-before.png" "$OUT/r2-after.png" && pass "the picture's rulers read as before" ||
  fail "the picture's rulers changed with another image's calibration"

# ---- 4. opened once more: pixels ----
pick_entry 3
open_file "$SMALL" 'BUFFER1 \[3\].*small8'
IMGWIN=$(wait_window 'BUFFER1 \[3\].*small8')
wait_drawn "$IMGWIN"
shot 06-opened-once-more
entry_crop 3 "$OUT/e3-after.png"
ruler_crop "$IMGWIN" "$OUT/r3-after.png"
same "$OUT/e2-before.png" "$OUT/e3-after.png" && pass "the picture opened once more reads in pixels" ||
  fail "the picture opened after the calibration reads otherwise"
same "$OUT/r2-before.png" "$OUT/r3-after.png" && pass "its rulers read in pixels" ||
  fail "the rulers of the picture opened after the calibration read otherwise"

# ---- 5. after a restart: pixels ----
MAINWIN=$(wait_window '^Pictora \[')
exit_program "first run"
"$PROGRAM" "$SMALL" >>"$LOG" 2>&1 &
PID=$!
if IMGWIN=$(wait_window 'BUFFER1 \[.*small8' 60); then
  BUFWIN=$(wait_window '^Buffers$') || fail "no Buffers window after the restart"
  wait_quiet
  wait_drawn "$BUFWIN"
  wait_drawn "$IMGWIN"
  shot 07-restarted
  # The slot it was read into, from the window's title.
  K=$(xdotool getwindowname "$IMGWIN" | sed -n 's/^BUFFER1 \[\([0-9]*\)\].*/\1/p')
  entry_crop "${K:-1}" "$OUT/e1-restart.png"
  ruler_crop "$IMGWIN" "$OUT/r1-restart.png"
  same "$OUT/e2-before.png" "$OUT/e1-restart.png" && pass "after a restart the picture reads in pixels" ||
    fail "after a restart the picture's entry reads otherwise"
  same "$OUT/r2-before.png" "$OUT/r1-restart.png" && pass "after a restart its rulers read in pixels" ||
    fail "after a restart the picture's rulers read otherwise"
else
  shot 07-no-image-window
  fail "no image window after the restart"
fi

session_end
