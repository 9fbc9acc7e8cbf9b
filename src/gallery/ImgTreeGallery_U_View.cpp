// The slot table of the galleries: managers and their windows.
#include "gallery/ImgTreeGallery_U.h"

#include "core/ProgOptions_H.h"
#include "gallery/GalleryDlg_F.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

// Width and height alike of an entry in GlrImgBuff, used when the buffer is made and again when it
// grows.
constexpr int32_t GlrImgSize = 512;
constexpr int32_t GlrItemType = 2; // 8-bit

// The slot owns its manager, and a slot without one counts as unused. The form is only watched:
// QPointer turns null when the widget is deleted elsewhere, so a used slot can have no form and
// callers test both.
struct TGallerySlot {
    std::unique_ptr<tGalleryManager> Manager;
    QPointer<TImgTreeGalleryForm> Form;
};

// Index Number * 2 + Kind.
std::array<TGallerySlot, GalleryNumberCount * GalleryKindCount> GallerySlots;
// Just a stored number: neither setter nor getter checks that a gallery exists there.
int32_t GalleryActive = 0;

// The gate to the table for the functions below: null stands for both an index out of range and a
// slot with no manager. With two kinds, number 3 of kind 1 lies at 3 * 2 + 1 = 7.
TGallerySlot *GlrSlot(int32_t Number, int32_t Kind)
{
    if (!GallerySlotValid(Number, Kind))
        return nullptr;
    TGallerySlot &S = GallerySlots[size_t(Number * 2 + Kind)];
    return S.Manager ? &S : nullptr;
}

// A slot for New and Open: an atlas first when asked, else the first empty
// slot (created) or shown window; with neither, a hidden window is taken
// again (its gallery was emptied when it closed).
int32_t GlrChooseSlot(int32_t Kind, bool AtlasFirst)
{
    if (AtlasFirst)
        for (int32_t N = 0; N < GalleryNumberCount; ++N)
            if (const TGallerySlot *S = GlrSlot(N, Kind); S && S->Manager->AtlasMode)
                return N;
    // The lowest number that is either uncreated or shown wins. With 0 hidden, 1 uncreated and 2
    // shown, the answer is 1, which is created here; with 0 hidden and 1 shown it is 1 as well.
    for (int32_t N = 0; N < GalleryNumberCount; ++N) {
        if (!GlrSlot(N, Kind)) {
            GalleryCreateWnd(N, Kind);
            GalleryLoadLayout(GalleryLayoutFile(false), N, Kind);
            return N;
        }
        if (GalleryIsWndVisible(N, Kind))
            return N;
    }
    // Every slot has a manager and none is visible by now, so the first that still has its form is
    // taken.
    for (int32_t N = 0; N < GalleryNumberCount; ++N)
        if (const TGallerySlot *S = GlrSlot(N, Kind); S && S->Form)
            return N;
    return -1;
}

// Creates the gallery only when its slot is unused, so asking again returns the same window. The
// result is null for an invalid number or when the form is gone.
QWidget *GlrRecreateWnd(int32_t Number)
{
    if (!GlrSlot(Number, 0)) {
        GalleryCreateWnd(Number, 0);
        GalleryLoadLayout(GalleryLayoutFile(false), Number, 0);
    }
    const TGallerySlot *S = GlrSlot(Number, 0);
    return S ? S->Form.data() : nullptr;
}

// Clears just the two state bits and leaves the others, such as full screen or active, as they
// were.
void GlrShowNormal(TImgTreeGalleryForm *F)
{
    F->setWindowState(F->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

} // namespace

// Starts from an empty table, a single buffer entry and one window creator for each number. The
// entry count grows later, in GalleryCreateWnd.
void GalleryInit()
{
    for (TGallerySlot &S : GallerySlots)
        S = TGallerySlot();
    GalleryActive = 0;
    ImgBuffCreate(&GlrImgBuff, 1, GlrImgSize, GlrImgSize, QStringLiteral("GLR"), GlrItemType, true);
    GlrImgBuff.bIsCanBeRenamed = 0;
    GlrImgBuff.bIsCanBeDestroyed = 0;
    GlrImgBuff.bIsCanBeRemoved = 0;
    // Each gallery shows its entry in a window of its own.
    GlrImgBuff.flgSingleForm = 0;
    ImgBuffRegister(&GlrImgBuff, false);
    // N is captured by value, since the creators are called after the loop has ended.
    for (int32_t N = 0; N < GalleryNumberCount; ++N)
        WndRegisterCreator([N] { return GlrRecreateWnd(N); }, QString::fromLatin1(GalleryWndGUIDs[size_t(N)]));
}

void GalleryDoneAll()
{
    // Galleries go before the buffer, because GalleryFree reaches GalleryClear, which still hides
    // windows of GlrImgBuff.
    for (int32_t N = 0; N < GalleryNumberCount; ++N)
        for (int32_t K = 0; K < GalleryKindCount; ++K)
            GalleryFree(N, K);
    // An empty name marks a buffer that is not there; the reset to a fresh tImgBuff makes a second
    // call skip this block.
    if (!GlrImgBuff.NameBuff.isEmpty()) {
        ImgBuffDestroy(&GlrImgBuff);
        GlrImgBuff = tImgBuff();
    }
    delete GalleryDlgForm.data();
}

// Manager is written in either case, null on failure. The slot keeps ownership, so the pointer
// lasts only until GalleryFree.
bool GalleryGetManager(int32_t Number, int32_t Kind, tGalleryManager *&Manager)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    Manager = S ? S->Manager.get() : nullptr;
    return Manager != nullptr;
}

