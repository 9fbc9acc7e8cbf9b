/*
 * Builds the window that shows an image of a buffer and turns the user's input into calls of the
 * window logic and into posted events. The constructor makes the panels, tool bars and scroll bars
 * and connects them. The handlers work on the pair ptrImgBuff and FTag, which names the buffer and
 * the image shown, and many of them test it with IndexValid first. Mouse events reach the tools
 * through eventFilter and PntBoxMouse, which add the scroll position to get image coordinates.
 * Runs of size changes and slider moves are gathered with two timers, so that costly work is held
 * back until the input pauses. The buffer strip lets the window change to another image, which
 * moves the window's entry from one image record to the other.
 */
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_F_ToolSelect.h"

#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgMagnWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/PageScroller_F.h"
#include "platform/KeyCodes.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

// The shortest time between two brightness or contrast commands; BarChanged holds back what comes
// sooner.
constexpr int32_t BarThrottleMs = 100;
// How long no size change may come before a drag counts as ended. Each size change by the user
// starts this time anew.
constexpr int32_t DragEndMs = 250;
// Height of a strip tile in pixels. Painting, scrolling and hit testing of the strip all reckon
// with it, so they stay in step when it changes.
constexpr int32_t TileHeight = 25;
// The window's own Analyze Particles button's place in the bar of type
// buttons (the kinds bring theirs, TToolKind::TypeButton).
constexpr int32_t ImgWndParticlesPlace = 3;

// A button of the window's tool bars: its glyph, and its text as the hint.
QToolButton *NewToolButton(QToolBar *Bar, const char *Name, const char *Text, int32_t Glyph)
{
    auto *B = new QToolButton(Bar);
    B->setObjectName(QLatin1String(Name));
    // The translated text is not seen on the button, which shows its icon alone, but the next line
    // takes it back as the hint. The object name stays untranslated, so it is the same in any
    // language.
    B->setText(LngTranslate(QString::fromLatin1(Text), QStringLiteral("ImgWnd")));
    B->setToolTip(B->text());
    B->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SvcSetButtonGlyph(B, &ResourceModuleNeeded()->ilOutlineGlyphListWnd24, Glyph);
    B->setFixedSize(32, 32);
    Bar->addWidget(B);
    return B;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Text)
{
    auto *B = new QPushButton(LngTranslate(QString::fromLatin1(Text), QStringLiteral("ImgWnd")), Parent);
    B->setObjectName(QLatin1String(Name));
    return B;
}

QWidget *NewPanel(QWidget *Parent, const char *Name)
{
    auto *P = new QWidget(Parent);
    P->setObjectName(QLatin1String(Name));
    return P;
}

} // namespace

// ---------------------------------------------------------------------------
// Frame boxes

TFrameBox::TFrameBox(QWidget *Parent) : QWidget(Parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Gives the canvas to draw the box's contents on, bound to an image as large as the box. A change
// of size brings a new image filled with the window colour, so what was drawn before is lost and
// must be drawn again. A box of width or height 0 gets an image one pixel wide or high, since a
// QImage of size 0 would be null.
TCanvas *TFrameBox::Canvas()
{
    const QSize S(std::max(width(), 1), std::max(height(), 1));
    if (FFrame.size() != S) {
        QImage N(S, QImage::Format_RGB32);
        N.fill(palette().color(QPalette::Window));
        FFrame = N;
    }
    FCanvas.SetImage(&FFrame);
    return &FCanvas;
}

// The background is filled first because WA_OpaquePaintEvent keeps Qt from erasing it. After the
// box has grown, the stored frame is smaller than the box until Canvas is called again, and the
// rest would show old pixels.
void TFrameBox::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Window));
    if (!FFrame.isNull())
        P.drawImage(0, 0, FFrame);
}

// The frame keeps its old size here; the next call of Canvas replaces it. OnResize runs after the
// base class, when the box already has its new size.
void TFrameBox::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    if (OnResize)
        OnResize();
}

// ---------------------------------------------------------------------------
// Buffer strip

TBufferStrip::TBufferStrip(QWidget *Parent, TImgWnd *Owner) : QWidget(Parent), FOwner(Owner)
{
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    F.setBold(true);
    setFont(F);
}

void TBufferStrip::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Window));
    // The strip shows the current buffer, which is set for the whole program, and not the buffer
    // of the owning window.
    PImgBuffer Buff = ImgCurrentBuffer();
    if (!Buff)
        return;
    const QSize Tile = FOwner->StripTileSize();
    const int32_t Pos = FOwner->scrlbrBuffer->value();
    const int32_t Max = FOwner->scrlbrBuffer->maximum();
    P.setFont(font());
    // Tiles start at StripFirstTop, which may be negative, and end at the lower edge or at the
    // scroll bar's maximum. That maximum must therefore be the index of the last image, not the
    // number of images.
    for (int32_t I = 0, Top = FOwner->StripFirstTop(); Top < height() && I <= Max; ++I, Top += Tile.height()) {
        // The shown image red, an image with its own window silver.
        QColor C = palette().color(QPalette::WindowText);
        if (I == Pos)
            C = QColor(255, 0, 0);
        else if (I < int32_t(Buff->ImgArr.size()) && Buff->ImgArr[size_t(I)].OprHdrImg.ImgForm)
            C = QColor(0xC0, 0xC0, 0xC0);
        const QRect R(0, Top, Tile.width(), Tile.height());
        P.setPen(C);
        // QPainter draws the outline of a rectangle one pixel beyond its width and height. For a
        // tile 32 wide the adjusted rectangle starts at 1 with width 29, so the frame covers
        // pixels 1 to 30 and leaves one pixel free on either side.
        P.drawRect(R.adjusted(1, 1, -2, -2));
        P.drawText(R, Qt::AlignCenter | Qt::TextSingleLine, QString::number(I + 1));
    }
}

// The height alone decides which tile is meant, so a press to the right of a tile counts for it as
// well.
void TBufferStrip::mousePressEvent(QMouseEvent *E) { FOwner->BufferStripPress(int32_t(E->position().y())); }

// ---------------------------------------------------------------------------
// The form

