/*
 * Runs the drop-down panel of tool-type buttons, which either picks the tool to use or sets which
 * tool buttons the image windows show. ToolSelectShow sets the buttons for one image, stores that
 * image in the form and opens the panel under the window's button. A click goes through the stored
 * action to ToolSelectOnButton, which branches on MainCfgSettings.SingleToolButtonWndMode and
 * reports back whether the panel should fold. One form is shared by all windows, so its buttons,
 * image and action must be set anew before it is opened for another image.
 */
#include "imagewindow/ImgWnd_F_ToolSelect.h"

#include "core/ImgToolMode_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Becomes null by itself when the form is destroyed, so ImgWndToolSelectNeeded can build a new
// form after ImgWndToolSelectFree.
QPointer<TImgWndToolSelect> ToolSelectForm;

// The panel's buttons in bar order, by tool type.
constexpr int32_t PanelTypes[] = {14, 15, 0, 18, 1, 9, 2, 4, 13, 5, 10, 11, 3, 6, 7, 16, 12, 8, 17, 19};

// A button without the property would read as 0, which is itself a type in PanelTypes, so the Tag
// must be set when the button is made.
int32_t TypeOf(const QToolButton *B) { return B->property("Tag").toInt(); }

// N starts at 0, so a count that is not filled in reads as no tools.
int32_t ToolsOfType(PImgBuffer Buff, int32_t Index, int32_t Type)
{
    int32_t N = 0;
    ImgToolCount(Buff, Index, Type, -1, N);
    return N;
}

void SyncBufferButtons(PImgBuffer Buff)
{
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I)
        ImgWndSyncToolButtons(Buff, I);
}

// Single-button mode: the chosen type becomes the one to use.
void UseType(PImgBuffer Buff, int32_t Index, int32_t Type)
{
    // Centring, magnifier and codes without a tool kind are no tool to use.
    const bool Pointer = ToolKindIs(Type, &TToolKind::Pointer);
    // An empty name marks a code that is no tool; pointer kinds pass even without a name.
    if (ImgToolTypeName(Type).isEmpty() && !Pointer)
        return;
    // A creation still under way is ended first, before the mode and the active tool change under
    // it.
    ImgToolEndCreate(Buff, Index, true);
    QVector<int32_t> Targets{Index};
    // Two or more selected images replace the single target; with none or one selected, the
    // clicked image alone is switched. The creation steps further down still concern Index alone.
    if (ImgBuffCountSelected(Buff, 0) >= 2)
        Targets = ImgBuffGetSelectedList(Buff);
    for (int32_t I : Targets)
        ImgWndActivateTool(Buff, I, Type, -1, false);
    SyncBufferButtons(Buff);
    // With tools of this type already on the image, or with a pointer, there is nothing to create.
    // A grouped type still has its polygon group put into the tool mode, the current mode being
    // read first and written back unchanged.
    if (Pointer || ToolsOfType(Buff, Index, Type) > 0) {
        if (ToolKindIs(Type, &TToolKind::Grouped)) {
            int32_t Group = -1, Mode = 0, Old = -1, Sub = -1;
            ImgGetPolygonGroup(Buff, Index, Group);
            ImgGetToolMode(Buff, Index, Mode, Old, Sub);
            ImgSetToolMode(Buff, Index, Mode, Type, Group);
        }
        return;
    }
    // No tool of the type exists yet, so its kind decides how one starts: a grouped type enters
    // tmCreateWait with the image's polygon group, a made-on-select type is created at once and
    // gets tmNone, and the rest enter tmCreateWait without a group.
    if (ToolKindIs(Type, &TToolKind::Grouped)) {
        int32_t Group = -1;
        ImgGetPolygonGroup(Buff, Index, Group);
        ToolModeStartCreate(Buff, Index, tmCreateWait, Type, Group);
    } else if (ToolKindIs(Type, &TToolKind::MadeOnSelect)) {
        ToolModeCreateTool(Buff, Index, Type, -1);
        ToolModeStartCreate(Buff, Index, tmNone, Type, -1);
    } else {
        ToolModeStartCreate(Buff, Index, tmCreateWait, Type, -1);
        ImgWndSyncToolButtons(Buff, Index);
    }
}

