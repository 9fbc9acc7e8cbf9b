// Configuration records: defaults, the file with its check value, the keys.
#include "app/Config_U.h"

#include "MessageCatcher.h"
#include "TestUtil.h"
#include "app/Config_U_Tables.h"
#include "app/Main_U.h"
#include "gallery/ImgBuffWnd_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/CfgCheck_L.h"
#include "services/ProgVersion_L.h"
#include "services/XMLConfig_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Newer than the program means strictly above this number: a file of 1030000006 is refused in the
// tests below, while one of 1030000005 is still read.
constexpr uint32_t CfgTestVersion = 1030000005;

// A file that cannot be opened gives the same empty array as an empty file, so a test that needs
// the difference has to check for the file itself.
QByteArray CfgTestRead(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Replaces the content directly, past the program's own save, so no backup or check value is made.
// The function returns void because ASSERT_TRUE needs that. A failed open ends just this helper,
// and the calling test runs on with the failure recorded. The data is on disk on return, since F
// closes when it goes out of scope.
void CfgTestWrite(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Data);
}

// N named slots with their defaults, slot 0 active, this program's version.
class CfgFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the next line, as TearDown puts this value back for the tests that
        // follow.
        FSavedVersion = ProgVersionNum;
        ProgVersionNum = CfgTestVersion;
        // The slash belongs to the folder string because CfgFileName joins folder and file name
        // without adding one.
        Folder = testutil::MakeTempFolder(QStringLiteral("cfg%1")) + QLatin1Char('/');
        Slots(3);
    }
    // The tests change program-wide state as well as the slots, so the modules are set up anew
    // here. Each Done call precedes its Init. The slot lists are emptied after ConfigUInit, so
    // that whatever it leaves in them does not reach the next test.
    void TearDown() override
    {
        ProgVersionNum = FSavedVersion;
        MainUDone();
        MainUInit();
        ImgBuffWndInit();
        EmInfoSetSettings(TEmInfoSettings());
        ImgStatusView = TImgStatusView();
        ImgToolStateGet()->DefCursorType = 0;
        ConfigUDone();
        ConfigUInit();
        CfgArr.clear();
        CfgNames.clear();
        CfgCount = 0;
        CfgActInd = 0;
    }
    // Builds the slots from new records instead of only calling CfgSetDefault, because that call
    // leaves fields such as LbuffImg as they were. Without the assign, values of an earlier load
    // would pass for defaults.
    void Slots(int32_t N)
    {
        CfgArr.assign(size_t(N), tConfigProg());
        CfgNames.assign(size_t(N), QString());
        // The count has to be in place before the loop, since CfgSetDefault takes only indexes
        // below it.
        CfgCount = N;
        CfgActInd = 0;
        for (int32_t i = 0; i < N; ++i) {
            CfgSetDefault(i);
            // A slot with an empty name is passed over by CfgLoadAll as Unnamed, so the default
            // name is copied into the list the loader looks at.
            CfgNames[size_t(i)] = CfgArr[size_t(i)].NameConfig;
        }
    }
    // Saves slot i (made ready) with its present record.
    void Save(int32_t i)
    {
        // CfgSaveAll writes just the active slot, so slot i is made active for the call.
        // Afterwards slot 0 is active again, whatever was active before; a test that wants another
        // one sets it after Save.
        CfgActInd = i;
        // Without the ready mark no file would be written, as SaveWritesOnlyAReadyActiveRecord
        // shows.
        CfgArr[size_t(i)].ConfigReady = -1;
        CfgSaveAll(Folder);
        CfgActInd = 0;
    }
    // The index counts from 0 and the file number from 1, so File(0) is PctCfg_1.xml in the test
    // folder.
    QString File(int32_t i) const { return CfgFileName(Folder, i); }
    // Reloads every slot from defaults.
    bool Reload(std::vector<TCfgLoad> *Per = nullptr)
    {
        // Slots writes the default names over the list, so the present names are copied first and
        // put back before loading. This is how a test can clear or change a name and have it hold
        // during the load.
        const std::vector<QString> Names = CfgNames;
        Slots(CfgCount);
        CfgNames = Names;
        // True when at least one slot was read. Missing, unnamed or damaged neighbours do not make
        // it false, so tests that care about them look at Per.
        return CfgLoadAll(Folder, Per);
    }

    QString Folder;
    uint32_t FSavedVersion = 0;
};

// Every stored field with a value that is no default, so a lost key shows.
void CfgTestFill(tConfigProg &R)
{
    // The ampersand and angle brackets have to be escaped in the file and turned back on reading.
    R.NameConfig = QStringLiteral("Bright & <field>");
    // The check value tests search the file for this 4 as text, so a change here has to be made
    // there too.
    R.nIconInd = 4;
    // Integer switches hold -1 for on and 0 for off, while the bool fields use true and false.
    // Switches that default to on are set to off below, for the same reason.
    R.cfgClearAllImgOnResizeBuff = -1;
    R.cfgRestoreScanPosOnChangeCfg = -1;
    R.NumSpcWnd = 3;
    R.LbuffSpc = 7;
    R.cfgSetSizeAllImgAsCCD = -1;
    R.cfgContrastMode = 2;
    R.cfgPromptSaveOnCalibrate = false;
    R.cfgIsZoomImgByWnd = true;
    R.cfgIsZoomImgByWndFFT = true;
    R.cfgDefMetricUnit = 3;
    R.cfg_PnlFileVisible = -1;
    R.SingleImgWnd = -1;
    R.cfgVisibleIndexesPanel = -1;
    // The reader takes 13 as it is but turns 4 or -1 into 9, so the value here must be one it
    // accepts.
    R.cfgImgBuffDataType = 13;
    // Also limits how many image sizes are read back. It has to cover the three sizes filled in
    // below.
    R.LbuffImg = 3;
    R.NumImgWnd = 2;
    R.cfg_DefCursorType = 2;
    R.cfgActBuffInd = 1;
    R.cfgShiftBitsNum = 4;
    // Cleared first so that exactly entries 0 and 5 are on. Entry 0 must be among them, because
    // the reader turns it on in any case and the texts before and after would otherwise differ.
    R.ImgWndToolBtnVis.fill(false);
    R.ImgWndToolBtnVis[0] = R.ImgWndToolBtnVis[5] = true;
    R.cfgOprBuffToolsBtnVisible[3] = true;
    R.cfgFftBuffToolsBtnVisible[21] = true;
    R.cfgSingleToolButtonWndMode = true;
    Config_H::tWndHdr &H = R.ImgWndHdrArr[1];
    // Filled by position, so the values follow the member order of tWndHdr and shift if that order
    // changes. The width 300 and the x of 10 are looked for by later tests. The name holds a byte
    // outside ASCII, and its hex escape ends at the n, which is no hex digit.
    H = {10, 20, 300, 200, 2, 5, 6, 1, -1, QByteArray("W\xe9nd"), -3, 4, -1, 7, 8, 90, 80};
    R.SingleImgWndHdr.x = 11;
    R.SingleImgWndHdr.y = 12;
    R.SingleImgWndHdr.zc = 2;
    R.cfgGraphBufferVisible = -1;
    R.cfgClearGraphBuffOnChangeCfg = -1;
    R.cfg_SpcBufferHeight = 123;
    // Gives each image its own pair, 100 x 50, 101 x 51 and 102 x 52, so that sizes stored under a
    // wrong index show.
    for (int32_t i = 0; i < 3; ++i)
        CfgSetImgSize(R, i, 100 + i, 50 + i);
    R.cfg_PrintComments = 0;
    R.cfg_PrintSpecInfo2 = 0;
    R.cfg_LeftMargin = 1;
    R.cfg_TopMargin = 2;
    R.cfg_BottomMargin = 3;
    R.cfg_RightMargin = 4;
    R.cfg_OprImgLegendVisible = -1;
    R.cfg_ImgLegendBkgColor = 0x123456;
    R.cfg_ImgLegendFontName = QStringLiteral("Legend Font");
    R.cfg_ImgLegendFontSize = 13;
    // The three font styles of this record, 0x5, 0xA and 0x6, are different mixes of the four
    // style bits, so a swapped bit or a style stored under the wrong font shows.
    R.cfg_ImgLegendFontStyle = 0x5;
    R.cfg_ImgLegendFontColor = 0x654321;
    R.cfg_ImgLegendPrmMask = 0x3F;
    // The negative X checks that the sign survives.
    R.cfg_ImgLegendPosition = TPoint{-5, 9};
    R.cfg_WaterMarkText = QStringLiteral("(c) lab");
    R.cfg_WaterMarkFontName = QStringLiteral("Mark Font");
    R.cfg_WaterMarkFontSize = 17;
    R.cfg_WaterMarkFontStyle = 0xA;
    R.cfg_WaterMarkFontColor = 0xABCDEF;
    // The first point is stored as Left and Top, the second as Right and Bottom.
    R.cfg_WaterMarkAxisPos = {TPoint{1, 2}, TPoint{30, 40}};
    // The half is here to show that the fraction is kept. The key table further down cuts the
    // height to a whole number and could not tell.
    R.cfg_WaterMarkHeight = 12.5;
    R.cfg_WaterMarkStyle = 2;
    R.cfg_WaterMarkAutoBurn = -1;
    R.cfg_WaterMarkDrawBkg = -1;
    R.cfg_WaterMarkMode = 3;
    R.cfg_ColorMarkerTool = 0x11;
    R.cfg_ColorBkgMarkerTool = 0x22;
    R.cfg_MarkerFontName = QStringLiteral("Marker Font");
    // No other font size in this record is 21, so the check value test can edit this one alone by
    // searching for its text.
    R.cfg_MarkerFontSize = 21;
    R.cfg_MarkerBkgVisible = false;
    R.cfg_MarkerBorderVisible = false;
    R.cfg_MarkerTextVisible = false;
    R.cfg_MarkerPntVisible = false;
    R.cfg_MarkerPntFill = true;
    R.cfg_MarkerPntWidth = 3;
    R.cfg_MarkerFontStyle = 0x6;
    R.cfg_ColorFntMarkerTool = 0x33;
    R.cfgVisibleTEMimg = -1;
    R.cfgIsDateVisible = -1;
    R.cfgIsCommentVisible = -1;
    R.cfgIsEmInfoLogoVisible = -1;
    R.cfgEmLogoName = QStringLiteral("logo.bmp");
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty. In the file the four bytes stand as the hex text 0001FEFF.
    R.cfgEmLogoStream = QByteArray("\x00\x01\xfe\xff", 4);
    R.cfgEMInfoFontName = QStringLiteral("Overlay");
    R.cfgEMInfoFontSize = 15;
    // Preview is on by default, so off is the value that shows a lost key.
    R.cfgShowPreviewInImgList = 0;
    R.cfgImgStatusHVVis = -1;
    R.cfgImgStatusToolInfoVis = -1;
    R.fNegToolVisible = -1;
    R.fNameVisible = 0;
    R.cfg_ImgWndSynchMode = -1;
    R.fRuleVisible = -1;
    R.cfgModeToolVisible = true;
    R.cfgBrightnessToolVisible = true;
    R.cfgPolylineMode = 2;
    R.cfgToolsHistoryMaxSize = 33;
    R.fSpcPreviewToolVisible = -1;
    R.cfgCenterLocked = -1;
    R.cfgInfoSpecialExpanded = true;
    R.cfgInfoCommentHeight = 77;
    R.cfgMeasureCaptionVis = false;
    R.cfgMeasureSurfArea = true;
    R.cfgMeasureNodeLimeAqua = true;
    R.cfgToolBlobVis = true;
    R.cfgToolAfineGridVis = true;
    // The top bit is set, so this is above the range of a signed 32-bit number. A reader going
    // through a signed conversion that clips would lose it.
    R.cfgToolCursorColor = 0xFF0000FFu;
    R.cfgToolAfineGridColor = 0x00808080u;
}

