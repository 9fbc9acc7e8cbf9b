#pragma once
// The directories of a little-endian TIFF file, read without the code under
// test, for the tests of the TIFF container and its strips.
#include "core/ByteStream_L.h"

#include <QtCore/QByteArray>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

struct tTiffTestEntry {
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
    int64_t At = 0; // position of the entry's 12 bytes
};

struct tTiffTestPage {
    int64_t Offset = 0;
    std::map<uint16_t, tTiffTestEntry> Entries;
    std::vector<uint16_t> Order;
    uint32_t Next = 0;
    // Position of the next-IFD field.
    int64_t NextAt() const { return Offset + 2 + 12 * int64_t(Order.size()); }
};

// At most ten pages from the header at Start.
inline std::vector<tTiffTestPage> TiffTestPages(const QByteArray &D, int64_t Start = 0)
{
    std::vector<tTiffTestPage> Pages;
    TByteReader R(D);
    R.Seek(Start + 4);
    uint32_t Off = 0;
    R.ReadU32(Off);
    int64_t At = Start + Off;
    while (At && Pages.size() < 10) {
        tTiffTestPage P;
        P.Offset = At;
        R.Seek(At);
        uint16_t n = 0;
        R.ReadU16(n);
        for (int i = 0; i < n; ++i) {
            uint16_t Tag = 0;
            tTiffTestEntry E;
            E.At = R.Pos();
            R.ReadU16(Tag);
            R.ReadU16(E.Type);
            R.ReadU32(E.Count);
            R.ReadU32(E.Value);
            P.Entries[Tag] = E;
            P.Order.push_back(Tag);
        }
        R.ReadU32(P.Next);
        EXPECT_TRUE(R.Ok());
        At = P.Next;
        Pages.push_back(P);
    }
    return Pages;
}

// The values of a SHORT or LONG entry, and where they stand.
inline std::vector<uint32_t> TiffTestValues(const QByteArray &D, const tTiffTestEntry &E, int64_t *Where = nullptr)
{
    const bool Short = E.Type == 3;
    const int64_t At = E.Count * (Short ? 2 : 4) <= 4 ? E.At + 8 : E.Value;
    if (Where)
        *Where = At;
    std::vector<uint32_t> V(E.Count);
    TByteReader R(D);
    R.Seek(At);
    for (uint32_t &v : V) {
        uint16_t s = 0;
        if (Short) {
            R.ReadU16(s);
            v = s;
        } else {
            R.ReadU32(v);
        }
    }
    return V;
}
