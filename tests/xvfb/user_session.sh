#!/usr/bin/env bash
# The program as a user meets it, on a virtual X display with a plain window
# manager: started with a plain file path, it shows the image below the main
# window and right of the Buffers window; Brightness &
# Contrast opens whole below the main window and changes it at once; Tools Properties shows and restyles the scale
# bar at once; a right click on show/hide inactive tools lists the tool types;
# Ctrl+O works from the image window; the image
# window closed from its frame and the file opened again shows it again;
# Image > Gallery > New opens a gallery window whose Folder menu adds
# folders; File > Exit ends the program with exit code 0; started again, the
# windows take the same places. Screenshots of each step go to the output
# folder.
#
# user_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 180
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

# A 16-bit grey ramp, 512 x 384.
IMG="$WORK/ramp 16.tif"
"$CONVERT" -size 384x512 gradient:black-white -rotate 90 -depth 16 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }

# ---- 1. started with a plain path, the image shows ----
cd "$WORK" || exit 1
"$PROGRAM" "ramp 16.tif" >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window 'BUFFER1 \[' 60); then
  shot 01-no-image-window
  fail "no image window after a start with a plain path"
  exit 1
fi
wait_quiet
wait_drawn "$IMGWIN"
shot 01-started
read -r MEAN0 SPREAD0 <<<"$(grey_stats "$IMGWIN")"
TITLE=$(xdotool getwindowname "$IMGWIN")
echo "image window: $TITLE (mean $MEAN0, spread $SPREAD0)"
if [[ "$TITLE" == *"ramp 16"* ]] && awk "BEGIN { exit !($SPREAD0 > 0.15) }"; then
  pass "the image shows"
else
  fail "the image does not show ($TITLE, spread $SPREAD0)"
fi
# The tool bars beside the image scroll sideways: the tool-mode bar comes
# into sight at their right end. Their scroll arrow stands left of the Undo
# and Redo bar.
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
for ((I = 0; I < 20; ++I)); do
  xdotool mousemove --window "$IMGWIN" $((WIDTH - 83)) 17 click 1
done
wait_drawn "$IMGWIN"
shot 01-tool-mode-bar
# Every title bar on the screen: the frames start inside it.
for W in $(xdotool search --onlyvisible --name 'Pictora|BUFFER1'); do
  eval "$(xdotool getwindowgeometry --shell "$W")"
  [ "$Y" -ge 0 ] || fail "window $(xdotool getwindowname "$W") starts above the screen ($Y)"
done

# The main window spans the top, the Buffers window stands below it at the
# left down to the screen's bottom, the image window ($1) opens beside them.
check_layout() {
  local MAINWIN BUFWIN MAINBOTTOM BUFRIGHT BUFBOTTOM IMGLEFT IMGTOP SCREENH
  MAINWIN=$(wait_window '^Pictora \[' 20)
  BUFWIN=$(wait_window '^Buffers$' 20)
  if [ -z "$MAINWIN" ] || [ -z "$BUFWIN" ]; then
    fail "$2: no main window or Buffers window"
    return
  fi
  read -r _ SCREENH <<<"$(xdotool getdisplaygeometry)"
  read -r _ _ _ MAINBOTTOM <<<"$(frame_box "$MAINWIN")"
  read -r _ _ BUFRIGHT BUFBOTTOM <<<"$(frame_box "$BUFWIN")"
  read -r IMGLEFT IMGTOP _ _ <<<"$(frame_box "$1")"
  if [ "$IMGTOP" -ge "$MAINBOTTOM" ] && [ "$IMGLEFT" -ge "$BUFRIGHT" ]; then
    pass "$2: the image window opens below the main window and right of the Buffers window"
  else
    fail "$2: the image window's frame at ($IMGLEFT, $IMGTOP) lies over the main window (bottom $MAINBOTTOM) or the Buffers window (right $BUFRIGHT)"
  fi
  if [ "$BUFBOTTOM" -lt "$SCREENH" ]; then
    pass "$2: the Buffers window ends on the screen"
  else
    fail "$2: the Buffers window reaches below the screen ($BUFBOTTOM of $SCREENH)"
  fi
}
check_layout "$IMGWIN" "first start"

