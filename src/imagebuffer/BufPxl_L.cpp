// The pixel drawing context: options, colour to item value, pixel writes with
// their saving, the restore, and lines.
#include "imagebuffer/BufPxl_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/CopyVar_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/Memory_L.h"
#include "core/MemoryMap_L.h"
#include "imagebuffer/Geometry_L.h"
#include "services/XMLConfig_L.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <bit>
#include <new>
#include <utility>
#include <cstdlib>
#include <iterator>
#include <cstring>

bool BufPxlTranslucentFill = DefIsFillTools;
int32_t BufPxlFillTransparency = DefFillToolsTransparency;
bool IsThickTools = DefIsThickTools;
TColor BufPxlFillColor = BufPxlFillColorDefault;
TColor ThickToolsColor = DefThickToolsColor;
int32_t BufPxlLabelTransparency = DefLegendTransparency;

namespace {

bool g_ModuleUp = false;

constexpr int32_t PxlArrStep = 1024;
constexpr int32_t MaxBurnItemSize = 32;

// The size of the value field of tUniVar that holds an item of this type, for
// the types a burn can save and put back byte for byte; 0 for the others.
int32_t BurnFieldSize(int32_t ItemType)
{
    switch (ItemType) {
    case itByte: return 1;
    case itWord: return 2;
    case itWord32:
    case itInt32:
    case itFloat32: return 4;
    case itInt64:
    case itFloat64:
    case itFloat80: return 8;
    case itRGB24: return int32_t(sizeof(TRGB24));
    case itRGB48: return int32_t(sizeof(TRGB48));
    case itRGBF32: return int32_t(sizeof(TRGBF32));
    case itRGBF64: return int32_t(sizeof(TRGBF64));
    case itRGBF80: return int32_t(sizeof(TRGBF80));
    default: return 0;
    }
}

// Where in a saved pixel's value the item of this type lies.
size_t FieldOffset(int32_t ItemType)
{
    tUniVar V;
    return size_t(static_cast<uint8_t *>(UniVarFieldPtr(ItemType, V)) -
                  reinterpret_cast<uint8_t *>(&V));
}

// The array a burn or a restore works on: its plane-0 size, its item layout
// and the current value as an item, converted once instead of per pixel.
struct TBurnTarget {
    int32_t Handle = -1;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ItemType = 0;
    int32_t ItemSize = 0;
    size_t FieldOff = 0;
    TCopyVarProc FromRGBF32 = nullptr;
    alignas(16) uint8_t Item[MaxBurnItemSize]{};

    // False for an invalid handle or a type that cannot be burned.
    bool Open(int32_t H)
    {
        const int32_t T = ArrGetItemType(H);
        const int32_t Size = BurnFieldSize(T);
        if (!ArrIsValid(H) || Size == 0 || ArrGetItemSize(H) != Size)
            return false;
        Handle = H;
        ItemType = T;
        ItemSize = Size;
        Width = ArrGetWidth(H);
        Height = ArrGetHeight(H);
        FieldOff = FieldOffset(T);
        FromRGBF32 = CopyVarTable[size_t(T)][itRGBF32];
        return FromRGBF32 != nullptr;
    }

    void SetValue(const TRGBF32 &V) { FromRGBF32(Item, &V); }

    // Line Y of plane 0, nullptr when it does not exist or holds no data.
    // Plane 0's lines lie one line size apart: after the first look-up a
    // line is found by its number alone.
    uint8_t *Line(int32_t Y) const
    {
        if (Y < 0 || Y >= Height)
            return nullptr;
        if (!FBase) {
            FBase = static_cast<uint8_t *>(ArrGetLine(Handle, 0));
            if (!FBase)
                return nullptr;
            FStride = Height > 1 ? static_cast<uint8_t *>(ArrGetLine(Handle, 1)) - FBase : 0;
        }
        return FBase + ptrdiff_t(Y) * FStride;
    }

