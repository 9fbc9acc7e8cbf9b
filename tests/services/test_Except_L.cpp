// The exception handler: the log file and its entries with a fixed clock, the
// report of a real throw, hand-over to the crash-report procedure and the
// guards of event delivery, worker threads and program termination.
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "core/Service_L.h"
#include "services/Except_L.h"
#include "services/Mouse_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The separators at the default width of 100: equal signs frame the stamp of a log entry, dashes
// close the blocks of a report.
const QString kEq100(100, '=');
const QString kDash100(100, '-');

// Must not be inlined: the report test takes this function's address and expects the recorded
// throw address shortly after it, which needs a body and a frame of its own.
__attribute__((noinline)) void ThrowRange() { throw ERangeError(); }

// An object whose event handler throws, as a faulty form would.
class TThrowingObject : public QObject {
public:
    // Throws for the User event only; other events take their usual way.
    bool event(QEvent *E) override
    {
        if (E->type() == QEvent::User)
            ThrowRange();
        return QObject::event(E);
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

QStringList FileLines(const QString &Path)
{
    // Read as Latin-1 and split at CR LF. A closing line break leaves one empty element, which is
    // dropped: "a\r\nb\r\n" gives two lines. Only one is dropped, so a blank last line of the log
    // remains visible.
    QStringList L = QString::fromLatin1(ReadAll(Path)).split("\r\n");
    if (!L.isEmpty() && L.last().isEmpty())
        L.removeLast();
    return L;
}

// Runs the exception handler with a fixed clock, fixed formats and a temporary log folder. Its
// hooks collect what would go to the crash report or into a message box.
class ExceptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stamps are written with these two formats, so kStamp and the expected "Stack list"
        // line depend on them.
        FormatSettings.ShortDateFormat = "yyyy-mm-dd";
        FormatSettings.LongTimeFormat = "hh:nn:ss:zzz";
        // Fixed before any log exists, because file names and stamps are taken from the clock.
        PlatSetFixedNow(PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250))));
        FFolder = testutil::MakeTempFolder("except");
        ExceptInit();
        ExceptDialog->SimpleLog().SetLogFileDir(FFolder);
        ExceptReportHook = [this](std::exception_ptr E) {
            FReported.push_back(E);
            // Taken inside the hook, so the tests compare the text as it stood when the report was
            // handed on.
            FReportText = ExceptDialog->ReportAsText();
        };
        // Collects the message instead of showing it; a box would wait for a user and block the
        // test.
        ExceptStandardMessageHook = [this](const QString &M) { FStandard.append(M); };
    }
    void TearDown() override
    {
        ExceptDone();
        // The hook captures the fixture, which is about to be destroyed.
        ExceptReportHook = nullptr;
        PlatSetFixedNow(0);
    }

    // The name holds date and time down to the second, here 2024-03-05 14:07:09. Reports within
    // the same second therefore share this one file.
    QString LogPath() const { return FFolder + "/except_240305_140709.txt"; }

    // Throws out of an event handler through the application's delivery.
    bool DeliverThrowingEvent()
    {
        TThrowingObject Obj;
        QEvent Ev(QEvent::User);
        // The guard runs the delivery given to it and answers false if an exception came out of
        // it.
        return ExceptGuardedNotify(&Obj, [&] { return QCoreApplication::instance()->notify(&Obj, &Ev); });
    }

    testutil::TKeep<TFormatSettings> FKeepFormat{FormatSettings};
    QString FFolder;
    std::vector<std::exception_ptr> FReported;
    QString FReportText;
    QStringList FStandard;
    testutil::TKeep<TExceptStandardMessage> FKeepStandard{ExceptStandardMessageHook};
};

// The border and the time come to 25 characters. With the closing " =" the shortest complete stamp
// line has 27.
const char *kStamp = "= 2024-03-05 14:07:09:250";

// ---------------------------------------------------------------------------
// The log.

