#include "core/Array_L.h"

#include "core/Convert_L.h"
#include "core/Memory_L.h"
#include "core/Type_H.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <exception>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// One converting loop, picked once per run; reads and writes go through
// memcpy because array items carry no alignment.
using TRunProc = void (*)(uint8_t *Dst, const uint8_t *Src, size_t Count);

struct TRunPick {
    TRunProc Proc = nullptr;
    size_t DstSize = 0;
    size_t SrcSize = 0;
    // The same conversion with non-temporal stores of its own, where there is one.
    TRunProc StreamProc = nullptr;
};

template <class D, class S, class F>
[[gnu::always_inline]] inline void ConvertItems(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const F Cnv{};
    for (size_t I = 0; I < Count; ++I) {
        S V;
        std::memcpy(&V, Src + I * sizeof(S), sizeof(S));
        const D R = static_cast<D>(Cnv(V));
        std::memcpy(Dst + I * sizeof(D), &R, sizeof(D));
    }
}

template <class D, class S, class F> void ConvertLoop(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    ConvertItems<D, S, F>(Dst, Src, Count);
}

template <class D> struct CastTo;

#if defined(__x86_64__)
// The plain casts vectorise: built for AVX2 too, taken where the processor has it.
template <class D, class S, class F>
__attribute__((target("avx2"))) void ConvertLoopAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    ConvertItems<D, S, F>(Dst, Src, Count);
}
#endif

template <class D, class S, class F> TRunPick Loop()
{
#if defined(__x86_64__)
    if constexpr (std::is_same_v<F, CastTo<D>>)
        if (ArrWideVectors())
            return TRunPick{&ConvertLoopAVX2<D, S, F>, sizeof(D), sizeof(S)};
#endif
    return TRunPick{&ConvertLoop<D, S, F>, sizeof(D), sizeof(S)};
}

// Bit copies, zero and sign extensions and the exact integer-to-float cells
// are all plain C++ conversions (modular for narrowing integers).
template <class D>
struct CastTo {
    template <class S>
    D operator()(S V) const
    {
        return static_cast<D>(V);
    }
};

// A saturating conversion applied to the source value as a double.
template <auto Sat>
struct SatVia {
    template <class S>
    auto operator()(S V) const
    {
        return Sat(static_cast<double>(V));
    }
};

// A saturating (or plain) conversion of the grey value of a colour.
template <auto Sat>
struct GreyVia {
    auto operator()(const TRGB24 &C) const { return Sat(CnvRGB24ToGrey(C)); }
    auto operator()(const TRGB48 &C) const { return Sat(CnvRGB48ToGrey(C)); }
    auto operator()(const TRGBF32 &C) const { return Sat(CnvRGBF32ToGrey(C)); }
};

template <auto Fn>
struct Apply {
    template <class S>
    auto operator()(const S &V) const
    {
        return Fn(V);
    }
};

inline double GreyAsDouble(double V) { return V; }
inline float GreyAsSingle(double V) { return static_cast<float>(V); }

// Byte grey of RGB24 items in whole-number arithmetic. The double formula is
// (30 R + 59 G + 11 B) / 100 up to its rounding, which can only matter where
// that sum is a whole multiple of 100: there the double result may fall just
// below the whole number and truncate one lower. Those items take the double
// formula itself; all others are the integer quotient. For sums up to 25500,
// (Sum * 5243) >> 19 is exactly Sum / 100.
inline uint8_t GreyRGB24ToByteOne(const uint8_t *S)
{
    return CnvDoubleToByte(CnvGrey(S[2], S[1], S[0])); // items hold blue, green, red
}

void GreyRGB24ToByteLoop(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        Dst[I] = GreyRGB24ToByteOne(Src + 3 * I);
}

#if defined(__x86_64__)
// Grey sums of the 4 items at Lo and the 4 at Hi, as 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i GreyRGB24Sums(const uint8_t *Lo, const uint8_t *Hi)
{
    const __m256i Spread = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, //
                                            0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m256i Weights = _mm256_set1_epi32(11 | 59 << 8 | 30 << 16);
    const __m256i V = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Lo))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(Hi)), 1);
    return _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(V, Spread), Weights), _mm256_set1_epi16(1));
}

