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

// The short names of the length units by code, then "deg".
extern const std::array<const char16_t *, MetricLengthUnitCount + 1> MetricUnitShortNames;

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

// The calibration of an image shift (or goniometer) move at one
// magnification: Calibrations[0] moves along the first axis, [1] along the
// second; [2] and [3] are carried, not read.
struct TShiftCalibr {
    int32_t Steps = 0;
    int32_t Calibrated = 0; // non-zero while valid
    int32_t ShiftX = 0;     // resulting image shift, pixels
    int32_t ShiftY = 0;
};

struct TImgShiftItem {
    QString stMagn;
    int32_t nStartSteps = 0;
    int32_t nCheckPosAccurancy = 0;
    double dDateTime = 0;
    std::array<TShiftCalibr, 4> Calibrations{};
};

struct TShiftTable {
    QString TableName;
    QString Abbreviation;
    int32_t DefStartSteps = 0;
    int32_t DefAccuracy = 0;
    std::vector<TImgShiftItem> ShiftItems;

    // 0 when the two moves make a usable calibration, else the first reason
    // against it: -1 a move of no steps, -2 step counts too unequal, -3 both
    // moves along one image axis, -4 main-axis rates, -5 cross-axis rates,
    // -6 the two rate ratios disagree.
    int32_t CheckShiftItemXY(const TImgShiftItem &ShiftItem) const;
    // Marks the items that fail their check as not calibrated; false for an
    // empty table.
    int32_t CheckValidityXY();
    // The check of the first item of that magnification (any case); 0 when
    // there is none.
    int32_t CheckMagnXY(const QString &MagnVal) const;
};

extern TShiftTable ImageShiftTable; // "ImageShift", "ImgShift", 10 steps, accuracy 1
extern TShiftTable GoniometerTable; // "Goniometer", "Goniom", 200 steps, accuracy 1000

// Program-wide metric settings.
// The default length unit 0..4, given to the axes of new images and used
// where a caller passes -1.
extern int32_t DefMetricUnit;
extern int32_t InverseUnits;     // Boolean32: calibration distances as reciprocals
extern int32_t DigitsPrecision;  // decimals of metric values shown as text (2)
// The name the tool readouts use for it.
inline int32_t &MetricDigits = DigitsPrecision;
// Decimals of values shown as text while the unit is pixels; never changed.
constexpr int32_t PixelDigits = 0;
extern int32_t SpcDigitsPrecisionX; // graph X values (2)
extern int32_t SpcDigitsPrecisionY; // graph Y values (0)
extern int32_t PeakDigitsPrec;   // peak values (2)
extern double CurrMagnCalibr;    // scale of the microscope's current magnification (1.0)

// Both tables in their start state: named, unmodified, no items. A second
// call does nothing.
void MetricInit();
void MetricDone();
