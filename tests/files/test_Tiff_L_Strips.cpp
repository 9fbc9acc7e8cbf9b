// Strips of own TIFF pages: the layout, the four encodings read back bit-exact,
// the same bytes for any worker count, and damaged strips that fail the read.
#include "core/ByteStream_L.h"
#include "files/ProtectData_L.h"
#include "files/Tiff_L.h"
#include "files/ZCompress_L.h"
#include "TestArray.h"
#include "TiffTestDirs.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

using testutil::TTestArray;

const int32_t g_StripBases[] = {TiffBaseOlder, TiffBaseWritten};

// One page of the array in the encoding, written into a new buffer.
QByteArray StripTestWrite(int32_t Handle, int32_t Encoding, const tTiffLayout *Layout = nullptr, bool *Ok = nullptr)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    tTiffFile T;
    EXPECT_TRUE(TiffCreate({}, TiffBaseWritten, T, &B));
    EXPECT_TRUE(TiffAddPage(T));
    EXPECT_TRUE(TiffDeclareTags(T, ArrIsRGB(Handle) ? 1 : 0));
    EXPECT_TRUE(TiffSortTags(T));
    EXPECT_TRUE(TiffSetImageTags(T, ArrIsRGB(Handle) ? 1 : 0, ArrGetWidth(Handle), ArrGetHeight(Handle), 8));
    const bool Res = TiffWriteImage(T, Handle, Encoding, Layout);
    if (Ok)
        *Ok = Res;
    else
        EXPECT_TRUE(Res);
    TiffClose(T, true);
    return B.data();
}

// Reads page 0 of Bytes into a new array like Like (of Type when given).
// Reads the page from a stream (a group of strips at a time) and from a file
// (every worker at its own strips' offsets): both must agree.
bool StripTestRead(const QByteArray &Bytes, const TTestArray &Like, TTestArray &Out)
{
    (void)Like;
    QBuffer B;
    B.setData(Bytes);
    B.open(QIODevice::ReadOnly);
    tTiffFile T;
    int32_t Pages = 0;
    const bool FromStream = TiffOpen({}, T, TiffKindImages, g_StripBases, Pages, &B) && TiffReadImage(T, 0, Out.Handle);
    TiffClose(T, true);
    const std::vector<uint8_t> Streamed = Out.Bytes();

    QTemporaryDir Dir;
    const QString Name = Dir.path() + "/strips.tif";
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size())
        return false;
    F.close();
    Out.FillBytes(0xA5);
    TiffSetStripWorkers(3);
    const bool FromFile = TiffOpen(Name, T, TiffKindImages, g_StripBases, Pages) && TiffReadImage(T, 0, Out.Handle);
    TiffSetStripWorkers(0);
    TiffClose(T, true);
    EXPECT_EQ(FromStream, FromFile);
    if (FromStream && FromFile) {
        EXPECT_TRUE(Out.Bytes() == Streamed);
    }
    return FromStream && FromFile;
}

// The items with their first and third channels exchanged, as stored.
std::vector<uint8_t> StripTestSwapped(const TTestArray &A)
{
    std::vector<uint8_t> D = A.Bytes();
    const int32_t T = ArrGetItemType(A.Handle);
    if (T != itRGB24 && T != itRGB48 && T != itRGBF32)
        return D;
    const size_t C = size_t(ArrGetItemSize(A.Handle)) / 3;
    for (size_t i = 0; i + 3 * C <= D.size(); i += 3 * C)
        std::swap_ranges(D.begin() + std::ptrdiff_t(i), D.begin() + std::ptrdiff_t(i + C),
                         D.begin() + std::ptrdiff_t(i + 2 * C));
    return D;
}

struct tStripLayoutCase {
    int32_t X, Y, Type;
    int32_t Strips;
    int64_t Items, Bytes;
    int32_t Bits, Samples, Photometric;
};

