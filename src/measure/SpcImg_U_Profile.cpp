// The samples and metric positions of one tool curve, by tool kind and image
// kind, and the microscope data of its spectrum header.
#include "measure/SpcImg_U.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/Profile_L.h"
#include "measure/MeasureKinds_U.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Calculates the samples and positions of one curve. SpcImgCalcCurve finds the bound tool, checks
// its points and picks a routine from ProfileByKind by tool type. Each routine sizes the spectrum
// with SizeCurve, fills the values through RunProfile and writes the X axis with PutLine, choosing
// that axis by whether the image is plain, an FFT or centred. The order is fixed: sizing refreshes
// the array handles in the binding, so values and positions can be written only after it. After a
// success, SpcImgCalcCurve renews the smoothing, the spectrum header and the markers.
enum TCurveImgKind { ckPlain, ckFFT, ckCentred };

TCurveImgKind CurveImgKind(PImgBuffer B, int32_t I)
{
    // The FFT test comes first, so an FFT image that also has the centre flag counts as an FFT.
    if (ImgIsFFT(B, I))
        return ckFFT;
    return ImgHasCenterFlag(B, I) ? ckCentred : ckPlain;
}

// A channel outside 1 to 3 reads as 0, the intensity.
int32_t CurveChannel(const TSpcBuffHdr &Bd) { return Bd.ColorChannel >= 1 && Bd.ColorChannel <= 3 ? Bd.ColorChannel : 0; }

double MetricLen(PImgBuffer B, int32_t I, const TPoint &P1, const TPoint &P2)
{
    return ImgMetricDistance(B, I, P1, P2, -1, -1);
}

// The length of L pixels is measured along the top row from the origin, so radii get the
// horizontal scale whatever the direction of the tool.
double AlongX(PImgBuffer B, int32_t I, int32_t L) { return MetricLen(B, I, TPoint{0, 0}, TPoint{L, 0}); }

// N values from Start over Length; a single one is Start.
std::vector<double> Linear(int64_t N, double Start, double Length)
{
    std::vector<double> V(size_t(std::max<int64_t>(N, 0)));
    // Both ends are included, hence N - 1 steps: 5 values from 2 over 8 give 2, 4, 6, 8, 10. One
    // value or none avoids the division by zero.
    const double Step = N > 1 ? Length / double(N - 1) : 0;
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = Start + double(i) * Step;
    return V;
}

// Length N - 1 makes the step exactly 1, so N = 4 gives 0, 1, 2, 3.
std::vector<double> Indexes(int64_t N) { return Linear(N, 0, double(std::max<int64_t>(N - 1, 0))); }

// X of the centre column: where FFT axes start.
double CentreX(PImgBuffer B, int32_t I)
{
    int32_t W = 0, H = 0;
    ImgGetSize(B, I, W, H);
    // The division is an integer one: width 512 gives column 256, and width 5 gives column 2.
    return ImgPixelToMetricX(B, I, W / 2, -1);
}

// NaN and infinity fail too. This check has to come before a double is cast to an integer, as the
// cast is undefined for values that do not fit.
bool Within(double V, int64_t Limit) { return std::isfinite(V) && std::fabs(V) <= double(Limit); }

// The binding's spectrum gets N samples; its array handles follow it. A
// spectrum is never appended here.
bool SizeCurve(PImgBuffer B, TSpcBuffHdr &Bd, int64_t N)
{
    int32_t Spc = Bd.hSpc;
    // N = 0 is allowed and makes an empty curve; what does not fit the 32-bit count is refused
    // before the cast.
    if (N < 0 || N > std::numeric_limits<int32_t>::max() || !SpcDataBuffIsValidSpc(B->SpcBuff, 0, Spc) ||
        !SpcDataBuffAllocSpc(B->SpcBuff, 0, Spc, int32_t(N)))
        return false;
    Bd.hArrY = SpcDataBuffGetArr(B->SpcBuff, 0, Spc, SDB_KIND_Y);
    Bd.hArrX = SpcDataBuffGetArr(B->SpcBuff, 0, Spc, SDB_KIND_X);
    // Only the values array is required. A missing X array is tolerated, because PutLine returns
    // at once for a negative handle.
    return Bd.hArrY >= 0;
}

