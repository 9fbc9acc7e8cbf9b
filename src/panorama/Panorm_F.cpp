/*
 * Shows the panorama window: a tool bar, a scrolled paint box and a status strip over the global
 * panorama tables and settings, which hold the working state, while the widgets are refreshed from
 * them. Commands change those tables through the Panorm functions and then ask for a rebuild or
 * redraw. Redraw gathers the requests, one queued RenderView draws the visible window into
 * PnrmBitmap, and the paint box copies that bitmap to the screen. Mouse events go from the paint
 * box to ViewPress, ViewMove and ViewRelease, which share the drag fields. PanormShowForm and
 * PanormCreateWindow create the form on demand, and its constructor enters it as PanormWindow.
 */
#include "panorama/Panorm_F.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "panorama/Panorm2_H.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormChain_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormLevel_L.h"
#include "panorama/PanormMatch_L.h"
#include "panorama/PanormStitch_L.h"
#include "panorama/PanormTiles_L.h"
#include "platform/Messages.h"
#include "print/TxtBuff_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtGui/QActionGroup>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <exception>

// The one panorama form. A QPointer turns null by itself when the form is deleted, so the entry
// points can test it before use and create a new form when it is empty.
QPointer<TPanoramForm> PanoramForm;

namespace {

QString PfTr(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text));
}

// The action belongs to Menu, which is also the context of the connection, so the handler goes
// away with the menu. Qt emits triggered when an item is chosen or triggered by code, not on
// setChecked, so the opening handlers can refresh check marks without running commands. A
// checkable item has already changed its mark when Click runs.
QAction *Item(QMenu *Menu, const char *Caption, bool Checkable, bool Shown, const std::function<void()> &Click)
{
    QAction *A = Menu->addAction(QString::fromLatin1(Caption));
    A->setCheckable(Checkable);
    A->setVisible(Shown);
    QObject::connect(A, &QAction::triggered, Menu, [Click] { Click(); });
    return A;
}

// An up-down whose value the program sets without its handler running.
void SetQuietly(QSpinBox *Box, int32_t Value)
{
    const QSignalBlocker B(Box);
    Box->setValue(Value);
}

// A command's exception reaches the user through the exception dialog,
// never past the event handler.
void Guarded(const std::function<void()> &Run)
{
    // Run is called before Guarded returns, so a lambda may capture the caller's local variables
    // by reference. Code after a Guarded call is reached after a failed command too.
    try {
        Run();
    } catch (...) {
        TExceptionDialog::ExceptionHandler(nullptr, std::current_exception());
    }
}

} // namespace

// ---- the paint box ---------------------------------------------------------------------

