// The align by the current scheme as the panorama window runs it: the
// checks and the question, the progress window with Cancel around the
// engine's run, and what follows a finished run; the tiles' pixels from
// before its automatic gray leveling, kept for the next align.
#include "panorama/Panorm_U.h"

#include "core/Array_L.h"
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormStitch_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstring>

std::function<void(int32_t Position, int32_t Step)> PanormAlignProgressHook;

namespace {

class TAlignProgressWindow : public IPanormAlignDriver {
public:
    void Progress(int32_t Position, int32_t Step) override
    {
        PrgrsUpdate(Position, 100, true);
        if (PanormAlignProgressHook)
            PanormAlignProgressHook(Position, Step);
    }
};

// The run's flags and progress window cleared on every way out, and after
// anything but a finished run the tiles shown where they are.
class TAlignRunGuard {
public:
    TAlignRunGuard() { PanormSetBusy(); }
    ~TAlignRunGuard()
    {
        PrgrsHide();
        PanormClearBusy();
        PnrmAligning = 0;
        if (!Finished)
            PanormRebuildView(false);
    }
    TAlignRunGuard(const TAlignRunGuard &) = delete;
    TAlignRunGuard &operator=(const TAlignRunGuard &) = delete;
    bool Finished = false;
};

// The automatic gray leveling of an align writes into the tiles. The tiles'
// pixels from before it are kept while the tiles hold what it wrote, so that
// the next align measures and levels the tiles as they were, not as the
// leveling for the earlier positions left them: after a wrong align the
// steps it "removed" at false seams would mislead every later one.
struct TUnlevelled {
    PImgBuffer Buff = nullptr;
    int32_t Image = -1, Data = -1; // the tile's image and its pixel array
    int32_t Copy = -1;             // its pixels before the leveling
    uint64_t Print = 0;            // of the pixels the leveling left
};
std::vector<TUnlevelled> PnrmUnlevelled;

// A fingerprint of an array's bytes; 0 when they cannot be read.
uint64_t PanormPixelPrint(int32_t A)
{
    const TArrSession S(A, ArrSessionRead);
    const auto *P = static_cast<const unsigned char *>(S.Opened() ? ArrGetData(A) : nullptr);
    const int64_t N = ArrGetDataSize(A);
    if (!P || N <= 0)
        return 0;
    uint64_t H = 0x9E3779B97F4A7C15ULL ^ uint64_t(N);
    int64_t I = 0;
    for (; I + 8 <= N; I += 8) {
        uint64_t W = 0;
        std::memcpy(&W, P + I, 8);
        H = (H ^ W) * 0xFF51AFD7ED558CCDULL;
        H ^= H >> 29;
    }
    for (; I < N; ++I)
        H = (H ^ P[I]) * 0x100000001B3ULL;
    return H | 1;
}

// Exchanges the pixels of two arrays of the same shape.
bool PanormSwapPixels(int32_t A, int32_t B)
{
    if (!ArrSameDims(A, B) || ArrGetItemType(A) != ArrGetItemType(B) || ArrGetDataSize(A) != ArrGetDataSize(B))
        return false;
    TArrSession SA(A, ArrSessionRead | ArrSessionWrite), SB(B, ArrSessionRead | ArrSessionWrite);
    auto *PA = static_cast<unsigned char *>(SA.Opened() ? ArrGetData(A) : nullptr);
    auto *PB = static_cast<unsigned char *>(SB.Opened() ? ArrGetData(B) : nullptr);
    if (!PA || !PB)
        return false;
    std::swap_ranges(PA, PA + ArrGetDataSize(A), PB);
    return SB.Close() && SA.Close();
}

void PanormDropUnlevelled(TUnlevelled &U)
{
    if (ArrIsValid(U.Copy))
        ArrFree(U.Copy);
    U.Copy = -1;
}

// For the run of one align: the tiles that still hold the last automatic
// leveling get their earlier pixels back; a run that does not finish gives
// the leveled ones back again.
class TUnlevelledTiles {
public:
    TUnlevelledTiles()
    {
        for (TUnlevelled &U : PnrmUnlevelled) {
            const bool Same = U.Buff == ActImgBuff && ImgIndexValid(ActImgBuff, U.Image) &&
                              ImgGetDataHandle(ActImgBuff, U.Image) == U.Data && ArrIsValid(U.Copy) &&
                              PanormPixelPrint(U.Data) == U.Print;
            if (Same && PanormSwapPixels(U.Data, U.Copy)) {
                FSwapped.push_back(U);
                Changed(U);
            } else {
                PanormDropUnlevelled(U);
            }
        }
        PnrmUnlevelled.clear();
        Shown();
    }
    ~TUnlevelledTiles()
    {
        if (Finished) {
            for (TUnlevelled &U : FSwapped)
                PanormDropUnlevelled(U);
            return;
        }
        for (TUnlevelled &U : FSwapped)
            if (PanormSwapPixels(U.Data, U.Copy)) {
                PnrmUnlevelled.push_back(U);
                Changed(U);
            } else {
                PanormDropUnlevelled(U);
            }
        Shown();
    }
    TUnlevelledTiles(const TUnlevelledTiles &) = delete;
    TUnlevelledTiles &operator=(const TUnlevelledTiles &) = delete;
    bool Finished = false;

private:
    static void Changed(const TUnlevelled &U)
    {
        ImgSetStatDefined(U.Buff, U.Image, false);
        ImgUpdateStat(U.Buff, U.Image);
    }
    // The buffer's windows draw the exchanged pixels.
    void Shown() const
    {
        if (!FSwapped.empty())
            EvtPostWnd(ActImgBuff, EvtWndRender, ImgBuffGetActive(ActImgBuff));
    }
    std::vector<TUnlevelled> FSwapped;
};

// The automatic gray leveling of a finished align, the tiles' pixels before
// it kept for the next align where it changed them.
void PanormAutoGrayLeveling()
{
    std::vector<TUnlevelled> Kept;
    for (int32_t T = 0; T < std::min(PnrmTileCount, PnrmMaxTiles); ++T) {
        TUnlevelled U;
        U.Buff = ActImgBuff;
        U.Image = PnrmTileImg[size_t(T)];
        if (!ImgIndexValid(U.Buff, U.Image) ||
            std::any_of(Kept.begin(), Kept.end(), [&](const TUnlevelled &K) { return K.Image == U.Image; }))
            continue;
        U.Data = ImgGetDataHandle(U.Buff, U.Image);
        // Kept where memory is short: the copy may wait in the swap file.
        if (!ArrCreateLike(U.Copy, U.Data))
            continue;
        ArrSetCanBeSwapped(U.Copy, true);
        TArrSessions S;
        if (!S.Open({U.Data}, U.Copy) || !ArrCopyData(U.Copy, U.Data) || !S.Close()) {
            PanormDropUnlevelled(U);
            continue;
        }
        Kept.push_back(U);
    }
    struct TKeep {
        std::vector<TUnlevelled> &Kept;
        ~TKeep()
        {
            // What the leveling left, also where it stopped on a failure;
            // a tile it did not change needs no copy.
            for (TUnlevelled &U : Kept) {
                U.Print = PanormPixelPrint(U.Data);
                if (U.Print == PanormPixelPrint(U.Copy))
                    PanormDropUnlevelled(U);
                else
                    PnrmUnlevelled.push_back(U);
            }
        }
    } Keep{Kept};
    PanormGrayCoeffs(false);
    PanormGrayLeveling(false);
    PanormGrayCoeffs(false);
    PanormGrayLeveling(true);
}

} // namespace

