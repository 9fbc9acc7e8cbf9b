/*
 * Reads and writes columns of numbers as text. Reading turns bytes into lines, then each line into
 * numbers, which TxtD1ReadColumns hands to its targets by the letters of an order string;
 * TxtD1WriteColumns walks such letters the other way. The values pass through accessors shared by
 * all calls, so these must be registered first: without a setter the numbers read are dropped, and
 * without a getter zeros are written.
 */
#include "graphs/TextFileD1_L.h"

#include "core/String_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

#include <QtCore/QRegularExpression>

#include <charconv>

namespace {

constexpr int32_t TxtD1KeyLines = 20;

TTxtD1Set g_txtSetX, g_txtSetY;
TTxtD1Get g_txtGetX, g_txtGetY;

bool TxtD1IsDelimiter(QChar C) { return C == ' ' || C == ';' || C == '\t'; }


} // namespace

QStringList TxtD1SplitLines(const QByteArray &Bytes, bool Wide)
{
    QString Text;
    if (Wide) {
        qsizetype From = 0;
        if (Bytes.size() >= 2 && uint8_t(Bytes[0]) == 0xFF && uint8_t(Bytes[1]) == 0xFE)
            From = 2;
        // Halving the byte count gives UTF-16 units and drops an odd last byte: 7 bytes with a
        // mark give (7 - 2) / 2 = 2 units.
        Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData() + From),
                                  (Bytes.size() - From) / 2);
    } else {
        Text = PlatAnsiToString(Bytes);
    }
    Text.remove('\r');
    // An empty text splits into one empty string, which the check below removes, so an empty file
    // has no lines.
    QStringList Lines = Text.split('\n');
    // A file ending in LF has no line after it.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

bool TxtD1FindKey(const QStringList &Lines, const QString &Key, QString &Value)
{
    if (Key.isEmpty())
        return false;
    const int32_t n = int32_t(std::min<qsizetype>(Lines.size(), TxtD1KeyLines));
    // The key need only be contained in the text before the "=": a search for "ORDER" also stops
    // at "COLUMNORDER=XY".
    for (int32_t i = 0; i < n; ++i) {
        const QString &L = Lines[i];
        const qsizetype Eq = L.indexOf('=');
        // Only the key part counts: a value may hold another key's name.
        if (!(Eq < 0 ? L : L.left(Eq)).contains(Key, Qt::CaseInsensitive))
            continue;
        if (Eq < 0)
            return false;
        Value = StrTrimControls(L.mid(Eq + 1).remove(';'));
        return true;
    }
    return false;
}

bool TxtD1ParseLine(const QString &Line, int32_t Count, std::vector<double> &Values)
{
    // Zeroed up front, so after a failure Values holds the numbers read so far, then zeros.
    Values.assign(size_t(std::max(Count, 0)), 0.0);
    const QChar Dec = FormatSettings.DecimalSeparator;
    const QChar Other = Dec == '.' ? ',' : '.';
    qsizetype At = 0;
    const qsizetype End = Line.size();
    for (int32_t k = 0; k < Count; ++k) {
        // A run of delimiters counts as one: "1;;2" gives 1 and 2, with no empty column between.
        while (At < End && TxtD1IsDelimiter(Line[At]))
            ++At;
        const qsizetype From = At;
        while (At < End && !TxtD1IsDelimiter(Line[At]))
            ++At;
        QString Word = Line.mid(From, At - From);
        Word.replace(Other, Dec);
        double V = 0;
        // An empty word means that the line ended before Count numbers were found.
        if (Word.isEmpty() || !TryStrToFloat(Word, V, Dec))
            return false;
        Values[size_t(k)] = V;
    }
    return true;
}

// For k = 2 targets, type 3 gives XYXY, type 4 XYY, type 7 IXYXY and type 8 IXYY. An unknown type
// gives an empty string, on which both reader and writer give up.
QString TxtD1Order(int32_t k, int32_t OrderType)
{
    if (k <= 0)
        return {};
    switch (OrderType) {
    case 1: return QString("X").repeated(k);
    case 2: return QString("Y").repeated(k);
    case 3: return QString("XY").repeated(k);
    case 4: return "X" + QString("Y").repeated(k);
    case 5: return "I" + QString("Y").repeated(k);
    case 6: return "I" + QString("X").repeated(k);
    case 7: return "I" + QString("XY").repeated(k);
    case 8: return "IX" + QString("Y").repeated(k);
    default: return {};
    }
}

bool TxtD1OrderValid(const QString &Order)
{
    const QString S = Order.toUpper().remove(' ');
    return !S.isEmpty() && S.lastIndexOf('I') <= 0;
}

