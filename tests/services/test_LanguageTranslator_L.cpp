/*
 * Tests the translator that replaces texts marked as <$key$> with phrases from XML dictionaries.
 * Language names and codes are read from a folder first, then the phrases of one language go into
 * a global table, and lookups, formatted messages and whole widget trees draw on that table.
 * Settings, tables and log hook are global, so the tests share a fixture that resets the tables
 * and captures the log. A missing phrase leaves the English text without its markers, and a
 * dictionary that cannot be used is reported through the hook.
 */
#include "services/LanguageTranslator_L.h"

#include "TestUtil.h"
#include "platform/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringEncoder>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, and the
// calling test runs on. Truncating lets a test replace a dictionary it wrote before.
void LanguageTranslatorWriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadFile(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The German dictionary most tests use.
const char *const kGerman = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionary>
  <Languages>
    <L Name="German" Code="de">Deutsch</L>
    <L Name="English" Code="en">Englisch</L>
    <L Name="French">Français</L>
    <L Code="xx">nameless</L>
  </Languages>
  <Phrases>
    <Phrase><Src>A</Src><German>Eins</German></Phrase>
    <Phrase><Src>B</Src><German>Zwei &lt;$x$&gt;</German></Phrase>
    <Phrase><Src>Close</Src><German>Schliessen</German></Phrase>
    <Phrase><Src>Close</Src><German>Beenden</German><FormName>MainForm</FormName></Phrase>
    <Phrase><Src>a=b</Src><German>c=d</German></Phrase>
    <Phrase><Src>Two lines</Src><German>Zwei\nZeilen</German></Phrase>
    <Phrase><Src>Half &lt;$open</Src><German>Halb offen</German></Phrase>
    <Phrase><Src>Whole text</Src><German>Ganzer Text</German></Phrase>
    <Phrase><Src>Spaced </Src><German>Mit Leerzeichen</German></Phrase>
    <Phrase><Src>twice</Src><German>zuerst</German></Phrase>
    <Phrase><Src>TWICE</Src><German>zuletzt</German></Phrase>
    <Phrase><Src>Empty</Src><German></German></Phrase>
    <Phrase><Src>Missing</Src><French>Absent</French></Phrase>
    <Phrase><Src></Src><German>Ohne Quelle</German></Phrase>
    <Other><Src>Not a phrase</Src><German>Kein Satz</German></Other>
    <Phrase><Src>%s of %d</Src><German>%1:d von %0:s</German></Phrase>
    <Phrase><Src>%d files</Src><German>%s Dateien</German></Phrase>
    <Phrase><Src>%d items</Src><German>Elemente</German></Phrase>
    <Phrase><Src>%s found</Src><German>%s gefunden</German></Phrase>
    <Phrase><Src>Value %d</Src><German>Wert %d%</German></Phrase>
    <Phrase><Src>3 files</Src><German>3 Dateien</German></Phrase>
    <Phrase><Src>Größe</Src><German>Maß</German></Phrase>
    <Phrase><Src>Form</Src><German>Formular</German></Phrase>
    <Phrase><Src>Name:</Src><German>Name:</German></Phrase>
    <Phrase><Src>OK</Src><German>Gut</German></Phrase>
    <Phrase><Src>Options</Src><German>Optionen</German></Phrase>
    <Phrase><Src>Grey</Src><German>Grau</German></Phrase>
    <Phrase><Src>Colour</Src><German>Farbe</German></Phrase>
    <Phrase><Src>Red</Src><German>Rot</German></Phrase>
    <Phrase><Src>File</Src><German>Datei</German></Phrase>
    <Phrase><Src>&amp;Open...</Src><German>&amp;Öffnen...</German></Phrase>
    <Phrase><Src>Open...</Src><German>Falsch</German></Phrase>
    <Phrase><Src>&amp;Edit</Src><German>&amp;Bearbeiten</German></Phrase>
    <Phrase><Src>Opens a file</Src><German>Öffnet eine Datei</German></Phrase>
    <Phrase><Src>Tab one</Src><German>Reiter eins</German></Phrase>
    <Phrase><Src>Column</Src><German>Spalte</German></Phrase>
    <Phrase><Src>Node</Src><German>Knoten</German></Phrase>
    <Phrase><Src>Item</Src><German>Eintrag</German></Phrase>
    <Phrase><Src>Type here</Src><German>Hier tippen</German></Phrase>
    <Phrase><Src>Tools</Src><German>Werkzeuge</German></Phrase>
    <Phrase><Src>Zoom</Src><German>Vergrößern</German></Phrase>
    <Phrase><Src>Title</Src><German>Titel</German></Phrase>
    <Phrase><Src>Title</Src><German>Formtitel</German><FormName>TestForm</FormName></Phrase>
  </Phrases>
</Dictionary>
)";