// 16 items a step: each 128-bit half takes 4 items into 32-bit lanes (blue,
// green, red, 0), one multiply-add pair gives their sums. A step reads 4
// bytes past its 48, so it runs while 18 items remain.
__attribute__((target("avx2"))) void GreyRGB24ToByteAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const __m256i Div = _mm256_set1_epi16(5243), Hundred = _mm256_set1_epi16(100);
    size_t I = 0;
    for (; I + 18 <= Count; I += 16) {
        const uint8_t *S = Src + 3 * I;
        // The hardware's own prefetching falls behind on this stride; a
        // prefetch past the end of the source is harmless.
        _mm_prefetch(reinterpret_cast<const char *>(S) + 4096, _MM_HINT_T0);
        // Halves: items 0-3 and 8-11, then 4-7 and 12-15, so that packing
        // leaves items 0-7 in the low half and 8-15 in the high half.
        const __m256i Sum = _mm256_packus_epi32(GreyRGB24Sums(S, S + 24), GreyRGB24Sums(S + 12, S + 36));
        const __m256i Q = _mm256_srli_epi16(_mm256_mulhi_epu16(Sum, Div), 3);
        const __m256i Bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(Q, Q), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(Dst + I), _mm256_castsi256_si128(Bytes));
        uint32_t Whole = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Sum, _mm256_mullo_epi16(Q, Hundred))));
        while (Whole) {
            const unsigned Item = unsigned(__builtin_ctz(Whole)) / 2;
            Dst[I + Item] = GreyRGB24ToByteOne(S + 3 * Item);
            Whole &= ~(3u << (2 * Item));
        }
    }
    GreyRGB24ToByteLoop(Dst + I, Src + 3 * I, Count - I);
}
#endif

// RGB24 from Word or Byte: the value, clamped to 255, in every channel.
template <class S> void GreyToRGB24Loop(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    for (size_t I = 0; I < Count; ++I) {
        S V;
        std::memcpy(&V, Src + I * sizeof(S), sizeof(S));
        const uint8_t C = V > 255 ? 255 : uint8_t(V);
        Dst[3 * I] = Dst[3 * I + 1] = Dst[3 * I + 2] = C;
    }
}

#if defined(__x86_64__)
// 16 Words a step, clamped and packed to bytes, each byte spread to three.
__attribute__((target("avx2"))) void WordToRGB24AVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const __m128i Max = _mm_set1_epi16(255);
    const __m128i Spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i Spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i Spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    size_t I = 0;
    for (; I + 16 <= Count; I += 16) {
        const auto *S = reinterpret_cast<const __m128i *>(Src + 2 * I);
        const __m128i Lo = _mm_min_epu16(_mm_loadu_si128(S), Max);
        const __m128i Hi = _mm_min_epu16(_mm_loadu_si128(S + 1), Max);
        const __m128i B = _mm_packus_epi16(Lo, Hi);
        auto *D = reinterpret_cast<__m128i *>(Dst + 3 * I);
        _mm_storeu_si128(D, _mm_shuffle_epi8(B, Spread0));
        _mm_storeu_si128(D + 1, _mm_shuffle_epi8(B, Spread1));
        _mm_storeu_si128(D + 2, _mm_shuffle_epi8(B, Spread2));
    }
    GreyToRGB24Loop<uint16_t>(Dst + 3 * I, Src + 2 * I, Count - I);
}
#endif

