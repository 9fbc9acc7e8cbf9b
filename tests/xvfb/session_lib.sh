#!/usr/bin/env bash
# Shared by the sessions on a virtual X display (tests/xvfb/*_session.sh):
# sourced at the top of a session script run as
#   SCRIPT PROGRAM OUTPUT_FOLDER
# it re-runs the script inside xvfb-run (1920 x 1080) with a window manager
# (PICTORA_WM: openbox, the default, or metacity), makes a fresh PICTORA_ROOT and work folder ($WORK), and
# gives the helpers below. Exits 77 (skipped) when xvfb-run is missing.
set -uo pipefail

SESSION_SCRIPT=$(readlink -f "$0")
PROGRAM=$(readlink -f "${1:?program}")
OUT=$(mkdir -p "${2:?output folder}" && readlink -f "$2")

command -v xvfb-run >/dev/null 2>&1 || { echo "SKIP: xvfb-run is not installed"; exit 77; }
for T in xdotool xwininfo import; do
  command -v "$T" >/dev/null 2>&1 || { echo "FAIL: $T is not installed (scripts/install-deps.sh)"; exit 1; }
done
# ImageMagick's own convert (another one may come first on the PATH).
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=$(command -v convert || true)
[ -n "$CONVERT" ] || { echo "FAIL: convert is not installed (scripts/install-deps.sh)"; exit 1; }

if [ -z "${PICTORA_XVFB_INNER:-}" ]; then
  export PICTORA_XVFB_INNER=1
  # Sessions started at once (other runs on the machine) look for a free
  # display from different numbers: from the same one, two may take it.
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1920x1080x24" "$SESSION_SCRIPT" "$PROGRAM" "$OUT"
fi

