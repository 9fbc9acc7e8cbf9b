/*
 * Draws the program's own cursors, shows a cursor by number over the whole application, and keeps
 * the pointer inside a rectangle on request. MouseLoadCursors paints the images into a table;
 * MouseCursor looks there first and falls back to Qt's standard shapes. Screen cursor changes go
 * through MouseSetCursor, which holds at most one entry of Qt's override stack, and
 * TCursorChangeHelper nests temporary changes through a list of live holders. Confinement is
 * separate: one rectangle in screen coordinates, applied by an event filter on the application.
 * The state is in plain globals, and loading needs a GUI application because it creates pixmaps.
 */
#include "services/Mouse_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int kCursorSize = 32;

// Has entries just for numbers whose image could be drawn; a missing number is what sends
// MouseCursor on to the standard shapes.
std::map<int16_t, QCursor> g_cursorTable;
int16_t g_screenCursor = crDefault;
bool g_overrideSet = false; // one entry of the application's override stack is ours
// Raw pointers that keep nothing alive: Change adds a holder and the holder's destructor takes it
// out. The order decides who inherits a saved cursor.
std::vector<TCursorChangeHelper *> g_helpers; // oldest first

// ---------------------------------------------------------------------------
// Cursor images: drawn once as a white shape with a black outline, so they
// show on dark and light images alike.

