#include "measure/ImgCalibr_L.h"

#include "core/Format_L.h"

#include <cmath>

namespace {
// The magnification of a text as a positive finite number.
bool MagnNumber(const QString &Text, double &Value)
{
    double V = 0;
    if (!TryStrToFloat(Text, V) || !(V > 0) || !std::isfinite(V))
        return false;
    Value = V;
    return true;
}
} // namespace

bool MagnTextEqual(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

TMagnItem MagnItemMake(const QString &MagnValue, const QString &MagnUnits, double MetricCalibr,
                       bool MagnAutoFlag)
{
    TMagnItem Item;
    Item.MagnAutoFlag = MagnAutoFlag;
    Item.MagnValue = MagnValue;
    Item.MetricCalibr = MetricCalibr;
    Item.MagnUnits = MagnUnits;
    return Item;
}

double MagnTableGetCalibr(const TMagnTable &Table, const QString &M)
{
    // An ordinal test on purpose: "1", "09000" and "1,5" are no magnifications.
    if (Table.Items.empty() || M.compare(QLatin1String("1.0")) <= 0)
        return 1.0;

    double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    int32_t K = 0;
    const TMagnItem *Exact = nullptr; // the last equal item
    for (const TMagnItem &Item : Table.Items) {
        double Magn = 0;
        if (!Item.MagnAutoFlag && MagnNumber(Item.MagnValue, Magn) && Item.MetricCalibr > 0 &&
            std::isfinite(Item.MetricCalibr)) {
            const double X = std::log(Magn);
            const double Y = std::log(Item.MetricCalibr);
            Sx += X;
            Sy += Y;
            Sxx += X * X;
            Sxy += X * Y;
            ++K;
        }
        if (MagnTextEqual(Item.MagnValue, M))
            Exact = &Item;
    }
    if (Exact && !Exact->MagnAutoFlag)
        return Exact->MetricCalibr;

    if (K >= 2) {
        double Magn = 0;
        if (!MagnNumber(M, Magn))
            return 1.0;
        const double D = K * Sxx - Sx * Sx;
        // All points at one magnification: no line, nothing better known.
        if (std::fabs(D) <= 1e-12 * K * Sxx)
            return 1.0;
        const double Slope = (K * Sxy - Sx * Sy) / D;
        const double Intercept = (Sxx * Sy - Sx * Sxy) / D;
        const double R = std::pow(Magn, Slope) * std::exp(Intercept);
        return std::isfinite(R) ? R : 1.0;
    }

    for (const TMagnItem &Item : Table.Items)
        if (MagnTextEqual(Item.MagnValue, M))
            return Item.MetricCalibr;
    return 1.0;
}