#if defined(__x86_64__)
// Byte from Double, 8 items a step: clamped to 0..255 and truncated, as the
// saturating cast gives them; a step holding a NaN leaves the rest to the item
// loop, which raises at it after the items before.
void DoubleToByteSSE2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const __m128d Zero = _mm_setzero_pd(), Top = _mm_set1_pd(255.0);
    const auto Clamped = [&](const uint8_t *P) {
        const __m128d V = _mm_loadu_pd(reinterpret_cast<const double *>(P));
        return std::pair{_mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(V, Zero), Top)), _mm_cmpunord_pd(V, V)};
    };
    size_t I = 0;
    for (; I + 8 <= Count; I += 8) {
        const uint8_t *S = Src + 8 * I;
        const auto [A, NA] = Clamped(S);
        const auto [B, NB] = Clamped(S + 16);
        const auto [C, NC] = Clamped(S + 32);
        const auto [D, ND] = Clamped(S + 48);
        if (_mm_movemask_pd(_mm_or_pd(_mm_or_pd(NA, NB), _mm_or_pd(NC, ND))))
            break;
        const __m128i Lo = _mm_unpacklo_epi64(A, B), Hi = _mm_unpacklo_epi64(C, D);
        const __m128i Bytes = _mm_packus_epi16(_mm_packs_epi32(Lo, Hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i *>(Dst + I), Bytes);
    }
    ConvertLoop<uint8_t, double, SatVia<&CnvDoubleToByte>>(Dst + I, Src + 8 * I, Count - I);
}
#endif

#if defined(__x86_64__)
// Double from Word, 16 items a step: the compiler's own vectorisation of the
// cast is a third slower. Streamed, only whole 64-byte lines of Dst are
// stored past the caches, the items before and after them ordinarily.
// The low four Words of W as Doubles at D.
template <bool Stream> __attribute__((target("avx2"))) inline void StoreWordsAsDoubles(double *D, __m128i W)
{
    const __m256d V = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(W));
    if constexpr (Stream)
        _mm256_stream_pd(D, V);
    else
        _mm256_storeu_pd(D, V);
}

template <bool Stream>
__attribute__((target("avx2"))) void WordToDoubleAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    size_t I = 0, End = Count;
    if constexpr (Stream) {
        // A line written partly by ordinary stores and partly streamed is read
        // in and flushed again: at both ends of every run, that made runs of
        // 8192 items an eighth slower than one long run.
        while (I < 8 && I < Count && reinterpret_cast<uintptr_t>(Dst + 8 * I) % 64 != 0)
            ++I;
        if (reinterpret_cast<uintptr_t>(Dst + 8 * I) % 64 != 0)
            I = End = 0;
        else
            End = I + (Count - I) / 8 * 8;
    }
    ConvertItems<double, uint16_t, CastTo<double>>(Dst, Src, I);
    for (; I + 16 <= End; I += 16) {
        _mm_prefetch(reinterpret_cast<const char *>(Src + 2 * I) + 2048, _MM_HINT_T0);
        const __m256i W = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(Src + 2 * I));
        const __m128i A = _mm256_castsi256_si128(W), B = _mm256_extracti128_si256(W, 1);
        auto *D = reinterpret_cast<double *>(Dst + 8 * I);
        StoreWordsAsDoubles<Stream>(D, A);
        StoreWordsAsDoubles<Stream>(D + 4, _mm_srli_si128(A, 8));
        StoreWordsAsDoubles<Stream>(D + 8, B);
        StoreWordsAsDoubles<Stream>(D + 12, _mm_srli_si128(B, 8));
    }
    if (I + 8 <= End) {
        const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Src + 2 * I));
        auto *D = reinterpret_cast<double *>(Dst + 8 * I);
        StoreWordsAsDoubles<Stream>(D, A);
        StoreWordsAsDoubles<Stream>(D + 4, _mm_srli_si128(A, 8));
        I += 8;
    }
    ConvertItems<double, uint16_t, CastTo<double>>(Dst + 8 * I, Src + 2 * I, Count - I);
}

__attribute__((target("avx2"))) inline __m128i ClampedDoubles(__m256d V)
{
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_set1_pd(255.0), _mm256_max_pd(_mm256_setzero_pd(), V)));
}

// The steps of 16 Doubles of a run, Put converting and storing one; the
// index of the first item left to the caller's item loop.
template <class Put> __attribute__((target("avx2"))) size_t DoubleStepsAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    size_t I = 0;
    for (; I + 16 <= Count; I += 16) {
        const auto *S = reinterpret_cast<const double *>(Src + 8 * I);
        if (!Put::Step(Dst + sizeof(typename Put::Item) * I, _mm256_loadu_pd(S), _mm256_loadu_pd(S + 4),
                       _mm256_loadu_pd(S + 8), _mm256_loadu_pd(S + 12)))
            break;
    }
    return I;
}

