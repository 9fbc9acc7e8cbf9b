// Spectra data buffers as the image buffers use them: creation with its
// validity rules, calibration modes, the X channel numbers, freeing that
// leaves no array behind, and slot reuse.
#include "core/Array_L.h"
#include "graphs/SpcDataBuffer_L.h"

#include <gtest/gtest.h>

namespace {

class SpcDataBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpcDataBuffDone();
        SpcDataBuffInit();
    }
    void TearDown() override { SpcDataBuffDone(); }

    // Every array handle of the buffer's spectra.
    static std::vector<int32_t> Arrays(int32_t h)
    {
        std::vector<int32_t> R;
        for (int32_t p = 0; p < SpcDataBuffGetPkgCount(h); ++p)
            for (int32_t s = 0; s < SpcDataBuffGetSpcCount(h, p); ++s)
                for (int32_t k : {SDB_KIND_Y, SDB_KIND_MRK})
                    R.push_back(SpcDataBuffGetArr(h, p, s, k));
        return R;
    }

    static std::vector<int32_t> Ints(int32_t hArr)
    {
        std::vector<int32_t> R;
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
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_YORG), -1);
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, 6), -1);

    QUuid G;
    ASSERT_TRUE(SpcDataBuffGetSpcGUID(h, 0, 0, G));
    EXPECT_FALSE(G.isNull());
    int32_t B = -1, P = -1, S = -1;
    ASSERT_TRUE(SpcDataBuffFindSpcId(SpcDataBuffGetSpcId(h, 0, 0), B, P, S));
    EXPECT_EQ((std::array{B, P, S}), (std::array{h, 0, 0}));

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
    for (const Case &C : Refused)
        EXPECT_EQ(SpcDataBuffCreate(C.Pkg, C.Spc, C.Len, BDT_FLOAT32), -1) << C.Pkg << " " << C.Spc << " " << C.Len;
    EXPECT_EQ(SpcDataBuffTableLength(), 0) << "no slot taken by a refused creation";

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

    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_SINGLE));
    EXPECT_FALSE(ArrIsValid(OwnX11)) << "spectrum 1 no longer owns an X array";
    EXPECT_FALSE(SpcDataBuffIsArrValid(h, 1, 1, SDB_KIND_X));
    EXPECT_EQ(SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X), SpcDataBuffGetArr(h, 1, 0, SDB_KIND_X));
    EXPECT_NE(SpcDataBuffGetArr(h, 1, 0, SDB_KIND_X), SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X));

    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_BUFFER));
    EXPECT_EQ(SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X), SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X));
    EXPECT_FALSE(SpcDataBuffIsArrValid(h, 1, 0, SDB_KIND_X));

    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_NONE));
    EXPECT_EQ(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X), -1);

    // Back to one X array each, zero-filled (no channel numbers here).
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_MULTI));
    const int32_t New = SpcDataBuffGetArr(h, 1, 2, SDB_KIND_X);
    ASSERT_NE(New, -1);
    EXPECT_EQ(Ints(New), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(SpcDataBuffTest, GrowingASpectrumKeepsItsDataAndContinuesX)
{
    const int32_t h = SpcDataBuffCreate(1, 1, 3, BDT_FLOAT32);
    const int32_t hX = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
    ASSERT_TRUE(ArrOpenSession(hX, ArrSessionWrite));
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
    EXPECT_EQ(SpcDataBuffGetSpcId(h, 0, 0), Id) << "the released id is the first free one";

    // A spectrum index past the end appends one.
    int32_t Spc = -1;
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
    EXPECT_EQ(SpcDataBuffTableLength(), 22);
    SpcDataBuffFree(H[7]);
    SpcDataBuffFree(H[3]);
    EXPECT_EQ(SpcDataBuffCreate(1, 1, 1, BDT_FLOAT32), 3);

    std::vector<int32_t> All;
    for (int32_t h = 0; h < SpcDataBuffTableLength(); ++h)
        for (int32_t a : Arrays(h))
            All.push_back(a);
    SpcDataBuffFreeAll();
    EXPECT_EQ(SpcDataBuffTableLength(), 0);
    for (int32_t a : All)
        EXPECT_FALSE(ArrIsValid(a));
}

} // namespace
