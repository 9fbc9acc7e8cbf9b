#pragma once
// The record the program sends to the log monitor, and the line types it
// carries. The monitor reads these bytes, so the layout is fixed: 128 bytes,
// little-endian, zero-filled.
//   0   8  date-time double of sending (local time)
//   8   4  line type (int32)
//   12  114 UTF-8 text without byte-order mark, at most 113 bytes used, so a
//          zero byte always follows it
//   126 2  message code (uint16; 0 for control lines)
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The monitor's mailslot. Here a datagram socket of the last name in the
// user's runtime folder.
inline constexpr const char *LogMonMailSlotName = R"(\\.\mailslot\LogMonVo)";

constexpr int LogMonRecordSize = 128;
constexpr int LogMonOfsDateTime = 0;
constexpr int LogMonOfsLineType = 8;
constexpr int LogMonOfsText = 12;
constexpr int LogMonOfsMsgCode = 126;
constexpr int LogMonTextField = 114; // bytes 12..125
constexpr int LogMonTextMax = 113;   // the most the sender puts there

// Line types. 0..3 match the message types of the message box.
namespace LogLineType {
constexpr int32_t Warning = 0;
constexpr int32_t Error = 1;
constexpr int32_t Information = 2;
constexpr int32_t Confirmation = 3;
constexpr int32_t Normal = 4;
// Control lines for the monitor.
constexpr int32_t Stop = -13;       // empty text, sent when logging ends
constexpr int32_t AddonFile = -14;  // text: a file or folder
constexpr int32_t FileLog = -101;   // text: the log file
constexpr int32_t PackageName = -103;
} // namespace LogLineType

// One record as the monitor sees it.
struct TLogMonRecord {
    TDateTime DateTime = 0;
    int32_t LineType = 0;
    std::array<uint8_t, LogMonTextField> Text{};
    uint16_t MsgCode = 0;

    // The text bytes up to the first zero.
    QByteArray TextBytes() const
    {
        size_t N = 0;
        while (N < Text.size() && Text[N] != 0)
            ++N;
        return QByteArray(reinterpret_cast<const char *>(Text.data()), qsizetype(N));
    }
};

namespace logmon_detail {
inline void PutLE(uint8_t *P, uint64_t V, int Bytes)
{
    for (int I = 0; I < Bytes; ++I)
        P[I] = uint8_t(V >> (8 * I));
}
inline uint64_t GetLE(const uint8_t *P, int Bytes)
{
    uint64_t V = 0;
    for (int I = 0; I < Bytes; ++I)
        V |= uint64_t(P[I]) << (8 * I);
    return V;
}
} // namespace logmon_detail

// Builds a record in Rec. At most LogMonTextMax bytes of Text are taken; the
// caller cuts longer texts where it wants them cut.
inline void LogMonRecordPack(uint8_t (&Rec)[LogMonRecordSize], TDateTime DateTime,
                             int32_t LineType, const uint8_t *Text, size_t Len, uint16_t MsgCode)
{
    using namespace logmon_detail;
    std::memset(Rec, 0, sizeof Rec);
    PutLE(Rec + LogMonOfsDateTime, std::bit_cast<uint64_t>(DateTime), 8);
    PutLE(Rec + LogMonOfsLineType, uint32_t(LineType), 4);
    if (Text && Len > 0)
        std::memcpy(Rec + LogMonOfsText, Text, Len < size_t(LogMonTextMax) ? Len : LogMonTextMax);
    PutLE(Rec + LogMonOfsMsgCode, MsgCode, 2);
}

// Reads a record; false unless Size is exactly one record.
inline bool LogMonRecordUnpack(const uint8_t *Data, size_t Size, TLogMonRecord &Rec)
{
    using namespace logmon_detail;
    if (!Data || Size != size_t(LogMonRecordSize))
        return false;
    Rec.DateTime = std::bit_cast<double>(GetLE(Data + LogMonOfsDateTime, 8));
    Rec.LineType = int32_t(uint32_t(GetLE(Data + LogMonOfsLineType, 4)));
    std::memcpy(Rec.Text.data(), Data + LogMonOfsText, Rec.Text.size());
    Rec.MsgCode = uint16_t(GetLE(Data + LogMonOfsMsgCode, 2));
    return true;
}
