#pragma once
// One-dimensional numbers in text files: key lines ("Key=Value" among the
// first 20 lines), number lines split at blanks, semicolons and tabs, and
// columns of X and Y values reached through registered accessors. Files are
// taken whole as lines (8-bit Windows-1252 or UTF-16 little-endian) and
// written into a byte buffer that the caller puts in place whole.
#include "core/Format_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Lines end at LF; CR is dropped. Wide takes the bytes as UTF-16LE (a byte
// order mark is skipped), else as Windows-1252.
QStringList TxtD1SplitLines(const QByteArray &Bytes, bool Wide);

// The value of the first of the first 20 lines whose text before its first
// "=" holds Key (any case): the text after the "=", trimmed, every ";" taken
// out, its case kept. False when no such line, or it has no "=".
bool TxtD1FindKey(const QStringList &Lines, const QString &Key, QString &Value);

// Count numbers from the line's first Count words; a comma or a point is the
// decimal separator alike. False at the first word that is no number.
bool TxtD1ParseLine(const QString &Line, int32_t Count, std::vector<double> &Values);

// Column orders: letters I (ignored), X, Y per column.
QString TxtD1Order(int32_t k, int32_t OrderType);
bool TxtD1OrderValid(const QString &Order);

using TTxtD1Set = std::function<bool(int32_t Target, int32_t Index, double Value)>;
using TTxtD1Get = std::function<double(int32_t Target, int32_t Index)>;
void TxtD1SetXAccess(TTxtD1Set SetX, TTxtD1Get GetX);
void TxtD1SetYAccess(TTxtD1Set SetY, TTxtD1Get GetY);

// Number lines from line From on into the targets, at most MaxLines of them
// (-1 all); OrderType 0 takes the order from the "COLUMNORDER" key. The
// number of lines used.
int32_t TxtD1ReadColumns(const QStringList &Lines, std::span<const int32_t> Targets, int32_t OrderType,
                         int32_t MaxLines = -1);
// Appends PointCount number lines (and with WriteOrderKey the COLUMNORDER
// line) ended by CR LF. False for an empty order.
bool TxtD1WriteColumns(QByteArray &Out, std::span<const int32_t> Targets, int32_t PointCount, int32_t OrderType,
                       const QString &Separator, bool WriteOrderKey,
                       const std::function<QString(double)> &Format);
// Key + Separator + Value + CR LF in Windows-1252; false for an empty key.
bool TxtD1WriteKey(QByteArray &Out, const QString &Key, const QString &Value, const QString &Separator);

// The shortest text that reads back as the same single, with the program's
// decimal separator.
QString TxtD1SingleText(double Value);