// All of an array's first line from V (as many items as both have).
void PutLine(int32_t H, const std::vector<double> &V)
{
    if (H < 0)
        return;
    TArrSession S(H, ArrSessionRead | ArrSessionWrite);
    if (!S.Opened())
        return;
    // The shorter of the two decides, so 8 values in an array of 10 leave the last two items
    // untouched.
    const int32_t N = std::min<int32_t>(ArrGetWidth(H), int32_t(V.size()));
    if (N <= 0)
        return;
    // The raw copy is right only if the items are doubles of the same size; other item types are
    // converted one by one below.
    if (ArrGetItemType(H) == itFloat64 && ArrGetItemSize(H) == int64_t(sizeof(double))) {
        if (void *P = ArrGetLine(H, 0))
            std::memcpy(P, V.data(), size_t(N) * sizeof(double));
        return;
    }
    for (int32_t i = 0; i < N; ++i)
        ArrPutDouble(H, i, V[size_t(i)]);
}

// A profile run into the curve's values: Take gets the image's pixel array
// (held for reading) and the values array (held for reading and writing),
// after every value was set to 0.
template <class Fn> bool RunProfile(PImgBuffer B, const TSpcBuffHdr &Bd, Fn &&Take)
{
    const int32_t Src = ImgGetDataHandle(B, Bd.iImg);
    if (Src < 0 || Bd.hArrY < 0)
        return false;
    TArrSession S(Src, ArrSessionRead);
    // Both sessions last until the function returns, so Take runs with the arrays held and must
    // not resize them; callers do that before and after.
    TArrSession D(Bd.hArrY, ArrSessionRead | ArrSessionWrite);
    if (!S.Opened() || !D.Opened())
        return false;
    const int32_t N = ArrGetWidth(Bd.hArrY);
    // Clearing first means that samples the profile does not reach read as 0 and not as the values
    // of an earlier run.
    if (ArrGetItemType(Bd.hArrY) == itFloat64 && ArrGetLine(Bd.hArrY, 0))
        std::fill_n(static_cast<double *>(ArrGetLine(Bd.hArrY, 0)), N, 0.0);
    else
        for (int32_t i = 0; i < N; ++i)
            ArrPutDouble(Bd.hArrY, i, 0);
    Take(Src, Bd.hArrY);
    return true;
}

// The bound tool, -1 when it is gone.
int32_t BoundTool(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    return ImgIndexValid(B, Bd.iImg) ? ImgToolFindByUID(B, Bd.iImg, Bd.ToolsUID) : -1;
}

// How far a band may reach across: a width from a damaged file costs every
// sample a walk of that length.
int64_t AcrossLimit(PImgBuffer B, int32_t I)
{
    int32_t W = 0, H = 0;
    ImgGetSize(B, I, W, H);
    // For a 1024 x 768 image this is 2 * 1792 + 16 = 3600 pixels, added up in 64 bits.
    return 2 * (int64_t(W) + H) + 16;
}

int64_t SampleLimit(PImgBuffer B, int32_t I)
{
    int32_t W = 0, H = 0;
    ImgGetSize(B, I, W, H);
    return SpcImgMaxSamples(W, H);
}

// A line profile sized first to 2 round(D) (at least 1) and cut to the
// samples taken. Take returns the samples.
template <class Fn> bool LineCurve(PImgBuffer B, TSpcBuffHdr &Bd, double D, Fn &&Take, int32_t &N)
{
    // Two samples per pixel of length are reserved: D = 7.4 gives 14, and D = 0.3 rounds to 0 and
    // is raised to 1.
    const double Cap = std::max(1.0, 2 * std::nearbyint(D));
    if (!Within(Cap, SampleLimit(B, Bd.iImg)) || !SizeCurve(B, Bd, int64_t(Cap)))
        return false;
    int32_t Index = 0;
    // Take reports through Index how many samples it really wrote, which decides the final length.
    if (!RunProfile(B, Bd, [&](int32_t Src, int32_t Dst) { Index = Take(Src, Dst); }))
        return false;
    N = Index;
    // This cuts off the reserved rest and refreshes the handles again, so callers write X only
    // after this function has returned.
    return SizeCurve(B, Bd, N);
}