// Multi-button mode: the type's button shows on the windows or not.
void ShowType(PImgBuffer Buff, int32_t Index, int32_t Type, bool Shown)
{
    // The setting is stored by image kind, not by image. Type indexes the table unchecked here;
    // ToolSelectOnButton has already checked its range.
    const int32_t Flags = ImgWndImageKindFlags(Buff, Index);
    ImgWndShownTable(Flags)[size_t(Type)] = Shown;
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I) {
        if (!ImgHasWnd(Buff, I))
            break;
        std::array<bool, ToolTypeCount> Sel{}, Tbl{};
        ImgWndToolBtnTables(ImgWndImageKindFlags(Buff, I), Sel, Tbl);
        int32_t Cur = -1;
        ImgToolGetCurrType(Buff, I, Cur);
        // An image must not keep working with a tool whose button has just been hidden: its
        // creation is ended and the cursor activated before the buttons are synced.
        if (Sel[size_t(Type)] && !Shown && Cur == Type) {
            ImgToolEndCreate(Buff, I, true);
            ImgWndActivateTool(Buff, I, ttCursor, -1, false);
        }
        ImgWndSyncToolButtons(Buff, I);
    }
}

} // namespace

TImgWndToolSelect::TImgWndToolSelect(QWidget *Parent)
    : TSliderForm(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ImgWndToolSelect"));
    setWindowTitle(LngTranslate(QStringLiteral("Tool buttons")));
    setProperty("HelpContext", 10400);
    setProperty("NotInWindowList", true);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(13);
    setFont(F);
    auto *L = new QVBoxLayout(this);
    // The panel folds to a few pixels: its content sets no minimum.
    L->setSizeConstraint(QLayout::SetNoConstraint);
    L->setContentsMargins(1, 1, 1, 1);
    L->setSpacing(0);
    tlbrImgPrm = new QWidget(this);
    tlbrImgPrm->setObjectName(QStringLiteral("tlbrImgPrm"));
    L->addWidget(tlbrImgPrm, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ToolSelectCheckHeight);
    auto *PL = new QHBoxLayout(Panel1);
    PL->setContentsMargins(4, 0, 0, 0);
    cbxSingleModeButton = new QCheckBox(LngTranslate(QStringLiteral("Single button mode")), Panel1);
    cbxSingleModeButton->setObjectName(QStringLiteral("cbxSingleModeButton"));
    PL->addWidget(cbxSingleModeButton);
    L->addWidget(Panel1);
    connect(cbxSingleModeButton, &QCheckBox::clicked, this, [this] {
        if (!FSettingCheck)
            cbxSingleModeButtonClick();
    });
    // The pointer to each button is captured by its own handler, so one method serves all types
    // and tells them apart by Tag. A glyph of -1 leaves the button without an icon.
    for (int32_t Type : PanelTypes) {
        auto *B = new QToolButton(tlbrImgPrm);
        B->setProperty("Tag", Type);
        B->setCheckable(true);
        B->setFixedSize(ToolSelectBtnSide, ToolSelectBtnSide);
        B->setIconSize(QSize(24, 24));
        B->setAutoRaise(true);
        const int32_t Glyph = ImgWndToolGlyph(Type);
        if (Glyph >= 0)
            SvcSetButtonGlyph(B, &ResourceModuleNeeded()->ilOutlineGlyphListWnd24, Glyph);
        B->setToolTip(ImgToolTypeName(Type));
        connect(B, &QToolButton::clicked, this, [this, B] { btnObjDetClick(B); });
        Buttons.push_back(B);
    }
    // Sleeps between steps: the panel is opened from a mouse press.
    FUseTimer = false;
    // Gives FHeightNeed a value before the panel is first opened.
    CheckBtnVis();
}

QToolButton *TImgWndToolSelect::ButtonOfType(int32_t Type) const
{
    for (QToolButton *B : Buttons)
        if (TypeOf(B) == Type)
            return B;
    return nullptr;
}

bool TImgWndToolSelect::IsMarked(const QToolButton *B) { return B && B->property("Marked").toBool(); }

