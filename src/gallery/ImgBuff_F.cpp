/*
 * Builds the Buffers window in code and turns its menus, buttons, keys and mouse events into calls
 * and events for an image buffer. The constructor keeps the buffer active at that moment in
 * pImgBuff, which the list, the menus and the calculator use, while the navigator and the
 * histogram ask for ActImgBuff each time and so follow the current buffer. The window is the event
 * filter of its own child widgets, so eventFilter is the junction for painting, the wheel, keys
 * and mouse-up actions. The free functions at the end serve the one window held in ImgBuffForm:
 * some create it on demand, others do nothing while there is none.
 */
#include "gallery/ImgBuff_F.h"

#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "core/String_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgBuffCalc_F.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_U.h"
#include "gallery/ImgScrollByGlyph_U.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "services/Drag_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/RecentFiles_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/ToolTip_L.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so the null tests in the functions
// below hold however the window went away.
QPointer<TImgBuffForm> ImgBuffForm;

namespace {

// Passes the form's name along with the text; the LngTranslateFmt calls in ResizeBufferDialog pass
// the same name, so the two must stay in step.
QString BuffTr(const char *Text)
{
    return LngTranslate(QString::fromUtf8(Text), QStringLiteral("ImgBuffForm"));
}

// Name and Hint are read as Latin-1, so keep them plain ASCII. The bar owns the button and wraps
// it in an action; to hide the button, hide that action, as BuildToolBar does for btnExchange.
QToolButton *BarButton(QToolBar *Bar, const char *Name, int32_t Glyph, const char *Hint)
{
    auto *B = new QToolButton(Bar);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setFixedSize(38, 38);
    SvcSetButtonGlyph(B, &ResourceModuleNeeded()->ilOutlineGlyphList24, Glyph);
    Bar->addWidget(B);
    return B;
}

// The connection has the menu as its context, so it ends together with the menu. Without Act the
// item stays unconnected, for callers that connect it themselves because they need the checked
// flag of the signal.
QAction *MenuItem(QMenu *Menu, const char *Name, const char *Caption, const std::function<void()> &Act = nullptr)
{
    QAction *A = Menu->addAction(QString::fromUtf8(Caption));
    A->setObjectName(QString::fromLatin1(Name));
    if (Act)
        QObject::connect(A, &QAction::triggered, Menu, [Act] { Act(); });
    return A;
}

// The menu and its action get the same name, so a search by name finds either one, depending on
// the type asked for.
QMenu *SubMenu(QMenu *Menu, const char *Name, const char *Caption)
{
    QMenu *M = Menu->addMenu(QString::fromUtf8(Caption));
    M->setObjectName(QString::fromLatin1(Name));
    M->menuAction()->setObjectName(QString::fromLatin1(Name));
    return M;
}

// Hint may be null, and the field then gets no tooltip.
QLineEdit *SmallEdit(QWidget *Parent, const char *Name, const char *Hint, bool ReadOnly)
{
    auto *E = new QLineEdit(Parent);
    E->setObjectName(QString::fromLatin1(Name));
    if (Hint)
        E->setToolTip(QString::fromLatin1(Hint));
    E->setReadOnly(ReadOnly);
    return E;
}

// Read afresh on each call instead of being kept, so the result can differ from pImgBuff and can
// be null.
PImgBuffer HistBuff()
{
    return ActImgBuff;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TImgBuffForm::TImgBuffForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImgBuffForm"));
    setWindowTitle(QStringLiteral("Buffers"));
    setProperty("HelpContext", 10300);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(13);
    setFont(F);
    setMinimumSize(355, 468);
    // Qt holds a size to the minimum set before it: of 339 x 765 the width becomes 355 and the
    // height stays 765.
    resize(339, 765);
    // Taken once and not followed afterwards by the code here. It is null when no buffer was
    // active, which is why many handlers test it first.
    pImgBuff = ActImgBuff;

    auto *Rows = new QVBoxLayout(this);
    Rows->setContentsMargins(0, 0, 0, 0);
    Rows->setSpacing(2);
    // Has to run before BuildCaption and BuildToolBar, which hang pmImgPanelsVis, pmOpenRecent,
    // pmSaveSelImg, pmExchange and pmClear on their buttons.
    BuildMenus();
    BuildCaption();
    Rows->addWidget(pnlImgBuffCaption);
    BuildToolBar();
    Rows->addWidget(tlbImg);
    BuildPreview();
    Rows->addWidget(pnlPreview);
    BuildHistogram();
    Rows->addWidget(pnlHistog);
    BuildNameGroup();
    Rows->addWidget(grpDefImageName);
    BuildList();
    // The only row with a stretch factor, so the list takes the height the other rows leave over.
    Rows->addWidget(ImgList, 1);
    pnlCalc = new TImgBuffCalcPanel(pImgBuff, this);
    pnlCalc->setProperty("HelpContext", 10304);
    pnlCalc->setMaximumHeight(58 * 2);
    Rows->addWidget(pnlCalc);

    // Not added to the layout, so it takes no room among the rows and can be placed freely over
    // the list.
    edInplaceRename = new QLineEdit(this);
    edInplaceRename->setObjectName(QStringLiteral("edInplaceRename"));
    edInplaceRename->setFrame(false);
    QFont EF(QStringLiteral("Arial"));
    EF.setPixelSize(15);
    edInplaceRename->setFont(EF);
    edInplaceRename->hide();
    edInplaceRename->installEventFilter(this);

    // The three calculator fields take image references dropped on them.
    QWidget *CalcFields[] = {pnlCalc->ledArg1, pnlCalc->ledArg2, pnlCalc->ledResult};
    // FDropCalc and CalcFields are walked with one index, so FDropCalc must not have more places
    // than the three fields listed above.
    for (size_t i = 0; i < FDropCalc.size(); ++i) {
        FDropCalc[i] = std::make_unique<TDropTarget>();
        QWidget *Field = CalcFields[i];
        // Field is captured by value: the local array is long gone when a drop arrives.
        FDropCalc[i]->AddSupportFormat(CF_UNICODETEXT, [this, Field](const TDragMedium &M) {
            DropOnCalcField(Field, DragMediumToText(M));
        });
        FDropCalc[i]->Register(Field);
    }

    // From here on the buffer holds plain pointers to this window's widgets, so these widgets must
    // exist before the calls below fill the list and set its row.
    if (pImgBuff) {
        pImgBuff->ImgList = ImgList;
        pImgBuff->ImgListDrawPermit = true;
        pImgBuff->ImgListGlyph = pbGlyphImgBox;
        pImgBuff->ImgGlyphPanel = pnlPreview;
        ImgBuffInstallListDelegate(pImgBuff);
        ImgBuffUpdateListBox(pImgBuff);
        ImgBuffSetListRow(pImgBuff, ImgBuffGetActive(pImgBuff));
        pImgBuff->RepaintHistog = 1;
        // The box shows the buffer's mode from the start: a buffer is made in
        // mode 5, which no event announces.
        int32_t Contrast = 0;
        // The box is connected to activated, which Qt emits for a choice by the user alone, so
        // setting the index here does not send the mode back to the buffer.
        if (ImgBuffShowContrastMode(pImgBuff, cmbxContrastImg->count(), Contrast))
            cmbxContrastImg->setCurrentIndex(Contrast);
    }
    ImgBuffUpdateListItemHeight(pImgBuff, false);
    RegisterDragNDropImgList();
    // The box has a fixed size, so its width is already 128 here, before the layout has run.
    ImgPreviewSide = pbGlyphImgBox->width();
    // The hook keeps a bare pointer to this window, so the destructor must clear it. An invisible
    // preview asks for no paint.
    ImgBuffRepaintPreviewHook = [this] {
        if (pnlPreview->isVisible())
            pbGlyphImgBox->update();
    };

    FRecentFiles = std::make_unique<tRecentFilesList>(ImgBuffProgRegKeyHook ? ImgBuffProgRegKeyHook() : QString(), QStringLiteral("Main"), 10);
    FRecentFiles->SetRecentMenu(pmOpenRecent);
    // The file goes into the image that is active when the entry is picked, not the one active
    // when the menu was built.
    FRecentFiles->OnSelectFile = [this](const QString &File, bool &) {
        if (pImgBuff)
            ImgFileOpen(pImgBuff, ImgBuffGetActive(pImgBuff), File);
    };
    // Refreshed on each opening, so nothing else has to keep the menu current.
    connect(pmOpenRecent, &QMenu::aboutToShow, this, [this] { FRecentFiles->UpdateMenuRecent(); });

    // Touches pnlCalc, the three histogram rows and the window mode buttons, so it can run only
    // after all the Build methods and the calculator.
    ApplyPanels();
    ShowDefImageName();
    // The window's own keys and the wheel reach it before any of its controls.
    for (QWidget *W : findChildren<QWidget *>())
        W->installEventFilter(this);
    // The frame's buttons before the stored state shows the window: changing
    // them on a shown window hides and shows it again, and the window
    // manager could still be mapping it then and leave it unmapped.
    ApplyServiceView();
    WndRegisterForm(this, QString::fromLatin1(ImgBuffFormGUID));
    WndRestoreForm(this);
    // Comes last, when all the controls and menus made above exist and can be reached from this
    // window.
    LngTranslateControl(this);
}

// The drop targets are revoked here, while their widgets still live: Qt deletes the child widgets
// only afterwards, in the base class destructor. The hook goes first, so that no repaint request
// can reach a window being taken down.
TImgBuffForm::~TImgBuffForm()
{
    ImgBuffRepaintPreviewHook = nullptr;
    for (auto &D : FDropCalc)
        if (D)
            D->Revoke();
    if (FDropImage)
        FDropImage->Revoke();
    // Withdrawn only if the buffer still points at this list; a list that someone else has set in
    // the meantime stays in place.
    if (pImgBuff && pImgBuff->ImgList == ImgList) {
        pImgBuff->ImgList = nullptr;
        pImgBuff->ImgListDrawPermit = false;
    }
}

void TImgBuffForm::BuildCaption()
{
    pnlImgBuffCaption = new QWidget(this);
    pnlImgBuffCaption->setObjectName(QStringLiteral("pnlImgBuffCaption"));
    pnlImgBuffCaption->setFixedHeight(38);
    // A child widget does not paint its background by default; without this the grey set in the
    // palette would not show.
    pnlImgBuffCaption->setAutoFillBackground(true);
    QPalette P = pnlImgBuffCaption->palette();
    P.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pnlImgBuffCaption->setPalette(P);
    auto *L = new QHBoxLayout(pnlImgBuffCaption);
    L->setContentsMargins(5, 5, 5, 0);
    imgPreviewVis = new QToolButton(pnlImgBuffCaption);
    imgPreviewVis->setObjectName(QStringLiteral("imgPreviewVis"));
    imgPreviewVis->setToolTip(QStringLiteral("Show Preview In Image List"));
    imgPreviewVis->setFixedSize(34, 34);
    // Hidden until ApplyPanels decides by ImgListPreviewIndex.
    imgPreviewVis->hide();
    // Works on ActImgBuff, not on the window's own buffer. The flag is flipped before the update
    // of the row height that follows from it.
    connect(imgPreviewVis, &QToolButton::clicked, this, [] {
        ImgBuffWndSetPreviewInList(!ImgListShowPreview);
        ImgBuffUpdateListItemHeight(ActImgBuff, true);
    });
    labImgBuffCaption = new QLabel(QStringLiteral("Image"), pnlImgBuffCaption);
    labImgBuffCaption->setObjectName(QStringLiteral("labImgBuffCaption"));
    labImgBuffCaption->setAlignment(Qt::AlignCenter);
    labImgBuffCaption->setWordWrap(true);
    QFont CF(QStringLiteral("Arial"));
    CF.setPixelSize(16);
    CF.setBold(true);
    labImgBuffCaption->setFont(CF);
    // The label has no signal for a right click; eventFilter opens pmImgBuffListItem for it.
    labImgBuffCaption->installEventFilter(this);
    imgVis = new QToolButton(pnlImgBuffCaption);
    imgVis->setObjectName(QStringLiteral("imgVis"));
    imgVis->setFixedSize(34, 34);
    imgVis->setMenu(pmImgPanelsVis);
    imgVis->setPopupMode(QToolButton::InstantPopup);
    imgVis->hide();
    L->addWidget(imgPreviewVis);
    L->addWidget(labImgBuffCaption, 1);
    L->addWidget(imgVis);
}

void TImgBuffForm::BuildToolBar()
{
    tlbImg = new QToolBar(this);
    tlbImg->setObjectName(QStringLiteral("tlbImg"));
    tlbImg->setIconSize(QSize(24, 24));
    btnOpenImg = BarButton(tlbImg, "btnOpenImg", GlyphOpenImage, "Open image");
    btnOpenImg->setMenu(pmOpenRecent);
    // Splits the button: its face emits clicked, and its arrow opens the menu.
    btnOpenImg->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnOpenImg, &QToolButton::clicked, this, [this] {
        if (pImgBuff)
            ImgFileOpen(pImgBuff, ImgBuffGetActive(pImgBuff), QString());
    });
    btnSaveImg = BarButton(tlbImg, "btnSaveImg", GlyphSaveImage, "Save active image");
    btnSaveImg->setMenu(pmSaveSelImg);
    btnSaveImg->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnSaveImg, &QToolButton::clicked, this,
            [this] { EvtPostBuf(pImgBuff, EvtBufSave, ImgBuffGetActive(pImgBuff), 0); });
    btnExchange = BarButton(tlbImg, "btnExchange", GlyphExchange, "Exchange with LIMS");
    btnExchange->setMenu(pmExchange);
    // Hides the button just added, btnExchange, through its action in the bar, since a widget in a
    // tool bar cannot be hidden reliably by itself. The line must directly follow that BarButton
    // call, because it takes the last action.
    tlbImg->actions().last()->setVisible(false);
    btnPrintImg = BarButton(tlbImg, "btnPrintImg", GlyphPrint, "Print");
    connect(btnPrintImg, &QToolButton::clicked, this, [this] { EvtPostBuf(pImgBuff, EvtBufPrint, -1, 1, 1); });
    tlbImg->addSeparator()->setObjectName(QStringLiteral("btnImgSep1"));
    btnClearImg = BarButton(tlbImg, "btnClearImg", GlyphClearImage, "Clear");
    btnClearImg->setMenu(pmClear);
    btnClearImg->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnClearImg, &QToolButton::clicked, this, [this] { ClearActiveOrSelected(); });
    // Has no clicked connection: eventFilter toggles the locks when a mouse button is released
    // over it.
    btnLockImg = BarButton(tlbImg, "btnLockImg", GlyphLockImage, "Lock/Unlock");
    btnLockImg->installEventFilter(this);
    btnFilmMode = BarButton(tlbImg, "btnFilmMode", GlyphFilmOff, "Film mode");
    btnFilmMode->installEventFilter(this);
    // A left click flips the mode the buffer has now. A right press never gets here, because
    // eventFilter takes it for the frame rate dialog.
    connect(btnFilmMode, &QToolButton::clicked, this, [this] {
        if (pImgBuff)
            ImgBuffSetFilmMode(!pImgBuff->FilmMode);
    });
}