TEST(TiffStrips, LayoutOfArrays)
{
    const tStripLayoutCase Cases[] = {
        {1000, 1000, itWord, 1, 1000000, 2000000, 16, 1, 1},
        {2048, 2048, itWord32, 4, 1048576, 4194304, 32, 1, 1},
        {2, 1398102, itRGB24, 3, 1398102, 4194306, 8, 3, 2},
        {5, 3, itRGB48, 1, 15, 90, 16, 3, 2},
        {5, 3, itRGBF32, 1, 15, 180, 32, 3, 2},
        {5, 3, itFloat64, 1, 15, 120, 64, 1, 1},
    };
    for (const auto &C : Cases) {
        const TTestArray A(C.X, C.Y, C.Type);
        tTiffStripLayout L;
        ASSERT_TRUE(TiffCalcStrips(A.Handle, ArrGetItemSize(A.Handle), C.Type, L)) << C.Type;
        EXPECT_EQ(L.StripCount, C.Strips) << C.Type;
        EXPECT_EQ(L.ItemsPerStrip, C.Items) << C.Type;
        EXPECT_EQ(L.StripBytes, C.Bytes) << C.Type;
        EXPECT_EQ(L.Bits, C.Bits) << C.Type;
        EXPECT_EQ(L.Samples, C.Samples) << C.Type;
        EXPECT_EQ(L.Photometric, C.Photometric) << C.Type;
    }
    tTiffStripLayout L;
    EXPECT_FALSE(TiffCalcStrips(-1, 2, itWord, L));
}

TEST(TiffStrips, EveryEncodingReadsBackBitExact)
{
    // Several strips each, a partial last one, the RGB24 array whose third
    // strip gets no item, and rows too long for two in a strip: compressed,
    // that page is stored as strips of one row each.
    const struct {
        int32_t X, Y, Type;
    } Arrays[] = {{1500, 1500, itWord}, {2100, 1100, itByte},  {700, 800, itFloat32},      {9, 7, itFloat64},
                  {2, 1398102, itRGB24}, {600, 1200, itRGB48}, {1100000, 3, itWord}};
    for (const auto &A : Arrays) {
        TTestArray Src(A.X, A.Y, A.Type);
        Src.FillBytes();
        if (A.Type == itFloat32 || A.Type == itFloat64)
            Src.FillValues([](int32_t X, int32_t Y) { return X * 0.5 - Y; });
        for (int32_t Enc = 0; Enc <= 3; ++Enc) {
            SCOPED_TRACE(testing::Message() << "type " << A.Type << " encoding " << Enc);
            const QByteArray File = StripTestWrite(Src.Handle, Enc);
            TTestArray Back(A.X, A.Y, A.Type);
            Back.FillBytes(0x5A);
            ASSERT_TRUE(StripTestRead(File, Src, Back));
            EXPECT_TRUE(Back.Bytes() == StripTestSwapped(Src));
        }
    }
}

TEST(TiffStrips, SameBytesForAnyWorkerCount)
{
    TTestArray Src(1700, 1300, itWord, [](int32_t X, int32_t Y) { return (X * Y) % 977; });
    for (int32_t Enc : {2, 3}) {
        TiffSetStripWorkers(1);
        const QByteArray One = StripTestWrite(Src.Handle, Enc);
        TiffSetStripWorkers(5);
        const QByteArray Five = StripTestWrite(Src.Handle, Enc);
        TiffSetStripWorkers(0);
        EXPECT_EQ(One, Five) << Enc;
    }
}

// The byte counts of the page's strips, their first offset, and the page.
struct tStripTestInfo {
    uint32_t First = 0;
    std::vector<uint32_t> Counts;
    int64_t CountsAt = 0; // offset of the byte counts, or of the field holding one
};

tStripTestInfo StripTestInfo(const QByteArray &D)
{
    tStripTestInfo I;
    const tTiffTestPage P = TiffTestPages(D).at(0);
    I.First = TiffTestValues(D, P.Entries.at(TiffTagStripOffsets)).at(0);
    I.Counts = TiffTestValues(D, P.Entries.at(40149), &I.CountsAt);
    return I;
}