TImgWnd::TImgWnd(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImgWnd"));
    setWindowTitle(QStringLiteral("Image 1"));
    setToolTip(QString());
    FClock.start();
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(13);
    setFont(F);

    auto *Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);
    // Without this the layout would force its own minimum size on the window, and the window could
    // not be made smaller than its panels ask for.
    Main->setSizeConstraint(QLayout::SetNoConstraint);

    // Search panel.
    pgsSearching = NewPanel(this, "pgsSearching");
    pgsSearching->setFixedHeight(35);
    panSearch = NewPanel(pgsSearching, "panSearch");
    auto *SL = new QHBoxLayout(panSearch);
    SL->setContentsMargins(2, 2, 2, 2);
    shpIntensityLevel = new QFrame(panSearch);
    shpIntensityLevel->setObjectName(QStringLiteral("shpIntensityLevel"));
    shpIntensityLevel->setFixedSize(25, 25);
    shpIntensityLevel->setToolTip(LngTranslate(QStringLiteral("Intensity level"), QStringLiteral("ImgWnd")));
    shpIntensityLevel->setAutoFillBackground(true);
    SL->addWidget(shpIntensityLevel);
    btnROI = NewButton(panSearch, "btnROI", "ROI");
    btnOneScan = NewButton(panSearch, "btnOneScan", "1 SCAN");
    btnCenterSearch = NewButton(panSearch, "btnCenterSearch", "Centering");
    btnS1 = NewButton(panSearch, "btnS1", "Search I");
    btnS2 = NewButton(panSearch, "btnS2", "Search II");
    btnS3 = NewButton(panSearch, "btnS3", "Search III");
    for (QPushButton *B : {btnROI, btnOneScan, btnCenterSearch, btnS1, btnS2, btnS3})
        SL->addWidget(B);
    SL->addStretch();
    auto *SO = new QHBoxLayout(pgsSearching);
    SO->setContentsMargins(0, 0, 0, 0);
    SO->addWidget(panSearch);
    // Region of interest, single scan and the search modes drive a camera,
    // which this viewer does not: the panel stays hidden and these buttons
    // are never enabled.
    for (QPushButton *B : {btnROI, btnOneScan, btnS1, btnS2, btnS3})
        B->setEnabled(false);
    pgsSearching->hide();
    Main->addWidget(pgsSearching);

    // Tool bars: a row that may be narrower than its buttons, then Undo and
    // Redo, which stay in sight at any width.
    pnlToolRow = NewPanel(this, "pnlToolRow");
    pnlToolRow->setFixedHeight(35);
    auto *TR = new QHBoxLayout(pnlToolRow);
    TR->setContentsMargins(0, 0, 0, 0);
    TR->setSpacing(0);
    pgsTools = new TPageScroller(pnlToolRow);
    pgsTools->setObjectName(QStringLiteral("pgsTools"));
    pgsTools->setFixedHeight(35);
    // Ignored makes the layout pay no heed to the width the buttons would like, so the row can
    // shrink below it while Undo and Redo keep their place.
    pgsTools->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pnlTools = NewPanel(pgsTools, "pnlTools");
    auto *TL = new QHBoxLayout(pnlTools);
    TL->setContentsMargins(0, 0, 0, 0);
    TL->setSpacing(0);
    tlbrImgPrm = new QToolBar(pnlTools);
    tlbrImgPrm->setObjectName(QStringLiteral("tlbrImgPrm"));
    tlbrImgPrm->setIconSize(QSize(32, 32));
    btnZoomOut = NewToolButton(tlbrImgPrm, "btnZoomOut", "Zoom Out", GlyphWndZoomOut);
    btnZoomIn = NewToolButton(tlbrImgPrm, "btnZoomIn", "Zoom In", GlyphWndZoomIn);
    btnInfo = NewToolButton(tlbrImgPrm, "btnInfo", "Image Information", GlyphWndInfo);
    btnCenter = NewToolButton(tlbrImgPrm, "btnCenter", "Centering", GlyphWndKeepInside);
    tlbrImgPrm->addSeparator();
    btnMagnifier = NewToolButton(tlbrImgPrm, "btnMagnifier", "Magnifier", GlyphWndMagnifier);
    btnMagnifier->setCheckable(true);
    btnCenter->setProperty("Tag", 14);
    btnMagnifier->setProperty("Tag", 15);
    {
        // Type is the tool type and the index into FTypeBtns; -1 marks the tools list button,
        // which is no tool. Place gives the order in the bar.
        struct TTypeBtn {
            const char *Name, *Hint;
            int32_t Type, Place;
        };
        // The window's own buttons; the kinds bring theirs.
        std::vector<TTypeBtn> Types = {{"tbtnSelectVisBtnTools", "Tools List", -1, 2},
                                       {"btnObjDet", "Analyze Particles", ttAnalyzeParticles, ImgWndParticlesPlace}};
        for (const int32_t T : ToolKindsInMenu(&TToolKind::TypeButton)) {
            const TToolMenuRow &Row = ToolKindFind(T)->TypeButton;
            Types.push_back({Row.Item, Row.Caption, T, Row.Place});
        }
        // Equal places keep the order in which they were put in, so a button of the window stands
        // before a kind's button of the same place.
        std::stable_sort(Types.begin(), Types.end(),
                         [](const TTypeBtn &A, const TTypeBtn &B) { return A.Place < B.Place; });
        for (const TTypeBtn &T : Types) {
            QToolButton *B =
                NewToolButton(tlbrImgPrm, T.Name, T.Hint, T.Type < 0 ? GlyphWndToolsList : ImgWndToolGlyph(T.Type));
            if (T.Type < 0) {
                // The tools list button gets no Tag, no checked state and no slot in FTypeBtns,
                // because it opens a list and selects no tool.
                tbtnSelectVisBtnTools = B;
                continue;
            }
            B->setProperty("Tag", T.Type);
            B->setCheckable(true);
            // The index is not tested here: each type that brings a button must lie in 0 ..
            // ToolTypeCount - 1.
            FTypeBtns[size_t(T.Type)] = B;
            // The press acts; the button then shows the image's type, not
            // its own toggle.
            QObject::connect(B, &QToolButton::pressed, this, [this, T] {
                if (IndexValid())
                    ImgWndToolButtonPress(ptrImgBuff, FTag, T.Type);
            });
            // Qt toggles a checkable button before it emits clicked, so synchronising here
            // overrides the toggle. Pressing the button of the selected tool again would otherwise
            // leave it unchecked although the tool is still selected.
            QObject::connect(B, &QToolButton::clicked, this, [this] {
                if (IndexValid())
                    ImgWndSyncToolButtons(ptrImgBuff, FTag);
            });
            if (!ToolKindIs(T.Type, &TToolKind::Pointer))
                SetToolVisible(B, false);
        }
        // A type for which no kind brought a button gives null here, so the named pointers below
        // have to be tested before use.
        const auto Btn = [this](int32_t T) { return FTypeBtns[size_t(T)]; };
        btnCursor = Btn(ttCursor);
        btnObjDet = Btn(ttAnalyzeParticles);
        btnLine = Btn(ttLine);
        btnLineStripe = Btn(ttLineStripe);
        btnRect = Btn(ttRectangle);
        btnPolygone = Btn(ttPolygon);
        btnPolyline = Btn(ttPolyline);
        btnMarker = Btn(ttMarker);
        btnStripe = Btn(ttStripe);
        btnBlob = Btn(ttBlob);
        btnDblCircle = Btn(ttDblCircle);
        btnCircle = Btn(ttCircle);
        btnSector = Btn(ttSector);
        btnAfineGrid = Btn(ttGrid);
        btnEllipse = Btn(ttEllipse);
        btnColorGrid = Btn(ttColorGrid);
        // Without kinds (never so once the program runs) only the window's
        // own buttons stand.
        if (btnCursor)
            btnCursor->setChecked(true);
        SetToolVisible(btnObjDet, false);
    }
    TL->addWidget(tlbrImgPrm);
    // Parts the parameter bar from the tool-mode bar; shown with it.
    tbSep = new QToolBar(pnlTools);
    tbSep->setObjectName(QStringLiteral("tbSep"));
    tbSep->addSeparator();
    tbSep->hide();
    TL->addWidget(tbSep);
    tbToolMode = new QToolBar(pnlTools);
    tbToolMode->setObjectName(QStringLiteral("tbToolMode"));
    tbToolMode->setIconSize(QSize(24, 24));
    tbToolMode->setMovable(false);
    tbToolMode->hide();
    TL->addWidget(tbToolMode);
    // Its parent is pnlToolRow and not pnlTools, which keeps these buttons out of the part that
    // the scroller moves.
    tlbUndoRedo = new QToolBar(pnlToolRow);
    tlbUndoRedo->setObjectName(QStringLiteral("tlbUndoRedo"));
    btnUndo = NewToolButton(tlbUndoRedo, "btnUndo", "Undo", GlyphWndUndo);
    btnRedo = NewToolButton(tlbUndoRedo, "btnRedo", "Redo", GlyphWndRedo);
    btnViewIndexes = NewToolButton(tlbUndoRedo, "btnViewIndexes", "Image Indexes", GlyphWndIndexes);
    SetToolVisible(btnViewIndexes, false);
    // Room to spare goes to the right, never into a bar.
    TL->addStretch(1);
    pnlTools->adjustSize();
    pgsTools->SetControl(pnlTools);
    TR->addWidget(pgsTools, 1);
    TR->addWidget(tlbUndoRedo);
    Main->addWidget(pnlToolRow);
    // Windows opened beside this one leave its tool bars clear.
    setProperty(WndPropKeepClear, pnlToolRow->objectName());

    // The middle row: tool colours, image box, buffer strip, right panel.
    auto *Row = new QHBoxLayout();
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(0);
    pnlLeft = NewPanel(this, "pnlLeft");
    pnlLeft->setFixedWidth(34);
    btnAddToolColor = new QToolButton(pnlLeft);
    btnAddToolColor->setObjectName(QStringLiteral("btnAddToolColor"));
    btnAddToolColor->setToolTip(LngTranslate(QStringLiteral("Add Color to Set"), QStringLiteral("ImgWnd")));
    btnAddToolColor->setGeometry(1, 1, 32, 32);
    SvcSetButtonGlyph(btnAddToolColor, &ResourceModuleNeeded()->ilOutlineGlyphListWnd24, GlyphWndAddToolColor);
    pnlLeft->hide();
    Row->addWidget(pnlLeft);

    pnlImgBox = NewPanel(this, "pnlImgBox");
    auto *IB = new QVBoxLayout(pnlImgBox);
    IB->setContentsMargins(0, 0, 0, 0);
    IB->setSpacing(0);
    PntBoxHorzScale = new TFrameBox(pnlImgBox);
    PntBoxHorzScale->setObjectName(QStringLiteral("PntBoxHorzScale"));
    PntBoxHorzScale->setFixedHeight(30);
    PntBoxHorzScale->hide();
    IB->addWidget(PntBoxHorzScale);
    auto *Mid = new QHBoxLayout();
    Mid->setSpacing(0);
    PntBoxVertScale = new TFrameBox(pnlImgBox);
    PntBoxVertScale->setObjectName(QStringLiteral("PntBoxVertScale"));
    PntBoxVertScale->setFixedWidth(30);
    PntBoxVertScale->hide();
    Mid->addWidget(PntBoxVertScale);
    ImgWndScrollBox = new TFrameBox(pnlImgBox);
    ImgWndScrollBox->setObjectName(QStringLiteral("ImgWndScrollBox"));
    ImgWndScrollBox->setMinimumSize(0, 0);
    // The image box takes whatever room is left and asks for none, so its contents never influence
    // the size of the window.
    ImgWndScrollBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Mid->addWidget(ImgWndScrollBox, 1);
    IB->addLayout(Mid, 1);
    pbMicroscopePrm = new TFrameBox(pnlImgBox);
    pbMicroscopePrm->setObjectName(QStringLiteral("pbMicroscopePrm"));
    pbMicroscopePrm->setFixedHeight(45);
    pbMicroscopePrm->hide();
    IB->addWidget(pbMicroscopePrm);
    Row->addWidget(pnlImgBox, 1);

    // The image area, the two bars and the marker editor are children of the scroll box without a
    // layout. PlaceScrollParts sets the image area and the bars, and EditMarkerText sets the
    // editor.
    PntBoxImg = new TFrameBox(ImgWndScrollBox);
    PntBoxImg->setObjectName(QStringLiteral("PntBoxImg"));
    // Hover cursors name the part under the mouse: moves without a button
    // reach the tools too.
    PntBoxImg->setMouseTracking(true);
    PntBoxImg->installEventFilter(this);
    pnlHorzScroll = NewPanel(ImgWndScrollBox, "pnlHorzScroll");
    HorzScrollBar = new QScrollBar(Qt::Horizontal, pnlHorzScroll);
    HorzScrollBar->setObjectName(QStringLiteral("HorzScrollBar"));
    pnlHorzScroll->setFixedHeight(19);
    pnlHorzScroll->hide();
    VertScrollBar = new QScrollBar(Qt::Vertical, ImgWndScrollBox);
    VertScrollBar->setObjectName(QStringLiteral("VertScrollBar"));
    VertScrollBar->setFixedWidth(17);
    VertScrollBar->hide();
    redMarkerText = new QTextEdit(ImgWndScrollBox);
    redMarkerText->setObjectName(QStringLiteral("redMarkerText"));
    redMarkerText->setGeometry(0, 0, 150, 150);
    redMarkerText->setLineWrapMode(QTextEdit::NoWrap);
    redMarkerText->setAcceptRichText(false);
    redMarkerText->hide();
    redMarkerText->installEventFilter(this);
    // Installed after the image area and both bars exist, because PlaceScrollParts uses them
    // without a test.
    ImgWndScrollBox->OnResize = [this] { PlaceScrollParts(); };
    for (QScrollBar *B : {HorzScrollBar, VertScrollBar}) {
        B->setMinimum(0);
        B->setMaximum(0);
        QObject::connect(B, &QScrollBar::valueChanged, this, [this, B] {
            // The editor stands at a fixed place in the view, so after scrolling it would no
            // longer lie over its marker. Hiding it also stores the text.
            HideMarkerText();
            const bool Shown = B == HorzScrollBar ? !pnlHorzScroll->isHidden() : !B->isHidden();
            if (Shown && ptrImgBuff)
                ImgWndPostRepaint(ptrImgBuff, FTag);
        });
    }

    pnlBuffer = NewPanel(this, "pnlBuffer");
    pnlBuffer->setFixedWidth(50);
    auto *BL = new QHBoxLayout(pnlBuffer);
    BL->setContentsMargins(0, 0, 0, 0);
    BL->setSpacing(0);
    pbBuffer = new TBufferStrip(pnlBuffer, this);
    pbBuffer->setObjectName(QStringLiteral("pbBuffer"));
    BL->addWidget(pbBuffer, 1);
    scrlbrBuffer = new QScrollBar(Qt::Vertical, pnlBuffer);
    scrlbrBuffer->setObjectName(QStringLiteral("scrlbrBuffer"));
    scrlbrBuffer->setFixedWidth(17);
    scrlbrBuffer->setRange(0, 0);
    BL->addWidget(scrlbrBuffer);
    QObject::connect(scrlbrBuffer, &QScrollBar::valueChanged, this, [this] { BufferStripPositionChanged(); });
    pnlBuffer->hide();
    Row->addWidget(pnlBuffer);
    pnlRight = NewPanel(this, "pnlRight");
    pnlRight->setFixedWidth(59);
    pnlRight->hide();
    Row->addWidget(pnlRight);
    Main->addLayout(Row, 1);

    // Floating file panel.
    pnlFile = NewPanel(this, "pnlFile");
    pnlFile->setGeometry(0, 0, 132, 36);
    auto *FL = new QHBoxLayout(pnlFile);
    FL->setContentsMargins(1, 1, 1, 1);
    btnLoad = NewButton(pnlFile, "btnLoad", "Open");
    btnSave = NewButton(pnlFile, "btnSave", "Save");
    btnCopy = NewButton(pnlFile, "btnCopy", "Copy");
    btnPaste = NewButton(pnlFile, "btnPaste", "Paste");
    for (QPushButton *B : {btnLoad, btnSave, btnCopy, btnPaste})
        FL->addWidget(B);
    pnlFile->hide();

    // Brightness and contrast strip, laid out by the window logic.
    pnlBottom = NewPanel(this, "pnlBottom");
    pnlBottom->setFixedHeight(23);
    sbtnMinMax = new QToolButton(pnlBottom);
    sbtnMinMax->setObjectName(QStringLiteral("sbtnMinMax"));
    sbtnMinMax->setToolTip(LngTranslate(QStringLiteral("Display MIN/MAX Range"), QStringLiteral("ImgWnd")));
    sbtnMinMax->setGeometry(0, 0, 23, 23);
    scbBrightness = new QScrollBar(Qt::Horizontal, pnlBottom);
    scbBrightness->setObjectName(QStringLiteral("scbBrightness"));
    scbBrightness->setRange(0, 200);
    scbBrightness->setToolTip(LngTranslate(QStringLiteral("Brightness"), QStringLiteral("ImgWnd")));
    scbContrast = new QScrollBar(Qt::Horizontal, pnlBottom);
    scbContrast->setObjectName(QStringLiteral("scbContrast"));
    scbContrast->setRange(0, 200);
    // Set before valueChanged is connected below, so building the window sends no contrast
    // command.
    scbContrast->setValue(1);
    scbContrast->setToolTip(LngTranslate(QStringLiteral("Contrast"), QStringLiteral("ImgWnd")));
    sbtnFull = new QToolButton(pnlBottom);
    sbtnFull->setObjectName(QStringLiteral("sbtnFull"));
    sbtnFull->setToolTip(LngTranslate(QStringLiteral("Display Full Range"), QStringLiteral("ImgWnd")));
    sbtnFull->setGeometry(0, 0, 23, 23);
    for (QScrollBar *B : {scbBrightness, scbContrast}) {
        B->setGeometry(0, 2, 60, 19);
        B->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    QObject::connect(scbBrightness, &QScrollBar::valueChanged, this,
                     [this] { BarChanged(EvtCmdBrightness, scbBrightness); });
    QObject::connect(scbContrast, &QScrollBar::valueChanged, this,
                     [this] { BarChanged(EvtCmdContrast, scbContrast); });
    QObject::connect(sbtnMinMax, &QToolButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtPost(CommonServerIdOf(), EvtCmdAutoRange, EvtBufPrm(ptrImgBuff), FTag);
    });
    QObject::connect(sbtnFull, &QToolButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtPost(CommonServerIdOf(), EvtCmdBitDepthRange, EvtBufPrm(ptrImgBuff), FTag);
    });
    pnlBottom->hide();
    Main->addWidget(pnlBottom);

    // Status bar with the units button on its first panel.
    stbrImgXY = new QStatusBar(this);
    stbrImgXY->setObjectName(QStringLiteral("stbrImgXY"));
    stbrImgXY->setSizeGripEnabled(false);
    stbrImgXY->setFixedHeight(23);
    QFont SF(QStringLiteral("Segoe UI"));
    SF.setPixelSize(15);
    stbrImgXY->setFont(SF);
    StatusPanel0 = new QLabel(stbrImgXY);
    StatusPanel0->setFixedWidth(70);
    StatusPanel1 = new QLabel(stbrImgXY);
    StatusPanel1->setMinimumWidth(50);
    stbrImgXY->addWidget(StatusPanel0);
    stbrImgXY->addWidget(StatusPanel1, 1);
    // The panel is a child of the first status label and has its full size, 70 by 23, so the units
    // button takes the place of that panel's text.
    panUnits = NewPanel(StatusPanel0, "panUnits");
    panUnits->setGeometry(0, 0, 70, 23);
    btnUnits = new QToolButton(panUnits);
    btnUnits->setObjectName(QStringLiteral("btnUnits"));
    btnUnits->setText(LngTranslate(QStringLiteral("pixels"), QStringLiteral("ImgWnd")));
    btnUnits->setToolTip(LngTranslate(QStringLiteral("Metric Unit"), QStringLiteral("ImgWnd")));
    btnUnits->setGeometry(0, 0, 70, 23);
    Main->addWidget(stbrImgXY);

    // Handlers that only post.
    QObject::connect(btnLoad, &QPushButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtPostWnd(ptrImgBuff, EvtWndOpenFile, FTag);
    });
    QObject::connect(btnSave, &QPushButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtPostWnd(ptrImgBuff, EvtWndSaveFile, FTag);
    });
    QObject::connect(btnAddToolColor, &QToolButton::clicked, this, [this] {
        if (IndexValid())
            ImgWndAddToolColor(ptrImgBuff, FTag);
    });
    QObject::connect(btnCopy, &QPushButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtPostBuf(ptrImgBuff, EvtBufCopyToClipboard, FTag, 1);
    });
    QObject::connect(btnPaste, &QPushButton::clicked, this, [this] {
        if (ptrImgBuff)
            ImgPasteFromClipboard(ptrImgBuff, FTag);
    });
    // The filter handles the release of the mouse itself, because clicked would report the left
    // button alone and the magnifier also answers to the others.
    btnMagnifier->installEventFilter(this);
    QObject::connect(tbtnSelectVisBtnTools, &QToolButton::pressed, this, [this] {
        if (IndexValid())
            ToolSelectShow(ptrImgBuff, FTag);
        // Raised by hand, so that the button does not stay down if the mouse release goes to the
        // list that was just shown.
        tbtnSelectVisBtnTools->setDown(false);
    });
    QObject::connect(btnInfo, &QToolButton::clicked, this, [this] {
        if (ptrImgBuff)
            EvtSendWnd(ptrImgBuff, EvtWndShowInfo, FTag);
    });
    QObject::connect(btnCenter, &QToolButton::clicked, this, [this] {
        // The tools moved are those of the current buffer: this window's.
        if (!IndexValid())
            return;
        ImgSetCurrentBuffer(ptrImgBuff, FTag);
        ImgWndKeepToolsInside(FTag, false);
    });
    // The button on the search panel has no action of its own; it clicks the tool bar button and
    // so passes through the same test of the index.
    QObject::connect(btnCenterSearch, &QPushButton::clicked, btnCenter, &QToolButton::click);
    QObject::connect(btnUndo, &QToolButton::clicked, this, [this] {
        if (IndexValid())
            ImgWndToolHistoryStep(ptrImgBuff, FTag, -1);
    });
    QObject::connect(btnRedo, &QToolButton::clicked, this, [this] {
        if (IndexValid())
            ImgWndToolHistoryStep(ptrImgBuff, FTag, 1);
    });
    QObject::connect(btnViewIndexes, &QToolButton::clicked, this, [this] {
        if (!IndexValid())
            return;
        ImgSetCurrentBuffer(ptrImgBuff, FTag);
        ImgBuffSetViewIndexes(ptrImgBuff, true, false);
    });
    QObject::connect(btnROI, &QPushButton::clicked, this, [] {
        if (PImgBuffer B = ImgCurrentBuffer())
            EvtSendBuf(B, EvtBufSearchRoi, 0);
    });
    QObject::connect(btnOneScan, &QPushButton::clicked, this, [] {
        if (PImgBuffer B = ImgCurrentBuffer())
            EvtPostBuf(B, EvtBufSearchOneScan, 0);
    });
    for (QPushButton *S : {btnS1, btnS2, btnS3}) {
        // The three search buttons share one handler and differ by this number, 0 to 2, which is
        // copied into the handler and sent with the event.
        const int32_t Tag = S == btnS1 ? 0 : S == btnS2 ? 1 : 2;
        S->setProperty("Tag", Tag);
        QObject::connect(S, &QPushButton::clicked, this, [Tag] {
            if (PImgBuffer B = ImgCurrentBuffer())
                EvtPostBuf(B, EvtBufSearch, Tag, 1);
        });
    }
    // A buffer that allows calibration gets the calibration window; any other, and no buffer at
    // all, gets the menu of units at the mouse position.
    QObject::connect(btnUnits, &QToolButton::released, this, [this] {
        PImgBuffer B = ImgCurrentBuffer();
        if (B && B->bCalibrAllowed)
            EvtSendWnd(B, EvtWndShowCalibration, 0);
        else
            UnitsMenu()->popup(QCursor::pos());
    });
    // The buttons carry the menus of the popup-menu module.
    auto ButtonMenu = [this](QToolButton *Btn, std::function<QMenu *()> Menu) {
        Btn->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is fetched at each request and not when the window is built, so the form that
        // holds the menus need not exist yet. A null menu shows nothing.
        QObject::connect(Btn, &QWidget::customContextMenuRequested, this, [Btn, Menu](const QPoint &P) {
            if (QMenu *M = Menu())
                M->popup(Btn->mapToGlobal(P));
        });
    };
    for (QToolButton *Z : {btnZoomOut, btnZoomIn})
        ButtonMenu(Z, [] { return ImgWndResFormGet()->pmnZoom; });
    ButtonMenu(btnCenter, [] { return ImgWndResFormGet()->pmnCenterTool; });
    for (QToolButton *T : FTypeBtns)
        if (T) {
            // The type is read back from the Tag set when the button was made. Analyze Particles
            // has a menu of its own, and the others find theirs in ToolTypeMenus under the same
            // number.
            const int32_t Type = T->property("Tag").toInt();
            ButtonMenu(T, [Type] {
                TImgWndResForm *F = ImgWndResFormGet();
                return Type == ttAnalyzeParticles ? F->pmnObjDetection : F->ToolTypeMenus[size_t(Type)];
            });
        }

    FBarTimer.setSingleShot(true);
    // Sends the position that BarChanged held back. SendBar reads the bar when the timer fires, so
    // the value is the newest one and not the one that started the timer.
    QObject::connect(&FBarTimer, &QTimer::timeout, this, [this] {
        if (FPendingBar)
            SendBar(FPendingCommand, FPendingBar);
        FPendingBar = nullptr;
    });
    FDragEnd.setSingleShot(true);
    FDragEnd.setInterval(DragEndMs);
    QObject::connect(&FDragEnd, &QTimer::timeout, this, [this] { WMSizeExit(); });

    QObject::connect(btnZoomOut, &QToolButton::clicked, this, [this] {
        if (IndexValid())
            ImgWndZoomButton(ptrImgBuff, FTag, -1);
    });
    QObject::connect(btnZoomIn, &QToolButton::clicked, this, [this] {
        if (IndexValid())
            ImgWndZoomButton(ptrImgBuff, FTag, 1);
    });

    // The form sees every key first (Tab included): no control but the
    // marker editor takes the focus.
    for (QWidget *C : findChildren<QWidget *>())
        if (C != redMarkerText && !redMarkerText->isAncestorOf(C))
            C->setFocusPolicy(Qt::NoFocus);
    // The loop above reaches the children that exist by now. A control added to the window later
    // has to give up the focus itself, or it would take keys away from the form.
    setFocusPolicy(Qt::StrongFocus);

    // With 0 as the last send time the first slider move always goes out at once: BarChanged adds
    // 101 to the clock, and 101 - 0 is already more than 100.
    FStartTime = 0;
    resize(320, 240);
    // A hidden widget gets its resize event no sooner than it is shown, so the parts are placed
    // here by hand.
    DoLayout();
}

