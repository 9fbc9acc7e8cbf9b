// The image file search: masks, subfolders, links, time and header criteria
// on own TIFF files; the result list read by Python; the finder's values;
// the search on a worker that the main thread can stop.
#include "gallery/FileFinder_U.h"

#include "EventRecorder.h"
#include "PythonRun.h"
#include "TestBuffers.h"
#include "TestFiles.h"

#include "files/ImgFile_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/CodePage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <sys/stat.h>
#include <functional>
#include <mutex>

namespace {

using testutil::TEventRecorder;
using testutil::TTestBuffers;

// Parts left out are zero, so a bare date means midnight at its start.
TDateTime At(int Y, int M, int D, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return PlatDateTimeFromQt(QDateTime(QDate(Y, M, D), QTime(h, n, s, ms)));
}

// Every test searches a fresh folder that holds sub/deep. Root ends in a slash because names are
// appended to it directly, and Events stands before Buffers because Buffers is built with a
// reference to it.
class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test body be skipped, so no test writes to a path made
        // from an invalid folder.
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path() + "/";
        QDir(Root).mkpath("sub/deep");
        Events.Attach();
    }
    // An own TIFF of W x H and Type at Root + Name, its header set by Set.
    void Tiff(const QString &Name, int32_t Type, int32_t W, int32_t H,
              const std::function<void(TDataHdrImg &)> &Set = {})
    {
        PImgBuffer B = Buffers.New("FINDT", 1, W, H, Type);
        TDataHdrImg &D = B->ImgArr[0].DataHdrImg;
        // The header is changed in the buffer before saving, so the criteria later meet these
        // values as read back from the file.
        if (Set)
            Set(D);
        tSaveImgInfo Info;
        Info.FileNameImg = Root + Name;
        ASSERT_TRUE(ImgFileSaveTiff(B, 0, Type, Info)) << Name.toStdString();
    }
    // Enough for searches by name; a header criterion removes such a file, as its header cannot be
    // read.
    void Plain(const QString &Name) { testutil::WriteFileBytes(Root + Name, "not an image"); }
    // Gives names relative to Root, without callbacks. Ok receives the result of FileSearch, which
    // is false for a stopped search.
    QStringList Search(const TFindImgPrms &P, bool Sub = true, bool *Ok = nullptr)
    {
        QStringList R;
        const bool B = FileSearch(Root, P, R, Sub, {});
        if (Ok)
            *Ok = B;
        return R;
    }
    // The criteria switches keep their defaults, so the search goes by name until a test turns one
    // on.
    static TFindImgPrms Masks(const QString &M)
    {
        TFindImgPrms P;
        P.stMasks = M;
        return P;
    }

    QTemporaryDir Tmp;
    QString Root;
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
};

TEST_F(FileSearchTest, MasksInOrderSubfoldersFirstLinksNotEntered)
{
    Plain("b.tif");
    Plain("a.jpg");
    Plain("sub/c.tif");
    Plain("sub/deep/d.TIF");
    Plain("sub/e.jpg");
    Plain("x.txt");
    // Following this link would lead back to Root and list the same files again and again.
    ASSERT_TRUE(QFile::link(Root, Root + "sub/up"));          // a loop back to the top
    ASSERT_TRUE(QFile::link(Root + "gone.tif", Root + "sub/broken.tif")); // points nowhere
    // The masks are worked off one after the other, and within a mask the deepest folder comes
    // first. So all tif files, from sub/deep up to Root, stand before the first jpg. d.TIF shows
    // that case is ignored, and broken.tif that a link is listed without its target being there.
    const QStringList Want{"sub/deep/d.TIF", "sub/broken.tif", "sub/c.tif", "b.tif", "sub/e.jpg", "a.jpg"};
    bool Ok = false;
    EXPECT_EQ(Search(Masks("*.tif;*.jpg;"), true, &Ok), Want);
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Search(Masks("*.tif;"), false), QStringList{"b.tif"});
    // A file matching two masks is listed once per mask.
    EXPECT_EQ(Search(Masks("b.*;*.tif;"), false), (QStringList{"b.tif", "b.tif"}));
}

