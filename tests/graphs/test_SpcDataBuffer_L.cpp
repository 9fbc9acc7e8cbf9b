// Spectra data buffers as the image buffers use them: creation with its
// validity rules, calibration modes, the X channel numbers, freeing that
// leaves no array behind, and slot reuse.
#include "core/Array_L.h"
#include "core/Memory_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "TestArray.h"

#include <gtest/gtest.h>

namespace {

// Buffers live in one global table and are reached by integer handles, as are the arrays inside
// them, so the fixture empties and restarts that table around each test. A test creates a buffer
// from package, spectrum and point counts, fetches array handles by kind, and reads or writes
// items inside an array session. Handles and ids noted before a free or delete are then checked to
// be dead or moved. The helpers turn whole arrays into vectors for comparison.
class SpcDataBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first drops whatever an earlier user of the table left, since several tests
        // expect exact slot numbers and table lengths counted from zero.
        SpcDataBuffDone();
        SpcDataBuffInit();
    }
    void TearDown() override { SpcDataBuffDone(); }

    // Every array handle of the buffer's spectra.
    static std::vector<int32_t> Arrays(int32_t h)
    {
        // X handles are not gathered, so a check built on this list covers the Y and marker
        // arrays.
        std::vector<int32_t> R;
        for (int32_t p = 0; p < SpcDataBuffGetPkgCount(h); ++p)
            for (int32_t s = 0; s < SpcDataBuffGetSpcCount(h, p); ++s)
                for (int32_t k : {SDB_KIND_Y, SDB_KIND_MRK})
                    R.push_back(SpcDataBuffGetArr(h, p, s, k));
        return R;
    }

    static std::vector<double> Doubles(int32_t hArr) { return testutil::ArrRowDoubles(hArr); }
    static void SetDoubles(int32_t hArr, const std::vector<double> &V) { testutil::ArrSetRowDoubles(hArr, V); }

    static std::vector<int32_t> Ints(int32_t hArr)
    {
        std::vector<int32_t> R;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // Items are read as integers whatever their stored type, so this suits X arrays with whole
        // values; fractions need Doubles.
        EXPECT_TRUE(ArrOpenSession(hArr, ArrSessionRead));
        for (int32_t i = 0; i < ArrGetWidth(hArr); ++i) {
            int32_t V = 0;
            ArrGetInt(hArr, i, V);
            R.push_back(V);
        }
        ArrCloseSession(hArr, ArrSessionRead);
        return R;
    }
};

TEST_F(SpcDataBuffTest, ImageBufferSpectraBuffer)
{
    // The arguments are packages, spectra per package, points per spectrum and the data type. A
    // new buffer starts with one X array per spectrum, which is why setting that mode next changes
    // nothing.
    const int32_t h = SpcDataBuffCreate(1, 1, 5, BDT_FLOAT64);
    ASSERT_TRUE(SpcDataBuffIsValid(h));
    EXPECT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_MULTI)) << "unchanged mode is still success";
    EXPECT_EQ(SpcDataBuffGetClbrMode(h), SDB_CM_MULTI);
    EXPECT_EQ(SpcDataBuffGetActivePkg(h), 0);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(h, 0), 0);
    EXPECT_EQ(SpcDataBuffGetSpcLen(h, 0, 0), 5);

    const int32_t hY = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y);
    const int32_t hX = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
    const int32_t hM = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK);
    EXPECT_EQ(ArrGetItemType(hY), itFloat64);
    EXPECT_EQ(ArrGetItemType(hX), itFloat64);
    EXPECT_EQ(ArrGetItemSize(hM), SpcMarkerItemSize);
    bool CanSwap = true;
    ASSERT_TRUE(ArrGetCanBeSwapped(hY, CanSwap));
    EXPECT_FALSE(CanSwap) << "spectra stay in memory";
    EXPECT_EQ(Ints(hX), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // No unprocessed copy of Y exists on a new spectrum, and 6 is not a known kind; both give -1
    // rather than some other array's handle.
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_YORG), -1);
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, 6), -1);

    QUuid G;
    ASSERT_TRUE(SpcDataBuffGetSpcGUID(h, 0, 0, G));
    EXPECT_FALSE(G.isNull());
    int32_t B = -1, P = -1, S = -1;
    // An id leads back to buffer, package and spectrum index, so code can hold on to a spectrum
    // while its index changes.
    ASSERT_TRUE(SpcDataBuffFindSpcId(SpcDataBuffGetSpcId(h, 0, 0), B, P, S));
    EXPECT_EQ((std::array{B, P, S}), (std::array{h, 0, 0}));

    // Must be fetched before the free, as the spectrum can't be asked for it afterwards.
    const int32_t Id = SpcDataBuffGetSpcId(h, 0, 0);
    SpcDataBuffFree(h);
    EXPECT_FALSE(SpcDataBuffIsValid(h));
    for (int32_t a : {hY, hX, hM})
        EXPECT_FALSE(ArrIsValid(a)) << "array " << a << " left behind";
    EXPECT_FALSE(SpcDataBuffFindSpcId(Id, B, P, S));
    EXPECT_FALSE(SpcDataBuffSetClbrMode(h, SDB_CM_MULTI));
    SpcDataBuffFree(h); // a second free does nothing
}