    // Line 0 and the distance from one line to the next; false when plane 0
    // holds no data.
    bool Rows(uint8_t *&Base, ptrdiff_t &Stride) const
    {
        if (!Line(0))
            return false;
        Base = FBase;
        Stride = FStride;
        return true;
    }

private:
    mutable uint8_t *FBase = nullptr;
    mutable ptrdiff_t FStride = 0;
};

// Visits the points of the line from (X1, Y1) to (X2, Y2), both ends
// included, that lie inside Box (inclusive), in order from the first end.
// The line steps along its longer axis (along y when both are equal) and the
// other coordinate follows the usual integer error term, e = 2*dy - dx at the
// start. Point k lies k steps along the major axis and floor((2*dm*k + n) /
// (2*n)) along the minor one, so the part inside the box is found without
// walking the part outside.
template <class TVisit>
void BufPxlLineVisit(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TRect &Box,
                     TVisit &&Visit)
{
    if (Box.Right < Box.Left || Box.Bottom < Box.Top)
        return;
    const int64_t DX = std::abs(int64_t(X2) - X1), DY = std::abs(int64_t(Y2) - Y1);
    const int64_t SX = X2 < X1 ? -1 : 1, SY = Y2 < Y1 ? -1 : 1;
    const bool XMajor = DY < DX;
    const int64_t N = XMajor ? DX : DY, DM = XMajor ? DY : DX;
    const int64_t M1 = XMajor ? X1 : Y1, N1 = XMajor ? Y1 : X1;
    const int64_t SM = XMajor ? SX : SY, SN = XMajor ? SY : SX;
    const int64_t Lo1 = XMajor ? Box.Left : Box.Top, Hi1 = XMajor ? Box.Right : Box.Bottom;
    const int64_t Lo2 = XMajor ? Box.Top : Box.Left, Hi2 = XMajor ? Box.Bottom : Box.Right;

    // Steps whose major coordinate lies in the box.
    int64_t KLo = SM > 0 ? Lo1 - M1 : M1 - Hi1;
    int64_t KHi = SM > 0 ? Hi1 - M1 : M1 - Lo1;
    KLo = std::max<int64_t>(KLo, 0);
    KHi = std::min<int64_t>(KHi, N);
    if (KLo > KHi)
        return;
    // Minor offset after K steps; never decreasing in K.
    const auto G = [&](int64_t K) -> int64_t {
        if (N == 0)
            return 0;
        return int64_t((__int128(2) * DM * K + N) / (__int128(2) * N));
    };
    const int64_t GLo = SN > 0 ? Lo2 - N1 : N1 - Hi2;
    const int64_t GHi = SN > 0 ? Hi2 - N1 : N1 - Lo2;
    if (G(KHi) < GLo || G(KLo) > GHi)
        return;
    // First step with G >= GLo, last step with G <= GHi.
    int64_t A = KLo, B = KHi;
    while (A < B) {
        const int64_t Mid = A + (B - A) / 2;
        if (G(Mid) >= GLo)
            B = Mid;
        else
            A = Mid + 1;
    }
    const int64_t KFirst = A;
    A = KLo;
    B = KHi;
    while (A < B) {
        const int64_t Mid = A + (B - A + 1) / 2;
        if (G(Mid) <= GHi)
            A = Mid;
        else
            B = Mid - 1;
    }
    const int64_t KLast = A;
    if (KFirst > KLast)
        return;

    int64_t M = M1 + SM * KFirst;
    int64_t Off = G(KFirst);
    int64_t E = int64_t(__int128(2) * DM * (KFirst + 1) - N - __int128(2) * N * Off);
    for (int64_t K = KFirst;; ++K) {
        const int64_t Minor = N1 + SN * Off;
        if (XMajor)
            Visit(int32_t(M), int32_t(Minor));
        else
            Visit(int32_t(Minor), int32_t(M));
        if (K == KLast)
            break;
        M += SM;
        if (E < 0) {
            E += 2 * DM;
        } else {
            ++Off;
            E += 2 * DM - 2 * N;
        }
    }
}

tPxl &PushPxl(tBufPxl &Bp, int32_t X, int32_t Y)
{
    if (Bp.NumPxl < 0)
        Bp.NumPxl = 0;
    if (size_t(Bp.NumPxl) >= Bp.PxlArr.size())
        Bp.PxlArr.resize(Bp.PxlArr.size() + PxlArrStep);
    tPxl &E = Bp.PxlArr[size_t(Bp.NumPxl++)];
    E.pxlX = X;
    E.pxlY = Y;
    return E;
}

// One item of Size bytes: the common sizes as plain moves, not a call.
inline void CopyItem(uint8_t *Dst, const uint8_t *Src, size_t Size)
{
    switch (Size) {
    case 1: *Dst = *Src; return;
    case 2: std::memcpy(Dst, Src, 2); return;
    case 4: std::memcpy(Dst, Src, 4); return;
    case 8: std::memcpy(Dst, Src, 8); return;
    default: std::memcpy(Dst, Src, Size); return;
    }
}

// Starts a new piece when the one being filled has no room for a run's
// words and at least one item.
inline void KeepRoom(TBurnKeep &K, size_t Size)
{
    if (K.Where.capacity() - K.Where.size() >= 2 && K.Items.capacity() - K.Items.size() >= Size)
        return;
    if (!K.Where.empty())
        K.Pieces.push_back({std::exchange(K.Where, {}), std::exchange(K.Items, {})});
    K.Where.reserve(std::max<size_t>(K.PieceItems, 2));
    K.Items.reserve(K.PieceItems * Size);
    K.LastY = -1;
}

// N bytes, sizeof(TWord) <= N <= 2 * sizeof(TWord), as two overlapping moves.
template <class TWord>
inline void CopyTwoWords(uint8_t *Dst, const uint8_t *Src, size_t N)
{
    TWord A, B;
    std::memcpy(&A, Src, sizeof(TWord));
    std::memcpy(&B, Src + N - sizeof(TWord), sizeof(TWord));
    std::memcpy(Dst, &A, sizeof(TWord));
    std::memcpy(Dst + N - sizeof(TWord), &B, sizeof(TWord));
}

struct TBytes16 {
    uint64_t Lo, Hi;
};

// Bytes from Src to Dst: the few bytes of a short run without a call.
inline void CopyBytes(uint8_t *Dst, const uint8_t *Src, size_t N)
{
    if (N > 32)
        std::memcpy(Dst, Src, N);
    else if (N >= 16)
        CopyTwoWords<TBytes16>(Dst, Src, N);
    else if (N >= 8)
        CopyTwoWords<uint64_t>(Dst, Src, N);
    else if (N >= 4)
        CopyTwoWords<uint32_t>(Dst, Src, N);
    else if (N >= 2)
        CopyTwoWords<uint16_t>(Dst, Src, N);
    else if (N == 1)
        *Dst = *Src;
}

// Grows the last run by Take items; false when its word cannot count them.
inline bool KeepGrow(TBurnKeep &K, size_t Take)
{
    uint64_t &W = K.Where[K.LastAt];
    if (!(W & TBurnKeep::LongRun)) {
        if ((W >> 48) + 1 + Take > TBurnKeep::ShortCount)
            return false;
        W += uint64_t(Take) << 48;
    } else if (W & TBurnKeep::CountFollows) {
        K.Where[K.LastAt + 1] += Take;
    } else {
        W |= TBurnKeep::CountFollows;
        K.Where.push_back(1 + Take);
    }
    return true;
}

// Keeps the N items of Line from X on, all inside the line and none kept
// before, as one run (or a few across pieces); a run right after the last
// one on the same row grows it.
void KeepItems(TBurnKeep &K, size_t Size, const uint8_t *Line, int32_t X, int32_t Y, size_t N)
{
    while (N > 0) {
        KeepRoom(K, Size);
        // Nearly always the piece has room for the whole run: no division.
        const size_t Room = K.Items.capacity() - K.Items.size();
        size_t Take = Room >= N * Size ? N : Room / Size;
        if (K.LastY != Y || K.LastEndX != X || !KeepGrow(K, Take)) {
            K.LastAt = K.Where.size();
            if (uint64_t(X) < TBurnKeep::ShortLimit && uint64_t(Y) < TBurnKeep::ShortLimit) {
                Take = std::min<size_t>(Take, TBurnKeep::ShortCount);
                K.Where.push_back(uint64_t(X) | uint64_t(Y) << 24 | uint64_t(Take - 1) << 48);
            } else {
                const uint64_t Place = TBurnKeep::LongRun | uint64_t(uint32_t(Y)) << 32 | uint32_t(X);
                if (Take == 1)
                    K.Where.push_back(Place);
                else {
                    K.Where.push_back(Place | TBurnKeep::CountFollows);
                    K.Where.push_back(Take);
                }
            }
        }
        // Reserved with the places: no reallocation here.
        const size_t At = K.Items.size();
        K.Items.resize(At + Take * Size);
        CopyBytes(K.Items.data() + At, Line + size_t(X) * Size, Take * Size);
        X += int32_t(Take);
        N -= Take;
        K.LastY = Y;
        K.LastEndX = X;
    }
}

// Keeps the items X0..X1 (inclusive, inside the line) of row Y that the burn
// has not overwritten before, and marks them all as seen.
void KeepSpanBits(TBurnKeep &K, const TBurnTarget &T, const uint8_t *Line, int32_t X0, int32_t X1, int32_t Y)
{
    const uint64_t Row = uint64_t(Y) * uint64_t(T.Width);
    uint64_t B = Row + uint64_t(X0);
    const uint64_t E = Row + uint64_t(X1) + 1;
    while (B < E) {
        uint64_t &Word = K.Seen[size_t(B >> 6)];
        const unsigned Sh = unsigned(B & 63);
        const uint64_t Span = std::min<uint64_t>(E - B, 64 - Sh);
        const uint64_t Mask = (Span == 64 ? ~uint64_t(0) : ((uint64_t(1) << Span) - 1)) << Sh;
        uint64_t Fresh = ~Word & Mask;
        Word |= Mask;
        while (Fresh) {
            const unsigned Lo = unsigned(std::countr_zero(Fresh));
            const unsigned Len = unsigned(std::countr_one(Fresh >> Lo));
            KeepItems(K, size_t(T.ItemSize), Line, int32_t(B - Row) + int32_t(Lo - Sh), Y, Len);
            Fresh = Len + Lo >= 64 ? 0 : Fresh & (~uint64_t(0) << (Lo + Len));
        }
        B += Span;
    }
}

// The same; a short span whose items are all fresh, within one word of
// seen-bits, away from the last run and with room in the piece, as one
// short word without a call: a steep line's band keeps a few items a row.
// S is the item size when the caller knows it, 0 for the target's.
template <size_t S = 0>
inline void KeepSpan(TBurnKeep &K, const TBurnTarget &T, const uint8_t *Line, int32_t X0, int32_t X1, int32_t Y)
{
    const uint64_t B = uint64_t(Y) * uint64_t(T.Width) + uint64_t(X0);
    const uint64_t N = uint64_t(X1 - X0) + 1;
    const unsigned Sh = unsigned(B & 63);
    const size_t Size = S ? S : size_t(T.ItemSize), Bytes = size_t(N) * Size;
    if (N <= 16 && Sh + N <= 64 && uint64_t(X1) < TBurnKeep::ShortLimit && uint64_t(Y) < TBurnKeep::ShortLimit &&
        (K.LastY != Y || K.LastEndX != X0) && K.Where.capacity() - K.Where.size() >= 2 &&
        K.Items.capacity() - K.Items.size() >= Bytes) {
        uint64_t &Word = K.Seen[size_t(B >> 6)];
        const uint64_t Mask = ((uint64_t(1) << N) - 1) << Sh;
        if (!(Word & Mask)) {
            Word |= Mask;
            K.LastAt = K.Where.size();
            K.Where.push_back(uint64_t(X0) | uint64_t(Y) << 24 | (N - 1) << 48);
            const size_t At = K.Items.size();
            K.Items.resize(At + Bytes);
            CopyBytes(K.Items.data() + At, Line + size_t(X0) * Size, Bytes);
            K.LastY = Y;
            K.LastEndX = X1 + 1;
            return;
        }
    }
    KeepSpanBits(K, T, Line, X0, X1, Y);
}

// Keeps item X of Line the first time the burn overwrites it, then writes
// the target's value over it; nothing outside the line.
inline void KeepAndBurn(TBurnKeep &K, const TBurnTarget &T, uint8_t *Line, int32_t X, int32_t Y)
{
    if (!Line || X < 0 || X >= T.Width)
        return;
    const size_t Size = size_t(T.ItemSize);
    uint8_t *P = Line + size_t(X) * Size;
    const uint64_t Bit = uint64_t(Y) * uint64_t(T.Width) + uint64_t(X);
    uint64_t &Word = K.Seen[size_t(Bit >> 6)];
    const uint64_t Mask = uint64_t(1) << (Bit & 63);
    if (!(Word & Mask)) {
        Word |= Mask;
        KeepItems(K, Size, Line, X, Y, 1);
    }
    CopyItem(P, T.Item, Size);
}

// A long span is written 32 bytes at a time, its tail as the last 32 bytes
// (they start on an item's boundary, so the overlap writes the same items).
// Items of at most 8 bytes: every move of CopyBytes is a multiple of them.
template <class TWord>
inline void FillWords(uint8_t *P, const uint8_t *Item, size_t N)
{
    TWord V;
    std::memcpy(&V, Item, sizeof(V));
    constexpr size_t Block = 32, PerBlock = Block / sizeof(TWord);
    TWord Pattern[PerBlock];
    for (TWord &W : Pattern)
        W = V;
    // A short span as the overlapping moves of CopyBytes: each starts on an
    // item's boundary of the pattern.
    if (N < PerBlock) {
        CopyBytes(P, reinterpret_cast<const uint8_t *>(Pattern), N * sizeof(TWord));
        return;
    }
    uint8_t *const End = P + N * sizeof(TWord);
    for (; End - P >= ptrdiff_t(Block); P += Block)
        std::memcpy(P, Pattern, Block);
    if (P != End)
        std::memcpy(End - Block, Pattern, Block);
}

// The target's value over the items X0..X1 (inclusive) of Line; the common
// sizes as a loop of plain stores. S as for KeepSpan.
template <size_t S = 0>
inline void FillItems(const TBurnTarget &T, uint8_t *Line, int32_t X0, int32_t X1)
{
    const size_t Size = S ? S : size_t(T.ItemSize), N = size_t(X1 - X0) + 1;
    uint8_t *P = Line + size_t(X0) * Size;
    switch (Size) {
    case 1: std::memset(P, T.Item[0], N); return;
    case 2: FillWords<uint16_t>(P, T.Item, N); return;
    case 4: FillWords<uint32_t>(P, T.Item, N); return;
    case 8: FillWords<uint64_t>(P, T.Item, N); return;
    default:
        for (size_t i = 0; i < N; ++i, P += Size)
            std::memcpy(P, T.Item, Size);
        return;
    }
}

// Saves item X of Line and writes the target's value over it; outside the
// line (or without one) the entry is saved with a zero value and nothing is
// written.
inline void BurnPixel(tBufPxl &Bp, const TBurnTarget &T, uint8_t *Line, int32_t X, int32_t Y)
{
    if (Bp.Keep) {
        KeepAndBurn(*Bp.Keep, T, Line, X, Y);
        return;
    }
    tPxl &E = PushPxl(Bp, X, Y);
    uint8_t *Saved = reinterpret_cast<uint8_t *>(&E.pxlV) + T.FieldOff;
    if (Line && X >= 0 && X < T.Width) {
        uint8_t *P = Line + size_t(X) * size_t(T.ItemSize);
        std::memcpy(Saved, P, size_t(T.ItemSize));
        std::memcpy(P, T.Item, size_t(T.ItemSize));
    } else {
        std::memset(Saved, 0, size_t(T.ItemSize));
    }
}

TColor PenColor(const tBufPxl &Bp)
{
    return Bp.bpCanvas ? Bp.bpCanvas->Pen.Color : clBlack;
}

void SavePixel(tBufPxl &Bp, int32_t X, int32_t Y)
{
    tPxl &E = PushPxl(Bp, X, Y);
    TCanvas *C = Bp.bpCanvas;
    E.pxlC = C ? C->Pixel(X, Y) : clInvalid;
    if (C && Bp.PaintPxl)
        C->SetPixel(X, Y, C->Pen.Color);
}

void LineOnCanvas(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    TCanvas *C = Bp.bpCanvas;
    if (!C)
        return;
    if (IsThickTools) {
        const TCanvasPen Pen = C->Pen;
        const TCanvasBrush Brush = C->Brush;
        TPoint Q[4];
        GeoStripeCorners(X1, Y1, X2, Y2, 1, Q[0], Q[1], Q[2], Q[3]);
        C->Pen.Color = ThickToolsColor;
        C->Brush.Color = ThickToolsColor;
        C->Brush.Style = bsSolid;
        C->Polygon(Q);
        C->Pen = Pen;
        C->Brush = Brush;
    }
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

// The white band of a line, burnt into a keep: the 3 x 3 blocks of its
// points cover one run of each row, so each row is burnt once from end to
// end. The points' y changes by at most one from one to the next. With Core
// the line itself is burnt in its own value over the band's row right after
// it: the band's rows are each other's, so the pixels end as when the whole
// band is burnt first.
template <size_t S>
void HaloRowsOf(TBurnKeep &K, const TBurnTarget &T, const TBurnTarget *Core, int32_t X1, int32_t Y1, int32_t X2,
                int32_t Y2, const TRect &Box)
{
    struct TRun {
        int32_t Y, Lo, Hi;
    };
    std::vector<TRun> Runs;
    BufPxlLineVisit(X1, Y1, X2, Y2, Box, [&](int32_t X, int32_t Y) {
        if (Runs.empty() || Runs.back().Y != Y)
            Runs.push_back({Y, X, X});
        else {
            Runs.back().Lo = std::min(Runs.back().Lo, X);
            Runs.back().Hi = std::max(Runs.back().Hi, X);
        }
    });
    const int32_t N = int32_t(Runs.size());
    uint8_t *Base = nullptr;
    ptrdiff_t Stride = 0;
    if (N == 0 || !T.Rows(Base, Stride))
        return;
    const auto LineOf = [&](int32_t Y) -> uint8_t * {
        return uint32_t(Y) < uint32_t(T.Height) ? Base + ptrdiff_t(Y) * Stride : nullptr;
    };
    const int32_t Dir = N > 1 ? Runs[1].Y - Runs[0].Y : 1;
    // A steep line meets a new cache line in every row, of the pixels and of
    // the seen-bits alike: those of the rows ahead are fetched while this
    // one is burnt.
    constexpr int32_t Ahead = 32;
    const uint64_t W = uint64_t(T.Width);
    const auto Fetch = [&](int32_t i) {
        if (i >= N)
            return;
        const TRun &R = Runs[size_t(i)];
        const int32_t X = std::clamp(R.Lo, 0, T.Width - 1);
        if (uint8_t *L = LineOf(R.Y)) {
            __builtin_prefetch(L + size_t(X) * (S ? S : size_t(T.ItemSize)), 1);
            __builtin_prefetch(&K.Seen[size_t((uint64_t(R.Y) * W + uint64_t(X)) >> 6)], 1);
        }
    };
    for (int32_t i = 0; i < Ahead; ++i)
        Fetch(i);
    for (int32_t i = -1; i <= N; ++i) {
        Fetch(i + Ahead);
        // The band's row i spans the runs of rows i - 1 .. i + 1.
        int32_t Lo = INT32_MAX, Hi = INT32_MIN;
        if (i > 0) {
            Lo = Runs[size_t(i - 1)].Lo;
            Hi = Runs[size_t(i - 1)].Hi;
        }
        if (i >= 0 && i < N) {
            Lo = std::min(Lo, Runs[size_t(i)].Lo);
            Hi = std::max(Hi, Runs[size_t(i)].Hi);
        }
        if (i + 1 < N) {
            Lo = std::min(Lo, Runs[size_t(i + 1)].Lo);
            Hi = std::max(Hi, Runs[size_t(i + 1)].Hi);
        }
        const int32_t Row = i < 0 ? Runs[0].Y - Dir : i >= N ? Runs[size_t(N - 1)].Y + Dir : Runs[size_t(i)].Y;
        uint8_t *Line = LineOf(Row);
        if (!Line)
            continue;
        const int32_t From = std::max(Lo - 1, 0), To = std::min(Hi + 1, T.Width - 1);
        if (From > To)
            continue;
        KeepSpan<S>(K, T, Line, From, To, Row);
        FillItems<S>(T, Line, From, To);
        if (Core && i >= 0 && i < N) {
            const int32_t CFrom = std::max(Runs[size_t(i)].Lo, 0), CTo = std::min(Runs[size_t(i)].Hi, T.Width - 1);
            if (CFrom <= CTo)
                FillItems<S>(*Core, Line, CFrom, CTo);
        }
    }
}

// The common item sizes each with its own copy: a steep line's rows are a
// few items each, where the size's switches cost as much as the writes.
void HaloRows(TBurnKeep &K, const TBurnTarget &T, const TBurnTarget *Core, int32_t X1, int32_t Y1, int32_t X2,
              int32_t Y2, const TRect &Box)
{
    switch (T.ItemSize) {
    case 1: HaloRowsOf<1>(K, T, Core, X1, Y1, X2, Y2, Box); return;
    case 2: HaloRowsOf<2>(K, T, Core, X1, Y1, X2, Y2, Box); return;
    case 4: HaloRowsOf<4>(K, T, Core, X1, Y1, X2, Y2, Box); return;
    case 8: HaloRowsOf<8>(K, T, Core, X1, Y1, X2, Y2, Box); return;
    default: HaloRowsOf<0>(K, T, Core, X1, Y1, X2, Y2, Box); return;
    }
}

void LineBurn(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Halo, bool Core)
{
    TBurnTarget T;
    if (!T.Open(Bp.hBurnImg))
        return;
    TArrSession Hold(T.Handle, ArrSessionRead | ArrSessionWrite);
    if (!Hold.Opened())
        return;
    // Whatever a point's 3 x 3 block can reach.
    const TRect Box{-1, -1, T.Width, T.Height};

    BufPxlColorToValue(Bp.WriteClr, Bp, PenColor(Bp));
    if (Halo && Bp.Keep) {
        const bool Colour = ItemInSet<TItemsColourAndRGB32>(Bp.DstType) && ItemInSet<TItemsColourAndRGB32>(Bp.ArrType);
        TBurnTarget C = T;
        BufPxlColorToValue(Bp.WriteClr, Bp, Colour ? PenColor(Bp) : clBlack);
        C.SetValue(Bp.WriteClr);
        TRGBF32 White;
        BufPxlColorToValue(White, Bp, clWhite);
        T.SetValue(White);
        HaloRows(*Bp.Keep, T, Core ? &C : nullptr, X1, Y1, X2, Y2, Box);
        Hold.Close();
        return;
    } else if (Halo) {
        BufPxlColorToValue(Bp.WriteClr, Bp, clWhite);
        T.SetValue(Bp.WriteClr);
        BufPxlLineVisit(X1, Y1, X2, Y2, Box, [&](int32_t X, int32_t Y) {
            for (int32_t R = Y - 1; R <= Y + 1; ++R) {
                uint8_t *L = T.Line(R);
                if (!L)
                    continue;
                BurnPixel(Bp, T, L, X - 1, R);
                BurnPixel(Bp, T, L, X, R);
                BurnPixel(Bp, T, L, X + 1, R);
            }
        });
        const bool Colour = ItemInSet<TItemsColourAndRGB32>(Bp.DstType) && ItemInSet<TItemsColourAndRGB32>(Bp.ArrType);
        BufPxlColorToValue(Bp.WriteClr, Bp, Colour ? PenColor(Bp) : clBlack);
    }
    if (Core) {
        T.SetValue(Bp.WriteClr);
        BufPxlLineVisit(X1, Y1, X2, Y2, Box,
                        [&](int32_t X, int32_t Y) { BurnPixel(Bp, T, T.Line(Y), X, Y); });
    }
    // A write that cannot reach the swap file is raised, not dropped.
    Hold.Close();
}

} // namespace

// ---- options -------------------------------------------------------------------

void BufPxlGetOptions(tBufPxlOptions &Options)
{
    Options.ThickToolsColor = ThickToolsColor;
    Options.IsThickTools = IsThickTools;
    Options.FillToolsColor = BufPxlFillColor;
    Options.IsFillTools = BufPxlTranslucentFill;
    Options.LegendTransparency = BufPxlLabelTransparency;
}

void BufPxlSetLabelTransparency(int32_t V)
{
    BufPxlLabelTransparency = std::clamp(V, 0, 3);
}

bool BufPxlReadOptions(const TXMLConfig &Cfg, const QString &Root)
{
    bool Ok = Cfg.GetData(Root, "IsFillTools", "", BufPxlTranslucentFill, true);
    int32_t T = BufPxlFillTransparency;
    Ok = Cfg.GetData(Root, "FillToolsTransparency", "", T, BufPxlFillTransparency) && Ok;
    BufPxlFillTransparency = std::clamp(T, 0, 100);
    Ok = Cfg.GetData(Root, "IsThickTools", "", IsThickTools, false) && Ok;
    return Ok;
}

bool BufPxlWriteOptions(TXMLConfig &Cfg, const QString &Root)
{
    bool Ok = Cfg.PutData(Root, "IsFillTools", "", BufPxlTranslucentFill, true);
    Ok = Cfg.PutData(Root, "FillToolsTransparency", "", BufPxlFillTransparency, true) && Ok;
    Ok = Cfg.PutData(Root, "IsThickTools", "", IsThickTools, true) && Ok;
    return Ok;
}

void BufPxlInit()
{
    if (g_ModuleUp)
        return;
    g_ModuleUp = true;
    BufPxlTranslucentFill = DefIsFillTools;
    BufPxlFillTransparency = DefFillToolsTransparency;
    IsThickTools = DefIsThickTools;
    BufPxlFillColor = BufPxlFillColorDefault;
    ThickToolsColor = DefThickToolsColor;
    BufPxlLabelTransparency = DefLegendTransparency;
}

void BufPxlDone()
{
    if (!g_ModuleUp)
        return;
    g_ModuleUp = false;
    BufPxlFreeFillBitmaps();
}

// ---- the context ------------------------------------------------------------------

void BufPxlInit(tBufPxl &Bp)
{
    Bp.bpCanvas = nullptr;
    Bp.PxlArr.assign(1, tPxl{});
    Bp.NumPxl = 0;
    Bp.PaintPxl = -1;
    Bp.SavePxl = 0;
    Bp.hBurnImg = -1;
    Bp.BurnPxl = 0;
}

void BufPxlDone(tBufPxl &Bp)
{
    tPxlArr().swap(Bp.PxlArr);
    Bp.bpCanvas = nullptr;
    Bp.NumPxl = 0;
    Bp.hBurnImg = -1;
    Bp.BurnPxl = 0;
    Bp.PxlParam = THeaderRW{};
}

void BufPxlSetCanvas(tBufPxl &Bp, TCanvas *Canvas)
{
    Bp.bpCanvas = Canvas;
}

void BufPxlForget(tBufPxl &Bp)
{
    Bp.NumPxl = 0;
}

bool BufPxlBeginBurn(tBufPxl &Bp, int32_t H, int32_t DstType, double Min, double Max, TBurnKeep *Keep)
{
    TBurnTarget T;
    if (!T.Open(H))
        return false;
    if (Keep) {
        // Sized by the first context of the burn, shared by the others.
        const size_t Count = size_t(T.Width) * size_t(T.Height);
        const size_t Words = (Count + 63) / 64;
        if (Keep->Seen.size() != Words) {
            Keep->Seen.assign(Words, 0);
            // Each item is kept once at most.
            Keep->PieceItems = std::clamp<size_t>(Count, 1, TBurnKeep::MaxPieceItems);
        }
        Keep->LastY = -1;
    }
    Bp.Keep = Keep;
    Bp.BurnPxl = -1;
    Bp.hBurnImg = H;
    Bp.ArrType = T.ItemType;
    Bp.MinVal = Min;
    Bp.MaxVal = Max;
    Bp.DstType = DstType;
    return true;
}

void BufPxlEndBurn(tBufPxl &Bp)
{
    Bp.Keep = nullptr;
    Bp.BurnPxl = 0;
    Bp.hBurnImg = -1;
}

void BufPxlRestore(tBufPxl &Bp, int32_t H)
{
    Bp.hBurnImg = H;
    TBurnTarget T;
    if (T.Open(H)) {
            for (int32_t i = std::min<int32_t>(Bp.NumPxl, int32_t(Bp.PxlArr.size())) - 1; i >= 0; --i) {
            const tPxl &E = Bp.PxlArr[size_t(i)];
            uint8_t *L = T.Line(E.pxlY);
            if (!L || E.pxlX < 0 || E.pxlX >= T.Width)
                continue;
            std::memcpy(L + size_t(E.pxlX) * size_t(T.ItemSize),
                        reinterpret_cast<const uint8_t *>(&E.pxlV) + T.FieldOff, size_t(T.ItemSize));
        }
    }
    Bp.NumPxl = 0;
}

void BufPxlRestoreSaved(int32_t H, const TBurnKeep::TWhere &Where, const TBurnKeep::TItems &Items)
{
    TBurnTarget T;
    if (!T.Open(H))
        return;
    const size_t Size = size_t(T.ItemSize);
    // Runs of steep lines lie a row apart: the places of the runs ahead are
    // fetched while one is written.
    struct TCopy {
        uint8_t *To;
        const uint8_t *From;
        size_t Bytes;
    };
    constexpr size_t Ahead = 64; // a power of two: the ring is indexed by a mask
    TCopy Ring[Ahead];
    size_t Queued = 0;
    BufPxlKeptRuns(Where, Items, Size, [&](int32_t X, int32_t Y, size_t N, const uint8_t *From) {
        uint8_t *L = T.Line(Y);
        if (!L || X < 0 || X >= T.Width)
            return;
        TCopy &C = Ring[Queued++ % Ahead];
        if (Queued > Ahead)
            CopyBytes(C.To, C.From, C.Bytes);
        C = {L + size_t(X) * Size, From, std::min<size_t>(N, size_t(T.Width - X)) * Size};
        __builtin_prefetch(C.To, 1);
    });
    for (size_t i = Queued > Ahead ? Queued - Ahead : 0; i < Queued; ++i)
        CopyBytes(Ring[i % Ahead].To, Ring[i % Ahead].From, Ring[i % Ahead].Bytes);
}

void BufPxlRestoreSaved(int32_t H, const std::vector<TBurnKeep::TPiece> &Pieces)
{
    for (const TBurnKeep::TPiece &P : Pieces)
        BufPxlRestoreSaved(H, P.Where, P.Items);
}

namespace {
bool KeepMapped(size_t Bytes)
{
    return Bytes >= MemHugeBlockSize;
}
} // namespace

// Mapped blocks come through the memory module's cache: a series save burns
// page after page, and a fresh page costs more to write first than the items
// written into it.
void *BufPxlKeepAlloc(size_t Bytes)
{
    if (!KeepMapped(Bytes))
        return ::operator new(Bytes);
    void *P = MemMapTake(Bytes);
    if (!P)
        throw std::bad_alloc();
    return P;
}

void BufPxlKeepFree(void *P, size_t Bytes)
{
    if (!P)
        return;
    if (!KeepMapped(Bytes))
        ::operator delete(P);
    else
        MemMapGive(P);
}

void BufPxlKeepTrim(void *P, size_t Used, size_t Bytes)
{
    if (P && KeepMapped(Bytes))
        MemMapTrim(P, Used);
}

void BufPxlKeepClose(TBurnKeep &Keep)
{
    decltype(Keep.Seen)().swap(Keep.Seen);
    if (Keep.Where.empty())
        return;
    // Held until the unburn: no more than the items themselves. A mapped
    // block gives its tail back in place; a heap block is copied to size.
    const auto Trim = [](auto &V) {
        using T = typename std::decay_t<decltype(V)>::value_type;
        if (KeepMapped(V.capacity() * sizeof(T)))
            BufPxlKeepTrim(V.data(), V.size() * sizeof(T), V.capacity() * sizeof(T));
        else
            V.shrink_to_fit();
    };
    Trim(Keep.Where);
    Trim(Keep.Items);
    Keep.Pieces.push_back({std::move(Keep.Where), std::move(Keep.Items)});
}

size_t BufPxlKeptItems(const TBurnKeep::TPiece &Piece, size_t ItemSize)
{
    size_t N = 0;
    BufPxlKeptRuns(Piece.Where, Piece.Items, ItemSize, [&](int32_t, int32_t, size_t Count, const uint8_t *) { N += Count; });
    return N;
}

size_t BufPxlKeptBytes(const TBurnKeep::TPiece &Piece)
{
    const auto Held = [](const auto &V) {
        using T = typename std::decay_t<decltype(V)>::value_type;
        const size_t Cap = V.capacity() * sizeof(T);
        return KeepMapped(Cap) ? V.size() * sizeof(T) : Cap;
    };
    return Held(Piece.Where) + Held(Piece.Items);
}

void BufPxlColorToValue(TRGBF32 &V, const tBufPxl &Bp, TColor Color)
{
    const TColor C = ColorToRGB(Color);
    const TRGB24 Bytes{uint8_t(C >> 16), uint8_t(C >> 8), uint8_t(C)};
    switch (Bp.ArrType) {
    case itRGB24:
    case itRGB32:
        V = TRGBF32{float(Bytes.b), float(Bytes.g), float(Bytes.r)};
        return;
    // 16-bit channels reach far past a byte: white must burn as the top of
    // the range, not as 255.
    case itRGB48:
    case itRGBF32: {
        const double Scale = (Bp.MaxVal - Bp.MinVal) / 255;
        V = TRGBF32{float(Bp.MinVal + Bytes.b * Scale), float(Bp.MinVal + Bytes.g * Scale),
                    float(Bp.MinVal + Bytes.r * Scale)};
        return;
    }
    default: {
        const float G = float(CnvRGB24ToGrey(Bytes));
        const float Val = float(Bp.MinVal + double(G) * (Bp.MaxVal - Bp.MinVal) / 255);
        V = TRGBF32{Val, Val, Val};
        return;
    }
    }
}

void BufPxlPutPixel(tBufPxl &Bp, int32_t X, int32_t Y)
{
    if (!Bp.SavePxl && !Bp.BurnPxl) {
        if (Bp.bpCanvas)
            Bp.bpCanvas->SetPixel(X, Y, Bp.bpCanvas->Pen.Color);
        return;
    }
    if (!Bp.BurnPxl) {
        SavePixel(Bp, X, Y);
        return;
    }
    TBurnTarget T;
    if (!T.Open(Bp.hBurnImg)) {
        PushPxl(Bp, X, Y);
        return;
    }
    T.SetValue(Bp.WriteClr);
    BurnPixel(Bp, T, T.Line(Y), X, Y);
}

namespace {
// The first pixel from X on (before End) at least half opaque, End when none:
// a text's surface is mostly clear, so eight pixels are looked at at once
// (alpha >= 128 is the top bit of each pixel).
int32_t NextOpaque(const QRgb *L, int32_t X, int32_t End)
{
    constexpr uint64_t Tops = 0x8000000080000000ull;
    for (; X + 8 <= End; X += 8) {
        uint64_t W[4];
        std::memcpy(W, L + X, sizeof(W));
        if ((W[0] | W[1] | W[2] | W[3]) & Tops)
            break;
    }
    while (X < End && qAlpha(L[X]) < 128)
        ++X;
    return X;
}
} // namespace

void BufPxlBurnSurface(tBufPxl &Bp, int32_t Left, int32_t Top, const QImage &Surf)
{
    if (!Bp.BurnPxl || Surf.isNull())
        return;
    const QImage S = Surf.format() == QImage::Format_ARGB32 ? Surf : Surf.convertToFormat(QImage::Format_ARGB32);
    const int32_t W = S.width(), H = S.height();
    TBurnTarget T;
    const bool Open = T.Open(Bp.hBurnImg);
    TArrSession Hold;
    if (Open && !Hold.Open(T.Handle, ArrSessionRead | ArrSessionWrite))
        return;
    // Surfaces hold few colours: each is converted once per run of it.
    QRgb Last = 0;
    bool Have = false;
    const auto SetColour = [&](QRgb C) {
        if (Have && C == Last)
            return;
        Last = C;
        Have = true;
        BufPxlColorToValue(Bp.WriteClr, Bp, QRgbToTColor(Last));
        if (Open)
            T.SetValue(Bp.WriteClr);
    };
    for (int32_t Y = 0; Y < H; ++Y) {
        const int64_t AY = int64_t(Top) + Y;
        if (AY > INT32_MAX)
            break;
        const auto *L = reinterpret_cast<const QRgb *>(S.constScanLine(Y));
        uint8_t *Line = Open ? T.Line(int32_t(AY)) : nullptr;
        if (Bp.Keep) {
            // Nothing outside the array is kept or written: each run of
            // opaque pixels inside it is kept at once, then written.
            if (!Line)
                continue;
            const int32_t XS = int32_t(std::clamp<int64_t>(-int64_t(Left), 0, W));
            const int32_t XE = int32_t(std::clamp<int64_t>(int64_t(T.Width) - Left, 0, W));
            const size_t Size = size_t(T.ItemSize);
            for (int32_t X = XS; X < XE;) {
                X = NextOpaque(L, X, XE);
                if (X >= XE)
                    break;
                int32_t E = X + 1;
                while (E < XE && qAlpha(L[E]) >= 128)
                    ++E;
                KeepSpan(*Bp.Keep, T, Line, Left + X, Left + E - 1, int32_t(AY));
                for (uint8_t *P = Line + (size_t(Left) + size_t(X)) * Size; X < E; ++X, P += Size) {
                    SetColour(L[X]);
                    CopyItem(P, T.Item, Size);
                }
            }
            continue;
        }
        for (int32_t X = 0; X < W && int64_t(Left) + X <= INT32_MAX; ++X) {
            if (qAlpha(L[X]) < 128)
                continue;
            SetColour(L[X]);
            if (Open)
                BurnPixel(Bp, T, Line, Left + X, int32_t(AY));
            else if (!Bp.Keep)
                PushPxl(Bp, Left + X, int32_t(AY));
        }
    }
    if (Open)
        Hold.Close();
}

void BufPxlLine(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Halo, bool Core)
{
    if (Bp.BurnPxl) {
        LineBurn(Bp, X1, Y1, X2, Y2, Halo, Core);
        return;
    }
    if (!Bp.SavePxl) {
        LineOnCanvas(Bp, X1, Y1, X2, Y2);
        return;
    }
    const TCanvas *C = Bp.bpCanvas;
    if (!C)
        return;
    // A painter's surface has no image size: its device's size stands in.
    int32_t W = C->Width(), H = C->Height();
    if (!C->Image() && C->Painter() && C->Painter()->device()) {
        W = C->Painter()->device()->width();
        H = C->Painter()->device()->height();
    }
    const TRect Box{-1, -1, W, H};
    BufPxlLineVisit(X1, Y1, X2, Y2, Box, [&](int32_t X, int32_t Y) { SavePixel(Bp, X, Y); });
}

void BufPxlLineTo(tBufPxl &Bp, const TPoint &P1, const TPoint &P2)
{
    BufPxlLine(Bp, P1.X, P1.Y, P2.X, P2.Y, true, true);
}