// The magnifier goes first and is told through IsDestroyed that it is being deleted, not merely
// closed. A form of another class is deleted without that mark. The two bitmap handles are freed
// after it and set to -1.
TImgWnd::~TImgWnd()
{
    if (ImgMagnForm) {
        if (auto *M = dynamic_cast<TImgMagnWnd *>(ImgMagnForm.data()))
            M->IsDestroyed = true;
        delete ImgMagnForm.data();
    }
    GraphResFree(BMPBuff);
    GraphResFree(BMPImg);
    BMPBuff = BMPImg = -1;
}

// The index is tested against the array as it is at the time of the call. With three images FTag
// may be 0 to 2; a null buffer or a negative FTag is invalid as well. Handlers that index ImgArr
// or pass FTag to the window logic rely on this test.
bool TImgWnd::IndexValid() const
{
    return ptrImgBuff && FTag >= 0 && size_t(FTag) < ptrImgBuff->ImgArr.size();
}

// ---- geometry ----

void TImgWnd::DoLayout()
{
    // Works the layout out at once instead of waiting for the event loop, so the caller can read
    // the final sizes right after. PlaceScrollParts has to follow, since it starts from the new
    // size of the scroll box.
    if (QLayout *L = layout()) {
        L->invalidate();
        L->activate();
        L->setGeometry(rect());
    }
    PlaceScrollParts();
}

