/*
 * Copies the pixels inside a polygon from image A to image B and maps their values linearly from
 * A's trimmed range to B's. A paste checks its arguments, builds the polygon's scan conversion,
 * gathers handles, codecs and mapping in a TTransfer, and opens the arrays before a row-by-row
 * scan. Values read go through A's codec, the value type and the mapping, then through a
 * run-collecting writer into B's items. The ranges must be measured before the first pixel is
 * written, because writing changes B's range. Once the arrays are closed, B's statistics are
 * refreshed and its change event is posted.
 */
#include "imagebuffer/ImgTransfer_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/ArrPixel_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

TImgToolOutlineFunc ImgTransferToolOutline;

namespace {

// ---- the value mapping ------------------------------------------------------------

template <class I> inline double TransferRoundSat(double V)
{
    constexpr double Hi = double(std::numeric_limits<I>::max());
    if (V > Hi)
        return Hi;
    if (V < 0.0)
        return 0.0;
    return CnvRoundEven(V);
}

// Limits V to plus or minus CnvSingleLimit before narrowing, since a double beyond the range of
// float has no defined conversion. NaN fails both comparisons and stays NaN.
inline double SingleOf(double V)
{
    if (V > CnvSingleLimit)
        return CnvSingleLimit;
    if (V < -CnvSingleLimit)
        return -CnvSingleLimit;
    return double(float(V));
}

// A mapped value stored back in the value type T (a channel type for colours).
template <class T> inline double MapStore(double V)
{
    // The result is still a double, already rounded and limited for T; callers do the final
    // narrowing.
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>)
        return TransferRoundSat<T>(V);
    else if constexpr (std::is_same_v<T, float>)
        return SingleOf(V);
    else
        return V;
}

// The linear map from one range to another; Divisor must not be 0. With A from 100 to 300 and B
// from 0 to 50, OffsetIn = 100, Divisor = 200, Scale = 50 and OffsetOut = 0, so 200 becomes (200 -
// 100) / 200 * 50 + 0 = 25. The defaults leave a value unchanged.
struct TMapping {
    double Scale = 1, Divisor = 1, OffsetOut = 0, OffsetIn = 0;
    double operator()(double V) const { return (V - OffsetIn) / Divisor * Scale + OffsetOut; }
};

// The image item types whose values the mapping changes.
using TValueItems = TItemJoin<TItemSet<itByte, itWord, itWord32, itFloat32, itFloat64>, TItemsColour>;

// ---- the transfer -------------------------------------------------------------------

struct TTransfer {
    int32_t hA = -1, hB = -1;
    int32_t WA = 0, HA = 0, WB = 0, HB = 0;
    const TPxlLineCodec *CA = nullptr; // A's items
    const TPxlLineCodec *CB = nullptr; // B's items
    const TPxlLineCodec *CV = nullptr; // the value type the mapping works in
    bool ConvertToV = false;           // A's items are read into another type
    bool SkipNaN = false;              // B's items are integers
    TMapping Map;
};

// One row of B written in runs of adjacent columns; a column given twice
// keeps the last value.
template <class D> class TRowWriter {
public:
    // Keeps a reference to T, so T must outlive the writer. FRow is null when B has no data for
    // the row, and Put must not be called then.
    TRowWriter(const TTransfer &T, int32_t Y) : FT(T), FRow(static_cast<uint8_t *>(ArrGetLine(T.hB, Y))) {}
    // The last run of a row is written here, so a writer has to go out of scope before the arrays
    // are closed.
    ~TRowWriter() { Flush(); }
    bool Valid() const { return FRow != nullptr; }
    void Put(int32_t X, const D &V)
    {
        // A NaN has no integer counterpart, so B's pixel keeps its old value.
        if (X < 0 || X >= FT.WB || (FT.SkipNaN && IsNaN(V)))
            return;
        if (!FVals.empty() && X == FX0 + int32_t(FVals.size()) - 1) {
            FVals.back() = V;
            return;
        }
        // A gap or a step back ends the run: with columns 5, 6 and 7 collected, column 8 extends
        // it, while column 10 writes the three and starts a new run at 10.
        if (FVals.empty() || X != FX0 + int32_t(FVals.size()))
            Flush(), FX0 = X;
        FVals.push_back(V);
    }
    void Flush()
    {
        if (FVals.empty())
            return;
        uint8_t *P = FRow + size_t(FX0) * size_t(FT.CB->ItemSize);
        if constexpr (std::is_same_v<D, double>)
            FT.CB->StoreGrey(FVals.data(), P, int32_t(FVals.size()));
        else
            FT.CB->StoreColour(FVals.data(), P, int32_t(FVals.size()));
        FVals.clear();
    }

private:
    static bool IsNaN(double V) { return std::isnan(V); }
    // One NaN channel is enough to drop the whole pixel.
    static bool IsNaN(const TRGBF32 &C) { return std::isnan(C.b) || std::isnan(C.g) || std::isnan(C.r); }
    const TTransfer &FT;
    uint8_t *FRow;
    int32_t FX0 = 0;
    std::vector<D> FVals;
};

