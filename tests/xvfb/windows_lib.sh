#!/usr/bin/env bash
# Shared by the window sessions (windows_*_session.sh), sourced after
# session_lib.sh: the test image and the checks of where windows and
# dialogs open.

# A 16-bit grey ramp of 1024 x 1024: it opens at 50 % in a narrow window.
IMG="$WORK/ramp.tif"
"$CONVERT" -size 1024x1024 gradient:black-white -depth 16 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }
read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"

# The pixels of the image area alone (no bars, no status texts), as a sum
# (of the pixels: see win_sum).
image_sum() {
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  import -window "$IMGWIN" png:- 2>/dev/null |
    "$CONVERT" png:- -crop "$((WIDTH - 60))x$((HEIGHT - 140))+10+60" +repage ppm:- | md5sum | cut -d' ' -f1
}
# The image area once it has changed from $1 and is drawn; fails when it did
# not change (printing it as it is).
image_changed() {
  wait_change 20 "$1" image_sum >/dev/null || { image_sum; return 1; }
  wait_same 0.3 20 image_sum
}

# Measurement > Circle: the Measurement window opens (MEASWIN), and a click
# in the image window's middle draws a circle.
draw_circle() {
  main_menu m "Down Down Down Down Down Down Down Down Down Return"
  MEASWIN=$(wait_window '^Measurement') || fail "Measurement > Circle opened no Measurement window"
  wait_quiet
  activate "$IMGWIN"
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  echo "image window: ${WIDTH}x$HEIGHT"
  SUM0=$(image_sum)
  xdotool mousemove --window "$IMGWIN" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
  SUM1=$(image_changed "$SUM0") || fail "the click on the image changed nothing"
}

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
    activate "$MAINWIN"
    # shellcheck disable=SC2086
    xdotool key --clearmodifiers $1
  fi
  if DLG=$(wait_window "$2"); then
    wait_quiet
    NAME=$(xdotool getwindowname "$DLG")
    check_frame "the $NAME dialog ($3)" "$DLG"
    shot "08-dialog-$3"
    activate "$DLG"
    xdotool key --clearmodifiers "${4:-Escape}"
    wait_gone "^$NAME\$" || fail "the $NAME dialog stays after Escape"
  else
    shot "08-no-dialog-$3"
    fail "no $3 dialog"
    xdotool key Escape
  fi
}