// Sets the size on behalf of the program. FProgSize tells resizeEvent that no user is dragging the
// frame, so the change starts no drag and no timer. The old value is put back instead of false, so
// a call inside another one does not clear the flag too early.
void TImgWnd::SetClientSize(int32_t W, int32_t H)
{
    const bool Old = FProgSize;
    FProgSize = true;
    resize(std::max(W, 1), std::max(H, 1));
    FProgSize = Old;
    DoLayout();
}

void TImgWnd::PlaceScrollParts()
{
    const int32_t SW = ImgWndScrollBox->width(), SH = ImgWndScrollBox->height();
    // isHidden tells whether the part itself was hidden. isVisible would also be false while the
    // whole window is not yet shown, and the bars would then get no room.
    const bool HS = !pnlHorzScroll->isHidden(), VS = !VertScrollBar->isHidden();
    const int32_t HH = HS ? pnlHorzScroll->height() : 0;
    const int32_t VW = VS ? VertScrollBar->width() : 0;
    // In a box of 300 by 200 with both bars (17 wide, 19 high) the image area becomes 283 by 181.
    // The horizontal bar is 283 long at the top of 181, the vertical one stands at 283 and is 181
    // high, and the corner between them stays free.
    PntBoxImg->setGeometry(0, 0, std::max(SW - VW, 0), std::max(SH - HH, 0));
    pnlHorzScroll->setGeometry(0, SH - pnlHorzScroll->height(), SW, pnlHorzScroll->height());
    HorzScrollBar->setGeometry(0, 0, std::max(SW - VW, 0), pnlHorzScroll->height());
    VertScrollBar->setGeometry(SW - VertScrollBar->width(), 0, VertScrollBar->width(), std::max(SH - HH, 0));
}

