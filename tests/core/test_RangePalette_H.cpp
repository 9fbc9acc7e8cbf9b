/*
 * Fixes the memory layout, the starting values and the copy behaviour of the range palette types.
 * The sizes matter because colour tables are read as raw bytes, and the copy test matters because
 * a palette is duplicated by plain assignment. The tests build their own objects and share
 * nothing.
 */
#include "core/RangePalette_H.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
TEST(RangePalette, StepAndBinTablesHaveTheSizesTheMappingCodeIndexesBy)
{
    tRangePalleteItem Item;
    tRangeHistogram Hist;
    // 256 colours of 3 bytes make 768, so any padding in TRGB24 would show here.
    EXPECT_EQ(sizeof(Item.ShortPal), 768u);
    EXPECT_EQ(Item.ShortPal.size(), 256u);
    EXPECT_EQ(sizeof(Item.ShortAlpha), 256u);
    EXPECT_EQ(Hist.HistArr.size(), 1000u);
    EXPECT_EQ(Hist.HistBit.size(), 1000u);
    // Colours are b, g, r bytes back to back, as bitmaps consume them.
    Item.ShortPal[1] = TRGB24{1, 2, 3};
    const auto *Bytes = reinterpret_cast<const uint8_t *>(Item.ShortPal.data());
    // Entry 1 starts at byte 3, which holds b = 1, and byte 5 holds r = 3.
    EXPECT_EQ(Bytes[3], 1);
    EXPECT_EQ(Bytes[5], 3);
}

TEST(RangePalette, AFreshPaletteHasNoSubRangesAndAnEmptyHistogram)
{
    tRangePalette Pal;
    EXPECT_TRUE(Pal.SubItems.empty());
    EXPECT_EQ(Pal.ActRange, 0);
    EXPECT_TRUE(std::all_of(Pal.Histogram.HistArr.begin(), Pal.Histogram.HistArr.end(),
                            [](int32_t N) { return N == 0; }));
    EXPECT_TRUE(std::none_of(Pal.Histogram.HistBit.begin(), Pal.Histogram.HistBit.end(),
                             [](bool B) { return B; }));

    tRangePalleteItem Item;
    EXPECT_EQ(Item.Enabled, 0);
    EXPECT_FALSE(Item.MinVal.IsFixed);
    EXPECT_EQ(Item.StatInfo.Num, 0);
    EXPECT_EQ(Item.StatInfo.Tds, 0.0);
    EXPECT_TRUE(std::all_of(Item.ShortAlpha.begin(), Item.ShortAlpha.end(),
                            [](uint8_t A) { return A == 0; }));
    EXPECT_TRUE(std::all_of(Item.ShortPal.begin(), Item.ShortPal.end(),
                            [](TRGB24 C) { return C.b == 0 && C.g == 0 && C.r == 0; }));
}

// Image headers are copied whole; a copy must not share the sub-ranges of its source.
TEST(RangePalette, ACopyOwnsItsSubRangesAndHistogram)
{
    tRangePalette Src;
    // Values are placed in the last slots, 255 and 999, so a copy that stopped short would be
    // noticed. The changes to Copy then cover an element, the list's length and the histogram.
    Src.SubItems.resize(2);
    Src.SubItems[1].MaxVal.Value = 4095;
    Src.SubItems[1].ShortPal[255] = TRGB24{10, 20, 30};
    Src.Histogram.HistArr[999] = 7;

    tRangePalette Copy = Src;
    Copy.SubItems[1].ShortPal[255].r = 0;
    Copy.SubItems.push_back({});
    Copy.Histogram.HistArr[999] = 0;

    ASSERT_EQ(Src.SubItems.size(), 2u);
    EXPECT_EQ(Src.SubItems[1].ShortPal[255].r, 30);
    EXPECT_EQ(Src.SubItems[1].MaxVal.Value, 4095.0);
    EXPECT_EQ(Src.Histogram.HistArr[999], 7);
}
} // namespace
