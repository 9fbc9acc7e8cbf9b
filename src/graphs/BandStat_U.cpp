/*
 * Computes the statistics under a viewer's active vertical stripe and moves that stripe when a
 * value is typed. Two X scales meet here: the stripe's limits are in plotted X, while the edges
 * shown and typed are in the spectrum's calibrated X. The point index joins them, so each
 * direction first finds the nearest point in one scale and then reads the same index in the other.
 * Source gathers and checks what both directions need. BandStatViewer is the shared state:
 * BandStatUpdate sets it, and computing and editing then work on that viewer.
 */
#include "graphs/BandStat_U.h"

#include "core/Array_L.h"
#include "core/Type_H.h"
#include "graphs/SpcDataBuffer_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>

int32_t BandStatViewer = -1;

// Refreshes the window when it shows; set by the form file.
std::function<void()> BandStatRefreshHook;

namespace {

struct TBandSource {
    int32_t b = -1, k = -1, s = -1, g = -1, t = -1;
    const TCustomGraphViewer *V = nullptr;
    int32_t n = 0; // points that both the graph and the values have
};

// Fills S and returns true only with a valid spectrum, graph and vertical stripe (orientation 0)
// and at least one common point. On false S may be half filled and must not be used.
bool Source(int32_t iWnd, TBandSource &S)
{
    S.V = GraphViewerGet(iWnd);
    if (!S.V)
        return false;
    S.b = GraphViewerGetActBuff(iWnd);
    S.k = GraphViewerGetActPkg(iWnd);
    S.s = GraphViewerGetActSpc(iWnd);
    S.g = S.V->nActGraph;
    S.t = S.V->nActStripe;
    if (!SpcDataBuffIsValidSpc(S.b, S.k, S.s) || !S.V->IsValidStripe(S.t) ||
        S.V->arrStripes[size_t(S.t)].nOrientation != 0 || !S.V->IsValidGraph(S.g))
        return false;
    // The graph and the spectrum can differ in length. With 1000 plotted points and 800 values n
    // is 800, so an index below n is valid in both.
    S.n = std::min<int32_t>(int32_t(S.V->GraphArr[size_t(S.g)].Points.size()), SpcDataBuffGetSpcLen(S.b, S.k, S.s));
    return S.n > 0;
}

// The graph point nearest to plotted X (the higher one on a tie), clamped.
int32_t NearestPlotted(const TBandSource &S, double X)
{
    const TViewerPointArr &P = S.V->GraphArr[size_t(S.g)].Points;
    int32_t Best = 0;
    double BestD = INFINITY;
    for (int32_t i = 0; i < S.n; ++i) {
        const double D = std::fabs(P[size_t(i)].dX - X);
        // With <= a later point wins a tie: for points at 1 and 2, X = 1.5 gives index 1. Since
        // S.n is at least 1, the result is a valid index even when X lies far outside the points.
        if (D <= BestD) {
            BestD = D;
            Best = i;
        }
    }
    return Best;
}

double Calibrated(const TBandSource &S, int32_t i) { return SpcDataBuffGetX(S.b, S.k, S.s, i); }

// The point whose calibrated X is nearest (the higher on a tie); -1 outside
// the calibrated range.
int32_t NearestCalibrated(const TBandSource &S, double X)
{
    const int32_t h = SpcDataBuffGetArr(S.b, S.k, S.s, SDB_KIND_X);
    const TArrSession Session(h, ArrSessionRead);
    // A NaN or infinite X has no nearest point and is refused before the loop.
    if (!Session.Opened() || !std::isfinite(X))
        return -1;
    double Lo = INFINITY, Hi = -INFINITY, BestD = INFINITY;
    int32_t Best = -1;
    for (int32_t i = 0; i < S.n; ++i) {
        float F = 0;
        if (!ArrGetSingle(h, i, F))
            return -1;
        Lo = std::min(Lo, double(F));
        Hi = std::max(Hi, double(F));
        const double D = std::fabs(double(F) - X);
        if (D <= BestD) {
            BestD = D;
            Best = i;
        }
    }
    // The range is known only after all the points are read, so the test comes last. The end
    // values themselves pass: for 100, 101, 102 a typed 102 gives index 2, and 102.1 gives -1.
    return X < Lo || X > Hi ? -1 : Best;
}

} // namespace

