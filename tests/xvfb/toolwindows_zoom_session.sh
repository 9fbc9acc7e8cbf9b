#!/usr/bin/env bash
# Tool windows over an image that leaves no room beside its window (1024 x
# 1024, zoomed in to 100 % and more, in a fresh start), under a window manager
# with real keys and mouse: the image window grows whole on the screen; the
# graph and the Text Editor cover no more of it than the room beside it
# forces, never its tool bar, never exactly another window; the image
# window's title, then a click into the image, bring it in front of the tool
# windows it covers, and it stays in front when it grows; an image opened
# from a gallery (Image > Gallery > New, Get Image(s), a double-click on its
# row) comes up in front of them with its tool bar clear.
#
# toolwindows_zoom_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Window managers: openbox metacity
# Time limit: 120
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"
. "$(dirname "$(readlink -f "$0")")/toolwindows_lib.sh"

# Key $1 on the image window; waits until its title shows the new zoom and
# the window has settled.
zoom_in() {
  local TITLE
  TITLE=$(xdotool getwindowname "$IMGWIN")
  activate "$IMGWIN"
  xdotool key --clearmodifiers "$1"
  wait_change 20 "$TITLE" xdotool getwindowname "$IMGWIN" >/dev/null || fail "$1 did not zoom the image in"
  wait_quiet
}

start_program small.tif 21
BUFWIN=$(wait_window '^Buffers$')
# Zoomed in to 100 %: the window grows over the work area's free part.
zoom_in plus
echo "zoomed in: image window $(frame_box "$IMGWIN")"
check_all_whole "after the image window grew"
draw_line_and_graph " over a full-size image"
open_text_editor " over a full-size image"
shot 22-windows
# shellcheck disable=SC2086
check_apart $BUFWIN $MEASWIN $GRAPHWIN $TXTWIN

# The image window's title brings it to the front; a click into the image
# then leaves the tool windows it covers under it.
read -r L T R _ <<<"$(frame_box "$IMGWIN")"
xdotool mousemove $(((L + R) / 2)) "$(title_y "$IMGWIN")" click 1
wait_active "$IMGWIN"
wait_quiet
shot 23-title-clicked
# shellcheck disable=SC2086
check_under_image "after a click on its title" $GRAPHWIN $MEASWIN $BUFWIN
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
click_image $((WIDTH / 2)) $((HEIGHT - 80))
shot 24-image-clicked
# shellcheck disable=SC2086
check_under_image "after a click into the image" $GRAPHWIN $MEASWIN $BUFWIN
# Zoomed in once more: the window grows in front of the windows beside it.
# With a line drawn, plain plus steps the line: Ctrl+plus zooms.
zoom_in ctrl+plus
# shellcheck disable=SC2086
check_under_image "after it grew" $GRAPHWIN $MEASWIN $BUFWIN
check_all_whole "after the image window grew again"

# An image opened from a gallery (Image > Gallery > New, its Get Image(s)
# button, a double-click on the row) comes up in front of the tool windows.
main_menu i "Down Down Down Down Right Return"
if GALWIN=$(wait_window '^1\. Gallery'); then
  wait_quiet
  SUM=$(win_sum "$GALWIN")
  xdotool mousemove --window "$GALWIN" 200 40 click 1
  wait_redrawn "$GALWIN" "$SUM" || fail "Get Image(s) changed nothing in the gallery"
  xdotool mousemove --window "$GALWIN" 306 91 click --repeat 2 --delay 80 1
  if GLRWIN=$(wait_window '^GLR \['); then
    wait_quiet
    shot 25-from-gallery
    check_on_top "$GLRWIN" "the image window opened from the gallery"
    STRIP=$(toolbar_strip "$GLRWIN")
    GI=$(stack_index "$GLRWIN")
    for W in $GRAPHWIN $MEASWIN $BUFWIN; do
      overlap "$(frame_box "$W")" "$STRIP" && [ "$(stack_index "$W")" -gt "$GI" ] &&
        fail "$(xdotool getwindowname "$W") covers the tool bar of the image window opened from the gallery"
    done
  else
    shot 25-no-gallery-image
    fail "a double-click on the gallery's row opened no image window"
  fi
  close_window "$GALWIN"
  # Asked whether to keep the changed gallery: no.
  wait_for 40 answering_no no_window '^1\. Gallery' || fail "the gallery window did not close"
else
  fail "Image > Gallery > New opened no gallery window"
fi
exit_program "fresh start"

session_end
