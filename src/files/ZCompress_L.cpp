/*
 * Turns whole buffers into zlib streams and back. Compression and decompression into a fixed
 * destination go through libdeflate codecs kept per thread, while ZDecompressBuf drives zlib's
 * inflate in a loop, because it must grow its output as the data appears. Sizes arrive as signed
 * 64-bit values and are range-checked before being narrowed to a library's type. ZMaxBuffer caps
 * what either QByteArray function may produce.
 */
#include "files/ZCompress_L.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {
struct TZCompressorFree {
    void operator()(libdeflate_compressor *C) const { libdeflate_free_compressor(C); }
};
struct TZDecompressorFree {
    void operator()(libdeflate_decompressor *D) const { libdeflate_free_decompressor(D); }
};

// One of each per thread: strips are coded on several workers at once.
libdeflate_compressor *ZThreadCompressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, TZCompressorFree> C(
        libdeflate_alloc_compressor(ZCompressLevel));
    return C.get();
}

libdeflate_decompressor *ZThreadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, TZDecompressorFree> D(libdeflate_alloc_decompressor());
    return D.get();
}

// Keeps each buffer, including libdeflate's worst-case bound, below the 32-bit signed limit with
// 64 bytes to spare.
constexpr int64_t ZMaxBuffer = std::numeric_limits<int32_t>::max() - 64;
} // namespace

bool ZCompressBuf(const void *Data, int64_t Length, QByteArray &Buffer)
{
    libdeflate_compressor *C = ZThreadCompressor();
    // Bound stays 0 without a codec or input, so the single test below also covers a failed
    // allocation.
    const size_t Bound = C && Length > 0 ? libdeflate_zlib_compress_bound(C, size_t(Length)) : 0;
    if (!Data || Length <= 0 || Length > ZMaxBuffer || Bound == 0 || Bound > size_t(ZMaxBuffer)) {
        Buffer.clear();
        return false;
    }
    // A buffer of the caller's that is large enough is reused: fresh pages
    // for every strip make the workers queue for the kernel's page faults.
    Buffer.resize(qsizetype(Bound));
    const size_t Out = libdeflate_zlib_compress(C, Data, size_t(Length), Buffer.data(), Bound);
    if (Out == 0) {
        Buffer.clear();
        return false;
    }
    Buffer.truncate(qsizetype(Out));
    return true;
}

bool ZDecompressInto(const void *Data, int64_t Length, void *Dst, int64_t Capacity, int64_t &Size)
{
    // Cleared before the checks, so a caller that ignores the result still reads 0 bytes.
    Size = 0;
    libdeflate_decompressor *D = ZThreadDecompressor();
    if (!D || !Data || !Dst || Length <= 0 || Capacity <= 0)
        return false;
    size_t Out = 0;
    if (libdeflate_zlib_decompress(D, Data, size_t(Length), Dst, size_t(Capacity), &Out) != LIBDEFLATE_SUCCESS)
        return false;
    Size = int64_t(Out);
    return true;
}

bool ZDecompressBuf(const void *Data, int64_t Length, QByteArray &Buffer, int64_t MaxSize)
{
    Buffer.clear();
    // zlib counts input in a uInt, so a longer Length would be cut by the cast below.
    if (!Data || Length <= 0 || Length > std::numeric_limits<uInt>::max() || MaxSize <= 0)
        return false;
    MaxSize = std::min(MaxSize, ZMaxBuffer);
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK)
        return false;
    Z.next_in = static_cast<Bytef *>(const_cast<void *>(Data));
    Z.avail_in = uInt(Length);
    int Rc = Z_OK;
    // Grows with the output, never past MaxSize.
    int64_t Have = 0;
    while (Rc == Z_OK) {
        if (Have == int64_t(Buffer.size())) {
            if (Have >= MaxSize) {
                // Full: fine only when the stream ends without another byte.
                uint8_t Probe = 0;
                Z.next_out = &Probe;
                Z.avail_out = 1;
                Rc = inflate(&Z, Z_FINISH);
                if (Rc == Z_STREAM_END && Z.avail_out == 1)
                    break;
                Rc = Z_BUF_ERROR;
                break;
            }
            // With Length 1000 the sizes run 4096, 8192, 16384; with Length 2000 they start at
            // 8000. MaxSize clips the last step.
            const int64_t Grown = std::min(MaxSize, std::max<int64_t>(Have * 2, std::max<int64_t>(Length * 4, 4096)));
            Buffer.resize(qsizetype(Grown));
        }
        Z.next_out = reinterpret_cast<Bytef *>(Buffer.data()) + Have;
        Z.avail_out = uInt(std::min<int64_t>(int64_t(Buffer.size()) - Have, std::numeric_limits<uInt>::max()));
        const uInt Before = Z.avail_out;
        Rc = inflate(&Z, Z_NO_FLUSH);
        Have += int64_t(Before - Z.avail_out);
        // A truncated stream has no input left, so its Z_BUF_ERROR stands, ends the loop and fails
        // the call.
        if (Rc == Z_BUF_ERROR && Z.avail_in > 0 && Z.avail_out == 0)
            Rc = Z_OK; // only the output was full
    }
    inflateEnd(&Z);
    if (Rc != Z_STREAM_END || Have == 0) {
        Buffer.clear();
        return false;
    }
    Buffer.truncate(qsizetype(Have));
    return true;
}
