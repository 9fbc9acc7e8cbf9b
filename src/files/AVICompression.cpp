/*
 * Writes an AVI movie with one video stream, either raw 24-bit frames or Motion JPEG. Open writes
 * the headers with provisional sizes, each written frame appends one chunk and one index entry,
 * and Close appends the index, patches the headers and commits the file through TFileReplace.
 * Frames pass through FFrame, a bottom-up BGR buffer, unless they arrive as a DIB already laid out
 * that way. A failed chunk write sets FFailed, after which samples are refused and Close does not
 * commit.
 */
#include "files/AVICompression.h"

#include "core/File_L.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>

TAVIFileOptions AviDefaultOptions;

namespace {

int32_t g_Instances = 0;

// Same value as AviifKeyFrame but another field: this one goes into the main header's flags, the
// other into an index entry's.
constexpr uint32_t AvifHasIndex = 0x10;
constexpr uint32_t AviifKeyFrame = 0x10;
// Length of the bitmap header AviFrameHeader builds; in a DIB the pixel rows are expected right
// behind it.
constexpr int32_t HeaderSize = 40;
// Everything a RIFF size field can describe; a movie that would outgrow it
// fails instead of wrapping.
constexpr int64_t RiffLimit = int64_t(std::numeric_limits<uint32_t>::max());

// Puts the first character in the lowest byte, so that a little-endian write gives the letters in
// reading order: "RIFF" becomes 0x46464952. S must hold at least four characters.
uint32_t FourCC(const char *S)
{
    return uint32_t(uint8_t(S[0])) | uint32_t(uint8_t(S[1])) << 8 | uint32_t(uint8_t(S[2])) << 16 |
           uint32_t(uint8_t(S[3])) << 24;
}

// Collects header bytes in memory. Values are split by shifting, so the file is little-endian
// whatever the host's byte order.
class TLeWriter {
public:
    void U32(uint32_t V)
    {
        for (int I = 0; I < 4; ++I)
            FBytes.append(char(V >> (8 * I)));
    }
    void I32(int32_t V) { U32(uint32_t(V)); }
    void U16(uint16_t V)
    {
        FBytes.append(char(V));
        FBytes.append(char(V >> 8));
    }
    void Code(const char *S) { U32(FourCC(S)); }
    void Bytes(const QByteArray &B) { FBytes.append(B); }
    int64_t Size() const { return FBytes.size(); }
    QByteArray &Data() { return FBytes; }

private:
    QByteArray FBytes;
};

// Mgr must stay the first member: JpegErrorExit gets a pointer to it and casts that back to the
// whole struct to find Jump.
struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
};

// libjpeg requires that this handler not return, and its default one ends the process. The jump
// lands at the setjmp in JpegFromFrame instead.
void JpegErrorExit(j_common_ptr Info)
{
    std::longjmp(reinterpret_cast<TJpegError *>(Info->err)->Jump, 1);
}

// Replaces the default handler, which prints to stderr.
void JpegNoMessage(j_common_ptr) {}

// One top-down JPEG of a frame held as bottom-up BGR rows. False when the
// library gives up.
bool JpegFromFrame(const uint8_t *Rows, int32_t Width, int32_t Height, int32_t RowBytes,
                   int32_t Quality, std::vector<uint8_t> &Out)
{
    jpeg_compress_struct C;
    TJpegError Err;
    C.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = JpegErrorExit;
    Err.Mgr.output_message = JpegNoMessage;
    unsigned char *Mem = nullptr;
    unsigned long MemSize = 0;
    // The direct call gives 0 and goes on; a libjpeg error arrives here a second time with 1 and
    // ends in false.
    if (setjmp(Err.Jump)) {
        jpeg_destroy_compress(&C);
        std::free(Mem);
        return false;
    }
    jpeg_create_compress(&C);
    jpeg_mem_dest(&C, &Mem, &MemSize);
    C.image_width = JDIMENSION(Width);
    C.image_height = JDIMENSION(Height);
    C.input_components = 3;
    // An extension of libjpeg-turbo that takes the BGR rows as they are, without a swap to RGB. It
    // must be set before jpeg_set_defaults, which picks the JPEG colour space from it.
    C.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, Quality, TRUE);
    jpeg_start_compress(&C, TRUE);
    while (C.next_scanline < C.image_height) {
        // Turns the picture over: with Height 480, scanline 0 is read from row 479 and scanline
        // 479 from row 0.
        JSAMPROW Row = const_cast<JSAMPROW>(Rows + int64_t(Height - 1 - int32_t(C.next_scanline)) * RowBytes);
        jpeg_write_scanlines(&C, &Row, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    // Mem and MemSize are valid only after jpeg_finish_compress. The library allocated the buffer,
    // and freeing it is left to the caller.
    Out.assign(Mem, Mem + MemSize);
    std::free(Mem);
    return true;
}

// The codec quality 0..10000 on JPEG's 1..100 scale.
int32_t JpegQuality(int32_t Quality)
{
    // 7550 gives 75.5 and rounds to 76; 0 is raised to 1.
    return std::clamp(int32_t(std::lround(Quality / 100.0)), 1, 100);
}

} // namespace

