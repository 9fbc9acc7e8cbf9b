/*
 * Resizes a one-layer array by separate horizontal and vertical factors. ImgZoomResample copies
 * the source into a plane of doubles, computes a second plane and writes that to the destination
 * in the source's item type. Whole-number enlargements and reductions have their own routines;
 * other factors go through source spans worked out per output column and row. In each case
 * ZoomModeResample picks existing pixels, while ZoomModeSumming averages or interpolates. The
 * source is read in full before the destination is reshaped.
 */
#include "panorama/ImgResize_L.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "core/Type_H.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The pixels of one array as values: one per pixel, or three (b, g, r) per
// pixel of a colour array, row by row.
struct TPlane {
    int32_t W = 0;
    int32_t H = 0;
    int32_t C = 1;
    std::vector<double> V;
    // Channels lie side by side within a pixel. With W = 4 and C = 3, channel 1 of pixel (1, 2) is
    // at (2 * 4 + 1) * 3 + 1 = 28. The size_t casts keep the product out of 32-bit arithmetic.
    double &At(int32_t X, int32_t Y, int32_t K) { return V[(size_t(Y) * size_t(W) + size_t(X)) * size_t(C) + size_t(K)]; }
    double At(int32_t X, int32_t Y, int32_t K) const
    {
        return V[(size_t(Y) * size_t(W) + size_t(X)) * size_t(C) + size_t(K)];
    }
    bool Make(int32_t AW, int32_t AH, int32_t AC)
    {
        W = AW;
        H = AH;
        C = AC;
        // Two positive 32-bit sides times three channels still fit in 64 unsigned bits, so N
        // cannot wrap for sizes that pass the sign test. The limit counts values, so a colour
        // plane may hold a third as many pixels as a single-valued one.
        const uint64_t N = uint64_t(AW) * uint64_t(AH) * uint64_t(AC);
        if (AW <= 0 || AH <= 0 || N > uint64_t(std::numeric_limits<int32_t>::max()))
            return false;
        V.assign(size_t(N), 0.0);
        return true;
    }
};

// Colour channels go through the guarded operations; single values do not.
template <bool Safe> double Add(double A, double B) { return Safe ? MathSafeAdd(A, B) : A + B; }
template <bool Safe> double Mul(double A, double B) { return Safe ? MathSafeMul(A, B) : A * B; }
// Without the guarded form, division by zero gives 0 instead of infinity or NaN.
template <bool Safe> double Div(double A, double B) { return Safe ? MathSafeDiv(A, B) : (B == 0 ? 0.0 : A / B); }

bool ReadPlane(int32_t Src, TPlane &P, int32_t &Type)
{
    int32_t W = 0, H = 0;
    if (!ArrIsValid(Src) || !ArrGetSize(Src, W, H) || ArrGetDepth(Src) != 1)
        return false;
    Type = ArrGetItemType(Src);
    if (!P.Make(W, H, ItemTypeIsColour(Type) ? 3 : 1))
        return false;
    const TArrSession S(Src, ArrSessionRead);
    if (!S.Opened())
        return false;
    // Conversion goes through float, one line at a time, and its count is in pixels; Line
    // therefore needs W * C floats.
    const int32_t ValType = P.C == 3 ? itRGBF32 : itFloat32;
    std::vector<float> Line(size_t(W) * size_t(P.C));
    for (int32_t Y = 0; Y < H; ++Y) {
        const void *L = ArrGetLine(Src, Y);
        if (!L || !ArrConvertRun(Line.data(), 0, ValType, L, 0, Type, uint32_t(W)))
            return false;
        std::copy(Line.begin(), Line.end(), P.V.begin() + ptrdiff_t(size_t(Y) * Line.size()));
    }
    return true;
}