TEST_F(ExceptTest, LogFileIsNamedByTheClockInItsFolder)
{
    TSimpleExceptionLog Log;
    Log.SetLogFileDir(FFolder);
    // The folder is kept with a closing slash, whether or not it was given one.
    EXPECT_EQ(Log.LogFileDir(), FFolder + "/");
    EXPECT_EQ(Log.LogFileName(), LogPath());
    // A folder that does not exist leaves the previous one.
    Log.SetLogFileDir(FFolder + "/missing");
    EXPECT_EQ(Log.LogFileDir(), FFolder + "/");
    // A new second, a new file.
    PlatSetFixedNow(PlatDateTimeFromQt(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58))));
    // Builds the name from the clock as it stands now, in the folder that was kept.
    Log.MakeLogFileName();
    EXPECT_EQ(Log.LogFileName(), FFolder + "/except_091231_235958.txt");
}

TEST_F(ExceptTest, LogEntriesAreSeparatedAndLinesCleaned)
{
    TSimpleExceptionLog Log(LogPath());
    // Before a stamp has opened the log, text is dropped and no file is created.
    Log.Write("not open yet");
    EXPECT_FALSE(QFile::exists(LogPath()));

    // The stamp is what opens the file, so it has to come first in each entry.
    Log.WriteStamp(0);
    EXPECT_TRUE(Log.LogOpen());
    // An indent of 2 goes before each line. LF, CR LF and a lone CR all break lines, blanks and
    // tabs at line ends are cut, and the final break adds no empty line: four lines, a to d.
    Log.Write("a  \nb\r\nc\rd \t\r\n", 2);
    // Without an indent. The accented letter is written as the single Latin-1 byte E9, and the
    // empty string stays as a blank line.
    Log.Write(QStringList{QString::fromUtf8("caf\u00e9"), ""});
    Log.CloseLog();
    EXPECT_FALSE(Log.LogOpen());

    // Opens the same file again and adds to it, so the first entry must still be there at the end.
    Log.WriteStamp(10);
    Log.Write("second");
    Log.CloseLog();

    // At width 100 the 25 characters are padded to 98 and " =" closes the line. At width 20 there
    // is no room to pad, and the line keeps its 27 characters.
    const QByteArray Stamp100 = QByteArray(kStamp).leftJustified(98) + " =";
    const QByteArray Stamp20 = QByteArray(kStamp) + " =";
    const QByteArray Expected = QByteArray(100, '=') + "\r\n" + Stamp100 + "\r\n" + QByteArray(100, '=') +
                                "\r\n" + "  a\r\n  b\r\n  c\r\n  d\r\n" + "caf\xE9\r\n\r\n" +
                                // The second entry: one empty line first, and the width of at least 20.
                                "\r\n" + QByteArray(20, '=') + "\r\n" + Stamp20 + "\r\n" +
                                QByteArray(20, '=') + "\r\n" + "second\r\n";
    EXPECT_EQ(ReadAll(LogPath()).toStdString(), Expected.toStdString());
}

TEST_F(ExceptTest, StampWidth)
{
    // Asked and resulting width: 0 stands for the default 100, anything under 20 is raised to 20,
    // and larger values are used as they are.
    const std::pair<int, int> Cases[] = {{0, 100}, {10, 20}, {20, 20}, {60, 60}};
    for (const auto &[Asked, Width] : Cases) {
        SCOPED_TRACE(Asked);
        // A fresh folder for each case, so that the file holds this one stamp of three lines.
        const QString Path = testutil::MakeTempFolder("stamp") + "/log.txt";
        TSimpleExceptionLog Log(Path);
        Log.WriteStamp(Asked);
        Log.CloseLog();
        const QStringList L = FileLines(Path);
        ASSERT_EQ(L.size(), 3);
        EXPECT_EQ(L[0], QString(Width, '='));
        EXPECT_EQ(L[2], QString(Width, '='));
        EXPECT_TRUE(L[1].startsWith(kStamp));
        // The stamp line is never cut. Width 20 gives max(20, 27) = 27, width 60 gives 60.
        EXPECT_EQ(L[1].size(), std::max(Width, int(strlen(kStamp)) + 2));
    }
}

