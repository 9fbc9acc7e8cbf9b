/*
 * Scores how well two overlapping tiles agree from a sample of their shared pixels: the variance
 * of their differences divided by the mean squared step between adjacent pixels. Being a ratio,
 * the score does not depend on the scale of the values. The list of poor pairs is kept here too,
 * and its message text is built from it on demand.
 */
#include "panorama/PanormQuality_L.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "services/LanguageTranslator_L.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<TPnrmPoorLink> PnrmPoorLinks;

namespace {

// Row Y of the array from column X0 on, N values, as doubles.
bool ReadValues(int32_t Handle, int32_t Type, int32_t Y, int32_t X0, int32_t N, std::vector<double> &Out)
{
    const void *Line = ArrGetLine(Handle, Y);
    Out.resize(size_t(N));
    return Line && ArrConvertRun(Out.data(), 0, itFloat64, Line, uint32_t(X0), Type, uint32_t(N));
}

} // namespace

double PanormMatchQuality(int32_t HA, int32_t HB, TPoint BInA)
{
    const double Infinite = std::numeric_limits<double>::infinity();
    if (!ArrIsValid(HA) || !ArrIsValid(HB))
        return Infinite;
    const int32_t WA = ArrGetWidth(HA), HgA = ArrGetHeight(HA), WB = ArrGetWidth(HB), HgB = ArrGetHeight(HB);
    // The overlap in A's pixels, right and bottom exclusive, in 64 bits so that offset plus size
    // cannot overflow. With WA 1000, BInA.X 900 and WB 1000 it is columns 900 to 999.
    const int64_t X0 = std::max<int64_t>(0, BInA.X), X1 = std::min<int64_t>(WA, int64_t(BInA.X) + WB);
    const int64_t Y0 = std::max<int64_t>(0, BInA.Y), Y1 = std::min<int64_t>(HgA, int64_t(BInA.Y) + HgB);
    if (X1 - X0 < 2 || Y1 - Y0 < 2)
        return Infinite;
    const int32_t TA = ArrGetItemType(HA), TB = ArrGetItemType(HB), N = int32_t(X1 - X0);
    std::vector<double> A, B, PrevA, PrevB;
    // Sums of the differences and of their squares; of the squared steps to
    // the left and upper neighbour in both tiles. Pairs of neighbouring rows
    // and columns spread over the overlap stand for all of it: a sample, not
    // the whole band, keeps the check small beside the search.
    double SumD = 0, SumD2 = 0, Steps = 0;
    int64_t Pairs = 0, StepCount = 0;
    // Rows are read in pairs: an overlap of 800 rows gives 50, so rows 0, 1, 50, 51 and so on;
    // below 48 rows it is 2 and every row counts.
    const int64_t Every = std::max<int64_t>(2, (Y1 - Y0) / 16);
    const int32_t EveryX = std::max(2, N / 256);
    // Y is never negative, so -2 cannot pass for the row above the first one.
    int64_t Last = -2;
    for (int64_t Y = Y0; Y < Y1; ++Y) {
        if ((Y - Y0) % Every > 1)
            continue;
        if (!ReadValues(HA, TA, int32_t(Y), int32_t(X0), N, A) ||
            !ReadValues(HB, TB, int32_t(Y - BInA.Y), int32_t(X0 - BInA.X), N, B))
            return std::numeric_limits<double>::quiet_NaN();
        for (int32_t X = 0; X < N; ++X) {
            if (X % EveryX > 1)
                continue;
            const double D = A[size_t(X)] - B[size_t(X)];
            ++Pairs;
            SumD += D;
            SumD2 += D * D;
            if (X % EveryX == 1) {
                const double SA = A[size_t(X)] - A[size_t(X - 1)], SB = B[size_t(X)] - B[size_t(X - 1)];
                Steps += SA * SA + SB * SB;
                StepCount += 2;
            }
            if (Last == Y - 1) {
                const double SA = A[size_t(X)] - PrevA[size_t(X)], SB = B[size_t(X)] - PrevB[size_t(X)];
                Steps += SA * SA + SB * SB;
                StepCount += 2;
            }
        }
        Last = Y;
        std::swap(A, PrevA);
        std::swap(B, PrevB);
    }
    const double Mean = SumD / double(Pairs);
    // Taking out the mean drops a constant offset: differences of 10 throughout give 100 - 100 =
    // 0. Rounding could leave a tiny negative value, hence the lower bound.
    const double Residual = std::max(0.0, SumD2 / double(Pairs) - Mean * Mean);
    const double Step = Steps / double(StepCount);
    // Without any step in the sample there is nothing to divide by: constant differences score 0,
    // others infinite.
    if (Step <= 0)
        return Residual > 0 ? Infinite : 0.0;
    return Residual / Step;
}

QStringList PanormPoorLinksText()
{
    QStringList Lines;
    if (PnrmPoorLinks.empty())
        return Lines;
    Lines.append(LngTranslate(QStringLiteral("<$These neighbouring tiles do not match where they overlap:$>")));
    for (const TPnrmPoorLink &L : PnrmPoorLinks)
        Lines.append(LngTranslateFmt(QStringLiteral("<$Image %d and image %d: quality %s$>"),
                                     {L.MasterImg + 1, L.SlaveImg + 1, QString::number(L.Quality, 'f', 2)}));
    Lines.append(LngTranslate(
        QStringLiteral("<$They keep their placed positions. Check the overlap and the grid, then align again.$>")));
    return Lines;
}
