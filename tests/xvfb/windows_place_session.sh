#!/usr/bin/env bash
# Where windows without a place of their own open, under a window manager
# with real keys and mouse: the Measurement window, the graph, Info,
# Calibration, Brightness & Contrast and LUT open clear of the image window's
# tool bars, whole below the main bar and never exactly over each other; a
# click into the image brings its window in front of them; the Open dialog
# opens whole below the main bar.
#
# windows_place_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 90
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/windows_lib.sh"

start_program ramp.tif 01
shot 01-started
draw_circle

# ---- windows without a place: clear of the tool bars and of each other ----
main_menu m "Down Return"
GRAPHWIN=$(wait_window '^Graph ') || fail "Measurement > Graph opened no graph window"
activate "$MAINWIN"
xdotool key --clearmodifiers alt+Return
INFOWIN=$(wait_window '^Info') || fail "Image > Info opened no Info window"
main_menu i "Down Down Down Return"
CALWIN=$(wait_window '^Calibration') || fail "Image > Calibration opened no Calibration window"
main_menu i "Up Up Return"
BCWIN=$(wait_window '^Brightness & Contrast') || fail "Image > Brightness & Contrast opened no window"
main_menu i "Up Return"
LUTWIN=$(wait_window '^LUT') || fail "Image > LUT opened no LUT window"
wait_quiet
shot 06-windows
STRIP=$(toolbar_strip "$IMGWIN")
SEEN=
for W in $MEASWIN $GRAPHWIN $INFOWIN $CALWIN $BCWIN $LUTWIN; do
  NAME=$(xdotool getwindowname "$W")
  BOX=$(frame_box "$W")
  read -r BL BT BR BB <<<"$BOX"
  echo "$NAME: $BOX"
  if overlap "$BOX" "$STRIP"; then
    fail "$NAME ($BOX) covers the image window's tool bars ($STRIP)"
  else
    pass "$NAME opens clear of the image window's tool bars"
  fi
  [ "$BT" -ge "$MAINBOTTOM" ] && [ "$BL" -ge 0 ] && [ "$BR" -le "$SCREENW" ] && [ "$BB" -le "$SCREENH" ] ||
    fail "$NAME ($BOX) is not whole below the main bar (bottom $MAINBOTTOM)"
  case " $SEEN " in
    *" $BL,$BT "*) fail "$NAME opens exactly over another window at $BL,$BT" ;;
  esac
  SEEN="$SEEN $BL,$BT"
done

# ---- a click into the image brings its window to the front ----
# Just below its tool bar: the windows placed since may cover its lower part.
xdotool mousemove --window "$IMGWIN" 30 70 click 1
wait_active "$IMGWIN"
wait_quiet
shot 07-image-clicked
II=$(stack_index "$IMGWIN")
for W in $MEASWIN $GRAPHWIN $INFOWIN $BCWIN $LUTWIN; do
  overlap "$(frame_box "$W")" "$(frame_box "$IMGWIN")" || continue
  WI=$(stack_index "$W")
  [ -n "$WI" ] && [ "$WI" -lt "$II" ] && pass "$(xdotool getwindowname "$W") lies under the clicked image window" ||
    fail "$(xdotool getwindowname "$W") ($WI) stays over the clicked image window ($II)"
done

# ---- dialogs open below the main bar ----
check_dialog ctrl+o '^Open' open
exit_program "places"

session_end
