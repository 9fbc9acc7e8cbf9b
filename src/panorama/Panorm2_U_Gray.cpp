// Gray steps at the seams: the overlap of every placed image with its
// neighbours, the correction values at each seam by one of three methods,
// and the levelling pass that adds the line between an image's two seams'
// corrections to its pixels.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Thread_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The tiles in use: the count, but no more than the grid has cells or the tile table has slots. On
// a 3 x 2 grid a count of 5 gives 5, 8 gives 6, and a negative count gives 0.
int32_t PlacedTiles()
{
    return std::clamp(std::min(PnrmTileCount, NxPnrm * NyPnrm), 0, PnrmMaxTiles);
}

int32_t TileImg(int32_t T)
{
    return T >= 0 && T < PnrmMaxTiles ? PnrmTileImg[size_t(T)] : -1;
}

bool TileValid(int32_t T)
{
    return ImgIndexValid(ActImgBuff, TileImg(T));
}

TDataHdrImg &Hdr(int32_t T)
{
    return ImgSlot(ActImgBuff, TileImg(T)).DataHdrImg;
}

// W x H: the size of tile 0's image.
TPoint TileSize()
{
    TPoint S;
    if (TileValid(0))
        ImgGetSize(ActImgBuff, TileImg(0), S.X, S.Y);
    return S;
}

// The mean of Count lines (columns of a horizontal pair, rows of a
// vertical one) from First on, over the whole other direction.
double LinesMean(int32_t T, bool Vertical, int32_t First, int32_t Count)
{
    // For a horizontal pair the lines are columns, and a row adds Count items; for a vertical pair
    // they are rows, and rows outside the band are passed over. An array that cannot be opened, or
    // a Count below 1, gives 0.
    const int32_t A = ImgGetDataHandle(ActImgBuff, TileImg(T));
    const TArrSession S(A, ArrSessionRead);
    if (!S.Opened() || Count < 1)
        return 0;
    const int32_t W = ArrGetWidth(A), H = ArrGetHeight(A), Type = ArrGetItemType(A);
    const int32_t Across = Vertical ? H : W;
    First = std::clamp(First, 0, Across - 1);
    Count = std::min(Count, Across - First);
    double Sum = 0;
    int64_t N = 0;
    std::vector<double> Run(size_t(std::max(W, 1)));
    for (int32_t Y = 0; Y < H; ++Y) {
        if (Vertical && (Y < First || Y >= First + Count))
            continue;
        const void *Line = ArrGetLine(A, Y);
        const int32_t X0 = Vertical ? 0 : First, Len = Vertical ? W : Count;
        if (!Line || !ArrConvertRun(Run.data(), 0, itFloat64, Line, uint32_t(X0), Type, uint32_t(Len)))
            continue;
        for (int32_t I = 0; I < Len; ++I)
            Sum += Run[size_t(I)];
        N += Len;
    }
    return N > 0 ? Sum / double(N) : 0;
}

// The column titles of a phase's debug lines: line, near and far stripe,
// near and far correction.
QStringList LogNames(bool Vertical)
{
    return Vertical ? QStringList{QStringLiteral("Y"), QStringLiteral("StripeT"), QStringLiteral("StripeB"),
                                  QStringLiteral("DiffT"), QStringLiteral("DiffB")}
                    : QStringList{QStringLiteral("X"), QStringLiteral("StripeL"), QStringLiteral("StripeR"),
                                  QStringLiteral("DiffL"), QStringLiteral("DiffR")};
}

void LogPhaseName(bool Vertical)
{
    PnrmGrayDebugLog.append(Vertical ? QStringLiteral("By Columns") : QStringLiteral("By Rows"));
}

QString Dashes(int32_t N)
{
    return QString(std::max(N, 0), QLatin1Char('-'));
}

// One phase of the correction values: the pairs of neighbours by rows
// (Vertical false) or by columns, Measure giving s, xA, xB, mA and mB.
struct TSeam {
    int32_t S = 0, XA = 0, XB = 0;
    double MA = 0, MB = 0;
    bool SetIndex = true; // the line indexes of step 5 are set
};