TEST_F(FileSearchTest, MaskListSplitting)
{
    // The mask for all files is dropped from the list, so alone it finds nothing rather than
    // everything. Empty parts are dropped as well, while spaces inside a mask stay.
    EXPECT_EQ(FileSearchMasks("*.*;"), QStringList());
    EXPECT_EQ(FileSearchMasks(";*a b*.tif;;*.*;*.jpg"), (QStringList{"*a b*.tif", "*.jpg"}));
    Plain("x a b y.tif");
    EXPECT_EQ(Search(Masks("*a b*.tif;")), QStringList{"x a b y.tif"});
    EXPECT_TRUE(Search(Masks("*.*;")).isEmpty());
}

TEST_F(FileSearchTest, StopFromTheCallbackKeepsWhatWasFoundUnfiltered)
{
    for (const char *N : {"a.tif", "b.tif", "c.tif"})
        Plain(N);
    TFindImgPrms P = Masks("*.tif;");
    P.bSearchSize = true; // would remove every file
    // The old entry must vanish: the search replaces the list and does not append to it.
    QStringList R{"old"};
    std::vector<std::pair<int32_t, QString>> Calls;
    const bool Ok = FileSearch(Root, P, R, false, [&](int32_t N, const QString &Folder) {
        Calls.push_back({N, Folder});
        // True on the first call and false on the second, which stops the search at b.tif.
        return Calls.size() < 2;
    });
    EXPECT_FALSE(Ok);
    // The file reported in the stopping call is still kept. Neither file has a readable size, so
    // their presence shows that the header pass was not run after the stop.
    EXPECT_EQ(R, (QStringList{"a.tif", "b.tif"}));
    ASSERT_EQ(Calls.size(), 2u);
    // The callback gets the number of files found before the current one, so it starts at 0.
    EXPECT_EQ(Calls[0], std::make_pair(0, Root));
    EXPECT_EQ(Calls[1].first, 1);
}

TEST_F(FileSearchTest, TimeRangeIsInclusiveAndUnreadableTimesStay)
{
    const auto Touch = [&](const QString &Name, TDateTime T) {
        Plain(Name);
        QFile F(Root + Name);
        // setFileTime needs an open file, hence the reopening after Plain has written it.
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(PlatDateTimeToQt(T), QFileDevice::FileModificationTime));
    };
    // The broken link sorts first: its time cannot be read.
    ASSERT_TRUE(QFile::link(Root + "none", Root + "0broken.tif"));
    Touch("1first.tif", At(2023, 1, 1, 0, 0, 0));
    // Half a second past 23:59:59 is still inside, because the upper bound below reaches to 999
    // ms. An upper bound in whole seconds would lose this file.
    Touch("2last.tif", At(2023, 12, 31, 23, 59, 59, 500));
    Touch("3before.tif", At(2022, 12, 31, 23, 59, 59));
    Touch("4after.tif", At(2024, 1, 1, 0, 0, 0));
    TFindImgPrms P = Masks("*.tif;");
    P.bSearchDateTime = true;
    P.FromDateTime = At(2023, 1, 1);
    P.ToDateTime = At(2023, 12, 31, 23, 59, 59, 999);
    // 1first.tif lies exactly on the lower bound and is kept, so the bounds themselves belong to
    // the range.
    EXPECT_EQ(Search(P), (QStringList{"0broken.tif", "1first.tif", "2last.tif"}));
}

