// The global settings file: initial values, every key read back, a second
// read, hand-written files and what an independent reader makes of ours.
#include "app/Settings_U.h"

#include "TestUtil.h"
#include "app/Config_U.h"
#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Img_H.h"
#include "core/Sensor_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QImage>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so a caller
// comparing two reads must make sure in some other way that the file was there.
QByteArray SetTestRead(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Truncation keeps the tail of a longer earlier body out of the new file. A short write counts as
// failure, and the file is closed when F goes out of scope, so a following load sees the whole
// text.
bool SetTestWrite(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Data) == Data.size();
}

// A fresh folder per test; the program-wide values come back afterwards.
class SettingsTest : public ::testing::Test {
protected:
    // Keeps two kinds of backup: a settings file in a folder of its own, and direct copies of the
    // values that TearDown puts back itself. The baseline has a separate folder because
    // WithoutFileNothingChanges needs Folder to hold no Pictora.xml.
    void SetUp() override
    {
        Folder = testutil::MakeTempFolder(QStringLiteral("set%1")) + QLatin1Char('/');
        FBaseline = testutil::MakeTempFolder(QStringLiteral("setbase%1")) + QLatin1Char('/');
        SettingsSave(FBaseline);
        FArr = CfgArr;
        FNames = CfgNames;
        FCount = CfgCount;
        FAct = CfgActInd;
        FScale = DefScaleViewProps;
        FLegend = DefToolLegendViewProps;
        FRuler = DefRulerViewProps;
        FMagn = DefMagnifierViewProps;
        FDays = ArrGetSwapKeepDays();
    }
    // The order matters. Loading the baseline also resizes the configuration list and sets its
    // names and current index, so the direct copies must be put back after it, or the load would
    // overwrite them.
    void TearDown() override
    {
        SettingsLoad(FBaseline);
        CfgArr = FArr;
        CfgNames = FNames;
        CfgCount = FCount;
        CfgActInd = FAct;
        DefScaleViewProps = FScale;
        DefToolLegendViewProps = FLegend;
        DefRulerViewProps = FRuler;
        DefMagnifierViewProps = FMagn;
        ArrSetSwapKeepDays(FDays);
        RectCustomSizes.clear();
        ToolColorList.clear();
        StoredImgBuffInfos.clear();
        SettingsUInit();
        // RoundTripAndSecondRead installs this hook and leaves it in place, so it is removed here,
        // also when a test stops early at an ASSERT.
        ScalePrimaryScreenSizeHook = nullptr;
    }
    // Writes a file whose root holds Body.
    void Hand(const QByteArray &Body)
    {
        // A failing ASSERT leaves only this helper, not the test that called it. The test would go
        // on to its own SettingsLoad with whatever file is there.
        ASSERT_TRUE(SetTestWrite(Folder + QStringLiteral("Pictora.xml"),
                     "<?xml version=\"1.0\"?>\n<Pictora>" + Body + "</Pictora>\n"));
    }
    // Reads the file afresh on each call, so results taken before and after a save can be
    // compared. A missing file gives an empty string.
    QString Text() const { return QString::fromUtf8(SetTestRead(Folder + QStringLiteral("Pictora.xml"))); }

    QString Folder;
    QString FBaseline;
    std::vector<tConfigProg> FArr;
    std::vector<QString> FNames;
    int32_t FCount = 0, FAct = 0;
    TScaleViewProps FScale;
    TToolLegendViewProps FLegend;
    TRulerViewProps FRuler;
    TMagnifierViewProps FMagn;
    int32_t FDays = 0;
};

TEST_F(SettingsTest, WithoutFileNothingChanges)
{
    // Sets the starting values first, so the literals expected below do not depend on what an
    // earlier test left behind.
    SettingsUInit();
    const QString Name = NewImgBaseName;
    EXPECT_FALSE(SettingsLoad(Folder));
    EXPECT_EQ(NewImgBaseName, Name);
    EXPECT_TRUE(ProgLanguage.isEmpty());
    EXPECT_EQ(ImgListPreviewIndex, 0);
    EXPECT_EQ(DefScaleViewProps.ScaleStyle, 1);
    EXPECT_EQ(DefScaleViewProps.ScaleWidth, 1);
    EXPECT_EQ(DefScaleViewProps.ScaleHeight, 3);
    EXPECT_EQ(DefScaleViewProps.ScaleFontSize, 9);
    EXPECT_EQ(DefScaleViewProps.ScaleBkgrColor, 0x800000);
    EXPECT_EQ(ProgSettings.ColorRed, -1.0);
    EXPECT_EQ(ProgSettings.PrintLeft, -1024);
    // A file of another root is no settings file either.
    ASSERT_TRUE(SetTestWrite(Folder + QStringLiteral("Pictora.xml"), "<?xml version=\"1.0\"?>\n<Other><Language>X</Language></Other>\n"));
    // The file is well-formed XML, so the refusal must come from the root's name. The Language
    // element would show up in ProgLanguage if the content were read all the same.
    EXPECT_FALSE(SettingsLoad(Folder));
    EXPECT_TRUE(ProgLanguage.isEmpty());
}

