// The image list of the Buffers window: marks, keys, wheel and drops.
#include "gallery/ImgBuff_U.h"

#include "core/Format_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <memory>

namespace {

// Only these modifiers count when a table asks for "exactly" one of them.
constexpr Qt::KeyboardModifiers ListModMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Other modifiers are masked out: Ctrl on a keypad key still counts as Ctrl alone, but Ctrl with
// Shift does not.
bool Exactly(Qt::KeyboardModifiers Mods, Qt::KeyboardModifiers Want)
{
    return (Mods & ListModMask) == Want;
}

// Posts nothing when no image is marked, so a click that removes the last mark raises no event.
void PostSelectionChanged(PImgBuffer Buff)
{
    if (ImgBuffCountSelected(Buff, 0) > 0)
        EvtPostBuf(Buff, EvtBufSelectionChanged, -1);
}

} // namespace

TImgBuffWndKey ImgBuffWindowKey(int Key, Qt::KeyboardModifiers Mods, bool FocusIsText)
{
    TImgBuffWndKey R = TImgBuffWndKey::None;
    if (Exactly(Mods, Qt::ControlModifier) && (Key == Qt::Key_C || Key == Qt::Key_Insert))
        R = TImgBuffWndKey::Copy;
    else if ((Exactly(Mods, Qt::ControlModifier) && Key == Qt::Key_V) ||
             (Exactly(Mods, Qt::ShiftModifier) && Key == Qt::Key_Insert))
        R = TImgBuffWndKey::Paste;
    // Copying or pasting a name or a number must not replace the active image.
    return FocusIsText ? TImgBuffWndKey::None : R;
}

// A negative Delta moves to the next image, any other to the previous one. There is no wrapping:
// with 3 images and index 2 active, a step down gives -1.
int32_t ImgBuffWheelTarget(PImgBuffer Buff, int Delta)
{
    if (!Buff || Delta == 0)
        return -1;
    const int32_t A = ImgBuffGetActive(Buff), N = ImgBuffGetCount(Buff);
    if (!ImgIndexValid(Buff, A))
        return -1;
    const int32_t T = Delta < 0 ? A + 1 : A - 1;
    return T >= 0 && T < N ? T : -1;
}

void ImgBuffToggleLocks(PImgBuffer Buff)
{
    if (!Buff)
        return;
    const int32_t N = ImgBuffGetCount(Buff);
    if (ImgBuffCountSelected(Buff, 0) > 0) {
        // One locked image in the selection unlocks the whole selection; only a fully unlocked one
        // is locked. The test must finish before the second loop changes any lock, or the images
        // would not end up alike.
        bool AnyLocked = false;
        for (int32_t i = 0; i < N; ++i)
            AnyLocked = AnyLocked || (ImgIsSelected(Buff, i) && ImgIsLocked(Buff, i));
        for (int32_t i = 0; i < N; ++i)
            if (ImgIsSelected(Buff, i))
                ImgSetLocked(Buff, i, !AnyLocked);
    } else {
        // Without a selection the active image is toggled instead.
        const int32_t A = ImgBuffGetActive(Buff);
        if (ImgIndexValid(Buff, A))
            ImgSetLocked(Buff, A, !ImgIsLocked(Buff, A));
    }
    ImgBuffUpdateListBox(Buff);
}

void ImgBuffToggleSelected(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetSelected(Buff, Index, !ImgIsSelected(Buff, Index));
    ImgBuffUpdateListBox(Buff);
}

// Clears the marks on a plain left press on an unmarked item. A press on a marked one keeps them,
// so a marked group survives until ImgListMouseUpMarks clears it on release.
void ImgListMouseDownMarks(PImgBuffer Buff, int32_t Item, Qt::MouseButton Button, Qt::KeyboardModifiers Mods)
{
    if (!ImgIndexValid(Buff, Item))
        return;
    if (Button == Qt::LeftButton && Exactly(Mods, Qt::NoModifier) && !ImgIsSelected(Buff, Item))
        ImgBuffSetSelectedFrom(Buff, false, 0);
}

bool ImgListMouseUpMarks(PImgBuffer Buff, int32_t Item, int32_t Anchor, Qt::MouseButton Button,
                         Qt::KeyboardModifiers Mods)
{
    if (!Buff)
        return false;
    // True is returned for the right button only, and the marks stay as they are.
    if (Button == Qt::RightButton)
        return true;
    const int32_t N = ImgBuffGetCount(Buff);
    // Shift is tested first, so Ctrl with Shift also marks a range.
    if (Mods & Qt::ShiftModifier) {
        // The range works in both directions: item 2 with anchor 5 marks 2 to 5 and unmarks the
        // rest.
        const int32_t Lo = std::min(Item, Anchor), Hi = std::max(Item, Anchor);
        for (int32_t i = 0; i < N; ++i)
            ImgSetSelected(Buff, i, i >= Lo && i <= Hi);
        PostSelectionChanged(Buff);
    } else if (Mods & Qt::ControlModifier) {
        if (ImgIndexValid(Buff, Item))
            ImgSetSelected(Buff, Item, !ImgIsSelected(Buff, Item));
        PostSelectionChanged(Buff);
    } else {
        ImgBuffSetSelectedFrom(Buff, false, 0);
    }
    return false;
}