// Walks the grid in row order and shares out the gray step of each pair of neighbours. A is the
// left or upper tile, B the right or lower one. Half the difference of their means goes to the two
// facing sides with opposite signs, and LogPair runs after the pair's values are stored.
void CoeffsPhase(bool Vertical, bool ShowProgress, const std::function<TSeam(int32_t, int32_t, bool)> &Measure,
                 const std::function<void(int32_t, int32_t)> &LogPair)
{
    const int32_t Nx = NxPnrm, Ny = NyPnrm, N = PlacedTiles();
    const TPoint Size = TileSize();
    const int32_t Last = (Vertical ? Size.Y : Size.X) - 1;
    const int32_t Near = Vertical ? PnrmSideTop : PnrmSideLeft, Far = Vertical ? PnrmSideBottom : PnrmSideRight;
    // There is one pair fewer than tiles along the phase's direction: a grid of 4 columns and 3
    // rows has 3 x 3 pairs by rows and 4 x 2 by columns.
    const int32_t Rows = Vertical ? Ny - 1 : Ny, Cols = Vertical ? Nx : Nx - 1;
    for (int32_t R = 0; R < Rows; ++R) {
        for (int32_t C = 0; C < Cols; ++C) {
            const int32_t A = R * Nx + C, B = Vertical ? A + Nx : A + 1;
            if (B >= N || !TileValid(A) || !TileValid(B))
                continue;
            TSeam M = Measure(A, B, Vertical);
            // Means of 120 in A and 100 in B give D = 10: A's far side gets -10, B's near side
            // +10, and both meet at 110. Without an overlap there is nothing to compare and D is
            // 0.
            const double D = M.S < 1 ? 0.0 : (M.MA - M.MB) / 2;
            TDataHdrImg &HA = Hdr(A), &HB = Hdr(B);
            // A side with no overlap gets a correction of 0, so the correction fades out towards a
            // free edge. A near side that does overlap is left alone, since it holds the value
            // from the pair in which this tile was B.
            if (HA.MergeStripeWidth[size_t(Near)] == 0)
                std::fill(HA.EqualizeLines[size_t(Near)].begin(), HA.EqualizeLines[size_t(Near)].end(), 0.0);
            std::fill(HA.EqualizeLines[size_t(Far)].begin(), HA.EqualizeLines[size_t(Far)].end(), -D);
            std::fill(HB.EqualizeLines[size_t(Near)].begin(), HB.EqualizeLines[size_t(Near)].end(), D);
            if (HB.MergeStripeWidth[size_t(Far)] == 0)
                std::fill(HB.EqualizeLines[size_t(Far)].begin(), HB.EqualizeLines[size_t(Far)].end(), 0.0);
            // Free sides take the tile's outer lines, 0 and Last, as the ends of the correction
            // line. Where SetIndex is false, the indexes keep what CoeffsRun or an earlier pair
            // put there.
            if (M.SetIndex) {
                if (HA.MergeStripeWidth[size_t(Near)] < 1)
                    HA.CorrLineIndex[size_t(Near)] = 0;
                HA.CorrLineIndex[size_t(Far)] = M.XA;
                HB.CorrLineIndex[size_t(Near)] = M.XB;
                if (HB.MergeStripeWidth[size_t(Far)] < 1)
                    HB.CorrLineIndex[size_t(Far)] = Last;
            }
            LogPair(A, B);
            if (ShowProgress && N > 0)
                PrgrsStep(int32_t(std::nearbyint(100.0 / N / 2)));
        }
        if (ShowProgress)
            PanormProcessMessages();
    }
}

