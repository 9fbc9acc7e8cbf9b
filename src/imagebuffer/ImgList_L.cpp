/*
 * Keeps the ordered image list of a buffer: its size and order, the selection and lock marks, the
 * active image, and the text form in which images are named to others. Changes of the image count
 * go through ImgBuffSetSize, which asks ImgBuffCheckResize first; deleting swaps the doomed images
 * to the end and then shrinks the buffer. Activation runs through ImgBuffSelect, which settles the
 * index, and then ImgListAnnounceActive, which tells windows and listeners. ImgRefWrite gives the
 * buffer a reference id, and ImgRefParse finds the buffer again by searching ImgBuffAll for it.
 */
#include "imagebuffer/ImgList_L.h"

#include "core/Sensor_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// ---------------------------------------------------------------------------
// Reference ids: 31 bits, never 0, counted on from a random start so that a
// text from another running copy of the program is unlikely to name a buffer
// here (and is checked like any other when it does).

constexpr uint32_t RefIdMask = 0x7FFFFFFF;
// The next id to try; 0 means that the random start has not been drawn yet.
uint32_t g_NextRefId = 0;

PImgBuffer FindByRefId(uint32_t Id)
{
    // Buffers without an id hold 0, so a search for 0 would return the first of those instead of
    // failing.
    if (Id == 0)
        return nullptr;
    for (PImgBuffer B : ImgBuffAll)
        if (B && B->RefId == Id)
            return B;
    return nullptr;
}

// The buffer's id, issued anew when it has none or shares it with another
// live buffer (a record copied over another).
uint32_t IssueRefId(PImgBuffer Buff)
{
    if (Buff->RefId != 0) {
        // Of two buffers sharing an id, the one earlier in ImgBuffAll is found and keeps it; the
        // later one sees a foreign holder here and goes on to draw a new id.
        const PImgBuffer Holder = FindByRefId(Buff->RefId);
        if (!Holder || Holder == Buff)
            return Buff->RefId;
    }
    if (g_NextRefId == 0)
        g_NextRefId = QRandomGenerator::global()->bounded(1u, RefIdMask);
    uint32_t Id = 0;
    // Tries ids one after another until no live buffer holds the candidate. The counter steps from
    // RefIdMask back to 1, so it stays clear of 0, the mark for "no id".
    while (Id == 0 || FindByRefId(Id) != nullptr) {
        Id = g_NextRefId;
        g_NextRefId = g_NextRefId >= RefIdMask ? 1 : g_NextRefId + 1;
    }
    Buff->RefId = Id;
    return Id;
}