// Byte from Double, as DoubleToByteSSE2 does it.
struct TByteStep {
    using Item = uint8_t;
    __attribute__((target("avx2"))) static bool Step(uint8_t *To, __m256d A, __m256d B, __m256d C, __m256d D)
    {
        const __m128i IA = ClampedDoubles(A), IB = ClampedDoubles(B), IC = ClampedDoubles(C), ID = ClampedDoubles(D);
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_or_si128(IA, IB), _mm_or_si128(IC, ID)))))
            return false;
        const __m128i Lo = _mm_packs_epi32(IA, IB), Hi = _mm_packs_epi32(IC, ID);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(To), _mm_packus_epi16(Lo, Hi));
        return true;
    }
};

__attribute__((target("avx2"))) void DoubleToByteAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const size_t I = DoubleStepsAVX2<TByteStep>(Dst, Src, Count);
    DoubleToByteSSE2(Dst + I, Src + 8 * I, Count - I);
}

// Word and SmallInt from Double: clamped to the type's range, then rounded
// halves to even as the item cast does (the limits are whole, so clamping
// first gives the same item); a step holding a NaN is left to the item loop,
// which raises at it after the items before.
template <class D> struct TShortStep {
    using Item = D;
    __attribute__((target("avx2"))) static __m128i Whole(__m256d V)
    {
        constexpr bool Signed = std::is_signed_v<D>;
        const __m256d Lo = _mm256_set1_pd(Signed ? -32768.0 : 0.0), Hi = _mm256_set1_pd(Signed ? 32767.0 : 65535.0);
        return _mm256_cvtpd_epi32(
            _mm256_round_pd(_mm256_min_pd(Hi, _mm256_max_pd(Lo, V)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    }
    __attribute__((target("avx2"))) static __m128i Pack(__m128i A, __m128i B)
    {
        if constexpr (std::is_signed_v<D>)
            return _mm_packs_epi32(A, B);
        else
            return _mm_packus_epi32(A, B);
    }
    __attribute__((target("avx2"))) static bool Step(uint8_t *To, __m256d A, __m256d B, __m256d C, __m256d E)
    {
        const __m256d NaN = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(A, A, _CMP_UNORD_Q), _mm256_cmp_pd(B, B, _CMP_UNORD_Q)),
                                         _mm256_or_pd(_mm256_cmp_pd(C, C, _CMP_UNORD_Q), _mm256_cmp_pd(E, E, _CMP_UNORD_Q)));
        if (_mm256_movemask_pd(NaN))
            return false;
        auto *Out = reinterpret_cast<__m128i *>(To);
        _mm_storeu_si128(Out, Pack(Whole(A), Whole(B)));
        _mm_storeu_si128(Out + 1, Pack(Whole(C), Whole(E)));
        return true;
    }
};

template <class D, auto Sat>
__attribute__((target("avx2"))) void DoubleToShortAVX2(uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    const size_t I = DoubleStepsAVX2<TShortStep<D>>(Dst, Src, Count);
    ConvertLoop<D, double, SatVia<Sat>>(Dst + sizeof(D) * I, Src + 8 * I, Count - I);
}
#endif

// The row of Words or SmallInts from Doubles.
template <class D, auto Sat> TRunProc DoubleToShortKernel()
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return &DoubleToShortAVX2<D, Sat>;
#endif
    return &ConvertLoop<D, double, SatVia<Sat>>;
}

TRunProc DoubleToByteKernel()
{
#if defined(__x86_64__)
    return ArrWideVectors() ? &DoubleToByteAVX2 : &DoubleToByteSSE2;
#else
    return &ConvertLoop<uint8_t, double, SatVia<&CnvDoubleToByte>>;
#endif
}

TRunProc WordToRGB24Kernel()
{
#if defined(__x86_64__)
    return ArrWideVectors() ? &WordToRGB24AVX2 : &GreyToRGB24Loop<uint16_t>;
#else
    return &GreyToRGB24Loop<uint16_t>;
#endif
}

TRunProc GreyRGB24ToByteKernel()
{
#if defined(__x86_64__)
    return ArrWideVectors() ? &GreyRGB24ToByteAVX2 : &GreyRGB24ToByteLoop;
#else
    return &GreyRGB24ToByteLoop;
#endif
}

