// The main timer, film mode, the window order check and the cleaning of
// the Logs folder.
#include "MainRunFixture.h"

#include "TestUtil.h"
#include "core/Timer_L.h"
#include "imagebuffer/ImgList_L.h"
#include "services/Desktop_F.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace {

TEST_F(MainRun, FilmModeCyclesAtItsFrameRate)
{
    tImgBuff Film;
    ImgBuffCreate(&Film, 3, 4, 4, "FILM", 3, false);
    PImgBuffer Saved = ActImgBuff;
    ActImgBuff = &Film;
    Film.FilmMode = 1;
    Film.FramesPerSecond = 5;
    Film.LastFrameTime = uint32_t(TimerTickCount64());
    std::vector<int32_t> Seen{ImgBuffGetActive(&Film)};
    std::vector<uint32_t> At{Film.LastFrameTime};
    // Four frames take 600 ms; a loaded machine may tick late, never early.
    const uint64_t End = TimerTickCount64() + 10000;
    while (Seen.size() < 4 && TimerTickCount64() < End) {
        MainTimerTick();
        if (ImgBuffGetActive(&Film) != Seen.back()) {
            Seen.push_back(ImgBuffGetActive(&Film));
            At.push_back(Film.LastFrameTime); // when the tick decided
        }
        TimerSleep(5);
    }
    EXPECT_GE(Seen.size(), 4u);
    for (size_t K = 0; K < std::min<size_t>(4, Seen.size()); ++K)
        EXPECT_EQ(Seen[K], int32_t(K % 3));
    for (size_t K = 1; K < At.size(); ++K)
        EXPECT_GE(uint32_t(At[K] - At[K - 1]), 200u);
    ActImgBuff = Saved;
    ImgBuffDestroy(&Film);
}

TEST_F(MainRun, FilmNextImageAndPeriod)
{
    ImgBuffActivate(B, 3, 0);
    EXPECT_EQ(MainFilmNextIndex(B), 4);
    ImgBuffActivate(B, 9, 0);
    EXPECT_EQ(MainFilmNextIndex(B), 0);
    ImgSetSelected(B, 2, true);
    ImgSetSelected(B, 6, true);
    EXPECT_EQ(MainFilmNextIndex(B), 2); // after the last selected: the first
    ImgBuffActivate(B, 2, 0);
    EXPECT_EQ(MainFilmNextIndex(B), 6);
    EXPECT_DOUBLE_EQ(MainFilmPeriodMs(5), 200);
    EXPECT_DOUBLE_EQ(MainFilmPeriodMs(0), 1000.0 / 18);
    EXPECT_DOUBLE_EQ(MainFilmPeriodMs(1e300 * 1e300), 1000.0 / 18);
}

// A tick entered from inside a delivery does nothing, not even delivery.
TEST_F(MainRun, NestedTickDoesNothing)
{
    Clear();
    int Inner = 0;
    const intptr_t Srv = EvtRegisterServer("TickTest");
    EvtRegisterClient(Srv, "c", [&](intptr_t Id, intptr_t, intptr_t, intptr_t, intptr_t, double, double, uint32_t) {
        if (Id == 1) {
            EvtPost(Srv, 2);
            MainTimerTick(); // nested: must not deliver 2
        } else {
            ++Inner;
        }
        return true;
    });
    EvtPost(Srv, 1);
    MainTimerTick();
    EXPECT_EQ(Inner, 0);
    EXPECT_EQ(EvtQueueCount(), 1);
    MainTimerTick();
    EXPECT_EQ(Inner, 1);
    // The shut-down's guard stops every later tick.
    EvtPost(Srv, 2);
    MainTimerGuard = true;
    MainTimerTick();
    EXPECT_EQ(Inner, 1);
    MainTimerGuard = false;
    MainTimerTick();
    EXPECT_EQ(Inner, 2);
    EvtInit(); // the client's captures end with this test
}

TEST(MainBackdrops, WindowOrderCheck)
{
    struct TCase {
        std::vector<bool> Kinds; // topmost first, true for a backdrop
        int32_t AppPos;
        int32_t N;
        bool InPlace;
    };
    const TCase Cases[] = {
        {{false, true, true, false}, 3, 2, true},
        {{true, false, true, false}, 3, 2, false},
        {{false, true, false}, -1, 1, true},  // no application window: before the last
        {{true, false, false}, -1, 1, false},
        {{true, false}, 1, 3, true},          // fewer above it than backdrops
        {{false, false}, 1, 3, false},
        {{false}, 0, 1, true},                // one window only
        {{}, -1, 2, true},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(MainBackdropsInPlace(C.Kinds, C.AppPos, C.N), C.InPlace) << C.AppPos << " " << C.N;
}

// The start-up's backdrops are the desktop forms: none offscreen unless a
// monitor count was given; one covers the primary work area with the logo in
// its bottom-right corner.
TEST(MainBackdrops, OneMonitorCoversWorkArea)
{
    const int32_t Saved = ProgMonitorInd;
    ProgMonitorInd = -1;
    MainCreateBackdrops();
    EXPECT_TRUE(DesktopForms.empty());
    ProgMonitorInd = 1;
    MainCreateBackdrops();
    ASSERT_EQ(DesktopForms.size(), 1u);
    TDesktopForm *F = DesktopForms[0];
    EXPECT_TRUE(DesktopIsBackdrop(F));
    EXPECT_EQ(F->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(F->ImageLogo->geometry().bottomRight(), F->rect().bottomRight());
    MainFreeBackdrops();
    EXPECT_TRUE(DesktopForms.empty());
    ProgMonitorInd = Saved;
}

// Logs older than 10 whole days go; exactly 10 days stay.
TEST(MainCleanLogs, TenWholeDays)
{
    const QString Root = testutil::MakeTempFolder("logs") + "/";
    const auto Make = [&] {
        QDir().mkpath(Root + "Logs/old/inner");
        QFile F(Root + "Logs/except_1.txt");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        QFile G(Root + "Logs/old/inner/x.txt");
        ASSERT_TRUE(G.open(QIODevice::WriteOnly));
    };
    Make();
    const QDateTime Now = QDateTime::currentDateTime();
    MainCleanLogs(Root, Now.addDays(10).addSecs(-60));
    EXPECT_TRUE(QFileInfo::exists(Root + "Logs/except_1.txt"));
    EXPECT_TRUE(QFileInfo::exists(Root + "Logs/old/inner/x.txt"));
    MainCleanLogs(Root, Now.addDays(11));
    EXPECT_FALSE(QFileInfo::exists(Root + "Logs/except_1.txt"));
    EXPECT_FALSE(QFileInfo::exists(Root + "Logs/old"));
    EXPECT_TRUE(QFileInfo(Root + "Logs").isDir());
    MainCleanLogs(Root + "missing/", Now); // no folder: nothing
}

} // namespace