// X of a Line or LineStripe of N samples from P0 to P1.
std::vector<double> LineX(PImgBuffer B, int32_t I, const TPoint &P0, const TPoint &P1, int32_t N)
{
    const double L = MetricLen(B, I, P0, P1);
    switch (CurveImgKind(B, I)) {
    case ckFFT:
        return Linear(N, CentreX(B, I), L);
    case ckCentred: {
        // The positions divide the pixel length evenly and end on the full distance: D = 10 and N
        // = 4 give 2.5, 5, 7.5 and 10 pixels, each then converted to metric. N = 0 skips the loop
        // and with it the division.
        const double D = GeoDistanceXYF(P0.X, P0.Y, P1.X, P1.Y);
        std::vector<double> V(static_cast<size_t>(N));
        for (int32_t i = 0; i < N; ++i)
            V[size_t(i)] = ImgPixelToMetricXF(B, I, double(i + 1) * D / N, -1, -1);
        return V;
    }
    default:
        return Linear(N, 0, L);
    }
}

bool IsColourCurve(PImgBuffer B, int32_t I) { return SpcImgCurveCount(B, I) == 4; }

// The radial profile of radii R0 .. R1 - 1 about C, over the arc from the
// direction of A2 to that of A1 (the full circle when they agree).
bool RadialCurve(PImgBuffer B, TSpcBuffHdr &Bd, const TPoint &C, const TPoint &A1, const TPoint &A2, int64_t R0,
                 int64_t R1, bool Averaged)
{
    // The outer radius is not included: R0 = 10 and R1 = 25 give 15 samples, for the radii 10 to
    // 24.
    const int64_t N = R1 - R0;
    const int64_t Limit = SampleLimit(B, Bd.iImg);
    // The radii are limited as well as their difference, since two huge radii can lie close
    // together. An outer radius below the inner one gives a negative N and is refused.
    if (N < 0 || N > Limit || std::abs(R0) > Limit || std::abs(R1) > Limit || !SizeCurve(B, Bd, N))
        return false;
    // Equal radii count as a success with an empty curve, and the pixels are not touched.
    if (N == 0)
        return true;
    const int32_t Ch = CurveChannel(Bd);
    return RunProfile(B, Bd, [&](int32_t Src, int32_t Dst) {
        int32_t Index = 0;
        ProfileRadial(Src, Dst, Ch, C.X, C.Y, A1.X, A1.Y, A2.X, A2.Y, double(R0), double(R1), Index, Averaged);
    });
}

} // namespace

int64_t SpcImgMaxSamples(int32_t W, int32_t H)
{
    // Small images get a floor of 1048576 samples; the 64 per pixel of width plus height take over
    // once that sum passes 16384. Negative sizes count as 0.
    return std::max<int64_t>(64 * (int64_t(std::max(W, 0)) + std::max(H, 0)), int64_t(1) << 20);
}

bool SpcImgProfileCursor(PImgBuffer B, int32_t X, int32_t Y, bool Vertical, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    int32_t W = 0, H = 0;
    // A cursor outside the image is refused before anything is resized.
    if (!ImgIndexValid(B, I) || !ImgGetSize(B, I, W, H) || X < 0 || X >= W || Y < 0 || Y >= H)
        return false;
    // A vertical cursor reads its column from top to bottom, a horizontal one its row, with one
    // sample per pixel.
    const int32_t N = Vertical ? H : W;
    if (!SizeCurve(B, Bd, N))
        return false;
    const int32_t Ch = CurveChannel(Bd);
    const bool Ok = RunProfile(B, Bd, [&](int32_t Src, int32_t Dst) {
        int32_t Index = 0;
        if (Vertical)
            ProfileLinePixels(Src, Dst, Ch, false, X, 0, X, H - 1, Index, true);
        else
            ProfileLinePixels(Src, Dst, Ch, false, 0, Y, W - 1, Y, Index, true);
        // A cursor shows its pixels as single floats through the intensity
        // calibration.
        for (int32_t k = 0; k < Index; ++k) {
            double V = 0;
            ArrGetDouble(Dst, k, V);
            ArrPutDouble(Dst, k, ImgCalibrateIntens(B, I, double(float(V))));
        }
    });
    if (!Ok)
        return false;
    std::vector<double> XV;
    // The axis depends only on how far the cursor line extends, so its length is measured from the
    // origin and not at the cursor's own row or column.
    const TPoint End = Vertical ? TPoint{0, H - 1} : TPoint{W - 1, 0};
    switch (CurveImgKind(B, I)) {
    case ckFFT:
        XV = Linear(N, ImgPixelToMetricX(B, I, 0, -1), MetricLen(B, I, TPoint{0, 0}, End));
        break;
    case ckCentred:
        XV.resize(size_t(N));
        // Positions are converted from the offset to the cursor: with X = 100, sample 0 stands for
        // offset -100 and sample 100 for offset 0.
        for (int32_t i = 0; i < N; ++i)
            XV[size_t(i)] = Vertical ? ImgPixelToMetricY(B, I, i - Y, -1) : ImgPixelToMetricX(B, I, i - X, -1);
        break;
    default:
        XV = Linear(N, 0, MetricLen(B, I, TPoint{0, 0}, End));
        break;
    }
    PutLine(Bd.hArrX, XV);
    return true;
}