// Method independent: lines sized, indexes unset, progress, both phases.
void CoeffsRun(bool ShowProgress, const std::function<TSeam(int32_t, int32_t, bool)> &Measure,
               const std::function<void(bool)> &LogPhase, const std::function<void(int32_t, int32_t, bool)> &LogPair)
{
    // The left and right sides get one correction per row, the top and bottom one per column,
    // sized by tile 0. An index of -1 marks a line that no pair has set; when both ends are -1,
    // the border-line method in PanormGrayLeveling sees equal positions and takes a mean instead
    // of a slope.
    const TPoint Size = TileSize();
    for (int32_t T = 0; T < PlacedTiles(); ++T) {
        if (!TileValid(T))
            continue;
        TDataHdrImg &H = Hdr(T);
        H.EqualizeLines[PnrmSideLeft].resize(size_t(Size.Y));
        H.EqualizeLines[PnrmSideRight].resize(size_t(Size.Y));
        H.EqualizeLines[PnrmSideTop].resize(size_t(Size.X));
        H.EqualizeLines[PnrmSideBottom].resize(size_t(Size.X));
        H.CorrLineIndex.fill(-1);
    }
    if (ShowProgress) {
        PrgrsUpdate(0, 100, false);
        PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Calculate Gray Level$>, %")), false, nullptr, false);
    }
    for (const bool Vertical : {false, true}) {
        LogPhase(Vertical);
        CoeffsPhase(Vertical, ShowProgress, Measure, [&](int32_t A, int32_t B) { LogPair(A, B, Vertical); });
    }
    if (ShowProgress)
        PrgrsHide();
}

int32_t Stripe(int32_t T, int32_t Side)
{
    return Hdr(T).MergeStripeWidth[size_t(Side)];
}

// CoeffsPhase fills a side with a single value, so the first entry speaks for the whole line in
// the log; an empty line is shown as 0.
double Line0(int32_t T, int32_t Side)
{
    const TDynDoubleArr &L = Hdr(T).EqualizeLines[size_t(Side)];
    return L.empty() ? 0.0 : L[0];
}

// s, the centre lines of the overlap and the means of those lines, or of
// the whole stripe.
TSeam CentreSeam(int32_t A, int32_t B, bool Vertical, bool WholeStripe)
{
    // With sides of 100 and an overlap of 20, A's stripe is 80..99 and B's is 0..19. The centre
    // lines are 90 in A and 10 in B, the same distance into the stripe; WholeStripe averages the
    // 20 lines of each stripe instead. Without an overlap the means stay 0.
    TSeam M;
    const TPoint Size = TileSize();
    const int32_t Len = Vertical ? Size.Y : Size.X;
    M.S = Stripe(A, Vertical ? PnrmSideBottom : PnrmSideRight);
    M.XA = Len - M.S / 2;
    M.XB = M.S / 2;
    if (M.S < 1)
        return M;
    M.MA = WholeStripe ? LinesMean(A, Vertical, Len - M.S, M.S) : LinesMean(A, Vertical, M.XA, 1);
    M.MB = WholeStripe ? LinesMean(B, Vertical, 0, M.S) : LinesMean(B, Vertical, M.XB, 1);
    return M;
}

// One tile of a levelling pass: the coefficients of its lines (rows by
// rows, columns by columns) and its session for reading and writing.
struct TLevelTile {
    // KA is the slope and KB the offset, one pair per row when levelling by rows and one per
    // column when levelling by columns. The session stays open from the moment the tile is queued
    // until its group has been levelled.
    int32_t Tile = 0, Handle = -1, W = 0, H = 0, ItemType = 0;
    std::vector<double> KA, KB;
    std::unique_ptr<TArrSession> Session;
};

