// The popup-menu module: building the menus from their tables, the current
// image they act on, and the menus of the image area, the zoom, units and
// centre buttons.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include "core/Metric_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

#include <vector>

// Empties itself when the module is deleted, so ImgWndResFormDone may run without a module, and a
// later ImgWndResFormGet builds a new one.
QPointer<TImgWndResForm> ImgWndResForm;

// ---------------------------------------------------------------------------
// Building

void TResBuilder::Register(QAction *A, const QString &Name)
{
    // An item without a name stays out of the table, so OnClick, Check, Show and Enable cannot
    // reach it. The table spans all menus, which is why names have to be unique across them and
    // not just within one.
    if (!Name.isEmpty()) {
        A->setObjectName(Name);
        F.FItems.insert(Name, A);
    }
}

void TResBuilder::Register(QMenu *M, const QString &Name)
{
    M->setObjectName(Name);
    F.FMenus.insert(Name, M);
}

// Adds the table's items in order and calls itself for submenus. Radio items that follow each
// other directly form one exclusive group; a separator or an item without rfRadio ends it, so the
// next radio item starts a new one.
void TResBuilder::Fill(QMenu *M, const std::vector<TResItem> &Items, int32_t ToolType)
{
    QActionGroup *Group = nullptr;
    for (const TResItem &It : Items) {
        const QLatin1String Caption(It.Caption);
        if (Caption == QLatin1String("-")) {
            Group = nullptr;
            QAction *S = M->addSeparator();
            if (It.Name)
                S->setObjectName(QLatin1String(It.Name));
            continue;
        }
        QAction *A = nullptr;
        if (!It.Sub.empty()) {
            QMenu *Sub = M->addMenu(QString(Caption));
            Register(Sub, QLatin1String(It.Name));
            Fill(Sub, It.Sub, ToolType);
            // A submenu is registered twice under one name: the menu in FMenus and its action in
            // FItems. Menu("pmiView") therefore gives the menu to connect to, while Show with the
            // same name hides or shows its entry in the parent.
            A = Sub->menuAction();
        } else {
            A = M->addAction(QString(Caption));
        }
        Register(A, QLatin1String(It.Name));
        // The tag is the item's payload, read back by TagOf: the contrast mode for the contrast
        // items, the unit number for the units.
        A->setData(It.Tag);
        A->setProperty("ToolType", ToolType);
        A->setProperty("Fam", It.Fam);
        if (It.Flags & (rfCheck | rfManual | rfRadio))
            A->setCheckable(true);
        if (It.Flags & rfRadio) {
            if (!Group) {
                Group = new QActionGroup(M);
                // The optional policy lets a group have no checked item. A click on the checked
                // item unchecks it, but triggered still fires, so the command runs all the same.
                Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            Group->addAction(A);
        } else {
            Group = nullptr;
        }
        if (It.Flags & rfHidden)
            A->setVisible(false);
    }
}

QMenu *TResBuilder::Build(const QString &Name, const std::vector<TResItem> &Items, int32_t ToolType)
{
    // Made without a parent on purpose: the constructor and destructor recognise top menus by
    // their null parent, while addMenu in Fill gives each submenu its parent.
    auto *M = new QMenu;
    Register(M, Name);
    M->setProperty("ToolType", ToolType);
    Fill(M, Items, ToolType);
    return M;
}

namespace imgwndres {

// Many commands need only a buffer and test B alone; this stricter test is for those that work on
// the image itself.
bool TCur::Valid() const { return B && ImgIndexValid(B, I); }

// Asked anew whenever a menu opens or an item is clicked, so handlers store no image that could be
// gone by then. The index is -1 when there is no buffer.
TCur Current()
{
    TCur C;
    C.B = ImgCurrentBuffer();
    C.I = C.B ? ImgCurrentIndex() : -1;
    return C;
}

int32_t TagOf(const QAction *A) { return A ? A->data().toInt() : 0; }

void OnClick(TImgWndResForm &F, const char *Name, std::function<void(QAction *)> Fn)
{
    // A name that is not in the table connects nothing. The module is the connection's context, so
    // the handler is cut off when the module is deleted. When Fn runs, a checkable item has
    // already changed its mark, and isChecked gives the new state.
    if (QAction *A = F.Item(QLatin1String(Name)))
        QObject::connect(A, &QAction::triggered, &F, [A, Fn] { Fn(A); });
}

void Check(TImgWndResForm &F, const char *Name, bool On)
{
    if (QAction *A = F.Item(QLatin1String(Name)))
        A->setChecked(On);
}

void Show(TImgWndResForm &F, const char *Name, bool On)
{
    if (QAction *A = F.Item(QLatin1String(Name)))
        A->setVisible(On);
}

void Enable(TImgWndResForm &F, const char *Name, bool On)
{
    if (QAction *A = F.Item(QLatin1String(Name)))
        A->setEnabled(On);
}

int32_t ActiveTool(const TCur &C, int32_t ToolType)
{
    // Gives -1 for an invalid image, when no active tool of the type is found, and when the index
    // found fails the validity test.
    int32_t T = -1;
    if (!C.Valid() || !ImgToolFindActive(C.B, C.I, ToolType, -1, T) || !ImgToolIsValid(C.B, C.I, T))
        return -1;
    return T;
}

void PostRender(const TCur &C)
{
    if (C.B)
        EvtPostWnd(C.B, EvtWndRender, C.I);
}

void CheckTag(QMenu *M, int32_t Tag)
{
    if (!M)
        return;
    // Compares the tags of this menu's own checkable items, without going into submenus. With tag
    // 2 the item carrying 2 is checked and the others are unchecked; a tag that no item carries
    // leaves all unchecked.
    for (QAction *A : M->actions())
        if (A->isCheckable())
            A->setChecked(A->data().toInt() == Tag);
}

QString ItemText(const char *Caption)
{
    // The caption is wrapped as a translation key: "None" is looked up as "<$None$>".
    return LngTranslate(QStringLiteral("<$%1$>").arg(QLatin1String(Caption)), QStringLiteral("ImgWnd"));
}

} // namespace imgwndres

using namespace imgwndres;

// ---------------------------------------------------------------------------
// The module

TImgWndResForm::TImgWndResForm()
{
    setObjectName(QStringLiteral("ImgWndResForm"));
    BuildImageMenus();
    BuildToolMenus();
    BuildColorMenu();
    // Only top menus are passed on; submenus belong to them as children.
    for (QMenu *M : FMenus)
        if (!M->parent())
            LngTranslateComponents(M, QStringLiteral("ImgWnd"));
    // Units are named after translation: their names come translated.
    for (int32_t U = 4; U >= 0; --U) {
        const QString Name = MetricLengthUnitText(U);
        auto Add = [&](QMenu *M, const QString &Text) {
            auto *A = new QAction(Text, M);
            A->setObjectName(QStringLiteral("%1Unit%2").arg(M->objectName()).arg(U));
            A->setData(U);
            A->setCheckable(true);
            // Each unit goes in front of the ones already there, so counting down from 4 leaves
            // unit 0 at the top. Both menus use the same number as tag, and the reciprocal menu
            // differs only in the "1/" before the name.
            QAction *Before = M->actions().isEmpty() ? nullptr : M->actions().first();
            M->insertAction(Before, A);
            connect(A, &QAction::triggered, this, [A] {
                const TCur C = Current();
                if (C.B)
                    EvtSendWnd(C.B, EvtWndMetricUnit, C.I, TagOf(A));
            });
        };
        Add(pmnUnits, Name);
        Add(pmnFFTUnits, QStringLiteral("1/") + Name);
    }
    // Sizes beyond RectCustomSizesMax get no item. This follows BuildToolMenus, so the menus exist
    // by then.
    for (int32_t S = 0; S < int32_t(RectCustomSizes.size()) && S < RectCustomSizesMax; ++S)
        InsertCustomSizeItem(S);
}

TImgWndResForm::~TImgWndResForm()
{
    // The top menus own their submenus: pick the tops before deleting any,
    // as deleting one frees submenus the table still lists.
    std::vector<QPointer<QMenu>> Tops;
    for (QMenu *M : FMenus)
        if (!M->parent())
            Tops.emplace_back(M);
    // A guarded pointer is null if its menu has already gone with another one, and deleting null
    // does nothing.
    for (const QPointer<QMenu> &M : Tops)
        delete M.data();
}

QWidget *TImgWndResForm::ActImgWnd() const { return qobject_cast<QWidget *>(FActImgWnd.data()); }
void TImgWndResForm::SetActImgWnd(QWidget *W) { FActImgWnd = W; }

TImgWndResForm *ImgWndResFormGet()
{
    if (!ImgWndResForm)
        ImgWndResForm = new TImgWndResForm;
    return ImgWndResForm;
}

void ImgWndResFormDone() { delete ImgWndResForm.data(); }

// ---------------------------------------------------------------------------
// Procedures other parts call

void ImgWndResPostRedraw()
{
    const TCur C = Current();
    if (C.B)
        ImgWndPostRedrawOverlay(C.B, C.I);
}

void ImgWndResActivateToolType(PImgBuffer Buff, int32_t ToolType, int32_t SubType)
{
    if (Buff)
        ImgWndActivateTool(Buff, ImgCurrentIndex(), ToolType, SubType, false);
}

void ImgWndResStartCreate(int32_t Mode, int32_t ToolType, int32_t SubType)
{
    const TCur C = Current();
    if (C.Valid())
        ToolModeStartCreate(C.B, C.I, Mode, ToolType, SubType);
}

void ImgWndResCheckContrastItem(int32_t Index, bool State)
{
    // Modes 10..19 exist (the Buffers window sets some) but have no item:
    // they leave every item unchecked rather than fail.
    TImgWndResForm *F = ImgWndResFormGet();
    if (Index < 0 || Index >= int32_t(F->ContrastModeItems.size())) {
        for (QAction *A : F->ContrastModeItems)
            A->setChecked(false);
        return;
    }
    // Checking an item unchecks the others through its radio group; passing false clears only this
    // one.
    F->ContrastModeItems[size_t(Index)]->setChecked(State);
}

void ImgWndResShowGraphItem(bool Visible) { Show(*ImgWndResFormGet(), "pmiGraph", Visible); }
void ImgWndResShowOverlayItem(bool Visible) { Show(*ImgWndResFormGet(), "mnShowHideOvl", Visible); }
void ImgWndResSetActImgWnd(QWidget *W) { ImgWndResFormGet()->SetActImgWnd(W); }

// ---------------------------------------------------------------------------
// Image, zoom, units and centre menus

namespace {

// The position is the contrast mode and has to agree with the tags in the table of
// BuildImageMenus: the buffer's ContrastMode indexes ContrastModeItems, and a click sends the tag.
// Mode 8, for example, is mniContrastHandy in both.
const char *const ContrastNames[10] = {"mniContrastNone",   "mniContrastFull",   "mniContrastMinMax",
                                       "mniContrastZeroMax", "mniContrastMagnif", "mniContrastCursor",
                                       "mniContrastColumn", "mniContrastLine",   "mniContrastHandy",
                                       "mniContrastActTool"};

bool MetricToolsVisible(const TCur &C)
{
    // The first metric tool of the image stands for all of them; an image without one counts as
    // not visible.
    int32_t T = -1;
    if (!C.Valid() || !ImgToolFindNth(C.B, C.I, ttMetric, -1, 0, T))
        return false;
    const PToolImg P = ImgToolGet(C.B, C.I, T);
    return P && P->Visible;
}

bool FilePanelShown(const TImgWndResForm &F) { return ImgWndFormFilePanelShown(F.ActImgWnd()); }

void SetViewStates(TImgWndResForm &F, const TCur &C)
{
    // Without a buffer the marks stay as they were at the last opening.
    if (!C.B)
        return;
    // Disabled for FFT images and for images with the centre flag. With a buffer but no valid
    // image the item stays enabled.
    Enable(F, "mnScaleVis", !(C.Valid() && (ImgIsFFT(C.B, C.I) || ImgHasCenterFlag(C.B, C.I))));
    Check(F, "mnScaleVis", MetricToolsVisible(C));
    Check(F, "mnMetricRulers", C.B->RulerViewProps.RulerVisible);
    Check(F, "mniMicroscopeInfo", EmInfoShown(C.B));
    // Kind 0 is the graph overlay; kind 1 another; other kinds keep the mark.
    if (QAction *G = F.Item(QStringLiteral("mniOverlayGraph"))) {
        if (!C.Valid() || !ImgIsOverlayVisible(C.B, C.I))
            G->setChecked(false);
        else if (const int32_t K = ImgGetOverlayType(C.B, C.I); K == 0 || K == 1)
            G->setChecked(K == 0);
    }
    // Read from the active image window itself, not from the buffer.
    Check(F, "pmiFilePnl", FilePanelShown(F));
}

} // namespace

// Builds the menus from their tables and connects them. Marks and visibility are brought up to
// date in the aboutToShow handlers, so a change made elsewhere appears at the next opening without
// anyone having to tell the menu. The click handlers look the image up again for themselves.
void TImgWndResForm::BuildImageMenus()
{
    TResBuilder R{*this};
    ImgPopupMenu = R.Build(
        QStringLiteral("ImgPopupMenu"),
        {
            {"mnuContrasting", "Contrast", 0, 0,
             {{"mniContrastNone", "None", 0, rfRadio},
              {"mniContrastFull", "Range", 1, rfRadio},
              {"mniContrastMinMax", "Min/Max", 2, rfRadio},
              {"mniContrastZeroMax", "0/Max", 3, rfRadio},
              {"mniContrastMagnif", "Magnifier", 4, rfRadio},
              {"mniContrastCursor", "Cursor", 5, rfRadio},
              {"mniContrastColumn", "Column", 6, rfRadio},
              {"mniContrastLine", "Line", 7, rfRadio},
              {"mniContrastHandy", "Manual", 8, rfRadio},
              {"mniContrastActTool", "Tool", 9, rfRadio}}},
            {"mniLUT", "LUT..."},
            {"N1", "-"},
            {"pmiGraph", "Graph...", 0, rfHidden},
            {"pmiView", "View", 0, 0,
             {{"mnScaleVis", "Scale", 0, rfCheck},
              {"mnMetricRulers", "Rulers", 0, rfCheck},
              {"mnShowHideOvl", "Overlay", 0, 0, {{"mniOverlayGraph", "Graph", 0, rfCheck}}},
              {"mniMicroscopeInfo", "Microscope Info", 0, rfCheck},
              {"N2", "-"},
              {"pmiFilePnl", "File", 0, rfCheck}}},
            {"mniTools", "Tools Properties"},
            {"N3", "-"},
            {"mniOpen", "Open", 0, rfHidden},
            {"mniSave", "Save", 0, rfHidden},
        },
        -1);
    for (int32_t K = 0; K < 10; ++K) {
        ContrastModeItems[size_t(K)] = Item(QLatin1String(ContrastNames[K]));
        OnClick(*this, ContrastNames[K], [](QAction *A) {
            const TCur C = Current();
            // Only posts the chosen mode. The mark is set from the buffer's ContrastMode the next
            // time the menu opens, so it shows the mode in force even if the click was not carried
            // out.
            if (C.B)
                EvtPostBuf(C.B, EvtBufContrastModeChosen, C.I, TagOf(A));
        });
    }
    connect(ImgPopupMenu, &QMenu::aboutToShow, this, [this] {
        const TCur C = Current();
        if (C.B) {
            // A tool still being created is ended before the menu shows, and the rectangle zoom is
            // switched off below, so neither goes on behind the open menu.
            if (C.Valid())
                ImgToolEndCreate(C.B, C.I, true);
            SetViewStates(*this, C);
            if (tImgToolState *S = ImgToolStateGet())
                S->ZoomRectMode = false;
            for (QAction *A : ContrastModeItems)
                A->setChecked(false);
            ImgWndResCheckContrastItem(C.B->ContrastMode, true);
            // The manual mode is offered only while the buffer's bottom panel is visible.
            Show(*this, "mniContrastHandy", C.B->bVisibleBotPanel);
            // Brings back items hidden by rfHidden or by ImgWndResShowGraphItem and
            // ImgWndResShowOverlayItem, so hiding them lasts only until the menu next opens on a
            // buffer.
            for (const char *N : {"pmiGraph", "mnShowHideOvl", "mniTools", "mnScaleVis", "mniOpen", "mniSave",
                                  "pmiFilePnl"})
                Show(*this, N, true);
        }
        MouseUnclip();
    });
    // The submenu refreshes its marks at its own opening too, since it can be opened some time
    // after the parent.
    connect(Menu(QStringLiteral("pmiView")), &QMenu::aboutToShow, this, [this] { SetViewStates(*this, Current()); });
    OnClick(*this, "pmiGraph", [](QAction *) {
        const TCur C = Current();
        if (!C.B)
            return;
        // The graph command is sent and the redraw posted, so the overlay is drawn again after the
        // command has been handled.
        EvtSendWnd(C.B, EvtWndGraph, C.I);
        EvtPostWnd(C.B, EvtWndRedrawOverlay, C.I);
    });
    OnClick(*this, "mnScaleVis", [](QAction *) {
        if (const TCur C = Current(); C.Valid())
            ImgWndSetScaleVisible(C.B, C.I, true, false);
    });
    OnClick(*this, "mnMetricRulers", [](QAction *) {
        // The new state is the opposite of the buffer's flag, not the item's mark, which the click
        // has already flipped. The file panel item below works the same way from the panel's real
        // state.
        if (const TCur C = Current(); C.B)
            ImgWndSetRulersVisible(C.B, C.I, false, !C.B->RulerViewProps.RulerVisible);
    });
    OnClick(*this, "mniOverlayGraph", [](QAction *) {
        if (const TCur C = Current(); C.Valid())
            ImgWndSetOverlay(C.B, C.I, true, true, 0);
    });
    OnClick(*this, "mniMicroscopeInfo", [](QAction *) {
        if (const TCur C = Current(); C.B)
            ImgWndToggleEmInfo(C.B, C.I, true, false);
    });
    OnClick(*this, "pmiFilePnl", [this](QAction *) {
        if (const TCur C = Current(); C.B)
            ImgBuffSetPnlFileVis(C.B, !FilePanelShown(*this));
    });
    OnClick(*this, "mniLUT", [](QAction *) { LutShow(); });
    OnClick(*this, "mniTools", [](QAction *) {
        if (const TCur C = Current(); C.B)
            EvtPostBuf(C.B, EvtBufShowToolProps, C.I);
    });
    OnClick(*this, "mniOpen", [](QAction *) {
        if (const TCur C = Current(); C.B)
            EvtPostWnd(C.B, EvtWndOpenFile, C.I);
    });
    OnClick(*this, "mniSave", [](QAction *) {
        if (const TCur C = Current(); C.B)
            EvtPostWnd(C.B, EvtWndSaveFile, C.I);
    });

    pmnZoom = R.Build(QStringLiteral("pmnZoom"),
                      {{"zoomRECT1", "Zoom rectangle"},
                       {"FITtowindow1", "Fit to window"},
                       {"N4", "-"},
                       {"Stretchimage1", "Stretch image", 0, rfCheck}},
                      -1);
    connect(pmnZoom, &QMenu::aboutToShow, this, [this] {
        if (const TCur C = Current(); C.B)
            Check(*this, "Stretchimage1", C.B->bIsZoomImgByWnd);
    });
    OnClick(*this, "zoomRECT1", [](QAction *) {
        const TCur C = Current();
        // Rectangle zoom and stretching to the window exclude each other: stretching is dropped
        // first and the zoom worked out again, and Stretchimage1 in turn clears ZoomRectMode.
        if (C.B && C.B->bIsZoomImgByWnd) {
            C.B->bIsZoomImgByWnd = false;
            ImgWndCalcFitZoom(C.B, C.I);
            EvtPostBuf(C.B, EvtBufShowImage, C.I);
            EvtPostBuf(C.B, EvtBufImgDataChanged, C.I, 0);
        }
        // The mode and the cursor are set even when there is no buffer.
        if (tImgToolState *S = ImgToolStateGet())
            S->ZoomRectMode = true;
        MouseSetCursor(crZoomRect);
    });
    OnClick(*this, "FITtowindow1", [](QAction *) {
        const TCur C = Current();
        if (!C.Valid())
            return;
        // Has to come before the fit, which replaces the zoom that is being stored.
        ImgStoreZoom(C.B, C.I);
        ImgWndFitZoomCode(C.B, C.I);
        EvtPostBuf(C.B, EvtBufImgDataChanged, C.I);
    });
    OnClick(*this, "Stretchimage1", [](QAction *A) {
        const TCur C = Current();
        if (C.B) {
            C.B->bIsZoomImgByWnd = A->isChecked();
            ImgWndCalcFitZoom(C.B, C.I);
            // The flag belongs to the buffer, so each of its images that has a window is
            // refreshed, not just the current one.
            for (int32_t K = 0; K < int32_t(C.B->ImgArr.size()); ++K)
                if (ImgHasWnd(C.B, K)) {
                    EvtPostBuf(C.B, EvtBufShowImage, K);
                    EvtPostBuf(C.B, EvtBufImgDataChanged, K);
                }
        }
        if (tImgToolState *S = ImgToolStateGet())
            S->ZoomRectMode = false;
        MouseSetCursor(crDefault);
    });

    // Left empty here: the constructor adds the units after translation, so their names are not
    // translated a second time.
    pmnUnits = R.Build(QStringLiteral("pmnUnits"), {}, -1);
    pmnFFTUnits = R.Build(QStringLiteral("pmnFFTUnits"), {}, -1);
    // The mark follows the program-wide DefMetricUnit in both menus, whichever image is current.
    for (QMenu *M : {pmnUnits, pmnFFTUnits})
        connect(M, &QMenu::aboutToShow, this, [M] { CheckTag(M, DefMetricUnit); });

    pmnCenterTool = R.Build(QStringLiteral("pmnCenterTool"),
                            {{"mniCenterAllTools", "Center All Tools"},
                             {"N5", "-"},
                             {"mniLockCenter", "Lock Center", 0, rfCheck},
                             {"N6", "-"},
                             {"mniResetCenter", "Reset Center"}},
                            -1);
    // Lock and reset are offered only for a valid image with the centre flag. Centring all tools
    // stays on offer for the others.
    connect(pmnCenterTool, &QMenu::aboutToShow, this, [this] {
        const TCur C = Current();
        const bool Centred = C.Valid() && ImgHasCenterFlag(C.B, C.I);
        Show(*this, "mniLockCenter", Centred);
        Show(*this, "mniResetCenter", Centred);
        Check(*this, "mniLockCenter", C.Valid() && ImgGetCenterLock(C.B, C.I) != 0);
    });
    OnClick(*this, "mniCenterAllTools", [](QAction *) {
        if (const TCur C = Current(); C.Valid())
            ImgWndKeepToolsInside(C.I, true);
    });
    OnClick(*this, "mniLockCenter", [](QAction *A) {
        // The lock is stored as -1 or 0 on the buffer, not on the image; the menu takes any value
        // but 0 from ImgGetCenterLock as locked.
        if (const TCur C = Current(); C.B)
            C.B->bCenterLocked = A->isChecked() ? -1 : 0;
    });
    OnClick(*this, "mniResetCenter", [](QAction *) {
        const TCur C = Current();
        if (!C.Valid())
            return;
        // Both offsets are cleared before the tools are brought back inside, so the tools are
        // placed by the final centre.
        ImgSetCenterDX(C.B, C.I, 0);
        ImgSetCenterDY(C.B, C.I, 0);
        ImgToolsKeepInside(C.B, C.I, false, true, false);
    });
}
