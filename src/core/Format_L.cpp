/*
 * Converts floating-point numbers to text and back, parses integers, and expands format strings
 * with typed arguments. On the way to text, FloatToDecimal rounds a value into decimal digits and
 * an exponent, which the scientific, general or fixed writer then lays out. FormatArgs walks the
 * format string, lets FormatReadField parse each field, and sends the floating-point ones through
 * FloatToStrF. The overloads without a separator read it from the shared FormatSettings at each
 * call, so their results change with that setting. The parsers report bad input by false and leave
 * the output value alone, while a bad format string raises EPictoraError.
 */
#include "core/Format_L.h"

#include "core/Errors_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A value as decimal digits: 0.D1D2D3... * 10^Exponent, no trailing zeros.
// Zero has no digits.
struct TFloatRec {
    // 123.45 is held as "12345" with Exponent 3, and 0.00123 as "123" with Exponent -2.
    std::string Digits;
    int Exponent = 0;
    bool Negative = false;
};

// Far above the number of decimals in any double's 17 digits, so that RoundDigits finds nothing to
// cut.
constexpr int kNoDecimalLimit = 10000;

// Rounds the digit string half away from zero so that it keeps Keep digits.
void RoundDigits(TFloatRec &R, int Keep)
{
    if (Keep >= int(R.Digits.size()))
        return;
    // The value is below a tenth of the last kept place and rounds to zero. Keep 0 still goes on,
    // for its first digit may round up: 0.006 to 2 decimals becomes "1" with Exponent -1, which is
    // 0.01.
    if (Keep < 0) {
        R.Digits.clear();
        return;
    }
    const bool Up = R.Digits[size_t(Keep)] >= '5';
    R.Digits.resize(size_t(Keep));
    if (Up) {
        int i = Keep - 1;
        while (i >= 0 && R.Digits[size_t(i)] == '9') {
            R.Digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++R.Digits[size_t(i)];
        } else {
            // The carry ran through nines only, so the number gains a place: 9.96 to 1 decimal
            // goes from "99" to "00" to "100" and Exponent from 1 to 2, which is 10.0.
            R.Digits.insert(R.Digits.begin(), '1');
            ++R.Exponent;
        }
    }
}

// |X| to at most Precision significant digits and at most Decimals digits
// after the decimal point.
TFloatRec FloatToDecimal(double X, int Precision, int Decimals)
{
    TFloatRec R;
    R.Negative = std::signbit(X);
    // 17 significant digits tell any two doubles apart, so a Precision of 18 gives no more digits
    // than 17.
    const int Sig = std::clamp(Precision, 1, 17);
    // The digits printf's "%.*e" gives, without its cost.
    char Buf[64];
    // The sign was taken above, so only the magnitude is printed. The last byte of Buf is kept for
    // the terminator that the loops below rely on.
    const auto Res = std::to_chars(Buf, Buf + sizeof Buf - 1, std::fabs(X), std::chars_format::scientific, Sig - 1);
    *(Res.ec == std::errc() ? Res.ptr : Buf) = '\0';
    // Buf: d.ddddde[+-]xx
    const char *p = Buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            R.Digits += *p;
    // The exponent parsed by hand: atoi goes through strtol for two digits.
    int E = 0;
    if (*p == 'e') {
        const bool Minus = p[1] == '-';
        for (const char *q = p + 1 + (p[1] == '-' || p[1] == '+'); *q >= '0' && *q <= '9'; ++q)
            E = E * 10 + (*q - '0');
        // The point moves from behind the first digit to before it, hence the 1: 123.45 is printed
        // as 1.2345e+02 and gets Exponent 3.
        R.Exponent = (Minus ? -E : E) + 1;
    }
    if (R.Digits.find_first_not_of('0') == std::string::npos)
        R.Digits.clear();
    else
        RoundDigits(R, R.Exponent + Decimals);
    // The writers put zeros back where their layout needs them.
    while (!R.Digits.empty() && R.Digits.back() == '0')
        R.Digits.pop_back();
    // A value rounded away loses its sign too, so -0.004 with 2 decimals reads 0.00 and not -0.00.
    if (R.Digits.empty()) {
        R.Exponent = 0;
        R.Negative = false;
    }
    return R;
}

QString Sign(const TFloatRec &R)
{
    return R.Negative ? QStringLiteral("-") : QString();
}

