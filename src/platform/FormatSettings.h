#pragma once
// The program's process-wide format settings (decimal separator, date and time
// formats) and the program's date-time value: a double counting days
// since 1899-12-30 00:00, the fraction being the time of day.
#include <QtCore/QDateTime>
#include <QtCore/QString>

struct TFormatSettings {
    QChar DecimalSeparator = '.';
    QChar ThousandSeparator = ',';
    QChar DateSeparator = '-';
    QChar TimeSeparator = ':';
    QString ShortDateFormat = "yyyy-mm-dd";
    QString LongDateFormat = "yyyy-mm-dd";
    QString ShortTimeFormat = "hh:nn";
    QString LongTimeFormat = "hh:nn:ss";
};

// The one instance every number and date text of the program uses. Starts
// from the system locale (PlatFormatSettingsReset); tests may change it.
extern TFormatSettings FormatSettings;
void PlatFormatSettingsReset();

using TDateTime = double;

TDateTime PlatDateTimeFromQt(const QDateTime &Value);
QDateTime PlatDateTimeToQt(TDateTime Value);

// Clock seam: returns the current local date-time unless a fixed one is set.
TDateTime PlatNow();
void PlatSetFixedNow(TDateTime Value); // 0 returns to the real clock

// Formats with the program's date-time format letters: yyyy yy m mm mmm mmmm
// d dd ddd dddd h hh n nn s ss z zzz am/pm, "/" the date separator, ":" the
// time separator, text in single or double quotes copied as it stands.
QString PlatFormatDateTime(const QString &Format, TDateTime Value,
                           const TFormatSettings &Settings = FormatSettings);
