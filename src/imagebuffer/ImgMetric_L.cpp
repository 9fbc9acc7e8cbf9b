/*
 * Converts image coordinates between pixels and metric units, measures distances and derives a
 * pixel size from a line of known length. A conversion first settles the unit, then the pixel size
 * and unit factor, and then applies the rule for a plain, an FFT or a centre-flagged image. The
 * pixel size comes from the slot's own coefficient or, when that is unset, from ImgMagnScaleHook
 * by magnification name. Unit 0 means pixels and skips factor, binning and image kind; a negative
 * pixel size asks for the image's own. Unit -1 and FFT images also depend on the global settings
 * DefMetricUnit and FFTQuantization.
 */
#include "imagebuffer/ImgMetric_L.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"

#include <cmath>

// While this is null the scale is 1 for every name, so only the coefficients in the header can
// make an image calibrated.
double (*ImgMagnScaleHook)(const QString &MagnName) = nullptr;

namespace {
// A unit of -1 is resolved at each use, so a change of DefMetricUnit shows in the next conversion
// without touching any image.
int32_t ResolveUnit(int32_t Unit)
{
    return Unit == -1 ? DefMetricUnit : Unit;
}

bool IsLengthUnit(int32_t Unit)
{
    return Unit >= 0 && Unit < MetricLengthUnitCount;
}

// The conversions take any code: above the table counts as its last unit,
// below it as its first (factor 1).
double ClampedFactor(int32_t Unit)
{
    if (Unit < 0)
        Unit = 0;
    if (Unit >= MetricLengthUnitCount)
        Unit = MetricLengthUnitCount - 1;
    return MetricUnitFactor[size_t(Unit)];
}

// A binning below 1 comes only from a damaged file; it means no binning.
int64_t Binning(int32_t Value)
{
    // The 64-bit result also makes products such as Extent * Bin 64-bit, so they do not overflow
    // as 32-bit ones could.
    return Value >= 1 ? Value : 1;
}

// Read from the pixel array without touching the header's size fields.
void PixelArraySize(const tImg &Slot, int32_t &W, int32_t &H)
{
    W = 0;
    H = 0;
    if (!ArrGetSize(Slot.hImgZ, W, H)) {
        W = 0;
        H = 0;
    }
}

// Both 1 and 0 stand for "no pixel size set". The limit lies just above the smallest positive
// float, so in practice it catches zero alone. A true size of exactly 1 cannot be told from an
// unset one.
bool CoeffSet(float Coeff)
{
    return Coeff != 1.0f && std::fabs(double(Coeff)) > 1.5e-45;
}

double TableScale(PImgBuffer Buff, int32_t Index)
{
    return ImgMagnScaleHook ? ImgMagnScaleHook(ImgSlot(Buff, Index).DataHdrImg.MagnName) : 1.0;
}

// The image's own coefficient wins; the magnification table is asked only when it is unset.
double PixelSizeOf(PImgBuffer Buff, int32_t Index, float Coeff)
{
    return CoeffSet(Coeff) ? Coeff : TableScale(Buff, Index);
}

// The image's own pixel size measures an uncalibrated image in pixels, in
// whatever unit was asked: 1 mm a pixel is no length anyone measured.
int32_t UnitFor(PImgBuffer Buff, int32_t Index, int32_t Unit, double PixelSize)
{
    Unit = ResolveUnit(Unit);
    // A caller that passes its own pixel size of 0 or more keeps the unit it asked for, even on an
    // uncalibrated image.
    return Unit != 0 && PixelSize < 0 && !ImgIsCalibrated(Buff, Index) ? 0 : Unit;
}

// Either axis of the pixel-to-metric rule. Delta is the coordinate minus the
// origin; for y it and the binned products are whole numbers.
double AxisToMetric(PImgBuffer Buff, int32_t Index, double Delta, int64_t Bin, int32_t Extent,
                    double PixelSize, double Factor)
{
    if (ImgIsFFT(Buff, Index)) {
        // Here the result falls as the extent grows: a Delta of 10 in 1000 pixels, with binning 1,
        // pixel size 0.5 and factor 1, gives 10 / 500 = 0.02. With any other FFTQuantization an
        // FFT image follows the plain rule.
        if (FFTQuantization == 0)
            return MathSafeDiv(Delta, double(Extent * Bin) * PixelSize * Factor);
        return Delta * double(Bin) * PixelSize * Factor;
    }
    // The value is the reciprocal of the distance: pixel size 2 at a Delta of 4 with binning 1 and
    // factor 1 gives 0.5, and points further out give smaller values.
    if (ImgHasCenterFlag(Buff, Index))
        return MathSafeDiv(PixelSize, Delta * double(Bin)) * Factor; // 0 at the centre
    return Delta * double(Bin) * PixelSize * Factor;
}

// Accepts -1, which keeps the image on the default unit. A refused unit leaves the field as it
// was.
void StoreUnit(int32_t &Field, int32_t Unit, bool &Ok)
{
    Ok = Unit == -1 || IsLengthUnit(Unit);
    if (Ok)
        Field = Unit;
}
} // namespace