// Reads columns X1..X2 of row Y of A as values of the value type V, mapped.
// False for a row without data.
template <class V, class D>
bool ReadMapped(const TTransfer &T, int32_t Y, int32_t X1, int32_t X2, std::vector<D> &Out)
{
    // X1 and X2 must already lie within A's row, with X1 <= X2, as nothing is checked here. V has
    // to be the type of T.CV, because that codec writes into and reads from a buffer of V.
    const auto *Row = static_cast<const uint8_t *>(ArrGetLine(T.hA, Y));
    if (!Row)
        return false;
    const int32_t N = X2 - X1 + 1;
    Out.resize(size_t(N));
    const uint8_t *P = Row + size_t(X1) * size_t(T.CA->ItemSize);
    std::vector<V> Tmp;
    if constexpr (std::is_same_v<D, double>) {
        T.CA->LoadGrey(P, Out.data(), N);
        if (T.ConvertToV) {
            // The round trip through V gives the values that type's precision and range before
            // they are mapped.
            Tmp.resize(size_t(N));
            T.CV->StoreGrey(Out.data(), Tmp.data(), N);
            T.CV->LoadGrey(Tmp.data(), Out.data(), N);
        }
        for (double &X : Out)
            X = MapStore<TItemChan<V>>(T.Map(X));
    } else {
        T.CA->LoadColour(P, Out.data(), N);
        if (T.ConvertToV) {
            Tmp.resize(size_t(N));
            T.CV->StoreColour(Out.data(), Tmp.data(), N);
            T.CV->LoadColour(Tmp.data(), Out.data(), N);
        }
        using Ch = TItemChan<V>;
        for (TRGBF32 &C : Out) {
            C.b = float(MapStore<Ch>(T.Map(C.b)));
            C.g = float(MapStore<Ch>(T.Map(C.g)));
            C.r = float(MapStore<Ch>(T.Map(C.r)));
        }
    }
    return true;
}

// The outline scanned in A: A's pixel (x, y) goes to (DX(x), DY(y)) of B.
// DX must not decrease with x.
template <class V, class FX, class FY>
void ScanSource(const TTransfer &T, tPlgnObj *Obj, FX &&DX, FY &&DY)
{
    using D = std::conditional_t<ItemIsColour<V>, TRGBF32, double>;
    std::vector<D> Vals;
    PlgnObjReset(Obj);
    int32_t y = 0;
    while (PlgnObjNextLine(Obj, y)) {
        const int32_t ty = DY(y);
        if (y < 0 || y >= T.HA || ty < 0 || ty >= T.HB)
            continue;
        TRowWriter<D> Out(T, ty);
        int32_t x1 = 0, x2 = 0;
        while (PlgnObjNextSpan(Obj, x1, x2)) {
            // Cutting can leave the span empty, with x1 > x2, when it lies wholly beside A.
            x1 = std::max(x1, 0);
            x2 = std::min(x2, T.WA - 1);
            if (x1 > x2 || !Out.Valid() || !ReadMapped<V>(T, y, x1, x2, Vals))
                continue;
            // When several A columns land on one B column the writer keeps the last; when several
            // A rows land on one B row, the row scanned later overwrites.
            for (int32_t x = x1; x <= x2; ++x)
                Out.Put(DX(x), Vals[size_t(x - x1)]);
        }
    }
}