bool TImgWnd::HorzBarShown() const { return !pnlHorzScroll->isHidden(); }
bool TImgWnd::VertBarShown() const { return !VertScrollBar->isHidden(); }

void TImgWnd::UpdateScrollVisibility()
{
    // The bars' signals are held back, so a change of range or value here neither closes the
    // marker editor nor posts a repaint. Callers that need a repaint have to ask for it.
    const QSignalBlocker BH(HorzScrollBar), BV(VertScrollBar);
    const int32_t pw = FPntW, ph = FPntH;
    const int32_t sw = ImgWndScrollBox->width(), sh = ImgWndScrollBox->height();
    const int32_t hh = pnlHorzScroll->height(), vw = VertScrollBar->width();
    auto HideBoth = [&] {
        pnlHorzScroll->hide();
        VertScrollBar->hide();
        HorzScrollBar->setValue(0);
        VertScrollBar->setValue(0);
        HorzScrollBar->setMaximum(0);
        VertScrollBar->setMaximum(0);
        PlaceScrollParts();
    };
    // An image that is zoomed to the size of the window always fits, so bars are never needed.
    if (ptrImgBuff && ptrImgBuff->bIsZoomImgByWnd) {
        HideBoth();
        return;
    }
    bool H = false, V = false;
    // One bar takes room from the other direction and can make the second bar necessary. With a
    // box of 300 by 200 and an image of 290 by 300 the width alone would fit, but the vertical bar
    // leaves just 283, so both are shown.
    if ((pw > sw && ph > sh) || (pw > sw && ph > sh - hh) || (pw > sw - vw && ph > sh))
        H = V = true;
    else if (pw > sw)
        H = true;
    else if (ph > sh)
        V = true;
    else {
        HideBoth();
        return;
    }
    pnlHorzScroll->setVisible(H);
    VertScrollBar->setVisible(V);
    if (!H)
        HorzScrollBar->setValue(0);
    if (!V)
        VertScrollBar->setValue(0);
    // The range is what the image exceeds the visible part by, including the room that the other
    // bar takes. In the case of 290 by 300 in a box of 300 by 200 this gives 290 - 300 + 17 = 7
    // and 300 - 200 + 19 = 119. Qt pulls a value beyond the new maximum back to it.
    HorzScrollBar->setMaximum(std::max(1, pw - sw + (V ? vw : 0)));
    VertScrollBar->setMaximum(std::max(1, ph - sh + (H ? hh : 0)));
    PlaceScrollParts();
}

// Way is the number of steps, negative towards the start. The scroll bar itself limits the result
// to its range.
void TImgWnd::DoHorzScrollBy(int32_t Way) { HorzScrollBar->setValue(HorzScrollBar->value() + Way * HorzScrollBar->singleStep()); }

void TImgWnd::DoVertScrollBy(int32_t Way) { VertScrollBar->setValue(VertScrollBar->value() + Way * VertScrollBar->singleStep()); }

TRect TImgWnd::GetWndImgViewRect()
{
    int32_t W = 0, H = 0;
    GetScrollBoxImgSize(W, H);
    return TRect{0, 0, W, H};
}

// The visible part in image coordinates, with Right and Bottom just past it. Scrolled by 40 and 0,
// a view of 283 by 181 gives 40, 0, 323, 181.
TRect TImgWnd::GetScrollBoxImgRect()
{
    TRect R = GetWndImgViewRect();
    int32_t X = 0, Y = 0;
    GetScrollBoxPosition(X, Y);
    return TRect{X, Y, X + R.Right, Y + R.Bottom};
}

// The whole box, with the room under the scroll bars, unlike GetWndImgViewRect, which leaves it
// out.
TRect TImgWnd::GetScrollBoxImgClientRect() { return TRect{0, 0, ImgWndScrollBox->width(), ImgWndScrollBox->height()}; }

int32_t TImgWnd::GetScrollBoxImgWidth() { return ImgWndScrollBox->width(); }

int32_t TImgWnd::GetScrollBoxImgHeight() { return ImgWndScrollBox->height(); }

// The size of the whole image area as last given to SetPntBoxImgBounds. The widget PntBoxImg is
// not that large; it covers the visible part alone.
void TImgWnd::GetPntBoxImgSize(int32_t &W, int32_t &H) const
{
    W = FPntW;
    H = FPntH;
}

void TImgWnd::GetScrollBoxImgSize(int32_t &W, int32_t &H)
{
    W = ImgWndScrollBox->width() - (VertBarShown() ? VertScrollBar->width() : 0);
    H = ImgWndScrollBox->height() - (HorzBarShown() ? pnlHorzScroll->height() : 0);
}

void TImgWnd::SetPntBoxImgBounds(int32_t, int32_t, int32_t AWidth, int32_t AHeight)
{
    // The image area always starts at the scroll origin; the bars move it.
    FPntW = std::max(AWidth, 0);
    FPntH = std::max(AHeight, 0);
    // Which bars are shown and how far they reach follows from FPntW and FPntH, so this has to
    // come after both are set.
    UpdateScrollVisibility();
}

void TImgWnd::GetScrollBoxRange(int32_t &HorzRng, int32_t &VertRng) const
{
    HorzRng = FPntW;
    VertRng = FPntH;
}

// Moves both bars without their signals: no repaint is posted and the marker editor stays open.
// The SetScrollBoxImg...IfVis methods, in contrast, let the signals through.
void TImgWnd::SetScrollBoxPosition(int32_t HorzPos, int32_t VertPos)
{
    const QSignalBlocker BH(HorzScrollBar), BV(VertScrollBar);
    HorzScrollBar->setValue(HorzPos);
    VertScrollBar->setValue(VertPos);
}

// A hidden bar counts as position 0, whatever value it holds, because the image is then not
// scrolled in that direction.
void TImgWnd::GetScrollBoxPosition(int32_t &HorzPos, int32_t &VertPos) const
{
    HorzPos = HorzBarShown() ? HorzScrollBar->value() : 0;
    VertPos = VertBarShown() ? VertScrollBar->value() : 0;
}