int32_t ImgGetUnitX(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.UnitX;
}

bool ImgSetUnitX(PImgBuffer Buff, int32_t Index, int32_t Unit)
{
    bool Ok = false;
    StoreUnit(ImgSlot(Buff, Index).DataHdrImg.UnitX, Unit, Ok);
    return Ok;
}

bool ImgSetUnitY(PImgBuffer Buff, int32_t Index, int32_t Unit)
{
    bool Ok = false;
    StoreUnit(ImgSlot(Buff, Index).DataHdrImg.UnitY, Unit, Ok);
    return Ok;
}

// One axis is enough; the other may still be unset and then falls back on the table scale.
bool ImgHdrHasPixelSize(const TDataHdrImg &D)
{
    return CoeffSet(D.MetricCoeffX) || CoeffSet(D.MetricCoeffY);
}

bool ImgIsCalibrated(PImgBuffer Buff, int32_t Index)
{
    return ImgHdrHasPixelSize(ImgSlot(Buff, Index).DataHdrImg) || TableScale(Buff, Index) != 1.0;
}

int32_t ImgLengthUnit(PImgBuffer Buff, int32_t Index)
{
    // Unit -1 with pixel size -1 gives the unit a conversion with default arguments will use:
    // DefMetricUnit, or 0 for an uncalibrated image. Labels built from it match the numbers.
    return UnitFor(Buff, Index, -1, -1);
}

double ImgGetPixelSizeX(PImgBuffer Buff, int32_t Index)
{
    return PixelSizeOf(Buff, Index, ImgSlot(Buff, Index).DataHdrImg.MetricCoeffX);
}

double ImgGetPixelSizeY(PImgBuffer Buff, int32_t Index)
{
    return PixelSizeOf(Buff, Index, ImgSlot(Buff, Index).DataHdrImg.MetricCoeffY);
}

void ImgSetPixelSizeX(PImgBuffer Buff, int32_t Index, double Size)
{
    // Kept as a float, so the value read back can differ from Size in the later digits. Storing 0
    // or 1 removes the calibration of this axis.
    ImgSlot(Buff, Index).DataHdrImg.MetricCoeffX = float(Size);
}

void ImgSetPixelSizeY(PImgBuffer Buff, int32_t Index, double Size)
{
    ImgSlot(Buff, Index).DataHdrImg.MetricCoeffY = float(Size);
}

