/*
 * Checks the operations on a buffer's images: range texts, the histogram box, contrast choices,
 * clearing and converting, list item heights and the events of the scan menu. Most tests fill
 * small images or set bins by hand, call one function, and compare its result with values worked
 * out from a simple rule. Where a function reports through events, earlier ones are taken first so
 * that the comparison sees just its own. Settings shared by the whole program are saved and put
 * back within the test that changes them.
 */
#include "gallery/ImgBuff_U.h"

#include "GalleryFixture.h"

#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgRange_L.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

using testutil::TMessageCatcher;

class BuffersOpsTest : public testutil::TBuffersWndTest {};

TEST_F(BuffersOpsTest, RangeTextsAreIntegersAndPercentOfTheBitDepth)
{
    PImgBuffer B = Make(1, 4, 4, itWord);
    Fill(B, 0, 4, 4, itWord, [](int32_t x, int32_t) { return 100 * x; });
    ImgSetNumBits(B, 0, 12);
    struct TCase {
        double Min, Max;
        int32_t Bits;
        QStringList Texts; // min, centre, max, percents
    };
    const double Inf = std::numeric_limits<double>::infinity();
    // Percents are taken of 2^Bits: with 12 bits, 1024 / 4096 is 25 and 2048 / 4096 is 50. Numbers
    // are rounded, so 10.6 shows as 11 and the centre 15.4 as 15. In the last case the ends are
    // held at 9.2e18, inside the 64-bit range, and the centre of -Inf and Inf has no value, hence
    // NaN.
    const TCase Cases[] = {
        {0, 2048, 12, {"0", "1024", "2048", "0", "25", "50"}},
        {10.6, 20.2, 12, {"11", "15", "20", "0", "0", "0"}},
        {0, 65535, 16, {"0", "32768", "65535", "0", "50", "100"}},
        // A bit depth beyond any table and a range beyond the integers.
        {-Inf, Inf, 70, {"-9200000000000000000", "NaN", "9200000000000000000", "0", "0", "0"}},
    };
    for (const TCase &C : Cases) {
        ImgSetVisRange(B, 0, C.Min, C.Max);
        ImgSetNumBits(B, 0, C.Bits);
        TImgBuffRangeTexts T;
        ASSERT_TRUE(ImgBuffRangeTexts(B, T));
        EXPECT_EQ((QStringList{T.Min, T.Centre, T.Max, T.PercentMin, T.PercentCentre, T.PercentMax}), C.Texts)
            << C.Max;
    }
    // A float image shows its fractions.
    Fill(B, 0, 4, 2, itFloat32, [](int32_t x, int32_t y) { return x + 4 * y - 2.5; });
    // These are the extremes of the filled values: 0 + 0 - 2.5 and 3 + 4 - 2.5 = 4.5, with the
    // centre at 1.
    ImgSetVisRange(B, 0, -2.5, 4.5);
    TImgBuffRangeTexts T;
    ASSERT_TRUE(ImgBuffRangeTexts(B, T));
    EXPECT_EQ((QStringList{T.Min, T.Centre, T.Max}), (QStringList{"-2.5", "1", "4.5"}));
}

TEST_F(BuffersOpsTest, TheHistogramBoxPostsAroundItsPaintAndDividesByNothing)
{
    PImgBuffer B = Make(1, 4, 4, itByte);
    auto &Bins = ImgSlot(B, 0).OprHdrImg.HistogVis;
    Bins.fill(0);
    Bins[10] = 50;
    Events.Delivered();
    const QImage Bmp = ImgBuffHistogramImage(B, 101, {}, 0xF0F0F0);
    ASSERT_EQ(Bmp.size(), QSize(256, 101));
    // Columns 127 and 128 carry red marks near the top and the bottom edge, whatever the bins
    // hold.
    EXPECT_EQ(QColor(Bmp.pixel(127, 3)), QColor(Qt::red));
    EXPECT_EQ(QColor(Bmp.pixel(128, 97)), QColor(Qt::red));
    const std::vector<intptr_t> Ids = PostedFor(B, 0);
    EXPECT_EQ(Ids, (std::vector<intptr_t>{EvtBufHistogPaintBegin, EvtBufHistogPaintEnd}));
    // No pixel at all: nothing divides by zero.
    Bins.fill(0);
    EXPECT_FALSE(ImgBuffHistogramImage(B, 10, {}, 0).isNull());
}

