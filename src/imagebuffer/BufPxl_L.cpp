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

// The points of the line from (X1, Y1) to (X2, Y2), both ends included,
// that lie inside Box (inclusive), in order from the first end. The line
// steps along its longer axis (along y when both are equal) and the other
// coordinate follows the usual integer error term, e = 2*dy - dx at the
// start. Point k lies k steps along the major axis and floor((2*dm*k + n) /
// (2*n)) along the minor one, so the part inside the box is found without
// walking the part outside.
struct TLineSteps {
    bool XMajor = false;
    int64_t N = 0, DM = 0;   // steps along the major axis, and along the minor one
    int64_t SM = 1, SN = 1;  // their directions
    int64_t N1 = 0;          // minor coordinate of the first end
    int64_t KFirst = 0, KLast = 0; // the steps inside the box
    int64_t M = 0, Mn = 0, E = 0; // at the current step: major and minor coordinates, error term
    int64_t Up = 0, Down = 0;      // the error term's changes without and with a minor step

    // False when no point lies inside Box; else the state is at KFirst.
    bool Start(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TRect &Box)
    {
        if (Box.Right < Box.Left || Box.Bottom < Box.Top)
            return false;
        const int64_t DX = std::abs(int64_t(X2) - X1), DY = std::abs(int64_t(Y2) - Y1);
        const int64_t SX = X2 < X1 ? -1 : 1, SY = Y2 < Y1 ? -1 : 1;
        XMajor = DY < DX;
        N = XMajor ? DX : DY;
        DM = XMajor ? DY : DX;
        const int64_t M1 = XMajor ? X1 : Y1;
        N1 = XMajor ? Y1 : X1;
        SM = XMajor ? SX : SY;
        SN = XMajor ? SY : SX;
        const int64_t Lo1 = XMajor ? Box.Left : Box.Top, Hi1 = XMajor ? Box.Right : Box.Bottom;
        const int64_t Lo2 = XMajor ? Box.Top : Box.Left, Hi2 = XMajor ? Box.Bottom : Box.Right;

        // Steps whose major coordinate lies in the box.
        int64_t KLo = SM > 0 ? Lo1 - M1 : M1 - Hi1;
        int64_t KHi = SM > 0 ? Hi1 - M1 : M1 - Lo1;
        KLo = std::max<int64_t>(KLo, 0);
        KHi = std::min<int64_t>(KHi, N);
        if (KLo > KHi)
            return false;
        const int64_t GLo = SN > 0 ? Lo2 - N1 : N1 - Hi2;
        const int64_t GHi = SN > 0 ? Hi2 - N1 : N1 - Lo2;
        if (G(KHi) < GLo || G(KLo) > GHi)
            return false;
        // First step with G >= GLo, last step with G <= GHi.
        int64_t A = KLo, B = KHi;
        while (A < B) {
            const int64_t Mid = A + (B - A) / 2;
            if (G(Mid) >= GLo)
                B = Mid;
            else
                A = Mid + 1;
        }
        KFirst = A;
        A = KLo;
        B = KHi;
        while (A < B) {
            const int64_t Mid = A + (B - A + 1) / 2;
            if (G(Mid) <= GHi)
                A = Mid;
            else
                B = Mid - 1;
        }
        KLast = A;
        if (KFirst > KLast)
            return false;
        M = M1 + SM * KFirst;
        const int64_t Off = G(KFirst);
        Mn = N1 + SN * Off;
        Up = 2 * DM;
        Down = 2 * DM - 2 * N;
        E = int64_t(__int128(2) * DM * (KFirst + 1) - N - __int128(2) * N * Off);
        return true;
    }

    // Minor offset after K steps; never decreasing in K.
    int64_t G(int64_t K) const
    {
        if (N == 0)
            return 0;
        return int64_t((__int128(2) * DM * K + N) / (__int128(2) * N));
    }
    int64_t Minor() const { return Mn; }
    void Step()
    {
        M += SM;
        if (E < 0) {
            E += Up;
        } else {
            Mn += SN;
            E += Down;
        }
    }
};

