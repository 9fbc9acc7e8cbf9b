#!/usr/bin/env bash
# The desktop as it was left, over restarts, with real keys and mouse: an
# image window, Measurement, LUT, Brightness & Contrast, Find Image Files and
# the Database window, brought up in a known order with a gallery open, then
# File > Exit and a new start; three times, the image window left in the
# middle (the new start on the same image), on top (on another image) and at
# the bottom (no image named: the buffer's empty window). Every window comes
# back stacked as it was left, bottom to top, and stays so; the LUT window
# lists its palettes; B&C comes back; the gallery, whose contents were not
# kept, does not come back as an empty window. In the last start, keys typed
# as soon as the main window has the keyboard (Image > Gallery > New) open
# their window, in front of the restored ones.
# Window managers: openbox metacity
# Time limit: 480
#
# restart_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 1024x1024 gradient:black-white -depth 16 -colorspace Gray "$WORK/ramp.tif" ||
  { fail "no test image"; exit 1; }

# The windows of the order, bottom to top, a name and a title pattern each,
# are set by image_at below.

# The windows WINS (ids in NAMES' order) are stacked in that order, bottom to top.
in_order() {
  local PREV=0 I S
  for I in "${!WINS[@]}"; do
    S=$(stack_index "${WINS[$I]}")
    [ -n "$S" ] && [ "$S" -gt "$PREV" ] || return 1
    PREV=$S
  done
  return 0
}

# The program's processor time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat" 2>/dev/null || echo 0; }

# Watches the order until the start is over: the windows' stacking has not
# changed for 5 s, over which the program used less than a fifth of a
# processor (an idle program still wakes for its timers; a busy machine or a
# checked build slows those down, never to that), at most $1 seconds. 0: the
# order held throughout; 1: a window came out of it; 2: the start did not
# come to rest.
watch_order() {
  local BEGIN=$SECONDS END=$((SECONDS + $1)) HZ STACK CPU SINCE_STACK= SINCE_CPU SINCE_US
  HZ=$(getconf CLK_TCK)
  SINCE_CPU=$(cpu_ticks)
  SINCE_US=$(now_us)
  while [ "$SECONDS" -lt "$END" ]; do
    in_order || return 1
    STACK=$(xprop -root _NET_CLIENT_LIST_STACKING)
    CPU=$(cpu_ticks)
    if [ "$STACK" != "$SINCE_STACK" ]; then
      SINCE_STACK=$STACK
      SINCE_CPU=$CPU
      SINCE_US=$(now_us)
    elif [ $(($(now_us) - SINCE_US)) -ge 5000000 ]; then
      # Ticks over 5 s: below a fifth of a processor is under HZ.
      if [ $((CPU - SINCE_CPU)) -lt "$HZ" ]; then
        echo "the start came to rest; watched $((SECONDS - BEGIN)) s"
        return 0
      fi
      [ -n "${WATCH_DEBUG:-}" ] && echo "  busy: cpu +$((CPU - SINCE_CPU)) ticks in 5 s"
      SINCE_CPU=$CPU
      SINCE_US=$(now_us)
    fi
    sleep 0.2
  done
  return 2
}

# Says where each window of the order lies.
report_order() {
  local I
  for I in "${!WINS[@]}"; do
    echo "  ${NAMES[$I]}: stack place $(stack_index "${WINS[$I]}"), frame $(frame_box "${WINS[$I]}")"
  done
}

# Finds every window of the order and sets WINS; $1 names the run.
find_windows() {
  local I W
  WINS=()
  for I in "${!TITLES[@]}"; do
    if W=$(wait_window "${TITLES[$I]}" 60); then
      WINS+=("$W")
    else
      fail "$1: no ${NAMES[$I]} window"
    fi
  done
}

# Brings the windows up bottom to top as a window list does, in the order of
# NAMES, and leaves the program by File > Exit; $1 names the run.
leave_in_order() {
  local W
  for W in "${WINS[@]}"; do
    xdotool windowactivate --sync "$W" 2>/dev/null
    wait_for 10 test "$(xdotool getactivewindow 2>/dev/null)" = "$W" ||
      fail "$(xdotool getwindowname "$W") did not come up (active: $(xdotool getactivewindow getwindowname 2>&1))"
  done
  if wait_for 20 in_order; then
    pass "$1: the windows are left in the order ${NAMES[*]}"
  else
    report_order
    fail "$1: the windows could not be put in the order to leave them in"
  fi
  shot "$1-left"
  exit_program "$1"
}

# After a new start: the windows come back in the order of NAMES and stay so
# until the start is over; $1 names the run.
expect_order() {
  find_windows "$1"
  [ "${#WINS[@]}" -eq "${#NAMES[@]}" ] || return 1
  if wait_for 60 in_order; then
    pass "$1: every window comes back stacked as it was left"
  else
    report_order
    fail "$1: the windows do not come back in the order they were left in"
  fi
  # And stays so: nothing the start still does lifts a window over it.
  watch_order 120
  case $? in
    0) pass "$1: the order holds until the start is over" ;;
    1) report_order; fail "$1: a window lifted itself over the order" ;;
    *) report_order; fail "$1: the start did not come to rest" ;;
  esac
  shot "$1-restarted"
}

