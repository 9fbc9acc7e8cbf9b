#pragma once
// The vocabulary of measurement units (names and factors of the length, time,
// angle and general units) and the two calibration tables the program shares:
// magnification and camera length, each a list of magnification texts with
// the scale that belongs to them. Main thread only.
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <vector>

// Length units: 0 pixels, 1 mm, 2 um, 3 nm, 4 A.
constexpr int32_t MetricLengthUnitCount = 5;
// Units per millimetre (pixels 1: no metric conversion).
extern const std::array<double, MetricLengthUnitCount> MetricUnitFactor;
extern const std::array<const char16_t *, MetricLengthUnitCount> MetricLengthUnitName;

constexpr int32_t MetricTimeUnitCount = 3;
// Microseconds per unit.
extern const std::array<int32_t, MetricTimeUnitCount> MetricTimeUnitFactor;
extern const std::array<const char16_t *, MetricTimeUnitCount> MetricTimeUnitName;

constexpr int32_t MetricAngleUnitCount = 2;
extern const std::array<const char16_t *, MetricAngleUnitCount> MetricAngleUnitName;

// General units, the codes of an image's UnitX, UnitY and UnitZ.
constexpr int32_t MetricGeneralUnitCount = 22;
extern const std::array<const char16_t *, MetricGeneralUnitCount> MetricGeneralUnitName;

// The names between translation marks ("<$nm$>"), ready for the translator.
// An index outside the table raises ERangeError.
QString MetricLengthUnitText(int32_t Index);
QString MetricUnitText(int32_t Index);
QString MetricAngleUnitText(int32_t Index);
QString MetricTimeUnitText(int32_t Index);

// One calibration point: the scale (metric units per pixel) at a
// magnification given as text. Automatic items are not measured calibrations.
struct TMagnItem {
    bool MagnAutoFlag = false;
    QString MagnValue;
    double MetricCalibr = 0;
    QString MagnUnits; // a length unit name, "1/" in front for reciprocal units
};

struct TMagnTable {
    QString Name;
    QString Abbreviation;
    int32_t Modified = 0; // Boolean32: -1 once the items changed
    int32_t CurrUnits = 0;
    std::vector<TMagnItem> Items;
};

// Magnification -> scale ("Magnification", "Magn").
extern TMagnTable MagnTable;
// Camera length -> scale ("CameraLength", "CamLen"), for FFT and centred images.
extern TMagnTable CamLenTable;

// Both tables in their start state: named, unmodified, no items. A second
// call does nothing.
void MetricInit();
void MetricDone();
