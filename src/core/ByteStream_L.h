#pragma once
// Little-endian readers and writers for stored records. A record is read
// field by field from a byte span and written field by field onto a
// QByteArray, so file bytes are never cast onto structs. The reader never
// touches a byte past its span: a read that does not fit sets Failed(),
// yields zero and leaves the position alone; every later read fails too, so
// a record reader can read all its fields and check once at the end.
#include <QtCore/QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

class TByteReader {
public:
    TByteReader() = default;
    TByteReader(const void *Data, int64_t Size);
    explicit TByteReader(std::span<const uint8_t> Bytes);
    // Reads the array's bytes in place: the array must outlive the reader.
    explicit TByteReader(const QByteArray &Bytes);
    TByteReader(QByteArray &&) = delete;

    int64_t Size() const { return FSize; }
    int64_t Pos() const { return FPos; }
    int64_t Left() const { return FSize - FPos; }
    bool Failed() const { return FFailed; }
    bool Ok() const { return !FFailed; }
    // Tells whether N more bytes can be read (N >= 0); changes nothing.
    bool Has(int64_t N) const { return !FFailed && N >= 0 && N <= Left(); }
    // Marks the stream failed, e.g. when a field holds an inconsistent value.
    void Fail() { FFailed = true; }
    // Numbers of 2, 4 and 8 bytes read most significant byte first (files
    // written on big-endian machines); bytes and blocks are unchanged.
    void SetBigEndian(bool Value) { FBigEndian = Value; }
    bool BigEndian() const { return FBigEndian; }

    bool Seek(int64_t Pos);
    bool Skip(int64_t N);

    // Inline: record readers call these for every field.
    bool ReadU8(uint8_t &V) { return TakeFixed(V); }
    bool ReadI8(int8_t &V) { return TakeFixed(V); }
    bool ReadU16(uint16_t &V) { return TakeFixed(V); }
    bool ReadI16(int16_t &V) { return TakeFixed(V); }
    bool ReadU32(uint32_t &V) { return TakeFixed(V); }
    bool ReadI32(int32_t &V) { return TakeFixed(V); }
    bool ReadU64(uint64_t &V) { return TakeFixed(V); }
    bool ReadI64(int64_t &V) { return TakeFixed(V); }
    bool ReadF32(float &V) { return TakeFixed(V); }
    bool ReadF64(double &V) { return TakeFixed(V); }
    // Count numbers of 4 bytes in one go; on failure Dst is zero-filled.
    bool ReadI32Array(int32_t *Dst, int64_t Count);
    // One byte, 0 false and any other value true.
    bool ReadBool8(bool &V);
    // Four bytes, 0 false and any other value true.
    bool ReadBool32(bool &V);
    // Copies N bytes; on failure Dst is zero-filled.
    bool ReadBytes(void *Dst, int64_t N);
    // N bytes into a new array (empty on failure); N is checked before any allocation.
    bool ReadBlock(QByteArray &Dst, int64_t N);
    // A short string of a field of 1 + Max bytes: the length byte, cut to Max,
    // then the characters; the bytes after them are skipped.
    bool ReadShortStr(QByteArray &Dst, int32_t Max);
    // The next N bytes where they lie, the position moved past them: read
    // without a copy, valid as long as the bytes read are. Null (and the
    // reader failed) when fewer are left.
    const uint8_t *TakeInPlace(int64_t N)
    {
        if (!Has(N)) {
            FFailed = true;
            return nullptr;
        }
        const uint8_t *P = FData + FPos;
        FPos += N;
        return P;
    }

private:
    bool Take(void *Dst, int64_t N);
    bool TakeNumber(void *Dst, int64_t N);
    template <typename T>
    bool TakeFixed(T &V)
    {
        uint8_t B[sizeof(T)];
        if (FFailed || Left() < int64_t(sizeof(T))) {
            FFailed = true;
            V = T{};
            return false;
        }
        std::memcpy(B, FData + FPos, sizeof(T));
        if (FBigEndian)
            std::reverse(B, B + sizeof(T));
        std::memcpy(&V, B, sizeof(T));
        FPos += int64_t(sizeof(T));
        return true;
    }

    const uint8_t *FData = nullptr;
    int64_t FSize = 0;
    int64_t FPos = 0;
    bool FFailed = false;
    bool FBigEndian = false;
};

class TByteWriter {
public:
    // Appends to Dst, which must outlive the writer.
    explicit TByteWriter(QByteArray &Dst) : FDst(Dst) {}

    int64_t Pos() const { return FDst.size(); }

    void WriteU8(uint8_t V);
    void WriteI8(int8_t V);
    void WriteU16(uint16_t V);
    void WriteI16(int16_t V);
    void WriteU32(uint32_t V);
    void WriteI32(int32_t V);
    void WriteU64(uint64_t V);
    void WriteI64(int64_t V);
    void WriteF32(float V);
    void WriteF64(double V);
    // One byte 0 or 1.
    void WriteBool8(bool V);
    // Four bytes; true is written as TrueValue (1 or -1 as the record wants).
    void WriteBool32(bool V, int32_t TrueValue = 1);
    void WriteBytes(const void *Src, int64_t N);
    void WriteBytes(const QByteArray &Src) { WriteBytes(Src.constData(), Src.size()); }
    void WriteZeros(int64_t N);
    // A short-string field of 1 + Max bytes: the text cut to Max, its length
    // byte first, zeros after it.
    void WriteShortStr(const QByteArray &Text, int32_t Max);
    // Pads with zeros up to absolute position P of the array; nothing when already past it.
    void PadTo(int64_t P);

private:
    QByteArray &FDst;
};
