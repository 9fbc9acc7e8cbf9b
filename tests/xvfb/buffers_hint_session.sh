#!/usr/bin/env bash
# Window managers: openbox metacity
# Time limit: 120
# The Buffers list's hint as the user meets it, with the real mouse: three
# images opened from the command line, the mouse resting on row 2 shows one
# hint; image 1 copied (Edit > Copy Snapshot) and pasted (Edit > Paste) into
# rows 2 and 3, the mouse back on row 2 shows one hint again, and it is the
# hint row 3 shows (both hold a copy of image 1 now), not the one row 2
# showed before the paste. A hint is a tool-tip window of the program's own;
# its pixels tell which row's it is. Off the list no hint stays.
#
# buffers_hint_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 300x200 gradient:gray20-gray80 -depth 8 -colorspace Gray "$WORK/first.tif" &&
  "$CONVERT" -size 300x200 gradient:gray30-gray70 -depth 8 -colorspace Gray "$WORK/second image.tif" &&
  "$CONVERT" -size 300x200 gradient:gray40-gray60 -depth 8 -colorspace Gray "$WORK/third.tif" ||
  { fail "no test images"; exit 1; }

# The program's tool-tip windows on the screen: windows of its own that
# bypass the window manager and say they are tool tips.
tips_shown() {
  local W P
  for W in $(xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null); do
    [[ "$(xwininfo -id "$W" 2>/dev/null)" == *"Override Redirect State: yes"* ]] || continue
    P=$(xprop -id "$W" _NET_WM_PID _NET_WM_WINDOW_TYPE 2>/dev/null)
    [[ "$P" == *"_NET_WM_PID(CARDINAL) = $PID"$'\n'* && "$P" == *TOOLTIP* ]] && echo "$W"
  done
}
tip_count() { tips_shown | wc -l; }
# The centre of row $1 (from 1) of the Buffers window's list, in the window:
# rows of 50 pixels, the first centred 333 pixels below the client's top.
row_y() { echo $((333 + 50 * ($1 - 1))); }
# The mouse comes onto row $1 from the left of the list and rests there, as
# a hand moves it: a few steps, then still.
rest_on_row() {
  local Y S
  Y=$(row_y "$1")
  for S in 0 1 2 3 4 5; do
    xdotool mousemove --window "$BUFWIN" $((40 + 12 * S)) "$Y"
    sleep 0.05
  done
}
# The mouse leaves the list for the image window's middle.
leave_list() {
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  xdotool mousemove --window "$IMGWIN" $((WIDTH / 2)) $((HEIGHT / 2))
  wait_for 10 eval '[ "$(tip_count)" -eq 0 ]' || fail "a hint stays after the mouse left the list"
}
# The hints shown while the mouse rests for 2 s: at no moment other than $1
# ($2 names the step); the inside of the one shown then (clear of a shaped
# window's corners, which show what is below) goes to $3.png, before the
# hint's own time is up.
check_tips() {
  local END=$(($(now_us) + 2000000)) N MAX=0 T G
  while [ "$(now_us)" -lt "$END" ]; do
    N=$(tip_count)
    [ "$N" -gt "$MAX" ] && MAX=$N
    sleep 0.1
  done
  if [ "$MAX" -eq "$1" ]; then
    pass "$2: $MAX hint(s) shown"
  else
    shot "$3-tips"
    fail "$2: $MAX hints shown at once, not $1"
  fi
  rm -f "$OUT/$3.png"
  T=$(tips_shown | head -n 1)
  [ -n "$T" ] && G=$(tip_box "$T") && [ -n "$G" ] && import -window root -crop "$G" +repage "$OUT/$3.png"
}
# Window $1's inside as a crop geometry of the screen.
tip_box() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END { if (w > 24 && h > 24) print w - 20 "x" h - 22 "+" x + 14 "+" y + 16 }'
}

cd "$WORK" || exit 1
"$PROGRAM" first.tif "second image.tif" third.tif >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window '^BUFFER1 \[3\]' 40); then
  shot 01-no-image-window
  fail "no image window after a start with three paths"
  session_end
fi
MAINWIN=$(wait_window '^Pictora \[' 20)
BUFWIN=$(wait_window '^Buffers$' 20) || { fail "no Buffers window"; session_end; }
wait_quiet
shot 01-started

# ---- 1. one hint over a row, before the rows change ----
rest_on_row 1
check_tips 1 "the mouse on row 1" row1
rest_on_row 2
check_tips 1 "the mouse moved on to row 2" row2-before
leave_list

# ---- 2. image 1 pasted into rows 2 and 3 ----
# A click on a row makes its image the active one; Edit's first item is
# Copy Snapshot, its second Paste.
click_row() {
  xdotool mousemove --window "$BUFWIN" 80 "$(row_y "$1")" click 1
  sleep 0.3
}
click_row 1
main_menu e "Return"
# "Copy image with tools?" when asked: no.
if CONF=$(wait_window '^Confirmation' 5); then
  xdotool windowactivate "$CONF" 2>/dev/null
  wait_active "$CONF" 10
  xdotool key --clearmodifiers alt+n
  wait_hidden "$CONF" 20 || fail "the question whether to copy the tools did not go"
fi
for R in 2 3; do
  click_row "$R"
  main_menu e "Down Return"
  wait_window "^BUFFER1 \\[$R\\].*first" 15 >/dev/null || fail "Edit > Paste put no copy of image 1 into row $R"
done
wait_quiet
shot 02-pasted

# ---- 3. one hint over row 2 again, of what it holds now ----
rest_on_row 2
check_tips 1 "the mouse back on row 2 after the paste" row2-after
rest_on_row 3
check_tips 1 "the mouse moved on to row 3" row3-after
if [ -s "$OUT/row2-after.png" ] && [ -s "$OUT/row3-after.png" ] && [ -s "$OUT/row2-before.png" ]; then
  if same_png "$OUT/row2-after.png" "$OUT/row3-after.png" && ! same_png "$OUT/row2-after.png" "$OUT/row2-before.png"; then
    pass "row 2's hint tells of the copy of image 1 it holds now, as row 3's does"
  else
    fail "row 2's hint after the paste is not the one of the copy it holds (row2-after.png, row3-after.png, row2-before.png)"
  fi
else
  fail "no hint to compare (row2-before.png, row2-after.png, row3-after.png)"
fi
leave_list
shot 03-end
session_end
