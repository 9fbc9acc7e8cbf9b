/*
 * Tests the service helpers for file masks, folder searches, ruler ticks, round values, parameter
 * splitting and date texts. The search tests build small folder trees with real files and symbolic
 * links, then compare the whole result list, so order matters as much as content. Lists often
 * start with the entry "kept" to show that a search appends and does not clear. The other tests
 * are mostly tables of inputs and expected results, and the date tests save and restore the global
 * format settings around each case.
 */
#include "core/Service_L.h"

#include "TestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Creates an empty file. The parent folders are made first because opening a file does not create
// them. A failed ASSERT here leaves only this helper; the calling test is marked failed but runs
// on.
void Touch(const QString &Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
}

void MakeDir(const QString &Path) { ASSERT_TRUE(QDir().mkpath(Path)); }

void Link(const QString &Target, const QString &LinkName)
{
    ASSERT_TRUE(QFile::link(Target, LinkName)) << LinkName.toStdString();
}

// Takes the list by value, so a braced list can be passed in and changed in place before it is
// returned.
QStringList Prefixed(const QString &Prefix, QStringList L)
{
    for (QString &S : L)
        S.prepend(Prefix);
    return L;
}

// ---------------------------------------------------------------------------
// File-mask matching

TEST(SvcFileMask, MatchesLikeThePlatform)
{
    struct Case {
        const char *Name, *Mask;
        bool Match;
    };
    // Rules the table pins down: "*.*" also matches a name without a dot, "*." matches only names
    // without one, and an empty mask matches nothing. Case is ignored beyond ASCII too, as the
    // last row shows with a capital and a small a-umlaut.
    const Case Cases[] = {
        {"a.tif", "*.TIF", true},       {"A.TIF", "*.tif", true},
        {"a.tiff", "*.tif", false},     {"a.tif.bak", "*.tif", false},
        {"readme", "*.*", true},        {"readme.txt", "*.*", true},
        {".hidden", "*.*", true},       {"readme", "read*.*", true},
        {"readme", "*.", true},         {"readme.txt", "*.", false},
        {"b.tif", "?.tif", true},       {"ab.tif", "?.tif", false},
        {"abxc", "a*c", true},          {"abcd", "a*c", false},
        {"abc", "*", true},             {"abc", "", false},
        {"\xc3\x84pfel.dic", "\xc3\xa4*.DIC", true},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(SvcMatchesFileMask(QString::fromUtf8(C.Name), QString::fromUtf8(C.Mask)), C.Match)
            << C.Name << " / " << C.Mask;
}

// ---------------------------------------------------------------------------
// SvcFindFilesRecursive

TEST(SvcFindFilesRecursive, ListsFullPathsDepthFirstInNameOrderSkippingLinks)
{
    const QString D = testutil::MakeTempFolder("recursive");
    Touch(D + "/b.txt");
    Touch(D + "/A.txt");
    Touch(D + "/z.txt");
    Touch(D + "/.hidden");
    Touch(D + "/sub/c.txt");
    Touch(D + "/sub/deep/d.txt");
    MakeDir(D + "/empty");
    Link(D + "/b.txt", D + "/filelink.txt");
    // Following this link would lead from the top into sub and back again without end.
    Link(D, D + "/sub/up"); // a loop back to the top
    Link(D + "/sub", D + "/sublink");

    // The order ignores case, so A.txt comes before b.txt. A folder is entered at its own place
    // among the files, which puts the contents of sub between b.txt and z.txt. Hidden files are
    // listed; the empty folder and all three links leave no entry.
    const QStringList Expected = Prefixed(
        D + "/", {".hidden", "A.txt", "b.txt", "sub/c.txt", "sub/deep/d.txt", "z.txt"});
    // With or without a trailing slash the paths must come out the same, with no doubled slash.
    for (const QString &Folder : {D, D + "/"}) {
        QStringList List{"kept"};
        ASSERT_TRUE(SvcFindFilesRecursive(Folder, &List));
        EXPECT_EQ(List, QStringList{"kept"} + Expected);
    }
}

TEST(SvcFindFilesRecursive, FailsForNullListOrMissingFolder)
{
    const QString D = testutil::MakeTempFolder("recursive_fail");
    Touch(D + "/file.txt");
    EXPECT_FALSE(SvcFindFilesRecursive(D, nullptr));
    QStringList List;
    EXPECT_FALSE(SvcFindFilesRecursive(D + "/missing", &List));
    // A plain file is not accepted as the folder to search. This and the other failing calls must
    // leave the list untouched.
    EXPECT_FALSE(SvcFindFilesRecursive(D + "/file.txt", &List));
    EXPECT_FALSE(SvcFindFilesRecursive(QString(), &List));
    EXPECT_TRUE(List.isEmpty());
    EXPECT_TRUE(SvcFindFilesRecursive(D + "/", &List));
    EXPECT_EQ(List, QStringList{D + "/file.txt"});
}

// ---------------------------------------------------------------------------
// SvcFindFilesByMask

class SvcFindFilesByMaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        D = testutil::MakeTempFolder("bymask");
        Touch(D + "/a.tif");
        Touch(D + "/A2.TIF");
        Touch(D + "/note.txt");
        Touch(D + "/Sub/b.tif");
        Touch(D + "/Sub/Deep/c.Tif");
        // Of the three links only this one, which leads to a file, may show up in results. SubLink
        // and Up lead to folders, and entering them would list files twice or loop.
        Link(D + "/a.tif", D + "/FileLink.tif");
        Link(D + "/Sub", D + "/SubLink");
        Link(D, D + "/Sub/Up");
    }
    QString D;
};