bool SpcImgProfileLine(PImgBuffer B, const TPoint &P0, const TPoint &P1, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    if (!ImgIndexValid(B, I))
        return false;
    // Coincident ends still give their one pixel.
    const bool Same = P0.X == P1.X && P0.Y == P1.Y;
    const int32_t Ch = CurveChannel(Bd);
    int32_t N = 0;
    // Take gives back the number of samples, from which LineCurve sets the final length.
    const auto Take = [&](int32_t Src, int32_t Dst) {
        int32_t Index = 0;
        ProfileLinePixels(Src, Dst, Ch, false, P0.X, P0.Y, P1.X, P1.Y, Index, Same);
        return Index;
    };
    if (!LineCurve(B, Bd, GeoDistanceXYF(P0.X, P0.Y, P1.X, P1.Y), Take, N))
        return false;
    PutLine(Bd.hArrX, LineX(B, I, P0, P1, N));
    return true;
}

bool SpcImgProfileLineStripe(PImgBuffer B, int32_t HalfWidth, const TPoint &P0, const TPoint &P1,
                             TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    // The width is widened to 64 bits before abs, because the smallest 32-bit number has no
    // positive counterpart.
    if (!ImgIndexValid(B, I) || std::abs(int64_t(HalfWidth)) > AcrossLimit(B, I))
        return false;
    const double D = GeoDistanceXYF(P0.X, P0.Y, P1.X, P1.Y);
    if (!Within(D, SampleLimit(B, I)))
        return false;
    TPoint C1, C2, C3, C4;
    // The corners turn the line into a band: the profile runs along the edge from C1 to C2, and
    // the vector from C1 to C4 says how far each sample reaches across.
    GeoStripeCorners(P0.X, P0.Y, P1.X, P1.Y, HalfWidth, C1, C2, C3, C4);
    const bool Same = C1.X == C2.X && C1.Y == C2.Y;
    const int32_t Ch = CurveChannel(Bd);
    const bool Unit = B->AverageInStripe != 0;
    int32_t N = 0;
    const auto Take = [&](int32_t Src, int32_t Dst) {
        int32_t Index = 0;
        ProfileAlongLine(Src, Dst, Ch, C1.X, C1.Y, C2.X, C2.Y, C4.X - C1.X, C4.Y - C1.Y, Index, Unit, Same);
        return Index;
    };
    if (!LineCurve(B, Bd, D, Take, N))
        return false;
    // X is measured along the middle line P0 to P1 and not along the edge that was walked, so the
    // half width does not change the positions.
    PutLine(Bd.hArrX, LineX(B, I, P0, P1, N));
    return true;
}

bool SpcImgProfileStripe(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    const int32_t T = BoundTool(B, Bd);
    int32_t W = 0, H = 0, R1 = 0, R2 = 0;
    if (T < 0 || !ImgGetSize(B, I, W, H) || !ImgToolGetStripeRows(B, I, T, R1, R2))
        return false;
    // The difference of the rows is taken in 64 bits, so that extreme values cannot overflow
    // before the limit is checked.
    const int64_t Across = std::abs(int64_t(R2) - R1);
    // The last column is left out, as the run excludes its end point: a width of 512 reserves 511
    // samples.
    if (Across > AcrossLimit(B, I) || !SizeCurve(B, Bd, std::max(W - 1, 0)))
        return false;
    const int32_t Ch = CurveChannel(Bd);
    const bool Unit = B->AverageInStripe != 0;
    int32_t N = 0;
    if (!RunProfile(B, Bd, [&](int32_t Src, int32_t Dst) {
            // An image one pixel wide has no length to walk, so N stays 0 and the curve becomes
            // empty.
            if (W > 1)
                ProfileAlongLine(Src, Dst, Ch, 0, R1, W - 1, R1, 0, int32_t(Across), N, Unit, false);
        }))
        return false;
    if (!SizeCurve(B, Bd, N))
        return false;
    const double L = MetricLen(B, I, TPoint{0, R1}, TPoint{W - 1, R1});
    const TCurveImgKind K = CurveImgKind(B, I);
    // A plain image starts at 0; the other two kinds start at the metric position of the centre
    // column.
    PutLine(Bd.hArrX, Linear(N, K == ckPlain ? 0 : CentreX(B, I), L));
    if (K != ckPlain)
        SpcImgSetFFTUnitX(B, Bd);
    return true;
}

