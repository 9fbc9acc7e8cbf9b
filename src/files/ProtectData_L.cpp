/*
 * Permutes and XORs buffers in place, in blocks of up to 256 bytes, with rows of one shared table.
 * Decoding undoes encoding because each row built from the key is a permutation. ProtectInit must
 * run before the first coding call: the table starts as zeros, and encoding a longer block with a
 * zero row would copy its first byte over the others.
 */
#include "files/ProtectData_L.h"

#include "core/Number_L.h"

#include <algorithm>

TProtectTable ProtectTable{};

namespace {
// The key is joined from pieces so that it does not stand in the binary as
// one text.
constexpr const char *g_ProtectKeyPieces[8] = {
    "c}|VS2oE#rdkNZ7ce{7]#L9$w2Gs:HlV", "LzDK!Go3N#'lRQ-hOg1b'&2xd`<>+P$n",
    "qW},sv2EKugX(DHs.^)D9KIYAS~(*^jk", "FtM>hQk'VIA]:v:YurPYaOqVZCvFZ}yp",
    "*~/Gzt9;6me`QTD7a8;jDOnq->J4aFFN", "kt]T1d4^bp{qJeVXNHmjt0u'kF]Uxf3]",
    "Hl36TZGmB$Da%@F}IJrE@}I^]4BQt}zx", "v*I1@|['hn}RpXr!H291Ao)-BBQ$7j*J",
};

// Codes each block of the buffer with the row of its length.
template <bool Encode> void ProtectRun(uint8_t *P, int64_t Length)
{
    uint8_t t[ProtectBlockSize];
    for (int64_t Pos = 0; Pos < Length; Pos += ProtectBlockSize) {
        const int32_t n = int32_t(std::min<int64_t>(ProtectBlockSize, Length - Pos));
        const uint8_t *Row = ProtectTable[size_t(n - 1)].data();
        uint8_t *B = P + Pos;
        if constexpr (Encode) {
            std::copy(B, B + n, t);
            for (int32_t i = 0; i < n; ++i)
                B[i] = uint8_t(t[Row[i]] ^ Row[i]);
        } else {
            // Row[i] is both the source index and the XOR value, so undoing the XOR first yields
            // the byte that belongs at Row[i].
            for (int32_t i = 0; i < n; ++i)
                t[i] = uint8_t(B[i] ^ Row[i]);
            for (int32_t i = 0; i < n; ++i)
                B[Row[i]] = t[i];
        }
    }
}
} // namespace

bool ProtectBuildTable(const QByteArray &Key, TProtectTable &Table)
{
    if (Key.size() < ProtectBlockSize)
        return false;
    // Row 0 stays zero, so a block of a single byte passes through unchanged.
    TProtectTable T{};
    for (int32_t r = 1; r < ProtectBlockSize; ++r) {
        bool Used[ProtectBlockSize] = {};
        for (int32_t j = 0; j <= r; ++j) {
            int32_t v = uint8_t(Key[j]);
            NumClamp(0, r, v);
            // A repeated value is replaced by the smallest free one, which exists because only j
            // of the r + 1 values are taken. For r = 1 and two key bytes above 1 the row becomes
            // 1, 0.
            if (Used[v])
                v = int32_t(std::find(Used, Used + r + 1, false) - Used);
            T[size_t(r)][size_t(j)] = uint8_t(v);
            Used[v] = true;
        }
    }
    Table = T;
    return true;
}

QByteArray ProtectKeyText()
{
    QByteArray Key;
    for (const char *Piece : g_ProtectKeyPieces)
        Key += Piece;
    return Key.left(ProtectBlockSize);
}

bool ProtectEncode(void *Buffer, int64_t Length)
{
    if (Buffer && Length > 0)
        ProtectRun<true>(static_cast<uint8_t *>(Buffer), Length);
    return true;
}

bool ProtectDecode(void *Buffer, int64_t Length)
{
    if (Buffer && Length > 0)
        ProtectRun<false>(static_cast<uint8_t *>(Buffer), Length);
    return true;
}

void ProtectInit() { ProtectBuildTable(ProtectKeyText(), ProtectTable); }