// The destination polygon scanned in B: B's pixel (x, y) takes A's pixel
// (SX(x), SY(y)); pixels whose source lies outside A keep their value.
template <class V, class FX, class FY>
void ScanDestination(const TTransfer &T, tPlgnObj *Obj, FX &&SX, FY &&SY)
{
    using D = std::conditional_t<ItemIsColour<V>, TRGBF32, double>;
    std::vector<D> Row;
    // Number of the A row held in Row; -1 matches no source row, because negative ones are
    // skipped.
    int32_t RowY = -1;
    PlgnObjReset(Obj);
    int32_t y = 0;
    while (PlgnObjNextLine(Obj, y)) {
        const int32_t sy = SY(y);
        if (y < 0 || y >= T.HB || sy < 0 || sy >= T.HA)
            continue;
        // In an enlargement several B rows share one A row, so it is read and mapped once, in full
        // width, and kept until the source row changes.
        if (sy != RowY) {
            RowY = -1;
            if (!ReadMapped<V>(T, sy, 0, T.WA - 1, Row))
                continue;
            RowY = sy;
        }
        TRowWriter<D> Out(T, y);
        if (!Out.Valid())
            continue;
        int32_t x1 = 0, x2 = 0;
        while (PlgnObjNextSpan(Obj, x1, x2)) {
            x1 = std::max(x1, 0);
            x2 = std::min(x2, T.WB - 1);
            for (int32_t x = x1; x <= x2; ++x) {
                const int32_t sx = SX(x);
                if (sx >= 0 && sx < T.WA)
                    Out.Put(x, Row[size_t(sx)]);
            }
        }
    }
}

// A pixel index; -1 (outside every image) when it does not fit.
inline int32_t IndexOf(int64_t V) { return V < 0 || V > INT32_MAX ? -1 : int32_t(V); }

// round(V) + Offset, halves to even; -1 when it does not fit.
inline int32_t RoundIndex(double V, int32_t Offset)
{
    // The test is written so that NaN also fails it and gives -1. Within these limits of 2^32 the
    // conversion to int64_t is defined and adding Offset cannot overflow.
    const double R = CnvRoundEven(V);
    if (!(R > -4294967296.0 && R < 4294967296.0))
        return -1;
    return IndexOf(int64_t(R) + Offset);
}

// Everything but the four floating-point types counts as integer, so a new floating-point type has
// to be added here if B is to receive NaN in it.
bool IntegerItems(int32_t Type)
{
    return Type != itFloat32 && Type != itFloat64 && Type != itFloat80 && Type != itRGBF32;
}

// The checks every paste makes before it touches a pixel; Obj holds the scan
// conversion of the outline on success.
bool PastePrepare(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                  std::span<const TPoint> Outline, tPlgnObj *&Obj)
{
    if (!ImgIndexValid(BuffA, IndexA) || !ImgIndexValid(BuffB, IndexB) || Outline.empty())
        return false;
    if (ImgIsLocked(BuffB, IndexB)) {
        MsgError({LngTranslate(QStringLiteral("<$Locked image can not be modified.$>"))});
        return false;
    }
    Obj = nullptr;
    // The last argument is the index of the last point, not the number of points. The caller owns
    // the created object and frees it through TPlgnHolder.
    return PlgnObjCreate(Obj, Outline, int32_t(Outline.size()) - 1);
}