TEST_F(SpcDataBuffTest, CreationRefusesBadCounts)
{
    struct Case {
        int32_t Pkg, Spc, Len;
    };
    // Two negative counts make a positive product: each count is checked.
    const Case Refused[] = {{-1, 1, 1}, {1, 1, -1}, {-1, -1, 5}, {2000, 2000, 2000}, {65536, 65536, 1}};
    // The last two cases are about overflow: 2000 * 2000 * 2000 is 8,000,000,000, past the 32-bit
    // limit of 2,147,483,647, and 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and look
    // like an empty buffer.
    for (const Case &C : Refused)
        EXPECT_EQ(SpcDataBuffCreate(C.Pkg, C.Spc, C.Len, BDT_FLOAT32), -1) << C.Pkg << " " << C.Spc << " " << C.Len;
    EXPECT_EQ(SpcDataBuffTableLength(), 0) << "no slot taken by a refused creation";

    // Zero counts are valid, unlike negative ones. With nothing to point at, the active package or
    // spectrum is -1.
    const int32_t None = SpcDataBuffCreate(0, 3, 3, BDT_FLOAT32);
    EXPECT_EQ(SpcDataBuffGetActivePkg(None), -1);
    const int32_t Empty = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    EXPECT_EQ(SpcDataBuffGetPkgCount(Empty), 1);
    EXPECT_EQ(SpcDataBuffGetSpcCount(Empty, 0), 0);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(Empty, 0), -1);
}

TEST_F(SpcDataBuffTest, ZeroPointsMakeOneItemArrays)
{
    const int32_t h = SpcDataBuffCreate(1, 1, 0, BDT_FLOAT32);
    // The two lengths differ on purpose of this rule: the array length is 1, while the header
    // keeps the requested 0. Code that needs the real point count of such a spectrum has to look
    // at the header.
    EXPECT_EQ(SpcDataBuffGetSpcLen(h, 0, 0), 1);
    TOprSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetPkgHdr(h, 0, Hdr));
    ASSERT_EQ(Hdr.SpcHdr.size(), 1u);
    EXPECT_EQ(Hdr.SpcHdr[0].nSpcLen, 0);
    EXPECT_EQ(Hdr.nNumSpc, 1);
}

TEST_F(SpcDataBuffTest, CalibrationModesOwnTheXArrays)
{
    const int32_t h = SpcDataBuffCreate(2, 3, 4, BDT_FLOAT32);
    const int32_t OwnX11 = SpcDataBuffGetArr(h, 1, 1, SDB_KIND_X);
    ASSERT_NE(OwnX11, -1);

    // In this mode the spectra of a package share the X array of its spectrum 0. Getting the array
    // follows that sharing, while the validity check asks whether the spectrum owns one itself, so
    // spectrum 1 returns a handle yet fails the check.
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_SINGLE));
    EXPECT_FALSE(ArrIsValid(OwnX11)) << "spectrum 1 no longer owns an X array";
    EXPECT_FALSE(SpcDataBuffIsArrValid(h, 1, 1, SDB_KIND_X));
    EXPECT_EQ(SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X), SpcDataBuffGetArr(h, 1, 0, SDB_KIND_X));
    EXPECT_NE(SpcDataBuffGetArr(h, 1, 0, SDB_KIND_X), SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X));

    // Sharing now spans the buffer: spectrum 0 of package 0 owns the one X array, and even the
    // first spectrum of package 1 loses its own.
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_BUFFER));
    EXPECT_EQ(SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X), SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X));
    EXPECT_FALSE(SpcDataBuffIsArrValid(h, 1, 0, SDB_KIND_X));

    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_NONE));
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X), -1);

    // Back to one X array each, zero-filled (no channel numbers here).
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_MULTI));
    // Taken from the last spectrum of the second package, which had no X of its own in either
    // shared mode, so a valid handle means a new array was made.
    const int32_t New = SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X);
    ASSERT_NE(New, -1);
    EXPECT_EQ(Ints(New), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(SpcDataBuffTest, GrowingASpectrumKeepsItsDataAndContinuesX)
{
    const int32_t h = SpcDataBuffCreate(1, 1, 3, BDT_FLOAT32);
    const int32_t hX = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
    ASSERT_TRUE(ArrOpenSession(hX, ArrSessionWrite));
    // Values 10, 15 and 20 differ from the default channel numbers, so the growth below has to
    // carry on with the step of 5 to 25, 30 and 35 and can't pass by counting.
    for (int32_t i = 0; i < 3; ++i)
        ArrPutInt(hX, i, 10 + 5 * i);
    ArrCloseSession(hX, ArrSessionWrite);
    const int32_t Id = SpcDataBuffGetSpcId(h, 0, 0);

    ASSERT_TRUE(SpcDataBuffSetPkgSize(h, 0, 1, 6));
    EXPECT_EQ(SpcDataBuffGetSpcLen(h, 0, 0), 6);
    EXPECT_EQ(Ints(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X)), (std::vector<int32_t>{10, 15, 20, 25, 30, 35}));
    // The id is taken again on the allocation and still names the spectrum.
    int32_t B = -1, P = -1, S = -1;
    ASSERT_TRUE(SpcDataBuffFindSpcId(SpcDataBuffGetSpcId(h, 0, 0), B, P, S));
    EXPECT_EQ((std::array{B, P, S}), (std::array{h, 0, 0}));
    // Equality holds because no lower id was free at the time. What callers can rely on is that
    // the current id finds the spectrum.
    EXPECT_EQ(SpcDataBuffGetSpcId(h, 0, 0), Id) << "the released id is the first free one";

    // A spectrum index past the end appends one.
    int32_t Spc = -1;
    // The index is passed by reference: -1 asks for a new spectrum and comes back as its position,
    // here 1.
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, Spc, 2));
    EXPECT_EQ(Spc, 1);
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 2);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(h, 0), 0) << "the package had an active spectrum";
    EXPECT_FALSE(SpcDataBuffAllocSpc(h, 0, Spc, -1));
}