#if defined(__x86_64__)
// Words plus their line in one pass, each sum saturated and rounded half to
// even as CnvDoubleToWord does; the line is KA[x] * A + KB[x] (ByColumns)
// or A * x + B, a product and a sum as the row of doubles takes it. Sums
// must not be NaN: the caller passes finite coefficients only.
template <bool ByColumns>
__attribute__((target("avx2"))) void WordPlusLineAVX2(uint16_t *Row, int32_t W, const double *KA, const double *KB,
                                                      double A, double B)
{
    // The bounds are applied while the sums are still doubles, because the conversion to 32-bit
    // integers does not saturate: a sum beyond their range would come out as the most negative
    // integer.
    const __m256d Zero = _mm256_setzero_pd(), Top = _mm256_set1_pd(65535.0);
    const __m256d VA = _mm256_set1_pd(A), VB = _mm256_set1_pd(B), Four = _mm256_set1_pd(4.0),
                  Eight = _mm256_set1_pd(8.0);
    // The x positions of the next four lanes; _mm256_set_pd takes the highest lane first, so they
    // run 0, 1, 2, 3. The second half of a block adds 4, the next block 8.
    __m256d At = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    int32_t X = 0;
    for (; X + 8 <= W; X += 8) {
        const __m256i Items = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Row + X)));
        __m256d L0, L1;
        if constexpr (ByColumns) {
            L0 = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(KA + X), VA), _mm256_loadu_pd(KB + X));
            L1 = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(KA + X + 4), VA), _mm256_loadu_pd(KB + X + 4));
        } else {
            L0 = _mm256_add_pd(_mm256_mul_pd(VA, At), VB);
            L1 = _mm256_add_pd(_mm256_mul_pd(VA, _mm256_add_pd(At, Four)), VB);
            At = _mm256_add_pd(At, Eight);
        }
        const __m256d V0 = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(Items)), L0);
        const __m256d V1 = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(Items, 1)), L1);
        // Rounded in the default mode, which is halves to even.
        const __m128i R0 = _mm256_cvtpd_epi32(_mm256_min_pd(_mm256_max_pd(V0, Zero), Top));
        const __m128i R1 = _mm256_cvtpd_epi32(_mm256_min_pd(_mm256_max_pd(V1, Zero), Top));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(Row + X), _mm_packus_epi32(R0, R1));
    }
    // The last W mod 8 pixels go one at a time by the same formula: a width of 1003 leaves 3.
    for (; X < W; ++X) {
        const double L = ByColumns ? KA[X] * A + KB[X] : A * X + B;
        Row[X] = CnvDoubleToWord(double(Row[X]) + L);
    }
}
#endif

// Adds every tile's lines to its pixels, the rows of all of Group's tiles
// split over the workers. Word tiles with finite coefficients take one pass
// over each row where the processor has AVX2; the others go through a row
// of doubles and the item conversions.
void LevelTiles(const std::vector<TLevelTile> &Group, bool Vertical)
{
    if (Group.empty())
        return;
    // Start holds the first row of each tile in a row count common to the group, with the total at
    // the end. Tiles of 100 and 50 rows give 0, 100, 150.
    std::vector<int64_t> Start(Group.size() + 1, 0);
    std::vector<char> Fused(Group.size(), 0);
    for (size_t I = 0; I < Group.size(); ++I) {
        const TLevelTile &J = Group[I];
        Start[I + 1] = Start[I] + J.H;
#if defined(__x86_64__)
        const auto Finite = [](const std::vector<double> &V) {
            return std::all_of(V.begin(), V.end(), [](double D) { return std::isfinite(D); });
        };
        Fused[I] = J.ItemType == itWord && ArrWideVectors() && Finite(J.KA) && Finite(J.KB);
#endif
    }
    const int64_t Rows = Start.back();
    if (Rows > INT32_MAX)
        return;
    const int32_t Bands = ThreadWorkerCount(Rows);
    ThreadRunBands(Bands, [&](int32_t K) {
        const TBand Band = ThreadBand(int32_t(Rows), Bands, K);
        std::vector<double> Row;
        // Finds the tile in which the band begins: with starts 0, 100, 150 and first row 120,
        // upper_bound points at 150, one back is tile 1, and the row inside it is 120 - 100 = 20.
        // A band may run on into later tiles, so the index is advanced inside the loop.
        size_t I = size_t(std::upper_bound(Start.begin(), Start.end(), int64_t(Band.First)) - Start.begin()) - 1;
        for (int64_t G = Band.First; G < int64_t(Band.First) + Band.Count; ++G) {
            while (G >= Start[I + 1])
                ++I;
            const TLevelTile &J = Group[I];
            const int32_t Y = int32_t(G - Start[I]), W = J.W;
            void *Line = ArrGetLine(J.Handle, Y);
            if (!Line)
                continue;
#if defined(__x86_64__)
            if (Fused[I]) {
                if (Vertical)
                    WordPlusLineAVX2<true>(static_cast<uint16_t *>(Line), W, J.KA.data(), J.KB.data(), double(Y), 0);
                else
                    WordPlusLineAVX2<false>(static_cast<uint16_t *>(Line), W, nullptr, nullptr, J.KA[size_t(Y)],
                                            J.KB[size_t(Y)]);
                continue;
            }
#endif
            Row.resize(size_t(W));
            if (!ArrConvertRun(Row.data(), 0, itFloat64, Line, 0, J.ItemType, uint32_t(W)))
                continue;
            double *R = Row.data();
            if (Vertical) {
                const double At = Y;
                for (int32_t X = 0; X < W; ++X)
                    R[X] += J.KA[size_t(X)] * At + J.KB[size_t(X)];
            } else {
                const double A = J.KA[size_t(Y)], B = J.KB[size_t(Y)];
                for (int32_t X = 0; X < W; ++X)
                    R[X] += A * X + B;
            }
            ArrConvertRun(Line, 0, J.ItemType, Row.data(), 0, itFloat64, uint32_t(W));
        }
    });
}

} // namespace

