// The log client against a test receiver standing in for the log monitor.
#include "LogTestReceiver.h"
#include "TestUtil.h"
#include "platform/SpecialFolders.h"
#include "services/Log_L.h"
#include "services/Logs_H.h"
#include "services/MailLog_H.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>
#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TRaw = std::array<uint8_t, LogMonRecordSize>;

QStringList Texts(const std::vector<TLogMonRecord> &Recs)
{
    QStringList R;
    for (const auto &Rec : Recs)
        R << QString::fromUtf8(Rec.TextBytes());
    return R;
}

class LogLTest : public ::testing::Test {
protected:
    // The value has an exact binary form, so a record packed in a test can match a received one
    // byte for byte.
    static constexpr TDateTime kNow = 45292.75; // 2024-01-01 18:00

    void SetUp() override
    {
        // The counter gives each test its own socket name, so records of one test cannot reach the
        // receiver of another.
        static int Counter = 0;
        FName = QStringLiteral("LogMonVo_t%1").arg(++Counter);
        FPath = PlatGetSpecialFolder(TSpecialFolder::Runtime) + FName;
        PlatSetFixedNow(kNow);
        // The receiver must exist before the logger is built: the constructor tries to open the
        // slot, and a logger that found no receiver stays stopped until StartLog.
        FReceiver = std::make_unique<TTestReceiver>(FPath);
        FLogger = std::make_unique<TLogger>(QStringLiteral(R"(\\.\mailslot\)") + FName);
        ASSERT_TRUE(FLogger->Started());
    }
    void TearDown() override
    {
        // The logger goes first, while its receiver is still there to take whatever it sends.
        FLogger.reset();
        FReceiver.reset();
        PlatSetFixedNow(0);
    }

    QString FName;
    QString FPath;
    std::unique_ptr<TTestReceiver> FReceiver;
    std::unique_ptr<TLogger> FLogger;
};

} // namespace

// ---------------------------------------------------------------------------
// The record

TEST(LogMonRecord, LayoutIsPinned)
{
    uint8_t Rec[LogMonRecordSize];
    // The buffer starts as 0xAA and the expected record as zeros, so a text byte the packer leaves
    // unwritten shows up as a difference.
    std::memset(Rec, 0xAA, sizeof Rec);
    const QByteArray Text("Hi");
    LogMonRecordPack(Rec, 45292.75, -101, reinterpret_cast<const uint8_t *>(Text.data()), 2,
                     0xBEEF);
    std::array<uint8_t, 128> Want{};
    // The record is 128 bytes: the time as a double in bytes 0 to 7, the line type in 8 to 11, the
    // text in 12 to 125 and the code in 126 and 127. The shifts spell out low byte first, whatever
    // the byte order of the machine.
    const uint64_t D = std::bit_cast<uint64_t>(45292.75);
    for (int I = 0; I < 8; ++I)
        Want[size_t(I)] = uint8_t(D >> (8 * I));
    // As a 32-bit two's complement number -101 is 0xFFFFFF9B, so 9B comes first and three FF bytes
    // follow.
    Want[8] = 0x9B; // -101
    Want[9] = Want[10] = Want[11] = 0xFF;
    Want[12] = 'H';
    Want[13] = 'i';
    Want[126] = 0xEF;
    Want[127] = 0xBE;
    EXPECT_EQ(0, std::memcmp(Rec, Want.data(), 128));

    TLogMonRecord R;
    ASSERT_TRUE(LogMonRecordUnpack(Rec, 128, R));
    EXPECT_EQ(45292.75, R.DateTime);
    EXPECT_EQ(-101, R.LineType);
    EXPECT_EQ("Hi", R.TextBytes());
    EXPECT_EQ(0xBEEF, R.MsgCode);
    // One byte short of a full record is refused, not read in part.
    EXPECT_FALSE(LogMonRecordUnpack(Rec, 127, R));

    // The packer never fills the last text byte, whatever it is given.
    const QByteArray Long(200, 'x');
    LogMonRecordPack(Rec, 0, 4, reinterpret_cast<const uint8_t *>(Long.data()), 200, 7);
    // Of the 200 bytes given, 113 are kept, in record bytes 12 to 124. Byte 125 stays zero, so the
    // text always has a terminator before the code field.
    EXPECT_EQ('x', Rec[12 + 112]);
    EXPECT_EQ(0, Rec[12 + 113]);
    EXPECT_EQ(7, Rec[126]);
    EXPECT_EQ(0, Rec[127]);
}

