#pragma once
// Drives the paint box of an image window with Qt's mouse events as a real
// mouse does: the pointer arrives (a move without a button) before a press,
// a drag holds the left button through its moves. The window hands them to
// the tool frame itself.
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QObject>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

namespace testutil {

class TToolMouseDriver {
public:
    TToolMouseDriver(PImgBuffer Buff, int32_t Index)
    {
        if (TImgWnd *W = ImgGetWnd(Buff, Index))
            FBox = W->PntBoxImg;
    }
    QWidget *Box() const { return FBox; }

    // Window pixels of the paint box, as QTest takes them.
    void Press(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier, Qt::MouseButton Button = Qt::LeftButton)
    {
        Hover(P);
        QTest::mousePress(FBox, Button, Mods, P);
    }
    // A move without a button.
    void Move(QPoint P) { Hover(P); }
    void Hover(QPoint P)
    {
        QMouseEvent E(QEvent::MouseMove, QPointF(P), FBox->mapToGlobal(QPointF(P)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(FBox, &E);
    }
    // A move with the left button held.
    void DragTo(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QMouseEvent E(QEvent::MouseMove, QPointF(P), FBox->mapToGlobal(QPointF(P)), Qt::NoButton, Qt::LeftButton,
                      Mods);
        QCoreApplication::sendEvent(FBox, &E);
    }
    void Release(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier, Qt::MouseButton Button = Qt::LeftButton)
    {
        QTest::mouseRelease(FBox, Button, Mods, P);
    }
    // A press, moves through the points and a release at the last one.
    void Drag(QPoint From, std::initializer_list<QPoint> Through)
    {
        Press(From);
        QPoint Last = From;
        for (const QPoint &P : Through) {
            DragTo(P);
            Last = P;
        }
        Release(Last);
    }

private:
    QWidget *FBox = nullptr;
};

} // namespace testutil
