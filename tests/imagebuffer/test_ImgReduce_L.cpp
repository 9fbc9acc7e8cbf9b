/*
 * Checks block reduction by picking, summing and averaging, and the storing of a run of Singles,
 * against results worked out with plain loops. The block tests fill a source array, read back what
 * its items hold, reduce it, and compare each result item with the matching block of that copy.
 * Expected sums and means pass through the same item conversion as the destination type needs, so
 * the comparisons can be exact instead of within a tolerance. Where a loop switches wide vectors
 * on or off, the old setting is put back before an assertion can leave the test.
 */
#include "imagebuffer/ImgReduce_L.h"

#include "TestArray.h"
#include "TestProcessors.h"
#include "core/Array_L.h"
#include "core/ItemTraits_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using testutil::TTestArray;

// Value V stored in an item of Type and read back, through the item conversion.
double StoredAs(int32_t Type, const void *V, int32_t ValType)
{
    // 32 bytes hold one item of any type used here, the widest being 8 bytes. ValType must name
    // what V really points to: callers pass a Double with itFloat64 and a Single with itFloat32.
    // Any rounding or clamping on the way into Type is then part of the returned value.
    uint8_t Item[32] = {};
    double Back = 0;
    EXPECT_TRUE(ArrConvertRun(Item, 0, Type, V, 0, ValType, 1));
    EXPECT_TRUE(ArrConvertRun(&Back, 0, itFloat64, Item, 0, Type, 1));
    return Back;
}

using TGreyItems = TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64>;

// Items written and read in their own type: the value conversions lack some
// types (Int64).
void PutTyped(int32_t Handle, const std::function<double(int32_t, int32_t)> &F)
{
    // The session stays open until the function ends, so the line pointers are used only while it
    // lasts.
    const TArrSession S(Handle, ArrSessionWrite);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(ItemDispatch<TGreyItems>(ArrGetItemType(Handle), [&](auto Tag) {
        using T = typename decltype(Tag)::type;
        // T(...) is a plain cast with no clamping, and a value outside T's range would be
        // undefined behaviour for integers. F must therefore stay within the range of the array's
        // type, as Sample does.
        for (int32_t Y = 0; Y < ArrGetHeight(Handle); ++Y)
            for (int32_t X = 0; X < ArrGetWidth(Handle); ++X)
                static_cast<T *>(ArrGetLine(Handle, Y))[X] = T(F(X, Y));
    }));
}

// Returns the items row by row without gaps, so item (X, Y) is at Y * width + X. Doubles hold the
// Int64 test values exactly, because these are powers of two or whole numbers below 1000.
std::vector<double> Typed(int32_t Handle)
{
    std::vector<double> R;
    const TArrSession S(Handle, ArrSessionRead);
    // EXPECT instead of ASSERT, since ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(ItemDispatch<TGreyItems>(ArrGetItemType(Handle), [&](auto Tag) {
        using T = typename decltype(Tag)::type;
        for (int32_t Y = 0; Y < ArrGetHeight(Handle); ++Y)
            for (int32_t X = 0; X < ArrGetWidth(Handle); ++X)
                R.push_back(double(static_cast<const T *>(ArrGetLine(Handle, Y))[X]));
    }));
    return R;
}

// Independent reference: block (Ox, Oy) clipped to the source, its items added
// from 0 row by row, item by item.
struct TRef {
    // Row by row, W * H items, as Typed and Grey return them.
    std::vector<double> S;
    int32_t W, H;
    // N returns how many items the clipped block holds: with W = 23 and Kx = 16, block column 1
    // covers columns 16 to 22, which is 7 per row. A block that starts beyond the source gives N =
    // 0, so callers that divide by N must stay inside the result's size.
    double Block(int32_t Ox, int32_t Oy, int32_t Kx, int32_t Ky, int32_t &N) const
    {
        double Sum = 0;
        N = 0;
        for (int32_t Y = Oy * Ky; Y < std::min(H, Oy * Ky + Ky); ++Y)
            for (int32_t X = Ox * Kx; X < std::min(W, Ox * Kx + Kx); ++X)
                Sum = Sum + S[size_t(Y * W + X)], ++N;
        return Sum;
    }
};

