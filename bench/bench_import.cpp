// Imports of foreign files into an image slot from a file the system holds
// in its cache: an 8192 x 8192 16-bit grey TIFF in both byte orders and
// LZW-compressed, and a 4096 x 4096 Single WinSpec file, each beside a plain
// read of the same file into memory, the compressed TIFF also beside
// libtiff's own strip loop over it, in the same run. Wall time.
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "files/ImgImport_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/ImgBuff_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include "BenchFolder.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// The samples take 8192 * 8192 * 2 = 134,217,728 bytes, which fits the 32-bit byte count in the
// TIFF directory. The side itself goes into 16-bit entries, so it must stay below 65536.
constexpr int32_t kTiffSide = 8192;
constexpr int32_t kSpeSide = 4096;

// A 16-bit grey TIFF of one strip: a short directory, then the samples.
QString TiffFile(bool Big)
{
    // Each byte order has its own file. One that already exists is used as it is, so a change to
    // the layout or samples below shows only after the old file is deleted.
    const QString Name = BenchFolder("import") + (Big ? "mm.tif" : "ii.tif");
    if (QFile::exists(Name))
        return Name;
    // The converted value is appended as it lies in memory, which gives the wanted order on any
    // host: 42 becomes 00 2A for MM and 2A 00 for II.
    auto P16 = [&](QByteArray &B, uint16_t V) {
        const uint16_t W = Big ? qToBigEndian(V) : qToLittleEndian(V);
        B.append(reinterpret_cast<const char *>(&W), 2);
    };
    auto P32 = [&](QByteArray &B, uint32_t V) {
        const uint32_t W = Big ? qToBigEndian(V) : qToLittleEndian(V);
        B.append(reinterpret_cast<const char *>(&W), 4);
    };
    QByteArray H(Big ? "MM" : "II");
    P16(H, 42);
    P32(H, 8);
    P16(H, 8);
    // Samples start after 8 header bytes, a 2-byte entry count, 8 entries of 12 bytes and a 4-byte
    // next-directory offset: 110. The count written above, this 8 and the Entry calls below must
    // agree, or the strip offset points to the wrong byte.
    const uint32_t Data = 8 + 2 + 8 * 12 + 4;
    const uint32_t Bytes = uint32_t(kTiffSide) * kTiffSide * 2;
    auto Entry = [&](uint16_t Tag, uint16_t Type, uint32_t V) {
        P16(H, Tag);
        P16(H, Type);
        P32(H, 1);
        // A 16-bit value sits at the front of the four-byte field with zeros behind it. Sent
        // through P32 in the big-endian file, it would land in the last two bytes and read as 0.
        if (Type == 3) {
            P16(H, uint16_t(V));
            P16(H, 0);
        } else {
            P32(H, V);
        }
    };
    // TIFF requires the entries in ascending tag order, so a new one goes in at its place, not at
    // the end.
    Entry(256, 3, kTiffSide);
    Entry(257, 3, kTiffSide);
    Entry(258, 3, 16);
    Entry(259, 3, 1);
    Entry(262, 3, 1);
    Entry(273, 4, Data);
    Entry(277, 3, 1);
    Entry(279, 4, Bytes);
    // A zero offset ends the chain of directories and completes the 110 bytes.
    P32(H, 0);
    QFile F(Name);
    F.open(QIODevice::WriteOnly);
    F.write(H);
    std::vector<uint16_t> Row(kTiffSide);
    for (int32_t Y = 0; Y < kTiffSide; ++Y) {
        for (int32_t X = 0; X < kTiffSide; ++X)
            Row[size_t(X)] = uint16_t((X * 7 + Y * 13) & 0x3FFF);
        F.write(reinterpret_cast<const char *>(Row.data()), qint64(Row.size() * 2));
    }
    return Name;
}

// The same samples, LZW-coded with the horizontal predictor in strips of 16
// rows, written by libtiff.
QString TiffLzwFile()
{
    const QString Name = BenchFolder("import") + "lzw.tif";
    if (QFile::exists(Name))
        return Name;
    TIFF *T = TIFFOpen(Name.toLocal8Bit().constData(), "w");
    TIFFSetField(T, TIFFTAG_IMAGEWIDTH, uint32_t(kTiffSide));
    TIFFSetField(T, TIFFTAG_IMAGELENGTH, uint32_t(kTiffSide));
    TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(T, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    // Must follow the compression: libtiff accepts the predictor tag only once the LZW codec is
    // selected.
    TIFFSetField(T, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    // Gives 8192 / 16 = 512 strips of 262,144 decoded bytes each.
    TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    std::vector<uint16_t> Row(kTiffSide);
    for (int32_t Y = 0; Y < kTiffSide; ++Y) {
        for (int32_t X = 0; X < kTiffSide; ++X)
            Row[size_t(X)] = uint16_t((X * 7 + Y * 13) & 0x3FFF);
        TIFFWriteScanline(T, Row.data(), uint32_t(Y), 0);
    }
    // Closing flushes the last strip and writes the directory; without it the file could not be
    // read back.
    TIFFClose(T);
    return Name;
}

// libtiff alone: every strip decoded into one block, as its own loop does.
void LibtiffStrips(benchmark::State &State, const QString &Name)
{
    // Zero-filled on the first call, so its pages are touched before the clock runs. The size is
    // fixed, so Name must be a 16-bit grey image of kTiffSide squared.
    static std::vector<uint8_t> Into(size_t(kTiffSide) * kTiffSide * 2);
    for (auto _ : State) {
        // Opening is timed too, as Import also starts from a file name. The "c" turns off strip
        // chopping, so the strips are those stored in the file.
        TIFF *T = TIFFOpen(Name.toLocal8Bit().constData(), "rc");
        const tmsize_t Strip = TIFFStripSize(T);
        uint8_t *P = Into.data();
        for (uint32_t I = 0; I < TIFFNumberOfStrips(T); ++I) {
            const tmsize_t Got = TIFFReadEncodedStrip(T, I, P, Strip);
            if (Got <= 0)
                State.SkipWithError("strip failed");
            P += Got;
        }
        TIFFClose(T);
        benchmark::ClobberMemory();
    }
    // Counts decoded bytes, whereas PlainRead and Import count the bytes of the file. For the
    // compressed TIFF, compare the times rather than the rates.
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Into.size()));
}

