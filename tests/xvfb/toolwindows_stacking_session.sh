#!/usr/bin/env bash
# How the image window the user works in stacks with tool windows, under a
# window manager with real keys and mouse: with the graph, Info and the Graph
# buffer open and the Graph buffer dragged over the image, the image window
# brought to the front by the window manager's activation, Ctrl+Tab or
# Alt+Tab stays in front of the windows it covers after a click into it;
# Window > Graph buffer brings the covered Graph buffer up again. Then the
# Graph buffer, left on top over the image window, comes back on top at the
# next start, and a click into the image brings the image window over it.
#
# toolwindows_stacking_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 150
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/toolwindows_lib.sh"

start_with_graph
open_info
open_graph_buffer
shot 02-windows
if [ -n "$GBUFWIN" ]; then
  drag_graph_buffer_over_image
  # The image window by the window manager's activation (a task bar, a window
  # list), then a click into the image: it stays in front of the Graph buffer.
  activate "$IMGWIN"
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  shot 03-activated
  # shellcheck disable=SC2086
  check_under_image "after its activation and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # Window > Graph buffer brings the covered Graph buffer up again.
  main_menu w "Up Up Return"
  wait_active "$GBUFWIN" 20
  wait_quiet
  check_on_top "$GBUFWIN" "the covered Graph buffer after Window > Graph buffer"
  # By the keyboard: Ctrl+Tab steps through the windows up to the image's.
  for ((I = 0; I < 12; ++I)); do
    is_active "$IMGWIN" && break
    BEFORE=$(xdotool getactivewindow)
    xdotool key --clearmodifiers ctrl+Tab
    wait_change 10 "$BEFORE" xdotool getactivewindow >/dev/null
  done
  is_active "$IMGWIN" || fail "Ctrl+Tab never came to the image window"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  # shellcheck disable=SC2086
  check_under_image "after Ctrl+Tab and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # The window manager's own key: Alt+Tab from the Graph buffer back to the
  # image window the user was in.
  activate "$GBUFWIN"
  xdotool key alt+Tab
  wait_active "$IMGWIN" 20 || fail "Alt+Tab did not come back to the image window"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  # shellcheck disable=SC2086
  check_under_image "after Alt+Tab and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # Left on top for the next start.
  activate "$GBUFWIN"
  wait_quiet
fi
exit_program "first run"

# ---- the Graph buffer restored at the next start ----
start_program small.tif 11
shot 11-started-again
BUFWIN=$(wait_window '^Buffers$')
if GBUFWIN=$(wait_window '^Graph buffer$'); then
  # The program stacks the windows it brings back once the start is done
  # with showing windows: long after they are mapped.
  wait_quiet 40 4
  overlap "$(frame_box "$GBUFWIN")" "$(frame_box "$IMGWIN")" ||
    fail "the restored Graph buffer ($(frame_box "$GBUFWIN")) is not where it was left, over the image window"
  GI=$(stack_index "$GBUFWIN")
  for W in $IMGWIN $BUFWIN; do
    I=$(stack_index "$W")
    [ "$GI" -gt "$I" ] && pass "the restored Graph buffer is over $(xdotool getwindowname "$W") as it was left" ||
      fail "the restored Graph buffer ($GI) lies under $(xdotool getwindowname "$W") ($I)"
  done
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  click_image 40 $((HEIGHT - 60))
  shot 12-image-clicked
  check_under_image "after a click into it" "$GBUFWIN"
else
  fail "the Graph buffer left open did not come back"
fi
exit_program "second run"

session_end