// Packs the buttons that are not hidden into rows of four without gaps and derives the panel size
// from their number. isHidden looks at the button's own state, so the count is also right while
// the panel itself is not shown.
void TImgWndToolSelect::CheckBtnVis()
{
    int32_t N = 0;
    for (QToolButton *B : Buttons) {
        if (B->isHidden())
            continue;
        B->move((N % 4) * ToolSelectBtnSide, (N / 4) * ToolSelectBtnSide);
        ++N;
    }
    // Nine buttons give 8 / 4 + 1 = 3 rows, four give one, and none still leaves one row. The 2
    // added to both sizes covers the layout's margins of one pixel per side.
    const int32_t Rows = std::max(N - 1, 0) / 4 + 1;
    const int32_t W = 4 * ToolSelectBtnSide + 2, H = Rows * ToolSelectBtnSide + ToolSelectCheckHeight + 2;
    setFixedWidth(W);
    // The height limits are opened so that the panel can take heights below the full one; the full
    // height is kept in FHeightNeed.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(W, H);
    FHeightNeed = H;
}

void TImgWndToolSelect::btnObjDetClick(QToolButton *B)
{
    // The click has already toggled the button, so a marked one is pressed again and the action
    // receives Checked as true.
    if (IsMarked(B))
        B->setChecked(true);
    if (!isVisible() || !FOnClickBtnAction)
        return;
    bool Hide = false;
    // The action may open or close windows: keep what it needs.
    const tOnToolActionProc Action = FOnClickBtnAction;
    Action(FImgBuff, hImg, TypeOf(B), B->isChecked(), Hide);
    if (Hide)
        CollapsDown(-1, 500);
}

// Inverts the setting instead of reading the box, which is why showEvent must first bring the box
// in line with it. Leaving single mode makes all types visible again before the windows are
// synced.
void TImgWndToolSelect::cbxSingleModeButtonClick()
{
    MainCfgSettings.SingleToolButtonWndMode = !MainCfgSettings.SingleToolButtonWndMode;
    if (!MainCfgSettings.SingleToolButtonWndMode)
        ToolSelectShowAllTypes();
    ToolSelectSyncAllWindows();
    Fold();
}

void TImgWndToolSelect::Fold()
{
    if (isVisible())
        CollapsDown(-1, 500);
}

void TImgWndToolSelect::showEvent(QShowEvent *E)
{
    TSliderForm::showEvent(E);
    CheckBtnVis();
    raise();
    // The panel has to be the active window, because changeEvent folds it when it loses
    // activation.
    activateWindow();
    FSettingCheck = true;
    cbxSingleModeButton->setChecked(MainCfgSettings.SingleToolButtonWndMode);
    FSettingCheck = false;
}

void TImgWndToolSelect::hideEvent(QHideEvent *E)
{
    // Clicks do nothing from here until ToolSelectPopup sets a new action. btnObjDetClick calls a
    // copy, so hiding the panel during the action does not destroy the function being run.
    FOnClickBtnAction = nullptr;
    TSliderForm::hideEvent(E);
}

void TImgWndToolSelect::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Escape) {
        Fold();
        return;
    }
    TSliderForm::keyPressEvent(E);
}

void TImgWndToolSelect::changeEvent(QEvent *E)
{
    TSliderForm::changeEvent(E);
    // Leaving the panel, or the program, folds it.
    if (E->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && FHeightStep >= 0)
        Fold();
}

void TImgWndToolSelect::paintEvent(QPaintEvent *E)
{
    TSliderForm::paintEvent(E);
    // Borderless: a line keeps the panel apart from the window below.
    QPainter P(this);
    P.setPen(palette().color(QPalette::Mid));
    P.drawRect(rect().adjusted(0, 0, -1, -1));
}

TImgWndToolSelect *ImgWndToolSelectNeeded()
{
    if (!ToolSelectForm)
        ToolSelectForm = new TImgWndToolSelect();
    return ToolSelectForm;
}

TImgWndToolSelect *ImgWndToolSelectForm() { return ToolSelectForm; }

void ImgWndToolSelectFree() { delete ToolSelectForm.data(); }

// Types without a button are skipped, so callers may run through the whole range of codes. The
// form is created if it does not exist yet.
void ToolSelectSetButton(int32_t ToolType, bool Visible, bool Down, bool Marked)
{
    QToolButton *B = ImgWndToolSelectNeeded()->ButtonOfType(ToolType);
    if (!B)
        return;
    B->setVisible(Visible);
    B->setChecked(Down);
    B->setProperty("Marked", Marked);
}

