#!/usr/bin/env bash
# A panorama as a user builds it, on a virtual X display: an image opened by
# a plain path, then four 1024 x 1024 16-bit tiles cut at (0, 0), (700, 0),
# (0, 700) and (700, 700) of one 1724 x 1724 texture (31.6 % overlap) handed
# over by a second start with "/dir:". The tiles' rows selected in the
# Buffers window, Image > Panorama, 2 x 2 typed into the grid, 45 typed into
# the overlap (the window takes 30, its most), Place, Align and Stitch with
# the mouse; the stitch saved with Ctrl+S is the source, pixel for pixel, so
# every tile lay at its cut. Screenshots of each step go to the output folder.
#
# panorama_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 210
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

SRC="$WORK/source.tif"
"$CONVERT" -size 1724x1724 -seed 11 plasma:fractal -colorspace Gray -depth 16 "$SRC" ||
  { fail "no source image"; exit 1; }
mkdir -p "$WORK/tiles"
N=0
for CUT in +0+0 +700+0 +0+700 +700+700; do
  N=$((N + 1))
  "$CONVERT" "$SRC" -crop "1024x1024$CUT" +repage -depth 16 "$WORK/tiles/tile $N.tif" ||
    { fail "no tile $N"; exit 1; }
done
"$CONVERT" -size 320x240 gradient:black-white -depth 16 -colorspace Gray "$WORK/other.tif"

# The pixel at the centre of the $1-th of $2 equal parts along $3 pixels.
part_centre() { echo $(($3 * (2 * $1 - 1) / (2 * $2))); }

# ---- 1. an image, then the tiles by a second start with /dir: ----
cd "$WORK" || exit 1
"$PROGRAM" "other.tif" >>"$LOG" 2>&1 &
PID=$!
if ! wait_window 'BUFFER1 \[' 60 >/dev/null; then
  shot 01-no-image-window
  fail "no image window after a start with a plain path"
  exit 1
fi
wait_quiet
"$PROGRAM" "/dir:$WORK/tiles" >>"$LOG" 2>&1
CODE=$?
[ "$CODE" -eq 10 ] || fail "the second start ended with $CODE, not 10"
# The image window shows the last tile read, the fifth image.
wait_window 'BUFFER1 \[5\].*tile 4' 60 >/dev/null || fail "the tiles handed over did not all open"
wait_quiet
wait_drawn "$(wait_window '^Buffers$')"
shot 01-tiles-opened

# ---- 2. the tiles' rows selected in the Buffers window ----
BUFWIN=$(wait_window '^Buffers$') || { fail "no Buffers window"; exit 1; }
activate "$BUFWIN"
# The list's rows, 50 pixels high, the first centred 342 pixels below the
# window's top: image 1 holds other.tif, images 2 to 5 the tiles.
SUM=$(win_sum "$BUFWIN")
xdotool mousemove --window "$BUFWIN" 120 392 click 1
wait_redrawn "$BUFWIN" "$SUM" 10
SUM=$(win_sum "$BUFWIN")
xdotool keydown shift mousemove --window "$BUFWIN" 120 542 click 1 keyup shift
wait_redrawn "$BUFWIN" "$SUM" || fail "a shift-click in the Buffers window selected no rows"
shot 02-rows-selected

# ---- 3. Image > Panorama ----
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+i
wait_menu || fail "alt+i opened no menu"
# "Panorama" comes right before "Brightness & Contrast" and the last item, "LUT".
xdotool key Up Up Up Return
PANWIN=$(wait_window '^Panorama') || { shot 03-no-panorama; fail "Image > Panorama opened no window"; exit 1; }
wait_quiet
xdotool windowmove "$PANWIN" 300 150
xdotool windowsize "$PANWIN" 1200 800
activate "$PANWIN"
wait_quiet
wait_drawn "$PANWIN"
shot 03-panorama-window

# ---- 4. 2 x 2, overlap 45 (taken as 30), Place, Align, Stitch ----
# The tool bar from the left: zoom buttons, the two counts, the place order,
# the overlap, Align, Stitch, Place.
type_into() {
  xdotool mousemove --window "$PANWIN" "$1" 16 click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "$2"
  xdotool key "$3"
}
type_into 84 2 Tab
type_into 166 2 Tab
type_into 340 45 Return
wait_drawn "$PANWIN"
SUM=$(win_sum "$PANWIN")
xdotool mousemove --window "$PANWIN" 565 16 click 1
wait_redrawn "$PANWIN" "$SUM" || fail "Place changed nothing in the panorama window"
shot 04-placed
SUM=$(win_sum "$PANWIN")
xdotool mousemove --window "$PANWIN" 418 16 click 1
# The align shows its progress in a window of its own, then the tiles where
# it put them.
wait_window '^Align process' 20 >/dev/null
wait_gone '^Align process' 120 || fail "the align did not end"
wait_redrawn "$PANWIN" "$SUM" 20
wait_quiet
shot 05-aligned
if MSG=$(wait_window '^(Warning|Error|Information|Confirmation)' 1); then
  shot 05-message
  fail "the align spoke: $(xdotool getwindowname "$MSG")"
  xdotool windowactivate --sync "$MSG" 2>/dev/null
  xdotool key Return
fi
activate "$PANWIN"
SUM=$(win_sum "$PANWIN")
xdotool mousemove --window "$PANWIN" 492 16 click 1
wait_redrawn "$PANWIN" "$SUM" 60 || fail "Stitch changed nothing in the panorama window"
shot 06-stitched

# ---- 5. the stitch saved and compared with the source ----
OUTFILE="$WORK/stitch.tif"
xdotool key --clearmodifiers ctrl+s
if SAVEWIN=$(wait_window '^Save'); then
  wait_active "$SAVEWIN"
  wait_quiet
  shot 07-save-dialog
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$OUTFILE"
  xdotool key Return
  wait_file "$OUTFILE" 60
else
  shot 07-no-save-dialog
  fail "Ctrl+S showed no save dialog"
fi
if [ -s "$OUTFILE" ]; then
  SIZE=$(identify -format "%w x %h" "$OUTFILE" 2>/dev/null | head -n 1)
  if [ "$SIZE" = "1724 x 1724" ]; then
    pass "the stitch is 1724 x 1724"
  else
    fail "the stitch is $SIZE, not 1724 x 1724"
  fi
  DIFF=$("$CONVERT" -quiet "$SRC" "$OUTFILE" -compose difference -composite -format "%[fx:maxima]" info: 2>/dev/null)
  if [ "$DIFF" = "0" ]; then
    pass "every tile lies at its cut: the stitch is the source"
  else
    fail "the stitch differs from the source (largest difference $DIFF)"
  fi
else
  fail "the stitch was not saved"
fi

session_end
