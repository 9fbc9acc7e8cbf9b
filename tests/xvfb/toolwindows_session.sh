#!/usr/bin/env bash
# Tool windows and the image the user works in, under a window manager with
# real keys and mouse, over an image that leaves room beside its window
# (2048 x 2048, shown at 50 %) and one that does not (1024 x 1024 at 100 %):
# the graph, its peaks, the Text Editor, the Graph buffer and Info open beside
# the image window where the work area has room, else covering no more of it
# than the room beside it forces, never over its tool bar and never exactly on
# another window. Windows stack by the desktop's one rule: a window opened or
# brought up again comes to the front, the image window the user brings to
# the front (its title, the window manager's activation, Ctrl+Tab, Alt+Tab)
# stays in front of the windows it covers after a click into it, also when it
# grows; every window lies whole on the screen; an image opened from a gallery
# comes up in front of them; a Graph buffer left open on top comes back on top
# at the next start, and a click into the image brings the image
# window over it. Run under openbox and under metacity (PICTORA_WM).
#
# toolwindows_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 2048x2048 gradient:black-white -depth 16 -colorspace Gray "$WORK/big.tif" &&
  "$CONVERT" -size 1024x1024 gradient:white-black -depth 16 -colorspace Gray "$WORK/small.tif" ||
  { fail "no test images"; exit 1; }
read -r SCREENW SCREENH <<<"$(xdotool getdisplaygeometry)"

# The area of the overlap of boxes "l t r b" $1 and $2.
overlap_area() {
  local A B
  read -r -a A <<<"$1"
  read -r -a B <<<"$2"
  awk -v al="${A[0]}" -v at="${A[1]}" -v ar="${A[2]}" -v ab="${A[3]}" \
    -v bl="${B[0]}" -v bt="${B[1]}" -v br="${B[2]}" -v bb="${B[3]}" 'BEGIN {
    w = (ar < br ? ar : br) - (al > bl ? al : bl); h = (ab < bb ? ab : bb) - (at > bt ? at : bt)
    print (w > 0 && h > 0) ? w * h : 0 }'
}

# Window $2 ($1 names it), opened without a place of its own: whole in the
# work area, clear of the image window's tool bar, beside the image window
# when a frame of its size fits there, else covering no more of the image
# window than the room on its best side forces.
check_beside() {
  local BOX IMG STRIP BL BT BR BB IL IT IR IB BW BH COVER LEAST
  BOX=$(frame_box "$2")
  IMG=$(frame_box "$IMGWIN")
  STRIP=$(toolbar_strip "$IMGWIN")
  read -r BL BT BR BB <<<"$BOX"
  read -r IL IT IR IB <<<"$IMG"
  BW=$((BR - BL))
  BH=$((BB - BT))
  echo "$1: $BOX (image window $IMG)"
  [ "$BT" -ge "$MAINBOTTOM" ] && [ "$BL" -ge 0 ] && [ "$BR" -le "$SCREENW" ] && [ "$BB" -le "$SCREENH" ] ||
    fail "$1 ($BOX) is not whole below the main bar"
  if overlap "$BOX" "$STRIP"; then
    fail "$1 ($BOX) covers the image window's tool bar ($STRIP)"
  else
    pass "$1 leaves the image window's tool bar clear"
  fi
  COVER=$(overlap_area "$BOX" "$IMG")
  # The least a frame of this size must cover: pushed against the screen's
  # edge on the side with most room, left/right or above/below.
  LEAST=$(awk -v w="$BW" -v h="$BH" -v l="$IL" -v r="$((SCREENW - IR))" -v t="$((IT - MAINBOTTOM))" \
    -v b="$((SCREENH - IB))" -v iw="$((IR - IL))" -v ih="$((IB - IT))" 'BEGIN {
    x = (l > r ? l : r); y = (t > b ? t : b)
    cx = (w > x ? w - x : 0); cx = (cx > iw ? iw : cx); cy = (h > y ? h - y : 0); cy = (cy > ih ? ih : cy)
    a = cx * (h < ih ? h : ih); c = cy * (w < iw ? w : iw)
    print (a < c ? a : c) }')
  # Frame_box leaves out the frames' right and bottom borders: a few pixels.
  if [ "$COVER" -le $((LEAST + BW + BH)) ]; then
    [ "$LEAST" -eq 0 ] && pass "$1 opens beside the image window" ||
      pass "$1 covers $COVER px of the image window, no more than its size forces ($LEAST)"
  else
    fail "$1 covers $COVER px of the image window where $LEAST would do"
  fi
}