TEST(LogMonRecord, MailSlotPathIsInRuntimeFolder)
{
    // A mail slot name maps to a socket file in the runtime folder, named by its last part. A
    // plain path is passed through unchanged.
    EXPECT_EQ(PlatGetSpecialFolder(TSpecialFolder::Runtime) + "LogMonVo",
              TLogger::MailSlotPath(QString::fromLatin1(LogMonMailSlotName)));
    EXPECT_EQ("/tmp/x/sock", TLogger::MailSlotPath("/tmp/x/sock"));
}

// ---------------------------------------------------------------------------
// Sending

TEST_F(LogLTest, LineArrivesByteExact)
{
    // The word has 5 characters but 7 bytes in UTF-8. The fixed clock makes the time field known,
    // so all 128 bytes can be compared.
    FLogger->AddLineToLog(QStringLiteral("Grüße"), LogLineType::Information, 23);
    const auto Got = FReceiver->WaitFor(1);
    ASSERT_EQ(1u, Got.size());
    ASSERT_EQ(128u, Got[0].size());
    uint8_t Want[LogMonRecordSize];
    const QByteArray U = QStringLiteral("Grüße").toUtf8();
    LogMonRecordPack(Want, kNow, 2, reinterpret_cast<const uint8_t *>(U.data()), size_t(U.size()),
                     23);
    EXPECT_EQ(0, std::memcmp(Got[0].data(), Want, 128));

    FLogger->AddLineToLog(QStringLiteral("plain"), 5);
    // The receiver keeps what it got, so the first line is counted again and the new one is at
    // index 1. Without a type argument the line is sent as Normal.
    const auto Recs = FReceiver->Records(2);
    ASSERT_EQ(2u, Recs.size());
    EXPECT_EQ(LogLineType::Normal, Recs[1].LineType);
    EXPECT_EQ(5, Recs[1].MsgCode);
}

TEST_F(LogLTest, SplittingRules)
{
    // Each of these characters takes two bytes in UTF-8, so 56 of them fill a piece of 112. The
    // 300 make 600 bytes: five full pieces and a last one of 20 characters.
    const QString Cyr300 = QString(300, QChar(0x0416));
    const QString L40a(40, 'a'), L40b(40, 'b'), L40c(40, 'c');
    const QString Short3 = "one\r\ntwo\r\nthree";
    const QString Long200(200, 'z');
    // A text of up to 113 bytes goes out whole, line breaks included. A longer one is split at its
    // line breaks if each line fits: three lines of 40 with two CR LF make 124 bytes and give
    // three records. If one line is too long, the whole text is cut into pieces of at most 112
    // bytes, breaks kept: head, CR LF and 200 letters are 206 bytes, sent as 112 and 94.
    struct TCase {
        const char *What;
        QString Text;
        QStringList Want;
    } Cases[] = {
        {"113 bytes fit one record", QString(113, 'a'), {QString(113, 'a')}},
        {"114 bytes are split", QString(114, 'a'), {QString(112, 'a'), QString(2, 'a')}},
        {"250 ASCII", QString(250, 'a'), {QString(112, 'a'), QString(112, 'a'), QString(26, 'a')}},
        {"short lines joined by CR LF, too long together",
         L40a + "\r\n" + L40b + "\r\n" + L40c,
         {L40a, L40b, L40c}},
        {"short lines that fit together", Short3, {Short3}},
        {"one line too long: whole text in chunks",
         "head\r\n" + Long200,
         {("head\r\n" + Long200).left(112), ("head\r\n" + Long200).mid(112)}},
        {"300 two-byte characters in chunks of 56",
         Cyr300,
         {Cyr300.mid(0, 56), Cyr300.mid(56, 56), Cyr300.mid(112, 56), Cyr300.mid(168, 56),
          Cyr300.mid(224, 56), Cyr300.mid(280)}},
    };
    // The cases are sent one after another and read back as one stream, so At runs on across
    // cases. A wrong number of pieces in one case also shifts those after it.
    size_t Total = 0;
    for (const TCase &C : Cases) {
        FLogger->AddLineToLog(C.Text, 9);
        Total += size_t(C.Want.size());
    }
    const auto Recs = FReceiver->Records(Total);
    ASSERT_EQ(Total, Recs.size());
    size_t At = 0;
    for (const TCase &C : Cases) {
        for (const QString &W : C.Want) {
            const TLogMonRecord &R = Recs[At++];
            EXPECT_EQ(W, QString::fromUtf8(R.TextBytes())) << C.What;
            EXPECT_LE(R.TextBytes().size(), LogMonTextMax) << C.What;
            EXPECT_EQ(0, R.Text[113]) << C.What;
            EXPECT_EQ(9, R.MsgCode);
        }
    }
    // Records waits for the expected number; this makes sure that no further record follows.
    EXPECT_EQ(Total, FReceiver->Settled().size());
}