// Rows for the integer destinations: integer sources keep their bits (or are
// extended), float sources and greys go through the row's saturating cast.
template <class D, auto Sat>
TRunPick PickIntegerRow(int32_t SrcType)
{
    switch (SrcType) {
    case itByte: return Loop<D, uint8_t, CastTo<D>>();
    case itWord:
        // Byte from Word saturates; the other narrowing integers keep the low bits.
        if constexpr (std::is_same_v<D, uint8_t>)
            return Loop<D, uint16_t, SatVia<Sat>>();
        else
            return Loop<D, uint16_t, CastTo<D>>();
    case itInt16: return Loop<D, int16_t, CastTo<D>>();
    case itWord32: return Loop<D, uint32_t, CastTo<D>>();
    case itInt32: return Loop<D, int32_t, CastTo<D>>();
    case itFloat32: return Loop<D, float, SatVia<Sat>>();
    case itFloat64:
    case itFloat80:
        if constexpr (std::is_same_v<D, uint8_t>)
            return TRunPick{DoubleToByteKernel(), 1, 8};
        if constexpr (std::is_same_v<D, uint16_t> || std::is_same_v<D, int16_t>)
            return TRunPick{DoubleToShortKernel<D, Sat>(), sizeof(D), 8};
        return Loop<D, double, SatVia<Sat>>();
    case itRGB24:
        if constexpr (std::is_same_v<D, uint8_t>)
            return TRunPick{GreyRGB24ToByteKernel(), 1, 3};
        else
            return Loop<D, TRGB24, GreyVia<Sat>>();
    case itRGB48: return Loop<D, TRGB48, GreyVia<Sat>>();
    case itRGBF32: return Loop<D, TRGBF32, GreyVia<Sat>>();
    default: return {};
    }
}

// Rows for the float destinations: integers convert exactly, Single widens.
// Only Single from Double/Extended and Double from Extended saturate.
TRunPick PickFloatRow(int32_t DstType, int32_t SrcType)
{
    const bool ToSingle = DstType == itFloat32;
    switch (SrcType) {
    case itByte:
        return ToSingle ? Loop<float, uint8_t, CastTo<float>>() : Loop<double, uint8_t, CastTo<double>>();
    case itWord:
#if defined(__x86_64__)
        if (!ToSingle && ArrWideVectors())
            return TRunPick{&WordToDoubleAVX2<false>, 8, 2, &WordToDoubleAVX2<true>};
#endif
        return ToSingle ? Loop<float, uint16_t, CastTo<float>>() : Loop<double, uint16_t, CastTo<double>>();
    case itInt16:
        return ToSingle ? Loop<float, int16_t, CastTo<float>>() : Loop<double, int16_t, CastTo<double>>();
    case itWord32:
        return ToSingle ? Loop<float, uint32_t, CastTo<float>>() : Loop<double, uint32_t, CastTo<double>>();
    case itInt32:
        return ToSingle ? Loop<float, int32_t, CastTo<float>>() : Loop<double, int32_t, CastTo<double>>();
    case itFloat32: return Loop<double, float, CastTo<double>>(); // Single to Single is a same-type run
    case itFloat64:
        if (ToSingle)
            return Loop<float, double, SatVia<&CnvSatSingle>>();
        return Loop<double, double, CastTo<double>>(); // Extended from Double: copied
    case itFloat80:
        if (ToSingle)
            return Loop<float, double, SatVia<&CnvSatSingle>>();
        return Loop<double, double, SatVia<&CnvSatDouble>>();
    case itRGB24:
        return ToSingle ? Loop<float, TRGB24, GreyVia<&GreyAsSingle>>()
                        : Loop<double, TRGB24, GreyVia<&GreyAsDouble>>();
    case itRGB48:
        return ToSingle ? Loop<float, TRGB48, GreyVia<&GreyAsSingle>>()
                        : Loop<double, TRGB48, GreyVia<&GreyAsDouble>>();
    case itRGBF32:
        return ToSingle ? Loop<float, TRGBF32, GreyVia<&GreyAsSingle>>()
                        : Loop<double, TRGBF32, GreyVia<&GreyAsDouble>>();
    default: return {};
    }
}