// ---------------------------------------------------------------------------
// The report of a real exception.

TEST_F(ExceptTest, EventHandlerExceptionLeavesItsEntryAndIsHandedOn)
{
    EXPECT_FALSE(DeliverThrowingEvent());

    ASSERT_EQ(FReported.size(), 1u);
    EXPECT_EQ(ExceptMessage(FReported[0]), "Range check error");
    EXPECT_TRUE(FStandard.isEmpty());
    EXPECT_FALSE(ExceptDialog->SimpleLog().LogOpen()) << "the log is closed after each report";

    const QStringList L = FileLines(LogPath());
    // The fixed indexes below would fail on a shorter list, so the test stops here instead.
    ASSERT_GT(L.size(), 12);
    EXPECT_EQ(L[0], kEq100);
    EXPECT_EQ(L[1], QString(kStamp).leftJustified(98) + " =");
    EXPECT_EQ(L[2], kEq100);
    // The first line is made into a sentence with a full stop, while the message line further down
    // keeps the raw text.
    EXPECT_EQ(L[3], "Range check error.");
    EXPECT_EQ(L[4], "");
    EXPECT_EQ(L[5], "Exception class: ERangeError");
    EXPECT_EQ(L[6], "Exception message: Range check error");
    EXPECT_TRUE(QRegularExpression("^Exception address: [0-9A-F]{16}$").match(L[7]).hasMatch())
        << L[7].toStdString();
    EXPECT_EQ(L[8], kDash100);
    EXPECT_EQ(L[9], "Stack list, generated 2024-03-05 14:07:09:250");
    // The first frame is the thrower itself, and it is where the exception was raised.
    const uintptr_t Address = L[7].mid(19).toULongLong(nullptr, 16);
    const uintptr_t Thrower = reinterpret_cast<uintptr_t>(&ThrowRange);
    // The recorded address lies inside the function, past its entry. The upper limit of 4096 bytes
    // is only a generous bound for so small a body.
    EXPECT_GT(Address, Thrower);
    EXPECT_LT(Address - Thrower, 4096u);
    // The stack must begin at the throw itself, without frames of the tracking code above it.
    EXPECT_TRUE(L[10].startsWith("[" + L[7].mid(19) + "] ")) << L[10].toStdString();
    // Frames of exported functions carry their demangled names.
    EXPECT_FALSE(L.filter(QRegularExpression("^\\[[0-9A-F]{16}\\] QApplication\\w*::notify\\w*\\(QObject\\*, "
                                             "QEvent\\*\\) \\+ \\$[0-9A-F]+$"))
                     .isEmpty())
        << L.mid(9, 16).join("\n").toStdString();

    // The remaining blocks, in order, each closed by a separator.
    const qsizetype System = L.indexOf(
        QRegularExpression("^System   : .+ \\((32|64)-bits\\), Version: \\d+\\.\\d+, Build: \\d+, \".*\"$"));
    // A missing line gives -1 and fails here too, before the neighbouring lines are read by index.
    ASSERT_GT(System, 10);
    EXPECT_EQ(L[System - 1], kDash100);
    EXPECT_TRUE(L[System + 1].startsWith("Processor: "));
    EXPECT_TRUE(
        QRegularExpression("^Display  : \\d+x\\d+ pixels, \\d+ bpp$").match(L[System + 2]).hasMatch());
    EXPECT_TRUE(L[System + 3].startsWith("Computer Name: "));
    EXPECT_EQ(L[System + 4], kDash100);
    EXPECT_EQ(L[System + 5], "List of loaded modules:");
    EXPECT_EQ(L.last(), kDash100);

    // The log holds the report text as handed on, without trailing blanks.
    QStringList Report = FReportText.split("\r\n");
    // The text ends with a line break, so the split leaves an empty last element that is no line
    // of the report.
    Report.removeLast();
    for (QString &R : Report)
        while (R.endsWith(' '))
            R.chop(1);
    // The first three lines of the file are the framed stamp, which belongs to the log and not to
    // the report.
    EXPECT_EQ(L.mid(3), Report);
    for (const QString &Line : L)
        EXPECT_FALSE(Line.endsWith(' ')) << Line.toStdString();
}

