#!/usr/bin/env bash
# Where tool windows open over an image that leaves room beside its window
# (2048 x 2048, shown at 50 %), under a window manager with real keys and
# mouse: the graph, its peaks, the magnifier, Info, the Text Editor and the
# Graph buffer open beside the image window, never over its tool bar and
# never exactly on another window; the window opened last is in front; every
# window lies whole on the screen.
#
# toolwindows_beside_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 90
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/toolwindows_lib.sh"

start_with_graph
shot 02-graph

# N Peaks, the graph window's third button: the peaks' graph opens beside,
# not exactly on the graph.
if [ -n "$GRAPHWIN" ]; then
  activate "$GRAPHWIN"
  xdotool mousemove --window "$GRAPHWIN" 87 20 click 1
  opened_beside "Graph PEAKS" '^Graph PEAKS' "N Peaks opened no peaks graph"
  PEAKWIN=$OPENED
fi

# The magnifier (the image window's fifth button), then Image > Info.
xdotool mousemove --window "$IMGWIN" 158 17 click 1
opened_beside "the magnifier" 'Magnifier|^1$' "the image window's Magnifier button opened no magnifier"
MAGNWIN=$OPENED
open_info

# File > Text Editor and Window > Graph buffer.
open_text_editor
open_graph_buffer
shot 03-windows
check_all_whole "with eight windows open"
# shellcheck disable=SC2086
check_apart $BUFWIN $MEASWIN $GRAPHWIN $PEAKWIN $MAGNWIN $INFOWIN $TXTWIN $GBUFWIN
exit_program "first run"

session_end
