/*
 * Holds settings as elements and attributes of one XML document, FXMLDoc, and reads or writes
 * single values by a path of element names. The typed GetData overloads turn stored text into
 * values; the PutData overloads turn values into text, which SetText puts into the document.
 * Loading replaces the whole document, and loading from a file can fall back to its backup copy.
 * Saving builds the text with WriteMember and WriteElement instead of QDom's own writer. A root
 * element, from NewConfig or a load, must exist first: without it lookups find nothing and saves
 * return false.
 */
#include "services/XMLConfig_L.h"

#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/String_L.h"
#include "core/XmlDepth_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- what XML 1.0 can carry ----

bool IsXmlChar(char32_t C)
{
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) ||
           (C >= 0xE000 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0x10FFFF);
}

// Calls F(code point, first index, length in code units) for each character;
// a lone surrogate comes as 0xFFFF so that it counts as not allowed.
template <typename F>
void ForEachChar(const QString &S, F &&Fn)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar C = S[i];
        // A proper surrogate pair is joined into one code point and its second half skipped, so Fn
        // sees one character of length 2.
        if (C.isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate()) {
            Fn(QChar::surrogateToUcs4(C, S[i + 1]), i, 2);
            ++i;
        } else if (C.isSurrogate()) {
            Fn(char32_t(0xFFFF), i, 1);
        } else {
            Fn(char32_t(C.unicode()), i, 1);
        }
    }
}

bool IsXmlText(const QString &S)
{
    bool Ok = true;
    ForEachChar(S, [&](char32_t C, qsizetype, int) { Ok = Ok && IsXmlChar(C); });
    return Ok;
}

bool IsNameStart(QChar C)
{
    // A high surrogate is let through as the start of a character beyond 16 bits, without asking
    // whether that character is a letter. IsXmlName rejects unpaired ones through IsXmlText.
    return C.isLetter() || C == '_' || C == ':' || C.isHighSurrogate();
}

bool IsNameChar(QChar C)
{
    return IsNameStart(C) || C.isDigit() || C == '.' || C == '-' || C.isMark() ||
           C.isLowSurrogate() || C == QChar(0xB7);
}

bool IsXmlName(const QString &S)
{
    if (S.isEmpty() || !IsNameStart(S[0]) || !IsXmlText(S))
        return false;
    return std::all_of(S.begin() + 1, S.end(), IsNameChar);
}

// ---- paths ----

TDynStringArr SplitPath(const QString &P, const QString &Sep)
{
    // A count of zero or less gives an empty list, which GetNode and NewNode treat as no such
    // node.
    const int32_t n = StrWordCount(P, Sep);
    TDynStringArr Names(size_t(std::max(n, 0)));
    if (n > 0)
        StrExtractWords(n, P, Sep, Names);
    return Names;
}

// Looks at direct children only and takes the first match, so of several siblings with one name
// the later ones can not be reached by path.
QDomElement FirstChildNamed(const QDomElement &E, const QString &Name)
{
    for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling())
        if (C.isElement() && C.nodeName() == Name)
            return C.toElement();
    return {};
}

// ---- element text and attributes ----

bool IsTextNode(const QDomNode &N)
{
    return N.isText() || N.isCDATASection();
}

// The element's own text; false when it holds child elements.
bool OwnText(const QDomElement &E, QString &Text)
{
    // Comments between the text pieces are skipped and the pieces joined. On false, Text may hold
    // what stood before the child element, so callers must not use it.
    Text.clear();
    for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling()) {
        if (C.isElement())
            return false;
        if (IsTextNode(C))
            Text += C.nodeValue();
    }
    return true;
}

// An entry's text; false when it is missing, an attribute is empty, or the
// element's text is wanted but it holds child elements.
bool ReadText(const QDomElement &E, const QString &stAtrb, QString &Text)
{
    if (E.isNull())
        return false;
    // An element without text succeeds here with an empty string, while an empty attribute counts
    // as missing below.
    if (stAtrb.isEmpty())
        return OwnText(E, Text);
    if (!E.hasAttribute(stAtrb))
        return false;
    Text = E.attribute(stAtrb);
    return !Text.isEmpty();
}

// What SetText would refuse without changing anything.
bool CanWrite(const QString &stAtrb, const QString &Text)
{
    return IsXmlText(Text) && (stAtrb.isEmpty() || IsXmlName(stAtrb));
}

// E is passed by value, but a QDomElement is a handle to a shared node, so the change reaches the
// document. A null element or text XML can not carry gives false; an element with child elements
// throws when its own text is to be set.
bool SetText(QDomElement E, const QString &stAtrb, const QString &Text)
{
    if (E.isNull() || !CanWrite(stAtrb, Text))
        return false;
    if (!stAtrb.isEmpty()) {
        E.setAttribute(stAtrb, Text);
        return true;
    }
    // The text nodes are collected first and removed afterwards: removing one during the walk
    // would cut the link to its next sibling. It also means the throw below leaves the element as
    // it was.
    std::vector<QDomNode> Old;
    for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling()) {
        if (C.isElement())
            throw EPictoraError(
                Format("Element \"%s\" holds child elements; its text can not be set", E.tagName())
                    .toStdString());
        if (IsTextNode(C))
            Old.push_back(C);
    }
    for (QDomNode &C : Old)
        E.removeChild(C);
    // An empty text adds no node, so an otherwise empty element is written as a closed tag.
    if (!Text.isEmpty())
        E.appendChild(E.ownerDocument().createTextNode(Text));
    return true;
}