TEST_F(FileSearchTest, HeaderCriteria)
{
    Tiff("g8.tif", itByte, 7, 5, [](TDataHdrImg &D) {
        // The header holds volts while the criterion is in kilovolts: 200000 here matches a range
        // of 200 to 200.
        D.EMSHightVoltage = 200000;
        D.EMSMagnification = 25000;
        D.EMSEnergy = 300;
        D.EMSSpcMagn = 120;
        D.MicroscopeType = "JEM Model";
        D.Specimen = "grid 4";
        // The header keeps text as code page bytes, so the Unicode search text has to be matched
        // through the same code page.
        D.AuthorCreator = PlatStringToAnsi(QString::fromUtf8("Zoë"));
    });
    Tiff("g16.tif", itWord, 9, 5, [](TDataHdrImg &D) {
        D.EMSHightVoltage = 120000;
        D.MicroscopeType = "jem model";
    });
    Tiff("rgb.tif", itRGB24, 7, 6);
    Plain("bad.tif");
    // A TIFF signature and nothing readable after it: no image of any size.
    testutil::WriteFileBytes(Root + "sig.tif", QByteArray("II*\0", 4) + QByteArray(60, '\xff'));
    const TFindImgPrms Base = Masks("*.tif;");
    // Each case names its criterion, how to set it and the files that must remain. With no
    // criterion on, unreadable files stay; with any header criterion on, they go. An upper voltage
    // of 3,000,000 kV is 3,000,000,000 V, more than a signed 32-bit number holds, and must still
    // compare as larger than 200000.
    struct TCase {
        const char *What;
        std::function<void(TFindImgPrms &)> Set;
        QStringList Want;
    } Cases[] = {
        {"none on: unreadable kept", [](TFindImgPrms &) {}, {"bad.tif", "g16.tif", "g8.tif", "rgb.tif", "sig.tif"}},
        {"HV 1-500 kV", [](TFindImgPrms &P) { P.bSearchHV = true, P.HVMin = 1, P.HVMax = 500; },
         {"g16.tif", "g8.tif"}},
        {"HV 201-500 kV", [](TFindImgPrms &P) { P.bSearchHV = true, P.HVMin = 201, P.HVMax = 500; }, {}},
        {"HV 200-200 kV", [](TFindImgPrms &P) { P.bSearchHV = true, P.HVMin = 200, P.HVMax = 200; }, {"g8.tif"}},
        {"HV bounds beyond 32-bit volts",
         [](TFindImgPrms &P) { P.bSearchHV = true, P.HVMin = 150, P.HVMax = 3000000; }, {"g8.tif"}},
        {"8-bit mono", [](TFindImgPrms &P) { P.bSearchDataType = true, P.IndexPalette = 0, P.Flags = fhiData8; },
         {"g8.tif"}},
        {"palette -1 matches none",
         [](TFindImgPrms &P) { P.bSearchDataType = true, P.IndexPalette = -1, P.Flags = 0xFFFF; }, {}},
        {"size all 0", [](TFindImgPrms &P) { P.bSearchSize = true; }, {}},
        {"size 7x5..7x6",
         [](TFindImgPrms &P) { P.bSearchSize = true, P.nWidthMin = P.nWidthMax = 7, P.nHeightMin = 5, P.nHeightMax = 6; },
         {"g8.tif", "rgb.tif"}},
        {"microscope ?", [](TFindImgPrms &P) { P.bSearchEM = true, P.MicroscopeName = "?"; }, {"g16.tif", "g8.tif"}},
        {"microscope case counts", [](TFindImgPrms &P) { P.bSearchEM = true, P.MicroscopeName = "JEM"; }, {"g8.tif"}},
        {"empty pattern fails", [](TFindImgPrms &P) { P.bSearchSpecimen = true; }, {}},
        {"author through the code page",
         [](TFindImgPrms &P) { P.bSearchAuthor = true, P.AuthorCreator = QString::fromUtf8("oë"); }, {"g8.tif"}},
        {"energy and magnification",
         [](TFindImgPrms &P) {
             // Criteria that are on must all hold; g8.tif meets both, with each value equal to its
             // lower and upper bound.
             P.bSearchEL = true, P.ELMin = 300, P.ELMax = 300, P.bSearchMagn = true, P.MagnMin = 25000,
             P.MagnMax = 25000;
         },
         {"g8.tif"}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        // Starts from a fresh copy, so the switches of one case do not reach the next.
        TFindImgPrms P = Base;
        C.Set(P);
        QStringList Got = Search(P);
        // Order is not the subject here. Want has to be written in sorted order, which puts
        // g16.tif before g8.tif.
        Got.sort();
        EXPECT_EQ(Got, C.Want);
    }
}

TEST_F(FileSearchTest, PipesAreNotOpenedByTheHeaderPass)
{
    Tiff("a.tif", itByte, 4, 4);
    // Opening a pipe for its headers would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root + "pipe.tif").constData(), 0600), 0);
    TFindImgPrms P = Masks("*.tif;");
    // No header criterion is on, so the name alone decides and the pipe is listed.
    EXPECT_EQ(Search(P), (QStringList{"a.tif", "pipe.tif"}));
    P.bSearchSize = true;
    P.nWidthMax = P.nHeightMax = 10;
    // The 4 x 4 image fits 0 to 10; the pipe is dropped without being opened.
    EXPECT_EQ(Search(P), QStringList{"a.tif"});
}

TEST_F(FileSearchTest, CancelledHeaderPassGivesNothing)
{
    Tiff("a.tif", itByte, 4, 4);
    Tiff("b.tif", itByte, 4, 4);
    TFindImgPrms P = Masks("*.tif;");
    P.bSearchSize = true;
    P.nWidthMax = P.nHeightMax = 10;
    QStringList R{"old"};
    std::vector<int32_t> Seen;
    // The second callback reports the header pass, with positions from 1 to Count, and returns
    // false at file 2. The result is nevertheless true with an empty list, unlike a stop during
    // the name search, which returns false and keeps its files. A caller cannot tell this cancel
    // from a search without matches by the result alone.
    EXPECT_TRUE(FileSearch(Root, P, R, false, {}, [&](int32_t Pos, int32_t Count) {
        EXPECT_EQ(Count, 2);
        Seen.push_back(Pos);
        return Pos < 2;
    }));
    EXPECT_TRUE(R.isEmpty());
    EXPECT_EQ(Seen, (std::vector<int32_t>{1, 2}));
}

TEST_F(FileSearchTest, ResultListReadByPython)
{
    TFindImgPrms P = Masks("*.tif;*.jpg;");
    P.FromDateTime = At(2024, 3, 1, 8, 5, 7);
    P.ToDateTime = At(2024, 3, 2);
    // Not in alphabetical order, so the check below also shows that the list keeps the order
    // given. The second name needs correct encoding to come through.
    const QStringList Files{Root + "b.tif", Root + QString::fromUtf8("Größe µm.tif"), Root + "a.jpg"};
    const QString List = Root + "ImageList.glr";
    ASSERT_TRUE(FileSearchWriteList(List, P, Files));
    const QByteArray Text = testutil::ReadFileBytes(List);
    EXPECT_TRUE(Text.startsWith("<?xml version=\"1.0\"?>")) << Text.toStdString();
    // An independent parser reads the file, so a mistake shared by the program's own writer and
    // reader would show.
    const QByteArray Out = testutil::PythonRun(R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
print(r.tag, [c.tag for c in r])
p = r.find('ImageParameters')
print(p.find('FileMasks').text)
d = p.find('DateTimeRange')
print(d.get('From') + '|' + d.get('To'))
l = r.find('FileList')
print(l.get('Number'))
for f in l.findall('File'):
    sys.stdout.buffer.write((f.text + '\n').encode('utf-8'))
)",
                                               {List});
    const QStringList L = QString::fromUtf8(Out).split('\n');
    // Four lines of values and three file names; the indexes below reach up to 6.
    ASSERT_GE(L.size(), 7);
    EXPECT_EQ(L[0], "ImageGallery ['ImageParameters', 'FileList']");
    EXPECT_EQ(L[1], "*.tif;*.jpg;");
    // Midnight has no time part.
    EXPECT_EQ(L[2], FileSearchDateTimeText(P.FromDateTime) + "|" +
                        PlatFormatDateTime(FormatSettings.ShortDateFormat, P.ToDateTime));
    EXPECT_TRUE(L[2].contains(' '));
    EXPECT_EQ(L[3], "3");
    EXPECT_EQ(L.mid(4, 3), Files);

    ASSERT_TRUE(FileSearchWriteList(List, P, {}));
    // A search without results still writes the list element, with a count of 0.
    EXPECT_TRUE(testutil::ReadFileBytes(List).contains("<FileList Number=\"0\"/>"));
}