# No two of the windows $@ have their frames at the same place.
check_apart() {
  local SEEN= W BL BT
  for W in "$@"; do
    read -r BL BT _ _ <<<"$(frame_box "$W")"
    case " $SEEN " in
      *" $BL,$BT "*) fail "$(xdotool getwindowname "$W") opens exactly on another window at $BL,$BT" ;;
    esac
    SEEN="$SEEN $BL,$BT"
  done
  pass "windows at ${SEEN# }"
}

# Each tool window of $2... that overlaps the image window lies under it ($1 says when).
check_under_image() {
  local W II WI WHEN=$1
  shift
  II=$(stack_index "$IMGWIN")
  for W in "$@"; do
    overlap "$(frame_box "$W")" "$(frame_box "$IMGWIN")" || continue
    WI=$(stack_index "$W")
    [ -n "$WI" ] && [ "$WI" -lt "$II" ] && pass "$(xdotool getwindowname "$W") stays under the image window $WHEN" ||
      fail "$(xdotool getwindowname "$W") ($WI) comes over the image window ($II) $WHEN"
  done
}

# Window $1 ($2 names it) lies above every other shown window of the program
# but those kept on top.
check_on_top() {
  local W I MINE
  MINE=$(stack_index "$1")
  for W in $(xdotool search --onlyvisible --pid "$PID" --name '.' 2>/dev/null); do
    [ "$W" = "$1" ] && continue
    I=$(stack_index "$W")
    [ -n "$I" ] || continue
    xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE && continue
    if [ "$I" -gt "$MINE" ]; then
      fail "$2 ($MINE) lies under $(xdotool getwindowname "$W") ($I)"
      return
    fi
  done
  pass "$2 is in front"
}

# Every shown window of the program lies whole on the screen, below the main bar.
check_all_whole() {
  local W BOX BL BT BR BB
  for W in $(xdotool search --onlyvisible --pid "$PID" --name '.' 2>/dev/null); do
    [ -n "$(stack_index "$W")" ] || continue
    [ "$W" = "$MAINWIN" ] && continue
    # The backdrop the program keeps below its windows covers the screen.
    xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_BELOW && continue
    BOX=$(frame_box "$W")
    read -r BL BT BR BB <<<"$BOX"
    [ "$BT" -ge "$MAINBOTTOM" ] && [ "$BL" -ge 0 ] && [ "$BR" -le "$SCREENW" ] && [ "$BB" -le "$SCREENH" ] ||
      fail "$(xdotool getwindowname "$W") ($BOX) is not whole on the screen below the main bar $1"
  done
  pass "every window lies whole on the screen $1"
}

# A click at ($1, $2) of the image window's client.
click_image() {
  xdotool mousemove --window "$IMGWIN" "$1" "$2" click 1
  sleep 1
}

# Measurement > Line and a line dragged across the image, then Measurement >
# Graph; sets GRAPHWIN.
draw_line_and_graph() {
  local I
  main_menu m "Down Down Down Return"
  MEASWIN=$(wait_window '^Measurement' 10) || fail "Measurement > Line opened no Measurement window"
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  xdotool mousemove --window "$IMGWIN" $((WIDTH / 4)) $((HEIGHT / 2)) mousedown 1
  for ((I = 1; I <= 10; ++I)); do
    xdotool mousemove --window "$IMGWIN" $((WIDTH / 4 + WIDTH * I / 20)) $((HEIGHT / 2))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.5
  main_menu m "Down Return"
  if GRAPHWIN=$(wait_window '^Graph TOOLS' 10); then
    sleep 1
    check_beside "Graph TOOLS${1:-}" "$GRAPHWIN"
  else
    fail "Measurement > Graph opened no graph window"
  fi
}

