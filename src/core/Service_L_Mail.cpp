/*
 * Hands a mail to an external mail client on a detached thread and reports back only when that
 * fails. SvcSendMail copies the texts into a heap object and starts it; on the new thread Execute
 * picks the attachments, finds the client, runs it and waits for its exit code. A result other
 * than 0 becomes a notice queued to the application object's thread. The threads share an atomic
 * count of running mails and a closed flag, which SvcMailInit clears and SvcMailDone sets.
 */
#include "core/Service_L.h"

#include "platform/CodePage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

QString SvcMailClientName = QStringLiteral("xdg-email");
TSvcMailNoticeHook SvcMailNoticeHook;

namespace {

std::atomic<int32_t> g_MailRunning{0};
// Guards the delivery of notices against the end of the program.
std::mutex g_MailLock;
// Read and written only with g_MailLock held.
bool g_MailClosed = false;

// A name with a slash is taken as a path and must be an executable file; other names are searched
// for. Either way an empty result means no client.
QString FindMailClient()
{
    if (SvcMailClientName.contains(QLatin1Char('/'))) {
        const QFileInfo Info(SvcMailClientName);
        return Info.isFile() && Info.isExecutable() ? Info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(SvcMailClientName);
}

// Runs Program with Args and waits for it; its exit code, or -1 when it could
// not run or did not end normally.
int RunAndWait(const QString &Program, const QStringList &Args)
{
    // Bytes owns the texts and Argv only points into them, so Bytes must stay unchanged until the
    // spawn returns.
    std::vector<QByteArray> Bytes;
    Bytes.push_back(QFile::encodeName(Program));
    for (const QString &A : Args)
        Bytes.push_back(A.toUtf8()); // the client is told --utf8
    std::vector<char *> Argv;
    for (QByteArray &B : Bytes)
        Argv.push_back(B.data());
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    // No shell is involved, so blanks and quotes in a subject or body arrive unchanged.
    if (::posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    int Status = 0;
    pid_t R;
    do
        R = ::waitpid(Pid, &Status, 0);
    while (R < 0 && errno == EINTR);
    if (R < 0)
        return errno == ECHILD ? 0 : -1; // reaped elsewhere: nothing to tell
    // Exit code 3 gives 3; a client ended by a signal gives -1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

void DeliverNotice(const QString &Text, const QStringList &Files)
{
    // Held until the notice is queued, so SvcMailDone waits for a delivery in progress.
    std::lock_guard Lock(g_MailLock);
    if (g_MailClosed)
        return;
    QCoreApplication *App = QCoreApplication::instance();
    if (!App) {
        qWarning("%s", qUtf8Printable(Text));
        return;
    }
    // The lambda holds copies because it runs later, when the mail object may be gone.
    QMetaObject::invokeMethod(
        App,
        [Text, Files] {
            if (SvcMailNoticeHook)
                SvcMailNoticeHook(Text, Files);
            else
                qWarning("%s", qUtf8Printable(Text));
        },
        Qt::QueuedConnection);
}

QString NoticeText(const QString &Client, int ExitCode, const QStringList &Files)
{
    QString Text;
    // Tested first, since Execute also passes -1 when there is no client.
    if (Client.isEmpty())
        Text = QStringLiteral("No mail client was found (%1).").arg(SvcMailClientName);
    else if (ExitCode < 0)
        Text = QStringLiteral("The mail client could not be started (%1).").arg(Client);
    else
        Text = QStringLiteral("The mail client could not take the mail (%1, exit code %2).")
                   .arg(Client)
                   .arg(ExitCode);
    if (!Files.isEmpty()) {
        Text += QStringLiteral("\nThe files to send are kept in:");
        for (const QString &F : Files)
            Text += QLatin1Char('\n') + QDir::toNativeSeparators(F);
    }
    return Text;
}

} // namespace

bool TSendMailThread::Start()
{
    // Counted before the thread exists, so its own decrement cannot come first.
    ++g_MailRunning;
    try {
        std::thread([this] {
            try {
                Execute();
            } catch (...) {
                // A mail that cannot be handed over must not end the program.
            }
            // Needs an object made with new, which callers must not touch after Start. The count
            // drops last, once the object is gone.
            delete this;
            --g_MailRunning;
        }).detach();
    } catch (const std::system_error &) {
        // The lambda never ran, so its clean-up is done here.
        --g_MailRunning;
        delete this;
        return false;
    }
    return true;
}

QStringList TSendMailThread::AttachedFiles() const
{
    QStringList Files;
    for (const QString &Path : FFilesAttachList) {
        // The limit counts accepted files: of 12 paths with the first two missing, the other 10
        // all go.
        if (Files.size() >= MaxAttachments)
            break;
        const QFileInfo Info(Path);
        if (!Path.isEmpty() && Info.isFile())
            Files << Info.absoluteFilePath();
    }
    return Files;
}

QStringList TSendMailThread::MailArguments(const QStringList &Files) const
{
    QStringList Args{QStringLiteral("--utf8")};
    const QString Subject = PlatAnsiToString(FSubject);
    if (!Subject.isEmpty())
        Args << QStringLiteral("--subject") << Subject;
    const QString Body = PlatAnsiToString(FBody);
    if (!Body.isEmpty())
        Args << QStringLiteral("--body") << Body;
    for (const QString &F : Files)
        Args << QStringLiteral("--attach") << F;
    // As a URI the address can never be taken for an option, and its "?"
    // and "&" cannot add fields of their own.
    Args << QStringLiteral("mailto:") +
                QString::fromLatin1(QUrl::toPercentEncoding(PlatAnsiToString(FEmail), "@+"));
    return Args;
}

void TSendMailThread::Execute()
{
    // Resolved once, so the client and the notice get the same list.
    const QStringList Files = AttachedFiles();
    const QString Client = FindMailClient();
    const int ExitCode = Client.isEmpty() ? -1 : RunAndWait(Client, MailArguments(Files));
    if (ExitCode != 0)
        DeliverNotice(NoticeText(Client, ExitCode, Files), Files);
}

bool SvcSendMail(const QByteArray &RecipName, const QByteArray &Email, const QByteArray &Subject,
                 const QByteArray &Body, const QStringList &Attachments)
{
    if (Email.isEmpty())
        return false;
    auto *T = new TSendMailThread;
    T->FRecipName = RecipName;
    T->FEmail = Email;
    T->FSubject = Subject;
    T->FBody = Body;
    T->FFilesAttachList = Attachments;
    return T->Start();
}

int32_t SvcMailRunning() { return g_MailRunning.load(); }

void SvcMailInit()
{
    std::lock_guard Lock(g_MailLock);
    g_MailClosed = false;
}

// Does not wait for running mail threads; they finish without a notice.
void SvcMailDone()
{
    std::lock_guard Lock(g_MailLock);
    g_MailClosed = true;
}