// Hides all types up to High first, then shows those that both the image kind and Offered allow.
// Buttons appear pressed for shown types in multi-button mode alone, since in single mode a press
// means choosing a tool.
void ToolSelectSyncButtons(int32_t Flags, const std::array<bool, ToolTypeCount> &Offered, int32_t High)
{
    std::array<bool, ToolTypeCount> Sel{}, Shown{};
    ImgWndToolBtnTables(Flags, Sel, Shown);
    const bool Multi = !MainCfgSettings.SingleToolButtonWndMode;
    // Caps the caller's High, such as the 21 from ToolSelectShow, to the last index of the arrays.
    const int32_t Last = std::min<int32_t>(High, ToolTypeCount - 1);
    for (int32_t T = 0; T <= Last; ++T)
        ToolSelectSetButton(T, false, false, false);
    for (int32_t T = 0; T <= Last; ++T)
        if (Sel[size_t(T)] && Offered[size_t(T)])
            ToolSelectSetButton(T, true, Shown[size_t(T)] && Multi, false);
    // These two types follow flag bits whatever Offered says, so they must come after the general
    // pass. With Flags 0x24 both show; the particles button is also pressed and marked, so a click
    // cannot release it.
    if (Flags & 4)
        ToolSelectSetButton(ttBlob, true, Shown[ttBlob] && Multi, false);
    else
        ToolSelectSetButton(ttBlob, false, false, false);
    const bool Particles = (Flags & 0x20) != 0;
    ToolSelectSetButton(ttAnalyzeParticles, Particles, Particles, Particles);
}

void ToolSelectPopup(int32_t X, int32_t Y, tOnToolActionProc Action)
{
    TImgWndToolSelect *F = ImgWndToolSelectNeeded();
    F->FOnClickBtnAction = std::move(Action);
    F->move(X, Y);
    F->CheckBtnVis();
    // The needed height is used rather than the current one, which may be that of a folded panel.
    const int32_t H = F->FHeightNeed;
    if (QScreen *S = QGuiApplication::screenAt(QPoint(X, Y)) ? QGuiApplication::screenAt(QPoint(X, Y))
                                                              : QGuiApplication::primaryScreen()) {
        const QRect M = S->geometry();
        QPoint P(X, Y);
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a
        // panel 160 wide asked for at 1850 moves to 1920 - 160 = 1760.
        if (P.x() + F->width() > M.right() + 1)
            P.setX(M.right() + 1 - F->width());
        if (P.y() + H > M.bottom() + 1)
            P.setY(M.bottom() + 1 - H);
        F->move(P);
    }
    F->ExpandDown(10, H, 500);
}

QToolBar *ToolSelectWndBar(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    return W ? W->tlbrImgPrm : nullptr;
}

void ToolSelectOnButton(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Checked, bool &Hide)
{
    // Set before the checks, so in single mode the panel folds even when the click is rejected; in
    // multi-button mode it stays open for further toggles.
    Hide = MainCfgSettings.SingleToolButtonWndMode;
    if (!ImgIndexValid(Buff, Index) || ToolType < 0 || ToolType >= ToolTypeCount)
        return;
    if (MainCfgSettings.SingleToolButtonWndMode)
        UseType(Buff, Index, ToolType);
    else
        ShowType(Buff, Index, ToolType, Checked);
}

void ToolSelectShow(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W || !ToolSelectWndBar(Buff, Index))
        return;
    // Must precede the popup, which lays out and measures the panel from the buttons visible at
    // that moment.
    ToolSelectSyncButtons(ImgWndImageKindFlags(Buff, Index), Buff->VisBtnToolsWnd, 21);
    QToolButton *Btn = W->tbtnSelectVisBtnTools;
    const QPoint P = Btn->mapToGlobal(QPoint(0, Btn->height()));
    TImgWndToolSelect *F = ImgWndToolSelectNeeded();
    F->FImgBuff = Buff;
    F->hImg = Index;
    ToolSelectPopup(P.x(), P.y(), ToolSelectOnButton);
}

// Changes the table alone; the windows follow once ToolSelectSyncAllWindows has run.
void ToolSelectShowAllTypes() { OprBuffToolBtnVisible.fill(true); }

void ToolSelectSyncAllWindows()
{
    for (PImgBuffer B : ImgBuffAll)
        SyncBufferButtons(B);
}
