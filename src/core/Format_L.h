#pragma once
// Number texts the way the program has always written and read them: the
// decimal separator of the process-wide format settings, fixed-point values
// that fall back to exponent notation when the integer part is longer than the
// precision, and a small printf-like Format for the program's format texts.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <variant>

// Float text layouts.
enum TFloatFormat {
    ffGeneral,  // shortest of fixed and exponent text, no trailing zeros
    ffExponent, // d.ddd...E+ddd: Precision digits, at least Digits exponent digits (0..4)
    ffFixed,    // ddd.ddd with Digits decimals; exponent text when the integer
                // part needs more than Precision digits
};

// Precision counts significant digits (1..18; a double carries at most 17,
// further ones are zeros). Halves are rounded away from zero at the last digit
// shown, after the value has been taken to Precision significant digits, so
// that 2.675 shows as 2.68 with two decimals. A value that rounds to zero never
// shows a minus sign. Not-a-number is "NAN", infinities "INF" and "-INF".
QString FloatToStrF(double X, TFloatFormat Format, int Precision, int Digits,
                    QChar DecimalSeparator);
QString FloatToStrF(double X, TFloatFormat Format, int Precision, int Digits);
// ffGeneral with 15 digits.
QString FloatToStr(double X);

// Text to number with the given decimal separator: optional sign, digits with
// at most one separator (digits may be missing on one side of it), optional
// exponent "E" or "e" with optional sign. Blanks before and after are skipped.
// Values beyond the range of a double are refused; values too small become 0.
// Value is left unchanged on failure.
bool TryStrToFloat(const QString &S, double &Value, QChar DecimalSeparator);
bool TryStrToFloat(const QString &S, double &Value);
// Whole text to a 32-bit signed integer: optional sign and decimal digits, no
// blanks, no hex prefixes (every integer the program reads or a user types is
// decimal). Value is left unchanged on failure.
bool TryStrToInt(const QString &S, int32_t &Value);

// One argument of Format.
class TFormatArg {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    TFormatArg(T V) : FValue(Int{static_cast<int64_t>(V), sizeof(T) <= 4, std::is_signed_v<T>})
    {
    }
    TFormatArg(double V) : FValue(V) {}
    TFormatArg(float V) : FValue(double(V)) {}
    TFormatArg(const QString &V) : FValue(V) {}
    TFormatArg(const char *V) : FValue(QString::fromUtf8(V)) {}
    TFormatArg(QChar V) : FValue(QString(V)) {}
    TFormatArg(char V) : FValue(QString(QChar::fromLatin1(V))) {}
    // ANSI text (Windows-1252).
    TFormatArg(const QByteArray &V);

    struct Int {
        int64_t V;
        bool Narrow; // a 32-bit type: "%x" and "%u" of a negative value use 32 bits
        bool Signed;
    };
    const std::variant<Int, double, QString> &Value() const { return FValue; }

private:
    std::variant<Int, double, QString> FValue;
};

// Format texts as the program writes them: "%" [index ":"] ["-"] [width]
// ["." precision] type, type one of d u x s f e g (upper or lower case), and
// "%%" for a percent sign.
//   d, u  decimal; precision = minimum digits, zero-filled ("%.5d" of 42 is 00042)
//   x     upper-case hex; precision = minimum digits
//   s     text; precision = maximum characters
//   f     ffFixed, precision = decimals (2 when not given)
//   e     ffExponent, precision = significant digits (15 when not given), 3 exponent digits
//   g     ffGeneral, precision = significant digits (15 when not given)
// Width pads with blanks in front, or behind with "-". Integers may stand for
// f, e and g. A missing argument, a text for a number, a number for a text or
// an unknown type throws EPictoraError
// ("Format '<format>' invalid or incompatible with argument").
QString FormatArgs(const QString &Fmt, std::initializer_list<TFormatArg> Args);

// One specifier of a format text, as FormatArgs reads it.
struct TFormatField {
    int Arg = 0;       // the argument it takes
    int Width = -1;    // -1 when not given
    int Prec = -1;     // -1 when not given; "." alone gives 0
    bool Left = false; // "-": padded behind
    QChar Type;        // in lower case, not checked
};
// Reads the specifier after the "%" before Fmt[Pos] (not "%%"), leaving Pos
// on its type letter. NextArg is the argument a specifier without an index
// takes; it moves on past the one this specifier takes. False when Fmt ends
// before the type letter.
bool FormatReadField(const QString &Fmt, qsizetype &Pos, int &NextArg, TFormatField &Fld);

template <typename... A>
QString Format(const QString &Fmt, const A &...Args)
{
    return FormatArgs(Fmt, {TFormatArg(Args)...});
}

// A path pattern with a number specifier ("<folder>/PCT_WND_%d.xml") and the
// number put in. Only the file name is a format text: the folder, chosen by
// the user, may hold any character, "%" included.
inline QString FormatFileNumber(const QString &Pattern, int32_t Number)
{
    const qsizetype Name = Pattern.lastIndexOf(QLatin1Char('/')) + 1;
    return Pattern.left(Name) + Format(Pattern.mid(Name), Number);
}