// The record as its file would hold it.
QString CfgTestText(const tConfigProg &R)
{
    // Comparing two records by this text covers just the fields CfgWriteKeys stores. A field it
    // leaves out can differ unnoticed, so tests check such fields one by one.
    TXMLConfig Doc;
    Doc.NewConfig(QStringLiteral("Pictora"));
    CfgWriteKeys(Doc, R);
    return Doc.ToString();
}

// ---------------------------------------------------------------------------
// Defaults

TEST_F(CfgFileTest, SetDefaultGivesNamedFieldsOnly)
{
    tConfigProg &R = CfgArr[2];
    // These values are put in before the call to tell apart what it resets from what it leaves:
    // LbuffImg, cfgMeasureArea and the header's x must survive, while ConfigReady must go back to
    // 0.
    R.LbuffImg = 9;
    R.cfgMeasureArea = true;
    R.ImgWndHdrArr[3].x = 44;
    R.ConfigReady = -1;
    CfgSetDefault(2);
    EXPECT_EQ(R.ConfigValid, -1);
    EXPECT_EQ(R.ConfigReady, 0);
    // The number in the name is the index plus one.
    EXPECT_EQ(R.NameConfig, "Config.3");
    EXPECT_EQ(R.fMagnifToolVisible, -1);
    EXPECT_EQ(R.cfgShowPreviewInImgList, -1);
    EXPECT_EQ(R.fHighVoltageVisible, 0);
    EXPECT_EQ(R.fCalcToolVisible, 0);
    EXPECT_EQ(R.LbuffImg, 9);
    EXPECT_TRUE(R.cfgMeasureArea);
    EXPECT_EQ(R.ImgWndHdrArr[3].x, 44);
    // Within one header the magnifier fields are reset although x, checked above, is kept.
    EXPECT_EQ(R.ImgWndHdrArr[3].MagnLeft, INT32_MAX);
    EXPECT_EQ(R.ImgWndHdrArr[39].MagnHeight, -1);
    // These four single headers are reset in x and zc, unlike the headers in the array, whose x
    // stays.
    for (const Config_H::tWndHdr *H : {&R.SingleImgWndHdr, &R.SearchImgWndHdr, &R.ROIImgWndHdr, &R.DriftCorrImgWnd}) {
        EXPECT_EQ(H->x, -1);
        EXPECT_EQ(H->zc, -8);
    }
    // The stream is present but empty, which is different from having no value. The ASSERT has to
    // come first, because the next line looks into the optional.
    ASSERT_TRUE(R.cfgEmLogoStream.has_value());
    EXPECT_TRUE(R.cfgEmLogoStream->isEmpty());
    // Compares addresses: the record points to the shared SensorCooling object and holds no copy
    // of its own.
    EXPECT_EQ(R.SensorHdr.CoolingParams, &SensorCooling);

    // Index -1 and an index equal to the count lie just outside the range at either end. Both
    // calls have to return without touching record 0.
    const QString Before = CfgTestText(CfgArr[0]);
    CfgSetDefault(-1);
    CfgSetDefault(CfgCount);
    EXPECT_EQ(CfgTestText(CfgArr[0]), Before);
}

// ---------------------------------------------------------------------------
// Keys

// Every key of the file in document order, with what the reader gives when
// the key is missing. "PROG" marks a program-wide value set by the test.
struct TCfgKeyRow {
    QString Path; // below Configuration; "@attr" for an attribute
    QString Default;
    // Empty for a key that is written but has no separate value to compare. Such a row still
    // counts in the check of the writer and is passed over in the check of the reader.
    std::function<QString(const tConfigProg &)> Get;
};

// Brings both kinds of switch to one text, so a field holding -1 and a bool holding true both give
// "1".
QString CfgB(bool V) { return V ? QStringLiteral("1") : QStringLiteral("0"); }
// The 64-bit parameter holds signed fields and unsigned 32-bit colours alike, so 0xFFFFFFFF prints
// as 4294967295 and not as -1.
QString CfgN(int64_t V) { return QString::number(V); }

