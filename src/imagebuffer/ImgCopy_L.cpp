#include "imagebuffer/ImgCopy_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/Extension_L.h"
#include "core/ItemTraits_L.h"
#include "core/Number_L.h"
#include "imagebuffer/ArrPixel_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The item types the converters take.
using TMonoPixels = TItemSet<itByte, itWord, itFloat32, itFloat64>;
using TPixels = TItemJoin<TMonoPixels, TItemsColour>;

template <class T> constexpr bool IntColour = ItemIsColour<T> && std::is_integral_v<TItemChan<T>>;

bool IsMonoType(int32_t T) { return ItemInSet<TMonoPixels>(T); }
bool IsPixelType(int32_t T) { return ItemInSet<TPixels>(T); }

// Every pixel change: statistics and histogram are stale; they are measured
// again at once when Recompute is set; the windows hear of the change.
void PixelsChanged(PImgBuffer Buff, int32_t Index, bool Recompute)
{
    ImgSetStatDefined(Buff, Index, false);
    ImgSetHistDefined(Buff, Index, false);
    if (Recompute)
        ImgUpdateStat(Buff, Index);
    ImgPostDataChanged(Buff, Index, 0);
}

// ---------------------------------------------------------------------------
// The writer's rules, one store per item type.

uint16_t TruncWord(double V)
{
    if (V < 0.0)
        return 0;
    if (V > 65535.0)
        return 65535;
    if (std::isnan(V))
        CnvRaiseInvalidOp();
    return uint16_t(V);
}

template <class D>
struct TStore;

template <>
struct TStore<uint8_t> {
    static uint8_t Grey(double V) { return CnvDoubleToByte(V); }
};
template <>
struct TStore<uint16_t> {
    static uint16_t Grey(double V) { return TruncWord(V); }
};
template <>
struct TStore<float> {
    static float Grey(double V) { return CnvSatSingle(V); }
};
template <>
struct TStore<double> {
    static double Grey(double V) { return V; }
};
template <>
struct TStore<TRGB24> {
    static constexpr double Max = 255.0;
    static TRGB24 Grey(double V)
    {
        const uint8_t X = CnvDoubleToByte(V);
        return TRGB24{X, X, X};
    }
};
template <>
struct TStore<TRGB48> {
    static constexpr double Max = 65535.0;
    static TRGB48 Grey(double V)
    {
        const uint16_t X = TruncWord(V);
        return TRGB48{X, X, X};
    }
};
template <>
struct TStore<TRGBF32> {
    static TRGBF32 Grey(double V) { return CnvGreyToRGBF32(V); }
};

// A colour value into item D: its grey value into a monochrome item; into
// RGB24 or RGB48 black for any negative channel, white for any channel above
// the maximum, else each channel truncated.
template <class D>
D StoreColour(const TRGBF32 &C)
{
    if constexpr (std::is_same_v<D, TRGBF32>) {
        return C;
    } else if constexpr (IntColour<D>) {
        using Ch = TItemChan<D>;
        constexpr float Max = float(TStore<D>::Max);
        if (C.r < 0 || C.g < 0 || C.b < 0)
            return D{0, 0, 0};
        if (C.r > Max || C.g > Max || C.b > Max)
            return D{Ch(Max), Ch(Max), Ch(Max)};
        if (std::isnan(C.r) || std::isnan(C.g) || std::isnan(C.b))
            CnvRaiseInvalidOp();
        return D{Ch(C.b), Ch(C.g), Ch(C.r)};
    } else {
        return TStore<D>::Grey(CnvRGBF32ToGrey(C));
    }
}

template <class T>
TRGBF32 AsRGBF32(const T &C)
{
    return TRGBF32{float(C.b), float(C.g), float(C.r)};
}

// Fn(source line, destination line) for every line of the first plane.
template <class S, class D, class Fn>
void ForLines(int32_t Src, int32_t Dst, int32_t H, Fn &&F)
{
    for (int32_t y = 0; y < H; ++y) {
        const auto *PS = static_cast<const S *>(ArrGetLine(Src, y));
        auto *PD = static_cast<D *>(ArrGetLine(Dst, y));
        if (!PS || !PD)
            throw EPictoraError(ArrErrNotOpenedRW);
        F(PS, PD);
    }
}

// ---------------------------------------------------------------------------
// Words to bytes four lanes at a time. A table of every word's result is
// exact by construction; the lanes compute f = v * a + b in singles instead,
// so they run only with an (a, b) whose result equals the table's for every
// one of the 65536 words, which FindWordAffine checks before any pixel is
// touched. Without SSE2, or without such a pair, the table does the work.

// How a lane's f becomes a byte: Clamp saturates to 0..255 (a grey item);
// Classify gives -1 below 0 and 256 above 255, which the colour pixel rules
// need to see (the table's encoding in ColourConvert).
enum class TWordMode { Clamp, Classify };

template <TWordMode Mode>
int32_t WordLaneResult(uint16_t V, float A, float B)
{
    const float F = float(V) * A + B;
    if constexpr (Mode == TWordMode::Clamp)
        return F < 0.0f ? 0 : F > 255.0f ? 255 : int32_t(F);
    else
        return F < 0.0f ? -1 : F > 255.0f ? 256 : int32_t(F);
}