// Colour destinations take colour sources, and RGB24 Byte and Word greys.
TRunPick PickColourRow(int32_t DstType, int32_t SrcType)
{
    switch (DstType) {
    case itRGB24:
        if (SrcType == itWord)
            return TRunPick{WordToRGB24Kernel(), 3, 2};
        if (SrcType == itByte)
            return TRunPick{&GreyToRGB24Loop<uint8_t>, 3, 1};
        if (SrcType == itRGB48)
            return Loop<TRGB24, TRGB48, Apply<&CnvRGB48ToRGB24>>();
        if (SrcType == itRGBF32)
            return Loop<TRGB24, TRGBF32, Apply<&CnvRGBF32ToRGB24>>();
        return {};
    case itRGB48:
        if (SrcType == itRGB24)
            return Loop<TRGB48, TRGB24, Apply<&CnvRGB24ToRGB48>>();
        if (SrcType == itRGBF32)
            return Loop<TRGB48, TRGBF32, Apply<&CnvRGBF32ToRGB48>>();
        return {};
    case itRGBF32:
        if (SrcType == itRGB24)
            return Loop<TRGBF32, TRGB24, Apply<&CnvRGB24ToRGBF32>>();
        if (SrcType == itRGB48)
            return Loop<TRGBF32, TRGB48, Apply<&CnvRGB48ToRGBF32>>();
        return {};
    default: return {};
    }
}

TRunPick PickRun(int32_t DstType, int32_t SrcType)
{
    switch (DstType) {
    case itByte: return PickIntegerRow<uint8_t, &CnvDoubleToByte>(SrcType);
    case itWord: return PickIntegerRow<uint16_t, &CnvDoubleToWord>(SrcType);
    case itInt16: return PickIntegerRow<int16_t, &CnvDoubleToSmallInt>(SrcType);
    case itWord32: return PickIntegerRow<uint32_t, &CnvDoubleToCardinal>(SrcType);
    case itInt32: return PickIntegerRow<int32_t, &CnvDoubleToInt>(SrcType);
    case itFloat32:
    case itFloat64:
    case itFloat80: return PickFloatRow(DstType, SrcType);
    case itRGB24:
    case itRGB48:
    case itRGBF32: return PickColourRow(DstType, SrcType);
    default: return {};
    }
}

// Offset and length in bytes of a run, and whether it stays inside the
// address space from Base on; computed in 64 bits so nothing wraps.
bool RunSpan(const void *Base, uint32_t Index, uint32_t Count, uint64_t ItemSize, size_t &Offset)
{
    size_t Len = 0;
    if (__builtin_mul_overflow(uint64_t(Index), ItemSize, &Offset) ||
        __builtin_mul_overflow(uint64_t(Count), ItemSize, &Len))
        return false;
    const uintptr_t Room = UINTPTR_MAX - reinterpret_cast<uintptr_t>(Base);
    return Offset <= Room && Len <= Room - Offset;
}

#if defined(__x86_64__)
// A destination this large is not read back from the caches: its bytes go
// past them, which saves reading each destination line before it is written.
// Small staged pieces keep the loads and the streaming stores interleaved
// (16 KiB pieces were a third slower than 1 KiB ones).
constexpr size_t kStreamBytes = size_t(16) << 20;
constexpr size_t kStagedBytes = 1024;

// Whether the run at Dst of Bytes, with the runs this thread wrote just
// before it and that it continues, make up a destination of kStreamBytes or
// more: a caller filling a large block line by line writes past the caches
// too, while one that reuses a line buffer never does.
bool LongSequence(const uint8_t *Dst, uint64_t Bytes)
{
    thread_local const uint8_t *End = nullptr;
    thread_local uint64_t Length = 0;
    Length = Dst == End ? Length + Bytes : Bytes;
    End = Dst + Bytes;
    return Length >= kStreamBytes;
}

// Sources whose items convert without raising: a run of them never stops
// part-way, so staging cannot leave a different partial output.
bool StreamableSource(int32_t SrcType)
{
    switch (SrcType) {
    case itByte:
    case itWord:
    case itInt16:
    case itWord32:
    case itInt32:
    case itRGB24:
    case itRGB48: return true;
    default: return false;
    }
}

