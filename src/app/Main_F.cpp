// The main window: creation, tool-panel layout, window messages, hot keys and
// the configuration box. Menus are in Main_F_Menu.cpp, the close sequence in
// Main_F_Close.cpp.
#include "app/Main_F.h"

#include "app/Config_F.h"
#include "app/Config_U.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "core/Config_H.h"
#include "core/Errors_L.h"
#include "core/Events_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "gallery/ImgBuff_F.h"
#include "imagebuffer/ImgList_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "platform/Messages.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

// Builds the main window as a low bar across the top of the screen and routes input and messages
// from it. The constructor creates the panels, then the menus, and ends with placing and layout,
// because panel sizes come from the row height computed first. Layout works by explicit geometry:
// PlaceRows sets the rows, MainLayoutToolPanels spreads tool panels over one or two rows, and
// MainFitHeight adapts the window to the result. Posted messages enter through event(), and hot
// keys through an application-wide event filter that calls MainHotKey. Configuration changes run
// through ChangeActCfg, which can refuse the choice and put the box back.
QPointer<TMainForm> MainForm;
// Holds the Tag of the chosen ppmFFT entry: 0 for Handy, 1 for Live. The menu reads it again each
// time it opens.
int32_t FftViewMode = 1;
std::function<bool(int32_t Slot, QString &Name, int32_t &Count)> MainGallerySlotHook;
std::function<QMenu *()> MainBuffersPopupHook;
// May be empty; MainHotKey tests it before calling, as MainSetConfigPanelVisible does with the
// hook below.
std::function<void()> MainShowSettingsHook;
std::function<void(bool Checked)> MainConfigPanelViewHook;

