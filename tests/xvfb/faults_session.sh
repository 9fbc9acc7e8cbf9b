#!/usr/bin/env bash
# A stop by the desktop: with a tools property changed (Image > Scale >
# Visible), SIGTERM and then, on a second start, SIGHUP end the program
# within a few seconds, no question shows, and the changed property is
# stored in the settings as File > Exit would store it.
#
# faults_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 90
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

IMG="$WORK/ramp.tif"
"$CONVERT" -size 256x192 gradient:black-white -depth 16 -colorspace Gray "$IMG" ||
  { fail "no test image"; exit 1; }
SETTINGS="$PICTORA_ROOT/CommonAppData/Pictora/pctv_Settings/Pictora.xml"

# The text of Pictora / Config / Tools / Scale / Visible in the settings.
stored_scale_visible() {
  python3 - "$SETTINGS" <<'EOF'
import sys, xml.etree.ElementTree as ET
try:
    E = ET.parse(sys.argv[1]).getroot().find("Config/Tools/Scale/Visible")
    print(E.text.strip().lower() if E is not None and E.text else "missing")
except (OSError, ET.ParseError) as X:
    print("unreadable:", X)
EOF
}

# Starts the program on the ramp, toggles Image > Scale > Visible, stops it
# with signal $1 and checks that it ended and stored $2 as the scale bar's
# visibility.
stop_run() {
  local SIG=$1 WANT=$2 TAG=$3 MAINWIN IMGWIN SUM CODE
  cd "$WORK" || exit 1
  "$PROGRAM" "$IMG" >>"$LOG" 2>&1 &
  PID=$!
  if ! IMGWIN=$(wait_window 'BUFFER1 \[' 60); then
    shot "$TAG-no-image-window"
    fail "$SIG: no image window after the start"
    return
  fi
  MAINWIN=$(wait_window '^Pictora \[')
  wait_quiet
  wait_drawn "$IMGWIN"
  SUM=$(win_sum "$IMGWIN")
  activate "$MAINWIN"
  xdotool key --clearmodifiers alt+i
  wait_menu || fail "$SIG: alt+i opened no menu"
  # Info, Tools Properties, then the Scale submenu, whose first item is Visible.
  xdotool key Down Down Right
  wait_menu 2 || fail "$SIG: Image > Scale opened no submenu"
  shot "$TAG-scale-menu"
  xdotool key Return
  wait_no_menu
  wait_redrawn "$IMGWIN" "$SUM" || fail "$SIG: Image > Scale > Visible changed nothing on the image"
  shot "$TAG-scale-toggled"
  kill -"$SIG" "$PID"
  CODE=
  if wait_ended "$PID" 5; then
    wait "$PID"
    CODE=$?
  fi
  if [ -z "$CODE" ]; then
    shot "$TAG-still-running"
    fail "$SIG: the program still runs 5 seconds after the signal"
    xdotool search --onlyvisible --name '^Confirmation' >/dev/null 2>&1 &&
      fail "$SIG: a question waits for an answer"
    kill -KILL "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
    return
  fi
  PID=
  if [ "$CODE" -eq 0 ]; then
    pass "$SIG: the program ends within 5 seconds with 0"
  else
    fail "$SIG: the program ended with $CODE"
  fi
  local GOT
  GOT=$(stored_scale_visible)
  if [ "$GOT" = "$WANT" ]; then
    pass "$SIG: the changed scale bar visibility is stored ($GOT)"
  else
    fail "$SIG: the settings hold scale bar visibility '$GOT', not '$WANT'"
  fi
  [ -f "$(dirname "$SETTINGS")/PCT_WND_1.xml" ] && pass "$SIG: the window layout is stored" ||
    fail "$SIG: no window layout stored"
}

# The scale bar starts hidden: shown and stored at SIGTERM, hidden again and
# stored at SIGHUP.
stop_run TERM true 01-term
stop_run HUP false 02-hup

session_end