// R is reset first and written again only after all the values are read, so each false return
// leaves it zero. For a stripe from 10 to 20 over points plotted at 5, 10, 15, 20, 25 the indexes
// are 1 to 3, the centre is index 2 and NumPoints is 3.
bool BandStatComputeFor(int32_t iWnd, TBandStat &R)
{
    R = TBandStat();
    TBandSource S;
    if (!Source(iWnd, S))
        return false;
    const TViewerStripe &St = S.V->arrStripes[size_t(S.t)];
    int32_t iL = NearestPlotted(S, St.dMin), iR = NearestPlotted(S, St.dMax);
    // Plotted X may fall as the index rises, which puts the lower limit at the higher index. The
    // loop and the size of V need iL <= iR.
    if (iL > iR)
        std::swap(iL, iR);
    const int32_t m = NearestPlotted(S, (St.dMin + St.dMax) / 2);
    const int32_t h = SpcDataBuffGetArr(S.b, S.k, S.s, SDB_KIND_Y);
    std::vector<double> V(size_t(iR - iL + 1));
    {
        const TArrSession Session(h, ArrSessionRead);
        if (!Session.Opened())
            return false;
        for (int32_t i = iL; i <= iR; ++i)
            if (!ArrGetDouble(h, i, V[size_t(i - iL)]))
                return false;
    }
    R.Left = Calibrated(S, iL);
    R.Right = Calibrated(S, iR);
    R.Center = Calibrated(S, m);
    R.NumPoints = iR - iL + 1;
    // V has at least one element because iL <= iR, so V[0] exists and the divisions below are
    // never by zero.
    R.Min = R.Max = V[0];
    for (const double v : V) {
        R.Sum += v;
        R.Min = std::min(R.Min, v);
        R.Max = std::max(R.Max, v);
    }
    R.Mean = R.Sum / R.NumPoints;
    // Divides by the number of points, not by one less. For the values 1, 2, 3 the sum is 6, the
    // mean 2, the dispersion 2/3 and its root about 0.816.
    for (const double v : V)
        R.Dispersion += (v - R.Mean) * (v - R.Mean);
    R.Dispersion /= R.NumPoints;
    R.StdDev = std::sqrt(R.Dispersion);
    return true;
}

bool BandStatCompute(TBandStat &R) { return BandStatComputeFor(BandStatViewer, R); }

// Left and Right are written even on failure, and are then 0.
bool BandStatGetBand(double &Left, double &Right)
{
    TBandStat R;
    const bool Ok = BandStatCompute(R);
    Left = R.Left;
    Right = R.Right;
    return Ok;
}

bool BandStatApplyBand(double Left, double Right)
{
    TBandSource S;
    if (!Source(BandStatViewer, S))
        return false;
    // Both points are found before anything moves, so a refused edge leaves the whole stripe as it
    // was.
    const int32_t iL = NearestCalibrated(S, Left), iR = NearestCalibrated(S, Right);
    if (iL < 0 || iR < 0)
        return false;
    const TViewerPointArr &P = S.V->GraphArr[size_t(S.g)].Points;
    const double xL = P[size_t(iL)].dX, xR = P[size_t(iR)].dX;
    const int32_t W = BandStatViewer, t = S.t;
    // A calibrated X that runs against the plotted X would swap the limits, so they are put in
    // order here.
    GraphViewerSetStripeMin(W, t, std::min(xL, xR));
    GraphViewerSetStripeMax(W, t, std::max(xL, xR));
    GraphViewerRepaint(W);
    GraphViewerUpdateViewInfo(W);
    BandStatUpdate(W);
    return true;
}