TEST_F(SvcFindFilesByMaskTest, SubFolderFilesComeFirstAndLinkedFoldersAreNotEntered)
{
    struct Case {
        const char *Mask;
        bool Recurse;
        QStringList Expected;
    };
    // Sub-folders come first, deepest first, then the folder's own files without regard to case.
    // An empty mask lists everything here, although SvcMatchesFileMask lets it match nothing. With
    // "?.tif" A2.TIF drops out because two characters stand before the dot, yet the sub-folders
    // are still searched.
    const Case Cases[] = {
        {"*.tif", true, {"Sub/Deep/c.Tif", "Sub/b.tif", "a.tif", "A2.TIF", "FileLink.tif"}},
        {"*.TIF", false, {"a.tif", "A2.TIF", "FileLink.tif"}},
        {"", false, {"a.tif", "A2.TIF", "FileLink.tif", "note.txt"}},
        {"?.tif", true, {"Sub/Deep/c.Tif", "Sub/b.tif", "a.tif"}},
        {"*.txt", true, {"note.txt"}},
        {"*.jpg", true, {}},
    };
    for (const Case &C : Cases) {
        QStringList List{"kept"};
        // Folder and mask travel in one string, and the part after the last slash is the mask. The
        // "" row therefore passes a path that ends in a slash.
        EXPECT_TRUE(SvcFindFilesByMask(D + "/" + C.Mask, List, C.Recurse));
        EXPECT_EQ(List, QStringList{"kept"} + C.Expected) << C.Mask << " " << C.Recurse;
    }
}

