#pragma once
// Where program-wide tool windows open the first time.
#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/WndFunc_L.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

// The frame of the active buffer's active image window when it shows.
inline QRect ImgWndActiveFrame()
{
    const PImgBuffer B = ActImgBuff;
    if (B && ImgIndexValid(B, ImgBuffGetActive(B)))
        if (const QWidget *W = ImgWndGetForm(B, ImgBuffGetActive(B)); W && W->isVisible())
            return W->frameGeometry();
    return QRect();
}

// Image windows open at the same origin below the main window: a tool window
// opens there too, beside the active image window rather than over it.
inline void ImgWndPlaceToolForm(QWidget *Form)
{
    WndPlaceNewForm(Form, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop), ImgWndActiveFrame());
}
