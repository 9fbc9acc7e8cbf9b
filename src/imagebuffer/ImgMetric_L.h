#pragma once
// Pixel coordinates and distances of an image in length units and back, the
// image's pixel size (its own calibration or the magnification table's), the
// pixel size that makes a line as long as a known length, and the per-image
// unit codes, intensity unit, magnification text and angle unit.
//
// Length unit codes: 0 pixels, 1 mm, 2 um, 3 nm, 4 A; -1 is DefMetricUnit.
// Pixel sizes are millimetres per pixel; a pixel size below 0 given to a
// conversion means the image's own. FFT images give spatial frequencies (or,
// by FFTQuantization, a plain scale) and centred images reciprocal distances.
// A binning below 1, which only a damaged file can carry, counts as 1.
//
// Images are addressed as (buffer, index); an index outside the slot list
// raises ERangeError. The conversions never change the image.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cstdint>

int32_t ImgGetUnitX(PImgBuffer Buff, int32_t Index);
// Unit -1 (the default) or 0..4; any other code is refused: false, nothing stored.
bool ImgSetUnitX(PImgBuffer Buff, int32_t Index, int32_t Unit);
bool ImgSetUnitY(PImgBuffer Buff, int32_t Index, int32_t Unit);

// True when the image has a pixel size of its own (MetricCoeffX or Y set) or
// the magnification table knows one for its magnification text. The
// conversions below measure an image that is not calibrated in pixels
// whatever unit they are given, unless they are given a pixel size.
bool ImgIsCalibrated(PImgBuffer Buff, int32_t Index);
// The header's own part of that: MetricCoeffX or Y set (not 0 or 1).
bool ImgHdrHasPixelSize(const TDataHdrImg &D);
// The unit the image's lengths are shown in: DefMetricUnit for a calibrated
// image, 0 (pixels) for one that is not.
int32_t ImgLengthUnit(PImgBuffer Buff, int32_t Index);

// MetricCoeffX (Y) when it is set (not 0 or 1), else the magnification
// table's scale for the image's magnification text (1 when it knows none).
double ImgGetPixelSizeX(PImgBuffer Buff, int32_t Index);
double ImgGetPixelSizeY(PImgBuffer Buff, int32_t Index);
// The magnification table's scale for a magnification text, as the
// calibration reads it; empty until the program block installs it, and the
// scale is then 1.
extern double (*ImgMagnScaleHook)(const QString &MagnName);
// Stored as single.
void ImgSetPixelSizeX(PImgBuffer Buff, int32_t Index, double Size);
void ImgSetPixelSizeY(PImgBuffer Buff, int32_t Index, double Size);

// Coordinate from the origin in the unit, plus the calibration offset. Unit
// codes above 4 count as 4, other negative codes than -1 convert with factor 1;
// an uncalibrated image with its own pixel size (below 0) gives pixels.
double ImgPixelToMetricXF(PImgBuffer Buff, int32_t Index, double X, double PixelSize, int32_t Unit);
double ImgPixelToMetricYF(PImgBuffer Buff, int32_t Index, int32_t Y, double PixelSize,
                          int32_t Unit);
double ImgPixelToMetricX(PImgBuffer Buff, int32_t Index, double X, int32_t Unit);
double ImgPixelToMetricY(PImgBuffer Buff, int32_t Index, int32_t Y, int32_t Unit);

// Distance of the two points with each coordinate converted on its own axis.
double ImgMetricDistance(PImgBuffer Buff, int32_t Index, const TPoint &P1, const TPoint &P2,
                         int32_t UnitX, int32_t UnitY);
double ImgMetricDistanceF(PImgBuffer Buff, int32_t Index, const TPoint &P1, const TPoint &P2,
                          double PixelSizeX, double PixelSizeY, int32_t UnitX, int32_t UnitY);

// The x pixel coordinate of a metric value: the inverse of ImgPixelToMetricXF
// for a zero calibration offset (the offset is not taken off). Unit 0 gives the
// rounded pixel coordinate, the metric units an unrounded one. A zero divisor
// gives the origin.
double ImgMetricToPixelX(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit,
                         double PixelSize);
// The same for y, the inverse of ImgPixelToMetricYF.
double ImgMetricToPixelY(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit,
                         double PixelSize);
// The x (y) pixel position whose ImgPixelToMetricXF (YF) is Value: the
// calibration offset is taken off first and no unit rounds, so a shown
// coordinate typed back gives its own pixel again.
double ImgMetricToPixelPosX(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit, double PixelSize);
double ImgMetricToPixelPosY(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit, double PixelSize);
// The pixel the coordinates count from.
int32_t ImgGetOriginX(PImgBuffer Buff, int32_t Index);
int32_t ImgGetOriginY(PImgBuffer Buff, int32_t Index);

// Pixel sizes (mm per pixel) that make the line P1-P2 Length long in Unit
// (1..4, or -1). False, with both sizes 1, for unit 0, a code outside the
// table, a length that is not positive or a line of no length.
bool ImgCalibrFromLength(PImgBuffer Buff, int32_t Index, int32_t Unit, double Length,
                         const TPoint &P1, const TPoint &P2, double &SizeX, double &SizeY);

// Kept between translation marks; an empty text stores "<$Counts$>".
void ImgSetIntensUnit(PImgBuffer Buff, int32_t Index, const QString &Text);
QString ImgGetIntensUnit(PImgBuffer Buff, int32_t Index);
// Intensities carry no calibration: Value unchanged.
double ImgCalibrateIntens(PImgBuffer Buff, int32_t Index, double Value);

// MagnName := Text; EMSMagnification := its number in the program's number
// format, or -1 when it is none.
void ImgSetMagnification(PImgBuffer Buff, int32_t Index, const QString &Text);
QString ImgGetMagnName(PImgBuffer Buff, int32_t Index);

// 0 degrees, 1 radians; other codes are refused (false, no event). Stores the
// unit and sends EvtBufAngleUnitChanged at once; the send's answer is returned.
bool ImgSetAngleUnit(PImgBuffer Buff, int32_t Index, int32_t Unit);
void ImgGetAngleUnit(PImgBuffer Buff, int32_t Index, int32_t &Unit);