// Joins fixed rows with rows made from the program's own key tables. The rows must stand in the
// order of the elements in the file, since the test compares elements in order. The order of
// attributes within an element is free, as those lists are sorted. A new key needs its row at the
// matching place, unless it joins one of the tables looped over here.
std::vector<TCfgKeyRow> CfgKeyRows()
{
    std::vector<TCfgKeyRow> T = {
        {"NameConfig", "Config.1", [](auto &R) { return R.NameConfig; }},
        {"IconNum", "0", [](auto &R) { return CfgN(R.nIconInd); }},
        {"ClearAllImgOnResizeBuff", "0", [](auto &R) { return CfgB(R.cfgClearAllImgOnResizeBuff); }},
        {"RestoreScanPosOnChangeCfg", "0", [](auto &R) { return CfgB(R.cfgRestoreScanPosOnChangeCfg); }},
        {"NumSpcWnd", "0", [](auto &R) { return CfgN(R.NumSpcWnd); }},
        {"LbuffSpc", "0", [](auto &R) { return CfgN(R.LbuffSpc); }},
        {"SetSizeAllImgAsCCD", "0", [](auto &R) { return CfgB(R.cfgSetSizeAllImgAsCCD); }},
        {"ContrastMode", "0", [](auto &R) { return CfgN(R.cfgContrastMode); }},
        {"PromptSaveOnCalibrate", "1", [](auto &R) { return CfgB(R.cfgPromptSaveOnCalibrate); }},
        {"IsZoomImgByWnd", "0", [](auto &R) { return CfgB(R.cfgIsZoomImgByWnd); }},
        {"IsZoomImgByWndFFT", "0", [](auto &R) { return CfgB(R.cfgIsZoomImgByWndFFT); }},
        {"DefMetricUnit", "0", [](auto &R) { return CfgN(R.cfgDefMetricUnit); }},
        {"PnlFileVisible", "0", [](auto &R) { return CfgB(R.cfg_PnlFileVisible); }},
        {"SingleImgWnd", "0", [](auto &R) { return CfgB(R.SingleImgWnd); }},
        {"PnlIndexesVisible", "0", [](auto &R) { return CfgB(R.cfgVisibleIndexesPanel); }},
        {"ImgBuffDataType", "8", [](auto &R) { return CfgN(R.cfgImgBuffDataType); }}, // PROG 8
        {"LbuffImg", "0", [](auto &R) { return CfgN(R.LbuffImg); }},
        {"NumImgWnd", "0", [](auto &R) { return CfgN(R.NumImgWnd); }},
        {"CursorType", "2", [](auto &R) { return CfgN(R.cfg_DefCursorType); }}, // PROG 2
        {"ActBuffInd", "0", [](auto &R) { return CfgN(R.cfgActBuffInd); }},
        {"ShiftBits", "6", [](auto &R) { return CfgN(R.cfgShiftBitsNum); }}, // PROG 6
        {"ScanAllImgCorr", "", nullptr},                                  // written only
        {"ToolButtonsVis", "0", [](auto &R) { return CfgB(R.cfg_ImgWndBtnDefined); }},
        {"OprBuffToolsBtnVisible", "0", [](auto &R) { return CfgB(R.cfg_OprToolsBtnVsDefined); }},
        {"FftBuffToolsBtnVisible", "0", [](auto &R) { return CfgB(R.cfg_FftToolsBtnVsDefined); }},
        {"@SingleToolButtonWndMode", "0", [](auto &R) { return CfgB(R.cfgSingleToolButtonWndMode); }},
    };
    // Header 0 is the only one written by the fixture (w and h set).
    const char *HdrAttrs[] = {"X", "Y", "W", "H", "T", "HP", "VP", "WS", "VS", "Name", "zc",
                              "IsMagnVisible", "MagnLeft", "MagnTop", "MagnWidth", "MagnHeight", "CurrTool"};
    // Matched by index with HdrAttrs above: T at index 4 has the default -1, and MagnLeft at index
    // 12 has 2147483647, the largest 32-bit signed number.
    const QString HdrDefaults[] = {"0", "0", "0", "0", "-1", "0", "0", "0", "0", "", "0", "0",
                                   "2147483647", "2147483647", "-1", "-1", "0"};
    // The 17 is the length of both arrays above and of V below, so a new attribute has to be added
    // to all three and here. The lambda takes a by copy, because it runs long after the loop has
    // ended.
    for (int a = 0; a < 17; ++a)
        T.push_back({QStringLiteral("ImgWndHdrArr/WndHdr_0@") + HdrAttrs[a], HdrDefaults[a],
                     [a](const tConfigProg &R) {
                         const Config_H::tWndHdr &H = R.ImgWndHdrArr[0];
                         // The 0 at index 9 only holds the place of Name, which is text and
                         // handled in the return. It keeps the later indexes in step with
                         // HdrAttrs, so that a = 10 gives zc.
                         const int64_t V[] = {H.x, H.y, H.w, H.h, H.t, H.hp, H.vp, H.ws, H.vs != 0, 0, H.zc,
                                              H.MagnVis != 0, H.MagnLeft, H.MagnTop, H.MagnWidth, H.MagnHeight,
                                              H.CurrToolType};
                         return a == 9 ? QString::fromLatin1(H.Name) : CfgN(V[a]);
                     }});
    // For the font styles the Bold row compares the whole style mask. Its three sister rows
    // therefore have no getter and serve just the check of the written attributes.
    std::vector<TCfgKeyRow> More = {
        {"SingleImgWnd@X", "0", [](auto &R) { return CfgN(R.SingleImgWndHdr.x); }},
        {"SingleImgWnd@Y", "0", [](auto &R) { return CfgN(R.SingleImgWndHdr.y); }},
        {"SingleImgWnd@ZC", "0", [](auto &R) { return CfgN(R.SingleImgWndHdr.zc); }},
        {"Graph/GraphBuffer@Visible", "1", [](auto &R) { return CfgB(R.cfgGraphBufferVisible); }}, // PROG on
        {"Graph/GraphBuffer/ClearOnChangeConfig", "0", [](auto &R) { return CfgB(R.cfgClearGraphBuffOnChangeCfg); }},
        {"Graph/GraphBuffer/Height", "55", [](auto &R) { return CfgN(R.cfg_SpcBufferHeight); }}, // PROG 55
        {"PrintPreview/PrintComments", "1", [](auto &R) { return CfgB(R.cfg_PrintComments); }},
        {"PrintPreview/PrintTitle", "1", [](auto &R) { return CfgB(R.cfg_PrintTitle); }},
        {"PrintPreview/PrintDateTime", "1", [](auto &R) { return CfgB(R.cfg_PrintDateTime); }},
        {"PrintPreview/PrintCommInfo", "1", [](auto &R) { return CfgB(R.cfg_PrintCommInfo); }},
        {"PrintPreview/PrintSpecInfo", "1", [](auto &R) { return CfgB(R.cfg_PrintSpecInfo); }},
        {"PrintPreview/PrintSpecInfo2", "1", [](auto &R) { return CfgB(R.cfg_PrintSpecInfo2); }},
        {"PrintPreview/Margins@L", "0", [](auto &R) { return CfgN(R.cfg_LeftMargin); }},
        {"PrintPreview/Margins@T", "0", [](auto &R) { return CfgN(R.cfg_TopMargin); }},
        {"PrintPreview/Margins@B", "0", [](auto &R) { return CfgN(R.cfg_BottomMargin); }},
        {"PrintPreview/Margins@R", "0", [](auto &R) { return CfgN(R.cfg_RightMargin); }},
        {"ImageLegend/Visible", "0", [](auto &R) { return CfgB(R.cfg_OprImgLegendVisible); }},
        {"ImageLegend/BkgrColor", "16", [](auto &R) { return CfgN(R.cfg_ImgLegendBkgColor); }},
        {"ImageLegend/FontName", "LF", [](auto &R) { return R.cfg_ImgLegendFontName; }},
        {"ImageLegend/FontSize", "11", [](auto &R) { return CfgN(R.cfg_ImgLegendFontSize); }},
        {"ImageLegend/FontStyle@Bold", "0", [](auto &R) { return CfgN(R.cfg_ImgLegendFontStyle); }},
        {"ImageLegend/FontStyle@Italic", "", nullptr},
        {"ImageLegend/FontStyle@Underline", "", nullptr},
        {"ImageLegend/FontStyle@StrykeOut", "", nullptr},
        {"ImageLegend/FontColor", "32", [](auto &R) { return CfgN(R.cfg_ImgLegendFontColor); }},
        {"ImageLegend/ParamMask", "48", [](auto &R) { return CfgN(R.cfg_ImgLegendPrmMask); }},
        {"ImageLegend/Position@X", "12", [](auto &R) { return CfgN(R.cfg_ImgLegendPosition.X); }},
        {"ImageLegend/Position@Y", "13", [](auto &R) { return CfgN(R.cfg_ImgLegendPosition.Y); }},
        {"WaterMark/FontName", "WF", [](auto &R) { return R.cfg_WaterMarkFontName; }},
        {"WaterMark/FontSize", "14", [](auto &R) { return CfgN(R.cfg_WaterMarkFontSize); }},
        {"WaterMark/FontStyle@Bold", "0", [](auto &R) { return CfgN(R.cfg_WaterMarkFontStyle); }},
        {"WaterMark/FontStyle@Italic", "", nullptr},
        {"WaterMark/FontStyle@Underline", "", nullptr},
        {"WaterMark/FontStyle@StrykeOut", "", nullptr},
        {"WaterMark/FontColor", "64", [](auto &R) { return CfgN(R.cfg_WaterMarkFontColor); }},
        {"WaterMark/Position@Left", "3", [](auto &R) { return CfgN(R.cfg_WaterMarkAxisPos[0].X); }},
        {"WaterMark/Position@Top", "4", [](auto &R) { return CfgN(R.cfg_WaterMarkAxisPos[0].Y); }},
        {"WaterMark/Position@Right", "5", [](auto &R) { return CfgN(R.cfg_WaterMarkAxisPos[1].X); }},
        {"WaterMark/Position@Bottom", "6", [](auto &R) { return CfgN(R.cfg_WaterMarkAxisPos[1].Y); }},
        {"WaterMark/Height", "6", [](auto &R) { return CfgN(int64_t(R.cfg_WaterMarkHeight)); }},
        {"WaterMark/Text", "WT", [](auto &R) { return R.cfg_WaterMarkText; }},
        {"WaterMark/Text@AutoBurn", "1", [](auto &R) { return CfgB(R.cfg_WaterMarkAutoBurn); }},
        {"WaterMark/Text@Mode", "1", [](auto &R) { return CfgN(R.cfg_WaterMarkMode); }},
        {"WaterMark/Style", "2", [](auto &R) { return CfgN(R.cfg_WaterMarkStyle); }},
        {"WaterMark/Style@Background", "0", [](auto &R) { return CfgB(R.cfg_WaterMarkDrawBkg); }},
        {"Marker/ColorMarker", "65535", [](auto &R) { return CfgN(R.cfg_ColorMarkerTool); }},
        {"Marker/ColorBkgMarker", "16777215", [](auto &R) { return CfgN(R.cfg_ColorBkgMarkerTool); }},
        {"Marker/FontName", "Arial", [](auto &R) { return R.cfg_MarkerFontName; }},
        {"Marker/FontSize", "10", [](auto &R) { return CfgN(R.cfg_MarkerFontSize); }},
        {"Marker/MarkerBkgVisible", "1", [](auto &R) { return CfgB(R.cfg_MarkerBkgVisible); }},
        {"Marker/BorderVisible", "1", [](auto &R) { return CfgB(R.cfg_MarkerBorderVisible); }},
        {"Marker/TextVisible", "1", [](auto &R) { return CfgB(R.cfg_MarkerTextVisible); }},
        {"Marker/PonterVisible", "1", [](auto &R) { return CfgB(R.cfg_MarkerPntVisible); }},
        {"Marker/PointerFill", "0", [](auto &R) { return CfgB(R.cfg_MarkerPntFill); }},
        {"Marker/PointerWidth", "1", [](auto &R) { return CfgN(R.cfg_MarkerPntWidth); }},
        {"Marker/FontStyle@Bold", "1", [](auto &R) { return CfgN(R.cfg_MarkerFontStyle); }},
        {"Marker/FontStyle@Italic", "", nullptr},
        {"Marker/FontStyle@Underline", "", nullptr},
        {"Marker/FontStyle@StrykeOut", "", nullptr},
        {"Marker/FontColor", "0", [](auto &R) { return CfgN(R.cfg_ColorFntMarkerTool); }},
        {"TEM/VisibleTEMimg", "1", [](auto &R) { return CfgB(R.cfgVisibleTEMimg); }}, // PROG on
        {"TEM/IsHVVisible", "0", [](auto &R) { return CfgB(R.cfgIsHVVisible); }},
        {"TEM/IsImgNameVisible", "0", [](auto &R) { return CfgB(R.cfgIsImgNameVisible); }},
        {"TEM/IsMicNameVisible", "0", [](auto &R) { return CfgB(R.cfgIsMicNameVisible); }},
        {"TEM/IsDateVisible", "1", [](auto &R) { return CfgB(R.cfgIsDateVisible); }}, // PROG on
        {"TEM/IsTimeVisible", "0", [](auto &R) { return CfgB(R.cfgIsTimeVisible); }},
        {"TEM/IsMagnVisible", "0", [](auto &R) { return CfgB(R.cfgIsMagnVisible); }},
        {"TEM/IsEnergyVisible", "0", [](auto &R) { return CfgB(R.cfgIsEnergyVisible); }},
        {"TEM/IsMetricLineVisible", "0", [](auto &R) { return CfgB(R.cfgIsMetricLineVisible); }},
        {"TEM/IsCommentVisible", "0", [](auto &R) { return CfgB(R.cfgIsCommentVisible); }},
        {"TEM/Logo@Visible", "0", [](auto &R) { return CfgB(R.cfgIsEmInfoLogoVisible); }},
        {"TEM/Logo@Name", "prog.bmp", [](auto &R) { return R.cfgEmLogoName; }}, // PROG
        {"TEM/FontName", "Arial", [](auto &R) { return R.cfgEMInfoFontName; }},
        {"TEM/FontSize", "10", [](auto &R) { return CfgN(R.cfgEMInfoFontSize); }},
        {"ImageList/Preview", "1", [](auto &R) { return CfgB(R.cfgShowPreviewInImgList); }},
        {"ImageStatus/Magn", "1", [](auto &R) { return CfgB(R.cfgImgStatusMagnVis); }}, // PROG on
        {"ImageStatus/HighVoltage", "0", [](auto &R) { return CfgB(R.cfgImgStatusHVVis); }},
        {"ImageStatus/EnergyLoss", "0", [](auto &R) { return CfgB(R.cfgImgStatusEnLossVis); }},
        {"ImageStatus/ToolInfo", "0", [](auto &R) { return CfgB(R.cfgImgStatusToolInfoVis); }},
    };
    // Appended before the loop below runs, so that the Tools rows follow the ImageStatus rows as
    // they do in the file.
    T.insert(T.end(), More.begin(), More.end());
    // Names and fields come from the table the program itself exports, so a key added there is
    // expected here without further work. The lambda keeps a copy of the member pointer and does
    // not refer to K, which is gone after the loop.
    for (const TCfgToolsKey &K : CfgToolsKeys)
        T.push_back({QStringLiteral("Tools/") + K.Name, K.Default ? "1" : "0", // PROG name panel on
                     [F = K.Field](const tConfigProg &R) { return CfgB(R.*F); }});
    std::vector<TCfgKeyRow> Tools = {
        {"Tools/ModeToolVisible", "1", [](auto &R) { return CfgB(R.cfgModeToolVisible); }},       // PROG on
        {"Tools/BrightnessToolVisible", "0", [](auto &R) { return CfgB(R.cfgBrightnessToolVisible); }},
        {"Tools/Polyline@Type", "0", [](auto &R) { return CfgN(R.cfgPolylineMode); }},
        {"Tools/ToolsHistoryMaxSize", "100", [](auto &R) { return CfgN(R.cfgToolsHistoryMaxSize); }}, // PROG 100
        {"Tools/SpcPreviewToolVisible", "0", [](auto &R) { return CfgB(R.fSpcPreviewToolVisible); }},
        {"Tools/CenterLocked", "0", [](auto &R) { return CfgB(R.cfgCenterLocked); }},
        {"ImageInfo/GeneralExpanded", "0", [](auto &R) { return CfgB(R.cfgInfoGeneralExpanded); }},
        {"ImageInfo/SpecialExpanded", "0", [](auto &R) { return CfgB(R.cfgInfoSpecialExpanded); }},
        {"ImageInfo/EftemExpanded", "0", [](auto &R) { return CfgB(R.cfgInfoEftemExpanded); }},
        {"ImageInfo/CommentHeight", "-100000", [](auto &R) { return CfgN(R.cfgInfoCommentHeight); }},
    };
    T.insert(T.end(), Tools.begin(), Tools.end());
    // Runs by index because the default depends on the position: the first two keys of the table
    // are on when missing, the others off. Reordering CfgMeasureKeys can therefore break this row
    // set.
    for (size_t i = 0; i < CfgMeasureKeys.size(); ++i)
        T.push_back({QStringLiteral("Measure/TableOption/") + CfgMeasureKeys[i].Name, i < 2 ? "1" : "0",
                     [F = CfgMeasureKeys[i].Field](const tConfigProg &R) { return CfgB(R.*F); }});
    for (const TCfgBoolKey &K : CfgToolVisKeys)
        T.push_back({QStringLiteral("ToolVisibility/") + K.Name, "0",
                     [F = K.Field](const tConfigProg &R) { return CfgB(R.*F); }});
    // 65280 is 0x00FF00, the default shared by the colours of this table.
    for (const TCfgColorKey &K : CfgToolColorKeys)
        T.push_back({QStringLiteral("ToolTypeColors/") + K.Name, "65280",
                     [F = K.Field](const tConfigProg &R) { return CfgN(R.*F); }});
    return T;
}