// Handles just the arrow keys with a modifier; ImgListKeyUp decides the other keys on release.
TImgListKey ImgListKeyDown(int Key, Qt::KeyboardModifiers Mods)
{
    if (Key != Qt::Key_Up && Key != Qt::Key_Down)
        return TImgListKey::None;
    if (Exactly(Mods, Qt::ShiftModifier))
        return TImgListKey::MarkCurrent;
    if (Exactly(Mods, Qt::ControlModifier))
        return Key == Qt::Key_Up ? TImgListKey::MoveUp : TImgListKey::MoveDown;
    return TImgListKey::None;
}

TImgListKey ImgListKeyUp(int Key, Qt::KeyboardModifiers Mods, bool EditorOpen)
{
    // Ctrl means Ctrl alone, so Ctrl with Shift and Delete counts as not Ctrl and ends in Clear
    // rather than Delete.
    const bool Ctrl = Exactly(Mods, Qt::ControlModifier);
    const bool Keypad = Mods & Qt::KeypadModifier;
    if (Ctrl && Key == Qt::Key_A)
        return TImgListKey::SelectAll;
    if (Ctrl && Key == Qt::Key_Delete)
        return TImgListKey::Delete;
    if (!Ctrl && (Key == Qt::Key_Return || Key == Qt::Key_Enter))
        return TImgListKey::ShowWindow;
    if (!Ctrl && Key == Qt::Key_F2)
        return TImgListKey::Rename;
    // Only the keypad's plus and minus zoom. An open editor blocks them and the plain Delete
    // below, so that typing does not change the image.
    if (!Ctrl && Keypad && !EditorOpen && (Key == Qt::Key_Plus || Key == Qt::Key_Minus))
        return Key == Qt::Key_Plus ? TImgListKey::ZoomIn : TImgListKey::ZoomOut;
    if (!Ctrl && !EditorOpen && Key == Qt::Key_Delete)
        return TImgListKey::Clear;
    // Tested without regard to modifiers, so the release after a Shift or Ctrl arrow key activates
    // as well.
    if (Key == Qt::Key_Up || Key == Qt::Key_Down)
        return TImgListKey::Activate;
    return TImgListKey::None;
}

bool ImgListToolsHint(PImgBuffer Buff, int32_t Index, QString &Title, QString &Lines)
{
    Title.clear();
    Lines.clear();
    if (!ImgIndexValid(Buff, Index))
        return false;
    const tOprHdrImg &O = Buff->ImgArr[size_t(Index)].OprHdrImg;
    // The size is made signed before the subtraction, so fewer entries than permanent tools give a
    // negative number instead of a huge one.
    const int32_t Extra = int32_t(O.ToolImgArr.size()) - O.nPermanentToolsCount;
    if (Extra <= 0)
        return false;
    Title = LngTranslateFmt(QStringLiteral("<$Tools (%d)$>"), {Extra});
    QStringList L;
    for (int32_t T = 1; T <= 21; ++T) {
        // Scale bar, legend and water mark are no tools the user drew.
        if (T == 8 || T == 20 || T == 21)
            continue;
        int32_t Count = 0;
        // Types without a tool get no line. The title shows Extra, which is counted separately, so
        // the lines need not add up to it.
        if (ImgToolCount(Buff, Index, T, -1, Count) && Count > 0)
            L << Format(QStringLiteral("%s : %d"), ImgToolTypeName(T), Count);
    }
    Lines = L.join(QLatin1Char('\r'));
    return true;
}

QString ImgListItemHint(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return {};
    // The exposure is kept in microseconds and divided by 1000 for the text.
    return LngTranslateFmt(QStringLiteral("%s\\n<$Exposure$>: %d <$ms$>\\n<$Bits$>: %d"),
                           {ImgGetName(Buff, Index), ImgGetExposure(Buff, Index) / 1000,
                            ImgGetNumBits(Buff, Index)});
}

// An item under the pointer wins. Elsewhere, files go to the last image and dragged images to the
// active one; an empty buffer gives -1.
int32_t ImgListDropTarget(PImgBuffer Buff, int32_t Item, bool Files)
{
    if (!Buff || ImgBuffGetCount(Buff) <= 0)
        return -1;
    if (ImgIndexValid(Buff, Item))
        return Item;
    return Files ? ImgBuffGetCount(Buff) - 1 : ImgBuffGetActive(Buff);
}

