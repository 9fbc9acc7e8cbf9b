/*
 * Packs and unpacks the fixed 512-byte main header of an SPC file. GramsSpcMakeHeader builds one
 * from a few values, and GramsSpcListBytes turns the bytes of any header into text lines.
 * GramsSpcListHeader feeds the listing from the start of a file. Writer and listing share no table
 * of fields: each spells out its byte offsets, so an offset changed in one must be changed in the
 * other. The packed date word and the unit name tables stand alone and can be used without a
 * header.
 */
#include "graphs/GramsSpc_L.h"

#include "core/ByteStream_L.h"
#include "core/Format_L.h"
#include "platform/CodePage.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// A text field up to its first zero byte (or its end).
QString GramsText(const QByteArray &H, int32_t Offset, int32_t Size)
{
    // Offset plus Size has to lie inside H, as nothing here checks it; GramsSpcListBytes meets
    // this by padding its copy to the full header size. strnlen stops at Size, so a field filled
    // to its last byte does not run on into the next one.
    const char *P = H.constData() + Offset;
    return PlatAnsiToString(QByteArray(P, qsizetype(strnlen(P, size_t(Size)))));
}

} // namespace

uint32_t GramsSpcEncodeDate(const QDateTime &When)
{
    // The fields sit side by side: 6 bits of minutes, 5 of hours, 5 of days, 4 of months, and the
    // year in the upper 12. When must be valid, since an invalid QTime reports -1 for hour and
    // minute, and that would set the bits of the higher fields too.
    const QDate D = When.date();
    const QTime T = When.time();
    return uint32_t(D.year()) << 20 | uint32_t(D.month()) << 16 | uint32_t(D.day()) << 11 | uint32_t(T.hour()) << 6 |
           uint32_t(T.minute());
}

void GramsSpcDecodeDate(uint32_t Date, int32_t &Year, int32_t &Month, int32_t &Day, int32_t &Hour, int32_t &Minute)
{
    // The masks mirror the shifts of the encoder. Nothing checks the calendar: a word of zero
    // gives day 0 of month 0, and a month of 15 passes through. With 15 March 14:30, the low 16
    // bits hold 15 * 2048 + 14 * 64 + 30 = 31646, from which 30, 14 and 15 come back.
    Minute = int32_t(Date & 0x3F);
    Hour = int32_t((Date >> 6) & 0x1F);
    Day = int32_t((Date >> 11) & 0x1F);
    Month = int32_t((Date >> 16) & 0x0F);
    Year = int32_t(Date >> 20);
}

QString GramsSpcXUnitName(int32_t Code)
{
    // The position in the table is the unit code, so an entry added or dropped in the middle would
    // rename all later codes. Code 13 gives the Raman shift and code 30, the last, gives hours.
    static const char *const Names[] = {"Arbitrary",
                                        "Wavenumber (cm-1)",
                                        "Micrometers (um)",
                                        "Nanometers (nm)",
                                        "Seconds",
                                        "Minutes",
                                        "Hertz (Hz)",
                                        "Kilohertz (KHz)",
                                        "Megahertz (MHz)",
                                        "Mass (M/z)",
                                        "Parts per million (PPM)",
                                        "Days",
                                        "Years",
                                        "Raman Shift (cm-1)",
                                        "eV",
                                        "",
                                        "Diode Number",
                                        "Channel",
                                        "Degrees",
                                        "Temperature (F)",
                                        "Temperature (C)",
                                        "Temperature (K)",
                                        "Data Points",
                                        "Milliseconds (mSec)",
                                        "Microseconds (uSec)",
                                        "Nanoseconds (nSec)",
                                        "Gigahertz (GHz)",
                                        "Centimeters (cm)",
                                        "Meters (m)",
                                        "Millimeters (mm)",
                                        "Hours"};
    return Code >= 0 && Code < int32_t(std::size(Names)) ? QString(Names[Code]) : QString();
}