// An (a, b) near the pair given whose lanes agree with Table for every word.
template <TWordMode Mode, class T>
bool FindWordAffine(const std::vector<T> &Table, double Scale, double Offset, float &A, float &B)
{
#if defined(__SSE2__)
    if (Table.size() != 65536 || !std::isfinite(Scale) || !std::isfinite(Offset) ||
        std::fabs(Scale) > 1e6 || std::fabs(Offset) > 1e9)
        return false;
    const float A0 = float(Scale), B0 = float(Offset);
    const float As[] = {A0, std::nextafter(A0, 1e30f), std::nextafter(A0, -1e30f)};
    const float Bs[] = {B0, std::nextafter(B0, 1e30f), std::nextafter(B0, -1e30f)};
    for (const float Ac : As)
        for (const float Bc : Bs) {
            bool Same = true;
            for (uint32_t v = 0; v < 65536 && Same; ++v)
                Same = WordLaneResult<Mode>(uint16_t(v), Ac, Bc) == int32_t(Table[v]);
            if (Same) {
                A = Ac;
                B = Bc;
                return true;
            }
        }
#else
    (void)Table, (void)Scale, (void)Offset, (void)A, (void)B;
#endif
    return false;
}

#if defined(__SSE2__)
// Eight words into eight lanes of f, as two halves.
inline void WordsToSingles(__m128i Words, __m128 A, __m128 B, __m128 &Lo, __m128 &Hi)
{
    const __m128i Z = _mm_setzero_si128();
    Lo = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(Words, Z)), A), B);
    Hi = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(Words, Z)), A), B);
}

// Eight truncated lanes, each 0..255, packed into eight 16-bit lanes.
inline __m128i SinglesToShorts(__m128 Lo, __m128 Hi)
{
    return _mm_packs_epi32(_mm_cvttps_epi32(Lo), _mm_cvttps_epi32(Hi));
}
#endif

// Grey words to bytes, clamped. Returns how many were done (a multiple of
// 16); the caller does the rest.
int32_t WordsToBytesClamp(const uint16_t *Src, uint8_t *Dst, int32_t N, float Af, float Bf)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128 A = _mm_set1_ps(Af), B = _mm_set1_ps(Bf);
    const __m128 Top = _mm_set1_ps(255.0f);
    for (; x + 16 <= N; x += 16) {
        __m128 F0, F1, F2, F3;
        WordsToSingles(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Src + x)), A, B, F0, F1);
        WordsToSingles(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Src + x + 8)), A, B, F2, F3);
        // Below 0 a lane truncates to 0 or less, which the unsigned pack
        // turns into 0; only the top needs a bound before truncating.
        const auto Clamp = [&](__m128 F) { return _mm_min_ps(F, Top); };
        const __m128i S0 = SinglesToShorts(Clamp(F0), Clamp(F1));
        const __m128i S1 = SinglesToShorts(Clamp(F2), Clamp(F3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(Dst + x), _mm_packus_epi16(S0, S1));
    }
#else
    (void)Src, (void)Dst, (void)N, (void)Af, (void)Bf;
#endif
    return x;
}

#if defined(__x86_64__)
// Rgb48ToRgb24InRange sixteen pixels at a time, with the same single
// arithmetic per channel: the eight-pixel steps spent their time in
// instructions, not in memory.
__attribute__((target("avx2"))) int32_t Rgb48ToRgb24InRangeAVX2(const TRGB48 *Src, TRGB24 *Dst, int32_t x, int32_t N,
                                                                 float Af, float Bf)
{
    const __m256 A = _mm256_set1_ps(Af), B = _mm256_set1_ps(Bf);
    const __m256 Zero = _mm256_setzero_ps(), Top = _mm256_set1_ps(255.0f);
    // Packing works within 128-bit halves: this puts the 4-byte groups back
    // in channel order.
    const __m256i Order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (; x + 16 <= N; x += 16) {
        const auto *PS = reinterpret_cast<const __m128i *>(Src + x);
        __m256 F[6];
        for (int i = 0; i < 6; ++i)
            F[i] = _mm256_add_ps(
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(PS + i))), A), B);
        __m256 Lo = F[0], Hi = F[0];
        for (int i = 1; i < 6; ++i) {
            Lo = _mm256_min_ps(Lo, F[i]);
            Hi = _mm256_max_ps(Hi, F[i]);
        }
        if (_mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(Lo, Zero, _CMP_LT_OQ), _mm256_cmp_ps(Hi, Top, _CMP_GT_OQ))))
            break;
        const __m256i S0 = _mm256_packs_epi32(_mm256_cvttps_epi32(F[0]), _mm256_cvttps_epi32(F[1]));
        const __m256i S1 = _mm256_packs_epi32(_mm256_cvttps_epi32(F[2]), _mm256_cvttps_epi32(F[3]));
        const __m256i S2 = _mm256_packs_epi32(_mm256_cvttps_epi32(F[4]), _mm256_cvttps_epi32(F[5]));
        const __m256i Bytes01 = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(S0, S1), Order);
        const __m256i Bytes2 = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(S2, S2), Order);
        auto *PD = reinterpret_cast<uint8_t *>(Dst + x);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(PD), Bytes01);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(PD + 32), _mm256_castsi256_si128(Bytes2));
    }
    return x;
}
#endif