// Height of one tool row in pixels for a screen density, rounded to a whole number: 96 gives 44,
// 120 gives 55, 144 gives 66. Panel widths, button sizes and the window height derive from it.
int32_t MainRowHeight(double Ppi)
{
    const double V = std::nearbyint(Ppi * 0.4583333333333333);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here and does not reach the integer cast.
    if (!(V > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    // Converting a double outside the int32_t range is undefined behaviour, so large values are
    // clamped before the cast.
    if (V >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(V);
}

namespace {

constexpr char kToolPanel[] = "ToolPanel";

// A main-thread call carried by message 3072: the callable is owned by the
// event, never an address taken from a message parameter.
class TMainCallEvent : public TWndMessageEvent {
public:
    // Both message parameters stay 0, since the callable travels inside the event object and is
    // destroyed with it.
    explicit TMainCallEvent(std::function<void()> Proc)
        : TWndMessageEvent(MainMsgCallProc, 0, 0), FProc(std::move(Proc))
    {
    }
    void Run() const
    {
        // An empty std::function would throw std::bad_function_call when called.
        if (FProc)
            FProc();
    }

private:
    std::function<void()> FProc;
};

// Items of the configuration box: the configuration's icon and name.
class TCfgBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws one row: background, icon, then name. The row number is translated to a configuration
    // index first, because the box order may differ from the configuration order.
    // TCfgComboBox::paintEvent uses the same method for the closed box.
    void paint(QPainter *P, const QStyleOptionViewItem &Opt, const QModelIndex &Idx) const override
    {
        const QRect R = Opt.rect;
        const bool Sel = Opt.state & QStyle::State_Selected;
        P->fillRect(R, Opt.palette.brush(Sel ? QPalette::Highlight : QPalette::Base));
        const int32_t K = Idx.row();
        int32_t C = CfgBoxToIndex(K);
        // Without a mapping the row number itself serves as the index; CfgGet may still return
        // null for it, which leaves the row without an icon.
        if (C == -1)
            C = K;
        const TImageList &L = ResourceModuleNeeded()->GlyphListCfg24;
        const tConfigProg *Cfg = CfgGet(C);
        const int32_t Icon = Cfg ? Cfg->nIconInd : 0;
        // Index 0 means no icon, so a list of 10 images allows 1 to 9. The size is cast to a
        // signed type before subtracting, so an empty list gives -1 and not a huge number.
        if (Icon >= 1 && Icon <= int32_t(L.Images.size()) - 1)
            P->drawImage(QPoint(R.left() + 1, R.top() + 2), L.Images[size_t(Icon)]);
        P->setPen(Opt.palette.color(Sel ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics FM(Opt.font);
        // With a point argument, drawText takes the baseline and not the top edge, hence the added
        // ascent.
        P->drawText(QPoint(R.left() + L.Width + 5, R.top() + 5 + FM.ascent()),
                    Idx.data(Qt::DisplayRole).toString());
    }
    // Keeps rows tall enough for the icon, which paint() draws two pixels below the top; the extra
    // 4 leaves the same gap underneath.
    QSize sizeHint(const QStyleOptionViewItem &Opt, const QModelIndex &Idx) const override
    {
        QSize S = QStyledItemDelegate::sizeHint(Opt, Idx);
        S.setHeight(std::max(S.height(), ResourceModuleNeeded()->GlyphListCfg24.Height + 4));
        return S;
    }
};

// The configuration box: typed keys are discarded, a right click opens the panel.
class TCfgComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Accepting the event without calling the base class keeps the box from selecting by typed
    // letters or arrow keys, and stops the key from travelling on to the parents. The
    // application's event filter has already seen it by then.
    void keyPressEvent(QKeyEvent *E) override { E->accept(); }
    void contextMenuEvent(QContextMenuEvent *E) override
    {
        E->accept();
        if (MainForm)
            MainForm->MainShowConfigPanel(CfgActInd);
    }
    // The style draws the frame and arrow with the text blanked, then the delegate paints the
    // current entry into the edit field. Leaving the text in would draw the name twice, once
    // without its icon.
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        QStyleOptionComboBox O;
        initStyleOption(&O);
        O.currentText.clear();
        style()->drawComplexControl(QStyle::CC_ComboBox, &O, &P, this);
        const QRect R = style()->subControlRect(QStyle::CC_ComboBox, &O, QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() < 0)
            return;
        QStyleOptionViewItem V;
        V.initFrom(this);
        V.rect = R;
        // Without the selected state the delegate uses the normal base and text colours, so the
        // closed box does not look highlighted.
        V.state &= ~QStyle::State_Selected;
        itemDelegate()->paint(&P, V, model()->index(currentIndex(), 0));
    }
};

// Makes a tool panel that MainLayoutToolPanels can find: the kToolPanel property marks it as one,
// and Tag gives its sort position. Width is kept by the layout, while the height set here is
// replaced by the row height.
QWidget *MakePanel(QWidget *Row, const char *Name, int32_t Tag, int32_t Width, bool Shown)
{
    auto *P = new QWidget(Row);
    P->setObjectName(QString::fromLatin1(Name));
    P->setProperty("Tag", Tag);
    P->setProperty(kToolPanel, true);
    P->resize(Width, P->height());
    P->setVisible(Shown);
    return P;
}

QToolButton *MakeButton(QWidget *Panel, const char *Name, const char *Hint, bool Shown)
{
    auto *B = new QToolButton(Panel);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromUtf8(Hint));
    B->setVisible(Shown);
    return B;
}

} // namespace

// FRowHeight must be set before CreatePanels, which sizes the panels and the database button from
// it. The event filter is installed last, so key presses reach eventFilter only after the controls
// exist.
TMainForm::TMainForm(QWidget *Parent)
    : QMainWindow(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    // Closing hides the window and leaves the object alive, so pointers to it stay valid until it
    // is deleted explicitly.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The caption's edition label.
    setWindowTitle(QStringLiteral("Pictora [%1]").arg(QStringLiteral("Viewer")));
    MainForm = this;
    MainMsgTarget = this;
    MainTaskbarMsg = 0;
    setProperty("HelpContext", 10200);
    FRowHeight = MainRowHeight(ScaleSystemDpi());

    CreatePanels();
    CreateMenus();
    FillLanguageMenu();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The interval is in milliseconds, so MainTimerTick is asked for about 100 times a second and
    // anything slow in it holds up the user interface.
    Timer->setInterval(10);
    connect(Timer, &QTimer::timeout, this, [] { MainTimerTick(); });
    Timer->start();

    // Designed across the top of the primary monitor's work area, its title
    // bar inside it; Center All leaves it there.
    setProperty(SvcKeepPlace, true);
    MainPlaceBar();
    MainLayoutToolPanels();
    MainFormHeight = height();
    if (qApp)
        qApp->installEventFilter(this);
}

// Undoes the global registrations that refer to this window. The comparisons make sure that a box
// or instance window registered by someone else meanwhile is left alone.
TMainForm::~TMainForm()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (CfgComboBox == cmbxConfig)
        CfgComboBox = nullptr;
    CfgBoxItemsHook = nullptr;
    if (SvcInstanceWindow == this)
        SvcInstanceWindow = nullptr;
}