TEST(FinderValues, MasksDataTypesVoltagesAndTypes)
{
    // With nothing typed, the two stars that would enclose the text stay in front of the type's
    // extension.
    EXPECT_EQ(FinderMasks("", {"*.tif", "*.jpg"}), "**.tif;**.jpg;");
    EXPECT_EQ(FinderMasks("grid", {"*.tif"}), "*grid*.tif;");
    // Typed text that has wildcards of its own is not enclosed in stars, and its closing star
    // merges with those of the type.
    EXPECT_EQ(FinderMasks("g?d*", {"**.tif"}), "g?d*.tif;");
    EXPECT_TRUE(SvcMatchesFileMask("a grid b.tif", "*grid*.tif"));

    const struct {
        int32_t Pos, Palette, Flags;
    } Types[] = {{0, 0, 16}, {1, 0, 0x4000}, {2, 0, 32}, {3, 0, 0x1000}, {4, 8, 16}, {5, 8, 0x4000}, {6, -1, 77},
                 {-1, -1, 77}};
    for (const auto &T : Types) {
        // Start values that no listed position produces as a pair, so an untouched output shows.
        // Positions 6 and -1 set the palette to -1, which matches no file, and leave Flags at 77.
        int32_t Pal = 3, Flags = 77;
        FinderDataTypeChoice(T.Pos, Pal, Flags);
        EXPECT_EQ(Pal, T.Palette) << T.Pos;
        EXPECT_EQ(Flags, T.Flags) << T.Pos;
    }

    int32_t V = -1;
    EXPECT_TRUE(FinderHighVoltageBound(200.5, V));
    EXPECT_EQ(V, 200);
    EXPECT_TRUE(FinderHighVoltageBound(201.5, V));
    EXPECT_EQ(V, 202);
    // The largest bound in kV whose volts fit a signed 32-bit number: 2,147,483,000 does, while
    // 2,147,484,000 exceeds 2,147,483,647. A refused bound leaves V as it was, which the last
    // check confirms.
    EXPECT_TRUE(FinderHighVoltageBound(2147483, V));
    EXPECT_FALSE(FinderHighVoltageBound(2147484, V));
    EXPECT_FALSE(FinderHighVoltageBound(-1e12, V));
    EXPECT_EQ(V, 2147483);

    EXPECT_EQ(FinderNewFileType("png"), "*.png");
    // Text that holds a star is taken as a complete mask and kept as typed; a bare extension gets
    // "*." in front, and empty text stays empty.
    EXPECT_EQ(FinderNewFileType("*.PNG"), "*.PNG");
    EXPECT_EQ(FinderNewFileType("x*.y"), "x*.y");
    EXPECT_EQ(FinderNewFileType(""), "");

    TFindImgPrms P;
    FindImgPrmsDefaults(P);
    EXPECT_EQ(std::tie(P.MagnMin, P.MagnMax, P.HVMin, P.HVMax, P.IndexPalette, P.Flags),
              std::make_tuple(100, 250, 1, 500, 0, 16));
    EXPECT_EQ(std::tie(P.ELMin, P.ELMax, P.SMagnMin, P.SMagnMax), std::make_tuple(200.0, 500.0, 100.0, 250.0));
    // The default ranges are filled in but switched off, so a search with them needs no header.
    EXPECT_FALSE(FileSearchAnyHeaderCriterion(P));
}