TEST_F(ExceptTest, StackOfAThrowInsideTheRunTimeLibraryNamesItsFunctions)
{
    std::exception_ptr E;
    // An index beyond the end of an empty vector makes at() throw std::out_of_range, so the throw
    // happens in library code and not in this file.
    try {
        std::vector<int> V;
        (void)V.at(3);
    } catch (...) {
        E = std::current_exception();
    }
    TExceptStackList S;
    // The stack is found through the exception itself, even though its catch block has been left
    // by now.
    ASSERT_TRUE(ExceptStackListOf(E, S));
    ASSERT_FALSE(S.Frames.empty());
    EXPECT_EQ(S.Frames[0], S.Address);
    // The time of the throw, which equals the current time only because the clock is fixed.
    EXPECT_DOUBLE_EQ(S.TimeStamp, PlatNow());
    const QStringList Lines = ExceptStackLines(S);
    ASSERT_EQ(Lines.size(), qsizetype(S.Frames.size()));
    // Thrown inside the run-time library: the first frame lies in it.
    EXPECT_TRUE(QRegularExpression(
                    "^\\[[0-9A-F]{16}\\] (libstdc\\+\\+\\.so\\S* \\+ \\$[0-9A-F]+|std::.+ \\+ \\$[0-9A-F]+)$")
                    .match(Lines[0])
                    .hasMatch())
        << Lines[0].toStdString();
    EXPECT_EQ(ExceptClassName(E), "std::out_of_range");
}

TEST_F(ExceptTest, ExceptionTextIsOneSentenceWithCrLfBreaks)
{
    struct TCase {
        QString Message, Info;
    };
    // A full stop is added unless there is one already, each kind of line break becomes CR LF, and
    // an empty message turns into a lone full stop.
    const TCase Cases[] = {
        {"Range check error", "Range check error."},
        {"Already ends.", "Already ends."},
        {"first\nsecond", "first\r\nsecond."},
        {"first\r\nsecond\rthird.", "first\r\nsecond\r\nthird."},
        {"", "."},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Message.toStdString());
        // Goes straight to the dialog, without an event delivery around it. The hook still
        // receives the finished report.
        ExceptDialog->ShowException(std::make_exception_ptr(std::runtime_error(C.Message.toStdString())));
        EXPECT_TRUE(FReportText.startsWith(C.Info + "\r\n\r\nException class: std::runtime_error\r\n"))
            << FReportText.left(80).toStdString();
        // The raw message, unchanged, in the details.
        EXPECT_TRUE(FReportText.contains("\r\nException message: " + C.Message + "\r\n"));
    }
    // Every report of the same second went into the one file, one entry each.
    EXPECT_EQ(FileLines(LogPath()).filter(QRegularExpression("^= 2024")).size(), 5);
}