void AviOptionsInit(TAVIFileOptions &Options, int32_t Width, int32_t Height)
{
    Options = TAVIFileOptions();
    Options.Width = Width;
    Options.Height = Height;
}

// Alignment is in bits, and the row is rounded up to a multiple of it. Five pixels of 24 bits at
// alignment 32: 120 + 31 = 151, cut to 128 bits, so 16 bytes.
int32_t AviBytesPerScanline(int32_t Pixels, int32_t Bits, int32_t Alignment)
{
    const int64_t A = std::max(Alignment, 1);
    const int64_t BitsPerRow = int64_t(Pixels) * Bits + A - 1;
    return int32_t(BitsPerRow / A * A / 8);
}

// A short code is padded with spaces, an empty one becomes four spaces, and anything past four
// characters is ignored.
uint32_t AviHandlerCode(const QByteArray &Handler)
{
    char S[4] = {' ', ' ', ' ', ' '};
    for (int I = 0; I < 4 && I < Handler.size(); ++I)
        S[I] = Handler[I];
    return FourCC(S);
}

QByteArray AviFrameHeader(int32_t Width, int32_t Height)
{
    TLeWriter W;
    W.U32(HeaderSize);
    W.I32(Width);
    W.I32(Height); // positive: bottom-up rows
    W.U16(1);
    W.U16(24);
    W.U32(0); // uncompressed
    // Image size with row padding: 5 by 4 pixels gives 16 * 4 = 64. The four zeros after it are
    // the resolution and palette fields.
    W.U32(uint32_t(int64_t(AviBytesPerScanline(Width, 24, 32)) * Height));
    for (int I = 0; I < 4; ++I)
        W.U32(0);
    return W.Data();
}

TAVICompressor::TAVICompressor()
{
    ++g_Instances;
}

// A movie still open is finished here, but its error code is lost; call Close directly to learn
// the result.
TAVICompressor::~TAVICompressor()
{
    Close();
    --g_Instances;
}

int32_t TAVICompressor::InstanceCount()
{
    return g_Instances;
}

// Gives up a movie whose Open failed midway: the file is closed and never committed, and later
// writes see no FFile.
void TAVICompressor::Abandon()
{
    if (!FFile)
        return;
    FFile->close();
    FFile.reset();
    FOut.reset();
}

