/*
 * Checks MD5 digests and hex output against known values and refused input. A null output buffer
 * asks only for the digest length, and the same size variable is then passed back together with
 * the real buffer.
 */
#include "services/HashData_L.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HashData, Md5ReportsLengthThenWritesDigest)
{
    const char Text[] = "abc";
    uint32_t Size = 0;
    ASSERT_TRUE(HashDataMd5(Text, 3, nullptr, Size));
    EXPECT_EQ(Size, 16u);

    uint8_t D[16] = {};
    ASSERT_TRUE(HashDataMd5(Text, 3, D, Size));
    EXPECT_EQ(HashBytesToHex(D, 16), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(HashDataMd5Hex(Text, 3), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(HashDataMd5Hex(nullptr, 0), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(HashData, Md5RefusesWrongSizesAndBadInput)
{
    const char Text[] = "abc";
    uint8_t D[20];
    std::fill(std::begin(D), std::end(D), 0xEE);
    uint32_t Size = 20;
    EXPECT_FALSE(HashDataMd5(Text, 3, D, Size));
    EXPECT_EQ(D[0], 0xEE); // nothing written into a buffer of the wrong size

    uint32_t Probe = 0;
    EXPECT_FALSE(HashDataMd5(Text, -1, nullptr, Probe));
    // Null is refused because the length is 5; with length 0 it hashes as empty input.
    EXPECT_FALSE(HashDataMd5(nullptr, 5, nullptr, Probe));
    EXPECT_TRUE(HashDataMd5Hex(Text, -1).isEmpty());
}

TEST(HashData, BytesToHex)
{
    const uint8_t B[] = {0x0F, 0xA0};
    EXPECT_EQ(HashBytesToHex(B, 2), "0FA0");
    EXPECT_EQ(HashBytesToHex(B, 0), "");
    EXPECT_EQ(HashBytesToHex(nullptr, 2), "");

    std::vector<uint8_t> Big(HashHexMaxBytes + 100, 0xAB);
    // Input is cut at HashHexMaxBytes with two digits per byte, so the 100 extra bytes add
    // nothing.
    EXPECT_EQ(HashBytesToHex(Big.data(), int32_t(Big.size())).size(), 2 * HashHexMaxBytes);
}