// RGB48 pixels to RGB24 from pixel x on, eight pixels (24 channels) at a
// time while every channel of the eight lies in 0..255. Returns the first
// pixel not done: the start of eight that did not fit, or of the last few.
int32_t Rgb48ToRgb24InRange(const TRGB48 *Src, TRGB24 *Dst, int32_t x, int32_t N, float Af, float Bf)
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        x = Rgb48ToRgb24InRangeAVX2(Src, Dst, x, N, Af, Bf);
#endif
#if defined(__SSE2__)
    const __m128 A = _mm_set1_ps(Af), B = _mm_set1_ps(Bf);
    const __m128 Zero = _mm_setzero_ps(), Top = _mm_set1_ps(255.0f);
    for (; x + 8 <= N; x += 8) {
        const auto *PS = reinterpret_cast<const __m128i *>(Src + x);
        __m128 F[6];
        WordsToSingles(_mm_loadu_si128(PS), A, B, F[0], F[1]);
        WordsToSingles(_mm_loadu_si128(PS + 1), A, B, F[2], F[3]);
        WordsToSingles(_mm_loadu_si128(PS + 2), A, B, F[4], F[5]);
        __m128 Lo = F[0], Hi = F[0];
        for (int i = 1; i < 6; ++i) {
            Lo = _mm_min_ps(Lo, F[i]);
            Hi = _mm_max_ps(Hi, F[i]);
        }
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(Lo, Zero), _mm_cmpgt_ps(Hi, Top))) != 0)
            break;
        const __m128i S0 = SinglesToShorts(F[0], F[1]);
        const __m128i S1 = SinglesToShorts(F[2], F[3]);
        const __m128i S2 = SinglesToShorts(F[4], F[5]);
        auto *PD = reinterpret_cast<uint8_t *>(Dst + x);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(PD), _mm_packus_epi16(S0, S1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(PD + 16), _mm_packus_epi16(S2, S2));
    }
#else
    (void)Src, (void)Dst, (void)N, (void)Af, (void)Bf;
#endif
    return x;
}

// ---------------------------------------------------------------------------
// Monochrome kernels. A value v maps to (v - Lo) / Div, or to (v - Lo) * Mul
// when Div is 0; Zero maps every pixel to 0.

struct TGreyMap {
    double Lo = 0;
    double Div = 0;
    double Mul = 1;
    bool Zero = false;
    double operator()(double V) const { return Zero ? 0.0 : Div != 0 ? (V - Lo) / Div : (V - Lo) * Mul; }
};

template <class S, class D>
void MonoConvert(int32_t Src, int32_t Dst, int32_t W, int32_t H, const TGreyMap &Map)
{
    if constexpr (std::is_integral_v<S>) {
        // Every possible value once, then one lookup per pixel.
        std::vector<D> Lut(size_t(1) << (8 * sizeof(S)));
        for (size_t v = 0; v < Lut.size(); ++v)
            Lut[v] = TStore<D>::Grey(Map(double(v)));
        const D *L = Lut.data();
        float A = 0, B = 0;
        bool Lanes = false;
        if constexpr (std::is_same_v<S, uint16_t> && std::is_same_v<D, uint8_t>) {
            const double Mul = Map.Zero ? 0.0 : Map.Div != 0 ? 1.0 / Map.Div : Map.Mul;
            Lanes = FindWordAffine<TWordMode::Clamp>(Lut, Mul, Map.Zero ? 0.0 : -Map.Lo * Mul, A, B);
        }
        ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
            int32_t x = 0;
            if constexpr (std::is_same_v<S, uint16_t> && std::is_same_v<D, uint8_t>)
                if (Lanes)
                    x = WordsToBytesClamp(PS, PD, W, A, B);
            for (; x < W; ++x)
                PD[x] = L[PS[x]];
        });
    } else {
        const double Lo = Map.Zero ? 0.0 : Map.Lo;
        const double Mul = Map.Zero ? 0.0 : Map.Div != 0 ? 1.0 / Map.Div : Map.Mul;
        ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
            if (Map.Zero) {
                std::fill(PD, PD + W, TStore<D>::Grey(0.0));
                return;
            }
            for (int32_t x = 0; x < W; ++x)
                PD[x] = TStore<D>::Grey((double(PS[x]) - Lo) * Mul);
        });
    }
}

// ---------------------------------------------------------------------------
// Colour kernels. Each channel v maps to (v - A) * B as a single.

template <class S, class D>
void ColourConvert(int32_t Src, int32_t Dst, int32_t W, int32_t H, double A, double B)
{
    if constexpr (IntColour<S> && IntColour<D>) {
        // One lookup per channel: the table holds the truncated channel, or
        // -1 for a negative one and Max + 1 for one above the maximum, so that
        // the pixel rules stay per pixel.
        using Ch = TItemChan<D>;
        constexpr int32_t Max = int32_t(TStore<D>::Max);
        std::vector<int32_t> Lut(size_t(1) << (8 * sizeof(S{}.r)));
        for (size_t v = 0; v < Lut.size(); ++v) {
            const float F = float((double(v) - A) * B);
            Lut[v] = F < 0 ? -1 : F > float(Max) ? Max + 1 : int32_t(F);
        }
        const int32_t *L = Lut.data();
        float Af = 0, Bf = 0;
        bool Lanes = false;
        if constexpr (std::is_same_v<S, TRGB48> && std::is_same_v<D, TRGB24>)
            Lanes = FindWordAffine<TWordMode::Classify>(Lut, B, -A * B, Af, Bf);
        ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
            int32_t x = 0;
            while (x < W) {
                // The lanes stop at eight pixels that need the pixel rules,
                // which the table then applies.
                int32_t End = W;
                if constexpr (std::is_same_v<S, TRGB48> && std::is_same_v<D, TRGB24>)
                    if (Lanes) {
                        x = Rgb48ToRgb24InRange(PS, PD, x, W, Af, Bf);
                        End = std::min(x + 8, W);
                    }
                for (; x < End; ++x) {
                    const int32_t R = L[PS[x].r], G = L[PS[x].g], Bl = L[PS[x].b];
                    if ((R | G | Bl) < 0)
                        PD[x] = D{0, 0, 0};
                    else if (R > Max || G > Max || Bl > Max)
                        PD[x] = D{Ch(Max), Ch(Max), Ch(Max)};
                    else
                        PD[x] = D{Ch(Bl), Ch(G), Ch(R)};
                }
            }
        });
    } else {
        ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
            for (int32_t x = 0; x < W; ++x) {
                const TRGBF32 C{float((double(PS[x].b) - A) * B), float((double(PS[x].g) - A) * B),
                                float((double(PS[x].r) - A) * B)};
                PD[x] = StoreColour<D>(C);
            }
        });
    }
}