// The run converted piece by piece into a buffer in the first-level cache,
// each piece then stored with non-temporal stores. Only whole 64-byte lines
// of Dst are streamed (see WordToDoubleAVX2); the items before the first and
// after the last are converted in place. False (nothing done) when no item
// starts on a line.
bool StreamRun(const TRunPick &Pick, uint8_t *Dst, const uint8_t *Src, size_t Count)
{
    size_t Head = 0;
    while (Head < 64 && (reinterpret_cast<uintptr_t>(Dst) + Head * Pick.DstSize) % 64 != 0)
        ++Head;
    if (Head == 64 || Head >= Count)
        return false;
    if (Pick.StreamProc) {
        // Stored straight from the registers: a fifth faster than staged.
        Pick.StreamProc(Dst, Src, Count);
        _mm_sfence();
        return true;
    }
    // A whole number of lines in every piece but the last.
    const size_t PieceItems = kStagedBytes / Pick.DstSize / 64 * 64;
    if (PieceItems == 0)
        return false;
    if (Head > 0)
        Pick.Proc(Dst, Src, Head);
    alignas(64) uint8_t Staged[kStagedBytes];
    for (size_t I = Head; I < Count; I += PieceItems) {
        const size_t N = std::min(PieceItems, Count - I);
        Pick.Proc(Staged, Src + I * Pick.SrcSize, N);
        uint8_t *D = Dst + I * Pick.DstSize;
        const size_t Bytes = N * Pick.DstSize, Whole = Bytes / 64 * 64;
        for (size_t B = 0; B < Whole; B += 16)
            _mm_stream_si128(reinterpret_cast<__m128i *>(D + B),
                             _mm_load_si128(reinterpret_cast<const __m128i *>(Staged + B)));
        std::memcpy(D + Whole, Staged + Whole, Bytes - Whole);
    }
    _mm_sfence();
    return true;
}
#endif

} // namespace

bool ArrConvertRun(void *Dst, uint32_t DstIndex, int32_t DstType, const void *Src, uint32_t SrcIndex,
                   int32_t SrcType, uint32_t Count)
{
    if (!Dst || !Src || Count == 0)
        return false;
    try {
        auto *D = static_cast<uint8_t *>(Dst);
        const auto *S = static_cast<const uint8_t *>(Src);
        size_t DstOff = 0, SrcOff = 0;
        if (DstType == SrcType) {
            // A size-0 type has no bytes to copy: refuse rather than guess a length.
            const int64_t Size = TypeGetSize(DstType);
            if (Size <= 0 || !RunSpan(Dst, DstIndex, Count, uint64_t(Size), DstOff) ||
                !RunSpan(Src, SrcIndex, Count, uint64_t(Size), SrcOff))
                return false;
            // Callers copy runs within one array; MemCopy allows the overlap.
            return MemCopy(D + DstOff, S + SrcOff, uint64_t(Count) * uint64_t(Size));
        }
        const TRunPick Pick = PickRun(DstType, SrcType);
        if (!Pick.Proc || !RunSpan(Dst, DstIndex, Count, Pick.DstSize, DstOff) ||
            !RunSpan(Src, SrcIndex, Count, Pick.SrcSize, SrcOff))
            return false;
#if defined(__x86_64__)
        // Narrowing runs write too little for the staging to pay.
        if (Pick.DstSize >= Pick.SrcSize && StreamableSource(SrcType) &&
            LongSequence(D + DstOff, uint64_t(Count) * Pick.DstSize) && StreamRun(Pick, D + DstOff, S + SrcOff, Count))
            return true;
#endif
        Pick.Proc(D + DstOff, S + SrcOff, Count);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

namespace {
std::atomic<bool> g_WideAllowed{true};
} // namespace

bool ArrAllowWideVectors(bool Allowed) { return g_WideAllowed.exchange(Allowed); }

bool ArrWideVectors()
{
#if defined(__x86_64__)
    static const bool Has = __builtin_cpu_supports("avx2");
    return Has && g_WideAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}