double ImgPixelToMetricXF(PImgBuffer Buff, int32_t Index, double X, double PixelSize, int32_t Unit)
{
    const tImg &S = ImgSlot(Buff, Index);
    const TDataHdrImg &D = S.DataHdrImg;
    // Has to come before the pixel size is filled in below, because UnitFor tells the image's own
    // size from a given one by its negative value.
    Unit = UnitFor(Buff, Index, Unit, PixelSize);
    // In pixels the offset is added unscaled: X 110 with origin 100 and offset 5 gives 15.
    if (Unit == 0)
        return (X - D.OriginDX) + D.dCalibrOffsetX;
    if (PixelSize < 0)
        PixelSize = ImgGetPixelSizeX(Buff, Index);
    const double F = ClampedFactor(Unit);
    int32_t W = 0, H = 0;
    PixelArraySize(S, W, H);
    // The offset is kept for factor 1, so it is scaled by the unit factor but not by pixel size or
    // binning.
    return AxisToMetric(Buff, Index, X - D.OriginDX, Binning(D.HorzGrpImg), W, PixelSize, F) +
           D.dCalibrOffsetX * F;
}

double ImgPixelToMetricYF(PImgBuffer Buff, int32_t Index, int32_t Y, double PixelSize,
                          int32_t Unit)
{
    const tImg &S = ImgSlot(Buff, Index);
    const TDataHdrImg &D = S.DataHdrImg;
    // Subtracted in 64 bits, since a large Y and an origin of opposite sign could overflow 32.
    const int64_t Delta = int64_t(Y) - D.OriginDY;
    Unit = UnitFor(Buff, Index, Unit, PixelSize);
    if (Unit == 0)
        return double(Delta) + D.dCalibrOffsetY;
    if (PixelSize < 0)
        PixelSize = ImgGetPixelSizeY(Buff, Index);
    const double F = ClampedFactor(Unit);
    int32_t W = 0, H = 0;
    PixelArraySize(S, W, H);
    return AxisToMetric(Buff, Index, double(Delta), Binning(D.VertGrpImg), H, PixelSize, F) +
           D.dCalibrOffsetY * F;
}

double ImgPixelToMetricX(PImgBuffer Buff, int32_t Index, double X, int32_t Unit)
{
    return ImgPixelToMetricXF(Buff, Index, X, -1, Unit);
}

double ImgPixelToMetricY(PImgBuffer Buff, int32_t Index, int32_t Y, int32_t Unit)
{
    return ImgPixelToMetricYF(Buff, Index, Y, -1, Unit);
}

double ImgMetricDistance(PImgBuffer Buff, int32_t Index, const TPoint &P1, const TPoint &P2,
                         int32_t UnitX, int32_t UnitY)
{
    return ImgMetricDistanceF(Buff, Index, P1, P2, -1, -1, UnitX, UnitY);
}

// The origin and the calibration offset cancel out in each difference. On a centre-flagged image
// this is a difference of reciprocal values, so equal pixel lengths give different results at
// different distances from the centre. Both axes should be asked for in the same unit, as their
// squares are added.
double ImgMetricDistanceF(PImgBuffer Buff, int32_t Index, const TPoint &P1, const TPoint &P2,
                          double PixelSizeX, double PixelSizeY, int32_t UnitX, int32_t UnitY)
{
    const double Dx = ImgPixelToMetricXF(Buff, Index, P2.X, PixelSizeX, UnitX) -
                      ImgPixelToMetricXF(Buff, Index, P1.X, PixelSizeX, UnitX);
    const double Dy = ImgPixelToMetricYF(Buff, Index, P2.Y, PixelSizeY, UnitY) -
                      ImgPixelToMetricYF(Buff, Index, P1.Y, PixelSizeY, UnitY);
    return std::sqrt(Dx * Dx + Dy * Dy);
}

namespace {
// The inverse of AxisToMetric: the distance from the origin in pixels.
double MetricToAxis(PImgBuffer Buff, int32_t Index, double Value, int64_t Bin, int32_t Extent,
                    double PixelSize, double F)
{
    const double B = double(Bin);
    if (ImgIsFFT(Buff, Index)) {
        // Undoes the FFT rule by multiplying: 0.02 * 1000 * 0.5 gives back the 10 pixels.
        if (FFTQuantization == 0)
            return Value * Extent * B * PixelSize * F;
    } else if (ImgHasCenterFlag(Buff, Index)) {
        // A reciprocal is undone by another one: pixel size 2 divided by the value 0.5 gives the
        // distance 4.
        return MathSafeMul(MathSafeDiv(MathSafeDiv(PixelSize, B), Value), F);
    }
    // Reached by plain images and also by FFT images whose FFTQuantization is not 0, as both use
    // the plain rule on the way out.
    return MathSafeDiv(MathSafeDiv(MathSafeDiv(Value, B), PixelSize), F);
}
} // namespace