void TImgBuffForm::BuildPreview()
{
    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setProperty("HelpContext", 10301);
    pnlPreview->setFixedHeight(128);
    auto *L = new QHBoxLayout(pnlPreview);
    L->setContentsMargins(0, 0, 0, 0);
    pbGlyphImgBox = new QWidget(pnlPreview);
    pbGlyphImgBox->setObjectName(QStringLiteral("pbGlyphImgBox"));
    pbGlyphImgBox->setFixedSize(128, 128);
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change as the mouse passes over the view frame.
    pbGlyphImgBox->setMouseTracking(true);
    pbGlyphImgBox->installEventFilter(this);
    L->addWidget(pbGlyphImgBox);
    auto *Right = new QVBoxLayout;
    cmbxContrastImg = new QComboBox(pnlPreview);
    cmbxContrastImg->setObjectName(QStringLiteral("cmbxContrastImg"));
    cmbxContrastImg->setToolTip(QStringLiteral("Current contrast mode"));
    cmbxContrastImg->addItems(ImgBuffContrastItems());
    cmbxContrastImg->setMaxVisibleItems(12);
    connect(cmbxContrastImg, &QComboBox::activated, this, [this](int I) {
        if (pImgBuff)
            ImgBuffChangeContrastMode(pImgBuff, I);
    });
    Right->addWidget(cmbxContrastImg);
    auto *Btns = new QHBoxLayout;
    btnSingleImgWnd = new QToolButton(pnlPreview);
    btnSingleImgWnd->setObjectName(QStringLiteral("btnSingleImgWnd"));
    btnSingleImgWnd->setToolTip(QStringLiteral("One window mode"));
    btnSingleImgWnd->setCheckable(true);
    // The new mode is the opposite of the buffer's flag, not the button's check state.
    // ShowWindowMode then reads the flag back, so the button shows what the buffer really has.
    connect(btnSingleImgWnd, &QToolButton::clicked, this, [this] {
        if (pImgBuff)
            ImgBuffSwitchSingleWindow(pImgBuff, !pImgBuff->flgSingleForm);
        ShowWindowMode();
    });
    btnShowAllCascade = new QToolButton(pnlPreview);
    btnShowAllCascade->setObjectName(QStringLiteral("btnShowAllCascade"));
    btnShowAllCascade->setToolTip(QStringLiteral("Cascade Selected/All"));
    btnShowAllCascade->setProperty("Tag", 2);
    btnShowAllTile = new QToolButton(pnlPreview);
    btnShowAllTile->setObjectName(QStringLiteral("btnShowAllTile"));
    btnShowAllTile->setToolTip(QStringLiteral("Tile Selected/All"));
    btnShowAllTile->setProperty("Tag", 5);
    // These two are served in eventFilter instead of by clicked, because the left button arranges
    // windows and the other buttons hide them.
    for (QToolButton *B : {btnShowAllCascade, btnShowAllTile})
        B->installEventFilter(this);
    Btns->addWidget(btnSingleImgWnd);
    Btns->addWidget(btnShowAllCascade);
    Btns->addWidget(btnShowAllTile);
    Btns->addStretch(1);
    Right->addLayout(Btns);
    Right->addStretch(1);
    L->addLayout(Right, 1);
}

namespace {

// The corners are inclusive: a box of 128 x 128 gives 0, 0, 127, 127. Painting and mouse handling
// share this rectangle, so a hit is tested against the same geometry that was drawn.
TRect GlyphBoxRect(const QWidget *Box)
{
    return TRect{0, 0, Box->width() - 1, Box->height() - 1};
}

} // namespace