void Stroke(QPainter &P, const QPainterPath &Path, bool Fill = false)
{
    // NoBrush matters for open paths, which QPainter would otherwise close and fill. The white
    // line is 3 wide and the black one 1, so the second pass leaves a white rim of about one pixel
    // on either side; in the other order the white would cover the black.
    P.setBrush(Fill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    P.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPath(Path);
    P.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPath(Path);
}

// Two strokes that run back from Tip at 0.5 radian, about 29 degrees, to either side of the
// direction. Angles grow clockwise on screen because y runs downwards: 0 points right, 90 down.
// For a tip at (27, 15), angle 0 and length 5 the ends lie near (22.6, 17.4) and (22.6, 12.6).
QPainterPath ArrowHead(QPointF Tip, double AngleDeg, double Len = 5)
{
    const double A = AngleDeg * M_PI / 180.0;
    QPainterPath R;
    R.moveTo(Tip.x() - Len * std::cos(A - 0.5), Tip.y() - Len * std::sin(A - 0.5));
    R.lineTo(Tip);
    R.lineTo(Tip.x() - Len * std::cos(A + 0.5), Tip.y() - Len * std::sin(A + 0.5));
    return R;
}

QPainterPath FourWayArrows(QPointF C, double R)
{
    QPainterPath P;
    P.moveTo(C.x() - R, C.y());
    P.lineTo(C.x() + R, C.y());
    P.moveTo(C.x(), C.y() - R);
    P.lineTo(C.x(), C.y() + R);
    P.addPath(ArrowHead({C.x() + R, C.y()}, 0));
    P.addPath(ArrowHead({C.x() - R, C.y()}, 180));
    P.addPath(ArrowHead({C.x(), C.y() + R}, 90));
    P.addPath(ArrowHead({C.x(), C.y() - R}, 270));
    return P;
}

QPainterPath RotateArc(QPointF C, double R)
{
    QPainterPath P;
    const QRectF Box(C.x() - R, C.y() - R, 2 * R, 2 * R);
    P.arcMoveTo(Box, 120);
    P.arcTo(Box, 120, 270);
    // Qt measures arc angles counter-clockwise, hence the minus before the sine. The arc ends at
    // 390, the same as 30 degrees; with centre (15, 15) and radius 10 the tip lands near (23.7,
    // 10). ArrowHead counts clockwise, so its angle is negated, after 90 more degrees have turned
    // the radius into the direction of travel.
    const double End = (120 + 270) * M_PI / 180.0;
    const QPointF Tip(C.x() + R * std::cos(End), C.y() - R * std::sin(End));
    P.addPath(ArrowHead(Tip, -(120 + 270 + 90), 5));
    P.addEllipse(C, 1, 1);
    return P;
}

// The hot spot is given apart from the drawing and has to match what Draw paints: the pencil's tip
// is drawn at (12, 24), and so is its hot spot.
struct TCursorImage {
    const char *Name;
    int HotX, HotY;
    void (*Draw)(QPainter &);
};

const TCursorImage kCursorImages[] = {
    {"ZOOMRECT", 0, 0,
     [](QPainter &P) {
         QPainterPath Corner;
         Corner.moveTo(0, 6);
         Corner.lineTo(0, 0);
         Corner.lineTo(6, 0);
         Stroke(P, Corner);
         QPainterPath Lens;
         Lens.addEllipse(QPointF(17, 17), 7, 7);
         Lens.moveTo(22, 22);
         Lens.lineTo(29, 29);
         Lens.moveTo(14, 17);
         Lens.lineTo(20, 17);
         Lens.moveTo(17, 14);
         Lens.lineTo(17, 20);
         Stroke(P, Lens);
     }},
    {"PENCIL", 12, 24,
     [](QPainter &P) {
         QPainterPath Pen;
         Pen.moveTo(12, 24);
         Pen.lineTo(14, 17);
         Pen.lineTo(25, 6);
         Pen.lineTo(30, 11);
         Pen.lineTo(19, 22);
         Pen.closeSubpath();
         Stroke(P, Pen, true);
     }},
    {"ROTATE", 15, 15, [](QPainter &P) { Stroke(P, RotateArc({15, 15}, 10)); }},
    {"RESIZE", 15, 15,
     [](QPainter &P) {
         QPainterPath D;
         D.moveTo(5, 5);
         D.lineTo(25, 25);
         D.addPath(ArrowHead({5, 5}, 225, 6));
         D.addPath(ArrowHead({25, 25}, 45, 6));
         Stroke(P, D);
     }},
    {"ROTATE2", 10, 10, [](QPainter &P) { Stroke(P, RotateArc({10, 10}, 7)); }},
    {"MOVE", 15, 15, [](QPainter &P) { Stroke(P, FourWayArrows({15, 15}, 12)); }},
    {"CHECKPOINT", 0, 0,
     [](QPainter &P) {
         QPainterPath A;
         A.moveTo(0, 0);
         A.lineTo(0, 14);
         A.lineTo(4, 10);
         A.lineTo(8, 17);
         A.lineTo(10, 16);
         A.lineTo(7, 9);
         A.lineTo(12, 9);
         A.closeSubpath();
         Stroke(P, A, true);
         QPainterPath Mark;
         Mark.moveTo(16, 22);
         Mark.lineTo(20, 27);
         Mark.lineTo(29, 15);
         Stroke(P, Mark);
     }},
    {"TOOL_MOVE", 15, 15,
     [](QPainter &P) {
         QPainterPath M = FourWayArrows({15, 15}, 12);
         M.addRect(12, 12, 6, 6);
         Stroke(P, M);
     }},
};

// The table order: numbers 1 to 9 with their resource names.
const std::pair<int16_t, const char *> kCursorNames[] = {
    {crZoomRect, "ZOOMRECT"}, {crLinkMode, "LINKMODE"},   {crPencil, "PENCIL"},
    {crRotate, "ROTATE"},     {crRotate2, "ROTATE2"},     {crResize, "RESIZE"},
    {crMove, "MOVE"},         {crCheckPoint, "CHECKPOINT"}, {crToolMove, "TOOL_MOVE"},
};

// Several numbers share a shape. A number without a case gives the arrow and sets Known to false;
// crLinkMode, which has no image, ends up there.
Qt::CursorShape StandardShape(int16_t Index, bool &Known)
{
    Known = true;
    switch (Index) {
    case crDefault:
    case crArrow: return Qt::ArrowCursor;
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: Known = false; return Qt::ArrowCursor;
    }
}

// ---------------------------------------------------------------------------
// Confinement: there is no pointer grab that every windowing system honours,
// so a filter on the application moves the pointer back when a move leaves
// the rectangle.

QRect g_clipRect;

// Sees the application's mouse moves before their receivers do. The event still goes on with the
// position it came with; it is the pointer that is put back.
class TClipFilter : public QObject {
public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::MouseMove && !g_clipRect.isNull()) {
            const QPoint P = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
            const QPoint C = MouseClampToClip(P);
            // Moving the pointer can raise another mouse move. That one is already inside, so C
            // equals P and the exchange ends.
            if (C != P)
                QCursor::setPos(C);
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// The application object owns the filter. When it deletes it this pointer turns null, and the next
// MouseClipToControl makes a new one.
QPointer<TClipFilter> g_clipFilter;

} // namespace

// ---------------------------------------------------------------------------

bool MouseCursorResource(const QString &Name, QPixmap &Image, int &HotX, int &HotY)
{
    for (const TCursorImage &C : kCursorImages) {
        if (Name != QLatin1String(C.Name))
            continue;
        QImage Img(kCursorSize, kCursorSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so the background must be cleared before drawing.
        Img.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is converted to a pixmap.
            QPainter P(&Img);
            P.setRenderHint(QPainter::Antialiasing, false);
            C.Draw(P);
        }
        Image = QPixmap::fromImage(Img);
        HotX = C.HotX;
        HotY = C.HotY;
        return true;
    }
    return false;
}

void MouseLoadCursors()
{
    g_cursorTable.clear();
    for (const auto &[Index, Name] : kCursorNames) {
        QPixmap Image;
        int HotX = 0, HotY = 0;
        if (MouseCursorResource(QString::fromLatin1(Name), Image, HotX, HotY))
            g_cursorTable[Index] = QCursor(Image, HotX, HotY);
    }
}

void MouseInit() { MouseLoadCursors(); }

void MouseDone()
{
    MouseUnclip();
    MouseSetCursor(crDefault);
    g_cursorTable.clear();
}

bool MouseCursorAssigned(int16_t Index) { return g_cursorTable.count(Index) != 0; }

QCursor MouseCursor(int16_t Index)
{
    const auto It = g_cursorTable.find(Index);
    if (It != g_cursorTable.end())
        return It->second;
    bool Known = false;
    return QCursor(StandardShape(Index, Known));
}

int16_t MouseScreenCursor() { return g_screenCursor; }

void MouseSetCursor(int16_t Index)
{
    if (Index == g_screenCursor)
        return;
    // Recorded even without a GUI application, so MouseScreenCursor and the holders keep
    // consistent numbers there too.
    g_screenCursor = Index;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Going 0, -11, -12, 0 sets one override entry, changes it, and restores it once. Setting a
    // new entry at each step would pile them up, and the single restore would then uncover the
    // hour glass again.
    if (Index == crDefault) {
        if (g_overrideSet)
            QGuiApplication::restoreOverrideCursor();
        g_overrideSet = false;
    } else if (g_overrideSet) {
        QGuiApplication::changeOverrideCursor(MouseCursor(Index));
    } else {
        QGuiApplication::setOverrideCursor(MouseCursor(Index));
        g_overrideSet = true;
    }
}

void MouseSetHourGlass() { MouseSetCursor(crHourGlass); }
void MouseSetDefault() { MouseSetCursor(crDefault); }
void MouseSetHandPoint() { MouseSetCursor(crHandPoint); }
void MouseSetDrag() { MouseSetCursor(crDrag); }

bool MouseLeftButtonDown()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

// ---------------------------------------------------------------------------

TCursorChangeHelper::Ref TCursorChangeHelper::Change(int16_t NewCursor)
{
    // The current cursor has to be read before the new one is set, as it is what the destructor
    // puts back.
    Ref R(new TCursorChangeHelper(MouseScreenCursor()));
    g_helpers.push_back(R.get());
    MouseSetCursor(NewCursor);
    return R;
}

TCursorChangeHelper::Ref TCursorChangeHelper::ChangeHourGlass() { return Change(crHourGlass); }

TCursorChangeHelper::~TCursorChangeHelper()
{
    const auto It = std::find(g_helpers.begin(), g_helpers.end(), this);
    if (It == g_helpers.end())
        return;
    // Say A saved 0 and shows -11, then B saved -11 and shows -12. If A goes first, B's saved
    // cursor becomes 0 and -12 stays on screen; when B goes, 0 comes back. Without the hand-over B
    // would bring back A's hour glass with nobody left to remove it.
    if (It + 1 == g_helpers.end())
        MouseSetCursor(FOldCursor);
    else
        // A later holder still shows its cursor; it puts back ours when it goes.
        (*(It + 1))->FOldCursor = FOldCursor;
    g_helpers.erase(It);
}

TCursorChangeHelper::Ref MouseHourGlass() { return TCursorChangeHelper::ChangeHourGlass(); }

// ---------------------------------------------------------------------------

bool MouseClipToControl(QWidget *Control, const QRect &Rect)
{
    if (!Control)
        return false;
    // Normalizing lets the caller pass a rectangle dragged from the lower right to the upper left.
    const QRect R = Rect.normalized();
    g_clipRect = QRect(Control->mapToGlobal(R.topLeft()), Control->mapToGlobal(R.bottomRight()));
    if (!g_clipFilter && QCoreApplication::instance()) {
        g_clipFilter = new TClipFilter;
        g_clipFilter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_clipFilter);
    }
    return true;
}

// The filter stays installed; a null rectangle makes it pass moves through untouched.
void MouseUnclip() { g_clipRect = QRect(); }

QRect MouseClipRect() { return g_clipRect; }

QPoint MouseClampToClip(const QPoint &P)
{
    if (g_clipRect.isNull())
        return P;
    // QRect's right and bottom are the last pixels inside. With left 10 and width 100, right is
    // 109, and a pointer at x = 200 comes back to 109.
    return QPoint(std::clamp(P.x(), g_clipRect.left(), g_clipRect.right()),
                  std::clamp(P.y(), g_clipRect.top(), g_clipRect.bottom()));
}