TEST(TiffStrips, DamagedStripsFailTheRead)
{
    TTestArray Src(1500, 2000, itWord, [](int32_t X, int32_t Y) { return X ^ Y; });
    const QByteArray Good = StripTestWrite(Src.Handle, 3);
    const tStripTestInfo I = StripTestInfo(Good);
    ASSERT_EQ(I.Counts.size(), 2u);
    TTestArray Back(1500, 2000, itWord);
    ASSERT_TRUE(StripTestRead(Good, Src, Back));

    // A corrupt stream in the first strip.
    QByteArray Corrupt = Good;
    Corrupt[I.First + 100] = char(Corrupt[I.First + 100] ^ 0x55);
    EXPECT_FALSE(StripTestRead(Corrupt, Src, Back));
    // Byte counts past the end of the file.
    QByteArray Past = Good;
    QByteArray Big;
    TByteWriter(Big).WriteU32(0x7FFFFFFF);
    Past.replace(I.CountsAt + 4, 4, Big);
    EXPECT_FALSE(StripTestRead(Past, Src, Back));
    // A stream that inflates to more than a strip (a small file, a big result).
    QByteArray Bomb;
    const QByteArray Zeros(3 * 4194304, '\0');
    ASSERT_TRUE(ZCompressBuf(Zeros.constData(), Zeros.size(), Bomb));
    QByteArray Over = Good.left(I.First) + Bomb + Good.mid(I.First + I.Counts[0]);
    QByteArray Count;
    TByteWriter(Count).WriteU32(uint32_t(Bomb.size()));
    Over.replace(I.CountsAt, 4, Count);
    EXPECT_FALSE(StripTestRead(Over, Src, Back));
    // A strip count of 0 where items are due.
    QByteArray Missing = Good;
    TByteWriter Zero(Count = QByteArray());
    Zero.WriteU32(0);
    Missing.replace(I.CountsAt + 4, 4, Count);
    EXPECT_FALSE(StripTestRead(Missing, Src, Back));
}

// The block codec runs over whole strips: a block-coded strip of another
// length would decode with other blocks, giving wrong items. The last strip,
// whose items end inside it, is cut 10 bytes after them.
TEST(TiffStrips, BlockCodedStripsOfAnotherLengthFailTheRead)
{
    TTestArray Src(1500, 2000, itWord, [](int32_t X, int32_t Y) { return X * 3 + Y * 7; });
    const int64_t Need = (1500 * 2000 - 2097152) * 2;
    for (const int32_t Enc : {1, 2}) {
        SCOPED_TRACE(Enc);
        const QByteArray Good = StripTestWrite(Src.Handle, Enc);
        const tStripTestInfo I = StripTestInfo(Good);
        ASSERT_EQ(I.Counts.size(), 2u);
        TTestArray Back(1500, 2000, itWord);
        ASSERT_TRUE(StripTestRead(Good, Src, Back));
        EXPECT_TRUE(Back.Bytes() == Src.Bytes());

        const int64_t At = I.First + I.Counts[0];
        QByteArray Short = Good.mid(At, I.Counts[1]);
        if (Enc == 1) {
            Short.truncate(Need + 10);
        } else {
            QByteArray Plain, Packed;
            ASSERT_TRUE(ZDecompressBuf(Short.constData(), Short.size(), Plain, 8 << 20));
            ASSERT_EQ(Plain.size(), 4194304);
            ASSERT_TRUE(ZCompressBuf(Plain.constData(), Need + 10, Packed));
            Short = Packed;
        }
        QByteArray Forged = Good.left(At) + Short + Good.mid(At + I.Counts[1]);
        QByteArray Count;
        TByteWriter(Count).WriteU32(uint32_t(Short.size()));
        Forged.replace(I.CountsAt + 4, 4, Count);
        TTestArray Other(1500, 2000, itWord);
        EXPECT_FALSE(StripTestRead(Forged, Src, Other));
    }
}

