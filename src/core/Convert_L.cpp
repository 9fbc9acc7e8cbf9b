/*
 * Reads and writes single items whose type is known only as a runtime code. A source item is
 * usually widened to a double by LoadScalar, LoadSigned or LoadGrey, then narrowed by a switch on
 * the destination type that calls the saturating casts of the header. Colour to colour goes
 * channel by channel and skips the double. No state is kept between calls; a false result means
 * the type or pair is not handled, while a NaN bound for an integer leaves by exception.
 */
#include "core/Convert_L.h"

#include "core/Errors_L.h"

#include <cstring>

// The integer casts get here only after both limit tests have failed, which is how a NaN behaves
// because its comparisons are false.
void CnvRaiseInvalidOp() { throw EInvalidOp(); }

QString CnvBoolToStr(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

namespace {

// Items are packed in their arrays, so every access goes through memcpy.
template <class T> T Load(const void *P)
{
    T V;
    std::memcpy(&V, P, sizeof(T));
    return V;
}

// The argument's type alone decides how many bytes are written, so callers must convert to the
// destination type first: a double passed for a Word item would overwrite 8 bytes instead of 2.
template <class T> void Store(void *P, const T &V) { std::memcpy(P, &V, sizeof(T)); }

// Reads a scalar item as a double (exact for all of these types).
bool LoadScalar(const void *Src, int32_t Type, double &V)
{
    switch (Type) {
    case itByte: V = Load<uint8_t>(Src); return true;
    case itWord: V = Load<uint16_t>(Src); return true;
    case itWord32: V = Load<uint32_t>(Src); return true;
    case itInt32: V = Load<int32_t>(Src); return true;
    case itFloat32: V = Load<float>(Src); return true;
    case itFloat64:
    // Float80 items take 8 bytes here and hold a plain double; CopySize and the stores rely on the
    // same layout.
    case itFloat80: V = Load<double>(Src); return true;
    // V stays unassigned on false, so a caller may use it only after one of the loaders has
    // returned true.
    default: return false;
    }
}

// Signed 16- and 64-bit images come from other programs' files; an Int64
// beyond 2^53 gives the nearest double.
bool LoadSigned(const void *Src, int32_t Type, double &V)
{
    switch (Type) {
    case itInt16: V = Load<int16_t>(Src); return true;
    // For example 9007199254740993 (2^53 + 1) is read as 9007199254740992.
    case itInt64: V = double(Load<int64_t>(Src)); return true;
    default: return false;
    }
}

// Reduces a colour to one number by the weighted sum, without rounding: red 10, green 20, blue 30
// gives about 18.1, and any rounding is left to the destination.
bool LoadGrey(const void *Src, int32_t Type, double &G)
{
    switch (Type) {
    case itRGB24: G = CnvRGB24ToGrey(Load<TRGB24>(Src)); return true;
    case itRGB48: G = CnvRGB48ToGrey(Load<TRGB48>(Src)); return true;
    case itRGBF32: G = CnvRGBF32ToGrey(Load<TRGBF32>(Src)); return true;
    default: return false;
    }
}

// Size of the types that have an own-type copy in CnvItem; 0 for the others.
size_t CopySize(int32_t Type)
{
    switch (Type) {
    case itByte: return 1;
    case itWord: return 2;
    case itWord32:
    case itInt32:
    case itFloat32: return 4;
    case itFloat64:
    case itFloat80: return 8;
    case itRGB24: return 3;
    case itRGB48: return 6;
    case itRGBF32: return 12;
    // Int16, Int64 and NativeUInt end here, so CnvItem refuses to copy them even onto their own
    // type.
    default: return 0;
    }
}

// The common table of the set operations: a number (or a grey) into any
// handled destination. Singles saturate; callers with a single in hand store
// it themselves.
bool SetFromValue(void *Dst, int32_t Type, double V)
{
    switch (Type) {
    // The cast runs before Store, so a NaN throws with the item still unwritten. Byte drops the
    // fraction while Word rounds: 2.7 becomes 2 here and 3 below.
    case itByte: Store(Dst, CnvDoubleToByte(V)); return true;
    case itWord: Store(Dst, CnvDoubleToWord(V)); return true;
    case itWord32: Store(Dst, CnvDoubleToCardinal(V)); return true;
    case itInt32: Store(Dst, CnvDoubleToInt(V)); return true;
    case itFloat32: Store(Dst, CnvSatSingle(V)); return true;
    case itFloat64:
    case itFloat80: Store(Dst, V); return true;
    case itRGB24: Store(Dst, CnvGreyToRGB24(V)); return true;
    case itRGB48: Store(Dst, CnvGreyToRGB48(V)); return true;
    case itRGBF32: Store(Dst, CnvGreyToRGBF32(V)); return true;
    default: return false;
    }
}

// CnvItem from a scalar source (already read as V) of type SrcType.
bool ItemFromScalar(void *Dst, int32_t DstType, int32_t SrcType, double V)
{
    switch (DstType) {
    case itByte: Store(Dst, CnvDoubleToByte(V)); return true;
    case itWord: Store(Dst, CnvDoubleToWord(V)); return true;
    case itWord32: Store(Dst, CnvDoubleToCardinal(V)); return true;
    case itInt32: Store(Dst, CnvDoubleToInt(V)); return true;
    case itFloat32: Store(Dst, CnvSatSingle(V)); return true; // exact for the integers
    case itFloat64:
    case itFloat80: Store(Dst, V); return true;
    case itRGB24:
        // V no longer shows whether it came from a Float64 or a Float80, so SrcType is needed to
        // refuse the latter for colour destinations.
        if (SrcType == itFloat80)
            return false;
        Store(Dst, CnvGreyToRGB24(V));
        return true;
    case itRGB48:
        if (SrcType == itFloat80)
            return false;
        Store(Dst, CnvGreyToRGB48(V));
        return true;
    case itRGBF32: {
        if (SrcType == itFloat80)
            return false;
        // A single goes in as it is; only a double needs saturating.
        const float X = SrcType == itFloat64 ? CnvSatSingle(V) : float(V);
        Store(Dst, TRGBF32{X, X, X});
        return true;
    }
    default: return false;
    }
}

// CnvItem from a colour source into a scalar or another colour type.
bool ItemFromColour(void *Dst, int32_t DstType, const void *Src, int32_t SrcType)
{
    switch (DstType) {
    case itRGB24:
        // CnvItem has already copied equal types, so the else branch can only mean RGBF32; the two
        // cases below depend on this in the same way.
        if (SrcType == itRGB48)
            Store(Dst, CnvRGB48ToRGB24(Load<TRGB48>(Src)));
        else
            Store(Dst, CnvRGBF32ToRGB24(Load<TRGBF32>(Src)));
        return true;
    case itRGB48:
        if (SrcType == itRGB24)
            Store(Dst, CnvRGB24ToRGB48(Load<TRGB24>(Src)));
        else
            Store(Dst, CnvRGBF32ToRGB48(Load<TRGBF32>(Src)));
        return true;
    case itRGBF32:
        if (SrcType == itRGB24)
            Store(Dst, CnvRGB24ToRGBF32(Load<TRGB24>(Src)));
        else
            Store(Dst, CnvRGB48ToRGBF32(Load<TRGB48>(Src)));
        return true;
    default: break;
    }
    double G = 0;
    // The result can be ignored because CnvItem passes only the three colour types, all of which
    // LoadGrey handles.
    LoadGrey(Src, SrcType, G);
    // Word32 and Double take the grey through a single, unlike their neighbours.
    const float GF = float(G);
    switch (DstType) {
    case itByte: Store(Dst, CnvDoubleToByte(G)); return true;
    case itWord: Store(Dst, CnvDoubleToWord(G)); return true;
    // The detour shows above 2^24: a grey of 16777217 is stored as 16777216 here but as 16777217
    // in an Int32.
    case itWord32: Store(Dst, CnvDoubleToCardinal(GF)); return true;
    case itInt32: Store(Dst, CnvDoubleToInt(G)); return true;
    case itFloat32: Store(Dst, GF); return true;
    case itFloat64: Store(Dst, double(GF)); return true;
    case itFloat80: Store(Dst, G); return true;
    default: return false;
    }
}

} // namespace

bool CnvSetItemFromWord(void *Dst, int32_t Type, uint16_t Value) { return SetFromValue(Dst, Type, Value); }

// Every int32_t is exact as a double, so only the destination's limits matter: -5 becomes 0 in a
// Byte, Word or Word32 item.
bool CnvSetItemFromInt(void *Dst, int32_t Type, int32_t Value) { return SetFromValue(Dst, Type, Value); }

bool CnvSetItemFromSingle(void *Dst, int32_t Type, float Value)
{
    // Storing directly keeps an infinite single infinite; SetFromValue would clamp it to 3.4e38.
    if (Type == itFloat32) {
        Store(Dst, Value);
        return true;
    }
    return SetFromValue(Dst, Type, Value);
}

bool CnvSetItemFromDouble(void *Dst, int32_t Type, double Value) { return SetFromValue(Dst, Type, Value); }

bool CnvSetItemFromRGB24(void *Dst, int32_t Type, const TRGB24 &Value)
{
    switch (Type) {
    case itRGB24: Store(Dst, Value); return true;
    case itRGB48: Store(Dst, CnvRGB24ToRGB48(Value)); return true;
    case itRGBF32: Store(Dst, CnvRGB24ToRGBF32(Value)); return true;
    // Scalar destinations receive the grey of the colour, and unknown types are refused by the
    // same call.
    default: return SetFromValue(Dst, Type, CnvRGB24ToGrey(Value));
    }
}

bool CnvGetItemAsInt(const void *Src, int32_t Type, int32_t &Result)
{
    double V;
    // The three loaders handle separate types, so at most one fills V, and the && chain stops at
    // that one.
    if (!LoadScalar(Src, Type, V) && !LoadSigned(Src, Type, V) && !LoadGrey(Src, Type, V))
        return false;
    // Out-of-range values clamp, so an Int64 of 5000000000 gives 2147483647.
    Result = CnvDoubleToInt(V);
    return true;
}

bool CnvGetItemAsSingle(const void *Src, int32_t Type, float &Result)
{
    if (Type == itFloat32) {
        Result = Load<float>(Src);
        return true;
    }
    double V;
    if (!LoadScalar(Src, Type, V) && !LoadSigned(Src, Type, V) && !LoadGrey(Src, Type, V))
        return false;
    Result = CnvSatSingle(V); // exact for the integers up to 2^24
    return true;
}

bool CnvGetItemAsDouble(const void *Src, int32_t Type, double &Result)
{
    double V;
    if (LoadScalar(Src, Type, V)) {
        // Only Float80 is clamped to 1.7e308; an infinity in a Float64 or Float32 item is returned
        // as it is.
        Result = Type == itFloat80 ? CnvSatDouble(V) : V;
        return true;
    }
    if (LoadSigned(Src, Type, V)) {
        Result = V;
        return true;
    }
    if (LoadGrey(Src, Type, V)) {
        Result = CnvSatDouble(V);
        return true;
    }
    return false;
}

bool CnvGetItemAsRGBF32(const void *Src, int32_t Type, TRGBF32 &Result)
{
    switch (Type) {
    case itRGB24: Result = CnvRGB24ToRGBF32(Load<TRGB24>(Src)); return true;
    case itRGB48: Result = CnvRGB48ToRGBF32(Load<TRGB48>(Src)); return true;
    case itRGBF32: Result = Load<TRGBF32>(Src); return true;
    default: break;
    }
    double V;
    if (!LoadScalar(Src, Type, V))
        return false;
    // A scalar is repeated in all three channels after saturating to single.
    Result = CnvGreyToRGBF32(V);
    return true;
}

bool CnvSetItemFromNativeUInt(void *Dst, int32_t Type, uint64_t Value)
{
    if (Type != itNativeUInt)
        return false;
    // The value never passes through a double, so all 64 bits survive, also above 2^53.
    Store(Dst, Value);
    return true;
}

bool CnvGetItemAsNativeUInt(const void *Src, int32_t Type, uint64_t &Result)
{
    if (Type != itNativeUInt)
        return false;
    Result = Load<uint64_t>(Src);
    return true;
}

bool CnvItem(void *Dst, const void *Src, int32_t DstType, int32_t SrcType)
{
    if (SrcType == -1)
        SrcType = DstType;
    // Equal types must be settled before the conversions, since ItemFromColour assumes they
    // differ.
    if (SrcType == DstType) {
        const size_t Size = CopySize(DstType);
        if (Size == 0)
            return false;
        // memmove allows Src and Dst to overlap or be the same item. The bytes are copied
        // unchanged, so infinities and NaNs are neither clamped nor rejected.
        std::memmove(Dst, Src, Size);
        return true;
    }
    double V;
    // Src is read completely before Dst is written, so converting in place works for one item, but
    // a wider destination type overwrites the bytes that follow it.
    if (LoadScalar(Src, SrcType, V))
        return ItemFromScalar(Dst, DstType, SrcType, V);
    switch (SrcType) {
    case itRGB24:
    case itRGB48:
    case itRGBF32: return ItemFromColour(Dst, DstType, Src, SrcType);
    case itInt64:
        // Int32 is the only destination for an Int64 source; the value saturates on the way.
        if (DstType != itInt32)
            return false;
        Store(Dst, CnvDoubleToInt(double(Load<int64_t>(Src))));
        return true;
    default: return false;
    }
}
