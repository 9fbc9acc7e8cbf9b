// The align by the current scheme as the panorama window runs it: the
// checks and the question, the progress window with Cancel around the
// engine's run, and what follows a finished run.
#include "panorama/Panorm_U.h"

#include "core/Img_H.h"
#include "core/Service_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormStitch_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QElapsedTimer>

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

} // namespace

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
    if (PnrmChronometer)
        MsgInformation({PanormAlignTimeText(Clock.elapsed())}, QStringLiteral("Align process time"));
    PrgrsHide();
    PnrmAligning = 0;
    PanormWindow->ShowWindow(true, false);
    PanormRebuildView(false);
    PanormProcessMessages();
    PanormCalcMergeStripes();
    if (AutoGrayLeveling) {
        PanormGrayCoeffs(false);
        PanormGrayLeveling(false);
        PanormGrayCoeffs(false);
        PanormGrayLeveling(true);
    }
    if (PnrmAutoEqualize)
        PanormEqualizeView();
    if (DoStitchAfterAlign)
        PanormStitch(DoCroppingOnStitch);
}
