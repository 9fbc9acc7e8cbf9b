#pragma once
// The panorama window: grid, order and overlap, Place, Align and Stitch, the
// view of the tiles with their numbers and the merge chain, the active
// tile's position, and the popup menus of the engine's switches.
#include "panorama/Panorm_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QStatusBar;
class QToolButton;
class TPanoramForm;

// The view's surface: as large as the panorama at the zoom, inside the
// scroll box; it paints and passes the mouse to the window.
class TPanormPaintBox : public QWidget {
public:
    explicit TPanormPaintBox(TPanoramForm *Form);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    TPanoramForm *FForm;
};

inline constexpr char PanormGUID[] = "{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}";

class TPanoramForm : public QWidget, public IPanormWindow {
    Q_OBJECT
public:
    explicit TPanoramForm(QWidget *Parent = nullptr);
    ~TPanoramForm() override;

    QToolButton *btnZoomOut = nullptr, *btnZoomIn = nullptr, *btnMount = nullptr, *btnBuildPnrmImage = nullptr,
                *btnIndSHIFT = nullptr, *btnIndGON = nullptr;
    QSpinBox *btnNxImg = nullptr, *btnNyImg = nullptr, *sbPercentUpDn = nullptr, *btnActImgDx = nullptr,
             *btnActImgDy = nullptr;
    QComboBox *cbxPlaceOrder = nullptr;
    QLineEdit *edPercentPnrm = nullptr;
    QPushButton *btnPlacePnrm = nullptr;
    QStatusBar *stbPanoram = nullptr;
    QLabel *stIndActImg = nullptr, *stActImgDx = nullptr, *stActImgDy = nullptr, *stBounds = nullptr;
    QScrollArea *scrbxAlphaPanorm = nullptr;
    TPanormPaintBox *pbxAlphaPanorm = nullptr;
    // Never shown in this edition: steps of the active tile's corrections,
    // both ends, the high end and the low end.
    QScrollBar *scbrSaturation = nullptr, *ScrollBar2 = nullptr, *ScrollBar3 = nullptr;
    QWidget *Panel1 = nullptr;
    QMenu *ppmPnrmItemPopup = nullptr, *ppmAlign = nullptr, *ppmGrayLevel = nullptr, *mniSchemes = nullptr;
    // Tile popup.
    QAction *mniResetPlacement = nullptr, *mniFixAlign = nullptr, *mniResetEqualization = nullptr,
            *mniDoEqualization = nullptr, *mniGrayRows = nullptr, *mniGrayColumns = nullptr, *mniGrayCalc = nullptr,
            *mniGrayDebug = nullptr, *mniMakeGrayLeveling = nullptr, *mniAutoMode = nullptr, *mniAcceptScan = nullptr,
            *mniTransparent = nullptr, *mniCropping = nullptr, *mniStitchAfterAlign = nullptr,
            *mniResetOnPlace = nullptr, *mniBringToFront = nullptr, *mniSendToBack = nullptr,
            *mniShowNumbers = nullptr;
    QMenu *mniPlaceOrder = nullptr;
    // Align menu.
    QAction *mniAutoAlign = nullptr, *mniDistCorr = nullptr, *mniUseOldAling = nullptr, *mniBadSuperposition = nullptr,
            *mniSmallTexture = nullptr, *mniMediumTexture = nullptr, *mniLargeTexture = nullptr,
            *mniMeanFilter = nullptr, *mniZeroMeans = nullptr, *mniNormalize = nullptr, *mniAutoGrayLeveling = nullptr,
            *mniAutoEqualize = nullptr, *mniBrightnessLeveling = nullptr, *mniMedianMinMax = nullptr,
            *mniPlaneShading = nullptr, *mniChronometer = nullptr, *mniShowAlignChain = nullptr,
            *mniShowContrast = nullptr;

    int32_t FDragItem = -1;
    int32_t FLastHorzScrollPos = 0, FLastVertScrollPos = 0;
    int32_t FImgForUpdate = -1;

    // IPanormWindow
    bool IsShown() const override;
    void Redraw(int32_t Tile) override;
    void UpdateStatus(bool WithGrid) override;
    void UpdateCaption() override;
    void UpdateScrollRange() override;
    void ShowWindow(bool Show, bool Refresh) override;
    void SetGrayLevelingEnabled(bool Enabled) override;

    void Place(bool DoReset);
    void ApplyOverlapText();
    void Align();
    void Stitch();
    void Zoom(bool In);
    void UpdateExpertItems();
    void UpdateScanTypeButtons();
    void BringToFront();
    void SendToBack();
    // Mouse on the view, in paint-box pixels and screen pixels.
    void ViewPress(QPoint At, QPoint Screen, Qt::KeyboardModifiers Keys);
    void ViewMove(QPoint At, QPoint Screen, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Keys);
    void ViewRelease();
    // Draws what was asked for since the last time into PnrmBitmap; false
    // when nothing was asked or it cannot be drawn now. Runs after Redraw.
    bool RenderView();
    // Puts the drawing onto the view; nothing is drawn anew here.
    void PaintView(QPainter &P, const QRect &Area);

    void PopupOpening();
    void AlignMenuOpening();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void BuildMenus();
    void ScrolledBy();
    void KeyDown(int Key, Qt::KeyboardModifiers Keys);
    void ActStep(QSpinBox *Box, int32_t Value, bool Horizontal);
    void CorrStep(QScrollBar *Bar, bool Low, bool High);
    bool FMouseDown = false, FDragStarted = false;
    bool FRenderPending = false, FRenderQueued = false;
    // The view window PnrmBitmap shows, in paint-box pixels.
    TRect FDrawnWindow{0, 0, -1, -1};
    QPoint FMouseLast;
};

extern QPointer<TPanoramForm> PanoramForm;
void PanormShowForm(bool Show, bool Refresh);
TPanoramForm *PanormCreateWindow();
// The window's creator in the window registry; the window ends with Done.
void PanormFormInit();
void PanormFormDone();