TEST_F(SpcDataBuffTest, SlotsAreReusedLowestFirstAndTheTableGrowsByATenth)
{
    std::vector<int32_t> H;
    for (int i = 0; i < 21; ++i)
        H.push_back(SpcDataBuffCreate(1, 1, 1, BDT_FLOAT32));
    EXPECT_EQ(H.back(), 20);
    // A full table of 20 slots grows by 20 / 10 = 2 for the 21st buffer, giving 22 with one slot
    // unused.
    EXPECT_EQ(SpcDataBuffTableLength(), 22);
    SpcDataBuffFree(H[7]);
    SpcDataBuffFree(H[3]);
    // Slots 3 and 7 are both free, as is the unused one at the end, and the lowest is taken. A
    // freed handle number can therefore come to mean another buffer.
    EXPECT_EQ(SpcDataBuffCreate(1, 1, 1, BDT_FLOAT32), 3);

    // The handles are gathered while the buffers exist, since freeing everything removes the way
    // to look them up.
    std::vector<int32_t> All;
    for (int32_t h = 0; h < SpcDataBuffTableLength(); ++h)
        for (int32_t a : Arrays(h))
            All.push_back(a);
    SpcDataBuffFreeAll();
    EXPECT_EQ(SpcDataBuffTableLength(), 0);
    for (int32_t a : All)
        EXPECT_FALSE(ArrIsValid(a));
}

TEST_F(SpcDataBuffTest, GrownXContinuesTheLastStepInTheArraysValues)
{
    struct Case {
        TBuffDataType Type;
        std::vector<double> X;
        std::vector<double> Continued;
    };
    // The step is the last value minus the one before it: 2.5 - 2.0 = 0.5 continues with 3.0, and
    // five equal values have step 0 and repeat. The chosen numbers are exact in both Single and
    // Double, so plain equality works.
    const Case Cases[] = {
        {BDT_FLOAT64, {1, 2, 3, 4, 5}, {6, 7, 8}},
        {BDT_FLOAT32, {10, 20, 30, 40, 50}, {60, 70, 80}},
        {BDT_FLOAT64, {0.5, 1.0, 1.5, 2.0, 2.5}, {3.0, 3.5, 4.0}},
        {BDT_FLOAT32, {-1, -0.75, -0.5, -0.25, 0}, {0.25, 0.5, 0.75}},
        {BDT_FLOAT64, {7, 7, 7, 7, 7}, {7, 7, 7}},
    };
    for (const Case &C : Cases) {
        const int32_t h = SpcDataBuffCreate(1, 1, 5, C.Type);
        SetDoubles(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), {9, 8, 7, 6, 5});
        SetDoubles(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X), C.X);
        ASSERT_TRUE(SpcDataBuffSetPkgSize(h, 0, 1, 8));
        std::vector<double> Want = C.X;
        Want.insert(Want.end(), C.Continued.begin(), C.Continued.end());
        EXPECT_EQ(Doubles(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X)), Want) << C.X[1];
        // Unlike X, the added Y points are not extrapolated but start at zero.
        EXPECT_EQ(Doubles(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y)), (std::vector<double>{9, 8, 7, 6, 5, 0, 0, 0}));
        SpcDataBuffFree(h);
    }

    // Made by AllocSpc alone, a spectrum's X is zero; a new one from SetPkgSize counts 1..n.
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    int32_t Spc = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, Spc, 3));
    EXPECT_EQ(Doubles(SpcDataBuffGetArr(h, 0, Spc, SDB_KIND_X)), (std::vector<double>{0, 0, 0}));
    // The package goes from one spectrum to two at an unchanged length of 3, so the second is
    // created by this call and gets channel numbers.
    ASSERT_TRUE(SpcDataBuffSetPkgSize(h, 0, 2, 3));
    EXPECT_EQ(Doubles(SpcDataBuffGetArr(h, 0, 1, SDB_KIND_X)), (std::vector<double>{1, 2, 3}));
}