TPanormPaintBox::TPanormPaintBox(TPanoramForm *Form) : QWidget(nullptr), FForm(Form)
{
    // Without tracking, move events would come only while a button is held, and ViewMove could not
    // keep the tool tip on the tile under the mouse.
    setMouseTracking(true);
    // Qt then erases nothing before a paint event, which avoids flicker but leaves the background
    // to PaintView.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanormPaintBox::paintEvent(QPaintEvent *Event)
{
    // RenderView stops while an align runs as well, so the bitmap is neither redrawn nor shown
    // until the align has ended.
    if (PnrmBitmap.isNull() || !FForm->scrbxAlphaPanorm->isVisible() || PnrmAligning != 0)
        return;
    QPainter P(this);
    FForm->PaintView(P, Event->rect());
}

void TPanormPaintBox::mousePressEvent(QMouseEvent *Event)
{
    // Other buttons must not get through: ViewPress would swap, pair or activate tiles on the
    // right click that opens the popup menu.
    if (Event->button() == Qt::LeftButton)
        FForm->ViewPress(Event->position().toPoint(), Event->globalPosition().toPoint(), Event->modifiers());
}

void TPanormPaintBox::mouseMoveEvent(QMouseEvent *Event)
{
    // Both positions are needed. The widget position finds the tile, while drags are measured on
    // the screen, because scrolling moves the paint box under the mouse and would falsify
    // differences taken in its own coordinates.
    FForm->ViewMove(Event->position().toPoint(), Event->globalPosition().toPoint(), Event->buttons(),
                    Event->modifiers());
}

void TPanormPaintBox::mouseReleaseEvent(QMouseEvent *)
{
    FForm->ViewRelease();
}

void TPanormPaintBox::contextMenuEvent(QContextMenuEvent *Event)
{
    FForm->PopupOpening();
    FForm->ppmPnrmItemPopup->popup(Event->globalPos());
}

// ---- the form ------------------------------------------------------------------------------

TPanoramForm::TPanoramForm(QWidget *Parent) : QWidget(Parent)
{
    // The order of the constructor matters: the widgets come first, then the menus that the Align
    // button needs, then the connections and the event filters, and only near the end does
    // PanormWindow point here, so that panorama code does not call into a half-built form.
    setObjectName(QStringLiteral("PanoramForm"));
    setWindowTitle(QStringLiteral("Panorama"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    setProperty("HelpContext", 10700);
    setMinimumSize(820, 479);

    auto *Bar = new QWidget(this);
    Bar->setObjectName(QStringLiteral("panMount"));
    auto *BarL = new QHBoxLayout(Bar);
    BarL->setContentsMargins(4, 2, 4, 2);
    // Each helper call appends its control to the bar, so the order of the calls is the order on
    // the screen.
    const auto Tool = [&](const char *Name, const char *Caption, const char *Hint) {
        auto *B = new QToolButton(Bar);
        B->setObjectName(QLatin1String(Name));
        B->setText(QString::fromLatin1(Caption));
        B->setToolTip(PfTr(Hint));
        BarL->addWidget(B);
        return B;
    };
    const auto UpDown = [&](const char *Name, int32_t Lo, int32_t Hi, const char *Hint) {
        auto *S = new QSpinBox(Bar);
        S->setObjectName(QLatin1String(Name));
        S->setRange(Lo, Hi);
        S->setToolTip(PfTr(Hint));
        BarL->addWidget(S);
        return S;
    };
    btnZoomOut = Tool("btnZoomOut", "-", "<$Zoom Out$>");
    btnZoomIn = Tool("btnZoomIn", "+", "<$Zoom In$>");
    btnNxImg = UpDown("btnNxImg", 1, PnrmMaxTiles, "<$Number of images in Horizontal direction$>");
    BarL->addWidget(new QLabel(QStringLiteral("x"), Bar));
    btnNyImg = UpDown("btnNyImg", 1, PnrmMaxTiles, "<$Number of images in Vertical direction$>");
    cbxPlaceOrder = new QComboBox(Bar);
    cbxPlaceOrder->setObjectName(QStringLiteral("cbxPlaceOrder"));
    cbxPlaceOrder->addItems({QStringLiteral("HorzLine"), QStringLiteral("VertLine"), QStringLiteral("HorzSnake"),
                             QStringLiteral("VertSnake")});
    cbxPlaceOrder->setToolTip(PfTr("<$Place order$>"));
    BarL->addWidget(cbxPlaceOrder);
    edPercentPnrm = new QLineEdit(QStringLiteral("10"), Bar);
    edPercentPnrm->setObjectName(QStringLiteral("edPercentPnrm"));
    edPercentPnrm->setToolTip(PfTr("<$Overlapping, %$>"));
    edPercentPnrm->setMaximumWidth(48);
    BarL->addWidget(edPercentPnrm);
    // Works as the arrows of edPercentPnrm and has the same limits as ApplyOverlapText,
    // PanormMinOverlap to 30, so a step can't give a value that the text field would refuse.
    sbPercentUpDn = UpDown("sbPercentUpDn", PanormMinOverlap, 30, "<$Overlapping, %$>");
    sbPercentUpDn->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    sbPercentUpDn->setMaximumWidth(20);
    btnMount = Tool("btnMount", "Align", "<$Build Panorama$>");
    // Splits the button: a click on its face aligns, the arrow beside it opens ppmAlign.
    btnMount->setPopupMode(QToolButton::MenuButtonPopup);
    btnBuildPnrmImage = Tool("btnBuildPnrmImage", "Stitch", "<$Stitch images into Panorama and store it in Buffer$>");
    btnPlacePnrm = new QPushButton(QStringLiteral("Place"), Bar);
    btnPlacePnrm->setObjectName(QStringLiteral("btnPlacePnrm"));
    btnPlacePnrm->setToolTip(PfTr("<$Place images from Buffer$>"));
    BarL->addWidget(btnPlacePnrm);
    btnIndSHIFT = Tool("btnIndSHIFT", "SHIFT", "<$Scan Panorama with ImageShift System$>");
    btnIndGON = Tool("btnIndGON", "GON", "<$Scan Panorama with Goniometer$>");
    for (QToolButton *B : {btnIndSHIFT, btnIndGON}) {
        QFont Bold = B->font();
        Bold.setBold(true);
        B->setFont(Bold);
    }
    // The Tag is the value that a click on the button gives to ScanType.
    btnIndSHIFT->setProperty("Tag", 0);
    btnIndGON->setProperty("Tag", 1);
    btnIndSHIFT->hide();
    BarL->addStretch(1);

    scrbxAlphaPanorm = new QScrollArea(this);
    scrbxAlphaPanorm->setObjectName(QStringLiteral("scrbxAlphaPanorm"));
    pbxAlphaPanorm = new TPanormPaintBox(this);
    pbxAlphaPanorm->setObjectName(QStringLiteral("pbxAlphaPanorm"));
    pbxAlphaPanorm->resize(10, 10);
    // The scroll area now owns the paint box. It does not resize its widget by itself, so the
    // scroll ranges follow from the size that UpdateScrollRange gives the paint box.
    scrbxAlphaPanorm->setWidget(pbxAlphaPanorm);
    scrbxAlphaPanorm->setBackgroundRole(QPalette::Base);
    const auto CorrBar = [](QWidget *Parent, const char *Name) {
        auto *B = new QScrollBar(Qt::Vertical, Parent);
        B->setObjectName(QLatin1String(Name));
        // The bar rests in the middle, at 100, and CorrStep returns it there after each use. Its
        // distance from 100 is the correction, so one use changes a tile by at most 50 either way.
        B->setRange(50, 150);
        B->setValue(100);
        return B;
    };
    scbrSaturation = CorrBar(this, "scbrSaturation");
    scbrSaturation->hide();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ScrollBar2 = CorrBar(Panel1, "ScrollBar2");
    ScrollBar3 = CorrBar(Panel1, "ScrollBar3");
    Panel1->hide();

    stbPanoram = new QStatusBar(this);
    stbPanoram->setObjectName(QStringLiteral("stbPanoram"));
    stbPanoram->setSizeGripEnabled(false);
    auto *Act = new QWidget(stbPanoram);
    auto *ActL = new QHBoxLayout(Act);
    ActL->setContentsMargins(0, 0, 10, 0);
    const auto Text = [&](const char *Name, const char *Hint) {
        auto *L = new QLabel(Act);
        L->setObjectName(QLatin1String(Name));
        L->setToolTip(PfTr(Hint));
        L->setMinimumWidth(70);
        ActL->addWidget(L);
        return L;
    };
    const auto Step = [&](const char *Name, const char *Hint) {
        auto *S = new QSpinBox(Act);
        S->setObjectName(QLatin1String(Name));
        // The box rests at 0, so one click on an arrow gives +1 or -1. ActStep turns that into a
        // move of the active tile and puts the 0 back.
        S->setRange(-1, 1);
        S->setValue(0);
        S->setToolTip(PfTr(Hint));
        S->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        S->setMaximumWidth(20);
        ActL->addWidget(S);
        return S;
    };
    stIndActImg = Text("stIndActImg", "<$Index of active image$>");
    stActImgDx = Text("stActImgDx", "<$X coordinate of upper left corner of active image$>");
    btnActImgDx = Step("btnActImgDx", "<$X coordinate of upper left corner of active image$>");
    stActImgDy = Text("stActImgDy", "<$Y coordinate of upper left corner of active image$>");
    btnActImgDy = Step("btnActImgDy", "<$Y coordinate of upper left corner of active image$>");
    stbPanoram->addWidget(Act);
    stBounds = new QLabel(QStringLiteral("Bounds"), stbPanoram);
    stBounds->setObjectName(QStringLiteral("stBounds"));
    stbPanoram->addWidget(stBounds, 1);

    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(0);
    L->addWidget(Bar);
    auto *ViewL = new QHBoxLayout;
    ViewL->setSpacing(0);
    ViewL->addWidget(scrbxAlphaPanorm, 1);
    ViewL->addWidget(scbrSaturation);
    ViewL->addWidget(Panel1);
    L->addLayout(ViewL, 1);
    L->addWidget(stbPanoram);

    BuildMenus();
    // Possible only after BuildMenus, which creates ppmAlign.
    btnMount->setMenu(ppmAlign);

    connect(btnZoomIn, &QToolButton::clicked, this, [this] { Zoom(true); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { Zoom(false); });
    // The index in the list is the place order itself: 0 HorzLine, 1 VertLine, 2 HorzSnake, 3
    // VertSnake, the numbers that PanormTraversal takes as Path. The items must keep this order.
    connect(cbxPlaceOrder, &QComboBox::activated, this, [](int Index) { PnrmPlaceOrder = Index; });
    connect(edPercentPnrm, &QLineEdit::returnPressed, this, [this] {
        ApplyOverlapText();
        SetQuietly(sbPercentUpDn, Overlapping);
    });
    // Leaving the field applies the text as Return does, so a typed number does not stay unused
    // when the user goes straight to a button.
    connect(edPercentPnrm, &QLineEdit::editingFinished, this, [this] {
        ApplyOverlapText();
        SetQuietly(sbPercentUpDn, Overlapping);
    });
    // A green field marks a number that is typed but not yet applied. textEdited comes from the
    // user's typing only, so texts set by the program leave the colour alone; ApplyOverlapText
    // restores it.
    connect(edPercentPnrm, &QLineEdit::textEdited, this, [this] {
        QPalette Pal = edPercentPnrm->palette();
        Pal.setColor(QPalette::Base, QColor(192, 220, 192));
        edPercentPnrm->setPalette(Pal);
    });
    // A step of the arrows goes through the text field, so both ways of entry end in
    // ApplyOverlapText. Where the program changes the number, SetQuietly keeps this handler from
    // running.
    connect(sbPercentUpDn, &QSpinBox::valueChanged, this, [this](int V) {
        edPercentPnrm->setText(QString::number(V));
        ApplyOverlapText();
    });
    connect(btnMount, &QToolButton::clicked, this, [this] { Align(); });
    connect(btnBuildPnrmImage, &QToolButton::clicked, this, [this] { Stitch(); });
    connect(btnPlacePnrm, &QPushButton::clicked, this, [this] { Place(PnrmResetOnPlace); });
    for (QToolButton *B : {btnIndSHIFT, btnIndGON})
        connect(B, &QToolButton::clicked, this, [this, B] {
            // Choosing SHIFT, Tag 0, also sets the HorzSnake order and 10 % overlap, whatever was
            // chosen before. GON leaves both settings as they are. The status update then brings
            // the controls in line with the variables.
            ScanType = B->property("Tag").toInt();
            if (ScanType == 0) {
                PnrmPlaceOrder = 2;
                Overlapping = 10;
            }
            UpdateScanTypeButtons();
            PanormUpdateStatus(false);
        });
    connect(btnActImgDx, &QSpinBox::valueChanged, this, [this](int V) { ActStep(btnActImgDx, V, true); });
    connect(btnActImgDy, &QSpinBox::valueChanged, this, [this](int V) { ActStep(btnActImgDy, V, false); });
    // Low and High tell which ends of the tile's range a bar corrects: scbrSaturation both,
    // ScrollBar2 the high end, ScrollBar3 the low end.
    const auto CorrSteps = [this](QScrollBar *Bar, bool Low, bool High) {
        connect(Bar, &QScrollBar::actionTriggered, this, [this, Bar, Low, High](int Action) {
            switch (Action) {
            case QAbstractSlider::SliderSingleStepAdd:
            case QAbstractSlider::SliderSingleStepSub:
            case QAbstractSlider::SliderPageStepAdd:
            case QAbstractSlider::SliderPageStepSub:
                CorrStep(Bar, Low, High);
                break;
            default: // a drag counts where the thumb is let go
                break;
            }
        });
        connect(Bar, &QScrollBar::sliderReleased, this, [this, Bar, Low, High] { CorrStep(Bar, Low, High); });
    };
    CorrSteps(scbrSaturation, true, true);
    CorrSteps(ScrollBar2, false, true);
    CorrSteps(ScrollBar3, true, false);
    connect(scrbxAlphaPanorm->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrolledBy(); });
    connect(scrbxAlphaPanorm->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrolledBy(); });

    // Keys reach the form before its controls.
    installEventFilter(this);
    // This covers the children that exist now, at any depth, among them the scroll area's
    // viewport, whose resize eventFilter waits for. A control added after this loop would need its
    // own filter.
    for (QWidget *W : findChildren<QWidget *>())
        W->installEventFilter(this);

    resize(460, 336);
    UpdateExpertItems();
    UpdateScanTypeButtons();
    ImgWndPlaceToolForm(this);
    WndRegisterForm(this, QString::fromLatin1(PanormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);

    // From here on the panorama code reaches the window through this pointer. The hook captures
    // nothing and goes through PanormRedraw; the destructor takes both back.
    PanormWindow = this;
    PnrmShowChainChangedHook = [] { PanormRedraw(-1); };
}

TPanoramForm::~TPanoramForm()
{
    // The pointer is cleared only if it still means this form, so that another window that has
    // taken its place stays registered.
    if (PanormWindow == this)
        PanormWindow = nullptr;
    PnrmShowChainChangedHook = nullptr;
    // Empties the placement: the draw order entries in use become -1 and the count 0. The minimum
    // keeps the fill within PnrmMaxTiles entries even for a larger count.
    if (PnrmTileCount > 0) {
        std::fill(PnrmDrawOrder.begin(), PnrmDrawOrder.begin() + std::min(PnrmTileCount, PnrmMaxTiles), -1);
        PnrmTileCount = 0;
    }
    PnrmBitmap = QImage();
}

// Builds the popup menu of the view and the menu of the Align button. Most handlers write a global
// setting at once; the check marks only mirror these settings and are refreshed by PopupOpening
// and AlignMenuOpening each time a menu opens, which is why a handler may simply flip its
// variable.
void TPanoramForm::BuildMenus()
{
    ppmPnrmItemPopup = new QMenu(this);
    ppmPnrmItemPopup->setObjectName(QStringLiteral("ppmPnrmItemPopup"));
    QMenu *M = ppmPnrmItemPopup;
    mniPlaceOrder = M->addMenu(QStringLiteral("Place Order"));
    mniPlaceOrder->menuAction()->setVisible(false);
    const char *Orders[] = {"HorzLine", "VertLine", "HorzSnake", "VertSnake"};
    for (int32_t K = 0; K < 4; ++K) {
        // K is captured by value, as each item needs its own number after the loop has moved on.
        // The same number goes into the item's data, where PopupOpening compares it with
        // PnrmPlaceOrder.
        QAction *A = Item(mniPlaceOrder, Orders[K], true, true, [K] { PnrmPlaceOrder = K; });
        A->setData(K);
    }
    mniResetPlacement = Item(M, "Reset Placement", false, true, [] { PanormResetPlacement(); });
    mniFixAlign = Item(M, "Correct Active Image Alignment", false, true, [] { PanormFixActiveAlign(); });
    mniResetEqualization = Item(M, "Reset Equalization", false, false, [] {
        // Wait lives to the end of the handler and so spans the rebuild of the view as well.
        const auto Wait = MouseHourGlass();
        PanormResetEqualization();
        PanormRebuildView(true);
    });
    mniDoEqualization = Item(M, "Do Equalization", false, false, [] { Guarded(PanormEqualizeView); });
    ppmGrayLevel = M->addMenu(QStringLiteral("Gray Leveling"));
    ppmGrayLevel->menuAction()->setVisible(false);
    // Leveling, rebuild and repaint event share one Guarded call: when the leveling throws, the
    // other two are skipped and the user sees the exception dialog.
    const auto Level = [](bool Vertical) {
        Guarded([Vertical] {
            PanormGrayLeveling(Vertical);
            PanormRebuildView(false);
            EvtPostBuf(ActImgBuff, EvtBufListItemRepaint, -1);
        });
    };
    mniGrayRows = Item(ppmGrayLevel, "by Rows", false, true, [Level] { Level(false); });
    mniGrayColumns = Item(ppmGrayLevel, "by Columns", false, true, [Level] { Level(true); });
    mniGrayCalc = Item(ppmGrayLevel, "Calculate", false, true, [] { Guarded([] { PanormGrayCoeffs(true); }); });
    mniGrayDebug = Item(ppmGrayLevel, "Show Debug", false, true, [] {
        TxtBuffClear();
        for (const QString &S : PnrmGrayDebugLog)
            TxtBuffAddLine(S);
        TxtBuffShow();
    });
    mniMakeGrayLeveling = Item(M, "Make Gray Leveling", false, true, [] {
        Guarded([] {
            PanormGrayLevelAll();
            PanormRebuildView(false);
            EvtPostBuf(ActImgBuff, EvtBufListItemRepaint, -1);
        });
    });
    mniAutoMode = Item(M, "Automatic Mode", true, false, [this] {
        PnrmAutoMode = mniAutoMode->isChecked();
        // Automatic mode accepts only an overlap from PanormMinOverlap to 30, so a value outside
        // is pulled to the nearer limit, 45 to 30 for example, and shown in both controls.
        if (PnrmAutoMode && (Overlapping < PanormMinOverlap || Overlapping > 30)) {
            Overlapping = std::clamp(Overlapping, PanormMinOverlap, 30);
            edPercentPnrm->setText(QString::number(Overlapping));
            SetQuietly(sbPercentUpDn, Overlapping);
        }
    });
    mniAcceptScan = Item(M, "Accept Scan", true, false, [this] { AcceptOnScan = mniAcceptScan->isChecked(); });
    mniTransparent = Item(M, "Transparent", true, true, [this] {
        UseAlphaMode = mniTransparent->isChecked();
        PanormRebuildView(true);
    });
    mniCropping = Item(M, "Cropping on stitch", true, true, [] { DoCroppingOnStitch = !DoCroppingOnStitch; });
    mniStitchAfterAlign = Item(M, "Stitch after Align", true, true, [] { DoStitchAfterAlign = !DoStitchAfterAlign; });
    mniResetOnPlace = Item(M, "Reset on place", true, false, [this] { PnrmResetOnPlace = mniResetOnPlace->isChecked(); });
    mniBringToFront = Item(M, "Bring to Front", false, true, [this] { BringToFront(); });
    mniSendToBack = Item(M, "Send To Back", false, true, [this] { SendToBack(); });
    mniShowNumbers = Item(M, "Show Image Numbers", true, true, [this] {
        // The flag is an integer with 0 for off and -1 for on, so it is compared with 0 and not
        // with 1. AutoGrayLeveling and PnrmMedianMinMax are switched the same way.
        PnrmShowNumbers = PnrmShowNumbers ? 0 : -1;
        mniShowNumbers->setChecked(PnrmShowNumbers != 0);
        PanormRedraw(-1);
    });
    connect(M, &QMenu::aboutToShow, this, [this] { PopupOpening(); });

    ppmAlign = new QMenu(this);
    ppmAlign->setObjectName(QStringLiteral("ppmAlign"));
    QMenu *A = ppmAlign;
    mniAutoAlign = Item(A, "Auto align after scan", true, false, [] { AutoAlign = !AutoAlign; });
    mniDistCorr = Item(A, "Distortion Correction", true, false, [] { DistCorr = !DistCorr; });
    mniSchemes = A->addMenu(QStringLiteral("Scheme"));
    // An action group is exclusive by default, so checking one scheme unchecks the one before.
    auto *Group = new QActionGroup(mniSchemes);
    for (size_t K = 0; K < PnrmSchemes.size(); ++K) {
        QAction *S = Item(mniSchemes, "", true, true, [K] { PnrmSelectScheme(int32_t(K)); });
        S->setText(PnrmSchemes[K].Name);
        S->setData(int32_t(K));
        // The current scheme is recognised by its address, so PnrmCurScheme has to point into
        // PnrmSchemes itself. A pointer to a copy would match no item.
        S->setChecked(&PnrmSchemes[K] == PnrmCurScheme);
        Group->addAction(S);
    }
    // The check mark of this item is the setting itself, with no variable behind it: Align reads
    // it to choose the mechanism. The handler only shows and hides the options that belong to each
    // choice.
    mniUseOldAling = Item(A, "Use Old Mechanism", true, true, [this] { AlignMenuOpening(); });
    mniBadSuperposition = Item(A, "Bad Superposition", true, false, [] { PnrmBadSuperposition = !PnrmBadSuperposition; });
    const auto Texture = [&](const char *Caption, int32_t Tag) {
        // Tag is the value for PnrmTextureStep, 1, 5 or 10, and also the item's data, by which
        // AlignMenuOpening finds the item to check.
        QAction *T = Item(A, Caption, true, false, [Tag] { PnrmTextureStep = Tag; });
        T->setData(Tag);
        return T;
    };
    mniSmallTexture = Texture("Small Texture", 1);
    mniMediumTexture = Texture("Medium Texture", 5);
    mniLargeTexture = Texture("Large Texture", 10);
    mniMeanFilter = Item(A, "Mean Filter", true, false, [] { PnrmMeanFilter = !PnrmMeanFilter; });
    mniZeroMeans = Item(A, "Zeroing Means", true, false, [] { PnrmZeroMean = !PnrmZeroMean; });
    mniNormalize = Item(A, "Normilize", true, false, [] { PnrmNormalize = !PnrmNormalize; });
    mniAutoGrayLeveling = Item(A, "Auto Gray Leveling", true, true, [] { AutoGrayLeveling = AutoGrayLeveling ? 0 : -1; });
    mniAutoEqualize = Item(A, "Auto Equalize", true, false, [] { PnrmAutoEqualize = !PnrmAutoEqualize; });
    mniBrightnessLeveling =
        Item(A, "Brightness Leveling", true, false, [] { PnrmBrightnessLeveling = !PnrmBrightnessLeveling; });
    mniMedianMinMax = Item(A, "Median Min-Max", true, false, [] { PnrmMedianMinMax = PnrmMedianMinMax ? 0 : -1; });
    mniPlaneShading = Item(A, "Plane Shading Correction", true, false,
                           [this] { PnrmPlaneShading = mniPlaneShading->isChecked(); });
    mniChronometer = Item(A, "Chronometer", true, true, [] { PnrmChronometer = !PnrmChronometer; });
    // The lines are added to what the text buffer already holds, unlike Show Debug, which clears
    // it first, so the two logs can be read one after the other.
    const auto ShowLines = [](const QStringList &Lines) {
        for (const QString &S : Lines)
            TxtBuffAddLine(S);
        TxtBuffShow();
    };
    mniShowAlignChain = Item(A, "Show align chain", false, true, [ShowLines] { ShowLines(PnrmAlignLog); });
    mniShowContrast = Item(A, "Show Neighbour Contrast", false, true, [ShowLines] { ShowLines(PnrmContrastLog); });
    connect(A, &QMenu::aboutToShow, this, [this] { AlignMenuOpening(); });
}

// Brings the check marks and enabled states in line with the settings, which may have changed
// elsewhere since the menu was last open.
void TPanoramForm::PopupOpening()
{
    for (QAction *O : mniPlaceOrder->actions())
        O->setChecked(O->data().toInt() == PnrmPlaceOrder);
    mniAcceptScan->setChecked(AcceptOnScan);
    mniAutoMode->setChecked(PnrmAutoMode);
    mniTransparent->setChecked(UseAlphaMode);
    mniCropping->setChecked(DoCroppingOnStitch);
    mniResetOnPlace->setChecked(PnrmResetOnPlace);
    mniStitchAfterAlign->setChecked(DoStitchAfterAlign);
    mniShowNumbers->setChecked(PnrmShowNumbers != 0);
    mniDoEqualization->setEnabled(PanormHasShifts());
    if (PnrmTileCount > 0) {
        // Leveling by rows or columns needs equalize lines. The image of tile 0 stands for the
        // whole placement: one set of lines that isn't empty enables both items. Without a valid
        // image there both are disabled, and without tiles they keep their last state.
        bool Lines = false;
        const int32_t I = PanormTileImage(0);
        if (ImgIndexValid(ActImgBuff, I))
            for (const auto &E : ActImgBuff->ImgArr[size_t(I)].DataHdrImg.EqualizeLines)
                Lines = Lines || !E.empty();
        mniGrayRows->setEnabled(Lines);
        mniGrayColumns->setEnabled(Lines);
    }
}

void TPanoramForm::AlignMenuOpening()
{
    mniAutoAlign->setChecked(AutoAlign);
    mniChronometer->setChecked(PnrmChronometer);
    mniMeanFilter->setChecked(PnrmMeanFilter);
    mniNormalize->setChecked(PnrmNormalize);
    mniZeroMeans->setChecked(PnrmZeroMean);
    mniBrightnessLeveling->setChecked(PnrmBrightnessLeveling);
    mniBadSuperposition->setChecked(PnrmBadSuperposition);
    mniDistCorr->setChecked(DistCorr);
    for (QAction *T : {mniSmallTexture, mniMediumTexture, mniLargeTexture})
        T->setChecked(T->data().toInt() == PnrmTextureStep);
    mniPlaneShading->setChecked(PnrmPlaneShading);
    mniAutoEqualize->setChecked(PnrmAutoEqualize);
    mniMedianMinMax->setChecked(PnrmMedianMinMax != 0);
    mniAutoGrayLeveling->setChecked(AutoGrayLeveling != 0);
    // The index is checked against the size before the element is addressed, because && stops at
    // the first false part.
    for (QAction *S : mniSchemes->actions())
        S->setChecked(size_t(S->data().toInt()) < PnrmSchemes.size() && &PnrmSchemes[size_t(S->data().toInt())] == PnrmCurScheme);
    // The two mechanisms have separate options: the filter, texture and normalizing items show
    // only with the old one, the Scheme submenu only with the new one.
    const bool Old = mniUseOldAling->isChecked();
    for (QAction *O : {mniBadSuperposition, mniSmallTexture, mniMediumTexture, mniLargeTexture, mniMeanFilter,
                       mniNormalize, mniZeroMeans})
        O->setVisible(Old);
    mniSchemes->menuAction()->setVisible(!Old);
}

// Service items are shown only while ProgServiceView is set. Runs at construction and again on the
// main broadcast with parameter 10.
void TPanoramForm::UpdateExpertItems()
{
    for (QAction *A : {mniUseOldAling, mniChronometer, mniShowAlignChain, mniShowContrast})
        A->setVisible(ProgServiceView);
}

void TPanoramForm::UpdateScanTypeButtons()
{
    const QColor Green(0, 200, 0), Normal = palette().color(QPalette::WindowText);
    const auto Colour = [](QToolButton *B, const QColor &C) {
        QPalette P = B->palette();
        P.setColor(QPalette::ButtonText, C);
        B->setPalette(P);
    };
    // The chosen scan type is written in green and the other in the normal text colour. Any other
    // value of ScanType leaves the colours as they were.
    if (ScanType == 0) {
        Colour(btnIndSHIFT, Green);
        Colour(btnIndGON, Normal);
    } else if (ScanType == 1) {
        Colour(btnIndSHIFT, Normal);
        Colour(btnIndGON, Green);
    }
}

// ---- IPanormWindow ---------------------------------------------------------------------------

bool TPanoramForm::IsShown() const
{
    return isVisible();
}

// Asks for a drawing of one tile, or of all with -1. Requests for tile 3 and again 3 stay tile 3;
// 3 and then 5 give -1, and -1 followed by 3 stays -1. A request made while the form is hidden or
// an align runs is kept, since only a drawing that takes place clears FRenderPending.
void TPanoramForm::Redraw(int32_t Tile)
{
    // Requests gather until the view is drawn: one tile stays one tile,
    // anything more draws them all.
    FImgForUpdate = FRenderPending && FImgForUpdate != Tile ? -1 : Tile;
    FRenderPending = true;
    // One queued call serves all requests made before it runs, however many tiles a command
    // touches.
    if (FRenderQueued)
        return;
    FRenderQueued = true;
    // The queued call runs after the current handler has returned, when the tables are complete.
    // With the form as context, Qt drops the call if the form is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before drawing, so a Redraw made during the drawing can queue a new call.
            FRenderQueued = false;
            Guarded([this] { RenderView(); });
        },
        Qt::QueuedConnection);
}

// Copies the settings into the controls with their signals blocked; otherwise the refresh would
// count as user input and write back. With WithGrid false the grid numbers stay untouched, so
// values the user has set but not yet placed are not lost.
void TPanoramForm::UpdateStatus(bool WithGrid)
{
    SetQuietly(sbPercentUpDn, Overlapping);
    edPercentPnrm->setText(QString::number(Overlapping));
    {
        const QSignalBlocker B(cbxPlaceOrder);
        cbxPlaceOrder->setCurrentIndex(PnrmPlaceOrder);
    }
    if (WithGrid) {
        SetQuietly(btnNxImg, NxPnrm);
        SetQuietly(btnNyImg, NyPnrm);
    }
    const TPanormStatusTexts S = PanormStatusTexts();
    stActImgDx->setText(S.X);
    stActImgDy->setText(S.Y);
    stIndActImg->setText(S.Index);
    stBounds->setText(S.Bounds);
}

void TPanoramForm::UpdateCaption()
{
    setWindowTitle(PanormCaption());
    // At an enlarging zoom one image pixel covers ZoomPnrm screen pixels, so an arrow of the
    // scroll bar moves by a whole image pixel: 4 screen pixels at zoom 4. Otherwise the step is 1.
    const int32_t D = ZoomPnrm > 0 ? ZoomPnrm : 1;
    scrbxAlphaPanorm->horizontalScrollBar()->setSingleStep(D);
    scrbxAlphaPanorm->verticalScrollBar()->setSingleStep(D);
}

void TPanoramForm::UpdateScrollRange()
{
    const TPoint S = PanormScrollSize();
    // The paint box is as large as the whole panorama at the current zoom, and this size gives the
    // scroll bars their ranges. An unchanged size is left alone to avoid a needless resize.
    if (pbxAlphaPanorm->size() != QSize(S.X, S.Y))
        pbxAlphaPanorm->resize(S.X, S.Y);
}

void TPanoramForm::ShowWindow(bool Show, bool Refresh)
{
    PanormShowForm(Show, Refresh);
}

void TPanoramForm::SetGrayLevelingEnabled(bool Enabled)
{
    ppmGrayLevel->setEnabled(Enabled);
}

// ---- commands --------------------------------------------------------------------------------

void TPanoramForm::Place(bool DoReset)
{
    const int32_t Nx = btnNxImg->value(), Ny = btnNyImg->value();
    // When the placement is refused, the grid boxes go back to the grid still in use, so they
    // don't show numbers that were never placed.
    Guarded([&] {
        if (!PanormPlaceFromWindow(Nx, Ny, DoReset)) {
            SetQuietly(btnNxImg, NxPnrm);
            SetQuietly(btnNyImg, NyPnrm);
        }
    });
}

void TPanoramForm::ApplyOverlapText()
{
    // Limits the overlap to PanormMinOverlap..30 and writes the number back, so the field shows
    // what is really used: 45 turns into 30. Setting the form's palette takes away the green of
    // unapplied text.
    Overlapping = std::clamp(PanormLeadingInt(edPercentPnrm->text(), 0), PanormMinOverlap, 30);
    edPercentPnrm->setText(QString::number(Overlapping));
    edPercentPnrm->setPalette(palette());
}

void TPanoramForm::Align()
{
    const auto Wait = MouseHourGlass();
    Guarded([this] {
        // The mark in the Align menu decides which mechanism runs.
        if (mniUseOldAling->isChecked())
            PanormAlignOld();
        else
            PanormAlignByScheme();
    });
    SetGrayLevelingEnabled(true);
}

void TPanoramForm::Stitch()
{
    Guarded([] {
        // The question to the user comes only after the check has passed, and stitching only after
        // the user agrees.
        if (PanormCheck(true, true, false) && PanormStitchConfirmed())
            PanormStitch(DoCroppingOnStitch);
    });
}

// Changes the zoom and keeps the image point in the middle of the view where it is. For example,
// from zoom 2 to 4 with a view 400 wide scrolled to 100: the middle is 300 on the old view, 150 in
// the image and 600 on the new view, so the bar goes to 400.
void TPanoramForm::Zoom(bool In)
{
    // At the end of the zoom range the next zoom is the present one, and nothing needs rebuilding.
    const int32_t New = PanormZoomNext(ZoomPnrm, In);
    if (New == ZoomPnrm)
        return;
    QScrollBar *H = scrbxAlphaPanorm->horizontalScrollBar(), *V = scrbxAlphaPanorm->verticalScrollBar();
    const int32_t W = scrbxAlphaPanorm->width(), Ht = scrbxAlphaPanorm->height();
    int32_t CX = H->value() + W / 2, CY = V->value() + Ht / 2;
    // This must use the old zoom, before ZoomPnrm changes; the way back below uses the new one.
    PanormZoomToImage(ZoomPnrm, CX, CY);
    ZoomPnrm = New;
    PanormRebuildView(true);
    UpdateCaption();
    // The paint box needs its new size before the bars are set, since their maximum follows from
    // it and the positions are clamped to that maximum.
    UpdateScrollRange();
    const int32_t D = ZoomPnrm > 0 ? ZoomPnrm : 1;
    PanormZoomToView(ZoomPnrm, CX, CY);
    // Rounds the position down to a whole image pixel, 403 to 400 at zoom 4, so the view does not
    // start inside an enlarged pixel, and keeps it within the bar's range.
    H->setValue(std::clamp((CX - W / 2) / D * D, 0, H->maximum()));
    V->setValue(std::clamp((CY - Ht / 2) / D * D, 0, V->maximum()));
}

void TPanoramForm::BringToFront()
{
    if (!PanormCheck(true, true, false))
        return;
    PanormBringToFront(PnrmCurTile);
    PanormRebuildView(true);
}

void TPanoramForm::SendToBack()
{
    if (!PanormCheck(true, true, false))
        return;
    PanormSendToBack(PnrmCurTile);
    PanormRebuildView(true);
}

void TPanoramForm::ActStep(QSpinBox *Box, int32_t Value, bool Horizontal)
{
    // The resting value is no step. The change back to 0 below is made quietly and so does not
    // come here a second time.
    if (Value == 0)
        return;
    // The up-down keeps 0, so that both arrows always work.
    SetQuietly(Box, 0);
    if (!PanormCheck(true, true, false))
        return;
    // Only the axis of the box that was clicked moves, by one in the direction of the arrow.
    PanormMoveActiveTile(Horizontal ? Value : 0, Horizontal ? 0 : Value);
    PanormRebuildView(true);
}

void TPanoramForm::CorrStep(QScrollBar *Bar, bool Low, bool High)
{
    // Inside actionTriggered the step sits in the slider position, not yet
    // in the value; setting the value triggers no action, so no re-entry.
    const int32_t D = Bar->sliderPosition() - 100;
    Bar->setValue(100);
    // No active tile changes no tile (-1 would mean every one).
    if (PnrmCurTile >= 0 && PnrmCurTile < PnrmTileCount)
        PanormAddTileCorr(PnrmCurTile, Low ? D : 0, High ? D : 0);
    PanormRebuildView(true);
}

void TPanoramForm::ScrolledBy()
{
    const int32_t H = scrbxAlphaPanorm->horizontalScrollBar()->value(),
                  V = scrbxAlphaPanorm->verticalScrollBar()->value();
    // Both scroll bars call this. Comparing with the last drawn-for position leaves out redraws
    // when neither bar has really moved.
    if (H == FLastHorzScrollPos && V == FLastVertScrollPos)
        return;
    FLastHorzScrollPos = H;
    FLastVertScrollPos = V;
    PanormRedraw(-1);
}

// ---- the view ------------------------------------------------------------------------------------

bool TPanoramForm::RenderView()
{
    // The tables are rewritten while an align runs; its end asks again.
    if (!FRenderPending || PnrmAligning != 0 || PnrmBitmap.isNull() || !isVisible())
        return false;
    const QWidget *Port = scrbxAlphaPanorm->viewport();
    // The window is the visible part of the paint box. Its Right and Bottom belong to it, so its
    // width is Right - Left + 1.
    const TRect Wn = PanormSnapWindow(scrbxAlphaPanorm->horizontalScrollBar()->value(),
                                      scrbxAlphaPanorm->verticalScrollBar()->value(), Port->width(), Port->height());
    // One tile goes over the previous drawing only when that shows the same window.
    const bool Same = Wn == FDrawnWindow && PnrmBitmap.width() == Wn.Right - Wn.Left + 1 &&
                      PnrmBitmap.height() == Wn.Bottom - Wn.Top + 1;
    // After scrolling, zooming or resizing, the bitmap holds another window, and a request for one
    // tile has to become a full drawing.
    const int32_t Tile = Same ? FImgForUpdate : -1;
    // The request is taken off before painting, so one that arrives meanwhile counts as new and is
    // not merged with this one.
    FRenderPending = false;
    FImgForUpdate = -1;
    // A failed check doesn't stop the drawing; it only tells PanormPaintInto not to show the
    // images.
    const bool ShowImages = PanormCheck(false, true, false);
    PanormPaintInto(PnrmBitmap, Wn, UseAlphaMode, Tile, ShowImages, palette().color(QPalette::Base).rgb(), font());
    // Records which window the bitmap now shows. PaintView places the bitmap by it, and the next
    // RenderView compares with it.
    FDrawnWindow = Wn;
    pbxAlphaPanorm->update();
    return true;
}

void TPanoramForm::PaintView(QPainter &P, const QRect &Area)
{
    P.fillRect(Area, palette().color(QPalette::Base));
    // The bitmap may have been replaced since the last drawing. When its size no longer fits the
    // recorded window only the background appears, until RenderView has run again. The offset is
    // needed because the paint box spans the whole panorama and the bitmap only its visible part.
    if (PnrmBitmap.width() == FDrawnWindow.Right - FDrawnWindow.Left + 1 &&
        PnrmBitmap.height() == FDrawnWindow.Bottom - FDrawnWindow.Top + 1)
        P.drawImage(FDrawnWindow.Left, FDrawnWindow.Top, PnrmBitmap);
}

// A press acts by its modifier: Alt swaps the current tile with the one hit, Ctrl makes the hit
// tile the pair tile, and otherwise the hit tile is activated and remembered for a Shift drag.
// Presses are ignored while an align runs.
void TPanoramForm::ViewPress(QPoint At, QPoint Screen, Qt::KeyboardModifiers Keys)
{
    if (PnrmAligning != 0)
        return;
    TRect B;
    PanormGetViewBounds(B);
    int32_t T = -1;
    // Paint box positions start at 0 and tile positions at the corner of the view bounds, so the
    // corner is added: x 10 with Left -50 means -40.
    const bool Hit = PanormTileAt(T, At.x() + B.Left, At.y() + B.Top);
    if (Keys & Qt::AltModifier) {
        if (Hit) {
            // After the swap the image that was current lies in tile T. Selecting the image of T
            // therefore keeps the same image active in its new place.
            PanormSwapTiles(PnrmCurTile, T);
            PanormSelectImage(PanormTileImage(T));
            PanormRedraw(-1);
        }
    } else if (Keys & Qt::ControlModifier) {
        if (Hit) {
            PanormSetPairTile(T);
            PanormRedraw(T);
        }
    } else if (Hit) {
        // The old pair tile must be read before it is cleared, or its number is lost. The drawing
        // is queued and runs after the clearing.
        if (const int32_t Pair = PanormGetPairTile(); Pair >= 0)
            PanormRedraw(Pair); // its label loses the pair's colour
        PanormClearPairTile();
        // Only this branch sets the tile to drag, so a press with Alt or Ctrl can't begin a move.
        FDragItem = T;
        PanormPostActivate(PanormTileImage(T));
    }
    FMouseLast = Screen;
    FMouseDown = true;
    FDragStarted = false;
}

void TPanoramForm::ViewMove(QPoint At, QPoint Screen, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Keys)
{
    // A plain left drag scrolls the view. Nothing happens when the whole panorama already fits.
    if (FMouseDown && Buttons == Qt::LeftButton && Keys == Qt::NoModifier) {
        QScrollBar *H = scrbxAlphaPanorm->horizontalScrollBar(), *V = scrbxAlphaPanorm->verticalScrollBar();
        if (H->maximum() <= 0 && V->maximum() <= 0)
            return;
        const QPoint D = Screen - FMouseLast;
        if (D.isNull())
            return;
        // The content follows the mouse, so the sign is reversed: 10 pixels to the right lower the
        // scroll position by 10.
        H->setValue(std::clamp(H->value() - D.x(), 0, H->maximum()));
        V->setValue(std::clamp(V->value() - D.y(), 0, V->maximum()));
        FMouseLast = Screen;
        PanormRedraw(-1);
        return;
    }
    // A Shift drag moves the tile that was hit by the press. FDragItem is -1 when the press hit
    // none.
    if (FMouseDown && (Keys & Qt::ShiftModifier) && FDragItem != -1) {
        const QPoint D = Screen - FMouseLast;
        // Small jitters must not shift a tile, so the move begins beyond the system's drag
        // distance. FMouseLast stays at the press until then, so no movement is lost: with a
        // distance of 10, positions 4, 8 and 11 give a first move of 11.
        if (!FDragStarted) {
            const int32_t Threshold = QApplication::startDragDistance();
            if (std::abs(D.x()) <= Threshold && std::abs(D.y()) <= Threshold)
                return;
            FDragStarted = true;
        }
        if (!PanormCheck(true, true, false))
            return;
        if (!D.isNull()) {
            // The movement is passed on in screen pixels, as PanormMoveTile divides by the zoom
            // and carries the rest. The tile rectangle is renewed next, before the status and the
            // scroll range are updated.
            PanormMoveTile(FDragItem, D.x(), D.y());
            PanormSetTileRect(FDragItem, true);
            PanormUpdateStatus(false);
            UpdateScrollRange();
            PanormRedraw(-1);
        }
        FMouseLast = Screen;
        return;
    }
    TRect B;
    PanormGetViewBounds(B);
    int32_t T = -1;
    // The tip shows the image number counted from 1. PanormTileAt fills T in the condition, which
    // is evaluated before the number is taken. An empty text means no tip outside the tiles.
    pbxAlphaPanorm->setToolTip(PanormTileAt(T, At.x() + B.Left, At.y() + B.Top)
                                   ? QString::number(PanormTileImage(T) + 1)
                                   : QString());
}

void TPanoramForm::ViewRelease()
{
    FMouseDown = false;
    FDragItem = -1;
}

// ---- events ------------------------------------------------------------------------------------------

bool TPanoramForm::event(QEvent *Event)
{
    // Parameter 10 refreshes the service items; every main broadcast is consumed here, whatever
    // its parameter.
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == 10)
            UpdateExpertItems();
        return true;
    }
    // When the user returns to this window, the status is refreshed, grid included, and the image
    // of the current tile becomes active again. Without such a tile the index is -1 and nothing is
    // posted.
    if (Event->type() == QEvent::WindowActivate) {
        PanormUpdateStatus(true);
        PanormPostActivate(PanormCurTileImage());
    }
    return QWidget::event(Event);
}