TEST(FinderValues, DatePresets)
{
    // A 31st is chosen so that going back by months meets months without such a day.
    const TDateTime Now = At(2023, 5, 31, 14, 20);
    // The part of a day up to its last millisecond, taken as the difference of two times on one
    // day; it is added to a date below.
    const double LastMs = At(2023, 1, 1, 23, 59, 59, 999) - At(2023, 1, 1);
    const auto Is = [](const TFinderRange &R, TDateTime F, TDateTime T) {
        // Date and time come as separate parts and are added. The values count in days, so 1e-9 is
        // under a tenth of a millisecond and a bound wrong by 1 ms fails.
        EXPECT_NEAR(R.FromDate + R.FromTime, F, 1e-9);
        EXPECT_NEAR(R.ToDate + R.ToTime, T, 1e-9);
    };
    Is(FinderPresetRange(fpToday, Now, 0), At(2023, 5, 31), Now);
    Is(FinderPresetRange(fpYesterday, Now, 0), At(2023, 5, 30), At(2023, 5, 30) + LastMs);
    Is(FinderPresetRange(fpMonths, Now, 3), At(2023, 2, 28, 14, 20), Now);
    // 31 April does not exist, so the day becomes the 30th.
    Is(FinderPresetRange(fpMonths, Now, 1), At(2023, 4, 30, 14, 20), Now);
    Is(FinderPresetRange(fpCurrentYear, Now, 0), At(2023, 1, 1), Now);
    Is(FinderPresetRange(fpPastYear, At(2024, 7, 1, 9), 0), At(2023, 1, 1), At(2023, 12, 31) + LastMs);
}

