#!/usr/bin/env bash
# Window managers: openbox metacity
# Time limit: 120
# Graph TOOLS with no tool of its kind, as the user opens it on a virtual X
# display: an image opened, Measurement > Line chosen and no line drawn,
# Measurement > Graph opens the graph window with no curve (its title names
# none, its plot holds no curve's pixels); a line then dragged across the
# image brings its curve into the open window, named after the line.
#
# graph_tools_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 400x300 gradient:gray30-gray70 -depth 8 -colorspace Gray "$WORK/plain.tif" ||
  { fail "no test image"; exit 1; }

# The pixels of the graph window's plot (below its tool bar, above its
# status line) that are clearly blue, as a curve is drawn: grid, axes and the
# red cursor are not.
curve_pixels() {
  eval "$(xdotool getwindowgeometry --shell "$GRAPHWIN")"
  import -window "$GRAPHWIN" png:- 2>/dev/null | "$CONVERT" png:- -crop "${WIDTH}x$((HEIGHT - 110))+0+70" +repage \
    -fx '(b - r > 0.25 && b - g > 0.1) ? 1 : 0' -format "%[fx:round(mean*w*h)]" info:
}
title() { xdotool getwindowname "$GRAPHWIN" 2>/dev/null; }

start_program plain.tif 01
shot 01-started

# ---- 1. Line chosen, none drawn: Graph opens with no curve ----
main_menu m "Down Down Down Return" # Measurement > Line
wait_window '^Measurement' 15 >/dev/null || fail "Measurement > Line opened no Measurement window"
main_menu m "Down Return" # Measurement > Graph
if ! GRAPHWIN=$(wait_window '^Graph TOOLS' 15); then
  shot 02-no-graph
  fail "Measurement > Graph opened no graph window"
  session_end
fi
wait_quiet
wait_drawn "$GRAPHWIN"
shot 02-graph-empty
T=$(title)
N=$(curve_pixels)
if [[ "$T" =~ ^Graph\ TOOLS\ :\ *$ ]] && [ "$N" -eq 0 ]; then
  pass "with no line the graph opens with no curve"
else
  fail "with no line the graph shows a curve: title \"$T\", $N curve pixels"
fi

# ---- 2. a line drawn: its curve comes ----
SUM=$(win_sum "$GRAPHWIN")
drag_across "$IMGWIN"
wait_redrawn "$GRAPHWIN" "$SUM" 15
shot 03-line-drawn
T=$(title)
N=$(curve_pixels)
if [[ "$T" == "Graph TOOLS : BUFFER1 1 (I) Line1" ]] && [ "$N" -gt 50 ]; then
  pass "the line drawn brings its curve"
else
  fail "the line drawn brought no curve: title \"$T\", $N curve pixels"
fi
session_end