TEST_F(LogLTest, ChunksNeverSplitASurrogatePair)
{
    // 4-byte characters after one ASCII letter: a cut by code units would
    // land between the halves of a pair.
    QString Text = "a";
    // The text has 121 UTF-16 units, with pairs at units 1 and 2, 3 and 4 and so on. A cut after
    // 56 units would part the pair at 55 and 56. In UTF-8 it has 241 bytes, so at least three
    // records are needed.
    for (int I = 0; I < 60; ++I)
        Text += QString::fromUcs4(U"\U0001F600");
    FLogger->AddLineToLog(Text, 0);
    const auto All = FReceiver->Settled();
    ASSERT_GE(All.size(), 3u);
    QString Joined;
    for (const auto &D : All) {
        TLogMonRecord R;
        ASSERT_TRUE(LogMonRecordUnpack(D.data(), D.size(), R));
        const QByteArray B = R.TextBytes();
        EXPECT_LE(B.size(), LogMonTextMax);
        // A new decoder for each record carries no bytes over from the one before, so halves of a
        // character in two records cannot join up.
        QStringDecoder Dec(QStringDecoder::Utf8);
        const QString S = Dec(B);
        EXPECT_FALSE(Dec.hasError()) << "record is not valid UTF-8";
        Joined += S;
    }
    EXPECT_EQ(Text, Joined);
}

TEST_F(LogLTest, FormattedAndListLines)
{
    // The braces pass format arguments and choose the formatting overload; the number after them
    // is the message code.
    FLogger->AddLineToLog(QStringLiteral("n=%d"), {5}, 23);
    FLogger->AddLineToLog(QStringLiteral("File %s, %.3d"), {QStringLiteral("a.tif"), 7},
                          LogLineType::Error, 26);
    // A format that does not suit its arguments still logs, and never throws.
    FLogger->AddLineToLog(QStringLiteral("bad %d"), {QStringLiteral("text")}, 0);
    // A list sends one record for each string, all with the same type and code. The call stack
    // line adds a single record here, which makes six in total.
    FLogger->AddStringsToLog({"first", "second"}, LogLineType::Warning, 64900);
    FLogger->AddCallStackToLog(QStringLiteral("stack"), 3, LogLineType::Error, 1011);
    const auto Recs = FReceiver->Records(6);
    ASSERT_EQ(6u, Recs.size());
    EXPECT_EQ((QStringList{"n=5", "File a.tif, 007", "bad %d", "first", "second", "stack"}),
              Texts(Recs));
    EXPECT_EQ(4, Recs[0].LineType);
    EXPECT_EQ(23, Recs[0].MsgCode);
    EXPECT_EQ(1, Recs[1].LineType);
    EXPECT_EQ(26, Recs[1].MsgCode);
    EXPECT_EQ(0, Recs[3].LineType);
    EXPECT_EQ(64900, Recs[4].MsgCode);
    EXPECT_EQ(1011, Recs[5].MsgCode);
}

TEST_F(LogLTest, ControlLinesAndStop)
{
    // Each setter keeps its value and also sends it to the monitor as the text of a record with
    // its own negative type. The code of such a record is 0.
    FLogger->SetAddonFile(QStringLiteral("/data/addon"));
    FLogger->SetFileLog(QStringLiteral("/logs/run.log"));
    FLogger->SetPackageName(QStringLiteral("pkg"));
    EXPECT_EQ("/logs/run.log", FLogger->FileLog());
    EXPECT_EQ("pkg", FLogger->PackageName());
    FLogger->StopLog();
    EXPECT_FALSE(FLogger->Started());
    // Dropped without an error. The four settled records below prove that nothing followed the
    // stop record.
    FLogger->AddLineToLog(QStringLiteral("dropped"), 0);

    const auto Recs = FReceiver->Records(4);
    ASSERT_EQ(4u, FReceiver->Settled().size());
    const int32_t Types[] = {-14, -101, -103, -13};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Types[I], Recs[size_t(I)].LineType);
        EXPECT_EQ(0, Recs[size_t(I)].MsgCode);
    }
    EXPECT_EQ((QStringList{"/data/addon", "/logs/run.log", "pkg", ""}), Texts(Recs));
    // Comparing the text as a string would end at the first zero byte, so the whole field is
    // checked.
    EXPECT_TRUE(std::all_of(Recs[3].Text.begin(), Recs[3].Text.end(), [](uint8_t B) { return B == 0; }));
}