QString GramsSpcYUnitName(int32_t Code)
{
    static const char *const Names[] = {"Arbitrary Intensity",
                                        "Interferogram",
                                        "Absorbance",
                                        "Kubelka-Monk",
                                        "Counts",
                                        "Volts",
                                        "Degrees",
                                        "Milliamps",
                                        "Millimeters",
                                        "Millivolts",
                                        "Log(1/R)",
                                        "Percent",
                                        "Intensity",
                                        "Relative Intensity",
                                        "Energy",
                                        "",
                                        "Decibel",
                                        "",
                                        "",
                                        "Temperature (F)",
                                        "Temperature (C)",
                                        "Temperature (K)",
                                        "Index of Refraction [N]",
                                        "Extinction Coeff. [K]",
                                        "Real",
                                        "Imaginary",
                                        "Complex"};
    // The Y codes come in two runs, 0 to 26 in Names and 128 to 131 here, so this table is indexed
    // by Code - 128: code 129 gives Reflectance. Codes between the runs fall through to the empty
    // result.
    static const char *const High[] = {"Transmission (ALL HIGHER MUST HAVE VALLEYS!)", "Reflectance",
                                       "Arbitrary or Single Beam with Valley Peaks", "Emission"};
    if (Code >= 0 && Code < int32_t(std::size(Names)))
        return Names[Code];
    if (Code >= 128 && Code < 128 + int32_t(std::size(High)))
        return High[Code - 128];
    return {};
}

QByteArray GramsSpcMakeHeader(const TGramsSpcHeader &H)
{
    // Starting from zeros matters: fields that are not set below stay zero, and so do the bytes
    // behind the two texts.
    QByteArray B(GramsSpcHdrSize, '\0');
    auto Put = [&](int32_t At, auto Write) {
        // Each number is first written to a buffer of its own and then copied over the header at
        // its offset, so B keeps its size. At plus the written size must stay within the header.
        QByteArray Part;
        TByteWriter P(Part);
        Write(P);
        std::memcpy(B.data() + At, Part.constData(), size_t(Part.size()));
    };
    B[1] = char(GramsSpcVersion);
    B[3] = char(GramsSpcFloatY);
    Put(4, [&](TByteWriter &P) { P.WriteI32(H.Points); });
    Put(8, [&](TByteWriter &P) { P.WriteF64(H.First); });
    Put(16, [&](TByteWriter &P) { P.WriteF64(H.Last); });
    Put(24, [&](TByteWriter &P) { P.WriteI32(1); });
    B[28] = char(H.XType);
    B[29] = char(H.YType);
    Put(32, [&](TByteWriter &P) { P.WriteU32(H.Date); });
    // Each text keeps its terminating zero inside its field.
    const QByteArray C = H.Comment.left(GramsSpcCommentSize - 1);
    // At most 129 bytes go in from offset 88, so byte 217 keeps the zero of the initial fill and
    // the next field, at 218, is untouched. In the same way the method text ends by byte 310 and
    // leaves 311 zero.
    std::memcpy(B.data() + 88, C.constData(), size_t(C.size()));
    const QByteArray M = H.Method.left(GramsSpcMethodSize - 1);
    std::memcpy(B.data() + 264, M.constData(), size_t(M.size()));
    return B;
}