// Elements below Configuration that hold a value or attributes, in
// document order, and every "element@attribute".
void CfgTestWalk(const QDomElement &E, const QString &Path, QStringList &Elements, QStringList &Attrs)
{
    // A pure container such as Measure is left out, because it carries nothing itself. An element
    // with both children and attributes, such as Graph/GraphBuffer, is listed.
    const bool HasChild = !E.firstChildElement().isNull();
    if (!Path.isEmpty() && (!HasChild || E.attributes().count() > 0))
        Elements += Path;
    // For Configuration itself the path is empty, so its attribute comes out as
    // "@SingleToolButtonWndMode", the form used in the key rows.
    for (int i = 0; i < E.attributes().count(); ++i)
        Attrs += Path + '@' + E.attributes().item(i).nodeName();
    // An element is added before its children are visited, which gives document order. The test on
    // the empty path keeps a leading slash off the first level.
    for (QDomElement C = E.firstChildElement(); !C.isNull(); C = C.nextSiblingElement())
        CfgTestWalk(C, Path.isEmpty() ? C.tagName() : Path + '/' + C.tagName(), Elements, Attrs);
}

// Works in two halves over the same rows. First a saved file is walked and its keys are compared
// with the row paths. Then a file with an empty Configuration is loaded, and each getter must give
// the default of its row.
TEST_F(CfgFileTest, EveryKeyInOrderWithItsReaderDefault)
{
    const tImgBuff SavedMain = MainImgBuff;
    // Program-wide values the reader takes as defaults.
    tImgBuff &M = MainImgBuff;
    // The numbers differ from key to key, so a reader that takes its default from the wrong field
    // shows. The rows hold them in decimal: 0x10 here is the "16" of BkgrColor, and 0x40 below is
    // the "64" of the watermark's FontColor.
    M.ImgLegendBkgColor = 0x10;
    M.ImgLegendFontName = QStringLiteral("LF");
    M.ImgLegendFontSize = 11;
    M.ImgLegendFontColor = 0x20;
    M.ImgLegendPrmsMask = 0x30;
    M.ImgLegendPosition = TPoint{12, 13};
    M.WaterMarkFontName = QStringLiteral("WF");
    M.WaterMarkFontSize = 14;
    M.WaterMarkFontColor = 0x40;
    M.WaterMarkAxisPos = {TPoint{3, 4}, TPoint{5, 6}};
    M.WaterMarkRectHeight = 6.0;
    M.WaterMarkText = QStringLiteral("WT");
    M.WaterMarkAutoBurn = -1;
    // The rows expect these two as numbers, 1 for the mode and 2 for the style below, so the enum
    // values are part of the file format.
    M.WaterMarkMode = wmBottomToUp;
    M.WaterMarkStyle = wsLabelBlackOnWhite;
    M.WaterMarkDrawBkg = 0;
    M.bVisibleModeToolPanel = true;
    M.bVisibleBotPanel = false;
    M.ToolPolylineDefType = 0;
    M.nToolsHistoryMaxSize = 100;
    M.bCenterLocked = 0;
    DefImgDataType = 8;
    ImgToolStateGet()->DefCursorType = 2;
    MainCfgSettings.ShiftBitsNum = 6;
    ImgBuffWndSwitches.GraphBufferVisible = true;
    ImgBuffWndSwitches.GraphPanelHeight = 55;
    ImgBuffWndSwitches.NameVisible = true;
    ImgBuffWndSwitches.SpcPreviewVisible = false;
    // The settings are replaced as a whole, so the switches not named here have the type's own
    // defaults. The rows expect those as off.
    TEmInfoSettings S;
    S.VisibleTEMimg = true;
    S.View.bShowDate = true;
    S.LogoName = QStringLiteral("prog.bmp");
    EmInfoSetSettings(S);
    // Only the first switch is on, and it answers for the Magn row. The other three must read as
    // off.
    ImgStatusView = TImgStatusView{true, false, false, false};
    ImgListShowPreview = true;

    const std::vector<TCfgKeyRow> Rows = CfgKeyRows();

    // The writer: these elements and attributes and no others, elements in
    // this order.
    CfgArr[0].ImgWndHdrArr[0].w = 5;
    CfgArr[0].ImgWndHdrArr[0].h = 5;
    Save(0);
    QDomDocument Doc;
    ASSERT_TRUE(Doc.setContent(CfgTestRead(File(0))));
    QStringList Elements, Attrs;
    CfgTestWalk(Doc.documentElement().firstChildElement(QStringLiteral("Configuration")), QString(), Elements, Attrs);
    QStringList ExpElements, ExpAttrs;
    for (const TCfgKeyRow &Row : Rows) {
        // Cuts the attribute off the path: "TEM/Logo@Name" gives "TEM/Logo". A path that starts
        // with the sign gives an empty string, which stands for Configuration and is not listed as
        // an element.
        const QString E = Row.Path.section('@', 0, 0);
        // Several attributes of one element give the same path, which must be expected once.
        if (!E.isEmpty() && !ExpElements.contains(E))
            ExpElements += E;
        if (Row.Path.contains('@'))
            ExpAttrs += Row.Path;
    }
    // The check value is computed on saving and has no row of its own. It has to be the last
    // element.
    ExpElements += QStringLiteral("SumVal");
    EXPECT_EQ(Elements, ExpElements);
    // Attribute order has no meaning in XML, so both lists are sorted and only their content
    // counts. Elements are compared above as they come.
    Attrs.sort();
    ExpAttrs.sort();
    EXPECT_EQ(Attrs, ExpAttrs);
    // These spellings are key names of the file. Changing one to the usual spelling would change
    // the format, and the reader would no longer find the value in files already stored.
    for (const char *Spelling : {"PonterVisible", "StrykeOut", "ToolAfinegridVisible"})
        EXPECT_TRUE((Elements + Attrs).join(' ').contains(QLatin1String(Spelling))) << Spelling;

    // The reader: a file holding nothing but its root gives every default.
    CfgTestWrite(File(0), "<?xml version=\"1.0\"?>\n<Pictora Version=\"1\"><Configuration/></Pictora>\n");
    // New records remove what the first half put in, such as the header size of 5, which would
    // otherwise hide a missing default. With one slot, just this file is loaded.
    Slots(1);
    ASSERT_TRUE(CfgLoadAll(Folder));
    const tConfigProg &R = CfgArr[0];
    for (const TCfgKeyRow &Row : Rows) {
        if (Row.Get) {
            EXPECT_EQ(Row.Get(R), Row.Default) << qPrintable(Row.Path);
        }
    }
    // CfgSetDefault puts -1 in the search window's x, while header 0 reads as 0 from this file.
    // Equal values therefore show that loading sets the search header too.
    EXPECT_EQ(R.SearchImgWndHdr.x, R.ImgWndHdrArr[0].x);
    MainImgBuff = SavedMain;
}

