#!/usr/bin/env bash
# Windows kept on top (the Text Editor, Calibration, the magnifier) and the
# windows opened beside them, under a window manager with real keys and
# mouse: the main window's frame lies whole on the screen; a window opened
# next (Info, LUT, Brightness & Contrast, Settings, a gallery and an image
# opened from it) opens where no window kept on top covers it, its title bar
# above all; with Calibration and Measurement open, Graph PEAKS and the Peaks
# table leave every window's title bar showing, also at the places they kept
# at the next start; Info and LUT shown again over an image window that grew
# leave its title bar and tool bar clear.
# Window managers: openbox metacity
# Time limit: 180
#
# ontop_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 2048x2048 gradient:black-white -depth 16 -colorspace Gray "$WORK/big.tif" &&
  "$CONVERT" -size 1024x1024 gradient:white-black -depth 16 -colorspace Gray "$WORK/small.tif" ||
  { fail "no test images"; exit 1; }
read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"
ONTOP=

name_of() { xdotool getwindowname "$1" 2>/dev/null; }

# Box $1 shrunk by 2 px on each side: frames that touch overlap by a border
# under some window managers, which report their borders in parts.
inset() {
  local A
  read -r -a A <<<"$1"
  echo "$((A[0] + 2)) $((A[1] + 2)) $((A[2] - 2)) $((A[3] - 2))"
}

# Window $1's head: its frame's top down to its client's top and $2 px more
# (a menu or a tool bar).
head_box() {
  local L T R
  read -r L T R _ <<<"$(frame_outer "$1")"
  echo "$L $T $R $(($(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}') + ${2:-0}))"
}

# The main window's whole frame, borders included, lies on the screen.
bar_whole() {
  local L T R B
  read -r L T R B <<<"$(frame_outer "$MAINWIN")"
  [ "$L" -ge 0 ] && [ "$T" -ge 0 ] && [ "$R" -le "$SCREENW" ] && [ "$B" -le "$SCREENH" ]
}
check_bar_whole() {
  if wait_for 10 bar_whole; then
    pass "the main window's frame lies whole on the screen $1 ($(frame_outer "$MAINWIN"))"
  else
    fail "the main window's frame ($(frame_outer "$MAINWIN")) is not whole on the ${SCREENW}x$SCREENH screen $1"
  fi
}

# Window $1 (kept on top, $2 names it) once it has settled: one of those
# the windows opened next must keep clear of. (Where it opens itself is
# checked with the others' title bars, check_titles_visible.)
note_ontop() {
  wait_settled "$1"
  echo "$2: $(frame_outer "$1")"
  ONTOP="$ONTOP $1"
}

# Window $1 ($2 names it), opened while the windows kept on top show: none of
# them covers it, its title bar and the $3 px below it (menu, tool bar) least
# of all.
check_clear_of_ontop() {
  local BOX HEAD O BAD=
  wait_settled "$1"
  BOX=$(inset "$(frame_outer "$1")")
  HEAD=$(inset "$(head_box "$1" "${3:-0}")")
  echo "$2: $(frame_outer "$1")"
  for O in $ONTOP; do
    if overlap "$HEAD" "$(frame_outer "$O")"; then
      fail "the title bar of $2 ($HEAD) lies under $(name_of "$O") ($(frame_outer "$O"))"
      BAD=1
    elif overlap "$BOX" "$(frame_outer "$O")"; then
      fail "$2 ($BOX) lies under $(name_of "$O") ($(frame_outer "$O")) though the screen has room"
      BAD=1
    fi
  done
  [ -z "$BAD" ] && pass "$2 opens clear of the windows kept on top"
}

# Closes window $1 and waits until it is gone.
close_and_wait() {
  local N
  N=$(name_of "$1")
  close_window "$1"
  wait_for 10 bash -c "! xwininfo -id $1 2>/dev/null | grep -q IsViewable" ||
    fail "$N did not close"
}

# Every shown window of the program leaves the title bar of each window
# below it clear ($1 says when).
check_titles_visible() {
  local A B AI BI FAILED=$FAILS ALL
  ALL=$(xdotool search --onlyvisible --pid "$PID" --name '.' 2>/dev/null)
  for B in $ALL; do
    BI=$(stack_index "$B")
    [ -n "$BI" ] && [ "$B" != "$MAINWIN" ] || continue
    for A in $ALL; do
      AI=$(stack_index "$A")
      [ -n "$AI" ] && [ "$AI" -gt "$BI" ] || continue
      overlap "$(inset "$(frame_outer "$A")")" "$(head_box "$B")" &&
        fail "$(name_of "$A") ($(frame_outer "$A")) covers the title bar of $(name_of "$B") ($(head_box "$B")) $1"
    done
  done
  [ "$FAILS" = "$FAILED" ] && pass "every window's title bar shows $1"
}

# Image menu items, counted from the menu's ends.
image_menu() { main_menu i "$1"; }

# ---- 1. the windows kept on top, then windows opened beside them ----
start_program big.tif 01
wait_window '^Buffers$' 10 >/dev/null
wait_settled "$IMGWIN"
check_bar_whole "at the start"

# The magnifier: the image window's fifth button (first: the windows
# opened later may change its tool bar).
xdotool mousemove --window "$IMGWIN" 158 17 click 1
if MAGNWIN=$(wait_window 'Magnifier|^1$' 10); then
  note_ontop "$MAGNWIN" "the magnifier"
else
  fail "the image window's Magnifier button opened no magnifier"
