#pragma once
// The block codec of encoded strips: each block of up to 256 bytes is
// permuted by the table row of its length and XORed with it. The table comes
// from one fixed key of the program, so files written with another key decode
// to noise.
#include <QtCore/QByteArray>
#include <array>
#include <cstdint>

constexpr int32_t ProtectBlockSize = 256;
using TProtectTable = std::array<std::array<uint8_t, ProtectBlockSize>, ProtectBlockSize>;

// Row r serves blocks of r + 1 bytes; its first r + 1 entries are a
// permutation of 0..r. Built once by ProtectInit, only read afterwards.
extern TProtectTable ProtectTable;

// False, leaving Table untouched, for a key shorter than 256 bytes; only the
// first 256 bytes count.
bool ProtectBuildTable(const QByteArray &Key, TProtectTable &Table);
// The program's key: 256 bytes.
QByteArray ProtectKeyText();
// In place; Length 0 does nothing. True.
bool ProtectEncode(void *Buffer, int64_t Length);
bool ProtectDecode(void *Buffer, int64_t Length);

void ProtectInit();