bool BandStatEditRow(const QString &Ident, double Value)
{
    double L = 0, R = 0;
    if (!BandStatGetBand(L, R))
        return false;
    if (Ident.compare(QLatin1String("Band.Stat.Left"), Qt::CaseInsensitive) == 0)
        return BandStatApplyBand(Value, R);
    if (Ident.compare(QLatin1String("Band.Stat.Right"), Qt::CaseInsensitive) == 0)
        return BandStatApplyBand(L, Value);
    if (Ident.compare(QLatin1String("Band.Stat.Center"), Qt::CaseInsensitive) == 0) {
        // The shift is measured from the middle of the two shown edges. For edges 100 and 200 a
        // typed 160 gives c = 150 and new edges 110 and 210, each then moved to its nearest point.
        // If either falls outside the range the edit is refused, not shortened.
        const double c = (L + R) / 2;
        return BandStatApplyBand(L + Value - c, R + Value - c);
    }
    return false;
}

// An orientation other than 0 or 1 adds no word, and without a valid stripe the bare word for a
// stripe is returned.
QString BandStatBandName(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V || !V->IsValidStripe(V->nActStripe))
        return LngTranslate(QStringLiteral("<$Stripe$>"));
    const TViewerStripe &St = V->arrStripes[size_t(V->nActStripe)];
    QString Word;
    if (St.nOrientation == 0)
        Word = LngTranslate(QStringLiteral("<$Vertical$>")) + QLatin1Char(' ');
    else if (St.nOrientation == 1)
        Word = LngTranslate(QStringLiteral("<$Horizontal$>")) + QLatin1Char(' ');
    QString Name = Word + LngTranslate(QStringLiteral("<$Stripe$>"));
    if (V->GetNumStripes() >= 2)
        Name += QLatin1Char(' ') + St.Caption;
    return Name;
}

QString BandStatCaption(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    const QString Graph = V && V->IsValidGraph(V->nActGraph) ? V->GraphArr[size_t(V->nActGraph)].stName : QString();
    return LngTranslate(QStringLiteral("<$Stripe statistics$>")) + QStringLiteral(" : ") + Graph;
}

// Cuts each line at its runs of tabs: a run between texts starts one new cell whatever its length,
// so "a", two tabs, "b" gives two cells. Blank lines vanish in the split, and the title is always
// row 0.
bool BandStatTextToTable(const QString &Title, const QString &Text, TStrGridTable &Table)
{
    std::vector<QStringList> Rows{{Title}};
    const QStringList Lines = Text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString &Line : Lines) {
        QStringList Cells{QString()};
        int Shift = 0;
        qsizetype i = 0;
        while (i < Line.size()) {
            if (Line[i] != QLatin1Char('\t')) {
                Cells.back() += Line[i++];
                continue;
            }
            qsizetype Run = 0;
            while (i < Line.size() && Line[i] == QLatin1Char('\t')) {
                ++Run;
                ++i;
            }
            if (Run == 1 && Cells.size() == 1 && Cells[0].isEmpty())
                continue; // a leading single tab: back to the first cell
            // Each run of four tabs or more puts one empty row above this line's row.
            if (Run >= 4)
                ++Shift;
            Cells << QString();
        }
        for (int k = 0; k < Shift; ++k)
            Rows.push_back({});
        Rows.push_back(Cells);
    }
    Table = TStrGridTable();
    qsizetype Width = 0;
    for (const QStringList &R : Rows)
        Width = std::max(Width, R.size());
    Table.nLenX = int32_t(Width);
    Table.nLenY = int32_t(Rows.size());
    // Indexed by column first, then row. The cells are created empty at full width, so rows
    // shorter than the widest need no padding.
    Table.StrArray.assign(size_t(Width), std::vector<QString>(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r)
        for (qsizetype c = 0; c < Rows[r].size(); ++c)
            Table.StrArray[size_t(c)][r] = Rows[r][c];
    Table.ParamsArr.assign(Rows.size(), 2);
    Table.ParamsArr[0] = 1;
    return true;
}

// Does nothing while the window is hidden, not even noting the viewer, so moves made meanwhile
// cost nothing and BandStatViewer keeps its old value.
void BandStatUpdate(int32_t iWnd)
{
    if (!BandStatIsVisible())
        return;
    BandStatViewer = iWnd;
    if (BandStatRefreshHook)
        BandStatRefreshHook();
}
