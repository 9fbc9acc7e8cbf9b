#!/usr/bin/env bash
# Keys, focus and windows under a window manager, with real keys and mouse:
# the main block's plus and minus (and Ctrl with them) zoom the image window;
# every Tab steps the tool type while arrows keep acting on the image; Undo and
# Redo stay in sight in a narrow image window; windows without a place open
# clear of the image window's tool bars and of each other, dialogs below the
# main bar; a click into the image brings its window in front of them; a
# window dragged part off the screen comes back at every start at the same
# place, whole on the screen, not a title bar's height higher each time; in a
# fresh start the first tool window (Calibration, which grows once shown) and
# the Printer Setup and Print dialogs open whole below the main bar too.
#
# windows_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

# A 16-bit grey ramp of 1024 x 1024: it opens at 50 % in a narrow window.
IMG="$WORK/ramp.tif"
"$CONVERT" -size 1024x1024 gradient:black-white -depth 16 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }
read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"

# The pixels of the image area alone (no bars, no status texts).
image_sum() {
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  import -window "$IMGWIN" png:- 2>/dev/null |
    "$CONVERT" png:- -crop "$((WIDTH - 60))x$((HEIGHT - 140))+10+60" +repage png:- | md5sum | cut -d' ' -f1
}

start_program ramp.tif 01
shot 01-started

# ---- keys: the main block's plus and minus zoom ----
zoom_width() { xdotool getwindowgeometry --shell "$IMGWIN" | sed -n 's/^WIDTH=//p'; }
xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
sleep 0.5
for K in minus plus ctrl+minus ctrl+plus ctrl+equal ctrl+minus; do
  W0=$(zoom_width)
  xdotool key --clearmodifiers "$K"
  sleep 1
  W1=$(zoom_width)
  case "$K" in
    *minus) [ "$W1" -lt "$W0" ] && pass "$K zooms out ($W0 -> $W1)" || fail "$K did not zoom out ($W0 -> $W1)" ;;
    *) [ "$W1" -gt "$W0" ] && pass "$K zooms in ($W0 -> $W1)" || fail "$K did not zoom in ($W0 -> $W1)" ;;
  esac
done
shot 02-zoomed

# ---- a circle drawn, then Undo and Redo of the narrow window ----
# Measurement > Circle: the Measurement window opens, a click draws one.
main_menu m "Down Down Down Down Down Down Down Down Down Return"
MEASWIN=$(wait_window '^Measurement' 10) || fail "Measurement > Circle opened no Measurement window"
xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
echo "image window: ${WIDTH}x$HEIGHT"
SUM0=$(image_sum)
xdotool mousemove --window "$IMGWIN" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 1
SUM1=$(image_sum)
shot 03-circle
[ "$SUM1" != "$SUM0" ] || fail "the click on the image changed nothing"
# Undo and Redo at the right end of the tool bar row, whatever its width.
xdotool mousemove --window "$IMGWIN" $((WIDTH - 50)) 17 click 1
sleep 1
shot 04-undo
SUMU=$(image_sum)
[ "$SUMU" != "$SUM1" ] && pass "Undo shows at the right end of a ${WIDTH}-px window and takes the click back" ||
  fail "no Undo at the right end of the ${WIDTH}-px window's tool bar"
xdotool mousemove --window "$IMGWIN" $((WIDTH - 18)) 17 click 1
sleep 1
[ "$(image_sum)" != "$SUMU" ] && pass "Redo shows beside it and acts on the image" ||
  fail "no Redo at the right end of the ${WIDTH}-px window's tool bar"

# ---- every Tab steps the tool type; the keyboard stays on the image ----
read -r L T R _ <<<"$(frame_box "$IMGWIN")"
xdotool mousemove $(((L + R) / 2)) "$(title_y "$IMGWIN")" click 1
sleep 0.5
for N in 1 2; do
  xdotool key Tab
  sleep 0.7
  ACTIVE=$(xdotool getactivewindow)
  [ "$ACTIVE" = "$IMGWIN" ] && pass "Tab $N keeps the keyboard on the image window" ||
    fail "after Tab $N the keyboard is in $(xdotool getwindowname "$ACTIVE"), not the image window"
done
SUM2=$(image_sum)
xdotool key Right Right Right Right Right
sleep 0.7
shot 05-after-tabs-right
[ "$(image_sum)" != "$SUM2" ] && pass "Right after two Tabs acts on the image" ||
  fail "Right after two Tabs changed nothing on the image"

# ---- windows without a place: clear of the tool bars and of each other ----
main_menu m "Down Return"
GRAPHWIN=$(wait_window '^Graph ' 10) || fail "Measurement > Graph opened no graph window"
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+Return
INFOWIN=$(wait_window '^Info' 10) || fail "Image > Info opened no Info window"
main_menu i "Down Down Down Return"
CALWIN=$(wait_window '^Calibration' 10) || fail "Image > Calibration opened no Calibration window"
main_menu i "Up Up Return"
BCWIN=$(wait_window '^Brightness & Contrast' 10) || fail "Image > Brightness & Contrast opened no window"
main_menu i "Up Return"
LUTWIN=$(wait_window '^LUT' 10) || fail "Image > LUT opened no LUT window"
sleep 1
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
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
xdotool mousemove --window "$IMGWIN" 30 $((HEIGHT - 60)) click 1
sleep 1
shot 07-image-clicked
II=$(stack_index "$IMGWIN")
for W in $MEASWIN $GRAPHWIN $INFOWIN $BCWIN $LUTWIN; do
  overlap "$(frame_box "$W")" "$(frame_box "$IMGWIN")" || continue
  WI=$(stack_index "$W")
  [ -n "$WI" ] && [ "$WI" -lt "$II" ] && pass "$(xdotool getwindowname "$W") lies under the clicked image window" ||
    fail "$(xdotool getwindowname "$W") ($WI) stays over the clicked image window ($II)"