# ---- 2. Brightness & Contrast changes the image at once ----
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+i
wait_menu || fail "alt+i opened no menu"
shot 02-image-menu
# "Brightness & Contrast" comes right before the menu's last item, "LUT".
xdotool key Up Up Return
if BCWIN=$(wait_window '^Brightness & Contrast'); then
  # It opens whole on the screen, below the main window.
  wait_quiet
  read -r _ _ _ MAINBOTTOM <<<"$(frame_box "$MAINWIN")"
  read -r BCLEFT BCTOP BCRIGHT BCBOTTOM <<<"$(frame_box "$BCWIN")"
  read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"
  if [ "$BCTOP" -ge "$MAINBOTTOM" ] && [ "$BCLEFT" -ge 0 ] && [ "$BCRIGHT" -le "$SCREENW" ] && [ "$BCBOTTOM" -le "$SCREENH" ]; then
    pass "Brightness & Contrast opens whole below the main window"
  else
    fail "Brightness & Contrast opens at ($BCLEFT, $BCTOP)-($BCRIGHT, $BCBOTTOM), over the main window (bottom $MAINBOTTOM) or off the screen"
  fi
  xdotool windowmove "$BCWIN" 900 300
  activate "$BCWIN"
  wait_settled "$BCWIN"
  shot 02-contrast-window
  # The lower limit typed, then Enter: the field sits left, above the sliders.
  eval "$(xdotool getwindowgeometry --shell "$BCWIN")"
  xdotool mousemove --window "$BCWIN" 100 $((HEIGHT - 73)) click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "40000"
  xdotool key Return
  darker() {
    read -r MEAN1 _ <<<"$(grey_stats "$IMGWIN")"
    awk "BEGIN { exit !($MEAN0 - $MEAN1 > 0.1) }"
  }
  if wait_for 20 darker; then
    shot 03-lower-limit
    pass "the limit darkens the image at once ($MEAN0 -> $MEAN1)"
  else
    shot 03-lower-limit
    fail "the image did not follow the limit ($MEAN0 -> $MEAN1)"
  fi
  xdotool windowclose "$BCWIN" 2>/dev/null || true
else
  shot 02-no-contrast-window
  fail "Image > Brightness & Contrast did not open its window"
fi

# ---- 2b. Tools Properties: the scale bar shown and restyled at once ----
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+i
wait_menu || fail "alt+i opened no menu"
# "Tools Properties" follows "Info".
xdotool key Down Return
if TPWIN=$(wait_window '^Tools Properties'); then
  wait_quiet
  xdotool windowmove "$TPWIN" 900 300
  activate "$TPWIN"
  wait_settled "$TPWIN"
  wait_drawn "$TPWIN"
  shot 10-tools-properties
  # The page list's second node (reached from the first: row heights follow
  # the font), then the value cells of the first rows.
  xdotool mousemove --window "$TPWIN" 42 8 click 1
  wait_drawn "$TPWIN"
  PAGE=$(win_sum "$TPWIN")
  xdotool key Down
  wait_redrawn "$TPWIN" "$PAGE" || fail "Down in the page list showed no other page"
  shot 11-scale-page
  SUM0=$(win_sum "$IMGWIN")
  # A click on a value cell opens its editor there.
  CELLS=$(win_sum "$TPWIN")
  xdotool mousemove --window "$TPWIN" 417 37 click 1
  wait_redrawn "$TPWIN" "$CELLS" || fail "a click on Scale > Visible opened no editor"
  xdotool key Up Return
  wait_redrawn "$IMGWIN" "$SUM0"
  SUM1=$(win_sum "$IMGWIN")
  shot 12-scale-visible
  [ "$SUM0" != "$SUM1" ] && pass "the scale bar shows at once" || fail "Scale > Visible changed nothing on the image"
  CELLS=$(win_sum "$TPWIN")
  xdotool mousemove --window "$TPWIN" 417 103 click 1
  wait_redrawn "$TPWIN" "$CELLS" || fail "a click on Scale > Style opened no editor"
  xdotool key Down Return
  wait_redrawn "$IMGWIN" "$SUM1"
  SUM2=$(win_sum "$IMGWIN")
  shot 13-scale-style
  [ "$SUM1" != "$SUM2" ] && pass "the scale bar's style changes at once" ||
    fail "Scale > Style changed nothing on the image"
  close_window "$TPWIN"
  wait_gone '^Tools Properties' || fail "the Tools Properties window stays"
else
  shot 10-no-tools-properties
  fail "Image > Tools Properties did not open its window"
fi

# ---- 2c. a right click on show/hide inactive tools lists the tool types ----
# The bar is as wide as its buttons and fits this window, so the button (the
# eye, after the Cursor's type button) keeps its place from the left.
activate "$IMGWIN"
xdotool mousemove --window "$IMGWIN" 344 17 click 3
if VISWIN=$(wait_window '^Tool visibility'); then
  wait_quiet
  shot 14-tool-visibility
  pass "the Tool visibility list opens"
  xdotool key Escape
  wait_gone '^Tool visibility' || fail "the Tool visibility list stays after Escape"
else
  shot 14-no-tool-visibility
  fail "a right click on show/hide inactive tools opened nothing"
fi

# ---- 3. Ctrl+O from the image window ----
activate "$IMGWIN"
xdotool key --clearmodifiers ctrl+o
if DLG=$(wait_window 'Open'); then
  wait_active "$DLG"
  wait_quiet
  shot 04-open-dialog
  pass "Ctrl+O from the image window opens the file dialog"
  DLGNAME=$(xdotool getwindowname "$DLG")
  xdotool key Escape
  wait_gone "^$DLGNAME\$" || fail "the file dialog stays"
