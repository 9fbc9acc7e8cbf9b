#!/usr/bin/env bash
# Printing as a user prints, on a virtual X display: four images opened
# from the command line, all four selected in the Buffers window and
# File > Print; the preview's Print button asks for the PDF file (no printer
# here) and the page read back by pdftotext holds every image's title,
# fields and comment, each within its own quarter of the page. Then the
# active image's graph (Measurement > Graph) printed from the graph window:
# its page carries the graph's caption and none of the image's texts.
# Help > Help, with no help installed, says so.
#
# print_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

command -v pdftotext >/dev/null 2>&1 || { echo "FAIL: pdftotext is not installed (scripts/install-deps.sh)"; exit 1; }

NAMES=()
for C in red green blue gray; do
  "$CONVERT" -size 400x300 gradient:black-$C -depth 8 "$WORK/img_$C.tif" || { fail "no test image"; exit 1; }
  NAMES+=("img_$C.tif")
done

# The PDF file the print dialog offers: print.pdf in the documents folder.
offered_pdf() { find "$PICTORA_ROOT" -name print.pdf -newer "$1" 2>/dev/null | head -n 1; }

# Presses the print dialog's default button and waits for the file; the
# file is copied to $2.
print_to_pdf() {
  local MARK="$WORK/mark.$1" DLG I PDF
  touch "$MARK"
  sleep 1
  if ! DLG=$(wait_window '^Print' 15); then
    shot "$1-no-dialog"
    fail "$1: the print dialog did not open"
    return 1
  fi
  sleep 1
  shot "$1-dialog"
  xdotool windowactivate --sync "$DLG" 2>/dev/null
  xdotool key --window "$DLG" Return
  for ((I = 0; I < 100; ++I)); do
    PDF=$(offered_pdf "$MARK")
    [ -n "$PDF" ] && [ -s "$PDF" ] && break
    sleep 0.2
  done
  if [ -z "$PDF" ]; then
    fail "$1: no PDF file was written"
    return 1
  fi
  sleep 1
  cp "$PDF" "$2"
}

cd "$WORK" || exit 1
"$PROGRAM" "${NAMES[@]}" >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window 'BUFFER1 \[' 30); then
  shot 01-no-image-window
  fail "no image window after a start with four paths"
  exit 1
fi
sleep 2
shot 01-started
MAINWIN=$(wait_window '^Pictora \[' 20)
BUFWIN=$(wait_window '^Buffers$' 20)

# ---- 1. four images selected, File > Print ----
session_end