namespace {
// Position: the exact inverse of the pixel-to-metric rule, offset included;
// otherwise the offset stays and pixels are rounded.
double MetricToPixel(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit, double PixelSize, bool Vert,
                     bool Position = false)
{
    const tImg &S = ImgSlot(Buff, Index);
    const TDataHdrImg &D = S.DataHdrImg;
    const int32_t Origin = Vert ? D.OriginDY : D.OriginDX;
    const double Offset = Position ? (Vert ? D.dCalibrOffsetY : D.dCalibrOffsetX) : 0.0;
    Unit = UnitFor(Buff, Index, Unit, PixelSize);
    // As a position, 15 with offset 5 and origin 100 gives 110 again. Otherwise the offset is
    // ignored and the result rounded, by default with halves going to the even number. Only this
    // pixel case rounds; metric values come back with their fraction.
    if (Unit == 0)
        return Position ? Value - Offset + Origin : std::nearbyint(Value + Origin);
    if (PixelSize < 0)
        PixelSize = Vert ? ImgGetPixelSizeY(Buff, Index) : ImgGetPixelSizeX(Buff, Index);
    int32_t W = 0, H = 0;
    PixelArraySize(S, W, H);
    const double F = ClampedFactor(Unit);
    // The offset is scaled by the factor before it is taken off, mirroring how the forward
    // conversion added it. The origin comes last because MetricToAxis returns a distance from it.
    return MetricToAxis(Buff, Index, Value - Offset * F, Binning(Vert ? D.VertGrpImg : D.HorzGrpImg), Vert ? H : W,
                        PixelSize, F) +
           Origin;
}
} // namespace

double ImgMetricToPixelX(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit,
                         double PixelSize)
{
    return MetricToPixel(Buff, Index, Value, Unit, PixelSize, false);
}

double ImgMetricToPixelY(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit,
                         double PixelSize)
{
    return MetricToPixel(Buff, Index, Value, Unit, PixelSize, true);
}

double ImgMetricToPixelPosX(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit, double PixelSize)
{
    return MetricToPixel(Buff, Index, Value, Unit, PixelSize, false, true);
}

double ImgMetricToPixelPosY(PImgBuffer Buff, int32_t Index, double Value, int32_t Unit, double PixelSize)
{
    return MetricToPixel(Buff, Index, Value, Unit, PixelSize, true, true);
}

int32_t ImgGetOriginX(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.OriginDX;
}

int32_t ImgGetOriginY(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.OriginDY;
}

