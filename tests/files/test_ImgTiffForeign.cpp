// TIFF files of other programs through libtiff: fixtures written by libtiff's
// own tiffcp and by a writer on Python's standard library, each with known
// samples, read into image slots with their values and types; forged and
// truncated files refused with a reason.
#include "EventRecorder.h"
#include "ForeignFixtures.h"
#include "PythonRun.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Array_L.h"
#include "core/Memory_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <sys/resource.h>

namespace {

// A TIFF writer on the standard library alone: W x H pixels of SPP samples
// of BITS in FORMAT (1 unsigned, 2 signed, 3 float), PAGES directories, two
// rows per strip, chunky (PLANAR 1) or one plane after the other (2), in
// byte order ORDER ("<" or ">"). Sample c of pixel (x, y) on page p is
// (x*1777 + y*2903 + p*7919 + c*101) mod 65536, cut to BITS (signed: moved
// down by half the range; float: times 0.25 minus 1000.5).
const char *const PyTiff = R"PY(
import struct, sys
path, order, w, h, pages, spp, bits, fmt, photo, planar = sys.argv[1:]
w, h, pages, spp, bits, fmt, photo, planar = map(int, (w, h, pages, spp, bits, fmt, photo, planar))
code = {(1, 8): 'B', (1, 16): 'H', (1, 32): 'I', (2, 8): 'b', (2, 16): 'h', (2, 32): 'i',
        (3, 32): 'f', (3, 64): 'd'}[(fmt, bits)]
def value(x, y, p, c):
    v = (x * 1777 + y * 2903 + p * 7919 + c * 101) % 65536
    if fmt == 3:
        return v * 0.25 - 1000.5
    v %= 1 << min(bits, 16)
    if fmt == 2:
        v -= 1 << (min(bits, 16) - 1)
    return v
rows = 2
strips_per_plane = (h + rows - 1) // rows
out = bytearray(b'II*\0' if order == '<' else b'MM\0*') + bytearray(4)
prev = 4
for p in range(pages):
    strips = []
    planes = range(spp) if planar == 2 else [None]
    for plane in planes:
        for s in range(strips_per_plane):
            data = []
            for y in range(s * rows, min(h, s * rows + rows)):
                for x in range(w):
                    for c in ([plane] if plane is not None else range(spp)):
                        data.append(value(x, y, p, c))
            strips.append(struct.pack(order + code * len(data), *data))
    offsets = []
    for s in strips:
        offsets.append(len(out))
        out += s
    if len(out) % 2:
        out += b'\0'
    extra = bytearray()
    n = len(strips)
    entries = [(256, 4, 1, [w]), (257, 4, 1, [h]), (258, 3, spp, [bits] * spp), (259, 3, 1, [1]),
               (262, 3, 1, [photo]), (273, 4, n, offsets), (277, 3, 1, [spp]), (278, 4, 1, [rows]),
               (279, 4, n, [len(s) for s in strips]), (284, 3, 1, [planar]), (339, 3, spp, [fmt] * spp)]
    ifd = len(out)
    dir_size = 2 + 12 * len(entries) + 4
    value_at = ifd + dir_size
    body = struct.pack(order + 'H', len(entries))
    for tag, typ, count, vals in entries:
        packed = struct.pack(order + ('H' if typ == 3 else 'I') * count, *vals)
        if len(packed) <= 4:
            body += struct.pack(order + 'HHI', tag, typ, count) + packed.ljust(4, b'\0')
        else:
            body += struct.pack(order + 'HHII', tag, typ, count, value_at + len(extra))
            extra += packed
    body += b'\0\0\0\0'
    out += body + extra
    struct.pack_into(order + 'I', out, prev, ifd)
    prev = ifd + 2 + 12 * len(entries)
open(path, 'wb').write(out)
)PY";

struct tLayout {
    int Spp = 1, Bits = 16, Fmt = 1, Photo = 1, Planar = 1, Pages = 1;
    bool Big = false;
};

