#pragma once
// The image window form: the controls through which an image is shown (image
// paint box with its own scroll bars, rulers, microscope strip, tool bars,
// status bar, brightness and contrast strip, buffer strip, file and search
// panels) and the geometry and scrolling methods the window logic
// (ImgWnd_U) calls. Nothing here renders: the paint boxes show the frames
// the window logic composed, and the handlers post events.
#include "core/Img_H.h"
#include "core/Type_H.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QFrame;
class TPageScroller;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QToolButton;

// A box that shows a frame composed elsewhere; its canvas draws into that
// frame, which follows the box's size. Painting only copies the frame.
class TFrameBox : public QWidget {
public:
    explicit TFrameBox(QWidget *Parent);
    // The canvas over the frame, the frame first brought to the box's size.
    TCanvas *Canvas();
    QImage &Frame() { return FFrame; }
    // Called when the box gets a new size (the scroll box lays out its bars).
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QImage FFrame;
    TCanvas FCanvas;
};

// The numbered tiles of the buffer's images.
class TBufferStrip : public QWidget {
public:
    explicit TBufferStrip(QWidget *Parent, class TImgWnd *Owner);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    TImgWnd *FOwner;
};

class TImgWnd : public QWidget {
public:
    explicit TImgWnd(QWidget *Parent = nullptr);
    ~TImgWnd() override;
    // A size change is still to end in a refit of a window-zoomed image.
    bool SizeChangePending() const { return FDragEnd.isActive(); }

    // ---- fields ----
    bool FSizeEnter = false; // a drag began and its first size change is pending
    bool FSized = false;     // a size change arrived since the drag began
    uint32_t FStartTime = 0; // tick of the last brightness or contrast command
    int32_t FPrevBuffPos = -1;
    PImgBuffer ptrImgBuff = nullptr;
    int32_t BMPBuff = -1; // back buffer: rendered image with tools
    int32_t BMPImg = -1;  // the image as last rendered
    bool IsDestroyed = false;
    bool FIsZoomed = false;
    bool FIsClosing = false;
    QPointer<QWidget> ImgMagnForm;
    int32_t HelpContext = 0;
    // The image index shown.
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }
    // Moves the window's frame to P, also when the window manager has not
    // framed it yet (the place is then taken again once the frame is known).
    void MoveFrameTo(QPoint P);
    // Whether the frame is still on its way to P (asked before it was known).
    bool FrameHeadingFor(QPoint P) const { return FWantedFrame && *FWantedFrame == P; }

    // ---- controls ----
    QWidget *pgsSearching, *panSearch;
    QFrame *shpIntensityLevel;
    QPushButton *btnROI, *btnOneScan, *btnCenterSearch, *btnS1, *btnS2, *btnS3;
    // pgsTools and tlbUndoRedo side by side.
    QWidget *pnlToolRow;
    TPageScroller *pgsTools;
    QWidget *pnlTools;
    QToolBar *tlbrImgPrm, *tbSep, *tbToolMode, *tlbUndoRedo;
    QToolButton *btnZoomOut, *btnZoomIn;
    // Tool-type buttons carry their type in the "Tag" property.
    QToolButton *btnCursor, *tbtnSelectVisBtnTools, *btnObjDet, *btnLine, *btnLineStripe, *btnRect, *btnPolygone,
        *btnPolyline, *btnMarker, *btnStripe, *btnBlob, *btnDblCircle, *btnCircle, *btnSector, *btnAfineGrid,
        *btnEllipse, *btnColorGrid;
    QToolButton *btnInfo, *btnMagnifier, *btnCenter, *btnUndo, *btnRedo, *btnViewIndexes;
    QWidget *pnlLeft;
    // The colour buttons under btnAddToolColor, one per colour of the set.
    std::vector<QWidget *> FToolColorBtnArr;
    QToolButton *btnAddToolColor;
    QWidget *pnlImgBox;
    TFrameBox *PntBoxHorzScale, *PntBoxVertScale, *pbMicroscopePrm;
    TFrameBox *ImgWndScrollBox; // the scroll box; its frame is unused
    TFrameBox *PntBoxImg;       // the visible part of the image area
    QWidget *pnlHorzScroll;
    QScrollBar *HorzScrollBar, *VertScrollBar;
    QTextEdit *redMarkerText;
    QWidget *pnlBuffer;
    TBufferStrip *pbBuffer;
    QScrollBar *scrlbrBuffer;
    QWidget *pnlFile;
    QPushButton *btnLoad, *btnSave, *btnCopy, *btnPaste;
    QWidget *pnlBottom;
    QToolButton *sbtnMinMax, *sbtnFull;
    QScrollBar *scbBrightness, *scbContrast;
    QWidget *pnlRight;
    QStatusBar *stbrImgXY;
    QLabel *StatusPanel0, *StatusPanel1;
    QWidget *panUnits;
    QToolButton *btnUnits;
    // The units menu of the button: reciprocal units in the FFT buffer.
    QMenu *UnitsMenu() const;

    // ---- geometry and scrolling (paint box = the image area of pw x ph) ----
    void UpdateScrollVisibility();
    QWidget *GetScrollBoxImg() const { return ImgWndScrollBox; }
    void DoHorzScrollBy(int32_t Way);
    void DoVertScrollBy(int32_t Way);
    TRect GetWndImgViewRect();
    TRect GetScrollBoxImgRect();
    TRect GetPntBoxImgClientRect() const { return TRect{0, 0, FPntW, FPntH}; }
    TRect GetScrollBoxImgClientRect();
    int32_t GetScrollBoxImgWidth();
    int32_t GetScrollBoxImgHeight();
    void GetPntBoxImgSize(int32_t &W, int32_t &H) const;
    void GetScrollBoxImgSize(int32_t &W, int32_t &H);
    void SetPntBoxImgBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    void GetScrollBoxRange(int32_t &HorzRng, int32_t &VertRng) const;
    void SetScrollBoxPosition(int32_t HorzPos, int32_t VertPos);
    void GetScrollBoxPosition(int32_t &HorzPos, int32_t &VertPos) const;
    void SetScrollBoxImgInc(int32_t HorzInc, int32_t VertInc);
    void SetScrollBoxImgVertPosIfVis(int32_t Pos);
    void SetScrollBoxImgHorzPosIfVis(int32_t Pos);
    void IncScrollBoxImgVertPosIfVis(int32_t Pos);
    void IncScrollBoxImgHorzPosIfVis(int32_t Pos);
    int32_t GetScrollBoxImgHorzInc() const;
    int32_t GetScrollBoxImgVertInc() const;
    bool HorzBarShown() const;
    bool VertBarShown() const;
    // The canvas over the image area's frame.
    TCanvas *GetImgWndCanvas() { return PntBoxImg->Canvas(); }
    TPoint PntBoxImgClientToScreen(const TPoint &P);
    // The image area's menu (the popup-menu module's).
    QMenu *GetPntBoxImgPopupMenu() const;

    // Lays the controls out for the current size at once (also while hidden).
    void DoLayout();
    // Sets the client size as the program does (no drag is seen in it).
    void SetClientSize(int32_t W, int32_t H);
    void SetClientWidth(int32_t W) { SetClientSize(W, height()); }
    void SetClientHeight(int32_t H) { SetClientSize(width(), H); }

    // ---- handlers that the window logic and tests reach ----
    // The marker editor: shows it over the image for the tool's text.
    void EditMarkerText(PImgBuffer Buff, int32_t Index, int32_t Tool, const QRect &Place);
    void StoreMarkerText();
    void HideMarkerText();
    bool MarkerEditing() const { return FMarkerUID != 0; }
    // A tool bar's button is shown and hidden through its action.
    static void SetToolVisible(QToolButton *Button, bool Visible);
    static bool ToolVisible(const QToolButton *Button);
    // The tool-type button of a type (null for a type without one), and all
    // of them by type.
    QToolButton *ToolTypeButton(int32_t Type) const;
    const std::array<QToolButton *, ToolTypeCount> &ToolTypeButtons() const { return FTypeBtns; }
    // Shows the tool buttons the window logic decides on for the image.
    void SetVisToolBtn();
    // Program broadcast 1124.
    void WMProgBroadcast(intptr_t WParam, intptr_t LParam);
    // The brightness and contrast bars (also for setting them without sending).
    bool FBarsLocked = false;
    // A press on the buffer strip at Y (strip coordinates).
    void BufferStripPress(int32_t Y);
    void BufferStripPositionChanged();
    // Tile size and the first tile's top for the strip's position.
    QSize StripTileSize() const;
    int32_t StripFirstTop() const;

