#!/usr/bin/env bash
# Keys and focus in a narrow image window under a window manager, with real
# keys and mouse: the main block's plus and minus (and Ctrl with them) zoom
# the image window; Undo and Redo stay in sight at the right end of its tool
# bar; every Tab steps the tool type while the keyboard stays on the image,
# so that arrows keep acting on it.
#
# windows_keys_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 150
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/windows_lib.sh"

start_program ramp.tif 01
shot 01-started

# ---- keys: the main block's plus and minus zoom ----
zoom_width() { xdotool getwindowgeometry --shell "$IMGWIN" | sed -n 's/^WIDTH=//p'; }
activate "$IMGWIN"
for K in minus plus ctrl+minus ctrl+plus ctrl+equal ctrl+minus; do
  W0=$(zoom_width)
  xdotool key --clearmodifiers "$K"
  wait_change 20 "$W0" zoom_width >/dev/null
  wait_settled "$IMGWIN"
  W1=$(zoom_width)
  case "$K" in
    *minus) [ "$W1" -lt "$W0" ] && pass "$K zooms out ($W0 -> $W1)" || fail "$K did not zoom out ($W0 -> $W1)" ;;
    *) [ "$W1" -gt "$W0" ] && pass "$K zooms in ($W0 -> $W1)" || fail "$K did not zoom in ($W0 -> $W1)" ;;
  esac
done
shot 02-zoomed

# ---- a circle drawn, then Undo and Redo of the narrow window ----
draw_circle
shot 03-circle
# Undo and Redo at the right end of the tool bar row, whatever its width.
xdotool mousemove --window "$IMGWIN" $((WIDTH - 50)) 17 click 1
SUMU=$(image_changed "$SUM1") && pass "Undo shows at the right end of a ${WIDTH}-px window and takes the click back" ||
  fail "no Undo at the right end of the ${WIDTH}-px window's tool bar"
shot 04-undo
xdotool mousemove --window "$IMGWIN" $((WIDTH - 18)) 17 click 1
image_changed "$SUMU" >/dev/null && pass "Redo shows beside it and acts on the image" ||
  fail "no Redo at the right end of the ${WIDTH}-px window's tool bar"

# ---- every Tab steps the tool type; the keyboard stays on the image ----
read -r L T R _ <<<"$(frame_box "$IMGWIN")"
xdotool mousemove $(((L + R) / 2)) "$(title_y "$IMGWIN")" click 1
wait_active "$IMGWIN"
wait_quiet
for N in 1 2; do
  # The tool type's button changes once the Tab is taken.
  BEFORE=$(win_sum "$IMGWIN")
  xdotool key Tab
  wait_redrawn "$IMGWIN" "$BEFORE" 10
  wait_quiet
  ACTIVE=$(xdotool getactivewindow)
  [ "$ACTIVE" = "$IMGWIN" ] && pass "Tab $N keeps the keyboard on the image window" ||
    fail "after Tab $N the keyboard is in $(xdotool getwindowname "$ACTIVE"), not the image window"
done
SUM2=$(wait_same 0.3 20 image_sum)
xdotool key Right Right Right Right Right
image_changed "$SUM2" >/dev/null && pass "Right after two Tabs acts on the image" ||
  fail "Right after two Tabs changed nothing on the image"
shot 05-after-tabs-right
exit_program "keys"

session_end