// Finishes a movie still open first, ignoring its result. Returns 0 or an error code, and after an
// error no file is open.
int32_t TAVICompressor::Open(const QString &Name, const TAVIFileOptions &Options)
{
    Close();
    FOptions = Options;
    FStreamSize = FSamplesW = FBytesW = 0;
    FIndex.clear();
    FMaxSample = 0;
    FFailed = false;
    const int32_t W = Options.Width, H = Options.Height;
    // The negated comparison also rejects NaN. The upper limit keeps rate * 1000 within 32 bits
    // and the frame time at one microsecond or more.
    if (W <= 0 || H <= 0 || !(Options.FrameRate > 0) || Options.FrameRate > 1e6)
        return AviErrBadParam;
    FRowBytes = AviBytesPerScanline(W, 24, 32);
    const int64_t FrameBytes = int64_t(FRowBytes) * H;
    // The 1024 bytes leave room for headers and index. The side limit is the JPEG library's own,
    // so it matters only when compressing.
    if (FrameBytes + 1024 > RiffLimit || (Options.Compress && std::max(W, H) > JPEG_MAX_DIMENSION))
        return AviErrBadSize;

    FOut = std::make_unique<TFileReplace>(Name);
    FFile = std::make_unique<QFile>();
    if (!FOut->Open(*FFile)) {
        FFile.reset();
        FOut.reset();
        return AviErrFileOpen;
    }
    try {
        FFrame.resize(size_t(FrameBytes));
    } catch (const std::bad_alloc &) {
        Abandon();
        return AviErrMemory;
    }
    // Headers with the sizes and counts that Close fills in.
    TLeWriter Strl;
    Strl.Code("strh");
    // The chunk's fixed data length. Close patches fields by their offset in it, so no field may
    // be added, dropped or resized.
    Strl.U32(56);
    Strl.Code("vids");
    Strl.U32(Options.Compress ? FourCC("MJPG") : AviHandlerCode(Options.Handler));
    Strl.U32(0);                                    // flags
    Strl.U32(0);                                    // priority, language
    Strl.U32(0);                                    // initial frames
    Strl.U32(1000);                                 // scale
    // Frames per second are rate over scale: 29.97 is stored as 29970 over 1000.
    Strl.U32(uint32_t(std::lround(Options.FrameRate * 1000))); // rate
    Strl.U32(0);                                    // start
    Strl.U32(1);                                    // length: the frame count at Close
    Strl.U32(uint32_t(FrameBytes));                 // suggested buffer size
    Strl.I32(Options.Quality);
    Strl.U32(0); // sample size
    Strl.U16(0);
    Strl.U16(0);
    Strl.U16(uint16_t(std::min(W - 1, 0xFFFF)));
    Strl.U16(uint16_t(std::min(H - 1, 0xFFFF)));
    Strl.Code("strf");
    Strl.U32(HeaderSize);
    QByteArray Format = AviFrameHeader(W, H);
    // Offset 16 is the compression field, written as 0 by AviFrameHeader.
    if (Options.Compress)
        std::memcpy(Format.data() + 16, "MJPG", 4);
    Strl.Bytes(Format);
    const QByteArray StreamName = Options.Name.left(63).toLatin1();
    if (!StreamName.isEmpty()) {
        // Chunks start on even offsets, but the size field leaves the pad byte out: "Cam1" has
        // size 5 and takes 6 bytes.
        QByteArray Z = StreamName + '\0';
        if (Z.size() & 1)
            Z.append('\0');
        Strl.Code("strn");
        Strl.U32(uint32_t(StreamName.size() + 1));
        Strl.Bytes(Z);
    }

    TLeWriter Head;
    Head.Code("RIFF");
    Head.U32(0);
    Head.Code("AVI ");
    Head.Code("LIST");
    // The list's code, the avih chunk with its header, the inner LIST header, its code, then the
    // stream chunks.
    Head.U32(uint32_t(4 + 8 + 56 + 8 + 4 + Strl.Size()));
    Head.Code("hdrl");
    Head.Code("avih");
    Head.U32(56);
    Head.U32(uint32_t(std::lround(1e6 / Options.FrameRate))); // microseconds a frame
    Head.U32(0);                                             // max bytes per second
    Head.U32(0);                                             // padding granularity
    Head.U32(AvifHasIndex);
    Head.U32(0); // total frames
    Head.U32(0); // initial frames
    Head.U32(1); // streams
    Head.U32(uint32_t(FrameBytes));
    Head.I32(W);
    Head.I32(H);
    for (int I = 0; I < 4; ++I)
        Head.U32(0);
    Head.Code("LIST");
    Head.U32(uint32_t(4 + Strl.Size()));
    Head.Code("strl");
    Head.Bytes(Strl.Data());
    Head.Code("LIST");
    Head.U32(0);
    // Position of the "movi" code. Index offsets count from here, and the list size that Close
    // patches lies four bytes before.
    FMoviStart = Head.Size();
    Head.Code("movi");
    if (FFile->write(Head.Data()) != Head.Size()) {
        Abandon();
        return AviErrFileWrite;
    }
    return 0;
}

