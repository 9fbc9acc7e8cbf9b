#pragma once
// Conversions of single values between the scalar and colour item types.
// Everything saturates: a value that does not fit takes the nearest limit of
// the destination instead of wrapping. Integer destinations round to nearest
// with halves to even, except Byte, which truncates. A value that is not a
// number going to an integer throws EInvalidOp; between floats it passes.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cmath>
#include <cstdint>
#include <limits>

// Out of line so that the casts stay small enough to inline.
[[noreturn]] void CnvRaiseInvalidOp();

// Largest magnitudes kept by the saturating float casts, and the smallest
// non-zero single magnitude that a tiny double is raised to.
constexpr double CnvSingleLimit = 3.4e38;
constexpr double CnvDoubleLimit = 1.7e308;
constexpr double CnvSingleTiny = 1.5e-45;

// Halves to even; the program never leaves the default rounding mode.
inline double CnvRoundEven(double V) { return std::nearbyint(V); }

// The limits are tested before rounding, so an in-range value can never round
// past a limit and every cast below is defined.
inline uint8_t CnvDoubleToByte(double V)
{
    if (V < 0.0)
        return 0;
    if (V > 255.0)
        return 255;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return uint8_t(V); // truncates
}

inline uint16_t CnvDoubleToWord(double V)
{
    if (V < 0.0)
        return 0;
    if (V > 65535.0)
        return 65535;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return uint16_t(CnvRoundEven(V));
}

inline int16_t CnvDoubleToSmallInt(double V)
{
    if (V < -32768.0)
        return -32768;
    if (V > 32767.0)
        return 32767;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return int16_t(CnvRoundEven(V));
}

inline uint32_t CnvDoubleToCardinal(double V)
{
    if (V < 0.0)
        return 0;
    if (V > 4294967295.0)
        return 4294967295u;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return uint32_t(CnvRoundEven(V));
}

inline int32_t CnvDoubleToInt(double V)
{
    if (V < -2147483648.0)
        return INT32_MIN;
    if (V > 2147483647.0)
        return INT32_MAX;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return int32_t(CnvRoundEven(V));
}

// No non-zero double becomes zero or infinite as a single.
inline float CnvSatSingle(double V)
{
    if (V < -CnvSingleLimit)
        return float(-CnvSingleLimit);
    if (V > CnvSingleLimit)
        return float(CnvSingleLimit);
    if (V != 0.0 && std::fabs(V) < CnvSingleTiny)
        return std::copysign(std::numeric_limits<float>::denorm_min(), float(V));
    return float(V);
}

inline double CnvSatDouble(double V)
{
    if (V < -CnvDoubleLimit)
        return -CnvDoubleLimit;
    if (V > CnvDoubleLimit)
        return CnvDoubleLimit;
    return V;
}

// The one grey formula of the system, summed in this order in double.
inline double CnvGrey(double R, double G, double B) { return 0.3 * R + 0.59 * G + 0.11 * B; }

inline double CnvRGB24ToGrey(const TRGB24 &C) { return CnvGrey(C.r, C.g, C.b); }
inline double CnvRGB48ToGrey(const TRGB48 &C) { return CnvGrey(C.r, C.g, C.b); }
inline double CnvRGBF32ToGrey(const TRGBF32 &C) { return CnvGrey(C.r, C.g, C.b); }
inline float CnvRGB24ToGreyF32(const TRGB24 &C) { return float(CnvRGB24ToGrey(C)); }
inline float CnvRGB48ToGreyF32(const TRGB48 &C) { return float(CnvRGB48ToGrey(C)); }
inline float CnvRGBF32ToGreyF32(const TRGBF32 &C) { return float(CnvRGBF32ToGrey(C)); }

// Colour makers take red first; the records hold blue first.
inline TRGB24 CnvMakeRGB24(uint8_t R, uint8_t G, uint8_t B) { return TRGB24{B, G, R}; }
inline TRGB48 CnvMakeRGB48(uint16_t R, uint16_t G, uint16_t B) { return TRGB48{B, G, R}; }
inline TRGBF32 CnvMakeRGBF32(float R, float G, float B) { return TRGBF32{B, G, R}; }

inline TRGB24 CnvGreyToRGB24(double V)
{
    const uint8_t X = CnvDoubleToByte(V);
    return TRGB24{X, X, X};
}
inline TRGB48 CnvGreyToRGB48(double V)
{
    const uint16_t X = CnvDoubleToWord(V);
    return TRGB48{X, X, X};
}
inline TRGBF32 CnvGreyToRGBF32(double V)
{
    const float X = CnvSatSingle(V);
    return TRGBF32{X, X, X};
}

// Channel-wise; values are never rescaled between the ranges of the types.
inline TRGB48 CnvRGB24ToRGB48(const TRGB24 &C) { return TRGB48{C.b, C.g, C.r}; }
inline TRGBF32 CnvRGB24ToRGBF32(const TRGB24 &C) { return TRGBF32{float(C.b), float(C.g), float(C.r)}; }
inline TRGBF32 CnvRGB48ToRGBF32(const TRGB48 &C) { return TRGBF32{float(C.b), float(C.g), float(C.r)}; }
inline TRGB24 CnvRGB48ToRGB24(const TRGB48 &C)
{
    return TRGB24{CnvDoubleToByte(C.b), CnvDoubleToByte(C.g), CnvDoubleToByte(C.r)};
}
inline TRGB24 CnvRGBF32ToRGB24(const TRGBF32 &C)
{
    return TRGB24{CnvDoubleToByte(C.b), CnvDoubleToByte(C.g), CnvDoubleToByte(C.r)};
}
inline TRGB48 CnvRGBF32ToRGB48(const TRGBF32 &C)
{
    return TRGB48{CnvDoubleToWord(C.b), CnvDoubleToWord(C.g), CnvDoubleToWord(C.r)};
}

// "True" or "False".
QString CnvBoolToStr(bool Value);

// Set one item of type Type from a value. Handled types: Byte, Word, Word32,
// Int32, Single, Double, Extended, RGB24, RGB48, RGBF32; for any other type
// the result is false and the item is not written. Items need no alignment.
bool CnvSetItemFromWord(void *Dst, int32_t Type, uint16_t Value);
bool CnvSetItemFromInt(void *Dst, int32_t Type, int32_t Value);
bool CnvSetItemFromSingle(void *Dst, int32_t Type, float Value);
bool CnvSetItemFromDouble(void *Dst, int32_t Type, double Value);
bool CnvSetItemFromRGB24(void *Dst, int32_t Type, const TRGB24 &Value);

// Get one item of type Type as a value; the same types as above and also
// Int16 and Int64 (signed images of other programs; an Int64 through its
// nearest double), false and Result untouched for any other.
bool CnvGetItemAsInt(const void *Src, int32_t Type, int32_t &Result);
bool CnvGetItemAsSingle(const void *Src, int32_t Type, float &Result);
bool CnvGetItemAsDouble(const void *Src, int32_t Type, double &Result);
bool CnvGetItemAsRGBF32(const void *Src, int32_t Type, TRGBF32 &Result);

// NativeUInt items only.
bool CnvSetItemFromNativeUInt(void *Dst, int32_t Type, uint64_t Value);
bool CnvGetItemAsNativeUInt(const void *Src, int32_t Type, uint64_t &Result);

// Converts the item at Src (of SrcType; -1: the same as DstType) into the item
// at Dst. False, with Dst untouched, for a pair it does not convert.
bool CnvItem(void *Dst, const void *Src, int32_t DstType, int32_t SrcType = -1);
