#include "graphs/SpcFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Convert_L.h"
#include "core/Memory_L.h"
#include "core/Type_H.h"
#include "files/Tiff_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int32_t SptPageKindBase[] = {TiffBaseWritten};

// The calibration type a page stores for the buffer's mode.
uint32_t SptClbrType(int32_t hBuff)
{
    switch (SpcDataBuffGetClbrMode(hBuff)) {
    case SDB_CM_NONE: return SpcClbrTypeNone;
    case SDB_CM_MULTI: return SpcClbrTypeMulti;
    default: return SpcClbrTypeShared;
    }
}

// Singles in one tracked block, grown as needed.
class TSptBlock {
public:
    TSptBlock() = default;
    TSptBlock(const TSptBlock &) = delete;
    TSptBlock &operator=(const TSptBlock &) = delete;
    ~TSptBlock() { MemFree(FData); }
    bool Reserve(uint64_t Count)
    {
        if (Count <= FCount)
            return true;
        MemFree(FData);
        FCount = 0;
        if (Count > std::numeric_limits<uint64_t>::max() / 4 || !MemNew(FData, Count * 4))
            return false;
        FCount = Count;
        return true;
    }
    float *At(uint64_t Index) const { return static_cast<float *>(FData) + Index; }

private:
    void *FData = nullptr;
    uint64_t FCount = 0;
};

// Singles staged a piece at a time: small enough that a piece converted is
// still in the cache when it is written, or when it is converted on.
constexpr uint32_t SptStageItems = 65536;

// Doubles to singles as the copy's table narrows them: clamped to +-3.4e38,
// a NaN kept. max and min pass their second operand on when either is a
// NaN, so the vector steps give the loop's bytes.
void SptNarrow(float *Out, const double *In, uint32_t n)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128d Hi = _mm_set1_pd(CnvSingleLimit), Lo = _mm_set1_pd(-CnvSingleLimit);
    for (; i + 4 <= n; i += 4) {
        const __m128d A = _mm_min_pd(Hi, _mm_max_pd(Lo, _mm_loadu_pd(In + i)));
        const __m128d B = _mm_min_pd(Hi, _mm_max_pd(Lo, _mm_loadu_pd(In + i + 2)));
        _mm_storeu_ps(Out + i, _mm_movelh_ps(_mm_cvtpd_ps(A), _mm_cvtpd_ps(B)));
    }
#endif
    for (; i < n; ++i) {
        double X = In[i];
        X = X > CnvSingleLimit ? CnvSingleLimit : X < -CnvSingleLimit ? -CnvSingleLimit : X;
        Out[i] = float(X);
    }
}

