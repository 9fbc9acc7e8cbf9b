/*
 * Treats a magnification table as measured points plus automatic entries whose scales are derived
 * from them. Lookup answers for a text from the measured items, insertion places a new item by
 * ascending magnification, and refitting repeats the lookup for the automatic items around a
 * changed one. The fit skips items with MagnAutoFlag set, so that flag must be right before a
 * refit. Nothing is remembered between calls; a change to the table is marked by setting its
 * Modified to -1.
 */
#include "measure/ImgCalibr_L.h"

#include "core/Format_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QStringList>

#include <cmath>
#include <limits>

namespace {
// The magnification of a text as a positive finite number.
bool MagnNumber(const QString &Text, double &Value)
{
    double V = 0;
    // Written as !(V > 0) so that a NaN is refused as well; Value stays untouched on failure.
    if (!TryStrToFloat(Text, V) || !(V > 0) || !std::isfinite(V))
        return false;
    Value = V;
    return true;
}

// A scale the table may hold and answer: positive and finite.
bool ScaleUsable(double S)
{
    return S > 0 && std::isfinite(S);
}

} // namespace

// The ordinal gate of every magnification: "1", "09000" and "1,5" fail it.
bool MagnTextUsable(const QString &M)
{
    // The comparison goes by character, not by number: "10" passes because '0' sorts after '.',
    // while "1.0" itself fails. Letters sort after digits, so a text such as "none" passes too.
    return M.compare(QLatin1String("1.0")) > 0;
}

bool CalibrSameValue(double A, double B, int32_t Decimals)
{
    // With Decimals 5 the factor is 10^6: 0.1234565 and 0.1234605 become 123456 and 123460, which
    // are 4 apart and count as the same.
    const double F = std::pow(10.0, (Decimals == 0 ? 3 : Decimals) + 1);
    const double Sa = std::trunc(A * F), Sb = std::trunc(B * F);
    constexpr double Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
    // Negated so that a NaN, which fails the range test, also ends in the plain comparison and
    // equals nothing.
    if (!(Sa >= Lo && Sa <= Hi && Sb >= Lo && Sb <= Hi))
        return A == B;
    return std::fabs(Sa - Sb) < 5;
}

int32_t MagnTextGreater(const QString &A, const QString &B)
{
    double Na = 0, Nb = 0;
    // By value "100" comes after "20"; as text it would come before it.
    if (TryStrToFloat(A, Na) && TryStrToFloat(B, Nb))
        return Na > Nb ? 1 : (Na < Nb ? -1 : 0);
    const int C = QString::localeAwareCompare(A, B);
    return C > 0 ? 1 : (C < 0 ? -1 : 0);
}

int32_t MagnTableFind(const TMagnTable &Table, const QString &M)
{
    for (size_t i = 0; i < Table.Items.size(); ++i)
        if (MagnTextEqual(Table.Items[i].MagnValue, M))
            return int32_t(i);
    return -1;
}