TEST(TiffStrips, StripCountBoundAndRawMarker)
{
    // One item of a 4-byte type; the page's strip tags written by hand.
    TTestArray Back(1, 1, itWord32);
    for (uint32_t Strips : {10000u, 10001u}) {
        QBuffer B;
        B.open(QIODevice::ReadWrite);
        tTiffFile T;
        ASSERT_TRUE(TiffCreate({}, TiffBaseWritten, T, &B));
        ASSERT_TRUE(TiffAddPage(T));
        ASSERT_TRUE(TiffDeclareTags(T, 0));
        ASSERT_TRUE(TiffSortTags(T));
        ASSERT_TRUE(TiffSetImageTags(T, 0, 1, 1, 32));
        std::vector<uint32_t> Counts(Strips, 0);
        Counts[0] = 4;
        TiffSetTagDWord(T, 141, 0, true);
        TiffSetTagDWord(T, 147, TiffStripMarker, true);
        TiffSetTagDWord(T, 148, Strips, true);
        TiffSetTagData(T, 149, ttLong, Strips, Counts.data(), true);
        const uint32_t Item = 0xCAFE1234;
        const void *Buf[] = {&Item};
        const uint32_t Size[] = {4};
        ASSERT_TRUE(TiffWritePage(T, Buf, Size));
        TiffClose(T, true);
        TTestArray Like(1, 1, itWord32);
        EXPECT_EQ(StripTestRead(B.data(), Like, Back), Strips == 10000) << Strips;
        if (Strips == 10000) {
            EXPECT_EQ(Back.Bytes(), (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xCA}));
        }
    }
    // Marker 0 reads raw whatever the encoding says.
    TTestArray Src(30, 20, itWord, [](int32_t X, int32_t Y) { return X * 100 + Y; });
    QByteArray D = StripTestWrite(Src.Handle, 0);
    const auto P = StripTestInfo(D);
    (void)P;
    QBuffer B;
    B.setData(D);
    B.open(QIODevice::ReadOnly);
    tTiffFile T;
    int32_t Pages = 0;
    ASSERT_TRUE(TiffOpen({}, T, 0, g_StripBases, Pages, &B));
    uint32_t Enc = 9;
    EXPECT_TRUE(TiffGetTagDWord(T, 0, 141, Enc, 9, true));
    EXPECT_EQ(Enc, 0u);
    TTestArray Raw(30, 20, itWord);
    ASSERT_TRUE(TiffReadRawImage(T, 0, Raw.Handle));
    EXPECT_EQ(Raw.Bytes(), Src.Bytes());
    // Caller strips: as many sizes as buffers.
    std::vector<uint8_t> A(10), C(10);
    void *const Two[] = {A.data(), C.data()};
    const uint32_t Three[] = {10, 10, 10};
    EXPECT_FALSE(TiffReadStrips(T, 0, Two, Three));
    EXPECT_TRUE(TiffReadStrips(T, 0, Two, std::span<const uint32_t>(Three, 2)));
    const std::vector<uint8_t> SrcBytes = Src.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(SrcBytes.begin(), SrcBytes.begin() + 10), A);
    TiffClose(T, true);
}

TEST(TiffStrips, PartialBlockCodedStripCarriesNoStaleBytes)
{
    // Two strips of bytes; the second holds 1,000 items and is stored whole.
    TTestArray Src(4194304 + 1000, 1, itByte);
    Src.FillBytes(0xEE);
    const QByteArray D = StripTestWrite(Src.Handle, 1);
    const tStripTestInfo I = StripTestInfo(D);
    ASSERT_EQ(I.Counts, (std::vector<uint32_t>{4194304, 4194304}));
    QByteArray Last = D.mid(I.First + 4194304, 4194304);
    ProtectDecode(Last.data(), Last.size());
    EXPECT_EQ(Last.left(1000), QByteArray(1000, char(0xEE)));
    EXPECT_EQ(Last.mid(1000), QByteArray(4194304 - 1000, '\0'));
}

TEST(TiffStrips, WritesThatWouldLoseData)
{
    bool Ok = true;
    TTestArray Planes(4, 4, itWord, 2);
    Planes.FillBytes();
    StripTestWrite(Planes.Handle, 0, nullptr, &Ok);
    EXPECT_FALSE(Ok);
    // An unknown encoding writes no page of empty strips.
    TTestArray One(4, 4, itWord);
    for (const int32_t Bad : {-1, 4}) {
        Ok = true;
        StripTestWrite(One.Handle, Bad, nullptr, &Ok);
        EXPECT_FALSE(Ok) << Bad;
    }
    // A layout is taken only where every value keeps its value.
    TTestArray Bytes(3, 2, itByte, [](int32_t X, int32_t Y) { return 200 + X + Y; });
    const tTiffLayout ToWord{2, itWord}, WordToByte{1, itByte}, WrongSize{4, itWord};
    const QByteArray D = StripTestWrite(Bytes.Handle, 3, &ToWord);
    TTestArray Back(3, 2, itWord);
    ASSERT_TRUE(StripTestRead(D, Bytes, Back));
    EXPECT_EQ(Back.Values(), Bytes.Values());
    TTestArray Words(3, 2, itWord, [](int32_t X, int32_t) { return 300 + X; });
    StripTestWrite(Words.Handle, 0, &WordToByte, &Ok);
    EXPECT_FALSE(Ok);
    StripTestWrite(Bytes.Handle, 0, &WrongSize, &Ok);
    EXPECT_FALSE(Ok);
    TTestArray Rgb(2, 1, itRGB24);
    Rgb.FillBytes();
    const tTiffLayout ToRgb48{6, itRGB48};
    const QByteArray R = StripTestWrite(Rgb.Handle, 0, &ToRgb48);
    TTestArray Deep(2, 1, itRGB48);
    ASSERT_TRUE(StripTestRead(R, Rgb, Deep));
    const auto S = StripTestSwapped(Rgb);
    const auto DB = Deep.Bytes();
    for (size_t i = 0; i < S.size(); ++i)
        EXPECT_EQ(DB[2 * i] | (DB[2 * i + 1] << 8), S[i]) << i;
}