TEST_F(CfgFileTest, StoredRecordReadsBackWhole)
{
    tConfigProg &R = CfgArr[1];
    CfgTestFill(R);
    // Taken before saving, so the comparison below also notices a save that alters the stored
    // fields.
    const QString Before = CfgTestText(R);
    Save(1);
    ASSERT_TRUE(Reload());
    // Fetched again because Reload refills the vector, after which the reference R must not be
    // used.
    const tConfigProg &Back = CfgArr[1];
    EXPECT_EQ(CfgTestText(Back), Before);
    EXPECT_EQ(Back.NameConfig, "Bright & <field>");
    // Loading carries the name from the file into the list of names as well as into the record.
    EXPECT_EQ(CfgNames[1], "Bright & <field>");
    EXPECT_EQ(Back.ImgWndHdrArr[1].Name, QByteArray("W\xe9nd"));
    EXPECT_EQ(Back.cfgEmLogoStream, QByteArray("\x00\x01\xfe\xff", 4));
    EXPECT_EQ(Back.cfg_ImgSizeArr[2].W, 102);
    EXPECT_EQ(Back.cfgToolCursorColor, 0xFF0000FFu);
    EXPECT_EQ(Back.CfgProgVersion, CfgTestVersion);
    EXPECT_EQ(Back.ConfigReady, -1);
    EXPECT_EQ(Back.ConfigValid, -1);
    // Checked before the comparison, because two empty hashes would also be equal.
    EXPECT_FALSE(Back.stCalcHash.isEmpty());
    EXPECT_EQ(Back.stStoredHash, Back.stCalcHash);
    // Entry 0 of the image-window buttons is always shown.
    EXPECT_TRUE(Back.ImgWndToolBtnVis[0]);
    EXPECT_TRUE(Back.cfg_ImgWndBtnDefined);
}