// Values unchanged, channel by channel (RGB24 to RGB48, any colour to RGBF32).
template <class S, class D>
void ColourPlain(int32_t Src, int32_t Dst, int32_t W, int32_t H)
{
    ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
        for (int32_t x = 0; x < W; ++x)
            PD[x] = StoreColour<D>(AsRGBF32(PS[x]));
    });
}

// The grey value, rounded to a single, into the grey item type.
template <class S, class D>
void GreyConvert(int32_t Src, int32_t Dst, int32_t W, int32_t H)
{
    ForLines<S, D>(Src, Dst, H, [&](const S *PS, D *PD) {
        for (int32_t x = 0; x < W; ++x) {
            const float G = float(CnvGrey(PS[x].r, PS[x].g, PS[x].b));
            PD[x] = TStore<D>::Grey(G);
        }
    });
}

// ---------------------------------------------------------------------------

// Dst (not Src) takes W x H x 1 of Type.
bool ShapeTarget(int32_t Dst, int32_t W, int32_t H, int32_t Type)
{
    int32_t X = 0, Y = 0, Z = 0;
    if (!ArrGetDims(Dst, X, Y, Z))
        return false;
    if (X == W && Y == H && Z == 1 && ArrGetItemType(Dst) == Type)
        return true;
    return ArrReshape(Dst, W, H, 1, Type);
}

// What both converters ask of a source.
bool SourceUsable(PImgBuffer Buff, int32_t Index, int32_t Dst, int32_t &W, int32_t &H)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    const tImg &S = ImgSlot(Buff, Index);
    if (!ArrIsValid(S.hImgZ) || !ArrIsValid(Dst) || Dst == S.hImgZ || ArrIsEmpty(S.hImgZ))
        return false;
    if (S.DataHdrImg.NumBits <= 0 || !ArrGetSize(S.hImgZ, W, H))
        return false;
    return W > 0 && H > 0;
}

// Runs Work inside the sessions; a refused session or a value the writer
// refuses (a NaN into an integer item) ends it with false.
template <class Fn>
bool RunConversion(int32_t Src, int32_t Dst, Fn &&Work)
{
    try {
        TArrSessions Sessions;
        if (!Sessions.Open({Src}, Dst))
            return false;
        Work();
        Sessions.Close();
        return true;
    } catch (const EInvalidOp &) {
        return false;
    }
}

// The first referenced image of the clipboard's image reference, when it
// names a live buffer and images inside it.
bool ClipboardReference(const QMimeData *Mime, PImgBuffer &RefBuff, int32_t &RefIndex)
{
    const QString Format = QString::fromLatin1(ImgClipboardFormat);
    if (!Mime || !Mime->hasFormat(Format))
        return false;
    const QByteArray Data = Mime->data(Format);
    QString Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Data.constData()),
                                      Data.size() / 2);
    const qsizetype End = Text.indexOf(QChar(0));
    if (End >= 0)
        Text.truncate(End);
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    if (!ImgRefParse(Text, RefBuff, Count, Indexes) || !RefBuff || Indexes.isEmpty())
        return false;
    RefIndex = Indexes.first();
    return ImgIndexValid(RefBuff, RefIndex);
}

} // namespace

// ---------------------------------------------------------------------------
// Copying

bool ImgSetItemType(PImgBuffer Buff, int32_t Index, int32_t ItemType)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    return ArrReshape(ImgSlot(Buff, Index).hImgZ, 0, 0, 0, ItemType);
}

bool ImgCopyArrays(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex, int32_t SrcIndex)
{
    if (!ImgIndexValid(DestBuff, DestIndex) || !ImgIndexValid(SrcBuff, SrcIndex))
        return false;
    const tImg &S = ImgSlot(SrcBuff, SrcIndex);
    const tImg &D = ImgSlot(DestBuff, DestIndex);
    const bool Pixels = ArrAssign(D.hImgZ, S.hImgZ);
    if (ArrIsValid(S.hImgX) && ArrIsValid(D.hImgX))
        ArrAssign(D.hImgX, S.hImgX);
    return Pixels;
}