// Sets up the arrays and the mapping; the value type is A's item type or B's.
bool TransferSetup(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB, bool InBType,
                   TTransfer &T, int32_t &ValueType)
{
    T.hA = ImgGetDataHandle(BuffA, IndexA);
    T.hB = ImgGetDataHandle(BuffB, IndexB);
    if (!ArrGetSize(T.hA, T.WA, T.HA) || !ArrGetSize(T.hB, T.WB, T.HB))
        return false;
    const int32_t TA = ArrGetItemType(T.hA), TB = ArrGetItemType(T.hB);
    ValueType = InBType ? TB : TA;
    T.CA = PxlLineCodec(TA);
    T.CB = PxlLineCodec(TB);
    T.CV = PxlLineCodec(ValueType);
    if (!T.CA || !T.CB || !T.CV)
        return false;
    T.ConvertToV = TA != ValueType;
    T.SkipNaN = IntegerItems(TB);
    double LowB = 0, LowA = 0, WidthB = 1, WidthA = 1;
    // The result needs no check, because PastePrepare has already validated both indexes. As a
    // side effect the statistics are measured again for B and, unless B holds a single value, for
    // A.
    ImgPairTrimmedRanges(BuffA, BuffB, IndexA, IndexB, LowB, LowA, WidthB, WidthA);
    T.Map = TMapping{WidthB, WidthA, LowB, LowA};
    return true;
}

// B's statistics measured again and its data-changed event.
void PasteFinish(PImgBuffer BuffB, int32_t IndexB)
{
    // The old statistics describe the pixels before the paste, so they are marked undefined before
    // the update. The event comes last, when the new figures are in place.
    ImgSetStatDefined(BuffB, IndexB, false);
    ImgUpdateStat(BuffB, IndexB);
    ImgPostDataChanged(BuffB, IndexB, 0);
}

// Frees a scan object on every way out of a paste. It refers to the caller's pointer instead of
// copying it, so that pointer must outlive the holder.
class TPlgnHolder {
public:
    explicit TPlgnHolder(tPlgnObj *&Obj) : FObj(Obj) {}
    ~TPlgnHolder() { PlgnObjFree(FObj); }
    TPlgnHolder(const TPlgnHolder &) = delete;
    TPlgnHolder &operator=(const TPlgnHolder &) = delete;

private:
    tPlgnObj *&FObj;
};

// The trimmed range of one image: (Low, High) cut where the running count of
// its 256-bin histogram reaches 2.5 percent of the pixels from either end.
void TrimmedRange(int32_t Handle, double &Low, double &High)
{
    int32_t W = 0, H = 0;
    ArrGetSize(Handle, W, H);
    std::array<int32_t, 256> Hist{};
    ArrHistogram256(Handle, Low, High, Hist.data(), -1, -1, -1, -1);
    // One fortieth of the pixels is 2.5 percent: a 1000 x 1000 image gives T = 25000. Below 40
    // pixels T is 0, both loops stop at their first bin and the range stays uncut.
    const int64_t T = (int64_t(W) * H) / 40;
    const double Bin = (High - Low) / 256;
    // The first loop changes Low, so both cuts are measured from this copy.
    const double Lo0 = Low;
    int64_t Sum = 0;
    for (int32_t k = 0; k < 256; ++k) {
        Sum += Hist[size_t(k)];
        if (Sum >= T) {
            // The low cut is the lower edge of its bin, the high cut the upper edge. With Low = 0
            // and Bin = 2, stopping at bins 10 and 200 gives 20 and 402.
            Low = Lo0 + k * Bin;
            break;
        }
    }
    Sum = 0;
    for (int32_t k = 255; k >= 0; --k) {
        Sum += Hist[size_t(k)];
        if (Sum >= T) {
            High = Lo0 + (k + 1) * Bin;
            break;
        }
    }
}

} // namespace

// Computes in double and narrows only after MapStore has limited the result, so that a large
// integer result does not wrap around. Divisor must not be 0.
void PxlMapValue(THeaderRW &Reader, double Scale, double Divisor, double OffsetOut, double OffsetIn)
{
    const TMapping M{Scale, Divisor, OffsetOut, OffsetIn};
    switch (Reader.iTypeReadVal) {
    case itByte: Reader.valB8 = uint8_t(MapStore<uint8_t>(M(Reader.valB8))); break;
    case itWord: Reader.valW16 = uint16_t(MapStore<uint16_t>(M(Reader.valW16))); break;
    case itWord32: Reader.valW32 = uint32_t(MapStore<uint32_t>(M(Reader.valW32))); break;
    case itFloat32: Reader.valF32 = float(MapStore<float>(M(Reader.valF32))); break;
    case itFloat64: Reader.valF64 = M(Reader.valF64); break;
    case itRGB24: {
        TRGB24 &C = Reader.valRGB24;
        C.b = uint8_t(MapStore<uint8_t>(M(C.b)));
        C.g = uint8_t(MapStore<uint8_t>(M(C.g)));
        C.r = uint8_t(MapStore<uint8_t>(M(C.r)));
        break;
    }
    case itRGB48: {
        TRGB48 &C = Reader.valRGB48;
        C.b = uint16_t(MapStore<uint16_t>(M(C.b)));
        C.g = uint16_t(MapStore<uint16_t>(M(C.g)));
        C.r = uint16_t(MapStore<uint16_t>(M(C.r)));
        break;
    }
    case itRGBF32: {
        TRGBF32 &C = Reader.valRGBF32;
        C.b = float(MapStore<float>(M(C.b)));
        C.g = float(MapStore<float>(M(C.g)));
        C.r = float(MapStore<float>(M(C.r)));
        break;
    }
    default: break;
    }
}