bool GalleryGetForm(int32_t Number, int32_t Kind, QWidget *&Form)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    Form = S ? S->Form.data() : nullptr;
    return Form != nullptr;
}

TImgTreeGalleryForm *GalleryFormOf(int32_t Number, int32_t Kind)
{
    QWidget *W = nullptr;
    return GalleryGetForm(Number, Kind, W) ? qobject_cast<TImgTreeGalleryForm *>(W) : nullptr;
}

void GalleryCreateWnd(int32_t Number, int32_t Kind)
{
    // A used slot is left alone, which makes a repeated call harmless to the gallery it holds.
    if (!GallerySlotValid(Number, Kind) || GlrSlot(Number, Kind))
        return;
    TGallerySlot &S = GallerySlots[size_t(Number * 2 + Kind)];
    // The manager and the form must be in the slot before GalleryClear below, which looks both up
    // through GlrSlot.
    S.Manager = std::make_unique<tGalleryManager>();
    auto *F = new TImgTreeGalleryForm();
    S.Form = F;
    F->setObjectName(QStringLiteral("ImgTreeGalleryForm_%1").arg(Number));
    F->Tag = Number + Kind + 100;
    F->iGallery = Number;
    F->tpGallery = Kind;
    F->PathToGalleries = GalleriesFolder();
    S.Manager->Attach(F, F->pnlTreeParent, F->pnlListViewParent, F->pnlCommentParent, GalleryLoadPreviewGlyps,
                      GalleryLoadFileInfo);
    S.Manager->SetIsModified(false);
    F->WireViews();
    // The translation uses the plain form name, without the number that the object name carries,
    // so all galleries share one set of texts.
    LngTranslateControlAs(F, QStringLiteral("ImgTreeGalleryForm"));
    F->setWindowTitle(QString::number(Number + 1));
    S.Manager->FillTreeView();
    S.Manager->FillListView(QString());
    S.Manager->ReadOnly = false;
    F->ActionsUpdate();
    GalleryClear(Number, Kind);
    // The entry index equals the gallery number, so gallery 3 needs a count of 4. The count is
    // only raised here, never cut.
    if (ImgBuffGetCount(&GlrImgBuff) <= Number)
        ImgBuffSetCount(&GlrImgBuff, Number + 1, GlrImgSize, GlrImgSize);
    // Without a stored place the window manager puts it in the screen's
    // corner, over the main window's menu.
    WndPlaceNewForm(F, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    // Its gallery is asked for, saved or dropped at the exit: made anew at a
    // start, the window would only be an empty one.
    F->setProperty(WndPropNotReshown, true);
    WndRegisterForm(F, QString::fromLatin1(GalleryWndGUIDs[size_t(Number)]));
    WndRestoreForm(F);
}

void GalleryShowWnd(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S || !S->Form)
        return;
    // The state is reset only for a hidden window, so one that is already shown maximized stays
    // so.
    if (!S->Form->isVisible())
        GlrShowNormal(S->Form);
    S->Form->show();
    GalleryApplyAtlasMode(Number, Kind);
    GalleryShowComment(Number, Kind);
}

void GalleryFocusWnd(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S || !S->Form)
        return;
    if (S->Form->windowState() & Qt::WindowMinimized)
        GlrShowNormal(S->Form);
    SvcBringUpForm(S->Form);
}

bool GalleryIsWndVisible(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    return S && S->Form && S->Form->isVisible();
}

bool GalleryClear(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S || !S->Form)
        return false;
    tGalleryManager *M = S->Manager.get();
    // The comment question comes before the modified test, so the test sees whatever state the
    // answer leaves.
    GalleryCommentAskStore(Number, Kind);
    if (M->IsModified()) {
        const QString Sec = S->Form->objectName();
        // Declining drops the changes and goes on. A failed save returns false with the contents
        // still in place.
        if (MsgConfirm({LngTranslate(QStringLiteral("<$Gallery was modified.$>"), Sec),
                        LngTranslate(QStringLiteral("<$Save it?$>"), Sec)})) {
            if (!GallerySave(Number, Kind, GalleryGetFullFileName(Number, Kind)))
                return false;
            GalleryAddRecent(GalleryGetFullFileName(Number, Kind));
        }
    }
    // The views are filled again from the emptied manager, and the modified flag is reset after
    // that.
    M->Clear(false);
    M->FillTreeView();
    M->FillListView(QString());
    M->SetIsModified(false);
    M->ReadOnly = false;
    S->Form->ActionsUpdate();
    ImgWndHide(&GlrImgBuff, Number);
    return true;
}