// Creates the widget tree: pnlRows is the central widget and holds pnlMain as first row,
// pnlExpSlider as second row and pnlRight for the configuration box. No Qt layouts are used, so a
// new control needs its geometry set by code. Hidden controls are still created, because other
// methods look them up by object name.
void TMainForm::CreatePanels()
{
    pnlRows = new QWidget(this);
    pnlRows->setObjectName(QStringLiteral("pnlRows"));
    setCentralWidget(pnlRows);
    pnlMain = new QWidget(pnlRows);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlExpSlider = new QWidget(pnlRows);
    pnlExpSlider->setObjectName(QStringLiteral("pnlExpSlider"));
    pnlExpSlider->hide();
    pnlRight = new QWidget(pnlRows);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlConfigPanel = new QWidget(pnlRight);
    pnlConfigPanel->setObjectName(QStringLiteral("pnlConfigPanel"));

    const int32_t H = FRowHeight;
    // Tags give the order of the panels; only the file panel and the two
    // empty ones are shown in this edition.
    pnlFile = MakePanel(pnlMain, "pnlFile", 0, H, true);
    FFilePanel = pnlFile;
    btnDatabase = MakeButton(pnlFile, "btnDatabase", "Database", true);
    btnDatabase->setGeometry(2, 2, H - 4, H - 4);
    SvcSetButtonGlyph(btnDatabase, &ResourceModuleNeeded()->ilOutlineGlyphList24, GlyphDatabase);
    // The action is looked up at click time because CreateMenus runs after this method, so it does
    // not exist yet when the connection is made.
    connect(btnDatabase, &QToolButton::clicked, this, [this] {
        if (QAction *A = Item(QStringLiteral("mniDatabase")))
            A->trigger();
    });
    MakeButton(pnlFile, "btnScreenOff", "Screen OFF", false);

    QWidget *Scan = MakePanel(pnlMain, "pnlScan", 1, 4 * H, false);
    Scan->setProperty("HelpContext", 10201);
    for (const auto &[N, T] : {std::pair{"btnScan", "SCAN Start/Stop <F9>"}, {"btnOneScan", "1 SCAN <F12>"},
                               {"btnFocusing", "Search"}, {"btnROI", "Region Of Interest"}})
        MakeButton(Scan, N, T, false);
    QWidget *Exp = MakePanel(pnlMain, "pnlExp", 2, 4 * H, false);
    Exp->setProperty("HelpContext", 10202);
    for (const auto &[N, T] :
         {std::pair{"btnAutoExp", "Autoexposure"}, {"btnExpTimeUp", "Increase Exposure Time"},
          {"btnExpTimeDown", "Decrease Exposure Time"}, {"btnUpListExp", "Down Exposure Time"},
          {"btnDnListExp", "Up Exposure Time"}})
        MakeButton(Exp, N, T, false);
    auto *ExpBox = new QComboBox(Exp);
    ExpBox->setObjectName(QStringLiteral("cmbxExpTime"));
    ExpBox->setToolTip(QStringLiteral("Exposure, msec"));
    ExpBox->setEditable(true);
    ExpBox->hide();
    // The names refer to the list, the actions to the value: btnUpListExp goes to a shorter
    // exposure and btnDnListExp to a longer one.
    connect(Exp->findChild<QToolButton *>(QStringLiteral("btnUpListExp")), &QToolButton::clicked, this,
            [this] { MainExpStepDown(); });
    connect(Exp->findChild<QToolButton *>(QStringLiteral("btnDnListExp")), &QToolButton::clicked, this,
            [this] { MainExpStepUp(); });
    QWidget *Cool = MakePanel(pnlMain, "pnlCooling", 3, 2 * H, false);
    MakeButton(Cool, "btnCooling", "Cooling On/Off", false);
    QWidget *Res = MakePanel(pnlMain, "pnlResolution", 4, 2 * H, false);
    auto *ResBox = new QComboBox(Res);
    ResBox->setObjectName(QStringLiteral("cmbxResolution"));
    ResBox->setToolTip(QStringLiteral("Resolution"));
    QWidget *Corr = MakePanel(pnlMain, "pnlCorrection", 5, 6 * H, false);
    for (const auto &[N, T] :
         {std::pair{"btnSubtrBkgr", "Subtraction Background"}, {"btnFFC", "Flat-Field Correction"},
          {"btnWhiteBalance", "White Balance"}, {"btnGammaCorrectn", "Gamma Correction"},
          {"btnSumMode", "Summing On Scan"}, {"btnAvrgMode", "Averaging On Scan"},
          {"btnChanA", "Channel A"}, {"btnChanB", "Channel B"}, {"btnLight", "Light"}})
        MakeButton(Corr, N, T, false);
    QWidget *Fft = MakePanel(pnlMain, "pnlFFT", 6, 2 * H, false);
    MakeButton(Fft, "btnFFT", "Fast Fourier Transform", false);
    MakeButton(Fft, "btnNeg", "Negative", false);
    QWidget *Magn = MakePanel(pnlMain, "pnlMagnif", 7, 3 * H, false);
    MakeButton(Magn, "btnMagnCoeff", "x0.4", false);
    auto *MagnBox = new QComboBox(Magn);
    MagnBox->setObjectName(QStringLiteral("cmbxMagnif"));
    MagnBox->setToolTip(QStringLiteral("Magnification"));
    MagnBox->setContextMenuPolicy(Qt::PreventContextMenu);
    QWidget *Hv = MakePanel(pnlMain, "pnlHighVolt", 8, 3 * H, false);
    auto *HvBox = new QComboBox(Hv);
    HvBox->setObjectName(QStringLiteral("cmbxTEMEnergy"));
    HvBox->setToolTip(QStringLiteral("HighVoltage, kV"));
    QWidget *Mode = MakePanel(pnlMain, "pnlTEMMode", 9, 2 * H, false);
    auto *ModeBox = new QComboBox(Mode);
    ModeBox->setObjectName(QStringLiteral("cmbxTEMMode"));
    ModeBox->setToolTip(QStringLiteral("TEM Mode"));
    ModeBox->addItems({QStringLiteral("IMAGE"), QStringLiteral("DIFFR")});
    MakePanel(pnlMain, "pnlFilters", 10, 4, true);
    QWidget *Script = MakePanel(pnlMain, "pnlScript", 11, 4, true);
    MakeButton(Script, "btnLoadAndPlayScript", "Load and play script", false);
    MakeButton(Script, "btnNewScript", "Add new script", false);

    // Popup menus of the hidden controls.
    ExpPopMenu = new QMenu(this);
    ExpPopMenu->setObjectName(QStringLiteral("ExpPopMenu"));
    // The object names are put together here, giving mniExpAdd, mniExpDelete and mniExpClear; a
    // search for the full name will not find this place.
    for (const char *N : {"Add", "Delete", "Clear"})
        AddItem(ExpPopMenu, (QByteArray("mniExp") + N).constData(), N);
    // ExposureUnit 1 stands for milliseconds and 2 for seconds. ExpEntryValue uses the same number
    // as index into its factor table, so the two must be changed together.
    auto *Ms = AddItem(ExpPopMenu, "mniExpMs", "ms", [] {
        if (ActSensorHdr)
            ActSensorHdr->ExposureUnit = 1;
    });
    auto *Sec = AddItem(ExpPopMenu, "mniExpSec", "sec", [] {
        if (ActSensorHdr)
            ActSensorHdr->ExposureUnit = 2;
    });
    for (QAction *A : {Ms, Sec})
        A->setCheckable(true);
    Ms->setChecked(true);
    PopUpMenuHighVolt = new QMenu(this);
    PopUpMenuHighVolt->setObjectName(QStringLiteral("PopUpMenuHighVolt"));
    AddItem(PopUpMenuHighVolt, "mniHVClear", "Clear", [HvBox] { HvBox->clear(); });
    // Removes the current entry and then selects the first of those left; with nothing selected it
    // does nothing.
    AddItem(PopUpMenuHighVolt, "mniHVRemove", "Remove", [HvBox] {
        if (HvBox->currentIndex() >= 0) {
            HvBox->removeItem(HvBox->currentIndex());
            if (HvBox->count() > 0)
                HvBox->setCurrentIndex(0);
        }
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ppmFFT = new QMenu(this);
    ppmFFT->setObjectName(QStringLiteral("ppmFFT"));
    for (const auto &[N, C, Tag] : {std::tuple{"mniFftHandy", "Handy", 0}, {"mniFftLive", "Live", 1}}) {
        // Tag is copied into a new capture because a structured binding cannot be captured
        // directly before C++20. The copy also outlives the loop.
        QAction *A = AddItem(ppmFFT, N, C, [Tag = Tag] { FftViewMode = Tag; });
        A->setProperty("Tag", Tag);
        A->setCheckable(true);
        A->setVisible(true);
    }
    // The check marks are set from FftViewMode on each opening. This also corrects the mark that
    // Qt toggles off when the entry already chosen is clicked again.
    connect(ppmFFT, &QMenu::aboutToShow, this, [this] {
        for (QAction *A : ppmFFT->actions())
            A->setChecked(A->property("Tag").toInt() == FftViewMode);
    });

    // The configuration box at the right edge.
    auto *Box = new TCfgComboBox(pnlConfigPanel);
    cmbxConfig = Box;
    cmbxConfig->setObjectName(QStringLiteral("cmbxConfig"));
    cmbxConfig->setItemDelegate(new TCfgBoxDelegate(cmbxConfig));
    cmbxConfig->setMinimumWidth(200);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // ChangeActCfg can put the selection back without calling itself again.
    connect(cmbxConfig, qOverload<int>(&QComboBox::activated), this, [this](int K) { ChangeActCfg(K); });
    CfgComboBox = cmbxConfig;
    // Refills the box from outside through a plain QObject pointer; an object that is not a combo
    // box is ignored. Signals are blocked so that clearing and refilling does not look like a
    // change of selection to listeners.
    CfgBoxItemsHook = [](QObject *Box, const QStringList &Items) {
        if (auto *C = qobject_cast<QComboBox *>(Box)) {
            const QSignalBlocker Block(C);
            C->clear();
            C->addItems(Items);
        }
    };
}

QAction *TMainForm::Item(const QString &Name) const
{
    return findChild<QAction *>(Name);
}

// Returns null both when no action has that name and when the action carries no submenu, so
// callers need a single test.
QMenu *TMainForm::Menu(const QString &Name) const
{
    QAction *A = Item(Name);
    return A ? A->menu() : nullptr;
}

// ---------------------------------------------------------------------------
// Layout of the tool panels.

void TMainForm::PlaceRows()
{
    // Sets the outer rectangles and leaves the tool panels inside them untouched. It does not
    // resize the window, which is why resizeEvent can call it without starting another resize.
    const int32_t H = FRowHeight;
    const int32_t W = pnlRows->width();
    // The box gets at least 200 pixels plus 4 on each side: a size hint of 150 gives 208, a hint
    // of 240 gives 248. A hidden right panel takes no width, and pnlMain gets the whole row.
    const int32_t RW = pnlRight->isHidden() ? 0 : std::max(cmbxConfig->sizeHint().width(), 200) + 8;
    pnlRight->setGeometry(W - RW, 0, RW, H);
    pnlConfigPanel->setGeometry(0, 0, RW, H);
    cmbxConfig->setGeometry(4, std::max(0, (H - cmbxConfig->sizeHint().height()) / 2), RW - 8,
                            cmbxConfig->sizeHint().height());
    pnlMain->setGeometry(0, 0, std::max(0, W - RW), H);
    pnlExpSlider->setGeometry(0, H, W, H);
}

// Lays out from scratch on each call: it gathers the panels from both rows, brings them back to
// pnlMain, sorts and places them, then moves the overflow to the second row. Call it after a panel
// is shown, hidden or changed in width; PlaceRows alone does not move panels between rows.
void TMainForm::MainLayoutToolPanels()
{
    PlaceRows();
    ToolBarLine1PanelsList.clear();
    // Direct children are enough, since the buttons inside the panels must not be placed as
    // panels. The property test skips other widgets in the rows.
    for (QWidget *Row : {pnlMain, pnlExpSlider})
        for (QWidget *P : Row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (P->property(kToolPanel).toBool())
                ToolBarLine1PanelsList << P;
    for (QWidget *P : ToolBarLine1PanelsList) {
        if (P->parentWidget() != pnlMain) {
            // Qt hides a widget when its parent changes, so the state is read before setParent and
            // restored after it. The test uses isHidden because isVisible would be false for
            // everything while the window itself is not shown.
            const bool Hidden = P->isHidden();
            P->setParent(pnlMain);
            P->setVisible(!Hidden);
        }
    }
    // A stable sort keeps panels with equal tags in the order they were found.
    std::stable_sort(ToolBarLine1PanelsList.begin(), ToolBarLine1PanelsList.end(),
                     [](const QWidget *A, const QWidget *B) {
                         return A->property("Tag").toInt() < B->property("Tag").toInt();
                     });
    // The file panel comes first, the others in list order.
    QList<QWidget *> Order = ToolBarLine1PanelsList;
    if (Order.removeOne(FFilePanel))
        Order.prepend(FFilePanel);
    const int32_t H = FRowHeight;
    int32_t X = 0;
    for (QWidget *P : Order) {
        // Hidden panels get a position too but take no space, so the next panel starts at the same
        // X.
        P->setGeometry(X, 0, P->width(), H);
        if (!P->isHidden())
            X += P->width();
    }
    const int32_t W = pnlMain->width();
    int32_t First = -1;
    // Finds the first shown panel whose right edge reaches the row's end; touching it counts as
    // overflow. With a row height of 44 and the initial panels, the edges are 44, 48 and 52: a row
    // 53 wide holds them, while at 52 the last one moves down.
    for (int32_t I = 0; I < Order.size(); ++I)
        if (!Order[I]->isHidden() && Order[I]->x() + Order[I]->width() >= W) {
            First = I;
            break;
        }
    if (First >= 0) {
        X = 0;
        // Everything from the first overflowing panel on moves, hidden panels included, so the
        // order stays the same across both rows. X restarts at 0 for the new row.
        for (int32_t I = First; I < Order.size(); ++I) {
            QWidget *P = Order[I];
            const bool Hidden = P->isHidden();
            P->setParent(pnlExpSlider);
            P->setGeometry(X, 0, P->width(), H);
            P->setVisible(!Hidden);
            if (!Hidden)
                X += P->width();
        }
    }
    pnlExpSlider->setVisible(First >= 0);
    MainFitHeight();
}

// Makes the window as high as the menu bar plus one or two rows, for example 88 pixels of rows at
// a row height of 44. It relies on the second row's hidden flag, so that must be set before the
// call.
void TMainForm::MainFitHeight()
{
    const int32_t H = pnlExpSlider->isHidden() ? FRowHeight : 2 * FRowHeight;
    // Both height and minimum are compared, because a height that happens to match may not have
    // been fixed yet. Returning here also avoids a needless window resize.
    if (pnlRows->height() == H && pnlRows->minimumHeight() == H)
        return;
    pnlRows->setFixedHeight(H);
    const int32_t Menu = menuBar() ? menuBar()->sizeHint().height() : 0;
    resize(width(), Menu + H);
    MainFormHeight = height();
}

void TMainForm::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    // The configuration box stays at the right edge.
    PlaceRows();
    PlaceBelowBar();
}

void TMainForm::moveEvent(QMoveEvent *Event)
{
    QMainWindow::moveEvent(Event);
    PlaceBelowBar();
}

// Keeps the default origin of image windows and the buffer form directly under the bar. It runs on
// every move and resize, so it stops early when the lower edge is unchanged, as in a purely
// sideways move.
void TMainForm::PlaceBelowBar()
{
    if (!isVisible() || isMinimized())
        return;
    // QRect::bottom() is the last row inside the rectangle: a frame at 0 with height 100 has
    // bottom 99, so the first free row is 100.
    const int32_t Below = frameGeometry().bottom() + 1;
    if (Below == ImgWndDefaultTop)
        return;
    ImgWndSetDefaultOrigin(ImgWndDefaultLeft, Below);
    ImgBuffFormPlace();
}

void TMainForm::MainUpdateHardwareMenu()
{
    ShowMenuIfItems("mnuHardware");
}

void TMainForm::MainEnableMagnBox(bool Enabled)
{
    if (auto *Box = findChild<QComboBox *>(QStringLiteral("cmbxMagnif")))
        Box->setEnabled(Enabled);
}

void TMainForm::MainCheckToolTypeMenu()
{
    tImgBuff *B = ActImgBuff;
    // The active index is checked against both ends before use, as there may be no buffer or no
    // active image.
    if (!B || B->iActImg < 0 || size_t(B->iActImg) >= B->ImgArr.size())
        return;
    const int32_t T = B->ImgArr[size_t(B->iActImg)].OprHdrImg.CurrTypeTool;
    if (QMenu *M = Menu(QStringLiteral("mnuMeasure")))
        for (QAction *A : M->actions())
            if (A->isCheckable() && A->property("Tag").toInt() == T)
                A->setChecked(true);
}

namespace {
// The value of an exposure-list entry in the sensor's unit; false when it is
// no number.
bool ExpEntryValue(const QString &Text, double &V)
{
    // Callers must have checked ActSensorHdr for null. The factors turn units 0, 1 and 2 into the
    // scale of Exposure, in which a millisecond is 1000 and a second 1000000. A decimal comma is
    // accepted, so "0,5" with unit 1 gives 500.
    static const double Factor[3] = {1, 1000, 1000000};
    bool Ok = false;
    const double D = QString(Text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&Ok);
    const int32_t U = std::clamp(ActSensorHdr->ExposureUnit, 0, 2);
    V = std::nearbyint(D * Factor[U]);
    return Ok;
}
} // namespace

// Selects the last list entry below the current exposure, which is the nearest shorter one when
// the list ascends. With 10, 20 and 50 ms and Exposure 20000, it picks 10. Entries that are no
// number are skipped, and the selection stays when none is lower.
void TMainForm::MainExpStepDown()
{
    auto *Box = findChild<QComboBox *>(QStringLiteral("cmbxExpTime"));
    if (!Box || Box->count() == 0 || !ActSensorHdr)
        return;
    for (int I = Box->count() - 1; I >= 0; --I) {
        double V = 0;
        if (ExpEntryValue(Box->itemText(I), V) && V < ActSensorHdr->Exposure) {
            Box->setCurrentIndex(I);
            return;
        }
    }
}

// The mirror of MainExpStepDown: it searches from the front for the first larger entry, so 10, 20
// and 50 ms with Exposure 20000 gives 50. The strict comparison keeps it from choosing the current
// value again.
void TMainForm::MainExpStepUp()
{
    auto *Box = findChild<QComboBox *>(QStringLiteral("cmbxExpTime"));
    if (!Box || Box->count() == 0 || !ActSensorHdr)
        return;
    for (int I = 0; I < Box->count(); ++I) {
        double V = 0;
        if (ExpEntryValue(Box->itemText(I), V) && V > ActSensorHdr->Exposure) {
            Box->setCurrentIndex(I);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Window messages and hot keys.

void TMainForm::MainPlaceBar()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    if (S == nullptr)
        return;
    const QRect A = S->availableGeometry();
    // Before the first show the frame is not known yet: the frame's width
    // beyond the client counts then as nothing, and the placing rule narrows
    // the bar once the window manager has framed it.
    const int32_t FrameW = std::max(0, frameGeometry().width() - width());
    // resize() sets the client size while move() places the outer frame, so the frame's width is
    // subtracted here but not in the move. The lower limit of 1 keeps the width positive.
    resize(std::max(A.width() - FrameW, 1), height());
    move(A.topLeft());
}

// Moves and resizes before the window was visible were ignored by PlaceBelowBar, so the position
// is worked out here once more.
void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    PlaceBelowBar();
    WndRegisterForm(this, QString::fromLatin1(MainFormGUID));
}

// Queues a callable to run later in event(), on the thread of the target window. True means it was
// queued, not that it has run. Qt owns the posted event and deletes it after delivery; what the
// callable captures must live until then.
bool TMainForm::MainPostCall(std::function<void()> Proc)
{
    if (!MainMsgTarget || !Proc)
        return false;
    QCoreApplication::postEvent(MainMsgTarget, new TMainCallEvent(std::move(Proc)));
    return true;
}

bool TMainForm::event(QEvent *Event)
{
    // A result of -1 marks an ordinary Qt event, which goes on to the code below the switch. The
    // program's own messages end here and do not reach QMainWindow.
    switch (PlatMessageOf(Event)) {
    case -1:
        break;
    case MainMsgDeferredStartUp:
        MainDeferredStartUp();
        // Cleared after the deferred start-up returns, so code running inside that call still sees
        // the program as starting.
        ProgIsStarting = false;
        return true;
    case MainMsgSaveGroup: {
        // Only a buffer that is alive is saved.
        auto *B = reinterpret_cast<tImgBuff *>(static_cast<TWndMessageEvent *>(Event)->WParam());
        // The pointer arrives as a plain number and may be outdated, so it is looked up in
        // ImgBuffAll before being dereferenced.
        if (B && std::find(ImgBuffAll.begin(), ImgBuffAll.end(), B) != ImgBuffAll.end() &&
            MainSaveGroupHook)
            MainSaveGroupHook(*B);
        return true;
    }
    case MainMsgCallProc:
        // Only a call this program posted runs; an address is never called.
        if (auto *C = dynamic_cast<TMainCallEvent *>(Event))
            C->Run();
        return true;
    case MainMsgBroadcast:
        MainOnProgMessage(static_cast<TWndMessageEvent *>(Event)->WParam());
        return true;
    default:
        return true; // 1029, 3124, 3125, 3224, 3324 and the rest: nothing
    }
    if (Event->type() == QEvent::WindowActivate)
        MainBuildWindowMenu();
    // Restored from the taskbar: the program's other windows come up with it,
    // the one active last on top.
    if (Event->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent *>(Event)->oldState() & Qt::WindowMinimized) && !isMinimized())
        SvcBringFormsToFront();
    return QMainWindow::event(Event);
}

void TMainForm::MainOnCopyData(int64_t Sender, const QByteArray &Data)
{
    // Data sent by this very window is dropped, so the program does not react to itself.
    if (Sender == int64_t(winId()))
        return;
    // The text is stored before the event is posted, so it is in place whenever that event is
    // handled.
    ProgPendingCmdLine = MainCopyDataText(Data);
    EvtPost(CommonServerID, EvtCmdOpenPending);
}

// Handles the code carried by MainMsgBroadcast. Code 10 is the one MainHotKey sends after
// switching the service view; unknown codes are ignored.
void TMainForm::MainOnProgMessage(int64_t WParam)
{
    switch (WParam) {
    case 10:
        MainApplyServiceView();
        break;
    case 12:
        // A configuration was applied: its panel switch shows, the panel folds.
        MainSetConfigPanelVisible(MainPanels.ConfignTool, true);
        MainMarkTwainItem(MainCfgSettings.ShowTWAINsource);
        MainCollapseConfigPanel();
        break;
    case 13:
        MainApplyMenuVisibility();
        break;
    default:
        break;
    }
}

// Carries out a key combination and returns true when it was one of its own. Every combination
// here needs Ctrl, so other keys leave at once.
bool TMainForm::MainHotKey(int Key, Qt::KeyboardModifiers Mods)
{
    if (!(Mods & Qt::ControlModifier))
        return false;
    const bool Shift = Mods & Qt::ShiftModifier;
    if (Shift && Key == Qt::Key_S) {
        ProgServiceView = !ProgServiceView;
        WndPostToAll(MainMsgBroadcast, 10, 0);
        // After the windows took the service view: one shown anew for it
        // would take the focus from Settings.
        MainPostCall([] {
            // The flag is read when the queued call runs, not when the key was pressed. If the
            // view has been switched off again by then, Settings stays closed.
            if (ProgServiceView && MainShowSettingsHook)
                MainShowSettingsHook();
        });
        return true;
    }
    if (Shift && Key == Qt::Key_C) {
        SvcCenterForms(false);
        return true;
    }
    if (Shift && Key == Qt::Key_F11)
        throw EDivByZero();
    if (Shift && Key == Qt::Key_F12)
        throw EPictoraError("Test Exception");
    if (!Shift && Key == Qt::Key_Tab) {
        MainBuildWindowMenu();
        MainShowNextWindow();
        return true;
    }
    return false;
}

// Installed on the application, so it sees key presses for every widget, whichever window has the
// focus. The key is passed on to its receiver afterwards, even if MainHotKey acted on it.
bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto *K = static_cast<QKeyEvent *>(Event);
        auto *W = static_cast<QWidget *>(Watched);
        // A key press that nobody took travels up to the parents and passes
        // here once per receiver; it counts once.
        const bool Passed = Event == FLastKeyEvent && K->key() == FLastKey && K->modifiers() == FLastMods &&
                            FLastKeyWidget && W->isAncestorOf(FLastKeyWidget);
        FLastKeyEvent = Event;
        FLastKey = K->key();
        FLastMods = K->modifiers();
        // Updated for repeated receivers as well, so that each step up the parent chain is
        // compared with the one just before it.
        FLastKeyWidget = W;
        if (!Passed) {
            Qt::KeyboardModifiers Mods = K->modifiers();
            if (SvcIsCtrlDown())
                Mods |= Qt::ControlModifier;
            // Qt reports Shift+Tab as Key_Backtab. It is turned back into Tab, and since Shift is
            // still in the modifiers, Ctrl+Shift+Tab does not trigger the Ctrl+Tab action.
            MainHotKey(K->key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : K->key(), Mods);
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Configuration box.

void TMainForm::ChangeActCfg(int32_t BoxIndex)
{
    // The box row is translated to a configuration index first. If no configuration stands behind
    // it, the box is filled again and the active configuration stays as it is.
    const int32_t N = CfgBoxToIndex(BoxIndex);
    const tConfigProg *New = CfgGet(N);
    if (!New) {
        CfgFillBox();
        return;
    }
    if (ActImgBuff) {
        const QString Refusal =
            ImgBuffCheckResize(ActImgBuff, New->LbuffImg, New->cfgSetSizeAllImgAsCCD != 0,
                               false);
        // Any refusal stops the change, whatever the box answered.
        if (!Refusal.isEmpty()) {
            MsgError(Refusal.split(QLatin1Char('\r'), Qt::SkipEmptyParts));
            // The box already shows the user's choice at this point, so it is set back to the
            // configuration that remains active.
            cmbxConfig->setCurrentIndex(CfgIndexToBox(CfgActInd));
            return;
        }
    }
    // Must come before CfgSelect, because CfgStoreActive works on the active configuration, and
    // after the selection that would be the new one.
    if (const tConfigProg *Old = CfgActive(); Old && Old->ConfigValid && !Old->ConfigReady)
        CfgStoreActive(true, false);
    CfgSelect(N);
    CfgApply(N);
    MainCollapseConfigPanel();
}

// Opens the panel for the active configuration; with any other index it is folded instead.
void TMainForm::MainShowConfigPanel(int32_t iCfg)
{
    TConfigForm *P = ConfigFormNeeded();
    P->FUpdateFormPosition = true;
    // Four pixels inside the main window's right edge, just below it.
    const QRect F = frameGeometry();
    // The right edge is worked out from left plus width: a window at 0 with width 1920 and a panel
    // 300 wide gives x = 1616.
    P->PlaceAt(QPoint(F.left() + F.width() - P->width() - 4, F.top() + F.height()));
    if (iCfg == CfgActInd)
        P->ShowConfigForm(iCfg);
    else
        P->CollapsDown(-1, -1);
    // FUpdateFormPosition stays set during placing and showing. It is cleared through the global
    // pointer, which is tested again in case the form no longer exists.
    if (ConfigForm)
        ConfigForm->FUpdateFormPosition = false;
}

void TMainForm::MainCollapseConfigPanel()
{
    if (ConfigForm && ConfigForm->isVisible())
        ConfigForm->CollapsDown(-1, -1);
}

// Stores the switch, informs the hook and shows or hides the right panel. With Relayout false the
// rows are resized but tool panels stay in their rows; pass true when they should wrap anew for
// the changed width.
void TMainForm::MainSetConfigPanelVisible(bool Visible, bool Relayout)
{
    MainPanels.ConfignTool = Visible;
    if (MainConfigPanelViewHook)
        MainConfigPanelViewHook(Visible);
    pnlRight->setVisible(Visible);
    if (Relayout)
        MainLayoutToolPanels();
    else
        PlaceRows();
}

void TMainForm::MainMarkTwainItem(bool On)
{
    if (QAction *A = Item(QStringLiteral("mniShowTWAINsource")))
        A->setChecked(On);
}