double Expected(int X, int Y, int P, int C, const tLayout &L)
{
    const int V = (X * 1777 + Y * 2903 + P * 7919 + C * 101) % 65536;
    if (L.Fmt == 3)
        return V * 0.25 - 1000.5;
    const int B = std::min(L.Bits, 16);
    int R = V % (1 << B);
    if (L.Fmt == 2)
        R -= 1 << (B - 1);
    return R;
}

constexpr int kW = 37, kH = 23;

class ForeignTiff : public ::testing::Test {
protected:
    void SetUp() override
    {
        Buff = FBuffs.New(QStringLiteral("FOREIGN"), 3, 8, 8, itFloat32);
        Dir = testutil::MakeTempFolder("foreign");
        ImgFileErrorDetails.clear();
    }
    QString Write(const QString &Name, const tLayout &L)
    {
        const QString F = Dir + "/" + Name;
        testutil::PythonRun(PyTiff, {F, L.Big ? ">" : "<", QString::number(kW), QString::number(kH),
                                     QString::number(L.Pages), QString::number(L.Spp), QString::number(L.Bits),
                                     QString::number(L.Fmt), QString::number(L.Photo), QString::number(L.Planar)});
        EXPECT_TRUE(QFile::exists(F));
        return F;
    }
    int32_t Handle(int32_t I = 0) { return ImgGetDataHandle(Buff, I); }
    // The grey item at (X, Y) as its own type holds it.
    static double Grey(int32_t H, int32_t X, int32_t Y)
    {
        const uint8_t *P = static_cast<const uint8_t *>(ArrGetLine(H, Y));
        const int32_t Type = ArrGetItemType(H);
        const size_t At = size_t(X) * size_t(TypeGetSize(Type));
        auto As = [&](auto V) {
            std::memcpy(&V, P + At, sizeof V);
            return double(V);
        };
        switch (Type) {
        case itByte: return As(uint8_t());
        case itWord: return As(uint16_t());
        case itInt16: return As(int16_t());
        case itWord32: return As(uint32_t());
        case itInt32: return As(int32_t());
        case itFloat32: return As(float());
        case itFloat64: return As(double());
        default: return -1e300;
        }
    }
    // Every pixel of image I against page P of layout L.
    void ExpectPixels(const tLayout &L, int P, int32_t I = 0)
    {
        const int32_t H = Handle(I);
        int32_t W = 0, Ht = 0;
        ASSERT_TRUE(ArrGetSize(H, W, Ht));
        ASSERT_EQ(W, kW);
        ASSERT_EQ(Ht, kH);
        TArrSession S(H, ArrSessionRead);
        int Wrong = 0;
        for (int Y = 0; Y < kH; ++Y) {
            for (int X = 0; X < kW; ++X) {
                if (L.Spp >= 3) {
                    uint8_t Item[12] = {};
                    ArrGetItemXY(H, X, Y, Item);
                    const int Size = int(TypeGetSize(ArrGetItemType(H))) / 3;
                    for (int C = 0; C < 3; ++C) {
                        // Colour items hold blue first.
                        const uint8_t *P8 = Item + (2 - C) * Size;
                        double V = 0;
                        if (Size == 1)
                            V = *P8;
                        else if (Size == 2)
                            V = *reinterpret_cast<const uint16_t *>(P8);
                        else
                            V = *reinterpret_cast<const float *>(P8);
                        Wrong += V != Expected(X, Y, P, C, L);
                    }
                } else {
                    const double V = Grey(H, X, Y);
                    if (V != Expected(X, Y, P, 0, L) && Wrong++ == 0)
                        ADD_FAILURE() << "first at " << X << "," << Y << ": " << V << " for " << Expected(X, Y, P, 0, L);
                }
            }
        }
        EXPECT_EQ(Wrong, 0);
    }

    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    PImgBuffer Buff = nullptr;
    QString Dir;
};

} // namespace