// Every kind of value set away from its start, written, read back and
// written again gives the same file; a second read changes nothing more.
TEST_F(SettingsTest, RoundTripAndSecondRead)
{
    // The names assigned next must have as many entries as the list was resized to. The empty
    // middle name checks that a blank item keeps its place, and index 2 is the last one valid for
    // three entries.
    CfgResize(3);
    CfgNames = {QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")};
    CfgActInd = 2;
    ProgLanguage = QStringLiteral("Deutsch");
    FileDlgPathToImages = QStringLiteral("/data/images/");
    ImgFileFilterIndexes = {3, 4, 5};
    NewImgBaseName = QStringLiteral("shot");
    DefToolsBound = false;
    ImgListShowDetails = false;
    ImgListPreviewIndex = 7;
    DigitsPrecision = 4;
    // Fractions such as 0.25 and 0.5 are exact in binary, so they can be compared for equality
    // after the trip through text.
    ContrastCorrection.MinMax_Max = 0.25;
    TProgSettings &P = ProgSettings;
    P.ColorRed = 1.5;
    P.AutoShowMeasure = true;
    P.ScreenOffByESC = true;
    P.BurnScale = 1;
    P.SaveOmeInfo = true;
    P.PrintLeft = 12;
    P.PrintWinState = 2;
    P.MaxImgWndNum = 12;
    P.SpectraEmbedded = false;
    P.PanoramaAutoMode = false;
    P.GammaCurvesX[1] = {0.0f, 0.5f, 1.0f};
    P.GammaCurvesY[3] = {0.25f};
    CommPortParams.NamePort = QStringLiteral("ttyS1");
    // Above 2147483647, the largest signed 32-bit value, so a read or write through int32_t would
    // not bring it back.
    CommPortParams.BaudRate = 4000000000u;
    CommPortParams.Parity = 2;
    ArrSetSwapKeepDays(11);
    RectCustomSizes = {TPoint{64, 32}, TPoint{7, 5}};
    ToolColorsVisible = true;
    ToolColorList = {0x0000FF, 0xFFFFFFFF, 0x123456};
    // G is a copy. Changing it has no effect on the viewer until GraphViewerSetConfig stores it
    // again for kind 2.
    TGraphViewerConfig G = GraphViewerGetConfig(2);
    G.nMarkerTextAngle = 45;
    G.stMarkerTextFont = QStringLiteral("Courier");
    GraphViewerSetConfig(2, G);
    DefMagnifierViewProps.MagnCoordRectVis = 0;
    const PImgBuffer OldAct = ActImgBuff;
    const TScaleViewProps OldScale = MainImgBuff.ScaleViewProps;
    const TToolLegendViewProps OldLegend = MainImgBuff.ToolLegendViewProps;
    const TRulerViewProps OldRuler = MainImgBuff.RulerViewProps;
    // Saving takes the scale, legend and ruler values from the active buffer, while loading
    // delivers them in the Def variables. That is why they are set here on ActImgBuff and checked
    // further down on DefScaleViewProps and its siblings.
    if (!ActImgBuff)
        ActImgBuff = &MainImgBuff;
    {
        ActImgBuff->ScaleViewProps.ScaleBkgrColor = 0x010203;
        ActImgBuff->ScaleViewProps.ScalePosY = 17;
        ActImgBuff->ScaleViewProps.ScaleTxtBkgVis = 0;
        ActImgBuff->ToolLegendViewProps.ToolLegendFontStyle = fsItalic | fsStrikeOut;
        ActImgBuff->ToolLegendViewProps.ToolLegendFontName = QStringLiteral("Mono");
        ActImgBuff->RulerViewProps.RulerColor = 0x00AA00;
    }
    // Font growth only acts on large screens; pretend to have one.
    ScalePrimaryScreenSizeHook = [] { return QSize(12000, 4000); };
    // The argument is a step, not a target. Subtracting the present growth lands on 3 from any
    // start: a growth of 1 gives a step of 2.
    ScaleGrowFonts(3 - ScaleFontGrowth);

    SettingsSave(Folder);
    const QString First = Text();

    // From here to the load, the checked values are moved away from what was saved, so that a
    // match afterwards can only come from the file.
    SettingsUInit();
    MainUInit();
    CfgResize(1);
    CfgNames = {QStringLiteral("x")};
    CfgActInd = 0;
    RectCustomSizes.clear();
    ToolColorList.clear();
    GraphViewerSetConfig(2, TGraphViewerConfig());
    // Brings the growth back to 0. The screen hook stays installed, since the load has to grow the
    // fonts to 3 again and that too needs a large screen.
    ScaleGrowFonts(-ScaleFontGrowth);

    // Also shows that the first save produced a file, without which First would be empty and the
    // text comparisons below would prove nothing.
    ASSERT_TRUE(SettingsLoad(Folder));
    EXPECT_EQ(CfgCount, 3);
    EXPECT_EQ(CfgActInd, 2);
    EXPECT_EQ(CfgNames, (std::vector<QString>{QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")}));
    EXPECT_EQ(ProgLanguage, QStringLiteral("Deutsch"));
    EXPECT_EQ(FileDlgPathToImages, QStringLiteral("/data/images/"));
    EXPECT_EQ(ImgListPreviewIndex, 7);
    EXPECT_FALSE(ImgListShowDetails);
    EXPECT_EQ(DigitsPrecision, 4);
    EXPECT_EQ(ProgSettings.GammaCurvesX[1], (TDynSingleArr{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(CommPortParams.BaudRate, 4000000000u);
    EXPECT_EQ(RectCustomSizes, (TDynPointArr{TPoint{64, 32}, TPoint{7, 5}}));
    EXPECT_EQ(ToolColorList, (std::vector<uint32_t>{0x0000FF, 0xFFFFFFFF, 0x123456}));
    EXPECT_EQ(GraphViewerGetConfig(2).stMarkerTextFont, QStringLiteral("Courier"));
    EXPECT_EQ(ScaleFontGrowth, 3);
    {
        EXPECT_EQ(DefScaleViewProps.ScaleBkgrColor, 0x010203);
        EXPECT_EQ(DefScaleViewProps.ScalePosY, 17);
        EXPECT_EQ(DefScaleViewProps.ScaleTxtBkgVis, 0);
        EXPECT_EQ(DefToolLegendViewProps.ToolLegendFontStyle, fsItalic | fsStrikeOut);
        EXPECT_EQ(DefRulerViewProps.RulerColor, 0x00AA00);
    }
    SettingsSave(Folder);
    // Covers the keys that have no check of their own above, such as the port name or the print
    // position: a value lost in reading would change the second text.
    EXPECT_EQ(Text(), First);
    // This save went over an existing Pictora.xml and must leave a Pictora.~xml beside it. The
    // exit tests take the absence of that file as a sign that nothing was saved.
    EXPECT_TRUE(QFile::exists(Folder + QStringLiteral("Pictora.~xml")));

    // Restoring the defaults reads the file again: lists are replaced, the
    // font correction stays the stored value and the stored legend styles
    // replace those in force.
    DefToolLegendViewProps.ToolLegendFontStyle = fsBold | fsItalic;
    ASSERT_TRUE(SettingsLoad(Folder));
    // Both styles contain fsItalic, so merging instead of replacing would show: fsBold would still
    // be set.
    EXPECT_EQ(DefToolLegendViewProps.ToolLegendFontStyle, fsItalic | fsStrikeOut);
    // Appending on the second read would give 4 sizes here and 6 colours below. In the same way a
    // growth added to the one in force would be 6 instead of 3.
    EXPECT_EQ(RectCustomSizes.size(), 2u);
    EXPECT_EQ(ToolColorList.size(), 3u);
    EXPECT_EQ(ScaleFontGrowth, 3);
    SettingsSave(Folder);
    EXPECT_EQ(Text(), First);
    // The fixture keeps no copy of the main buffer's properties or of ActImgBuff, so the test
    // restores them itself.
    MainImgBuff.ScaleViewProps = OldScale;
    MainImgBuff.ToolLegendViewProps = OldLegend;
    MainImgBuff.RulerViewProps = OldRuler;
    ActImgBuff = OldAct;
}

TEST_F(SettingsTest, SectionsInWrittenOrderAndXmllintReadsThem)
{
    SettingsSave(Folder);
    QDomDocument Doc;
    ASSERT_TRUE(Doc.setContent(SetTestRead(Folder + QStringLiteral("Pictora.xml"))));
    QStringList Names;
    // Visits the direct children of the root in document order and passes over text between them.
    // The list comparison below is therefore a check of order as well as of presence.
    for (QDomElement E = Doc.documentElement().firstChildElement(); !E.isNull(); E = E.nextSiblingElement())
        Names << E.tagName();
    const QStringList Expected = {"Config", "FileDlg", "PrintPreview", "ImageBuffer", "SpectraBuffer",
                                  "COM_settings", "GammaCorrCurves", "ContrastCorrection", "Cache",
                                  "Panorama", "Tools", "Language", "GraphViewer", "Design", "Colors"};
    // The buffer list appears only with buffers beside the main one.
    QStringList Got = Names;
    Got.removeAll(QStringLiteral("ImageBufferList"));
    Got.removeAll(QStringLiteral("Icons"));
    EXPECT_EQ(Got, Expected);
    QStringList InConfig;
    for (QDomElement E = Doc.documentElement().firstChildElement(QStringLiteral("Config")).firstChildElement();
         !E.isNull(); E = E.nextSiblingElement())
        InConfig << E.tagName();
    // Keeps the start index of mid() from going negative. Only the last three elements are
    // compared; what stands before "List" is left open.
    ASSERT_GE(InConfig.size(), 3);
    EXPECT_EQ(InConfig.mid(InConfig.size() - 3), (QStringList{"List", "Rulers", "Tools"}));

    const QString Lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The checks above have already run by now, yet without xmllint the test is reported as
    // skipped unless one of them failed.
    if (Lint.isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    QProcess X;
    // The arguments go straight to the program without a shell, so the brackets in the XPath need
    // no quoting. string() returns the bare text of the element, and the line break after it is
    // trimmed below.
    X.start(Lint, {QStringLiteral("--xpath"), QStringLiteral("string(/Pictora/Config/Tools/Scale/Style)"),
                   Folder + QStringLiteral("Pictora.xml")});
    ASSERT_TRUE(X.waitForFinished(20000));
    EXPECT_EQ(X.exitCode(), 0) << X.readAllStandardError().constData();
    const tImgBuff *Act = ActImgBuff;
    EXPECT_EQ(QString::fromUtf8(X.readAllStandardOutput()).trimmed(),
              QString::number(Act ? Act->ScaleViewProps.ScaleStyle : DefScaleViewProps.ScaleStyle));
}

// Counts and indexes from the file are held to what the list can take, and
// reading never applies a configuration.
TEST_F(SettingsTest, ConfigCountAndCurrentFromHandWrittenFiles)
{
    struct Case {
        const char *Body;
        int32_t Count;
        int32_t Current;
        const char *LastName;
    };
    // The rows in turn: three listed items outweigh a count of 5; without a list, names are made
    // up from the count as Config.N; a current index of 7 among three entries becomes 2; negative
    // values become 0; a huge count is cut to CfgCountMax, with Config.256 as the last name.
    const Case Cases[] = {
        {"<Config><Current>1</Current><NumVisibleConfig>5</NumVisibleConfig>"
         "<List><Item>A</Item><Item/><Item>C</Item></List></Config>", 3, 1, "C"},
        {"<Config><NumVisibleConfig>2</NumVisibleConfig></Config>", 2, 0, "Config.2"},
        {"<Config><Current>7</Current><NumVisibleConfig>3</NumVisibleConfig></Config>", 3, 2, "Config.3"},
        {"<Config><Current>-4</Current><NumVisibleConfig>-5</NumVisibleConfig></Config>", 0, 0, nullptr},
        {"<Config><NumVisibleConfig>2000000000</NumVisibleConfig></Config>", CfgCountMax, 0, "Config.256"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Body);
        Hand(C.Body);
        CfgIsApplying = false;
        ASSERT_TRUE(SettingsLoad(Folder));
        // CfgCount and the sizes of both vectors must agree, since the three describe the same
        // list.
        EXPECT_EQ(CfgCount, C.Count);
        EXPECT_EQ(int32_t(CfgArr.size()), C.Count);
        EXPECT_EQ(int32_t(CfgNames.size()), C.Count);
        EXPECT_EQ(CfgActInd, C.Current);
        // A null LastName marks the row whose list ends up empty, where calling back() would be
        // undefined.
        if (C.LastName) {
            EXPECT_EQ(CfgNames.back(), QString::fromLatin1(C.LastName));
        }
        for (const tConfigProg &R : CfgArr)
            EXPECT_EQ(R.ConfigReady, 0);
    }
    // The table looks only at the last name. Here the blank middle item must stay blank and not
    // receive a made-up Config.2.
    Hand("<Config><List><Item>A</Item><Item/><Item>C</Item></List></Config>");
    ASSERT_TRUE(SettingsLoad(Folder));
    EXPECT_TRUE(CfgNames[1].isEmpty());
}

TEST_F(SettingsTest, HandWrittenFileKeys)
{
    DefScaleViewProps = TScaleViewProps();
    // The file below gives "abc" for the days, and an unreadable number must leave this value in
    // force.
    const int32_t Days = ArrGetSwapKeepDays();
    Hand("<ImageBuffer><ImageList><PreviewSize>12</PreviewSize></ImageList></ImageBuffer>"
         "<ImageBufferList Count=\"3\" Type=\"2\">"
         "<ImgBuffer Name=\"B2\" Length=\"4\" Type=\"3\"/><ImgBuffer Name=\"B3\" Type=\"3\"/>"
         "<Other Name=\"B4\" Length=\"x\" Type=\"3\"/><Any Name=\"B5\" Length=\"9\" Type=\"1\"/></ImageBufferList>"
         "<Cache><DaysForStore>abc</DaysForStore></Cache>"
         "<Language></Language>"
         "<Config><Tools><Scale><Width>4</Width></Scale></Tools></Config>"
         "<Colors><ToolColorsList><Junk>5</Junk><Color>255</Color><Color>x</Color><Other>16</Other></ToolColorsList></Colors>");
    ASSERT_TRUE(SettingsLoad(Folder));
    // The index is held between 0 and 9: 12 becomes 9 here, -3 becomes 0 in the second file, and
    // the round trip keeps 7.
    EXPECT_EQ(ImgListPreviewIndex, 9);
    // B3 has no Length and B4 an unreadable one, so both are dropped. B5 counts although its tag
    // is not ImgBuffer, and the Count attribute of 3 does not decide the size.
    ASSERT_EQ(StoredImgBuffInfos.size(), 2u);
    EXPECT_EQ(StoredImgBuffInfos[0].BuffName, QStringLiteral("B2"));
    EXPECT_EQ(StoredImgBuffInfos[0].BuffLen, 4);
    EXPECT_EQ(StoredImgBuffInfos[1].BuffName, QStringLiteral("B5"));
    EXPECT_EQ(ProgSettings.ImgBuffListType, 2);
    EXPECT_EQ(ArrGetSwapKeepDays(), Days);
    // An empty element gives "English", unlike a missing file, which leaves the language empty.
    EXPECT_EQ(ProgLanguage, QStringLiteral("English"));
    // Without a root "Tools" the display defaults stay as they were.
    EXPECT_EQ(DefScaleViewProps.ScaleWidth, 1);
    // The 5 ahead of the first Color is left out and "x" is dropped, while 16 is taken although
    // its tag is not Color.
    EXPECT_EQ(ToolColorList, (std::vector<uint32_t>{255, 16}));

    Hand("<ImageBuffer><ImageList><PreviewSize>-3</PreviewSize></ImageList></ImageBuffer>"
         "<Tools/><Config><Tools><Scale><Width>4</Width></Scale></Tools></Config>");
    ASSERT_TRUE(SettingsLoad(Folder));
    EXPECT_EQ(ImgListPreviewIndex, 0);
    // The same Width as in the first file is now taken, because an empty "Tools" element stands at
    // the root.
    EXPECT_EQ(DefScaleViewProps.ScaleWidth, 4);
    // Once the tools are read, keys absent from the file get fallbacks that differ from the
    // starting values: style 0 instead of 1, background 0x808080 instead of 0x800000.
    EXPECT_EQ(DefScaleViewProps.ScaleStyle, 0);
    EXPECT_EQ(DefScaleViewProps.ScaleBkgrColor, 0x808080);
    EXPECT_EQ(DefScaleViewProps.ScaleColor, 65535);
    EXPECT_EQ(DefRulerViewProps.RulerColor, 65535);
    // This file has no buffer list, so the two entries and the type 2 left by the first load must
    // be gone.
    EXPECT_TRUE(StoredImgBuffInfos.empty());
    EXPECT_EQ(ProgSettings.ImgBuffListType, 0);
}

// User icons travel as BMP files; only the list's size is taken back, and
// a file with "Icons" empties the list first.
TEST_F(SettingsTest, GraphWindowSettingsAreHeldInTheirRanges)
{
    // Puts each kind at its defaults, so that the 3 expected for kind 0 below is known beforehand.
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I)
        GraphViewerSetConfig(I, TGraphViewerConfig());
    Hand("<GraphViewer><GraphViewer_Tools><PrecisionAxisX>100000000</PrecisionAxisX>"
         "<PrecisionCursorY>-4</PrecisionCursorY><MarkerTextSize>0</MarkerTextSize>"
         "<OverlayFontSize>5000</OverlayFontSize><MarkerTextAngle>45</MarkerTextAngle></GraphViewer_Tools>"
         "</GraphViewer>");
    ASSERT_TRUE(SettingsLoad(Folder));
    const TGraphViewerConfig G = GraphViewerGetConfig(1);
    // Values outside a range move to its nearest end: -4 becomes 0, a text size of 0 becomes 1,
    // and the two large ones stop at their maximum. The angle of 45 passes unchanged.
    EXPECT_EQ(G.nPrecisionAxisX, GraphPrecisionMax);
    EXPECT_EQ(G.nPrecisionCursorY, 0);
    EXPECT_EQ(G.nMarkerTextSize, 1);
    EXPECT_EQ(G.nOverlayFontSize, GraphFontSizeMax);
    EXPECT_EQ(G.nMarkerTextAngle, 45);
    EXPECT_EQ(GraphViewerGetConfig(0).nPrecisionAxisX, 3) << "other kinds keep theirs";
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I)
        GraphViewerSetConfig(I, TGraphViewerConfig());
}

TEST_F(SettingsTest, UserIconsAsBitmaps)
{
    TImageList List;
    List.Width = 24;
    List.Height = 24;
    // The hook hands out the address of a local list, so it has to be cleared before the test
    // returns.
    SettingsUserIconsHook = [&List] { return &List; };
    QImage Icon(24, 24, QImage::Format_ARGB32);
    Icon.fill(qRgb(10, 200, 30));
    // One odd pixel off the diagonal and near the top: swapped axes or rows stored upside down
    // would move it away from (3, 4).
    Icon.setPixel(3, 4, qRgb(255, 0, 0));
    List.Images = {Icon};
    SettingsSave(Folder);
    EXPECT_TRUE(Text().contains(QStringLiteral("<Icon>424D")));
    // Two images replace the saved one. Finding exactly one afterwards shows that the load emptied
    // the list before adding; their pixels are never looked at.
    List.Images = {QImage(24, 24, QImage::Format_ARGB32), QImage(24, 24, QImage::Format_ARGB32)};
    ASSERT_TRUE(SettingsLoad(Folder));
    ASSERT_EQ(List.Images.size(), 1u);
    EXPECT_EQ(List.Images[0].pixel(3, 4), qRgb(255, 0, 0));
    EXPECT_EQ(List.Images[0].pixel(0, 0), qRgb(10, 200, 30));

    // Saves a 16 by 16 icon, then asks for 24 by 24. The icon does not fit the list's size and is
    // refused, and the one still held in memory is removed as well, so the list ends up empty.
    List.Images = {QImage(16, 16, QImage::Format_ARGB32)};
    List.Images[0].fill(Qt::blue);
    List.Width = 16;
    List.Height = 16;
    SettingsSave(Folder);
    List.Width = 24;
    List.Height = 24;
    ASSERT_TRUE(SettingsLoad(Folder));
    EXPECT_TRUE(List.Images.empty());
    SettingsUserIconsHook = nullptr;
}

} // namespace