// ---- value texts ----

QString BoolText(bool V)
{
    return V ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextToBool(const QString &T, bool &V)
{
    const QString S = T.trimmed();
    if (S.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        V = true;
        return true;
    }
    if (S.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        V = false;
        return true;
    }
    // Besides the two words a number is taken, non-zero being true: "2" gives true and "0" gives
    // false.
    double D = 0;
    if (!TryStrToFloat(S, D, FormatSettings.DecimalSeparator))
        return false;
    V = D != 0;
    return true;
}

// A number as the locale writes it, rounded half to even; else a hexadecimal
// integer after "$", "0x" or "&H"; else true (1) or false (0). Narrow limits
// the result to 32 bits (hex digits then give the 32-bit pattern).
bool TextToInt(const QString &T, int64_t &V, bool Narrow)
{
    const QString S = T.trimmed();
    if (S.isEmpty())
        return false;
    const int64_t Lo = Narrow ? INT32_MIN : INT64_MIN;
    const int64_t Hi = Narrow ? INT32_MAX : INT64_MAX;
    bool Ok = false;
    // Exact first: a 64-bit value does not survive the trip through a double.
    const qlonglong L = S.toLongLong(&Ok, 10);
    if (Ok) {
        // A whole number out of range fails at once: "3000000000" is refused when Narrow is set
        // and accepted when it is not.
        if (L < Lo || L > Hi)
            return false;
        V = L;
        return true;
    }
    double D = 0;
    if (TryStrToFloat(S, D, FormatSettings.DecimalSeparator)) {
        D = std::nearbyint(D);
        // The upper bound is -Lo, exactly 2^31 or 2^63, and is excluded; INT64_MAX itself can not
        // be held exactly by a double. For 32 bits "2147483647.4" rounds to 2147483647 and passes,
        // "2147483647.6" rounds to 2147483648 and fails. Writing the test as a negation also turns
        // NaN away.
        if (!(D >= double(Lo) && D < -double(Lo)))
            return false;
        V = int64_t(D);
        return true;
    }
    qsizetype Prefix = 0;
    if (S.startsWith('$'))
        Prefix = 1;
    else if (S.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
             S.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        Prefix = 2;
    if (Prefix > 0) {
        const qsizetype nDigits = S.size() - Prefix;
        // The digit limit is what keeps the shifting below from losing high bits; a prefix with no
        // digits is refused.
        if (nDigits < 1 || nDigits > (Narrow ? 8 : 16))
            return false;
        uint64_t U = 0;
        for (qsizetype i = Prefix; i < S.size(); ++i) {
            const int d = HexDigit(S[i]);
            if (d < 0)
                return false;
            U = (U << 4) | uint64_t(d);
        }
        // The narrow cast goes through 32 bits to restore the sign: "$FFFFFFFF" gives -1 when
        // Narrow is set and 4294967295 when it is not.
        V = Narrow ? int64_t(int32_t(uint32_t(U))) : int64_t(U);
        return true;
    }
    bool B = false;
    if (S.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        B = true;
    else if (S.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return false;
    V = B ? 1 : 0;
    return true;
}

// Element text gets a point whatever the locale, an attribute gets the locale's separator. At 15
// digits of precision a double may lose its last bits (0.1 + 0.2 comes out as 0.3); the array
// overloads store the raw bytes and keep them.
QString DoubleText(double V, bool InAttribute)
{
    return FloatToStrF(V, ffGeneral, 15, 0, InAttribute ? FormatSettings.DecimalSeparator : QChar('.'));
}

// T is taken by value so that the separator can be reworked here without touching the caller's
// text.
bool TextToDouble(QString T, double &V)
{
    StrFixDecimalSeparator(T);
    if (TryStrToFloat(T, V, FormatSettings.DecimalSeparator))
        return true;
    // The texts the writer gives values that are not finite.
    const QString S = T.trimmed().toUpper();
    if (S == QLatin1String("NAN"))
        V = std::numeric_limits<double>::quiet_NaN();
    else if (S == QLatin1String("INF") || S == QLatin1String("+INF"))
        V = std::numeric_limits<double>::infinity();
    else if (S == QLatin1String("-INF"))
        V = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

// ---- hexadecimal bytes ----

QString HexText(const void *p, size_t n)
{
    return QString::fromLatin1(
        QByteArray::fromRawData(static_cast<const char *>(p), qsizetype(n)).toHex().toUpper());
}

// Pairs of hex digits, either case; a trailing odd digit is ignored.
bool HexToBytes(const QString &T, QByteArray &Bytes)
{
    // Halving the length drops an odd last digit, so "ABC" gives the single byte AB. An empty text
    // succeeds with no bytes. Bytes is assigned only after each pair has been checked.
    QByteArray B(T.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < B.size(); ++i) {
        const int Hi = HexDigit(T[2 * i]), Lo = HexDigit(T[2 * i + 1]);
        if (Hi < 0 || Lo < 0)
            return false;
        B[i] = char(Hi * 16 + Lo);
    }
    Bytes = B;
    return true;
}

// Writes the lowest byte first whatever the machine's byte order, so the stored text can move
// between machines. U must be an unsigned type; the codecs cast or bit_cast to one first.
template <typename U>
void PutLE(U V, QByteArray &B)
{
    for (size_t i = 0; i < sizeof(U); ++i)
        B.append(char(uint8_t(V >> (8 * i))));
}

template <typename U>
U GetLE(const char *p)
{
    U V = 0;
    // The cast to uint8_t comes before widening: a plain char of 0x80 or above could be negative
    // and would set all the higher bits.
    for (size_t i = 0; i < sizeof(U); ++i)
        V |= U(uint8_t(p[i])) << (8 * i);
    return V;
}

// Element codecs: byte size, store, load.
struct DoubleCodec {
    // Size must equal the number of bytes Put appends, since ReadArray uses it as the stride
    // between elements. The value 1.0 is stored as 000000000000F03F.
    static constexpr size_t Size = 8;
    static void Put(double V, QByteArray &B) { PutLE(std::bit_cast<uint64_t>(V), B); }
    static double Get(const char *p) { return std::bit_cast<double>(GetLE<uint64_t>(p)); }
};
// Same scheme in 32 bits: 1.0 is stored as 0000803F.
struct SingleCodec {
    static constexpr size_t Size = 4;
    static void Put(float V, QByteArray &B) { PutLE(std::bit_cast<uint32_t>(V), B); }
    static float Get(const char *p) { return std::bit_cast<float>(GetLE<uint32_t>(p)); }
};
// Negative numbers are stored as their two's complement pattern: -2 becomes FEFFFFFF and reads
// back as -2.
struct IntegerCodec {
    static constexpr size_t Size = 4;
    static void Put(int32_t V, QByteArray &B) { PutLE(uint32_t(V), B); }
    static int32_t Get(const char *p) { return int32_t(GetLE<uint32_t>(p)); }
};
struct BooleanCodec {
    static constexpr size_t Size = 1;
    static void Put(bool V, QByteArray &B) { B.append(char(V ? 1 : 0)); }
    // Any non-zero byte reads as true, though Put writes just 1 or 0.
    static bool Get(const char *p) { return *p != 0; }
};
// X comes first, then Y, four bytes each: the point (1, -1) is stored as 01000000FFFFFFFF.
// Changing the order would swap the coordinates in files already saved.
struct PointCodec {
    static constexpr size_t Size = 8;
    static void Put(const TPoint &V, QByteArray &B)
    {
        PutLE(uint32_t(V.X), B);
        PutLE(uint32_t(V.Y), B);
    }
    static TPoint Get(const char *p)
    {
        return TPoint{int32_t(GetLE<uint32_t>(p)), int32_t(GetLE<uint32_t>(p + 4))};
    }
};

template <typename Codec, typename Vec>
QString ArrayText(const Vec &Arr)
{
    QByteArray B;
    B.reserve(qsizetype(Arr.size() * Codec::Size));
    for (const auto &V : Arr)
        Codec::Put(V, B);
    return QString::fromLatin1(B.toHex().toUpper());
}

// Arr is replaced only after the whole text has been decoded; on false it keeps what it held, and
// there is no default value as with the single values.
template <typename Codec, typename Vec>
bool ReadArray(const QDomElement &E, const QString &stAtrb, Vec &Arr)
{
    QString T;
    QByteArray B;
    if (!ReadText(E, stAtrb, T) || !HexToBytes(T, B))
        return false;
    // Bytes at the end that do not make up a whole element are dropped: 10 bytes read as doubles
    // give one element.
    Vec R(size_t(B.size()) / Codec::Size);
    for (size_t i = 0; i < R.size(); ++i)
        R[i] = Codec::Get(B.constData() + i * Codec::Size);
    Arr = std::move(R);
    return true;
}

// pSize goes in as the buffer's capacity and comes back as the stored size in bytes. A caller can
// pass a null pArr to learn the size, allocate, and call again.
bool ReadBlock(const QDomElement &E, const QString &stAtrb, void *pArr, int32_t &pSize)
{
    QString T;
    if (!ReadText(E, stAtrb, T))
        return false;
    const qsizetype n = std::min<qsizetype>(T.size() / 2, INT32_MAX);
    const int32_t Capacity = pSize;
    // Set before the capacity check, so a caller whose buffer was too small learns how much it
    // needs. It stays unchanged when the entry can not be read at all.
    pSize = int32_t(n);
    // The size query does not check the digits, so a later read of the same entry can still fail.
    if (!pArr)
        return true;
    QByteArray B;
    // An empty block counts as a failure here, although the size query succeeds for it with 0. The
    // buffer is written only when the whole block fits and decodes.
    if (n == 0 || n > Capacity || !HexToBytes(T, B))
        return false;
    std::memcpy(pArr, B.constData(), size_t(n));
    return true;
}

bool BlockText(const void *pArr, int32_t pSize, QString &Text)
{
    // A null pointer is accepted with size 0 and gives an empty text.
    if (pSize < 0 || (pSize > 0 && !pArr))
        return false;
    Text = HexText(pArr, size_t(pSize));
    return true;
}

// ---- the XML text ----

QString EscapeXml(const QString &S, bool InAttribute)
{
    QString R;
    R.reserve(S.size());
    ForEachChar(S, [&](char32_t C, qsizetype i, int Len) {
        switch (C) {
        case '&': R += QLatin1String("&amp;"); break;
        case '<': R += QLatin1String("&lt;"); break;
        case '>': R += QLatin1String("&gt;"); break;
        // A parser turns a bare carriage return into a line feed, so it is written as a reference
        // in text and attributes alike.
        case '\r': R += QLatin1String("&#xd;"); break;
        case '"': R += InAttribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        // Inside an attribute a parser turns line feeds and tabs into spaces; as references they
        // survive. In element text they can stand as they are.
        case '\n': R += InAttribute ? QLatin1String("&#xa;") : QLatin1String("\n"); break;
        case '\t': R += InAttribute ? QLatin1String("&#x9;") : QLatin1String("\t"); break;
        default:
            // Characters XML cannot carry are left out so that the file loads again.
            if (IsXmlChar(C))
                R += QStringView(S).mid(i, Len);
        }
    });
    return R;
}

QString CDataText(const QString &S)
{
    QString T = S;
    // The end mark can not occur inside a CDATA section, so it is split over two: "a]]>b" becomes
    // a section ending in "a]]" and one starting with ">b". OwnText joins them again on reading.
    T.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + T + QLatin1String("]]>");
}

// An empty string counts as blank too, which is why WriteElement also asks whether the text is
// empty.
bool IsBlank(const QString &S)
{
    return std::all_of(S.begin(), S.end(), [](QChar C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; });
}

QString Repeat(const QString &S, int n)
{
    QString R;
    for (int i = 0; i < n; ++i)
        R += S;
    return R;
}

// WriteMember and WriteElement call each other, one level of the tree at a time, so one of them
// must be declared ahead.
void WriteElement(QString &Out, const QDomElement &E, const QString &Ident, int Depth);

// A child of an element with child elements, or of the document.
void WriteMember(QString &Out, const QDomNode &N, const QString &Ident, int Depth)
{
    const QString Pad = Repeat(Ident, Depth);
    if (N.isElement()) {
        WriteElement(Out, N.toElement(), Ident, Depth);
    } else if (N.isCDATASection()) {
        // CDATA is tested before plain text because QDom's isText is true for a CDATA section as
        // well; the other way round it would lose its form.
        Out += Pad + CDataText(N.nodeValue()) + '\n';
    } else if (N.isText()) {
        // Text between elements: indentation would add to it on every save.
        const QString T = N.nodeValue().trimmed();
        if (!T.isEmpty())
            Out += Pad + EscapeXml(T, false) + '\n';
    } else if (N.isComment()) {
        Out += Pad + QLatin1String("<!--") + N.nodeValue() + QLatin1String("-->\n");
    } else if (N.isProcessingInstruction()) {
        const QDomProcessingInstruction P = N.toProcessingInstruction();
        // The XML declaration is kept by QDom as a processing instruction; ToString writes its
        // own, and a second one would make the file unreadable.
        if (P.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            Out += Pad + QLatin1String("<?") + P.target() + ' ' + P.data() + QLatin1String("?>\n");
    }
}

void WriteElement(QString &Out, const QDomElement &E, const QString &Ident, int Depth)
{
    const QString Pad = Repeat(Ident, Depth);
    Out += Pad + '<' + E.tagName();
    // The DOM keeps attributes in a hash: name order makes the text repeatable.
    const QDomNamedNodeMap Attrs = E.attributes();
    QStringList Names;
    for (int i = 0; i < Attrs.count(); ++i)
        Names += Attrs.item(i).nodeName();
    Names.sort();
    for (const QString &Name : Names)
        Out += ' ' + Name + QLatin1String("=\"") + EscapeXml(E.attribute(Name), true) + '"';

    // Looks over the children to choose the layout. Any child that is not text, even a comment,
    // leads to the form with one child per line; Text and HasCData are used only when the loop ran
    // to its end.
    bool OnlyText = true;
    QString Text;
    bool HasCData = false;
    for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling()) {
        if (!IsTextNode(C)) {
            OnlyText = false;
            break;
        }
        HasCData = HasCData || C.isCDATASection();
        Text += C.nodeValue();
    }
    // An element with no children gets the short form.
    if (E.firstChild().isNull()) {
        Out += QLatin1String("/>\n");
    } else if (OnlyText) {
        // Blank-only text would be dropped as indentation when read back.
        Out += '>';
        // Text written inline gets no padding, since each added blank would become part of the
        // value. If one piece was CDATA, the joined text is written as CDATA.
        Out += (HasCData || (IsBlank(Text) && !Text.isEmpty())) ? CDataText(Text) : EscapeXml(Text, false);
        Out += QLatin1String("</") + E.tagName() + QLatin1String(">\n");
    } else {
        Out += QLatin1String(">\n");
        for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling())
            WriteMember(Out, C, Ident, Depth + 1);
        Out += Pad + QLatin1String("</") + E.tagName() + QLatin1String(">\n");
    }
}

// Copies the file's present version to its backup name, replacing the old
// backup only once the copy is complete. Failing that, the save goes on.
void KeepBackup(const QString &FileName)
{
    QFile Old(FileName);
    // On a first save there is no file yet, and so nothing to back up.
    if (!Old.open(QIODevice::ReadOnly))
        return;
    const QByteArray Bytes = Old.readAll();
    // A half-read file must not replace a good backup.
    if (Old.error() != QFileDevice::NoError)
        return;
    FileSaveAtomic(XMLConfigBackupName(FileName), Bytes);
}

} // namespace

// The tilde goes in front of the extension: "cfg/app.xml" gives "cfg/app.~xml". A dot that belongs
// to a folder does not count, so "cfg.d/app" gives "cfg.d/app~". LoadConfig and KeepBackup must
// both use this name, or the backup would not be found.
QString XMLConfigBackupName(const QString &FileName)
{
    const qsizetype Slash = FileName.lastIndexOf('/');
    const qsizetype Dot = FileName.lastIndexOf('.');
    if (Dot <= Slash)
        return FileName + '~';
    return FileName.left(Dot + 1) + '~' + FileName.mid(Dot + 1);
}

// Appended after the extension, so "app.xml" becomes "app.xml.bad" and can not clash with the
// backup name.
QString XMLConfigDamagedName(const QString &FileName)
{
    return FileName + QLatin1String(".bad");
}

// ---- TXMLConfig ----

TXMLConfig::TXMLConfig() : FFormatRootStr(QStringLiteral("//")), FNodeIdentStr(QStringLiteral("  "))
{
    // From here on FXMLDoc is never null; the other methods use it without a check.
    ResetDocument();
}

TXMLConfig::~TXMLConfig() = default;

// The reference lasts until the next load or reset, which puts a new document object in place of
// this one. The same goes for elements got from it: they would belong to the old document.
QDomDocument &TXMLConfig::XMLDoc() const
{
    return *FXMLDoc;
}

// Leaves a document with a declaration but no root element, for which IsConfigInit returns false.
void TXMLConfig::ResetDocument()
{
    FXMLDoc = std::make_unique<QDomDocument>();
    FXMLDoc->appendChild(FXMLDoc->createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\"")));
}

// Parses into a separate document and takes it over only when it is well-formed and has a root. On
// failure the present settings are not kept: the document is reset to empty.
bool TXMLConfig::LoadBytes(const QByteArray &Data)
{
    auto Doc = std::make_unique<QDomDocument>();
    if (!XmlSetContentChecked(*Doc, Data) || Doc->documentElement().isNull()) {
        ResetDocument();
        return false;
    }
    FXMLDoc = std::move(Doc);
    return true;
}

bool TXMLConfig::IsConfigInit() const
{
    return !FXMLDoc->documentElement().isNull();
}

// An existing root is replaced together with everything below it, while comments outside the root
// stay. A name XML does not allow changes nothing and gives false.
bool TXMLConfig::NewConfig(const QString &BaseRootName)
{
    if (!IsXmlName(BaseRootName))
        return false;
    const QDomElement E = FXMLDoc->createElement(BaseRootName);
    const QDomElement Old = FXMLDoc->documentElement();
    if (Old.isNull())
        FXMLDoc->appendChild(E);
    else
        FXMLDoc->replaceChild(E, Old);
    return true;
}

// Returns true only when the file itself was loaded. On false the settings may still have come
// from the backup; IsConfigInit tells that case from an empty document.
bool TXMLConfig::LoadConfig(const QString &stFileName)
{
    QFile F(stFileName);
    if (F.open(QIODevice::ReadOnly)) {
        const QByteArray Data = F.readAll();
        // The error is read before close, which can clear it. The file must be closed before it is
        // renamed, as some systems refuse to rename an open one.
        const bool ReadOk = F.error() == QFileDevice::NoError;
        F.close();
        // Only a file read in full and found unusable is moved aside. After a read error the
        // contents may be fine, so the file stays where it is.
        if (ReadOk) {
            if (LoadBytes(Data))
                return true;
            // Damaged: keep it for inspection, out of the way of the next save.
            const QString Bad = XMLConfigDamagedName(stFileName);
            // QFile::rename does not overwrite, so an earlier damaged copy has to go first.
            QFile::remove(Bad);
            QFile::rename(stFileName, Bad);
        }
    }
    // Covers the case where the file could not be opened or read: settings from an earlier load
    // must not remain.
    ResetDocument();
    QFile B(XMLConfigBackupName(stFileName));
    if (B.open(QIODevice::ReadOnly))
        LoadBytes(B.readAll());
    return false;
}

// False means just that there is no root to save; the outcome of the writing itself is left to
// FileSaveAtomicOrRaise and is not in the return value.
bool TXMLConfig::SaveConfig(const QString &stFileName)
{
    if (!IsConfigInit())
        return false;
    const QByteArray Data = ToString().toUtf8();
    FileSaveAtomicOrRaise(stFileName, Data, [&] {
        // The new text is safely written; the old version is still in place.
        if (FMakeBackup)
            KeepBackup(stFileName);
    });
    return true;
}

// Writes the same text as SaveConfig, but with no backup; a short write gives false, with part of
// the text possibly already in the stream.
bool TXMLConfig::SaveToStream(QIODevice &Stream) const
{
    if (!IsConfigInit())
        return false;
    const QByteArray Data = ToString().toUtf8();
    return Stream.write(Data) == Data.size();
}

// Reads from the stream's present position to its end. As in LoadBytes, bad data empties the
// document, and no backup is tried.
bool TXMLConfig::LoadFromToStream(QIODevice &Stream)
{
    return LoadBytes(Stream.readAll());
}

QString TXMLConfig::ToString() const
{
    // No encoding is named, which by the XML standard means UTF-8 here; callers must encode the
    // string so, as both save methods do.
    QString Out = QStringLiteral("<?xml version=\"1.0\"?>\n");
    for (QDomNode C = FXMLDoc->firstChild(); !C.isNull(); C = C.nextSibling())
        WriteMember(Out, C, FNodeIdentStr, 0);
    return Out;
}

// Affects only the next text written. The string goes out unescaped in front of tags, so it should
// hold nothing but blanks.
void TXMLConfig::SetNodeIdentStr(const QString &stIdent)
{
    FNodeIdentStr = stIdent;
}

// ---- paths ----

QString TXMLConfig::Path(const QString &stRoot, const QString &stNode) const
{
    // With the default separator "Cfg" and "Win" give "Cfg//Win"; an empty stNode means stRoot
    // itself.
    return stNode.isEmpty() ? stRoot : stRoot + FFormatRootStr + stNode;
}

// With Validate the longer path must exist, else stRoot gets its old value back and the result is
// false. Without it the path is extended unchecked, for instance ahead of a write that creates it.
bool TXMLConfig::AddRootItem(QString &stRoot, const QString &stRootItem, bool Validate) const
{
    const QString Old = stRoot;
    stRoot += FFormatRootStr + stRootItem;
    if (!Validate || IsRootExist(stRoot))
        return true;
    stRoot = Old;
    return false;
}

QDomElement TXMLConfig::GetNode(const QString &stRoot) const
{
    const QDomElement Root = FXMLDoc->documentElement();
    const TDynStringArr Names = SplitPath(stRoot, FFormatRootStr);
    // The first name in a path must be the root element's own, so "Win" alone does not find a
    // child of root "Cfg"; "Cfg//Win" does.
    if (Root.isNull() || Names.empty() || Names[0] != Root.tagName())
        return {};
    QDomElement E = Root;
    // Stops at the first missing step, where E has become a null element; callers test for that
    // with isNull.
    for (size_t i = 1; i < Names.size() && !E.isNull(); ++i)
        E = FirstChildNamed(E, Names[i]);
    return E;
}

// Returns the element at the path and adds the steps that are missing. The root is never created
// here: NewConfig or a load must have done that.
QDomElement TXMLConfig::NewNode(const QString &stRoot)
{
    const QDomElement Root = FXMLDoc->documentElement();
    const TDynStringArr Names = SplitPath(stRoot, FFormatRootStr);
    if (Root.isNull() || Names.empty() || Names[0] != Root.tagName())
        return {};
    QDomElement E = Root;
    size_t i = 1;
    // Leaves i at the first missing name: for "Cfg//Win//Pos" with Win present it stops at 2, and
    // only Pos is created below.
    for (; i < Names.size(); ++i) {
        const QDomElement Next = FirstChildNamed(E, Names[i]);
        if (Next.isNull())
            break;
        E = Next;
    }
    // All or nothing: no half-built path is left behind for a bad name.
    if (!std::all_of(Names.begin() + qsizetype(i), Names.end(), IsXmlName))
        return {};
    for (; i < Names.size(); ++i)
        E = E.appendChild(FXMLDoc->createElement(Names[i])).toElement();
    return E;
}

bool TXMLConfig::IsRootExist(const QString &stRoot) const
{
    return !GetNode(stRoot).isNull();
}

// Stricter than IsRootExist: an element that is empty or holds child elements has no data of its
// own and gives false.
bool TXMLConfig::IsRootDataExist(const QString &stRoot) const
{
    QString T;
    const QDomElement E = GetNode(stRoot);
    return !E.isNull() && OwnText(E, T) && !T.isEmpty();
}

QString TXMLConfig::GetParentItem(const QString &stRoot) const
{
    const QDomElement E = GetNode(stRoot);
    if (E.isNull() || E == FXMLDoc->documentElement())
        return {};
    QStringList Names;
    // Climbs until the parent is the document, which is no element. For "Cfg//Win//Pos" the result
    // is "Cfg//Win"; the root, like a missing path, gives an empty string.
    for (QDomNode P = E.parentNode(); P.isElement(); P = P.parentNode())
        Names.prepend(P.nodeName());
    return Names.join(FFormatRootStr);
}

// The root can not be deleted this way; NewConfig replaces it.
bool TXMLConfig::DeleteNode(const QString &stRoot)
{
    QDomElement E = GetNode(stRoot);
    if (E.isNull() || E == FXMLDoc->documentElement())
        return false;
    E.parentNode().removeChild(E);
    return true;
}

// Arr is cleared only once the node is found, so on false it keeps its contents. Children sharing
// a name give equal entries, and as paths these all lead to the first of them.
bool TXMLConfig::GetSubRoots(const QString &stRoot, TDynStringArr &Arr, bool bFullName) const
{
    const QDomElement E = GetNode(stRoot);
    if (E.isNull())
        return false;
    Arr.clear();
    for (QDomNode C = E.firstChild(); !C.isNull(); C = C.nextSibling())
        Arr.push_back(bFullName ? stRoot + FFormatRootStr + C.nodeName() : C.nodeName());
    return true;
}

// -1 says the node is missing, 0 that it has no attributes.
int32_t TXMLConfig::GetAtributeNum(const QString &stRoot) const
{
    const QDomElement E = GetNode(stRoot);
    return E.isNull() ? -1 : int32_t(E.attributes().count());
}

TDynStringArr TXMLConfig::GetAtributes(const QString &stRoot) const
{
    const QDomElement E = GetNode(stRoot);
    TDynStringArr Names;
    if (E.isNull())
        return Names;
    const QDomNamedNodeMap Attrs = E.attributes();
    for (int i = 0; i < Attrs.count(); ++i)
        Names.push_back(Attrs.item(i).nodeName());
    // The attribute map has no fixed order; sorting gives callers the same list each time.
    std::sort(Names.begin(), Names.end());
    return Names;
}

// ---- readers ----

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, bool &Val, bool DefVal) const
{
    // The default goes in first, so whichever step fails, Val is defined; the result tells a
    // stored value from the default. The other single-value readers work alike.
    Val = DefVal;
    QString T;
    bool V = false;
    if (!ReadText(Node, stAtrb, T) || !TextToBool(T, V))
        return false;
    Val = V;
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, int32_t &Val, int32_t DefVal) const
{
    Val = DefVal;
    QString T;
    int64_t V = 0;
    // A number outside the 32-bit range gives the default and false; it is not cut down to fit.
    if (!ReadText(Node, stAtrb, T) || !TextToInt(T, V, true))
        return false;
    Val = int32_t(V);
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, uint32_t &Val, uint32_t DefVal) const
{
    Val = DefVal;
    QString T;
    int64_t V = 0;
    // Read at 64-bit width, since values above 2147483647 are normal here. "-1" gives 4294967295
    // and "4294967296" gives 0, both with true.
    if (!ReadText(Node, stAtrb, T) || !TextToInt(T, V, false))
        return false;
    Val = uint32_t(uint64_t(V)); // the low 32 bits, as the value was always stored
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, int64_t &Val, int64_t DefVal) const
{
    Val = DefVal;
    QString T;
    int64_t V = 0;
    if (!ReadText(Node, stAtrb, T) || !TextToInt(T, V, false))
        return false;
    Val = V;
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, double &Val, double DefVal) const
{
    Val = DefVal;
    QString T;
    double V = 0;
    // NaN and the infinities are valid stored values and return true, so a caller that needs a
    // finite number must check for itself.
    if (!ReadText(Node, stAtrb, T) || !TextToDouble(T, V))
        return false;
    Val = V;
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, QByteArray &Val,
                         const QByteArray &DefVal) const
{
    Val = DefVal;
    QString T;
    if (!ReadText(Node, stAtrb, T))
        return false;
    // The bytes are stored as readable text converted through the platform's code page, not as hex
    // digits; raw binary data belongs in the pArr overloads.
    Val = PlatStringToAnsi(T);
    return true;
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, QString &Val, const QString &DefVal) const
{
    Val = DefVal;
    QString T;
    // An element that exists but is empty gives an empty string and true; an empty attribute gives
    // DefVal and false.
    if (!ReadText(Node, stAtrb, T))
        return false;
    Val = T;
    return true;
}