void TImgWnd::SetScrollBoxImgInc(int32_t HorzInc, int32_t VertInc)
{
    // Both changes of a bar stay within 1..32767.
    HorzInc = std::clamp(HorzInc, 1, 6553);
    VertInc = std::clamp(VertInc, 1, 6553);
    HorzScrollBar->setSingleStep(HorzInc);
    // A page is five single steps. The upper limit of 6553 gives 5 * 6553 = 32765, which still
    // fits the range named above.
    HorzScrollBar->setPageStep(5 * HorzInc);
    VertScrollBar->setSingleStep(VertInc);
    VertScrollBar->setPageStep(5 * VertInc);
}

// Setting the value emits valueChanged, so a real change also posts a repaint. Without a visible
// bar the call does nothing.
void TImgWnd::SetScrollBoxImgVertPosIfVis(int32_t Pos)
{
    if (VertBarShown())
        VertScrollBar->setValue(Pos);
}

void TImgWnd::SetScrollBoxImgHorzPosIfVis(int32_t Pos)
{
    if (HorzBarShown())
        HorzScrollBar->setValue(Pos);
}

// Pos is a distance to add and may be negative. The sum is kept inside the bar's range, so
// scrolling past an end stops there.
void TImgWnd::IncScrollBoxImgVertPosIfVis(int32_t Pos)
{
    if (VertBarShown())
        VertScrollBar->setValue(std::clamp(VertScrollBar->value() + Pos, VertScrollBar->minimum(), VertScrollBar->maximum()));
}

void TImgWnd::IncScrollBoxImgHorzPosIfVis(int32_t Pos)
{
    if (HorzBarShown())
        HorzScrollBar->setValue(
            std::clamp(HorzScrollBar->value() + Pos, HorzScrollBar->minimum(), HorzScrollBar->maximum()));
}

int32_t TImgWnd::GetScrollBoxImgHorzInc() const { return HorzScrollBar->singleStep(); }

int32_t TImgWnd::GetScrollBoxImgVertInc() const { return VertScrollBar->singleStep(); }

// Turns an image point into a screen point by taking off the scroll position, the reverse of what
// PntBoxMouse does. With the image scrolled by 300, the image column 500 lies at 200 in the
// widget.
TPoint TImgWnd::PntBoxImgClientToScreen(const TPoint &P)
{
    int32_t X = 0, Y = 0;
    GetScrollBoxPosition(X, Y);
    const QPoint S = PntBoxImg->mapToGlobal(QPoint(P.X - X, P.Y - Y));
    return TPoint{S.x(), S.y()};
}

// ---- size changes: a drag is a run of size changes the program did not make ----

void TImgWnd::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    PlaceScrollParts();
    // The first size change of a run opens the drag. Later ones find the timer still running and
    // go straight to WMSize, and when the timer runs out WMSizeExit closes the drag.
    if (!FProgSize && !FDragEnd.isActive() && !FSizeEnter)
        WMSizeEnter();
    WMSize();
    if (!FProgSize)
        FDragEnd.start();
}

void TImgWnd::MoveFrameTo(QPoint P)
{
    // Noted before the move, because moving a visible window can call moveEvent before move
    // returns.
    FWantedFrame = P;
    move(P);
}

void TImgWnd::moveEvent(QMoveEvent *E)
{
    QWidget::moveEvent(E);
    // A window moved after it was made but before the window manager framed
    // it has its client where the frame should be (X11): once the frame is
    // known, the frame takes that place. A move by anyone else ends the wish.
    if (!FWantedFrame || frameGeometry().topLeft() == geometry().topLeft())
        return;
    const QPoint P = *FWantedFrame;
    // The wish is dropped before the second move, since that move leads back into moveEvent and
    // would start over. Example: the wish is 100, 100 and the client area landed there with its
    // frame at 95, 75; move then puts the frame at 100, 100.
    FWantedFrame.reset();
    if (geometry().topLeft() == P)
        move(P);
}

void TImgWnd::WMSizeEnter()
{
    FSizeEnter = true;
    FSized = false;
}

// Handles a single size change. The first one of a drag just sets FIsZoomed when the image follows
// the window's size; the later ones then do nothing, and WMSizeExit rescales the image once at the
// end. In the other mode the bottom panel is laid out at each change. A change made by the program
// while no drag is open takes the second branch and is carried out at once.
void TImgWnd::WMSize()
{
    if (FSizeEnter) {
        if (IndexValid()) {
            if (ptrImgBuff->bIsZoomImgByWnd)
                FIsZoomed = true;
            else
                ImgWndLayoutBottomPanel(ptrImgBuff, FTag);
        }
    } else if (!FIsZoomed && IndexValid() && !isMinimized()) {
        if (ptrImgBuff->bIsZoomImgByWnd)
            ImgWndOnResized(ptrImgBuff, FTag);
        else
            ImgWndLayoutBottomPanel(ptrImgBuff, FTag);
        ImgWndPostRepaint(ptrImgBuff, FTag);
    }
    // Cleared after the first change, so the next one of the same drag takes the other branch.
    FSizeEnter = false;
    FSized = true;
}

// Ends a drag: does the rescaling that WMSize put off and clears FIsZoomed, so that later changes
// by the program work at once again. Without a size change since WMSizeEnter there is nothing to
// catch up on, and the flags are merely reset.
void TImgWnd::WMSizeExit()
{
    if (FSized && IndexValid()) {
        if (ptrImgBuff->bIsZoomImgByWnd) {
            ImgWndOnResized(ptrImgBuff, FTag);
            FIsZoomed = false;
        } else {
            ImgWndLayoutBottomPanel(ptrImgBuff, FTag);
        }
        ImgWndPostRepaint(ptrImgBuff, FTag);
    }
    FSized = false;
    FSizeEnter = false;
}

// ---- show, hide, activation ----

void TImgWnd::hideEvent(QHideEvent *E)
{
    QWidget::hideEvent(E);
    // A spontaneous hide comes from the window system, for instance when the window is minimised.
    // It must not count as closing, so the magnifier stays and no event is posted.
    if (E->spontaneous() || !ptrImgBuff)
        return;
    pnlBuffer->hide();
    if (ImgMagnForm)
        ImgMagnForm->hide();
    EvtPostWnd(ptrImgBuff, EvtWndHidden, FTag);
    FIsClosing = false;
}

void TImgWnd::closeEvent(QCloseEvent *E)
{
    // Closing from the frame only hides the window.
    E->accept();
}

void TImgWnd::changeEvent(QEvent *E)
{
    QWidget::changeEvent(E);
    if (E->type() != QEvent::ActivationChange || !ptrImgBuff)
        return;
    if (isActiveWindow()) {
        // Runs when the window becomes the active one; losing the activation changes nothing here.
        // The current buffer and the active window are set before ImgWndActivate, so that code
        // which asks for them meanwhile finds this window.
        tbToolMode->setProperty("Tag", FTag);
        ImgSetCurrentBuffer(ptrImgBuff, FTag);
        ImgWndResSetActImgWnd(this);
        ImgWndActivate(ptrImgBuff, FTag);
    }
}

// ---- brightness and contrast: at most one command per interval, the last position always ----

void TImgWnd::BarChanged(int32_t Command, QScrollBar *Bar)
{
    if (FBarsLocked || !ptrImgBuff)
        return;
    // The same offset of 101 is in FStartTime, so the difference is the plain time since the last
    // send. Example: sent at 1000, FStartTime is 1101; a move at 1040 gives 1141 - 1101 = 40,
    // which is too soon. The unsigned subtraction stays right when the counter wraps.
    const uint32_t Now = uint32_t(FClock.elapsed()) + BarThrottleMs + 1;
    if (Now - FStartTime > uint32_t(BarThrottleMs)) {
        // A position still waiting is older than the one sent now, so it is dropped together with
        // its timer.
        FBarTimer.stop();
        FPendingBar = nullptr;
        SendBar(Command, Bar);
        return;
    }
    // Too soon: the newest position goes out once the interval has passed.
    FPendingCommand = Command;
    FPendingBar = Bar;
    // A running timer is not started again, or a steady drag would put the send off for ever. In
    // the example above 100 - 40 + 1 = 61 ms remain, so the position goes out at 1101.
    if (!FBarTimer.isActive())
        FBarTimer.start(int32_t(BarThrottleMs - (Now - FStartTime)) + 1);
}