// Solves the pixel-to-metric rule for the pixel size. The sizes are only returned; storing them in
// the image is left to the caller.
bool ImgCalibrFromLength(PImgBuffer Buff, int32_t Index, int32_t Unit, double Length,
                         const TPoint &P1, const TPoint &P2, double &SizeX, double &SizeY)
{
    // Set before any test, so each failure leaves the caller with 1, the size that reads as
    // uncalibrated.
    SizeX = 1;
    SizeY = 1;
    const tImg &S = ImgSlot(Buff, Index);
    const TDataHdrImg &D = S.DataHdrImg;
    Unit = ResolveUnit(Unit);
    // Pixels (unit 0) cannot calibrate. Writing the test as !(Length > 0) also turns away NaN,
    // which a plain Length <= 0 would let through.
    if (Unit < 1 || Unit >= MetricLengthUnitCount || !(Length > 0) || !std::isfinite(Length))
        return false;
    const double F = MetricUnitFactor[size_t(Unit)];
    const double Bx = double(Binning(D.HorzGrpImg));
    const double By = double(Binning(D.VertGrpImg));
    TDoublePoint A(P1), B(P2);
    double X = 0, Y = 0;
    if (ImgIsFFT(Buff, Index)) {
        A.X /= Bx;
        B.X /= Bx;
        A.Y /= By;
        B.Y /= By;
        const double Dist = DoublePointDistance(A, B);
        int32_t W = 0, H = 0;
        PixelArraySize(S, W, H);
        // Each axis is divided by its own extent, so the two sizes differ on an image that is not
        // square: a line of 10 pixels and length 0.02 with factor 1 gives 0.5 for a width of 1000
        // and 1 for a height of 500.
        X = MathSafeDiv(MathSafeDiv(MathSafeDiv(Dist, Length), F), W);
        Y = MathSafeDiv(MathSafeDiv(MathSafeDiv(Dist, Length), F), H);
    } else {
        A.X *= Bx;
        B.X *= Bx;
        A.Y *= By;
        B.Y *= By;
        const double Dist = DoublePointDistance(A, B);
        // On a centre-flagged image length and distance are reciprocal, so they are multiplied:
        // 0.5 * 4 gives 2. On a plain one, 100 pixels with binning 2 and a length of 50 give 50 /
        // 200 = 0.25.
        if (ImgHasCenterFlag(Buff, Index))
            X = MathSafeDiv(MathSafeMul(Length, Dist), F);
        else
            X = MathSafeDiv(MathSafeDiv(Length, Dist), F);
        Y = X;
    }
    // A line of no length (or an image without pixels) calibrates nothing;
    // a size of 0 would read as "not calibrated" anyway.
    if (!(X > 0) || !(Y > 0))
        return false;
    SizeX = X;
    SizeY = Y;
    return true;
}

void ImgSetIntensUnit(PImgBuffer Buff, int32_t Index, const QString &Text)
{
    // The stored text carries the "<$" and "$>" marks and ImgGetIntensUnit returns it with them;
    // passing that result back in would wrap it twice.
    ImgSlot(Buff, Index).DataHdrImg.IntensUnitName =
        Text.isEmpty() ? QStringLiteral("<$Counts$>")
                       : QStringLiteral("<$") + Text + QStringLiteral("$>");
}

QString ImgGetIntensUnit(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.IntensUnitName;
}

double ImgCalibrateIntens(PImgBuffer /*Buff*/, int32_t /*Index*/, double Value)
{
    return Value;
}

void ImgSetMagnification(PImgBuffer Buff, int32_t Index, const QString &Text)
{
    TDataHdrImg &D = ImgSlot(Buff, Index).DataHdrImg;
    // The name is stored even when it is not a number, because it is also the key handed to
    // ImgMagnScaleHook. Changing it can therefore change the pixel size of an image that has no
    // coefficient of its own.
    D.MagnName = Text;
    double V = 0;
    // A text that does not parse as a number gives -1, so readers must not take this field for a
    // valid factor unchecked.
    D.EMSMagnification = TryStrToFloat(Text, V) ? V : -1;
}

QString ImgGetMagnName(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.MagnName;
}

bool ImgSetAngleUnit(PImgBuffer Buff, int32_t Index, int32_t Unit)
{
    tImg &S = ImgSlot(Buff, Index);
    // Unlike the length units, -1 is refused here: an angle unit has no "use the default" value.
    if (Unit < 0 || Unit >= MetricAngleUnitCount)
        return false;
    // Stored before the event goes out, so handlers already read the new unit. The result is that
    // of the send, so false after this point does not mean the unit was left unchanged.
    S.OprHdrImg.AngleUnit = Unit;
    // The handler sets the unit again through the measurement window; that
    // nested send is refused by the busy server, which ends the round trip.
    return EvtSendBuf(Buff, EvtBufAngleUnitChanged, Index, Unit);
}

void ImgGetAngleUnit(PImgBuffer Buff, int32_t Index, int32_t &Unit)
{
    Unit = ImgSlot(Buff, Index).OprHdrImg.AngleUnit;
}
