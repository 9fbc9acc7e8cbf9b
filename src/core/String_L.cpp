/*
 * Trims, splits, searches, pads and converts short texts, many of them in place. Word splitting,
 * control trimming and set tests are templates shared by the wide and narrow versions. The narrow
 * number routines convert to QString and call the wide ones, so number rules live in one place.
 * The decimal separator is read from FormatSettings at each call; a change there acts on the next
 * call, and text formatted earlier keeps the old one.
 */
#include "core/String_L.h"

#include "core/Format_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

namespace {

// The decimal separator as one ANSI byte.
char AnsiDecimalSeparator()
{
    const QByteArray B = PlatStringToAnsi(QString(FormatSettings.DecimalSeparator));
    return B.isEmpty() ? '.' : B[0];
}

uint32_t Code(QChar c)
{
    return c.unicode();
}

uint32_t Code(char c)
{
    // char can be signed: without the cast, byte 0xE9 would become -23 and be trimmed as a control
    // code.
    return static_cast<unsigned char>(c);
}

// Trim of every code up to the blank at both ends (the classic Trim).
template <typename Str>
Str TrimControls(const Str &S)
{
    qsizetype b = 0, e = S.size();
    auto Low = [&](qsizetype i) { return Code(S[i]) <= 32; };
    while (b < e && Low(b))
        ++b;
    while (e > b && Low(e - 1))
        --e;
    return S.mid(b, e - b);
}

// Word walk shared by the wide and narrow twins. OnWord(Index, Word) returns
// false to stop the walk.
template <typename Str, typename F>
void WalkWords(const Str &S, const Str &Delims, F OnWord)
{
    const Str T = TrimControls(S);
    qsizetype Start = -1;
    int32_t Index = 0;
    // The pass with i equal to the size acts as a closing delimiter, so a last word is delivered
    // too; that test comes first because T[i] does not exist there. "a,,b" split at "," gives a as
    // 0 and b as 1: a run of delimiters yields no empty word.
    for (qsizetype i = 0; i <= T.size(); ++i) {
        const bool Delim = i == T.size() || Delims.contains(T[i]);
        if (!Delim) {
            if (Start < 0)
                Start = i;
        } else if (Start >= 0) {
            if (!OnWord(Index++, T.mid(Start, i - Start)))
                return;
            Start = -1;
        }
    }
}

template <typename Str>
bool ExtractWords(int32_t nWords, const Str &S, const Str &Delims, std::span<Str> Words)
{
    // Tested before anything is written, so a short Words stays unchanged. An nWords of 0 or less
    // skips the clearing, and the walk stops at its first word with the result true.
    if (nWords > 0 && Words.size() < size_t(nWords))
        return false;
    for (int32_t i = 0; i < nWords; ++i)
        Words[size_t(i)] = Str();
    WalkWords(S, Delims, [&](int32_t Index, const Str &W) {
        if (Index >= nWords)
            return false;
        Words[size_t(Index)] = W;
        return true;
    });
    return true;
}

template <typename Str, typename Ch>
bool CharsInSet(const Str &CharSet, const Str &S)
{
    if (S.isEmpty())
        return false;
    for (const Ch c : S)
        if (!CharSet.contains(c))
            return false;
    return true;
}

// Removes trailing zero digits and then a trailing separator, leaving exponent
// texts alone.
void TrimFloatZeros(QString &T, QChar Sep)
{
    // Without a separator the zeros belong to the integer part: "100" stays, while "1.500" becomes
    // "1.5" and "2.000" goes through "2." to "2".
    if (T.contains(Sep) && !T.contains('E', Qt::CaseInsensitive)) {
        StrTrimRightChar('0', T);
        StrTrimRightChar(Sep, T);
    }
}

} // namespace

QString StrTrimControls(const QString &S) { return TrimControls(S); }

void StrRemoveChar(QChar Ch, QString &S)
{
    S.remove(Ch);
}

void StrRemoveCharA(char Ch, QByteArray &S)
{
    S.replace(QByteArray(1, Ch), QByteArray());
}