TEST_F(SpcDataBuffTest, AFailedAppendLeavesNoSpectrumBehind)
{
    // A data type without item type makes every array creation fail.
    const int32_t h = SpcDataBuffCreate(1, 0, 0, static_cast<TBuffDataType>(7));
    ASSERT_TRUE(SpcDataBuffIsValid(h));
    const int32_t Before = testutil::ArraysInUse();
    int32_t Spc = -1;
    EXPECT_FALSE(SpcDataBuffAllocSpc(h, 0, Spc, 4));
    // The failed call must undo what it began: the index stays -1, the count and header list stay
    // empty, and the number of arrays in use is as before.
    EXPECT_EQ(Spc, -1);
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 0);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(h, 0), -1);
    TOprSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetPkgHdr(h, 0, Hdr));
    EXPECT_TRUE(Hdr.SpcHdr.empty());
    EXPECT_EQ(testutil::ArraysInUse(), Before);
}

TEST_F(SpcDataBuffTest, CopyValuesKeepsEveryBitOfADoubleSpectrum)
{
    const int32_t h = SpcDataBuffCreate(1, 2, 4, BDT_FLOAT64);
    // A detour through Single would change these values: 0.1 and 1/3 would lose digits and 1e-300
    // would become 0.
    const std::vector<double> V{0.1, 1.0 / 3.0, 1e-300, 123456789.123456789};
    const int32_t A = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), B = SpcDataBuffGetArr(h, 0, 1, SDB_KIND_Y);
    SetDoubles(A, V);
    // The destination comes first. The count may not exceed the array length of 4, so 5 is
    // refused.
    ASSERT_TRUE(SpcDataBuffCopyValues(B, A, 4));
    EXPECT_EQ(Doubles(B), V);
    EXPECT_FALSE(SpcDataBuffCopyValues(B, A, 5)) << "past the end";
    EXPECT_FALSE(SpcDataBuffCopyValues(B, A, -1));
    EXPECT_FALSE(SpcDataBuffCopyValues(-1, A, 1));

    // Into a Single spectrum the values take the Single type.
    const int32_t f = SpcDataBuffCreate(1, 1, 4, BDT_FLOAT32);
    const int32_t F = SpcDataBuffGetArr(f, 0, 0, SDB_KIND_Y);
    ASSERT_TRUE(SpcDataBuffCopyValues(F, A, 2));
    // Two of four points are copied, so the rest keep their initial zeros. The expected values are
    // rounded to Single and widened again, since double(0.1f) is not 0.1.
    EXPECT_EQ(Doubles(F), (std::vector<double>{double(0.1f), double(float(1.0 / 3.0)), 0, 0}));
}