# The order NAMES and TITLES with the image window moved to place $1 (0 the
# bottom).
image_at() {
  local BASE_N=(Measurement LUT "Find Image Files" "Brightness & Contrast" Database)
  local BASE_T=('^Measurement' '^LUT$' '^Find Image Files' '^Brightness & Contrast' '^Data[Bb]ase')
  NAMES=("${BASE_N[@]:0:$1}" image "${BASE_N[@]:$1}")
  TITLES=("${BASE_T[@]:0:$1}" '^BUFFER1 \[' "${BASE_T[@]:$1}")
}

"$CONVERT" -size 512x768 gradient:white-black -depth 16 -colorspace Gray "$WORK/other.tif" ||
  { fail "no second test image"; exit 1; }

image_at 2
start_program ramp.tif 01
# Each window opened from the main menu: the menu's key, the keys in it, the
# window's title and the menu item's name.
while IFS='|' read -r KEY KEYS TITLE ITEM; do
  main_menu "$KEY" "$KEYS" </dev/null
  wait_window "$TITLE" 30 >/dev/null || fail "$ITEM opened no window"
done <<'MENU'
m|Down Down Down Down Down Down Down Down Down Return|^Measurement|Measurement > Circle
i|Up Return|^LUT$|Image > LUT
i|Up Up Return|^Brightness & Contrast|Image > Brightness & Contrast
f|Down Down Return|^Find Image Files|File > Find Image Files
f|Down Down Down Down Down Down Down Down Down Return|^Data[Bb]ase|File > Database
i|Down Down Down Down Right Return|^1\. Gallery|Image > Gallery > New
MENU
find_windows "first run"
[ "${#WINS[@]}" -eq "${#NAMES[@]}" ] || session_end
leave_in_order "01 image in the middle"

# The same image again.
start_program ramp.tif 11
if expect_order "11 image in the middle"; then
  # The LUT window lists its palettes: colour bars down its list.
  LUTWIN=$(visible_window '^LUT$')
  eval "$(xdotool getwindowgeometry --shell "$LUTWIN")"
  activate "$LUTWIN" 10
  COLOURS=$(import -window "$LUTWIN" png:- 2>/dev/null |
    "$CONVERT" png:- -crop "$((WIDTH - 20))x$((HEIGHT / 2))+10+$((HEIGHT / 5))" +repage -colors 64 -unique-colors \
      -format "%w" info:)
  echo "LUT list: $COLOURS colours"
  [ "${COLOURS:-0}" -ge 8 ] && pass "the LUT window comes back with its palettes listed" ||
    fail "the LUT window comes back with an empty list ($COLOURS colours)"
fi
if wait_window '^1$|^[0-9]\. Gallery' 2 >/dev/null; then
  fail "the gallery, whose contents were not kept, comes back as an empty window"
else
  pass "no empty gallery window comes back"
fi
image_at 5
find_windows "11 image on top"
leave_in_order "11 image on top"

# Another image: the window is known by its place in the buffer.
start_program other.tif 21
expect_order "21 image on top"
image_at 0
find_windows "21 image at the bottom"
leave_in_order "21 image at the bottom"

# No image named, and the keys of a menu typed as soon as the main window has
# the keyboard, before the start has put the windows in their order: the
# window they open comes up in front of them.
cd "$WORK" || exit 1
"$PROGRAM" >>"$LOG" 2>&1 &
PID=$!
MAINWIN=$(wait_window '^Pictora \[' 60) || { fail "31: no main window"; session_end; }
wait_active "$MAINWIN" 30 || fail "31: the main window does not get the keyboard at the start"
xdotool key --clearmodifiers alt+i
wait_menu 1 10 || fail "31: alt+i opened no menu during the start"
xdotool key Down Down Down Down Right Return
if GALLERY=$(wait_window '^1\. Gallery' 30); then
  pass "31: Image > Gallery > New typed during the start opens the gallery"
else
  shot 31-no-gallery
  fail "31: Image > Gallery > New typed during the start opened nothing"
fi
IMGWIN=$(wait_window '^BUFFER1 \[' 60) || fail "31: no image window"
expect_order "31 image at the bottom, no image named"
if [ -n "${GALLERY:-}" ]; then
  TOP=0
  for W in "${WINS[@]}"; do
    S=$(stack_index "$W")
    [ "${S:-0}" -gt "$TOP" ] && TOP=$S
  done
  if [ "$(stack_index "$GALLERY")" -gt "$TOP" ]; then
    pass "31: the gallery opened during the start lies in front of the restored windows"
  else
    report_order
    fail "31: the gallery opened during the start lies under the restored windows (place $(stack_index "$GALLERY"))"
  fi
  close_gallery "$GALLERY"
fi
exit_program "31"

session_end