// Every pixel of the box against its rule: with peak the fullest of bins
// 1..254 (at least 1), bin b's bar stands in column b from row
// (h - 1) - Trunc(count / peak * (h - 1)) to the bottom; bins 0 and 255 draw
// nothing, and the background shows wherever no bar stands. A flat
// histogram (an 8-bit gradient, a float or 16-bit image spread evenly) fills
// the box; clipped ends do not flatten the inner bins.
TEST_F(BuffersOpsTest, TheHistogramBoxDrawsEachBinAgainstTheFullestInnerBin)
{
    PImgBuffer B = Make(1, 4, 4, itByte);
    auto &Bins = ImgSlot(B, 0).OprHdrImg.HistogVis;
    const uint32_t FaceRef = 0xD0E0F0; // 0x00BBGGRR
    // The reference keeps red in its lowest byte, so 0xD0E0F0 turns into red F0, green E0 and blue
    // D0.
    const QColor Face(0xF0, 0xE0, 0xD0);
    struct TCase {
        const char *Name;
        std::function<int32_t(int32_t)> Count;
    };
    const TCase Cases[] = {
        {"flat gradient", [](int32_t) { return 1024; }},
        {"saturated ends", [](int32_t b) { return b == 0 || b == 255 ? 1000000 : b == 10 ? 50 : b == 20 ? 25 : 0; }},
        {"one bin of a float image", [](int32_t b) { return b == 100 ? 512 * 512 : 0; }},
        {"a 16-bit LZW image's spread", [](int32_t b) { return 4000 + (b * 37) % 1500; }},
        {"single pixels", [](int32_t b) { return b % 3 == 0 ? 1 : 0; }},
        {"empty", [](int32_t) { return 0; }},
    };
    for (const int32_t H : {60, 101}) {
        for (const TCase &C : Cases) {
            for (int32_t b = 0; b < 256; ++b)
                Bins[size_t(b)] = C.Count(b);
            // Starting at 1 keeps the division below defined for an empty histogram. The end bins
            // are left out: with a million in bins 0 and 255 the peak is still the 50 of bin 10,
            // so at height 101 bin 20 with 25 starts at row 100 - 50 = 50.
            double Peak = 1;
            bool Any = false;
            for (int32_t b = 1; b <= 254; ++b) {
                Peak = std::max<double>(Peak, Bins[size_t(b)]);
                Any = Any || Bins[size_t(b)] > 0;
            }
            const QImage Bmp = ImgBuffHistogramImage(B, H, {}, FaceRef);
            ASSERT_EQ(Bmp.size(), QSize(256, H)) << C.Name;
            int64_t Wrong = 0, Tops = 0;
            for (int32_t x = 1; x <= 255; ++x) {
                // An empty inner bin gives row H - 1, not H, so its column still has one black
                // pixel at the bottom. For column 255 the top is H, which lies below the box and
                // means no bar at all. Column 0 is not compared.
                const int32_t Top = x == 255 ? H : (H - 1) - int32_t(std::trunc(Bins[size_t(x)] / Peak * (H - 1)));
                Tops += Top == 0;
                for (int32_t y = 0; y < H; ++y) {
                    // Rows near both edges of the two middle columns may be red, so they are
                    // skipped; the rows between them still have to follow the bar.
                    const bool RedMark = (x == 127 || x == 128) && (y <= 8 || y >= H - 8);
                    if (RedMark)
                        continue;
                    const QColor Want = y >= Top ? QColor(Qt::black) : Face;
                    // Each mismatch is counted, but just the first three are printed, so a wrong
                    // bar does not flood the log.
                    if (QColor(Bmp.pixel(x, y)) != Want && Wrong++ < 3)
                        ADD_FAILURE() << C.Name << " h " << H << ": pixel (" << x << ", " << y << ") bar top " << Top;
                }
            }
            EXPECT_EQ(Wrong, 0) << C.Name << " h " << H;
            // The fullest inner bin reaches the top (when any bin counts).
            EXPECT_EQ(Tops > 0, Any) << C.Name << " h " << H;
        }
    }
    Bins.fill(1024);
    const QImage Flat = ImgBuffHistogramImage(B, 60, {}, FaceRef);
    for (int32_t x : {1, 64, 200, 254})
        EXPECT_EQ(QColor(Flat.pixel(x, 0)), QColor(Qt::black)) << "a flat histogram fills the box at " << x;
}

TEST_F(BuffersOpsTest, ContrastModesPickTheCursorType)
{
    struct TCase {
        int32_t Mode, Last, Type;
    };
    // Mode 5 is the one that looks at Last: 0 stays type 0, while 1 and 3 give type 1. Modes 4, 6
    // and 7 have fixed types, and -1 means the mode has no cursor type.
    for (const TCase &C : {TCase{4, 0, 4}, TCase{5, 0, 0}, TCase{5, 1, 1}, TCase{5, 3, 1}, TCase{6, 0, 2},
                           TCase{7, 0, 3}, TCase{0, 2, -1}, TCase{9, 2, -1}})
        EXPECT_EQ(ImgBuffContrastCursorType(C.Mode, C.Last), C.Type) << C.Mode << " " << C.Last;
}