// Each case puts a few keys into an otherwise bare file and loads it over a record with known
// values. A check can then tell whether a key was taken, refused in favour of the record's value,
// or replaced by a fixed one.
TEST_F(CfgFileTest, ReaderRulesOfSingleKeys)
{
    struct TCase {
        const char *Body; // inside Configuration
        std::function<void(const tConfigProg &)> Check;
    };
    // Refused values go different ways. LbuffImg and DefMetricUnit fall back to the 4 and 1 the
    // loop puts in the record, whereas a data type the reader does not take becomes 9.
    const TCase Cases[] = {
        {"<ImgBuffDataType>4</ImgBuffDataType>", [](auto &R) { EXPECT_EQ(R.cfgImgBuffDataType, 9); }},
        {"<ImgBuffDataType>-1</ImgBuffDataType>", [](auto &R) { EXPECT_EQ(R.cfgImgBuffDataType, 9); }},
        {"<ImgBuffDataType>13</ImgBuffDataType>", [](auto &R) { EXPECT_EQ(R.cfgImgBuffDataType, 13); }},
        // Sizes and indexes out of range keep the reader's default.
        {"<LbuffImg>0</LbuffImg>", [](auto &R) { EXPECT_EQ(R.LbuffImg, 4); }},
        {"<LbuffImg>2000000000</LbuffImg>", [](auto &R) { EXPECT_EQ(R.LbuffImg, 4); }},
        {"<LbuffImg>2</LbuffImg>", [](auto &R) { EXPECT_EQ(R.LbuffImg, 2); }},
        {"<DefMetricUnit>5</DefMetricUnit>", [](auto &R) { EXPECT_EQ(R.cfgDefMetricUnit, 1); }},
        {"<DefMetricUnit>-1</DefMetricUnit>", [](auto &R) { EXPECT_EQ(R.cfgDefMetricUnit, 1); }},
        {"<NumImgWnd>41</NumImgWnd>", [](auto &R) { EXPECT_EQ(R.NumImgWnd, 0); }},
        {"<Tools><ToolsHistoryMaxSize>-5</ToolsHistoryMaxSize></Tools>",
         [](auto &R) { EXPECT_EQ(R.cfgToolsHistoryMaxSize, MainImgBuff.nToolsHistoryMaxSize); }},
        {"<ImgWndHdrArr><WndHdr_3 T=\"5000\" CurrTool=\"99\" X=\"7\"/></ImgWndHdrArr>",
         [](auto &R) {
             // Attributes are judged singly: T and CurrTool are out of range and give -1 and 0,
             // while the X of the same element is kept.
             EXPECT_EQ(R.ImgWndHdrArr[3].t, -1);
             EXPECT_EQ(R.ImgWndHdrArr[3].CurrToolType, 0);
             EXPECT_EQ(R.ImgWndHdrArr[3].x, 7);
         }},
        // Y missing keeps the previous y.
        {"<ImgWndHdrArr><WndHdr_5 X=\"1\"/></ImgWndHdrArr>", [](auto &R) { EXPECT_EQ(R.ImgWndHdrArr[5].y, 66); }},
        {"<LbuffImg>3</LbuffImg><ImgSizeArr><Image_1 W=\"-4\" H=\"70000\"/><Image_3 W=\"9\" H=\"8\"/>"
         "<Image_4 W=\"1\" H=\"1\"/></ImgSizeArr>",
         [](auto &R) {
             // Image_1 is index 0. Its -4 and 70000 both become 0, unlike the single keys above,
             // which keep the earlier value when theirs is out of range.
             EXPECT_EQ(R.cfg_ImgSizeArr[0].W, 0);
             EXPECT_EQ(R.cfg_ImgSizeArr[0].H, 0);
             EXPECT_EQ(R.cfg_ImgSizeArr[2].W, 9);
             EXPECT_EQ(R.cfg_ImgSizeArr[3].W, 33); // beyond LbuffImg: kept
         }},
        {"<ToolButtonsVis>00000000000000000000</ToolButtonsVis>",
         [](auto &R) {
             // The stored digit for entry 0 is 0, yet the entry comes out on.
             EXPECT_TRUE(R.ImgWndToolBtnVis[0]);
             for (size_t i = 1; i < 22; ++i)
                 EXPECT_FALSE(R.ImgWndToolBtnVis[i]);
             EXPECT_TRUE(R.cfg_ImgWndBtnDefined);
         }},
        // The marker's stored styles add to the record's; the legend's replace them.
        {"<Marker><FontStyle Bold=\"false\" StrykeOut=\"true\"/></Marker><ImageLegend><FontStyle Bold=\"false\"/></ImageLegend>",
         [](auto &R) {
             // The record starts with 0x1. StrykeOut adds 0x8, and Bold="false" does not take the
             // 0x1 away, which gives 0x9.
             EXPECT_EQ(R.cfg_MarkerFontStyle, 0x9);
             // The legend also starts with 0x1, and here the same Bold="false" clears it.
             EXPECT_EQ(R.cfg_ImgLegendFontStyle, 0);
         }},
        // A file of a marker without styles keeps the record's, bold added.
        {"<Marker><FontSize>12</FontSize></Marker>", [](auto &R) { EXPECT_EQ(R.cfg_MarkerFontStyle, 0x1); }},
        {"<Measure><TableOption><SurfaceArea>true</SurfaceArea><Area>false</Area></TableOption></Measure>",
         [](auto &R) {
             EXPECT_TRUE(R.cfgMeasureSurfArea);
             EXPECT_FALSE(R.cfgMeasureArea);
         }},
        {"<TEM><Logo Visible=\"true\" Name=\"n\"/></TEM>", [](auto &R) { EXPECT_TRUE(R.cfgEmLogoStream->isEmpty()); }},
        {"<ToolTypeColors><ToolLineColor>-1</ToolLineColor></ToolTypeColors>",
         [](auto &R) { EXPECT_EQ(R.cfgToolLineColor, 0xFFFFFFFFu); }},
    };
    for (const TCase &C : Cases) {
        // Every case starts from a new record, so no case depends on the ones before it.
        Slots(1);
        tConfigProg &R = CfgArr[0];
        // These values differ from the defaults and from what the cases store, so a kept value
        // cannot be mistaken for a reset one. They must be set before loading, as the reader takes
        // them from the record.
        R.LbuffImg = 4;
        R.cfgDefMetricUnit = 1;
        R.ImgWndHdrArr[5].y = 66;
        R.cfg_ImgSizeArr[3].W = 33;
        R.cfg_MarkerFontStyle = 0x1;
        R.cfg_ImgLegendFontStyle = 0x1;
        R.cfgEmLogoStream = QByteArray("xy");
        // Version 7 is far below the program's, so the file is never refused as newer. It has no
        // check value, and loading must succeed all the same.
        CfgTestWrite(File(0), QByteArray("<Pictora Version=\"7\"><Configuration>") + C.Body +
                                  "</Configuration></Pictora>");
        ASSERT_TRUE(CfgLoadAll(Folder)) << C.Body;
        // The checks run inside lambdas shared by one loop. The trace names the case in a failure
        // message.
        SCOPED_TRACE(C.Body);
        C.Check(CfgArr[0]);
    }
}

// ---------------------------------------------------------------------------
// File name, check value, independent tools

TEST_F(CfgFileTest, FileNamesTakeTheFolderAsItIs)
{
    // The percent sign and the d belong to the folder and must not be taken as a place for the
    // number.
    EXPECT_EQ(CfgFileName(QStringLiteral("/a/100%d/"), 0), "/a/100%d/PctCfg_1.xml");
    // Index 11 gives 12, so numbers are neither cut nor padded to a fixed width.
    EXPECT_EQ(CfgFileName(QStringLiteral("/a/"), 11), "/a/PctCfg_12.xml");
}