TEST_F(ExceptTest, ExceptionOfAnyTypeIsReported)
{
    std::exception_ptr E;
    try {
        // An int has a type name to report but no message, so the message line ends after its
        // colon.
        throw 42;
    } catch (...) {
        E = std::current_exception();
    }
    ExceptDialog->ShowException(E);
    const QStringList D = ExceptDialog->DetailsList();
    ASSERT_GT(D.size(), 4);
    EXPECT_EQ(D[0], "Exception class: int");
    EXPECT_EQ(D[1], "Exception message: ");
    EXPECT_TRUE(D[2].startsWith("Exception address: "));
    EXPECT_NE(D[2], "Exception address: n/a") << "thrown while tracking runs";
    // Thrown with tracking off: the address and the stack are not known.
    ExceptRemoveHandlers();
    try {
        throw 43;
    } catch (...) {
        E = std::current_exception();
    }
    ExceptDialog->ShowException(E);
    EXPECT_EQ(ExceptDialog->DetailsList()[2], "Exception address: n/a");
    // Without a recorded stack the whole block is left out: the separator comes right after the
    // address, and the next block begins behind it.
    EXPECT_EQ(ExceptDialog->DetailsList()[3], kDash100);
    EXPECT_FALSE(ExceptDialog->DetailsList()[4].startsWith("Stack list"));
}

// ---------------------------------------------------------------------------
// One report at a time.

TEST_F(ExceptTest, ExceptionOfTheCrashReportGetsTheStandardMessage)
{
    // The report procedure itself fails. Its own exception goes to the standard message and is not
    // logged, so the file holds only the entry of the original throw.
    ExceptReportHook = [](std::exception_ptr) { throw std::runtime_error("Mail failed"); };
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_EQ(FStandard, QStringList{"Mail failed."});
    EXPECT_EQ(FileLines(LogPath()).filter(QRegularExpression("^= 2024")).size(), 1);

    // An exception escaping an event handled while the report runs (a nested
    // event loop) is not reported a second time.
    FStandard.clear();
    // The inner event throws while the outer report is still running. It gets the standard
    // message, and only the outer one adds an entry, which makes two in this file together with
    // the first part.
    ExceptReportHook = [this](std::exception_ptr) { EXPECT_FALSE(DeliverThrowingEvent()); };
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_EQ(FStandard, QStringList{"Range check error."});
    EXPECT_EQ(FileLines(LogPath()).filter(QRegularExpression("^= 2024")).size(), 2);

    // The next exception is reported again.
    ExceptReportHook = [this](std::exception_ptr E) { FReported.push_back(E); };
    // Shows that the mark for a running report was taken back both after a hook that threw and
    // after a nested exception.
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_EQ(FReported.size(), 1u);
}

TEST_F(ExceptTest, WithoutCrashReportTheErrorBoxShowsTheRawMessage)
{
    ExceptReportHook = nullptr;
    QString Caption, Text;
    // Has to be called before the delivery, because the box opens inside it and holds it up until
    // it is closed.
    testutil::ReadAndCloseMessageBoxNow(Caption, Text);
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_EQ(Caption, "Exception");
    // The box shows the message as thrown, without the full stop that the standard message adds.
    EXPECT_EQ(Text, "Range check error");
    EXPECT_TRUE(QFile::exists(LogPath()));
}

TEST_F(ExceptTest, WithoutHandlersTheStandardMessageShows)
{
    // TearDown calls this a second time, so a repeated call must do no harm.
    ExceptDone();
    EXPECT_FALSE(ExceptTracking());
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_EQ(FStandard, QStringList{"Range check error."});
    EXPECT_TRUE(FReported.empty());
    // A normal delivery passes its result through.
    EXPECT_TRUE(ExceptGuardedNotify(nullptr, [] { return true; }));
}

// ---------------------------------------------------------------------------
// Worker threads and termination.