TEST_F(SpcDataBuffTest, DeletingASpectrumMovesTheLaterOnesAndTheirIds)
{
    struct Case {
        int32_t Active, ActiveAfter;
    };
    // An active index past the new end takes the last; an active index past
    // the deleted one is not shifted.
    for (const Case C : {Case{3, 2}, Case{2, 2}, Case{0, 0}}) {
        const int32_t h = SpcDataBuffCreate(1, 4, 3, BDT_FLOAT64);
        std::vector<int32_t> Ids;
        // Names carry the original index, so after the delete they show which header ended up
        // where.
        for (int32_t s = 0; s < 4; ++s) {
            Ids.push_back(SpcDataBuffGetSpcId(h, 0, s));
            SpcDataBuffSetSpcName(h, 0, s, QString("S%1").arg(s));
        }
        const int32_t Y1 = SpcDataBuffGetArr(h, 0, 1, SDB_KIND_Y);
        ASSERT_TRUE(SpcDataBuffSetActiveSpc(h, 0, C.Active));
        SpcDataBuffDeleteSpc(h, 0, 1);
        EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 3);
        // With active 2 the index stays valid and is kept, so it now points at the spectrum that
        // was number 3. A caller that wants the same spectrum to stay active has to set it again.
        EXPECT_EQ(SpcDataBuffGetActiveSpc(h, 0), C.ActiveAfter) << C.Active;
        EXPECT_FALSE(ArrIsValid(Y1));
        int32_t B = -1, P = -1, S = -1;
        EXPECT_FALSE(SpcDataBuffFindSpcId(Ids[1], B, P, S));
        for (int32_t Old : {2, 3}) {
            // Former spectra 2 and 3 are now found at 1 and 2 by their old ids, while the deleted
            // one's id finds nothing.
            ASSERT_TRUE(SpcDataBuffFindSpcId(Ids[size_t(Old)], B, P, S));
            EXPECT_EQ((std::array{B, P, S}), (std::array{h, 0, Old - 1}));
            EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, Old - 1), QString("S%1").arg(Old)) << "headers move too";
        }
        TOprSpcHdr Hdr;
        ASSERT_TRUE(SpcDataBuffGetPkgHdr(h, 0, Hdr));
        EXPECT_EQ(Hdr.SpcHdr.size(), 3u);
        SpcDataBuffDeleteSpc(h, 0, 3); // no such spectrum: nothing changes
        EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 3);
        SpcDataBuffFree(h);
    }
}

TEST_F(SpcDataBuffTest, CopyingASpectrumTakesValuesAndXButNotItsTexts)
{
    const int32_t Src = SpcDataBuffCreate(1, 1, 3, BDT_FLOAT64);
    SetDoubles(SpcDataBuffGetArr(Src, 0, 0, SDB_KIND_Y), {4, 5, 6});
    SetDoubles(SpcDataBuffGetArr(Src, 0, 0, SDB_KIND_X), {0.5, 1, 1.5});
    SpcDataBuffSetSpcName(Src, 0, 0, "source");
    const int32_t Dst = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT32);
    int32_t Spc = -1;
    // An index of -1 appends to the target. The copy goes from Double to Single, and the values
    // used are exact in both, so they compare equal.
    ASSERT_TRUE(SpcDataBuffCopySpc(Dst, 0, Spc, Src, 0, 0));
    EXPECT_EQ(Spc, 0);
    EXPECT_EQ(Doubles(SpcDataBuffGetArr(Dst, 0, 0, SDB_KIND_Y)), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(Doubles(SpcDataBuffGetArr(Dst, 0, 0, SDB_KIND_X)), (std::vector<double>{0.5, 1, 1.5}));
    EXPECT_EQ(SpcDataBuffGetSpcName(Dst, 0, 0), QString());

    int32_t None = -1;
    EXPECT_FALSE(SpcDataBuffCopySpc(Dst, 0, None, Src, 0, 1)) << "no such source";
    // A missing source has to be noticed before anything is appended, or the target would keep an
    // empty spectrum.
    EXPECT_EQ(SpcDataBuffGetSpcCount(Dst, 0), 1);
    // Unequal lengths: the values are not copied.
    int32_t Two = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(Dst, 0, Two, 2));
    // The target has 2 points and the source 3; the copy is refused rather than cut to the shorter
    // length.
    EXPECT_FALSE(SpcDataBuffCopyY(Dst, 0, Two, Src, 0, 0));
}

