#pragma once
// The system ANSI code page. Files written by the Windows versions of the program carry
// Windows-1252 text, so ANSI strings are always read and written in that code
// page, whatever the machine's locale is.
#include <QtCore/QByteArray>
#include <QtCore/QString>

// ANSI bytes to a string. Every byte maps to one UTF-16 code unit; the five
// unassigned bytes map to the C1 control code of the same value.
QString PlatAnsiToString(const QByteArray &Ansi);
// The same into Into, in the storage it has when that is its own and large
// enough: records read one after another into the same strings allocate nothing.
void PlatAnsiToString(const QByteArray &Ansi, QString &Into);
// A string to ANSI bytes; characters the code page cannot hold become "?".
QByteArray PlatStringToAnsi(const QString &Text);
// The code page's upper-casing of one ANSI text (letters with an upper-case
// form inside the code page change; all other bytes stay).
QByteArray PlatAnsiUpperCase(const QByteArray &Ansi);
// The same for the lower case.
QByteArray PlatAnsiLowerCase(const QByteArray &Ansi);