bool SpcImgProfilePolyline(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    const int32_t T = BoundTool(B, Bd);
    if (T < 0)
        return false;
    TDynPointArr P;
    ImgToolGetPoints(B, I, T, P);
    if (P.size() < 2)
        return false;
    const int64_t Limit = SampleLimit(B, I);
    double Total = 0;
    // Two samples are reserved per pixel of each segment, rounded segment by segment: lengths 10
    // and 5 give 20 + 10 = 30.
    for (size_t j = 1; j < P.size(); ++j)
        Total += 2 * std::nearbyint(GeoDistanceXYF(P[j - 1].X, P[j - 1].Y, P[j].X, P[j].Y));
    // A total of 0 means that all the points coincide. The added 1 is the end point, which only
    // the last segment takes.
    if (Total == 0 || !Within(Total + 1, Limit))
        return false;
    const tImgToolState *St = ImgToolStateGet();
    double HalfW = 0;
    // The stripe width counts only if the option is on and the tool has sub type 0; otherwise the
    // half width stays 0.
    if (St && St->IsStripePolyline && ImgToolGetSubType(B, I, T) == 0)
        HalfW = std::nearbyint(ImgToolGetParam(B, I, T, 1));
    if (!Within(HalfW, AcrossLimit(B, I)) || !SizeCurve(B, Bd, int64_t(Total) + 1))
        return false;
    const int32_t Ch = CurveChannel(Bd);
    const bool Unit = B->AverageInPolyline != 0;
    std::vector<double> XV;
    int32_t Index = 0;
    if (!RunProfile(B, Bd, [&](int32_t Src, int32_t Dst) {
            // S is the metric distance from the first point to the start of the current segment.
            double S = 0;
            for (size_t j = 1; j < P.size(); ++j) {
                const bool Last = j + 1 == P.size();
                TPoint C1, C2, C3, C4;
                GeoStripeCorners(P[j - 1].X, P[j - 1].Y, P[j].X, P[j].Y, int32_t(HalfW), C1, C2, C3, C4);
                const int32_t From = Index;
                // Index is carried from segment to segment, so each run appends behind the one
                // before it.
                ProfileAlongLine(Src, Dst, Ch, C1.X, C1.Y, C2.X, C2.Y, C4.X - C1.X, C4.Y - C1.Y, Index, Unit, Last);
                const int32_t M = Index - From;
                const double D = MetricLen(B, I, P[j - 1], P[j]);
                // Shared points are taken once: the last segment alone ends
                // on its end point.
                const double Step = M == 0 ? 0 : Last ? (M > 1 ? D / (M - 1) : 0) : D / M;
                // An inner segment of length 10 with 20 samples steps by 0.5 from 0 to 9.5. If the
                // last one has length 5 and 11 samples, it goes on from 10 to 15, both ends
                // included.
                for (int32_t k = 0; k < M; ++k)
                    XV.push_back(S + k * Step);
                // The full segment length is added even if no sample was taken, so the following
                // segments keep their true positions.
                S += D;
            }
        }))
        return false;
    // The resize waits until RunProfile has returned and released the arrays. XV has gained one
    // position per sample, so it matches the new length.
    if (!SizeCurve(B, Bd, Index))
        return false;
    PutLine(Bd.hArrX, XV);
    if (CurveImgKind(B, I) != ckPlain)
        SpcImgSetFFTUnitX(B, Bd);
    return true;
}

