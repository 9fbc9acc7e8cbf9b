// Swap files, the swap pool and "SwapPool.xml".
#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "core/Memory_L.h"
#include "TestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// The whole part counts days and the fraction is the time of day, so adding 1 moves the clock by a
// day and 0.5 stands for noon. The tests express their clock settings as offsets from this value.
constexpr TDateTime kArraySwapT0 = 45366.5; // 2024-03-15 12:00:00.000
// One minute as a fraction of a day, since a day has 24 * 60 = 1440 minutes.
constexpr double kMinute = 1.0 / 1440;

// Fixture that gives each test a freshly initialised array library, a clock standing still at
// kArraySwapT0 and a temporary swap folder of its own. The library state is global, so a test may
// leave arrays and pool entries behind; SetUp and TearDown discard them.
class SwapTest : public ::testing::Test {
protected:
    QString Folder; // ends with "/"

    void SetUp() override
    {
        // Shutting down before initialising drops whatever an earlier test in the same process
        // left in the array table and the pool.
        ArrDone();
        ArrInit();
        PlatSetFixedNow(kArraySwapT0);
        UseFolder("swap");
    }
    // Memory limit, fixed clock and decimal separator are process-wide settings, so they are put
    // back here even if the test stopped at a failed ASSERT.
    void TearDown() override
    {
        ArrDone();
        ArrInit();
        MemResetLimit();
        PlatSetFixedNow(0);
        FormatSettings.DecimalSeparator = '.';
    }
    void UseFolder(const char *Hint)
    {
        ASSERT_TRUE(ArrSetSwapFolder(testutil::MakeTempFolder(Hint)));
        // The path is read back from the library, so that the helpers look in the folder it really
        // uses, in the form it stores.
        Folder = ArrSwapFolder;
    }
    // Sorted by name, so a result can be compared directly with a literal list. Hidden files are
    // included and subfolders are not.
    QStringList Files(const QString &Pattern) const
    {
        return QDir(Folder).entryList({Pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Sets just the length. The file carries no valid header, which is enough for tests that look
    // at names and sizes.
    void MakeFile(const QString &Name, int64_t Size) const
    {
        QFile F(Folder + Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        ASSERT_TRUE(F.resize(Size));
    }
    // A free pool entry with a file of Size bytes.
    int32_t AddPoolFile(const QString &Name, int64_t Size, std::vector<tSwapHistoryItem> Hist = {})
    {
        // A negative size registers an entry whose file is not on disk, while 0 creates an empty
        // file.
        if (Size >= 0)
            MakeFile(Name, Size);
        ArrSwapPool.push_back(tSwapFileInfo{Name, false, std::move(Hist)});
        // The result is a position in ArrSwapPool, so it holds only until entries before it are
        // removed or the pool is cleared.
        return int32_t(ArrSwapPool.size()) - 1;
    }
    // A missing file also reports 0, so use QFile::exists where that difference matters.
    int64_t SizeOf(const QString &Name) const { return QFileInfo(Folder + Name).size(); }
    QByteArray Bytes(const QString &Name) const
    {
        QFile F(Folder + Name);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    void WritePool(const QString &Xml) const
    {
        QFile F(Folder + "SwapPool.xml");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Xml.toUtf8());
    }
    // Uses EXPECT because ASSERT cannot return from a function that yields a value. If reading
    // fails, the document is empty and the attribute lookups in the caller give empty strings.
    QDomDocument PoolDoc() const
    {
        QFile F(Folder + "SwapPool.xml");
        QDomDocument D;
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_TRUE(D.setContent(&F));
        return D;
    }
    // nFileID is the position of the array's file in ArrSwapPool, with -1 for an array that has
    // none.
    static QString NameOf(int32_t h)
    {
        const int32_t Id = ArrTable[h].nFileID;
        return Id >= 0 ? ArrSwapPool[size_t(Id)].stName : QString();
    }
    static int32_t Make(int32_t X, int32_t Y, int32_t Z, int32_t Type)
    {
        int32_t h = -1;
        EXPECT_TRUE(ArrCreate(h, X, Y, Z, Type, 0));
        return h;
    }
    // Writes a pattern of Seed into every item of a Word array.
    static void WritePattern(int32_t h, uint16_t Seed)
    {
        ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
        auto *P = static_cast<uint16_t *>(ArrGetData(h));
        // The size is in bytes and a Word takes two. Planes follow each other in the block, so
        // this one loop covers the full depth.
        const int64_t N = ArrGetDataSize(h) / 2;
        for (int64_t i = 0; i < N; ++i)
            P[i] = uint16_t(Seed * 1000 + i);
        ASSERT_TRUE(ArrCloseSession(h, ArrSessionWrite));
    }
    // The counterpart of WritePattern. Opening the session brings swapped-out data back, so a true
    // result proves the whole way through the disk and not just the memory block.
    static bool HasPattern(int32_t h, uint16_t Seed)
    {
        if (!ArrOpenSession(h, ArrSessionRead))
            return false;
        bool Ok = true;
        const int32_t W = ArrGetWidth(h), Lines = ArrGetHeight(h) * ArrGetDepth(h);
        ArrSetRangeChecking(h, false);
        for (int32_t y = 0; y < Lines && Ok; ++y) {
            const auto *L = static_cast<const uint16_t *>(ArrGetLine(h, y));
            // Both loops stop at the first mismatch, and a null line counts as one. Item x of line
            // y was written at index y * W + x.
            for (int32_t x = 0; x < W && Ok; ++x)
                Ok = L && L[x] == uint16_t(Seed * 1000 + y * W + x);
        }
        ArrSetRangeChecking(h, true);
        ArrCloseSession(h, ArrSessionRead);
        return Ok;
    }
    // Asks for the largest 64-bit amount, which can never be reached, so the swap-out goes through
    // each array it may take. The result is ignored for that reason.
    static void SwapOutAll() { ArrSwapOutOldest(~uint64_t(0)); }
};

// Returns the message of an EPictoraError, or an empty string if nothing was thrown. Other
// exceptions pass through and fail the test.
template <class F> std::string ArraySwapErrorText(F &&Fn)
{
    try {
        Fn();
    } catch (const EPictoraError &E) {
        return E.what();
    }
    return std::string();
}

mode_t ModeOf(const QString &Path)
{
    // Zeroed first, so a failed stat gives mode 0, which matches none of the expected modes.
    struct stat S {};
    ::stat(QFile::encodeName(Path).constData(), &S);
    return S.st_mode & 0777;
}

// ---- the round trip under a small memory limit -------------------------------------

TEST_F(SwapTest, SmallMemoryLimitSwapsArraysOutAndBringsThemBackIdentical)
{
    constexpr int N = 12;
    // 64 x 48 items of two bytes are 6144 bytes.
    constexpr int64_t Block = 64 * 48 * 2;
    std::vector<std::tuple<int32_t, uintptr_t, intptr_t>> Hooked;
    ArrSwapInfoHook = [&](int32_t h, uintptr_t w, intptr_t l) { Hooked.emplace_back(h, w, l); };
    // Leaves room for four blocks and 100 bytes more on top of what is in use now, so the fifth
    // array already forces a swap-out.
    MemSetLimit(MemInUse + 4 * Block + 100);

    std::vector<int32_t> H;
    for (int i = 0; i < N; ++i) {
        // A new minute per array gives each its own time of use, and with it a clear order of age
        // for the swap-out.
        PlatSetFixedNow(kArraySwapT0 + i * kMinute);
        H.push_back(Make(64, 48, 1, itWord));
        // Both tags come back as arguments of the hook. They are built from i so that the check
        // below can find the array a call belongs to.
        ArrSetTags(H.back(), 1000 + i, i);
        WritePattern(H.back(), uint16_t(i));
    }
    const QStringList Swapped = Files("SWAP_*.RAWVO");
    // At most four of the twelve blocks fit under the limit, so at least eight must have gone to
    // disk.
    EXPECT_GE(Swapped.size(), N - 4);
    for (const QString &Name : Swapped)
        EXPECT_TRUE(QRegularExpression("^SWAP_\\d{15}\\.RAWVO$").match(Name).hasMatch()) << Name.toStdString();
    EXPECT_TRUE(QFile::exists(Folder + "SwapPool.xml"));
    // One hook call per file: at this point no array has been written out twice.
    EXPECT_EQ(Hooked.size(), size_t(Swapped.size()));
    for (const auto &[h, w, l] : Hooked) {
        EXPECT_EQ(w, uintptr_t(1000 + l));
        EXPECT_EQ(h, H[size_t(l)]);
    }
    EXPECT_LE(MemInUse, MemLimit);

    // Reading an old array back pushes others out, so this pass runs through repeated swapping.
    // The second pass goes backwards and so meets the arrays in another state of residence.
    for (int i = 0; i < N; ++i)
        EXPECT_TRUE(HasPattern(H[size_t(i)], uint16_t(i))) << i;
    for (int i = N - 1; i >= 0; --i)
        EXPECT_TRUE(HasPattern(H[size_t(i)], uint16_t(i))) << i;
    EXPECT_LE(MemInUse, MemLimit);

    // The next run: eight days later every file of this one is stale.
    ASSERT_TRUE(ArrSwapPoolSave());
    const int32_t Known = int32_t(ArrSwapPool.size());
    EXPECT_EQ(Known, Files("SWAP_*.RAWVO").size());
    // Ending and initialising the library stands in for a program restart. The folder is set again
    // so that the pool file and swap files of the first run are found.
    ArrDone();
    ArrInit();
    MemResetLimit();
    ASSERT_TRUE(ArrSetSwapFolder(Folder));
    QFile Pool(Folder + "SwapPool.xml");
    ASSERT_TRUE(Pool.open(QIODevice::ReadWrite));
    // The real modification time follows the system clock and not the fixed one. It is set to a
    // moment before the new "now", because a pool file from a later time would not be overwritten
    // by the purge.
    ASSERT_TRUE(Pool.setFileTime(PlatDateTimeToQt(kArraySwapT0 + 1), QFileDevice::FileModificationTime));
    Pool.close();
    PlatSetFixedNow(kArraySwapT0 + 8.5);
    ArrSwapPoolLoad();
    EXPECT_EQ(int32_t(ArrSwapPool.size()), Known);
    EXPECT_EQ(ArrSwapPoolFileTime, kArraySwapT0 + 1);
    ArrSwapPoolPurge();
    EXPECT_TRUE(ArrSwapPool.empty());
    EXPECT_TRUE(Files("SWAP_*.RAWVO").isEmpty());
    // The purge saves the emptied pool as well, so the next load does not bring back entries whose
    // files are gone.
    EXPECT_EQ(PoolDoc().documentElement().firstChildElement("Pool").attribute("Length"), "0");
}

TEST_F(SwapTest, SwapFileHoldsTheHeaderAndEveryPlane)
{
    // 5 x 3 x 2 gives 30 items, or 60 bytes of data behind a header of 20.
    const int32_t h = Make(5, 3, 2, itInt16);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    auto *P = static_cast<int16_t *>(ArrGetData(h));
    for (int i = 0; i < 30; ++i)
        P[i] = int16_t(-i * 7);
    ArrCloseSession(h, ArrSessionWrite);
    SwapOutAll();
    // A null block alone does not mean an empty array: the data now lives in the file, and
    // ArrIsEmpty tells the two states apart.
    EXPECT_EQ(ArrGetData(h), nullptr);
    EXPECT_FALSE(ArrIsEmpty(h));

    const QString Name = NameOf(h);
    EXPECT_EQ(Name, "SWAP_240315120000000.RAWVO");
    const QByteArray F = Bytes(Name);
    ASSERT_EQ(F.size(), 20 + 60);
    // Eight characters of format mark, then three little-endian 32-bit numbers. The first two are
    // width 5 and height 3; the third is 4 although the depth is 2, so it is not the depth.
    const QByteArray Expected = QByteArray("RAWVO001") + QByteArray::fromHex("05000000" "03000000" "04000000");
    EXPECT_EQ(F.left(20), Expected);
    for (int i = 0; i < 30; ++i) {
        int16_t V;
        // Copied out bytewise because the position in the byte array need not be aligned for an
        // int16_t.
        std::memcpy(&V, F.constData() + 20 + 2 * i, 2);
        EXPECT_EQ(V, -i * 7) << i;
    }
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    EXPECT_EQ(std::memcmp(ArrGetData(h), F.constData() + 20, 60), 0);
    ArrCloseSession(h, ArrSessionRead);

    // The offset is 6307.089 seconds after noon, which is 13:45:07.089 and gives the digits
    // 134507089. The second check covers a two-digit year of 00 and a midnight time, where the
    // leading zeros must stay.
    EXPECT_EQ(ArrSwapMakeName(kArraySwapT0 + (3600 + 45 * 60 + 7 + 0.089) / 86400), "SWAP_240315134507089.RAWVO");
    EXPECT_EQ(ArrSwapMakeName(36526.0), "SWAP_000101000000000.RAWVO");
}

// The restore after an abnormal end opens the file an earlier run left behind.
TEST_F(SwapTest, AnExistingFileOfThePreferredNameIsReadBack)
{
    // A hand-made file of 6 x 2 Words: the 20 header bytes and 12 items. Each item has i + 1 as
    // its low byte and 0x40 as its high byte, so the first is 0x4001.
    QByteArray Left = QByteArray("RAWVO001") + QByteArray::fromHex("06000000" "02000000" "03000000");
    for (int i = 0; i < 12; ++i)
        Left += char(i + 1), Left += char(0x40);
    {
        QFile F(Folder + "BUF_00000.RAWVO");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Left);
    }
    // Created with another shape at first, then named and reshaped. Both must be done before the
    // file is opened, since name and size decide which file is taken.
    const int32_t h = Make(1, 1, 1, itWord);
    ArrSetSwapFileName(h, "BUF_00000");
    ASSERT_TRUE(ArrReshape(h, 6, 2, 1, itWord, 0));
    ASSERT_TRUE(ArrSwapOpenFile(h));
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    // Nothing was written to this array through a session, so it is marked as holding data before
    // the bytes are compared.
    ArrSetEmpty(h, false);
    EXPECT_EQ(std::memcmp(ArrGetData(h), Left.constData() + 20, 24), 0);
    EXPECT_TRUE(ArrCloseSession(h, ArrSessionWrite));
    // Closing after a write session must leave the file byte for byte as it was, header included.
    EXPECT_EQ(Bytes("BUF_00000.RAWVO"), Left);
}

TEST_F(SwapTest, GeneratedNamesNeverCollideUnderAFixedClock)
{
    // The clock does not move between the two picks, so the second name must step on by a
    // millisecond, from 000 to 001.
    const int32_t a = ArrSwapPickFile(4, 4, 1, itByte, "");
    const int32_t b = ArrSwapPickFile(4, 4, 1, itByte, "");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(ArrSwapPool[size_t(a)].stName, "SWAP_240315120000000.RAWVO");
    EXPECT_EQ(ArrSwapPool[size_t(b)].stName, "SWAP_240315120000001.RAWVO");
    // 4 x 4 bytes of data and the header: 16 + 20 = 36.
    EXPECT_EQ(SizeOf(ArrSwapPool[size_t(b)].stName), 36); // created at its full length
}

// ---- picking a file ----------------------------------------------------------------

TEST_F(SwapTest, PickChoosesTheSmallestFittingFile)
{
    // This is 2020 bytes. A file of 2 * Need more is 6060, exactly three times the need, and is
    // refused; Need + Need / 2 more gives 5050, two and a half times, and is accepted.
    constexpr int64_t Need = 100 * 10 * 2 + 20; // Word 100 x 10
    struct Case {
        const char *What;
        std::vector<int64_t> Extra; // file sizes over Need; -1: no file on disk
        int32_t Expect;             // chosen entry, -1: a new one
    } const Cases[] = {
        {"best fit", {1500, 1000, 3000}, 1},
        {"first of equal", {1000, 1000}, 0},
        {"exact size wherever it stands", {1000, 500, 0, 0}, 2},
        {"three times the need is too big", {2 * Need}, -1},
        {"two and a half times is not", {Need + Need / 2}, 0},
        {"smaller files are not taken", {-10, -1}, -1},
    };
    for (const Case &C : Cases) {
        UseFolder("pick");
        // The positions expected below count from 0, so entries of the previous case must go
        // first.
        ArrSwapPool.clear();
        for (size_t i = 0; i < C.Extra.size(); ++i)
            AddPoolFile(QString("SWAP_%1.RAWVO").arg(i), C.Extra[i] == -1 ? -1 : Need + C.Extra[i]);
        const int32_t Got = ArrSwapPickFile(100, 10, 1, itWord, "");
        if (C.Expect >= 0) {
            EXPECT_EQ(Got, C.Expect) << C.What;
            // A reused file keeps its length; it is not cut down to the need when picked.
            EXPECT_EQ(SizeOf(ArrSwapPool[size_t(Got)].stName), Need + C.Extra[size_t(C.Expect)]) << C.What;
        } else {
            // A new entry is appended, so its position equals the number of entries there were
            // before.
            EXPECT_EQ(Got, int32_t(C.Extra.size())) << C.What;
            EXPECT_EQ(SizeOf(ArrSwapPool[size_t(Got)].stName), Need) << C.What;
        }
        EXPECT_TRUE(ArrSwapPool[size_t(Got)].bUsed) << C.What;
    }
}

TEST_F(SwapTest, PickByPreferredNameIgnoresCaseAndSize)
{
    // A decoy: 10 x 10 Words need 200 + 20 = 220 bytes, so by size alone this entry would be the
    // perfect choice.
    AddPoolFile("SWAP_X.RAWVO", 220);
    const int32_t Big = AddPoolFile("Buf_00001.RAWVO", 100000);
    const int32_t Small = AddPoolFile("Buf_00002.RAWVO", 30);
    // At 100000 bytes this file is far beyond the size limit for a pick by size, yet the name
    // decides.
    EXPECT_EQ(ArrSwapPickFile(10, 10, 1, itWord, "BUF_00001.rawvo"), Big);
    EXPECT_EQ(SizeOf("Buf_00001.RAWVO"), 100000); // keeps its length
    EXPECT_EQ(ArrSwapPickFile(10, 10, 1, itWord, "buf_00002.RAWVO"), Small);
    EXPECT_EQ(SizeOf("Buf_00002.RAWVO"), 220); // too small: made anew
    EXPECT_EQ(Bytes("Buf_00002.RAWVO").left(8), "RAWVO001");

    // Taken files are not shared: a second array of a taken name gets a file of its own.
    const int32_t Second = ArrSwapPickFile(10, 10, 1, itWord, "Buf_00001.RAWVO");
    // SWAP_X.RAWVO is still free and fits exactly, so the test asks just for some other entry and
    // not for a newly made file.
    ASSERT_GE(Second, 0);
    EXPECT_NE(Second, Big);
    EXPECT_NE(ArrSwapPool[size_t(Second)].stName.compare("Buf_00001.RAWVO", Qt::CaseInsensitive), 0);
    // A name that would leave the folder is not used.
    const int32_t Outside = ArrSwapPickFile(10, 10, 1, itWord, "../evil.RAWVO");
    ASSERT_GE(Outside, 0);
    EXPECT_TRUE(ArrSwapPool[size_t(Outside)].stName.startsWith("SWAP_"));
    EXPECT_FALSE(QFile::exists(Folder + "../evil.RAWVO"));
}

TEST_F(SwapTest, HistoryKeepsOneItemPerDay)
{
    const int32_t e = AddPoolFile("H.RAWVO", 0);
    const auto Pick = [&](int32_t X, int32_t Y, TDateTime When) {
        PlatSetFixedNow(When);
        // A used entry is not handed out again, so it is freed before each pick to reach the same
        // one.
        ArrSwapPool[size_t(e)].bUsed = false;
        ASSERT_EQ(ArrSwapPickFile(X, Y, 1, itWord, "H.RAWVO"), e);
    };
    // A reference into a pool element: it stays valid because each pick returns the existing entry
    // and the pool does not grow.
    const std::vector<tSwapHistoryItem> &Hst = ArrSwapPool[size_t(e)].FileHistory;
    Pick(10, 10, kArraySwapT0);
    ASSERT_EQ(Hst.size(), 1u);
    // The history records the data size without the header: 10 * 10 * 2.
    EXPECT_EQ(Hst[0].nMaxDataSize, 200);
    Pick(20, 10, kArraySwapT0 + 0.1); // same day, larger: raised and moved
    Pick(5, 5, kArraySwapT0 + 0.2);   // same day, smaller: moved only
    ASSERT_EQ(Hst.size(), 1u);
    EXPECT_EQ(Hst[0].nMaxDataSize, 400);
    EXPECT_EQ(Hst[0].dDateTime, kArraySwapT0 + 0.2);
    // Six further days join the first one and fill the history with seven items. The last pick is
    // 1 x 6 Words, 12 bytes.
    for (int d = 1; d <= 6; ++d)
        Pick(1, d, kArraySwapT0 + d);
    ASSERT_EQ(Hst.size(), 7u);
    EXPECT_EQ(Hst[6].nMaxDataSize, 12);
    // The item that goes was last moved to T0 + 0.2, so it is just 6.8 days old. The limit
    // therefore does not wait for seven full days to pass.
    Pick(1, 1, kArraySwapT0 + 7); // keep-days 7: the oldest goes
    ASSERT_EQ(Hst.size(), 7u);
    EXPECT_EQ(Hst[0].dDateTime, kArraySwapT0 + 1);
    EXPECT_EQ(Hst[6].nMaxDataSize, 2);
    EXPECT_EQ(Hst[6].dDateTime, kArraySwapT0 + 7);
}

// ---- the pool file -----------------------------------------------------------------

TEST_F(SwapTest, PoolFileLayout)
{
    AddPoolFile("SWAP_A.RAWVO", 0, {{100, kArraySwapT0 - 2.25}, {300, kArraySwapT0 - 1}});
    AddPoolFile("Img_00003.RAWVO", 0);
    // The pool file writes its numbers with the current separator, so 45364.25 must appear with a
    // comma.
    FormatSettings.DecimalSeparator = ',';
    ASSERT_TRUE(ArrSwapPoolSave());
    const QByteArray Raw = Bytes("SwapPool.xml");
    EXPECT_TRUE(Raw.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << Raw.constData();
    EXPECT_TRUE(Raw.contains("DateTime=\"45364,25\"")) << Raw.constData();
    EXPECT_TRUE(Raw.contains("\n  <Pool")); // indented

    const QDomElement Root = PoolDoc().documentElement();
    EXPECT_EQ(Root.tagName(), "Swap");
    const QDomElement Pool = Root.firstChildElement();
    EXPECT_EQ(Pool.tagName(), "Pool");
    EXPECT_EQ(Pool.attribute("Length"), "2");
    const QDomElement F1 = Pool.firstChildElement("File");
    EXPECT_EQ(F1.attribute("Name"), "SWAP_A.RAWVO");
    const QDomElement H1 = F1.firstChildElement("History");
    EXPECT_EQ(H1.attribute("Length"), "2");
    const QDomElement I2 = H1.firstChildElement("Item").nextSiblingElement("Item");
    EXPECT_EQ(I2.attribute("DateTime"), "45365,5");
    EXPECT_EQ(I2.attribute("MaxDataSize"), "300");
    const QDomElement F2 = F1.nextSiblingElement("File");
    EXPECT_EQ(F2.attribute("Name"), "Img_00003.RAWVO");
    EXPECT_EQ(F2.firstChildElement("History").attribute("Length"), "0");
    EXPECT_EQ(ModeOf(Folder + "SwapPool.xml"), 0600u);

    // Read back under the other separator.
    FormatSettings.DecimalSeparator = '.';
    // Emptied so that what is checked below can come from the file alone.
    ArrSwapPool.clear();
    ArrSwapPoolLoad();
    ASSERT_EQ(ArrSwapPool.size(), 2u);
    ASSERT_EQ(ArrSwapPool[0].FileHistory.size(), 2u);
    // Exact comparison is fine here, as quarters and halves of a day have an exact binary form and
    // survive the trip through text.
    EXPECT_EQ(ArrSwapPool[0].FileHistory[0].dDateTime, kArraySwapT0 - 2.25);
    EXPECT_EQ(ArrSwapPool[0].FileHistory[1].nMaxDataSize, 300);
    // Loaded entries start out free, whatever arrays held them before.
    EXPECT_FALSE(ArrSwapPool[0].bUsed);
    EXPECT_TRUE(ArrSwapPool[1].FileHistory.empty());
}

TEST_F(SwapTest, PoolLoadTrustsOnlyWhatTheFileHolds)
{
    struct Case {
        const char *What;
        QString Xml;
        QStringList Names;
        // The expected history length per entry. Length works as an upper bound: A has three items
        // but says 1, so one is read; B says 5 but has two, so two are read; C gives no Length and
        // both are read. On Pool, by contrast, a missing Length means that nothing is loaded.
        std::vector<size_t> HistLen;
    } const Cases[] = {
        {"no Length on Pool", "<Swap><Pool><File Name='SWAP_1.RAWVO'/></Pool></Swap>", {}, {}},
        {"another root", "<Swop><Pool Length='1'><File Name='SWAP_1.RAWVO'/></Pool></Swop>", {}, {}},
        {"root name ignores case",
         "<SWAP><Pool Length='9'><File Name='SWAP_1.RAWVO'/><Entry Name='x'/></Pool></SWAP>",
         {"SWAP_1.RAWVO"},
         {0}},
        {"counts checked",
         "<Swap><Pool Length='3'>"
         "<File Name='A.RAWVO'><History Length='1'><Item DateTime='45366.5' MaxDataSize='5'/>"
         "<Item DateTime='45366.6' MaxDataSize='6'/><Item DateTime='45366.7' MaxDataSize='7'/></History></File>"
         "<File Name='B.RAWVO'><History Length='5'><Item DateTime='45366,5' MaxDataSize='5'/>"
         "<Item DateTime='45366.6' MaxDataSize='6'/></History></File>"
         "<File Name='C.RAWVO'><History><Item DateTime='1' MaxDataSize='1'/><Item DateTime='2' "
         "MaxDataSize='2'/></History></File>"
         "</Pool></Swap>",
         {"A.RAWVO", "B.RAWVO", "C.RAWVO"},
         {1, 2, 2}},
        {"unsafe and repeated names",
         "<Swap><Pool Length='4'><File Name='../x.RAWVO'/><File Name='a/b.RAWVO'/><File Name='K.RAWVO'/>"
         "<File Name='k.rawvo'/><File/></Pool></Swap>",
         {"K.RAWVO", ""},
         {0, 0}},
        {"not XML", "<Swap><Pool Length='1'><File Name='A'>", {}, {}},
    };
    // In the case of unsafe names, five File elements stand under a Length of 4 and two entries
    // result: the first K and the element without a Name. Refused elements thus do not use up the
    // count.
    for (const Case &C : Cases) {
        ArrSwapPool.clear();
        WritePool(C.Xml);
        ArrSwapPoolLoad();
        QStringList Names;
        std::vector<size_t> Hist;
        for (const tSwapFileInfo &E : ArrSwapPool) {
            Names << E.stName;
            Hist.push_back(E.FileHistory.size());
        }
        EXPECT_EQ(Names, C.Names) << C.What;
        EXPECT_EQ(Hist, C.HistLen) << C.What;
    }
}

TEST_F(SwapTest, PurgeDropsStaleEntriesAndTrimsKeptFiles)
{
    // The clock stands at T0 with seven keep-days. This entry was last used eight days ago and
    // goes; the next one has an item exactly seven days old and stays.
    AddPoolFile("SWAP_OLD.RAWVO", 500, {{100, kArraySwapT0 - 8}});
    AddPoolFile("SWAP_KEEP.RAWVO", 5000, {{300, kArraySwapT0 - 9}, {100, kArraySwapT0 - 7}});
    // The history is recent, but without a file on disk the entry is worthless and is dropped.
    AddPoolFile("SWAP_GONE.RAWVO", -1, {{100, kArraySwapT0 - 1}});
    // With no history there is no sign of recent use, so entry and file both go.
    AddPoolFile("SWAP_NOHIST.RAWVO", 500);
    AddPoolFile("SWAP_SHORT.RAWVO", 10, {{200, kArraySwapT0}});
    MakeFile("SWAP_OLD.RAWVO.AINFO", 4);
    ArrSwapPoolPurge();
    ASSERT_EQ(ArrSwapPool.size(), 2u);
    EXPECT_EQ(ArrSwapPool[0].stName, "SWAP_KEEP.RAWVO");
    EXPECT_EQ(ArrSwapPool[1].stName, "SWAP_SHORT.RAWVO");
    EXPECT_FALSE(QFile::exists(Folder + "SWAP_OLD.RAWVO"));
    EXPECT_FALSE(QFile::exists(Folder + "SWAP_NOHIST.RAWVO"));
    // The 300 comes from the nine-day-old item, so outdated items still count towards the size a
    // kept file is trimmed to.
    EXPECT_EQ(SizeOf("SWAP_KEEP.RAWVO"), 320); // largest recorded size + 20
    // A kept file that is too short is lengthened from 10 to 200 + 20.
    EXPECT_EQ(SizeOf("SWAP_SHORT.RAWVO"), 220);
    EXPECT_EQ(PoolDoc().documentElement().firstChildElement("Pool").attribute("Length"), "2");

    // With one keep-day less, the seven-day-old use no longer counts, while the entry used at T0
    // stays.
    ArrSetSwapKeepDays(6);
    EXPECT_EQ(ArrGetSwapKeepDays(), 6);
    ArrSwapPoolPurge();
    ASSERT_EQ(ArrSwapPool.size(), 1u);
    EXPECT_FALSE(QFile::exists(Folder + "SWAP_KEEP.RAWVO"));
}

TEST_F(SwapTest, PoolFileFromALaterTimeIsNotOverwritten)
{
    AddPoolFile("SWAP_A.RAWVO", 0);
    ArrSwapPoolFileTime = kArraySwapT0 + 1;
    // Skipping the write is reported as success, so a true result does not prove that the file was
    // written.
    EXPECT_TRUE(ArrSwapPoolSave());
    EXPECT_FALSE(QFile::exists(Folder + "SwapPool.xml"));
    // An equal time is not a later one, so the save goes ahead.
    ArrSwapPoolFileTime = kArraySwapT0;
    EXPECT_TRUE(ArrSwapPoolSave());
    EXPECT_TRUE(QFile::exists(Folder + "SwapPool.xml"));
}

// ---- swap-out ------------------------------------------------------------------------

TEST_F(SwapTest, SwapOutTakesTheLeastRecentlyUsedFirstAndStopsWhenEnough)
{
    std::vector<int32_t> Order;
    ArrSwapInfoHook = [&](int32_t h, uintptr_t, intptr_t) { Order.push_back(h); };
    // Creates an array that was last used at the given minute. The calls below are not in order of
    // time, so creation order cannot pass for order of use.
    const auto Used = [&](int32_t Minutes) {
        PlatSetFixedNow(kArraySwapT0 + Minutes * kMinute);
        const int32_t h = Make(32, 32, 1, itWord); // 2048 bytes
        WritePattern(h, uint16_t(Minutes));
        return h;
    };
    const int32_t a = Used(30), b = Used(10), c = Used(20);
    // Held and Pinned are the two longest unused arrays. If the open session or the ban on
    // swapping were ignored, they would go first.
    const int32_t Held = Used(0);
    const int32_t Pinned = Used(1);
    ArrSetCanBeSwapped(Pinned, false);
    // Never written, so it has no block to give up; it must not receive a file either.
    const int32_t NoData = Make(32, 32, 1, itWord);
    ASSERT_TRUE(ArrOpenSession(Held, ArrSessionRead));

    MemSetLimit(MemInUse);
    // Two blocks of 2048 bytes are asked for, so b (minute 10) and c (minute 20) go and a (minute
    // 30) stays.
    EXPECT_TRUE(ArrSwapOutOldest(2 * 2048));
    EXPECT_EQ(Order, (std::vector<int32_t>{b, c}));
    EXPECT_NE(ArrGetData(a), nullptr);
    EXPECT_EQ(ArrGetData(b), nullptr);

    // The amount cannot be reached, but what can go still goes before false is returned.
    EXPECT_FALSE(ArrSwapOutOldest(100 * 2048)); // only a is left to go
    EXPECT_EQ(Order, (std::vector<int32_t>{b, c, a}));
    EXPECT_NE(ArrGetData(Held), nullptr);
    EXPECT_NE(ArrGetData(Pinned), nullptr);
    EXPECT_EQ(ArrTable[NoData].nFileID, -1);
    ArrCloseSession(Held, ArrSessionRead);

    // Unmodified data is dropped without writing: its file holds it.
    MemResetLimit();
    EXPECT_TRUE(HasPattern(b, 10));
    Order.clear();
    SwapOutAll();
    // The hook runs when a file is written, so Order shows writes and not mere drops. Held has
    // data that is not yet on disk, now that its session is closed; b goes without a call.
    EXPECT_EQ(Order, (std::vector<int32_t>{Held}));
    EXPECT_EQ(ArrGetData(b), nullptr);
    EXPECT_TRUE(HasPattern(b, 10));
}

TEST_F(SwapTest, AllocDataRefusesABlockThatIsThere)
{
    const int32_t h = Make(4, 4, 1, itByte);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    // The write session has already given the array its block. A second allocation throws, as it
    // would otherwise lose the first block.
    EXPECT_EQ(ArraySwapErrorText([&] { ArrAllocData(h, 16); }), "Trying alloc memory in non-empty pointer!");
    ArrCloseSession(h, ArrSessionWrite);
}

// ---- swap policy -----------------------------------------------------------------------

TEST_F(SwapTest, SwapFileNames)
{
    const int32_t h = Make(2, 2, 1, itByte);
    struct {
        const char *In, *Out;
    } const Cases[] = {{"Img_00001", "Img_00001.RAWVO"},
                       {"Img.RAWVO", "Img.RAWVO"},
                       {"a.RAWVO.bak", "a.RAWVO.bak"},
                       {"b.rawvo", "b.rawvo.RAWVO"},
                       {"", ""}};
    // The extension is added unless the name contains it somewhere in exactly this case:
    // "a.RAWVO.bak" stays as it is, while "b.rawvo" gets a second one.
    for (const auto &C : Cases) {
        EXPECT_TRUE(ArrSetSwapFileName(h, C.In));
        EXPECT_EQ(ArrTable[h].PrefNameFile, C.Out);
    }
    EXPECT_FALSE(ArrSetSwapFileName(-1, "x"));
}

TEST_F(SwapTest, CacheCleanupDeletesOnlyCacheFiles)
{
    for (const char *N : {"a.CSH", "b.INFO", "SWAP_1.RAWVO.INFO", "c.csh", "d.info", "SWAP_1.RAWVO",
                          "SWAP_1.RAWVO.AINFO", "e.CSH.txt"})
        MakeFile(N, 1);
    QDir().mkpath(Folder + "sub");
    MakeFile("sub/f.CSH", 1);
    ArrCacheCleanup();
    // The match is on the end of the name and on case, so ".AINFO" survives although it resembles
    // ".INFO". Capitals sort before small letters, hence the order of the list.
    EXPECT_EQ(Files("*"), (QStringList{"SWAP_1.RAWVO", "SWAP_1.RAWVO.AINFO", "c.csh", "d.info", "e.CSH.txt"}));
    // The cleanup does not go down into subfolders.
    EXPECT_TRUE(QFile::exists(Folder + "sub/f.CSH"));
}

TEST_F(SwapTest, ForbiddingSwapBringsSwappedDataBack)
{
    const int32_t h = Make(16, 8, 2, itWord);
    WritePattern(h, 3);
    SwapOutAll();
    ASSERT_EQ(ArrGetData(h), nullptr);
    // Kept here because the array forgets its file as soon as swapping is forbidden, and the pool
    // entry is checked afterwards.
    const int32_t Id = ArrTable[h].nFileID;
    ASSERT_GE(Id, 0);
    EXPECT_TRUE(ArrSetCanBeSwapped(h, false));
    // Starts out true, so the false below must have been set by the call.
    bool Can = true;
    EXPECT_TRUE(ArrGetCanBeSwapped(h, Can));
    EXPECT_FALSE(Can);
    EXPECT_EQ(ArrTable[h].nFileID, -1);
    EXPECT_FALSE(ArrSwapPool[size_t(Id)].bUsed);
    EXPECT_TRUE(HasPattern(h, 3));

    // Allowing again writes a current disk copy at once.
    ASSERT_TRUE(ArrSetCanBeSwapped(h, true));
    EXPECT_GE(ArrTable[h].nFileID, 0);
    EXPECT_FALSE(ArrTable[h].WasModified);
    const QByteArray F = Bytes(NameOf(h));
    EXPECT_EQ(std::memcmp(F.constData() + 20, ArrGetData(h), 16 * 8 * 2 * 2), 0);
}

TEST_F(SwapTest, ClearOfASwappedOutArrayLeavesItEmpty)
{
    const int32_t h = Make(16, 8, 1, itWord);
    WritePattern(h, 5);
    SwapOutAll();
    // Clearing drops the copy on disk along with the file assignment; otherwise the next session
    // would bring the old pattern back.
    EXPECT_TRUE(ArrClear(h));
    EXPECT_TRUE(ArrIsEmpty(h));
    EXPECT_EQ(ArrTable[h].nFileID, -1);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    const auto *P = static_cast<const uint16_t *>(ArrGetData(h));
    // The new block is zeroed: 16 x 8 gives 128 items.
    EXPECT_EQ(std::count(P, P + 128, 0), 128);
    ArrCloseSession(h, ArrSessionWrite);
}

TEST_F(SwapTest, UnclearedBlockNeverHidesSwappedOutData)
{
    const int32_t h = Make(16, 8, 1, itWord);
    WritePattern(h, 6);
    SwapOutAll();
    ASSERT_EQ(ArrGetData(h), nullptr);
    // A fresh block would stand in front of the data on disk and hide it, so the call refuses and
    // leaves the array swapped out.
    EXPECT_FALSE(ArrAllocUncleared(h));
    EXPECT_EQ(ArrGetData(h), nullptr);
    EXPECT_TRUE(HasPattern(h, 6));
}

TEST_F(SwapTest, AFreedArrayGivesItsFileBack)
{
    ArrSwapInfoHook = [](int32_t h, uintptr_t, intptr_t) {
        const char Info[] = "SWAPINFO";
        // Eight bytes, without the terminating zero of the array.
        ArrWriteInfoFile(h, Info, 8);
    };
    const int32_t a = Make(20, 10, 1, itWord);
    WritePattern(a, 1);
    SwapOutAll();
    // Read before the array is freed, since the name is reached through its table entry.
    const QString Name = NameOf(a);
    EXPECT_EQ(Bytes(Name + ".AINFO"), "SWAPINFO");
    ArrFree(a);
    EXPECT_FALSE(ArrSwapPool[0].bUsed);
    EXPECT_FALSE(QFile::exists(Folder + Name + ".AINFO")); // it described the freed data

    // With the clock moved, a newly generated name would differ, so the equal name below proves
    // that the file was reused.
    PlatSetFixedNow(kArraySwapT0 + kMinute);
    const int32_t b = Make(20, 10, 1, itWord);
    WritePattern(b, 2);
    SwapOutAll();
    EXPECT_EQ(NameOf(b), Name);
    EXPECT_EQ(ArrSwapPool.size(), 1u);
    EXPECT_EQ(Files("SWAP_*.RAWVO").size(), 1);
    EXPECT_TRUE(HasPattern(b, 2));
}

TEST_F(SwapTest, ResizeWithAnOpenSessionWritesTheNewShapeIntoTheNewFile)
{
    // The first file needs 10 * 10 * 2 + 20 = 220 bytes; the new shape needs 1220, so the resize
    // cannot stay in it.
    const int32_t h = Make(10, 10, 1, itWord);
    WritePattern(h, 1);
    SwapOutAll();
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead)); // read back: the file is open
    const QString Old = NameOf(h);
    PlatSetFixedNow(kArraySwapT0 + kMinute);
    ASSERT_TRUE(ArrResize(h, 30, 20, 1));
    const QString New = NameOf(h);
    ASSERT_FALSE(New.isEmpty());
    EXPECT_NE(New, Old); // the old file was too small for the new shape
    // Behind the eight mark bytes stand width and height: 0x1e is 30 and 0x14 is 20. The header
    // must be written anew and not carried over from the old file.
    EXPECT_EQ(Bytes(New).mid(8, 8), QByteArray::fromHex("1e000000" "14000000"));
    EXPECT_EQ(SizeOf(New), 20 + 30 * 20 * 2);
    // The old entry stays in the pool but is free for other arrays.
    EXPECT_FALSE(ArrSwapPool[size_t(ArrSwapPoolFind(Old))].bUsed);
    ArrCloseSession(h, ArrSessionRead);
}

TEST_F(SwapTest, WriteThroughCloseWritesPrivateFilesWithoutChangingTheCurrentFolder)
{
    char Cwd[4096];
    ASSERT_NE(::getcwd(Cwd, sizeof Cwd), nullptr);
    const QString Before = QString::fromLocal8Bit(Cwd);
    int Calls = 0;
    ArrSwapInfoHook = [&](int32_t h, uintptr_t w, intptr_t l) {
        ++Calls;
        EXPECT_EQ(w, 77u);
        EXPECT_EQ(l, 3);
        EXPECT_TRUE(ArrWriteInfoFile(h, "INFO", 4));
    };
    const int32_t h = Make(8, 8, 1, itWord);
    // With this type the file is written when a write session closes, without waiting for memory
    // to run short. WritePattern below closes such a session, which accounts for the single hook
    // call.
    ArrSetSwapType(h, 0);
    ArrSetTags(h, 77, 3);
    ArrSetSwapFileName(h, "Img_00003");
    WritePattern(h, 4);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(ArrTable[h].WasModified);
    EXPECT_FALSE(ArrTable[h].FileOpened);
    EXPECT_NE(ArrGetData(h), nullptr); // written through, not dropped
    EXPECT_EQ(Bytes("Img_00003.RAWVO.AINFO"), "INFO");
    EXPECT_EQ(Bytes("Img_00003.RAWVO").size(), 20 + 128);
    EXPECT_EQ(ModeOf(Folder + "Img_00003.RAWVO"), 0600u);
    EXPECT_EQ(ModeOf(Folder + "Img_00003.RAWVO.AINFO"), 0600u);
    // Swap files hold the contents of arrays, so folder and files are open to their owner alone.
    EXPECT_EQ(ModeOf(Folder), 0700u);
    ASSERT_NE(::getcwd(Cwd, sizeof Cwd), nullptr);
    EXPECT_EQ(QString::fromLocal8Bit(Cwd), Before);

    // A read-only close writes nothing.
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    ASSERT_TRUE(ArrCloseSession(h, ArrSessionRead));
    EXPECT_EQ(Calls, 1);
}

// A swap exception leaves every lock free and the resize reports false.
TEST_F(SwapTest, NoCacheFileIsReportedAndReleasesTheLocks)
{
    QDir().mkpath(Folder + "Blocked.RAWVO"); // a folder where the file should be
    const int32_t h = Make(8, 8, 1, itWord);
    ArrSetSwapType(h, 0);
    ArrSetSwapFileName(h, "Blocked");
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    EXPECT_EQ(ArraySwapErrorText([&] { ArrCloseSession(h, ArrSessionWrite); }), "Can not get cache file!");
    // The close throws, but the session must still be counted as ended, or the array would stay
    // blocked for good.
    EXPECT_FALSE(ArrTable[h].AnySessionOpened());

    const int32_t g = Make(4, 4, 1, itByte);
    // Done on another thread because a lock still held by this one might let its own thread pass
    // and so go unnoticed. The job touches a second array and the pool, and must finish within ten
    // seconds.
    auto Other = std::async(std::launch::async, [&] {
        const bool Ok = ArrOpenSession(g, ArrSessionWrite) && ArrCloseSession(g, ArrSessionWrite);
        return Ok && ArrSwapPoolSave();
    });
    ASSERT_EQ(Other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(Other.get());

    // The swap-out skips an array it cannot write, and keeps its data.
    ArrSetSwapType(h, 2);
    SwapOutAll();
    EXPECT_NE(ArrGetData(h), nullptr);
}

TEST_F(SwapTest, UnreadableSwapFileFailsTheOpenWithoutCountingIt)
{
    const int32_t h = Make(16, 16, 1, itWord);
    WritePattern(h, 6);
    SwapOutAll();
    // Cut back to the bare header, so the file still opens but the 512 data bytes are missing.
    ASSERT_TRUE(QFile::resize(Folder + NameOf(h), 20)); // data lost on disk
    // A failed read must undo the open completely: no session counted, no half-filled block and no
    // file left open.
    EXPECT_FALSE(ArrOpenSession(h, ArrSessionRead));
    EXPECT_FALSE(ArrTable[h].AnySessionOpened());
    EXPECT_EQ(ArrTable[h].NumReadSessions, 0);
    EXPECT_EQ(ArrGetData(h), nullptr);
    EXPECT_FALSE(ArrTable[h].FileOpened);
    // Clearing gives up the lost data and makes the array usable again; the next open succeeds.
    EXPECT_TRUE(ArrClear(h));
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    EXPECT_EQ(ArrGetLine(h, 0), nullptr); // empty now
    ArrCloseSession(h, ArrSessionRead);
}

} // namespace