# ---- inside the virtual display ----
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
ROOT=$(mktemp -d)
export PICTORA_ROOT="$ROOT/root"
mkdir -p "$PICTORA_ROOT"
WORK="$ROOT/work"
mkdir -p "$WORK"
rm -f "$OUT"/*.png
LOG="$OUT/program.log"
: >"$LOG"
FAILS=0
PID=

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
pass() { echo "ok: $*"; }

finish() {
  # Ended before its folder goes: it writes its settings as it ends.
  [ -n "$PID" ] && kill "$PID" 2>/dev/null && wait_ended "$PID" 10
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  rm -rf "$ROOT"
}
trap finish EXIT

# The waits below poll the condition the next step needs until it holds or
# a deadline passes: deadlines are generous, since they cost nothing when the
# machine is idle and leave room when it is busy. Seconds throughout.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Runs "$2..." every 0.2 s until it succeeds, at most $1 seconds.
wait_for() {
  local END=$(($(now_us) + $1 * 1000000))
  shift
  until "$@"; do
    [ "$(now_us)" -lt "$END" ] || return 1
    sleep 0.2
  done
}

# The first visible window whose title matches, waiting up to $2 seconds.
visible_window() {
  local W
  W=$(xdotool search --onlyvisible --name "$1" 2>/dev/null)
  [ -n "$W" ] && echo "${W%%$'\n'*}"
}
wait_window() { wait_for "${2:-40}" visible_window "$1"; }

# Waits until no visible window's title matches.
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
wait_gone() { wait_for "${2:-40}" no_window "$1"; }

# Waits until window $1 has the keyboard: the window manager names it the
# active window, and the program has taken the focus (some managers only
# offer it, and a click before it is taken is an activation click).
is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
wait_active() { wait_for "${2:-30}" is_active "$1"; }

# Activates window $1 and waits until it has the keyboard.
activate() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  wait_active "$1" "${2:-30}"
}

# The program's open menus and drop-down lists: popups are windows of their
# own, kept out of the window manager's hands (so children of the root
# window, where the manager's frames hold every other window). Their type is
# no help: a menu shown again may say it is a normal window. Tool tips and
# windows that bypass the window manager for good are no popups.
menus_open() {
  local W P N=0
  for W in $(xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null); do
    [[ "$(xwininfo -id "$W" 2>/dev/null)" == *"Override Redirect State: yes"* ]] || continue
    P=$(xprop -id "$W" _NET_WM_PID _NET_WM_WINDOW_TYPE 2>/dev/null)
    [[ "$P" == *"_NET_WM_PID(CARDINAL) = $PID"$'\n'* ]] || continue
    [[ "$P" == *TOOLTIP* || "$P" == *_KDE_NET_WM_WINDOW_TYPE_OVERRIDE* ]] && continue
    N=$((N + 1))
  done
  echo "$N"
}
menus_at_least() { [ "$(menus_open)" -ge "$1" ]; }
# Waits until at least $1 menus are open (1 when not given).
wait_menu() { wait_for "${2:-20}" menus_at_least "${1:-1}"; }
no_menu() { [ "$(menus_open)" -eq 0 ]; }
wait_no_menu() { wait_for "${1:-20}" no_menu; }

# Runs "$3..." every $1 seconds until it prints the same twice in a row, for
# at most $2 seconds; prints the last output.
wait_same() {
  local STEP=$1 END=$(($(now_us) + $2 * 1000000)) PREV CUR
  shift 2
  PREV=$("$@")
  while :; do
    sleep "$STEP"
    CUR=$("$@")
    [ "$CUR" = "$PREV" ] && { echo "$CUR"; return 0; }
    [ "$(now_us)" -lt "$END" ] || { echo "$CUR"; return 1; }
    PREV=$CUR
  done
}

# Runs "$3..." until it prints other than $2, for at most $1 seconds; prints
# the last output.
wait_change() {
  local END=$(($(now_us) + $1 * 1000000)) OLD=$2 CUR
  shift 2
  while :; do
    CUR=$("$@")
    [ "$CUR" != "$OLD" ] && { echo "$CUR"; return 0; }
    [ "$(now_us)" -lt "$END" ] || { echo "$CUR"; return 1; }
    sleep 0.2
  done
}

# Waits until window $1's frame has kept its place and size for a moment.
wait_settled() { wait_same 0.4 "${2:-30}" frame_box "$1" >/dev/null; }

# Every window on the display, where it is, how they stack and which is
# active.
desk_state() {
  xprop -root _NET_CLIENT_LIST_STACKING _NET_ACTIVE_WINDOW 2>/dev/null
  xwininfo -root -tree 2>/dev/null
}
# Waits until nothing on the display has moved, come or gone for $2 half
# seconds (2 when not given), at most $1 seconds: the window manager and the
# program are done with the last step.
wait_quiet() {
  local END=$(($(now_us) + ${1:-30} * 1000000)) N=0 A B
  A=$(desk_state)
  while [ "$N" -lt "${2:-2}" ]; do
    [ "$(now_us)" -lt "$END" ] || return 1
    sleep 0.5
    B=$(desk_state)
    if [ "$A" = "$B" ]; then
      N=$((N + 1))
    else
      N=0
      A=$B
    fi
  done
}

# Waits until window $1 shows the same pixels twice in a row.
wait_drawn() { wait_same 0.3 "${2:-20}" win_sum "$1" >/dev/null; }

# Whether window $1 is no longer shown (or no longer there).
is_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep 'IsViewable' >/dev/null; }
wait_hidden() { wait_for "${2:-40}" is_hidden "$1"; }

# Answers question window $2 with key $1 (No: alt+n) and waits until it has gone.
answer() {
  xdotool windowactivate --sync "$2" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  wait_hidden "$2" 20
}
# Runs "$2..."; while it fails, answers a question that shows meanwhile with
# key $1.
answering() {
  local KEY=$1 CONF
  shift
  "$@" && return 0
  CONF=$(visible_window '^Confirmation') && answer "$KEY" "$CONF"
  return 1
}
answering_no() { answering alt+n "$@"; }

# Waits until window $1 shows other pixels than those summed in $2 and has
# drawn them; fails when they do not change within $3 seconds.
wait_redrawn() {
  wait_change "${3:-20}" "$2" win_sum "$1" >/dev/null && wait_drawn "$1"
}

# Waits until file $1 is written: there, not empty, and no longer growing.
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
wait_file() {
  wait_for "${2:-40}" test -s "$1" && wait_same 0.3 "${2:-40}" file_size "$1" >/dev/null
}

# Waits until process $1 has ended.
is_gone() { ! kill -0 "$1" 2>/dev/null; }
wait_ended() { wait_for "${2:-60}" is_gone "$1"; }

shot() { import -window root "$OUT/$1.png"; }

# Closed as its close box closes it: the window manager asks the program.
close_window() {
  if command -v wmctrl >/dev/null 2>&1 && [ -n "${WM_PID:-}" ]; then
    wmctrl -i -c "$1"
  else
    xdotool windowclose "$1"
  fi
}

# Mean and spread of the grey levels of window $1 (0..1).
grey_stats() {
  import -window "$1" png:- 2>/dev/null | "$CONVERT" png:- -colorspace Gray \
    -format "%[fx:mean] %[fx:standard_deviation]" info:
}

# The ramp shows in window $1: its grey levels spread.
check_image() {
  local SPREAD
  read -r _ SPREAD <<<"$(grey_stats "$1")"
  if awk "BEGIN { exit !($SPREAD > 0.15) }"; then
    pass "$2"
  else
    fail "$2: the window shows no image (spread $SPREAD)"
  fi
}

# A window manager, so that windows get frames and close boxes: openbox, or
# one of another family to show what holds under any of them.
WM=${PICTORA_WM:-openbox}
if command -v "$WM" >/dev/null 2>&1; then
  "$WM" >"$OUT/wm.log" 2>&1 &
  WM_PID=$!
  # Up once it names itself on the root window.
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null; }
  wait_for 30 wm_up || echo "the window manager did not come up"
elif [ -n "${PICTORA_WM:-}" ]; then
  echo "FAIL: $WM is not installed (scripts/install-deps.sh)"
  exit 1
fi
echo "window manager: $WM"


# The left and top of window $1's frame, the right and bottom of its client.
# The frame is the one the window manager draws (_NET_FRAME_EXTENTS): some
# put invisible borders for resizing around it.
frame_box() {
  local EXT
  EXT=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  xwininfo -id "$1" | awk -v ext="$EXT" '/Absolute upper-left X/ {ax = $NF} /Absolute upper-left Y/ {ay = $NF}
    /Relative upper-left X/ {rx = $NF} /Relative upper-left Y/ {ry = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {
      if (split(ext, e, " ") == 4) { rx = e[1]; ry = e[3] }
      print ax - rx, ay - ry, ax + w, ay + h }'
}
# The height in window $1's title bar where a press takes it: halfway down
# the bar, clear of the resize border some window managers keep around the
# window above it.
title_y() {
  local T
  read -r _ T _ _ <<<"$(frame_box "$1")"
  echo $((T + ($(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}') - T) / 2))
}
# Whether PNGs $1 and $2 hold the same pixels.
same_png() { [ "$("${CONVERT%convert}compare" -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = "0" ]; }
# Window $1's sum, of its pixels and size alone: a PNG carries the second
# it was made, so two shots of the same pixels a second apart would differ.
win_sum() { import -window "$1" ppm:- 2>/dev/null | md5sum | cut -d' ' -f1; }

# The programs' windows as the window manager stacks them: window $1's place,
# counted from the bottom.
stack_index() { xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep -n -i "^0x0*$(printf '%x' "$1")\$" | cut -d: -f1; }

# Starts the program in $WORK on image $1 there (several: names apart by
# spaces); $2 names the step. Sets IMGWIN, MAINWIN and MAINBOTTOM (the main
# bar's bottom).
start_program() {
  local IMAGES
  read -r -a IMAGES <<<"$1"
  cd "$WORK" || exit 1
  "$PROGRAM" "${IMAGES[@]}" >>"$LOG" 2>&1 &
  PID=$!
  if ! IMGWIN=$(wait_window '^BUFFER1 \[' 60); then
    shot "$2-no-image-window"
    fail "$2: no image window"
    session_end
  fi
  MAINWIN=$(wait_window '^Pictora \[')
  wait_quiet
  read -r _ _ _ MAINBOTTOM <<<"$(frame_box "$MAINWIN")"
  echo "$2: image window $(frame_box "$IMGWIN")"
}

# File > Exit, answering no to a question about settings; waits for the end.
exit_program() {
  activate "$MAINWIN"
  xdotool key --clearmodifiers alt+f
  wait_menu
  xdotool key Up Return
  # A question may come at any time until the program has ended.
  if wait_for 60 answering_no is_gone "$PID"; then
    wait "$PID"
    PID=
    return 0
  fi
  shot "exit-$1"
  fail "$1: File > Exit did not end the program"
  kill "$PID"
  PID=
}

# Image window $1's tool-bar strip: from its frame's top to 35 px below its
# client's top.
toolbar_strip() {
  local L T R
  read -r L T R _ <<<"$(frame_box "$1")"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$L $T $R $((Y + 35))"
}

# Whether boxes "l t r b" $1 and $2 overlap.
overlap() {
  local A B
  read -r -a A <<<"$1"
  read -r -a B <<<"$2"
  [ "${A[0]}" -lt "${B[2]}" ] && [ "${B[0]}" -lt "${A[2]}" ] && [ "${A[1]}" -lt "${B[3]}" ] && [ "${B[1]}" -lt "${A[3]}" ]
}

# A menu item of the main window: alt+$1, then the keys $2; waits for the
# menu to close when the keys end with Return.
main_menu() {
  activate "$MAINWIN"
  xdotool key --clearmodifiers "alt+$1"
  wait_menu || fail "alt+$1 opened no menu"
  # shellcheck disable=SC2086
  xdotool key $2
  [[ "$2" == *Return ]] && wait_no_menu
}

# The last line of a session: its verdict.
session_end() {
  echo "screenshots in $OUT"
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS step(s) failed; the program's output is in $LOG"
    exit 1
  fi
  exit 0
}

# ---- whole frames and settled places (ontop_session.sh) ----
# Window $1's whole frame "l t r b" (right and bottom exclusive): the client
# with the window manager's borders on every side (_NET_FRAME_EXTENTS).
frame_outer() {
  local EXT
  EXT=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  xwininfo -id "$1" | awk -v ext="$EXT" '/Absolute upper-left X/ {ax = $NF} /Absolute upper-left Y/ {ay = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {
      split("0 0 0 0", e, " "); if (ext != "") split(ext, e, " ")
      print ax - e[1], ay - e[3], ax + w + e[2], ay + h + e[4] }'
}
# Closes gallery window $1, answering no to saving it.
close_gallery() {
  close_window "$1"
  if CONF=$(wait_window '^Confirmation' 5); then
    xdotool windowactivate --sync "$CONF" 2>/dev/null
    xdotool key --clearmodifiers alt+n
  fi
  wait_gone '^1\. Gallery' 10 || fail "the gallery window did not close"
}
# A drag with the left button across the middle of window $1's client, from
# a quarter of its width to three quarters, in steps a user's hand makes.
drag_across() {
  local I
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH / 4)) $((HEIGHT / 2)) mousedown 1
  for ((I = 1; I <= 10; ++I)); do
    xdotool mousemove --window "$1" $((WIDTH / 4 + WIDTH * I / 20)) $((HEIGHT / 2))
    sleep 0.05
  done
  xdotool mouseup 1
}

# ---- the keyboard focus ----
# Window $1 ($2 names it) becomes the window manager's active window with
# the keyboard focus within 10 s and keeps both for 1.6 s on end (a window
# of the program mapped again late would take them); $3 names the
# screenshot taken when it does not.
expect_focus() {
  local I HELD=0 ACT FOC
  for ((I = 0; I < 50; ++I)); do
    ACT=$(xdotool getactivewindow 2>/dev/null)
    FOC=$(xdotool getwindowfocus 2>/dev/null)
    if [ "$ACT" = "$1" ] && [ "$FOC" = "$1" ]; then
      HELD=$((HELD + 1))
      [ "$HELD" -ge 8 ] && { pass "$2 has the keyboard focus"; return 0; }
    else
      HELD=0
    fi
    sleep 0.2
  done
  shot "$3"
  fail "$2 has not the keyboard focus: active \"$(xdotool getwindowname "$ACT" 2>/dev/null)\", focus \"$(xdotool getwindowname "$FOC" 2>/dev/null)\""
  return 1
}
