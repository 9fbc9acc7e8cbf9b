/*
 * Checks the AVI writer from both ends: helper functions and default options are compared with
 * fixed numbers, and small movies are written to a temporary folder and read back by other
 * programs. The movie tests share one path: AviOptionsInit, Open, one write per frame, Close, and
 * then a look at the finished file. PythonWalk checks the container's structure and returns five
 * lines of text that the tests compare by position, while ffprobe and ffmpeg judge the stream and
 * the decoded pixels. Without those tools a test skips its remaining checks, so the checks that
 * need no tool come first.
 */
#include "files/AVICompression.h"
#include "files/AviFile32_L.h"

#include "imagebuffer/Canvas_L.h"

#include "TestFiles.h"
#include "TestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A 24-bit bitmap whose pixels tell their place and frame.
void FillFrame(TBitmap &B, int32_t W, int32_t H, int32_t Frame)
{
    // Format and size are set before any ScanLine call, because the rows are addressed as three
    // bytes per pixel, blue first. The values are cut to a byte: green is Y * 16 + Frame, so it
    // would repeat from row 16 on; the callers stay at 7 or 8 rows. Bytes after the last pixel of
    // a row are not written here.
    B.SetPixelFormat(pf24bit);
    B.SetSize(W, H);
    for (int32_t Y = 0; Y < H; ++Y) {
        uint8_t *Row = B.ScanLine(Y);
        for (int32_t X = 0; X < W; ++X) {
            Row[3 * X + 0] = uint8_t(X + Frame);      // B
            Row[3 * X + 1] = uint8_t(Y * 16 + Frame); // G
            Row[3 * X + 2] = uint8_t(200 - Frame);    // R
        }
    }
}

QString AviTool(const char *Name)
{
    // An empty string means that the tool is not on the search path; callers test for it and skip.
    return QStandardPaths::findExecutable(QString::fromLatin1(Name));
}

// Uses EXPECT rather than ASSERT because googletest's fatal assertions need a function returning
// void. A failure is therefore recorded and the output so far is still returned. A failed assert
// in the Python script shows up here as a nonzero exit code with its message on standard error.
QByteArray RunAviTool(const QString &Program, const QStringList &Args)
{
    QProcess P;
    P.start(Program, Args);
    EXPECT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

// Walks the RIFF tree with Python's struct module, checks every size and the
// index against the chunks, and prints what it found.
const char *RiffWalk = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:4] == b'RIFF' and d[8:12] == b'AVI ', d[:12]
assert struct.unpack_from('<I', d, 4)[0] == len(d) - 8, 'riff size'
def chunks(start, end):
    p = start
    while p < end:
        cid, size = struct.unpack_from('<4sI', d, p)
        yield cid, p, size
        p += 8 + size + (size & 1)
    assert p == end, ('chunk walk', p, end)
top = {}
for cid, p, size in chunks(12, len(d)):
    key = d[p+8:p+12].decode() if cid == b'LIST' else cid.decode()
    top[key] = (p, size)
