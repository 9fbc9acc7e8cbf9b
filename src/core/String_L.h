#pragma once
// Small text routines used all over the program. Wide routines work on QString
// (UTF-16 code units); the twins ending in A work on ANSI text (Windows-1252
// bytes) in the same way. Positions are 1-based. Nothing here throws for
// ordinary input; conversions report failure by their result.
// "The decimal separator" is FormatSettings.DecimalSeparator.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <span>

// ---- characters (S changes in place) ----
void StrRemoveChar(QChar Ch, QString &S);
void StrRemoveCharA(char Ch, QByteArray &S);
void StrTrimLeftChar(QChar Ch, QString &S);
void StrTrimRightChar(QChar Ch, QString &S);
void StrTrimRightCharA(char Ch, QByteArray &S);
void StrReplaceChar(QChar ChOld, QChar ChNew, QString &S);
void StrReplaceCharA(char ChOld, char ChNew, QByteArray &S);
// With a full stop as the decimal separator every comma becomes a full stop;
// otherwise every full stop becomes the decimal separator.
void StrFixDecimalSeparator(QString &S);
void StrFixDecimalSeparatorA(QByteArray &S);
// Deletes the first exact occurrence of Sub; false when there is none (an
// empty Sub is never found).
bool StrRemoveSubstr(const QString &Sub, QString &S);

// Every character up to the blank (codes 0..32) off both ends.
QString StrTrimControls(const QString &S);

// ---- words ----
// A word is a maximal run of characters not in Delims. S is first trimmed of
// every character up to the blank (codes 0..32) at both ends.
int32_t StrWordCount(const QString &S, const QString &Delims);
// Stores the first nWords words in Words[0..nWords-1]; missing words are empty,
// surplus words are ignored, elements from nWords on are left alone. False,
// and nothing changed, when Words has fewer than nWords elements.
bool StrExtractWords(int32_t nWords, const QString &S, const QString &Delims,
                     std::span<QString> Words);
bool StrExtractWordsA(int32_t nWords, const QByteArray &S, const QByteArray &Delims,
                      std::span<QByteArray> Words);
// Values joined with Sep between them; an empty list gives an empty text.
QString StrJoin(std::span<const QString> Values, const QString &Sep);
// First position >= StartPos holding Ch, 0 when none. A StartPos below 1
// searches from the start.
int32_t StrFindChar(int32_t StartPos, QChar Ch, const QString &S);
// True when S is not empty and each of its characters occurs in CharSet.
bool StrCharsInSet(const QString &CharSet, const QString &S);
bool StrCharsInSetA(const QByteArray &CharSet, const QByteArray &S);
// P walks a zero-terminated buffer: the result is the text up to the next Sep
// (or the rest of the buffer) and P moves past that Sep (or onto the
// terminator). A Sep of 0 matches the terminator itself, so P then moves one
// past it: that walks a list of zero-separated texts ending in a double zero.
QString StrNextToken(const char16_t *&P, QChar Sep);
// The tokens of P up to the first empty one ("a,b,,c" split at "," gives a and b).
QStringList StrSplit(const char16_t *P, QChar Sep);
// Index of the first item containing S with its blanks removed (exact,
// case-sensitive); false and Index unchanged when none does or when nothing
// is left of S.
bool StrListFindContaining(const QStringList &Strings, const QString &S, int32_t &Index);

// ---- numbers and padding ----
// Blanks appended (PadRight) or put in front up to Width; a longer S is never cut.
QString StrPad(const QString &S, int32_t Width, bool PadRight);
QString StrIntToPadded(int32_t Value, int32_t Width, bool PadRight);
// Fixed-point text with Precision significant digits and Digits decimals
// (exponent text when the integer part needs more than Precision digits).
// TrimZeros removes trailing zero decimals and a trailing separator; exponent
// texts keep their digits.
QString StrFloatToText(double X, int32_t Precision, int32_t Digits, bool TrimZeros);
QByteArray StrFloatToTextA(double X, int32_t Precision, int32_t Digits, bool TrimZeros);
// Fixed-point text with precision 10 and at most Digits decimals, trailing zero
// decimals removed. Exponent texts come back as formatted.
QString StrFloatToShortText(double X, uint8_t Digits);
// Reads the first number of a blank-separated list. S is always changed: the
// decimal separator repaired, leading blanks removed, one blank appended when
// S holds none. With bDelete the number and its blank are removed, also when
// the number could not be read.
bool StrTakeFloat(QString &S, double &Value, bool bDelete);
// As StrTakeFloat; S changes only when a number was read.
bool StrTakeFloatA(QByteArray &S, double &Value, bool bDelete);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(QChar C);
// The whole of S is a decimal 32-bit signed integer (optional sign, no blanks,
// no hex prefix).
bool StrIsInteger(const QString &S);
// S is a number with the decimal separator (blanks around it are allowed).
bool StrIsFloat(const QString &S);
bool StrIsFloatA(const QByteArray &S);