QString SpeFile()
{
    const QString Name = BenchFolder("import") + "single.spe";
    if (QFile::exists(Name))
        return Name;
    // The header is all zeros except for the side, stored as a little-endian 16-bit number at
    // offsets 42 and 656. SpeHeaderSize must therefore be at least 658.
    QByteArray H(SpeHeaderSize, '\0');
    qToLittleEndian(uint16_t(kSpeSide), H.data() + 42);
    qToLittleEndian(uint16_t(kSpeSide), H.data() + 656);
    QFile F(Name);
    F.open(QIODevice::WriteOnly);
    F.write(H);
    std::vector<float> Row(kSpeSide);
    for (int32_t Y = 0; Y < kSpeSide; ++Y) {
        // Values run from -4095 to 1023.75 in quarter steps, so negative and fractional samples
        // both occur.
        for (int32_t X = 0; X < kSpeSide; ++X)
            Row[size_t(X)] = float(X) * 0.25f - float(Y);
        F.write(reinterpret_cast<const char *>(Row.data()), qint64(Row.size() * 4));
    }
    return Name;
}

PImgBuffer Slot()
{
    // One buffer serves every import benchmark. It starts as a 16 x 16 image and keeps what the
    // previous import left in it, which is why Import runs once before timing.
    static tImgBuff Buff;
    static const bool Made = [] {
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgTiffInitialize();
        ImgBuffCreate(&Buff, 1, 16, 16, QStringLiteral("BENCHIMPORT"), itFloat32, false);
        Buff.BufferServerID = -1; // nobody listens
        return true;
    }();
    (void)Made;
    return &Buff;
}

void PlainRead(benchmark::State &State, const QString &Name)
{
    static std::vector<char> Into;
    QFile F(Name);
    F.open(QIODevice::ReadOnly);
    // The block is shared between calls and resized to the current file, so the byte count below
    // is the file's size.
    Into.resize(size_t(F.size()));
    // Once untimed, so that the pages of the memory are there before the clock runs.
    F.read(Into.data(), qint64(Into.size()));
    for (auto _ : State) {
        // Without the rewind, every read after the first would start at the end of the file and
        // return nothing.
        F.seek(0);
        benchmark::DoNotOptimize(F.read(Into.data(), qint64(Into.size())));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Into.size()));
}

void Import(benchmark::State &State, const QString &Name)
{
    PImgBuffer B = Slot();
    const int64_t Size = QFile(Name).size();
    // The slot takes the image's size once, untimed, as a plain read has its memory.
    ImgImportFile(Name, B, 0, false, 0);
    // The result of the untimed import is not looked at; a file that cannot be imported is
    // reported from inside this loop.
    for (auto _ : State) {
        const bool Ok = ImgImportFile(Name, B, 0, false, 0);
        if (!Ok)
            State.SkipWithError("import failed");
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Size);
}

// The file is built while the argument is evaluated, before any timing starts. The big-endian
// import has no plain read of its own: its file has the same 134,217,838 bytes as this one.
void BM_PlainReadTiff16(benchmark::State &S) { PlainRead(S, TiffFile(false)); }
void BM_ImportTiff16LittleEndian(benchmark::State &S) { Import(S, TiffFile(false)); }
void BM_ImportTiff16BigEndian(benchmark::State &S) { Import(S, TiffFile(true)); }
void BM_PlainReadTiff16Lzw(benchmark::State &S) { PlainRead(S, TiffLzwFile()); }
void BM_LibtiffStripsTiff16Lzw(benchmark::State &S) { LibtiffStrips(S, TiffLzwFile()); }
void BM_ImportTiff16Lzw(benchmark::State &S) { Import(S, TiffLzwFile()); }
void BM_PlainReadSpe(benchmark::State &S) { PlainRead(S, SpeFile()); }
void BM_ImportSpeSingle(benchmark::State &S) { Import(S, SpeFile()); }

} // namespace

// Benchmarks run in the order registered, so each plain read comes just before the imports it is
// compared with.
BENCHMARK(BM_PlainReadTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTiff16LittleEndian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTiff16BigEndian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadTiff16Lzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffStripsTiff16Lzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTiff16Lzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadSpe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportSpeSingle)->Unit(benchmark::kMillisecond)->UseRealTime();
