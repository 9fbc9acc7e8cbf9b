#!/usr/bin/env bash
# Printing as a user prints, on a virtual X display: four images opened
# from the command line (one of 16 bits, whose data type line is longer),
# all four selected in the Buffers window and File > Print, a comment typed
# for each (one of them long); the preview's Print button asks for the PDF
# file (no printer here) and the page read back by pdftotext holds every
# image's title, fields and comment, each within its own quarter of the
# page. File > Print again adds the selection to the open preview up to six
# images: on that page of three rows every text stands in its own cell, none
# over another cell or below the page's printable area, and no text is cut
# at a cell's bottom edge on the page drawn by pdftoppm. Then the
# active image's graph (Measurement > Graph) printed from the graph window:
# its page carries the graph's caption and none of the image's texts.
# Help > Help, with no help installed, says so.
#
# print_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
# Time limit: 180
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

command -v pdftotext >/dev/null 2>&1 || { echo "FAIL: pdftotext is not installed (scripts/install-deps.sh)"; exit 1; }

# The green image carries a long description, its comment when printed
# without a typed one: more than a cell of six holds.
NOTE="Greennote: $(for I in $(seq 1 14); do printf 'the grid square was taken after the beam had settled for a minute; '; done)"
NAMES=()
for C in red green blue gray; do
  DEPTH=8
  [ $C = gray ] && DEPTH=16
  OPTS=()
  [ $C = green ] && OPTS=(-set comment "$NOTE")
  "$CONVERT" -size 400x300 gradient:black-$C -depth $DEPTH "${OPTS[@]}" "$WORK/img_$C.tif" ||
    { fail "no test image"; exit 1; }
  NAMES+=("img_$C.tif")
done

# The PDF file the print dialog offers: print.pdf in the documents folder.
offered_pdf() { find "$PICTORA_ROOT" -name print.pdf -newer "$1" 2>/dev/null | head -n 1; }

# Presses the print dialog's default button and waits for the file; the
# file is moved to $2.
print_to_pdf() {
  local MARK="$WORK/mark.$1" DLG PDF
  touch "$MARK"
  if ! DLG=$(wait_window '^Print$'); then
    shot "$1-no-dialog"
    fail "$1: the print dialog did not open"
    return 1
  fi
  wait_quiet
  shot "$1-dialog"
  activate "$DLG"
  xdotool key Return
  pdf_written() { PDF=$(offered_pdf "$MARK") && [ -s "$PDF" ]; }
  if ! wait_for 60 pdf_written; then
    fail "$1: no PDF file was written"
    return 1
  fi
  wait_file "$PDF"
  wait_hidden "$DLG"
  # Moved away, so that the next job's offer is a new file.
  mv "$PDF" "$2"
}

# A fresh start on the 1920 x 1080 screen puts every window in the same
# place: the clicks below go to screen positions taken from its screenshots,
# those in the preview to places in it, wherever the placing rule puts it.
# A click at screen place $1 $2 of the preview as it was when the places were
# taken, its client's top-left at 103 172.
preview_click() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$PREVIEW")"
  xdotool mousemove $((X + $1 - 103)) $((Y + $2 - 172)) click 1
}
cd "$WORK" || exit 1
"$PROGRAM" "${NAMES[@]}" >>"$LOG" 2>&1 &
PID=$!
if ! IMGWIN=$(wait_window 'BUFFER1 \[' 60); then
  shot 01-no-image-window
  fail "no image window after a start with four paths"
  exit 1
fi
MAINWIN=$(wait_window '^Pictora \[')
BUFWIN=$(wait_window '^Buffers$')
# The image window shows the last image read, the fourth.
wait_window 'BUFFER1 \[4\].*img_gray' 60 >/dev/null || fail "the four images did not all open"
wait_quiet
wait_drawn "$BUFWIN"
shot 01-started
# The File menu by a click on the main bar.
file_menu() {
  xdotool mousemove 21 28 click 1
  wait_menu || fail "a click on File opened no menu"
}

# ---- 1. four images selected, File > Print ----
# The Buffers window's list: image 1 clicked, image 4 shift-clicked.
SUM=$(win_sum "$BUFWIN")
xdotool mousemove 79 485 click 1
wait_redrawn "$BUFWIN" "$SUM" 10
SUM=$(win_sum "$BUFWIN")
xdotool mousemove 79 636 keydown shift click 1 keyup shift
wait_redrawn "$BUFWIN" "$SUM" || fail "a shift-click in the Buffers window selected no images"
shot 02-selected
file_menu
shot 03-file-menu
xdotool mousemove 47 181 click 1
# "Do you want to print all Selected images?" Yes; then the tools question
# when it comes.
if ! PREVIEW=$(wait_for 60 answering Return visible_window '^Print Preview$'); then
  shot 04-no-preview
  fail "File > Print of four selected images shows no preview"
  session_end