// A page's strips written in order. Singles of other types pass through the
// stage; arrays holding singles are written from their own memory.
class TSptStripWriter {
public:
    explicit TSptStripWriter(tTiffFile &Tiff) : FTiff(Tiff) {}
    bool Bytes(const void *P, uint64_t Count) { return Flush() && TiffWriteBuf(FTiff, int64_t(Count), P); }
    bool Flush()
    {
        const uint32_t n = std::exchange(FUsed, 0);
        return n == 0 || TiffWriteBuf(FTiff, int64_t(n) * 4, FStage.At(0));
    }
    // The first n items of an array as singles; an array without data gives zeros.
    bool Singles(int32_t hSrc, int32_t n)
    {
        if (n <= 0)
            return true;
        uint64_t Items = 0;
        if (hSrc < 0 || !ArrGetItemCount(hSrc, Items) || Items < uint64_t(n))
            return hSrc < 0 && Zeros(n);
        TArrSession S(hSrc, ArrSessionRead);
        if (!S.Opened())
            return false;
        const void *P = ArrGetData(hSrc);
        if (!P)
            return Zeros(n);
        const int32_t Type = ArrGetItemType(hSrc);
        if (Items == uint64_t(n) && Type == itFloat32)
            return Bytes(P, uint64_t(n) * 4);
        if (Items == uint64_t(n) && Type == itFloat64)
            return Pieces(n, [P](float *Out, uint32_t At, uint32_t k) {
                SptNarrow(Out, static_cast<const double *>(P) + At, k);
                return true;
            });
        if (Items == uint64_t(n) && ArrRunMatchesCopyVar(itFloat32, Type))
            return Pieces(n, [P, Type](float *Out, uint32_t At, uint32_t k) {
                return ArrConvertRun(Out, 0, itFloat32, P, At, Type, k);
            });
        if (Items == uint64_t(n)) {
            // A type without an exact run: through the copy's conversion table.
            TArrOwner Arr(n, 1, 1, itFloat32);
            if (!ArrCopySameCount(Arr.Handle(), hSrc))
                return false;
            TArrSession T(Arr.Handle(), ArrSessionRead | ArrSessionPointer);
            const void *Q = T.Opened() ? ArrGetData(Arr.Handle()) : nullptr;
            return Q && Bytes(Q, uint64_t(n) * 4);
        }
        // A longer array (a shared X): its first n items, each as a double.
        return Pieces(n, [hSrc](float *Out, uint32_t At, uint32_t k) {
            for (uint32_t i = 0; i < k; ++i) {
                double V = 0;
                if (!ArrGetDouble(hSrc, int32_t(At + i), V))
                    return false;
                Out[i] = float(V);
            }
            return true;
        });
    }

private:
    bool Zeros(int32_t n)
    {
        return Pieces(n, [](float *Out, uint32_t, uint32_t k) {
            std::fill_n(Out, k, 0.0f);
            return true;
        });
    }
    // Fn(Out, At, k) puts singles At..At+k-1 of n into Out.
    template <class TFn> bool Pieces(int32_t n, TFn &&Fn)
    {
        if (!FStage.Reserve(SptStageItems))
            return false;
        for (uint32_t At = 0; At < uint32_t(n);) {
            if (FUsed == SptStageItems && !Flush())
                return false;
            const uint32_t k = std::min(uint32_t(n) - At, SptStageItems - FUsed);
            if (!Fn(FStage.At(FUsed), At, k))
                return false;
            FUsed += k;
            At += k;
        }
        return true;
    }

    tTiffFile &FTiff;
    TSptBlock FStage;
    uint32_t FUsed = 0;
};

// Singles into the first items of an array, converted to its type in one run.
bool SptPutSingles(int32_t hDst, const float *Values, int32_t n)
{
    if (hDst < 0 || n <= 0)
        return true;
    uint64_t Items = 0;
    if (!ArrGetItemCount(hDst, Items))
        return false;
    const uint32_t m = uint32_t(std::min<uint64_t>(Items, uint64_t(n)));
    if (m == 0)
        return true;
    const int32_t Type = ArrGetItemType(hDst);
    if (ArrRunMatchesCopyVar(Type, itFloat32)) {
        TArrSession S(hDst, ArrSessionRead | ArrSessionWrite);
        void *P = S.Opened() ? ArrGetData(hDst) : nullptr;
        return P && ArrConvertRun(P, 0, Type, Values, 0, itFloat32, m);
    }
    // A type without an exact run: through the copy's conversion table.
    TArrOwner Tmp(int32_t(m), 1, 1, itFloat32);
    {
        TArrSession S(Tmp.Handle(), ArrSessionWrite | ArrSessionPointer);
        void *P = S.Opened() ? ArrGetData(Tmp.Handle()) : nullptr;
        if (!P)
            return false;
        std::memcpy(P, Values, size_t(m) * 4);
    }
    if (uint64_t(m) == Items)
        return ArrCopySameCount(hDst, Tmp.Handle());
    TArrSessions Ses;
    return Ses.Open({Tmp.Handle()}, hDst) && ArrCopyItems(hDst, 0, Tmp.Handle(), 0, int32_t(m));
}