TEST_F(SvcFindFilesByMaskTest, CallbackGetsIndexAndSearchedFolderAndCanStop)
{
    std::vector<std::pair<int32_t, QString>> Calls;
    QStringList List;
    const bool Done = SvcFindFilesByMask(D + "/*.tif", List, true,
                                         [&](int32_t Index, const QString &Folder) {
                                             Calls.emplace_back(Index, Folder);
                                             // The third call finds three entries, returns false
                                             // and so ends the search. The file that caused the
                                             // stop is already in the list, which is why a.tif is
                                             // expected below while A2.TIF and FileLink.tif are
                                             // missing.
                                             return Calls.size() < 3;
                                         });
    EXPECT_FALSE(Done);
    EXPECT_EQ(List, (QStringList{"Sub/Deep/c.Tif", "Sub/b.tif", "a.tif"}));
    // The index counts from 0, and the second argument is the folder being searched, with its
    // trailing slash, not the path of the file.
    const std::vector<std::pair<int32_t, QString>> Expected{
        {0, D + "/Sub/Deep/"}, {1, D + "/Sub/"}, {2, D + "/"}};
    EXPECT_EQ(Calls, Expected);

    List.clear();
    int32_t Count = 0;
    EXPECT_TRUE(SvcFindFilesByMask(D + "/*.tif", List, true, [&](int32_t, const QString &) {
        ++Count;
        return true;
    }));
    EXPECT_EQ(Count, 5);
    EXPECT_EQ(List.size(), 5);
}

TEST(SvcFindFilesByMask, MissingFolderAddsNothing)
{
    const QString D = testutil::MakeTempFolder("bymask_missing");
    QStringList List;
    // The result is true although the folder does not exist. SvcFindFilesRecursive differs here:
    // it returns false for a missing folder.
    EXPECT_TRUE(SvcFindFilesByMask(D + "/missing/*.tif", List, true));
    EXPECT_TRUE(List.isEmpty());
}

// ---------------------------------------------------------------------------
// SvcFindFilesByMasks

TEST(SvcFindFilesByMasks, FiltersByAnyMaskRelativeOrFull)
{
    const QString D = testutil::MakeTempFolder("bymasks");
    Touch(D + "/English.dic");
    Touch(D + "/readme.txt");
    // Only the folder part of this path counts. No such file exists, and its name does not filter
    // the results.
    const QString FileName = D + "/ignored.name";
    const QStringList Dic{"*.dic"}, Empty, Both{"*.TXT", "*.DIC"};

    struct Case {
        const QStringList *Masks;
        bool FullPath;
        QStringList Expected;
    };
    // A null pointer and an empty mask list both let every file through. Both names its masks in
    // reverse, yet the result keeps folder order, so the masks decide only what is listed and not
    // where.
    const Case Cases[] = {
        {&Dic, false, {"English.dic"}},
        {&Empty, false, {"English.dic", "readme.txt"}},
        {nullptr, false, {"English.dic", "readme.txt"}},
        {&Both, false, {"English.dic", "readme.txt"}},
        {&Dic, true, {D + "/English.dic"}},
    };
    for (const Case &C : Cases) {
        QStringList List{"kept"};
        EXPECT_TRUE(SvcFindFilesByMasks(FileName, C.Masks, &List, false, {}, C.FullPath));
        EXPECT_EQ(List, QStringList{"kept"} + C.Expected);
    }
}

TEST(SvcFindFilesByMasks, RecursesAtTheMomentMetAndCountsFromOne)
{
    const QString D = testutil::MakeTempFolder("bymasks_rec");
    Touch(D + "/a.dic");
    Touch(D + "/Sub/b.dic");
    Touch(D + "/Sub/c.txt");
    Touch(D + "/z.dic");
    const QStringList Masks{"*.dic"};

    QStringList List;
    EXPECT_TRUE(SvcFindFilesByMasks(D + "/", &Masks, &List, true));
    // Sub/b.dic stands between a.dic and z.dic because the folder is entered when its turn comes
    // in the sort order. SvcFindFilesByMask would put it first.
    EXPECT_EQ(List, (QStringList{"a.dic", "Sub/b.dic", "z.dic"}));
    List.clear();
    EXPECT_TRUE(SvcFindFilesByMasks(D + "/", &Masks, &List, false));
    EXPECT_EQ(List, (QStringList{"a.dic", "z.dic"}));

    // Without a list the callback alone sees the files.
    std::vector<std::pair<int32_t, QString>> Calls;
    EXPECT_FALSE(SvcFindFilesByMasks(
        D + "/x", &Masks, nullptr, true,
        [&](int32_t Index, const QString &Found) {
            Calls.emplace_back(Index, Found);
            // Indexes start at 1 here, so the second file gives 2 < 2, which is false, and the
            // search stops before z.dic. Because the last argument asks for full paths, the
            // callback receives the whole path of each file.
            return Index < 2;
        },
        true));
    const std::vector<std::pair<int32_t, QString>> Expected{{1, D + "/a.dic"},
                                                            {2, D + "/Sub/b.dic"}};
    EXPECT_EQ(Calls, Expected);
}