bool ImgPairTrimmedRanges(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                          double &LowB, double &LowA, double &WidthB, double &WidthA)
{
    LowB = LowA = 0;
    WidthB = WidthA = 1;
    if (!ImgIndexValid(BuffA, IndexA) || !ImgIndexValid(BuffB, IndexB))
        return false;
    // Entry 0 is B and entry 1 is A, so B is measured first and can end the work before A is
    // looked at. The outputs still hold the identity then, as they are filled only after the loop.
    double Low[2] = {0, 0}, Width[2] = {1, 1};
    const PImgBuffer Buffs[2] = {BuffB, BuffA};
    const int32_t Indexes[2] = {IndexB, IndexA};
    for (int32_t i = 0; i < 2; ++i) {
        ImgSetStatDefined(Buffs[i], Indexes[i], false);
        ImgUpdateStat(Buffs[i], Indexes[i]);
        double Lo = 0, Hi = 0, Mean = 0;
        ImgGetMinMaxMean(Buffs[i], Indexes[i], Lo, Hi, Mean);
        if (i == 0 && Lo == Hi)
            return true; // a destination of one value takes the values unchanged
        TrimmedRange(ImgGetDataHandle(Buffs[i], Indexes[i]), Lo, Hi);
        Low[i] = Lo;
        // A width of 0 would make the mapping divide by zero. An A of one value gets width 1: its
        // value minus LowA is 0, so its pixels become LowB.
        Width[i] = Hi - Lo == 0 ? 1 : Hi - Lo;
    }
    LowB = Low[0];
    WidthB = Width[0];
    LowA = Low[1];
    WidthA = Width[1];
    return true;
}

bool ImgPasteOutlineAt(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                       std::span<const TPoint> Outline, int32_t X, int32_t Y)
{
    tPlgnObj *Obj = nullptr;
    if (!PastePrepare(BuffA, BuffB, IndexA, IndexB, Outline, Obj))
        return false;
    TPlgnHolder Holder(Obj);
    int32_t Left = Outline[0].X, Top = Outline[0].Y;
    for (const TPoint &P : Outline) {
        Left = std::min(Left, P.X);
        Top = std::min(Top, P.Y);
    }
    TTransfer T;
    int32_t VType = 0;
    // The value type is A's here: results are rounded and limited as A's item type before B's
    // codec stores them.
    if (!TransferSetup(BuffA, BuffB, IndexA, IndexB, false, T, VType))
        return false;
    {
        // The block ends the array access before PasteFinish measures B's new pixels.
        TArrSessions Sessions;
        if (!Sessions.Open({T.hA}, T.hB))
            return false;
        // The offsets are 64-bit, as X - Left can exceed 32 bits. With Left = 10 and X = 100, OX
        // is 90 and column 12 goes to column 102.
        const int64_t OX = int64_t(X) - Left, OY = int64_t(Y) - Top;
        ItemDispatch<TValueItems>(VType, [&]<class V>(std::type_identity<V>) {
            ScanSource<V>(
                T, Obj, [&](int32_t x) { return IndexOf(x + OX); }, [&](int32_t y) { return IndexOf(y + OY); });
        });
        Sessions.Close();
    }
    PasteFinish(BuffB, IndexB);
    return true;
}