TEST_F(CfgFileTest, CheckValueCoversAllButHeadersAndLogo)
{
    // A document with another root and text that is no XML both give an empty string, and no error
    // is raised.
    EXPECT_EQ(CfgCalcSumVal(QStringLiteral("<Other/>")), QString());
    EXPECT_EQ(CfgCalcSumVal(QStringLiteral("not xml")), QString());
    // Without "TEM" the headers still go.
    const QString Reduced = CfgCalcSumVal(QStringLiteral(
        "<Pictora><Configuration><ImgWndHdrArr><WndHdr_0 X=\"1\"/></ImgWndHdrArr><IconNum>1</IconNum></Configuration></Pictora>"));
    EXPECT_FALSE(Reduced.contains(QLatin1String("ImgWndHdrArr")));
    EXPECT_TRUE(Reduced.contains(QLatin1String("<IconNum>1</IconNum>")));

    // The filled record is needed so that each text searched for in the edits below really occurs
    // in the file.
    CfgTestFill(CfgArr[0]);
    Save(0);
    const QByteArray Original = CfgTestRead(File(0));
    struct TEdit {
        const char *From, *To;
        bool Equal;
    };
    // Equal tells whether the stored and the computed value still match after the edit. Headers
    // and logo are outside the check value, so their edits go unnoticed; a changed setting must be
    // noticed.
    const TEdit Edits[] = {
        {"X=\"10\"", "X=\"99\"", true},                // a window header
        {">0001FEFF<", ">00<", true},                  // the logo's bytes
        {"Name=\"logo.bmp\"", "Name=\"o.bmp\"", true}, // the logo's attributes
        {"<IconNum>4</IconNum>", "<IconNum>5</IconNum>", false},
        {"<FontSize>21</FontSize>", "<FontSize>22</FontSize>", false},
    };
    for (const TEdit &E : Edits) {
        // Each edit starts from the untouched file, so their effects do not add up.
        QByteArray Data = Original;
        // Without this guard a text that no longer occurs would leave the file as it was, and the
        // rows expecting equal values would pass without testing anything.
        ASSERT_TRUE(Data.contains(E.From)) << E.From;
        Data.replace(E.From, E.To);
        CfgTestWrite(File(0), Data);
        ASSERT_TRUE(Reload());
        EXPECT_EQ(CfgArr[0].stStoredHash == CfgArr[0].stCalcHash, E.Equal) << E.From;
    }
}

// A lowered version no longer hides an edit, and this build's own files
// (below the version that brought the check value) are checked too.
TEST_F(CfgFileTest, CheckValueComparedWheneverPresent)
{
    ProgVersionNum = 10000000;
    CfgTestFill(CfgArr[0]);
    Save(0);
    ASSERT_TRUE(Reload());
    // Two empty values would also compare equal, so the presence of a value is checked first.
    EXPECT_FALSE(CfgArr[0].stStoredHash.isEmpty());
    EXPECT_EQ(CfgArr[0].stStoredHash, CfgArr[0].stCalcHash);

    QByteArray Data = CfgTestRead(File(0));
    Data.replace("<IconNum>4</IconNum>", "<IconNum>0</IconNum>");
    Data.replace("Version=\"10000000\"", "Version=\"5\"");
    CfgTestWrite(File(0), Data);
    ASSERT_TRUE(Reload());
    EXPECT_NE(CfgArr[0].stStoredHash, CfgArr[0].stCalcHash);

    // No check value and an old version: nothing to compare.
    CfgTestWrite(File(0), "<Pictora><Configuration><IconNum>2</IconNum></Configuration></Pictora>");
    ASSERT_TRUE(Reload());
    EXPECT_TRUE(CfgArr[0].stStoredHash.isEmpty());
    EXPECT_TRUE(CfgArr[0].stCalcHash.isEmpty());
    // A recent version without a check value: computed differs from none.
    ProgVersionNum = CfgTestVersion;
    // The program's version has to be raised before this load. Against 10000000 this file would
    // count as newer and would not be read.
    CfgTestWrite(File(0), "<Pictora Version=\"1020050064\"><Configuration><IconNum>2</IconNum></Configuration></Pictora>");
    ASSERT_TRUE(Reload());
    EXPECT_TRUE(CfgArr[0].stStoredHash.isEmpty());
    EXPECT_FALSE(CfgArr[0].stCalcHash.isEmpty());
}

// Searches the PATH and gives an empty string when the program is not installed, which the caller
// uses to skip the test.
QString CfgTestTool(const char *Name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(Name));
}

// Waits for the program to end, 30 seconds at most, and returns its standard output. Error output
// and exit code are dropped, so a program that fails to start shows just as an empty result.
QByteArray CfgTestRun(const QString &Program, const QStringList &Args, const QByteArray &Input = {})
{
    QProcess P;
    P.start(Program, Args);
    P.write(Input);
    // iconv and sha1sum read until their input ends. Without closing the channel they would wait
    // for more until the time limit.
    P.closeWriteChannel();
    P.waitForFinished(30000);
    return P.readAllStandardOutput();
}

// Checks the file with tools that share no code with the program, so that a mistake made alike in
// writer and reader still shows.
TEST_F(CfgFileTest, IndependentToolsAgreeWithTheFile)
{
    const QString XmlLint = CfgTestTool("xmllint");
    const QString Iconv = CfgTestTool("iconv");
    const QString Sha1 = CfgTestTool("sha1sum");
    if (XmlLint.isEmpty() || Iconv.isEmpty() || Sha1.isEmpty())
        GTEST_SKIP() << "xmllint, iconv or sha1sum missing";
    CfgTestFill(CfgArr[0]);
    Save(0);
    const QString Name = File(0);
    // Trimmed because xmllint ends its output with a line break, which would spoil the
    // comparisons.
    auto XPath = [&](const char *Expr) {
        return QString::fromUtf8(CfgTestRun(XmlLint, {QStringLiteral("--xpath"), QString::fromLatin1(Expr), Name})).trimmed();
    };
    EXPECT_EQ(XPath("string(/Pictora/@Version)"), QString::number(CfgTestVersion));
    EXPECT_EQ(XPath("string(/Pictora/Configuration/NameConfig)"), "Bright & <field>");
    EXPECT_EQ(XPath("string(/Pictora/Configuration/Marker/PonterVisible)"), "false");
    EXPECT_EQ(XPath("string(/Pictora/Configuration/ImgWndHdrArr/WndHdr_1/@W)"), "300");
    EXPECT_EQ(XPath("name(/Pictora/Configuration/*[last()])"), "SumVal");
    const QString SumVal = XPath("string(/Pictora/Configuration/SumVal)");
    // A SHA-1 value has 160 bits, which is 40 hex digits, stored here in capitals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{40}$")).match(SumVal).hasMatch()) << qPrintable(SumVal);

    // sha1sum over the reduced text in UTF-16LE equals the stored value.
    TXMLConfig Doc;
    ASSERT_TRUE(Doc.LoadConfig(Name));
    // The reduced text leaves as UTF-8 because iconv is told to expect that, and it is turned into
    // UTF-16LE before hashing. Naming the byte order also keeps iconv from putting a byte order
    // mark in front, which would change the digest.
    const QByteArray Reduced = CfgCalcSumVal(Doc.ToString()).toUtf8();
    const QByteArray Utf16 = CfgTestRun(Iconv, {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                                QStringLiteral("UTF-16LE")}, Reduced);
    // sha1sum prints the digest in small letters followed by a file name, so the first 40
    // characters are cut out and raised to capitals.
    const QByteArray Digest = CfgTestRun(Sha1, {}, Utf16).left(40).toUpper();
    EXPECT_EQ(QString::fromLatin1(Digest), SumVal);

    // Re-indented by xmllint, with CRLF line ends, it still checks equal.
    QByteArray Formatted = CfgTestRun(XmlLint, {QStringLiteral("--format"), Name});
    // An empty result would otherwise be written over the file, and the failure would show up
    // later as a load problem.
    ASSERT_FALSE(Formatted.isEmpty());
    Formatted.replace("\n", "\r\n");
    CfgTestWrite(Name, Formatted);
    ASSERT_TRUE(Reload());
    // Both values are compared with the one read before reformatting, so the white space between
    // elements must have no part in the check value.
    EXPECT_EQ(CfgArr[0].stStoredHash, SumVal);
    EXPECT_EQ(CfgArr[0].stCalcHash, SumVal);
}

// ---------------------------------------------------------------------------
// Loading all, damaged and newer files

TEST_F(CfgFileTest, LoadAllSkipsUnnamedAndMissing)
{
    CfgTestFill(CfgArr[1]);
    Save(1);
    // The file exists, but the slot has no name. Reload keeps the cleared name, so the slot must
    // come out as Unnamed and not as Read.
    CfgNames[1].clear();
    std::vector<TCfgLoad> Per;
    // False because none of the three slots was read.
    EXPECT_FALSE(Reload(&Per));
    EXPECT_EQ(Per, (std::vector<TCfgLoad>{TCfgLoad::Missing, TCfgLoad::Unnamed, TCfgLoad::Missing}));
    EXPECT_EQ(CfgArr[1].ConfigReady, 0);
    EXPECT_EQ(CfgArr[1].nIconInd, 0);
}