// The overloads taking a path look up the element and hand over to the ones taking a node. A path
// that does not exist becomes a null element, which ReadText refuses, so the default applies.
bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, bool &Val,
                         bool DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint8_t &Val,
                         uint8_t DefVal) const
{
    Val = DefVal;
    int32_t V = 0;
    // The number must first fit 32 bits, else the default is used. Then "261" gives 5 and "-1"
    // gives 255.
    if (!GetData(GetNode(Path(stRoot, stNode)), stAtrb, V, 0))
        return false;
    Val = uint8_t(uint32_t(V)); // the low 8 bits, as the value was always stored
    return true;
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int32_t &Val,
                         int32_t DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint32_t &Val,
                         uint32_t DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int64_t &Val,
                         int64_t DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, float &Val,
                         double DefVal) const
{
    double V = 0;
    const bool Ok = GetData(GetNode(Path(stRoot, stNode)), stAtrb, V, DefVal);
    // Runs on failure too, when V holds DefVal. NaN and the infinities bypass CnvSatSingle and are
    // cast directly, which keeps them as they are.
    Val = std::isfinite(V) ? CnvSatSingle(V) : float(V);
    return Ok;
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, double &Val,
                         double DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, QByteArray &Val,
                         const QByteArray &DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, QString &Val,
                         const QString &DefVal) const
{
    return GetData(GetNode(Path(stRoot, stNode)), stAtrb, Val, DefVal);
}