else
  shot 04-no-open-dialog
  fail "Ctrl+O from the image window did nothing"
fi

# ---- 4. closed from its frame, the file opened again shows it again ----
close_window "$IMGWIN"
if wait_gone 'BUFFER1 \['; then
  shot 05-closed
  pass "the image window closes"
else
  fail "the image window did not close"
fi
# File > Open (Ctrl+O in the bar), the file's name typed into the dialog.
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers ctrl+o
if DLG=$(wait_window '^Open'); then
  wait_active "$DLG"
  wait_quiet
  xdotool type --delay 10 "$IMG"
  xdotool key Return
  if IMGWIN=$(wait_window 'BUFFER1 \['); then
    wait_quiet
    wait_drawn "$IMGWIN"
    shot 06-opened-again
    check_image "$IMGWIN" "the file opened again by File > Open shows again"
  else
    shot 06-not-shown
    fail "the file opened again by File > Open shows no window"
  fi
else
  fail "Ctrl+O in the bar did nothing"
fi
close_window "$IMGWIN"
wait_gone 'BUFFER1 \[' || fail "the image window did not close a second time"
# A second start hands the plain path over and ends with 10.
"$PROGRAM" "$IMG" >>"$LOG" 2>&1
CODE=$?
[ "$CODE" -eq 10 ] || fail "a second start ended with $CODE, not 10"
if IMGWIN=$(wait_window 'BUFFER1 \['); then
  wait_quiet
  wait_drawn "$IMGWIN"
  shot 07-second-start
  check_image "$IMGWIN" "the file a second start names shows again"
else
  shot 07-not-shown
  fail "the file a second start names shows no window"
fi

# ---- 4b. Image > Gallery > New: a gallery window with folders ----
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+i
wait_menu || fail "alt+i opened no menu"
# "Gallery" is the menu's fifth item, "New" the first of its submenu.
xdotool key Down Down Down Down Right
wait_menu 2 || fail "Image > Gallery opened no submenu"
shot 20-gallery-menu
xdotool key Return
if GALWIN=$(wait_window '^1\. Gallery'); then
  wait_quiet
  xdotool windowmove "$GALWIN" 200 200
  activate "$GALWIN"
  wait_settled "$GALWIN"
  wait_drawn "$GALWIN"
  SUM0=$(win_sum "$GALWIN")
  # Folder (the window's third menu) > New Child Folder, twice.
  for ((I = 0; I < 2; ++I)); do
    xdotool mousemove --window "$GALWIN" 88 10 click 1
    wait_menu || fail "a click on Folder opened no menu"
    xdotool key Down Return
    wait_no_menu
    wait_drawn "$GALWIN"
  done
  shot 21-gallery-folders
  if [ "$(win_sum "$GALWIN")" != "$SUM0" ]; then
    pass "folders show in the gallery window"
  else
    fail "Folder > New Child Folder changed nothing in the gallery window"
  fi
  # Closed from its frame: asked whether to save the changed gallery, no.
  close_window "$GALWIN"
  if CONF=$(wait_window '^Confirmation'); then
    shot 22-gallery-save-question
    xdotool windowactivate --sync "$CONF" 2>/dev/null
    xdotool key --clearmodifiers alt+n
  else
    fail "closing a changed gallery did not ask to save it"
  fi
  wait_gone '^1\. Gallery' || fail "the gallery window did not close"
else
  shot 20-no-gallery-window
  fail "Image > Gallery > New opened no gallery window"
fi

# ---- 5. File > Exit ends with 0 ----
MAINWIN=$(wait_window '^Pictora \[')
activate "$MAINWIN"
xdotool key --clearmodifiers alt+f
wait_menu || fail "alt+f opened no menu"
shot 08-file-menu
xdotool key Up Return
# The scale bar settings changed above: asked whether to keep them, no.
exit_asked() {
  is_gone "$PID" && return 0
  CONF=$(visible_window '^Confirmation') && { shot 08-exit-question; answer alt+n "$CONF"; }
  return 1
}
CODE=
if wait_for 60 exit_asked; then
  wait "$PID"
  CODE=$?
fi
if [ -z "$CODE" ]; then
  shot 09-still-running
  fail "File > Exit did not end the program"
elif [ "$CODE" -ne 0 ]; then
  fail "File > Exit ended the program with $CODE"
else
  pass "File > Exit ends the program with 0"
fi
PID=

# ---- 6. started again, the windows take their places again ----
"$PROGRAM" "ramp 16.tif" >>"$LOG" 2>&1 &
PID=$!
if IMGWIN=$(wait_window 'BUFFER1 \[' 60); then
  wait_quiet
  shot 30-started-again
  check_layout "$IMGWIN" "second start"
else
  shot 30-no-image-window
  fail "no image window after a second start"
fi

session_end