void TImgWnd::SendBar(int32_t Command, QScrollBar *Bar)
{
    if (!ptrImgBuff)
        return;
    EvtPost(CommonServerIdOf(), Command, EvtBufPrm(ptrImgBuff), FTag, Bar->value());
    // The interval counts from each send, whether it came straight from the bar or from the timer.
    FStartTime = uint32_t(FClock.elapsed()) + BarThrottleMs + 1;
}

// ---- marker text editor ----

void TImgWnd::EditMarkerText(PImgBuffer Buff, int32_t Index, int32_t Tool, const QRect &Place)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    // The edit is remembered by buffer, image and the tool's UID and not by a pointer to the tool,
    // so the list may change while the editor is open. Place is in the coordinates of the scroll
    // box.
    FMarkerBuff = Buff;
    FMarkerImg = Index;
    FMarkerUID = T->ToolUID;
    redMarkerText->setPlainText(T->WideParam);
    redMarkerText->setGeometry(Place);
    redMarkerText->show();
    redMarkerText->setFocus();
}

void TImgWnd::StoreMarkerText()
{
    // A UID of 0 means that no edit is open. Escape sets it to give up the text, and this method
    // sets it after storing.
    if (!FMarkerUID)
        return;
    // The tool is looked up again: it may have moved in its list or gone.
    const int32_t Tool = ImgIndexValid(FMarkerBuff, FMarkerImg) ? ImgToolFindByUID(FMarkerBuff, FMarkerImg, FMarkerUID) : -1;
    if (PToolImg T = Tool >= 0 ? ImgToolGet(FMarkerBuff, FMarkerImg, Tool) : nullptr) {
        T->WideParam = redMarkerText->toPlainText();
        ImgWndPostRepaint(FMarkerBuff, FMarkerImg);
    }
    // Cleared even when the tool was not found, so the text is dropped and a second call does
    // nothing.
    FMarkerUID = 0;
}

void TImgWnd::HideMarkerText()
{
    if (redMarkerText->isVisible()) {
        // Leaving the editor stores its text.
        StoreMarkerText();
        // Hiding takes the focus away, and eventFilter answers the lost focus by calling this
        // method again. The text has to be stored before, so that FMarkerUID is already 0 then and
        // nothing is stored twice.
        redMarkerText->hide();
    }
}