// A page's value strips taken in order, each once: from the file (read
// straight into arrays of singles, through the stage into others), or from
// the whole rest of the page read at once.
class TSptStripReader {
public:
    explicit TSptStripReader(tTiffFile &Tiff) : FTiff(Tiff) {}
    // From here on the singles come from memory.
    bool ReadWhole(uint64_t Count)
    {
        if (FWhole)
            return true;
        FWhole = FBlock.Reserve(Count) && TiffReadBuf(FTiff, int64_t(Count) * 4, FBlock.At(0));
        FAt = 0;
        FEnd = FWhole ? Count : 0;
        return FWhole;
    }
    // The next n singles in one piece, valid until the next take.
    const float *Take(uint32_t n)
    {
        if (FWhole) {
            if (FEnd - FAt < n)
                return nullptr;
            FAt += n;
            return FBlock.At(FAt - n);
        }
        return FBlock.Reserve(std::max(n, SptStageItems)) && TiffReadBuf(FTiff, int64_t(n) * 4, FBlock.At(0))
                   ? FBlock.At(0)
                   : nullptr;
    }
    // The next n singles into the first items of an array (those past its
    // end are skipped).
    bool Put(int32_t hDst, int32_t n)
    {
        if (n <= 0)
            return true;
        uint64_t Items = 0;
        if (hDst >= 0 && !ArrGetItemCount(hDst, Items))
            return false;
        const uint32_t m = hDst < 0 ? 0 : uint32_t(std::min<uint64_t>(Items, uint64_t(n)));
        if (m == 0)
            return Skip(uint32_t(n));
        const int32_t Type = ArrGetItemType(hDst);
        if (!ArrRunMatchesCopyVar(Type, itFloat32)) {
            const float *V = Take(uint32_t(n));
            return V && SptPutSingles(hDst, V, n);
        }
        TArrSession S(hDst, ArrSessionRead | ArrSessionWrite);
        void *P = S.Opened() ? ArrGetData(hDst) : nullptr;
        if (!P)
            return false;
        if (!FWhole && Type == itFloat32) {
            if (!TiffReadBuf(FTiff, int64_t(m) * 4, P))
                return false;
        } else {
            for (uint32_t At = 0; At < m;) {
                const uint32_t k = FWhole ? m : std::min(m - At, SptStageItems);
                const float *V = Take(k);
                if (!V || !ArrConvertRun(P, At, Type, V, 0, itFloat32, k))
                    return false;
                At += k;
            }
        }
        return Skip(uint32_t(n) - m);
    }

private:
    bool Skip(uint32_t n)
    {
        if (n == 0)
            return true;
        if (FWhole)
            return Take(n) != nullptr;
        const int64_t At = TiffGetPos(FTiff);
        return At >= 0 && At + int64_t(n) * 4 <= FTiff.SourceSize && TiffSeek(FTiff, At + int64_t(n) * 4);
    }

    tTiffFile &FTiff;
    TSptBlock FBlock;
    bool FWhole = false;
    uint64_t FAt = 0, FEnd = 0;
};

// The non-empty markers of a spectrum as stored records.
bool SptGatherMarkers(int32_t hBuff, int32_t Pkg, int32_t Spc, QByteArray &Out, uint32_t &Count)
{
    Count = 0;
    const int32_t h = SpcDataBuffGetArr(hBuff, Pkg, Spc, SDB_KIND_MRK);
    // Opening markers never opened would only make a block of zeros to scan.
    if (h < 0 || !SpcDataBuffMarkersOpened(hBuff, Pkg, Spc))
        return true;
    TArrSession S(h, ArrSessionRead);
    if (!S.Opened())
        return false;
    // Read in place: most points carry no marker.
    const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
    const int32_t n = P ? ArrGetWidth(h) : 0;
    for (int32_t j = 0; j < n; ++j) {
        const uint8_t *At = P + size_t(j) * SpcMarkerItemSize;
        uint32_t Flag = 0;
        std::memcpy(&Flag, At, 4);
        if (Flag == 0)
            continue;
        const TSpcMarkerItem Item = SpcMarkerItemFromBytes(At);
        QByteArray Rec;
        TByteWriter W(Rec);
        W.WriteI32(j);
        W.WriteU32(Item.dwMrkFlag);
        const QByteArray Text = Item.stInscription.left(SpcMarkerTextMax);
        W.WriteBytes(Text);
        W.WriteZeros(SpcFileMarkerSize - 8 - Text.size());
        Out += Rec;
        ++Count;
    }
    return true;
}