bool SpcImgProfileCircle(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    const int32_t T = BoundTool(B, Bd);
    if (T < 0)
        return false;
    const double R = std::fabs(ImgToolGetParam(B, I, T, 0));
    if (!Within(R, SampleLimit(B, I)))
        return false;
    const int64_t N = int64_t(std::nearbyint(R));
    const TPoint C = ImgToolGetPoint(B, I, T, 0);
    // Passing the same direction twice asks RadialCurve for the full circle.
    const TPoint Dir{C.X + 1, C.Y};
    const TCurveImgKind K = CurveImgKind(B, I);
    // FFT and centred images are averaged whatever the option says; for plain images
    // AverageInCircle decides.
    if (!RadialCurve(B, Bd, C, Dir, Dir, 0, N, B->AverageInCircle != 0 || K != ckPlain))
        return false;
    std::vector<double> XV;
    if (K == ckPlain) {
        XV = Linear(N, 0, AlongX(B, I, int32_t(N)));
    } else if (IsColourCurve(B, I)) {
        XV = Indexes(N);
    } else if (K == ckFFT) {
        XV = Linear(N, CentreX(B, I), AlongX(B, I, int32_t(N)));
    } else {
        XV.resize(size_t(N));
        // Here sample 0 stands at the length of one pixel, so the positions run from radius 1 to
        // N.
        for (int64_t i = 0; i < N; ++i)
            XV[size_t(i)] = AlongX(B, I, int32_t(i + 1));
    }
    PutLine(Bd.hArrX, XV);
    return true;
}

bool SpcImgProfileDblCircle(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    const int32_t T = BoundTool(B, Bd);
    double Lo = 0, Hi = 0;
    if (T < 0 || !ImgToolGetParamRange(B, I, T, Lo, Hi))
        return false;
    const int64_t Limit = SampleLimit(B, I);
    if (!Within(Lo, Limit) || !Within(Hi, Limit))
        return false;
    // The radii are rounded one by one before they are subtracted: 10.4 and 24.6 become 10 and 25
    // and give 15 samples.
    const int64_t R1 = int64_t(std::nearbyint(Lo)), R2 = int64_t(std::nearbyint(Hi));
    const TPoint C = ImgToolGetPoint(B, I, T, 0);
    TPoint A1{C.X + 1, C.Y}, A2 = A1;
    // Only sub type 1 with at least three points narrows the ring to an arc between two
    // directions; otherwise A1 and A2 agree and the whole ring counts.
    if (ImgToolGetSubType(B, I, T) == 1 && ImgToolGetPointCount(B, I, T) >= 3) {
        A1 = ImgToolGetPoint(B, I, T, 1);
        A2 = ImgToolGetPoint(B, I, T, 2);
    }
    const TCurveImgKind K = CurveImgKind(B, I);
    if (!RadialCurve(B, Bd, C, A1, A2, R1, R2, B->AverageInDblCrl != 0 || K != ckPlain))
        return false;
    const int64_t N = R2 - R1;
    std::vector<double> XV;
    if (K == ckPlain) {
        // The axis starts at the inner radius and not at 0, and spans the distance between the two
        // radii.
        XV = Linear(N, AlongX(B, I, int32_t(R1)), MetricLen(B, I, TPoint{int32_t(R1), 0}, TPoint{int32_t(R2), 0}));
    } else if (IsColourCurve(B, I)) {
        XV = Indexes(N);
    } else if (K == ckFFT) {
        XV = Linear(N, CentreX(B, I), AlongX(B, I, int32_t(N)));
    } else {
        XV.resize(size_t(N));
        // Each position is that of the sample's own radius: with R1 = 10 the first one is the
        // length of 10 pixels.
        for (int64_t k = 0; k < N; ++k)
            XV[size_t(k)] = AlongX(B, I, int32_t(R1 + k));
    }
    PutLine(Bd.hArrX, XV);
    return true;
}

bool SpcImgProfileSector(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t I = Bd.iImg;
    const int32_t T = BoundTool(B, Bd);
    if (T < 0 || ImgToolGetPointCount(B, I, T) < 3)
        return false;
    const TPoint P0 = ImgToolGetPoint(B, I, T, 0), P1 = ImgToolGetPoint(B, I, T, 1), P2 = ImgToolGetPoint(B, I, T, 2);
    // The shorter arm sets the radius: arms of 80 and 60 pixels give 60 samples.
    const double R = std::min(GeoDistanceXYF(P0.X, P0.Y, P1.X, P1.Y), GeoDistanceXYF(P0.X, P0.Y, P2.X, P2.Y));
    if (!Within(R, SampleLimit(B, I)))
        return false;
    const int64_t L = int64_t(std::nearbyint(R));
    // This header flag alone decides about averaging, and without it the axis starts at 0 even if
    // the image counts as an FFT or centred below.
    const bool Flag = (ImgSlot(B, I).FileHdrImg.Flags & fhiFFT) != 0;
    if (!RadialCurve(B, Bd, P0, P1, P2, 0, L, Flag))
        return false;
    std::vector<double> XV;
    if (Flag && IsColourCurve(B, I))
        XV = Indexes(L);
    else
        XV = Linear(L, Flag && CurveImgKind(B, I) == ckFFT ? CentreX(B, I) : 0, AlongX(B, I, int32_t(L)));
    PutLine(Bd.hArrX, XV);
    if (CurveImgKind(B, I) != ckPlain)
        SpcImgSetFFTUnitX(B, Bd);
    return true;
}