bool TImgWnd::eventFilter(QObject *O, QEvent *E)
{
    // The button shows the magnifier's state, which its show and hide set.
    if (O == btnMagnifier && E->type() == QEvent::MouseButtonRelease) {
        const auto *M = static_cast<QMouseEvent *>(E);
        if (ptrImgBuff && btnMagnifier->rect().contains(M->position().toPoint())) {
            // The left button opens the magnifier of this image. Another button opens those of all
            // images in the buffer, unless the buffer shows its images in a single window.
            if (M->button() == Qt::LeftButton || ImgBuffIsSingleForm(ptrImgBuff))
                ImgMagnShow(ptrImgBuff, FTag, true);
            else
                for (int32_t I = 0; I < int32_t(ptrImgBuff->ImgArr.size()); ++I)
                    ImgMagnShow(ptrImgBuff, I, true);
        }
        // The release is swallowed by returning true, so the button never sees it and cannot rise
        // or toggle by itself. Both states are therefore set here, the checked one from the
        // magnifier's real visibility.
        btnMagnifier->setDown(false);
        btnMagnifier->setChecked(ImgWndMagnifierVisible(ptrImgBuff, FTag));
        return true;
    }
    if (O == PntBoxImg) {
        switch (E->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // A result of true ends the event here; false lets the widget handle it in the usual
            // way.
            return PntBoxMouse(static_cast<QMouseEvent *>(E));
        default:
            break;
        }
    }
    if (O == redMarkerText) {
        if (E->type() == QEvent::FocusOut) {
            HideMarkerText();
        } else if (E->type() == QEvent::KeyPress) {
            auto *K = static_cast<QKeyEvent *>(E);
            // Enter without a modifier finishes the edit. With a modifier, such as Shift, the key
            // goes on to the editor.
            if ((K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && K->modifiers() == Qt::NoModifier) {
                HideMarkerText();
                return true;
            }
            if (K->key() == Qt::Key_Escape) {
                // Cleared before hiding, because the loss of focus that follows would otherwise
                // store the text that Escape is meant to discard.
                FMarkerUID = 0;
                redMarkerText->hide();
                return true;
            }
        }
    }
    return QWidget::eventFilter(O, E);
}

namespace {

int32_t ButtonCode(Qt::MouseButton B) { return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft; }

// The point last handed on, shared by all windows: a repeated move there is
// not handed on again.
QPoint ImgWndLastMouse(-1, -1);

} // namespace

bool TImgWnd::PntBoxMouse(QMouseEvent *E)
{
    if (!IndexValid())
        return false;
    const QPoint P = E->position().toPoint();
    int32_t H = 0, V = 0;
    GetScrollBoxPosition(H, V);
    // The tools work in image coordinates: a press at 200 in a view scrolled by 300 is column 500
    // of the image.
    const int32_t X = P.x() + H, Y = P.y() + V;
    switch (E->type()) {
    case QEvent::MouseButtonDblClick:
        // The second press of a double click came as a press already.
        return true;
    case QEvent::MouseButtonPress: {
        if (E->button() != Qt::LeftButton && E->button() != Qt::RightButton && E->button() != Qt::MiddleButton)
            return false;
        // Noted at the press, so a move event that reports the same point right after it is not
        // taken for a drag.
        ImgWndLastMouse = P;
        // Takes the focus from an open marker editor, which stores its text, and brings the
        // following keys to the form.
        setFocus(Qt::MouseFocusReason);
        // The current buffer and the active window are set before the press is handed on, because
        // the tools and the menus work on them.
        ImgSetCurrentBuffer(ptrImgBuff, FTag);
        ImgWndResSetActImgWnd(this);
        ImgWndMouseDown(ptrImgBuff, FTag, ButtonCode(E->button()), ShiftStateFromQt(E->modifiers(), E->buttons()), X, Y);
        HideMarkerText();
        return true;
    }
    case QEvent::MouseMove:
        if (P == ImgWndLastMouse)
            return true;
        ImgWndLastMouse = P;
        ImgWndMouseMove(ptrImgBuff, FTag, ShiftStateFromQt(E->modifiers(), E->buttons()), X, Y);
        return true;
    case QEvent::MouseButtonRelease:
        ImgWndMouseUp(ptrImgBuff, FTag, ButtonCode(E->button()), ShiftStateFromQt(E->modifiers(), E->buttons()), X, Y);
        return true;
    default:
        return false;
    }
}

bool TImgWnd::event(QEvent *E)
{
    // Keys come here before the focus chain sees Tab.
    if (E->type() == QEvent::KeyPress) {
        FormKeyDown(static_cast<QKeyEvent *>(E));
        return true;
    }
    if (E->type() == QEvent::KeyRelease) {
        FormKeyUp(static_cast<QKeyEvent *>(E));
        return true;
    }
    return QWidget::event(E);
}

void TImgWnd::FormKeyDown(QKeyEvent *E)
{
    // Keys that the marker editor does not use climb to its parents and arrive here. While the
    // editor is open they must not act on the image.
    if (!IndexValid() || redMarkerText->isVisible())
        return;
    const uint16_t Key = KeyCodeFromQt(E->key(), E->modifiers());
    // A code of 0 means that the key has no counterpart, and it is left out.
    if (Key == 0)
        return;
    ImgWndFormKeyDown(ptrImgBuff, FTag, Key, ShiftStateFromQt(KeyModsFromQt(E->key(), E->modifiers()), Qt::NoButton));
}

void TImgWnd::FormKeyUp(QKeyEvent *E)
{
    if (!IndexValid() || redMarkerText->isVisible())
        return;
    const uint16_t Key = KeyCodeFromQt(E->key(), E->modifiers());
    if (Key != 0)
        ImgWndKeyUp(ptrImgBuff, FTag, Key, ShiftStateFromQt(KeyModsFromQt(E->key(), E->modifiers()), Qt::NoButton));
}

void TImgWnd::wheelEvent(QWheelEvent *E)
{
    // The sign alone counts, so each event gives one zoom step however far the wheel was turned,
    // and a purely sideways turn gives none. Clicking the buttons runs the same checked path as
    // the mouse.
    const int32_t D = E->angleDelta().y();
    if (D < 0)
        btnZoomOut->click();
    else if (D > 0)
        btnZoomIn->click();
    E->accept();
}

namespace {

// Finds the action that the tool bar made for the button when it was added. A button that is not
// in a tool bar gives null.
QAction *ActionOf(const QToolButton *Button)
{
    auto *Bar = qobject_cast<QToolBar *>(Button->parentWidget());
    if (!Bar)
        return nullptr;
    for (QAction *A : Bar->actions())
        if (Bar->widgetForAction(A) == Button)
            return A;
    return nullptr;
}

} // namespace

void TImgWnd::SetToolVisible(QToolButton *Button, bool Visible)
{
    // A tool bar shows and hides its widgets through their actions. Hiding the button directly
    // would not last, as the bar sets it again from its action.
    if (QAction *A = ActionOf(Button))
        A->setVisible(Visible);
}

bool TImgWnd::ToolVisible(const QToolButton *Button)
{
    const QAction *A = ActionOf(Button);
    // Asks the action and not the widget, so the answer is right even while the window itself is
    // not shown.
    return A && A->isVisible();
}

int32_t ImgWndToolGlyph(int32_t Tag)
{
    // The buttons with a glyph of their own: the Cursor, centring, magnifier.
    static constexpr struct {
        int32_t Tag, Glyph;
    } Own[] = {
        {ttCursor, GlyphWndCursor}, {ToolCodeCentring, GlyphWndKeepInside}, {ToolCodeMagnifier, GlyphWndMagnifier}};
    for (const auto &O : Own)
        if (O.Tag == Tag)
            return O.Glyph;
    // The type buttons' glyphs follow their places in the bar, from the
    // Analyze Particles button's on.
    const TToolKind *K = ToolKindFind(Tag);
    const int32_t Place = Tag == ttAnalyzeParticles ? ImgWndParticlesPlace : K ? K->TypeButton.Place : 0;
    // Analyze Particles has place 3 and gets the first of the type glyphs; a kind at place 5 gets
    // the third one, 5 - 3 = 2 further on. A smaller place or an unknown tag gives -1. Places and
    // the order of the glyph list must therefore be changed together.
    return Place >= ImgWndParticlesPlace ? GlyphWndToolTypeFirst + Place - ImgWndParticlesPlace : -1;
}

QToolButton *TImgWnd::ToolTypeButton(int32_t Type) const
{
    // Null stands for a type outside the slots and also for a slot without a button.
    return Type >= 0 && Type < ToolTypeCount ? FTypeBtns[size_t(Type)] : nullptr;
}

void TImgWnd::SetVisToolBtn()
{
    if (!IndexValid())
        return;
    // The state of all buttons is read before any is changed, so the decision rests on what the
    // user saw. A slot without a button counts as neither down nor shown.
    std::array<bool, ToolTypeCount> Down{}, Shown{};
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (const QToolButton *B = FTypeBtns[size_t(T)]) {
            Down[size_t(T)] = B->isChecked();
            Shown[size_t(T)] = ToolVisible(B);
        }
    const std::array<bool, ToolTypeCount> Vis = ImgWndVisibleToolButtons(ptrImgBuff, FTag, Down, Shown);
    // Slots 14 and 15 match the Tags that the constructor gives to these two buttons, which are
    // not kept in FTypeBtns.
    SetToolVisible(btnCenter, Vis[14]);
    SetToolVisible(btnMagnifier, Vis[15]);
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (QToolButton *B = FTypeBtns[size_t(T)])
            SetToolVisible(B, Vis[size_t(T)]);
}

void TImgWnd::WMProgBroadcast(intptr_t WParam, intptr_t)
{
    if (WParam == 13)
        SetToolVisible(btnInfo, true);
}

// ---- buffer strip ----

QSize TImgWnd::StripTileSize() const
{
    PImgBuffer B = ImgCurrentBuffer();
    // From 100 images on the numbers have three digits and need the wider tile. Painting asks for
    // the size each time, so the strip follows when the buffer changes.
    return (B && B->ImgArr.size() >= 100) ? QSize(42, TileHeight) : QSize(32, TileHeight);
}

int32_t TImgWnd::StripFirstTop() const
{
    const int32_t Pos = scrlbrBuffer->value();
    const int32_t H = pbBuffer->height();
    // Shifts the tiles up just far enough to show the selected one whole at the lower edge.
    // Position 9 in a strip 200 high ends at 250, so the first tile starts at -50 and tile 9
    // covers 175 to 200. While the selected tile fits, the first one starts at 0.
    return (Pos + 1) * TileHeight > H ? H - (Pos + 1) * TileHeight : 0;
}

void TImgWnd::BufferStripPress(int32_t Y)
{
    PImgBuffer B = ImgCurrentBuffer();
    if (!B)
        return;
    const int32_t Top = StripFirstTop();
    if (Y < Top)
        return;
    // Example: with the first tile at -50, a press at 60 gives 110 / 25 = 4, the tile labelled 5.
    const int32_t I = (Y - Top) / TileHeight;
    // Below the last tile: no image there.
    if (I > scrlbrBuffer->maximum() || I == scrlbrBuffer->value())
        return;
    // An image that has a window of its own cannot be chosen here. For the others the scroll bar
    // is moved, and its signal does the change in BufferStripPositionChanged.
    if (size_t(I) < B->ImgArr.size() && !B->ImgArr[size_t(I)].OprHdrImg.ImgForm)
        scrlbrBuffer->setValue(I);
}

void TImgWnd::BufferStripPositionChanged()
{
    PImgBuffer B = ImgCurrentBuffer();
    if (!B || B->flgSingleForm || !ptrImgBuff)
        return;
    int32_t Pos = scrlbrBuffer->value();
    const int32_t Max = scrlbrBuffer->maximum();
    auto HasOwn = [&](int32_t I) {
        return I >= 0 && size_t(I) < B->ImgArr.size() && B->ImgArr[size_t(I)].OprHdrImg.ImgForm &&
               B->ImgArr[size_t(I)].OprHdrImg.ImgForm != this;
    };
    // An image shown in another window is skipped. Stepping from 2 to 3, with 3 in its own window
    // and 4 free, goes on to 4; the same holds downwards. If the next one is taken too, or the bar
    // jumped further, the position falls back to the previous one. -1 means that there is no
    // previous position yet.
    if (FPrevBuffPos != -1 && HasOwn(Pos)) {
        int32_t N = FPrevBuffPos;
        if (Pos == FPrevBuffPos + 1 && Pos < Max && !HasOwn(Pos + 1))
            N = Pos + 1;
        else if (Pos == FPrevBuffPos - 1 && Pos >= 2 && !HasOwn(Pos - 1))
            N = Pos - 1;
        // Without the blocker, correcting the position would call this method again from within
        // itself.
        const QSignalBlocker Block(scrlbrBuffer);
        scrlbrBuffer->setValue(N);
        Pos = N;
        if (Pos == FPrevBuffPos) {
            pbBuffer->update();
            return;
        }
    }
    if (Pos < 0 || size_t(Pos) >= B->ImgArr.size() || Pos == FTag)
        return;
    // The zoom belongs to the image record. It is read before FTag changes and carried to the new
    // image, so the view keeps its zoom.
    const int32_t OldZoom = B->ImgArr[size_t(FTag)].DataHdrImg.ZoomCoeffImg;
    // The old record is cleared just when it still names this window, so the entry of another
    // window that took the image over survives.
    if (B->ImgArr[size_t(FTag)].OprHdrImg.ImgForm == this)
        B->ImgArr[size_t(FTag)].OprHdrImg.ImgForm = nullptr;
    FTag = Pos;
    B->ImgArr[size_t(Pos)].OprHdrImg.ImgForm = this;
    B->ImgArr[size_t(Pos)].DataHdrImg.ZoomCoeffImg = OldZoom;
    // Called after FTag and the new record's ImgForm agree, so that the activation finds this
    // window under the new image. The redraw and the panels follow through posted events.
    ImgBuffActivate(B, Pos, 0);
    EvtPostBuf(B, EvtBufImgDataChanged, Pos);
    EvtPostBuf(B, EvtBufShowImage, Pos);
    EvtPostBuf(B, EvtBufShowIndexPanels, 0);
    FPrevBuffPos = Pos;
    pbBuffer->update();
}

QMenu *TImgWnd::GetPntBoxImgPopupMenu() const { return ImgWndResFormGet()->ImgPopupMenu; }

QMenu *TImgWnd::UnitsMenu() const
{
    TImgWndResForm *F = ImgWndResFormGet();
    // The buffer's name, compared without regard to case, decides the menu. A window without a
    // buffer gets the ordinary units.
    const bool FFT = ptrImgBuff && ptrImgBuff->NameBuff.compare(QLatin1String("FFT"), Qt::CaseInsensitive) == 0;
    return FFT ? F->pmnFFTUnits : F->pmnUnits;
}
