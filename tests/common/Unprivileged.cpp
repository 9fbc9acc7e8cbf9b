// Tests of refused file rights, run where the rights bind.
#include "TestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Every failed expectation of the child, as "file:line: message" lines.
class TChildFailures : public ::testing::EmptyTestEventListener {
public:
    // Takes the write end of the parent's pipe. The listener only borrows the descriptor, which
    // closes when the child exits.
    explicit TChildFailures(int Fd) : FFd(Fd) {}
    void OnTestPartResult(const ::testing::TestPartResult &R) override
    {
        if (!R.failed())
            return;
        // The record ends with the byte 0x1E instead of a line break because a message can itself
        // span several lines; the parent splits on that byte.
        const std::string Line = std::string(R.file_name() ? R.file_name() : "?") + ":" +
                                 std::to_string(R.line_number()) + ": " + R.message() + '\x1e';
        // A pipe can accept less than the whole line, so the loop resumes at the first unwritten
        // byte, and an interrupted write is tried again.
        for (size_t Done = 0; Done < Line.size();) {
            const ssize_t N = ::write(FFd, Line.data() + Done, Line.size() - Done);
            if (N <= 0 && errno != EINTR)
                return;
            if (N > 0)
                Done += size_t(N);
        }
    }

private:
    int FFd;
};

struct TNobody {
    // These ids stand when the user database has no entry for "nobody".
    uid_t Uid = 65534;
    gid_t Gid = 65534;
};

TNobody Nobody()
{
    TNobody N;
    if (const passwd *P = ::getpwnam("nobody")) {
        N.Uid = P->pw_uid;
        N.Gid = P->pw_gid;
    }
    return N;
}

// The run's own temporary folder when every folder on its path lets others
// through (a fresh one from mktemp does not), else /tmp.
QString UnprivilegedBase()
{
    const QString Outer = testutil::OuterTempFolder();
    // Passing through a folder needs its execute right, so one closed parent is enough to choose
    // /tmp. The walk ends at the root.
    for (QDir D(Outer);; ) {
        if (!QFileInfo(D.absolutePath()).permission(QFile::ExeOther))
            return QStringLiteral("/tmp");
        if (D.isRoot() || !D.cdUp())
            return Outer;
    }
}

} // namespace

namespace testutil {

void RunUnprivileged(const std::function<void()> &Body)
{
    if (::geteuid() != 0) {
        Body();
        return;
    }
    const TNobody User = Nobody();
    // A root of the child's own beside the system's temporary files: the
    // run's root is private to the superuser.
    QByteArray Templ = QFile::encodeName(UnprivilegedBase() + QStringLiteral("/pictora-nobody-XXXXXX"));
    // mkdtemp replaces the X's inside Templ itself, so Root can be decoded only after this call.
    if (!::mkdtemp(Templ.data())) {
        ADD_FAILURE() << "no folder for the unprivileged run";
        return;
    }
    const QString Root = QFile::decodeName(Templ);
    if (::chown(Templ.constData(), User.Uid, User.Gid) != 0 || ::chmod(Templ.constData(), 0700) != 0) {
        ADD_FAILURE() << "cannot hand " << Templ.constData() << " to nobody";
        QDir(Root).removeRecursively();
        return;
    }
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        QDir(Root).removeRecursively();
        return;
    }
    // Output still buffered here would be copied into the child by fork and printed twice.
    std::fflush(nullptr);
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        ::close(Pipe[0]);
        // Groups go first and the user id last: once the user id is dropped, the process no longer
        // has the right to change its groups. Exit code 3 tells the parent that this step failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(User.Gid) != 0 || ::setuid(User.Uid) != 0 ||
            ::geteuid() == 0)
            std::_Exit(3);
        ::umask(022);
        SetRootFolder(Root);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TChildFailures(Pipe[1]));
        Body();
        std::fflush(nullptr);
        // _Exit skips static destructors and exit handlers, so the child never runs the parent's
        // clean-up or its remaining tests.
        std::_Exit(0);
    }
    ::close(Pipe[1]);
    std::string Said;
    char Buf[4096];
    // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
    // End of file arrives because the parent has closed its own write end.
    for (;;) {
        const ssize_t N = ::read(Pipe[0], Buf, sizeof(Buf));
        if (N > 0)
            Said.append(Buf, size_t(N));
        else if (N == 0 || errno != EINTR)
            break;
    }
    ::close(Pipe[0]);
    int Status = 0;
    // The check on Pid matters after a failed fork, as waitpid(-1) would wait for an unrelated
    // child.
    while (Pid > 0 && ::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    // Folders the child made read-only for itself go with the root.
    QDir(Root).removeRecursively();
    if (Pid < 0) {
        ADD_FAILURE() << "fork failed";
        return;
    }
    size_t From = 0;
    for (size_t At; (At = Said.find('\x1e', From)) != std::string::npos; From = At + 1)
        ADD_FAILURE() << "as nobody: " << Said.substr(From, At - From);
    if (!WIFEXITED(Status))
        ADD_FAILURE() << "the unprivileged child ended by signal " << WTERMSIG(Status);
    else if (WEXITSTATUS(Status) == 3)
        ADD_FAILURE() << "the child could not drop to the user nobody";
    else if (WEXITSTATUS(Status) != 0)
        ADD_FAILURE() << "the unprivileged child ended with code " << WEXITSTATUS(Status);
}

} // namespace testutil
