#pragma once
// Stands in for the image window's mouse routing until the window does it
// itself: watches the paint box of an image window and turns Qt's mouse
// events (sent with QTest) into the tool state and the calls of the tool
// frame, as the window is to do it: a left press fills the state, picks a
// polygon's segment outside creation and calls the handler; a move calls the
// handler, and the hover when the handler declines; a release calls the
// handler and clears the pressed state. Right presses are the window's own
// and do not reach the frame.
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QObject>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

namespace testutil {

// The tool state's set of modifier keys and buttons of a Qt event.
inline uint16_t ToolShiftState(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons)
{
    uint16_t S = 0;
    if (Mods & Qt::ShiftModifier)
        S |= ssShift;
    if (Mods & Qt::AltModifier)
        S |= ssAlt;
    if (Mods & Qt::ControlModifier)
        S |= ssCtrl;
    if (Buttons & Qt::LeftButton)
        S |= ssLeft;
    if (Buttons & Qt::RightButton)
        S |= ssRight;
    if (Buttons & Qt::MiddleButton)
        S |= ssMiddle;
    return S;
}

class TToolMouseDriver : public QObject {
public:
    TToolMouseDriver(PImgBuffer Buff, int32_t Index) : FBuff(Buff), FIndex(Index)
    {
        if (TImgWnd *W = ImgGetWnd(Buff, Index))
            FBox = W->PntBoxImg;
        if (FBox) {
            FBox->installEventFilter(this);
            // Qt hands moves without a button only to a tracking widget.
            FBox->setMouseTracking(true);
        }
    }
    ~TToolMouseDriver() override
    {
        if (FBox)
            FBox->removeEventFilter(this);
    }
    QWidget *Box() const { return FBox; }

    // Window pixels of the paint box, as QTest takes them.
    void Press(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mousePress(FBox, Qt::LeftButton, Mods, P);
    }
    void Move(QPoint P) { QTest::mouseMove(FBox, P); }
    void Release(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mouseRelease(FBox, Qt::LeftButton, Mods, P);
    }
    // A press, moves through the points and a release at the last one.
    void Drag(QPoint From, std::initializer_list<QPoint> Through)
    {
        Press(From);
        QPoint Last = From;
        for (const QPoint &P : Through) {
            // QTest's moves carry no buttons; a real drag holds the left one.
            QMouseEvent E(QEvent::MouseMove, QPointF(P), FBox->mapToGlobal(QPointF(P)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(FBox, &E);
            Last = P;
        }
        Release(Last);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != FBox)
            return false;
        const QEvent::Type T = Event->type();
        if (T != QEvent::MouseButtonPress && T != QEvent::MouseMove && T != QEvent::MouseButtonRelease)
            return false;
        const auto *E = static_cast<QMouseEvent *>(Event);
        tImgToolState &S = *ImgToolStateGet();
        const QPoint P = E->position().toPoint();
        S.MouseImgX = P.x();
        S.MouseImgY = P.y();
        S.hMouseImg = FIndex;
        if (T == QEvent::MouseButtonPress) {
            if (E->button() != Qt::LeftButton)
                return false;
            S.MouseButton = mbLeft;
            S.KeyShiftState = ToolShiftState(E->modifiers(), E->buttons());
            S.MousePressed = true;
            S.MouseEvent = 1;
            ImgToolGetCurrTypeGroup(FBuff, FIndex, S.MouseToolType, S.MousePlgnGrp);
            int32_t Mode = 0, NewType = -1, NewSub = -1;
            ImgGetToolMode(FBuff, FIndex, Mode, NewType, NewSub);
            if (Mode < 1 || Mode > 3)
                ToolPickSegmentAt(FBuff, FIndex, S.MouseToolType, P.x(), P.y());
            ToolMouseHandler(FBuff);
        } else if (T == QEvent::MouseMove) {
            S.KeyShiftState = ToolShiftState(E->modifiers(), E->buttons());
            S.MouseEvent = S.MousePressed ? 2 : 0;
            if (!ToolMouseHandler(FBuff))
                ToolMouseHover(FBuff);
        } else {
            S.MouseEvent = 3;
            S.KeyShiftState = ToolShiftState(E->modifiers(), E->buttons());
            ToolMouseHandler(FBuff);
            S.MousePressed = false;
            S.MouseEvent = 0;
        }
        return true;
    }

private:
    PImgBuffer FBuff;
    int32_t FIndex;
    QWidget *FBox = nullptr;
};

} // namespace testutil
