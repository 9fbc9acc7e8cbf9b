#pragma once
// SPC files of the newer little-endian form: the 512-byte main header, its
// date word, and the header listed as text lines for the file dialogs.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

constexpr int32_t GramsSpcHdrSize = 512;
constexpr int32_t GramsSpcSubHdrSize = 32;
constexpr uint8_t GramsSpcVersion = 0x4B;
constexpr uint8_t GramsSpcFloatY = 0x80;
constexpr int32_t GramsSpcCommentSize = 130;
constexpr int32_t GramsSpcMethodSize = 48;

// year << 20 | month << 16 | day << 11 | hour << 6 | minute.
uint32_t GramsSpcEncodeDate(const QDateTime &When);
void GramsSpcDecodeDate(uint32_t Date, int32_t &Year, int32_t &Month, int32_t &Day, int32_t &Hour, int32_t &Minute);
// Names of the unit codes of the X (and Z) and of the Y axis; empty for others.
QString GramsSpcXUnitName(int32_t Code);
QString GramsSpcYUnitName(int32_t Code);
// The main header of one evenly spaced subfile of n float points.
struct TGramsSpcHeader {
    int32_t Points = 0;
    double First = 0, Last = 0;
    uint8_t XType = 0, YType = 4;
    uint32_t Date = 0;
    QByteArray Comment; // cut to 129 bytes
    QByteArray Method;  // cut to 47 bytes
};
QByteArray GramsSpcMakeHeader(const TGramsSpcHeader &H);
// The header of the file (its first 512 bytes; missing ones read as zeros)
// as 29 lines; false, Lines empty, when the file cannot be read.
bool GramsSpcListHeader(const QString &FileName, QStringList &Lines);
QStringList GramsSpcListBytes(const QByteArray &Header);