void PanormForgetUnlevelled()
{
    for (TUnlevelled &U : PnrmUnlevelled)
        PanormDropUnlevelled(U);
    PnrmUnlevelled.clear();
}

void PanormAlignByScheme()
{
    if (!PanormWindow || !PanormCheck(true, true, true))
        return;
    if (AutoGrayLeveling && !PanormTilesSaved() &&
        !MsgConfirm({LngTranslate(QStringLiteral("<$Some scanned images are not saved!$>")),
                     LngTranslate(QStringLiteral("<$Gray Leveling will change images.$>")),
                     LngTranslate(QStringLiteral("<$Continue?$>"))}))
        return;
    TAlignRunGuard Run;
    TUnlevelledTiles Unlevelled;
    PrgrsUpdate(0, 100, true);
    PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Align process$>, %")), true, PanormCancelAlign, false);
    QElapsedTimer Clock;
    if (PnrmChronometer)
        Clock.start();
    TAlignProgressWindow Driver;
    QString Reason;
    const TPanormAlignResult Result = PanormAlignRun(&Driver, Reason);
    if (Result == TPanormAlignResult::Refused) {
        PrgrsHide();
        MsgError({Reason});
        return;
    }
    if (Result != TPanormAlignResult::Done)
        return;
    Run.Finished = true;
    Unlevelled.Finished = true;
    if (PnrmChronometer)
        MsgInformation({PanormAlignTimeText(Clock.elapsed())}, QStringLiteral("Align process time"));
    PrgrsHide();
    PnrmAligning = 0;
    PanormWindow->ShowWindow(true, false);
    PanormRebuildView(false);
    PanormProcessMessages();
    PanormCalcMergeStripes();
    if (!PnrmPoorLinks.empty())
        MsgWarning(PanormPoorLinksText());
    if (AutoGrayLeveling)
        PanormAutoGrayLeveling();
    if (PnrmAutoEqualize)
        PanormEqualizeView();
    if (DoStitchAfterAlign && PanormStitchConfirmed())
        PanormStitch(DoCroppingOnStitch);
}