// The navigator follows the image window activated last, as the histogram
// does, not the window's own buffer.
void TImgBuffForm::GlyphBoxPaint()
{
    PImgBuffer B = HistBuff();
    const int32_t Index = B ? ImgBuffGetActive(B) : -1;
    const int32_t Glyph = B ? ImgBuffGetGlyphImg(B) : -1;
    // With no buffer, no valid active image or no bitmap for it nothing is drawn, and the box
    // keeps its plain background.
    if (!ImgIndexValid(B, Index) || !GraphResIsBitmap(Glyph))
        return;
    const QImage &Pic = GraphResGetBmp(Glyph)->Image();
    if (Pic.isNull())
        return;
    const QSize Side = pbGlyphImgBox->size();
    QImage Img;
    // A picture of the box's own size needs only the pixel format changed and no scaling.
    if (Pic.size() == Side) {
        Img = Pic.convertToFormat(QImage::Format_RGB32);
    } else {
        // A preview of another side (a file's own thumbnail): fitted and
        // centred as the view rectangle assumes.
        Img = QImage(Side, QImage::Format_RGB32);
        Img.fill(Qt::black);
        // A picture of 256 x 128, for example, becomes 128 x 64 and is drawn at 0, 32, with black
        // bars of 32 rows above and below.
        const QImage Fit = Pic.scaled(Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter(&Img).drawImage((Side.width() - Fit.width()) / 2, (Side.height() - Fit.height()) / 2, Fit);
    }
    {
        // The inner block ends the canvas before Img is drawn on the widget. The frame goes onto
        // the copy, so the stored preview stays unmarked.
        TCanvas Canvas(&Img);
        ImgGlyphDrawViewRect(B, Index, Canvas, GlyphBoxRect(pbGlyphImgBox));
    }
    // Qt allows painting on a widget only while its paint event is being handled, so this method
    // may be called only from the Paint branch of eventFilter.
    QPainter(pbGlyphImgBox).drawImage(0, 0, Img);
}

// Tells eventFilter whether the event is used up. Anything but the four mouse events gives false
// and takes its normal way; a mouse event gives true even when there is no valid image to act on.
bool TImgBuffForm::GlyphBoxMouse(QEvent *Event)
{
    const QEvent::Type T = Event->type();
    if (T != QEvent::MouseButtonPress && T != QEvent::MouseMove && T != QEvent::MouseButtonRelease &&
        T != QEvent::MouseButtonDblClick)
        return false;
    PImgBuffer B = HistBuff();
    const int32_t Index = B ? ImgBuffGetActive(B) : -1;
    if (!ImgIndexValid(B, Index))
        return true;
    auto *M = static_cast<QMouseEvent *>(Event);
    const QPoint At = M->position().toPoint();
    const TRect Box = GlyphBoxRect(pbGlyphImgBox);
    // Stays at this value when no handler sets another, and the cursor is then left alone further
    // down.
    int32_t Cursor = gcUnchanged;
    switch (T) {
    case QEvent::MouseButtonPress:
        ImgGlyphMouseDown(B, Index, Box, M->button() == Qt::LeftButton, At.x(), At.y());
        break;
    case QEvent::MouseMove:
        // A move event carries no single button, so the held buttons are tested here, while a
        // press tests the button that caused it.
        ImgGlyphMouseMove(B, Index, Box, M->buttons() & Qt::LeftButton, At.x(), At.y(), Cursor);
        break;
    case QEvent::MouseButtonRelease:
        ImgGlyphMouseUp(B, Index, Box, At.x(), At.y(), Cursor);
        break;
    default:
        // Only a double click is left for this branch, since the test at the top lets no other
        // type through.
        if (M->button() == Qt::LeftButton)
            ImgWndShow(B, Index, true);
        break;
    }
    // Indexed directly with the cursor code, so the six entries must keep the order of the codes
    // from gcDefault to gcMove. The range test below keeps gcUnchanged from being used as an
    // index.
    static constexpr int16_t Cursors[] = {crDefault, crSizeNWSE, crSizeWE, crSizeNESW, crSizeNS, crMove};
    if (Cursor >= gcDefault && Cursor <= gcMove) {
        // The cursor is set on the panel, and the box inherits it. The default case removes it
        // again, so the panel follows its own parent.
        if (Cursor == gcDefault)
            pnlPreview->unsetCursor();
        else
            pnlPreview->setCursor(MouseCursor(Cursors[Cursor]));
    }
    // The frame follows the window at once.
    pbGlyphImgBox->update();
    return true;
}

void TImgBuffForm::BuildHistogram()
{
    pnlHistog = new QWidget(this);
    pnlHistog->setObjectName(QStringLiteral("pnlHistog"));
    pnlHistog->setProperty("HelpContext", 10302);
    auto *L = new QVBoxLayout(pnlHistog);
    L->setContentsMargins(5, 5, 5, 5);
    L->setSpacing(2);
    pnlPercentHistog = new QWidget(pnlHistog);
    pnlPercentHistog->setObjectName(QStringLiteral("pnlPercentHistog"));
    auto *PL = new QHBoxLayout(pnlPercentHistog);
    PL->setContentsMargins(0, 0, 0, 0);
    edMinProcHist = SmallEdit(pnlPercentHistog, "edMinProcHist", "min%", true);
    edRangeProcHist = SmallEdit(pnlPercentHistog, "edRangeProcHist", "middle%", true);
    edMaxProcHist = SmallEdit(pnlPercentHistog, "edMaxProcHist", "max%", true);
    for (QLineEdit *E : {edMinProcHist, edRangeProcHist, edMaxProcHist}) {
        PL->addWidget(E);
        PL->addWidget(new QLabel(QStringLiteral("%"), pnlPercentHistog));
    }
    L->addWidget(pnlPercentHistog);
    PntBoxHstImg = new QLabel(pnlHistog);
    PntBoxHstImg->setObjectName(QStringLiteral("PntBoxHstImg"));
    PntBoxHstImg->setToolTip(QStringLiteral("Click to open Histogram"));
    PntBoxHstImg->setMinimumHeight(60);
    // The label stretches the pixmap to its own size, so UpdateHistogram only has to make the
    // height match.
    PntBoxHstImg->setScaledContents(true);
    PntBoxHstImg->installEventFilter(this);
    L->addWidget(PntBoxHstImg, 1);
    panMinMaxHistogEdits = new QWidget(pnlHistog);
    panMinMaxHistogEdits->setObjectName(QStringLiteral("panMinMaxHistogEdits"));
    auto *EL = new QHBoxLayout(panMinMaxHistogEdits);
    EL->setContentsMargins(0, 0, 0, 0);
    edHistogImgMin = SmallEdit(panMinMaxHistogEdits, "edHistogImgMin", nullptr, false);
    stHistogImgCenter = SmallEdit(panMinMaxHistogEdits, "stHistogImgCenter", "Dbl.click => Full", true);
    edHistogImgMax = SmallEdit(panMinMaxHistogEdits, "edHistogImgMax", nullptr, false);
    for (QLineEdit *E : {edHistogImgMin, stHistogImgCenter, edHistogImgMax}) {
        EL->addWidget(E);
        // The filter serves Enter and the character check in the two outer fields, and the double
        // click in the middle one.
        E->installEventFilter(this);
    }
    L->addWidget(panMinMaxHistogEdits);
    panMinMaxCtrl = new QWidget(pnlHistog);
    panMinMaxCtrl->setObjectName(QStringLiteral("panMinMaxCtrl"));
    auto *CL = new QHBoxLayout(panMinMaxCtrl);
    CL->setContentsMargins(0, 0, 0, 0);
    // The tables Names, Hints, Texts and Codes are read with one index: entry 3 is btnMinMaxHistog
    // with the hint "Set MIN/MAX" and code 2. A new button needs an entry in each of them and a
    // place in HistogButtons.
    static const char *const Names[] = {"btnSubMinHistog",    "btnAddMinHistog", "btnSubMinMaxHistog", "btnMinMaxHistog",
                                        "btnAddMinMaxHistog", "btnSubMaxHistog", "btnAddMaxHistog"};
    static const char *const Hints[] = {"Dec. MIN", "Inc. MIN", "Lighten", "Set MIN/MAX", "Darken", "Dec. MAX", "Inc. MAX"};
    static const char *const Texts[] = {"-", "+", "\u25d1", "\u2194", "\u25d0", "-", "+"};
    static const int32_t Codes[] = {10, 11, 14, 2, 15, 12, 13};
    for (size_t i = 0; i < HistogButtons.size(); ++i) {
        auto *B = new QToolButton(panMinMaxCtrl);
        B->setObjectName(QString::fromLatin1(Names[i]));
        B->setToolTip(QString::fromLatin1(Hints[i]));
        B->setText(QString::fromUtf8(Texts[i]));
        // A click on the button leaves the keyboard focus where it is, so a field being edited
        // does not lose it.
        B->setFocusPolicy(Qt::NoFocus);
        const int32_t Code = Codes[i];
        connect(B, &QToolButton::clicked, this, [Code] {
            // The buffer is looked up at the click, so the button acts on the buffer whose
            // histogram is shown at that time.
            if (PImgBuffer B = HistBuff())
                ImgBuffHistogAction(B, Code, false, 0, 0);
        });
        HistogButtons[i] = B;
        CL->addWidget(B);
    }
    L->addWidget(panMinMaxCtrl);
}

void TImgBuffForm::BuildNameGroup()
{
    grpDefImageName = new QGroupBox(QStringLiteral("Name"), this);
    grpDefImageName->setObjectName(QStringLiteral("grpDefImageName"));
    grpDefImageName->setProperty("HelpContext", 10303);
    auto *L = new QHBoxLayout(grpDefImageName);
    edDefImageName = new QLineEdit(grpDefImageName);
    edDefImageName->setObjectName(QStringLiteral("edDefImageName"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(16);
    edDefImageName->setFont(F);
    edDefImageName->installEventFilter(this);
    // One split button: the button applies, its arrow chooses the action.
    btnRename = new QToolButton(grpDefImageName);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnRename->setPopupMode(QToolButton::MenuButtonPopup);
    cmbxRename = new QMenu(btnRename);
    cmbxRename->setObjectName(QStringLiteral("cmbxRename"));
    // Static, because the handlers below still read both tables after this method has returned.
    static const char *const Captions[] = {"<$Rename$>", "<$Default$>"};
    static const char *const RenameHints[] = {"<$Rename just scanned images.$>",
                                              "<$Rename just scanned and empty images.$>"};
    for (int32_t i = 0; i < 2; ++i) {
        QAction *A = cmbxRename->addAction(BuffTr(Captions[i]));
        connect(A, &QAction::triggered, this, [this, i] {
            // Choosing an entry only stores the kind, 0 for Rename and 1 for Default, and relabels
            // the button. Nothing is renamed until the button is clicked or Enter is released in
            // the name field.
            FRanameActionType = i;
            btnRename->setText(BuffTr(Captions[i]));
            btnRename->setToolTip(BuffTr(RenameHints[i]));
            btnRename->setFocus();
        });
    }
    btnRename->setMenu(cmbxRename);
    btnRename->setText(BuffTr(Captions[0]));
    btnRename->setToolTip(BuffTr(RenameHints[0]));
    connect(btnRename, &QToolButton::clicked, this, [this] { ApplyDefaultName(); });
    L->addWidget(edDefImageName, 1);
    L->addWidget(btnRename);
}

void TImgBuffForm::BuildMenus()
{
    // Evaluated when a menu item is triggered, so the item acts on the image active then. Without
    // a buffer the index is 0.
    const auto Active = [this] { return pImgBuff ? ImgBuffGetActive(pImgBuff) : 0; };
    // The handlers below copy Active and Post, which hold nothing but this pointer, so they stay
    // valid after BuildMenus has ended.
    const auto Post = [this](TBufEvent E, intptr_t I, intptr_t P3 = 0) { EvtPostBuf(pImgBuff, E, I, P3); };

    pmOpenRecent = new QMenu(this);
    pmOpenRecent->setObjectName(QStringLiteral("pmOpenRecent"));
    pmExchange = new QMenu(this);
    pmExchange->setObjectName(QStringLiteral("pmExchange"));
    MenuItem(pmExchange, "mniExchangeSettings", "Settings");

    pmSaveSelImg = new QMenu(this);
    pmSaveSelImg->setObjectName(QStringLiteral("pmSaveSelImg"));
    QAction *SaveActive = MenuItem(pmSaveSelImg, "mniSaveActive", "Active", [=] { Post(EvtBufSave, Active(), 0); });
    pmSaveSelImg->setDefaultAction(SaveActive);
    QMenu *Sel = SubMenu(pmSaveSelImg, "mniSaveSelected", "Selected");
    MenuItem(Sel, "mniSaveGroup", "Group", [=] { Post(EvtBufSave, -1, -1); });
    MenuItem(Sel, "mniSaveSeries", "Series", [=] { Post(EvtBufSaveSeries, 0); });
    MenuItem(Sel, "mniSaveMovie", "Movie", [=] { Post(EvtBufSaveMovie, 0); });
    MenuItem(pmSaveSelImg, "mniExport", "Export", [=] { Post(EvtBufSave, Active(), -2); });
    MenuItem(pmSaveSelImg, "mniSnapshot", "Snapshot", [=, this] { ImgBuffSnapshot(pImgBuff, Active()); });

    pmClear = new QMenu(this);
    pmClear->setObjectName(QStringLiteral("pmClear"));
    pmClear->setDefaultAction(MenuItem(pmClear, "mniClearActSel", "Active / Selected", [this] { ClearActiveOrSelected(); }));
    // The clearing is done first and the event posted after it, so its receivers find the images
    // already replaced.
    MenuItem(pmClear, "mniClearAll", "Clear All", [=, this] {
        ImgBuffClearAll(pImgBuff, false);
        Post(EvtBufImgReplaced, Active());
    });

    PopMenuBuffImg = new QMenu(this);
    PopMenuBuffImg->setObjectName(QStringLiteral("PopMenuBuffImg"));
    QMenu *P = PopMenuBuffImg;
    MenuItem(P, "mniOpen", "Open", [=, this] { ImgFileOpen(pImgBuff, Active(), QString()); });
    QMenu *Save = SubMenu(P, "mniSave", "Save");
    MenuItem(Save, "mniSaveActive2", "Active", [=] { Post(EvtBufSave, Active(), 0); });
    QMenu *Sel2 = SubMenu(Save, "mniSaveSelected2", "Selected");
    MenuItem(Sel2, "mniSaveGroup2", "Group", [=] { Post(EvtBufSave, -1, -1); });
    MenuItem(Sel2, "mniSaveSeries2", "Series", [=] { Post(EvtBufSaveSeries, 0); });
    MenuItem(Sel2, "mniSaveMovie2", "Movie", [=] { Post(EvtBufSaveMovie, 0); });
    MenuItem(P, "mniSnapshot2", "Snapshot", [=, this] { ImgBuffSnapshot(pImgBuff, Active()); });
    P->addSeparator()->setObjectName(QStringLiteral("SeparatorLine1"));
    QAction *ScanHere = MenuItem(P, "mniScanHere", "Scan HERE !", [=, this] {
        ImgBuffSetScanTarget(pImgBuff, Active());
        ImgBuffPostScanStart(pImgBuff, 1);
    });
    ScanHere->setVisible(false);
    QMenu *Scan = SubMenu(P, "mniScanSettings", "Scan Settings");
    Scan->menuAction()->setVisible(false);
    QMenu *Cycle = SubMenu(Scan, "mniScanCycle", "Cycle");
    MenuItem(Cycle, "mniScanNonstop", "Nonstop", [=, this] { ImgBuffPostScanCycle(pImgBuff, false, -1); })->setCheckable(true);
    MenuItem(Cycle, "mniScanLimited", "Limited", [=, this] { ImgBuffPostScanCycle(pImgBuff, true, -1); })->setCheckable(true);
    MenuItem(Cycle, "mniScanCycleLimitcount", "Numbers of Scans:", [=, this] { ImgBuffPostScanLimitCount(pImgBuff); });
    // Made without a handler, because the connection below needs the new check state that the
    // signal carries.
    QAction *Series = MenuItem(Cycle, "mniScanSeries", "Series mode");
    Series->setCheckable(true);
    connect(Series, &QAction::triggered, this, [this](bool On) { ImgBuffPostScanSeries(pImgBuff, On); });
    QMenu *Start = SubMenu(Scan, "mniScanStart", "Start Position");
    static const char *const StartNames[] = {"First (0)", "Current (1)", "Next and Scan (2)", "Scan And Next (3)"};
    for (int32_t i = 0; i < 4; ++i) {
        QAction *A = MenuItem(Start, "mniScanStartPos", StartNames[i], [=, this] { ImgBuffPostScanStart(pImgBuff, i); });
        A->setProperty("Tag", i);
        A->setCheckable(true);
    }
    QAction *Sync = MenuItem(Scan, "mniScanSync", "Synchronize");
    Sync->setCheckable(true);
    Sync->setVisible(false);
    connect(Sync, &QAction::triggered, this, [this](bool On) { ImgBuffPostScanSync(pImgBuff, On); });

    QAction *Rename = MenuItem(P, "mniRename", "Rename", [this] { StartRename(); });
    Rename->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    Rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action belongs to the menu, which normally is closed. Adding it to the window too makes
    // Ctrl+R work whenever the focus is in the window or one of its children.
    addAction(Rename);
    QMenu *Select = SubMenu(P, "mniSelect", "Select");
    MenuItem(Select, "mniSelectActive", "Select/Unselect Active", [=, this] { ImgBuffToggleSelected(pImgBuff, Active()); });
    MenuItem(Select, "mniSelectAll", "Select All", [this] { SelectAll(); });
    MenuItem(Select, "mniUnselectAll", "Unselect All", [=, this] {
        ImgBuffSetSelectedFrom(pImgBuff, false, 0);
        ImgBuffUpdateListBox(pImgBuff);
    });
    MenuItem(Select, "mniInverseAll", "Inverse All", [=, this] {
        ImgBuffInvertSelectionFrom(pImgBuff, 0);
        ImgBuffUpdateListBox(pImgBuff);
    });
    QMenu *Show = SubMenu(P, "pmiShow", "Show");
    QMenu *ShowSel = SubMenu(Show, "mniShowSelected", "Selected");
    MenuItem(ShowSel, "mniShowSelCascade", "Cascade", [this] { ArrangeWindows(false, false); });
    MenuItem(ShowSel, "mniShowSelTile", "Tile", [this] { ArrangeWindows(true, false); });
    QMenu *ShowAll = SubMenu(Show, "mniShowAll", "All");
    MenuItem(ShowAll, "mniShowAllCascade", "Cascade", [this] { ArrangeWindows(false, true); });
    MenuItem(ShowAll, "mniShowAllTile", "Tile", [this] { ArrangeWindows(true, true); });
    QMenu *Hide = SubMenu(P, "pmiHide", "Hide");
    MenuItem(Hide, "mniHideSelected", "Selected", [=, this] { ImgBuffHideWindows(pImgBuff, false); });
    MenuItem(Hide, "mniHideAll", "All", [=, this] { ImgBuffHideWindows(pImgBuff, true); });
    // Walks over all the images and redraws the list once at the end. With five images, the second
    // and fourth selected, LockWhere(true, 1) locks just those two, whichever image is active;
    // LockWhere(false, 2) unlocks all five.
    const auto LockWhere = [this](bool Value, int32_t Which) {
        // Which: 0 the active image, 1 the selected ones, 2 every image.
        const int32_t N = ImgBuffGetCount(pImgBuff);
        for (int32_t i = 0; i < N; ++i)
            if (Which == 2 || (Which == 1 && ImgIsSelected(pImgBuff, i)) ||
                (Which == 0 && i == ImgBuffGetActive(pImgBuff)))
                ImgSetLocked(pImgBuff, i, Value);
        ImgBuffUpdateListBox(pImgBuff);
    };
    QMenu *Lock = SubMenu(P, "mniLock", "Lock");
    MenuItem(Lock, "mniLockActive", "Active", [=] { LockWhere(true, 0); });
    MenuItem(Lock, "mniLockSelected", "Selected", [=] { LockWhere(true, 1); });
    QMenu *Unlock = SubMenu(P, "mniUnlock", "Unlock");
    MenuItem(Unlock, "mniUnlockActive", "Active", [=] { LockWhere(false, 0); });
    MenuItem(Unlock, "mniUnlockSelected", "Selected", [=] { LockWhere(false, 1); });
    MenuItem(Unlock, "mniUnlockAll", "All locked", [=] { LockWhere(false, 2); });
    MenuItem(P, "mniNewImage", "New Image", [=, this] {
        // The update is skipped when no image could be added.
        if (ImgBuffAddImage(pImgBuff))
            ImgToolUpdate(pImgBuff, Active());
    });
    MenuItem(P, "mniClear", "Clear", [this] { ClearActiveOrSelected(); });
    MenuItem(P, "mniDelete", "Delete", [this] {
        // Nothing is deleted before the user has confirmed.
        if (MsgConfirm({BuffTr("<$Are you sure to delete image(s)?$>")}))
            ImgBuffDeleteImages(pImgBuff, -1);
    });
    QMenu *Convert = SubMenu(P, "mniConvert", "Convert to...");
    // Pairs each caption with the type code that ConvertImages gets: "RGB24" gives 13. The code is
    // also stored as the item's Tag property.
    static const std::pair<const char *, int32_t> Types[] = {
        {"Monochrome( 8-bits)", 2}, {"Monochrome(16-bits)", 3}, {"Monochrome(32-bits)", 8}, {"Monochrome(64-bits)", 9},
        {"RGB24", 13},          {"RGB48", 15},           {"RGB96", 16}};
    for (const auto &[Caption, Type] : Types) {
        const int32_t T = Type;
        MenuItem(Convert, "mniConvertType", Caption, [this, T] { ConvertImages(T); })->setProperty("Tag", T);
    }
    QMenu *Kind = SubMenu(P, "mniType", "Type");
    MenuItem(Kind, "mniTypeNormal", "Normal Image", [=, this] { ImgBuffSetImageType(pImgBuff, 0); });
    MenuItem(Kind, "mniTypeDiffraction", "Diffraction Image", [=, this] { ImgBuffSetImageType(pImgBuff, 0x20000); });
    MenuItem(Kind, "mniTypeFourier", "Fourier Image", [=, this] { ImgBuffSetImageType(pImgBuff, 0x8000); });
    connect(PopMenuBuffImg, &QMenu::aboutToShow, this, [this] { OnPopMenuBuffImgPopup(); });

    pmImgBuffListItem = new QMenu(this);
    pmImgBuffListItem->setObjectName(QStringLiteral("pmImgBuffListItem"));
    // An index into ImgBuffList, which ResizeBufferDialog reads to find the buffer to resize.
    pmImgBuffListItem->setProperty("Tag", 0);
    MenuItem(pmImgBuffListItem, "mniBuffAddNew", "Add New");
    MenuItem(pmImgBuffListItem, "mniBuffDelete", "Delete")->setEnabled(false);
    MenuItem(pmImgBuffListItem, "mniBuffRename", "Rename")->setEnabled(false);
    MenuItem(pmImgBuffListItem, "mniResizeImgBuff", "Resize", [this] { ResizeBufferDialog(); });

    pmImgPanelsVis = new QMenu(this);
    pmImgPanelsVis->setObjectName(QStringLiteral("pmImgPanelsVis"));
    struct TPanelItem {
        const char *Name, *Caption;
        TBufEvent Event;
        bool TImgBuffWndSwitches::*Switch;
    };
    static const TPanelItem Panels[] = {
        {"mniPanelPreview", "Preview", EvtBufPanelPreview, &TImgBuffWndSwitches::PreviewBtnVisible},
        {"mniPanelHistogram", "Histogram", EvtBufPanelHistogram, &TImgBuffWndSwitches::HistogVisible},
        {"mniPanelName", "Name", EvtBufPanelDefaultName, &TImgBuffWndSwitches::NameVisible},
        {"mniPanelCalculator", "Calculator", EvtBufPanelCalculator, &TImgBuffWndSwitches::CalcVisible},
    };
    for (const TPanelItem &I : Panels) {
        QAction *A = MenuItem(pmImgPanelsVis, I.Name, I.Caption);
        A->setCheckable(true);
        const TBufEvent E = I.Event;
        connect(A, &QAction::triggered, this, [this, A, E] {
            // The check mark flipped already: it is the state asked for.
            EvtSendBuf(pImgBuff, E, A->isChecked() ? 1 : 0);
            // Reads the switches again, so it has to come after the event that asks for the
            // change.
            ApplyPanels();
            EndInplaceEdit(true);
        });
    }
    // Marks and switches are matched by position, so S must keep the row order of Panels: row 2 is
    // "Name", and S[2] is NameVisible. Reading the switches at each opening also picks up changes
    // made elsewhere.
    const auto CheckPanels = [this] {
        const QList<QAction *> A = pmImgPanelsVis->actions();
        const bool S[] = {ImgBuffWndSwitches.PreviewBtnVisible, ImgBuffWndSwitches.HistogVisible,
                          ImgBuffWndSwitches.NameVisible, ImgBuffWndSwitches.CalcVisible};
        for (int32_t i = 0; i < 4 && i < A.size(); ++i)
            A[i]->setChecked(S[i]);
    };
    connect(pmImgPanelsVis, &QMenu::aboutToShow, this, CheckPanels);
    // The menu's own button stays hidden: the image list's menu carries the
    // same items, so the panels (the calculator among them) can be reached.
    PopMenuBuffImg->addSeparator()->setObjectName(QStringLiteral("SeparatorPanels"));
    // The actions are shared, not copied: a check mark and its handler are the same in both menus,
    // and the image list's menu does not own them.
    PopMenuBuffImg->addActions(pmImgPanelsVis->actions());
    connect(PopMenuBuffImg, &QMenu::aboutToShow, this, CheckPanels);
}

void TImgBuffForm::BuildList()
{
    ImgList = new QListWidget(this);
    ImgList->setObjectName(QStringLiteral("ImgList"));
    ImgList->setProperty("HelpContext", 10303);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    ImgList->setFont(F);
    // This is Qt's own current row, one at a time. The images marked as selected are kept by the
    // buffer, see ImgIsSelected.
    ImgList->setSelectionMode(QAbstractItemView::SingleSelection);
    ImgList->setDragEnabled(false);
    ImgList->setMouseTracking(true);
    ImgList->setContextMenuPolicy(Qt::NoContextMenu);
    ImgList->installEventFilter(this);
    // A list view gets its keys itself but its mouse and paint events on the viewport, so the
    // filter is needed on both.
    ImgList->viewport()->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Panels, placement, closing

void TImgBuffForm::ApplyPanels()
{
    const TImgBuffWndSwitches &S = ImgBuffWndSwitches;
    pnlPreview->setVisible(S.PreviewBtnVisible);
    grpDefImageName->setVisible(S.NameVisible);
    pnlHistog->setVisible(S.HistogVisible);
    // This row and the next two lie inside pnlHistog, so their switches count only while the
    // histogram panel is shown: PercentVisible without HistogVisible shows nothing.
    pnlPercentHistog->setVisible(S.PercentVisible);
    panMinMaxHistogEdits->setVisible(S.MinMaxHistVisible);
    panMinMaxCtrl->setVisible(S.MinMaxCtrlVisible);
    pnlCalc->setVisible(S.CalcVisible);
    imgPreviewVis->setVisible(ImgListPreviewIndex > 0);
    ShowWindowMode();
}

// Takes the mode from the buffer's flag; a window without a buffer counts as multi-window mode.
// Cascade and Tile make no sense with one window, so they are hidden then.
void TImgBuffForm::ShowWindowMode()
{
    const bool Single = pImgBuff && pImgBuff->flgSingleForm;
    BtnSetToggleGlyph(btnSingleImgWnd, 0x808080, 0xFFFFFF, Single);
    btnShowAllCascade->setVisible(!Single);
    btnShowAllTile->setVisible(!Single);
}

// Puts the window at the left edge of the work area, from ImgWndDefaultTop down to the bottom, and
// records the result for moveEvent and resizeEvent. Take a work area of rows 0 to 1039, a frame of
// 30 and a minimum height of 468: a default top of 100 gives a height of 1040 - 100 - 30 = 910. A
// default top of 700 is pulled up to 1040 - 30 - 468 = 542, which leaves exactly 468.
void TImgBuffForm::PlaceAtLeft()
{
    QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!S)
        return;
    const QRect Area = S->availableGeometry();
    // What the window manager adds to the height. It is zero as long as the window has no frame
    // yet, and moveEvent then places the window again.
    const int32_t Frame = frameGeometry().height() - height();
    // Below the main window, which ends where image windows start; a main
    // window placed low still leaves the minimum height on the work area.
    const int32_t Lowest = std::max(Area.top(), Area.bottom() + 1 - Frame - minimumHeight());
    // std::clamp needs its lower bound not above its upper one. The max in Lowest guarantees that,
    // even on a work area smaller than the window.
    const int32_t Top = std::clamp(ImgWndDefaultTop, Area.top(), Lowest);
    // Keeps moveEvent and resizeEvent from answering the move and resize made here as if the user
    // had made them.
    FPlacing = true;
    move(Area.left(), Top);
    resize(width(), std::max(minimumHeight(), Area.bottom() + 1 - Top - Frame));
    FPlacing = false;
    // Taken from the window after the move, so later comparisons use the position it really got.
    FPlace = QRect(pos(), size());
    FPlacedFrame = Frame;
    // QRect::right is the last column covered, so the next one is the first free for image
    // windows: a frame over columns 0 to 362 gives 363.
    ImgWndSetDefaultOrigin(frameGeometry().right() + 1, ImgWndDefaultTop);
}

void TImgBuffForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // FPlace is null until the first PlaceAtLeft, so the sizes set during construction pass
    // without correction.
    if (FPlacing || FPlace.isNull() || !isVisible())
        return;
    // Only the right edge moves: left, top and the height to the work
    // area's bottom stay.
    FPlacing = true;
    // Dragging the left edge changes the position too. It is put back here, and only the new width
    // remains.
    if (pos() != FPlace.topLeft())
        move(FPlace.topLeft());
    QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen();
    if (S) {
        const int32_t Frame = frameGeometry().height() - height();
        const int32_t H = S->availableGeometry().bottom() + 1 - frameGeometry().top() - Frame;
        // If the rest of the work area is less than the minimum height, the height stays as it is.
        if (H != height() && H >= minimumHeight())
            resize(width(), H);
    }
    FPlacing = false;
    FPlace = QRect(pos(), size());
    // Image windows open right of the new width.
    ImgWndSetDefaultOrigin(frameGeometry().right() + 1, ImgWndDefaultTop);
}

void TImgBuffForm::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    // Placed before the window manager framed it (X11), the window reached
    // below the work area by its frame: placed again now that it is known.
    if (!FPlacing && isVisible() && !FPlace.isNull() && frameGeometry().height() - height() != FPlacedFrame) {
        // Stores the new frame height in FPlacedFrame, so the test above fails on the next move
        // and the placing does not repeat itself.
        PlaceAtLeft();
        return;
    }
    // The window keeps to the left edge of the work area.
    if (!FPlacing && isVisible() && !FPlace.isNull() && pos() != FPlace.topLeft()) {
        // A window dragged away is moved straight back. The flag stops the move event caused by
        // this from starting another round.
        FPlacing = true;
        move(FPlace.topLeft());
        FPlacing = false;
    }
    // The frame may be known only now.
    if (isVisible())
        ImgWndSetDefaultOrigin(frameGeometry().right() + 1, ImgWndDefaultTop);
}

void TImgBuffForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    setWindowTitle(BuffTr("<$Buffers$>"));
    // On the first showing this sets FPlace, and with it the rules in moveEvent and resizeEvent
    // start to work.
    PlaceAtLeft();
    // Picks up switches that were changed while the window was hidden.
    ApplyPanels();
}