// The array overloads differ in the codec alone. It must be the one used by the matching PutData,
// as the stored text does not say which type it holds.
bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         TDynDoubleArr &Arr) const
{
    return ReadArray<DoubleCodec>(GetNode(Path(stRoot, stNode)), stAtrb, Arr);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         TDynSingleArr &Arr) const
{
    return ReadArray<SingleCodec>(GetNode(Path(stRoot, stNode)), stAtrb, Arr);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         TDynIntegerArr &Arr) const
{
    return ReadArray<IntegerCodec>(GetNode(Path(stRoot, stNode)), stAtrb, Arr);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         TDynBooleanArr &Arr) const
{
    return ReadArray<BooleanCodec>(GetNode(Path(stRoot, stNode)), stAtrb, Arr);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         TDynPointArr &Arr) const
{
    return ReadArray<PointCodec>(GetNode(Path(stRoot, stNode)), stAtrb, Arr);
}

bool TXMLConfig::GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, void *pArr,
                         int32_t &pSize) const
{
    return ReadBlock(GetNode(Path(stRoot, stNode)), stAtrb, pArr, pSize);
}

bool TXMLConfig::GetData(const QDomElement &Node, const QString &stAtrb, void *pArr, int32_t &pSize) const
{
    return ReadBlock(Node, stAtrb, pArr, pSize);
}

