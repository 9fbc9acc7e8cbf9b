/*
 * Builds, resizes and tears down image buffers and keeps them on three program-wide lists.
 * Creation empties the buffer, writes its defaults, puts it on ImgBuffAll and then initialises its
 * images; destruction frees what the buffer holds and takes it off the lists. Standing on
 * ImgBuffAll is what counts as alive: creation uses it to tell a reused buffer from a new one, and
 * event parameters are looked up there. Changes go out as sent or posted events. Pixel arrays
 * report a new size through a registered callback, which writes it into the header of the slot
 * that holds them.
 */
#include "imagebuffer/ImgBuff_L.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t (*ImgBuffSpcCreateHook)(int32_t Length) = nullptr;
void (*ImgBuffSpcFreeHook)(int32_t Handle) = nullptr;

namespace {

constexpr int32_t GlyphSize = 128;
constexpr uint8_t GlyphGrey = 128;

// Index of the handler in the data arrays' table, -1 before registration.
int32_t g_ResizeHandlerIndex = -1;

bool SameName(const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

bool NameIsOneOf(const QString &Name, std::initializer_list<const char *> Names)
{
    for (const char *N : Names)
        if (SameName(Name, QLatin1String(N)))
            return true;
    return false;
}

// Round half to even, saturated to the 32-bit range.
int32_t RoundSat(double X)
{
    // The negated test also catches NaN, for which each ordered comparison is false; X != X then
    // tells NaN, which gives 0, from a value too low.
    if (!(X > -2147483648.0))
        return X != X ? 0 : INT32_MIN;
    if (X > 2147483647.0)
        return INT32_MAX;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The two tests above keep the cast
    // within range.
    return static_cast<int32_t>(std::nearbyint(X));
}

// Compares addresses and never reads through Buff.
bool IsAlive(PImgBuffer Buff)
{
    return std::find(ImgBuffAll.begin(), ImgBuffAll.end(), Buff) != ImgBuffAll.end();
}

void DestroySlots(PImgBuffer Buff)
{
    // ImgDestroy finds an image by buffer and index, so the slots must stay in place until the
    // last one is destroyed.
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        ImgDestroy(Buff, I);
    Buff->ImgArr.clear();
}

void FreeSpectra(PImgBuffer Buff)
{
    if (Buff->SpcBuff != -1 && ImgBuffSpcFreeHook)
        ImgBuffSpcFreeHook(Buff->SpcBuff);
    // Kept it would be freed a second time, perhaps under a new owner.
    Buff->SpcBuff = -1;
}

// The handle goes back to -1, so a second call frees nothing.
void FreeGlyph(PImgBuffer Buff)
{
    if (Buff->hGlyphImg != -1)
        GraphResFree(Buff->hGlyphImg);
    Buff->hGlyphImg = -1;
}

// Makes a plain grey square. At three bytes per pixel a row takes 128 * 3 = 384 bytes, and one
// value in all of them gives grey. When the bitmap cannot be made, hGlyphImg stays as it was, and
// the buffer is used without a glyph.
void CreateGlyph(PImgBuffer Buff)
{
    int32_t H = -1;
    if (!GraphResNewBmp(H, GlyphSize, GlyphSize, pf24bit))
        return;
    Buff->hGlyphImg = H;
    for (int32_t Row = 0; Row < GlyphSize; ++Row) {
        uint8_t *P = nullptr;
        if (GraphResGetScanLine(H, Row, P))
            std::memset(P, GlyphGrey, size_t(GlyphSize) * 3);
    }
}

void SetToolButtons(PImgBuffer Buff, const QString &Name)
{
    // A button set marked as defined is not cleared. For an FFT buffer the four buttons below are
    // still switched on in it; for other names it stays untouched.
    if (!Buff->bVisBtnToolsDefined)
        Buff->VisBtnToolsWnd.fill(false);
    if (Name.toUpper() == QLatin1String("FFT")) {
        Buff->bIsFFTMode = true;
        for (int32_t B : {0, 10, 14, 15})
            Buff->VisBtnToolsWnd[B] = true;
    } else {
        Buff->bIsFFTMode = false;
        if (!Buff->bVisBtnToolsDefined)
            for (int32_t B : {0, 1, 2, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 19})
                Buff->VisBtnToolsWnd[B] = true;
    }
    static const int32_t Order[18] = {0, 18, 1, 9, 3, 2, 4, 13, 5, 3, 7, 6, 8, 10, 11, 16, 12, 19};
    std::copy(std::begin(Order), std::end(Order), Buff->OrderBtnToolsWnd.begin());
}

// The slot whose pixel array is Handle: the referenced one when it still
// holds it, else whichever slot of the buffer does now.
int32_t FindSlotOfArray(PImgBuffer Buff, int32_t Hint, int32_t Handle)
{
    const int32_t N = int32_t(Buff->ImgArr.size());
    // The hint can lie past the end once the buffer has lost images, so its range is checked
    // before the slot is read.
    if (Hint >= 0 && Hint < N && Buff->ImgArr[Hint].hImgZ == Handle)
        return Hint;
    for (int32_t I = 0; I < N; ++I)
        if (Buff->ImgArr[I].hImgZ == Handle)
            return I;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------

bool ImgBuffCreate(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height,
                   const QString &Name, int32_t DataType, bool WithSpectra)
{
    // Decides two things further down: whether old spectra and glyph are freed, and whether the
    // buffer is appended to ImgBuffAll. Repeated creation therefore leaves it there once.
    const bool Alive = IsAlive(Buff);
    // Slots cut off or re-made would take their arrays with them unfreed.
    DestroySlots(Buff);
    // A negative count ends here too. Name, spectra, glyph and list membership stay as they were.
    if (Count <= 0)
        return true;
    if (Alive) {
        FreeSpectra(Buff);
        FreeGlyph(Buff);
    }
    Buff->ImgArr.resize(size_t(Count));

    Buff->NameBuff = Name;
    // Integer flags here use -1 for on and 0 for off; readers such as ImgBuffIsSingleForm test for
    // nonzero.
    Buff->bIsCanBeRenamed = -1;
    Buff->bIsCanBeDestroyed = -1;
    Buff->bIsCanBeRemoved = -1;
    Buff->iDataType = DataType;
    Buff->iActImg = 0;
    Buff->iPrevActImg = 0;
    Buff->FilmMode = 0;
    Buff->ImgListGlyph = nullptr;

    Buff->ContrastMode = SameName(Name, QStringLiteral("FFT")) ? 3 : 5;

    Buff->ClearAllImgOnResizeBuff = -1;
    Buff->SetSizeAllImgAsCCD = 0;
    Buff->RestoreScanPosOnChangeCfg = 0;

    Buff->ScaleViewProps = DefScaleViewProps;
    Buff->ToolLegendViewProps = DefToolLegendViewProps;

    Buff->ImgLegendBkgColor = clNone;
    Buff->ImgLegendFontName = QStringLiteral("Arial");
    Buff->ImgLegendFontSize = 14;
    Buff->ImgLegendFontStyle = 0;
    Buff->ImgLegendFontColor = 0x00FF00;
    Buff->ImgLegendPrmsMask = 0x7FFFFFFF;
    Buff->ImgLegendPosition = TPoint{0, 0};
    Buff->WaterMarkFontName = QStringLiteral("Arial");
    Buff->WaterMarkFontStyle = 0;
    Buff->WaterMarkFontColor = 0x00FF00;
    // The axis is level, with both ends at the rounded stripe width, while the height keeps the
    // fraction: a width of 20.5 gives the ends (0, 20) and (255, 20) and a height of 20.5.
    const double StripeWidth = ImgToolStateGet()->LnStripeWidth;
    const int32_t W = RoundSat(StripeWidth);
    Buff->WaterMarkAxisPos = {TPoint{0, W}, TPoint{255, W}};
    Buff->WaterMarkRectHeight = StripeWidth;
    Buff->WaterMarkDrawBkg = -1;

    Buff->MagnifierViewProps = DefMagnifierViewProps;
    Buff->RulerViewProps = DefRulerViewProps;
    Buff->bIsToolsBound = DefToolsBound;

    Buff->bIsSyncRangePal = false;
    Buff->bIsThresholdMode = 0;
    Buff->bIsZoomImgByWnd = false;
    Buff->bIsWndFixedSize = false;
    Buff->bIsBurnScaleOnSave = false;
    Buff->bIsBurnToolsOnSave = false;
    Buff->flgSingleForm = -1;
    Buff->FramesPerSecond = 18.0;

    // Buff already has its new name, so when Buff is MainImgBuff itself this holds for whatever
    // name was passed.
    const bool IsMainName = SameName(Name, MainImgBuff.NameBuff);
    Buff->bCalibrAllowed = IsMainName;
    Buff->ToolPolylineDefType = 1;
    Buff->nToolsHistoryMaxSize = 100;

    // The name picks the panels. FFT shows the bottom and tool panels, SEARCH and ROI show the
    // search panel alone, and other names show the mode tool and tool panels.
    Buff->bVisibleModeToolPanel = !NameIsOneOf(Name, {"FFT", "SEARCH", "ROI"});
    Buff->bVisibleBotPanel = NameIsOneOf(Name, {"FFT"});
    Buff->bVisibleSearchPanel = NameIsOneOf(Name, {"SEARCH", "ROI"});
    Buff->bVisibleToolPanel = !NameIsOneOf(Name, {"SEARCH", "ROI"});
    Buff->bVisibleIndexesPanel = false;

    Buff->AverageInStripe = 0;
    Buff->AverageInPolyline = 0;
    Buff->AverageInDblCrl = 0;
    Buff->AverageInCircle = 0;
    Buff->RectStretchCenter = 0;
    Buff->RectAspectRatio = 0;

    Buff->bCenterLocked = IsMainName ? -1 : 0;

    Buff->nSpcWnd = -1;
    if (WithSpectra) {
        Buff->SpcArrayBuffHdr.clear();
        Buff->SpcBuff = ImgBuffSpcCreateHook ? ImgBuffSpcCreateHook(Width) : -1;
    } else {
        Buff->SpcBuff = -1;
    }

    // Done ahead of the ImgInit calls, so the buffer is on ImgBuffAll while its images are made
    // and stays there even if some of them fail.
    if (!Alive)
        ImgBuffAll.push_back(Buff);

    CreateGlyph(Buff);

    bool Ok = true;
    const bool RGB = ImgItemTypeIsRGB(DataType);
    for (int32_t I = 0; I < Count; ++I) {
        // One failure does not stop the loop: the remaining images are still set up, and the
        // failed slot keeps its place in ImgArr without getting a palette.
        if (!ImgInit(Buff, I, Width, Height)) {
            Ok = false;
            continue;
        }
        if (RGB)
            ImgSetPaletteIndex(Buff, I, ImgPaletteRGB);
    }
    SetToolButtons(Buff, Name);
    return Ok;
}

// Frees what the buffer holds but not the tImgBuff object itself, which remains with its owner.
void ImgBuffDestroy(PImgBuffer Buff)
{
    // Taken before the slots go, since the log text reports how many images there were.
    const int32_t N = int32_t(Buff->ImgArr.size());
    ExceptAddonText += Format("Destroying buffer: %s (%d)", Buff->NameBuff, N) + QStringLiteral("\r\n");
    Buff->IndDataCube = -1;
    DestroySlots(Buff);
    FreeSpectra(Buff);
    // From here on ImgBuffLive answers null for events still queued for this buffer.
    ImgBuffAll.erase(std::remove(ImgBuffAll.begin(), ImgBuffAll.end(), Buff), ImgBuffAll.end());
    // Nobody may pick a destroyed buffer from the list; the main buffer's
    // position moves with the entries before it.
    for (int32_t I = int32_t(ImgBuffList.size()) - 1; I >= 0; --I) {
        // Walking from the end keeps the positions still to be visited valid after an erase. With
        // the main buffer at 3, removing entry 1 moves its index to 2, and removing entry 3 sets
        // it to -1.
        if (ImgBuffList[size_t(I)] != Buff)
            continue;
        ImgBuffList.erase(ImgBuffList.begin() + I);
        if (MainImgBuffListIndex == I)
            MainImgBuffListIndex = -1;
        else if (MainImgBuffListIndex > I)
            --MainImgBuffListIndex;
    }
    FreeGlyph(Buff);
    // ImgBuffRegister accepts the same buffer repeatedly and ImgBuffUnregister removes one entry
    // per call, hence the loop.
    while (std::any_of(LiveImgBuffs.begin(), LiveImgBuffs.end(),
                       [Buff](const TImgBuffListCandidate &C) { return C.ImgBuff == Buff; }))
        ImgBuffUnregister(Buff);
}

bool ImgBuffSetCount(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height)
{
    if (Count < 0)
        return false;
    // Unlike ImgBuffCreate with a count of 0, this also frees spectra and glyph and takes the
    // buffer off the lists.
    if (Count == 0) {
        ImgBuffDestroy(Buff);
        return true;
    }
    const int32_t N = int32_t(Buff->ImgArr.size());
    // Width and Height play no part here: the images that stay keep their size. An equal count
    // changes nothing.
    if (Count <= N) {
        for (int32_t I = Count; I < N; ++I)
            ImgDestroy(Buff, I);
        Buff->ImgArr.resize(size_t(Count));
        return true;
    }
    Buff->ImgArr.resize(size_t(Count));
    bool Ok = true;
    // ImgInit stands left of &&, so it runs for each new slot even after an earlier one failed.
    // Going from 4 images to 6 initialises slots 4 and 5.
    for (int32_t I = N; I < Count; ++I)
        Ok = ImgInit(Buff, I, Width, Height) && Ok;
    return Ok;
}

void ImgBuffSetDataType(PImgBuffer Buff, int32_t DataType)
{
    // Stored before the event is sent, so a receiver that reads the buffer finds the new type.
    Buff->iDataType = DataType;
    EvtSendBuf(Buff, EvtBufDataTypeChanged, DataType);
}

bool ImgBuffRename(PImgBuffer Buff, const QString &NewName)
{
    if (!Buff)
        return false;
    // Buff itself is passed over, which lets a rename change just the letter case. Null entries
    // are skipped.
    for (PImgBuffer B : ImgBuffList)
        if (B && B != Buff && SameName(B->NameBuff, NewName))
            return false;
    Buff->NameBuff = NewName;
    return true;
}

// Prm may point to memory already released, so it is only compared with the list entries, never
// followed.
PImgBuffer ImgBuffLive(intptr_t Prm)
{
    const auto *P = reinterpret_cast<const tImgBuff *>(Prm);
    if (P == nullptr)
        return nullptr;
    const auto It = std::find(ImgBuffAll.begin(), ImgBuffAll.end(), P);
    return It == ImgBuffAll.end() ? nullptr : *It;
}

void ImgBuffPostDataChanged(PImgBuffer Buff, int32_t Index, intptr_t A, intptr_t B)
{
    EvtPostBuf(Buff, EvtBufImgDataChanged, Index, A, B);
}

void ImgBuffPostDataChangedAll(PImgBuffer Buff)
{
    if (!Buff)
        return;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        if (Buff->ImgArr[size_t(I)].OprHdrImg.ImgForm)
            ImgBuffPostDataChanged(Buff, I, 0, 0);
}

void ImgBuffPostRefresh(PImgBuffer Buff, int32_t Index) { EvtPostBuf(Buff, EvtBufShowImage, Index); }

void ImgBuffPostRefreshAll(PImgBuffer Buff)
{
    if (!Buff)
        return;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        if (Buff->ImgArr[size_t(I)].OprHdrImg.ImgForm)
            ImgBuffPostRefresh(Buff, I);
}

PImgBuffer ImgBuffFindBySpcBuff(int32_t Handle)
{
    // Buffers without spectra hold -1, so a search for it would wrongly find the first of them.
    if (Handle == -1)
        return nullptr;
    for (PImgBuffer B : ImgBuffAll)
        if (B->SpcBuff == Handle)
            return B;
    return nullptr;
}

// Defined statistics count as data even when the pixel array is empty.
bool ImgBuffHasData(PImgBuffer Buff)
{
    for (const tImg &S : Buff->ImgArr)
        if (!ArrIsEmpty(S.hImgZ) || S.DataHdrImg.bIsStatDefined)
            return true;
    return false;
}

// One image that differs in either dimension is enough. A buffer without images gives false.
bool ImgBuffSizeDiffers(PImgBuffer Buff, int32_t Width, int32_t Height)
{
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I) {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, I, W, H);
        if (W != Width || H != Height)
            return true;
    }
    return false;
}

// A negative start counts from the first image; a start past the end gives 0.
int32_t ImgBuffCountLocked(PImgBuffer Buff, int32_t FromIndex)
{
    int32_t Count = 0;
    for (int32_t I = std::max(FromIndex, 0); I < int32_t(Buff->ImgArr.size()); ++I)
        if (Buff->ImgArr[size_t(I)].OprHdrImg.LockImg)
            ++Count;
    return Count;
}

int32_t ImgBuffGetCount(PImgBuffer Buff) { return int32_t(Buff->ImgArr.size()); }

bool ImgBuffIsSingleForm(PImgBuffer Buff) { return Buff->flgSingleForm != 0; }

int32_t ImgBuffGetActive(PImgBuffer Buff) { return Buff->iActImg; }

int32_t ImgBuffGetPrevActive(PImgBuffer Buff) { return Buff->iPrevActImg; }

void ImgBuffSetActive(PImgBuffer Buff, int32_t Index)
{
    // The previous index moves only on a real change. With 2 active, setting 5 makes 2 the
    // previous one, and setting 5 again leaves it at 2 instead of overwriting it with 5.
    if (Index != Buff->iActImg) {
        Buff->iPrevActImg = Buff->iActImg;
        Buff->iActImg = Index;
    }
    EvtPostBuf(Buff, EvtBufActiveChanged, Index);
}

int32_t ImgBuffGetScanImg(PImgBuffer Buff) { return Buff->iScanImg; }

void ImgBuffSetScanImg(PImgBuffer Buff, int32_t Index) { Buff->iScanImg = Index; }

// ---------------------------------------------------------------------------

int32_t ImgBuffListAdd(PImgBuffer Buff)
{
    const int32_t Pos = ImgBuffListIndexOf(Buff);
    if (Pos >= 0)
        return Pos;
    ImgBuffList.push_back(Buff);
    return int32_t(ImgBuffList.size()) - 1;
}

int32_t ImgBuffListIndexOf(PImgBuffer Buff)
{
    const auto It = std::find(ImgBuffList.begin(), ImgBuffList.end(), Buff);
    return It == ImgBuffList.end() ? -1 : int32_t(It - ImgBuffList.begin());
}

void ImgBuffListDelete(int32_t) {}

void ImgBuffRegister(PImgBuffer Buff, bool CanBeDestroyed)
{
    LiveImgBuffs.push_back(TImgBuffListCandidate{Buff, CanBeDestroyed ? -1 : 0});
}

// Removes the first matching entry; a buffer that is not registered is left alone.
void ImgBuffUnregister(PImgBuffer Buff)
{
    const auto It = std::find_if(LiveImgBuffs.begin(), LiveImgBuffs.end(),
                                 [Buff](const TImgBuffListCandidate &C) { return C.ImgBuff == Buff; });
    if (It != LiveImgBuffs.end())
        LiveImgBuffs.erase(It);
}

// ---------------------------------------------------------------------------

void ImgArrSizeCallback(int32_t Handle, void *UserParams)
{
    auto *Ref = static_cast<TImgArrRef *>(UserParams);
    // Arrays of other owners carry blocks of their own or none.
    if (!Ref || Ref->Magic != TImgArrRefMagic || !Ref->Buff)
        return;
    const int32_t I = FindSlotOfArray(Ref->Buff, Ref->Index, Handle);
    if (I < 0)
        return;
    // Remembering the slot found lets the next resize match at once. If the array moved from slot
    // 0 to slot 2, Index becomes 2.
    Ref->Index = I;
    TDataHdrImg &D = Ref->Buff->ImgArr[size_t(I)].DataHdrImg;
    ArrGetSize(Handle, D.Xsize, D.Ysize);
}

namespace {
// The index alone proves nothing, because after a restart of the arrays' module another handler
// may stand there. target() gives null when the stored callable has another type, so the function
// address is compared only when there is one.
bool HandlerIsOurs(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(ArrResizeHandlers.size()))
        return false;
    const auto *F = ArrResizeHandlers[size_t(Index)].target<void (*)(int32_t, void *)>();
    return F && *F == &ImgArrSizeCallback;
}
} // namespace

void ImgBuffInit()
{
    // The data arrays' module drops its handlers when it ends; register again
    // after a restart of it, but never twice.
    if (HandlerIsOurs(g_ResizeHandlerIndex))
        return;
    g_ResizeHandlerIndex = ArrRegisterResizeHandler(&ImgArrSizeCallback);
}

// The handler stays registered and its index is kept, so a later ImgBuffInit can recognise it.
void ImgBuffDone() {}