void TImgBuffForm::changeEvent(QEvent *Event)
{
    // An open rename does not outlast the window's activation, so it is ended before another
    // window is worked in.
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
        EndInplaceEdit(false);
    QWidget::changeEvent(Event);
}

// Outside the service view a close request is refused and the window stays. ApplyServiceView takes
// away the close button in the same state, so the two must agree.
void TImgBuffForm::closeEvent(QCloseEvent *Event)
{
    if (ProgServiceView)
        Event->accept();
    else
        Event->ignore();
}

// Can be called at any time to match the window with ProgServiceView: the constructor calls it
// once, and event calls it again on the broadcast.
void TImgBuffForm::ApplyServiceView()
{
    if (QAction *Sep = PopMenuBuffImg->findChild<QAction *>(QStringLiteral("SeparatorLine1")))
        Sep->setVisible(ProgServiceView);
    const Qt::WindowFlags F = windowFlags();
    const Qt::WindowFlags Want = ProgServiceView ? (F | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)
                                                 : (F & ~Qt::WindowCloseButtonHint);
    // Done only on a real change, because new flags hide and show the window again. Qt keeps the
    // close button away only if CustomizeWindowHint is set, and then the title bar has to be asked
    // for as well.
    if (Want != F)
        SvcSetWindowFlags(this, Want | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

bool TImgBuffForm::event(QEvent *Event)
{
    // Each such broadcast counts as handled, but only the one with parameter 10 has an effect
    // here.
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == 10)
            ApplyServiceView();
        return true;
    }
    return QWidget::event(Event);
}