TEST_F(ForeignTiff, EveryCodingAndLayoutLibtiffWritesReadsExactly)
{
    const tLayout L;
    const QString Src = Write("base.tif", L);
    struct {
        const char *Name;
        QStringList Args;
    } Cases[] = {
        {"plain", {}},
        {"lzw", {"-c", "lzw"}},
        {"lzw_predictor", {"-c", "lzw:2"}},
        {"deflate", {"-c", "zip"}},
        {"deflate_predictor", {"-c", "zip:2"}},
        {"packbits", {"-c", "packbits"}},
        {"tiles", {"-t", "-w", "16", "-l", "16"}},
        {"tiles_lzw", {"-t", "-w", "16", "-l", "16", "-c", "lzw:2"}},
        {"big_endian", {"-B"}},
        {"bits_lsb_first", {"-f", "lsb2msb"}},
        {"big_endian_strips_of_one_row", {"-B", "-r", "1"}},
        {"big_endian_deflate_rows_of_one", {"-B", "-c", "zip", "-r", "1"}},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Out = Dir + "/" + C.Name + ".tif";
        ASSERT_EQ(foreign::Run("tiffcp", C.Args + QStringList{Src, Out}).Exit, 0);
        ASSERT_TRUE(ImgImportFile(Out, Buff, 0, false, 0)) << ImgFileErrorDetails.toStdString();
        EXPECT_EQ(ArrGetItemType(Handle()), itWord);
        ExpectPixels(L, 0);
        const TDataHdrImg &H = Buff->ImgArr[0].DataHdrImg;
        EXPECT_EQ(H.NumBits, 16);
        EXPECT_EQ(H.visZmin, 0.0f);
        // The same file through the 16-bit reader and its preview route.
        TTIFFGraphic G;
        ASSERT_NO_THROW(G.LoadFromFile(Out));
        ASSERT_TRUE(TiffImage16.Valid);
        EXPECT_EQ(static_cast<const uint16_t *>(TiffImage16.Data)[kW + 1], uint16_t(Expected(1, 1, 0, 0, L)));
    }
}

TEST_F(ForeignTiff, SampleTypesLandInTheirItemTypes)
{
    struct {
        const char *Name;
        tLayout L;
        int32_t Type;
    } Cases[] = {
        {"grey u8", {1, 8, 1}, itByte},
        {"grey s8", {1, 8, 2}, itInt16},
        {"grey u16 big-endian", {1, 16, 1, 1, 1, 1, true}, itWord},
        {"grey s16", {1, 16, 2}, itInt16},
        {"grey u32", {1, 32, 1}, itWord32},
        {"grey s32 big-endian", {1, 32, 2, 1, 1, 1, true}, itInt32},
        {"grey float", {1, 32, 3}, itFloat32},
        {"grey double big-endian", {1, 64, 3, 1, 1, 1, true}, itFloat64},
        {"grey with an extra sample", {2, 16, 1}, itWord},
        {"rgb u8", {3, 8, 1, 2}, itRGB24},
        {"rgb u8 planar", {3, 8, 1, 2, 2}, itRGB24},
        {"rgb u16 planar big-endian", {3, 16, 1, 2, 2, 1, true}, itRGB48},
        {"rgba u16", {4, 16, 1, 2}, itRGB48},
        {"rgb float", {3, 32, 3, 2}, itRGBF32},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString F = Write(QString::fromLatin1(C.Name).replace(' ', '_') + ".tif", C.L);
        ASSERT_TRUE(ImgImportFile(F, Buff, 0, false, 0)) << ImgFileErrorDetails.toStdString();
        EXPECT_EQ(ArrGetItemType(Handle()), C.Type);
        ExpectPixels(C.L, 0);
        EXPECT_EQ(Buff->ImgArr[0].DataHdrImg.IndexPalette, C.L.Spp >= 3 ? ImgPaletteRGB : 0);
    }
    // Tiles of floats, as libtiff cuts them.
    const tLayout Float{1, 32, 3};
    const QString Tiled = Dir + "/float_tiles.tif";
    ASSERT_EQ(foreign::Run("tiffcp", {"-t", "-w", "16", "-l", "16", "-c", "zip", Write("float.tif", Float), Tiled}).Exit,
              0);
    ASSERT_TRUE(ImgImportFile(Tiled, Buff, 0, false, 0)) << ImgFileErrorDetails.toStdString();
    ExpectPixels(Float, 0);
}