void GalleryFree(int32_t Number, int32_t Kind)
{
    TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S)
        return;
    // The form's views are unwired first, so that the clearing and teardown below do not run
    // through them.
    if (S->Form)
        S->Form->UnwireViews();
    GalleryClear(Number, Kind);
    // The manager lets go of the form's panels and is destroyed while they still exist; the form
    // is deleted last.
    S->Manager->Detach();
    S->Manager.reset();
    delete S->Form.data();
    S->Form = nullptr;
}

int32_t GalleryNewOrOpen(int32_t Kind, bool Open)
{
    if (!GalleryKindValid(Kind))
        return -1;
    const int32_t N = GlrChooseSlot(Kind, false);
    if (N < 0)
        return -1;
    // A cancelled Open still returns the slot number, without showing the window; -1 means a bad
    // kind or no usable slot.
    if (Open) {
        if (!GalleryAskOpen(N, Kind))
            return N;
        GalleryAddRecent(GalleryGetFullFileName(N, Kind));
    } else {
        GallerySetAtlasMode(N, Kind, false);
    }
    GalleryShowWnd(N, Kind);
    if (const TGallerySlot *S = GlrSlot(N, Kind); S && S->Form)
        GlrShowNormal(S->Form);
    return N;
}

bool GalleryOpenFile(const QString &FileName, bool AsAtlas)
{
    // Prefers a gallery in atlas mode, whatever AsAtlas says. The window is shown before the file
    // is read, so it is up even when the read returns false.
    const int32_t N = GlrChooseSlot(0, true);
    // A gallery that the user chose to save but could not be saved stays.
    if (N < 0 || !GalleryClear(N, 0))
        return false;
    GalleryLoadLayout(GalleryLayoutFile(AsAtlas), N, 0);
    GalleryShowWnd(N, 0);
    return GalleryReadFile(N, 0, FileName, AsAtlas);
}

int32_t GalleryGetActive() { return GalleryActive; }
void GallerySetActive(int32_t Number) { GalleryActive = Number; }

int32_t GalleryGetCount(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    return S ? S->Manager->NumImgGallery() : 0;
}

QString GalleryGetFullFileName(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    return S ? S->Manager->FileName() : QString();
}

QString GalleryGetFileName(int32_t Number, int32_t Kind)
{
    return GalleryPathName(GalleryGetFullFileName(Number, Kind));
}

bool GalleryIsReadOnly(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    // A missing gallery counts as read-only, so callers that test this before editing also stop on
    // a bad number or kind.
    return !S || S->Manager->ReadOnly;
}

void GallerySetAtlasMode(int32_t Number, int32_t Kind, bool Value)
{
    // Only stores the flag; the form follows when GalleryApplyAtlasMode runs, as it does in
    // GalleryShowWnd.
    if (const TGallerySlot *S = GlrSlot(Number, Kind))
        S->Manager->AtlasMode = Value;
}

bool GalleryGetAtlasMode(int32_t Number, int32_t Kind)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    return S && S->Manager->AtlasMode;
}

void GalleryApplyAtlasMode(int32_t Number, int32_t Kind)
{
    if (const TGallerySlot *S = GlrSlot(Number, Kind); S && S->Form)
        S->Form->ApplyAtlasMode(S->Manager->AtlasMode);
}

void GallerySetViewStyle(int32_t Number, int32_t Kind, int32_t Style)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S)
        return;
    S->Manager->ListView()->SetViewStyle(Style);
    if (S->Form)
        S->Form->ActionsUpdate();
}

void GallerySetTreeVisible(int32_t Number, int32_t Kind, bool Visible)
{
    if (const TGallerySlot *S = GlrSlot(Number, Kind); S && S->Form)
        S->Form->SetTreeVisible(Visible);
}

void GallerySetCommentVisible(int32_t Number, int32_t Kind, bool Visible)
{
    if (const TGallerySlot *S = GlrSlot(Number, Kind); S && S->Form)
        S->Form->SetCommentVisible(Visible);
}

void GallerySetShowExt(int32_t Number, int32_t Kind, bool Show)
{
    const TGallerySlot *S = GlrSlot(Number, Kind);
    if (!S)
        return;
    S->Manager->GalleryViewer()->ShowExt = Show;
    // The flag alone repaints nothing, so the current view is asked to draw itself again.
    S->Manager->ListView()->Current()->viewport()->update();
}