void TImgBuffForm::UpdateImageCount()
{
    pnlCalc->UpdateImageCount();
}

// ---------------------------------------------------------------------------
// Menus and buttons

void TImgBuffForm::OnPopMenuBuffImgPopup()
{
    if (QAction *Limit = PopMenuBuffImg->findChild<QAction *>(QStringLiteral("mniScanCycleLimitcount")))
        Limit->setText(Format(QStringLiteral("%s: %d"), BuffTr("<$Number of Scans$>"), 0));
    const bool Single = pImgBuff && pImgBuff->flgSingleForm;
    // A submenu is hidden through its action in the parent menu; the visibility of the QMenu
    // itself only says whether it is popped up. With a single window there is nothing to arrange
    // or hide.
    for (const char *N : {"pmiShow", "pmiHide"})
        if (auto *M = PopMenuBuffImg->findChild<QMenu *>(QString::fromLatin1(N)))
            M->menuAction()->setVisible(!Single);
    if (QAction *Sep = PopMenuBuffImg->findChild<QAction *>(QStringLiteral("SeparatorLine1")))
        Sep->setVisible(ProgServiceView);
}

// The marks are set first, then the list is redrawn, and the event goes out last, so its receivers
// see the finished selection.
void TImgBuffForm::SelectAll()
{
    if (!pImgBuff)
        return;
    ImgBuffSetSelectedFrom(pImgBuff, true, 0);
    ImgBuffUpdateListBox(pImgBuff);
    EvtPostBuf(pImgBuff, EvtBufSelectionChanged, -1);
}