hp, hs = top['hdrl']
inner = {(d[p+8:p+12] if c == b'LIST' else c).decode(): (p, s) for c, p, s in chunks(hp + 12, hp + 8 + hs)}
ap, _ = inner['avih']
us, _, _, flags, frames, _, streams, buf, w, h = struct.unpack_from('<10I', d, ap + 8)
sp, ss = inner['strl']
strl = {c.decode(): (p, s) for c, p, s in chunks(sp + 12, sp + 8 + ss)}
hp2, _ = strl['strh']
typ, handler, _, _, _, scale, rate, start, length, sbuf, quality, ssize = struct.unpack_from('<4s4s10I', d, hp2 + 8)
rc = struct.unpack_from('<4h', d, hp2 + 8 + 48)
fp, fs = strl['strf']
bsize, bw, bh, planes, bits, comp, isize = struct.unpack_from('<IiiHH4sI', d, fp + 8)
mp, ms = top['movi']
ip, isz = top['idx1']
entries = [struct.unpack_from('<4sIII', d, ip + 8 + 16 * i) for i in range(isz // 16)]
for cid, fl, off, sz in entries:
    at = mp + 8 + off
    assert d[at:at+4] == cid and struct.unpack_from('<I', d, at + 4)[0] == sz, ('idx', off)
frames_in_movi = [c for c, p, s in chunks(mp + 12, mp + 8 + ms)]
print(us, flags, frames, streams, w, h)
print(typ.decode(), handler.decode(), scale, rate, start, length, quality, rc)
print(fs, bsize, bw, bh, planes, bits, comp.decode('latin1').strip('\0'), isize)
print(len(entries), ','.join(sorted(set(c.decode() for c, _, _, _ in entries))), ','.join(str(f) for _, f, _, _ in entries))
print(len(frames_in_movi), 'strn' in strl and d[strl['strn'][0]+8:].split(b'\0')[0].decode() or '')
)PY";

QString PythonWalk(const QString &File)
{
    const QString Py = AviTool("python3");
    if (Py.isEmpty())
        return {};
    // With -c, Python puts the first argument after the script into sys.argv[1], which is where
    // the script looks for the file name.
    return QString::fromUtf8(RunAviTool(Py, {"-c", RiffWalk, File}));
}

// googletest builds a new fixture object for each test, so MakeTempFolder runs once per test.
class AviWriter : public ::testing::Test {
protected:
    QString Dir = testutil::MakeTempFolder("avi");
};

TEST(AviFormat, RowsFrameHeaderAndHandlerCode)
{
    // Rows are rounded up to the alignment in bits: 101 * 24 = 2424 bits become 2432, or 304
    // bytes, while 100 * 24 = 2400 is already a multiple of 32 and stays at 300. With an alignment
    // of 8, seven 8-bit pixels take exactly 7 bytes.
    EXPECT_EQ(AviBytesPerScanline(101, 24, 32), 304);
    EXPECT_EQ(AviBytesPerScanline(100, 24, 32), 300);
    EXPECT_EQ(AviBytesPerScanline(9, 1, 32), 4);
    EXPECT_EQ(AviBytesPerScanline(7, 8, 8), 7);
    // The first character lands in the lowest byte ('M' is 0x4D), so the code reads as text in a
    // little-endian file. Names shorter than four characters are filled with spaces, 0x20.
    EXPECT_EQ(AviHandlerCode("MSVC"), 0x4356534Du);
    EXPECT_EQ(AviHandlerCode("ab"), 0x20206261u);

    const QByteArray H = AviFrameHeader(101, 7);
    ASSERT_EQ(H.size(), 40);
    // Reads a little-endian value; the cast to uint8_t keeps bytes from 0x80 up from being
    // sign-extended into the higher bits.
    auto U32 = [&](int At) { return uint32_t(uint8_t(H[At])) | uint32_t(uint8_t(H[At + 1])) << 8 |
                                    uint32_t(uint8_t(H[At + 2])) << 16 | uint32_t(uint8_t(H[At + 3])) << 24; };
    EXPECT_EQ(U32(0), 40u);
    EXPECT_EQ(U32(4), 101u);
    EXPECT_EQ(U32(8), 7u);
    // Two 16-bit fields read as one: 1 plane in the low half, 24 bits per pixel in the high half.
    EXPECT_EQ(U32(12), 1u | 24u << 16);
    EXPECT_EQ(U32(16), 0u);
    EXPECT_EQ(U32(20), 304u * 7);

    TAVIFileOptions O;
    // A value set beforehand shows that AviOptionsInit overwrites the options instead of filling
    // only unset ones.
    O.Quality = 1;
    AviOptionsInit(O, 640, 480);
    EXPECT_EQ(O.Width, 640);
    EXPECT_EQ(O.Handler, "MSVC");
    EXPECT_EQ(O.Quality, 9999);
    EXPECT_EQ(O.FrameRate, 18.0);
    EXPECT_EQ(O.KeyFrameEvery, 5);
    EXPECT_EQ(O.Flags, 6);
    EXPECT_TRUE(O.Compress && O.ShowDialog);

    EXPECT_FALSE(AviFileLoadLibrary());
    EXPECT_FALSE(AviFileLibraryLoaded());
}

// Three uncompressed frames of an odd width: Python walks the RIFF tree and
// finds every size, the index and the rows bottom-up, and ffprobe reads the
// stream as we describe it.
TEST_F(AviWriter, UncompressedMovieIsReadByOtherTools)
{
    // 101 pixels take 303 bytes, so each stored row needs one byte of padding; a width divisible
    // by four would not exercise that.
    const int32_t W = 101, H = 7;
    const QString File = Dir + "/three.avi";
    TAVIFileOptions O;
    AviOptionsInit(O, W, H);
    O.Compress = false;
    O.FrameRate = 29.97;
    O.Name = "Buffer movie";
    TAVICompressor C;
    ASSERT_EQ(C.Open(File, O), 0);
    TBitmap B;
    for (int32_t F = 0; F < 3; ++F) {
        FillFrame(B, W, H, F);
        ASSERT_EQ(C.WriteFrame(B), 0);
        EXPECT_EQ(C.StreamSize(), F + 1);
        EXPECT_EQ(C.BytesW(), 304 * H);
    }
    EXPECT_EQ(C.Close(), 0);
    EXPECT_FALSE(C.IsOpen());

    // Frame 1 sits after frame 0's chunk; its first stored row is the image's bottom row.
    const QByteArray D = testutil::ReadFileBytes(File);
    const qsizetype Movi = D.indexOf("movi00db"); // not the "movi" of the stream name
    ASSERT_GT(Movi, 0);
    // Skips the "movi" tag, frame 0's 8-byte chunk header with its 304 * 7 = 2128 bytes, and frame
    // 1's own header. 2128 is even, so no RIFF pad byte lies between the two chunks.
    const qsizetype Frame1 = Movi + 4 + (8 + 304 * H) + 8;
    ASSERT_EQ(D.mid(Frame1 - 8, 4), QByteArray("00db"));
    EXPECT_EQ(uint8_t(D[Frame1 + 0]), 0 + 1);          // B of (0, H-1)
    EXPECT_EQ(uint8_t(D[Frame1 + 1]), (H - 1) * 16 + 1); // G
    EXPECT_EQ(uint8_t(D[Frame1 + 2]), 199);            // R
    EXPECT_EQ(uint8_t(D[Frame1 + 303]), 0);             // row padding

    const QString Walk = PythonWalk(File);
    if (Walk.isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    const QStringList L = Walk.split('\n');
    // 33367 is the frame time in microseconds, 1000000 / 29.97 rounded; the stream header keeps
    // the rate as 29970 / 1000. The rectangle's right and bottom are the last pixel's coordinates,
    // 100 and 6.
    EXPECT_EQ(L[0], "33367 16 3 1 101 7");
    EXPECT_EQ(L[1], "vids MSVC 1000 29970 0 3 9999 (0, 0, 100, 6)");
    // The two spaces before 2128 enclose an empty field: an uncompressed stream's compression code
    // is four zero bytes, which the script strips.
    EXPECT_EQ(L[2], "40 40 101 7 1 24  2128");
    EXPECT_EQ(L[3], "3 00db 16,16,16");
    EXPECT_EQ(L[4], "3 Buffer movie");

    const QString Probe = AviTool("ffprobe");
    if (Probe.isEmpty())
        GTEST_SKIP() << "ffprobe (ffmpeg) is installed by scripts/install-deps.sh";
    const QString Out = QString::fromUtf8(
        RunAviTool(Probe, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height,nb_read_frames,r_frame_rate", "-of",
                    "default=noprint_wrappers=1", File}));
    EXPECT_TRUE(Out.contains("codec_name=rawvideo")) << Out.toStdString();
    EXPECT_TRUE(Out.contains("width=101")) << Out.toStdString();
    EXPECT_TRUE(Out.contains("height=7")) << Out.toStdString();
    // ffprobe prints the fraction in lowest terms, so 29970/1000 appears as 2997/100.
    EXPECT_TRUE(Out.contains("r_frame_rate=2997/100")) << Out.toStdString();
    EXPECT_TRUE(Out.contains("nb_read_frames=3")) << Out.toStdString();
}

// Compressed movies hold JPEG pictures that ffmpeg decodes back to the frame
// (within JPEG's error), from 8-bit and 32-bit bitmaps and packed frames.
TEST_F(AviWriter, CompressedMovieDecodesToTheFrames)
{
    const int32_t W = 64, H = 48;
    const QString File = Dir + "/mjpg.avi";
    TAVIFileOptions O;
    AviOptionsInit(O, W, H);
    TAVICompressor C;
    ASSERT_EQ(C.Open(File, O), 0);

    TBitmap Grey;
    Grey.SetPixelFormat(pf8bit);
    Grey.SetSize(W, H);
    for (int32_t Y = 0; Y < H; ++Y)
        std::memset(Grey.ScanLine(Y), Y < H / 2 ? 40 : 220, size_t(W));
    ASSERT_EQ(C.WriteFrame(Grey), 0);

    TBitmap Wide;
    Wide.SetPixelFormat(pf32bit);
    Wide.SetSize(W, H);
    Wide.Image().fill(qRgb(250, 10, 10));
    ASSERT_EQ(C.WriteFrame(Wide), 0);

    // A packed frame is the 40-byte header followed directly by the pixels. Here 64 * 3 = 192 is
    // already a multiple of four, so the rows need no padding; another width would.
    QByteArray Dib = AviFrameHeader(W, H);
    Dib.append(QByteArray(W * 3 * H, char(128)));
    ASSERT_EQ(C.WriteFrameDIB(reinterpret_cast<const uint8_t *>(Dib.constData()), Dib.size()), 0);
    ASSERT_EQ(C.Close(), 0);

    const QString Walk = PythonWalk(File);
    if (Walk.isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    const QStringList L = Walk.split('\n');
    // The options still carry the default handler MSVC, but with Compress left on the stream is
    // expected to name MJPG. 18000 / 1000 is the default rate of 18 frames per second.
    EXPECT_TRUE(L[1].startsWith("vids MJPG 1000 18000 0 3")) << L[1].toStdString();
    EXPECT_TRUE(L[2].contains(" MJPG ")) << L[2].toStdString();
    EXPECT_EQ(L[3], "3 00dc 16,16,0"); // the packed frame is not a key frame

    const QString Ffmpeg = AviTool("ffmpeg");
    if (Ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is installed by scripts/install-deps.sh";
    const QByteArray Rgb = RunAviTool(Ffmpeg, {"-v", "error", "-i", File, "-f", "rawvideo", "-pix_fmt",
                                        "rgb24", "-"});
    ASSERT_EQ(Rgb.size(), 3 * W * H * 3);
    // The raw output has no headers or row padding: frames follow one another, so row Y of frame F
    // is row F * H + Y of the whole. Channels run red, green, blue, the reverse of the bitmap
    // rows.
    auto Px = [&](int F, int X, int Y, int Ch) { return int(uint8_t(Rgb[((F * H + Y) * W + X) * 3 + Ch])); };
    EXPECT_NEAR(Px(0, 10, 2, 1), 40, 6);   // top half of the grey frame, top-down
    EXPECT_NEAR(Px(0, 10, 40, 1), 220, 6); // bottom half
    EXPECT_NEAR(Px(1, 30, 30, 0), 250, 8);
    EXPECT_NEAR(Px(1, 30, 30, 2), 10, 8);
    EXPECT_NEAR(Px(2, 5, 5, 1), 128, 4);
}

TEST_F(AviWriter, RefusalsLeaveTheMovieWhole)
{
    const QString File = Dir + "/refuse.avi";
    TAVIFileOptions O;
    AviOptionsInit(O, 16, 8);
    O.Compress = false;
    TAVICompressor C;
    EXPECT_EQ(C.Close(), 0); // never opened

    // Sizes and rates that no movie can have; a folder that does not exist.
    struct Case {
        // The 65535 x 65535 case has valid single values, but its rows of 196608 bytes add up to
        // about 12.9 GB, more than a 32-bit chunk size can hold; hence AviErrBadSize and not
        // AviErrBadParam.
        int32_t W, H;
        double Fps;
        QString Name;
        int32_t Code;
    } Cases[] = {{0, 8, 18, File, AviErrBadParam},         {16, -1, 18, File, AviErrBadParam},
                 {16, 8, 0, File, AviErrBadParam},         {16, 8, qQNaN(), File, AviErrBadParam},
                 {65535, 65535, 18, File, AviErrBadSize},  {16, 8, 18, Dir + "/no/such/x.avi", AviErrFileOpen}};
    for (const Case &K : Cases) {
        TAVIFileOptions Bad = O;
        Bad.Width = K.W;
        Bad.Height = K.H;
        Bad.FrameRate = K.Fps;
        EXPECT_EQ(C.Open(K.Name, Bad), K.Code) << K.W << " " << K.H << " " << K.Fps;
        EXPECT_FALSE(C.IsOpen());
    }

    // The same compressor opens normally after all the refusals, so a failed Open must leave no
    // state behind that blocks the next one.
    ASSERT_EQ(C.Open(File, O), 0);
    TBitmap B;
    FillFrame(B, 16, 8, 0);
    ASSERT_EQ(C.WriteFrame(B), 0);
    TBitmap Other;
    // Width 15 is chosen with care: 45 bytes round up to 48, the same row size as width 16, so
    // comparing byte counts alone would let this frame through.
    FillFrame(Other, 15, 8, 1);
    EXPECT_EQ(C.WriteFrame(Other), AviErrBadFormat);
    // Ten bytes are fewer than the 40-byte header, so the length has to be checked before any
    // header field is read.
    const uint8_t Short[10] = {};
    EXPECT_EQ(C.WriteFrameDIB(Short, sizeof Short), AviErrBadFormat);
    // The pixel data has the right length for 16 x 8, but the header says 8 x 8; the header's own
    // size must be compared with the movie's.
    QByteArray WrongDib = AviFrameHeader(8, 8);
    WrongDib.append(QByteArray(16 * 3 * 8, '\0'));
    EXPECT_EQ(C.WriteFrameDIB(reinterpret_cast<const uint8_t *>(WrongDib.constData()), WrongDib.size()),
              AviErrBadFormat);
    // Refused frames must not be counted, and the walk below confirms that the index lists one
    // chunk.
    EXPECT_EQ(C.StreamSize(), 1);
    ASSERT_EQ(C.Close(), 0);

    const QString Walk = PythonWalk(File);
    if (Walk.isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    EXPECT_TRUE(Walk.split('\n')[3].startsWith("1 00db")) << Walk.toStdString();
}

TEST(AviCompressors, CountedWhileAlive)
{
    // Counted relative to the starting value, so compressors alive elsewhere in the process do not
    // disturb the result. The inner block destroys both objects before the last check.
    const int32_t Before = TAVICompressor::InstanceCount();
    {
        TAVICompressor A, B;
        EXPECT_EQ(TAVICompressor::InstanceCount(), Before + 2);
    }
    EXPECT_EQ(TAVICompressor::InstanceCount(), Before);
}

} // namespace