// MantissaDigits counts the digit before the separator as well and pads with zeros; a negative
// count writes just the digits R holds. 1500 with 3 mantissa digits, a plus sign and 3 exponent
// digits gives 1.50E+003.
QString ScientificText(const TFloatRec &R, QChar Sep, int MantissaDigits, bool PlusSign,
                       int MinExpDigits)
{
    QString T = Sign(R);
    const std::string &D = R.Digits;
    T += QChar(D.empty() ? '0' : D[0]);
    QString Rest;
    for (int i = 1; i < MantissaDigits || (MantissaDigits < 0 && i < int(D.size())); ++i)
        Rest += QChar(i < int(D.size()) ? D[size_t(i)] : '0');
    if (!Rest.isEmpty())
        T += Sep + Rest;
    const int E = D.empty() ? 0 : R.Exponent - 1;
    T += 'E';
    if (E < 0)
        T += '-';
    else if (PlusSign)
        T += '+';
    T += QString::number(std::abs(E)).rightJustified(MinExpDigits, '0');
    return T;
}

QString GeneralText(const TFloatRec &R, int Precision, QChar Sep)
{
    if (R.Digits.empty())
        return QStringLiteral("0");
    // With Precision 15, 1E15 has Exponent 16 and goes scientific. 0.0001 has Exponent -3 and is
    // still written out, while 0.00001 becomes 1E-5.
    if (R.Exponent > Precision || R.Exponent < -3)
        return ScientificText(R, Sep, -1, false, 0);
    const std::string &D = R.Digits;
    QString T = Sign(R);
    T.reserve(int(D.size()) + std::abs(R.Exponent) + 3);
    if (R.Exponent <= 0) {
        T += '0';
        T += Sep;
        T += QString(-R.Exponent, '0');
        T += QString::fromLatin1(D.data(), qsizetype(D.size()));
    } else {
        // Digits can be shorter than the integer part, as trailing zeros were removed: 1500 is
        // "15" with Exponent 4.
        for (int i = 0; i < R.Exponent; ++i)
            T += QChar(i < int(D.size()) ? D[size_t(i)] : '0');
        if (int(D.size()) > R.Exponent) {
            T += Sep;
            T += QString::fromLatin1(D.data() + R.Exponent, qsizetype(D.size()) - R.Exponent);
        }
    }
    return T;
}

// Exponent is at most the precision (18) here, Digits at most 18: the text
// fits a small buffer and becomes one string.
QString FixedText(const TFloatRec &R, int Digits, QChar Sep)
{
    const std::string &D = R.Digits;
    // Gives '0' on both sides of the stored digits. 0.05 is "5" with Exponent -1, so its two
    // decimals are read at -1 and 0 and give "05".
    auto DigitAt = [&](int i) { return char16_t(i >= 0 && i < int(D.size()) ? D[size_t(i)] : '0'); };
    char16_t Buf[64];
    int n = 0;
    if (R.Negative)
        Buf[n++] = u'-';
    if (R.Exponent <= 0)
        Buf[n++] = u'0';
    // The limits that FloatToStrF sets keep n at 38 or less: a sign, 18 digits, the separator and
    // 18 decimals. Wider limits there need a larger Buf.
    for (int i = 0; i < R.Exponent; ++i)
        Buf[n++] = DigitAt(i);
    if (Digits > 0) {
        Buf[n++] = Sep.unicode();
        for (int i = 0; i < Digits; ++i)
            Buf[n++] = DigitAt(R.Exponent + i);
    }
    return QString(reinterpret_cast<const QChar *>(Buf), n);
}

[[noreturn]] void FormatError(const QString &Fmt)
{
    throw EPictoraError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt).toStdString());
}

// Accepts ASCII digits only, unlike QChar::isDigit. The callers cast to char or subtract '0',
// which would go wrong with digits of other scripts.
bool IsDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QString FloatToStrF(double X, TFloatFormat Format, int Precision, int Digits, QChar DecimalSeparator)
{
    // NaN and infinity have no digits, so FloatToDecimal would turn them into zero.
    if (std::isnan(X))
        return QStringLiteral("NAN");
    if (std::isinf(X))
        return X < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    Precision = std::clamp(Precision, 1, 18);
    switch (Format) {
    case ffExponent:
        // Digits is here the least number of exponent digits, not of decimals.
        return ScientificText(FloatToDecimal(X, Precision, kNoDecimalLimit), DecimalSeparator,
                              Precision, true, std::clamp(Digits, 0, 4));
    case ffFixed: {
        Digits = std::clamp(Digits, 0, 18);
        const TFloatRec R = FloatToDecimal(X, Precision, Digits);
        // Tested after rounding, which may have raised the exponent. Such a number is too long for
        // FixedText: 1E20 with Precision 18 comes out as 1E20, without decimals.
        if (R.Exponent > Precision)
            return GeneralText(R, Precision, DecimalSeparator);
        return FixedText(R, Digits, DecimalSeparator);
    }
    case ffGeneral:
    default:
        return GeneralText(FloatToDecimal(X, Precision, kNoDecimalLimit), Precision,
                           DecimalSeparator);
    }
}

