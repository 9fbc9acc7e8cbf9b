#include "platform/FormatSettings.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <cmath>

TEST(FormatSettings, DateTimeValueCountsDaysFrom1899)
{
    EXPECT_DOUBLE_EQ(PlatDateTimeFromQt(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(PlatDateTimeFromQt(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(PlatDateTimeToQt(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    // Before the epoch the fraction is still the time after midnight.
    EXPECT_EQ(PlatDateTimeToQt(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Values read from a broken file: no date, and formatting them is harmless.
    for (const double V : {1.5e61, -1e300, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(PlatDateTimeToQt(V).isValid()) << V;
        PlatFormatDateTime(QStringLiteral("dddd mmmm yyyy-mm-dd hh:nn:ss.zzz"), V, FormatSettings);
    }
}

TEST(FormatSettings, FormatLetters)
{
    TFormatSettings S;
    S.DateSeparator = '.';
    S.TimeSeparator = ':';
    const double T = PlatDateTimeFromQt(QDateTime(QDate(2026, 3, 7), QTime(15, 4, 9, 480)));
    const struct {
        const char *fmt;
        const char *out;
    } cases[] = {
        {"yyyy/mm/dd", "2026.03.07"}, {"yy/m/d", "26.3.7"},       {"hh:nn:ss:zzz", "15:04:09:480"},
        {"h:mm", "15:04"},             {"hh:nn am/pm", "03:04 pm"}, {"h AM/PM", "3 PM"},
        {"'at' hh", "at 15"},          {"yymmddhhnnsszzz", "260307150409480"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlatFormatDateTime(c.fmt, T, S), QString(c.out)) << c.fmt;
}

TEST(FormatSettings, FixedClockSeam)
{
    PlatSetFixedNow(45000.5);
    EXPECT_DOUBLE_EQ(PlatNow(), 45000.5);
    PlatSetFixedNow(0);
    EXPECT_GT(PlatNow(), 45000.0);
}

TEST(FormatSettings, TheClockIsTheCurrentLocalTime)
{
    // Read between two readings of the local time, in any time zone (a
    // ctest run repeats this under another zone).
    PlatSetFixedNow(0);
    const double Before = PlatDateTimeFromQt(QDateTime::currentDateTime());
    const double Now = PlatNow();
    const double After = PlatDateTimeFromQt(QDateTime::currentDateTime());
    EXPECT_LE(Before, Now);
    EXPECT_LE(Now, After);
}

TEST(FormatSettings, DateTimesAreWallClockInEveryZone)
{
    // Run again under a zone with summer time and a different offset in 1899
    // (ctest does): a summer afternoon stays that afternoon, both ways.
    const struct {
        QDate D;
        QTime T;
        double V;
    } Cases[] = {{QDate(2026, 7, 14), QTime(15, 0), 46217.625},
                 {QDate(2026, 12, 14), QTime(15, 0), 46370.625},
                 {QDate(1899, 12, 29), QTime(6, 0), -1.25}};
    for (const auto &C : Cases) {
        EXPECT_DOUBLE_EQ(PlatDateTimeFromQt(QDateTime(C.D, C.T)), C.V) << C.D.toString().toStdString();
        EXPECT_EQ(PlatDateTimeToQt(C.V), QDateTime(C.D, C.T)) << C.D.toString().toStdString();
    }
    // A day with a summer-time change keeps its times of day.
    const QDate Change(2026, 3, 29);
    for (const QTime T : {QTime(1, 30), QTime(12, 0), QTime(23, 59, 59, 999)})
        EXPECT_EQ(PlatDateTimeToQt(PlatDateTimeFromQt(QDateTime(Change, T))).time(), T) << T.toString().toStdString();
    // The clock tells the wall clock's time of day.
    PlatSetFixedNow(0);
    const QTime Before = QTime::currentTime();
    const double Now = PlatNow();
    const QTime After = QTime::currentTime();
    const int Ms = int(std::llround((Now - std::floor(Now)) * 86400000.0));
    if (Before <= After) { // not across midnight
        EXPECT_GE(Ms, Before.msecsSinceStartOfDay() - 1);
        EXPECT_LE(Ms, After.msecsSinceStartOfDay() + 1);
    }
}