TEST_F(CfgFileTest, DamagedFileIsToldRestoredFromBackupAndKept)
{
    testutil::TMessageCatcher Messages;
    for (int32_t i = 0; i < 3; ++i) {
        // The files get the icon numbers 1, 2 and 3, so a record filled from the wrong file can be
        // recognised.
        CfgArr[size_t(i)].nIconInd = i + 1;
        Save(i);
    }
    // The second save puts 9 in the file and moves the earlier file with 2 to the backup. After
    // the damage, 2 therefore proves that the backup was used.
    CfgArr[1].nIconInd = 9;
    Save(1); // the earlier file becomes the backup
    QByteArray Data = CfgTestRead(File(1));
    // Cutting the file in half leaves open elements, so it can no longer be parsed.
    CfgTestWrite(File(1), Data.left(Data.size() / 2));

    std::vector<TCfgLoad> Per;
    ASSERT_TRUE(Reload(&Per));
    EXPECT_EQ(Per, (std::vector<TCfgLoad>{TCfgLoad::Read, TCfgLoad::FromBackup, TCfgLoad::Read}));
    // Exactly one message for one damaged file. The ASSERT also protects the access to the first
    // entry below.
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("Config.2"))) << qPrintable(Messages.Messages[0]);
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("PctCfg_2.xml.bad")));
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("backup")));
    EXPECT_EQ(CfgArr[0].nIconInd, 1);
    EXPECT_EQ(CfgArr[1].nIconInd, 2);
    EXPECT_EQ(CfgArr[2].nIconInd, 3);
    // The damaged file is kept under its own name for damaged files and is not deleted.
    EXPECT_TRUE(QFileInfo::exists(XMLConfigDamagedName(File(1))));

    // The next start still has configuration 2, with no message.
    Messages.Messages.clear();
    // Nothing is saved in between. That slot 1 now reads normally shows that the first load put
    // the backup's content in place of the damaged file.
    ASSERT_TRUE(Reload(&Per));
    EXPECT_EQ(Per[1], TCfgLoad::Read);
    EXPECT_EQ(CfgArr[1].nIconInd, 2);
    EXPECT_TRUE(Messages.Messages.isEmpty());

    // Without a backup the configuration keeps its defaults and its name.
    QFile::remove(XMLConfigBackupName(File(1)));
    CfgTestWrite(File(1), "<Pictora><Configuration>");
    ASSERT_TRUE(Reload(&Per));
    EXPECT_EQ(Per[1], TCfgLoad::Damaged);
    EXPECT_EQ(CfgArr[1].nIconInd, 0);
    EXPECT_EQ(CfgNames[1], "Config.2");
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("default")));
}

// A file of another record never shows in the next one's.
TEST_F(CfgFileTest, EachFileReadIntoAFreshDocument)
{
    testutil::TMessageCatcher Messages;
    CfgArr[0].nIconInd = 5;
    // If the document of slot 0 were still in use for the damaged file of slot 1, this 3 would
    // turn up in the second record in place of 0.
    CfgArr[0].cfgContrastMode = 3;
    Save(0);
    CfgTestWrite(File(1), "<Pictora><Configuration><IconNum>");
    std::vector<TCfgLoad> Per;
    Reload(&Per);
    EXPECT_EQ(Per[1], TCfgLoad::Damaged);
    EXPECT_EQ(CfgArr[1].cfgContrastMode, 0);
    EXPECT_EQ(CfgArr[1].ConfigReady, 0);
}

// Well-formed text of another kind is told, and left where it is.
TEST_F(CfgFileTest, OtherDocumentIsToldAndKept)
{
    testutil::TMessageCatcher Messages;
    CfgTestWrite(File(2), "<Other><IconNum>3</IconNum></Other>");
    std::vector<TCfgLoad> Per;
    EXPECT_FALSE(Reload(&Per));
    EXPECT_EQ(Per[2], TCfgLoad::Damaged);
    EXPECT_EQ(CfgArr[2].nIconInd, 0);
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("is not a configuration file")));
    // The result is Damaged as for a broken file, but nothing is renamed here: the content is
    // still under the original name.
    EXPECT_EQ(CfgTestRead(File(2)), "<Other><IconNum>3</IconNum></Other>");
}

// Follows a file one version above the program's through two loads and two saves. Its bytes must
// stay the same throughout.
TEST_F(CfgFileTest, NewerFileIsNotReadNotRenamedNotOverwritten)
{
    testutil::TMessageCatcher Messages;
    CfgNames[1] = QStringLiteral("Lab");
    CfgTestWrite(File(1), "<Pictora Version=\"1030000006\"><Configuration><IconNum>7</IconNum>"
                          "<NameConfig>Lab</NameConfig></Configuration></Pictora>");
    const QByteArray Newer = CfgTestRead(File(1));
    // The second run would find the file missing if the first had renamed it.
    for (int Run = 0; Run < 2; ++Run) {
        std::vector<TCfgLoad> Per;
        Reload(&Per);
        EXPECT_EQ(Per[1], TCfgLoad::Newer);
        EXPECT_EQ(CfgNames[1], "Lab");
        // A name that differs from the default is shown in brackets after it. A slot with the
        // default name shows just that, as checked for slot 0 below.
        EXPECT_EQ(CfgDisplayName(1), "Config.2 (Lab)");
        EXPECT_EQ(CfgArr[1].NameConfig, "Lab");
        EXPECT_EQ(CfgArr[1].ConfigValid, 0);
        EXPECT_EQ(CfgArr[1].nIconInd, 0);
        // The file's version is noted in the record although none of its settings are taken.
        EXPECT_EQ(CfgArr[1].CfgProgVersion, 1030000006u);
    }
    // Captured as the working state and stored: the newer file stays.
    CfgActInd = 1;
    // Valid and ready are set by hand so that these marks cannot be what stops the save. The file
    // must be spared because it is newer.
    CfgArr[1].ConfigValid = -1;
    CfgArr[1].ConfigReady = -1;
    CfgSaveAll(Folder);
    CfgSaveAll(Folder);
    EXPECT_EQ(CfgTestRead(File(1)), Newer);
    // Both reloads and both saves together may give one message, so the user is not told again
    // each time.
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QLatin1String("newer"))) << qPrintable(Messages.Messages[0]);
    EXPECT_EQ(CfgDisplayName(0), "Config.1");

    // Equal version: read.
    CfgTestWrite(File(1), "<Pictora Version=\"1030000005\"><Configuration><IconNum>7</IconNum></Configuration></Pictora>");
    ASSERT_TRUE(Reload());
    EXPECT_EQ(CfgArr[1].nIconInd, 7);
}

TEST_F(CfgFileTest, SaveWritesOnlyAReadyActiveRecord)
{
    CfgActInd = 2;
    // The record is active but not ready, so neither a file nor a backup may appear.
    CfgSaveAll(Folder);
    EXPECT_FALSE(QFileInfo::exists(File(2)));
    EXPECT_FALSE(QFileInfo::exists(XMLConfigBackupName(File(2))));
    CfgArr[2].ConfigReady = -1;
    CfgSaveAll(Folder);
    EXPECT_TRUE(QFileInfo::exists(File(2)));
    EXPECT_FALSE(QFileInfo::exists(File(0)));
    // The first save had no earlier file to keep. The second one turns it into the backup.
    CfgSaveAll(Folder);
    EXPECT_TRUE(QFileInfo::exists(XMLConfigBackupName(File(2))));
}

// ---------------------------------------------------------------------------
// Correction switches

TEST_F(CfgFileTest, CorrectionSwitchesSurviveAChange)
{
    CfgCorrRestore(); // nothing stored yet
    // The first value of each pair is SubtractBkg, the second FlatFieldCorr. This is the state to
    // be stored.
    CfgCameraList = {{true, false}, {false, true}};
    CfgCorrStore();
    // The first two cameras get the opposite of what was stored, so restoring has to change them.
    // The third has no stored partner.
    CfgCameraList = {{false, true}, {true, false}, {true, true}};
    CfgCorrRestore();
    EXPECT_TRUE(CfgCameraList[0].SubtractBkg);
    EXPECT_FALSE(CfgCameraList[0].FlatFieldCorr);
    EXPECT_TRUE(CfgCameraList[1].FlatFieldCorr);
    EXPECT_TRUE(CfgCameraList[2].SubtractBkg); // no stored value: kept
    EXPECT_TRUE(CfgCameraList[2].FlatFieldCorr);

    // An invalid active record stores nothing new.
    CfgArr[0].ConfigValid = 0;
    // Both switches are off here. If storing had gone ahead for the invalid record, the restore
    // would give off; the true below comes from the first store. The list is also shorter than the
    // stored one, and the restore has to cope with that.
    CfgCameraList = {{false, false}};
    CfgCorrStore();
    CfgCorrRestore();
    EXPECT_TRUE(CfgCameraList[0].SubtractBkg);
}

} // namespace