TEST_F(SpcDataBuffTest, TextsAreCutToTheirFieldsAndAttributesNeedASpectrum)
{
    const int32_t h = SpcDataBuffCreate(1, 1, 2, BDT_FLOAT64);
    // The accented letter takes one byte in the single-byte code page but two in UTF-8, so a cut
    // at 100 bytes keeps 100 letters here; with UTF-8 it would keep 50.
    const QString Long = QString(120, QChar(u'\u00e9'));
    ASSERT_TRUE(SpcDataBuffSetSpcName(h, 0, 0, Long));
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 0), Long.left(100));
    ASSERT_TRUE(SpcDataBuffSetSpcFile(h, 0, 0, QString(130, 'f')));
    ASSERT_TRUE(SpcDataBuffSetUnitX(h, 0, 0, QByteArray(40, 'x')));
    ASSERT_TRUE(SpcDataBuffSetUnitY(h, 0, 0, "counts"));
    ASSERT_TRUE(SpcDataBuffSetComment(h, 0, 0, QByteArray(200, 'c')));
    EXPECT_EQ(SpcDataBuffGetUnitX(h, 0, 0), QByteArray(30, 'x'));
    EXPECT_EQ(SpcDataBuffGetUnitY(h, 0, 0), QByteArray("counts"));
    // Limits differ by field: 100 bytes for name and file, 30 for a unit and 150 for the comment.
    // Longer text is cut and the call still succeeds.
    EXPECT_EQ(SpcDataBuffGetComment(h, 0, 0), QByteArray(150, 'c'));
    TSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(h, 0, 0, Hdr));
    EXPECT_EQ(Hdr.stFile, QByteArray(100, 'f'));
    EXPECT_EQ(uint8_t(Hdr.stName[0]), 0xE9) << "stored in the single-byte code page";

    ASSERT_TRUE(SpcDataBuffSetSpcColor(h, 0, 0, 0x0000FF));
    EXPECT_EQ(SpcDataBuffGetSpcColor(h, 0, 0), 0x0000FF);
    const QUuid G = QUuid::createUuid();
    SpcDataBuffSetSpcGUID(h, 0, 0, G);
    QUuid Back;
    ASSERT_TRUE(SpcDataBuffGetSpcGUID(h, 0, 0, Back));
    EXPECT_EQ(Back, G);
    // Setter and getter pairs with one signature, so the three flags go through the same checks.
    struct Flag {
        bool (*Set)(int32_t, int32_t, int32_t, bool);
        bool (*Is)(int32_t, int32_t, int32_t);
    };
    for (const Flag F : {Flag{SpcDataBuffSetChecked, SpcDataBuffIsChecked},
                         Flag{SpcDataBuffSetSelected, SpcDataBuffIsSelected},
                         Flag{SpcDataBuffSetLocked, SpcDataBuffIsLocked}}) {
        // Flags set in earlier rounds stay set, so this also shows independence: checking a
        // spectrum doesn't select or lock it.
        EXPECT_FALSE(F.Is(h, 0, 0));
        ASSERT_TRUE(F.Set(h, 0, 0, true));
        EXPECT_TRUE(F.Is(h, 0, 0));
        EXPECT_FALSE(F.Set(h, 0, 1, true)) << "no spectrum 1";
        EXPECT_FALSE(F.Is(h, 0, 1));
    }
    EXPECT_FALSE(SpcDataBuffSetSpcName(h, 1, 0, "x"));
    // Getters with a bad index or handle return an empty or zero value, which looks the same as an
    // unset attribute; setters report the failure by returning false.
    EXPECT_EQ(SpcDataBuffGetUnitX(h, 0, 5), QByteArray());
    EXPECT_EQ(SpcDataBuffGetSpcColor(-1, 0, 0), 0);
    // The loop above checked spectrum 0, yet the package's own flag stays off.
    EXPECT_FALSE(SpcDataBuffIsPkgChecked(h, 0));
}

TEST_F(SpcDataBuffTest, APackageHeaderMustMatchItsSpectra)
{
    const int32_t h = SpcDataBuffCreate(1, 2, 3, BDT_FLOAT64);
    TOprSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetPkgHdr(h, 0, Hdr));
    Hdr.stMltSpcName = "package";
    Hdr.SpcHdr[1].stUnitX = QByteArray(31, 'u');
    Hdr.SpcHdr[1].dwReserved[5] = 77;
    // A wrong count in the header is accepted and replaced by the real 2. The number of spectrum
    // headers is what has to match.
    Hdr.nNumSpc = 9;
    ASSERT_TRUE(SpcDataBuffSetPkgHdr(h, 0, Hdr));
    TOprSpcHdr Back;
    ASSERT_TRUE(SpcDataBuffGetPkgHdr(h, 0, Back));
    EXPECT_EQ(Back.stMltSpcName, QByteArray("package"));
    EXPECT_EQ(Back.nNumSpc, 2) << "the count follows the spectra";
    EXPECT_EQ(Back.SpcHdr[1].stUnitX, QByteArray(30, 'u'));
    EXPECT_EQ(Back.SpcHdr[1].dwReserved[5], 77u);

    Hdr.SpcHdr.pop_back();
    EXPECT_FALSE(SpcDataBuffSetPkgHdr(h, 0, Hdr)) << "one header per spectrum";
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 2);
    // Setting an unchanged count returns false, in contrast to setting an unchanged calibration
    // mode, which returns true.
    EXPECT_FALSE(SpcDataBuffSetSpcCount(h, 0, 2)) << "the same count";
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 2);
}