// ---- writers ----

bool TXMLConfig::WriteText(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                           const QString &Text, bool AutoCreateRoot)
{
    // Checked before any element is created, so a value that can not be stored leaves no new empty
    // path behind. SetText checks again because the PutData overloads taking a node call it
    // directly.
    if (!CanWrite(stAtrb, Text))
        return false;
    const QString P = Path(stRoot, stNode);
    QDomElement E = GetNode(P);
    // Without AutoCreateRoot a missing path leaves E null, and SetText then returns false.
    if (E.isNull() && AutoCreateRoot)
        E = NewNode(P);
    return SetText(E, stAtrb, Text);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, bool Val,
                         bool AutoCreateRoot)
{
    // The integer readers accept these words too, as 1 and 0.
    return WriteText(stRoot, stNode, stAtrb, BoolText(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int32_t Val,
                         bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, QString::number(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint32_t Val,
                         bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, QString::number(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int64_t Val,
                         bool AutoCreateRoot)
{
    // Written in plain decimal, which TextToInt reads exactly, without a detour through a double.
    return WriteText(stRoot, stNode, stAtrb, QString::number(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, double Val,
                         bool AutoCreateRoot)
{
    // The text depends on where it goes: 1.5 under a locale with a decimal comma is "1,5" in an
    // attribute and "1.5" as element text.
    return WriteText(stRoot, stNode, stAtrb, DoubleText(Val, !stAtrb.isEmpty()), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const QByteArray &Val, bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, PlatAnsiToString(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const QString &Val,
                         bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, Val, AutoCreateRoot);
}

// Needed for string literals: without this overload C++ would convert the pointer to bool ahead of
// making a QString, and "abc" would be stored as "true".
bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const char *Val,
                         bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, QString::fromUtf8(Val), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const TDynDoubleArr &Arr, bool AutoCreateRoot)
{
    // Each double takes 16 hex digits. An empty array gives an empty text, which reads back as an
    // empty array from an element but counts as missing in an attribute.
    return WriteText(stRoot, stNode, stAtrb, ArrayText<DoubleCodec>(Arr), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const TDynSingleArr &Arr, bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, ArrayText<SingleCodec>(Arr), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const TDynIntegerArr &Arr, bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, ArrayText<IntegerCodec>(Arr), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const TDynBooleanArr &Arr, bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, ArrayText<BooleanCodec>(Arr), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                         const TDynPointArr &Arr, bool AutoCreateRoot)
{
    return WriteText(stRoot, stNode, stAtrb, ArrayText<PointCodec>(Arr), AutoCreateRoot);
}

bool TXMLConfig::PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const void *pArr,
                         int32_t pSize, bool AutoCreateRoot)
{
    QString T;
    // A bad size or pointer stops before WriteText, so no path is created for it.
    return BlockText(pArr, pSize, T) && WriteText(stRoot, stNode, stAtrb, T, AutoCreateRoot);
}

// The overloads taking a node write straight to it and create no path; a null node gives false.
bool TXMLConfig::PutData(const QDomElement &Node, const QString &stAtrb, const QByteArray &Val)
{
    return SetText(Node, stAtrb, PlatAnsiToString(Val));
}

bool TXMLConfig::PutData(const QDomElement &Node, const QString &stAtrb, const QString &Val)
{
    return SetText(Node, stAtrb, Val);
}

bool TXMLConfig::PutData(const QDomElement &Node, const QString &stAtrb, const char *Val)
{
    return SetText(Node, stAtrb, QString::fromUtf8(Val));
}

bool TXMLConfig::PutData(const QDomElement &Node, const QString &stAtrb, const void *pArr, int32_t pSize)
{
    QString T;
    // The text is the same hex form as from the path overload, so either kind of GetData can read
    // it back.
    return BlockText(pArr, pSize, T) && SetText(Node, stAtrb, T);
}