fi
main_menu f "Down Down Down Down Down Down Down Down Return"
# Once more should the menu have come late for the keys.
TXTWIN=$(wait_window '^Text Editor' 5) || main_menu f "Down Down Down Down Down Down Down Down Return"
if TXTWIN=$(wait_window '^Text Editor' 10); then
  note_ontop "$TXTWIN" "the Text Editor"
else
  fail "File > Text Editor opened no editor"
fi
image_menu "Down Down Down Return"
if CALWIN=$(wait_window '^Calibration' 10); then
  note_ontop "$CALWIN" "Calibration"
else
  fail "Image > Calibration opened no window"
fi
shot 02-kept-on-top

# Image > Info (Alt+Return), LUT, Brightness & Contrast, Settings, each
# closed again before the next.
open_and_check() {
  local W
  if W=$(wait_window "$1" 10); then
    check_clear_of_ontop "$W" "$2" "${3:-0}"
    shot "03-$4"
    close_and_wait "$W"
  else
    fail "$2 did not open"
  fi
}
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+Return
open_and_check '^Info' "Info" 0 info
image_menu "Up Return"
open_and_check '^LUT' "LUT" 30 lut
image_menu "Up Up Return"
open_and_check '^Brightness & Contrast' "Brightness & Contrast" 0 bc
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers ctrl+shift+s
open_and_check '^Settings' "Settings" 0 settings

# A new gallery (its menu below the title bar), and an image opened from it
# (its tool bar).
image_menu "Down Down Down Down Right Return"
if GALWIN=$(wait_window '^1\. Gallery' 10); then
  check_clear_of_ontop "$GALWIN" "the gallery" 30
  xdotool mousemove --window "$GALWIN" 200 40 click 1
  wait_quiet
  xdotool mousemove --window "$GALWIN" 306 91 click --repeat 2 --delay 80 1
  if GLRWIN=$(wait_window '^GLR \[' 10); then
    check_clear_of_ontop "$GLRWIN" "the image window opened from the gallery" 35
    shot 04-from-gallery
    close_and_wait "$GLRWIN"
  else
    shot 04-no-gallery-image
    fail "a double-click on the gallery's row opened no image window"
  fi
  close_gallery "$GALWIN"
else
  fail "Image > Gallery > New opened no gallery window"
fi
for W in $TXTWIN $CALWIN $MAGNWIN; do close_and_wait "$W"; done
ONTOP=

# ---- 2. Graph PEAKS beside Graph TOOLS, now and at the next start ----
# With Calibration open: Measurement > Line (the Measurement window), a line
# dragged across the image, Measurement > Graph, then N Peaks (the graph
# window's third button); $1 says when.
graph_and_peaks() {
  image_menu "Down Down Down Return"
  wait_window '^Calibration' 10 >/dev/null || fail "Image > Calibration opened no window $1"
  main_menu m "Down Down Down Return"
  wait_window '^Measurement' 10 >/dev/null || fail "Measurement > Line opened no Measurement window"
  drag_across "$IMGWIN"
  main_menu m "Down Return"
  if GRAPHWIN=$(wait_window '^Graph TOOLS' 10); then
    wait_settled "$GRAPHWIN"
    xdotool windowactivate --sync "$GRAPHWIN" 2>/dev/null
    xdotool mousemove --window "$GRAPHWIN" 87 20 click 1
    if PEAKWIN=$(wait_window '^Graph PEAKS' 10); then
      wait_settled "$PEAKWIN"
      wait_settled "$(wait_window '^Peaks$' 10)"
      shot "$2-peaks"
      check_titles_visible "with Graph PEAKS open $1"
    else
      fail "N Peaks opened no peaks graph $1"
    fi
  else
    fail "Measurement > Graph opened no graph window $1"
  fi
}
graph_and_peaks "when it opens" 05
check_bar_whole "before the end"
exit_program "first run"

# At the next start Graph PEAKS opens at the place it kept.
start_program big.tif 11
check_bar_whole "at the next start"
graph_and_peaks "at its kept place at the next start" 12
exit_program "second run"

# ---- 3. Info and LUT shown again over an image window that grew ----
export PICTORA_ROOT="$ROOT/fresh"
mkdir -p "$PICTORA_ROOT"
start_program small.tif 21
wait_settled "$IMGWIN"
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+Return
INFOWIN=$(wait_window '^Info' 10) || fail "Image > Info opened no Info window"
image_menu "Up Return"
LUTWIN=$(wait_window '^LUT' 10) || fail "Image > LUT opened no LUT window"
for W in $INFOWIN $LUTWIN; do wait_settled "$W"; done
echo "Info $(frame_outer "$INFOWIN"), LUT $(frame_outer "$LUTWIN") beside $(frame_outer "$IMGWIN")"
for W in $INFOWIN $LUTWIN; do close_and_wait "$W"; done
# Zoomed in to 100 %: the image window grows over the places they kept.
xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
xdotool key --clearmodifiers plus
wait_settled "$IMGWIN"
echo "zoomed in: image window $(frame_outer "$IMGWIN")"
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+Return
image_menu "Up Return"
STRIP=$(toolbar_strip "$IMGWIN")
for N in Info LUT; do
  if W=$(wait_window "^$N" 10); then
    wait_settled "$W"
    if overlap "$(inset "$(frame_outer "$W")")" "$STRIP"; then
      fail "$N shown again ($(frame_outer "$W")) covers the title bar or tool bar of the image window ($STRIP)"
    else
      pass "$N shown again leaves the image window's title bar and tool bar clear"
    fi
  else
    fail "$N did not show again"
  fi
done
shot 22-shown-again
exit_program "fresh start"

session_end