TEST_F(ForeignTiff, EveryPageGoesToItsOwnImage)
{
    tLayout L;
    L.Pages = 3;
    const QString F = Write("three.tif", L);
    EXPECT_EQ(ImgCnvrGetImageCount(F), 3);
    EXPECT_EQ(TTiffForeign::PageCount(F), 3);
    for (int P = 0; P < 3; ++P) {
        SCOPED_TRACE(P);
        ASSERT_TRUE(ImgImportFile(F, Buff, 0, false, P));
        ExpectPixels(L, P);
        TTIFFGraphic G;
        G.SetPage(P);
        ASSERT_NO_THROW(G.LoadFromFile(F));
        EXPECT_EQ(static_cast<const uint16_t *>(TiffImage16.Data)[0], uint16_t(Expected(0, 0, P, 0, L)));
    }
    EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 3));
    EXPECT_FALSE(ImgFileErrorDetails.isEmpty());
    // The open flow puts the pages into three images.
    ASSERT_TRUE(ImgFileOpenSeries(Buff, F, 0));
    for (int P = 0; P < 3; ++P) {
        SCOPED_TRACE(P);
        ExpectPixels(L, P, P);
    }
}

TEST_F(ForeignTiff, CutAndForgedFilesAreRefusedWithAReason)
{
    const tLayout L;
    const QString Plain = Write("plain.tif", L);
    const QString Lzw = Dir + "/lzw.tif";
    ASSERT_EQ(foreign::Run("tiffcp", {"-c", "lzw", Plain, Lzw}).Exit, 0);
    // A slot that holds an image keeps it when a file is refused.
    ASSERT_TRUE(ImgSetSize(Buff, 0, 5, 4, itFloat32));
    for (const QString &Src : {Plain, Lzw}) {
        const QByteArray Whole = foreign::FileBytes(Src);
        for (int Percent : {10, 50, 99}) {
            SCOPED_TRACE(QString("%1 cut at %2 %").arg(Src).arg(Percent).toStdString());
            const QString F = Dir + QString("/cut%1.tif").arg(Percent);
            foreign::WriteBytes(F, Whole.left(Whole.size() * Percent / 100));
            ImgFileErrorDetails.clear();
            if (ImgImportFile(F, Buff, 0, false, 0)) {
                ExpectPixels(L, 0);
                ASSERT_TRUE(ImgSetSize(Buff, 0, 5, 4, itFloat32));
                continue;
            }
            EXPECT_FALSE(ImgFileErrorDetails.isEmpty());
            EXPECT_EQ(ArrGetWidth(Handle()), 5);
        }
    }
    // The strips of the plain file cut off: the reason says so.
    {
        const QString F = Dir + "/short.tif";
        foreign::TTiffBuilder B(false);
        for (foreign::tEntry E : std::vector<foreign::tEntry>{{256, 4, {kW}}, {257, 4, {kH}}, {258, 3, {16}},
                                                            {259, 3, {1}}, {262, 3, {1}},
                                                            {273, 4, {foreign::TTiffBuilder::At(0)}},
                                                            {277, 3, {1}}, {279, 4, {kW * kH * 2}}})
            B.Add(E);
        foreign::WriteBytes(F, B.Build(QByteArray(kW * kH, '\x11')));
        ImgFileErrorDetails.clear();
        EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 0));
        EXPECT_EQ(ImgFileErrorDetails, QString::fromLatin1(TiffTextTruncated));
    }
    // Size claims far beyond what the file holds, compressed or not: refused
    // before the image's memory is taken.
    struct {
        const char *Name;
        uint32_t W, H;
        uint32_t Compression;
        QString Reason;
    } Claims[] = {
        {"10000 x 10000 in a few bytes", 10000, 10000, 1, TiffTextTruncated},
        {"30000 x 30000 in a few bytes", 30000, 30000, 1, TiffTextTruncated},
        {"LZW strip beyond the file", 10000, 10000, 5, TiffTextTruncated},
        {"beyond any image", 100000, 100000, 1, TiffTextTooBig},
    };
    for (auto &C : Claims) {
        SCOPED_TRACE(C.Name);
        foreign::TTiffBuilder B(false);
        for (foreign::tEntry E : std::vector<foreign::tEntry>{{256, 4, {C.W}}, {257, 4, {C.H}}, {258, 3, {16}},
                                                            {259, 3, {C.Compression}}, {262, 3, {1}},
                                                            {273, 4, {foreign::TTiffBuilder::At(0)}},
                                                            {277, 3, {1}}, {279, 4, {C.W * 2}}})
            B.Add(E);
        const QString F = Dir + "/claim.tif";
        foreign::WriteBytes(F, B.Build(QByteArray(40, '\x22')));
        const uint64_t Before = MemInUse;
        ImgFileErrorDetails.clear();
        EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 0));
        EXPECT_EQ(ImgFileErrorDetails, C.Reason);
        EXPECT_LT(MemInUse, Before + (1u << 20));
        EXPECT_EQ(ArrGetWidth(Handle()), 5);
    }
}

