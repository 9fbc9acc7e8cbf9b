#include "platform/FormatSettings.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <cmath>
#include <limits>

TFormatSettings FormatSettings;

namespace {

const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));
TDateTime g_fixedNow = 0;

// The system locale's date format in the program's own format letters.
QString FromQtDateFormat(QString F)
{
    // Qt: M month, m minute; ours: m month, n minute.
    QString R;
    for (QChar c : F) {
        if (c == 'M')
            R += 'm';
        else if (c == 'm')
            R += 'n';
        else
            R += c;
    }
    return R;
}

} // namespace

void PlatFormatSettingsReset()
{
    const QLocale L = QLocale::system();
    FormatSettings = TFormatSettings{};
    FormatSettings.DecimalSeparator = L.decimalPoint().isEmpty() ? QChar('.') : L.decimalPoint()[0];
    FormatSettings.ThousandSeparator = L.groupSeparator().isEmpty() ? QChar(',') : L.groupSeparator()[0];
    FormatSettings.ShortDateFormat = FromQtDateFormat(L.dateFormat(QLocale::ShortFormat));
    FormatSettings.LongDateFormat = FromQtDateFormat(L.dateFormat(QLocale::LongFormat));
}

// Stored date-times count calendar days and the time of day on the wall
// clock: never elapsed time, which a zone's summer time or changed offset
// since 1899 would shift by an hour or by minutes.
TDateTime PlatDateTimeFromQt(const QDateTime &Value)
{
    const double Days = double(kEpoch.date().daysTo(Value.date()));
    const double Time = double(Value.time().msecsSinceStartOfDay()) / 86400000.0;
    return Days >= 0 ? Days + Time : Days - Time;
}

QDateTime PlatDateTimeToQt(TDateTime Value)
{
    // Date-times come from files too: one past every calendar (or not a
    // number) is no date, never an undefined conversion.
    if (!(std::fabs(Value) < 1e12))
        return QDateTime();
    // Whole days and the time of day separately, as stored date-times count them:
    // for negative values the fraction is still the time after midnight.
    const double Days = std::trunc(Value);
    qint64 Ms = std::llround(std::fabs(Value - Days) * 86400000.0);
    QDate Date = kEpoch.date().addDays(qint64(Days));
    if (Ms >= 86400000) { // rounded up to the next midnight
        Date = Date.addDays(1);
        Ms -= 86400000;
    }
    return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(int(Ms)));
}

TDateTime PlatNow()
{
    if (g_fixedNow != 0)
        return g_fixedNow;
    // The same value as PlatDateTimeFromQt of the current local time, with
    // one time-zone lookup per quarter hour (offsets change only on quarter
    // hours): arrays stamp every last session close with it.
    constexpr qint64 Quarter = 15 * 60 * 1000;
    constexpr qint64 EpochUtcMs = -2209161600000; // 1899-12-30 00:00 UTC
    thread_local qint64 Slot = std::numeric_limits<qint64>::min();
    thread_local qint64 OffsetMs = 0;
    const qint64 Ms = QDateTime::currentMSecsSinceEpoch();
    if (Ms / Quarter != Slot) {
        OffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(Ms).offsetFromUtc()) * 1000;
        Slot = Ms / Quarter;
    }
    return double(Ms + OffsetMs - EpochUtcMs) / 86400000.0;
}

void PlatSetFixedNow(TDateTime Value) { g_fixedNow = Value; }

QString PlatFormatDateTime(const QString &Format, TDateTime Value, const TFormatSettings &S)
{
    const QDateTime DT = PlatDateTimeToQt(Value);
    const QDate D = DT.date();
    const QTime T = DT.time();
    const QLocale C = QLocale::c();
    QString R;
    const qsizetype N = Format.size();
    qsizetype i = 0;
    bool LastWasHour = false;
    auto Run = [&](QChar c) {
        qsizetype k = i;
        while (k < N && Format[k].toLower() == c)
            ++k;
        return k - i;
    };
    auto Pad = [](int V, int W) { return QString::number(V).rightJustified(W, '0'); };
    while (i < N) {
        const QChar c = Format[i];
        const QChar lc = c.toLower();
        if (c == '\'' || c == '"') {
            qsizetype k = Format.indexOf(c, i + 1);
            if (k < 0)
                k = N;
            R += Format.mid(i + 1, k - i - 1);
            i = k + 1;
            continue;
        }
        if (lc == 'y') {
            const qsizetype n = Run('y');
            R += n <= 2 ? Pad(D.year() % 100, 2) : Pad(D.year(), 4);
            i += n;
        } else if (lc == 'm') {
            const qsizetype n = Run('m');
            // "m" right after an hour is the minute.
            if (LastWasHour && n <= 2)
                R += n == 1 ? QString::number(T.minute()) : Pad(T.minute(), 2);
            else if (n == 1)
                R += QString::number(D.month());
            else if (n == 2)
                R += Pad(D.month(), 2);
            else if (n == 3)
                R += C.monthName(D.month(), QLocale::ShortFormat);
            else
                R += C.monthName(D.month(), QLocale::LongFormat);
            i += n;
            LastWasHour = false;
            continue;
        } else if (lc == 'd') {
            const qsizetype n = Run('d');
            if (n == 1)
                R += QString::number(D.day());
            else if (n == 2)
                R += Pad(D.day(), 2);
            else if (n == 3)
                R += C.dayName(D.dayOfWeek(), QLocale::ShortFormat);
            else
                R += C.dayName(D.dayOfWeek(), QLocale::LongFormat);
            i += n;
        } else if (lc == 'h') {
            const qsizetype n = Run('h');
            const bool Ampm = Format.indexOf("am/pm", i, Qt::CaseInsensitive) >= 0;
            int H = T.hour();
            if (Ampm) {
                H %= 12;
                if (H == 0)
                    H = 12;
            }
            R += n == 1 ? QString::number(H) : Pad(H, 2);
            i += n;
            LastWasHour = true;
            continue;
        } else if (lc == 'n') {
            const qsizetype n = Run('n');
            R += n == 1 ? QString::number(T.minute()) : Pad(T.minute(), 2);
            i += n;
        } else if (lc == 's') {
            const qsizetype n = Run('s');
            R += n == 1 ? QString::number(T.second()) : Pad(T.second(), 2);
            i += n;
        } else if (lc == 'z') {
            const qsizetype n = Run('z');
            R += n == 1 ? QString::number(T.msec()) : Pad(T.msec(), 3);
            i += n;
        } else if (lc == 'a' && Format.mid(i, 5).compare("am/pm", Qt::CaseInsensitive) == 0) {
            // The specifier's own letters: "AM/PM" gives "PM", "am/pm" gives "pm".
            R += T.hour() < 12 ? Format.mid(i, 2) : Format.mid(i + 3, 2);
            i += 5;
        } else if (c == '/') {
            R += S.DateSeparator;
            ++i;
        } else if (c == ':') {
            R += S.TimeSeparator;
            ++i;
        } else {
            R += c;
            ++i;
        }
        // Only another date or time letter ends an hour's claim on "m".
        if (lc == 'y' || lc == 'd' || lc == 'n' || lc == 's' || lc == 'z' || lc == 'a')
            LastWasHour = false;
    }
    return R;
}
