/*
 * Holds the constant unit tables and the two shared calibration tables. The text functions all go
 * through one bounds-checked helper that wraps a unit name in translation marks. MetricInit and
 * MetricDone bring the calibration tables to the same named, empty state, and a flag makes
 * repeated calls harmless.
 */
#include "files/Metric_H.h"

#include "core/Errors_L.h"

// Indexed in step with MetricLengthUnitName, so both must change together: 0.5 mm times the factor
// 1000 at index 2 is 500 µm.
const std::array<double, MetricLengthUnitCount> MetricUnitFactor{1, 1, 1000, 1000000, 10000000};
const std::array<const char16_t *, MetricLengthUnitCount> MetricLengthUnitName{
    u"pixels", u"mm", u"\u00B5m", u"nm", u"A"};

const std::array<int32_t, MetricTimeUnitCount> MetricTimeUnitFactor{1, 1000, 1000000};
const std::array<const char16_t *, MetricTimeUnitCount> MetricTimeUnitName{u"\u00B5s", u"ms",
                                                                           u"sec"};

const std::array<const char16_t *, MetricAngleUnitCount> MetricAngleUnitName{u"deg", u"rad"};

const std::array<const char16_t *, MetricGeneralUnitCount> MetricGeneralUnitName{
    u"pixel", u"mm",  u"\u00B5m", u"nm",  u"A",    u"1/sm", u"eV", u"kV",
    u"Magn",  u"\u00B5s", u"ms",  u"sec", u"min",  u"hour", u"1/T", u"deg",
    u"rad",   u"K",   u"B",       u"1",   u"T",    u"%"};

TMagnTable MagnTable;
TMagnTable CamLenTable;

namespace {
// N is taken from the table passed in, so the bounds check fits each one: for the two angle names,
// index 1 gives "<$rad$>" and index 2 raises ERangeError.
template <size_t N>
QString MarkedName(const std::array<const char16_t *, N> &Names, int32_t Index)
{
    if (Index < 0 || Index >= int32_t(N))
        throw ERangeError();
    return QStringLiteral("<$") + QString::fromUtf16(Names[size_t(Index)]) + QStringLiteral("$>");
}

void ResetTable(TMagnTable &T, const QString &Name, const QString &Abbreviation)
{
    // Assigning a fresh table drops the items and returns Modified and CurrUnits to 0 before the
    // names are set again.
    T = TMagnTable();
    T.Name = Name;
    T.Abbreviation = Abbreviation;
}
bool g_Started = false;

void ResetTables()
{
    ResetTable(MagnTable, QStringLiteral("Magnification"), QStringLiteral("Magn"));
    ResetTable(CamLenTable, QStringLiteral("CameraLength"), QStringLiteral("CamLen"));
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

void MetricInit()
{
    if (g_Started)
        return; // a second start must not wipe a table a configuration filled
    ResetTables();
    g_Started = true;
}

void MetricDone()
{
    if (!g_Started)
        return;
    // Emptied but still named, so that a late reader finds a well-formed table.
    ResetTables();
    // Allows a following MetricInit to run its reset again.
    g_Started = false;
}