// Takes each overlap as the intersection of two tiles' rectangles at their panorama positions and
// writes it to both facing sides. With A at x 0 and B at 80, both 100 wide, it is 100 - 80 = 20
// columns. The correction methods read these widths without measuring them, so this has to run
// before them, and again after tiles have moved.
void PanormCalcMergeStripes()
{
    const int32_t N = PlacedTiles(), Nx = NxPnrm;
    const TPoint Size = TileSize();
    const auto Rect = [&](int32_t T) {
        int32_t X = 0, Y = 0;
        PanormGetImgPos(TileImg(T), X, Y);
        return TRect{X, Y, X + Size.X, Y + Size.Y};
    };
    // The reset is a pass of its own because a pair below writes to the later tile as well;
    // resetting tile by tile there would wipe widths just set. The emptied lines also make
    // PanormGrayLeveling skip a tile until new corrections are computed.
    for (int32_t T = 0; T < N; ++T) {
        if (!TileValid(T))
            continue;
        for (int32_t K = 0; K < 4; ++K) {
            ImgSetMergeStripe(ActImgBuff, TileImg(T), K, 0);
            Hdr(T).EqualizeLines[size_t(K)].clear();
        }
    }
    for (int32_t A = 0; A < N && Nx > 0; ++A) {
        if (!TileValid(A))
            continue;
        const TRect RA = Rect(A);
        // The last column has no right neighbour even though the next tile number exists: with 3
        // columns, tile 2 ends a row and tile 3 starts the next.
        if (A % Nx + 1 < Nx && A + 1 < N && TileValid(A + 1)) {
            const TRect RB = Rect(A + 1);
            // Tiles that share no rows get width 0 however far their column ranges overlap. Where
            // the columns leave a gap the difference is negative and is raised to 0.
            const bool Meet = std::max(RA.Top, RB.Top) < std::min(RA.Bottom, RB.Bottom);
            const int32_t W = Meet ? std::max(0, std::min(RA.Right, RB.Right) - std::max(RA.Left, RB.Left)) : 0;
            ImgSetMergeStripe(ActImgBuff, TileImg(A), PnrmSideRight, W);
            ImgSetMergeStripe(ActImgBuff, TileImg(A + 1), PnrmSideLeft, W);
        }
        if (A + Nx < N && TileValid(A + Nx)) {
            const TRect RB = Rect(A + Nx);
            const bool Meet = std::max(RA.Left, RB.Left) < std::min(RA.Right, RB.Right);
            const int32_t H = Meet ? std::max(0, std::min(RA.Bottom, RB.Bottom) - std::max(RA.Top, RB.Top)) : 0;
            ImgSetMergeStripe(ActImgBuff, TileImg(A), PnrmSideBottom, H);
            ImgSetMergeStripe(ActImgBuff, TileImg(A + Nx), PnrmSideTop, H);
        }
    }
}

void PanormGrayCoeffs(bool ShowProgress)
{
    // The log starts anew here, so it covers the latest calculation and the levelling after it. A
    // method outside the three computes nothing, and PanormGrayLeveling raises an error for it
    // once it has an overlap to level.
    PnrmGrayDebugLog.clear();
    switch (PnrmGrayLevelCalcType) {
    case cctAvrgByCentralLine:
        PanormGrayCoeffsCentralLine(ShowProgress);
        break;
    case cctAvrgByStripe:
        PanormGrayCoeffsStripe(ShowProgress);
        break;
    case cctAvrgByBorderLine:
        PanormGrayCoeffsBorderLine(ShowProgress);
        break;
    }
}