bool ImgCopyFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex, int32_t SrcIndex)
{
    if (!ImgIndexValid(DestBuff, DestIndex) || !ImgIndexValid(SrcBuff, SrcIndex))
        return false;
    if (ImgIsLocked(DestBuff, DestIndex)) {
        MsgError({LngTranslate(QStringLiteral("<$Locked image can not be modified.$>"))});
        return false;
    }
    tImg &D = ImgSlot(DestBuff, DestIndex);
    const tImg &S = ImgSlot(SrcBuff, SrcIndex);
    if (D.hImgZ == S.hImgZ || !ArrIsValid(D.hImgZ) || !ArrIsValid(S.hImgZ))
        return false;

    // The part under the source's active Rectangle tool, its corners in
    // either order and cut to the source.
    int32_t CurType = -1, RectCount = 0;
    ImgToolGetCurrType(SrcBuff, SrcIndex, CurType);
    const bool RectSource = CurType == ttRectangle &&
                            ImgToolCount(SrcBuff, SrcIndex, ttRectangle, -1, RectCount) &&
                            RectCount > 0;
    tCopyParams Params;
    bool CopyRect = false;
    if (RectSource) {
        int32_t Tool = -1;
        TPoint P1, P2;
        if (ImgToolGetActiveRect(SrcBuff, SrcIndex, Tool, P1, P2)) {
            int32_t W = 0, H = 0;
            ImgGetSize(SrcBuff, SrcIndex, W, H);
            TRect R{std::max(std::min(P1.X, P2.X), 0), std::max(std::min(P1.Y, P2.Y), 0),
                    std::min(std::max(P1.X, P2.X), W - 1), std::min(std::max(P1.Y, P2.Y), H - 1)};
            if (R.Left > R.Right || R.Top > R.Bottom)
                return false;
            Params.IsCopyRect = -1;
            Params.CopyRect = R;
            CopyRect = true;
        }
    }

    const int32_t SrcType = ArrGetItemType(S.hImgZ);
    if (ArrGetItemType(D.hImgZ) != SrcType && !ImgSetItemType(DestBuff, DestIndex, SrcType))
        return false;
    if (CopyRect) {
        const TRect &R = Params.CopyRect;
        const int32_t W = R.Right - R.Left + 1, H = R.Bottom - R.Top + 1;
        if (!ImgSetSize(DestBuff, DestIndex, W, H, -1))
            return false;
        ArrCopyRect(D.hImgZ, S.hImgZ, 0, 0, R.Left, R.Top, W, H);
        ImgToolsKeepInside(DestBuff, DestIndex, true, true, false);
    } else {
        int32_t W = 0, H = 0;
        ImgGetSize(SrcBuff, SrcIndex, W, H);
        if (!ImgSetSize(DestBuff, DestIndex, W, H, -1) ||
            !ImgCopyArrays(DestBuff, SrcBuff, DestIndex, SrcIndex))
            return false;
    }

    if (!D.DataHdrImg.Extension && S.DataHdrImg.Extension)
        ExtContainerCreate(D.DataHdrImg.Extension);
    ExtContainerCopy(D.DataHdrImg.Extension, S.DataHdrImg.Extension, Params);

    const int32_t Zoom = D.DataHdrImg.ZoomCoeffImg;
    ImgCopyHeader(DestBuff, DestIndex, SrcBuff, SrcIndex);
    D.DataHdrImg.NumBits = S.DataHdrImg.NumBits;
    D.DataHdrImg.ZoomCoeffImg = Zoom;
    ImgCopyFileHdr(DestBuff, DestIndex, SrcBuff, SrcIndex);
    ImgCopyViewSettings(DestBuff, DestIndex, SrcBuff, SrcIndex);
    ImgCopyName(DestBuff, DestIndex, SrcBuff, SrcIndex);
    // The header came with the source's size.
    ImgUpdateWidth(DestBuff, DestIndex);
    ImgUpdateHeight(DestBuff, DestIndex);

    ImgSetPaletteIndex(DestBuff, DestIndex, S.DataHdrImg.IndexPalette);
    // The source's statistics describe the copy only when all of it came; its
    // histogram never does, as the histogram itself stays behind.
    if (CopyRect)
        ImgSetStatDefined(DestBuff, DestIndex, false);
    ImgSetHistDefined(DestBuff, DestIndex, false);
    ImgUpdateStat(DestBuff, DestIndex);
    ImgPostDataChanged(DestBuff, DestIndex, 0);
    bool Changed = false;
    ImgToolResetOutside(DestBuff, DestIndex, -1, -1, Changed);
    ImgBuffActivate(DestBuff, DestIndex, 0);
    ImgBuffUpdateListBox(DestBuff);
    EvtPostBuf(DestBuff, EvtBufImgResized, DestIndex);
    EvtPostBuf(DestBuff, EvtBufHistRefresh, DestIndex);
    return true;
}

// ---------------------------------------------------------------------------
// Converting

void ImgHistCutBins(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi, double Percent)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const double K = std::nearbyint(double(W) * double(H) * Percent / 100.0);
    const tHistBmpArr &Hist = ImgSlot(Buff, Index).OprHdrImg.HistogWhole;
    const int32_t Last = int32_t(Hist.size()) - 1;
    int32_t LowBin = 0, HighBin = Last;
    double Sum = 0;
    for (int32_t j = 0; j <= Last; ++j) {
        Sum += Hist[size_t(j)];
        if (Sum >= K) {
            LowBin = std::max(j - 1, 0);
            break;
        }
    }
    Sum = 0;
    for (int32_t j = Last; j >= 0; --j) {
        Sum += Hist[size_t(j)];
        if (Sum >= K) {
            HighBin = std::min(j + 1, Last);
            break;
        }
    }
    const double Bin = (Hi - Lo) / 255.0;
    const double NewLo = Lo + Bin * LowBin;
    const double NewHi = Hi - Bin * (255 - HighBin);
    Lo = NewLo;
    Hi = NewHi;
    NumOrderF(Lo, Hi);
}