TEST_F(ExceptTest, WorkerThreadExceptionIsReportedOnTheMainThread)
{
    // Starts as true, so that false can only come from the guard having caught the exception.
    bool Ran = true;
    // Without the guard the exception would leave the thread's function, and std::thread then ends
    // the whole process.
    std::thread T([&] { Ran = ExceptGuardThread("Worker", [] { ThrowRange(); }); });
    T.join();
    EXPECT_FALSE(Ran);
    // The worker has finished, yet nothing is reported until the main thread runs its event loop
    // in the wait below.
    EXPECT_TRUE(FReported.empty()) << "delivered through the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FReported.empty(); }, 5000));
    ASSERT_EQ(FReported.size(), 1u);

    EXPECT_EQ(ExceptMessage(FReported[0]), "Range check error");
    const QStringList D = ExceptDialog->DetailsList();
    // The thread line stands where a report of the main thread has its address. value() gives an
    // empty string for a short list, so the check fails instead of reading past the end.
    EXPECT_TRUE(QRegularExpression("^Thread: Worker \\[\\d+\\]$").match(D.value(2)).hasMatch())
        << D.value(2).toStdString();
    // The stack the worker recorded travels with it.
    EXPECT_TRUE(D.value(4).startsWith("Stack list, generated ")) << D.value(4).toStdString();
    EXPECT_TRUE(ExceptDialog->IsMainThread());
    // A body that returns normally makes the guard answer true.
    EXPECT_TRUE(ExceptGuardThread("Quiet", [] {}));
}

// Names are put in once: a "%2" in a thread or product name stays.
TEST_F(ExceptTest, PercentSignsInNamesStay)
{
    // If the texts were put in one after the other, the "%2" inside the name would be taken for a
    // place still to be filled.
    std::thread T([&] { ExceptGuardThread("Job %2 of %1", [] { ThrowRange(); }); });
    T.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FReported.empty(); }, 5000));
    const QString Thread = ExceptDialog->DetailsList().value(2);
    EXPECT_TRUE(QRegularExpression("^Thread: Job %2 of %1 \\[\\d+\\]$").match(Thread).hasMatch())
        << Thread.toStdString();
    // Only the leading numbers of the release count: "6.1.0-18-amd64" becomes version 6.1 and
    // build 0. The percent signs in the first and last texts must come through untouched.
    EXPECT_EQ(ExceptSystemLine("Distro %2 %4", "Linux", "64-bits", "6.1.0-18-amd64", "#1 SMP %1"),
              "System   : Distro %2 %4 Linux (64-bits), Version: 6.1, Build: 0, \"#1 SMP %1\"");
}

TEST_F(ExceptTest, TerminationWritesTheReport)
{
    const QString Folder = testutil::MakeTempFolder("terminate");
    qputenv("PICTORA_EXCEPT_DEATH_DIR", Folder.toLocal8Bit());
    // The block runs in a child process whose memory is lost to this one, so the log file it
    // leaves on disk is what the test can examine.
    EXPECT_DEATH(
        {
            ExceptDialog->SimpleLog().SetLogFileDir(qEnvironmentVariable("PICTORA_EXCEPT_DEATH_DIR"));
            std::thread([] {
                // Terminating from within the catch block keeps the exception current, which lets
                // the terminate handler find out what was thrown.
                try {
                    throw std::logic_error("Unhandled in a thread");
                } catch (...) {
                    std::terminate();
                }
            }).join();
        },
        "");
    qunsetenv("PICTORA_EXCEPT_DEATH_DIR");
    const QStringList Files = QDir(Folder).entryList({"except_*.txt"});
    ASSERT_EQ(Files.size(), 1);
    const QStringList L = FileLines(Folder + "/" + Files[0]);
    EXPECT_TRUE(L.contains("Unhandled in a thread."));
    EXPECT_TRUE(L.contains("Exception class: std::logic_error"));
}

// ---------------------------------------------------------------------------
// Report blocks.

TEST_F(ExceptTest, ActiveControlsFromTheFocusUp)
{
    QWidget Form;
    Form.setObjectName("frmTest");
    auto *Panel = new QWidget(&Form);
    Panel->setObjectName("pnlTop");
    auto *Edit = new QLineEdit(Panel);
    Edit->setObjectName("edtName");
    Form.show();
    QApplication::setActiveWindow(&Form);
    Edit->setFocus();
    // The focus may arrive only once the window is active, which needs the event loop to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Edit; }));

    ExceptDialog->ShowException(std::make_exception_ptr(std::runtime_error("x")));
    const QStringList D = ExceptDialog->DetailsList();
    const qsizetype i = D.indexOf("Active Controls hiearchy:");
    ASSERT_GE(i, 0);
    // Class and object name of the focused control first, then each parent up to the window, then
    // the separator.
    EXPECT_EQ(D.mid(i + 1, 4),
              (QStringList{"QLineEdit \"edtName\"", "QWidget \"pnlTop\"", "QWidget \"frmTest\"", kDash100}));
    // The heading, three controls and the separator fill the places i to i + 4, so nothing follows
    // this block.
    EXPECT_EQ(D.size(), i + 5);
}

