#pragma once
// A stand-in for the log monitor: it creates the mailslot's socket and
// collects the records the log client sends.
#include "TestUtil.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"

#include <QtCore/QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The monitor's side: creates the socket and collects every datagram on a
// thread of its own (the kernel queues only a few).
class TTestReceiver {
public:
    explicit TTestReceiver(const QString &Path) : FPath(QFile::encodeName(Path))
    {
        ::unlink(FPath.constData());
        FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un A{};
        A.sun_family = AF_UNIX;
        std::memcpy(A.sun_path, FPath.constData(), size_t(FPath.size()));
        if (::bind(FFd, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0)
            ADD_FAILURE() << "cannot bind " << FPath.constData();
        FThread = std::thread([this] { Run(); });
    }
    ~TTestReceiver()
    {
        Close();
        ::unlink(FPath.constData());
    }
    QString Path() const { return QFile::decodeName(FPath); }
    // The monitor goes away; its socket file stays behind.
    void Close()
    {
        if (FThread.joinable()) {
            FStop = true;
            FThread.join();
        }
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    // The first N datagrams, waiting up to 5 s for them.
    std::vector<std::vector<uint8_t>> WaitFor(size_t N)
    {
        std::unique_lock L(FLock);
        FCond.wait_for(L, std::chrono::seconds(5), [&] { return FGot.size() >= N; });
        return FGot;
    }
    // Every datagram after a short quiet time, to show that nothing more came.
    std::vector<std::vector<uint8_t>> Settled()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard L(FLock);
        return FGot;
    }
    std::vector<TLogMonRecord> Records(size_t N)
    {
        std::vector<TLogMonRecord> R;
        for (const auto &D : WaitFor(N)) {
            TLogMonRecord Rec;
            EXPECT_TRUE(LogMonRecordUnpack(D.data(), D.size(), Rec));
            R.push_back(Rec);
        }
        return R;
    }
    // The records that came since the last Take, once none has come for
    // QuietMs; datagrams that are no record are passed over.
    std::vector<TLogMonRecord> Take(int QuietMs = 100)
    {
        std::unique_lock L(FLock);
        for (size_t Seen = FGot.size();; Seen = FGot.size())
            if (!FCond.wait_for(L, std::chrono::milliseconds(QuietMs), [&] { return FGot.size() != Seen; }))
                break;
        std::vector<TLogMonRecord> R;
        for (; FTaken < FGot.size(); ++FTaken) {
            TLogMonRecord Rec;
            if (LogMonRecordUnpack(FGot[FTaken].data(), FGot[FTaken].size(), Rec))
                R.push_back(Rec);
        }
        return R;
    }

private:
    void Run()
    {
        while (!FStop) {
            pollfd P{FFd, POLLIN, 0};
            if (::poll(&P, 1, 20) <= 0)
                continue;
            std::vector<uint8_t> Buf(1024);
            const ssize_t N = ::recv(FFd, Buf.data(), Buf.size(), 0);
            if (N < 0)
                continue;
            Buf.resize(size_t(N));
            std::lock_guard L(FLock);
            FGot.push_back(std::move(Buf));
            FCond.notify_all();
        }
    }

    QByteArray FPath;
    int FFd = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FCond;
    std::vector<std::vector<uint8_t>> FGot;
    size_t FTaken = 0;
};

// For its life the program's log client sends to a monitor of its own, in a
// fresh folder named after Hint.
class TLogMonitor : public TTestReceiver {
public:
    explicit TLogMonitor(const QString &Hint = QStringLiteral("logmon"))
        : TTestReceiver(testutil::MakeTempFolder(Hint) + QStringLiteral("/LogMonVo"))
    {
        Logger.Create(Path());
        EXPECT_TRUE(Logger.Started());
    }
    ~TLogMonitor() { Logger.Destroy(); }
};