// Eight samples of 16 bits over 65021 x 1027 pixels claim a gigabyte of
// decoded strip; the file holds a few bytes. Neither the program's open nor
// the 16-bit loader may take memory for the claim.
TEST_F(ForeignTiff, AStripClaimingAGigabyteCostsWhatTheFileHolds)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool UnderAsan = true;
#else
    constexpr bool UnderAsan = false;
#endif
    const auto MinorFaults = [] {
        rusage U{};
        getrusage(RUSAGE_SELF, &U);
        return int64_t(U.ru_minflt);
    };
    // A stream that decodes to a few hundred zero bytes.
    const QByteArray Deflated = qCompress(QByteArray(300, '\0')).mid(4);
    struct {
        const char *Name;
        uint32_t Compression;
        QByteArray Data;
        bool Counts;
        QString Reason; // the whole text, or a part of libtiff's
        bool Whole;
    } Cases[] = {
        {"a coding no decoder knows, no byte counts", 139, QByteArray(8, 'n'), false,
         "Cannot load image. The compression scheme is not supported for TIF/TIFF files.", true},
        // Its decoder runs out of data: the page was read, not refused early.
        {"deflate of a few hundred bytes", 8, Deflated, true, "ZIPDecode", false},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        foreign::TTiffBuilder B(false);
        std::vector<foreign::tEntry> E = {{256, 3, {65021}},         {257, 3, {1027}}, {258, 3, std::vector<uint32_t>(8, 16)},
                                          {259, 3, {C.Compression}}, {262, 3, {1}},    {273, 4, {foreign::TTiffBuilder::At(0)}},
                                          {277, 3, {8}}};
        if (C.Counts)
            E.push_back({279, 4, {uint32_t(C.Data.size())}});
        for (const foreign::tEntry &X : E)
            B.Add(X);
        const QString F = Dir + "/claim8.tif";
        foreign::WriteBytes(F, B.Build(C.Data));
        const int64_t Before = MinorFaults();
        ImgFileErrorDetails.clear();
        EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 0));
        const auto Says = [&](const QString &Text) { return C.Whole ? Text == C.Reason : Text.contains(C.Reason); };
        EXPECT_TRUE(Says(ImgFileErrorDetails)) << ImgFileErrorDetails.toStdString();
        TTIFFGraphic G;
        try {
            G.LoadFromFile(F);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception &X) {
            EXPECT_TRUE(Says(QString::fromUtf8(X.what()))) << X.what();
        }
        // Pages of 4 KiB: far below the 128 MB of the image, let alone the
        // gigabyte of the strip. ASan writes the shadow of every block it
        // frees, untouched or not, so there the count measures its own books.
        if (!UnderAsan) {
            EXPECT_LT(MinorFaults() - Before, 8000);
        }
        EXPECT_EQ(ArrGetWidth(Handle()), 8) << "the slot keeps its image";
    }
}