void TxtD1SetXAccess(TTxtD1Set SetX, TTxtD1Get GetX)
{
    g_txtSetX = std::move(SetX);
    g_txtGetX = std::move(GetX);
}

void TxtD1SetYAccess(TTxtD1Set SetY, TTxtD1Get GetY)
{
    g_txtSetY = std::move(SetY);
    g_txtGetY = std::move(GetY);
}

int32_t TxtD1ReadColumns(const QStringList &Lines, std::span<const int32_t> Targets, int32_t OrderType,
                         int32_t MaxLines)
{
    QString Order;
    if (OrderType == 0) {
        if (!TxtD1FindKey(Lines, "COLUMNORDER", Order))
            return 0;
    } else {
        Order = TxtD1Order(int32_t(Targets.size()), OrderType);
    }
    if (!TxtD1OrderValid(Order))
        return 0;
    // With the blanks gone, a letter's position is also its column's index in V.
    Order.remove(' ');
    const int32_t L = int32_t(Order.size());
    const int32_t m = int32_t(Targets.size());
    std::vector<double> V;
    int32_t Used = 0;
    for (const QString &Line : Lines) {
        if (MaxLines >= 0 && Used >= MaxLines)
            break;
        // A line without L leading numbers, such as a heading or key line, takes no index, so the
        // points stored stay contiguous.
        if (!TxtD1ParseLine(Line.trimmed(), L, V))
            continue;
        // j is the current target. A Y completes it; an X moves on only when it follows another X.
        // So XYXY fills X and Y of targets 0 and 1, XX fills one X in each, and XYY gives target 1
        // a Y alone. Columns beyond the last target are parsed but not stored.
        int32_t j = 0;
        bool AfterX = false;
        for (int32_t c = 0; c < L; ++c) {
            const QChar Letter = Order[c];
            if (Letter == 'X') {
                if (AfterX)
                    ++j;
                if (j < m && g_txtSetX)
                    g_txtSetX(Targets[size_t(j)], Used, V[size_t(c)]);
                AfterX = true;
            } else if (Letter == 'Y') {
                if (j < m && g_txtSetY)
                    g_txtSetY(Targets[size_t(j)], Used, V[size_t(c)]);
                ++j;
                AfterX = false;
            }
        }
        ++Used;
    }
    return Used;
}

bool TxtD1WriteKey(QByteArray &Out, const QString &Key, const QString &Value, const QString &Separator)
{
    if (Key.isEmpty())
        return false;
    Out += PlatStringToAnsi(Key + Separator + Value);
    Out += "\r\n";
    return true;
}

bool TxtD1WriteColumns(QByteArray &Out, std::span<const int32_t> Targets, int32_t PointCount, int32_t OrderType,
                       const QString &Separator, bool WriteOrderKey, const std::function<QString(double)> &Format)
{
    const QString Order = TxtD1Order(int32_t(Targets.size()), OrderType);
    if (Order.isEmpty())
        return false;
    // This line lets TxtD1ReadColumns find the order itself when called with type 0.
    if (WriteOrderKey)
        TxtD1WriteKey(Out, "COLUMNORDER", Order, "=");
    // At least 1 here, because no targets would have given an empty order above.
    const int32_t m = int32_t(Targets.size());
    QString Line;
    for (int32_t i = 0; i < PointCount; ++i) {
        Line.clear();
        int32_t j = 0;
        for (const QChar Letter : Order) {
            const int32_t t = Targets[size_t(std::min(j, m - 1))];
            if (Letter == 'I') {
                // Points are numbered from 1 in the text, though the getters count from 0.
                Line += QString::number(i + 1);
            } else if (Letter == 'X') {
                Line += Format(g_txtGetX ? g_txtGetX(t, i) : 0.0);
            } else {
                Line += Format(g_txtGetY ? g_txtGetY(t, i) : 0.0);
                ++j;
            }
            Line += Separator;
        }
        // Every column added a separator, so the last one is cut off.
        Line.chop(Separator.size());
        Out += Line.toLatin1();
        Out += "\r\n";
    }
    return true;
}

QString TxtD1SingleText(double Value)
{
    char Buf[64];
    // The cast selects the shortest digits for a single: 0.1 stays "0.1", where the same single
    // widened to double would give "0.10000000149011612". No terminating zero is written, so R.ptr
    // marks the end.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, float(Value));
    QString S = QString::fromLatin1(Buf, R.ptr - Buf);
    S.replace('.', FormatSettings.DecimalSeparator);
    return S;
}
