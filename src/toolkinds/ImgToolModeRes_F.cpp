/*
 * Carries clicks on an image window's tool-mode bar to the tool model and shows the resulting
 * state on the bar again. A click enters at OnToolModeMouseUp, which stores the buffer and image
 * in ToolModeBuff and ToolModeImage, splits the button's tag into a tool type and a number, and
 * passes both to ToolModeAct. ToolModeUpdateButtons then recomputes the pressed flags in the
 * images' configurations, and ToolModeApplyToolbar puts them on the widgets. The click helpers and
 * the popup menus read ToolModeImage instead of receiving an image, so it has to be set before
 * they run.
 */
#include "toolkinds/ImgToolModeRes_F.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ImgTool_L.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"
#include "tools/ImgTools_U.h"
#include "tools/ImgWndToolVis_F.h"
#include "tools/ToolModeBtn_View.h"
#include "toolkinds/TrackBarPanel_F.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Cursor, Metric, Legend and WaterMark are deleted without asking.
constexpr uint32_t DeleteWithoutAskMask = 0x00300101;

// Yields -1 both for a type without a kind and for a kind without a DefaultSubType hook.
int32_t DefaultSubType(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K && K->DefaultSubType ? K->DefaultSubType(Buff, Index) : -1;
}

// Recomputes the pressed flags of one type's bar. C is the image's current type and M its mode, so
// the same C and M serve the whole loop over T in ToolModeUpdateButtons.
void UpdateType(PImgBuffer Buff, int32_t Index, int32_t T, int32_t C, int32_t M, tTBButtonCfgArr &G)
{
    int32_t A = -1;
    // A is set back to -1 on failure, so nothing the search may have left in it is taken for an
    // active tool.
    if (!ImgToolFindActive(Buff, Index, T, -1, A))
        A = -1;
    // Without an active tool the sub-type handed to the hooks is 0, so a BarState hook has to look
    // at Active to tell that from a real sub-type 0.
    const int32_t S = A >= 0 ? ImgToolGetSubType(Buff, Index, A) : 0;
    const TToolBarAt At{.Buff = Buff, .Index = Index, .Type = T, .Curr = C, .Mode = M, .Active = A, .SubType = S, .G = G,
                        .ImageCount = ToolModeBarImageCount};

    G.ActiveBtn = -1;
    At.Slot(3).IsDown = TToolBarAt::On(ImgGetBkgVisTools(Buff, Index));
    At.Slot(4).IsDown = TToolBarAt::On(BufPxlTranslucentFill);
    // An index of 0 or less means that this bar has no legend button.
    if (G.nLegendBtnInd > 0)
        At.Slot(G.nLegendBtnInd).IsDown = TToolBarAt::On(ImgBuffGetPaintToolLegend(Buff));

    // The New button stays down while a tool of this very type is being created. Arc creation
    // counts just for kinds with ArcStep, and C == T keeps the other types' bars up although they
    // share the image's mode M.
    if (ToolKindIs(T, &TToolKind::NewButton)) {
        const bool Creating =
            M == tmCreateWait || M == tmCreating || (M == tmCreatingArc && ToolKindIs(T, &TToolKind::ArcStep));
        At.Slot(1).IsDown = TToolBarAt::On(Creating && C == T);
    }
    // The kind's own hook runs last, so it can overrule the common flags set above.
    if (const TToolKind *K = ToolKindFind(T); K && K->BarState)
        K->BarState(At);
}

} // namespace

// at() throws when the bar has no such slot. A negative K is caught too, since it becomes a huge
// size_t.
tTBButtonCfg &TToolBarAt::Slot(int32_t K) const { return G.TBButtons.at(size_t(K)); }

// Resizing counts as enabled unless the kind has a hook that denies it.
bool TToolBarAt::SizeEnabled() const
{
    const TToolKind *K = ToolKindFind(Type);
    return !K || !K->SizeEnabled || K->SizeEnabled(Buff, Index);
}

void TToolBarAt::Label() const { Slot(G.nLabelBtnInd).IsDown = On(ImgIsLabelVisible(Buff, Index, Type)); }