# File > Text Editor; sets TXTWIN.
open_text_editor() {
  main_menu f "Down Down Down Down Down Down Down Down Return"
  if TXTWIN=$(wait_window '^Text Editor' 10); then
    sleep 1
    check_beside "the Text Editor${1:-}" "$TXTWIN"
  else
    fail "File > Text Editor opened no editor"
  fi
}

# ---- an image that leaves room beside its window ----
start_program big.tif 01
shot 01-started
BUFWIN=$(wait_window '^Buffers$' 10)
draw_line_and_graph
shot 02-graph

# N Peaks, the graph window's third button: the peaks' graph opens beside,
# not exactly on the graph.
if [ -n "$GRAPHWIN" ]; then
  xdotool windowactivate --sync "$GRAPHWIN" 2>/dev/null
  sleep 0.3
  xdotool mousemove --window "$GRAPHWIN" 87 20 click 1
  if PEAKWIN=$(wait_window '^Graph PEAKS' 10); then
    sleep 1
    check_beside "Graph PEAKS" "$PEAKWIN"
  else
    fail "N Peaks opened no peaks graph"
  fi
fi

# The magnifier (the image window's fifth button), then Image > Info.
xdotool mousemove --window "$IMGWIN" 158 17 click 1
if MAGNWIN=$(wait_window 'Magnifier|^1$' 10); then
  sleep 1
  check_beside "the magnifier" "$MAGNWIN"
else
  fail "the image window's Magnifier button opened no magnifier"
fi
xdotool windowactivate --sync "$MAINWIN" 2>/dev/null
xdotool key --clearmodifiers alt+Return
if INFOWIN=$(wait_window '^Info' 10); then
  sleep 1
  check_beside "Info" "$INFOWIN"
  check_on_top "$INFOWIN" "Info opened last"
else
  fail "Image > Info opened no Info window"
fi

# File > Text Editor and Window > Graph buffer.
open_text_editor
main_menu w "Up Up Return"
if GBUFWIN=$(wait_window '^Graph buffer$' 10); then
  sleep 1
  check_beside "the Graph buffer" "$GBUFWIN"
  check_on_top "$GBUFWIN" "the Graph buffer opened last"
else
  fail "Window > Graph buffer opened no window"