bool SptWritePkg(tTiffFile &Tiff, int32_t hBuff, int32_t Pkg, std::span<const int32_t> Spectra)
{
    const int32_t N = int32_t(Spectra.size());
    for (const int32_t s : Spectra)
        if (!SpcDataBuffIsValidSpc(hBuff, Pkg, s))
            return false;
    if (!TiffAddPage(Tiff))
        return false;
    const int32_t Std[] = {TiffTagStripByteCounts, TiffTagStripOffsets};
    for (const int32_t T : Std)
        if (!TiffAddTag(Tiff, T, ttLong, 0, false))
            return false;
    const std::pair<int32_t, int32_t> Prv[] = {{TiffPrvSignature, ttLong}, {TiffPrvKind, ttLong},
                                               {TiffPrvLayout, ttLong},    {SpcFileTagPkgName, ttAscii},
                                               {SpcFileTagCount, ttLong},  {SpcFileTagClbrType, ttLong},
                                               {SpcFileTagMrkCounts, ttLong}, {SpcFileTagMarkers, ttUndefined}};
    for (const auto &[T, Type] : Prv)
        if (!TiffAddTag(Tiff, T, Type, 0, true))
            return false;
    TiffSortTags(Tiff);

    TOprSpcHdr PkgHdr;
    if (!SpcDataBuffGetPkgHdr(hBuff, Pkg, PkgHdr))
        return false;
    const uint32_t Clbr = SptClbrType(hBuff);
    bool Ok = TiffSetTagDWord(Tiff, TiffPrvSignature, TiffFileSignature, true) &&
              TiffSetTagDWord(Tiff, TiffPrvKind, TiffKindSpectra, true) &&
              TiffSetTagDWord(Tiff, TiffPrvLayout, TiffStripMarker, true) &&
              TiffSetTagLong(Tiff, SpcFileTagCount, N, true) && TiffSetTagDWord(Tiff, SpcFileTagClbrType, Clbr, true) &&
              TiffSetTagAnsi(Tiff, SpcFileTagPkgName, PkgHdr.stMltSpcName, true);
    if (!Ok)
        return false;

    // Headers carry the current point counts.
    QByteArray Hdrs;
    Hdrs.reserve(qsizetype(N) * SpcHdrSize);
    std::vector<uint32_t> MrkCounts;
    QByteArray Markers;
    uint32_t Total = 0;
    for (const int32_t s : Spectra) {
        TSpcHdr H;
        SpcDataBuffGetSpcHdr(hBuff, Pkg, s, H);
        H.nSpcLen = std::max(0, SpcDataBuffGetSpcLen(hBuff, Pkg, s));
        Hdrs += SpcHdrToBytes(H);
        uint32_t c = 0;
        if (!SptGatherMarkers(hBuff, Pkg, s, Markers, c))
            return false;
        MrkCounts.push_back(c);
        Total += c;
    }
    if (Total > 0 && (!TiffSetTagData(Tiff, SpcFileTagMrkCounts, ttLong, N, MrkCounts.data(), true) ||
                      !TiffSetTagData(Tiff, SpcFileTagMarkers, ttUndefined, Markers.size(), Markers.constData(), true)))
        return false;
    if (!TiffWritePage(Tiff))
        return false;

    // Headers; (an empty strip for the shared X); values; X arrays.
    TSptStripWriter W(Tiff);
    if (!W.Bytes(Hdrs.constData(), uint64_t(Hdrs.size())))
        return false;
    const auto Len = [&](int32_t s) { return std::max(0, SpcDataBuffGetSpcLen(hBuff, Pkg, s)); };
    for (const int32_t s : Spectra)
        if (!W.Singles(SpcDataBuffGetArr(hBuff, Pkg, s, SDB_KIND_Y), Len(s)))
            return false;
    if (Clbr == SpcClbrTypeMulti || (Clbr == SpcClbrTypeShared && N > 0))
        for (const int32_t s : Clbr == SpcClbrTypeMulti ? Spectra : Spectra.first(1))
            if (!W.Singles(SpcDataBuffGetArr(hBuff, Pkg, s, SDB_KIND_X), Len(s)))
                return false;
    return W.Flush();
}

// One page's headers and markers as read and checked, and where its values
// lie, before anything of the package changes.
struct TSptPage {
    uint32_t Clbr = 0;
    QByteArray Name;
    std::vector<TSpcHdr> Hdrs;
    int64_t ValuesAt = 0;
    uint64_t Values = 0; // singles from ValuesAt on
    std::vector<uint32_t> MrkCounts;
    QByteArray Markers;
};