TEST(TiffStrips, BlockCodec)
{
    std::mt19937 Rng(7);
    for (int64_t n : {0, 1, 2, 255, 256, 257, 1000, 70001}) {
        QByteArray D(n, '\0');
        for (auto &c : D)
            c = char(Rng());
        QByteArray E = D;
        ProtectEncode(E.data(), E.size());
        if (n > 2) {
            EXPECT_NE(E, D) << n;
        }
        if (n == 257) {
            EXPECT_EQ(E[256], D[256]); // a last block of one byte stays
        }
        ProtectDecode(E.data(), E.size());
        EXPECT_EQ(E, D) << n;
    }
    // The program's key: its table and one coded block, pinned.
    EXPECT_EQ(ProtectKeyText().size(), 256);
    EXPECT_EQ(ProtectKeyText().left(8), "c}|VS2oE");
    QByteArray Row;
    for (int j = 0; j < 8; ++j)
        Row += char(ProtectTable[255][size_t(j)]);
    EXPECT_EQ(Row.toHex(), "637d7c5653326f45");
    QByteArray Block(256, '\0');
    for (int i = 0; i < 256; ++i)
        Block[i] = char(i * 7 + 3);
    ProtectEncode(Block.data(), 256);
    EXPECT_EQ(Block.left(16).toHex(), "db131b0b1b5363a3db53db9b6b23b303");
    // Every row is a permutation.
    for (int r = 0; r < 256; ++r) {
        std::vector<bool> Seen(size_t(r) + 1);
        for (int j = 0; j <= r; ++j)
            Seen[ProtectTable[size_t(r)][size_t(j)]] = true;
        EXPECT_TRUE(std::all_of(Seen.begin(), Seen.end(), [](bool b) { return b; })) << r;
    }
    // Another key's table decodes to noise; a short key builds nothing.
    TProtectTable Other{}, Kept = ProtectTable;
    QByteArray Key = ProtectKeyText();
    std::reverse(Key.begin(), Key.end());
    ASSERT_TRUE(ProtectBuildTable(Key, Other));
    EXPECT_FALSE(ProtectBuildTable(Key.left(255), Kept));
    EXPECT_TRUE(Kept == ProtectTable);
    QByteArray Plain(600, 'a'), Coded = Plain;
    ProtectEncode(Coded.data(), Coded.size());
    std::swap(ProtectTable, Other);
    ProtectDecode(Coded.data(), Coded.size());
    std::swap(ProtectTable, Other);
    EXPECT_NE(Coded, Plain);
}

TEST(TiffStrips, ZlibWrappersAreBounded)
{
    const QByteArray Plain = QByteArray("strip data ").repeated(5000);
    QByteArray Z, Back;
    ASSERT_TRUE(ZCompressBuf(Plain.constData(), Plain.size(), Z));
    EXPECT_EQ(uint8_t(Z[0]), 0x78); // a zlib stream
    EXPECT_TRUE(ZDecompressBuf(Z.constData(), Z.size(), Back, Plain.size()));
    EXPECT_EQ(Back, Plain);
    EXPECT_FALSE(ZDecompressBuf(Z.constData(), Z.size(), Back, Plain.size() - 1));
    EXPECT_TRUE(Back.isEmpty());
    EXPECT_FALSE(ZDecompressBuf(Z.constData(), Z.size() - 3, Back, 1 << 20)); // truncated
    QByteArray Bad = Z;
    Bad[10] = char(Bad[10] ^ 0x40);
    EXPECT_FALSE(ZDecompressBuf(Bad.constData(), Bad.size(), Back, 1 << 20));
    EXPECT_FALSE(ZCompressBuf(Plain.constData(), 0, Z));
    EXPECT_FALSE(ZCompressBuf(Plain.constData(), -1, Z));
    std::vector<uint8_t> Out(Plain.size());
    int64_t Size = 0;
    QByteArray Z2;
    ASSERT_TRUE(ZCompressBuf(Plain.constData(), Plain.size(), Z2));
    EXPECT_TRUE(ZDecompressInto(Z2.constData(), Z2.size(), Out.data(), int64_t(Out.size()), Size));
    EXPECT_EQ(Size, Plain.size());
    EXPECT_FALSE(ZDecompressInto(Z2.constData(), Z2.size(), Out.data(), int64_t(Out.size()) - 1, Size));
}

} // namespace