// Values that reach each type's ends, and for the rounding types magnitudes
// far apart, so that another order of the adds shows.
double Sample(int32_t Type, int32_t X, int32_t Y)
{
    // The product wraps in unsigned arithmetic, which is well defined, so a position gives the
    // same H on every run. H then chooses both the kind of value and the value itself.
    const uint32_t H = uint32_t(X * 7919 + Y * 104729) * 2654435761u;
    switch (Type) {
    case itByte:
        return H % 3 == 0 ? 255 : double(H % 256);
    case itInt16:
        return H % 3 == 0 ? -32768 : double(int32_t(H % 65536) - 32768);
    case itWord32:
        return H % 3 == 0 ? 4294967295.0 : double(H);
    case itInt64:
        // Near 2^60 neighbouring Doubles are 128 or 256 apart, so adding items below 1000 to such
        // a sum is rounded and the order of the adds matters here too.
        return (H % 2 ? -1.0 : 1.0) * (H % 3 == 0 ? std::ldexp(1.0, 60) : double(H % 1000));
    default: // Single and Double
        // The exponent runs from -25 to 24 and the fraction has 16 bits, so a Single holds each
        // value exactly. A sum may need bits from 2^-41 up to 2^25, more than the 53 of a Double,
        // and is therefore rounded.
        return (H % 2 ? -1.0 : 1.0) * std::ldexp(1.0 + double(H % 65536) / 65536.0, int32_t(H % 50) - 25);
    }
}

TEST(ImgReduceBlocks, EveryOperationMatchesItsReference)
{
    // Edges says whether the partial blocks at the right and bottom give result items or are
    // dropped.
    struct TShape {
        int32_t Kx, Ky;
        bool Edges;
    };
    // Odd factors, the loops of their own (2, 3, 4), blocks wider than the
    // source's rest and a block taller than the whole source.
    const TShape Shapes[] = {{2, 3, true}, {2, 3, false}, {3, 2, true}, {4, 4, false}, {5, 1, true},
                             {1, 4, true}, {16, 32, true}, {23, 17, false}};
    // Both sizes are prime, so each factor above 1 leaves a rest, except 23 x 17, which takes the
    // whole source as one block.
    const int32_t W = 23, H = 17;
    for (const int32_t Type : {itByte, itInt16, itWord32, itInt64, itFloat32, itFloat64}) {
        TTestArray Src(W, H, Type);
        PutTyped(Src.Handle, [&](int32_t X, int32_t Y) { return Sample(Type, X, Y); });
        // The reference starts from the items as stored, not from Sample, so the conversion into
        // the source type cannot cause a difference.
        const TRef Ref{Typed(Src.Handle), W, H};
        for (const TShape &Sh : Shapes)
            for (const TBlockOp Op : {TBlockOp::Pick, TBlockOp::Sum, TBlockOp::Mean})
                for (const bool Wide : {true, false})
                    for (const int32_t Workers : {1, 3}) {
                        // Sums go to Double (exact) and Single (rounded once) levels,
                        // means and picks into the source's items; Singles have no
                        // conversion into Int64 items.
                        const int32_t DstType = Op == TBlockOp::Sum                           ? (Workers == 1 ? itFloat64 : itFloat32)
                                                : Op == TBlockOp::Mean && Type == itInt64 ? itFloat64
                                                                                          : Type;
                        SCOPED_TRACE(testing::Message() << "type " << Type << ", " << Sh.Kx << " x " << Sh.Ky
                                                        << (Sh.Edges ? " with edges" : "") << ", op " << int(Op)
                                                        << ", wide " << Wide << ", workers " << Workers);
                        // The bool adds 0 or 1: 23 columns by 5 with edges give 4 + 1 = 5, by 2
                        // without edges 11. With Ky = 32 the 17 rows give 0 + 1 = 1.
                        const int32_t OW = W / Sh.Kx + (Sh.Edges && W % Sh.Kx > 0);
                        const int32_t OH = H / Sh.Ky + (Sh.Edges && H % Sh.Ky > 0);
                        // One column and one row more than the result needs, filled with 7, which
                        // every destination type holds exactly. A write past the result's edge
                        // changes one of them.
                        TTestArray Dst(OW + 1, OH + 1, DstType);
                        PutTyped(Dst.Handle, [](int32_t, int32_t) { return 7.0; });
                        const bool Was = ArrAllowWideVectors(Wide);
                        const bool Ok =
                            ImgReduceBlocks(Src.Handle, Dst.Handle, {.Op = Op, .Kx = Sh.Kx, .Ky = Sh.Ky, .Edges = Sh.Edges, .Workers = Workers});
                        // Put back before ASSERT_TRUE, which would otherwise leave the test with
                        // the setting changed for the tests after it.
                        ArrAllowWideVectors(Was);
                        ASSERT_TRUE(Ok);
                        const std::vector<double> Got = Typed(Dst.Handle);
                        for (int32_t Y = 0; Y <= OH; ++Y)
                            for (int32_t X = 0; X <= OW; ++X) {
                                double Want = 7.0; // the column and row beyond the result stay
                                if (X < OW && Y < OH) {
                                    int32_t N = 0;
                                    const double Sum = Ref.Block(X, Y, Sh.Kx, Sh.Ky, N);
                                    // The quotient is taken in Double and rounded once to Single,
                                    // and only then stored. Means in Double items are thus
                                    // expected to have Single precision as well.
                                    const float Mean = float(Sum / N);
                                    // Picking takes the top-left item of the block: for block (1,
                                    // 1) of 2 x 3 that is index 3 * 23 + 2 = 71.
                                    Want = Op == TBlockOp::Pick ? Ref.S[size_t(Y * Sh.Ky * W + X * Sh.Kx)]
                                           : Op == TBlockOp::Sum ? StoredAs(DstType, &Sum, itFloat64)
                                                                 : StoredAs(DstType, &Mean, itFloat32);
                                }
                                ASSERT_EQ(Got[size_t(Y * (OW + 1) + X)], Want) << "at " << X << ", " << Y;
                            }
                    }
    }
}