protected:
    void resizeEvent(QResizeEvent *E) override;
    void moveEvent(QMoveEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    void closeEvent(QCloseEvent *E) override;
    void changeEvent(QEvent *E) override;
    bool eventFilter(QObject *O, QEvent *E) override;
    bool event(QEvent *E) override;
    void wheelEvent(QWheelEvent *E) override;

private:
    void PlaceScrollParts();
    void BarChanged(int32_t Command, QScrollBar *Bar);
    void SendBar(int32_t Command, QScrollBar *Bar);
    void WMSizeEnter();
    void WMSize();
    void WMSizeExit();
    bool IndexValid() const;
    // The image area's mouse and the form's keys, handed to the window logic.
    bool PntBoxMouse(QMouseEvent *E);
    void FormKeyDown(QKeyEvent *E);
    void FormKeyUp(QKeyEvent *E);

    int32_t FTag = 0;
    std::optional<QPoint> FWantedFrame;
    int32_t FPntW = 0, FPntH = 0;
    bool FProgSize = false;
    QTimer FDragEnd;
    QTimer FBarTimer;
    int32_t FPendingCommand = 0;
    QPointer<QScrollBar> FPendingBar;
    QElapsedTimer FClock;
    std::array<QToolButton *, ToolTypeCount> FTypeBtns{};
    // The tool whose text the marker editor holds: buffer, image, unique id.
    PImgBuffer FMarkerBuff = nullptr;
    int32_t FMarkerImg = -1;
    uint32_t FMarkerUID = 0;
};

// The glyph, in the window glyph list, of a tool button's Tag: tool types,
// 14 centring, 15 magnifier; -1 for a code without a button.
int32_t ImgWndToolGlyph(int32_t Tag);
