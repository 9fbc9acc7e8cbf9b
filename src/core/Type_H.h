#pragma once
// The vocabulary of typed data: item type codes and their registry, the
// universal value, floating-point points with their rounding, the pixel and
// palette records and the shared small records and array types.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <vector>

// Item type codes. A negative code -n is a raw item of n bytes.
enum : int32_t {
    itNone = 0,
    itRaw = 1,
    itByte = 2,
    itWord = 3,
    itInt16 = 4,
    itWord32 = 5,
    itInt32 = 6,
    itInt64 = 7,
    itFloat32 = 8,
    itFloat64 = 9,
    itFloat80 = 10,
    itBool8 = 11,
    itBool32 = 12,
    itRGB24 = 13,
    itRGB32 = 14,
    itRGB48 = 15,
    itRGBF32 = 16,
    itPtr32 = 17,
    itPoint = 18,
    itRect = 19,
    itBGR24 = 20,
    itBGR48 = 21,
    itBGRF32 = 22,
    itHSVF32 = 23,
    itPAnsiChar = 24,
    itText8 = 25,
    itText16 = 26,
    itRGBF64 = 27,
    itRGBF80 = 28,
    itComplex64 = 29,
    itNativeUInt = 30,
};
constexpr int32_t TypeCodeCount = 31;

// A Boolean as a 32-bit stored Boolean holds it: true is -1 (all bits set).
constexpr int32_t Bool32(bool Value) { return Value ? -1 : 0; }

// Pixel and palette records: packed, exactly the bytes that arrays and files hold.
#pragma pack(push, 1)
struct TRGB24 {
    uint8_t b, g, r;
};
struct TRGB48 {
    uint16_t b, g, r;
};
struct TRGBF32 {
    float b, g, r;
};
struct TRGBF64 {
    double b, g, r;
};
using TRGBF80 = TRGBF64; // extended is an 8-byte double here
// Item type 23: hue, saturation and value, each 0..1.
struct THSVF32 {
    double h, s, v;
};
// The BGR item types store red first.
struct TBGR24 {
    uint8_t r, g, b;
};
struct TBGR48 {
    uint16_t r, g, b;
};
struct TBGRF32 {
    float r, g, b;
};
struct tColorEntry {
    uint8_t B, G, R;
};
struct tSizeWH {
    int32_t W, H;
};
#pragma pack(pop)
static_assert(sizeof(TRGB24) == 3 && sizeof(TRGB48) == 6 && sizeof(TRGBF32) == 12);
static_assert(sizeof(TRGBF64) == 24 && sizeof(THSVF32) == 24 && sizeof(tColorEntry) == 3);

using tArrPal = std::array<tColorEntry, 256>;
using tHistBmpArr = std::array<int32_t, 256>;
using PFloat64Arr = double *;

// Registry entry: the item size and the normalised names in registration order.
struct tType {
    int32_t TypeSize = 0;
    std::vector<QByteArray> TypeName;
};

extern std::array<tType, TypeCodeCount> TypeRegistry;

bool TypeIsValidCode(int32_t Code);
int64_t TypeGetSize(int32_t Code);
void TypeRegister(int32_t Code, const QByteArray &Name, uint32_t Size);
void TypeNormName(QByteArray &Name, bool UpperCase);
// Fills the registry; TypeDone empties it.
void TypeInit();
void TypeDone();

// A value of any scalar, colour or text item type.
struct tUniVar {
    uint8_t valB8 = 0;
    uint16_t valW16 = 0;
    uint32_t valW32 = 0;
    int32_t valI32 = 0;
    int64_t valI64 = 0;
    float valF32 = 0;
    double valF64 = 0;
    double valF80 = 0;
    TRGB24 valRGB24{};
    TRGB48 valRGB48{};
    TRGBF32 valRGBF32{};
    TRGBF64 valRGBF64{};
    TRGBF80 valRGBF80{};
    void *valPtr = nullptr;
    bool valBool = false;
    QByteArray valText;
    QString valText16;
    void *pVal = nullptr;
    int32_t iTypeVal = 0;
    QByteArray NameVar;
};

void *UniVarFieldPtr(int32_t Code, tUniVar &Value);
void UniVarClear(tUniVar &Value);