void StrTrimLeftChar(QChar Ch, QString &S)
{
    qsizetype n = 0;
    while (n < S.size() && S[n] == Ch)
        ++n;
    S.remove(0, n);
}

void StrTrimRightChar(QChar Ch, QString &S)
{
    qsizetype n = S.size();
    while (n > 0 && S[n - 1] == Ch)
        --n;
    S.truncate(n);
}

void StrTrimRightCharA(char Ch, QByteArray &S)
{
    qsizetype n = S.size();
    while (n > 0 && S[n - 1] == Ch)
        --n;
    S.truncate(n);
}

void StrReplaceChar(QChar ChOld, QChar ChNew, QString &S)
{
    S.replace(ChOld, ChNew);
}

void StrReplaceCharA(char ChOld, char ChNew, QByteArray &S)
{
    S.replace(ChOld, ChNew);
}

void StrFixDecimalSeparator(QString &S)
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    if (Sep == '.')
        StrReplaceChar(',', '.', S);
    else
        StrReplaceChar('.', Sep, S);
}

void StrFixDecimalSeparatorA(QByteArray &S)
{
    const char Sep = AnsiDecimalSeparator();
    if (Sep == '.')
        StrReplaceCharA(',', '.', S);
    else
        StrReplaceCharA('.', Sep, S);
}

bool StrRemoveSubstr(const QString &Sub, QString &S)
{
    if (Sub.isEmpty())
        return false;
    const qsizetype p = S.indexOf(Sub);
    if (p < 0)
        return false;
    S.remove(p, Sub.size());
    return true;
}

int32_t StrWordCount(const QString &S, const QString &Delims)
{
    int32_t n = 0;
    WalkWords(S, Delims, [&](int32_t, const QString &) {
        ++n;
        return true;
    });
    return n;
}

bool StrExtractWords(int32_t nWords, const QString &S, const QString &Delims,
                     std::span<QString> Words)
{
    return ExtractWords(nWords, S, Delims, Words);
}

bool StrExtractWordsA(int32_t nWords, const QByteArray &S, const QByteArray &Delims,
                      std::span<QByteArray> Words)
{
    return ExtractWords(nWords, S, Delims, Words);
}

QString StrJoin(std::span<const QString> Values, const QString &Sep)
{
    QString R;
    for (size_t i = 0; i < Values.size(); ++i) {
        if (i > 0)
            R += Sep;
        R += Values[i];
    }
    return R;
}

int32_t StrFindChar(int32_t StartPos, QChar Ch, const QString &S)
{
    // Turns the 1-based position into an index. For "abca", StartPos 2 and "a", the search starts
    // at index 1, finds index 3 and gives 4; a miss, -1, becomes 0.
    const qsizetype From = std::max<int32_t>(StartPos, 1) - 1;
    if (From >= S.size())
        return 0;
    return int32_t(S.indexOf(Ch, From) + 1);
}

bool StrCharsInSet(const QString &CharSet, const QString &S)
{
    return CharsInSet<QString, QChar>(CharSet, S);
}

bool StrCharsInSetA(const QByteArray &CharSet, const QByteArray &S)
{
    return CharsInSet<QByteArray, char>(CharSet, S);
}

QString StrNextToken(const char16_t *&P, QChar Sep)
{
    if (!P)
        return QString();
    const char16_t *q = P;
    while (*q != 0 && *q != Sep.unicode())
        ++q;
    QString Token = QString::fromUtf16(P, q - P);
    // The separator found (a Sep of 0 finds the terminator) is stepped over;
    // without it P stays on the terminator.
    P = (*q == Sep.unicode()) ? q + 1 : q;
    return Token;
}

QStringList StrSplit(const char16_t *P, QChar Sep)
{
    QStringList R;
    // P is a copy, so the caller's pointer stays. Stopping at the first empty token also ends the
    // loop at the terminator and for a null P. With a Sep of 0 the loop must end there, as P has
    // then stepped past the closing zero.
    for (;;) {
        QString Token = StrNextToken(P, Sep);
        if (Token.isEmpty())
            break;
        R.append(std::move(Token));
    }
    return R;
}