void SpcImgSetFFTUnitX(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!ImgIndexValid(B, Bd.iImg))
        return;
    QString U;
    switch (FFTQuantization) {
    case 1:
        U = LngTranslate(QStringLiteral("<$Index$>"));
        break;
    case 2:
        U = QStringLiteral("%");
        break;
    default: {
        // Without a calibration, or with a code outside the unit table, the reciprocal is one of
        // pixels.
        const int32_t Unit = ImgIsCalibrated(B, Bd.iImg) ? ImgSlot(B, Bd.iImg).DataHdrImg.UnitX : 0;
        const QString Name = Unit > 0 && Unit < MetricGeneralUnitCount ? MetricUnitText(Unit) : QStringLiteral("<$pxl$>");
        U = QStringLiteral("1/") + LngTranslate(Name);
        break;
    }
    }
    SpcDataBuffSetUnitX(B->SpcBuff, 0, Bd.hSpc, PlatStringToAnsi(U));
}

void SpcImgCopyHeader(int32_t SpcBuff, int32_t Spc, PImgBuffer B, int32_t I)
{
    // The whole package header is fetched, one spectrum's entry is changed and all of it is
    // written back, so the entries of the other curves are kept.
    TOprSpcHdr Pkg;
    if (!ImgIndexValid(B, I) || !SpcDataBuffGetPkgHdr(SpcBuff, 0, Pkg) || Spc < 0 || size_t(Spc) >= Pkg.SpcHdr.size())
        return;
    const TDataHdrImg &D = ImgSlot(B, I).DataHdrImg;
    TSpcHdr &H = Pkg.SpcHdr[size_t(Spc)];
    H.dbDateTime = D.DateTime;
    // The copy below takes its size from the target, so both fields have to be equally long; a
    // change to one of them stops the build here.
    static_assert(sizeof(H.chDataInfo) == sizeof(D.DataInfo));
    std::memcpy(H.chDataInfo.data(), D.DataInfo.data(), H.chDataInfo.size());
    H.nExposureTime = D.DataExposure;
    H.EMSMagnification = float(D.EMSMagnification);
    H.EMSHightVoltage = D.EMSHightVoltage;
    H.EMSEnergy = D.EMSEnergy;
    H.EMSSpcMagn = D.EMSSpcMagn;
    // A code outside the table gives an empty name instead of an index past its end.
    const auto UnitName = [](int32_t Code) {
        return Code >= 0 && Code < MetricGeneralUnitCount ? QString::fromUtf16(MetricGeneralUnitName[size_t(Code)])
                                                           : QString();
    };
    const bool Reciprocal = ImgIsFFT(B, I) || ImgHasCenterFlag(B, I);
    // The text is cut after the conversion, so the limit applies to the converted length that is
    // stored.
    H.stUnitY = PlatStringToAnsi(UnitName(D.UnitZ)).left(SpcHdrUnitMax);
    H.stUnitX = PlatStringToAnsi((Reciprocal ? QStringLiteral("1/") : QString()) + UnitName(ImgLengthUnit(B, I)))
                    .left(SpcHdrUnitMax);
    SpcDataBuffSetPkgHdr(SpcBuff, 0, Pkg);
}

