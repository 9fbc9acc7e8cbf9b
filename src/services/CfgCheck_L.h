#pragma once
// The check value of configuration files and the FFT tool choice tables.
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <span>

// Tool codes of the FFT enter and exit tool choices, in choice order
// (-1 no tool, 0 cursor, 2 rectangle).
inline constexpr std::array<int32_t, 3> FftEnterToolIds = {-1, 0, 2};
inline constexpr std::array<int32_t, 2> FftExitToolIds = {-1, 0};

// The SHA-1 of Text's UTF-16 code units (little-endian, no terminator, no
// byte-order mark) as 40 upper-case hexadecimal digits. False for an empty
// Text; Hex is then left as it was.
bool CfgSha1Hex(const QString &Text, QString &Hex);

// Index of the first entry equal to Key, or 0 when there is none.
int32_t TableIndexOf(std::span<const int32_t> Table, int32_t Key);

int32_t FftEnterToolIndex(int32_t ToolCode);
int32_t FftExitToolIndex(int32_t ToolCode);