// A single selected image is enough to send the clearing to the selection; without one,
// ImgBuffClearImage gets -1 instead of an index. The event carries the active image's index in
// both cases.
void TImgBuffForm::ClearActiveOrSelected()
{
    if (!pImgBuff)
        return;
    if (ImgBuffCountSelected(pImgBuff, 0) > 0)
        ImgBuffClearAll(pImgBuff, true);
    else
        ImgBuffClearImage(pImgBuff, -1);
    EvtPostBuf(pImgBuff, EvtBufImgReplaced, ImgBuffGetActive(pImgBuff));
}

void TImgBuffForm::ArrangeWindows(bool Tile, bool All)
{
    if (!pImgBuff)
        return;
    // The menu entries and buttons for this are hidden in single window mode; a call that comes
    // all the same ends with a message and changes nothing.
    if (pImgBuff->flgSingleForm) {
        MsgError({BuffTr("<$Multiwindowing mode need!$>")});
        return;
    }
    ImgBuffArrangeWindows(pImgBuff, Tile, All);
}

// ---------------------------------------------------------------------------
// The window's keys, the wheel, the buttons that act on mouse-up

bool TImgBuffForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // True ends an event here, and false lets the widget handle it as well. The order of the tests
    // matters: the window's keys and the wheel come first, then the navigator, the rename editor
    // and the list, and the single controls last.
    const QEvent::Type T = Event->type();
    auto *W = qobject_cast<QWidget *>(Watched);
    if (T == QEvent::KeyPress && W && (W == this || isAncestorOf(W))) {
        auto *K = static_cast<QKeyEvent *>(Event);
        // Tells ImgBuffWindowKey that the focus is in a text or number field, where copy and paste
        // keys have a meaning of their own.
        const bool Text = qobject_cast<QLineEdit *>(W) || qobject_cast<QAbstractSpinBox *>(W);
        switch (ImgBuffWindowKey(K->key(), K->modifiers(), Text)) {
        case TImgBuffWndKey::Copy: EvtPostBuf(pImgBuff, EvtBufCopyToClipboard, ImgBuffGetActive(pImgBuff), 1); return true;
        case TImgBuffWndKey::Paste: ImgPasteFromClipboard(pImgBuff, ImgBuffGetActive(pImgBuff)); return true;
        case TImgBuffWndKey::None: break;
        }
    }
    if (T == QEvent::Wheel && W && isAncestorOf(W) && !qobject_cast<QMenu *>(W)) {
        // A negative result means that there is no image to go to.
        const int32_t To = ImgBuffWheelTarget(pImgBuff, static_cast<QWheelEvent *>(Event)->angleDelta().y());
        if (To >= 0) {
            // The rename is ended and the old image's window repainted while the old image is
            // still the active one. After ImgBuffActivate both calls would work on the new image.
            EndInplaceEdit(true);
            ImgWndRepaint(pImgBuff, ImgBuffGetActive(pImgBuff));
            ImgBuffActivate(pImgBuff, To, 0);
        }
        // Consumed even when the image does not change, so a combo box or spin box under the mouse
        // does not alter its value by the wheel.
        return true;
    }
    if (Watched == pbGlyphImgBox) {
        if (T == QEvent::Paint) {
            GlyphBoxPaint();
            return true;
        }
        // Events other than the mouse ones come back as false, so the box still gets its resize,
        // show and similar events.
        return GlyphBoxMouse(Event);
    }
    if (Watched == edInplaceRename && T == QEvent::KeyRelease)
        return RenameEditorKey(static_cast<QKeyEvent *>(Event));
    if (Watched == edInplaceRename && T == QEvent::FocusOut) {
        EndInplaceEdit(false);
        // Not consumed, because the editor must handle its own loss of focus too.
        return false;
    }
    if (Watched == ImgList || Watched == ImgList->viewport()) {
        switch (T) {
        case QEvent::MouseButtonPress: return ListMouseDown(static_cast<QMouseEvent *>(Event));
        case QEvent::MouseButtonDblClick: return ListDblClick(static_cast<QMouseEvent *>(Event));
        case QEvent::MouseMove: return ListMouseMove(static_cast<QMouseEvent *>(Event));
        case QEvent::MouseButtonRelease: return ListMouseUp(static_cast<QMouseEvent *>(Event));
        // Forgets a press once the mouse has left, so a later move is not taken for a drag that
        // began in the list.
        case QEvent::Leave: ImgListMouseIsDown = false; break;
        case QEvent::ToolTip:
            // The hint of the item under the mouse now, not the last one set,
            // and only in the program's hint window: the toolkit's own tip
            // never shows the list's hint beside it.
            if (Watched == ImgList->viewport()) {
                const int32_t Item = pImgBuff ? ItemAt(static_cast<QHelpEvent *>(Event)->pos()) : -1;
                if (Item >= 0)
                    ShowListHint(Item);
                else
                    ClearListHint();
            }
            // Consumed with or without an item, since otherwise Qt would show its own tip.
            return true;
        case QEvent::Paint:
            // The rows may have changed under a mouse that did not move, so the hint is checked
            // with each paint of the list.
            if (Watched == ImgList->viewport())
                RefreshListHint();
            break;
        case QEvent::KeyPress:
            // Keys are taken from the list alone, not from the viewport, which is filtered as
            // well.
            if (Watched == ImgList)
                return ListKeyDown(static_cast<QKeyEvent *>(Event));
            break;
        case QEvent::KeyRelease:
            if (Watched == ImgList)
                return ListKeyUp(static_cast<QKeyEvent *>(Event));
            break;
        case QEvent::Drop:
            // Only noted for the drop's own handling, which still follows because the event is not
            // consumed. The Alt key is read at the moment of the drop, while the position is also
            // kept up to date during the drag.
            FDropPos = static_cast<QDropEvent *>(Event)->position().toPoint();
            FDropAlt = static_cast<QDropEvent *>(Event)->modifiers() & Qt::AltModifier;
            break;
        case QEvent::DragMove:
            FDropPos = static_cast<QDragMoveEvent *>(Event)->position().toPoint();
            break;
        default: break;
        }
        return false;
    }
    if (T == QEvent::MouseButtonRelease) {
        auto *M = static_cast<QMouseEvent *>(Event);
        if (Watched == btnLockImg) {
            ImgBuffToggleLocks(pImgBuff);
            // The button must still see the release, or it would stay drawn as pressed.
            return false;
        }
        if (Watched == btnShowAllCascade || Watched == btnShowAllTile) {
            // The left button arranges the selected windows, or all of them when none is selected:
            // with two images selected, All is false; with none, it is true. Any other button
            // hides all the windows.
            if (M->button() == Qt::LeftButton)
                ArrangeWindows(Watched == btnShowAllTile, ImgBuffCountSelected(pImgBuff, 0) == 0);
            else
                ImgBuffHideWindows(pImgBuff, true);
            EvtPostBuf(pImgBuff, EvtBufWindowsArranged, ImgBuffGetActive(pImgBuff));
            return false;
        }
        if (Watched == PntBoxHstImg) {
            ImgBuffCommand(EvtCmdShowContrast, EvtBufPrm(HistBuff()), -1);
            return false;
        }
        if (Watched == labImgBuffCaption && M->button() == Qt::RightButton) {
            pmImgBuffListItem->popup(M->globalPosition().toPoint());
            return true;
        }
    }
    if (T == QEvent::MouseButtonPress && Watched == btnFilmMode &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::RightButton) {
        // Taken on the press and consumed, so the button never sees the right click, while a left
        // press passes on and ends in clicked.
        FrameRateDialog();
        return true;
    }
    if (T == QEvent::MouseButtonDblClick && Watched == stHistogImgCenter) {
        if (PImgBuffer B = HistBuff())
            ImgBuffHistogAction(B, 1, false, 0, 0);
        return true;
    }
    if (T == QEvent::KeyPress && (Watched == edHistogImgMin || Watched == edHistogImgMax)) {
        auto *K = static_cast<QKeyEvent *>(Event);
        if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) {
            // Only Enter applies the number; the field is not read while the user is typing.
            HistogEditEnter(Watched == edHistogImgMin);
            return true;
        }
        // Arrow keys give an empty text and backspace a code below the space, so both pass. "5"
        // and "-" pass as well, while "a" and "." are swallowed. Text that gets in by other means
        // is still tested by TryStrToInt in HistogEditEnter.
        const QString Txt = K->text();
        // Digits, "-" and backspace; every other character is dropped.
        if (Txt.size() == 1 && Txt.at(0) >= QLatin1Char(' ') && !Txt.at(0).isDigit() && Txt.at(0) != QLatin1Char('-'))
            return true;
    }
    // Acts on the release and is not consumed, so the field handles the key as usual.
    if (T == QEvent::KeyRelease && Watched == edDefImageName) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            ApplyDefaultName();
    }
    // The picture and the numbers are brought up to date just before the label paints. The event
    // then goes on to the label, which draws its pixmap.
    if (T == QEvent::Paint && Watched == PntBoxHstImg)
        UpdateHistogram();
    return QWidget::eventFilter(Watched, Event);
}