TEST_F(SpcDataBuffTest, ItemAccessGoesToTheArrayOfItsKind)
{
    const int32_t h = SpcDataBuffCreate(1, 2, 3, BDT_FLOAT32);
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_SINGLE));
    const int32_t X0 = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
    {
        // Items are put within a write session on the array. The block closes it again before the
        // values are read back below.
        const TArrSession S(X0, ArrSessionWrite);
        // PutX resolves the sharing and lands in spectrum 0's array, so both spectra read 4.5
        // afterwards. PutSingle addresses the array a spectrum owns and fails for spectrum 1.
        EXPECT_TRUE(SpcDataBuffPutX(h, 0, 1, 2, 4.5f)) << "spectrum 1 writes the shared X";
        EXPECT_FALSE(SpcDataBuffPutSingle(h, 0, 1, SDB_KIND_X, 0, 1.f)) << "spectrum 1 owns no X";
        EXPECT_FALSE(SpcDataBuffPutSingle(h, 0, 0, 6, 0, 1.f));
    }
    EXPECT_EQ(SpcDataBuffGetX(h, 0, 0, 2), 4.5f);
    EXPECT_EQ(SpcDataBuffGetX(h, 0, 1, 2), 4.5f);
    EXPECT_EQ(SpcDataBuffGetX(h, 0, 1, 3), 0.f) << "past the end";
    const int32_t Y = SpcDataBuffGetArr(h, 0, 1, SDB_KIND_Y);
    const TArrSession S(Y, ArrSessionRead | ArrSessionWrite);
    ASSERT_TRUE(SpcDataBuffPutSingle(h, 0, 1, SDB_KIND_Y, 1, 2.5f));
    EXPECT_EQ(SpcDataBuffGetSingle(h, 0, 1, SDB_KIND_Y, 1), 2.5f);
    EXPECT_EQ(SpcDataBuffGetSingle(h, 0, 1, SDB_KIND_YORG, 1), 0.f) << "no unprocessed values";
    // Dropping calibration removes the X array, so the point that could be read a moment ago now
    // gives the same 0 as an index past the end.
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_NONE));
    EXPECT_EQ(SpcDataBuffGetX(h, 0, 0, 0), 0.f);
}

TEST_F(SpcDataBuffTest, MarkerItemsCopyClearAndCutTheirTexts)
{
    const int32_t h = SpcDataBuffCreate(1, 2, 4, BDT_FLOAT64);
    const int32_t M = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK);
    {
        const TArrSession S(M, ArrSessionRead | ArrSessionWrite);
        // Flags combine by OR in one marker. The text of 20 characters is stored cut to 16,
        // without an error.
        ASSERT_TRUE(SpcDataBuffPutMarker(h, 0, 0, 1, {SpcMrkPeak | SpcMrkInscription, QByteArray(20, 'i')}));
        ASSERT_TRUE(SpcDataBuffPutMarker(h, 0, 0, 3, {SpcMrkEdge, {}}));
        // Points run from 0 to 3, so index 4 is refused, and so is -1 in the read below.
        EXPECT_FALSE(SpcDataBuffPutMarker(h, 0, 0, 4, {SpcMrkEdge, {}}));
        TSpcMarkerItem Item;
        ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 0, 1, Item));
        EXPECT_EQ(Item, (TSpcMarkerItem{SpcMrkPeak | SpcMrkInscription, QByteArray(16, 'i')}));
        EXPECT_FALSE(SpcDataBuffGetMarker(h, 0, 0, -1, Item));
    }
    // Target buffer, package and spectrum come first, then the source. The two spectra then hold
    // separate markers, so clearing point 3 in the source leaves the copy's marker in place.
    ASSERT_TRUE(SpcDataBuffCopyMarkers(h, 0, 1, h, 0, 0));
    ASSERT_TRUE(SpcDataBuffClearMarker(h, 0, 0, 3));
    const TArrSession S(SpcDataBuffGetArr(h, 0, 1, SDB_KIND_MRK), ArrSessionRead);
    const TArrSession S0(M, ArrSessionRead);
    TSpcMarkerItem Item;
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 1, 3, Item));
    EXPECT_EQ(Item.dwMrkFlag, uint32_t(SpcMrkEdge)) << "copied before the clear";
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 0, 3, Item));
    EXPECT_EQ(Item.dwMrkFlag, 0u);
    ASSERT_TRUE(SpcDataBuffClearMarkers(h, 0, 1));
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 1, 1, Item));
    EXPECT_EQ(Item, TSpcMarkerItem{});

    int32_t Short = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, Short, 2));
    EXPECT_FALSE(SpcDataBuffCopyMarkers(h, 0, Short, h, 0, 0)) << "unequal lengths";
}

