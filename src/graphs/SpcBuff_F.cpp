/*
 * Shows the spectra of the active package as an owner-drawn list with a preview of the active one,
 * and turns mouse, keyboard, menu, toolbar and file drops into calls on the spectrum buffer. The
 * window keeps no spectrum data: list items are empty strings, and painting asks the buffer by row
 * index. Changes come back through SpcBuffWndHooks, which the constructor fills and the destructor
 * empties, so the hooks must be in place before the first list rebuild. Mouse presses, drags and
 * arrow keys reach the window through its event filter, which replaces the list's own handling of
 * them. Saving is handed to the event server.
 */
#include "graphs/SpcBuff_F.h"

#include "core/Events_H.h"
#include "core/ImgTool_H.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/Drag_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QUuid>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// The single window. A QPointer turns null when the window is destroyed elsewhere, so
// SpcBuffWndCreate can tell that it has to make a new one.
QPointer<TSpcBuffWnd> SpcBuffWnd;
// Told when the window is shown or hidden. It may stay null, so calls go through
// SpcBuffWndSwitchFollows, which tests it.
void (*SpcBuffWndVisibleHook)(bool Visible) = nullptr;

namespace {

void SpcBuffWndSwitchFollows(bool Visible)
{
    if (SpcBuffWndVisibleHook)
        SpcBuffWndVisibleHook(Visible);
}

// Colours are stored with red in the lowest byte: this one is red 0xC0, green 0, blue 0xFF, a
// violet. Read as the usual RRGGBB it would come out wrong.
constexpr TColor SpcLockedColor = 0x00FF00C0;
constexpr TColor SpcSelectedColor = 0x00C0C0C0;
constexpr int SpcGlyphSize = 16;

// Unpacks red from bits 0-7, green from 8-15 and blue from 16-23. SpcBuffChooseColor packs in the
// same order, so the two must change together.
QColor SpcColor(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

// The buffer, package and active spectrum are asked for at the moment of use. The menu and button
// handlers therefore act on what is active when they are triggered, not on what was active when
// the menus were built.
int32_t Buff() { return SpcBuffGetHandle(); }
int32_t Pkg() { return SpcBuffGetActivePkg(); }
int32_t Active() { return SpcBuffGetActiveSpc(); }

// Passes just the command, with zeros for the remaining arguments. The receiver gets no buffer,
// package or spectrum index from here and has to find them itself.
void PostSave(int32_t Cmd)
{
    EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), Cmd, 0, 0, 0, 0, 0, 0);
}