// Dst takes the plane's size and the given item type.
bool WritePlane(int32_t Dst, const TPlane &P, int32_t Type)
{
    // From here on a failure leaves Dst already reshaped and perhaps partly written.
    if (!ArrReshape(Dst, P.W, P.H, 1, Type))
        return false;
    TArrSession S(Dst, ArrSessionWrite);
    if (!S.Opened())
        return false;
    const int32_t ValType = P.C == 3 ? itRGBF32 : itFloat32;
    std::vector<float> Line(size_t(P.W) * size_t(P.C));
    for (int32_t Y = 0; Y < P.H; ++Y) {
        const auto First = P.V.begin() + ptrdiff_t(size_t(Y) * Line.size());
        std::transform(First, First + ptrdiff_t(Line.size()), Line.begin(),
                       [](double D) { return float(D); });
        void *L = ArrGetLine(Dst, Y);
        if (!L || !ArrConvertRun(L, 0, Type, Line.data(), 0, ValType, uint32_t(P.W)))
            return false;
    }
    // Closing can fail too, and its result becomes the answer.
    return S.Close();
}

// ---- whole-number factors --------------------------------------------------

// Every block of Kx x Ky pixels, and every partial block at the right and
// bottom edges, becomes the mean of the pixels it holds.
template <bool Safe> void BinSum(const TPlane &S, TPlane &D, int32_t Kx, int32_t Ky)
{
    const int32_t C = S.C;
    // Running totals for one output row, cleared before each. The caller rounds D's sides up, so X
    // / Kx stays inside this row.
    std::vector<double> Sum(size_t(D.W) * size_t(C));
    for (int32_t Oy = 0; Oy < D.H; ++Oy) {
        std::fill(Sum.begin(), Sum.end(), 0.0);
        const int32_t Y0 = Oy * Ky, Y1 = std::min(Y0 + Ky, S.H);
        for (int32_t Y = Y0; Y < Y1; ++Y)
            for (int32_t X = 0; X < S.W; ++X)
                for (int32_t K = 0; K < C; ++K) {
                    double &A = Sum[size_t(X / Kx) * size_t(C) + size_t(K)];
                    A = Add<Safe>(A, S.At(X, Y, K));
                }
        for (int32_t Ox = 0; Ox < D.W; ++Ox) {
            const int32_t X0 = Ox * Kx, X1 = std::min(X0 + Kx, S.W);
            // Counts the pixels really present, so edge blocks are not darkened. Width 5 with Kx =
            // 2 gives blocks of 2, 2 and 1 columns, and the last is divided by 1 column, not 2.
            const double N = double(X1 - X0) * double(Y1 - Y0);
            for (int32_t K = 0; K < C; ++K)
                D.At(Ox, Oy, K) = Div<Safe>(Sum[size_t(Ox) * size_t(C) + size_t(K)], N);
        }
    }
}