bool SptReadPage(tTiffFile &Tiff, int32_t Page, TSptPage &P)
{
    int32_t N = 0;
    uint32_t First = 0;
    if (!TiffGetTagLong(Tiff, Page, SpcFileTagCount, N, 0, true) || N <= 0 || !TiffFirstStrip(Tiff, Page, First))
        return false;
    const int64_t Left = Tiff.SourceSize - int64_t(First);
    // The headers alone must lie in the file before any is read.
    if (Left < int64_t(N) * SpcHdrSize)
        return false;
    TiffGetTagDWord(Tiff, Page, SpcFileTagClbrType, P.Clbr, 0, true);
    if (P.Clbr > SpcClbrTypeShared)
        return false;
    TiffGetTagAnsi(Tiff, Page, SpcFileTagPkgName, P.Name, {}, true);
    QByteArray HdrBytes(qsizetype(N) * SpcHdrSize, '\0');
    {
        void *const B[] = {HdrBytes.data()};
        const uint32_t S[] = {uint32_t(HdrBytes.size())};
        if (!TiffReadStrips(Tiff, Page, B, S))
            return false;
    }
    P.Hdrs.resize(size_t(N));
    int64_t Bytes = int64_t(N) * SpcHdrSize;
    for (int32_t i = 0; i < N; ++i) {
        TSpcHdr &H = P.Hdrs[size_t(i)];
        if (!SpcHdrFromBytes(HdrBytes.constData() + int64_t(i) * SpcHdrSize, SpcHdrSize, H) || H.nSpcLen < 0)
            return false;
        Bytes += int64_t(H.nSpcLen) * (P.Clbr == SpcClbrTypeMulti ? 8 : 4);
        if (Bytes > Left)
            return false;
    }
    if (P.Clbr == SpcClbrTypeShared)
        Bytes += int64_t(P.Hdrs[0].nSpcLen) * 4;
    if (Bytes > Left || Bytes > std::numeric_limits<uint32_t>::max())
        return false;
    P.ValuesAt = int64_t(First) + int64_t(N) * SpcHdrSize;
    P.Values = uint64_t(Bytes - int64_t(N) * SpcHdrSize) / 4;

    // Markers: one count per spectrum, the records all in the tag.
    int32_t Type = 0;
    uint32_t Count = 0;
    if (TiffGetTagInfo(Tiff, Page, SpcFileTagMrkCounts, Type, Count, true) && Count > 0) {
        if (Count != uint32_t(N))
            return false;
        P.MrkCounts.assign(size_t(N), 0);
        if (!TiffGetTagData(Tiff, Page, SpcFileTagMrkCounts, P.MrkCounts.data(), int64_t(N) * 4, true))
            return false;
        int64_t M = 0;
        for (int32_t i = 0; i < N; ++i) {
            // A spectrum holds at most one marker per point.
            if (P.MrkCounts[size_t(i)] > uint32_t(P.Hdrs[size_t(i)].nSpcLen))
                return false;
            M += P.MrkCounts[size_t(i)];
        }
        int64_t Size = 0;
        if (M > 0 && (!TiffGetTagSize(Tiff, Page, SpcFileTagMarkers, Size, true) || Size < M * SpcFileMarkerSize))
            return false;
        P.Markers.resize(qsizetype(M * SpcFileMarkerSize));
        if (M > 0 && !TiffGetTagData(Tiff, Page, SpcFileTagMarkers, P.Markers.data(), P.Markers.size(), true))
            return false;
    }
    return true;
}