QString FloatToStrF(double X, TFloatFormat Format, int Precision, int Digits)
{
    return FloatToStrF(X, Format, Precision, Digits, FormatSettings.DecimalSeparator);
}

QString FloatToStr(double X)
{
    // 15 digits hide binary noise, so 0.1 + 0.2 reads 0.3. Not every double can be read back
    // exactly from this text.
    return FloatToStrF(X, ffGeneral, 15, 0);
}

bool TryStrToFloat(const QString &S, double &Value, QChar DecimalSeparator)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b] == ' ')
        ++b;
    while (e > b && S[e - 1] == ' ')
        --e;
    std::string A; // the number in the C form that from_chars reads
    bool Negative = false;
    qsizetype i = b;
    // The sign stays out of A, because from_chars does not accept a leading plus.
    if (i < e && (S[i] == '+' || S[i] == '-'))
        Negative = S[i++] == '-';
    int IntDigits = 0, FracDigits = 0, LeadingFracZeros = -1;
    bool Significant = false;
    for (; i < e && IsDigit(S[i]); ++i) {
        A += char(S[i].unicode());
        // Leading zeros are not counted, so that IntDigits gives the decimal size of the number: 1
        // for "007".
        Significant = Significant || S[i] != '0';
        if (Significant)
            ++IntDigits;
    }
    if (i < e && S[i] == DecimalSeparator) {
        A += '.';
        for (++i; i < e && IsDigit(S[i]); ++i) {
            A += char(S[i].unicode());
            ++FracDigits;
            if (LeadingFracZeros < 0 && S[i] != '0')
                LeadingFracZeros = FracDigits - 1;
        }
    }
    // At least one digit is needed on either side of the separator. Testing before the exponent is
    // added also refuses a lone separator followed by e5.
    if (A.empty() || A == ".")
        return false;
    int Exp = 0;
    if (i < e && (S[i] == 'e' || S[i] == 'E')) {
        A += 'e';
        ++i;
        if (i < e && (S[i] == '+' || S[i] == '-'))
            A += char(S[i++].unicode());
        if (i == e || !IsDigit(S[i]))
            return false;
        const bool ExpNegative = A.back() == '-';
        for (; i < e && IsDigit(S[i]); ++i) {
            A += char(S[i].unicode());
            // The cap keeps a long exponent from overflowing Exp, which serves only the magnitude
            // test below; from_chars reads the full digits in A.
            Exp = std::min(Exp * 10 + (S[i].unicode() - '0'), 1000000);
        }
        if (ExpNegative)
            Exp = -Exp;
    }
    if (i != e)
        return false;
    double V = 0;
    const auto Res = std::from_chars(A.data(), A.data() + A.size(), V);
    if (Res.ptr != A.data() + A.size())
        return false;
    if (Res.ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the first significant digit decides between
        // overflow (refused) and underflow (zero).
        const int Magnitude = (IntDigits > 0 ? IntDigits : -std::max(LeadingFracZeros, 0)) + Exp;
        // "1e400" has magnitude 1 + 400 = 401 and is refused. "0.001e-400" has two leading zeros,
        // so -2 - 400 = -402, and becomes 0.
        if (Magnitude > 0)
            return false;
        V = 0;
    } else if (Res.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(V))
        return false;
    Value = Negative ? -V : V;
    return true;
}

bool TryStrToFloat(const QString &S, double &Value)
{
    return TryStrToFloat(S, Value, FormatSettings.DecimalSeparator);
}