// Integer point and rectangle. The geometry helpers treat Right and Bottom as
// inclusive; each user of a rectangle says which convention it follows.
struct TPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TPoint &) const = default;
};
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect &) const = default;
};

// Rounds to the nearest integer, halves to even; throws ERangeError outside
// int32 or for a value that is not a number.
int32_t RoundToInt32(double X);

struct TDoublePoint {
    double X = 0, Y = 0;
    TDoublePoint() = default;
    TDoublePoint(double AX, double AY) : X(AX), Y(AY) {}
    TDoublePoint(const TPoint &P) : X(P.X), Y(P.Y) {}
    operator TPoint() const { return TPoint{RoundToInt32(X), RoundToInt32(Y)}; }
    bool operator==(const TDoublePoint &) const = default;
};

// The top-left and bottom-right corners of a rectangle.
struct TDoubleRect {
    TDoublePoint TopLeft, BottomRight;
};

TPoint PointRound(double X, double Y);
TRect RectRound(double Left, double Top, double Right, double Bottom);
TRect DoubleRectToRect(const TDoubleRect &R);
TDoubleRect RectToDoubleRect(const TRect &R);

// Statistics of a region of one channel.
struct TStatPrm {
    uint64_t Num = 0;
    int32_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    double Min = 0, Max = 0, Sum = 0, Mean = 0, Vari = 0, Rms = 0, Xcm = 0, Ycm = 0;
    double accVari = 0, accXcm = 0, accYcm = 0;
};

// Statistics of an image region: grey (or single channel) and, for colour, each channel.
struct TStatPrmImg : TStatPrm {
    TStatPrm R, G, B;
    int32_t ItIsRGB = 0; // Boolean32
};

using TDynArrInt32 = std::vector<int32_t>;
using TDynIntegerArr = std::vector<int32_t>;
using TDynByteArr = std::vector<uint8_t>;
using TDynSingleArr = std::vector<float>;
using TDynDoubleArr = std::vector<double>;
using TDynExtendedArr = std::vector<double>;
using TDynBooleanArr = std::vector<bool>;
using TDynStringArr = std::vector<QString>;
using tArrD1 = std::vector<double>;
using tDoubleMatrix = std::vector<std::vector<double>>;
using TDynPointArr = std::vector<TPoint>;
using TDynDoublePointArr = std::vector<TDoublePoint>;

using TStrGridArrayD1 = std::vector<QString>;
using TStrGridArrayD2 = std::vector<TStrGridArrayD1>;

// A text table handed to grids, reports and exports.
struct TStrGridTable {
    TStrGridArrayD2 StrArray;
    int32_t nLenX = 0;
    int32_t nLenY = 0;
    std::vector<int32_t> ParamsArr;
    std::vector<int32_t> RowColors; // 0x00BBGGRR, one per row
};

struct THeaderRW;
// Converts the one item or value at Src into the one at Dst.
using TCopyVarProc = void (*)(void *Dst, const void *Src);
// Reads or writes item xItem of the header's current line.
using TProcRW = void (*)(int32_t xItem, THeaderRW &Hdr);

// Line reader/writer over one or two typed arrays, with the current value.
struct THeaderRW : tUniVar {
    // read side
    int32_t hArrRead = -1;
    int32_t yRowRead = 0;
    uint8_t *pRowRead = nullptr;
    int32_t iNumItemsRead = 0;
    int32_t xItemRead = 0;
    int32_t iTypeItemRead = 0;
    int32_t iSizeItemRead = 0;
    bool CheckRead = false;
    int32_t iTypeReadVal = 0;
    void *pReadVal = nullptr;
    TCopyVarProc ProcReadItemToVal = nullptr;
    TProcRW ProcRead = nullptr;
    // write side
    int32_t hArrWrite = -1;
    int32_t yRowWrite = 0;
    uint8_t *pRowWrite = nullptr;
    int32_t iNumItemsWrite = 0;
    int32_t xItemWrite = 0;
    int32_t iTypeItemWrite = 0;
    int32_t iSizeItemWrite = 0;
    bool CheckWrite = false;
    int32_t iTypeWriteVal = 0;
    void *pWriteVal = nullptr;
    TCopyVarProc ProcWriteValToItem = nullptr;
    TProcRW ProcWrite = nullptr;

    TCopyVarProc CopyValProc = nullptr;
    bool ResRW = false;
    bool HdrInUse = false;
};
