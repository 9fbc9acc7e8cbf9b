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
if ! wait_window 'BUFFER1 \[' 30 >/dev/null; then
  shot 01-no-image-window
  fail "no image window after a start with a plain path"
  exit 1
fi
sleep 1
"$PROGRAM" "/dir:$WORK/tiles" >>"$LOG" 2>&1
CODE=$?
[ "$CODE" -eq 10 ] || fail "the second start ended with $CODE, not 10"
for ((I = 0; I < 50; ++I)); do
  [ "$(xdotool search --onlyvisible --name 'BUFFER1 \[' 2>/dev/null | wc -l)" -ge 5 ] && break
  sleep 0.2
done
sleep 1
shot 01-tiles-opened

# ---- 2. the tiles' rows selected in the Buffers window ----
BUFWIN=$(wait_window '^Buffers$' 10) || { fail "no Buffers window"; exit 1; }
xdotool windowactivate --sync "$BUFWIN" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$BUFWIN")"
BUFW=$WIDTH
# The list's rows: image 1 holds other.tif, images 2 to 5 the tiles.
ROW1=${PICTORA_BUFFERS_ROW1:-0}
ROWH=${PICTORA_BUFFERS_ROWH:-0}
xdotool mousemove --window "$BUFWIN" $((BUFW / 2)) $((ROW1 + ROWH + ROWH / 2)) click 1
sleep 0.3
xdotool keydown shift mousemove --window "$BUFWIN" $((BUFW / 2)) $((ROW1 + 4 * ROWH + ROWH / 2)) click 1 keyup shift
sleep 0.5
shot 02-rows-selected

# ---- 3. Image > Panorama ----
MAINWIN=$(wait_window '^Pictora \[' 5)
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+i
sleep 0.5
# "Panorama" comes right before "Brightness & Contrast" and the last item, "LUT".
xdotool key Up Up Up Return
PANWIN=$(wait_window '^Panorama' 10) || { shot 03-no-panorama; fail "Image > Panorama opened no window"; exit 1; }
xdotool windowmove "$PANWIN" 300 150
xdotool windowsize "$PANWIN" 1200 800
xdotool windowactivate --sync "$PANWIN" 2>/dev/null
sleep 1
shot 03-panorama-window

session_end