void TImgBuffForm::UpdateHistogram()
{
    PImgBuffer B = HistBuff();
    // Without a valid active image the last picture and numbers stay as they are.
    if (!B || !ImgIndexValid(B, ImgBuffGetActive(B)))
        return;
    // Called while the histogram paints: only a change may ask for another
    // paint, or the window repaints without end.
    const auto Set = [](auto *W, const QString &Text) {
        if (W->text() != Text)
            W->setText(Text);
    };
    TImgBuffRangeTexts R;
    // On false the fields keep their earlier texts.
    if (ImgBuffRangeTexts(B, R)) {
        Set(edHistogImgMin, R.Min);
        Set(stHistogImgCenter, R.Centre);
        Set(edHistogImgMax, R.Max);
        Set(edMinProcHist, R.PercentMin);
        Set(edRangeProcHist, R.PercentCentre);
        Set(edMaxProcHist, R.PercentMax);
    }
    // The label may have no height yet, and the image needs at least one row.
    const int32_t H = std::max(1, PntBoxHstImg->height());
    const QColor Face = palette().color(QPalette::Button);
    // The background colour is handed over with red in the lowest byte: red F0, green E0 and blue
    // D0 become 00D0E0F0.
    const QImage Img = ImgBuffHistogramImage(B, H, [](int32_t b) { return b; },
                                             uint32_t(Face.red()) | uint32_t(Face.green()) << 8 | uint32_t(Face.blue()) << 16);
    // The shown pixmap is converted to the new image's format before the comparison. In another
    // format equal pictures could count as different, and each paint would set the pixmap again.
    if (!Img.isNull() && Img != PntBoxHstImg->pixmap().toImage().convertToFormat(Img.format())) {
        const QSignalBlocker Block(PntBoxHstImg);
        PntBoxHstImg->setPixmap(QPixmap::fromImage(Img));
    }
}