TEST_F(LogLTest, AddMsgToLogCutsOnACharacterBoundary)
{
    const QByteArray E2 = QStringLiteral("é").toUtf8();
    const QByteArray E4 = QString::fromUcs4(U"\U0001F600").toUtf8();
    // AddMsgToLog sends one record for each call and cuts what does not fit, where AddLineToLog
    // would split it. Kept is the largest whole number of characters within 113 bytes: two letters
    // and 27 four-byte characters make 110, and one more would make 114.
    struct TCase {
        QByteArray Body;
        qsizetype Kept;
    } Cases[] = {
        {QByteArray(50, 'a'), 50},
        {QByteArray(113, 'a'), 113},
        {QByteArray(300, 'a'), 113},
        {E2.repeated(100), 112},      // byte 113 would cut a character in two
        {"a" + E2.repeated(100), 113}, // 113 ends on a boundary
        {E4.repeated(30), 112},
        {"a" + E4.repeated(30), 113},
        {"aa" + E4.repeated(30), 110}, // three bytes back to the character's start
    };
    for (const TCase &C : Cases)
        FLogger->AddMsgToLog(C.Body, LogLineType::Confirmation, 0x1234);
    const auto Recs = FReceiver->Records(std::size(Cases));
    ASSERT_EQ(std::size(Cases), Recs.size());
    for (size_t I = 0; I < Recs.size(); ++I) {
        EXPECT_EQ(Cases[I].Body.left(Cases[I].Kept), Recs[I].TextBytes()) << I;
        EXPECT_EQ(0x1234, Recs[I].MsgCode) << "the text ran into the code field";
        EXPECT_EQ(3, Recs[I].LineType);
    }
}

TEST_F(LogLTest, FailedWriteStopsTheLogger)
{
    FReceiver->Close(); // the monitor quits; its socket file stays
    // The failure does not reach the caller as an exception. The logger gives the line up and
    // switches itself off.
    FLogger->AddLineToLog(QStringLiteral("lost"), 0);
    EXPECT_FALSE(FLogger->Started());
    // A new monitor on the same name does not revive this run's logger.
    TTestReceiver Again(FPath);
    FLogger->AddLineToLog(QStringLiteral("also lost"), 0);
    EXPECT_TRUE(Again.Settled().empty());
}

TEST(LogL, NothingIsSentWithoutReceiver)
{
    const QString Name = QStringLiteral("LogMonVo_absent");
    TLogger L(QStringLiteral(R"(\\.\mailslot\)") + Name);
    EXPECT_FALSE(L.Started());
    L.AddLineToLog(QStringLiteral("nobody listens"), 0);
    L.AddMsgToLog("bytes", 4, 0);
    // A stopped logger reports no depth: ProcEnter returns -1, where the first entry on a running
    // one returns 0.
    EXPECT_EQ(-1, L.ProcEnter(QStringLiteral("A"), 0));
    L.StopLog();
    EXPECT_FALSE(L.Started());

    // A monitor that is not running: no socket at all, or a stale file.
    {
        TTestReceiver R(PlatGetSpecialFolder(TSpecialFolder::Runtime) + Name);
        // Closing leaves the socket file behind, so the path exists but nobody listens. Finding
        // the file is therefore not enough for the logger to count as started.
        R.Close();
        TLogger Stale(QStringLiteral(R"(\\.\mailslot\)") + Name);
        EXPECT_FALSE(Stale.Started());
        // Without a monitor program to start, StartLog leaves it stopped.
        Stale.SetMailServerName(QStringLiteral("no-such-monitor"));
        Stale.StartLog();
        EXPECT_FALSE(Stale.Started());
    }
    // An empty name opens nothing.
    TLogger Empty{QString()};
    EXPECT_FALSE(Empty.Started());
}

TEST(LogL, StartLogOpensWhenTheMonitorHasCome)
{
    const QString Name = QStringLiteral("LogMonVo_late");
    TLogger L(QStringLiteral(R"(\\.\mailslot\)") + Name);
    ASSERT_FALSE(L.Started());
    TTestReceiver R(PlatGetSpecialFolder(TSpecialFolder::Runtime) + Name);
    // The receiver came after the logger was built, and the logger does not notice it by itself.
    // StartLog tries the slot again.
    L.StartLog();
    EXPECT_TRUE(L.Started());
    L.AddLineToLog(QStringLiteral("now"), 0);
    EXPECT_EQ(1u, R.WaitFor(1).size());
}