// Appends one chunk and its index entry; both frame writers end here.
int32_t TAVICompressor::WriteSample(const uint8_t *Data, int64_t Size, bool Key)
{
    if (!FFile || FFailed)
        return AviErrBadParam;
    const int64_t Pos = FFile->pos();
    const int64_t Padded = Size + (Size & 1);
    // Room for this chunk, the index with its entry and the header patches.
    const int64_t IndexBytes = 8 + 16 * (int64_t(FIndex.size()) + 1);
    // Nothing has been written yet and FFailed stays clear, so the movie so far can still be
    // closed properly.
    if (Pos + 8 + Padded + IndexBytes > RiffLimit)
        return AviErrBadSize;
    // Stream 0, with "dc" for compressed and "db" for uncompressed frames.
    const uint32_t Code = FourCC(FOptions.Compress ? "00dc" : "00db");
    TLeWriter H;
    H.U32(Code);
    H.U32(uint32_t(Size));
    bool Ok = FFile->write(H.Data()) == 8 &&
              FFile->write(reinterpret_cast<const char *>(Data), Size) == Size &&
              (!(Size & 1) || FFile->write("\0", 1) == 1);
    if (!Ok) {
        // Part of the chunk may already be in the file, so nothing more may follow it.
        FFailed = true;
        return AviErrFileWrite;
    }
    // The first sample gets offset 4, just past the "movi" code. The size is without the pad byte.
    FIndex.push_back({Code, Key ? AviifKeyFrame : 0, uint32_t(Pos - FMoviStart), uint32_t(Size)});
    FMaxSample = std::max(FMaxSample, uint32_t(Size));
    ++FStreamSize;
    FSamplesW = 1;
    FBytesW = int32_t(Size);
    return 0;
}

// Fills FFrame from a bitmap of exactly the movie's size in 24-bit, 32-bit or 8-bit palette
// format; others are refused.
int32_t TAVICompressor::FrameFromBitmap(const TBitmap &Bitmap)
{
    const int32_t W = FOptions.Width, H = FOptions.Height;
    if (Bitmap.Width() != W || Bitmap.Height() != H)
        return AviErrBadFormat;
    const QImage &Img = Bitmap.Image();
    const int32_t Format = Bitmap.PixelFormat();
    const QList<QRgb> Table = Bitmap.ColorTable();
    for (int32_t Y = 0; Y < H; ++Y) {
        const uint8_t *S = Img.constScanLine(Y);
        // Top row of the bitmap goes to the last row of the buffer.
        uint8_t *D = FFrame.data() + int64_t(H - 1 - Y) * FRowBytes;
        if (Format == pf24bit) {
            std::memcpy(D, S, size_t(W) * 3);
        } else if (Format == pf32bit) {
            // The fourth byte of each pixel is dropped.
            for (int32_t X = 0; X < W; ++X, S += 4, D += 3) {
                D[0] = S[0];
                D[1] = S[1];
                D[2] = S[2];
            }
        } else if (Format == pf8bit && Table.size() == 256) {
            // The full 256-entry table required above makes each possible byte a valid index.
            for (int32_t X = 0; X < W; ++X, D += 3) {
                const QRgb C = Table[S[X]];
                D[0] = uint8_t(qBlue(C));
                D[1] = uint8_t(qGreen(C));
                D[2] = uint8_t(qRed(C));
            }
        } else {
            return AviErrBadFormat;
        }
        // Row padding is part of the frame: keep it zero.
        std::memset(FFrame.data() + int64_t(H - 1 - Y) * FRowBytes + int64_t(W) * 3, 0,
                    size_t(FRowBytes - W * 3));
    }
    return 0;
}

int32_t TAVICompressor::WriteFrame(const TBitmap &Bitmap)
{
    if (!FFile)
        return AviErrBadParam;
    if (const int32_t R = FrameFromBitmap(Bitmap))
        return R;
    if (!FOptions.Compress)
        return WriteSample(FFrame.data(), int64_t(FFrame.size()), true);
    // A frame the encoder rejects leaves the file untouched, so later frames can still be written.
    if (!JpegFromFrame(FFrame.data(), FOptions.Width, FOptions.Height, FRowBytes,
                       JpegQuality(FOptions.Quality), FJpeg))
        return AviErrCompressor;
    return WriteSample(FJpeg.data(), int64_t(FJpeg.size()), true);
}

