/*
 * Keeps a registry of type names and sizes indexed by type code, finds the value field of a
 * tUniVar for a code, and rounds floating-point coordinates to 32-bit integers. TypeInit empties
 * the registry and enters the built-in types through TypeRegister, so it has to run before sizes
 * are looked up. The registry is shared without a lock: register types before other threads read
 * it.
 */
#include "core/Type_H.h"

#include "core/Errors_L.h"
#include "platform/CodePage.h"

#include <cfenv>
#include <cmath>
#include <limits>

std::array<tType, TypeCodeCount> TypeRegistry;

bool TypeIsValidCode(int32_t Code) { return Code >= 0 && Code < TypeCodeCount; }

int64_t TypeGetSize(int32_t Code)
{
    // A negative code carries the size itself: -20 means 20 bytes. The lowest int32 value has no
    // positive int32 counterpart and raises.
    if (Code < 0) {
        if (Code == std::numeric_limits<int32_t>::min())
            throw EIntOverflow();
        return -int64_t(Code);
    }
    if (Code >= TypeCodeCount)
        return 0;
    return TypeRegistry[Code].TypeSize;
}

void TypeNormName(QByteArray &Name, bool UpperCase)
{
    Name.replace(' ', QByteArray());
    if (UpperCase)
        Name = PlatAnsiUpperCase(Name);
}

void TypeRegister(int32_t Code, const QByteArray &Name, uint32_t Size)
{
    if (!TypeIsValidCode(Code))
        return;
    QByteArray Norm = Name;
    TypeNormName(Norm, true);
    tType &T = TypeRegistry[Code];
    // A name already held by this code ends the call, and the stored size stays. A new name is
    // added and its Size replaces the old one, so aliases of one code need equal sizes, as
    // "Word16" and "Word" have with 2.
    for (const QByteArray &N : T.TypeName)
        if (N == Norm)
            return;
    T.TypeName.push_back(Norm);
    T.TypeSize = int32_t(Size);
}

void TypeInit()
{
    // Starting from an empty registry makes a repeated call harmless to the built-in entries, but
    // drops types registered since.
    TypeDone();
    struct Reg {
        int32_t Code;
        const char *Name;
        uint32_t Size;
    };
    static const Reg kRegs[] = {
        {2, "Byte", 1},        {3, "Word16", 2},     {3, "Word", 2},          {5, "Word32", 4},
        {5, "dWord", 4},       {4, "Int16", 2},      {6, "Int32", 4},         {6, "Int", 4},
        {6, "Integer", 4},     {7, "Int64", 8},      {8, "Float32", 4},       {8, "Single", 4},
        {9, "Float64", 8},     {9, "Float", 8},      {9, "Double", 8},        {10, "Float80", 8},
        {10, "Extended", 8},   {13, "RGB24", 3},     {14, "RGB32", 4},        {15, "RGB48", 6},
        {16, "RGBF32", 12},    {16, "RGB", 12},      {18, "Point", 8},        {19, "Rect", 16},
        {25, "Text8", 8},      {25, "Text", 8},      {25, "AnsiString", 8},   {26, "Text16", 8},
        {11, "Bool8", 1},      {11, "Bool", 1},      {11, "Boolean", 1},      {12, "Bool32", 4},
        {17, "Ptr32", 8},      {17, "Pointer", 8},   {24, "PAnsiChar", 8},    {20, "BGR24", 3},
        {21, "BGR48", 6},      {22, "BGRF32", 12},   {23, "HSVF32", 24},      {27, "RGBF64", 24},
        {28, "RGBF80", 24},    {29, "Complex64", 16}, {30, "NativeUInt", 8},
    };
    for (const Reg &R : kRegs)
        TypeRegister(R.Code, R.Name, R.Size);
}

void TypeDone()
{
    for (tType &T : TypeRegistry)
        T = tType{};
}

// The pointer leads into V and lasts no longer than V does; the caller must access it as the type
// of that field. A code without a field gives nullptr, so test the result.
void *UniVarFieldPtr(int32_t Code, tUniVar &V)
{
    switch (Code) {
    case itByte: return &V.valB8;
    case itWord: return &V.valW16;
    case itWord32: return &V.valW32;
    case itInt32: return &V.valI32;
    case itInt64: return &V.valI64;
    case itFloat32: return &V.valF32;
    case itFloat64: return &V.valF64;
    case itFloat80: return &V.valF80;
    case itBool8: return &V.valBool;
    case itRGB24: return &V.valRGB24;
    case itRGB48: return &V.valRGB48;
    case itRGBF32: return &V.valRGBF32;
    case itPtr32: return &V.valPtr;
    case itText8: return &V.valText;
    case itText16: return &V.valText16;
    case itRGBF64: return &V.valRGBF64;
    case itRGBF80: return &V.valRGBF80;
    default: return nullptr;
    }
}

void UniVarClear(tUniVar &V)
{
    V.valB8 = 0;
    V.valW16 = 0;
    V.valW32 = 0;
    V.valI32 = 0;
    V.valI64 = 0;
    V.valF32 = 0;
    V.valF64 = 0;
    V.valF80 = 0;
    V.valRGB24 = {};
    V.valRGB48 = {};
    V.valRGBF32 = {};
    V.valRGBF64 = {};
    V.valRGBF80 = {};
    V.valPtr = nullptr;
    V.valBool = false;
    V.valText.clear();
    V.valText16.clear();
}

int32_t RoundToInt32(double X)
{
    // NaN would pass the range test below, since its comparisons are false, and the cast would
    // then be undefined.
    if (std::isnan(X))
        throw ERangeError();
    // Halves to even regardless of the caller's rounding mode.
    const int Old = std::fegetround();
    if (Old != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double R = std::nearbyint(X);
    if (Old != FE_TONEAREST)
        std::fesetround(Old);
    // Tested after rounding and after the old mode is back, so a raise does not leave the mode
    // changed. 2147483647.4 rounds down and passes; 2147483647.5 rounds to 2147483648 and raises.
    if (R < -2147483648.0 || R > 2147483647.0)
        throw ERangeError();
    return int32_t(R);
}

TPoint PointRound(double X, double Y) { return TPoint{RoundToInt32(X), RoundToInt32(Y)}; }

TRect RectRound(double Left, double Top, double Right, double Bottom)
{
    return TRect{RoundToInt32(Left), RoundToInt32(Top), RoundToInt32(Right), RoundToInt32(Bottom)};
}

TRect DoubleRectToRect(const TDoubleRect &R)
{
    const TPoint A = R.TopLeft;
    const TPoint B = R.BottomRight;
    return TRect{A.X, A.Y, B.X, B.Y};
}

TDoubleRect RectToDoubleRect(const TRect &R)
{
    return TDoubleRect{TDoublePoint(R.Left, R.Top), TDoublePoint(R.Right, R.Bottom)};
}