fi
wait_quiet
wait_drawn "$PREVIEW"
# A comment typed over the text of each object's editor, applied.
COMMENTS=()
Y0=(231 369 494 620)
for K in 0 1 2 3; do
  C="Comment$K of the grid square taken after the beam had settled for a minute"
  [ $K = 1 ] && C="$C, at the lowest dose the camera allows; the ice is thin at the centre and thicker towards the bars"
  COMMENTS+=("$C")
  preview_click 211 "${Y0[$K]}"
  xdotool key ctrl+a
  xdotool type --delay 5 "$C"
done
SUM=$(win_sum "$PREVIEW")
preview_click 294 727
wait_redrawn "$PREVIEW" "$SUM" 10
shot 04-preview
preview_click 605 773
print_to_pdf 05-four "$OUT/four.pdf"

# ---- 1b. File > Print again: the selection added to the open preview ----
SUM=$(win_sum "$PREVIEW")
file_menu
xdotool mousemove 47 181 click 1
# The questions as before, each answered Yes, until the preview shows the
# images added.
six_shown() { no_window '^Confirmation' && [ "$(win_sum "$PREVIEW")" != "$SUM" ]; }
wait_for 60 answering Return six_shown || fail "File > Print again added nothing to the preview"
wait_quiet
wait_drawn "$PREVIEW"
wait_for 10 answering Return no_window '^Confirmation'
shot 05b-six-preview
preview_click 605 773
print_to_pdf 05c-six "$OUT/six.pdf"

# ---- 2. the graph of the active image's tool, printed from its window ----
preview_click 777 773
wait_gone '^Print Preview$' || fail "the preview does not close"
wait_quiet
xdotool mousemove 227 28 click 1
wait_menu || fail "a click on Measurement opened no menu"
shot 06-measure-menu
xdotool mousemove 223 117 click 1
wait_no_menu
wait_quiet
xdotool mousemove 227 28 click 1
wait_menu || fail "a click on Measurement opened no menu"
xdotool mousemove 228 71 click 1
GRAPHWIN=$(wait_window '^Graph TOOLS') && wait_quiet
shot 07-graph
if [ -z "$GRAPHWIN" ]; then
  fail "Measurement > Graph opens no graph window"
  session_end
fi
# The graph window's Print button, the first of its tool bar (the window
# opens where the free work area puts it).
activate "$GRAPHWIN"
xdotool mousemove --window "$GRAPHWIN" 18 20 click 1
if ! PREVIEW=$(wait_window '^Print Preview$'); then
  shot 08-no-preview
  fail "the graph window's Print shows no preview"
  session_end
fi
wait_quiet
wait_drawn "$PREVIEW"
shot 08-graph-preview
preview_click 605 773
print_to_pdf 09-graph "$OUT/graph.pdf"
preview_click 777 773
wait_gone '^Print Preview$'
wait_quiet