TEST_F(ForeignTiff, LibtiffsReasonReachesTheMessage)
{
    const tLayout L;
    const QString Lzw = Dir + "/broken.tif";
    ASSERT_EQ(foreign::Run("tiffcp", {"-c", "lzw", Write("p.tif", L), Lzw}).Exit, 0);
    // The coded strips overwritten with bytes no LZW coder writes.
    QByteArray B = foreign::FileBytes(Lzw);
    for (int K = 8; K < 200; ++K)
        B[K] = char(0xFF);
    foreign::WriteBytes(Lzw, B);
    EXPECT_FALSE(ImgImportFile(Lzw, Buff, 0, false, 0));
    EXPECT_FALSE(ImgFileErrorDetails.isEmpty());
    EXPECT_NE(ImgFileErrorDetails, QString::fromLatin1(TiffTextTruncated));
    // Samples of a width no image type has.
    tLayout Twelve;
    const QString F = Write("twelve.tif", Twelve);
    QByteArray T = foreign::FileBytes(F);
    ImgFileErrorDetails.clear();
    const int At = T.indexOf(QByteArray("\x02\x01\x03\x00\x01\x00\x00\x00\x10\x00", 10));
    ASSERT_GT(At, 0);
    T[At + 8] = 12;
    foreign::WriteBytes(F, T);
    EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 0));
    EXPECT_FALSE(ImgFileErrorDetails.isEmpty());
}

// The preview of a grey page the general readers do not take: each pixel its
// value's place between the page's lowest and highest value, in 256 steps.
TEST_F(ForeignTiff, PreviewScalesEveryGreyKindFromItsLowestToItsHighestValue)
{
    const struct {
        const char *Name;
        tLayout L;
    } Cases[] = {
        {"int16.tif", {1, 16, 2}}, {"word32.tif", {1, 32, 1}}, {"single.tif", {1, 32, 3}},
        {"double.tif", {1, 64, 3, 1, 1, 1, true}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString F = Write(C.Name, C.L);
        TBitmap Bmp;
        TImageFileInfo Info;
        ASSERT_TRUE(TiffForeignPreview(F, 0, &Bmp, Info));
        EXPECT_EQ(Info.iWidth, kW);
        EXPECT_EQ(Info.iHeight, kH);
        EXPECT_EQ(Info.iBitsPerPixel, uint32_t(C.L.Bits));
        double Lo = 1e300, Hi = -1e300;
        for (int Y = 0; Y < kH; ++Y)
            for (int X = 0; X < kW; ++X) {
                Lo = std::min(Lo, Expected(X, Y, 0, 0, C.L));
                Hi = std::max(Hi, Expected(X, Y, 0, 0, C.L));
            }
        int Wrong = 0;
        for (int Y = 0; Y < kH; ++Y)
            for (int X = 0; X < kW; ++X)
                Wrong += Bmp.ScanLine(Y)[X] != uint8_t((Expected(X, Y, 0, 0, C.L) - Lo) * 255.0 / (Hi - Lo));
        EXPECT_EQ(Wrong, 0);
    }
    // Byte and colour pages are the general readers'.
    TBitmap Bmp;
    TImageFileInfo Info;
    EXPECT_FALSE(TiffForeignPreview(Write("byte.tif", {1, 8, 1}), 0, &Bmp, Info));
    EXPECT_FALSE(TiffForeignPreview(Write("rgb48.tif", {3, 16, 1, 2}), 0, &Bmp, Info));
}