// ---------------------------------------------------------------------------
// Procedure-nesting trace

TEST_F(LogLTest, TraceIndentsByDepth)
{
    // ProcEnter returns the depth of the new entry, counted from 0, and ProcIdent gives the
    // current depth, -1 when nothing is entered. Each line is indented by one blank per level.
    EXPECT_EQ(0, FLogger->ProcEnter("A", 0));
    EXPECT_EQ(1, FLogger->ProcEnter("B", 0));
    FLogger->ProcMessage("a", "x", 0); // names match without regard to case
    // An empty name means the innermost procedure, here B at depth 1. The call before names A, so
    // its line takes A's depth and A's spelling from the entry although B is current.
    FLogger->ProcMessage("", "y %d", {1}, LogLineType::Error, 0);
    FLogger->ProcExit("B", 0);
    EXPECT_EQ(0, FLogger->ProcIdent());
    FLogger->ProcExit("A", 0);
    EXPECT_EQ(-1, FLogger->ProcIdent());
    const auto Recs = FReceiver->Records(6);
    EXPECT_EQ((QStringList{"A ---->", " B ---->", "A : x", " B : y 1", " B <---- ", "A <---- "}),
              Texts(Recs));
    EXPECT_EQ(1, Recs[3].LineType);
}

TEST_F(LogLTest, TraceIndentGoesIntoTheFirstPieceOnly)
{
    FLogger->ProcEnter("A", 0);
    FLogger->ProcEnter("B", 0);
    // The prefix takes 5 characters, a blank for depth 1 included, so the whole line has 255 and
    // is cut into 112, 112 and 31. The two entry lines come first, so the pieces are records 2 to
    // 4.
    FLogger->ProcMessage("B", QString(250, 'x'), 0);
    const auto Recs = FReceiver->Records(5);
    ASSERT_EQ(5u, Recs.size());
    const QString Whole = " B : " + QString(250, 'x');
    EXPECT_EQ(Whole.left(112), QString::fromUtf8(Recs[2].TextBytes()));
    EXPECT_EQ(Whole.mid(112, 112), QString::fromUtf8(Recs[3].TextBytes()));
    EXPECT_EQ(Whole.mid(224), QString::fromUtf8(Recs[4].TextBytes()));
}

TEST_F(LogLTest, ExitWithoutEntryKeepsTheTraceSound)
{
    // An exit without an entry still sends its line, without indent, but does not take the depth
    // below -1. Otherwise the next entry would not start at 0.
    FLogger->ProcExit("X", 0);
    FLogger->ProcExit("Y", 0);
    EXPECT_EQ(-1, FLogger->ProcIdent());
    EXPECT_EQ(0, FLogger->ProcEnter("A", 0));
    EXPECT_EQ(0, FLogger->ProcIdent());
    const auto Recs = FReceiver->Records(3);
    EXPECT_EQ((QStringList{"X <---- ", "Y <---- ", "A ---->"}), Texts(Recs));
}

// ---------------------------------------------------------------------------
// Threads

TEST_F(LogLTest, SplitLinesOfThreadsAreNotInterleaved)
{
    constexpr int Lines = 25;
    // Each line of 250 letters becomes three records of 112, 112 and 26 bytes. The logger has to
    // keep other threads out until all three are sent, since a record does not say which line it
    // belongs to.
    auto Work = [this](char C) {
        for (int I = 0; I < Lines; ++I)
            FLogger->AddLineToLog(QString(250, QLatin1Char(C)), 0);
    };
    std::thread T1(Work, 'a'), T2(Work, 'b');
    T1.join();
    T2.join();
    const auto Recs = FReceiver->Records(2 * Lines * 3);
    ASSERT_EQ(size_t(2 * Lines * 3), Recs.size());
    // The first record of each group of three sets the letter that the other two must repeat.
    // Which thread's line comes first is left open.
    for (size_t I = 0; I < Recs.size(); I += 3) {
        const QByteArray A = Recs[I].TextBytes(), B = Recs[I + 1].TextBytes(),
                         C = Recs[I + 2].TextBytes();
        EXPECT_EQ(112, A.size());
        EXPECT_EQ(QByteArray(112, A[0]), B) << "record " << I + 1;
        EXPECT_EQ(QByteArray(26, A[0]), C) << "record " << I + 2;
    }
}

