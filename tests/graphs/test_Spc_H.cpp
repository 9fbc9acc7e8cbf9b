// The stored spectrum header and marker item: sizes and offsets that other
// programs' files rely on, Python's struct as the independent reader and
// writer, and length bytes that claim more than their field holds.
#include "graphs/Spc_H.h"

#include "PythonRun.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds one header with distinct values in its fields, and the tests below push it through
// SpcHdrToBytes and SpcHdrFromBytes in both directions. First the stored bytes are probed at fixed
// offsets, then length bytes are damaged in place, and last Python unpacks our bytes and packs a
// header for us to read. The expected numbers in those tests come from the values set here, so a
// change here has to be carried into them.
TSpcHdr FullHeader()
{
    TSpcHdr H;
    H.dwHdrCode = 0xA1B2C3D4;
    H.nSpcLen = 2048;
    H.dwDataType = 9;
    H.stUnitX = "nm";
    H.stUnitY = QByteArray(30, 'y');
    H.dbDateTime = 45000.75;
    // Gives the values 1 to 128, so the first and last byte of the block differ and a shift by one
    // byte shows at offsets 82 and 209.
    for (int i = 0; i < SpcHdrDataInfoSize; ++i)
        H.chDataInfo[size_t(i)] = uint8_t(i + 1);
    H.nExposureTime = 250;
    H.nAveraging = 3;
    H.nSumming = 4;
    H.slWLKinetic = 1.5f;
    H.slCenterWL = 2.5f;
    H.EMSMagnification = 50000.f;
    H.EMSHightVoltage = 200;
    H.EMSEnergy = 10.25f;
    H.EMSSpcMagn = 0.5f;
    H.MetricCoeff = 0.125f;
    H.HorzGrpImg = 2;
    H.VertGrpImg = -2;
    // Ten bytes long, with 0xB5 as a single byte that is not valid UTF-8, so a conversion through
    // Unicode on the way would change the length or the content.
    H.stName = "Profile \xB5m";
    H.stComment = QByteArray(150, 'c');
    H.stFile = "/data/a.spt";
    H.nDrctnClbrType = 7;
    // The product wraps modulo 2^32 as unsigned arithmetic: word 1 is 2654435761, word 2 is
    // 1013904226.
    for (int i = 0; i < SpcHdrReservedWords; ++i)
        H.dwReserved[size_t(i)] = uint32_t(i * 2654435761u);
    return H;
}

// Copies the bytes out because a field may start at an address its type is not aligned for.
// Nothing is checked here: Offset plus the size of T must lie within B.
template <class T> T At(const QByteArray &B, int Offset)
{
    T V;
    std::memcpy(&V, B.constData() + Offset, sizeof V);
    return V;
}

TEST(SpcHdr, StoredLayoutIsPackedAtItsOffsets)
{
    const TSpcHdr H = FullHeader();
    const QByteArray B = SpcHdrToBytes(H);
    // Fatal on a mismatch, since the reads below go through At without a bounds check.
    ASSERT_EQ(B.size(), 1843);
    EXPECT_EQ(At<uint32_t>(B, 0), 0xA1B2C3D4u);
    EXPECT_EQ(At<int32_t>(B, 4), 2048);
    EXPECT_EQ(At<uint8_t>(B, 12), 2);
    EXPECT_EQ(B.mid(13, 2), QByteArray("nm"));
    // A text field is one length byte plus its full capacity, however short the text: 12 + 1 + 30
    // = 43.
    EXPECT_EQ(At<uint8_t>(B, 43), 30);
    EXPECT_EQ(At<double>(B, 74), 45000.75) << "unaligned double";
    EXPECT_EQ(At<uint8_t>(B, 82), 1);
    EXPECT_EQ(At<uint8_t>(B, 209), 128);
    EXPECT_EQ(At<int32_t>(B, 210), 250);
    EXPECT_EQ(At<float>(B, 230), 50000.f);
    EXPECT_EQ(At<int32_t>(B, 234), 200);
    EXPECT_EQ(At<int32_t>(B, 254), -2);
    EXPECT_EQ(At<uint8_t>(B, 258), 10);
    // The same rule for the longer texts: 258 + 101 = 359, 359 + 151 = 510, 510 + 101 = 611.
    EXPECT_EQ(At<uint8_t>(B, 359), 150);
    EXPECT_EQ(At<uint8_t>(B, 510), 11);
    EXPECT_EQ(At<int32_t>(B, 611), 7);
    EXPECT_EQ(At<uint32_t>(B, 615 + 4), uint32_t(2654435761u));

    TSpcHdr Back;
    ASSERT_TRUE(SpcHdrFromBytes(B.constData(), B.size(), Back));
    EXPECT_EQ(Back, H) << "every field, the reserved words included";
    // One byte short of 1843 is refused, not read in part.
    EXPECT_FALSE(SpcHdrFromBytes(B.constData(), 1842, Back));
    EXPECT_FALSE(SpcHdrFromBytes(nullptr, 1843, Back));

    // Texts longer than their fields are cut on writing.
    TSpcHdr Long;
    Long.stUnitX = QByteArray(31, 'u');
    Long.stName = QByteArray(300, 'n');
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    ASSERT_TRUE(SpcHdrFromBytes(SpcHdrToBytes(Long).constData(), 1843, Back));
    EXPECT_EQ(Back.stUnitX, QByteArray(30, 'u'));
    EXPECT_EQ(Back.stName, QByteArray(100, 'n'));
}