// The button shows the lock, not the permission: it is down when resizing is off.
void TToolBarAt::ResizeLock() const { Slot(G.nReSizeBtnInd).IsDown = On(!SizeEnabled()); }

void TToolBarAt::Colour() const { Slot(G.nColorBtnInd).IsDown = ImgWndToolColorsVisible(); }

// For bars that have all three buttons: each index goes through Slot, which throws if it lies
// outside the bar.
void ToolBarLabelLockColour(const TToolBarAt &At)
{
    At.Label();
    At.ResizeLock();
    At.Colour();
}

// Makes ToolType current and decides whether the user goes on with existing tools or starts a new
// one. Choosing the type that is already current changes nothing, except for the pointer and for
// kinds made on selection, which run through the activation again.
void ToolModeSelectType(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    int32_t C = -1;
    ImgToolGetCurrType(Buff, Index, C);
    const bool Single = ToolKindIs(ToolType, &TToolKind::MadeOnSelect);
    const bool Pointer = ToolKindIs(ToolType, &TToolKind::Pointer);
    if (ToolType != C || Pointer || Single) {
        ImgWndActivateTool(Buff, Index, ToolType, -1, false);
        int32_t N = 0;
        ImgToolCount(Buff, Index, ToolType, -1, N);
        if (Single) {
            // Such a kind gets its tool at once, but just when the image has none, so selecting
            // the type repeatedly does not pile up tools. The mode then returns to tmNone, as
            // nothing is left to draw.
            if (N == 0)
                ToolModeCreateTool(Buff, Index, ToolType, -1);
            ToolModeStartCreate(Buff, Index, tmNone, ToolType, -1);
        } else if (!Pointer) {
            // With tools present the user can work on them, so the cursor is set to 0. With none,
            // the image goes straight to waiting for a new one.
            if (N > 0)
                ToolSetCursor(Buff, Index, 0);
            else
                ToolModeStartCreate(Buff, Index, tmCreateWait, ToolType, -1);
        }
    }
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

// Activates the type and puts the image into Mode. An FFT buffer gets the activation and the bar
// refresh, but neither the creation cursor nor a new mode.
void ToolModeStartCreate(PImgBuffer Buff, int32_t Index, int32_t Mode, int32_t ToolType, int32_t SubType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // The default is looked up just for tmCreateWait; with other modes a SubType of -1 is passed
    // on as it is.
    if (Mode == tmCreateWait && SubType == -1)
        SubType = DefaultSubType(Buff, Index, ToolType);
    const bool Fft = ImgBuffIsFFT(Buff);
    if (Mode == tmCreateWait && !Fft)
        ToolSetCursor(Buff, Index, 1);
    ImgWndActivateTool(Buff, Index, ToolType, -1, false);
    if (!Fft)
        ImgSetToolMode(Buff, Index, Mode, ToolType, SubType);
    ToolModeUpdateButtons(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

// Returns -1 for an invalid index, otherwise the result of ImgToolCreateNew. The mode and the bar
// are left to the caller.
int32_t ToolModeCreateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    if (!ImgIndexValid(Buff, Index))
        return -1;
    return ImgToolCreateNew(Buff, Index, ToolType, SubType);
}

// The bare deletion: unlike ToolModeDeleteSelected it asks nothing, pushes no history entry and
// posts no event itself.
void ToolModeDeleteActive(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgToolDeleteActive(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

// Deletes the selected tools, or the active one when the selection yields nothing, then records
// and announces the change. With Ask the user may refuse, and then nothing at all has happened
// yet.
void ToolModeDeleteSelected(PImgBuffer Buff, int32_t Index, bool Ask)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return;
    if (Ask) {
        int32_t T = -1, A = -1;
        // The question comes up when the current type has an active tool and its mask bit is
        // clear. The mask 0x00300101 has bits 0, 8, 20 and 21 set: for T = 8 the shift gives
        // 0x3001, whose lowest bit is 1, so no question is asked. The range test on T comes first
        // because shifting a 32-bit value by 32 or more, or by a negative count, is undefined.
        if (ImgToolGetCurrType(Buff, Index, T) && T >= 0 && T < 32 && ImgToolFindActive(Buff, Index, T, -1, A) &&
            !((DeleteWithoutAskMask >> T) & 1u) &&
            !MsgConfirm({LngTranslate(QStringLiteral("<$Do you want to delete selected tools?$>"))}))
            return;
    }
    if (!ImgToolDeleteSelected(Buff, Index))
        ToolModeDeleteActive(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
    ImgToolNotifyActiveChanged(Buff, Index, false);
    // Pushed after the deletion, so the entry is made from the list without the deleted tools.
    ToolHistoryPush(Buff, Index);
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

// Refreshes the flags and the bar of one image, or of all images when Index is -1. With three
// images, -1 gives the range 0 to 2; with none, Last is -1 and the loop does not run.
void ToolModeUpdateButtons(PImgBuffer Buff, int32_t Index)
{
    if (!Buff)
        return;
    int32_t First = Index, Last = Index;
    if (Index == -1) {
        First = 0;
        Last = ImgBuffGetCount(Buff) - 1;
    }
    for (int32_t I = First; I <= Last; ++I) {
        tToolTBButtons *Cfg = nullptr;
        // Images without a bar configuration are passed over, and the loop goes on with the next
        // one.
        if (!ImgIndexValid(Buff, I) || !ImgGetToolModeBtn(Buff, I, Cfg) || !Cfg)
            continue;
        int32_t C = -1;
        ImgToolGetCurrType(Buff, I, C);
        // Keeps the value usable as an index into the configurations: with no current type, -1
        // becomes 0.
        C = std::clamp(C, 0, ToolTypeCount - 1);
        Cfg->ActiveTool = C;
        int32_t M = 0, NT = -1, NS = -1;
        ImgGetToolMode(Buff, I, M, NT, NS);
        // The bars of all types are recomputed, not just the current one's, as settings such as
        // the label or legend switches concern bars that are not showing.
        for (int32_t T = 0; T < ToolTypeCount; ++T)
            UpdateType(Buff, I, T, C, M, Cfg->ConfigList[size_t(T)]);
        ToolModeApplyToolbar(Buff, I);
    }
}

// Takes the flags from the configuration as they are, so a caller that changed the model needs
// ToolModeUpdateButtons instead. Images without a configuration or a bar are left alone.
void ToolModeApplyToolbar(PImgBuffer Buff, int32_t Index)
{
    tToolTBButtons *Cfg = nullptr;
    if (!ImgIndexValid(Buff, Index) || !ImgGetToolModeBtn(Buff, Index, Cfg) || !Cfg)
        return;
    // A single window shows the bar of the buffer's active image only.
    if (ImgBuffIsSingleForm(Buff) && Index != ImgBuffGetActive(Buff))
        return;
    QToolBar *Bar = ImgWndGetToolModeBar(Buff, Index);
    if (!Bar)
        return;
    int32_t C = -1;
    ImgToolGetCurrType(Buff, Index, C);
    // The FFT buffer's tools are edited from the pointer's bar alone; by name,
    // whatever its case, as the buffer defaults decide it.
    if (ImgBuffIsFFT(Buff))
        ImgWndSetToolModeBarVisible(Buff, Index, ToolKindIs(C, &TToolKind::Pointer));
    else
        ImgWndSetToolModeBarVisible(Buff, Index, Buff->bVisibleModeToolPanel);
    // The glyphs have to exist before ToolModeBtnApply sets up the buttons. The call returns at
    // once when they are already loaded.
    ToolModeResLoadImages();
    bool Changed = false;
    ToolModeBtnApply(*Cfg, Bar, OnToolModeMouseUp, Changed);
    ImgWndFitToolPanel(Buff, Index);
    // The bar is repainted just when ToolModeBtnApply reported a difference.
    if (Changed)
        Bar->update();
}

// ---------------------------------------------------------------------------
// The bar's glyphs and its clicks

int32_t ToolModeImage = 0;

namespace {

// Not owned, and it may outlive its buffer. Read it through ToolModeBuffer, which checks it
// against the live buffers first.
PImgBuffer ToolModeBuff = nullptr;

} // namespace

// Compares the stored address with the list of live buffers without dereferencing it. A menu can
// still be open when its buffer is closed, so the menu handlers ask here at the moment they run.
PImgBuffer ToolModeBuffer()
{
    const auto &All = ImgBuffAll;
    return std::find(All.begin(), All.end(), ToolModeBuff) != All.end() ? ToolModeBuff : nullptr;
}

namespace {

// Images 0..81 as the configurations name them.
constexpr int32_t ToolModeDesignedImages = 82;

// Built on the first call and kept until the program ends, so the pointer to it in
// ToolModeBarImages stays valid.
TImageList &ToolModeBarList()
{
    static TImageList L = [] {
        TImageList R;
        R.Width = R.Height = 24;
        R.BkColor = 0xF0F0F0;
        return R;
    }();
    return L;
}

// The pressed look: the glyph on a lit, framed square.
QImage PressedLook(const QImage &Img)
{
    QImage R(Img.size(), QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels, so it must be cleared before anything is
    // blended onto it.
    R.fill(Qt::transparent);
    QPainter P(&R);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QColor(0x3d, 0xae, 0xe9));
    P.setBrush(QColor(0x3d, 0xae, 0xe9, 90));
    // The half-pixel inset puts the one-pixel pen on pixel centres: at 24 pixels the frame runs
    // from 0.5 to 23.5 and is not cut off at the edge.
    P.drawRoundedRect(QRectF(0.5, 0.5, R.width() - 1, R.height() - 1), 3, 3);
    P.drawImage(0, 0, Img);
    return R;
}

void RedrawImage(PImgBuffer Buff) { ImgWndPostRedrawOverlay(Buff, ToolModeImage); }

// The types whose New button offers sub-types on the right button.
constexpr std::pair<int32_t, QMenu *TImgToolModeResF::*> SubTypeMenus[] = {
    {ttPolyline, &TImgToolModeResF::pmiPolylineType},
    {ttPolygon, &TImgToolModeResF::pmiPolygoneType},
    {ttLine, &TImgToolModeResF::pmiLineType},
    {ttLineStripe, &TImgToolModeResF::pmiLineStripeType}};

// Null before the data module exists and for types without such a menu; ToolModeResPopup ignores a
// null menu. The table holds member pointers because the menus are made at run time, after the
// constant table.
QMenu *SubTypeMenu(int32_t T)
{
    TImgToolModeResF *R = ImgToolModeResF;
    if (!R)
        return nullptr;
    for (const auto &[Type, Menu] : SubTypeMenus)
        if (Type == T)
            return R->*Menu;
    return nullptr;
}

// Down is the button's checked state. A button that is up ends the creation on the image; one that
// is down starts it with the left button.
void NewClicked(PImgBuffer Buff, int32_t T, bool Down, Qt::MouseButton MB, const QPoint &P)
{
    const int32_t Img = ToolModeImage;
    if (!Down) {
        ImgToolEndCreate(Buff, Img, true);
        ToolSetCursor(Buff, Img, 0);
        return;
    }
    // The right button picks the sub-type of the tools to come and leaves
    // the creation as it is.
    if (MB == Qt::RightButton)
        ToolModeResPopup(SubTypeMenu(T), P);
    if (MB != Qt::LeftButton)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    const TToolKind *K = ToolKindFind(T);
    // Takes the sub-type from the field of the shared tool state that the kind names. Without one
    // it passes -1, which ToolModeStartCreate replaces by the kind's default.
    const int32_t Sub = K && K->NewSubType ? S.*(K->NewSubType) : -1;
    ToolModeStartCreate(Buff, Img, tmCreateWait, T, Sub);
}

// The resize switch each resize button toggles.
struct TResizeRow {
    int32_t Type;
    bool (*Is)(PImgBuffer, int32_t);
    void (*Set)(PImgBuffer, int32_t, bool);
};
// A type missing here has no resize switch, and its click does nothing. Keep one row for a type:
// ToggleResize does not stop at the first match, so a second row would flip the switch back.
constexpr TResizeRow ResizeRows[] = {
    {ttLine, ImgIsSizeLineEnable, ImgSetSizeLineEnable},
    {ttRectangle, ImgIsSizeRectEnable, ImgSetSizeRectEnable},
    {ttPolygon, ImgIsSizePolygonEnable, ImgSetSizePolygonEnable},
    {ttDblCircle, ImgIsSizeDblCircleEnable, ImgSetSizeDblCircleEnable},
    {ttLineStripe, ImgIsSizeLnStripeEnable, ImgSetSizeLnStripeEnable},
    {ttCircle, ImgIsSizeCircleEnable, ImgSetSizeCircleEnable},
    {ttSector, ImgIsSizeSectorEnable, ImgSetSizeSectorEnable},
    {ttEllipse, ImgIsSizeEllipseEnable, ImgSetSizeEllipseEnable},
    {ttPolyline, ImgIsSizePolylineEnable, ImgSetSizePolylineEnable},
};

void ToggleResize(PImgBuffer Buff, int32_t T)
{
    const int32_t I = ToolModeImage;
    for (const TResizeRow &R : ResizeRows)
        if (R.Type == T)
            R.Set(Buff, I, !R.Is(Buff, I));
}

// The field belongs to the buffer, so one click changes the averaging for all its images, while
// the event names the clicked image.
void ToggleAveraging(PImgBuffer Buff, int32_t tImgBuff::*Field)
{
    Buff->*Field = TToolBarAt::On(!(Buff->*Field));
    EvtPostBuf(Buff, EvtBufToolsChanged, ToolModeImage);
}

int32_t ActiveOf(PImgBuffer Buff, int32_t T)
{
    int32_t A = -1;
    return ImgToolFindActive(Buff, ToolModeImage, T, -1, A) ? A : -1;
}

// The Filling button's other buttons: the transparency slider, or its
// hiding when it is shown (or when this very press closed it).
void FillSliderToggle(QToolButton *Button, const QPoint &P)
{
    // Pressing the button while the slider is open can close it before the release arrives here.
    // Testing only whether it is shown would then open it again.
    if (TrackBarTakeClosingPress(Button) || TrackBarIsShown()) {
        TrackBarHide();
        return;
    }
    TrackBarShow(P.x(), P.y() + 1, 0, 100, ImgToolsGetFillTransparency(), true, ImgToolsOnFillTransparency);
}

// The menu is shared by the bars of all types, so the visibility of these items is set afresh on
// each click; otherwise the previous type's choice would remain.
void LegendMenu(PImgBuffer Buff, int32_t T, const QPoint &P)
{
    TImgToolModeResF *R = ImgToolModeResF;
    if (!R)
        return;
    // The Area item where the kind's label lines have an area, or it has none.
    const TToolKind *K = ToolKindFind(T);
    // Hidden in just one case: the kind has a First label line but no Area line.
    R->mniLegendArea->setVisible(!K || !K->Label.First || K->Label.Area);
    R->mniLegendSum->setVisible(true);
    // The Text item only where the active tool of the type has a text.
    QString Text;
    int32_t A = -1;
    // The text is read only after an active tool was found, so A is a real index at that point.
    const bool Has = ImgToolFindActive(Buff, ToolModeImage, T, -1, A) && ImgToolGetWideParam(Buff, ToolModeImage, A, Text);
    R->mniLegendText->setVisible(Has && !Text.isEmpty());
    ToolModeResPopup(R->pmLegend, P);
}

QMenu *TheMenu(QMenu *TImgToolModeResF::*M) { return ImgToolModeResF ? ImgToolModeResF->*M : nullptr; }

// Performs the action of one button. Number selects the action and T tells which type's bar it
// sits on, so shared buttons such as 10 or 16 work for several types. Unknown numbers do nothing.
// The bars are not refreshed here; OnToolModeMouseUp does that afterwards.
void ToolModeAct(PImgBuffer Buff, int32_t T, int32_t Number, bool Down, Qt::MouseButton MB, QToolButton *Button,
                 const QPoint &P)
{
    const int32_t Img = ToolModeImage;
    const bool Left = MB == Qt::LeftButton;
    switch (Number) {
    case 2:
        NewClicked(Buff, T, Down, MB, P);
        break;
    case 3:
        ToolModeDeleteSelected(Buff, Img, false);
        break;
    case 4:
        if (Left) {
            // The state is read once, before the loop, so all images end up the same even if they
            // differed before.
            const bool F = ImgGetBkgVisTools(Buff, Img);
            for (int32_t K = 0; K < ImgBuffGetCount(Buff); ++K)
                ImgShowInactiveTools(Buff, K, !F);
            RedrawImage(Buff);
        }
        break;
    case 17:
        if (Left) {
            ImgToolsSetFilling(!ImgToolsGetFilling(), true);
            ImgToolsPropsFill();
        } else {
            FillSliderToggle(Button, P);
        }
        break;
    case 105:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiCursor), P);
        break;
    case 301:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiRectSize), P);
        break;
    case 401:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiForm), P);
        break;
    case 403:
        ImgWndPolygonsLoad(Buff, Img);
        ImgWndActivateTool(Buff, Img, ttPolygon, -1, false);
        break;
    case 404:
        ImgWndPolygonsSave(Buff, Img);
        break;
    case 501:
        if (ToolModeMarkerSettingsProc)
            ToolModeMarkerSettingsProc();
        break;
    case 901:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiAfnGridSize), P);
        break;
    case 1103:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiColorGridColor), P);
        break;
    case 1104:
        ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiColorGridSize), P);
        break;
    case 150:
    case 203:
    case 304:
    case 704:
    case 801:
    case 1201:
    case 1301:
    case 2003:
    {
        // Another button than the left sets every type to the opposite of this
        // one's state.
        const bool V = ImgIsLabelVisible(Buff, Img, T);
        // Type -1 stands for all types. A left click on a visible label hides it for T; another
        // button hides the labels of all types, whatever each one's state was.
        ImgSetLabelVisible(Buff, Img, Left ? T : -1, !V);
        ImgWndPostRepaintAll(Buff, Img);
        break;
    }
    case 402:
        if (MB == Qt::RightButton)
            ToolModeResPopup(TheMenu(&TImgToolModeResF::pmiMarker), P);
        else if (ImgToolModeResF)
            ImgToolModeResF->mnPlgnMarkerVisible->trigger();
        // Triggering the menu's action runs the same handler as choosing it in the menu, so the
        // toggling is written once. That handler finds its target through ToolModeBuffer and
        // ToolModeImage.
        break;
    case 16:
        if (Left)
            ImgWndSetLegendVisible(Buff, !ImgBuffGetPaintToolLegend(Buff));
        else
            LegendMenu(Buff, T, P);
        break;
    case 15:
        ImgWndSetToolColorsVisible(!ImgWndToolColorsVisible());
        // A single window needs one render event; with separate windows each image gets its own.
        if (ImgBuffIsSingleForm(Buff))
            EvtPostWnd(Buff, EvtWndRender, Img);
        else
            for (int32_t K = 0; K < ImgBuffGetCount(Buff); ++K)
                EvtPostWnd(Buff, EvtWndRender, K);
        break;
    case 10:
        ToggleResize(Buff, T);
        break;
    case 201:
        ToggleAveraging(Buff, &tImgBuff::AverageInStripe);
        break;
    case 703:
        ToggleAveraging(Buff, &tImgBuff::AverageInDblCrl);
        break;
    case 803:
        ToggleAveraging(Buff, &tImgBuff::AverageInPolyline);
        break;
    case 2002:
        ToggleAveraging(Buff, &tImgBuff::AverageInCircle);
        break;
    case 802:
        ImgToolStateGet()->IsStripePolyline = !ImgToolStateGet()->IsStripePolyline;
        ImgWndPostRepaintAll(Buff, Img);
        break;
    case 701:
    case 702: {
        const int32_t Sub = Number == 701 ? 1 : -1;
        // An active double circle is changed at once. The sub-type is also stored for later ones,
        // even when there is none active now.
        if (const int32_t A = ActiveOf(Buff, ttDblCircle); A >= 0) {
            ImgToolSetSubType(Buff, Img, A, Sub);
            EvtPostWnd(Buff, EvtWndCurrToolTypeChanged, Img);
        }
        ImgToolStateGet()->DblCirType = Sub;
        if (ToolSyncEnabled)
            ImgToolUpdate(Buff, Img);
        break;
    }
    case 601:
        if (const int32_t A = ActiveOf(Buff, ttBlob); A >= 0) {
            ImgToolSetSubType(Buff, Img, A, 0);
            // Both parameters take the larger of the two: 10 and 25 become 25 and 25. The maximum
            // is computed before either is overwritten.
            const double R = std::max(ImgToolGetParam(Buff, Img, A, 0), ImgToolGetParam(Buff, Img, A, 1));
            ImgToolSetParam(Buff, Img, A, 0, R);
            ImgToolSetParam(Buff, Img, A, 1, R);
            RedrawImage(Buff);
        }
        break;
    case 602:
        if (const int32_t A = ActiveOf(Buff, ttBlob); A >= 0)
            ImgToolSetSubType(Buff, Img, A, 1);
        RedrawImage(Buff);
        break;
    case 1101:
    case 1102:
        if (const int32_t A = ActiveOf(Buff, ttColorGrid); A >= 0) {
            tToolTBButtons *Cfg = nullptr;
            if (ImgGetToolModeBtn(Buff, Img, Cfg) && Cfg) {
                tTBButtonCfgArr &G = Cfg->ConfigList[size_t(ttColorGrid)];
                // The two buttons exclude each other: 1101 presses slot 5 and releases slot 6,
                // 1102 the reverse.
                G.TBButtons[5].IsDown = TToolBarAt::On(Number == 1101);
                G.TBButtons[6].IsDown = TToolBarAt::On(Number == 1102);
            }
            ImgToolColorGridSetAddMode(Buff, Img, A, Number == 1101);
        }
        break;
    default:
        break;
    }
}

} // namespace