// Blocks of up to 2^16 items: sums beyond 32 bits, means that only Double
// holds exactly before they are rounded.
TEST(ImgReduceBlocks, LargeBlocksOfWordsKeepExactSumsAndMeans)
{
    // X * Y is at most 255 * 256 = 65280, so the values always fit a Word.
    TTestArray Src(256, 257, itWord, [](int32_t X, int32_t Y) { return (X + Y) % 3 == 0 ? 65535.0 : double(X * Y % 65536); });
    const TRef Ref{Src.Grey(), 256, 257};
    // 16 divides the width but leaves one row, 17 leaves one column and two rows, and 256 gives a
    // full block of 65536 items above a block one row high.
    for (const int32_t K : {16, 17, 256}) {
        TTestArray Sum(300, 300, itFloat64), Mean(300, 300, itWord);
        ASSERT_TRUE(ImgReduceBlocks(Src.Handle, Sum.Handle, {.Op = TBlockOp::Sum, .Kx = K, .Ky = K, .Edges = true}));
        ASSERT_TRUE(ImgReduceBlocks(Src.Handle, Mean.Handle, {.Op = TBlockOp::Mean, .Kx = K, .Ky = K, .Edges = true}));
        // Rounded up, since partial blocks count: K = 17 gives 16 x 16 results, K = 256 gives 1 x
        // 2. Both fit the 300 x 300 arrays, of which only this part is compared.
        const int32_t OW = (256 + K - 1) / K, OH = (257 + K - 1) / K;
        for (int32_t Y = 0; Y < OH; ++Y)
            for (int32_t X = 0; X < OW; ++X) {
                int32_t N = 0;
                const double S = Ref.Block(X, Y, K, K, N);
                const float M = float(S / N);
                ASSERT_EQ(Sum.At<double>(X, Y), S) << K << " at " << X << ", " << Y;
                ASSERT_EQ(double(Mean.At<uint16_t>(X, Y)), StoredAs(itWord, &M, itFloat32)) << K << " at " << X << ", " << Y;
            }
    }
}