bool StrListFindContaining(const QStringList &Strings, const QString &S, int32_t &Index)
{
    QString Stripped = S;
    StrRemoveChar(' ', Stripped);
    if (Stripped.isEmpty())
        return false;
    for (qsizetype i = 0; i < Strings.size(); ++i) {
        if (Strings[i].contains(Stripped)) {
            Index = int32_t(i);
            return true;
        }
    }
    return false;
}

QString StrPad(const QString &S, int32_t Width, bool PadRight)
{
    if (Width <= 0 || S.size() >= Width)
        return S;
    return PadRight ? S.leftJustified(Width, ' ') : S.rightJustified(Width, ' ');
}

QString StrIntToPadded(int32_t Value, int32_t Width, bool PadRight)
{
    return StrPad(QString::number(Value), Width, PadRight);
}

QString StrFloatToText(double X, int32_t Precision, int32_t Digits, bool TrimZeros)
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    // Written with Sep already: no other separator to fix.
    QString T = FloatToStrF(X, ffFixed, Precision, Digits, Sep);
    if (TrimZeros)
        TrimFloatZeros(T, Sep);
    return T;
}

QByteArray StrFloatToTextA(double X, int32_t Precision, int32_t Digits, bool TrimZeros)
{
    return PlatStringToAnsi(StrFloatToText(X, Precision, Digits, TrimZeros));
}

QString StrFloatToShortText(double X, uint8_t Digits)
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    QString T = FloatToStrF(X, ffFixed, 10, Digits, Sep);
    const qsizetype p = T.indexOf(Sep);
    // Cutting decimals or zeros off an exponent text would change its value.
    if (p < 0 || T.contains('E'))
        return T;
    // The size less 1 and p is the number of decimals. With Digits 2, a text "3.14159" has 7 - 1 -
    // 1 = 5 and is cut, not rounded, to 1 + 1 + 2 = 4 characters: "3.14".
    if (T.size() - 1 - p > Digits)
        T.truncate(p + 1 + Digits);
    TrimFloatZeros(T, Sep);
    return T;
}

bool StrTakeFloat(QString &S, double &Value, bool bDelete)
{
    StrFixDecimalSeparator(S);
    StrTrimLeftChar(' ', S);
    qsizetype p = S.indexOf(' ');
    // The added blank gives p a valid position, so a last number is taken and deleted like the
    // others: "1.5 2" yields "1.5" and leaves "2", then "2 " yields "2" and leaves an empty text.
    if (p < 0 && !S.isEmpty()) {
        S += ' ';
        p = S.size() - 1;
    }
    if (S.isEmpty())
        return false;
    const bool Ok = TryStrToFloat(S.left(p), Value, FormatSettings.DecimalSeparator);
    // Runs for an unreadable number too, so a caller that loops over the list gets past it.
    if (bDelete)
        S.remove(0, p + 1);
    return Ok;
}

bool StrTakeFloatA(QByteArray &S, double &Value, bool bDelete)
{
    // Works on a wide copy and writes it back on success, so a failed read leaves S as it was even
    // with bDelete.
    QString W = PlatAnsiToString(S);
    if (!StrTakeFloat(W, Value, bDelete))
        return false;
    S = PlatStringToAnsi(W);
    return true;
}

bool StrIsInteger(const QString &S)
{
    int32_t V;
    return TryStrToInt(S, V);
}

bool StrIsFloat(const QString &S)
{
    double V;
    return TryStrToFloat(S, V, FormatSettings.DecimalSeparator);
}

bool StrIsFloatA(const QByteArray &S)
{
    return StrIsFloat(PlatAnsiToString(S));
}

// "7" gives 7 and "c" gives 99 - 97 + 10 = 12. Comparing ranges keeps digits of other scripts out.
int HexDigit(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    if (U >= 'a' && U <= 'f')
        return U - 'a' + 10;
    return -1;
}