bool TPanoramForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The drawn window follows the view's size (the scroll bars come and go).
    if (Event->type() == QEvent::Resize && Watched == scrbxAlphaPanorm->viewport())
        PanormRedraw(-1);
    // The key is handled here but not consumed: the base filter returns false, so the watched
    // control still receives it.
    if (Event->type() == QEvent::KeyPress)
        KeyDown(static_cast<QKeyEvent *>(Event)->key(), static_cast<QKeyEvent *>(Event)->modifiers());
    return QWidget::eventFilter(Watched, Event);
}

void TPanoramForm::KeyDown(int Key, Qt::KeyboardModifiers)
{
    switch (Key) {
    case Qt::Key_PageDown:
        // Going through the action keeps the key and the menu item on one path.
        mniBringToFront->trigger();
        break;
    case Qt::Key_PageUp:
        mniSendToBack->trigger();
        break;
    case Qt::Key_Alt:
        for (QLabel *L : {stIndActImg, stActImgDx, stActImgDy})
            L->update();
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so accepting both lets the user zoom in
    // without Shift.
    case Qt::Key_Equal:
        btnZoomIn->click();
        break;
    case Qt::Key_Minus:
        btnZoomOut->click();
        break;
    default:
        break;
    }
}

void TPanoramForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    PanormUpdateStatus(false);
    // RenderView refuses to draw a hidden form. This request runs from the event loop, after the
    // form has been shown, and draws everything.
    Redraw(-1);
}