TEST(SvcFindFilesByMasks, MissingFolderAddsNothing)
{
    const QString D = testutil::MakeTempFolder("bymasks_missing");
    for (bool FullPath : {false, true}) {
        QStringList List;
        EXPECT_TRUE(SvcFindFilesByMasks(D + "/missing/x.dic", nullptr, &List, true, {}, FullPath));
        EXPECT_TRUE(List.isEmpty());
    }
}

TEST(SvcFindFilesByMasks, LinkLoopsEndAndEachFolderIsSearchedOnce)
{
    // Outside lies beside Root, so its file can be reached only through the links Ext1 and Ext2,
    // and its Back link closes a loop through a second folder.
    const QString Top = testutil::MakeTempFolder("bymasks_links");
    const QString D = Top + "/Root";
    const QString Outside = Top + "/Outside";
    Touch(D + "/a.dic");
    Touch(D + "/Sub/b.dic");
    Touch(Outside + "/o.dic");
    Link(D, D + "/Sub/Up");
    Link(D, D + "/Self");
    Link(Outside, D + "/Ext1");
    Link(Outside, D + "/Ext2");
    Link(D, Outside + "/Back");
    Link(D + "/a.dic", D + "/Link.dic");
    const QStringList Masks{"*.dic"};

    // The callback's cap turns a search that would not end into a failure.
    QStringList List;
    EXPECT_TRUE(SvcFindFilesByMasks(D + "/", &Masks, &List, true,
                                    [](int32_t Index, const QString &) { return Index < 100; }));
    // Unlike the other two searches, this one enters linked folders, but each real folder only
    // once. Ext1 sorts before Ext2 and so delivers o.dic, while Ext2 adds nothing. Back, Self and
    // Up all lead to Root, which is already being searched. Link.dic points to a file and is
    // listed under its own name.
    EXPECT_EQ(List, (QStringList{"a.dic", "Ext1/o.dic", "Link.dic", "Sub/b.dic"}));
}

// ---------------------------------------------------------------------------
// Ruler ticks

TEST(SvcRulerTick, TicksOnTheGridAndCount)
{
    struct Case {
        double Min, Max;
        std::vector<double> Ticks; // from Index 0
        int32_t Count;
    };
    // Ticks lie strictly inside the range. For 0 to 3 the step is 0.5, which gives 0.5, 1, 1.5, 2
    // and 2.5, five in all; for 0 to 7 it is 1, which gives 1 to 6. The same pattern holds at
    // other scales, as 0 to 700 has six ticks of 100.
    const Case Cases[] = {
        {0, 7, {1, 2, 3}, 6},
        {0, 3, {0.5, 1.0, 1.5}, 5},
        {0, 1.5, {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4}, 7},
        {0, 700, {100, 200, 300}, 6},
        {1000, 8000, {2000, 3000}, 6},
        {13.3, 14.8, {13.5, 13.7}, 7},
        {2.5, 5.5, {3, 3.5}, 5},
        {2.3, 5.3, {2.5, 3}, 6},
        {-3.5, 5.5, {-3, -2}, 9},
        {-2, 5, {-1, 0}, 6},
        {-2.7, 0.3, {-2.5, -2}, 6},
        {-2.5, 0.5, {-2, -1.5}, 5},
        {-2, 1, {-1.5, -1}, 5},
        {-3.5, -2, {-3.4, -3.2}, 7},
        // Steps of 2 start one unit above the integer part, not on even units.
        {-3.65, -2.15, {-3.5, -3.3}, 7},
    };
    for (const Case &C : Cases) {
        for (size_t i = 0; i < C.Ticks.size(); ++i) {
            double Tick = 0;
            // ASSERT rather than EXPECT, because without a delivered tick there is nothing
            // meaningful to compare in the next line.
            ASSERT_TRUE(SvcRulerTick(C.Min, C.Max, int32_t(i), Tick));
            EXPECT_DOUBLE_EQ(Tick, C.Ticks[i]) << C.Min << ".." << C.Max << " #" << i;
        }
        EXPECT_EQ(SvcRulerTickCount(C.Min, C.Max), C.Count) << C.Min << ".." << C.Max;
    }
}