TEST_F(BuffersOpsTest, HistogramStepsSetTheRangeOfTheTargetsAndKeepTheMode)
{
    PImgBuffer B = Make(3, 4, 4, itWord);
    for (int32_t I = 0; I < 3; ++I)
        Fill(B, I, 4, 4, itWord, [](int32_t x, int32_t) { return 1000 * x; });
    B->ContrastMode = cmMinMax;
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 2, true);
    Events.Delivered();
    // Images 0 and 2 are marked, so they take the new upper limit of 50 while image 1 keeps its
    // own. The contrast mode must stay cmMinMax although the range was set by hand.
    ImgBuffHistogAction(B, 0, true, 5, 50);
    EXPECT_EQ(B->ContrastMode, cmMinMax);
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, 2, Lo, Hi);
    EXPECT_EQ(Hi, 50);
    ImgGetVisRange(B, 1, Lo, Hi);
    EXPECT_NE(Hi, 50);
    const std::vector<testutil::TRecEvent> E = Events.Delivered();
    // A set, because it matters which images are drawn again, not how often.
    std::set<intptr_t> Rendered;
    for (const auto &R : E)
        if (R.Window && R.Id == EvtWndRender)
            Rendered.insert(R.P2);
    EXPECT_EQ(Rendered, (std::set<intptr_t>{0, 2}));
}

TEST_F(BuffersOpsTest, ClearConvertAndImageTypeRespectLocksAndKeepOtherFlags)
{
    PImgBuffer B = Make(3, 4, 4, itWord);
    Fill(B, 0, 4, 4, itWord, [](int32_t x, int32_t) { return 10 * x; });
    Fill(B, 1, 4, 4, itWord, [](int32_t x, int32_t) { return 10 * x; });
    ImgSetNumBits(B, 0, 12);
    ImgSetLocked(B, 1, true);
    {
        TMessageCatcher Catch;
        EXPECT_FALSE(ImgBuffClearImage(B, 1));
        EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Can not clear locked image!")});
        EXPECT_FALSE(ImgBuffConvertImage(B, 1, itByte));
        EXPECT_FALSE(ImgBuffClearImage(B, 7));
        // Converting the locked image and clearing the index 7, which does not exist, are refused
        // without a message, so the count stays at one.
        EXPECT_EQ(Catch.Messages.size(), 1);
    }
    EXPECT_TRUE(ImgBuffConvertImage(B, 0, itFloat32));
    EXPECT_EQ(Type(B, 0), itFloat32);

    ImgBuffActivate(B, 0, 0);
    // The two FFT flags exclude each other: setting fhiFFTCentred has to remove fhiFFT, and 0
    // removes both. The data type bits share the same flag word and must come through unchanged.
    ImgSetFileFlags(B, 0, ImgGetFileFlags(B, 0) | fhiFFT);
    ImgBuffSetImageType(B, fhiFFTCentred);
    EXPECT_EQ(ImgGetFileFlags(B, 0) & (fhiFFT | fhiFFTCentred), fhiFFTCentred);
    EXPECT_EQ(ImgGetFileFlags(B, 0) & fhiDataBits, fhiFloat32);
    ImgBuffSetImageType(B, 0);
    EXPECT_EQ(ImgGetFileFlags(B, 0) & (fhiFFT | fhiFFTCentred), 0);

    Events.Delivered();
    // -1 stands for the active image, which is 0 here.
    EXPECT_TRUE(ImgBuffClearImage(B, -1));
    EXPECT_TRUE(ImgIsEmpty(B, 0));
}

TEST_F(BuffersOpsTest, ListItemsFitOneOrTwoLinesOrTheLargerPreview)
{
    const int32_t SavedH = ImgListTextHeight, SavedP = ImgListPreviewIndex;
    const bool SavedShow = ImgListShowPreview, SavedD = ImgListShowDetails;
    const double SavedScale = ImgListScale;
    ImgListTextHeight = 20;
    ImgListShowPreview = false;
    ImgListShowDetails = false;
    EXPECT_EQ(ImgBuffListItemHeight(), 20);
    ImgListShowDetails = true;
    EXPECT_EQ(ImgBuffListItemHeight(), 40);
    ImgListShowPreview = true;
    ImgListScale = 1;
    // The preview adds 2 to its size, and the larger of preview and text wins: 128 + 2 = 130 beats
    // the two lines of 20, while 24 + 2 = 26 loses to 40.
    ImgListPreviewIndex = 9; // 128
    EXPECT_EQ(ImgBuffListItemHeight(), 130);
    ImgListPreviewIndex = 2; // 24
    EXPECT_EQ(ImgBuffListItemHeight(), 40);
    EXPECT_GT(ImgBuffListLineHeight(QFont()), 1);
    ImgListTextHeight = SavedH;
    ImgListPreviewIndex = SavedP;
    ImgListShowPreview = SavedShow;
    ImgListShowDetails = SavedD;
    ImgListScale = SavedScale;
}

