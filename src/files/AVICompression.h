#pragma once
// AVI movies of 24-bit frames: one video stream, frames stored as they come
// (bottom-up BGR rows, "00db") or as JPEG pictures ("00dc", "MJPG") when
// Compress is set. The RIFF file is written here; sizes, the frame count and
// the index are completed by Close. Main thread only.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;
class TFileReplace;
class QFile;

struct TAVIFileOptions {
    int32_t Width = 0;
    int32_t Height = 0;
    QByteArray Handler = "MSVC"; // four-character code asked of the codec
    int32_t Quality = 9999;      // 0..10000
    double FrameRate = 18.0;
    QString Name;                // stream name, first 63 characters kept
    int32_t KeyFrameEvery = 5;
    int32_t BytesPerSecond = 0;
    int32_t Flags = 6;
    bool Compress = true;
    bool ShowDialog = true; // there is no options dialog here: never asks
};

void AviOptionsInit(TAVIFileOptions &Options, int32_t Width, int32_t Height);
// 1024 x 1024 with the defaults; the movie writer sets its sizes and switches.
extern TAVIFileOptions AviDefaultOptions;

// Failure codes of the writer (0 is success), numbered as the platform's AVI
// library numbers them so that callers may show them alike.
constexpr int32_t AviErrUnsupported = int32_t(0x80044065u);
constexpr int32_t AviErrBadFormat = int32_t(0x80044066u);
constexpr int32_t AviErrMemory = int32_t(0x80044067u);
constexpr int32_t AviErrBadParam = int32_t(0x8004406Au);
constexpr int32_t AviErrBadSize = int32_t(0x8004406Bu);
constexpr int32_t AviErrFileWrite = int32_t(0x8004406Eu);
constexpr int32_t AviErrFileOpen = int32_t(0x8004406Fu);
constexpr int32_t AviErrCompressor = int32_t(0x80044070u);

// Bytes of one row of Pixels pixels of Bits bits, padded to Alignment bits.
int32_t AviBytesPerScanline(int32_t Pixels, int32_t Bits, int32_t Alignment);
// The four characters as a little-endian code, the first in the lowest byte;
// missing characters are blanks.
uint32_t AviHandlerCode(const QByteArray &Handler);
// 40-byte header of a 24-bit bottom-up frame of that size.
QByteArray AviFrameHeader(int32_t Width, int32_t Height);

class TAVICompressor {
public:
    TAVICompressor();
    ~TAVICompressor();
    TAVICompressor(const TAVICompressor &) = delete;
    TAVICompressor &operator=(const TAVICompressor &) = delete;

    // Replaces any file of that name, once closed whole. 0, or the code of the
    // failing step with everything closed (a half-made file removed).
    int32_t Open(const QString &Name, const TAVIFileOptions &Options);
    // The next frame, a key frame. The bitmap must have the movie's size; 8-,
    // 24- and 32-bit bitmaps are taken. 0, or a failure code: the movie then
    // keeps the frames before it and the frame count does not advance.
    int32_t WriteFrame(const TBitmap &Bitmap);
    // A packed frame: a 40-byte header of the movie's size, 24 bits, no
    // compression, then its rows. Not marked as a key frame.
    int32_t WriteFrameDIB(const uint8_t *Dib, int64_t Size);
    // Completes and closes the file; 0 when it was written whole (also when
    // the compressor was not open). A file not written whole is removed and
    // the one it was to replace stays.
    int32_t Close();

    bool IsOpen() const { return FFile != nullptr; }
    int32_t StreamSize() const { return FStreamSize; }
    int32_t SamplesW() const { return FSamplesW; }
    int32_t BytesW() const { return FBytesW; }
    // Compressors alive now.
    static int32_t InstanceCount();

private:
    int32_t WriteSample(const uint8_t *Data, int64_t Size, bool Key);
    int32_t FrameFromBitmap(const TBitmap &Bitmap);
    void Abandon();

    std::unique_ptr<TFileReplace> FOut; // the movie takes its name only once closed whole
    std::unique_ptr<QFile> FFile;
    TAVIFileOptions FOptions;
    int32_t FRowBytes = 0;
    int64_t FMoviStart = 0;  // offset of the "movi" code
    uint32_t FMaxSample = 0; // largest sample written
    bool FFailed = false;    // a write failed: the file cannot be completed
    struct TIndexEntry {
        uint32_t Code, Flags, Offset, Size;
    };
    std::vector<TIndexEntry> FIndex;
    std::vector<uint8_t> FFrame; // one frame's rows, reused
    std::vector<uint8_t> FJpeg;  // one compressed frame, reused
    int32_t FStreamSize = 0;
    int32_t FSamplesW = 0;
    int32_t FBytesW = 0;
};