// ToolModeBarImages doubles as the mark that loading is done and is therefore set last.
void ToolModeResLoadImages()
{
    if (ToolModeBarImages)
        return;
    TImageList &L = ToolModeBarList();
    GlyphListLoad("imglToolModeBar", L);
    QImage Empty(L.Width, L.Height, QImage::Format_ARGB32);
    Empty.fill(Qt::transparent);
    // Fills up with transparent glyphs, or cuts off extra ones, so that the pressed looks start
    // exactly at index 82.
    L.Images.resize(size_t(ToolModeDesignedImages), Empty);
    ToolModeBarImageCount = ToolModeDesignedImages;
    for (int32_t I = 0; I < ToolModeDesignedImages; ++I)
        L.Images.push_back(PressedLook(L.Images[size_t(I)]));
    ToolModeBarImages = &L;
}

void OnToolModeMouseUp(QToolButton *Button, Qt::MouseButton MouseButton)
{
    const PImgBuffer Buff = WndImgBuff;
    if (!Buff || !Button)
        return;
    const QWidget *Bar = Button->parentWidget();
    // A bar without the property yields image 0.
    ToolModeImage = Bar ? Bar->property("Tag").toInt() : 0;
    ToolModeBuff = Buff;
    if (!ImgIndexValid(Buff, ToolModeImage))
        return;
    // The menus must exist before the action runs, as several buttons open or trigger them.
    ToolModeResCreate();
    int32_t T = -1, Number = 0;
    ToolModeBtnSplitTag(Button->property("Tag").toInt(), T, Number);
    const QPoint P = Button->mapToGlobal(QPoint(0, Button->height()));
    ToolModeAct(Buff, T, Number, Button->isChecked(), MouseButton, Button, P);
    // The right button of show/hide inactive tools chooses, under the button,
    // which types stay visible.
    if (Number == 4 && MouseButton == Qt::RightButton)
        ToolVisShowAt(Buff, P.x(), P.y());
    // All images are refreshed, because some actions change the whole buffer or the shared tool
    // state.
    ToolModeUpdateButtons(Buff, -1);
    EvtSendWnd(Buff, EvtWndToolModeBar, ToolModeImage);
}

// Reports the types named in both tables, each list labelled with its place, so the caller can
// compare them with the kinds.
void ToolModeResKindTables(TToolKindTables &Out)
{
    Out.push_back({"toolkinds/ImgToolModeRes_F.cpp SubTypeMenus", ToolKindTypesOf(SubTypeMenus)});
    Out.push_back({"toolkinds/ImgToolModeRes_F.cpp ResizeRows", ToolKindTypesOf(ResizeRows)});
}