TEST(SvcRulerTick, EmptyOrUnboundedRangeHasNoTicks)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Max = std::numeric_limits<double>::max();
    // Covers equal ends, reversed ends, infinities and NaN on either side. In the last pair both
    // ends are finite, but their difference overflows to infinity.
    const std::pair<double, double> Cases[] = {
        {5, 5}, {7, 3}, {0, Inf}, {-Inf, 0}, {NaN, 1}, {0, NaN}, {-Max, Max}};
    for (const auto &[Lo, Hi] : Cases) {
        double Tick = 123;
        EXPECT_FALSE(SvcRulerTick(Lo, Hi, 0, Tick)) << Lo << ".." << Hi;
        EXPECT_EQ(SvcRulerTickCount(Lo, Hi), 0) << Lo << ".." << Hi;
    }
}

// ---------------------------------------------------------------------------
// Nice values

TEST(SvcNiceValue, NearestOfTheSeriesEarlierWinsTies)
{
    // Zero and negative input give 1, the smallest value. Otherwise the smaller distance decides:
    // 17 is 7 away from 10 and 8 away from 25, so it becomes 10, while 20 is nearer to 25.
    const std::pair<int64_t, int64_t> Cases[] = {
        {std::numeric_limits<int64_t>::min(), 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2},
        {4, 5}, {6, 5}, {7, 5}, {8, 10}, {10, 10}, {17, 10}, {20, 25}, {30, 25}, {40, 50},
        {75, 100},   // ties 50 and 100: the next power comes first
        {175, 100},  // ties 100 and 250: the power comes first
        {1000, 1000},
        // Powers of ten as a float holds them.
        {1000000000000, 999999995904},
        // The next power of ten would not fit; the nearest one that does wins.
        {std::numeric_limits<int64_t>::max(), 4999999990253223936},
    };
    for (const auto &[X, Nice] : Cases)
        EXPECT_EQ(SvcNiceValue(X), Nice) << X;
}

// ---------------------------------------------------------------------------
// SvcNextParam

TEST(SvcNextParam, SplitsOneParameter)
{
    struct Case {
        const char16_t *Text, *Param, *Rest;
    };
    // A quote switches quoting on or off anywhere in a word, so a"b c"d yields "ab cd". An empty
    // pair before a word is skipped like a blank, which means that an empty parameter cannot be
    // passed. A missing closing quote takes the text to its end, and a no-break space does not
    // separate. The rest starts at the separator itself, which is not consumed.
    const Case Cases[] = {
        {u"\"C:/My Files/a.tif\" /x", u"C:/My Files/a.tif", u" /x"},
        {u"\"\"abc", u"abc", u""},
        {u" \t\r\nfirst second", u"first", u" second"},
        {u"", u"", u""},
        {u"   ", u"", u""},
        {u"a\"b c\"d e", u"ab cd", u" e"},
        {u"x\"\"y z", u"xy", u" z"},
        {u"\"open to the end", u"open to the end", u""},
        {u"\"\" \"\" x", u"x", u""},
        {u"\"\"", u"", u""},
        {u"caf\u00e9\u00a0bar baz", u"caf\u00e9\u00a0bar", u" baz"},
    };
    for (const Case &C : Cases) {
        // A leftover value must be replaced even when the text holds no parameter, as in the empty
        // and all-blank rows.
        QString Param = "stale";
        const char16_t *Rest = SvcNextParam(C.Text, Param);
        EXPECT_EQ(Param, QString::fromUtf16(C.Param)) << QString::fromUtf16(C.Text).toStdString();
        EXPECT_EQ(std::u16string(Rest), std::u16string(C.Rest))
            << QString::fromUtf16(C.Text).toStdString();
    }
}