// Replaces one end of the visible range and keeps the other. With a range of 20 to 200, typing 50
// as the minimum sends 50 to 200; typing it as the maximum sends 20 to 50. Text that is not a
// whole number is ignored.
void TImgBuffForm::HistogEditEnter(bool IsMin)
{
    PImgBuffer B = HistBuff();
    int32_t V = 0;
    if (!B || !TryStrToInt((IsMin ? edHistogImgMin : edHistogImgMax)->text(), V))
        return;
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, ImgBuffGetActive(B), Lo, Hi);
    ImgBuffCommand(EvtCmdSetRange, EvtBufPrm(B), -1, IsMin ? double(V) : Lo, IsMin ? Hi : double(V), true);
}

// ---------------------------------------------------------------------------
// Dialogs of whole buffers and image types

void TImgBuffForm::ResizeBufferDialog()
{
    // The fallback when the menu's Tag is no valid index into ImgBuffList or the entry there is
    // null.
    PImgBuffer B = pImgBuff;
    const int32_t Index = pmImgBuffListItem->property("Tag").toInt();
    if (Index >= 0 && size_t(Index) < ImgBuffList.size() && ImgBuffList[size_t(Index)])
        B = ImgBuffList[size_t(Index)];
    if (!B)
        return;
    // Serves as the starting text of the dialog, which writes the answer back into the same
    // variable.
    QString Value = QString::number(ImgBuffGetCount(B));
    if (!MsgDefineValue(Value, {BuffTr("<$Enter New Buffer Length$>")}, QString(), Value, QString(), nullptr, true,
                        LngTranslateFmt(QStringLiteral("<$Resize Image Buffer: %s$>"), {B->NameBuff},
                                        QStringLiteral("ImgBuffForm"))))
        return;
    // The size of the buffer's active image is passed on as the image size for the resized buffer.
    int32_t W = 0, H = 0;
    ImgGetSize(B, ImgBuffGetActive(B), W, H);
    const int32_t Count = ImgBuffLengthFromText(Value);
    // Tested before the size, because this marker is a number too and could otherwise run into the
    // message about an illegal size.
    if (Count == ImgBuffLengthNotNumber) {
        MsgError({LngTranslateFmt(QStringLiteral("<$\"%s\" is not Invalid number!$>"), {Value},
                                  QStringLiteral("ImgBuffForm"))});
        return;
    }
    if (Count <= 0) {
        MsgError({BuffTr("<$Illegal size of buffer!$>")});
        return;
    }
    ImgBuffSetSize(B, Count, W, H, false, false);
}

void TImgBuffForm::ConvertImages(int32_t ItemType)
{
    if (!pImgBuff)
        return;
    // Kept in a variable so that it lives until the method returns, whichever way that happens.
    const auto Wait = MouseHourGlass();
    const QVector<int32_t> Scope = ImgBuffGetSelectedList(pImgBuff);
    // All the images are checked before the first one is converted. If the third of four is
    // locked, none is changed, and no half-converted selection is left behind.
    for (int32_t I : Scope)
        if (ImgIsLocked(pImgBuff, I)) {
            MsgError({BuffTr("<$Unlock the image to convert!$>")});
            return;
        }
    for (int32_t I : Scope)
        ImgBuffConvertImage(pImgBuff, I, ItemType);
}

void TImgBuffForm::FrameRateDialog()
{
    if (!pImgBuff)
        return;
    QString Value = StrFloatToText(ImgBuffGetFrameRate(pImgBuff), 6, 2, true);
    if (!MsgDefineValue(Value, {BuffTr("<$Enter Frames per second$>")}, QString(), Value, QString(), nullptr, true,
                        btnFilmMode->toolTip()))
        return;
    double Rate = 0;
    // A text that gives no rate leaves the current one unchanged, without a message.
    if (ImgBuffFrameRateFromText(Value, Rate))
        ImgBuffSetFrameRate(pImgBuff, Rate);
}

// Takes an image reference as text and shows its first image in the field. A text that does not
// parse, or names no image, changes nothing.
void TImgBuffForm::DropOnCalcField(QWidget *Field, const QString &Text)
{
    PImgBuffer B = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    if (!ImgRefParse(Text.trimmed(), B, Count, Indexes) || Indexes.isEmpty())
        return;
    // Indexes count from 0 and the fields from 1, so a dropped image of index 4 shows as 5. The
    // spin box itself holds the value within its limits.
    if (auto *S = qobject_cast<QSpinBox *>(Field))
        S->setValue(Indexes.first() + 1);
}

// ---------------------------------------------------------------------------
// The one window

TImgBuffForm *ImgBuffCreateForm()
{
    // Made once, without a parent, so no other widget deletes it and ImgBuffFormDone has to.
    if (!ImgBuffForm)
        ImgBuffForm = new TImgBuffForm;
    return ImgBuffForm;
}

void ImgBuffShowForm()
{
    TImgBuffForm *F = ImgBuffCreateForm();
    // Shown before the image window: showEvent places this window and sets the origin from which
    // image windows open beside it.
    F->show();
    if (ActImgBuff && ImgIndexValid(ActImgBuff, ImgBuffGetActive(ActImgBuff)))
        ImgWndShow(ActImgBuff, ImgBuffGetActive(ActImgBuff), true);
}

void ImgBuffFormPlace()
{
    // A hidden window needs no placing now, because showEvent does it at the next showing.
    if (ImgBuffForm && ImgBuffForm->isVisible())
        ImgBuffForm->PlaceAtLeft();
}

void ImgBuffFocusForm(bool TakeKeys)
{
    TImgBuffForm *F = ImgBuffCreateForm();
    // True only if this call has to set the attribute itself. An attribute that was set before is
    // then neither set again nor cleared below.
    const bool Quiet = !TakeKeys && !F->testAttribute(Qt::WA_ShowWithoutActivating);
    if (Quiet)
        F->setAttribute(Qt::WA_ShowWithoutActivating, true);
    F->show();
    F->raise();
    // Needed just around show; left on, it would keep later showings of the window from activating
    // it.
    if (Quiet)
        F->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (TakeKeys)
        F->activateWindow();
}

void ImgBuffEndInplaceEdit(bool FocusList)
{
    if (ImgBuffForm)
        ImgBuffForm->EndInplaceEdit(FocusList);
}

// Makes and shows the window if needed and returns its menu for the caller to open. The menu still
// belongs to the window and must not be deleted.
QMenu *ImgBuffListPopup()
{
    TImgBuffForm *F = ImgBuffCreateForm();
    if (!F->isVisible())
        ImgBuffShowForm();
    F->OnPopMenuBuffImgPopup();
    return F->PopMenuBuffImg;
}

void ImgBuffFormImageCount(PImgBuffer Buff)
{
    // The calculator's limits follow the window's own buffer, so a change in another buffer is
    // ignored.
    if (ImgBuffForm && Buff && Buff == ImgBuffForm->pImgBuff)
        ImgBuffForm->UpdateImageCount();
}

void ImgBuffRepaintHistogram()
{
    // Only asks for a paint: eventFilter then runs UpdateHistogram, so this call renews the
    // numbers as well as the picture.
    if (ImgBuffForm && ImgBuffForm->PntBoxHstImg)
        ImgBuffForm->PntBoxHstImg->update();
}

void ImgBuffFormShowWindowMode(PImgBuffer Buff)
{
    // Another buffer's window mode must not change the buttons, which show the mode of this
    // window's buffer.
    if (ImgBuffForm && Buff && Buff == ImgBuffForm->pImgBuff)
        ImgBuffForm->ShowWindowMode();
}

void ImgBuffFormShowContrastMode(PImgBuffer Buff)
{
    if (!ImgBuffForm)
        return;
    QComboBox *C = ImgBuffForm->cmbxContrastImg;
    int32_t Index = C->currentIndex();
    // Index starts as the current entry, and the box is touched only when the function reports a
    // mode to show.
    if (ImgBuffShowContrastMode(Buff, C->count(), Index)) {
        const QSignalBlocker Block(C);
        C->setCurrentIndex(Index);
    }
}

void ImgBuffFormShowDefImageName()
{
    if (ImgBuffForm)
        ImgBuffForm->ShowDefImageName();
}

void ImgBuffFormTakeBackFocus()
{
    // Only while a rename is open; at other times the focus stays with whoever has it.
    if (ImgBuffForm && ImgBuffForm->edInplaceRename->isVisible())
        ImgBuffFocusForm();
}

// Works on a copy of the box's entries: ImgBuffSetHandyEntry changes the copy and the index, and
// the box is rebuilt only if the number of entries or the index has become different.
void ImgBuffFormHandyEntry(bool Show)
{
    if (!ImgBuffForm)
        return;
    QComboBox *C = ImgBuffForm->cmbxContrastImg;
    QStringList Items;
    for (int i = 0; i < C->count(); ++i)
        Items << C->itemText(i);
    int32_t Current = C->currentIndex();
    ImgBuffSetHandyEntry(Items, Current, Show);
    if (Items.size() == C->count() && Current == C->currentIndex())
        return;
    // Clearing and refilling moves the current index in between, first to none and then to the
    // first entry. The blocker keeps these steps from being reported, and the wanted index is set
    // at the end.
    const QSignalBlocker Block(C);
    C->clear();
    C->addItems(Items);
    C->setCurrentIndex(Current);
}

void ImgBuffFormDone()
{
    // Deleting a null pointer does nothing, so the call is also fine when no window was ever made,
    // or when it comes twice.
    delete ImgBuffForm.data();
    ImgBuffForm = nullptr;
}