// Gives each test fresh tables, a folder for its dictionaries and a list of the reports made. A
// test that resets the translator itself has to set again what it needs.
class LngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LngDone comes first so that tables left from earlier use are dropped before new ones are
        // made.
        LngDone();
        LngInit();
        LngFilePattern = "Pictora_%s.dic";
        LngDefaultFile = "Pictora.dic";
        LngLogHook = [this](const QString &Msg) { Log << Msg; };
        // File names are joined to Dir by plain concatenation, so the closing slash is part of it.
        Dir = testutil::MakeTempFolder("lng") + "/";
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the object is destroyed.
        LngLogHook = {};
        // This may be the second LngDone in a row, since EnglishWithoutDictionary has already made
        // one, so it must bear being called without tables.
        LngDone();
        LngInit();
    }
    // The languages must be loaded first: LngLoadPhrases takes the code "de" from that list and
    // puts it into the pattern to get "Pictora_de.dic". A failed ASSERT leaves only this method,
    // not the test that called it.
    void LoadGerman()
    {
        LanguageTranslatorWriteFile(Dir + "Pictora_de.dic", kGerman);
        LngLoadLanguages(Dir);
        ASSERT_TRUE(LngLoadPhrases(Dir, "German"));
    }

    QString Dir;
    // One entry per report, in the order they were made, so a test can check both the number and
    // the wording.
    QStringList Log;
};

// ---- markers and lookups ----

TEST_F(LngTest, FindMarker)
{
    // Positions count from 1, and 0 means no marker. Pos goes in as the place to start and comes
    // back as the place of the "<"; EndPos is the place of the closing ">". In "Open <$file$> now"
    // these are 6 and 13.
    struct {
        const char *Text;
        int32_t From;
        const char *Key;
        int32_t Pos, EndPos;
    } Cases[] = {
        {"Open <$file$> now", 1, "file", 6, 13},
        {"Open <$file$> now", 0, "file", 6, 13},   // below 1 counts as 1
        {"Open <$file$> now", 7, "", 0, -1},       // past the "<"
        {"<$$>", 1, "", 1, 4},                     // empty key, still found
        {"Half <$open", 1, "", 0, -1},             // no "$>"
        {"x$> <$y", 1, "", 0, -1},                 // "$>" only before "<$"
        {"<$a$><$b$>", 5, "b", 6, 10},
        {"<$<$a$>", 1, "<$a", 1, 7},               // the first "<$" opens
    };
    for (const auto &C : Cases) {
        int32_t Pos = C.From, EndPos = -1;
        const QString Key = LngFindMarker(C.Text, Pos, EndPos);
        EXPECT_EQ(Key, C.Key) << C.Text << " from " << C.From;
        EXPECT_EQ(Pos, C.Pos) << C.Text << " from " << C.From;
        // EndPos is compared only when a marker was found; what it holds after a miss is left
        // open.
        if (C.Pos) {
            EXPECT_EQ(EndPos, C.EndPos) << C.Text;
        }
    }
}