bool ImgConvertMonoArray(PImgBuffer SrcBuff, int32_t SrcIndex, int32_t Dst, int32_t Type,
                         bool AutoContrast, bool UseDisplayRange)
{
    int32_t W = 0, H = 0;
    if (!IsPixelType(Type) || !SourceUsable(SrcBuff, SrcIndex, Dst, W, H))
        return false;
    const int32_t Src = ImgSlot(SrcBuff, SrcIndex).hImgZ;
    const int32_t SrcType = ArrGetItemType(Src);
    if (!IsMonoType(SrcType))
        return false;
    ImgUpdateStat(SrcBuff, SrcIndex);
    // Local bounds: the source's stored range stays as it is.
    const TDataHdrImg &Hdr = ImgSlot(SrcBuff, SrcIndex).DataHdrImg;
    double Lo = Hdr.MinZ, Hi = Hdr.MaxZ;

    TGreyMap Map;
    if (Type == itFloat32 || Type == itFloat64 || (SrcType == itByte && Type == itWord)) {
        // Unchanged values.
    } else if (Type == itByte) {
        if (UseDisplayRange) {
            ImgGetVisRange(SrcBuff, SrcIndex, Lo, Hi);
        } else if (AutoContrast) {
            // A histogram over exactly these bounds; whoever needs another
            // one builds it again.
            ImgSetHistDefined(SrcBuff, SrcIndex, false);
            ImgBuildHistogram(SrcBuff, SrcIndex, Lo, Hi, 1);
            ImgHistCutBins(SrcBuff, SrcIndex, Lo, Hi, ImgConvertCutPercent);
            ImgSetHistDefined(SrcBuff, SrcIndex, false);
        }
        const double Step = (Hi - Lo) / 256.0;
        Map.Lo = Lo;
        Map.Div = Step;
        Map.Zero = Step == 0;
    } else {
        const double M = ArrTypeHistSize(Type);
        if (Hi > M - 1) {
            const double Top = std::max(std::ldexp(1.0, std::min(Hdr.NumBits, 64)) - 1.0, Hi);
            Map.Mul = Top > M ? M / Top : 1.0;
        }
    }

    if (!ShapeTarget(Dst, W, H, Type))
        return false;
    bool Known = true;
    const bool Done = RunConversion(Src, Dst, [&] {
        Known = ItemDispatch<TMonoPixels>(SrcType, [&](auto S) {
            ItemDispatch<TPixels>(Type, [&](auto D) {
                MonoConvert<typename decltype(S)::type, typename decltype(D)::type>(Src, Dst, W, H, Map);
            });
        });
    });
    return Done && Known;
}

bool ImgConvertColorArray(PImgBuffer SrcBuff, int32_t SrcIndex, int32_t Dst, int32_t Type)
{
    int32_t W = 0, H = 0;
    if (!IsPixelType(Type) || !SourceUsable(SrcBuff, SrcIndex, Dst, W, H))
        return false;
    const int32_t Src = ImgSlot(SrcBuff, SrcIndex).hImgZ;
    const int32_t SrcType = ArrGetItemType(Src);
    if (!ItemTypeIsColour(SrcType))
        return false;
    if (SrcType == Type)
        return ShapeTarget(Dst, W, H, Type) && ArrCopySameCount(Dst, Src);

    const bool Plain = Type == itRGBF32 || (SrcType == itRGB24 && Type == itRGB48);
    double A = 0, B = 1;
    if (!Plain) {
        // The channel extremes from the image's statistics, measured once and
        // kept; the scan when they cannot be had.
        double Lo = 0, Hi = 0;
        ImgUpdateStat(SrcBuff, SrcIndex);
        const TStatPrmImg &St = ImgSlot(SrcBuff, SrcIndex).DataHdrImg.StatPrm;
        if (ImgIsStatDefined(SrcBuff, SrcIndex) && St.ItIsRGB) {
            Lo = std::min({St.R.Min, St.G.Min, St.B.Min});
            Hi = std::max({St.R.Max, St.G.Max, St.B.Max});
        } else {
            ArrRGBMinMax(Src, Lo, Hi, 0, 0, W, H);
        }
        if (std::isnan(Lo) || std::isnan(Hi))
            return false;
        const double M = ArrTypeHistSize(Type);
        double Range = Hi - Lo;
        if (std::fabs(Range) < 1e-8)
            Range = 1;
        // The top of the data maps to the top of the target, not one past it.
        const double Scale = (M - 1) / Range;
        if (Scale < 1) {
            A = Lo;
            B = Scale;
        } else {
            A = Lo < 0 ? Lo : Hi >= M ? Hi - M + 1 : 0;
        }
    }

    if (!ShapeTarget(Dst, W, H, Type))
        return false;
    return RunConversion(Src, Dst, [&] {
        ItemDispatch<TItemsColour>(SrcType, [&](auto S) {
            ItemDispatch<TPixels>(Type, [&](auto D) {
                using TS = typename decltype(S)::type;
                using TD = typename decltype(D)::type;
                if (Plain)
                    ColourPlain<TS, TD>(Src, Dst, W, H);
                else
                    ColourConvert<TS, TD>(Src, Dst, W, H, A, B);
            });
        });
    });
}

namespace {

// Converts image (Buff, Index) into a new array of Type; false when the
// converter could not.
bool ConvertToNew(PImgBuffer Buff, int32_t Index, int32_t Type, bool AutoContrast,
                  bool UseDisplayRange, TArrOwner &Out)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    if (!Out.Create(std::max(W, 1), std::max(H, 1), 1, Type))
        return false;
    const int32_t SrcType = ArrGetItemType(ImgSlot(Buff, Index).hImgZ);
    if (ItemTypeIsColour(SrcType))
        return ImgConvertColorArray(Buff, Index, Out.Handle(), Type);
    return ImgConvertMonoArray(Buff, Index, Out.Handle(), Type, AutoContrast, UseDisplayRange);
}

// The axis arrays follow a pixel array that changed its size.
void FitAxes(const tImg &Img)
{
    int32_t W = 0, H = 0;
    if (!ArrGetSize(Img.hImgZ, W, H))
        return;
    ArrResize(Img.hImgX, W, 1, 1);
    ArrResize(Img.hImgY, H, 1, 1);
}