// The worker: the main thread's timers run while it reads headers, and a
// stop ends it at the next file.
TEST_F(FileSearchTest, WorkerStaysStoppableWhileTheMainThreadRuns)
{
    for (const char *N : {"a.tif", "b.tif", "c.tif"})
        Tiff(N, itByte, 4, 4);
    std::mutex M;
    std::condition_variable Cv;
    bool Release = false;
    std::atomic<int> Reads = 0;
    // Stands in for the header read on the worker thread and holds it there until Release is set.
    // The count goes up before the wait, which lets the main thread see that the worker has
    // arrived.
    FileSearchHeaderHook = [&](const QString &, TFileHdrImg &, TDataHdrImg &) {
        std::unique_lock L(M);
        ++Reads;
        Cv.wait(L, [&] { return Release; });
        return true;
    };
    TFindImgPrms P = Masks("*.tif;");
    P.bSearchSize = true;
    P.nWidthMax = P.nHeightMax = 10;
    QObject Ctx;
    std::vector<int32_t> Counts;
    std::optional<TFileSearchOutcome> Out;
    {
        // The run ends with this block, before the hook is cleared and before M and Cv, which the
        // hook uses, go out of scope.
        TFileSearchRun Run;
        ASSERT_TRUE(Run.Start(&Ctx, Root, P, false, 0, [&](int32_t N, const QString &) { Counts.push_back(N); },
                              {}, [&](const TFileSearchOutcome &O) { Out = O; }));
        // One run at a time: a second start is refused while the first is active.
        EXPECT_FALSE(Run.Start(&Ctx, Root, P, false, 0, {}, {}, {}));
        int Ticks = 0;
        QTimer T;
        QObject::connect(&T, &QTimer::timeout, [&] { ++Ticks; });
        // The ticks prove that the main thread's loop is running, and they also wake
        // WaitForMoreEvents so that Reads is looked at again.
        T.start(1);
        // The worker waits in the first header read meanwhile.
        while (Ticks < 3 || Reads.load() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_TRUE(Run.Running());
        // The stop has to be requested before the worker is released. In the other order the
        // worker could go on to the second header, and Reads would not be certain to be 1.
        Run.RequestStop();
        {
            // Release changes under the mutex the worker waits with, so the change cannot slip in
            // between its check and its sleep and the wake-up be lost.
            std::lock_guard L(M);
            Release = true;
        }
        Cv.notify_all();
        // The outcome is delivered through the main thread's event loop, so Out is set while
        // events are processed.
        while (!Out)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_FALSE(Run.Running());
    }
    FileSearchHeaderHook = nullptr;
    EXPECT_EQ(Reads, 1);
    EXPECT_TRUE(Out->Stopped);
    // All three names were found before the first header was read. The run reports counts from 1,
    // whereas the callback of FileSearch starts at 0.
    EXPECT_EQ(Counts, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(FileSearchTest, WorkerGivesFullPathsAndPreviews)
{
    Tiff("a.tif", itByte, 16, 8);
    Plain("b.tif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root + "c.tif").constData(), 0600), 0);
    QObject Ctx;
    std::optional<TFileSearchOutcome> Out;
    TFileSearchRun Run;
    // No criterion is on, so all three files stay, and previews of 32 pixels are asked for.
    ASSERT_TRUE(Run.Start(&Ctx, Root, Masks("*.tif;"), false, 32, {}, {},
                          [&](const TFileSearchOutcome &O) { Out = O; }));
    while (!Out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(Out->Stopped);
    // The run gives full paths, whereas FileSearch gives names relative to the folder.
    EXPECT_EQ(Out->Files, (QStringList{Root + "a.tif", Root + "b.tif", Root + "c.tif"}));
    ASSERT_EQ(Out->Previews.size(), 3u);
    // The 16 x 8 image yields a square preview of the size asked for. Files that give no picture
    // keep a null entry, so Previews and Files share their indexes.
    EXPECT_EQ(Out->Previews[0].size(), QSize(32, 32));
    EXPECT_TRUE(Out->Previews[1].isNull());
    EXPECT_TRUE(Out->Previews[2].isNull());
    QImage P;
    // The pipe is refused here as well; waiting for a writer would hang the test.
    EXPECT_FALSE(FileSearchPreview(Root + "c.tif", 32, P));
}

} // namespace
