/*
 * Tests the global table of serial ports with real descriptors in place of ports, so that closing
 * can be observed through the operating system. The fixture sets the table up before a test and
 * ends the module after it. Each entry may hold up to three descriptors: the port and its read and
 * write events.
 */
#include "core/Rs232_L.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <fcntl.h>
#include <unistd.h>

namespace {
// F_GETFD just queries the descriptor and fails if it is not open, so the check has no side
// effects.
bool IsOpen(int Fd)
{
    return ::fcntl(Fd, F_GETFD) != -1;
}

class CommPortTable : public ::testing::Test {
protected:
    void SetUp() override { Rs232Init(); }
    void TearDown() override { Rs232Done(); }
    // Returns the read end of a pipe, a real descriptor that needs no hardware. The caller or the
    // port table has to close it.
    static int NewFd()
    {
        int Fds[2];
        EXPECT_EQ(::pipe(Fds), 0);
        ::close(Fds[1]);
        return Fds[0];
    }
};

TEST(Rs232Names, ParityAndStopBitCodesIndexTheirNames)
{
    const char *Parity[] = {"NO", "ODD", "EVEN", "MARK", "SPACE"};
    ASSERT_EQ(ParityNames.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(ParityNames[i], Parity[i]) << i;
    const char *Stop[] = {"1", "1.5", "2"};
    ASSERT_EQ(StopBitNames.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(StopBitNames[i], Stop[i]) << i;
}

// A zeroed handle would be descriptor 0: a fresh entry must hold nothing to close.
TEST(Rs232Records, AFreshPortEntryHoldsNoHandles)
{
    tCommHdr Port;
    EXPECT_EQ(Port.CommHandle, CommInvalidHandle);
    EXPECT_EQ(Port.CommHandle, ~uint64_t(0));
    EXPECT_EQ(Port.ROverlap.hEvent, CommInvalidEvent);
    EXPECT_EQ(Port.WOverlap.hEvent, CommInvalidEvent);
    EXPECT_FALSE(Port.ReadPending || Port.WritePending);

    tCOMportParam Prm;
    EXPECT_EQ(Prm.BaudRate, 0u);
    EXPECT_EQ(Prm.Parity, 0);
    EXPECT_EQ(Prm.Reserv.size(), 5u);
}

TEST_F(CommPortTable, CloseReleasesPortsAndEventsAndEmptiesTheTable)
{
    // Bystander never enters the table, so it shows that closing leaves unrelated descriptors
    // alone.
    const int Port0 = NewFd(), R0 = NewFd(), W0 = NewFd(), Port1 = NewFd(), Bystander = NewFd();
    tCommHdr A;
    A.COM = "ttyS0";
    A.CommHandle = uint64_t(Port0);
    A.ROverlap.hEvent = R0;
    A.WOverlap.hEvent = W0;
    tCommHdr B; // a port whose events were never created
    B.COM = "ttyS1";
    B.CommHandle = uint64_t(Port1);
    tCommHdr C; // never opened at all
    CommPorts = {A, B, C};

    CommPortsClose();

    EXPECT_TRUE(CommPorts.empty());
    for (int Fd : {Port0, R0, W0, Port1})
        EXPECT_FALSE(IsOpen(Fd)) << Fd;
    EXPECT_TRUE(IsOpen(Bystander));
    ::close(Bystander);

    CommPortsClose(); // a second close has nothing left to do
    EXPECT_TRUE(CommPorts.empty());
}

TEST_F(CommPortTable, ModuleEndClosesWhatIsStillOpen)
{
    const int Ev = NewFd();
    tCommHdr A;
    A.WOverlap.hEvent = Ev;
    CommPorts.push_back(A);
    // The fixture calls Rs232Done again afterwards, so ending the module twice has to work.
    Rs232Done();
    EXPECT_TRUE(CommPorts.empty());
    EXPECT_FALSE(IsOpen(Ev));
}
} // namespace
