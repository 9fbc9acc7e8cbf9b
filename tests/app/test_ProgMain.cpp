#include "MainRunFixture.h"
#include "TestUtil.h"
#include "app/ProgMain.h"
#include "core/Timer_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/About_F.h"
#include "services/Except_L.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

// A long wait on the main thread must still deliver the application's events.
TEST(ProgMain, TimerDelayKeepsEventsFlowing)
{
    ProgInstallHooks();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    TimerDelay(200, true);
    EXPECT_TRUE(fired);

    fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    TimerDelay(100, false); // no message processing asked for
    EXPECT_FALSE(fired);
    // The waiting timer must not outlive the flag it writes.
    TimerDelay(50, true);
    EXPECT_TRUE(fired);
    TimerIdleHook = nullptr;
}

// The splash asks the program block whether it is still starting.
TEST(ProgMain, AboutAsksProgIsStarting)
{
    const bool Starting = ProgIsStarting;
    ProgInstallHooks();
    for (const bool B : {true, false}) {
        ProgIsStarting = B;
        ASSERT_TRUE(AboutIsStartingHook);
        EXPECT_EQ(AboutIsStartingHook(), B);
    }
    ProgIsStarting = Starting;
}

// Data headers get the renderer's palettes once the program has wired them;
// without the hooks a reset leaves no sub-range and a copy still loses nothing.
TEST(ProgMain, DataHeaderPalettesComeFromTheRenderer)
{
    TDataHdrImg Src, Dest;
    ProgInstallHooks();
    ImgDataHdrInit(Src);
    ASSERT_EQ(Src.RangePalette.SubItems.size(), 1u);
    EXPECT_EQ(Src.RangePalette.nPalType, -1);
    EXPECT_EQ(Src.RangePalette.ActMax, 255);
    Src.RangePalette.SubItems[0].MaxVal.Value = 4000;
    Src.RangePalette.InPercents = 1;
    ImgDataHdrCopy(Dest, Src);
    EXPECT_EQ(Dest.RangePalette.SubItems.at(0).MaxVal.Value, 4000);
    EXPECT_EQ(Dest.RangePalette.InPercents, 0); // the target keeps its own

    ProgRemoveHooks();
    TDataHdrImg Bare;
    ImgDataHdrInit(Bare);
    EXPECT_TRUE(Bare.RangePalette.SubItems.empty());
    ImgDataHdrCopy(Bare, Src);
    EXPECT_EQ(Bare.RangePalette.SubItems.at(0).MaxVal.Value, 4000);
    ProgInstallHooks(); // the tests after this one find the hooks installed
    for (TDataHdrImg *H : {&Src, &Dest, &Bare})
        ImgDataHdrFinal(*H);
}

// The Buffers window's magnifier contrast mode opens the active image's
// magnifier once the program has wired it, and nothing after the hooks go.
TEST_F(MainRun, TheMagnifierContrastModeOpensTheMagnifier)
{
    const int32_t A = ImgBuffGetActive(B);
    ASSERT_TRUE(ImgWndShow(B, A, true));
    ProgInstallHooks();
    ImgBuffChangeContrastMode(B, cmMagnifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ImgWndGetMagnifier(B, A) && ImgWndGetMagnifier(B, A)->isVisible(); }));
    ImgMagnHide(B, A);
    ProgRemoveHooks();
    EXPECT_FALSE(ImgBuffMagnShowHook);
    ProgInstallHooks(); // the tests after this one find the hooks installed
    ImgWndDestroy(B, A);
}

// An exception of a buffer-channel client reaches the user through the
// exception dialog: its report is written and handed to the crash report.
TEST_F(MainRun, BufferClientExceptionReachesExceptionDialog)
{
    ASSERT_NE(ExceptDialog, nullptr);
    const QString Logs = testutil::MakeTempFolder(QStringLiteral("except"));
    ExceptDialog->SimpleLog().SetLogFileDir(Logs);
    QStringList Reported;
    const testutil::TKeep<TExceptReportHook> KeepReport(
        ExceptReportHook, [&](std::exception_ptr E) { Reported << EvtExceptionText(E); });
    Clear();
    int Raised = 0;
    EvtRegisterClient(MainImgBuff.BufferServerID, QStringLiteral("Raiser"),
                      [&](intptr_t Id, intptr_t, intptr_t, intptr_t, intptr_t, double, double, uint32_t) -> bool {
                          if (Id != EvtBufListItemRepaint)
                              return true;
                          ++Raised;
                          throw std::runtime_error("client fault");
                      });
    ASSERT_TRUE(EvtPostBuf(&MainImgBuff, EvtBufListItemRepaint, 0));
    Drain();
    EXPECT_EQ(Raised, 1);
    ASSERT_EQ(Reported.size(), 1);
    EXPECT_TRUE(Reported[0].contains(QStringLiteral("client fault"))) << Reported[0].toStdString();
    EXPECT_TRUE(ExceptDialog->ReportAsText().contains(QStringLiteral("client fault")));
    const QStringList Written = QDir(Logs).entryList({QStringLiteral("except_*.txt")}, QDir::Files);
    EXPECT_EQ(Written.size(), 1);
}