void TPanoramForm::closeEvent(QCloseEvent *Event)
{
    // Gives up the placement first, then brings the buffer's active image back to the image
    // window. The local B keeps the same buffer through the calls, and the test covers a missing
    // buffer and one without a valid active image.
    PanormReset();
    if (const PImgBuffer B = ActImgBuff; B && ImgIndexValid(B, ImgBuffGetActive(B))) {
        ImgWndActivate(B, ImgBuffGetActive(B));
        ImgWndShow(B, ImgBuffGetActive(B), true);
        PanormPostActivate(ImgBuffGetActive(B));
    }
    SetGrayLevelingEnabled(false);
    QWidget::closeEvent(Event);
}

void TPanoramForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // Panel1 has no layout, so its two bars are placed by hand, one above the other. A height of
    // 301 gives 150 and 151. The upper bar gets at least 10, so a height of 12 leaves 2 for the
    // lower one, and the lower height never falls below 0.
    const int32_t H = std::max(10, Panel1->height() / 2);
    ScrollBar2->setGeometry(0, 0, Panel1->width(), H);
    ScrollBar3->setGeometry(0, H, Panel1->width(), std::max(0, Panel1->height() - H));
    PanormRedraw(-1);
}

// ---- entry points ------------------------------------------------------------------------------------