TEST_F(LngTest, TranslateCases)
{
    // The dictionary is a raw string, so its "\n" is a backslash and an "n". The translator turns
    // the pair into a carriage return, in phrases as well as in the text passed in.
    LoadGerman();
    // Text with markers is translated marker by marker and the rest is kept: "file" finds the
    // phrase "File", so only that part becomes "Datei". Without a complete marker, or with an
    // empty first key, the whole text is the key. A phrase of the given section is preferred, and
    // one without a section is the fallback.
    struct {
        const char *Text;
        const char *Section;
        const char *Want;
    } Cases[] = {
        {"Open <$file$> now", "", "Open Datei now"},
        {"Open <$nothing$> now", "", "Open nothing now"},
        {"<$A$> and <$B$>", "", "Eins and Zwei <$x$>"}, // a phrase is never scanned again
        {"<$Close$>", "MainForm", "Beenden"},
        {"<$Close$>", "OtherForm", "Schliessen"},
        {"<$Close$>", "", "Schliessen"},
        {"Close", "MainForm", "Beenden"},        // whole text, with section
        {"<$a=b$>", "", "c=d"},                  // "=" stored as "##"
        {"<$x=y$>", "", "x=y"},                  // and shown again without a phrase
        {"p##q", "", "p=q"},                     // "##" outside markers too
        {"<$Two lines$>", "", "Zwei\rZeilen"},
        {"one\\ntwo", "", "one\rtwo"},
        {"Half <$open", "", "Halb offen"},       // no closing: looked up whole
        {"Open <$file", "", "Open <$file"},      // ... and unchanged without a phrase
        {"Whole text", "", "Ganzer Text"},
        {"<$$>Whole text", "", "<$$>Whole text"}, // first pair empty: the whole is the key
        {"<$file$><$$> end", "", "Datei end"},   // a later empty pair just goes
        {"<$FILE$>", "", "Datei"},               // names fold ASCII case
        {"<$Größe$>", "", "Maß"},
        {"<$GRÖSSE$>", "", "GRÖSSE"},            // ... and only ASCII case
        {"<$twice$>", "", "zuletzt"},            // the later line wins
        {"<$Spaced $>", "", "Mit Leerzeichen"},  // nothing trimmed
        {"<$Spaced$>", "", "Spaced"},
        {"<$Empty$>", "", "Empty"},              // empty translation not loaded
        {"<$Missing$>", "", "Missing"},          // nor one of another language
        {"<$Not a phrase$>", "", "Not a phrase"},
        {"", "", ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(LngTranslate(QString::fromUtf8(C.Text), C.Section), QString::fromUtf8(C.Want))
            << C.Text << " in " << C.Section;

    EXPECT_TRUE(LngHasPhrase("<$a=b$> more"));
    EXPECT_TRUE(LngHasPhrase("Whole text"));
    EXPECT_FALSE(LngHasPhrase("<$$>x <$file$>")); // first key empty: whole text
    EXPECT_FALSE(LngHasPhrase("<$nothing$> <$file$>"));  // only the first piece counts
    // "Beenden" is a translation and not a source text, and lookups go by the source text only.
    EXPECT_FALSE(LngHasPhrase("Beenden"));
}

TEST_F(LngTest, EnglishWithoutDictionary)
{
    // No phrases, even no table at all: markers go, the English stays.
    EXPECT_EQ(LngTranslate("<$Can not open file$> \"<$&OK$>\""), "Can not open file \"&OK\"");
    LngDone();
    EXPECT_EQ(LngTranslate("<$a=b$>"), "a=b");
    EXPECT_FALSE(LngHasPhrase("<$a$>"));
}

TEST_F(LngTest, TranslateAnsi)
{
    LoadGerman();
    // Both the input and the result are bytes in the ANSI code page, so the German letters must be
    // decoded before the lookup and encoded again after it.
    EXPECT_EQ(LngTranslateAnsi(PlatStringToAnsi(QString::fromUtf8("<$Größe$>!"))),
              PlatStringToAnsi(QString::fromUtf8("Maß!")));
}

// ---- formatting with arguments ----

TEST_F(LngTest, TranslateFmtUsesFittingPhrases)
{
    LoadGerman();
    // The phrase "%1:d von %0:s" picks its arguments by index: number 1 is 7 and number 0 is
    // "page", so a translation can change the word order.
    EXPECT_EQ(LngTranslateFmt("<$%s of %d$>", {QString("page"), 7}), "7 von page");
    EXPECT_EQ(LngTranslateFmt("<$%s found$>", {QString("x")}), "x gefunden");
    // With no phrase the English text is the format. That is the normal case and not a mismatch,
    // so the log stays empty.
    EXPECT_EQ(LngTranslateFmt("<$nothing %d$>", {5}), "nothing 5");
    EXPECT_TRUE(Log.isEmpty()) << Log.join('\n').toStdString();
}

TEST_F(LngTest, TranslateFmtFallsBackToEnglishOnMismatch)
{
    LoadGerman();
    // The phrase is tried against the arguments and given up if it does not fit or leaves one
    // unused. "%d files" finds "%s Dateien", but 3 is a number, so the English format is used and
    // gives "3 files".
    struct {
        const char *Text;
        const char *Want;
    } Cases[] = {
        {"<$%d files$>", "3 files"},  // phrase asks for a text
        {"<$%d items$>", "3 items"},  // phrase drops the argument
        {"<$Value %d$>", "Value 3"},  // phrase ends in a bare "%"
    };
    for (const auto &C : Cases) {
        // Emptied for each case, so the size of 1 below means one report per mismatch.
        Log.clear();
        EXPECT_EQ(LngTranslateFmt(C.Text, {3}), C.Want) << C.Text;
        EXPECT_EQ(Log.size(), 1) << C.Text;
    }
    // The program's own text does not fit its arguments: no throw, no crash.
    Log.clear();
    // There is no phrase to fall back from, so the text comes back unformatted, with only its
    // markers removed.
    EXPECT_EQ(LngTranslateFmt("<$nothing %d$>", {QString("x")}), "nothing %d");
    EXPECT_EQ(Log.size(), 1);
}

TEST_F(LngTest, FormatTranslateFormatsFirst)
{
    LoadGerman();
    // The key is the finished text. With 3 it is "3 files", which has a phrase of its own; with 4
    // it is "4 files", which has none and stays English. The phrase for "%d files" plays no part
    // in either.
    EXPECT_EQ(LngFormatTranslate("<$%d files$>", {3}), "3 Dateien");
    EXPECT_EQ(LngFormatTranslate("<$%d files$>", {4}), "4 files");
    // A format text that does not fit its arguments is translated unformatted.
    EXPECT_EQ(LngFormatTranslate("<$%d files$>", {QString("x")}), "%s Dateien");
    EXPECT_EQ(Log.size(), 1);
}

// ---- languages and dictionary files ----

TEST_F(LngTest, LoadLanguages)
{
    LanguageTranslatorWriteFile(Dir + "Pictora_de.dic", kGerman);
    // This file sorts first and names "german" too. Names are compared without case and the first
    // one met stays, so "Andere" and "ge" win over the entry in "Pictora_de.dic".
    LanguageTranslatorWriteFile(Dir + "Pictora.dic", R"(<?xml version="1.0"?>
<Dictionary><Languages>
  <L Name="german" Code="ge">Andere</L>
  <L Name="Italian" Code="it">Italiano</L>
</Languages></Dictionary>)");
    // The name fits neither the pattern nor the default file, so Dutch must not show up until both
    // are cleared.
    LanguageTranslatorWriteFile(Dir + "Other.dic",
              R"(<Dictionary><Languages><L Name="Dutch" Code="nl"/></Languages></Dictionary>)");
    QDir().mkpath(Dir + "sub");
    LanguageTranslatorWriteFile(Dir + "sub/Pictora_es.dic",
              R"(<Dictionary><Languages><L Name="Spanish" Code="es"/></Languages></Dictionary>)");

    LngLoadLanguages(Dir);
    // In file name order ("Pictora.dic" before "Pictora_de.dic"); no sub-folders, no other masks.
    ASSERT_EQ(LngLanguages.size(), 4u);
    // English is there from the start with an empty code, and the dictionary's own English entry
    // with code "en" does not change it. French is listed although it has no code, while the entry
    // without a name is skipped.
    const struct {
        const char *Name, *Native, *Code;
    } Want[] = {{"English", "English", ""},
                {"german", "Andere", "ge"},
                {"Italian", "Italiano", "it"},
                {"French", "Français", ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(LngLanguages[i].stLngName, Want[i].Name);
        EXPECT_EQ(LngLanguages[i].stNativeName, QString::fromUtf8(Want[i].Native));
        EXPECT_EQ(LngLanguages[i].stLngCode, Want[i].Code);
    }
    EXPECT_TRUE(LngLanguageExists("GERMAN"));
    EXPECT_EQ(LngFindLanguage("Dutch"), -1);
    EXPECT_EQ(LngGetLanguageCode("English"), "");
    // An empty code is also the answer for a known language without one, so it does not show
    // whether the name exists; LngLanguageExists does.
    EXPECT_EQ(LngGetLanguageCode("Klingon"), "");

    // Without any pattern every ".dic" of the folder is read.
    LngFilePattern.clear();
    LngDefaultFile.clear();
    LngLoadLanguages(Dir);
    // Loading again adds to the list and does not rebuild it. Dutch comes fifth, behind the four
    // already there; in a new list it would be second, as "Other.dic" sorts before "Pictora.dic".
    EXPECT_EQ(LngFindLanguage("Dutch"), 4);
    LngLoadLanguages(Dir + "missing/");
    // A folder that does not exist adds nothing, removes nothing and is not reported.
    EXPECT_EQ(LngLanguages.size(), 5u);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(LngTest, LoadPhrasesChoosesFile)
{
    LanguageTranslatorWriteFile(Dir + "Pictora.dic", R"(<Dictionary>
  <Languages><L Name="Italian" Code="it">Italiano</L><L Name="French">Français</L></Languages>
  <Phrases><Phrase><Src>file</Src><Italian>archivio</Italian></Phrase></Phrases>
</Dictionary>)");
    LngLoadLanguages(Dir);
    // The language is found without regard to case, and the lower-case name must still lead to the
    // phrases stored under "Italian".
    ASSERT_TRUE(LngLoadPhrases(Dir, "italian")); // no Pictora_it.dic: the default file
    EXPECT_EQ(LngTranslate("<$file$>"), "archivio");

    // No code, no language or no pattern: nothing is read and the phrases stay.
    EXPECT_FALSE(LngLoadPhrases(Dir, "French"));
    EXPECT_FALSE(LngLoadPhrases(Dir, "English"));
    EXPECT_FALSE(LngLoadPhrases(Dir, "Klingon"));
    LngFilePattern.clear();
    EXPECT_FALSE(LngLoadPhrases(Dir, "Italian"));
    LngFilePattern = "Pictora_%s.dic";
    // The pattern is back, but "Pictora_it.dic" has not been written yet, so without a default
    // name there is no file to read.
    LngDefaultFile.clear();
    EXPECT_FALSE(LngLoadPhrases(Dir, "Italian"));
    // Checked after all the refused loads, so a load that emptied the table before failing would
    // show here.
    EXPECT_EQ(LngTranslate("<$file$>"), "archivio");

    // The language's own file wins over the default one and replaces the table.
    LngDefaultFile = "Pictora.dic";
    LanguageTranslatorWriteFile(Dir + "Pictora_it.dic",
              R"(<Dictionary><Phrases><Phrase><Src>Close</Src><Italian>Chiudi</Italian></Phrase>
                 </Phrases></Dictionary>)");
    ASSERT_TRUE(LngLoadPhrases(Dir, "Italian"));
    // The new file has no phrase for "file", so the key itself is shown. "archivio" here would
    // mean that the two tables had been merged.
    EXPECT_EQ(LngTranslate("<$file$> <$Close$>"), "file Chiudi");
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(LngTest, ReportNamesAFolderWithPercentSignsAsItIs)
{
    // QString::arg replaces %2, %3 and %4 wherever it meets them, even in text put in by an
    // earlier arg call. A message built in such steps would spoil this folder name.
    const QString In = testutil::MakeTempFolder("lng %2 %3 %4") + "/";
    WriteFile(In + "Pictora_es.dic", R"(<Dictionary><Languages>)");
    LngLoadLanguages(In);
    // An ASSERT, since Log[0] is read next and must exist.
    ASSERT_EQ(Log.size(), 1);
    EXPECT_TRUE(Log[0].startsWith("Dictionary \"" + In + "Pictora_es.dic\" is not valid XML (line "))
        << Log[0].toStdString();
}

TEST_F(LngTest, MalformedDictionaryIsLoggedAndEnglishGoesOn)
{
    LanguageTranslatorWriteFile(Dir + "Pictora_de.dic", kGerman);
    // The entry for Spanish is complete, but the file ends before its elements are closed. What
    // was read up to the error must not reach the list.
    LanguageTranslatorWriteFile(Dir + "Pictora_es.dic", R"(<Dictionary><Languages><L Name="Spanish" Code="es">)");
    // This one is well-formed XML, but its root is not Dictionary, so it is reported as well and
    // its language is not taken.
    LanguageTranslatorWriteFile(Dir + "Pictora_it.dic",
              R"(<Other><Languages><L Name="Italian" Code="it"/></Languages></Other>)");
    LanguageTranslatorWriteFile(Dir + "Pictora_nl.dic",
              R"(<Dictionary><Languages><L Name="Dutch" Code="nl"/></Languages></Dictionary>)");

    // The start-up sequence: a broken file is reported, the others still count.
    LngLoadLanguages(Dir);
    EXPECT_EQ(LngFindLanguage("Spanish"), -1);
    EXPECT_EQ(LngFindLanguage("Italian"), -1);
    EXPECT_GE(LngFindLanguage("Dutch"), 0);
    // The reports follow the file name order, "es" before "it", and the indexes below rely on both
    // being there.
    ASSERT_EQ(Log.size(), 2);
    EXPECT_TRUE(Log[0].contains("Pictora_es.dic")) << Log[0].toStdString();
    EXPECT_TRUE(Log[1].contains("Pictora_it.dic")) << Log[1].toStdString();

    // A dictionary broken after its languages were read: the phrases stay as they were.
    ASSERT_TRUE(LngLoadPhrases(Dir, "German"));
    // The broken file never got Spanish into the list. Adding it by hand brings LngLoadPhrases as
    // far as reading the file, which is the step tested here.
    LngAddLanguage("Spanish", "Español", "es");
    Log.clear();
    EXPECT_FALSE(LngLoadPhrases(Dir, "Spanish"));
    EXPECT_EQ(Log.size(), 1);
    EXPECT_EQ(LngTranslate("<$file$>"), "Datei");

    // At start-up the table is empty, so the program shows English.
    LngDone();
    LngInit();
    LngFilePattern = "Pictora_%s.dic";
    // The reset has emptied the language list too, so Spanish is added once more.
    LngAddLanguage("Spanish", "Español", "es");
    EXPECT_FALSE(LngLoadPhrases(Dir, "Spanish"));
    EXPECT_EQ(LngTranslate("Open <$file$>"), "Open file");
}

TEST_F(LngTest, DictionaryEncodings)
{
    // The euro sign exists in windows-1252 but not in Latin-1, so a reader that takes one for the
    // other fails on it.
    const QString Text = QString::fromUtf8("<Dictionary><Languages><L Name=\"German\" Code=\"de\">"
                                           "Deutsch</L></Languages><Phrases><Phrase><Src>Size</Src>"
                                           "<German>Größe €</German></Phrase></Phrases></Dictionary>");
    const struct {
        const char *Decl;
        QByteArray (*Encode)(const QString &);
    } Cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", &PlatStringToAnsi},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
         [](const QString &S) {
             // The declaration says only UTF-16 and not the byte order, which the mark at the
             // start of the file tells.
             return QByteArray(QStringEncoder(QStringConverter::Utf16LE,
                                              QStringConverter::Flag::WriteBom)(S));
         }},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", [](const QString &S) { return S.toUtf8(); }},
    };
    for (const auto &C : Cases) {
        LanguageTranslatorWriteFile(Dir + "Pictora_de.dic", C.Encode(QString::fromLatin1(C.Decl) + Text));
        LngLoadLanguages(Dir);
        // All rounds use the same file name and expect the same result. Without this check a
        // failed load could pass on the phrases of the round before.
        ASSERT_TRUE(LngLoadPhrases(Dir, "German")) << C.Decl;
        EXPECT_EQ(LngTranslate("<$Size$>"), QString::fromUtf8("Größe €")) << C.Decl;
    }
    EXPECT_TRUE(Log.isEmpty()) << Log.join('\n').toStdString();
}

// ---- forms ----

// A small form with one control of each kind the translator knows.
struct TTestForm {
    // The only object held by value. The pointers below refer to widgets, menus and actions that
    // belong to this window's tree and are deleted with it, so nothing here deletes them.
    QMainWindow Form;
    QLabel *Label;
    QPushButton *Button;
    QGroupBox *Group;
    QCheckBox *Check;
    QComboBox *Combo, *EditCombo;
    QLineEdit *Edit;
    QTabWidget *Tabs;
    QTreeWidget *Tree;
    QListWidget *List;
    QToolButton *IconButton, *TextButton;
    QMenu *FileMenu, *EditMenu;
    QAction *Open, *Zoom;

    TTestForm()
    {
        Form.setObjectName("TestForm");
        Form.setWindowTitle("<$Title$>");
        Form.setToolTip("<$Form$>");
        auto *Central = new QWidget(&Form);
        Form.setCentralWidget(Central);
        auto *L = new QVBoxLayout(Central);
        L->addWidget(Label = new QLabel("<$Name:$>"));
        Label->setToolTip("<$Opens a file$>");
        L->addWidget(Button = new QPushButton("<$OK$>"));
        L->addWidget(Group = new QGroupBox("<$Options$>"));
        auto *GL = new QVBoxLayout(Group);
        GL->addWidget(Check = new QCheckBox("<$Grey$>"));
        L->addWidget(Combo = new QComboBox);
        Combo->addItems({"<$Grey$>", "<$Colour$>", "<$Red$>"});
        // Not the first entry, so a translation that refills the list and loses the selection is
        // noticed.
        Combo->setCurrentIndex(1);
        L->addWidget(EditCombo = new QComboBox);
        EditCombo->setEditable(true);
        EditCombo->addItems({"<$Grey$>", "<$Colour$>"});
        // With no item selected, the edit text belongs to no entry. It has to be translated on its
        // own, and doing so must not select the item "Red" or any other.
        EditCombo->setCurrentIndex(-1);
        EditCombo->setEditText("<$Red$>");
        // The text is the same as the button's and has a phrase, so leaving it alone is a
        // deliberate result and not a failed lookup.
        L->addWidget(Edit = new QLineEdit("<$OK$>"));
        Edit->setPlaceholderText("<$Type here$>");
        L->addWidget(Tabs = new QTabWidget);
        Tabs->addTab(new QLabel("<$Red$>"), "<$Tab one$>");
        L->addWidget(Tree = new QTreeWidget);
        Tree->setHeaderLabels({"<$Column$>", "<$Name:$>"});
        auto *Node = new QTreeWidgetItem(Tree, QStringList{"<$Node$>", "<$Red$>"});
        // A child node, which is reached only if the tree is walked below its top level.
        new QTreeWidgetItem(Node, QStringList{"<$Item$>"});
        L->addWidget(List = new QListWidget);
        List->addItems({"<$Item$>", "<$Grey$>"});
        L->addWidget(IconButton = new QToolButton);
        IconButton->setText("<$Zoom$>");
        IconButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        IconButton->setToolTip("<$Zoom$>");
        L->addWidget(TextButton = new QToolButton);
        TextButton->setText("<$Zoom$>");
        TextButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

        // The dictionary has "File" without the "&" and "&Edit" with it, so the two menus cover
        // both ways a top-level title can find its phrase.
        FileMenu = Form.menuBar()->addMenu("<$&File$>");
        // "Open..." without the "&" is in the dictionary as "Falsch", so a lookup that drops the
        // "&" too early gives itself away.
        Open = FileMenu->addAction("<$&Open...$>");
        Open->setStatusTip("<$Opens a file$>");
        EditMenu = Form.menuBar()->addMenu("<$&Edit$>");
        auto *Bar = Form.addToolBar("<$Tools$>");
        // No tool tip is set. QAction then derives it from the text, so it changes once the text
        // is translated.
        Zoom = Bar->addAction("<$Zoom$>");
        Zoom->setProperty(LngCategoryProperty, "<$Tools$>");
    }
};

TEST_F(LngTest, TranslateForm)
{
    LoadGerman();
    TTestForm F;
    LngTranslateControl(&F.Form);

    // "Title" has two phrases; "Formtitel" is the one whose FormName equals the object name
    // "TestForm".
    EXPECT_EQ(F.Form.windowTitle(), "Formtitel"); // the form's name is its section
    EXPECT_EQ(F.Form.toolTip(), "Formular");
    // Source and translation are the same here, so this shows only that the markers are gone.
    EXPECT_EQ(F.Label->text(), "Name:");
    EXPECT_EQ(F.Label->toolTip(), QString::fromUtf8("Öffnet eine Datei"));
    EXPECT_EQ(F.Button->text(), "Gut");
    EXPECT_EQ(F.Group->title(), "Optionen");
    EXPECT_EQ(F.Check->text(), "Grau");
    EXPECT_EQ(F.Combo->itemText(0), "Grau");
    EXPECT_EQ(F.Combo->itemText(2), "Rot");
    EXPECT_EQ(F.Combo->currentIndex(), 1); // the selection stays
    EXPECT_EQ(F.Combo->currentText(), "Farbe");
    EXPECT_EQ(F.EditCombo->currentIndex(), -1);
    EXPECT_EQ(F.EditCombo->currentText(), "Rot");
    EXPECT_EQ(F.EditCombo->itemText(1), "Farbe");
    EXPECT_EQ(F.Edit->text(), "<$OK$>"); // the user's text is not the program's
    EXPECT_EQ(F.Edit->placeholderText(), "Hier tippen");
    EXPECT_EQ(F.Tabs->tabText(0), "Reiter eins");
    // The page is a widget of its own, apart from the tab's caption, and is reached by going down
    // through the children.
    EXPECT_EQ(qobject_cast<QLabel *>(F.Tabs->widget(0))->text(), "Rot");
    EXPECT_EQ(F.Tree->headerItem()->text(0), "Spalte");
    EXPECT_EQ(F.Tree->headerItem()->text(1), "Name:");
    EXPECT_EQ(F.Tree->topLevelItem(0)->text(0), "Knoten");
    EXPECT_EQ(F.Tree->topLevelItem(0)->text(1), "Rot");
    EXPECT_EQ(F.Tree->topLevelItem(0)->child(0)->text(0), "Eintrag");
    EXPECT_EQ(F.List->item(0)->text(), "Eintrag");
    EXPECT_EQ(F.List->item(1)->text(), "Grau");
    // A tool button shows its caption only when it is not icon-only; its hint always.
    EXPECT_EQ(F.IconButton->text(), "<$Zoom$>");
    EXPECT_EQ(F.IconButton->toolTip(), QString::fromUtf8("Vergrößern"));
    EXPECT_EQ(F.TextButton->text(), QString::fromUtf8("Vergrößern"));

    // Top-level menus lose their "&" unless the marked caption has a phrase;
    // items below keep it.
    EXPECT_EQ(F.FileMenu->title(), "Datei");
    EXPECT_EQ(F.EditMenu->title(), "&Bearbeiten");
    EXPECT_EQ(F.Open->text(), QString::fromUtf8("&Öffnen..."));
    EXPECT_EQ(F.Open->statusTip(), QString::fromUtf8("Öffnet eine Datei"));
    EXPECT_EQ(F.Zoom->text(), QString::fromUtf8("Vergrößern"));
    EXPECT_EQ(F.Zoom->toolTip(), QString::fromUtf8("Vergrößern")); // follows the text
    EXPECT_EQ(F.Zoom->property(LngCategoryProperty).toString(), "Werkzeuge");
    EXPECT_EQ(F.Form.findChild<QToolBar *>()->windowTitle(), "Werkzeuge");
}

TEST_F(LngTest, TranslateFormInEnglishStripsMarkers)
{
    // No dictionary is loaded, so the lookups miss and what remains is the marked English text.
    TTestForm F;
    LngTranslateControl(&F.Form);
    EXPECT_EQ(F.Form.windowTitle(), "Title");
    EXPECT_EQ(F.FileMenu->title(), "File");
    EXPECT_EQ(F.Open->text(), "&Open...");
    EXPECT_EQ(F.Combo->currentText(), "Colour");
    EXPECT_EQ(F.EditCombo->currentText(), "Red");

    // Null objects are ignored.
    LngTranslateControl(nullptr);
    LngTranslateComponents(nullptr, "x");
    LngTranslateComponent(nullptr, "x");
    // The list passed is a real one, so only the null object is being tried.
    LngCollectTexts(nullptr, LngPhrases.get());
    EXPECT_EQ(LngControlText(nullptr), "");
}

TEST_F(LngTest, CollectTextsAndCaptionList)
{
    TTestForm F;
    // The check box is met before the combo box that holds "<$Grey$>", so this spelling is the one
    // kept.
    F.Check->setText("<$grey$>"); // same text up to case: listed once
    // The label no longer supplies "<$Name:$>", which now comes from the tree's header alone. The
    // new text has no markers and is collected all the same.
    F.Label->setText("line one\nline two");
    TWideHashedStringList List;
    LngCollectTexts(&F.Form, &List);
    const QStringList &L = List.Lines();
    EXPECT_EQ(L.value(0), "<$Title$>");
    EXPECT_EQ(L.value(1), "<$Form$>");
    // Counts without regard to case, so a second entry that differs only in case would give 2, and
    // "<$Grey$>" is found although "<$grey$>" is stored.
    auto Count = [&](const QString &S) {
        return std::count_if(L.begin(), L.end(), [&](const QString &X) {
            return X.compare(S, Qt::CaseInsensitive) == 0;
        });
    };
    for (const char *S : {"<$OK$>", "<$Options$>", "<$Grey$>", "<$Colour$>", "<$Red$>",
                          "<$Type here$>", "<$Tab one$>", "<$Column$>", "<$Node$>", "<$Item$>",
                          "<$Zoom$>", "<$&File$>", "<$&Open...$>", "<$Opens a file$>",
                          "<$Tools$>", "<$Name:$>", "<$&Edit$>", "line one\nline two"})
        EXPECT_EQ(Count(S), 1) << S;
    EXPECT_TRUE(L.contains("<$grey$>")); // the first one met stays
    EXPECT_FALSE(L.contains(""));
    // The 18 texts of the loop above plus the form's title and tool tip.
    EXPECT_EQ(L.size(), 20) << L.join(" | ").toStdString(); // and nothing else

    const QString File = Dir + LngCaptionListFile;
    ASSERT_TRUE(LngSaveCaptionList(File, {&F.Form}));
    const QStringList Lines = QString::fromUtf8(ReadFile(File)).split('\n');
    // Splitting after the last line break leaves one empty part, so 20 entries give 21.
    EXPECT_EQ(Lines.size(), L.size() + 1); // ends with a line break
    // A line break inside a text is written as a backslash and an "n", which keeps each entry on
    // one line of the file.
    EXPECT_TRUE(Lines.contains("line one\\nline two"));
    EXPECT_EQ(Lines.value(0), "<$Title$>");
    // The folder does not exist, and saving fails instead of creating it.
    EXPECT_FALSE(LngSaveCaptionList(Dir + "missing/" + LngCaptionListFile, {&F.Form}));
}

} // namespace