void PanormGrayCoeffsCentralLine(bool ShowProgress)
{
    PnrmGrayDebugLog.append(QStringLiteral("Calculate coeffs by central line"));
    CoeffsRun(
        ShowProgress, [](int32_t A, int32_t B, bool V) { return CentreSeam(A, B, V, false); }, LogPhaseName,
        [](int32_t A, int32_t B, bool V) {
            const int32_t N = V ? PnrmSideTop : PnrmSideLeft, F = V ? PnrmSideBottom : PnrmSideRight;
            const QStringList Names = LogNames(V);
            PnrmGrayDebugLog.append(Format(QStringLiteral("%5s %6s %10s %10s %10s %10s"), QString(), Names[0],
                                           Names[1], Names[2], Names[3], Names[4]));
            // Two log lines per pair: A with its far line and B with its near one. Where B also
            // overlaps the tile beyond it, its far correction has not been set by this run yet,
            // since that pair comes later.
            for (const auto &[T, Line] : {std::pair{A, Hdr(A).CorrLineIndex[size_t(F)]},
                                          std::pair{B, Hdr(B).CorrLineIndex[size_t(N)]}})
                PnrmGrayDebugLog.append(Format(QStringLiteral("%5d %6d %10d %10d %10f %10f"), TileImg(T) + 1, Line,
                                               Stripe(T, N), Stripe(T, F), Line0(T, N), Line0(T, F)));
        });
}

void PanormGrayCoeffsStripe(bool ShowProgress)
{
    PnrmGrayDebugLog.append(QStringLiteral("Calculate coeffs by average in stripe"));
    CoeffsRun(
        ShowProgress, [](int32_t A, int32_t B, bool V) { return CentreSeam(A, B, V, true); }, LogPhaseName,
        [](int32_t A, int32_t B, bool V) {
            const int32_t N = V ? PnrmSideTop : PnrmSideLeft, F = V ? PnrmSideBottom : PnrmSideRight;
            const QStringList Names = LogNames(V);
            PnrmGrayDebugLog.append(Format(QStringLiteral("%5s %10s %10s %10s %10s"), QString(), Names[1], Names[2],
                                           Names[3], Names[4]));
            for (const int32_t T : {A, B})
                PnrmGrayDebugLog.append(Format(QStringLiteral("%5d %10d %10d %10f %10f"), TileImg(T) + 1,
                                               Stripe(T, N), Stripe(T, F), Line0(T, N), Line0(T, F)));
        });
}

void PanormGrayCoeffsBorderLine(bool ShowProgress)
{
    PnrmGrayDebugLog.append(QStringLiteral("Calculate coeffs by border line"));
    PnrmGrayDebugLog.append(QStringLiteral("Z Order"));
    PnrmGrayDebugLog.append(PanormDrawOrderGridText());
    CoeffsRun(
        ShowProgress,
        [](int32_t A, int32_t B, bool V) {
            TSeam M;
            const TPoint Size = TileSize();
            const int32_t Len = V ? Size.Y : Size.X;
            M.S = Stripe(A, V ? PnrmSideBottom : PnrmSideRight);
            M.SetIndex = M.S >= 1;
            if (M.S < 1)
                return M;
            // The visible seam is the edge of the tile drawn on top.
            if (PanormDrawPos(A) < PanormDrawPos(B))
                M.XA = Len - M.S, M.XB = 0;
            else
                M.XA = Len - 1, M.XB = M.S - 1;
            M.MA = LinesMean(A, V, M.XA, 1);
            M.MB = LinesMean(B, V, M.XB, 1);
            return M;
        },
        [](bool V) {
            LogPhaseName(V);
            const QStringList Names = LogNames(V);
            PnrmGrayDebugLog.append(Format(QStringLiteral("Image | %4s | %7s | %7s | %7s | %7s"), Names[0], Names[1],
                                           Names[2], Names[3], Names[4]));
            PnrmGrayDebugLog.append(Dashes(52));
        },
        [](int32_t A, int32_t B, bool V) {
            const int32_t N = V ? PnrmSideTop : PnrmSideLeft, F = V ? PnrmSideBottom : PnrmSideRight;
            for (const auto &[T, Line] : {std::pair{A, Hdr(A).CorrLineIndex[size_t(F)]},
                                          std::pair{B, Hdr(B).CorrLineIndex[size_t(N)]}})
                PnrmGrayDebugLog.append(Format(QStringLiteral("%5d | %4d | %7d | %7d | %7f | %7f"), TileImg(T) + 1,
                                               Line, Stripe(T, N), Stripe(T, F), Line0(T, N), Line0(T, F)));
            PnrmGrayDebugLog.append(Dashes(52));
        });
}

