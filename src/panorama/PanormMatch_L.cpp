/*
 * Finds how far a tile is displaced against its neighbour by comparing the strips on both sides of
 * their seam. The strips are cut into matrices with rows across the seam and columns along it, may
 * be freed of their mean or normalised, and are thinned out for a coarse search; PanormFindShift
 * then refines the coarse result on the full strips, divided among workers. PnrmAlignSide and
 * PnrmStripDepth must be set before cutting and stay unchanged until the shift is found. Strips
 * and results are shared globals, so only one pair can be measured at a time.
 */
#include "panorama/PanormMatch_L.h"

#include "core/Array_L.h"
#include "imagebuffer/Thread_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

int32_t PnrmStripDepth = 128;
int32_t PnrmMaxShift = 64;
int32_t PnrmAlignSide = 6;
bool PnrmMeanFilter = false, PnrmZeroMean = false, PnrmNormalize = false, PnrmBadSuperposition = false;
int32_t PnrmMasterRows = 0, PnrmMasterCols = 0, PnrmSlaveRows = 0, PnrmSlaveCols = 0;
double PnrmMasterMean = 0, PnrmSlaveMean = 0;
int32_t PnrmAlignZoom = 1;
int32_t PnrmCoarseDivisor = 113;
TPoint PnrmCoarseMasterSize, PnrmCoarseSlaveSize;
double PnrmCoarseBestMean = 0;
int32_t PnrmCoarseBestCount = 0, PnrmCoarseBestOverlap = 0, PnrmCoarseBestShift = 0;
int32_t PnrmFineOverlap = 0, PnrmFineShift = 0, PnrmWorkerCount = 0;