// Returns the number of images copied, or -1 when the text is no usable reference or the user
// declines. The pairs are fixed first, then endangered sources are saved, and only then is
// anything written.
int32_t ImgBuffDropImages(PImgBuffer Buff, const QString &Text, int32_t Target, bool Alt,
                          const std::function<bool()> &Confirm)
{
    PImgBuffer Src = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    if (!Buff || !ImgRefParse(Text, Src, Count, Indexes) || !Src)
        return -1;
    // Confirm is asked only for a drop within one buffer without Alt, and an empty Confirm counts
    // as a refusal.
    if (Src == Buff && !Alt && !(Confirm && Confirm()))
        return -1;
    if (!ImgIndexValid(Buff, Target))
        Target = ImgBuffGetActive(Buff);
    const int32_t N = ImgBuffGetCount(Buff);

    // Pairs source -> target as the drop lays them out.
    struct TPair {
        int32_t From, To;
        int32_t Copy = -1; // the source's place in the scratch buffer
    };
    std::vector<TPair> Pairs;
    for (int32_t S : Indexes) {
        // Sources that would land beyond the last image are dropped.
        if (Target < 0 || Target >= N)
            break;
        // An invalid source uses up no target: sources 1, 99 and 2 dropped on 4, with 99 invalid,
        // give the pairs 1 to 4 and 2 to 5.
        if (!ImgIndexValid(Src, S))
            continue;
        Pairs.push_back({S, Target});
        ++Target;
    }

    // A source that is itself a target would be read after it was written:
    // such sources are copied aside first, before anything is written.
    std::unique_ptr<tImgBuff> Scratch;
    std::vector<QString> ScratchNames;
    // Only a drop within one buffer can overwrite a source. Sources 0 and 1 dropped on 1 give 0 to
    // 1 and 1 to 2; image 1 is overwritten by the first pair, so it is saved. A pair that maps an
    // image to itself does not count.
    if (Src == Buff) {
        std::vector<int32_t> Aside;
        for (TPair &P : Pairs)
            for (const TPair &Q : Pairs)
                if (&P != &Q && Q.To == P.From) {
                    P.Copy = int32_t(Aside.size());
                    Aside.push_back(P.From);
                    break;
                }
        if (!Aside.empty()) {
            Scratch = std::make_unique<tImgBuff>();
            // The slots start as 1 x 1 byte images and are filled by ImgCopyFrom just below.
            ImgBuffCreate(Scratch.get(), int32_t(Aside.size()), 1, 1, QStringLiteral("DROPCOPY"), itByte, false);
            for (size_t k = 0; k < Aside.size(); ++k) {
                ImgCopyFrom(Scratch.get(), Buff, int32_t(k), Aside[k]);
                // Names are kept beside the scratch images, because a target's name is built from
                // the original's name and index, not from the scratch slot.
                ScratchNames.push_back(ImgGetName(Buff, Aside[k]));
            }
        }
    }

    int32_t Copied = 0;
    for (const TPair &P : Pairs) {
        bool Ok = false;
        if (P.Copy >= 0) {
            Ok = ImgCopyFrom(Buff, Scratch.get(), P.To, P.Copy);
            if (Ok)
                ImgCopyNameText(Buff, P.To, ScratchNames[size_t(P.Copy)], P.From);
        } else {
            Ok = ImgCopyFrom(Buff, Src, P.To, P.From);
        }
        // A failed copy is left out of the count and posts no events, and the remaining pairs
        // still run.
        if (!Ok)
            continue;
        ++Copied;
        EvtPostBuf(Buff, EvtBufImgReplaced, P.To);
        EvtPostBuf(Buff, EvtBufImgCleared, P.To);
    }
    // Releases the buffer's contents before the unique_ptr frees the structure itself.
    if (Scratch)
        ImgBuffDestroy(Scratch.get());
    return Copied;
}

bool ImgBuffDropFiles(PImgBuffer Buff, const QStringList &Files, int32_t Target, const TImgBuffOpenFiles &Open)
{
    if (!Buff || !ImgIndexValid(Buff, Target))
        return false;
    // A reference to a shared list: the names travel in it, while the opener receives only the
    // marker in place of a file name. Its former contents are gone even when no name is accepted.
    QStringList &List = ImgFileOpenList();
    List.clear();
    for (const QString &F : Files)
        if (!F.isEmpty() && F.size() <= ImgBuffDropNameMax)
            List << F;
    if (List.isEmpty())
        return false;
    const QString Marker = QString::fromLatin1(ImgFileOpenListMarker);
    // A supplied Open replaces the standard opener and gets the same arguments.
    return Open ? Open(Buff, Target, Marker) : ImgFileOpen(Buff, Target, Marker);
}

std::function<bool(int32_t, intptr_t, intptr_t, double, double, bool)> ImgBuffCommandHook;
std::function<QString()> ImgBuffProgRegKeyHook;

// Passes the command on to the hook and returns its answer; without a hook the result is false.
bool ImgBuffCommand(int32_t Id, intptr_t nPrm1, intptr_t nPrm2, double fPrm5, double fPrm6, bool Send)
{
    return ImgBuffCommandHook && ImgBuffCommandHook(Id, nPrm1, nPrm2, fPrm5, fPrm6, Send);
}