// Changes separator width, separator character and the choice of blocks, the three things a
// subclass may decide about the shape of the report.
class TNarrowDialog : public TExceptionDialog {
public:
    int32_t ReportLineWidth() const override { return 40; }
    QChar ReportBlockChar() const override { return '*'; }

    // Noted during the build, because the earlier cursor is back by the time ShowException
    // returns.
    int16_t CursorWhileBuilding = 0;

protected:
    void BuildDetails() override
    {
        CursorWhileBuilding = MouseScreenCursor();
        // Asks for two of the blocks only. Both turn out empty in the test, and an empty block
        // leaves no heading and no separator.
        AddDetails(ExceptDetailFrames | ExceptDetailControls);
    }
};

TEST_F(ExceptTest, ReportShapeCanBeChangedBySubclasses)
{
    TNarrowDialog D;
    D.SimpleLog().SetLogFileDir(FFolder);
    // A cursor other than the default, so that restoring it can be told apart from a plain reset.
    MouseSetHandPoint();
    D.ShowException(std::make_exception_ptr(std::runtime_error("x")));
    // The hour glass shows while the report is built, then the cursor from before.
    EXPECT_EQ(D.CursorWhileBuilding, crHourGlass);
    EXPECT_EQ(MouseScreenCursor(), crHandPoint);
    MouseSetDefault();
    // No frames to list on this platform, no focused control: no blocks.
    EXPECT_EQ(D.DetailsList(), (QStringList{"Exception class: std::runtime_error", "Exception message: x",
                                            "Exception address: n/a", QString(40, '*')}));
    const QStringList L = FileLines(LogPath());
    // The log takes its width from the dialog but keeps the equal sign; the asterisk is used for
    // the separators between blocks only.
    EXPECT_EQ(L.value(0), QString(40, '='));
}