QStringList GramsSpcListBytes(const QByteArray &Header)
{
    QByteArray H = Header.left(GramsSpcHdrSize);
    // Padding a short header to full size lets the fixed offsets below be read without a check.
    // The count cannot go negative because left() has already cut longer input.
    H.append(QByteArray(GramsSpcHdrSize - H.size(), '\0'));
    // Going through uint8_t stops a sign extension where char is signed: 0x80 must read as 128,
    // not as 0xFFFFFF80. The other readers take unaligned offsets, which qFromLittleEndian allows.
    auto U8 = [&](int32_t At) { return uint32_t(uint8_t(H[At])); };
    auto I32 = [&](int32_t At) { return qFromLittleEndian<int32_t>(H.constData() + At); };
    auto U16 = [&](int32_t At) { return uint32_t(qFromLittleEndian<uint16_t>(H.constData() + At)); };
    auto F64 = [&](int32_t At) { return qFromLittleEndian<double>(H.constData() + At); };
    auto F32 = [&](int32_t At) { return double(qFromLittleEndian<float>(H.constData() + At)); };
    static const char *const Flags[] = {"TSPREC / ", "TCGRAM / ", "TMULTI / ", "TRANDM / ",
                                        "TORDRD / ", "TALABS / ", "TXYXYS / ", "TXVALS"};
    QString FlagNames;
    // Bit b selects name b, lowest bit first: 0x84 has bits 2 and 7 set and gives "TMULTI /
    // TXVALS". The same byte is also shown as two upper-case hex digits.
    for (int32_t b = 0; b < 8; ++b)
        if (U8(0) & (1u << b))
            FlagNames += Flags[b];
    int32_t Y = 0, Mo = 0, D = 0, Ho = 0, Mi = 0;
    GramsSpcDecodeDate(qFromLittleEndian<uint32_t>(H.constData() + 32), Y, Mo, D, Ho, Mi);
    // These three bytes are unit codes. The Z code is looked up in the X table, and the number is
    // printed beside the name so that a code without a name can still be told.
    const int32_t XT = int32_t(U8(28)), YT = int32_t(U8(29)), ZT = int32_t(U8(30));
    return {Format("Flag bits: %s (%s)", FlagNames, QString("%1").arg(U8(0), 2, 16, QChar('0')).toUpper()),
            Format("Version  : %x", U8(1)),
            Format("Instrument technique code: %d", U8(2)),
            Format("Fraction scaling exponent: %d", U8(3)),
            Format("Number of points: %d", I32(4)),
            Format("X coordinate of first point: %f", F64(8)),
            Format("X coordinate of last point: %f", F64(16)),
            Format("number of subfiles: %d", I32(24)),
            Format("X axis units: %s (%d)", GramsSpcXUnitName(XT), XT),
            Format("Y axis units: %s (%d)", GramsSpcYUnitName(YT), YT),
            Format("Z axis units: %s (%d)", GramsSpcXUnitName(ZT), ZT),
            Format("Posting disposition: %d", U8(31)),
            Format("Date/Time: %d.%.2d.%2.d %2.d:%2.d", D, Mo, Y, Ho, Mi),
            Format("Resolution description: %s", GramsText(H, 36, 9)),
            Format("Source instrument: %s", GramsText(H, 45, 9)),
            Format("Peak point number: %d", U16(54)),
            Format("Comment: %s", GramsText(H, 88, 130)),
            Format("X,Y,Z axis label strings: %s", GramsText(H, 218, 30)),
            Format("File offset to log block: %d", I32(248)),
            Format("File Modification: %d", I32(252)),
            Format("Processing code: %d", U8(256)),
            Format("Calibration level: %d", U8(257)),
            Format("Sub-method sample injection number: %d", U16(258)),
            Format("data multiplier concentration factor: %f", F32(260)),
            Format("Method/program/data filename: %s", GramsText(H, 264, 48)),
            Format("Z subfile increment: %f", F32(312)),
            Format("Number of planes: %d", I32(316)),
            Format("W plane increment: %f", F32(320)),
            Format("Type of W axis units: %d", U8(324))};
}

bool GramsSpcListHeader(const QString &FileName, QStringList &Lines)
{
    // Clearing first keeps the promise that Lines is empty on failure. The content is not
    // examined: a file that opens is listed whatever its version byte says, and an empty one lists
    // as a header of zeros.
    Lines.clear();
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    Lines = GramsSpcListBytes(F.read(GramsSpcHdrSize));
    return true;
}