fi
shot 03-windows
check_all_whole "with eight windows open"
# shellcheck disable=SC2086
check_apart $BUFWIN $MEASWIN $GRAPHWIN $PEAKWIN $MAGNWIN $INFOWIN $TXTWIN $GBUFWIN
for W in $TXTWIN $MAGNWIN $PEAKWIN; do close_window "$W"; done
sleep 0.5
# The Graph buffer dragged by its title over the image, where the user wants it.
if [ -n "$GBUFWIN" ]; then
  read -r L T R _ <<<"$(frame_box "$GBUFWIN")"
  read -r IL IT _ _ <<<"$(frame_box "$IMGWIN")"
  TY=$(title_y "$GBUFWIN")
  xdotool mousemove $((L + 60)) "$TY" mousedown 1
  for ((I = 1; I <= 10; ++I)); do
    xdotool mousemove $((L + 60 + (IL + 150 - L) * I / 10)) $((TY + (IT + 150 - T) * I / 10))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.5
  echo "Graph buffer dragged to $(frame_box "$GBUFWIN")"
  # The image window by the window manager's activation (a task bar, a window
  # list), then a click into the image: it stays in front of the Graph buffer.
  xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  # shellcheck disable=SC2086
  check_under_image "after its activation and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # Window > Graph buffer brings the covered Graph buffer up again.
  main_menu w "Up Up Return"
  sleep 1
  check_on_top "$GBUFWIN" "the covered Graph buffer after Window > Graph buffer"
  # By the keyboard: Ctrl+Tab steps through the windows up to the image's.
  for ((I = 0; I < 12; ++I)); do
    [ "$(xdotool getactivewindow)" = "$IMGWIN" ] && break
    xdotool key --clearmodifiers ctrl+Tab
    sleep 0.5
  done
  [ "$(xdotool getactivewindow)" = "$IMGWIN" ] || fail "Ctrl+Tab never came to the image window"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  # shellcheck disable=SC2086
  check_under_image "after Ctrl+Tab and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # The window manager's own key: Alt+Tab from the Graph buffer back to the
  # image window the user was in.
  xdotool windowactivate --sync "$GBUFWIN" 2>/dev/null
  sleep 0.5
  xdotool key alt+Tab
  sleep 1
  [ "$(xdotool getactivewindow)" = "$IMGWIN" ] || fail "Alt+Tab did not come back to the image window"
  click_image $((WIDTH - 40)) $((HEIGHT - 60))
  # shellcheck disable=SC2086
  check_under_image "after Alt+Tab and a click into it" $GBUFWIN $GRAPHWIN $MEASWIN $BUFWIN $INFOWIN
  # Left on top for the next start.
  xdotool windowactivate --sync "$GBUFWIN" 2>/dev/null
  sleep 0.5
fi
exit_program "first run"

# ---- the Graph buffer restored at the next start ----
start_program small.tif 11
shot 11-started-again
BUFWIN=$(wait_window '^Buffers$' 10)
if GBUFWIN=$(wait_window '^Graph buffer$' 10); then
  sleep 2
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

# ---- an image with no room beside its window (a fresh start) ----
export PICTORA_ROOT="$ROOT/fresh"
mkdir -p "$PICTORA_ROOT"
start_program small.tif 21
BUFWIN=$(wait_window '^Buffers$' 10)
# Zoomed in to 100 %: the window grows over the work area's free part.
xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
xdotool key --clearmodifiers plus
sleep 1.5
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
sleep 1
shot 23-title-clicked
# shellcheck disable=SC2086
check_under_image "after a click on its title" $GRAPHWIN $MEASWIN $BUFWIN
eval "$(xdotool getwindowgeometry --shell "$IMGWIN")"
click_image $((WIDTH / 2)) $((HEIGHT - 80))
shot 24-image-clicked
# shellcheck disable=SC2086
check_under_image "after a click into the image" $GRAPHWIN $MEASWIN $BUFWIN
# Zoomed in once more: the window grows in front of the windows beside it.
xdotool key --clearmodifiers plus
sleep 1.5
# shellcheck disable=SC2086
check_under_image "after it grew" $GRAPHWIN $MEASWIN $BUFWIN
check_all_whole "after the image window grew again"

# An image opened from a gallery (Image > Gallery > New, its Get Image(s)
# button, a double-click on the row) comes up in front of the tool windows.
main_menu i "Down Down Down Down Right Return"
if GALWIN=$(wait_window '^1\. Gallery' 10); then
  sleep 1
  xdotool mousemove --window "$GALWIN" 200 40 click 1
  sleep 1
  xdotool mousemove --window "$GALWIN" 306 91 click --repeat 2 --delay 80 1
  if GLRWIN=$(wait_window '^GLR \[' 10); then
    sleep 1.5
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
  if CONF=$(wait_window '^Confirmation' 5); then
    xdotool windowactivate --sync "$CONF" 2>/dev/null
    xdotool key --clearmodifiers alt+n
  fi
  wait_gone '^1\. Gallery' 10 || fail "the gallery window did not close"
else
  fail "Image > Gallery > New opened no gallery window"
fi
exit_program "fresh start"

session_end