// Optional sign and decimal digits only, within 32 bits.
bool ParseDecimal(const QString &S, int32_t &Value)
{
    if (S.isEmpty())
        return false;
    qsizetype I = (S[0] == QLatin1Char('-') || S[0] == QLatin1Char('+')) ? 1 : 0;
    if (I == S.size())
        return false;
    int64_t V = 0;
    for (; I < S.size(); ++I) {
        const QChar C = S[I];
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return false;
        V = V * 10 + (C.unicode() - '0');
        // Tested after each digit, so V cannot overflow however long the text is. One more than
        // INT32_MAX must pass here because "-2147483648" needs it; the same digits without the
        // minus sign are refused by the range test after the loop.
        if (V > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (S[0] == QLatin1Char('-'))
        V = -V;
    if (V < INT32_MIN || V > INT32_MAX)
        return false;
    Value = int32_t(V);
    return true;
}

// "$" and hexadecimal digits, or a decimal number; 32 bits unsigned.
bool ParseBufferField(const QString &S, uint32_t &Value)
{
    if (S.startsWith(QLatin1Char('$'))) {
        const QString Hex = S.mid(1);
        // Eight digits fill 32 bits exactly; a ninth would push the first one out of V unnoticed.
        // "$0000001F" gives 31.
        if (Hex.isEmpty() || Hex.size() > 8)
            return false;
        uint32_t V = 0;
        for (const QChar C : Hex) {
            const int D = HexDigit(C);
            if (D < 0)
                return false;
            V = V * 16 + uint32_t(D);
        }
        Value = V;
        return true;
    }
    int32_t D = 0;
    // The decimal form ends at 2147483647, which equals RefIdMask and so still reaches every id
    // that IssueRefId can give out.
    if (!ParseDecimal(S, D) || D < 0)
        return false;
    Value = uint32_t(D);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

int32_t ImgDataTypeIndex(int32_t Type)
{
    for (size_t I = 0; I < DefImgDataTypes.size(); ++I)
        if (DefImgDataTypes[I].atType == Type)
            return int32_t(I);
    return -1;
}

// A position outside the table falls back to itWord. The -1 that ImgDataTypeIndex returns for an
// unlisted type therefore comes back as itWord, not as the type asked about.
int32_t ImgDataTypeByIndex(int32_t Position)
{
    if (Position < 0 || Position >= int32_t(DefImgDataTypes.size()))
        return itWord;
    return DefImgDataTypes[size_t(Position)].atType;
}

// ---------------------------------------------------------------------------

QString ImgBuffCheckResize(PImgBuffer Buff, int32_t Count, bool CheckAllLocks, bool DataTypeChanged)
{
    // Shrinking is refused only for locked images in the part cut off: going from 10 images to 6,
    // a lock on image 7 refuses and one on image 3 does not. An empty result means that the resize
    // may go ahead.
    const bool CutsLocked = Count < ImgListCount(Buff) && ImgBuffCountLocked(Buff, std::max(Count, 0)) > 0;
    const bool AnyLocked = (CheckAllLocks || DataTypeChanged) && ImgBuffCountLocked(Buff, 0) > 0;
    if (!CutsLocked && !AnyLocked)
        return QString();
    return LngTranslate(QStringLiteral("<$Can not resize buffer!$>")) + QLatin1Char('\r') +
           LngTranslate(QStringLiteral("<$Unlock images.$>"));
}

bool ImgBuffSetSize(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height,
                    bool CheckAllLocks, bool DataTypeChanged)
{
    if (Count < 0)
        return false;
    const QString Refusal = ImgBuffCheckResize(Buff, Count, CheckAllLocks, DataTypeChanged);
    if (!Refusal.isEmpty()) {
        MsgError({Refusal});
        return false;
    }
    bool Ok = true;
    {
        // The inner block ends HourGlass before the resize event reaches the listeners.
        const auto HourGlass = MouseHourGlass();
        Ok = ImgBuffSetCount(Buff, Count, Width, Height);
        // With false only selected images get windows; without a selection the call does nothing.
        ImgBuffCreateWindows(Buff, false);
        ImgBuffUpdateListBox(Buff);
        // Without a list nobody else moves the active image back inside.
        if (Count > 0 && Buff->iActImg >= Count)
            ImgBuffActivate(Buff, Count - 1, 0);
    }
    EvtSendBuf(Buff, EvtBufResized, Count, Width, Height, DataTypeChanged ? 1.0 : 0.0);
    return Ok;
}

bool ImgBuffResizeAll(PImgBuffer Buff, int32_t Width, int32_t Height)
{
    // A long operation (a panorama align) works on these images.
    if (ImgBusyFlag != 0)
        return false;
    // Stops at the first image that refuses the size. The images before it keep their new size and
    // have already posted their events, so a false result does not mean that nothing changed.
    for (int32_t I = 0; I < ImgListCount(Buff); ++I) {
        if (!ImgSetSize(Buff, I, Width, Height, -1))
            return false;
        EvtPostBuf(Buff, EvtBufImgResized, I);
    }
    ImgBuffUpdateListBox(Buff);
    return true;
}

void ImgBuffClearAll(PImgBuffer Buff, bool SelectedOnly)
{
    if (ImgBusyFlag != 0)
        return;
    const auto HourGlass = MouseHourGlass();
    if (ImgListCount(Buff) > 0) {
        for (int32_t I = 0; I < ImgListCount(Buff); ++I) {
            if (SelectedOnly && !ImgListIsSelected(Buff, I))
                continue;
            ImgClear(Buff, I, -1, -1);
            if (ImgWndHooks.UpdatePlacement)
                ImgWndHooks.UpdatePlacement(Buff, I, true);
        }
        // Every buffer posts on the one buffer channel.
        EvtPostBuf(Buff, EvtBufHistRefresh, Buff->iActImg);
    }
    ImgBuffUpdateListBox(Buff);
}

// An Index of -1 means the selected images or, without a selection, the active one; another Index
// names a single image even when others are selected. Locked images and the last remaining image
// stay. The result is true on every path, so it does not tell whether an image was removed.
bool ImgBuffDeleteImages(PImgBuffer Buff, int32_t Index)
{
    const int32_t N = ImgListCount(Buff);
    if (N == 0)
        return true;
    if (Index == -1 && ImgBuffCountSelected(Buff, 0) > 0) {
        std::vector<int32_t> Doomed;
        for (int32_t I = 0; I < N; ++I) {
            if (!ImgListIsSelected(Buff, I))
                continue;
            // A locked image must lose its selection here, because the swap loop below takes every
            // unselected image as one to keep.
            if (ImgListIsLocked(Buff, I))
                ImgSetSelected(Buff, I, false);
            else
                Doomed.push_back(I);
        }
        if (Doomed.empty())
            return true;
        int32_t C = int32_t(Doomed.size());
        // With all images selected the swap loop finds no kept image and moves nothing, so it is
        // image 0 that stays.
        if (C == N)
            C = N - 1; // one image always stays
        // From the last doomed image down, each travels past the kept ones
        // behind it, so the doomed images gather at the end in their order.
        for (int32_t K = C - 1; K >= 0; --K) {
            // With images A B C D E and B and D doomed, D moves first, giving A B C E D, then B,
            // giving A C E B D; the cut to three leaves A C E. Working from the last one down
            // keeps the smaller indexes in Doomed valid, since a step moves nothing in front of
            // its own image.
            int32_t Cur = Doomed[size_t(K)];
            for (int32_t J = Cur + 1; J < N; ++J)
                if (!ImgListIsSelected(Buff, J)) {
                    ImgBuffSwapImages(Buff, Cur, J);
                    Cur = J;
                }
        }
        // The places cut off hold unlocked images only, as the locked ones were left out of
        // Doomed, so the lock check does not refuse this resize.
        ImgBuffSetSize(Buff, N - C, 128, 128, false, false);
        return true;
    }
    if (N == 1)
        return true;
    const int32_t I = Index == -1 ? Buff->iActImg : Index;
    if (I < 0 || I >= N || ImgListIsLocked(Buff, I))
        return true;
    // Carries the image to the end by neighbour swaps, so the others keep their order: removing B
    // from A B C D passes through A C B D to A C D B.
    for (int32_t J = I + 1; J < N; ++J)
        ImgBuffSwapImages(Buff, J - 1, J);
    ImgBuffSetSize(Buff, N - 1, 128, 128, false, false);
    // The removed index is gone when it was the last; the image that took
    // its place (or the new last one) is what changed.
    ImgPostDataChanged(Buff, std::min(I, N - 2), 0);
    return true;
}

bool ImgBuffAddImage(PImgBuffer Buff)
{
    const int32_t W = ActSensorHdr ? ActSensorHdr->WidthImg : 128;
    const int32_t H = ActSensorHdr ? ActSensorHdr->HeightImg : 128;
    // Growing cuts nothing off and the other lock checks are switched off, so locked images do not
    // prevent adding one.
    return ImgBuffSetSize(Buff, ImgListCount(Buff) + 1, W, H, false, false);
}

void ImgBuffRenameUnsaved(PImgBuffer Buff, const QString &Pattern)
{
    QString Base;
    int32_t First = 1;
    ImgParseBaseName(Pattern, Base, First);
    for (int32_t I = 0; I < ImgListCount(Buff); ++I) {
        const tOprHdrImg &O = Buff->ImgArr[size_t(I)].OprHdrImg;
        if (ImgIsEmpty(Buff, I) || O.LockImg || !O.FilePath.isEmpty() || !O.FileExt.isEmpty())
            continue;
        // The number follows the place in the list, not the count of renamed images: with First 1
        // and image 1 skipped, images 0 and 2 get the numbers 1 and 3. The sum is made in 64 bits
        // so that a large First cannot overflow.
        ImgSetNameText(Buff, I, Base + QString::number(int64_t(I) + First));
    }
    ImgBuffUpdateListBox(Buff);
}

// ---------------------------------------------------------------------------

bool ImgIsSelected(PImgBuffer Buff, int32_t Index) { return ImgSlot(Buff, Index).OprHdrImg.Selected != 0; }

void ImgSetSelected(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.Selected = Value ? -1 : 0;
}

void ImgBuffSetSelectedFrom(PImgBuffer Buff, bool Value, int32_t FromIndex)
{
    for (int32_t I = std::max(FromIndex, 0); I < ImgListCount(Buff); ++I)
        Buff->ImgArr[size_t(I)].OprHdrImg.Selected = Value ? -1 : 0;
}

void ImgBuffInvertSelectionFrom(PImgBuffer Buff, int32_t FromIndex)
{
    for (int32_t I = std::max(FromIndex, 0); I < ImgListCount(Buff); ++I)
        Buff->ImgArr[size_t(I)].OprHdrImg.Selected = ImgListIsSelected(Buff, I) ? 0 : -1;
}

int32_t ImgBuffCountSelected(PImgBuffer Buff, int32_t FromIndex)
{
    int32_t N = 0;
    for (int32_t I = std::max(FromIndex, 0); I < ImgListCount(Buff); ++I)
        N += ImgListIsSelected(Buff, I) ? 1 : 0;
    return N;
}

int32_t ImgBuffCountUnlocked(PImgBuffer Buff, int32_t FromIndex, bool UpToFirstLocked)
{
    const int32_t From = std::max(FromIndex, 0);
    const int32_t N = ImgListCount(Buff);
    if (From >= N)
        return 0;
    if (UpToFirstLocked) {
        int32_t I = From;
        while (I < N && !ImgListIsLocked(Buff, I))
            ++I;
        // The length of the unlocked run that begins at From: with the first lock at image 7 and
        // From 4 it is 3, and it is 0 when From itself is locked.
        return I - From;
    }
    // The N - From images in range less the locked ones among them: 10 images, From 4 and two
    // locks from there on give 4.
    return N - ImgBuffCountLocked(Buff, From) - From;
}

bool ImgBuffFindNextSelected(PImgBuffer Buff, int32_t AfterIndex, int32_t &Index)
{
    // Index is set to -1 when nothing is found, whereas the FindNextByMark searches leave it as it
    // was.
    Index = -1;
    for (int32_t I = std::max(AfterIndex + 1, 0); I < ImgListCount(Buff); ++I)
        if (ImgListIsSelected(Buff, I)) {
            Index = I;
            return true;
        }
    return false;
}

namespace {
// Searches for the next image after Index whose Mark equals Wanted. RestartPastEnd lets a search
// that begins behind the last image start over at 0 even without Wrap. Index changes only on
// success.
template <typename TMark>
bool FindNextByMark(PImgBuffer Buff, int32_t &Index, bool Wanted, bool Wrap, bool RestartPastEnd,
                    TMark Mark)
{
    const int32_t N = ImgListCount(Buff);
    if (N == 0)
        return false;
    int32_t K = 0;
    for (int32_t I = 0; I < N; ++I)
        K += Mark(Buff, I) ? 1 : 0;
    if ((!Wanted && K == N) || (Wanted && K == 0))
        return false;
    int32_t S = std::max(Index + 1, 0);
    if (S >= N && (RestartPastEnd || Wrap))
        S = 0;
    for (int32_t I = S; I < N; ++I)
        if (Mark(Buff, I) == Wanted) {
            Index = I;
            return true;
        }
    // Covers the places before the start, Index itself last. With five images, Index 3 and only
    // image 3 matching, the search tries 4, then 0 to 3, and returns 3 again.
    if (Wrap && S > 0)
        for (int32_t I = 0; I < std::min(S, N); ++I)
            if (Mark(Buff, I) == Wanted) {
                Index = I;
                return true;
            }
    return false;
}
} // namespace

bool ImgBuffFindNextByLock(PImgBuffer Buff, int32_t &Index, bool Locked, bool Wrap)
{
    // The lock search restarts at 0 when called from the last image, even without Wrap; the
    // selection search passes false and ends there.
    return FindNextByMark(Buff, Index, Locked, Wrap, true, ImgListIsLocked);
}

bool ImgBuffFindNextBySelection(PImgBuffer Buff, int32_t &Index, bool Selected, bool Wrap)
{
    return FindNextByMark(Buff, Index, Selected, Wrap, false, ImgListIsSelected);
}

int32_t ImgBuffFindBySelection(PImgBuffer Buff, bool Selected, int32_t FromIndex)
{
    // FromIndex itself is tested too, unlike in the "next" searches.
    for (int32_t I = std::max(FromIndex, 0); I < ImgListCount(Buff); ++I)
        if (ImgListIsSelected(Buff, I) == Selected)
            return I;
    return -1;
}

QVector<int32_t> ImgBuffGetSelectedList(PImgBuffer Buff)
{
    QVector<int32_t> L;
    for (int32_t I = 0; I < ImgListCount(Buff); ++I)
        if (ImgListIsSelected(Buff, I))
            L.append(I);
    // Falls back to the active image so that the list is never empty; its index is not checked
    // against the buffer here.
    if (L.isEmpty())
        L.append(Buff->iActImg);
    return L;
}

// ---------------------------------------------------------------------------

void ImgBuffHideWindows(PImgBuffer Buff, bool All)
{
    if (!All && ImgBuffCountSelected(Buff, 0) == 0)
        return;
    for (int32_t I = 0; I < ImgListCount(Buff); ++I)
        if ((All || ImgListIsSelected(Buff, I)) && ImgWndHooks.Hide)
            ImgWndHooks.Hide(Buff, I);
}

void ImgBuffCreateWindows(PImgBuffer Buff, bool All)
{
    if (!All && ImgBuffCountSelected(Buff, 0) == 0)
        return;
    // Bounds the windows asked for in one call. Qualifying images are taken in index order, so
    // those beyond the limit get none from this call.
    const int32_t Limit = std::min(ImgBuffMaxNewWindows, ImgListCount(Buff));
    int32_t Made = 0;
    for (int32_t I = 0; I < ImgListCount(Buff) && Made < Limit; ++I)
        if (All || ImgListIsSelected(Buff, I)) {
            if (ImgWndHooks.Create)
                ImgWndHooks.Create(Buff, I);
            ++Made;
        }
}

void ImgBuffSetFrameRate(PImgBuffer Buff, double Rate)
{
    const double A = std::fabs(Rate);
    // The sign is dropped, so -25 is stored as 25. Zero and NaN both fail the comparison and give
    // the default rate.
    Buff->FramesPerSecond = A >= 1.5e-45 ? A : ImgBuffDefFrameRate;
}

double ImgBuffGetFrameRate(PImgBuffer Buff) { return Buff->FramesPerSecond; }

void ImgBuffInvalidateList(PImgBuffer Buff)
{
    for (int32_t I = 0; I < ImgListCount(Buff); ++I)
        ImgBuffInvalidateListItem(Buff, I);
}

namespace {
void ImgListSetWndIndex(PImgBuffer Buff, int32_t Index)
{
    if (ImgWndHooks.SetIndex)
        ImgWndHooks.SetIndex(Buff, Index);
}
} // namespace

void ImgBuffSelect(PImgBuffer Buff, int32_t Index)
{
    const int32_t N = ImgListCount(Buff);
    // An empty buffer has no image to make active; -1 must never get there.
    if (N == 0)
        return;
    // A negative Index stands for the active image, and one past the end becomes the last: 9 in a
    // buffer of four gives 3. The clamp needs N to be at least 1, which the test above ensures.
    const int32_t New = std::clamp(Index < 0 ? Buff->iActImg : Index, 0, N - 1);
    ImgBuffSetActive(Buff, New);
    if (!ImgBuffSetListRow(Buff, New)) {
        // A buffer shown in no list still has its window follow the image.
        if (!Buff->ImgList)
            ImgListSetWndIndex(Buff, Buff->iActImg);
        return;
    }
    ImgBuffInvalidateListItem(Buff, Buff->iPrevActImg);
    ImgBuffInvalidateListItem(Buff, Buff->iActImg);
    ImgListSetWndIndex(Buff, Buff->iActImg);
}

namespace {

// What every activation tells the window and the buffer's listeners.
void ImgListAnnounceActive(PImgBuffer Buff, int32_t New, int32_t Mode)
{
    if (Buff->flgSingleForm) {
        ImgListSetWndIndex(Buff, New);
        EvtPostBuf(Buff, EvtBufShowImage, New, 1);
        if (ImgWndHooks.MagnifierVisible && ImgWndHooks.MagnifierVisible(Buff, 0))
            ImgPostDataChanged(Buff, New, 0);
    }
    // Only Mode 1 asks for the window to be shown; ImgBuffSetSize and ImgBuffActivateAgain pass 0.
    if (Mode == 1 && ImgWndHooks.Show)
        ImgWndHooks.Show(Buff, New, true);
    EvtPostBuf(Buff, EvtBufImgActivated, New);
    EvtPostBuf(Buff, EvtBufToolChanged, New);
    EvtPostBuf(Buff, EvtBufStatusChanged, New);
}

} // namespace

void ImgBuffActivate(PImgBuffer Buff, int32_t Index, int32_t Mode)
{
    const int32_t N = ImgListCount(Buff);
    // Choosing the image that is already active does nothing, not even an event;
    // ImgBuffActivateAgain is the way to repeat the announcement.
    if (N == 0 || Index == Buff->iActImg)
        return;
    ImgBuffSelect(Buff, Index);
    // Read back from the buffer, because ImgBuffSelect may have clamped Index.
    const int32_t New = Buff->iActImg;
    const int32_t Prev = Buff->iPrevActImg;
    if (Buff->flgSingleForm) {
        // The previous index can lie past the end once the buffer has shrunk, so it is checked
        // before its zoom and tools are read.
        if (Prev >= 0 && Prev < N && Prev != New) {
            ImgSetZoom(Buff, New, ImgGetZoom(Buff, Prev));
            int32_t PrevType = 0, NewType = 0;
            ImgToolGetCurrType(Buff, Prev, PrevType);
            ImgToolGetCurrType(Buff, New, NewType);
            if (PrevType != NewType)
                ImgToolSetCurrType(Buff, New, NewType, -1);
            int32_t PrevCursor = -1, NewCursor = -1;
            if (ImgToolFindActive(Buff, Prev, 0, -1, PrevCursor) &&
                ImgToolFindActive(Buff, New, 0, -1, NewCursor))
                ImgToolSetFlags(Buff, New, NewCursor, ImgToolGetFlags(Buff, Prev, PrevCursor));
        }
    }
    ImgListAnnounceActive(Buff, New, Mode);
}

void ImgBuffActivateAgain(PImgBuffer Buff)
{
    if (ImgListCount(Buff) == 0)
        return;
    ImgBuffSelect(Buff, -1);
    ImgListAnnounceActive(Buff, Buff->iActImg, 0);
}

void ImgBuffSwapImages(PImgBuffer Buff, int32_t I, int32_t J)
{
    const int32_t N = ImgListCount(Buff);
    // Bad indexes are ignored quietly, and the two move functions rely on it: moving image 0 up
    // asks for place -1 and moving the last one down asks for place N.
    if (I < 0 || I >= N || J < 0 || J >= N || I == J)
        return;
    // The active index is not adjusted, so when one of the two places is active, the other image
    // becomes the active one.
    tImg &A = Buff->ImgArr[size_t(I)];
    tImg &B = Buff->ImgArr[size_t(J)];
    // Moved, never copied: each owned overlay and preview stays with one slot.
    std::swap(A, B);
    // The windows stay where they are and show the other image now.
    std::swap(A.OprHdrImg.ImgForm, B.OprHdrImg.ImgForm);
    EvtPostBuf(Buff, EvtBufSwapped, J, I);
    EvtPostBuf(Buff, EvtBufShowImage, I);
}

void ImgBuffMoveImageUp(PImgBuffer Buff, int32_t I) { ImgBuffSwapImages(Buff, I, I - 1); }

void ImgBuffMoveImageDown(PImgBuffer Buff, int32_t I) { ImgBuffSwapImages(Buff, I, I + 1); }

// ---------------------------------------------------------------------------

QString ImgRefWrite(PImgBuffer Buff, const QVector<int32_t> &Indexes)
{
    if (!Buff)
        return QString();
    const QString Id = QStringLiteral("%1").arg(IssueRefId(Buff), 8, 16, QLatin1Char('0')).toUpper();
    QVector<int32_t> List = Indexes;
    if (List.isEmpty())
        List = ImgBuffGetSelectedList(Buff);
    // Images 0 and 2 of a buffer with id 0x1A2B give "IMG;2;$00001A2B;0;2;".
    QString S = QStringLiteral("IMG;%1;$%2;").arg(List.size()).arg(Id);
    for (const int32_t I : List)
        S += QString::number(I) + QLatin1Char(';');
    return S;
}

// Buff is set only when everything checks out and is null otherwise. Count and Indexes may already
// have been overwritten when the result is false, so callers must go by the result. A count of 0
// is accepted and leaves Indexes empty.
bool ImgRefParse(const QString &Text, PImgBuffer &Buff, int32_t &Count, QVector<int32_t> &Indexes)
{
    Buff = nullptr;
    const QStringList F = Text.split(QLatin1Char(';'));
    if (F.size() < 3 || F[0] != QLatin1String("IMG"))
        return false;
    int32_t N = 0;
    if (!ParseDecimal(F[1], N) || N < 0)
        return false;
    Count = N;
    uint32_t Id = 0;
    if (!ParseBufferField(F[2], Id))
        return false;
    // A count beyond the fields there are can never be met; refuse it before
    // making room for it.
    if (N > F.size() - 3)
        return false;
    Indexes.fill(0, N);
    int32_t Stored = 0;
    // The closing semicolon yields an empty last field that the size test above counts as well. A
    // text announcing three images but listing two passes that test; the empty field then fails to
    // parse, Stored stays at 2 and the text is refused.
    for (int32_t K = 0; K < N; ++K) {
        int32_t V = 0;
        if (ParseDecimal(F[3 + K], V))
            Indexes[Stored++] = V;
    }
    if (Stored != N)
        return false;
    const PImgBuffer Found = FindByRefId(Id);
    if (!Found)
        return false;
    // The buffer may have shrunk since the text was written, so the indexes are held against its
    // present size.
    for (const int32_t I : Indexes)
        if (I < 0 || I >= int32_t(Found->ImgArr.size()))
            return false;
    Buff = Found;
    return true;
}
