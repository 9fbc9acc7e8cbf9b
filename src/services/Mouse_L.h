#pragma once
// The program's own mouse cursors, the screen cursor by number, hour-glass
// holders that put the previous cursor back, mouse confinement and the left
// button state. Main thread only.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QCursor;
class QPixmap;
class QWidget;

// The platform's standard cursor numbers the program uses by name.
enum : int16_t {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// The program's cursors 1..9 (2 has no image and shows the default arrow).
enum : int16_t {
    crZoomRect = 1,
    crLinkMode = 2,
    crPencil = 3,
    crRotate = 4,
    crResize = 5,
    crRotate2 = 6,
    crMove = 7,
    crCheckPoint = 8,
    crToolMove = 9,
};

// Loads the program's cursor images into the cursor table under 1..9; a name
// without an image leaves its number unassigned. MouseInit does the same.
void MouseLoadCursors();
void MouseInit();
// Empties the cursor table and releases the screen cursor.
void MouseDone();

// The image of a program cursor by its resource name ("ZOOMRECT", "PENCIL"...)
// with its hot spot; false for a name without an image.
bool MouseCursorResource(const QString &Name, QPixmap &Image, int &HotX, int &HotY);
// Whether Index has an entry of its own in the cursor table.
bool MouseCursorAssigned(int16_t Index);
// The cursor of a number: a program cursor, a standard one, or the default
// arrow for a number without an entry. Widgets use it for their own cursor.
QCursor MouseCursor(int16_t Index);

// The screen cursor: shown over every window of the program while it is not
// the default (0).
int16_t MouseScreenCursor();
void MouseSetCursor(int16_t Index);
void MouseSetHourGlass();
void MouseSetDefault();
void MouseSetHandPoint();
void MouseSetDrag();

// Whether the left mouse button is down now, as far as the program has seen.
bool MouseLeftButtonDown();

// Sets a screen cursor for as long as a reference is held. When the last
// reference goes, the cursor shown before comes back. Holders may be released
// in any order: releasing one that is not the latest hands its saved cursor
// on to the next later holder, so the cursor shown is always that of the
// latest holder still alive.
class TCursorChangeHelper {
public:
    using Ref = std::shared_ptr<TCursorChangeHelper>;

    [[nodiscard]] static Ref Change(int16_t NewCursor);
    [[nodiscard]] static Ref ChangeHourGlass();
    ~TCursorChangeHelper();

    TCursorChangeHelper(const TCursorChangeHelper &) = delete;
    TCursorChangeHelper &operator=(const TCursorChangeHelper &) = delete;

private:
    explicit TCursorChangeHelper(int16_t OldCursor) : FOldCursor(OldCursor) {}
    int16_t FOldCursor;
};

// The hour glass while the caller holds the reference; releasing it brings
// back the cursor shown before (nested holders end in the right order).
[[nodiscard]] TCursorChangeHelper::Ref MouseHourGlass();

// Confines the mouse to Rect, given in Control's client coordinates and taken
// to screen coordinates once, at the call (later scrolling does not move it).
// The pointer is moved back inside when it leaves, where the windowing system
// lets a program move it. False for a null control.
bool MouseClipToControl(QWidget *Control, const QRect &Rect);
// Frees the mouse from any confinement.
void MouseUnclip();
// The current confinement in screen coordinates; a null rectangle when none.
QRect MouseClipRect();
// P moved to the nearest point of the confinement (P itself when none).
QPoint MouseClampToClip(const QPoint &P);