TEST(SpcHdr, LengthBytesAreCutToTheirFields)
{
    QByteArray B = SpcHdrToBytes(FullHeader());
    // Only the length is checked for this field, because the bytes after "nm" are filler and not
    // text.
    B[12] = char(255); // stUnitX claims more than its 30 characters
    // The comment really fills its 150 bytes, so here the content can be compared after the cut as
    // well.
    B[359] = char(200);
    TSpcHdr Back;
    ASSERT_TRUE(SpcHdrFromBytes(B.constData(), B.size(), Back));
    EXPECT_EQ(Back.stUnitX.size(), 30);
    EXPECT_EQ(Back.stUnitY, QByteArray(30, 'y')) << "the next field is its own";
    EXPECT_EQ(Back.stComment, QByteArray(150, 'c'));
    EXPECT_EQ(Back.stFile, QByteArray("/data/a.spt"));

    // Four flag bytes, low byte first, a length byte of 200 and 19 letters. The text field covers
    // bytes 5 to 20, so "q", "r" and "s" must not be read as text.
    const uint8_t Item[24] = {0x15, 0, 0, 0, 200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                              'i',  'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's'};
    const TSpcMarkerItem M = SpcMarkerItemFromBytes(Item);
    EXPECT_EQ(M.dwMrkFlag, 0x15u);
    EXPECT_EQ(M.stInscription, QByteArray("abcdefghijklmnop"));
    const auto Stored = SpcMarkerItemToBytes({SpcMrkInscription, QByteArray(20, 'z')});
    EXPECT_EQ(Stored[0], 4);
    EXPECT_EQ(Stored[4], 16);
    EXPECT_EQ(Stored[20], uint8_t('z'));
    EXPECT_EQ(Stored[21], 0) << "nothing past the 16 characters";
}

// Python's struct with the same layout, written from the field table.
const char *PyFormat = "<IiI31p31pd128siiifffifffii101p151p101pi307I";

// In the format, "<" switches off alignment padding, and the count of "p" includes the length
// byte, so 31p holds 30 characters.
TEST(SpcHdr, PythonStructReadsOursAndWritesOnesWeRead)
{
    if (testutil::PythonExe().isEmpty())
        GTEST_SKIP() << "no python3";
    const TSpcHdr H = FullHeader();
    // QString::arg replaces each %1 in the script, so the unpack and the calcsize call get the
    // same format.
    const QByteArray Out = testutil::PythonRun(
        QString("import struct,sys\n"
                "d=sys.stdin.buffer.read()\n"
                "f=struct.unpack('%1',d)\n"
                "print(struct.calcsize('%1'),len(d))\n"
                "print(f[0],f[1],f[3].decode(),f[4].decode(),f[5])\n"
                "print(f[6][0],f[6][127],f[7],f[12],f[13],f[18],f[19].hex(),f[22],f[23],f[24])\n")
            .arg(PyFormat),
        {}, SpcHdrToBytes(H));
    const QList<QByteArray> Lines = Out.trimmed().split('\n');
    ASSERT_EQ(Lines.size(), 3) << Out.toStdString();
    EXPECT_EQ(Lines[0], QByteArray("1843 1843"));
    EXPECT_EQ(Lines[1], QByteArray("2712847316 2048 nm ") + QByteArray(30, 'y') + " 45000.75");
    // The name is compared as hex because its byte b5 would fail Python's default UTF-8 decoding.
    EXPECT_EQ(Lines[2], QByteArray("1 128 250 50000.0 200 -2 50726f66696c6520b56d 7 0 2654435761"));

    // Python writes a header with texts, an odd date and reserved words.
    const QByteArray In = testutil::PythonRun(
        QString("import struct,sys\n"
                "r=[i*3 for i in range(307)]\n"
                "b=struct.pack('%1',1,12,2,b'keV',b'counts',0.1,bytes(range(128)),5,6,7,0.25,0.5,1e5,300,"
                "1.75,2.0,3.0,4,8,b'name',b'comment \\xe9',b'file.spt',9,*r)\n"
                "sys.stdout.buffer.write(b)\n")
            .arg(PyFormat));
    TSpcHdr Back;
    ASSERT_TRUE(SpcHdrFromBytes(In.constData(), In.size(), Back));
    EXPECT_EQ(Back.nSpcLen, 12);
    EXPECT_EQ(Back.stUnitX, QByteArray("keV"));
    EXPECT_EQ(Back.stUnitY, QByteArray("counts"));
    // 0.1 has no exact binary form, so plain equality holds only if all eight bytes arrive
    // unchanged.
    EXPECT_EQ(Back.dbDateTime, 0.1);
    EXPECT_EQ(Back.chDataInfo[127], 127);
    EXPECT_EQ(Back.EMSMagnification, 1e5f);
    EXPECT_EQ(Back.EMSHightVoltage, 300);
    EXPECT_EQ(Back.VertGrpImg, 8);
    EXPECT_EQ(Back.stComment, QByteArray("comment \xE9"));
    EXPECT_EQ(Back.stFile, QByteArray("file.spt"));
    EXPECT_EQ(Back.nDrctnClbrType, 9);
    // Word 306 is the last one: 306 * 3 = 918.
    EXPECT_EQ(Back.dwReserved[306], 918u);
    // Python fills the rest of a "p" field with zero bytes, so equality also requires zeros after
    // each of our texts.
    EXPECT_EQ(SpcHdrToBytes(Back), In) << "stored again byte for byte";
}

} // namespace