namespace {

// Columns X0 .. X0 + N - 1 of image rows as doubles; the last three rows read
// are kept (the mean filter reads each row three times).
class TRowsOfTile {
public:
    TRowsOfTile(int32_t Handle, int32_t X0, int32_t N) : FHandle(Handle), FType(ArrGetItemType(Handle)), FX0(X0), FN(N)
    {
        for (auto &S : FSlots)
            S.V.assign(static_cast<size_t>(std::max(N, 0)), 0.0);
    }
    // Value of image column X (X0 <= X < X0 + N) of row Y.
    const double *Row(int32_t Y)
    {
        // The returned pointer is moved back by FX0 so that it can be indexed by image column. It
        // holds until its slot is reused, three newly read rows later at the earliest.
        for (auto &S : FSlots)
            if (S.Y == Y)
                return S.V.data() - FX0;
        TSlot &S = FSlots[FNext];
        FNext = (FNext + 1) % FSlots.size();
        const void *L = ArrGetLine(FHandle, Y);
        // A row that cannot be read counts as zeros, so the callers need no failure path.
        if (!L || FN <= 0 || !ArrConvertRun(S.V.data(), 0, itFloat64, L, uint32_t(FX0), FType, uint32_t(FN)))
            std::fill(S.V.begin(), S.V.end(), 0.0);
        S.Y = Y;
        return S.V.data() - FX0;
    }

private:
    struct TSlot {
        // Marks an unused slot. Row -1 must therefore not be asked for, and CutStrip never does,
        // because its rows start at 1.
        int32_t Y = -1;
        std::vector<double> V;
    };
    int32_t FHandle, FType, FX0, FN;
    std::array<TSlot, 3> FSlots;
    size_t FNext = 0;
};

// One strip: Rows rows across the seam, Cols along it (see the layout in the
// header); the tile's one-pixel frame is never read.
void CutStrip(int32_t Handle, bool Master, tDoubleMatrix &M, int32_t &Rows, int32_t &Cols, double &Mean)
{
    int32_t W = 0, H = 0;
    // With any other side the strip of the previous call stays as it is.
    if (PnrmAlignSide != 6 && PnrmAlignSide != 4)
        return;
    M.clear();
    Rows = Cols = 0;
    Mean = 0;
    if (!ArrGetSize(Handle, W, H) || W < 3 || H < 3)
        return;
    const int32_t S = PanormStripRows(W, H);
    const bool Right = PnrmAlignSide == 6;
    Rows = S;
    Cols = Right ? H - 2 : W - 2;
    // Image (x, y) of strip element (d, t).
    const auto At = [&](int32_t D, int32_t T, int32_t &X, int32_t &Y) {
        // In a tile 1000 wide with a depth of 128 the master gives columns 871 to 998 and the
        // slave columns 1 to 128. Row 0 is thus the master's innermost line but the slave's
        // outermost one.
        const int32_t Across = Master ? (Right ? W : H) - 1 - S + D : D + 1;
        if (Right) {
            X = Across;
            Y = T + 1;
        } else {
            Y = Across;
            // The seam is run through from right to left here, which is why PanormFindShift
            // negates the shift for this side.
            X = W - 2 - T;
        }
    };
    M.assign(size_t(Rows), std::vector<double>(size_t(Cols)));
    TRowsOfTile Lines(Handle, 0, W);
    const bool Filter = PnrmMeanFilter;
    double Sum = 0;
    const auto Put = [&](int32_t D, int32_t T) {
        int32_t X = 0, Y = 0;
        At(D, T, X, Y);
        double V = 0;
        if (Filter) {
            // X and Y lie between 1 and the size less 2, so the 3 x 3 window stays inside the
            // tile; at the rim it takes in the frame pixels.
            for (int32_t J = -1; J <= 1; ++J) {
                const double *L = Lines.Row(Y + J);
                V += L[X - 1] + L[X] + L[X + 1];
            }
            V /= 9;
        } else {
            V = Lines.Row(Y)[X];
        }
        M[size_t(D)][size_t(T)] = V;
        Sum += V;
    };
    // In the order of the image's rows, so that each line is read once (three
    // times with the filter).
    if (Right) {
        for (int32_t T = 0; T < Cols; ++T)
            for (int32_t D = 0; D < Rows; ++D)
                Put(D, T);
    } else {
        for (int32_t D = 0; D < Rows; ++D)
            for (int32_t T = 0; T < Cols; ++T)
                Put(D, T);
    }
    Mean = Rows > 0 && Cols > 0 ? Sum / (double(Rows) * Cols) : 0.0;
}

struct TCandidate {
    double Score = std::numeric_limits<double>::infinity();
    int32_t S = 0, Q = 0;
    int64_t Count = 0;
    bool Found = false;
};

// Mean squared difference of the slave's rows 1..S laid on the master's last
// S rows, moved by Q along the seam; false when no pixel pair is compared.
bool Score(const tDoubleMatrix &M, int32_t N, int32_t MCols, const tDoubleMatrix &Sl, int32_t SRows, int32_t SCols,
           int32_t S, int32_t Q, double &Result, int64_t &Count)
{
    if (S < 1 || S > N || S >= SRows)
        return false;
    // Limits J so that both J and J + Q stay inside their rows, with edge columns left out. For
    // strips of 100 columns Q = 5 compares J = 1 to 93 and Q = -5 compares J = 6 to 98, 93 columns
    // each.
    const int32_t J0 = std::max(1, 1 - Q);
    const int32_t J1 = std::min(SCols - 2 - std::max(0, Q), MCols - 1 - Q);
    if (J1 < J0)
        return false;
    double Sum = 0;
    for (int32_t K = 1; K <= S; ++K) {
        const double *A = M[size_t(N - S - 1 + K)].data() + Q;
        const double *B = Sl[size_t(K)].data();
        for (int32_t J = J0; J <= J1; ++J) {
            const double D = A[J] - B[J];
            Sum += D * D;
        }
    }
    Count = int64_t(S) * (J1 - J0 + 1);
    // A mean instead of a sum, so that depths and shifts with different numbers of pixel pairs can
    // be compared.
    Result = Sum / double(Count);
    return true;
}

// Every (Q, S) of the windows, Q outer, the first strictly smallest score
// kept; an exact match ends the search. OnBetter sees every improvement.
template <class F>
TCandidate Search(const tDoubleMatrix &M, int32_t N, int32_t MCols, const tDoubleMatrix &Sl, int32_t SRows,
                  int32_t SCols, int32_t Q0, int32_t Q1, int32_t S0, int32_t S1, F OnBetter)
{
    TCandidate Best;
    for (int32_t Q = Q0; Q <= Q1; ++Q)
        for (int32_t S = S0; S <= S1; ++S) {
            double V = 0;
            int64_t Count = 0;
            if (!Score(M, N, MCols, Sl, SRows, SCols, S, Q, V, Count))
                continue; // no pixel pair: no score
            if (V < std::numeric_limits<double>::denorm_min()) {
                Best = {V, S, Q, Count, true};
                return Best;
            }
            // On equal scores the smaller Q wins, then the smaller S, because they are tried
            // first.
            if (V < Best.Score) {
                Best = {V, S, Q, Count, true};
                OnBetter(Best);
            }
        }
    return Best;
}

} // namespace

int32_t PanormStripRows(int32_t W, int32_t H)
{
    const int32_t Across = PnrmAlignSide == 4 ? H : W;
    // The two lines taken off are the tile's frame: a tile 100 pixels across gives at most 98
    // rows.
    return std::clamp(PnrmStripDepth, 0, std::max(Across - 2, 0));
}