// The checked page into the package, at start index a. Spectra the page
// makes take their values straight from the file, and are dropped again when
// a read fails; spectra it overwrites, and X arrays it does not make, change
// only once the whole page has been read.
bool SptApplyPage(tTiffFile &Tiff, const TSptPage &P, int32_t hBuff, int32_t iPkg, int32_t a)
{
    const int32_t N = int32_t(P.Hdrs.size());
    const int32_t C0 = SpcDataBuffGetSpcCount(hBuff, iPkg);
    std::vector<int32_t> t(static_cast<size_t>(N));
    // Spectra made here have no markers yet: clearing them would only touch
    // pages that are still the kernel's zeros.
    std::vector<char> Made(static_cast<size_t>(N));
    bool AllMade = true;
    for (int32_t i = 0; i < N; ++i) {
        t[size_t(i)] = a < 0 ? -1 : a + i;
        Made[size_t(i)] = !SpcDataBuffIsValidSpc(hBuff, iPkg, t[size_t(i)]);
        AllMade = AllMade && Made[size_t(i)];
    }
    TSptStripReader R(Tiff);
    if (!TiffSeek(Tiff, P.ValuesAt) || (!AllMade && !R.ReadWhole(P.Values)))
        return false;
    const auto Fail = [&] {
        if (SpcDataBuffGetSpcCount(hBuff, iPkg) > C0)
            SpcDataBuffSetSpcCount(hBuff, iPkg, C0);
        return false;
    };
    bool OwnX = true;
    for (int32_t i = 0; i < N; ++i) {
        if (!SpcDataBuffAllocSpc(hBuff, iPkg, t[size_t(i)], P.Hdrs[size_t(i)].nSpcLen))
            return Fail();
        const int32_t s = t[size_t(i)];
        OwnX = OwnX && (SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_X) < 0 ||
                        SpcDataBuffIsArrValid(hBuff, iPkg, s, SDB_KIND_X));
    }
    if (!OwnX && !R.ReadWhole(P.Values))
        return Fail();
    for (int32_t i = 0; i < N; ++i) {
        const int32_t s = t[size_t(i)];
        SpcDataBuffSetSpcHdr(hBuff, iPkg, s, P.Hdrs[size_t(i)]);
        if (!R.Put(SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_Y), P.Hdrs[size_t(i)].nSpcLen))
            return Fail();
    }
    // X the page does not store: channel numbers; the shared X where it fits.
    const int32_t XLen = P.Hdrs[0].nSpcLen;
    const float *Shared = nullptr;
    if (P.Clbr == SpcClbrTypeShared && !(Shared = R.Take(uint32_t(XLen))) && XLen > 0)
        return Fail();
    for (int32_t i = 0; i < N; ++i) {
        const int32_t s = t[size_t(i)];
        const int32_t n = P.Hdrs[size_t(i)].nSpcLen;
        const int32_t hX = SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_X);
        bool Ok = true;
        if (P.Clbr == SpcClbrTypeMulti)
            Ok = R.Put(hX, n);
        else if (P.Clbr == SpcClbrTypeShared && XLen == n)
            Ok = SptPutSingles(hX, Shared, n);
        else if (SpcDataBuffIsArrValid(hBuff, iPkg, s, SDB_KIND_X))
            SpcDataBuffFillX(hBuff, iPkg, s, 0);
        if (!Ok)
            return Fail();
    }
    int64_t MrkAt = 0;
    for (int32_t i = 0; i < N; ++i) {
        const int32_t s = t[size_t(i)];
        const int32_t n = P.Hdrs[size_t(i)].nSpcLen;
        if (!Made[size_t(i)])
            SpcDataBuffClearMarkers(hBuff, iPkg, s);
        const uint32_t c = P.MrkCounts.empty() ? 0 : P.MrkCounts[size_t(i)];
        const int32_t hM = SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_MRK);
        if (c > 0 && hM >= 0) {
            TArrSession S(hM, ArrSessionWrite);
            for (uint32_t k = 0; k < c && S.Opened(); ++k) {
                const char *Rec = P.Markers.constData() + (MrkAt + k) * SpcFileMarkerSize;
                TByteReader Rd(Rec, SpcFileMarkerSize);
                int32_t Point = 0;
                TSpcMarkerItem Item;
                Rd.ReadI32(Point);
                Rd.ReadU32(Item.dwMrkFlag);
                Item.stInscription = QByteArray(Rec + 8, qsizetype(strnlen(Rec + 8, SpcMarkerTextMax)));
                // A record off its spectrum is left out.
                if (Point >= 0 && Point < n && Item.dwMrkFlag != 0)
                    SpcDataBuffPutMarker(hBuff, iPkg, s, Point, Item);
            }
        }
        MrkAt += c;
    }
    TOprSpcHdr PkgHdr;
    if (SpcDataBuffGetPkgHdr(hBuff, iPkg, PkgHdr)) {
        PkgHdr.dwClbrType = P.Clbr;
        PkgHdr.stMltSpcName = P.Name;
        SpcDataBuffSetPkgHdr(hBuff, iPkg, PkgHdr);
    }
    return true;
}

} // namespace

