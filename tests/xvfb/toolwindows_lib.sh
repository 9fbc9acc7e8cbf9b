#!/usr/bin/env bash
# Shared by the tool window sessions (toolwindows_*_session.sh), sourced after
# session_lib.sh: the test images, the checks of where tool windows open and
# how they stack, and the steps that open them.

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

# The taken parts of the desktop that a new window must leave clear, one box
# "l t r b" a line, besides window $1 itself: every other window's title bar
# (and the image window's tool bar), and the whole of each window kept on
# top.
taken_boxes() {
  local W
  toolbar_strip "$IMGWIN"
  for W in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr -d ','); do
    [ "$((W))" -eq "$(($1))" ] && continue
    xwininfo -id "$W" 2>/dev/null | grep -q IsViewable || continue
    if xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; then
      frame_box "$W"
    else
      read -r L T R _ <<<"$(frame_box "$W")"
      echo "$L $T $R $(xwininfo -id "$W" | awk '/Absolute upper-left Y/ {print $NF}')"
    fi
  done
}

# The least of the image window a frame of $1 x $2 must cover, on a grid of
# places whole below the main bar that cover nothing taken (taken_boxes of
# window $3); with no such place, the least it must cover pushed against the
# screen's edge on the side with most room.
least_cover() {
  local IL IT IR IB
  read -r IL IT IR IB <<<"$(frame_box "$IMGWIN")"
  taken_boxes "$3" | awk -v w="$1" -v h="$2" -v top="$MAINBOTTOM" -v sw="$SCREENW" -v sh="$SCREENH" \
    -v il="$IL" -v it="$IT" -v ir="$IR" -v ib="$IB" '
    function cover(al, at, ar, ab, bl, bt, br, bb,   x, y) {
      x = (ar < br ? ar : br) - (al > bl ? al : bl); y = (ab < bb ? ab : bb) - (at > bt ? at : bt)
      return (x > 0 && y > 0) ? x * y : 0 }
    { n++; L[n] = $1; T[n] = $2; R[n] = $3; B[n] = $4 }
    END {
      best = -1
      for (y = top; y + h <= sh; y += 4)
        for (x = 0; x + w <= sw; x += 4) {
          free = 1
          for (i = 1; i <= n && free; i++) if (cover(x, y, x + w, y + h, L[i], T[i], R[i], B[i]) > 0) free = 0
          if (!free) continue
          c = cover(x, y, x + w, y + h, il, it, ir, ib)
          if (best < 0 || c < best) best = c
        }
      if (best < 0) {
        l = il; r = sw - ir; t = it - top; b = sh - ib; iw = ir - il; ih = ib - it
        x = (l > r ? l : r); y = (t > b ? t : b)
        cx = (w > x ? w - x : 0); cx = (cx > iw ? iw : cx); cy = (h > y ? h - y : 0); cy = (cy > ih ? ih : cy)
        a = cx * (h < ih ? h : ih); c = cy * (w < iw ? w : iw)
        best = (a < c ? a : c)
      }
      print best }'
}

# Window $2 ($1 names it), opened without a place of its own: whole in the
# work area, clear of the image window's tool bar, beside the image window
# when a frame of its size fits there clear of what is taken, else covering
# no more of the image window than the room left forces.
check_beside() {
  local BOX IMG STRIP BL BT BR BB IL IT IR IB BW BH COVER LEAST OR OB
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
  LEAST=$(least_cover "$BW" "$BH" "$2")
  # Frame_box leaves out the frames' right and bottom borders, which the
  # places tried above may push past the screen's edge: a border's strip.
  read -r _ _ OR OB <<<"$(frame_outer "$2")"
  if [ "$COVER" -le $((LEAST + (BW + 1) * (OB - BB + 1) + (BH + 1) * (OR - BR + 1))) ]; then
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
    xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep _NET_WM_STATE_ABOVE >/dev/null && continue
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
    xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep _NET_WM_STATE_BELOW >/dev/null && continue
    BOX=$(frame_box "$W")
    read -r BL BT BR BB <<<"$BOX"
    [ "$BT" -ge "$MAINBOTTOM" ] && [ "$BL" -ge 0 ] && [ "$BR" -le "$SCREENW" ] && [ "$BB" -le "$SCREENH" ] ||
      fail "$(xdotool getwindowname "$W") ($BOX) is not whole on the screen below the main bar $1"
  done
  pass "every window lies whole on the screen $1"
}

# A click at ($1, $2) of the image window's client; waits until the image
# window has the keyboard and the windows have stopped moving.
click_image() {
  xdotool mousemove --window "$IMGWIN" "$1" "$2" click 1
  wait_active "$IMGWIN"
  wait_quiet
}

# The window titled $2 that the step just taken opens, beside the image
# window ($1 names it; $3 says what failed when none opens). Sets OPENED.
opened_beside() {
  if OPENED=$(wait_window "$2"); then
    wait_quiet
    check_beside "$1" "$OPENED"
  else
    fail "$3"
  fi
}

# Image > Info; sets INFOWIN.
open_info() {
  activate "$MAINWIN"
  xdotool key --clearmodifiers alt+Return
  opened_beside "Info" '^Info' "Image > Info opened no Info window"
  INFOWIN=$OPENED
  [ -n "$INFOWIN" ] && check_on_top "$INFOWIN" "Info opened last"
}

# Window > Graph buffer; sets GBUFWIN.
open_graph_buffer() {
  main_menu w "Up Up Return"
  opened_beside "the Graph buffer" '^Graph buffer$' "Window > Graph buffer opened no window"
  GBUFWIN=$OPENED
  [ -n "$GBUFWIN" ] && check_on_top "$GBUFWIN" "the Graph buffer opened last"
}

# Measurement > Line and a line dragged across the image, then Measurement >
# Graph; sets MEASWIN and GRAPHWIN.
draw_line_and_graph() {
  main_menu m "Down Down Down Return"
  MEASWIN=$(wait_window '^Measurement') || fail "Measurement > Line opened no Measurement window"
  wait_quiet
  drag_across "$IMGWIN"
  wait_drawn "$IMGWIN"
  main_menu m "Down Return"
  opened_beside "Graph TOOLS${1:-}" '^Graph TOOLS' "Measurement > Graph opened no graph window"
  GRAPHWIN=$OPENED
}

# The program started on the large image, a line drawn and its graph open.
start_with_graph() {
  start_program big.tif 01
  shot 01-started
  BUFWIN=$(wait_window '^Buffers$')
  draw_line_and_graph
}

# File > Text Editor; sets TXTWIN.
open_text_editor() {
  main_menu f "Down Down Down Down Down Down Down Down Return"
  opened_beside "the Text Editor${1:-}" '^Text Editor' "File > Text Editor opened no editor"
  TXTWIN=$OPENED
}

# The Graph buffer dragged by its title over the image, where the user wants it.
drag_graph_buffer_over_image() {
  local L T IL IT TY I
  read -r L T _ _ <<<"$(frame_box "$GBUFWIN")"
  read -r IL IT _ _ <<<"$(frame_box "$IMGWIN")"
  TY=$(title_y "$GBUFWIN")
  xdotool mousemove $((L + 60)) "$TY" mousedown 1
  for ((I = 1; I <= 10; ++I)); do
    xdotool mousemove $((L + 60 + (IL + 150 - L) * I / 10)) $((TY + (IT + 150 - T) * I / 10))
    sleep 0.05
  done
  xdotool mouseup 1
  wait_settled "$GBUFWIN"
  echo "Graph buffer dragged to $(frame_box "$GBUFWIN")"
}