void SetPixelFormat(tImg &Img, int32_t Type, bool KeepOtherFlags)
{
    const int32_t FormatBits = fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16;
    Img.FileHdrImg.Flags =
        (KeepOtherFlags ? Img.FileHdrImg.Flags & ~FormatBits : 0) | ImgPixelFormatFlag(Type);
}

} // namespace

bool ImgConvertDataType(PImgBuffer Buff, int32_t Index, int32_t Type, bool AutoContrast,
                        bool UseDisplayRange)
{
    if (!ImgIndexValid(Buff, Index) || !IsPixelType(Type))
        return false;
    tImg &Img = ImgSlot(Buff, Index);
    if (ArrGetItemType(Img.hImgZ) == Type)
        return false;
    TArrOwner New;
    if (!ConvertToNew(Buff, Index, Type, AutoContrast, UseDisplayRange, New))
        return false;
    // The image keeps its own array; only its type and contents change.
    if (!ArrReshape(Img.hImgZ, 0, 0, 0, Type) || !ArrCopySameCount(Img.hImgZ, New.Handle()))
        return false;

    SetPixelFormat(Img, Type, true);
    if (Type == itByte || Type == itRGB24)
        Img.DataHdrImg.NumBits = 8;
    Img.DataHdrImg.IndexPalette = ItemTypeIsColour(Type) ? ImgPaletteRGB : 0;
    ImgSetStatDefined(Buff, Index, false);
    ImgSetHistDefined(Buff, Index, false);
    ImgUpdateStat(Buff, Index);
    EvtPostBuf(Buff, EvtBufHistRefresh, Index);
    ImgPostDataChanged(Buff, Index, 0);
    return true;
}

bool ImgCopyConvertFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex,
                        int32_t SrcIndex, int32_t Type, bool AutoContrast)
{
    if (!ImgIndexValid(DestBuff, DestIndex) || !ImgIndexValid(SrcBuff, SrcIndex) || !IsPixelType(Type))
        return false;
    const int32_t SrcType = ArrGetItemType(ImgSlot(SrcBuff, SrcIndex).hImgZ);
    tImg &D = ImgSlot(DestBuff, DestIndex);
    if (IsPixelType(SrcType)) {
        // Converted aside first: the destination may be the source, and a
        // conversion that fails leaves it as it was.
        TArrOwner New;
        if (!ConvertToNew(SrcBuff, SrcIndex, Type, AutoContrast, false, New))
            return false;
        if (!ArrAssign(D.hImgZ, New.Handle()))
            return false;
        FitAxes(D);
    } else if (!ImgCopyArrays(DestBuff, SrcBuff, DestIndex, SrcIndex)) {
        return false;
    }

    // A source of another item type came as it is: the headers say so.
    const int32_t Made = ArrGetItemType(D.hImgZ);
    SetPixelFormat(D, Made, false);
    D.DataHdrImg.NumBits = Made == itByte || Made == itRGB24 ? 8 : ImgSlot(SrcBuff, SrcIndex).DataHdrImg.NumBits;
    D.DataHdrImg.IndexPalette = ItemTypeIsColour(Made) ? ImgPaletteRGB : 0;
    const bool Current = DestBuff == ActImgBuff;
    ImgSetStatDefined(DestBuff, DestIndex, false);
    ImgSetHistDefined(DestBuff, DestIndex, false);
    if (Current) {
        ImgUpdateStat(DestBuff, DestIndex);
        EvtPostBuf(DestBuff, EvtBufHistRefresh, DestIndex);
    }
    ImgPostDataChanged(DestBuff, DestIndex, 0);
    return true;
}

bool ImgColorToGray(PImgBuffer Buff, int32_t Index) { return ImgColorToGrayFrom(Buff, Buff, Index, Index); }

bool ImgColorToGrayFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex,
                        int32_t SrcIndex)
{
    if (!ImgIndexValid(DestBuff, DestIndex) || !ImgIndexValid(SrcBuff, SrcIndex))
        return false;
    const tImg &S = ImgSlot(SrcBuff, SrcIndex);
    const int32_t SrcType = ArrGetItemType(S.hImgZ);
    const int32_t GreyType = SrcType == itRGB24   ? itByte
                             : SrcType == itRGB48 ? itWord
                             : SrcType == itRGBF32 ? itFloat32
                                                   : -1;
    int32_t W = 0, H = 0;
    if (GreyType < 0 || ArrIsEmpty(S.hImgZ) || !ArrGetSize(S.hImgZ, W, H))
        return false;
    TArrOwner New;
    if (!New.Create(W, H, 1, GreyType))
        return false;
    const bool Done = RunConversion(S.hImgZ, New.Handle(), [&] {
        // Into the colour's channel type.
        ItemDispatch<TItemsColour>(SrcType, [&]<class TS>(std::type_identity<TS>) {
            GreyConvert<TS, TItemChan<TS>>(S.hImgZ, New.Handle(), W, H);
        });
    });
    tImg &D = ImgSlot(DestBuff, DestIndex);
    if (!Done || !ArrAssign(D.hImgZ, New.Handle()))
        return false;
    FitAxes(D);
    D.DataHdrImg.IndexPalette = 0;
    D.DataHdrImg.NumBits = ImgSlot(SrcBuff, SrcIndex).DataHdrImg.NumBits;
    SetPixelFormat(D, GreyType, false);
    EvtPostBuf(DestBuff, EvtBufHistRefresh, DestIndex);
    PixelsChanged(DestBuff, DestIndex, true);
    return true;
}