TEST(SvcNextParam, WalksACommandLine)
{
    const char16_t *P = u"prog \"a b\"  c\t";
    QStringList Params;
    QString Param;
    // Both conditions are needed. A last parameter with nothing after it leaves an empty rest but
    // a filled Param, and testing the rest alone would lose it. Here "c" leaves the tab as its
    // rest; the next call returns an empty Param and an empty rest, which ends the loop.
    while (*(P = SvcNextParam(P, Param)) != 0 || !Param.isEmpty())
        Params.append(Param);
    EXPECT_EQ(Params, (QStringList{"prog", "a b", "c"}));
}

// ---------------------------------------------------------------------------
// Date and time texts

class SvcDateTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are program-wide, so they are saved before anything changes them.
        // ServiceInit comes after the reset so that the tests see what start-up itself puts in
        // place.
        Saved = FormatSettings;
        PlatFormatSettingsReset();
        ServiceInit();
    }
    void TearDown() override
    {
        PlatSetFixedNow(0);
        FormatSettings = Saved;
    }
    static TDateTime At(int Y, int Mo, int D, int H, int Mi, int S, int Ms)
    {
        return PlatDateTimeFromQt(QDateTime(QDate(Y, Mo, D), QTime(H, Mi, S, Ms)));
    }
    TFormatSettings Saved;
};

TEST_F(SvcDateTimeTest, StartUpSetsTimeWithMilliseconds)
{
    EXPECT_EQ(FormatSettings.LongTimeFormat, "hh:nn:ss:zzz");
    EXPECT_EQ(FormatSettings.TimeSeparator, QChar(':'));
}

TEST_F(SvcDateTimeTest, ZeroMeansNowOtherwiseTheGivenMoment)
{
    // The slash in the format stands for DateSeparator, so the expected text has dots and not
    // slashes.
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.DateSeparator = '.';
    // Fixes the current time, without which the text for a zero argument could not be predicted.
    PlatSetFixedNow(At(2024, 3, 5, 9, 15, 2, 480));
    QByteArray Date, Time;
    SvcDateTimeToStrs(0, Date, Time);
    EXPECT_EQ(Date, "05.03.2024");
    EXPECT_EQ(Time, "09:15:02:480");

    SvcDateTimeToStrs(At(2001, 12, 31, 23, 59, 59, 7), Date, Time);
    EXPECT_EQ(Date, "31.12.2001");
    EXPECT_EQ(Time, "23:59:59:007");
}

TEST_F(SvcDateTimeTest, TextsAreAnsi)
{
    // Text in single quotes is copied literally into the date. The euro sign takes three bytes in
    // UTF-8 but must come out as the single byte 0x80 of the Windows-1252 code page.
    FormatSettings.ShortDateFormat = QString::fromUtf8("'\xe2\x82\xac' yyyy"); // the euro sign
    QByteArray Date, Time;
    SvcDateTimeToStrs(At(2020, 1, 2, 3, 4, 5, 6), Date, Time);
    EXPECT_EQ(Date, QByteArray("\x80 2020"));
    EXPECT_EQ(Time, "03:04:05:006");
}

} // namespace