template <class TVisit>
void BufPxlLineVisit(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TRect &Box,
                     TVisit &&Visit)
{
    TLineSteps L;
    if (!L.Start(X1, Y1, X2, Y2, Box))
        return;
    for (int64_t K = L.KFirst;; ++K) {
        if (L.XMajor)
            Visit(int32_t(L.M), int32_t(L.Minor()));
        else
            Visit(int32_t(L.Minor()), int32_t(L.M));
        if (K == L.KLast)
            break;
        L.Step();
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
                K.Where.push_back(TBurnKeep::ShortWord(uint64_t(X), uint64_t(Y), Take));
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

// The piece being filled, held in locals while a loop keeps spans: the
// places, items and seen-bits are reached without going through the keep's
// fields, which every item written might alias (so everything here is
// inlined, and the cursor's own address never taken). Commit before anything
// else touches the keep. S is the item size when the caller knows it, 0 for
// the target's.
template <size_t S = 0>
class TKeepCursor {
public:
    static constexpr size_t MaxFast = 64; // items of a span kept without a call

    [[gnu::always_inline]] inline TKeepCursor(TBurnKeep &K, const TBurnTarget &T) : FK(K), FT(T) { Load(); }
    TKeepCursor(const TKeepCursor &) = delete;
    TKeepCursor &operator=(const TKeepCursor &) = delete;

    // Keeps the items X0..X1 (inclusive, inside the line) of row Y that the
    // burn has not overwritten before, and marks them all as seen. A span of
    // fresh items, within two words of seen-bits, away from the last run and
    // with room in the piece is one short word without a call: a line's band
    // keeps a few items a row. Alone: the caller knows that X1 and Y fit a
    // short word, and a run kept right before on row Y is not grown (the
    // span then starts a run of its own, which puts back the same items).
    template <bool Alone = false>
    [[gnu::always_inline]] inline void Span(const uint8_t *Line, int32_t X0, int32_t X1, int32_t Y)
    {
        const uint64_t B = uint64_t(Y) * FWidth + uint64_t(X0);
        const uint64_t N = uint64_t(X1 - X0) + 1;
        const size_t Size = S ? S : FSize, Bytes = size_t(N) * Size;
        if (FRoom > 0 && N <= MaxFast &&
            (Alone || (uint64_t(X1) < TBurnKeep::ShortLimit && uint64_t(Y) < TBurnKeep::ShortLimit &&
                       (FLastY != Y || FLastEndX != X0)))) {
            uint64_t *Word = FSeen + (B >> 6);
            const unsigned Sh = unsigned(B & 63);
            const uint64_t Mask = ~uint64_t(0) >> (64 - N);
            const uint64_t Lo = Mask << Sh;
            // The second word only when the span reaches it: it may lie past the bits.
            const bool Two = Sh + N > 64;
            const uint64_t Hi = Two ? Mask >> (64 - Sh) : 0;
            if (!(Word[0] & Lo) && (!Two || !(Word[1] & Hi))) {
                Word[0] |= Lo;
                if (Two)
                    Word[1] |= Hi;
                *FW++ = TBurnKeep::ShortWord(uint64_t(X0), uint64_t(Y), N);
                CopyBytes(FI, Line + size_t(X0) * Size, Bytes);
                FI += Bytes;
                --FRoom;
                FLastY = Y;
                FLastEndX = X1 + 1;
                return;
            }
        }
        Commit();
        KeepSpanBits(FK, FT, Line, X0, X1, Y);
        Load();
    }

    [[gnu::always_inline]] inline void Commit()
    {
        const size_t Words = size_t(FW - FK.Where.data());
        if (Words != FK.Where.size())
            FK.LastAt = Words - 1;
        FK.Where.SetSize(Words);
        FK.Items.SetSize(size_t(FI - FK.Items.data()));
        FK.LastY = FLastY;
        FK.LastEndX = FLastEndX;
    }

private:
    TBurnKeep &FK;
    const TBurnTarget &FT;
    uint64_t FWidth = uint64_t(FT.Width);
    size_t FSize = size_t(FT.ItemSize);
    uint64_t *FSeen = nullptr;
    uint64_t *FW = nullptr;
    uint8_t *FI = nullptr;
    // Fast spans the piece surely has room for: a word each and a run's
    // items, with a word to spare as the general path wants.
    size_t FRoom = 0;
    int32_t FLastY = -1, FLastEndX = -1;

    [[gnu::always_inline]] inline void Load()
    {
        const size_t Size = S ? S : FSize;
        FSeen = FK.Seen.data();
        FW = FK.Where.data() + FK.Where.size();
        FI = FK.Items.data() + FK.Items.size();
        const size_t Words = FK.Where.capacity() - FK.Where.size();
        FRoom = std::min(Words > 0 ? Words - 1 : 0, (FK.Items.capacity() - FK.Items.size()) / (MaxFast * Size));
        FLastY = FK.LastY;
        FLastEndX = FK.LastEndX;
    }
};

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

// A target's value over spans of items, its 32-byte pattern made once. A
// long span is written 32 bytes at a time, its tail as the last 32 bytes
// (they start on an item's boundary, so the overlap writes the same items);
// a short one as the overlapping moves of CopyBytes, each of which starts
// on an item's boundary of the pattern. The other sizes item by item. S as
// for TKeepCursor.
template <size_t S = 0>
class TItemFill {
public:
    [[gnu::always_inline]] inline explicit TItemFill(const TBurnTarget &T) : FSize(S ? S : size_t(T.ItemSize))
    {
        if (Patterned())
            for (size_t i = 0; i < sizeof(FPattern); i += FSize)
                std::memcpy(FPattern + i, T.Item, FSize);
        else
            std::memcpy(FPattern, T.Item, std::min(FSize, sizeof(FPattern)));
    }

    // Items X0..X1 (inclusive) of Line.
    [[gnu::always_inline]] inline void Fill(uint8_t *Line, int32_t X0, int32_t X1) const
    {
        const size_t Size = S ? S : FSize, N = size_t(X1 - X0) + 1, Bytes = N * Size;
        uint8_t *P = Line + size_t(X0) * Size;
        if (!Patterned()) {
            for (size_t i = 0; i < N; ++i, P += Size)
                std::memcpy(P, FPattern, Size);
            return;
        }
        constexpr size_t Block = sizeof(FPattern);
        if (Bytes <= Block) {
            CopyBytes(P, FPattern, Bytes);
            return;
        }
        uint8_t *const End = P + Bytes;
        for (; End - P >= ptrdiff_t(Block); P += Block)
            std::memcpy(P, FPattern, Block);
        if (P != End)
            std::memcpy(End - Block, FPattern, Block);
    }

    // Item X of Line.
    [[gnu::always_inline]] inline void Put(uint8_t *Line, int32_t X) const
    {
        const size_t Size = S ? S : FSize;
        CopyItem(Line + size_t(X) * Size, FPattern, Size);
    }

private:
    size_t FSize;
    alignas(32) uint8_t FPattern[32]{};

    // The sizes whose items tile 32 bytes.
    static constexpr bool Tiles(size_t Size) { return Size == 1 || Size == 2 || Size == 4 || Size == 8; }
    bool Patterned() const { return S ? Tiles(S) : Tiles(FSize); }
};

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

// The runs of a line's points row by row, in the order of the points: one
// point a row for a line steeper than 45 degrees, a run of neighbours for a
// flatter one.
struct TLineRun {
    int32_t Y, Lo, Hi;
};

template <bool XMajor>
class TLineRowRuns {
public:
    // Whether the run Next gives now is the last.
    bool AtLast() const { return FDone; }

    [[gnu::always_inline]] inline explicit TLineRowRuns(const TLineSteps &L) : FL(L), FK(L.KFirst) {}

    // The next run; false after the last.
    [[gnu::always_inline]] inline bool Next(TLineRun &R)
    {
        if (FDone)
            return false;
        const int32_t Major = int32_t(FL.M), Minor = int32_t(FL.Minor());
        R = XMajor ? TLineRun{Minor, Major, Major} : TLineRun{Major, Minor, Minor};
        for (;;) {
            if (FK == FL.KLast) {
                FDone = true;
                return true;
            }
            const int64_t Row = FL.Mn;
            FL.Step();
            ++FK;
            if (!XMajor || FL.Mn != Row)
                return true;
            R.Lo = std::min(R.Lo, int32_t(FL.M));
            R.Hi = std::max(R.Hi, int32_t(FL.M));
        }
    }

private:
    TLineSteps FL; // a copy: its steps stay in registers
    int64_t FK;
    bool FDone = false;
};

// The white band of a line, burnt into a keep: the 3 x 3 blocks of its
// points cover one run of each row, so each row is burnt once from end to
// end, taken from the runs of the row and its two neighbours as the line's
// points are stepped. With Core the line itself is burnt in its own value
// over the band's row right after it: the band's rows are each other's, so
// the pixels end as when the whole band is burnt first.
template <size_t S, bool XMajor>
void HaloBand(TBurnKeep &K, const TBurnTarget &T, const TBurnTarget *Core, TLineSteps &L, uint8_t *Base,
              ptrdiff_t Stride, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    TKeepCursor<S> Keep(K, T);
    const TItemFill<S> Band(T), CoreFill(Core ? *Core : T);
    const int32_t W = T.Width, H = T.Height;
    const auto Burn = [&](int32_t Row, int32_t Lo, int32_t Hi, const TLineRun *Line) __attribute__((always_inline)) {
        if (uint32_t(Row) >= uint32_t(H))
            return;
        uint8_t *P = Base + ptrdiff_t(Row) * Stride;
        const int32_t From = std::max(Lo - 1, 0), To = std::min(Hi + 1, W - 1);
        if (From > To)
            return;
        Keep.Span(P, From, To, Row);
        Band.Fill(P, From, To);
        if (Core && Line) {
            const int32_t CFrom = std::max(Line->Lo, 0), CTo = std::min(Line->Hi, W - 1);
            if (CFrom <= CTo)
                CoreFill.Fill(P, CFrom, CTo);
        }
    };
    // A steep line meets a new cache line in every row, of the pixels and of
    // the seen-bits alike: those of the rows ahead are fetched while this
    // one is burnt, where the line crosses them. Inlined first: a function
    // that only fetches counts as one without effects, and its calls are
    // dropped.
    constexpr int32_t Ahead = 32;
    const uint64_t *Seen = K.Seen.data();
    const size_t Size = S ? S : size_t(T.ItemSize);
    // x where the line crosses the rows, in 1/65536 of a pixel.
    const double Slope = Y2 != Y1 ? double(int64_t(X2) - X1) / double(int64_t(Y2) - Y1) : 0;
    const int64_t Step = int64_t(std::clamp(Slope, -double(INT32_MAX), double(INT32_MAX)) * 65536);
    const auto Fetch = [&](int64_t Row, int64_t X) __attribute__((always_inline)) {
        if (uint64_t(Row) >= uint64_t(H))
            return;
        const size_t At = size_t(std::clamp<int64_t>(X >> 16, 0, W - 1));
        __builtin_prefetch(Base + ptrdiff_t(Row) * Stride + At * Size, 1);
        __builtin_prefetch(Seen + ((uint64_t(Row) * uint64_t(W) + At) >> 6), 1);
    };

    TLineRowRuns<XMajor> Runs(L);
    TLineRun Prev{}, Cur{}, Next{};
    Runs.Next(Cur);
    bool HasNext = Runs.Next(Next);
    const int32_t Dir = HasNext ? Next.Y - Cur.Y : 1;
    int64_t FetchX = int64_t(std::clamp(X1 + (double(Cur.Y) - Y1) * Slope, -1e15, 1e15) * 65536);
    int64_t FetchRow = Cur.Y;
    const int64_t FetchStep = Dir * Step;
    for (int32_t i = 0; i < Ahead; ++i, FetchRow += Dir, FetchX += FetchStep)
        Fetch(FetchRow, FetchX);
    // The rows between a line's first and last: inside the array (its points
    // lie at most one pixel outside, and these are not the end ones), and
    // each on a row of its own.
    const bool Short = uint64_t(W) <= TBurnKeep::ShortLimit && uint64_t(H) <= TBurnKeep::ShortLimit;

    Burn(Cur.Y - Dir, Cur.Lo, Cur.Hi, nullptr);
    for (bool HasPrev = false;;) {
        if (Short && HasPrev && HasNext) {
            while (!Runs.AtLast()) {
                Fetch(FetchRow, FetchX);
                FetchRow += Dir;
                FetchX += FetchStep;
                uint8_t *P = Base + ptrdiff_t(Cur.Y) * Stride;
                // The runs of neighbouring rows touch: the three make one.
                const int32_t From = std::max(std::min(Prev.Lo, Next.Lo) - 1, 0);
                const int32_t To = std::min(std::max(Prev.Hi, Next.Hi) + 1, W - 1);
                Keep.template Span<true>(P, From, To, Cur.Y);
                Band.Fill(P, From, To);
                if (!Core)
                    ;
                else if (!XMajor) {
                    if (uint32_t(Cur.Lo) < uint32_t(W))
                        CoreFill.Put(P, Cur.Lo);
                } else {
                    const int32_t CFrom = std::max(Cur.Lo, 0), CTo = std::min(Cur.Hi, W - 1);
                    if (CFrom <= CTo)
                        CoreFill.Fill(P, CFrom, CTo);
                }
                Prev = Cur;
                Cur = Next;
                Runs.Next(Next);
            }
        }
        Fetch(FetchRow, FetchX);
        FetchRow += Dir;
        FetchX += FetchStep;
        int32_t Lo = Cur.Lo, Hi = Cur.Hi;
        if (HasPrev) {
            Lo = std::min(Lo, Prev.Lo);
            Hi = std::max(Hi, Prev.Hi);
        }
        if (HasNext) {
            Lo = std::min(Lo, Next.Lo);
            Hi = std::max(Hi, Next.Hi);
        }
        Burn(Cur.Y, Lo, Hi, &Cur);
        if (!HasNext)
            break;
        Prev = Cur;
        Cur = Next;
        HasPrev = true;
        HasNext = Runs.Next(Next);
    }
    Burn(Cur.Y + Dir, Cur.Lo, Cur.Hi, nullptr);
    Keep.Commit();
}

template <size_t S>
void HaloRowsOf(TBurnKeep &K, const TBurnTarget &T, const TBurnTarget *Core, int32_t X1, int32_t Y1, int32_t X2,
                int32_t Y2, const TRect &Box)
{
    TLineSteps L;
    uint8_t *Base = nullptr;
    ptrdiff_t Stride = 0;
    if (!L.Start(X1, Y1, X2, Y2, Box) || !T.Rows(Base, Stride))
        return;
    if (L.XMajor)
        HaloBand<S, true>(K, T, Core, L, Base, Stride, X1, Y1, X2, Y2);
    else
        HaloBand<S, false>(K, T, Core, L, Base, Stride, X1, Y1, X2, Y2);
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

namespace {
// S as for TKeepCursor.
template <size_t S>
void RestoreRuns(const TBurnTarget &T, uint8_t *Base, ptrdiff_t Stride, const TBurnKeep::TWhere &Where,
                 const TBurnKeep::TItems &Items)
{
    const size_t Size = S ? S : size_t(T.ItemSize);
    const uint64_t W = uint64_t(T.Width), H = uint64_t(T.Height);
    const uint64_t *At = Where.data(), *const End = At + Where.size();
    const uint8_t *From = Items.data();
    size_t Left = Items.size();
    // Runs of steep lines lie a row apart: the place of the run some words
    // ahead is fetched while this one is written. It is read as a short
    // word; a wrong guess fetches a line for nothing.
    constexpr ptrdiff_t Ahead = 32;
    while (At != End) {
        if (End - At > Ahead) {
            const uint64_t A = At[Ahead];
            const uint64_t X = A & (TBurnKeep::ShortLimit - 1), Y = (A >> 24) & (TBurnKeep::ShortLimit - 1);
            if (X < W && Y < H)
                __builtin_prefetch(Base + ptrdiff_t(Y) * Stride + X * Size, 1);
        }
        uint64_t X, Y, N;
        if (!BufPxlKeptRun(At, End, X, Y, N) || N > Left / Size)
            return;
        if (X < W && Y < H)
            CopyBytes(Base + ptrdiff_t(Y) * Stride + X * Size, From, size_t(std::min(N, W - X)) * Size);
        From += size_t(N) * Size;
        Left -= size_t(N) * Size;
    }
}
} // namespace

void BufPxlRestoreSaved(int32_t H, const TBurnKeep::TWhere &Where, const TBurnKeep::TItems &Items)
{
    TBurnTarget T;
    uint8_t *Base = nullptr;
    ptrdiff_t Stride = 0;
    if (!T.Open(H) || !T.Rows(Base, Stride))
        return;
    switch (T.ItemSize) {
    case 1: RestoreRuns<1>(T, Base, Stride, Where, Items); return;
    case 2: RestoreRuns<2>(T, Base, Stride, Where, Items); return;
    case 4: RestoreRuns<4>(T, Base, Stride, Where, Items); return;
    case 8: RestoreRuns<8>(T, Base, Stride, Where, Items); return;
    default: RestoreRuns<0>(T, Base, Stride, Where, Items); return;
    }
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
            TKeepCursor<> Keep(*Bp.Keep, T);
            for (int32_t X = XS; X < XE;) {
                X = NextOpaque(L, X, XE);
                if (X >= XE)
                    break;
                int32_t E = X + 1;
                while (E < XE && qAlpha(L[E]) >= 128)
                    ++E;
                Keep.Span(Line, Left + X, Left + E - 1, int32_t(AY));
                for (uint8_t *P = Line + (size_t(Left) + size_t(X)) * Size; X < E; ++X, P += Size) {
                    SetColour(L[X]);
                    CopyItem(P, T.Item, Size);
                }
            }
            Keep.Commit();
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