TEST_F(BuffersOpsTest, TheScanMenuPostsItsEventsForTheActiveImage)
{
    PImgBuffer B = Make(3, 4, 4, itByte);
    ImgBuffActivate(B, 1, 0);
    Events.Delivered();
    ImgBuffPostScanStart(B, 2);
    ImgBuffPostScanSync(B, true);
    ImgBuffPostScanCycle(B, false, -1);
    ImgBuffPostScanSeries(B, true);
    ImgBuffPostScanLimitCount(B);
    const intptr_t P1 = reinterpret_cast<intptr_t>(B);
    std::vector<testutil::TRecEvent> Got;
    // Other events may be recorded along the way, so just the scan ids are kept;
    // EvtBufMetricUnitChanged is left out by name.
    for (const auto &E : Events.Delivered())
        if (E.Id >= EvtBufScanStart && E.Id <= EvtBufScanLimitCount && E.Id != EvtBufMetricUnitChanged)
            Got.push_back(E);
    EXPECT_EQ(Got, (std::vector<testutil::TRecEvent>{{EvtBufScanStart, P1, 1, 2},
                                                      {EvtBufScanSync, P1, 1, 1},
                                                      {EvtBufScanCycle, P1, 1, 0, -1},
                                                      {EvtBufScanSeries, P1, 1, 1},
                                                      {EvtBufScanLimitCount, P1, 1}}));
    // Index 9 lies outside the three images, and the scan image reads 0 afterwards.
    ImgBuffSetScanTarget(B, 9);
    EXPECT_EQ(ImgBuffGetScanImg(B), 0);
    ImgBuffSetScanTarget(B, 2);
    EXPECT_EQ(ImgBuffGetScanImg(B), 2);
}

} // namespace

namespace {

// The fixture class is visible here because unnamed namespaces in one source file are the same
// namespace.
TEST_F(BuffersOpsTest, TheContrastComboFollowsTheCurrentBufferAndKeepsItsTenItems)
{
    PImgBuffer B = Make(1, 4, 4, itByte);
    QStringList Items = ImgBuffContrastItems();
    ASSERT_EQ(Items.size(), 10);
    EXPECT_EQ(Items[3], QStringLiteral("0/Max"));
    int32_t Current = 2;
    // Ten items already include the handy entry, so neither adding nor removing it may change the
    // list or the chosen item.
    ImgBuffSetHandyEntry(Items, Current, true);
    ImgBuffSetHandyEntry(Items, Current, false);
    EXPECT_EQ(Items, ImgBuffContrastItems());
    EXPECT_EQ(Current, 2);
    // A list of eight gets the ninth, which goes again with item 5 chosen.
    QStringList Eight = Items.mid(0, 8);
    ImgBuffSetHandyEntry(Eight, Current, true);
    EXPECT_EQ(Eight.last(), QStringLiteral("Handy"));
    ImgBuffSetHandyEntry(Eight, Current, false);
    EXPECT_EQ(Eight.size(), 8);
    EXPECT_EQ(Current, 5);

    int32_t Index = -7;
    B->ContrastMode = cmLine;
    ASSERT_TRUE(ImgBuffShowContrastMode(B, 10, Index));
    EXPECT_EQ(Index, cmLine);
    // 12 lies beyond the ten items, so the combo falls back to cmCursor instead of getting an
    // index it does not have.
    B->ContrastMode = 12;
    ASSERT_TRUE(ImgBuffShowContrastMode(B, 10, Index));
    EXPECT_EQ(Index, cmCursor);
    // The buffer is matched by its name, not by its address: a separate object called "buftest" is
    // accepted, while "OTHER" is refused. The -7 shows that a refusal leaves Index untouched.
    tImgBuff Other;
    Other.NameBuff = QStringLiteral("buftest");
    Index = -7;
    EXPECT_TRUE(ImgBuffShowContrastMode(&Other, 10, Index));
    Other.NameBuff = QStringLiteral("OTHER");
    Index = -7;
    EXPECT_FALSE(ImgBuffShowContrastMode(&Other, 10, Index));
    EXPECT_EQ(Index, -7);
}

} // namespace
