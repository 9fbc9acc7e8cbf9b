#!/usr/bin/env bash
# Window managers: openbox metacity
# Time limit: 90
# The keyboard focus follows the user, with real keys under a window
# manager: Settings opened by Ctrl+Shift+S takes the focus as it does from
# its menu item, and the gallery's Add dialog, closed, gives the focus back
# to the gallery, with the Text Editor (kept on top) open beside it.
#
# focus_session.sh PROGRAM OUTPUT_FOLDER
# Exits 77 (skipped) when xvfb-run is missing.
. "$(dirname "$(readlink -f "$0")")/session_lib.sh"

"$CONVERT" -size 512x512 gradient:black-white -depth 16 -colorspace Gray "$WORK/ramp.tif" ||
  { fail "no test image"; exit 1; }

start_program ramp.tif 01
BUFWIN=$(wait_window '^Buffers$' 10) || fail "no Buffers window"

# ---- Ctrl+Shift+S: Settings, and the keys go there ----
# Typed in the Buffers window, which the service view gives a close box.
xdotool mousemove --window "$BUFWIN" 130 30 click 1
expect_focus "$BUFWIN" "the Buffers window clicked" 02-buffers
xdotool key --clearmodifiers ctrl+shift+s
if SETWIN=$(wait_window '^Settings$' 10); then
  expect_focus "$SETWIN" "Settings opened by Ctrl+Shift+S" 02-settings-by-key
  close_window "$SETWIN"
  wait_gone '^Settings$' 10 || fail "Settings did not close"
  # The service view off again.
  xdotool windowactivate --sync "$IMGWIN" 2>/dev/null
  xdotool key --clearmodifiers ctrl+shift+s
else
  shot 02-no-settings
  fail "Ctrl+Shift+S opened no Settings window"
fi

# ---- the gallery's Add dialog gives the focus back to the gallery ----
main_menu f "Down Down Down Down Down Down Down Down Return"
TXTWIN=$(wait_window '^Text Editor' 10) || fail "File > Text Editor opened no editor"
main_menu i "Down Down Down Down Right Return"
if GALWIN=$(wait_window '^1\. Gallery' 10); then
  expect_focus "$GALWIN" "the gallery opened from the menu" 03-gallery
  # Insert: Image > Add of the gallery.
  xdotool key --clearmodifiers Insert
  if OPENWIN=$(wait_window '^Open$' 10); then
    expect_focus "$OPENWIN" "the gallery's Add dialog" 04-add-dialog
    xdotool key --clearmodifiers Escape
    wait_gone '^Open$' 10 || fail "Escape did not close the Add dialog"
    expect_focus "$GALWIN" "the gallery after its Add dialog closed" 05-after-add
    # Again, adding an image this time.
    xdotool key --clearmodifiers Insert
    if OPENWIN=$(wait_window '^Open$' 10); then
      xdotool type --delay 20 "$WORK/ramp.tif"
      xdotool key --clearmodifiers Return
      wait_gone '^Open$' 10 || fail "Return did not close the Add dialog"
      expect_focus "$GALWIN" "the gallery after an image was added" 06-after-add-image
    else
      fail "Insert in the gallery opened no Add dialog the second time"
    fi
  else
    shot 04-no-add-dialog
    fail "Insert in the gallery opened no Add dialog"
  fi
else
  shot 03-no-gallery
  fail "Image > Gallery > New opened no gallery window"
fi
exit_program "focus"

session_end