void MagnTableAddValue(TMagnTable &Table, const TMagnItem &Item)
{
    const QString &T = Table.Name;
    QString Magn = Item.MagnValue;
    // An empty text, or one starting with a character below '0' such as '-', leads to the
    // question. The typed answer still has to pass the checks below.
    if (Magn.compare(QLatin1String("0")) < 0) {
        if (!MsgConfirm({LngFormatTranslate(QStringLiteral("<$Invalid %s.$>"), {T}),
                         LngTranslate(QStringLiteral("<$Do you want add it manualy?$>"))}))
            return;
        QString Answer;
        if (!MsgDefineValue(Answer, {LngFormatTranslate(QStringLiteral("<$Enter new %s$>"), {T})},
                            LngFormatTranslate(QStringLiteral("<$%s$>"), {T}), QString(), QString(),
                            nullptr, true, LngTranslateFmt(QStringLiteral("<$%s Table$>"), {T})) ||
            Answer.isEmpty())
            return;
        Magn = Answer;
    }
    // A zero scale would make every metric value of such images 0.
    if (!ScaleUsable(Item.MetricCalibr)) {
        MsgError({LngTranslate(QStringLiteral("<$Invalid calibration.$>"))});
        return;
    }
    if (!MagnTextUsable(Magn)) {
        MsgError({LngFormatTranslate(QStringLiteral("<$Active image has not any %s.$>"), {T})});
        return;
    }

    auto &Items = Table.Items;
    const int32_t Count = int32_t(Items.size());
    int32_t Lo = 0, Hi = Count - 1;
    // In an ascending table Lo ends at the last smaller item and Hi at the first one not smaller,
    // or at the last item. For 150 among 50, 100, 200 that gives Lo 1 and Hi 2, so P becomes 2;
    // for 300 it becomes Hi + 1 = 3.
    for (int32_t i = 0; i < Count; ++i) {
        TMagnItem &Old = Items[size_t(i)];
        if (MagnTextEqual(Old.MagnValue, Magn)) {
            // An existing item keeps its place and its MagnAutoFlag; CalibrStoreInTable sets the
            // flag itself afterwards.
            Old.MetricCalibr = Item.MetricCalibr;
            Old.MagnUnits = Item.MagnUnits;
            Table.Modified = -1;
            return;
        }
        const int32_t G = MagnTextGreater(Magn, Old.MagnValue);
        if (G <= 0 && i < Hi)
            Hi = i;
        if (G > 0)
            Lo = i;
    }
    int32_t P = 0;
    // An empty table has Hi at -1 and no item to compare with, so the new one goes to position 0.
    if (Count > 0) {
        if (MagnTextGreater(Magn, Items[size_t(Lo)].MagnValue) < 0)
            P = Lo;
        else if (MagnTextGreater(Magn, Items[size_t(Hi)].MagnValue) <= 0)
            P = Hi;
        else
            P = Hi + 1;
    }
    // 1.0 is also the lookup's answer when it knows nothing, so an item with that scale is flagged
    // and stays out of the fit.
    TMagnItem New = MagnItemMake(Magn, Item.MagnUnits, Item.MetricCalibr,
                                 Item.MagnAutoFlag || Item.MetricCalibr == 1.0);
    Items.insert(Items.begin() + P, std::move(New));
    Table.Modified = -1;
}

// Refitting order does not matter, because the fit reads no automatic item. With fewer than two
// measured points the lookup falls back to stored scales, so an automatic item with a unique text
// keeps its own.
void MagnTableRefitAuto(TMagnTable &Table, int32_t K)
{
    auto &Items = Table.Items;
    const int32_t Count = int32_t(Items.size());
    const auto Refit = [&](int32_t j) {
        TMagnItem &It = Items[size_t(j)];
        if (!MagnTextUsable(It.MagnValue))
            return; // never looked up, nothing to fit
        const double S = MagnTableGetCalibr(Table, It.MagnValue);
        if (ScaleUsable(S) && S != It.MetricCalibr) {
            It.MetricCalibr = S;
            Table.Modified = -1;
        }
    };
    for (int32_t j = K - 1; j >= 0 && j < Count && Items[size_t(j)].MagnAutoFlag; --j)
        Refit(j);
    for (int32_t j = K + 1; j >= 0 && j < Count && Items[size_t(j)].MagnAutoFlag; ++j)
        Refit(j);
}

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
    if (Table.Items.empty() || !MagnTextUsable(M))
        return 1.0;

    // Sums for a straight line through the logarithms. Measured scales 0.2 at 100 and 0.1 at 200
    // give slope -1 and intercept ln 20, so 400 is answered with 20 / 400 = 0.05.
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
        if (MagnTextEqual(Item.MagnValue, M) && ScaleUsable(Item.MetricCalibr))
            Exact = &Item;
    }
    // An automatic match does not answer yet: its scale is itself derived, so a fit through
    // measured points goes first.
    if (Exact && !Exact->MagnAutoFlag)
        return Exact->MetricCalibr;

    if (K >= 2) {
        double Magn = 0;
        if (!MagnNumber(M, Magn))
            return 1.0;
        // D is zero when all X are equal. The limit is relative to the size of the sums, and <=
        // also catches magnifications that are all 1, where both sides are 0.
        const double D = K * Sxx - Sx * Sx;
        // All points at one magnification: no line, nothing better known.
        if (std::fabs(D) <= 1e-12 * K * Sxx)
            return 1.0;
        const double Slope = (K * Sxy - Sx * Sy) / D;
        const double Intercept = (Sxx * Sy - Sx * Sxy) / D;
        const double R = std::pow(Magn, Slope) * std::exp(Intercept);
        return ScaleUsable(R) ? R : 1.0;
    }

    // Too few points for a line, so even an automatic item's stored scale is accepted here.
    for (const TMagnItem &Item : Table.Items)
        if (MagnTextEqual(Item.MagnValue, M) && ScaleUsable(Item.MetricCalibr))
            return Item.MetricCalibr;
    return 1.0;
}