void PanormGrayLeveling(bool Vertical)
{
    const int32_t N = PlacedTiles();
    if (N == 0 || !TileValid(0))
        return;
    const auto &S0 = Hdr(0).MergeStripeWidth;
    if (std::all_of(S0.begin(), S0.end(), [](int32_t W) { return W == 0; }))
        return;
    const int32_t Type = PnrmGrayLevelCalcType;
    if (Type != cctAvrgByCentralLine && Type != cctAvrgByStripe && Type != cctAvrgByBorderLine)
        throw EPictoraError("Unknown calculation type!");
    PrgrsUpdate(0, 100, false);
    PrgrsShow(-1, -1,
              LngTranslate(Vertical ? QStringLiteral("<$Gray Leveling Vertical$>, %")
                                    : QStringLiteral("<$Gray Leveling Horizontal$>, %")),
              false, nullptr, false);
    // A local guard, so that the progress display is hidden on a normal end as well as when an
    // error is raised further down.
    struct THide {
        ~THide() { PrgrsHide(); }
    } Hide;
    PnrmGrayDebugLog.append(QStringLiteral("Gray Level correction"));
    if (!Vertical) {
        PnrmGrayDebugLog.append(QStringLiteral("Z Order"));
        PnrmGrayDebugLog.append(PanormDrawOrderText());
        PnrmGrayDebugLog.append(PanormDrawOrderGridText());
    }
    LogPhaseName(Vertical);
    PnrmGrayDebugLog.append(Format(QStringLiteral("Image | %7s | %7s"), QStringLiteral("x1"), QStringLiteral("x2")));
    const int32_t Near = Vertical ? PnrmSideTop : PnrmSideLeft, Far = Vertical ? PnrmSideBottom : PnrmSideRight;
    // Tiles are levelled a group at a time, the rows of the whole group
    // split over the workers: a worker's band crosses from tile to tile.
    const size_t GroupMost = size_t(ThreadWorkerCount(PnrmMaxTiles));
    std::vector<TLevelTile> Group;
    // Levels the waiting tiles and closes their sessions. Their statistics are marked undefined
    // because the pixels changed. Messages are handled last, when the group's sessions are closed,
    // so that no handler runs while this pass holds a tile open.
    const auto Flush = [&] {
        LevelTiles(Group, Vertical);
        for (TLevelTile &J : Group) {
            J.Session.reset();
            ImgSetStatDefined(ActImgBuff, TileImg(J.Tile), false);
            PrgrsUpdate(int32_t(std::nearbyint(100.0 / N * J.Tile)), 100, false);
        }
        if (!Group.empty())
            PanormProcessMessages();
        Group.clear();
    };
    for (int32_t T = 0; T < N; ++T) {
        if (!TileValid(T))
            continue;
        const int32_t A = ImgGetDataHandle(ActImgBuff, TileImg(T));
        const int32_t W = ArrGetWidth(A), H = ArrGetHeight(A);
        const TDataHdrImg &Hd = Hdr(T);
        double X1 = 0, X2 = 0;
        // X1 and X2 are the positions at which the two corrections apply exactly. The border-line
        // method takes the stored seam lines, the others the stripe centres: a width of 100 with
        // stripes of 20 and 30 gives 10 and 100 - 15 = 85, and a free side gives the tile's edge.
        if (Type == cctAvrgByBorderLine) {
            X1 = Hd.CorrLineIndex[size_t(Near)];
            X2 = Hd.CorrLineIndex[size_t(Far)];
        } else {
            X1 = Hd.MergeStripeWidth[size_t(Near)] / 2;
            X2 = (Vertical ? H : W) - Hd.MergeStripeWidth[size_t(Far)] / 2;
        }
        PnrmGrayDebugLog.append(Format(QStringLiteral("%5d | %7f | %7f"), TileImg(T) + 1, X1, X2));
        // Corrections not computed since the stripes were reset: skipped.
        const size_t Lines = size_t(Vertical ? W : H);
        const TDynDoubleArr &C1 = Hd.EqualizeLines[size_t(Near)], &C2 = Hd.EqualizeLines[size_t(Far)];
        // The corrections were sized by tile 0, so an image with a different number of lines is
        // passed over here as well.
        if (C1.size() != Lines || C2.size() != Lines)
            continue;
        // An array twice in one group would be written by two workers; the
        // rows of a group are counted in 32 bits.
        int64_t Rows = H;
        for (const TLevelTile &J : Group)
            Rows += J.H;
        if (Rows > INT32_MAX ||
            std::any_of(Group.begin(), Group.end(), [A](const TLevelTile &J) { return J.Handle == A; }))
            Flush();
        TLevelTile J;
        J.Tile = T;
        J.Handle = A;
        J.W = W;
        J.H = H;
        J.ItemType = ArrGetItemType(A);
        J.KA.assign(Lines, 0.0);
        J.KB.assign(Lines, 0.0);
        for (size_t L = 0; L < Lines; ++L) {
            // Equal positions define no slope, so the mean of both corrections is added
            // throughout. Otherwise the line passes through both points: +5 at 10 and -3 at 90
            // give slope -0.1 and offset 6. It runs on beyond them, so pixel 0 gets +6.
            if (X1 == X2)
                J.KB[L] = (C1[L] + C2[L]) / 2;
            else
                GeoLineCoeffs(X1, C1[L], X2, C2[L], J.KA[L], J.KB[L]);
        }
        // Opened before the workers start and kept with the tile while they write. A tile whose
        // session does not open stays out of the group and keeps its pixels.
        J.Session = std::make_unique<TArrSession>(A, ArrSessionRead | ArrSessionWrite);
        if (!J.Session->Opened())
            continue;
        Group.push_back(std::move(J));
        if (Group.size() >= GroupMost)
            Flush();
    }
    Flush();
    EvtPostWnd(ActImgBuff, EvtWndRender, ImgBuffGetActive(ActImgBuff));
}