// Takes a header and rows in one block, already in the movie's layout. Bytes beyond the frame are
// ignored.
int32_t TAVICompressor::WriteFrameDIB(const uint8_t *Dib, int64_t Size)
{
    if (!FFile)
        return AviErrBadParam;
    const int64_t FrameBytes = int64_t(FFrame.size());
    if (!Dib || Size < HeaderSize + FrameBytes)
        return AviErrBadFormat;
    // The 20 bytes compared stop before the image size field, which may therefore differ. A
    // top-down DIB fails here because its height is negative.
    const QByteArray Expected = AviFrameHeader(FOptions.Width, FOptions.Height);
    // Size, width, height, planes, bits and compression must be the movie's.
    if (std::memcmp(Dib, Expected.constData(), 20) != 0)
        return AviErrBadFormat;
    const uint8_t *Bits = Dib + HeaderSize;
    // Rows go to the file straight from the caller's memory, and unlike WriteFrame's samples they
    // are not marked as key frames.
    if (!FOptions.Compress)
        return WriteSample(Bits, FrameBytes, false);
    if (!JpegFromFrame(Bits, FOptions.Width, FOptions.Height, FRowBytes,
                       JpegQuality(FOptions.Quality), FJpeg))
        return AviErrCompressor;
    return WriteSample(FJpeg.data(), int64_t(FJpeg.size()), false);
}

// Returns 0 when nothing is open, so a repeated call does no harm. The buffers and index are
// released whether or not the movie succeeded.
int32_t TAVICompressor::Close()
{
    if (!FFile)
        return 0;
    bool Ok = !FFailed;
    if (Ok) {
        const int64_t MoviEnd = FFile->pos();
        TLeWriter Idx;
        Idx.Code("idx1");
        Idx.U32(uint32_t(16 * FIndex.size()));
        for (const TIndexEntry &E : FIndex) {
            Idx.U32(E.Code);
            Idx.U32(E.Flags);
            Idx.U32(E.Offset);
            Idx.U32(E.Size);
        }
        Ok = FFile->write(Idx.Data()) == Idx.Size();
        // Taken before patching, since each patch moves the file position.
        const int64_t End = FFile->pos();
        auto Patch = [&](int64_t At, uint32_t V) {
            TLeWriter P;
            P.U32(V);
            return FFile->seek(At) && FFile->write(P.Data()) == 4;
        };
        // RIFF size; movi list size; avih total frames; strh length and buffer sizes.
        const int64_t AvihData = 12 + 12 + 8;
        // AvihData is 32, so this is 32 + 56 + 12 + 8 = 108, and the frame counts land at 48 and
        // 140. Optional stream names come later and do not shift them.
        const int64_t StrhData = AvihData + 56 + 12 + 8;
        const uint32_t Frames = uint32_t(FStreamSize);
        // A JPEG sample can be larger than the raw frame, so the bigger of the two is stored.
        const uint32_t Buffer = std::max(FMaxSample, uint32_t(FFrame.size()));
        // The RIFF size leaves out its own first 8 bytes; the list size starts at the "movi" code.
        Ok = Ok && Patch(4, uint32_t(End - 8)) && Patch(FMoviStart - 4, uint32_t(MoviEnd - FMoviStart)) &&
             Patch(AvihData + 16, Frames) && Patch(AvihData + 28, Buffer) &&
             Patch(StrhData + 32, Frames) && Patch(StrhData + 36, Buffer);
        Ok = Ok && FFile->flush();
    }
    FFile->close();
    // Read after closing, because closing can itself fail.
    Ok = Ok && FFile->error() == QFileDevice::NoError;
    FFile.reset();
    // Reached with the file closed, and skipped if any earlier step failed.
    Ok = Ok && FOut->Commit();
    FOut.reset();
    FFrame = {};
    FJpeg = {};
    FIndex = {};
    return Ok ? 0 : AviErrFileWrite;
}