// ---------------------------------------------------------------------------
// Pasting

bool ImgPasteFromClipboard(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    if (ImgIsLocked(Buff, Index)) {
        MsgError({LngTranslate(QStringLiteral("<$Can not resize locked image!$>"))});
        return false;
    }
    const auto Cursor = MouseHourGlass();
    const QClipboard *Clip = QGuiApplication::clipboard();
    const QMimeData *Mime = Clip ? Clip->mimeData() : nullptr;
    if (!Mime)
        return false;

    PImgBuffer RefBuff = nullptr;
    int32_t RefIndex = -1;
    if (ClipboardReference(Mime, RefBuff, RefIndex)) {
        // Announced as a pasted picture is: the windows that show the image
        // (its information among them) take the new one.
        if (!ImgCopyFrom(Buff, RefBuff, Index, RefIndex))
            return false;
        EvtPostBuf(Buff, EvtBufPasted, Index);
        return true;
    }

    if (!Mime->hasImage())
        return false;
    const QImage Picture = qvariant_cast<QImage>(Mime->imageData());
    if (Picture.isNull() || Picture.width() < 1 || Picture.height() < 1)
        return false;
    // Blue, green, red in memory: the layout of an RGB24 item.
    const QImage Bgr = Picture.convertToFormat(QImage::Format_BGR888);
    const int32_t W = Bgr.width(), H = Bgr.height();
    if (!ImgSetSize(Buff, Index, W, H, itRGB24))
        return false;
    tImg &Img = ImgSlot(Buff, Index);
    {
        TArrSession Session(Img.hImgZ, ArrSessionWrite);
        if (!Session.Opened())
            return false;
        for (int32_t y = 0; y < H; ++y) {
            void *Line = ArrGetLine(Img.hImgZ, y);
            if (!Line)
                return false;
            std::memcpy(Line, Bgr.constScanLine(y), size_t(W) * sizeof(TRGB24));
        }
        Session.Close();
    }
    Img.DataHdrImg.NumBits = 8;
    Img.DataHdrImg.IndexPalette = ImgPaletteRGB;
    ImgSetStatDefined(Buff, Index, false);
    ImgSetHistDefined(Buff, Index, false);
    ImgUpdateStat(Buff, Index);
    EvtPostBuf(Buff, EvtBufImgResized, Index);
    ImgPostDataChanged(Buff, Index, 0);
    ImgToolNotifyActiveChanged(Buff, Index, true);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
    EvtPostBuf(Buff, EvtBufHistRefresh, Index);
    EvtPostBuf(Buff, EvtBufPasted, Index);
    return true;
}

// ---------------------------------------------------------------------------
// Drift shift

bool ImgRestoreShiftedEdges(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    tImg &Img = ImgSlot(Buff, Index);
    TDataHdrImg &Hdr = Img.DataHdrImg;
    const int32_t DX = Hdr.nDriftShiftX, DY = Hdr.nDriftShiftY;
    int32_t W = 0, H = 0;
    if ((DX == 0 && DY == 0) || !ArrGetSize(Img.hImgZ, W, H))
        return false;
    const int64_t AX = std::abs(int64_t(DX)), AY = std::abs(int64_t(DY));
    if (int64_t(Hdr.ShiftedColumns.size()) != AX * H || int64_t(Hdr.ShiftedRows.size()) != AY * W)
        return false;
    const TPxlLineCodec *Codec = PxlLineCodec(ArrGetItemType(Img.hImgZ));
    if (!Codec)
        return false;
    {
        TArrSession Session(Img.hImgZ, ArrSessionWrite);
        if (!Session.Opened())
            return false;
        // Edges wider than the image keep only what lies inside it.
        const int64_t FirstRow = DY < 0 ? 0 : int64_t(H) - DY;
        for (int64_t k = 0; k < AY; ++k) {
            const int64_t y = FirstRow + k;
            if (y < 0 || y >= H)
                continue;
            auto *Line = static_cast<uint8_t *>(ArrGetLine(Img.hImgZ, int32_t(y)));
            if (Line)
                Codec->StoreGrey(Hdr.ShiftedRows.data() + k * W, Line, W);
        }
        const int64_t FirstCol = DX < 0 ? 0 : int64_t(W) - DX;
        for (int32_t y = 0; y < H; ++y) {
            auto *Line = static_cast<uint8_t *>(ArrGetLine(Img.hImgZ, y));
            if (!Line)
                continue;
            for (int64_t k = 0; k < AX; ++k) {
                const int64_t x = FirstCol + k;
                if (x >= 0 && x < W)
                    Codec->StoreGrey(Hdr.ShiftedColumns.data() + k * H + y,
                                     Line + x * Codec->ItemSize, 1);
            }
        }
        Session.Close();
    }
    Hdr.nDriftShiftX = 0;
    Hdr.nDriftShiftY = 0;
    PixelsChanged(Buff, Index, true);
    return true;
}

bool ImgUndoDriftShift(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    tImg &Img = ImgSlot(Buff, Index);
    Img.DataHdrImg.bWasShifted = 0;
    const int32_t DX = Img.DataHdrImg.nDriftShiftX, DY = Img.DataHdrImg.nDriftShiftY;
    if (DX == 0 && DY == 0)
        return false;
    if (!ArrShift(Img.hImgZ, Img.hImgZ, -DX, -DY, 0.0))
        return false;
    // Edges that cannot be put back still leave a changed image.
    if (!ImgRestoreShiftedEdges(Buff, Index))
        PixelsChanged(Buff, Index, true);
    return true;
}