// Paints by row number alone, because the items hold no text. A row must therefore equal the
// spectrum's index in the active package; sorting or filtering the list would break that.
class TSpcItemDelegate : public QStyledItemDelegate {
public:
    explicit TSpcItemDelegate(TSpcBuffWnd *W) : QStyledItemDelegate(W), FWnd(W) {}
    void paint(QPainter *P, const QStyleOptionViewItem &O, const QModelIndex &I) const override
    {
        FWnd->SpcBuffDrawItem(*P, O.rect, I.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(100, FWnd->ItemHeight());
    }

private:
    TSpcBuffWnd *FWnd;
};

// Shows a ready-made image, so a repaint does not have to draw the curve again. SpcBuffDrawPreview
// replaces the image when the spectrum changes; a null image leaves the plain button colour.
class TSpcPreview : public QWidget {
public:
    explicit TSpcPreview(QWidget *Parent) : QWidget(Parent) {}
    QImage Image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        P.fillRect(rect(), palette().color(QPalette::Button));
        if (!Image.isNull())
            P.drawImage(0, 0, Image);
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { SpcBuffShowViewer(); }
};

} // namespace

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TSpcBuffWnd::TSpcBuffWnd(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("SpcBuffWnd"));
    setWindowTitle(QStringLiteral("Graph buffer"));
    resize(271, 387);
    QFont F(QStringLiteral("Tahoma"));
    F.setPointSize(8);
    setFont(F);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(0, 0, 0, 0);
    Lay->setSpacing(0);

    tlbSpc = new QToolBar(this);
    tlbSpc->setObjectName(QStringLiteral("tlbSpc"));
    // The hint becomes the action's text after translation, and the tooltip is copied from that
    // text so that the two agree.
    const auto Btn = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Hint) {
        QAction *A = tlbSpc->addAction(style()->standardIcon(Icon), LngTranslate(QString::fromLatin1(Hint)));
        A->setObjectName(QLatin1String(Name));
        A->setToolTip(A->text());
        return A;
    };
    btnOpenSpc = Btn("btnOpenSpc", QStyle::SP_DialogOpenButton, "Open graph");
    btnSaveSpc = Btn("btnSaveSpc", QStyle::SP_DialogSaveButton, "Save active graph");
    tlbSpc->addSeparator();
    btnDeleteSpc = Btn("btnDeleteSpc", QStyle::SP_TrashIcon, "Delete");
    btnLock = Btn("btnLock", QStyle::SP_DialogNoButton, "Lock/Unlock");
    btnRenameSpc = Btn("btnRenameSpc", QStyle::SP_FileDialogDetailedView, "Rename");
    // Renaming stays reachable through the context menu; the hidden action is still connected in
    // MakeMenus.
    btnRenameSpc->setVisible(false);
    btnCheck = Btn("btnCheck", QStyle::SP_DialogApplyButton, "Check/Uncheck");
    Lay->addWidget(tlbSpc);

    pnlSpcPreview = new QFrame(this);
    pnlSpcPreview->setObjectName(QStringLiteral("pnlSpcPreview"));
    pnlSpcPreview->setFrameShape(QFrame::Panel);
    pnlSpcPreview->setFrameShadow(QFrame::Sunken);
    pnlSpcPreview->setFixedHeight(83);
    auto *PLay = new QVBoxLayout(pnlSpcPreview);
    PLay->setContentsMargins(2, 2, 2, 2);
    pbSpcPreview = new TSpcPreview(pnlSpcPreview);
    pbSpcPreview->setObjectName(QStringLiteral("pbSpcPreview"));
    PLay->addWidget(pbSpcPreview);
    Lay->addWidget(pnlSpcPreview);

    lstSpcList = new QListWidget(this);
    lstSpcList->setObjectName(QStringLiteral("lstSpcList"));
    QFont LF(QStringLiteral("Arial"));
    LF.setPointSize(10);
    lstSpcList->setFont(LF);
    // Rows share one height from ItemHeight, which depends on the list font and not on the row, so
    // the view need not measure them one by one.
    lstSpcList->setUniformItemSizes(true);
    lstSpcList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSpcList->setItemDelegate(new TSpcItemDelegate(this));
    lstSpcList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a scroll area arrive at its viewport, key events at the list itself, hence a
    // filter on both.
    lstSpcList->viewport()->installEventFilter(this);
    lstSpcList->installEventFilter(this);
    Lay->addWidget(lstSpcList, 1);

    // A child of the window, not of the list: it floats over the row being renamed, and
    // SpcBuffBeginRename adds the list's position to place it.
    edtRename = new QLineEdit(this);
    edtRename->setObjectName(QStringLiteral("edtRename"));
    edtRename->setFrame(false);
    QFont RF(QStringLiteral("Arial"));
    RF.setPixelSize(14);
    edtRename->setFont(RF);
    edtRename->hide();
    edtRename->installEventFilter(this);

    dlgColorSpc = new QColorDialog(this);
    dlgColorSpc->setObjectName(QStringLiteral("dlgColorSpc"));
    dlgColorSpc->setOption(QColorDialog::DontUseNativeDialog);
    dlgColorSpc->setCurrentColor(Qt::black);

    // Needs the toolbar and the list to exist already, as it attaches menus to the toolbar's
    // buttons.
    MakeMenus();
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport and not from the list.
    connect(lstSpcList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { pmSpcMenu->popup(lstSpcList->viewport()->mapToGlobal(P)); });

    FPrevItemIndex = 0;
    SpcBuffSetGlyphSize(SpcGlyphSize, SpcGlyphSize);
    SpcBuffInit();
    // Files dropped on the list are opened one after another in the active package. The drag-over
    // handler accepts at any position and with any modifier keys.
    FDropSpc = std::make_unique<TDropTarget>();
    FDropSpc->AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) { SpcBuffOpenFiles(DragMediumToFiles(M)); });
    FDropSpc->OnDragOver = [](Qt::KeyboardModifiers, QPoint) { return true; };
    FDropSpc->Register(lstSpcList);

    // Makes n empty items, one per row to paint; their content is drawn by the delegate from the
    // buffer.
    SpcBuffWndHooks.RebuildList = [this](int32_t n) {
        lstSpcList->clear();
        for (int32_t i = 0; i < n; ++i)
            lstSpcList->addItem(QString());
    };
    // An index outside the list is ignored, and a row that is already current is not set again.
    SpcBuffWndHooks.SetItemIndex = [this](int32_t i) {
        if (i >= 0 && i < lstSpcList->count() && lstSpcList->currentRow() != i)
            lstSpcList->setCurrentRow(i);
    };
    SpcBuffWndHooks.RepaintList = [this] { lstSpcList->viewport()->update(); };
    SpcBuffWndHooks.DrawPreview = [this] { SpcBuffDrawPreview(); };
    SpcBuffWndHooks.ShowWindow = [this] { show(); };
    // Beside the Buffers window at first; a configuration's stored place and
    // visibility win.
    WndPlaceNewForm(this, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    // Registered under the same GUID as the creator in SpcBuffWndInit. The default place is set
    // before the restore, so that a stored place overrides it.
    WndRegisterForm(this, QString::fromLatin1(SpcBuffWndGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
    // Comes last because the rows are made through the RebuildList hook set above.
    SpcBuffRebuildList();
}

// The hooks capture this window, so they are emptied here, before the base class deletes the list
// and the other child widgets they use.
TSpcBuffWnd::~TSpcBuffWnd()
{
    if (FDropSpc)
        FDropSpc->Revoke();
    SpcBuffWndHooks = {};
}

// Builds the context menu and the drop-down menus of the save and delete buttons, then connects
// the toolbar. Entries named Active act on the active spectrum whatever is selected, while the
// toolbar's lock and check buttons prefer the selection.
void TSpcBuffWnd::MakeMenus()
{
    const auto Item = [this](QMenu *M, const char *Text, std::function<void()> Do) {
        QAction *A = M->addAction(QString::fromLatin1(Text));
        // With the window as context object the connection ends with the window, so a handler that
        // captured it can't run afterwards.
        connect(A, &QAction::triggered, this, [Do] { Do(); });
        return A;
    };
    // Guards the Selected entries of the lock and check menus: without a selection they do nothing
    // and don't fall back to the active spectrum.
    const auto AnySel = [] { return SpcBuffCountSelected(Buff(), Pkg()) > 0; };
    // Shared by the menu entry and the toolbar button. The preview is redrawn because the active
    // spectrum may be gone or be another one.
    const auto Delete = [this] {
        SpcBuffDelete(Buff(), Pkg());
        SpcBuffDrawPreview();
    };
    pmSpcMenu = new QMenu(this);
    pmSpcMenu->setObjectName(QStringLiteral("pmSpcMenu"));
    Item(pmSpcMenu, "Load", [] { SpcBuffOpenFile(Buff(), Pkg(), -1, QString()); });
    QMenu *Save = pmSpcMenu->addMenu(QStringLiteral("Save"));
    Item(Save, "Active", [] { PostSave(EvtCmdSpcSaveActive); });
    QMenu *SaveSel = Save->addMenu(QStringLiteral("Selected"));
    Item(SaveSel, "Group", [] { PostSave(EvtCmdSpcSaveGroup); });
    Item(SaveSel, "Series", [] { PostSave(EvtCmdSpcSaveSeries); });
    pmSpcMenu->addSeparator();
    Item(pmSpcMenu, "Delete", Delete);
    pmSpcMenu->addSeparator();
    Item(pmSpcMenu, "Rename", [this] { SpcBuffBeginRename(); });
    QMenu *Sel = pmSpcMenu->addMenu(QStringLiteral("Select"));
    Item(Sel, "Select/Unselect Active", [] { SpcBuffToggleSelected(Buff(), Pkg(), Active()); });
    Sel->addSeparator();
    Item(Sel, "Select All", [] { SpcBuffSetSelectedAll(Buff(), Pkg(), true); });
    Item(Sel, "Unselect All", [] { SpcBuffSetSelectedAll(Buff(), Pkg(), false); });
    Item(Sel, "Inverse All", [] { SpcBuffInvertSelection(Buff(), Pkg()); });
    QMenu *Lock = pmSpcMenu->addMenu(QStringLiteral("Lock"));
    Item(Lock, "Active", [] { SpcBuffSetLocked(Buff(), Pkg(), Active(), true); });
    Item(Lock, "Selected", [AnySel] {
        if (AnySel())
            SpcBuffSetLockedSelected(Buff(), Pkg(), true);
    });
    QMenu *Unlock = pmSpcMenu->addMenu(QStringLiteral("Unlock"));
    Item(Unlock, "Active", [] { SpcBuffSetLocked(Buff(), Pkg(), Active(), false); });
    Item(Unlock, "Selected", [AnySel] {
        if (AnySel())
            SpcBuffSetLockedSelected(Buff(), Pkg(), false);
    });
    Item(Unlock, "All Locked", [] { SpcBuffSetLockedAll(Buff(), Pkg(), false); });
    QMenu *Check = pmSpcMenu->addMenu(QStringLiteral("Check"));
    Item(Check, "Active", [] { SpcBuffSetChecked(Buff(), Pkg(), Active(), true, true); });
    Item(Check, "Selected", [AnySel] {
        if (AnySel())
            SpcBuffSetCheckedSelected(Buff(), Pkg(), true);
    });
    QMenu *Uncheck = pmSpcMenu->addMenu(QStringLiteral("Uncheck"));
    Item(Uncheck, "Active", [] { SpcBuffSetChecked(Buff(), Pkg(), Active(), false, true); });
    Item(Uncheck, "Selected", [AnySel] {
        if (AnySel())
            SpcBuffSetCheckedSelected(Buff(), Pkg(), false);
    });
    Item(Uncheck, "All Checked", [] { SpcBuffSetCheckedAll(Buff(), Pkg(), false); });

    pmSaveSelSpc = new QMenu(this);
    pmSaveSelSpc->setObjectName(QStringLiteral("pmSaveSelSpc"));
    QAction *Def = Item(pmSaveSelSpc, "Active", [] { PostSave(EvtCmdSpcSaveActive); });
    pmSaveSelSpc->setDefaultAction(Def);
    QMenu *SaveSel2 = pmSaveSelSpc->addMenu(QStringLiteral("Selected"));
    Item(SaveSel2, "Group", [] { PostSave(EvtCmdSpcSaveGroup); });
    Item(SaveSel2, "Series", [] { PostSave(EvtCmdSpcSaveSeries); });
    btnSaveSpc->setMenu(pmSaveSelSpc);

    pmDeleteMenu = new QMenu(this);
    pmDeleteMenu->setObjectName(QStringLiteral("pmDeleteMenu"));
    Item(pmDeleteMenu, "Delete All", [] { SpcBuffDeleteAll(Buff(), Pkg()); });
    btnDeleteSpc->setMenu(pmDeleteMenu);
    // In this mode a click on the button runs its own action and just the arrow opens the menu.
    // The cast guards against an action whose widget is missing or is not a tool button.
    for (QAction *A : {btnSaveSpc, btnDeleteSpc})
        if (auto *B = qobject_cast<QToolButton *>(tlbSpc->widgetForAction(A)))
            B->setPopupMode(QToolButton::MenuButtonPopup);

    connect(btnOpenSpc, &QAction::triggered, this, [] { SpcBuffOpenFile(Buff(), Pkg(), -1, QString()); });
    connect(btnSaveSpc, &QAction::triggered, this, [] { PostSave(EvtCmdSpcSaveActive); });
    connect(btnDeleteSpc, &QAction::triggered, this, Delete);
    // Without a selection the active spectrum's lock is flipped; with one, the selected spectra
    // are handled and the active one counts only if it is among them. The check button below
    // follows the same rule.
    connect(btnLock, &QAction::triggered, this, [] {
        if (SpcBuffCountSelected(Buff(), Pkg()) == 0)
            SpcBuffSetLocked(Buff(), Pkg(), Active(), !SpcBuffIsSpcLocked(Buff(), Pkg(), Active()));
        else
            SpcBuffToggleLockedSelected(Buff(), Pkg());
    });
    connect(btnCheck, &QAction::triggered, this, [] {
        if (SpcBuffCountSelected(Buff(), Pkg()) == 0)
            SpcBuffSetChecked(Buff(), Pkg(), Active(), !SpcBuffIsSpcChecked(Buff(), Pkg(), Active()), true);
        else
            SpcBuffToggleCheckedSelected(Buff(), Pkg());
    });
    connect(btnRenameSpc, &QAction::triggered, this, [this] { SpcBuffBeginRename(); });
}

// Draws on a transparent ground, so that the row's colour shows around the box. The outline runs
// from pixel 1 to pixel 14 of the 16, leaving a free pixel on each side.
QImage TSpcBuffWnd::CheckGlyph(bool Checked) const
{
    QImage Img(SpcGlyphSize, SpcGlyphSize, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setPen(QColor(64, 64, 64));
    P.setBrush(Qt::white);
    P.drawRect(1, 1, SpcGlyphSize - 3, SpcGlyphSize - 3);
    if (Checked) {
        P.setPen(QPen(Qt::black, 2));
        P.drawLine(4, 8, 7, 11);
        P.drawLine(7, 11, 12, 4);
    }
    return Img;
}

// Room for two text lines, but never less than two glyphs plus 5 pixels, which is 37. A font
// height of 16 gives 2 * 16 + 12 = 44; a height of 12 gives 36, so 37 is used.
int TSpcBuffWnd::ItemHeight() const
{
    const QFontMetrics FM(lstSpcList->font());
    return std::max(2 * FM.height() + 12, 2 * SpcGlyphSize + 5);
}

// Paints one row: number, check box, colour disc, name with size below, and extension at the
// right. The offsets of the disc are repeated in ListMouseDown as its click area, so moving it
// here means moving it there too.
void TSpcBuffWnd::SpcBuffDrawItem(QPainter &P, const QRect &R, int Index) const
{
    const int32_t h = Buff(), p = Pkg();
    const int L = R.left(), T = R.top();
    P.save();
    const bool IsActive = Index == Active();
    const bool Locked = SpcBuffIsSpcLocked(h, p, Index);
    // The active row takes the highlight or, if locked, the lock colour as its ground, which hides
    // whether it is selected. A locked row that isn't active shows its lock in the text colour
    // instead.
    QColor B;
    if (IsActive)
        B = Locked ? SpcColor(SpcLockedColor) : lstSpcList->palette().color(QPalette::Highlight);
    else
        B = SpcBuffIsSpcSelected(h, p, Index) ? SpcColor(SpcSelectedColor) : QColor(Qt::white);
    P.fillRect(R, B);
    QImage Box(SpcGlyphSize, SpcGlyphSize, QImage::Format_RGB32);
    Box.fill(B);
    {
        QPainter BP(&Box);
        BP.drawImage(0, 0, CheckGlyph(SpcBuffIsSpcChecked(h, p, Index)));
    }
    P.drawImage(L + 32, T + 3, Box);
    P.setPen(Qt::black);
    P.setBrush(Qt::black);
    // These rectangles include both corner points: a black disc of 14 pixels, then the spectrum's
    // colour in 12 pixels on top, which leaves a thin black rim. The rim keeps a white spectrum
    // visible on a white row.
    P.drawEllipse(QRect(QPoint(L + 49, T + 4), QPoint(L + 62, T + 17)));
    const QColor C = SpcColor(TColor(SpcDataBuffGetSpcColor(h, p, Index)));
    P.setPen(C);
    P.setBrush(C);
    P.drawEllipse(QRect(QPoint(L + 50, T + 5), QPoint(L + 61, T + 16)));
    P.setBrush(B);

    const int32_t Len = SpcDataBuffGetSpcLen(h, p, Index);
    QString Name, Ext, Line2;
    // Name and extension stay empty for a spectrum without points, so the later draws of them put
    // nothing on the row.
    if (Len < 1) {
        Line2 = QStringLiteral("No spectra");
    } else {
        const QString Full = SpcDataBuffGetSpcName(h, p, Index);
        Name = SpcBuffNameBase(Full);
        Ext = SpcBuffNameExt(Full);
        Line2 = QStringLiteral("Size : ") + QString::number(Len);
    }
    P.setPen(IsActive ? QColor(Qt::white) : Locked ? SpcColor(SpcLockedColor) : QColor(Qt::black));
    QFont F = lstSpcList->font();
    P.setFont(F);
    const int FontSize = F.pointSize();
    const QFontMetrics FM(F);
    // drawText wants the baseline, so the ascent is added to the wanted top edge. In a row 44 high
    // with a 10 point font that top is 44 / 2 - 10 = 12.
    P.drawText(L + 7, T + int(std::nearbyint(R.height() / 2.0 - FontSize)) + FM.ascent(), QString::number(Index + 1));
    QFont Bold = F;
    Bold.setBold(true);
    P.setFont(Bold);
    const QFontMetrics BM(Bold);
    P.drawText(L + 67, T + 3 + BM.ascent(), Name);
    const int hName = BM.height();
    QFont Small = F;
    // One point smaller than the list font, but at least 1, since Qt rejects a point size of zero
    // or less.
    Small.setPointSize(std::max(1, FontSize - 1));
    P.setFont(Small);
    const QFontMetrics SM(Small);
    const int y = T + 3 + hName + 1;
    // The notice for an empty spectrum is centred in the row; a size is aligned with the name
    // above it.
    if (Len < 1)
        P.drawText(L + int(std::nearbyint((R.width() - SM.horizontalAdvance(Line2)) / 2.0)), y + SM.ascent(), Line2);
    else
        P.drawText(L + 67, y + SM.ascent(), Line2);
    P.setFont(F);
    P.drawText(R.width() - FM.horizontalAdvance(Ext) - 6, y + FM.ascent(), Ext);
    P.restore();
}

// Renders the active spectrum's Y values into an image of the preview's current size. The old
// image is dropped first, so an invalid or empty spectrum, or a hidden panel, leaves a blank
// preview and not a stale curve.
void TSpcBuffWnd::SpcBuffDrawPreview()
{
    auto *Pv = static_cast<TSpcPreview *>(pbSpcPreview);
    Pv->Image = QImage();
    // isHidden asks whether the panel itself was hidden; unlike isVisible it stays false while
    // merely the window around it is not shown.
    if (pnlSpcPreview->isHidden()) {
        Pv->update();
        return;
    }
    const int32_t h = Buff(), p = Pkg(), s = Active();
    if (SpcDataBuffIsValidSpc(h, p, s) && SpcDataBuffGetSpcLen(h, p, s) > 0 && Pv->width() > 0 && Pv->height() > 0) {
        QImage Img(Pv->size(), QImage::Format_RGB32);
        Img.fill(Pv->palette().color(QPalette::Button));
        QPainter P(&Img);
        P.setPen(SpcColor(TColor(SpcDataBuffGetSpcColor(h, p, s))));
        SpcBuffDrawCurve(SpcDataBuffGetArr(h, p, s, SDB_KIND_Y), P);
        // Ended before the copy: a QImage that is still being painted on can't be shared and would
        // be copied in full.
        P.end();
        Pv->Image = Img;
    }
    Pv->update();
}

// Opens the edit field over the active row, holding the name without its extension. Invalid and
// locked spectra are refused. SpcBuffEndRename takes the text over on Enter or at the next mouse
// press in the list.
void TSpcBuffWnd::SpcBuffBeginRename()
{
    const int32_t h = Buff(), p = Pkg(), s = Active();
    if (!SpcDataBuffIsValidSpc(h, p, s) || SpcBuffIsSpcLocked(h, p, s))
        return;
    QUuid G;
    SpcDataBuffGetSpcGUID(h, p, s, G);
    // The GUID is kept instead of the index, because indices shift when spectra are deleted or
    // added while the field is open.
    FRenameGUID = G.toByteArray();
    bRenameSpc = true;
    edtRename->setText(SpcBuffNameBase(SpcDataBuffGetSpcName(h, p, s)));
    const QRect IR = lstSpcList->visualRect(lstSpcList->model()->index(s, 0));
    const int Left = lstSpcList->x() + IR.left() + 68;
    const int Top = lstSpcList->y() + IR.top() + (pnlSpcPreview->isVisible() ? 13 : 8);
    // At least 20 pixels wide, even where the row ends close to or left of the field's start.
    edtRename->setGeometry(Left, Top, std::max(20, lstSpcList->x() + IR.right() - Left), edtRename->sizeHint().height());
    edtRename->show();
    edtRename->raise();
    edtRename->setFocus();
}

// Does nothing unless a rename is open, so ListMouseDown can call it on each press. If the GUID is
// no longer found in the active package, the typed text is dropped and the field just closes.
void TSpcBuffWnd::SpcBuffEndRename()
{
    if (!bRenameSpc)
        return;
    const int32_t h = Buff(), p = Pkg();
    // The spectrum the rename began on, wherever the list went since.
    int32_t s = -1;
    for (int32_t i = 0; i < SpcBuffGetSpcCount(h, p) && s < 0; ++i) {
        QUuid G;
        if (SpcDataBuffGetSpcGUID(h, p, i, G) && G.toByteArray() == FRenameGUID)
            s = i;
    }
    // Cleared before the rename, so that a call back into this method during it returns at once.
    bRenameSpc = false;
    if (s >= 0)
        SpcBuffRenameSpc(h, p, s, edtRename->text());
    edtRename->hide();
    lstSpcList->viewport()->update();
}

void TSpcBuffWnd::SpcBuffChooseColor(int Index)
{
    const int32_t h = Buff(), p = Pkg();
    if (!SpcDataBuffIsValidSpc(h, p, Index) || SpcBuffIsSpcLocked(h, p, Index))
        return;
    if (dlgColorSpc->exec() != QDialog::Accepted)
        return;
    const QColor C = dlgColorSpc->selectedColor();
    // Packs red into the lowest byte, the reverse of SpcColor: red 255, green 128, blue 0 becomes
    // 0x000080FF.
    SpcBuffSetSpcColor(h, p, Index, TColor(C.red() | (C.green() << 8) | (C.blue() << 16)));
}

void TSpcBuffWnd::SpcBuffOpenFiles(const QStringList &Files)
{
    for (const QString &F : Files)
        SpcBuffOpenFile(Buff(), Pkg(), -1, F);
}

// Handles a press of any button. The pressed row becomes active first, so a context menu opened by
// the right button applies to it; selection, check box and colour disc answer to the left button
// alone.
void TSpcBuffWnd::ListMouseDown(QMouseEvent *E)
{
    SpcBuffEndRename();
    const QModelIndex I = lstSpcList->indexAt(E->position().toPoint());
    // A press below the last row counts for the current row; with no current row it is ignored.
    const int Item = I.isValid() ? I.row() : lstSpcList->currentRow();
    if (Item < 0)
        return;
    SpcBuffSetActiveSpc(Buff(), Pkg(), Item);
    if (E->button() == Qt::LeftButton) {
        uint32_t Shift = 0;
        if (E->modifiers() & Qt::ShiftModifier)
            Shift |= ssShift;
        if (E->modifiers() & Qt::ControlModifier)
            Shift |= ssCtrl;
        SpcBuffSelectByClick(FPrevItemIndex, Item, Shift);
        // The point relative to the row's top left corner, so that it can be compared with the
        // offsets used in painting, also when the list is scrolled.
        const QPoint At = E->position().toPoint() - lstSpcList->visualRect(lstSpcList->model()->index(Item, 0)).topLeft();
        if (SpcBuffCheckRect().contains(At))
            SpcBuffSetChecked(Buff(), Pkg(), Item, !SpcBuffIsSpcChecked(Buff(), Pkg(), Item), true);
        else if (QRect(QPoint(49, 4), QPoint(62, 17)).contains(At))
            SpcBuffChooseColor(Item);
    }
    // Stored after the selection call, which needs the row of the previous press. It is updated
    // for other buttons too.
    FPrevItemIndex = Item;
    FPressPos = E->position().toPoint();
    // The press merely arms a drag; the mouse move handling starts it once the pointer has gone
    // far enough from FPressPos.
    FDragArmed = E->button() == Qt::LeftButton;
    FDragStarted = false;
}

// Drags the selected spectra as text if at least two are selected; otherwise the current row, even
// when the one selected spectrum is another.
void TSpcBuffWnd::StartDrag()
{
    std::vector<int32_t> Idx;
    const int32_t h = Buff(), p = Pkg();
    if (SpcBuffCountSelected(h, p) < 2)
        Idx.push_back(lstSpcList->currentRow());
    else
        for (int32_t i = 0; i < SpcBuffGetSpcCount(h, p); ++i)
            if (SpcBuffIsSpcSelected(h, p, i))
                Idx.push_back(i);
    TDataObject Data;
    Data.SetDragUnicodeText(SpcBuffMakeDragText(h, p, Idx));
    TDropSource Src;
    Src.OnDropFinish = [this] { FDragArmed = FDragStarted = false; };
    // Set before the drag runs, so that a mouse move arriving meanwhile doesn't start a second
    // one.
    FDragStarted = true;
    DragRun(lstSpcList, Data, Src);
}

// Returning true keeps an event from the list. That is done for the mouse events handled here and
// for Up and Down, as the list's own selection would otherwise compete with the buffer's; other
// keys still reach it.
bool TSpcBuffWnd::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == lstSpcList->viewport()) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
            ListMouseDown(static_cast<QMouseEvent *>(Event));
            return true;
        case QEvent::MouseMove: {
            auto *M = static_cast<QMouseEvent *>(Event);
            const QPoint D = M->position().toPoint() - FPressPos;
            const int Th = QApplication::startDragDistance();
            // Either axis is enough, and the distance must be exceeded: with a threshold of 10, a
            // move of 10 pixels starts nothing and 11 does.
            if (FDragArmed && !FDragStarted && (std::abs(D.x()) > Th || std::abs(D.y()) > Th))
                StartDrag();
            return true;
        }
        case QEvent::MouseButtonRelease:
            FDragArmed = FDragStarted = false;
            return true;
        case QEvent::MouseButtonDblClick:
            SpcBuffSetActiveSpc(Buff(), Pkg(), lstSpcList->currentRow());
            SpcBuffShowViewer();
            return true;
        case QEvent::Leave:
            FDragArmed = false;
            break;
        default:
            break;
        }
    } else if (Watched == lstSpcList && Event->type() == QEvent::KeyPress) {
        auto *K = static_cast<QKeyEvent *>(Event);
        if (K->key() == Qt::Key_Up || K->key() == Qt::Key_Down) {
            const int Cur = lstSpcList->currentRow();
            // Shift must be the sole modifier. It toggles the row being left, not the one entered,
            // so holding Shift and pressing Down from row 2 toggles row 2 and activates row 3.
            if (K->modifiers() == Qt::ShiftModifier)
                SpcBuffToggleSelected(Buff(), Pkg(), Cur);
            const int Next = Cur + (K->key() == Qt::Key_Up ? -1 : 1);
            SpcBuffSetActiveSpc(Buff(), Pkg(), Next);
            if (Next >= 0 && Next < lstSpcList->count())
                lstSpcList->setCurrentRow(Next);
            return true;
        }
    } else if (Watched == edtRename && Event->type() == QEvent::KeyPress) {
        auto *K = static_cast<QKeyEvent *>(Event);
        if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) {
            SpcBuffEndRename();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSpcBuffWnd::showEvent(QShowEvent *E)
{
    QWidget::showEvent(E);
    // Spontaneous events come from the window system, such as a restore after minimizing, and
    // don't count as switching the window on. hideEvent makes the same distinction.
    if (!E->spontaneous())
        SpcBuffWndSwitchFollows(true);
    // The preview is drawn at the widget's current size, so it is made anew when the window
    // appears.
    SpcBuffDrawPreview();
}

void TSpcBuffWnd::hideEvent(QHideEvent *E)
{
    QWidget::hideEvent(E);
    if (!E->spontaneous())
        SpcBuffWndSwitchFollows(false);
}

// Returns the existing window or makes one without a parent. Nothing else owns it, so
// SpcBuffWndDone has to delete it.
TSpcBuffWnd *SpcBuffWndCreate()
{
    if (!SpcBuffWnd)
        SpcBuffWnd = new TSpcBuffWnd;
    return SpcBuffWnd;
}

// Makes no window yet; it registers how to make one under the GUID.
void SpcBuffWndInit()
{
    WndRegisterCreator([]() -> QWidget * { return SpcBuffWndCreate(); }, QString::fromLatin1(SpcBuffWndGUID));
}

// The hook is called even when there is no window, and none is created for it. With a window, its
// show or hide event calls the hook again with the same value, so the hook must bear repeated
// calls.
void SpcBuffWndSetVisible(bool Visible)
{
    SpcBuffWndSwitchFollows(Visible);
    if (SpcBuffWnd)
        SpcBuffWnd->setVisible(Visible);
}

void SpcBuffWndBringUp()
{
    SvcBringUpForm(SpcBuffWndCreate());
}

// Works without a window too, since deleting a null pointer does nothing.
void SpcBuffWndDone()
{
    delete SpcBuffWnd.data();
    SpcBuffWnd = nullptr;
}