# ---- 3. the pages read back ----
if [ -s "$OUT/four.pdf" ]; then
  TEXT=$(pdftotext "$OUT/four.pdf" - | tr '\n' ' ' | tr -s ' ')
  for N in img_red img_green img_blue img_gray "${COMMENTS[@]}"; do
    [[ "$TEXT" == *"$N"* ]] || fail "the page of four lacks \"$N\""
  done
  [ "$(grep -o 'Size: 400 x 300' <<<"$TEXT" | wc -l)" -eq 4 ] || fail "the page of four lacks a Size field"
  # Each object's words within its quarter, none off the page or over another.
  pdftotext -bbox "$OUT/four.pdf" "$WORK/four.html"
  FAULTS=$(python3 - "$WORK/four.html" <<'PY'
import re, sys
d = open(sys.argv[1]).read()
W, H = map(float, re.search(r'<page width="([\d.]+)" height="([\d.]+)"', d).groups())
words = [(float(a), float(b), float(c), float(e), t) for a, b, c, e, t in
         re.findall(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>', d)]
for x0, y0, x1, y1, t in words:
    if x0 < 0 or y0 < 0 or x1 > W or y1 > H:
        print('off the page:', t)
for i in range(len(words)):
    for j in range(i + 1, len(words)):
        a, b = words[i], words[j]
        if min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1:
            print('overlap:', a[4], b[4])
for k, n in enumerate(['img_red', 'img_green', 'img_blue', 'img_gray']):
    for x0, y0, x1, y1, t in words:
        if t in (n, 'Comment%d' % k):
            if (x1 > W / 2) != (k % 2 == 1) and not (k % 2 == 1 and x0 >= W / 2):
                print(t, 'outside its half')
            if (y0 > H / 2) != (k >= 2):
                print(t, 'outside its row')
PY
)
  if [ -z "$FAULTS" ]; then
    pass "the page of four holds every title, field and comment, each in its own quarter"
  else
    fail "the page of four: $FAULTS"
  fi
fi
if [ -s "$OUT/six.pdf" ]; then
  # The six cells: the four images, then the first two again. A row's top is
  # its titles' top; each word stands in one cell, none over another, none
  # below the printable area (4 mm margins); each cell shows its title, its
  # Size field and, for the first four, its comment's first word.
  pdftotext -bbox "$OUT/six.pdf" "$WORK/six.html"
  pdftoppm -r 144 -gray -singlefile "$OUT/six.pdf" "$WORK/six"
  FAULTS=$(python3 - "$WORK/six.html" "$WORK/six.pgm" <<'PY'
import re, sys
d = open(sys.argv[1]).read()
W, H = map(float, re.search(r'<page width="([\d.]+)" height="([\d.]+)"', d).groups())
words = [(float(a), float(b), float(c), float(e), t) for a, b, c, e, t in
         re.findall(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>', d)]
names = ['img_red', 'img_green', 'img_blue', 'img_gray', 'img_red', 'img_green']
titles = sorted((w for w in words if w[4] in names), key=lambda w: (round(w[1]), w[0]))
if len(titles) != 6:
    print('the page shows', len(titles), 'titles, not six')
    sys.exit()
tops = [min(titles[2 * r][1], titles[2 * r + 1][1]) for r in range(3)]
bottom = H - 4 * 72 / 25.4
edges = tops + [bottom]
cell = lambda w: (max(r for r in range(3) if w[1] >= tops[r] - 0.5), 0 if w[2] <= W / 2 + 0.5 else 1)
for x0, y0, x1, y1, t in words:
    if x0 < 0 or y0 < tops[0] or x1 > W or y1 > bottom + 0.5:
        print('outside the printable area:', t)
        continue
    r, c = cell((x0, y0, x1, y1))
    if y1 > edges[r + 1] + 0.5 or (c == 0 and x1 > W / 2 + 0.5) or (c == 1 and x0 < W / 2 - 0.5):
        print('across its cell:', t, (x0, y0, x1, y1))
for i in range(len(words)):
    for j in range(i + 1, len(words)):
        a, b = words[i], words[j]
        if min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1:
            print('overlap:', a[4], b[4])
for k in range(6):
    r, c = k // 2, k % 2
    own = [w[4] for w in words if w[1] >= tops[r] - 0.5 and w[3] <= edges[r + 1] + 0.5 and
           (w[2] <= W / 2 + 0.5 if c == 0 else w[0] >= W / 2 - 0.5)]
    for t in [names[k], 'Size:'] + (['Comment%d' % k] if k < 4 else ['Greennote:'] if k == 5 else []):
        if t not in own:
            print('cell', k, 'lacks', t)
# Nothing cut at a row's bottom: no ink from 2 pt to 0.3 pt above each
# bottom edge, where a whole line of a cell never reaches.
pgm = open(sys.argv[2], 'rb').read()
m = re.match(rb'P5\s+(\d+)\s+(\d+)\s+(\d+)\s', pgm)
pw, ph = int(m.group(1)), int(m.group(2))
pix = pgm[m.end():]
for e in edges[1:]:
    for y in range(int((e - 2) * ph / H) + 1, int((e - 0.3) * ph / H)):
        if any(pix[y * pw + x] < 128 for x in range(pw)):
            print('ink just above a row edge at y', y * H / ph)
            break
PY
)
  if [ -z "$FAULTS" ]; then
    pass "the page of six holds every text in its own cell, none cut at an edge"
  else
    fail "the page of six: $FAULTS"
  fi
fi
if [ -s "$OUT/graph.pdf" ]; then
  TEXT=$(pdftotext "$OUT/graph.pdf" - | tr '\n' ' ')
  if [[ "$TEXT" == *"Graph TOOLS"* ]] && [[ "$TEXT" != *"Size:"* ]] && [[ "$TEXT" != *"Data type"* ]] &&
     [[ "$TEXT" != *"Tool :"* ]]; then
    pass "the graph's page names the graph and none of the image's texts"
  else
    fail "the graph's page: $TEXT"
  fi
fi

# ---- 4. Help > Help without the help installed says so ----
xdotool mousemove 360 28 click 1
wait_menu || fail "a click on Help opened no menu"
shot 10-help-menu
xdotool mousemove 382 49 click 1
if WARN=$(wait_window '^Warning'); then
  shot 11-help
  pass "Help > Help without help installed shows a message"
  xdotool windowactivate --sync "$WARN" 2>/dev/null; xdotool key Return
else
  shot 11-no-help
  fail "Help > Help shows nothing"
fi
session_end