void PanormCutMasterStrip(int32_t Handle)
{
    CutStrip(Handle, true, PnrmMasterStrip, PnrmMasterRows, PnrmMasterCols, PnrmMasterMean);
}

void PanormCutSlaveStrip(int32_t Handle)
{
    CutStrip(Handle, false, PnrmSlaveStrip, PnrmSlaveRows, PnrmSlaveCols, PnrmSlaveMean);
}

void PanormSubtractMean(tDoubleMatrix &Matrix, int32_t Rows, int32_t Cols, double Mean)
{
    // Removes a brightness offset between the tiles, which would otherwise add to every squared
    // difference.
    for (int32_t R = 0; R < std::min<int32_t>(Rows, int32_t(Matrix.size())); ++R)
        for (int32_t C = 0; C < std::min<int32_t>(Cols, int32_t(Matrix[size_t(R)].size())); ++C)
            Matrix[size_t(R)][size_t(C)] -= Mean;
}

void PanormNormalizeStrip(tDoubleMatrix &Matrix, int32_t Rows, int32_t Cols)
{
    Rows = std::min<int32_t>(Rows, int32_t(Matrix.size()));
    if (Rows < 3 || Cols < 3 || int32_t(Matrix[0].size()) < Cols)
        return;
    // The extremes are taken without the outermost rows and columns, but the whole strip is scaled
    // with them, so border values may fall outside 0 to 1. With extremes of 10 and 60 a value of
    // 35 becomes 0.5.
    double Min = Matrix[1][1], Max = Min;
    for (int32_t R = 1; R <= Rows - 2; ++R)
        for (int32_t C = 1; C <= Cols - 2; ++C) {
            const double V = Matrix[size_t(R)][size_t(C)];
            Max = V > Max ? V : Max;
            Min = V < Min ? V : Min;
        }
    // A flat strip is left as it is, since it would divide by zero.
    if (!(std::fabs(Max - Min) > 1.5e-45))
        return;
    for (int32_t R = 0; R < Rows; ++R)
        for (int32_t C = 0; C < Cols; ++C)
            Matrix[size_t(R)][size_t(C)] = (Matrix[size_t(R)][size_t(C)] - Min) / (Max - Min);
}

bool PanormPrepareCoarse(int32_t MasterHandle, int32_t SlaveHandle)
{
    int32_t Wm = 0, Hm = 0, Ws = 0, Hs = 0;
    ArrGetSize(MasterHandle, Wm, Hm);
    ArrGetSize(SlaveHandle, Ws, Hs);
    // The divisor depends on the master's size alone, the zoom below on the smaller of both tiles.
    PnrmCoarseDivisor = PnrmBadSuperposition || std::min(Wm, Hm) > 1024 ? 225 : 113;
    // Tiles of 1000 x 1000 give 1000 / 113 = 8, tiles of 2048 x 2048 give 2048 / 225 = 9. Small
    // tiles stay at 1, which means no thinning.
    PnrmAlignZoom = std::max(1, std::min(std::min(Wm, Ws) / PnrmCoarseDivisor, std::min(Hm, Hs) / PnrmCoarseDivisor));
    // Only the master is thinned here. The slave strip must be thinned with the same PnrmAlignZoom
    // before PanormFindShift, or the coarse indices of the two would not correspond.
    return PanormDecimate(PnrmMasterStrip, PnrmCoarseMaster, PnrmAlignZoom, PnrmCoarseMasterSize);
}

bool PanormDecimate(const tDoubleMatrix &Source, tDoubleMatrix &Dest, int32_t Step, TPoint &Size)
{
    Step = std::max(Step, 1);
    // Every Step-th element is picked without averaging, and an incomplete remainder is dropped:
    // 128 x 998 at step 8 becomes 16 x 124. Dest must be another matrix than Source, because it is
    // overwritten before Source is read.
    const int32_t Rows = int32_t(Source.size()) / Step;
    const int32_t Cols = Source.empty() ? 0 : int32_t(Source[0].size()) / Step;
    Dest.assign(size_t(Rows), std::vector<double>(size_t(Cols)));
    for (int32_t I = 0; I < Rows; ++I)
        for (int32_t J = 0; J < Cols; ++J)
            Dest[size_t(I)][size_t(J)] = Source[size_t(I) * Step][size_t(J) * Step];
    Size = {Rows, Cols};
    return true;
}