// A spectrum's markers take memory only once a session opens them: made,
// cleared and grown, a spectrum holds none; opened, they read empty and take
// a marker at any point of the grown length.
TEST_F(SpcDataBuffTest, MarkersTakeMemoryOnlyOnceOpened)
{
    constexpr int32_t n = 65536;
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    // Measured after the buffer is made, so the differences below come from the spectrum's own
    // arrays.
    const uint64_t InUse0 = MemInUse;
    int32_t s = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, s, n));
    // The limit is the size of a full marker array. Y and X fit under it at 8 bytes a point each,
    // 65536 * 16 = 1,048,576 bytes together, but a marker array on top of them would exceed it.
    EXPECT_LT(MemInUse - InUse0, uint64_t(n) * SpcMarkerItemSize);
    ASSERT_TRUE(SpcDataBuffClearMarkers(h, 0, s));
    // The index now names an existing spectrum, so this call resizes it instead of appending.
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, s, n + 10));
    const int32_t M = SpcDataBuffGetArr(h, 0, s, SDB_KIND_MRK);
    EXPECT_EQ(ArrGetWidth(M), n + 10);
    EXPECT_FALSE(SpcDataBuffMarkersOpened(h, 0, s));
    EXPECT_LT(MemInUse - InUse0, uint64_t(n) * SpcMarkerItemSize);
    {
        const TArrSession S(M, ArrSessionRead);
        // Filled with a marker beforehand, so the comparison shows that the read overwrote it with
        // an empty item.
        TSpcMarkerItem Item{SpcMrkPeak, "x"};
        ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, s, n + 9, Item));
        EXPECT_EQ(Item, TSpcMarkerItem{});
    }
    // The state outlasts the session: it tells that the markers were opened once, not that they
    // are open now.
    EXPECT_TRUE(SpcDataBuffMarkersOpened(h, 0, s));
    {
        const TArrSession S(M, ArrSessionWrite);
        ASSERT_TRUE(SpcDataBuffPutMarker(h, 0, s, n + 9, {SpcMrkPeak, "p"}));
    }
    int32_t t = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, t, n + 10));
    ASSERT_TRUE(SpcDataBuffCopyMarkers(h, 0, t, h, 0, s));
    const TArrSession S(SpcDataBuffGetArr(h, 0, t, SDB_KIND_MRK), ArrSessionRead);
    TSpcMarkerItem Item;
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, t, n + 9, Item));
    EXPECT_EQ(Item, (TSpcMarkerItem{SpcMrkPeak, "p"}));
    SpcDataBuffFree(h);
}

TEST_F(SpcDataBuffTest, FilterStateLivesFromBeginToEndOrTheSpectrumsEnd)
{
    const int32_t h = SpcDataBuffCreate(1, 1, 3, BDT_FLOAT64);
    int32_t n = 5;
    // Without a begun filter there is no pass count to read or set, and both calls report that by
    // returning false.
    EXPECT_FALSE(SpcDataBuffFilterGetPasses(h, 0, 0, n));
    EXPECT_FALSE(SpcDataBuffFilterSetPasses(h, 0, 0, 1));
    SetDoubles(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), {0.1, 0.2, 0.3});
    const int32_t Before = testutil::ArraysInUse();
    ASSERT_TRUE(SpcDataBuffFilterBegin(h, 0, 0));
    // Filter state holds a copy of Y as it was at the start, so the unfiltered values remain
    // available while Y itself changes.
    const TSpcFilter *F = SpcDataBuffGetFilter(h, 0, 0);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->nPasses, 0);
    EXPECT_EQ(F->nWidth, 3);
    EXPECT_EQ(Doubles(F->hArrSrc), (std::vector<double>{0.1, 0.2, 0.3}));
    // Ending the filter discards the state, so the array handle is noted here to check later that
    // the copy was freed.
    const int32_t Kept = F->hArrSrc;
    ASSERT_TRUE(SpcDataBuffFilterSetPasses(h, 0, 0, 2));
    // Beginning again keeps the running state: the pass count stays 2, and the source values
    // aren't taken anew from a partly filtered Y.
    ASSERT_TRUE(SpcDataBuffFilterBegin(h, 0, 0)) << "already filtering";
    ASSERT_TRUE(SpcDataBuffFilterGetPasses(h, 0, 0, n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(SpcDataBuffFilterSetPasses(h, 0, 0, -1));
    ASSERT_TRUE(SpcDataBuffFilterEnd(h, 0, 0));
    EXPECT_EQ(SpcDataBuffGetFilter(h, 0, 0), nullptr);
    EXPECT_FALSE(ArrIsValid(Kept));
    EXPECT_EQ(testutil::ArraysInUse(), Before);

    ASSERT_TRUE(SpcDataBuffFilterBegin(h, 0, 0));
    SpcDataBuffFree(h);
    // Y, X and marker arrays make up the 3. The filter's copy was created after the count was
    // taken, so it has to be gone as well; if it leaked, the result would be Before - 2.
    EXPECT_EQ(testutil::ArraysInUse(), Before - 3) << "freeing the spectrum ends its filtering";
    EXPECT_FALSE(SpcDataBuffFilterBegin(h, 0, 0));
}

} // namespace
