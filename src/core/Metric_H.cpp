/*
 * Holds the program's unit names and factors, its magnification and shift tables and the shared
 * metric settings, and judges whether a pair of shift moves is a usable calibration. MetricInit
 * names the four tables and sets the settings once; MetricDone empties the tables and allows
 * another start. The text functions turn a unit code into a marked name through one bounds-checked
 * template. The table-wide shift checks rest on CheckShiftItemXY, which compares the steps per
 * pixel of the two moves.
 */
#include "core/Metric_H.h"

#include "core/Errors_L.h"

#include <algorithm>
#include <cmath>

const std::array<double, MetricLengthUnitCount> MetricUnitFactor{1, 1, 1000, 1000000, 10000000};
const std::array<const char16_t *, MetricLengthUnitCount> MetricLengthUnitName{
    u"pixels", u"mm", u"\u00B5m", u"nm", u"A"};
const std::array<const char16_t *, MetricLengthUnitCount + 1> MetricUnitShortNames{
    u"pixels", u"mm", u"\u00B5m", u"nm", u"A", u"deg"};

const std::array<int32_t, MetricTimeUnitCount> MetricTimeUnitFactor{1, 1000, 1000000};
const std::array<const char16_t *, MetricTimeUnitCount> MetricTimeUnitName{u"\u00B5s", u"ms",
                                                                           u"sec"};

const std::array<const char16_t *, MetricAngleUnitCount> MetricAngleUnitName{u"deg", u"rad"};

// The first five codes run in the order of MetricLengthUnitName, so a length unit code also fits
// here; only the wording of code 0 differs ("pixel", "pixels").
const std::array<const char16_t *, MetricGeneralUnitCount> MetricGeneralUnitName{
    u"pixel", u"mm",  u"\u00B5m", u"nm",  u"A",    u"1/sm", u"eV", u"kV",
    u"Magn",  u"\u00B5s", u"ms",  u"sec", u"min",  u"hour", u"1/T", u"deg",
    u"rad",   u"K",   u"B",       u"1",   u"T",    u"%"};

TMagnTable MagnTable;
TMagnTable CamLenTable;
TShiftTable ImageShiftTable;
TShiftTable GoniometerTable;

// ResetValues repeats these seven start values; change both together, or MetricInit will put the
// old ones back.
int32_t DefMetricUnit = 0;
int32_t InverseUnits = 0;
int32_t DigitsPrecision = 2;
int32_t SpcDigitsPrecisionX = 2;
int32_t SpcDigitsPrecisionY = 0;
int32_t PeakDigitsPrec = 2;
double CurrMagnCalibr = 1.0;

namespace {
template <size_t N>
QString MarkedName(const std::array<const char16_t *, N> &Names, int32_t Index)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index. Code 3 of the
    // length units gives "<$nm$>".
    if (Index < 0 || Index >= int32_t(N))
        throw ERangeError();
    return QStringLiteral("<$") + QString::fromUtf16(Names[size_t(Index)]) + QStringLiteral("$>");
}

void ResetTable(TMagnTable &T, const QString &Name, const QString &Abbreviation)
{
    T = TMagnTable();
    T.Name = Name;
    T.Abbreviation = Abbreviation;
}
bool g_Started = false;

void ResetShiftTable(TShiftTable &T, const QString &Name, const QString &Abbreviation,
                     int32_t Steps, int32_t Accuracy)
{
    T = TShiftTable();
    T.TableName = Name;
    T.Abbreviation = Abbreviation;
    T.DefStartSteps = Steps;
    T.DefAccuracy = Accuracy;
}

void ResetTables()
{
    ResetTable(MagnTable, QStringLiteral("Magnification"), QStringLiteral("Magn"));
    ResetTable(CamLenTable, QStringLiteral("CameraLength"), QStringLiteral("CamLen"));
    ResetShiftTable(ImageShiftTable, QStringLiteral("ImageShift"), QStringLiteral("ImgShift"), 10, 1);
    ResetShiftTable(GoniometerTable, QStringLiteral("Goniometer"), QStringLiteral("Goniom"), 200, 1000);
}

void ResetValues()
{
    DefMetricUnit = 0;
    InverseUnits = 0;
    DigitsPrecision = 2;
    SpcDigitsPrecisionX = 2;
    SpcDigitsPrecisionY = 0;
    PeakDigitsPrec = 2;
    CurrMagnCalibr = 1.0;
}