TEST(ImgReduceBlocks, RefusesWhatItCannotReduce)
{
    TTestArray Src(6, 6, itWord, [](int32_t X, int32_t Y) { return X + 10 * Y; });
    TTestArray Dst(3, 3, itWord, [](int32_t, int32_t) { return 1.0; });
    // Too low for 2 x 2 blocks, which need 3 x 3, and too narrow for 1 x 3 blocks, which need 6 x
    // 2.
    TTestArray Small(3, 2, itWord);
    TTestArray Colour(6, 6, itRGB24), ColourDst(3, 3, itRGB24);
    std::vector<TRGBF32> Px;
    for (int32_t I = 0; I < 36; ++I)
        Px.push_back({float(I), float(100 + I), float(200 - I)});
    Colour.SetRGB(Px);
    // Compared once after all the cases, so a refused call that wrote into Dst shows there.
    const std::vector<double> Before = Dst.Grey();
    struct TCase {
        const char *What;
        int32_t Src, Dst;
        TBlockReduce R;
    };
    const TCase Cases[] = {
        {"factor 0", Src.Handle, Dst.Handle, {.Op = TBlockOp::Sum, .Kx = 0, .Ky = 2}},
        {"negative factor", Src.Handle, Dst.Handle, {.Op = TBlockOp::Pick, .Kx = 2, .Ky = -2}},
        {"in place", Src.Handle, Src.Handle, {.Op = TBlockOp::Mean, .Kx = 2, .Ky = 2}},
        {"no such array", 9999, Dst.Handle, {.Op = TBlockOp::Pick, .Kx = 2, .Ky = 2}},
        {"result too high", Src.Handle, Small.Handle, {.Op = TBlockOp::Sum, .Kx = 2, .Ky = 2}},
        {"partial blocks too wide", Src.Handle, Small.Handle, {.Op = TBlockOp::Mean, .Kx = 1, .Ky = 3, .Edges = true}},
        {"colour sums", Colour.Handle, ColourDst.Handle, {.Op = TBlockOp::Sum, .Kx = 2, .Ky = 2}},
        {"colour means", Colour.Handle, ColourDst.Handle, {.Op = TBlockOp::Mean, .Kx = 2, .Ky = 2}},
    };
    for (const TCase &C : Cases)
        EXPECT_FALSE(ImgReduceBlocks(C.Src, C.Dst, C.R)) << C.What;
    EXPECT_EQ(Dst.Grey(), Before);
    // Colour items are picked whole.
    ASSERT_TRUE(ImgReduceBlocks(Colour.Handle, ColourDst.Handle, {.Op = TBlockOp::Pick, .Kx = 2, .Ky = 2}));
    std::vector<double> Want;
    // These are Y * 6 + X for X and Y in 0, 2, 4, the top-left pixels of the 2 x 2 blocks.
    // Channels lists each pixel as b, g, r.
    for (const int32_t I : {0, 2, 4, 12, 14, 16, 24, 26, 28})
        Want.insert(Want.end(), {double(Px[size_t(I)].b), double(Px[size_t(I)].g), double(Px[size_t(I)].r)});
    EXPECT_EQ(ColourDst.Channels(), Want);
}

// The line store gives the item conversion's values: saturated, Byte
// truncated, other integers rounded halves to even; a NaN, which the
// conversion refuses for integers, is 0.
TEST(ImgStoreSingles, StoresAsTheItemConversion)
{
    const float Nan = std::numeric_limits<float>::quiet_NaN();
    // More than eight values, so that the wide loop and its tail both run.
    const std::vector<float> V = {-1e10f, -32768.5f, -2.5f, -0.5f, 0.5f, 1.5f, 2.5f, 254.5f, 255.7f,
                                  65534.5f, 65535.4f, 65535.6f, 1e10f, 3.25f, -7.75f, 4294967040.0f};
    for (const int32_t Type : {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64})
        for (const bool Wide : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << Type << ", wide " << Wide);
            // Eight bytes per value give room for every type. Narrower items fill only the start,
            // and since whole buffers are compared, the pattern behind them also shows a write
            // past the end.
            std::vector<uint64_t> Got(V.size(), 0xA5A5A5A5A5A5A5A5u), Want(V.size(), 0xA5A5A5A5A5A5A5A5u);
            const bool Was = ArrAllowWideVectors(Wide);
            const bool Ok = ImgStoreSingles(Got.data(), Type, V.data(), int32_t(V.size()));
            // Nine again reaches both the wide loop and its tail. Stored serves as raw room for
            // nine items of Type, not as Doubles.
            std::vector<float> Nans(9, Nan);
            std::vector<double> Stored(9, -1.0);
            const bool NanOk = ImgStoreSingles(Stored.data(), Type, Nans.data(), 9);
            ArrAllowWideVectors(Was);
            ASSERT_TRUE(Ok);
            ASSERT_TRUE(ArrConvertRun(Want.data(), 0, Type, V.data(), 0, itFloat32, uint32_t(V.size())));
            EXPECT_EQ(Got, Want);
            // Single and Double items can hold a NaN, so the rule that it becomes 0 is checked for
            // the integer types only.
            if (Type == itFloat32 || Type == itFloat64)
                continue;
            ASSERT_TRUE(NanOk);
            std::vector<double> Back(9);
            ASSERT_TRUE(ArrConvertRun(Back.data(), 0, itFloat64, Stored.data(), 0, Type, 9));
            EXPECT_EQ(Back, std::vector<double>(9, 0.0));
        }
}

} // namespace
