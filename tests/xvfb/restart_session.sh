#!/usr/bin/env bash
# The desktop as it was left, over a restart, with real keys and mouse: an
# image window, Measurement, LUT, Brightness & Contrast, Find Image Files and
# the Database window, brought up in a known order (the image window amid
# them) with a gallery open, then File > Exit and a start on the same image.
# Every window comes back stacked as it was left, bottom to top, also those
# that reopen by their own route after the layout is applied, and stays so;
# the LUT window lists its palettes; B&C comes back; the gallery, whose
# contents were not kept, does not come back as an empty window.
# Window managers: openbox metacity
# Time limit: 240
#
# restart_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 1024x1024 gradient:black-white -depth 16 -colorspace Gray "$WORK/ramp.tif" ||
  { fail "no test image"; exit 1; }

# The windows of the order, bottom to top: a name and a title pattern each.
NAMES=(Measurement LUT image "Find Image Files" "Brightness & Contrast" Database)
TITLES=('^Measurement' '^LUT$' '^BUFFER1 \[' '^Find Image Files' '^Brightness & Contrast' '^Data[Bb]ase')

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
# changed and the program has used next to no processor time over 15 polls
# in a row (at most $1 seconds). 0: the order held throughout; 1: a window
# came out of it; 2: the start did not come to rest.
watch_order() {
  local BEGIN=$SECONDS END=$((SECONDS + $1)) CALM=0 STACK CPU PREV_STACK= PREV_CPU
  PREV_CPU=$(cpu_ticks)
  while [ "$SECONDS" -lt "$END" ]; do
    in_order || return 1
    STACK=$(xprop -root _NET_CLIENT_LIST_STACKING)
    CPU=$(cpu_ticks)
    if [ "$STACK" = "$PREV_STACK" ] && [ $((CPU - PREV_CPU)) -le 1 ]; then
      CALM=$((CALM + 1))
      [ "$CALM" -ge 15 ] && { echo "the start came to rest; watched $((SECONDS - BEGIN)) s"; return 0; }
    else
      [ -n "${WATCH_DEBUG:-}" ] && echo "  busy: cpu +$((CPU - PREV_CPU))"
      CALM=0
    fi
    PREV_STACK=$STACK
    PREV_CPU=$CPU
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

# Opens every window of the order and sets WINS; $1 names the run.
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

# Brought up in the order, bottom to top, as a window list brings them up.
for W in "${WINS[@]}"; do
  xdotool windowactivate --sync "$W" 2>/dev/null
  wait_for 10 test "$(xdotool getactivewindow 2>/dev/null)" = "$W" ||
    fail "$(xdotool getwindowname "$W") did not come up (active: $(xdotool getactivewindow getwindowname 2>&1))"
done
if wait_for 20 in_order; then
  pass "the windows are left in the order ${NAMES[*]}"
else
  report_order
  fail "the windows could not be put in the order to leave them in"
fi
shot 01-left
report_order
exit_program "first run"

start_program ramp.tif 11
find_windows "second run"
if [ "${#WINS[@]}" -eq "${#NAMES[@]}" ]; then
  if wait_for 90 in_order; then
    pass "every window comes back stacked as it was left"
  else
    report_order
    fail "the windows do not come back in the order they were left in"
  fi
  # And stays so: nothing the start still does lifts a window over it.
  watch_order 120
  case $? in
    0) pass "the order holds until the start is over" ;;
    1) report_order; fail "a window lifted itself over the order" ;;
    *) report_order; fail "the start did not come to rest" ;;
  esac
  shot 11-restarted
  # The LUT window lists its palettes: colour bars down its list.
  LUTWIN=${WINS[1]}
  eval "$(xdotool getwindowgeometry --shell "$LUTWIN")"
  xdotool windowactivate --sync "$LUTWIN" 2>/dev/null
  wait_for 10 test "$(xdotool getactivewindow)" = "$LUTWIN"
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
exit_program "second run"

session_end
