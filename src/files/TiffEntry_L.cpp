/*
 * Converts 12-byte directory entries between their file bytes and tTiffField, and date-times to
 * and from text. Both entry directions pass the value field through one helper, which swaps by
 * element size so that an in-line value looks the same in memory for either byte order. The date
 * reader tries the standard form first and then an older one with the day in front.
 */
#include "files/TiffEntry_L.h"

#include "platform/FormatSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The elements of an in-line value turned between the machine's byte order
// and big-endian; an offset is one 32-bit number. A type past the table
// counts as 4 bytes.
uint32_t TiffTurnField(uint32_t Field, const tTiffField &F)
{
    // A big-endian file holds the single SHORT 5 as 00 05 00 00, which loads as 0x00000500;
    // swapping each half gives 5, while swapping all four bytes would give 0x00050000.
    const uint32_t Size = F.DataType < TiffTypeCount ? TiffTypeSizes[F.DataType] : 4;
    const uint64_t Total = uint64_t(F.DataLength) * std::max<uint32_t>(Size, 1);
    if (Total > 4 || Size == 4)
        return qbswap(Field);
    if (Size == 2) {
        uint16_t H[2];
        std::memcpy(H, &Field, 4);
        H[0] = qbswap(H[0]);
        H[1] = qbswap(H[1]);
        std::memcpy(&Field, H, 4);
    }
    // Values of one byte have no byte order, so they stay in place.
    return Field;
}

} // namespace

void TiffFieldDecode(const uint8_t *P, bool BigEndian, tTiffField &F)
{
    if (BigEndian) {
        F.Tag = qFromBigEndian<uint16_t>(P);
        F.DataType = qFromBigEndian<uint16_t>(P + 2);
        F.DataLength = qFromBigEndian<uint32_t>(P + 4);
    } else {
        F.Tag = qFromLittleEndian<uint16_t>(P);
        F.DataType = qFromLittleEndian<uint16_t>(P + 2);
        F.DataLength = qFromLittleEndian<uint32_t>(P + 4);
    }
    // Type and count must be decoded before this point, because they decide how the value field is
    // turned.
    uint32_t Raw = 0;
    std::memcpy(&Raw, P + 8, 4);
    // The field's bytes as a little-endian machine holds them.
    Raw = qFromLittleEndian(Raw);
    F.Offset = BigEndian ? TiffTurnField(Raw, F) : Raw;
}

void TiffFieldEncode(const tTiffField &F, bool BigEndian, uint8_t *P)
{
    if (BigEndian) {
        qToBigEndian(F.Tag, P);
        qToBigEndian(F.DataType, P + 2);
        qToBigEndian(F.DataLength, P + 4);
    } else {
        qToLittleEndian(F.Tag, P);
        qToLittleEndian(F.DataType, P + 2);
        qToLittleEndian(F.DataLength, P + 4);
    }
    // The swap is its own inverse, so the same helper serves reading and writing.
    const uint32_t Raw = BigEndian ? TiffTurnField(F.Offset, F) : F.Offset;
    qToLittleEndian(Raw, P + 8);
}

QByteArray TiffDateTimeText(double Value)
{
    return PlatFormatDateTime(QStringLiteral("yyyy\":\"mm\":\"dd hh\":\"nn\":\"ss"), Value).toLatin1();
}

bool TiffDateTimeRead(const QByteArray &Text, double &Value)
{
    static const QRegularExpression Standard(
        QStringLiteral("^(\\d{1,4}):(\\d{1,2}):(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    // The older form took the time separator of the machine it was written on.
    static const QRegularExpression Older(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4}) (\\d{1,2})[:.](\\d{1,2})[:.](\\d{1,2})$"));
    QByteArray T = Text;
    // Stored ASCII values can end in NULs, which would keep the anchored patterns from matching.
    while (T.endsWith('\0'))
        T.chop(1);
    const QString S = QString::fromLatin1(T);
    int Year = 0, Month = 0, Day = 0;
    QRegularExpressionMatch M = Standard.match(S);
    if (M.hasMatch()) {
        Year = M.captured(1).toInt();
        Month = M.captured(2).toInt();
        Day = M.captured(3).toInt();
    } else if (M = Older.match(S); M.hasMatch()) {
        // Here the day comes first: 05/03/2004 is 5 March.
        Day = M.captured(1).toInt();
        Month = M.captured(2).toInt();
        Year = M.captured(3).toInt();
    } else {
        return false;
    }
    const QDate D(Year, Month, Day);
    // Both patterns hold the time in groups 4 to 6.
    const QTime Tm(M.captured(4).toInt(), M.captured(5).toInt(), M.captured(6).toInt());
    // The patterns only check digits, so 2023:02:30 or hour 24 gets this far and is refused here.
    if (!D.isValid() || !Tm.isValid())
        return false;
    Value = PlatDateTimeFromQt(QDateTime(D, Tm));
    return true;
}