bool ImgPasteOutlineFitted(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                           std::span<const TPoint> Outline, const TRect &Target)
{
    tPlgnObj *Obj = nullptr;
    TRect Bounds;
    if (!PolygonBounds(Outline, int32_t(Outline.size()) - 1, Bounds, false))
        return false;
    if (!PastePrepare(BuffA, BuffB, IndexA, IndexB, Outline, Obj))
        return false;
    TPlgnHolder Holder(Obj);
    TRect Fitted;
    RectFit(Bounds, Target, rfAlignStart, rfAlignStart, rfSizeAspect, Fitted);
    const double S = MathSafeDiv(RectWidth(Fitted), RectWidth(Bounds));
    if (S <= 0)
        return false;
    const int32_t Left = Bounds.Left, Top = Bounds.Top, TL = Fitted.Left, TT = Fitted.Top;

    // An enlargement scans the outline as it lies in B.
    tPlgnObj *DstObj = nullptr;
    // Stepping through A would leave gaps here: at S = 3 neighbouring columns land 3 apart.
    // Walking B's pixels and looking back avoids them: the column 4 to the right of TL takes
    // round(4 / 3) = 1, A's column Left + 1.
    if (S > 1) {
        std::vector<TPoint> Dst(Outline.begin(), Outline.end());
        const int32_t N = int32_t(Dst.size()) - 1;
        PolygonScale(Dst, N, Left, Top, S, S);
        PolygonOffset(Dst, N, TL - Left, TT - Top);
        if (!PlgnObjCreate(DstObj, Dst, N))
            return false;
    }
    TPlgnHolder DstHolder(DstObj);

    TTransfer T;
    int32_t VType = 0;
    if (!TransferSetup(BuffA, BuffB, IndexA, IndexB, true, T, VType))
        return false;
    {
        TArrSessions Sessions;
        if (!Sessions.Open({T.hA}, T.hB))
            return false;
        ItemDispatch<TValueItems>(VType, [&]<class V>(std::type_identity<V>) {
            // At S <= 1 adjacent source columns land at most one apart, so no column between them
            // is left out: at S = 0.5 the offsets 0 to 4 go to 0, 0, 1, 2, 2.
            if (S <= 1)
                ScanSource<V>(
                    T, Obj, [&](int32_t x) { return RoundIndex((int64_t(x) - Left) * S, TL); },
                    [&](int32_t y) { return RoundIndex((int64_t(y) - Top) * S, TT); });
            else
                ScanDestination<V>(
                    T, DstObj, [&](int32_t x) { return RoundIndex((int64_t(x) - TL) / S, Left); },
                    [&](int32_t y) { return RoundIndex((int64_t(y) - TT) / S, Top); });
        });
        Sessions.Close();
    }
    PasteFinish(BuffB, IndexB);
    return true;
}

namespace {

bool ToolOutline(PImgBuffer BuffA, int32_t IndexA, const TToolImg *Tool, std::vector<TPoint> &Pts)
{
    if (!Tool || !ImgIndexValid(BuffA, IndexA) || !ImgTransferToolOutline)
        return false;
    // Only the UID is taken from Tool; the outline comes from the tool found in A at the time of
    // the call.
    const int32_t Found = ImgToolFindByUID(BuffA, IndexA, Tool->ToolUID);
    return Found >= 0 && ImgTransferToolOutline(BuffA, IndexA, Found, Pts) && !Pts.empty();
}

} // namespace

bool ImgPasteRegionAt(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                      const TToolImg *Tool, int32_t X, int32_t Y)
{
    std::vector<TPoint> Pts;
    if (!ToolOutline(BuffA, IndexA, Tool, Pts))
        return false;
    return ImgPasteOutlineAt(BuffA, BuffB, IndexA, IndexB, Pts, X, Y);
}

bool ImgPasteRegionFitted(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                          const TToolImg *Tool, const TRect &Target)
{
    std::vector<TPoint> Pts;
    if (!ToolOutline(BuffA, IndexA, Tool, Pts))
        return false;
    return ImgPasteOutlineFitted(BuffA, BuffB, IndexA, IndexB, Pts, Target);
}
