#pragma once
// The magnifier of an image window: a small stay-on-top window showing the
// square around the image's Cursor tool enlarged, with the tools on top and a
// status line of its size, corners and the readout at the cursor.
#include "core/Type_H.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>

class QLabel;
class QStatusBar;
struct tImgBuff;

// Which part of the frame a drag moves, for keeping the picture square.
enum TMagnSizingEdge : int32_t {
    mseLeft = 1, mseRight, mseTop, mseTopLeft, mseTopRight, mseBottom, mseBottomLeft, mseBottomRight
};

// The rectangle (right and bottom inclusive) a frame drag becomes so that
// the paint box stays square: FrameW, FrameH are what the frame and borders
// add to the paint box, StatusH the status line's height. A side edge makes
// the height follow the width, a top or bottom edge the reverse, both keep
// the left and top; a corner takes the larger side and moves only itself.
TRect ImgMagnSizingRect(TMagnSizingEdge Edge, const TRect &Dragged, int32_t FrameW, int32_t FrameH,
                        int32_t StatusH);

class TImgMagnWnd : public QWidget {
public:
    explicit TImgMagnWnd(QWidget *Parent = nullptr);
    ~TImgMagnWnd() override;

    QWidget *ImgMagnBox = nullptr;
    QStatusBar *sbMagnInfo = nullptr;
    QLabel *labMagnInfo = nullptr; // the status line's one panel

    double MagnZoom = 1.0;
    TRect MagnRect{0, 0, 127, 127}; // right and bottom inclusive
    int32_t hTmpBmp = -1;           // the rendered part
    QImage FMagnBmp;                // the whole paint box, picture and bands
    tImgBuff *ptrImgBuff = nullptr;
    bool bIsWasShow = false;
    bool IsDestroyed = false;

    int32_t Tag() const;
    void SetTag(int32_t Index);
    int32_t StatusHeight() const;
    // The window is made at least wide enough for that line in the status
    // line's font (no wider than the screen); its designed minimum stays the
    // floor. Only a shown window knows what its frame leaves the text.
    void FitStatusLine(const QString &Longest);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void BoxMousePress(Qt::MouseButton Button, QPoint At);
    bool FSquaring = false;
    int FDesignMinWidth = 0;
};