void PanormShowForm(bool Show, bool Refresh)
{
    // A result of 0 stops here, before a form is created or shown.
    if (WndCheckConflicts(QString::fromLatin1(PanormGUID), true) == 0)
        return;
    bool Fresh = false;
    if (!PanoramForm) {
        PanoramForm = new TPanoramForm;
        Fresh = true;
    } else {
        // A form that is new or was hidden counts as fresh and has its status and grid numbers
        // refreshed even when the caller doesn't ask for it.
        Fresh = !PanoramForm->isVisible();
    }
    // With Show false the form is only created, when it was missing, and not brought up.
    if (!Show)
        return;
    if (PanoramForm->isMinimized())
        PanoramForm->showNormal();
    SvcBringUpForm(PanoramForm);
    if (Refresh || Fresh)
        PanormUpdateStatus(true);
}

TPanoramForm *PanormCreateWindow()
{
    // The show command goes to the common server first, which may lead to the form being created.
    // If there is still none afterwards it is created directly, so the caller does not get a null
    // pointer.
    EvtSend(CommonServerIdOf(), EvtCmdShowPanorama, EvtBufPrm(ActImgBuff), -1, 1);
    if (!PanoramForm)
        PanoramForm = new TPanoramForm;
    return PanoramForm;
}

void PanormFormInit()
{
    // The GUID is the one under which the constructor registers the form, so the window service
    // can create the same window by its id.
    WndRegisterCreator([]() -> QWidget * { return PanormCreateWindow(); }, QString::fromLatin1(PanormGUID));
}

void PanormFormDone()
{
    PanormForgetUnlevelled();
    // The destructor of the form also withdraws PanormWindow and the chain hook. Deleting is
    // harmless when there is no form, as data() is then null.
    delete PanoramForm.data();
    PanoramForm = nullptr;
}