double PanormFindShift(int32_t &DX, int32_t &DY)
{
    DX = DY = 0;
    const int32_t Side = PnrmAlignSide;
    const int32_t Z = std::max(PnrmAlignZoom, 1);

    // Coarse: every shift within max(4, M div Z), every depth from 4.
    const int32_t Nc = int32_t(PnrmCoarseMaster.size());
    const int32_t McCols = Nc > 0 ? int32_t(PnrmCoarseMaster[0].size()) : 0;
    const int32_t ScRows = int32_t(PnrmCoarseSlave.size());
    const int32_t ScCols = ScRows > 0 ? int32_t(PnrmCoarseSlave[0].size()) : 0;
    const int32_t Mc = std::max(4, PnrmMaxShift / Z);
    const TCandidate Coarse = Search(PnrmCoarseMaster, Nc, McCols, PnrmCoarseSlave, ScRows, ScCols, -Mc, Mc, 4, Nc - 1,
                                     [](const TCandidate &C) {
                                         PnrmCoarseBestMean = C.Score;
                                         PnrmCoarseBestCount = int32_t(std::min<int64_t>(C.Count, INT32_MAX));
                                         PnrmCoarseBestOverlap = C.S;
                                         PnrmCoarseBestShift = C.Q;
                                     });
    // Coarse units are turned back into pixels. If the coarse search compared nothing, the fine
    // one runs around 0.
    const int32_t S0 = Z * (Coarse.Found ? Coarse.S : 0), Q0 = Z * (Coarse.Found ? Coarse.Q : 0);
    PnrmFineOverlap = S0;
    PnrmFineShift = Q0;

    // Fine: a window of 2Z around the coarse result, its shifts over the workers.
    const int32_t N = int32_t(PnrmMasterStrip.size());
    const int32_t MCols = N > 0 ? int32_t(PnrmMasterStrip[0].size()) : 0;
    const int32_t SRows = int32_t(PnrmSlaveStrip.size());
    const int32_t SCols = SRows > 0 ? int32_t(PnrmSlaveStrip[0].size()) : 0;
    const int32_t R = 2 * Z;
    // For Z = 8 a coarse result of S = 5 and Q = -2 gives S0 = 40 and Q0 = -16, so shifts -31 to 0
    // and depths 25 to 56 are tried. Depths below 1 are turned down by Score.
    const int32_t A = Q0 - R + 1, B = Q0 + R;
    const int32_t SLo = S0 - R + 1, SHi = std::min(S0 + R, N - 2);
    int32_t Count = ThreadWorkerCount(8);
    const int32_t Rq = std::max(4, PnrmStripDepth / Z);
    // Fewer workers for little work: a depth of 128 at Z = 8 gives Rq = 16, and 8 workers are cut
    // to 5, the first count for which 16 / Count reaches 3.
    while (Rq / Count < 3 && Count > 1)
        --Count;
    PnrmWorkerCount = Count;
    std::vector<TCandidate> Found(size_t(std::max(Count, 1)));
    const auto Fine = [&](int32_t Qa, int32_t Qb) {
        return Search(PnrmMasterStrip, N, MCols, PnrmSlaveStrip, SRows, SCols, Qa, Qb, SLo, SHi, [](const TCandidate &) {});
    };
    if (Count < 2) {
        Found[0] = Fine(A, B);
    } else {
        const int32_t Step = (B - A) / Count;
        ThreadRunBands(Count, [&](int32_t K) {
            const int32_t P = K + 1;
            // The bands leave no gap, though from the second one on neighbours may share a shift.
            // With B - A = 31 and 5 workers Step is 6, and the bands cover offsets 0-6, 7-13,
            // 13-19, 19-25 and 25-31.
            const int32_t First = P == 1 ? A : A + Step * (P - 1) + 1;
            const int32_t Last = P == Count ? B : First + Step;
            // Each band writes only its own element and the strips are only read, so no lock is
            // needed.
            Found[size_t(K)] = Fine(First, Last);
        });
    }
    // Merged in band order with a strict comparison, so equal scores go to the smallest shift
    // whatever the number of workers.
    TCandidate Best;
    for (const TCandidate &C : Found)
        if (C.Found && C.Score < Best.Score)
            Best = C;
    int32_t T = Best.S, Q = Best.Q;
    // T + 3 then equals the smaller strip depth: 128 rows give T = 125 and a displacement of -128.
    // The returned score stays infinite, which tells this case from a real match.
    if (!Best.Found) {
        // Nothing to compare: the strips' own depth as the overlap.
        T = std::max(std::min(PnrmMasterRows, PnrmSlaveRows), 3) - 3;
        Q = 0;
    }
    if (Side == 6) {
        // The 3 stands for the lines that overlap but are not compared: the slave's frame line,
        // its strip row 0 and the master's frame line. A depth of 40 therefore means 43
        // overlapping columns and DX = -43, counted from tiles laid edge to edge.
        DX = -(T + 3);
        DY = Q;
    } else if (Side == 4) {
        DX = -Q;
        DY = -(T + 3);
    }
    return Best.Score;
}