namespace {

// Points far beyond any image come only from damaged files; the profile
// routines add and subtract them in 32 bits.
bool PointsUsable(PImgBuffer B, int32_t I, int32_t T)
{
    TDynDoublePointArr P;
    ImgToolGetDblPoints(B, I, T, P);
    // 1 << 28 is 268435456, so the sum or difference of two such coordinates stays at or below
    // 536870912 and fits in 32 bits. NaN fails the comparison and is refused as well.
    constexpr double Far = 1 << 28;
    return std::all_of(P.begin(), P.end(),
                       [](const TDoublePoint &Q) { return std::fabs(Q.X) <= Far && std::fabs(Q.Y) <= Far; });
}

bool ProfileOfCursor(PImgBuffer B, int32_t I, int32_t T, TSpcBuffHdr &Bd)
{
    int32_t X = 0, Y = 0;
    ImgToolGetCursorPos(B, I, T, X, Y);
    return SpcImgProfileCursor(B, X, Y, ImgToolGetFlags(B, I, T) == 2, Bd);
}

bool ProfileOfLine(PImgBuffer B, int32_t I, int32_t T, TSpcBuffHdr &Bd)
{
    return SpcImgProfileLine(B, ImgToolGetPoint(B, I, T, 0), ImgToolGetPoint(B, I, T, 1), Bd);
}

bool ProfileOfLineStripe(PImgBuffer B, int32_t I, int32_t T, TSpcBuffHdr &Bd)
{
    // The half width is rounded and checked while still a double, and && keeps the cast from
    // running on a value out of range.
    const double W = std::nearbyint(ImgToolGetParam(B, I, T, 0));
    return Within(W, AcrossLimit(B, I)) &&
           SpcImgProfileLineStripe(B, int32_t(W), ImgToolGetPoint(B, I, T, 0), ImgToolGetPoint(B, I, T, 1), Bd);
}

// The kinds whose profile follows from the binding alone.
template <bool (*Profile)(PImgBuffer, TSpcBuffHdr &)>
bool ProfileOfBinding(PImgBuffer B, int32_t, int32_t, TSpcBuffHdr &Bd)
{
    // This gives the routines that look up their tool themselves the signature the table needs;
    // the image and tool index are not used.
    return Profile(B, Bd);
}

using TProfileOfFn = bool (*)(PImgBuffer B, int32_t I, int32_t T, TSpcBuffHdr &Bd);
const TMeasureKindRow<TProfileOfFn> ProfileByKind[] = {
    {ttCursor, ProfileOfCursor},
    {ttLine, ProfileOfLine},
    {ttLineStripe, ProfileOfLineStripe},
    {ttStripe, ProfileOfBinding<SpcImgProfileStripe>},
    {ttPolyline, ProfileOfBinding<SpcImgProfilePolyline>},
    {ttSector, ProfileOfBinding<SpcImgProfileSector>},
    {ttCircle, ProfileOfBinding<SpcImgProfileCircle>},
    {ttDblCircle, ProfileOfBinding<SpcImgProfileDblCircle>}};

bool ProfileOf(PImgBuffer B, int32_t I, int32_t T, int32_t Type, TSpcBuffHdr &Bd)
{
    // A type without a row gives no function, and the result is then false.
    const TProfileOfFn Profile = MeasureByKind(ProfileByKind, Type);
    return Profile && Profile(B, I, T, Bd);
}

} // namespace

bool SpcImgCalcCurve(PImgBuffer B, TSpcBuffHdr &Bd)
{
    const int32_t T = BoundTool(B, Bd);
    if (T < 0)
        return false;
    const int32_t I = Bd.iImg;
    const int32_t Type = ImgToolGetType(B, I, T);
    // The points are checked before any routine runs, so a refused tool leaves the spectrum's size
    // and samples untouched.
    if (!SpcImgIsProfileTool(Type) || !PointsUsable(B, I, T))
        return false;
    bool Ok = false;
    try {
        Ok = ProfileOf(B, I, T, Type, Bd);
    } catch (const EPictoraError &) {
        Ok = false; // numbers no image has: the curve stays as it was
    }
    if (!Ok)
        return false;
    // A smoothed curve is smoothed again from its new values; markers of the
    // old values mean nothing now. Both act on the curve's own spectrum.
    const int32_t H = B->SpcBuff;
    if (const TSpcFilter *F = SpcDataBuffGetFilter(H, 0, Bd.hSpc); F && F->nPasses > 0) {
        // The number of passes is saved first, because F points to the filter that the next call
        // ends. Ending and beginning again makes the new samples the base of the smoothing.
        const int32_t Passes = F->nPasses;
        SpcDataBuffFilterEnd(H, 0, Bd.hSpc);
        SpcDataBuffFilterBegin(H, 0, Bd.hSpc);
        SpcDataBuffFilterSetPasses(H, 0, Bd.hSpc, Passes);
        SpcDataBuffFilterApply(H, 0, Bd.hSpc);
    }
    // The header is filled only after a successful calculation, so its image data and units go
    // with the new samples.
    SpcImgCopyHeader(H, Bd.hSpc, B, I);
    SpcDataBuffClearMarkers(H, 0, Bd.hSpc);
    return true;
}

void SpcImgProfileKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/SpcImg_U_Profile.cpp ProfileByKind", ToolKindTypesOf(ProfileByKind)});
}
