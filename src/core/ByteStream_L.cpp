/*
 * Checked copying between raw bytes and typed values for stored records. On the reading side
 * nearly everything passes through Has, which compares a request with the bytes left, and the
 * first misfit sets a sticky flag that makes later reads fail as well. Multi-byte numbers are
 * copied first and reversed afterwards when the reader is set to big-endian. The writer has no
 * such switch: its methods end in appends to the caller's array, in the machine's own byte order.
 */
#include "core/ByteStream_L.h"

#include <algorithm>
#include <bit>
#include <cstring>

// WriteU16 to WriteF64 append a value's memory as it lies, so on a big-endian host the files would
// come out reversed.
static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian and read by copying bytes");

// A null pointer or a size of zero or less gives an empty span, so later bounds checks need only
// FSize.
TByteReader::TByteReader(const void *Data, int64_t Size)
    : FData(static_cast<const uint8_t *>(Data)), FSize(Data && Size > 0 ? Size : 0)
{
}

TByteReader::TByteReader(std::span<const uint8_t> Bytes)
    : TByteReader(Bytes.data(), static_cast<int64_t>(Bytes.size()))
{
}

TByteReader::TByteReader(const QByteArray &Bytes) : TByteReader(Bytes.constData(), Bytes.size()) {}

bool TByteReader::Take(void *Dst, int64_t N)
{
    if (!Has(N)) {
        FFailed = true;
        // The caller's buffer is zeroed so that a record reader that checks only at the end never
        // works on uninitialised bytes. A negative N fails without touching Dst.
        if (Dst && N > 0)
            std::memset(Dst, 0, static_cast<size_t>(N));
        return false;
    }
    if (N > 0)
        std::memcpy(Dst, FData + FPos, static_cast<size_t>(N));
    FPos += N;
    return true;
}

bool TByteReader::TakeNumber(void *Dst, int64_t N)
{
    if (!Take(Dst, N))
        return false;
    if (FBigEndian)
        std::reverse(static_cast<uint8_t *>(Dst), static_cast<uint8_t *>(Dst) + N);
    return true;
}

bool TByteReader::Seek(int64_t Pos)
{
    // Pos equal to FSize is allowed and leaves nothing to read. Seeking back does not revive a
    // failed reader.
    if (FFailed || Pos < 0 || Pos > FSize) {
        FFailed = true;
        return false;
    }
    FPos = Pos;
    return true;
}

bool TByteReader::Skip(int64_t N)
{
    if (!Has(N)) {
        FFailed = true;
        return false;
    }
    FPos += N;
    return true;
}

bool TByteReader::ReadI32Array(int32_t *Dst, int64_t Count)
{
    // Dividing Left() instead of multiplying Count keeps a huge count from a damaged file from
    // overflowing. With 10 bytes left, 2 numbers fit and 3 are refused.
    if (Count < 0 || Count > Left() / 4) {
        FFailed = true;
        if (Dst && Count > 0)
            std::memset(Dst, 0, size_t(Count) * 4);
        return false;
    }
    if (!Take(Dst, Count * 4))
        return false;
    if (FBigEndian)
        for (int64_t K = 0; K < Count; ++K) {
            auto *B = reinterpret_cast<uint8_t *>(Dst + K);
            std::reverse(B, B + 4);
        }
    return true;
}

bool TByteReader::ReadBool8(bool &V)
{
    uint8_t B = 0;
    const bool Ok = Take(&B, 1);
    V = B != 0;
    return Ok;
}

bool TByteReader::ReadBool32(bool &V)
{
    uint32_t B = 0;
    const bool Ok = TakeNumber(&B, 4);
    V = B != 0;
    return Ok;
}

bool TByteReader::ReadBytes(void *Dst, int64_t N) { return Take(Dst, N); }

bool TByteReader::ReadBlock(QByteArray &Dst, int64_t N)
{
    Dst.clear();
    if (!Has(N)) {
        FFailed = true;
        return false;
    }
    Dst = QByteArray(reinterpret_cast<const char *>(FData + FPos), static_cast<qsizetype>(N));
    FPos += N;
    return true;
}

bool TByteReader::ReadShortStr(QByteArray &Dst, int32_t Max)
{
    uint8_t Len = 0;
    // The result needs no check here, because a failure makes Has(Max) below fail too.
    ReadU8(Len);
    Dst.clear();
    if (!Has(Max)) {
        FFailed = true;
        return false;
    }
    // Only the characters are copied; the rest of the field is passed over.
    const int32_t Keep = std::min<int32_t>(Len, Max);
    if (Keep > 0)
        Dst = QByteArray(reinterpret_cast<const char *>(FData + FPos), Keep);
    // The whole field is passed, whatever the length byte said: with Max 5, a length of 3 keeps 3
    // characters and a length of 9 keeps 5, and both move on by 5.
    FPos += Max;
    return true;
}

void TByteWriter::WriteBytes(const void *Src, int64_t N)
{
    if (N > 0)
        FDst.append(static_cast<const char *>(Src), static_cast<qsizetype>(N));
}

void TByteWriter::WriteU8(uint8_t V) { WriteBytes(&V, 1); }
void TByteWriter::WriteI8(int8_t V) { WriteBytes(&V, 1); }
void TByteWriter::WriteU16(uint16_t V) { WriteBytes(&V, 2); }
void TByteWriter::WriteI16(int16_t V) { WriteBytes(&V, 2); }
void TByteWriter::WriteU32(uint32_t V) { WriteBytes(&V, 4); }
void TByteWriter::WriteI32(int32_t V) { WriteBytes(&V, 4); }
void TByteWriter::WriteU64(uint64_t V) { WriteBytes(&V, 8); }
void TByteWriter::WriteI64(int64_t V) { WriteBytes(&V, 8); }
void TByteWriter::WriteF32(float V) { WriteBytes(&V, 4); }
void TByteWriter::WriteF64(double V) { WriteBytes(&V, 8); }
void TByteWriter::WriteBool8(bool V) { WriteU8(V ? 1 : 0); }
void TByteWriter::WriteBool32(bool V, int32_t TrueValue) { WriteI32(V ? TrueValue : 0); }

void TByteWriter::WriteZeros(int64_t N)
{
    if (N > 0)
        FDst.append(static_cast<qsizetype>(N), '\0');
}

void TByteWriter::WriteShortStr(const QByteArray &Text, int32_t Max)
{
    // The length must fit its single byte, hence the cap of 255 even for a wider field. "abc" with
    // Max 5 becomes 3, a, b, c, 0, 0.
    const QByteArray Cut = Text.left(std::clamp(Max, 0, 255));
    WriteU8(static_cast<uint8_t>(Cut.size()));
    WriteBytes(Cut);
    WriteZeros(Max - Cut.size());
}

// Pos() is the size of the whole array, including bytes present before this writer was made. At
// size 10, PadTo(16) adds 6 zeros; a negative difference is ignored by WriteZeros.
void TByteWriter::PadTo(int64_t P) { WriteZeros(P - Pos()); }
