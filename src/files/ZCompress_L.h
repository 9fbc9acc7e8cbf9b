#pragma once
// Whole-buffer compression in the zlib format (header, deflate data, Adler-32)
// for strips and blocks. Whole buffers go through libdeflate, several times
// faster than zlib on them; an output of unknown size is inflated with zlib.
#include <QtCore/QByteArray>
#include <cstdint>

// Level of every stream written.
constexpr int32_t ZCompressLevel = 6;

// One zlib stream of Length bytes into Buffer (its memory reused when large
// enough); false, with Buffer empty, on any error or an empty result.
bool ZCompressBuf(const void *Data, int64_t Length, QByteArray &Buffer);
// One zlib stream into Buffer; false, with Buffer empty, for a corrupt or
// truncated stream, an empty result and one that inflates to more than
// MaxSize bytes (which is never allocated).
bool ZDecompressBuf(const void *Data, int64_t Length, QByteArray &Buffer, int64_t MaxSize);
// One zlib stream into Dst of Capacity bytes; Size the bytes it gave. False
// for a corrupt stream and one that needs more than Capacity.
bool ZDecompressInto(const void *Data, int64_t Length, void *Dst, int64_t Capacity, int64_t &Size);