// Takes the top-left pixel of each full block. D's sides are rounded down, so width 5 with Kx = 2
// reads columns 0 and 2 and drops column 4.
void BinPick(const TPlane &S, TPlane &D, int32_t Kx, int32_t Ky)
{
    for (int32_t Y = 0; Y < D.H; ++Y)
        for (int32_t X = 0; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = S.At(X * Kx, Y * Ky, K);
}

// D must be exactly Kx by Ky times the size of S, which keeps both quotients inside the source.
void DupPixels(const TPlane &S, TPlane &D, int32_t Kx, int32_t Ky)
{
    for (int32_t Y = 0; Y < D.H; ++Y)
        for (int32_t X = 0; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = S.At(X / Kx, Y / Ky, K);
}

// Bilinear between the corners of every source cell up to column (W-1)*Kx
// and row (H-1)*Ky; the last Kx-1 columns and Ky-1 rows repeat that column
// and row. A source one pixel wide or high interpolates along the other axis.
template <bool Safe> void Interpolate(const TPlane &S, TPlane &D, int32_t Kx, int32_t Ky)
{
    const int32_t EX = (S.W - 1) * Kx, EY = (S.H - 1) * Ky;
    for (int32_t Y = 0; Y <= EY; ++Y) {
        // Capping J at the last cell lets row EY be reached with Fy = 1 instead of starting a cell
        // past the edge. With S.H = 2 and Ky = 3, row 3 gives J = 0, Fy = 1, so it equals source
        // row 1.
        const int32_t J = std::min(Y / Ky, std::max(S.H - 2, 0));
        const double Fy = S.H > 1 ? double(Y - J * Ky) / Ky : 0.0;
        const int32_t J1 = std::min(J + 1, S.H - 1);
        for (int32_t X = 0; X <= EX; ++X) {
            const int32_t I = std::min(X / Kx, std::max(S.W - 2, 0));
            const double Fx = S.W > 1 ? double(X - I * Kx) / Kx : 0.0;
            const int32_t I1 = std::min(I + 1, S.W - 1);
            for (int32_t K = 0; K < S.C; ++K) {
                double V = Mul<Safe>(S.At(I, J, K), (1 - Fx) * (1 - Fy));
                V = Add<Safe>(V, Mul<Safe>(S.At(I1, J, K), Fx * (1 - Fy)));
                V = Add<Safe>(V, Mul<Safe>(S.At(I, J1, K), (1 - Fx) * Fy));
                V = Add<Safe>(V, Mul<Safe>(S.At(I1, J1, K), Fx * Fy));
                D.At(X, Y, K) = V;
            }
        }
        for (int32_t X = EX + 1; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = D.At(EX, Y, K);
    }
    // Runs after the columns are filled, so the copied row EY is complete to its right end.
    for (int32_t Y = EY + 1; Y < D.H; ++Y)
        for (int32_t X = 0; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = D.At(X, EY, K);
}

// ---- any factor ------------------------------------------------------------

int32_t ResultSide(int32_t N, double Zoom)
{
    // Halves away from zero; never an empty result.
    const double V = std::round(double(N) * Zoom);
    // Clamping before the cast keeps a huge product from overflowing int32_t. Make still has to
    // accept the area.
    return int32_t(std::clamp(V, 1.0, double(std::numeric_limits<int32_t>::max())));
}

void Nearest(const TPlane &S, TPlane &D)
{
    // These ratios come from the rounded sides, not the requested zoom, so the output covers the
    // source evenly.
    const double Fx = double(D.W) / S.W, Fy = double(D.H) / S.H;
    std::vector<int32_t> Cols(size_t(D.W));
    // Maps each output pixel's centre back to the source and truncates. Going from 5 columns to 3,
    // Fx = 0.6 gives 0.83, 2.5 and 4.17, hence columns 0, 2 and 4.
    for (int32_t X = 0; X < D.W; ++X)
        Cols[size_t(X)] = int32_t(std::clamp((2.0 * X + 1) / (2 * Fx), 0.0, double(S.W - 1)));
    for (int32_t Y = 0; Y < D.H; ++Y) {
        const int32_t Sy = int32_t(std::clamp((2.0 * Y + 1) / (2 * Fy), 0.0, double(S.H - 1)));
        for (int32_t X = 0; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = S.At(Cols[size_t(X)], Sy, K);
    }
}

// Source pixels P to Q, both included, for one output position. R is the weight of Q when the two
// ends are blended, leaving 1 - R for P; Area ignores it.
struct TSpan {
    int32_t P, Q;
    double R;
};

std::vector<TSpan> Spans(int32_t Out, double S, int32_t N)
{
    std::vector<TSpan> R(static_cast<size_t>(Out));
    for (int32_t A = 0; A < Out; ++A)
        ImgZoomSrcSpan(A, S, N, R[size_t(A)].P, R[size_t(A)].Q, R[size_t(A)].R);
    return R;
}

// Fn(Sx, Sy, K) gives output pixel (X, Y)'s channel K from the source spans
// of its column and row.
template <class F> void OverSpans(const TPlane &S, TPlane &D, double Fx, double Fy, F Fn)
{
    const auto SX = Spans(D.W, Fx, S.W), SY = Spans(D.H, Fy, S.H);
    for (int32_t Y = 0; Y < D.H; ++Y)
        for (int32_t X = 0; X < D.W; ++X)
            for (int32_t K = 0; K < S.C; ++K)
                D.At(X, Y, K) = Fn(SX[size_t(X)], SY[size_t(Y)], K);
}

// Reads just the four corner pixels of the two spans. The weights add up to 1, so a flat area
// keeps its value.
template <bool Safe> void Bilinear(const TPlane &S, TPlane &D, double Fx, double Fy)
{
    OverSpans(S, D, Fx, Fy, [&S](const TSpan &Sx, const TSpan &Sy, int32_t K) {
        double V = Mul<Safe>(S.At(Sx.P, Sy.P, K), (1 - Sx.R) * (1 - Sy.R));
        V = Add<Safe>(V, Mul<Safe>(S.At(Sx.Q, Sy.P, K), Sx.R * (1 - Sy.R)));
        V = Add<Safe>(V, Mul<Safe>(S.At(Sx.P, Sy.Q, K), (1 - Sx.R) * Sy.R));
        return Add<Safe>(V, Mul<Safe>(S.At(Sx.Q, Sy.Q, K), Sx.R * Sy.R));
    });
}

// Plain mean of the whole rectangle of spans, each pixel counting equally. Both ends are included,
// hence the + 1 in the divisor.
template <bool Safe> void Area(const TPlane &S, TPlane &D, double Fx, double Fy)
{
    OverSpans(S, D, Fx, Fy, [&S](const TSpan &Sx, const TSpan &Sy, int32_t K) {
        double Sum = 0;
        for (int32_t J = Sy.P; J <= Sy.Q; ++J)
            for (int32_t I = Sx.P; I <= Sx.Q; ++I)
                Sum = Add<Safe>(Sum, S.At(I, J, K));
        return Div<Safe>(Sum, double(Sx.Q - Sx.P + 1) * double(Sy.Q - Sy.P + 1));
    });
}

// An enlarged axis is interpolated, a reduced one averaged, each in its own
// one-dimensional pass when the two differ.
template <bool Safe> bool FreeSumming(const TPlane &S, TPlane &D)
{
    const double Fx = double(D.W) / S.W, Fy = double(D.H) / S.H;
    // Bilinear would skip the pixels inside a reduced span, and Area would ignore the weights on
    // an enlarged axis, so a mixed case needs an intermediate plane. The axis a pass leaves alone
    // gets factor 1, for which a span is one pixel.
    if (Fy < 1 && Fx > 1) {
        TPlane T;
        if (!T.Make(D.W, S.H, S.C))
            return false;
        Bilinear<Safe>(S, T, Fx, 1.0);
        Area<Safe>(T, D, 1.0, Fy);
    } else if (Fy > 1 && Fx < 1) {
        TPlane T;
        if (!T.Make(S.W, D.H, S.C))
            return false;
        Bilinear<Safe>(S, T, 1.0, Fy);
        Area<Safe>(T, D, Fx, 1.0);
    } else if (Fy < 1 && Fx < 1) {
        Area<Safe>(S, D, Fx, Fy);
    } else {
        Bilinear<Safe>(S, D, Fx, Fy);
    }
    return true;
}

bool Whole(double V)
{
    return std::ceil(V) == std::floor(V);
}

bool InRange(double Z)
{
    // NaN fails both comparisons and is refused. The bounds also keep the factor and its
    // reciprocal within int32_t for the later casts.
    return Z > 1e-7 && Z <= 1e7;
}

} // namespace

void ImgZoomSrcSpan(int32_t A, double S, int32_t N, int32_t &P, int32_t &Q, double &R)
{
    const auto Clamp = [N](int32_t V) { return std::clamp(V, 0, std::max(N - 1, 0)); };
    // Bilinear puts both halves of the weight on the same pixel here, so the value is unchanged.
    if (S == 1) {
        P = Q = Clamp(A);
        R = 0.5;
    } else if (S < 1) {
        P = Clamp(int32_t(A / S));
        // The next position starts where this one ends. For S = 0.6 and N = 5 the spans are 0..0,
        // 1..2 and 3..4.
        Q = Clamp(int32_t((A + 1) / S) - 1);
        if (P > Q)
            P = Q;
        // Matters when Bilinear gets a reduced axis because the other factor is exactly 1: the
        // span's two ends are then blended equally.
        R = P == Q ? 0.0 : 0.5;
    } else {
        // V is the output pixel's centre in source units, where source centres lie at .5. For S =
        // 2 and A = 2, V = 1.25: between the centres of pixels 0 and 1, so P = 0, Q = 1, R = 0.75.
        const double V = (2.0 * A + 1) / (2 * S);
        Q = int32_t(V);
        R = V - Q;
        if (R < 0.5) {
            P = Q - 1;
            R += 0.5;
        } else {
            P = Q;
            R -= 0.5;
            Q += 1;
        }
        P = Clamp(P);
        Q = Clamp(Q);
        // Past the outermost centres both ends clamp to the edge pixel, which is then used alone.
        if (P == Q)
            R = 0;
    }
}

bool ImgZoomResample(int32_t Dst, int32_t Src, double ZoomX, double ZoomY, uint8_t Mode)
{
    if (!InRange(ZoomX) || !InRange(ZoomY))
        return false;
    // Both axes must qualify together: 2 by 0.5 is neither and takes the general route. Factors of
    // 1 by 1 count as enlargement.
    const bool Enlarge = ZoomX >= 1 && ZoomY >= 1 && Whole(ZoomX) && Whole(ZoomY);
    const bool Reduce = !Enlarge && 1 / ZoomX >= 1 && 1 / ZoomY >= 1 && Whole(1 / ZoomX) && Whole(1 / ZoomY);
    // Other modes touch neither array, and the answer depends on the factors alone.
    if (Mode != ZoomModeResample && Mode != ZoomModeSumming)
        return !Enlarge;
    TPlane S;
    int32_t Type = 0;
    if (!ReadPlane(Src, S, Type))
        return false;
    const bool Safe = S.C == 3;
    TPlane D;
    if (Enlarge) {
        const int32_t Kx = int32_t(ZoomX), Ky = int32_t(ZoomY);
        // The 64-bit tests come first, so the 32-bit products passed to Make cannot overflow.
        if (int64_t(S.W) * Kx > std::numeric_limits<int32_t>::max() ||
            int64_t(S.H) * Ky > std::numeric_limits<int32_t>::max() || !D.Make(S.W * Kx, S.H * Ky, S.C))
            return false;
        if (Kx == 1 && Ky == 1)
            D = S;
        else if (Mode == ZoomModeResample)
            DupPixels(S, D, Kx, Ky);
        else
            Safe ? Interpolate<true>(S, D, Kx, Ky) : Interpolate<false>(S, D, Kx, Ky);
    } else if (Reduce) {
        const int32_t Kx = int32_t(std::lround(1 / ZoomX)), Ky = int32_t(std::lround(1 / ZoomY));
        // One short side is enough: a 3 by 100 source reduced by 4 is copied whole, in either
        // mode.
        if (S.W < Kx || S.H < Ky) {
            D = S; // too small for one block: a copy
        } else if (Mode == ZoomModeResample) {
            if (!D.Make(S.W / Kx, S.H / Ky, S.C))
                return false;
            BinPick(S, D, Kx, Ky);
        } else {
            // Rounded up to keep the partial blocks, unlike the picking branch: width 5 by 2 gives
            // 3 here and 2 there.
            if (!D.Make(S.W / Kx + (S.W % Kx > 0), S.H / Ky + (S.H % Ky > 0), S.C))
                return false;
            Safe ? BinSum<true>(S, D, Kx, Ky) : BinSum<false>(S, D, Kx, Ky);
        }
    } else {
        if (!D.Make(ResultSide(S.W, ZoomX), ResultSide(S.H, ZoomY), S.C))
            return false;
        if (Mode == ZoomModeResample)
            Nearest(S, D);
        else if (!(Safe ? FreeSumming<true>(S, D) : FreeSumming<false>(S, D)))
            return false;
    }
    return WritePlane(Dst, D, Type);
}