// ---------------------------------------------------------------------------
// The program's logger

TEST(LogL, GlobalLoggerOpensTheMonitorsMailSlot)
{
    {
        // The receiver takes the fixed name that the program's logger uses, and must be there
        // before LogInit, which opens the slot.
        TTestReceiver R(PlatGetSpecialFolder(TSpecialFolder::Runtime) + "LogMonVo");
        LogInit();
        EXPECT_TRUE(Logger.Started());
        EXPECT_EQ("Pictora_L.exe", Logger.MailServerName());
        EXPECT_EQ("/silent", Logger.MailServerCmdLine());
        EXPECT_EQ(" | ", Logger.MsgSeparator());
        Logger.AddLineToLog(QStringLiteral("hello"), 0);
        // LogDone sends a stop record before it closes, so two records arrive for one logged line.
        LogDone();
        EXPECT_FALSE(Logger.Started());
        const auto Recs = R.Records(2);
        ASSERT_EQ(2u, Recs.size());
        EXPECT_EQ(LogLineType::Stop, Recs[1].LineType);
    }
    // The receiver went with the block above. LogInit must cope with that and leave the logger
    // stopped.
    LogInit(); // no monitor now
    EXPECT_FALSE(Logger.Started());
    LogDone();
}

// ---------------------------------------------------------------------------
// The catalogue

TEST(LogMonCatalogue, CategoriesAndEntries)
{
    // The number of lists and the total of 91 entries are pinned, so adding or removing a message
    // means changing these figures too.
    ASSERT_EQ(13u, std::size(LogMonMsgLists));
    int Entries = 0;
    for (const TLogMonMsgList &L : LogMonMsgLists) {
        Entries += L.Count;
        for (int I = 0; I < L.Count; ++I)
            EXPECT_TRUE(L.MsgList[I].MsgShow);
    }
    EXPECT_EQ(91, Entries);
    EXPECT_STREQ("Messages Types", LogMonMsgLists[0].Caption);
    // The place in this list matches the line type: Confirmation stands at 3 and is sent as type
    // 3.
    EXPECT_STREQ("Confirmation", LogMonMsgLists[0].MsgList[3].MsgStr);
    EXPECT_EQ(LogMonRGB(255, 0, 255), LogMonMsgLists[0].MsgList[0].FontColor);
    EXPECT_EQ(0x00FF00FFu, LogMonMsgLists[0].MsgList[0].FontColor);

    struct TCase {
        uint16_t Code;
        const char *Str;
        uint32_t Colour;
        uint8_t Styles;
    } Cases[] = {
        {1, "WndShow  : ", LogMonRGB(0, 128, 0), 0},
        {3, "WndActive: ", LogMonRGB(0, 128, 0), LogMonBold},
        {11, "RadioBtn : (\u2022) ", LogMonRGB(0, 128, 0), 0},
        {23, "OpenDlg  : ", LogMonRGB(0, 128, 0), 0},
        {26, "SaveDlg  : ", LogMonRGB(0, 128, 0), 0},
        {33, "tbtnMsUp : ", LogMonRGB(0, 128, 0), 0},
        {108, "SetParams: ", 0, 0},
        {203, "TEM ERROR: ", LogMonRGB(128, 0, 128), 0},
        {704, "Mem: ", LogMonRGB(128, 0, 255), 0},
        {1011, "Abnormal terminate ", LogMonRGB(255, 0, 0), LogMonBold},
        {64902, "Details : ", 0, 0},
        {65000, "Memory ", LogMonRGB(128, 128, 0), 0},
        {65500, "***", 0, 0},
    };
    for (const TCase &C : Cases) {
        // The lookup returns a pointer into the catalogue, or null for an unknown code, so it is
        // checked before use.
        const TLogMonMsg *M = LogMonFindMsg(C.Code);
        ASSERT_NE(nullptr, M) << C.Code;
        EXPECT_STREQ(C.Str, M->MsgStr) << C.Code;
        EXPECT_EQ(C.Colour, M->FontColor) << C.Code;
        EXPECT_EQ(C.Styles, M->FontStyles) << C.Code;
    }
    // 34, 1012 and 65501 come directly after the known codes 33, 1011 and 65500, so a search that
    // runs one past the end of a range is caught. The casts give the list a single element type.
    for (uint16_t Free : {uint16_t(0), uint16_t(34), uint16_t(99), uint16_t(1012), uint16_t(65501)})
        EXPECT_EQ(nullptr, LogMonFindMsg(Free)) << Free;
}