// Larger over smaller of two rates; 0 when the smaller is about 0.
double RateRatio(double A, double B)
{
    const double Lo = std::min(A, B), Hi = std::max(A, B);
    return Lo <= 1e-12 ? 0.0 : Hi / Lo;
}

// Steps per pixel of shift; 0 for no shift.
double StepRate(int32_t Steps, int32_t Shift)
{
    return Shift == 0 ? 0.0 : double(Steps) / std::abs(double(Shift));
}
} // namespace

QString MetricLengthUnitText(int32_t Index)
{
    return MarkedName(MetricLengthUnitName, Index);
}

QString MetricUnitText(int32_t Index)
{
    return MarkedName(MetricGeneralUnitName, Index);
}

QString MetricAngleUnitText(int32_t Index)
{
    return MarkedName(MetricAngleUnitName, Index);
}

QString MetricTimeUnitText(int32_t Index)
{
    return MarkedName(MetricTimeUnitName, Index);
}

int32_t TShiftTable::CheckShiftItemXY(const TImgShiftItem &ShiftItem) const
{
    const TShiftCalibr &X = ShiftItem.Calibrations[0];
    const TShiftCalibr &Y = ShiftItem.Calibrations[1];
    if (X.Steps == 0 || Y.Steps == 0)
        return -1;
    const double SX = std::abs(double(X.Steps)), SY = std::abs(double(Y.Steps));
    // Both tests must go against the item, so small counts may differ more. With nStartSteps 10,
    // counts of 10 and 30 pass (ratio 3, difference 20 against 22.5), while 10 and 40 give -2
    // (ratio 4, difference 30).
    if (std::max(SX, SY) / std::min(SX, SY) > 2.25 &&
        std::abs(double(X.Steps) - double(Y.Steps)) > ShiftItem.nStartSteps * 2.25)
        return -2;
    // Each move's main image axis: x when its y shift is the smaller.
    const bool XAlongX = std::abs(double(X.ShiftY)) < std::abs(double(X.ShiftX));
    const bool YAlongX = std::abs(double(Y.ShiftY)) < std::abs(double(Y.ShiftX));
    if (XAlongX == YAlongX)
        return -3;
    // Moves of 100 steps giving shifts (50, 5) and (4, 40) have main rates 2 and 2.5, so Q1 is
    // 1.25; their cross rates 20 and 25 also give 1.25, and the item passes with 0.
    const double Q1 = RateRatio(StepRate(X.Steps, XAlongX ? X.ShiftX : X.ShiftY),
                                StepRate(Y.Steps, YAlongX ? Y.ShiftX : Y.ShiftY));
    if (Q1 > 1.5)
        return -4;
    // A move with no cross shift has rate 0, which makes Q2 and the last ratio 0, so neither test
    // rejects it.
    const double Q2 = RateRatio(StepRate(X.Steps, XAlongX ? X.ShiftY : X.ShiftX),
                                StepRate(Y.Steps, YAlongX ? Y.ShiftY : Y.ShiftX));
    if (Q2 > 1.5)
        return -5;
    if (RateRatio(Q1, Q2) > 1.2)
        return -6;
    return 0;
}

int32_t TShiftTable::CheckValidityXY()
{
    if (ShiftItems.empty())
        return 0;
    // Flags are only cleared here: an item that passes keeps the flags it had.
    for (TImgShiftItem &Item : ShiftItems)
        if (CheckShiftItemXY(Item) != 0) {
            Item.Calibrations[0].Calibrated = 0;
            Item.Calibrations[1].Calibrated = 0;
        }
    return -1;
}

int32_t TShiftTable::CheckMagnXY(const QString &MagnVal) const
{
    for (const TImgShiftItem &Item : ShiftItems)
        if (Item.stMagn.compare(MagnVal, Qt::CaseInsensitive) == 0)
            return CheckShiftItemXY(Item);
    // The same answer as for an item that passed, so a caller cannot tell the two apart.
    return 0;
}

void MetricInit()
{
    if (g_Started)
        return; // a second start must not wipe a table a configuration filled
    ResetTables();
    ResetValues();
    g_Started = true;
}

void MetricDone()
{
    if (!g_Started)
        return;
    // Emptied but still named, so that a late reader finds a well-formed table.
    ResetTables();
    g_Started = false;
}