// Spaces are not trimmed here, unlike in TryStrToFloat, so " 5" is refused.
bool TryStrToInt(const QString &S, int32_t &Value)
{
    qsizetype i = 0;
    bool Negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-'))
        Negative = S[i++] == '-';
    if (i == S.size())
        return false;
    int64_t V = 0;
    for (; i < S.size(); ++i) {
        if (!IsDigit(S[i]))
            return false;
        V = V * 10 + (S[i].unicode() - '0');
        // One above INT32_MAX may pass, since -2147483648 needs that magnitude; the test after the
        // sign refuses it for a positive number. Checking at each digit keeps V from overflowing
        // on long input.
        if (V > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (Negative)
        V = -V;
    if (V > INT32_MAX)
        return false;
    Value = int32_t(V);
    return true;
}

TFormatArg::TFormatArg(const QByteArray &V) : FValue(PlatAnsiToString(V)) {}

// Pos comes in just after the '%' and is left on the type letter, not behind it, as the loop of
// FormatArgs steps over that. "1:-8.3f" gives argument 1, left-aligned, width 8 and precision 3.
bool FormatReadField(const QString &Fmt, qsizetype &Pos, int &NextArg, TFormatField &Fld)
{
    const qsizetype n = Fmt.size();
    qsizetype &i = Pos;
    auto ReadNumber = [&](int &Out) {
        bool Any = false;
        Out = 0;
        for (; i < n && IsDigit(Fmt[i]); ++i) {
            Out = std::min(Out * 10 + (Fmt[i].unicode() - '0'), 100000);
            Any = true;
        }
        return Any;
    };
    Fld = TFormatField();
    int Num = 0;
    if (ReadNumber(Num)) {
        if (i < n && Fmt[i] == ':') {
            // The index also moves the running count, so "%1:s %s" takes arguments 1 and 2,
            // counted from 0.
            NextArg = Num;
            ++i;
        } else {
            // The first number turns out to be the width only when no colon follows it.
            Fld.Width = Num;
        }
    }
    if (Fld.Width < 0) {
        if (i < n && Fmt[i] == '-') {
            Fld.Left = true;
            ++i;
        }
        if (ReadNumber(Num))
            Fld.Width = Num;
    }
    if (i < n && Fmt[i] == '.') {
        ++i;
        if (!ReadNumber(Fld.Prec))
            Fld.Prec = 0;
    }
    if (i >= n)
        return false;
    Fld.Type = Fmt[i].toLower();
    Fld.Arg = NextArg++;
    return true;
}

QString FormatArgs(const QString &Fmt, std::initializer_list<TFormatArg> Args)
{
    QString R;
    const qsizetype n = Fmt.size();
    int NextArg = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Fmt[i];
        if (c != '%') {
            R += c;
            continue;
        }
        if (++i >= n)
            FormatError(Fmt);
        if (Fmt[i] == '%') {
            R += '%';
            continue;
        }
        TFormatField Fld;
        // The field moves i forward to its type letter. Arguments that no field asks for are
        // ignored without an error.
        if (!FormatReadField(Fmt, i, NextArg, Fld) || size_t(Fld.Arg) >= Args.size())
            FormatError(Fmt);
        const auto &V = (Args.begin() + Fld.Arg)->Value();
        const QChar Type = Fld.Type;
        const int Width = Fld.Width, Prec = Fld.Prec;
        const bool Left = Fld.Left;
        QString T;
        auto AsDouble = [&]() {
            if (const double *d = std::get_if<double>(&V))
                return *d;
            // Floating-point fields take integers too. Unsigned ones go through uint64_t, or
            // values from 2^63 up would turn negative.
            if (const TFormatArg::Int *k = std::get_if<TFormatArg::Int>(&V))
                return k->Signed ? double(k->V) : double(uint64_t(k->V));
            FormatError(Fmt);
        };
        if (Type == 'd' || Type == 'u' || Type == 'x') {
            const TFormatArg::Int *k = std::get_if<TFormatArg::Int>(&V);
            if (!k)
                FormatError(Fmt);
            bool Negative = false;
            uint64_t U;
            if (Type == 'd' && k->Signed) {
                Negative = k->V < 0;
                // Negating as unsigned also works for the lowest 64-bit number, which has no
                // positive counterpart.
                U = Negative ? uint64_t(0) - uint64_t(k->V) : uint64_t(k->V);
            } else {
                // A narrow negative value keeps its 32 bits instead of being widened: -1 gives
                // FFFFFFFF with 'x', not sixteen F.
                U = (k->Narrow && k->Signed) ? uint64_t(uint32_t(k->V)) : uint64_t(k->V);
            }
            T = QString::number(U, Type == 'x' ? 16 : 10).toUpper();
            // Precision is the least number of digits, and the sign is added after the zeros: -5
            // with "%.3d" gives -005.
            if (Prec > T.size())
                T = T.rightJustified(Prec, '0');
            if (Negative)
                T.prepend('-');
        } else if (Type == 's') {
            const QString *s = std::get_if<QString>(&V);
            if (!s)
                FormatError(Fmt);
            T = Prec >= 0 ? s->left(Prec) : *s;
        } else if (Type == 'f') {
            T = FloatToStrF(AsDouble(), ffFixed, 18, Prec < 0 ? 2 : Prec);
        } else if (Type == 'e') {
            // For 'e' the precision counts all mantissa digits, the first included, whereas for
            // 'f' it counts decimals.
            T = FloatToStrF(AsDouble(), ffExponent, Prec < 0 ? 15 : Prec, 3);
        } else if (Type == 'g') {
            T = FloatToStrF(AsDouble(), ffGeneral, Prec < 0 ? 15 : Prec, 3);
        } else {
            FormatError(Fmt);
        }
        // Width only pads; a longer text is kept whole.
        if (Width > T.size())
            T = Left ? T.leftJustified(Width, ' ') : T.rightJustified(Width, ' ');
        R += T;
    }
    return R;
}
