// The device-change hook: only message 537 with wParam 7 reaches the
// procedure, and a change of the watched device folder sends it.
#include "TestUtil.h"
#include "platform/Messages.h"
#include "services/HookSysMsg_F.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(HookSysMsg, OnlyDeviceListChangesCallTheProcedure)
{
    THookSysMsgForm F(QString{});
    EXPECT_EQ(F.windowTitle(), "HookSysMsg");
    EXPECT_FALSE(F.isVisible());
    std::vector<int32_t> Calls;
    PlatSendMessage(&F, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED); // no procedure yet
    HookDeviceChangeProc = [&Calls](int32_t A) { Calls.push_back(A); };
    PlatSendMessage(&F, WM_DEVICECHANGE, 0x8000);
    PlatSendMessage(&F, WM_DEVICECHANGE + 1, DBT_DEVNODES_CHANGED);
    EXPECT_TRUE(Calls.empty());
    PlatSendMessage(&F, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED);
    EXPECT_EQ(Calls, std::vector<int32_t>{0});

    // A new entry in the watched folder is a device list change.
    const QString Dev = testutil::MakeTempFolder("dev");
    THookSysMsgForm Watching(Dev);
    Calls.clear();
    QFile(Dev + "/ttyUSB0").open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([&Calls] { return !Calls.empty(); }, 5000));
    HookDeviceChangeProc = nullptr;
}

} // namespace
