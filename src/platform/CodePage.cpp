/*
 * Converts between Windows-1252 bytes and UTF-16 text, and changes letter case directly in the
 * bytes. ByteToUnit and UnitToByte are the two directions of one mapping: the string conversions
 * apply them per character, while the case functions use them once to build 256-entry tables and
 * afterwards only index those.
 */
#include "platform/CodePage.h"

#include <array>

namespace {

// Unicode of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ByteToUnit(unsigned char B)
{
    return (B >= 0x80 && B <= 0x9F) ? kHigh[B - 0x80] : char16_t(B);
}

// -1 marks a unit the page lacks, so callers test the sign before narrowing. U+20AC sits at index
// 0 and gives 0x80, while U+0080 is in neither range nor table and gives -1.
int UnitToByte(char16_t U)
{
    if (U < 0x80 || (U >= 0xA0 && U <= 0xFF))
        return U;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == U)
            return 0x80 + i;
    return -1;
}

using CaseTable = std::array<unsigned char, 256>;

CaseTable MakeCaseTable(bool Upper)
{
    CaseTable T{};
    for (int b = 0; b < 256; ++b) {
        // A byte stays itself when its mapped letter has no byte here: 0xB5 upper-cases to U+039C
        // and is kept, while 0xFF becomes U+0178, byte 0x9F.
        T[b] = static_cast<unsigned char>(b);
        const QChar c(ByteToUnit(static_cast<unsigned char>(b)));
        const QChar m = Upper ? c.toUpper() : c.toLower();
        const int mb = UnitToByte(m.unicode());
        if (mb >= 0)
            T[b] = static_cast<unsigned char>(mb);
    }
    return T;
}

QByteArray MapCase(const QByteArray &Ansi, bool Upper)
{
    static const CaseTable UpperT = MakeCaseTable(true);
    static const CaseTable LowerT = MakeCaseTable(false);
    const CaseTable &T = Upper ? UpperT : LowerT;
    QByteArray R(Ansi);
    for (char &c : R)
        c = static_cast<char>(T[static_cast<unsigned char>(c)]);
    return R;
}

} // namespace

static void AnsiToUnits(const QByteArray &Ansi, QChar *d)
{
    for (qsizetype i = 0; i < Ansi.size(); ++i)
        d[i] = QChar(ByteToUnit(static_cast<unsigned char>(Ansi[i])));
}

QString PlatAnsiToString(const QByteArray &Ansi)
{
    QString R(Ansi.size(), Qt::Uninitialized);
    AnsiToUnits(Ansi, R.data());
    return R;
}

void PlatAnsiToString(const QByteArray &Ansi, QString &Into)
{
    if (Ansi.isEmpty()) {
        Into.truncate(0);
        return;
    }
    // Sizing comes first because AnsiToUnits writes one unit per byte without a bounds check.
    Into.resize(Ansi.size());
    AnsiToUnits(Ansi, Into.data());
}

QByteArray PlatStringToAnsi(const QString &Text)
{
    QByteArray R;
    R.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // One "?" for a character outside the basic plane, not one per half.
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            ++i;
        // For a skipped pair c is still the high half, which has no byte, so the pair yields its
        // single "?".
        const int b = UnitToByte(c.unicode());
        R.append(static_cast<char>(b >= 0 ? b : '?'));
    }
    return R;
}

QByteArray PlatAnsiUpperCase(const QByteArray &Ansi) { return MapCase(Ansi, true); }
QByteArray PlatAnsiLowerCase(const QByteArray &Ansi) { return MapCase(Ansi, false); }