TEST_F(ExceptTest, ModuleLines)
{
    struct TCase {
        TExceptModule M;
        QStringList Lines;
    };
    // Addresses have at least eight digits, so 0x1000 is padded and 0x7F12AB000 keeps its nine.
    // The second number is shown in angle brackets only if it differs from the first; if equal,
    // blanks of the same width take its place.
    const TCase Cases[] = {
        {{0x7F12AB000, 0x7F12AB000, "/usr/lib/libx.so.1"},
         {"[7F12AB000] /usr/lib/libx.so.1", "           (no version info)"}},
        {{0x7F12AB000, 0, "/usr/lib/liby.so"},
         {"[7F12AB000] /usr/lib/liby.so", "<00000000> (no version info)"}},
        {{0x1000, 0x1000, "/a"}, {"[00001000] /a", "           (no version info)"}},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(ExceptModuleLines(C.M), C.Lines);

    // The running program is first, with its version.
    const std::vector<TExceptModule> List = ExceptModuleList();
    ASSERT_GT(List.size(), 2u);
    // Both paths are resolved first, as either may lead through a symbolic link.
    EXPECT_EQ(QFileInfo(List[0].Path).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    TFileVersionInfo V;
    // The expected version is read from the program itself, so a new version number needs no
    // change here.
    ASSERT_TRUE(SvcGetFileVersionInfo(List[0].Path, V));
    const QStringList Own = ExceptModuleLines(List[0]);
    // A module with version information takes three lines, the last being its description; one
    // without takes two.
    ASSERT_EQ(Own.size(), 3);
    EXPECT_TRUE(Own[1].endsWith(QString("%1.%2.%3.%4 - %5")
                                    .arg(V.iMajorVer)
                                    .arg(V.iMinorVer)
                                    .arg(V.iRelease)
                                    .arg(V.iBuildNum)
                                    .arg(V.stFileVersion)));
    EXPECT_EQ(Own[2], "           " + V.stFileDescription);
    // The list must include the shared libraries, not just the program.
    EXPECT_TRUE(std::any_of(List.begin(), List.end(),
                            [](const TExceptModule &M) { return M.Path.contains("libc.so"); }));
}

TEST_F(ExceptTest, ProcessorLine)
{
    struct TCase {
        const char *CpuInfo;
        const char *Line;
    };
    // Only the first processor counts, so "Other" is ignored. The speed is rounded, 2399.6 to
    // 2400. MMX and the FDIV note appear only if the text has them; the blank before a missing MMX
    // stays, hence two blanks before the bracket.
    const TCase Cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU\ncpu MHz\t\t: "
         "2399.6\n"
         "flags\t\t: fpu vme mmx sse\n\nprocessor\t: 1\nvendor_id\t: Other\n",
         "Processor: GenuineIntel, Intel(R) Xeon(R) CPU, 2400 MHz MMX"},
        {"vendor_id : AuthenticAMD\nmodel name : K5\ncpu MHz : 75.0\nfdiv_bug : yes\nflags : fpu\n",
         "Processor: AuthenticAMD, K5, 75 MHz  [FDIV Bug]"},
        // What a system does not tell is shown as not available.
        {"processor\t: 0\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n", "Processor: n/a, n/a, n/a MHz "},
        {"", "Processor: n/a, n/a, n/a MHz "},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(ExceptProcessorLine(C.CpuInfo), C.Line);

    // The report reads the system's file.
    const QString Proc = testutil::MakeTempFolder("proc") + "/";
    QFile F(Proc + "cpuinfo");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Cases[0].CpuInfo);
    // Closing writes out the buffered text; the report opens the file by its name and would
    // otherwise find it empty.
    F.close();
    const QString Saved = SvcProcFolder;
    SvcProcFolder = Proc;
    ExceptDialog->ShowException(std::make_exception_ptr(std::runtime_error("x")));
    // Put back before the check, so that later reports read the system's own folder whatever the
    // result.
    SvcProcFolder = Saved;
    EXPECT_TRUE(ExceptDialog->DetailsList().contains(Cases[0].Line));
}

} // namespace

// The program's trace goes into the next report, after its own line, and
// only into that one.
TEST_F(ExceptTest, TraceTextClosesTheNextReportAndIsCleared)
{
    // Mixed line breaks and a leading blank: the report turns both breaks into CR LF and cuts
    // blanks only at line ends, so the indent of the second line survives.
    ExceptAddonText = "Destroying buffer: TMP (3)\r\n Destroy image 0 [a]\n";
    EXPECT_FALSE(DeliverThrowingEvent());
    QStringList L = FileLines(LogPath());
    // Makes sure that the start index L.size() - 3 is not negative.
    ASSERT_GE(L.size(), 3);
    EXPECT_EQ(L.mid(L.size() - 3),
              QStringList({"***** Addon Exception info *****", "Destroying buffer: TMP (3)", " Destroy image 0 [a]"}));
    EXPECT_TRUE(FReportText.endsWith(" Destroy image 0 [a]\r\n"));
    // The report uses the text up, which keeps it out of the next one.
    EXPECT_TRUE(ExceptAddonText.isEmpty());

    // One second later, so the second report goes into a file of its own. The check reads
    // FReportText, which the hook overwrites with each report.
    PlatSetFixedNow(PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10))));
    EXPECT_FALSE(DeliverThrowingEvent());
    EXPECT_FALSE(FReportText.contains("Addon Exception info"));
}
