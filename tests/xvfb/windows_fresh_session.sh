#!/usr/bin/env bash
# The first windows of a fresh start, under a window manager with real keys
# and mouse: Calibration opened before any other tool window (it grows once
# shown) lies whole below the main bar, and so do the dialogs of File >
# Printer Setup and of the print preview's Print while it stays on top.
#
# windows_fresh_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 90
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/windows_lib.sh"

start_program ramp.tif 21
main_menu i "Down Down Down Return"
if CALWIN=$(wait_window '^Calibration'); then
  wait_quiet
  shot 21-calibration-first
  check_frame "the first-opened Calibration window" "$CALWIN"
else
  fail "Image > Calibration opened no Calibration window"
fi
check_dialog "alt+f Down Down Down Down Down Down Down Return" '^Print$' printer-setup
# File > Print asks first; then the preview's Print button, left of Save and
# Close at its bottom right.
main_menu f "Down Down Down Down Down Down Return"
if PREVIEW=$(wait_for 40 answering Return visible_window '^Print Preview$'); then
  wait_quiet
  eval "$(xdotool getwindowgeometry --shell "$PREVIEW")"
  xdotool mousemove --window "$PREVIEW" $((WIDTH - 217)) $((HEIGHT - 14)) click 1
  check_dialog "" '^Print$' print
  close_window "$PREVIEW"
  wait_gone '^Print Preview$'
else
  shot 22-no-preview
  fail "File > Print shows no preview"
fi
exit_program "fresh start"

session_end