done

# ---- dialogs open below the main bar ----
# Window $2's frame lies whole on the screen below the main bar; $1 names it.
check_frame() {
  local BOX BL BT BR BB
  BOX=$(frame_box "$2")
  read -r BL BT BR BB <<<"$BOX"
  if [ "$BT" -ge "$MAINBOTTOM" ] && [ "$BL" -ge 0 ] && [ "$BR" -le "$SCREENW" ] && [ "$BB" -le "$SCREENH" ]; then
    pass "$1 opens whole below the main bar"
  else
    fail "$1's frame ($BOX) is not whole on the screen below the main bar (bottom $MAINBOTTOM)"
  fi
}
# Each dialog: the keys that open it from the main window (none when it is
# already on its way), its title, a name, the key that closes it (Escape
# when none).
check_dialog() {
  local DLG NAME
  if [ -n "$1" ]; then
    xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
    # shellcheck disable=SC2086
    xdotool key --clearmodifiers $1
  fi
  if DLG=$(wait_window "$2" 15); then
    sleep 1.5
    NAME=$(xdotool getwindowname "$DLG")
    check_frame "the $NAME dialog ($3)" "$DLG"
    shot "08-dialog-$3"
    xdotool windowactivate --sync "$DLG" 2>/dev/null
    xdotool key --clearmodifiers "${4:-Escape}"
    wait_gone "^$NAME\$" 10 || fail "the $NAME dialog stays after Escape"
  else
    shot "08-no-dialog-$3"
    fail "no $3 dialog"
    xdotool key Escape
  fi
}
check_dialog ctrl+o '^Open' open

# ---- a window dragged part off the screen comes back whole, every start ----
read -r L T R _ <<<"$(frame_box "$MEASWIN")"
TOX=$((SCREENW - (R - L) + 41))
TOY=$((MAINBOTTOM + 25))
TY=$(title_y "$MEASWIN")
xdotool mousemove $((L + 60)) "$TY" mousedown 1
for ((I = 1; I <= 10; ++I)); do
  xdotool mousemove $((L + 60 + (TOX - L) * I / 10)) $((TY + (TOY - T) * I / 10))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
read -r L T R _ <<<"$(frame_box "$MEASWIN")"
echo "Measurement window dragged to $L,$T (right $R)"
exit_program "first run"
PLACES=
for RUN in 2 3; do
  start_program ramp.tif "1$RUN"
  if MEASWIN=$(wait_window '^Measurement' 10); then
    sleep 0.5
    BOX=$(frame_box "$MEASWIN")
    read -r ML MT MR MB <<<"$BOX"
    echo "start $RUN: Measurement window at $BOX"
    [ "$MT" -eq "$T" ] && [ "$MR" -le "$SCREENW" ] && [ "$ML" -ge 0 ] && [ "$MT" -ge "$MAINBOTTOM" ] &&
      pass "start $RUN: the Measurement window is back at its height, whole on the screen" ||
      fail "start $RUN: the Measurement window left at $L,$T comes back at $BOX"
    PLACES="$PLACES $ML,$MT"
  else
    fail "start $RUN: the Measurement window did not come back"
  fi
  shot "1$RUN-started-again"
  exit_program "start $RUN"
done
read -r P2 P3 <<<"$PLACES"
[ "$P2" = "$P3" ] && pass "the Measurement window keeps its place over starts" ||
  fail "the Measurement window moves at every start ($P2 -> $P3)"

# ---- a fresh start: the first tool window and the print dialogs ----
# Calibration opened before any other tool window (it grows once shown), then
# File > Printer Setup and the preview's Print while it stays on top.
export PICTORA_ROOT="$ROOT/fresh"
mkdir -p "$PICTORA_ROOT"
start_program ramp.tif 21
main_menu i "Down Down Down Return"
if CALWIN=$(wait_window '^Calibration' 10); then
  sleep 1.5
  shot 21-calibration-first
  check_frame "the first-opened Calibration window" "$CALWIN"
else
  fail "Image > Calibration opened no Calibration window"
fi
check_dialog "alt+f Down Down Down Down Down Down Down Return" '^Print$' printer-setup
# File > Print asks first; then the preview's Print button, left of Save and
# Close at its bottom right.
main_menu f "Down Down Down Down Down Down Return"
for ((I = 0; I < 3; ++I)); do
  PREVIEW=$(wait_window '^Print Preview$' 3) && break
  xdotool key Return
done
if [ -n "$PREVIEW" ]; then
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$PREVIEW")"
  xdotool mousemove --window "$PREVIEW" $((WIDTH - 217)) $((HEIGHT - 14)) click 1
  check_dialog "" '^Print$' print
  close_window "$PREVIEW"
  wait_gone '^Print Preview$' 10
else
  shot 22-no-preview
  fail "File > Print shows no preview"
fi
exit_program "fresh start"

session_end