QString SpcFileNumberedName(const QString &FileName, int32_t k)
{
    const QString Name = QFileInfo(FileName).fileName();
    if (k < 1)
        return Name;
    const int32_t Dot = int32_t(Name.lastIndexOf('.'));
    const QString Ext = Dot >= 0 ? Name.mid(Dot) : QString();
    QString Base = Name;
    if (!Ext.isEmpty())
        Base.remove(Base.indexOf(Ext), Ext.size());
    return Base + "_" + QString::number(k) + Ext;
}

bool SpcFileWrite(const QString &FileName, int32_t hBuff, int32_t FirstPkg, int32_t EndPkg,
                  std::span<const int32_t> Spectra)
{
    if (!SpcDataBuffIsValid(hBuff))
        return false;
    tTiffFile Tiff;
    if (!TiffCreate(FileName, TiffBaseWritten, Tiff))
        return false;
    bool Ok = FirstPkg < EndPkg;
    for (int32_t p = FirstPkg; p < EndPkg && Ok; ++p)
        Ok = SpcDataBuffIsValidPkg(hBuff, p) && SptWritePkg(Tiff, hBuff, p, Spectra);
    // The old file stays unless the new one is whole.
    return TiffClose(Tiff, Ok) && Ok;
}

bool SpcFileRead(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t &iSpc)
{
    if (!SpcDataBuffIsValidPkg(hBuff, iPkg))
        return false;
    const int32_t C0 = SpcDataBuffGetSpcCount(hBuff, iPkg);
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!TiffOpen(FileName, Tiff, TiffKindSpectra, SptPageKindBase, Pages))
        return false;
    uint32_t Sig = 0, Kind = 0, Layout = 0;
    TiffGetTagDWord(Tiff, 0, TiffPrvSignature, Sig, 0, true);
    TiffGetTagDWord(Tiff, 0, TiffPrvKind, Kind, 0, true);
    TiffGetTagDWord(Tiff, 0, TiffPrvLayout, Layout, 0, true);
    if (Sig != TiffFileSignature || Kind != TiffKindSpectra || Layout != TiffStripMarker) {
        TiffClose(Tiff, true);
        return false;
    }
    bool Ok = false;
    for (int32_t Page = 0; Page < Pages && !Ok; ++Page) {
        TSptPage P;
        Ok = SptReadPage(Tiff, Page, P) && SptApplyPage(Tiff, P, hBuff, iPkg, iSpc);
    }
    TiffClose(Tiff, true);
    if (!Ok)
        return false;
    const int32_t C1 = SpcDataBuffGetSpcCount(hBuff, iPkg);
    for (int32_t i = C0; i < C1; ++i) {
        SpcDataBuffSetSpcFile(hBuff, iPkg, i, FileName);
        SpcDataBuffSetSpcName(hBuff, iPkg, i, SpcFileNumberedName(FileName, i - C0));
        SpcDataBuffSetComment(hBuff, iPkg, i, {});
        SpcDataBuffSetUnitX(hBuff, iPkg, i, {});
        SpcDataBuffSetUnitY(hBuff, iPkg, i, {});
        SpcDataBuffSetSpcColor(hBuff, iPkg, i, SpcBuffNextColor(hBuff, iPkg, i));
    }
    iSpc = C1 - 1;
    return true;
}

int32_t SpcFileCount(const QString &FileName)
{
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!TiffOpen(FileName, Tiff, TiffKindSpectra, SptPageKindBase, Pages))
        return 0;
    int64_t Sum = 0;
    for (int32_t Page = 0; Page < Pages; ++Page) {
        int32_t N = 0;
        if (TiffGetTagLong(Tiff, Page, SpcFileTagCount, N, 0, true) && N > 0)
            Sum += N;
    }
    TiffClose(Tiff, true);
    return int32_t(std::min<int64_t>(Sum, std::numeric_limits<int32_t>::max()));
}