bool PanormTilesSaved()
{
    for (int32_t T = 0; T < PlacedTiles(); ++T)
        if (TileValid(T) && ImgIsScanned(ActImgBuff, TileImg(T)))
            return false;
    return true;
}

void PanormGrayLevelAll()
{
    if (!PanormTilesSaved() &&
        !MsgConfirm({LngTranslate(QStringLiteral("<$Some scanned images are not saved!$>")),
                     LngTranslate(QStringLiteral("<$Gray Leveling will change images.$>")),
                     LngTranslate(QStringLiteral("<$Continue?$>"))}))
        return;
    // The order matters: levelling by rows changes the pixels, so the seams are measured again
    // before the columns are levelled. The overlap widths are used as they stand and must have
    // been set by PanormCalcMergeStripes. The second calculation empties the log, which therefore
    // ends up showing that round alone.
    PanormGrayCoeffs(false);
    PanormGrayLeveling(false);
    PanormGrayCoeffs(false);
    PanormGrayLeveling(true);
}

QString PanormDrawOrderText()
{
    QString S;
    for (const int32_t T : PnrmDrawOrder)
        if (T != -1)
            S += QString::number(T) + QLatin1Char(' ');
    return S;
}

QString PanormDrawOrderGridText()
{
    QString S;
    for (int32_t R = 0; R < NyPnrm; ++R) {
        for (int32_t C = 0; C < NxPnrm; ++C)
            S += Format(C + 1 < NxPnrm ? QStringLiteral(" %3d |") : QStringLiteral(" %3d"),
                        PanormDrawPos(R * NxPnrm + C));
        // A cell with its bar takes 6 characters for positions of up to three digits, so the rule
        // has 6 dashes per column. The last cell has no bar, which leaves the rule 2 characters
        // longer than the row.
        S += QLatin1Char('\r') + Dashes(NxPnrm * 6) + QLatin1Char('\r');
    }
    return S;
}
