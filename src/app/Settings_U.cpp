// The global settings file: reading into and writing from the program-wide
// values.
#include "app/Settings_U.h"

#include "app/Config_U.h"
#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrmInspect_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <algorithm>
#include <type_traits>

// Moves the program-wide settings between global variables and one XML document whose root is
// "Pictora". SettingsLoad opens the file and hands it to SettingsReadDocument, which runs the
// section readers in a fixed order, some of them using values that earlier ones set. SettingsSave
// goes the other way and builds a fresh document from the globals and the active image buffer. The
// exit updates instead load the existing file, replace a few keys and put it back; two of them act
// only when a watcher started earlier reports a change. Key tables and the path constants are
// shared by reading and writing, so both sides agree on names.
QString ProgLanguage;
// Supplies the image list that user icons are read into and written from. It may be unset or
// return null; both the reader and the writer then skip the icons.
std::function<TImageList *()> SettingsUserIconsHook;
// Null while nothing is watched. SettingsSaveImgBuffDefaults takes the watcher out, so one start
// serves at most one save.
std::unique_ptr<TPrmInspect> ImgBuffDefaultsWatcher;
// Null while no tool properties are watched. SettingsWatchToolProps refuses to start over an
// existing one, and SettingsSaveToolProps empties it again.
std::unique_ptr<TPrmInspect> ToolPropsWatcher;

namespace {

// Largest BMP taken as a user icon.
constexpr int32_t SetIconBytesMax = 1 << 20;

// Slash-separated node paths from the root element. They are part of the file format: a changed
// path makes the values in existing files read as absent.
const QString SetRoot = QStringLiteral("Pictora");
const QString SetConfig = QStringLiteral("Pictora/Config");
const QString SetFileDlg = QStringLiteral("Pictora/FileDlg");
const QString SetPrint = QStringLiteral("Pictora/PrintPreview");
const QString SetImgBuf = QStringLiteral("Pictora/ImageBuffer");
const QString SetImgList = QStringLiteral("Pictora/ImageBuffer/ImageList");
const QString SetBufList = QStringLiteral("Pictora/ImageBufferList");
const QString SetExp = QStringLiteral("Pictora/Experiment");
const QString SetCom = QStringLiteral("Pictora/COM_settings");
const QString SetContrast = QStringLiteral("Pictora/ContrastCorrection");
const QString SetRulers = QStringLiteral("Pictora/Config/Rulers");
// The legend, scale and magnifier keys live under Config/Tools, which is a different node from the
// Pictora/Tools that holds the custom rectangle sizes and decides whether the display defaults are
// read at all.
const QString SetLegend = QStringLiteral("Pictora/Config/Tools");
const QString SetScale = QStringLiteral("Pictora/Config/Tools/Scale");
const QString SetMagn = QStringLiteral("Pictora/Config/Tools/Magnifier");
const QString SetCustom = QStringLiteral("Pictora/Tools/Rectangle/CustomSize");
const QString SetColors = QStringLiteral("Pictora/Colors");

// The position is the viewer number passed to GraphViewerGetConfig and GraphViewerSetConfig, so
// reordering gives viewers each other's settings. Raising GraphViewerConfigCount without adding a
// name here leaves a null pointer in the array.
const std::array<const char *, GraphViewerConfigCount> SetGraphNames = {
    "GraphViewer_Buffer", "GraphViewer_Tools", "GraphViewer_Eftem", "GraphViewer_Peaks"};

// Pairs an XML key with the member it fills. Reading and writing both walk this table, so a new
// integer setting needs just one new row.
const TXMLField<TGraphViewerConfig, int32_t> SetGraphInts[] = {
    {"CursorStyle", &TGraphViewerConfig::nCursorStyle},
    {"CursorLineStyle", &TGraphViewerConfig::nCursorLineStyle},
    {"PrecisionAxisX", &TGraphViewerConfig::nPrecisionAxisX},
    {"PrecisionAxisY", &TGraphViewerConfig::nPrecisionAxisY},
    {"PrecisionCursorX", &TGraphViewerConfig::nPrecisionCursorX},
    {"PrecisionCursorY", &TGraphViewerConfig::nPrecisionCursorY},
    {"GraphColorMode", &TGraphViewerConfig::nGraphColorMode},
    {"Cursor1Color", &TGraphViewerConfig::nCursor1Color},
    {"Cursor2Color", &TGraphViewerConfig::nCursor2Color},
    {"ActivePalette", &TGraphViewerConfig::nActivePalette},
    {"PassiveGraphColorIndex", &TGraphViewerConfig::nPassiveGraphColorIndex},
    {"ActiveGraphColorIndex", &TGraphViewerConfig::nActiveGraphColorIndex},
    {"MarkerTextSize", &TGraphViewerConfig::nMarkerTextSize},
    {"MarkerTextColor", &TGraphViewerConfig::nMarkerTextColor},
    {"MarkerTextAngle", &TGraphViewerConfig::nMarkerTextAngle},
};

// One key at a time through the field tables' reader and writer.
template <class F> auto SetOneField(F &&Each)
{
    // Wraps a single field in an array of one, because Each expects a whole table. This lets
    // single keys of another type stand between tables without breaking the written order. Each is
    // copied into the returned lambda, so the lambda does not depend on the lifetime of the
    // argument.
    return [Each](const auto &Field) {
        const std::remove_cvref_t<decltype(Field)> One[] = {Field};
        Each(One);
    };
}

// The graph viewers' keys in written order; Each(Table) for each table.
template <class F> void SetGraphKeys(F &&Each)
{
    using G = TGraphViewerConfig;
    Each(SetGraphInts);
    // The string field cannot join the integer table because the member type is part of TXMLField;
    // it goes through the one-element wrapper instead.
    const auto One = SetOneField(Each);
    One(TXMLField<G, QString>{"MarkerTextFont", &G::stMarkerTextFont});
    One(TXMLField<G, int32_t>{"OverlayFontSize", &G::nOverlayFontSize});
}

// The key and member names do not match throughout, for example PaintToolUnits fills
// bIsPaintToolLegUns. The key is what files contain, so a member can be renamed freely but a key
// cannot.
const TXMLField<TToolLegendViewProps, bool> SetLegendSwitches[] = {
    {"PaintToolLegend", &TToolLegendViewProps::bIsPaintToolLegend},
    {"PaintToolPrmName", &TToolLegendViewProps::bIsPaintToolPrmName},
    {"PaintToolLen", &TToolLegendViewProps::bIsPaintToolLen},
    {"PaintToolArea", &TToolLegendViewProps::bIsPaintToolArea},
    {"PaintToolSum", &TToolLegendViewProps::bIsPaintToolSum},
    {"PaintToolUnits", &TToolLegendViewProps::bIsPaintToolLegUns}};

// The tool legend's keys, kept when absent, in written order: Each(Table)
// for each table of plain keys, Styles() for the font-style node among them.
template <class F, class S> void SetLegendKeys(F &&Each, S &&Styles)
{
    using L = TToolLegendViewProps;
    // The same sequence serves XMLReadFields and XMLWriteFields; the caller's Each decides the
    // direction. Styles is a separate callback because the font style is a set of bits in one
    // member and is stored as several Boolean attributes.
    const auto One = SetOneField(Each);
    One(TXMLField<L, int32_t>{"BkgrColor", &L::ToolLegendBkgColor});
    One(TXMLField<L, QString>{"FontName", &L::ToolLegendFontName});
    One(TXMLField<L, int32_t>{"FontSize", &L::ToolLegendFontSize});
    Styles();
    One(TXMLField<L, int32_t>{"FontColor", &L::ToolLegendFontColor});
    Each(SetLegendSwitches);
    One(TXMLField<L, int32_t>{"ToolPrintMode", &L::nToolPrintMode});
    One(TXMLField<L, bool>{"IsMarkActTool", &L::bIsMarkActTool});
}

struct TSetFontStyle {
    const char *Name;
    uint8_t Bit;
};
// The spelling StrykeOut is the attribute name used in both directions. Correcting it would make
// the style in existing files go unread.
const TSetFontStyle SetFontStyles[] = {
    {"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline}, {"StrykeOut", fsStrikeOut}};

// Scale-bar integer keys with the constant an absent key takes, in written order.
struct TSetScaleInt {
    // An empty Attr means the value of the node itself; otherwise it names an attribute on that
    // node. The three Position rows thus share one element: its own value plus the attributes X
    // and Y.
    const char *Name;
    const char *Attr;
    int32_t TScaleViewProps::*Field;
    int32_t Absent;
};
// Unlike the legend keys, an absent scale key does not keep the current value but takes the last
// column, so a file without BkgrColor sets 0x808080 whatever was in force before.
const TSetScaleInt SetScaleInts[] = {
    {"Color", "", &TScaleViewProps::ScaleColor, 65535},
    {"FontColor", "", &TScaleViewProps::ScaleFontColor, 65535},
    {"BkgrColor", "", &TScaleViewProps::ScaleBkgrColor, 0x808080},
    {"Position", "", &TScaleViewProps::ScalePosition, 0},
    {"Position", "X", &TScaleViewProps::ScalePosX, 0},
    {"Position", "Y", &TScaleViewProps::ScalePosY, 0},
    {"Width", "", &TScaleViewProps::ScaleWidth, 0},
    {"Style", "", &TScaleViewProps::ScaleStyle, 0},
    {"Thick", "", &TScaleViewProps::ScaleThick, 0},
    {"Height", "", &TScaleViewProps::ScaleHeight, 0},
    {"FontSize", "", &TScaleViewProps::ScaleFontSize, 0},
};

// Members that hold a Boolean in an int32_t. They are stored as true or false and turned back into
// 1 or 0 on reading, so any other nonzero value comes back as 1.
struct TSetBool32 {
    const char *Name;
    int32_t TMagnifierViewProps::*Field;
};
const TSetBool32 SetMagnKeys[] = {{"MagnCursor", &TMagnifierViewProps::MagnCoordCursorVis},
                                  {"MagnRect", &TMagnifierViewProps::MagnCoordRectVis},
                                  {"MagnWidth", &TMagnifierViewProps::MagnWidthVis}};

// A 32-bit Boolean read as a Boolean, kept when absent.
void SetReadBool32(const TXMLConfig &D, const QString &Root, const char *Node, bool &V)
{
    // V is passed both as the target and as the fallback, which is what keeps it when the key is
    // absent.
    D.GetData(Root, QLatin1String(Node), QString(), V, V);
}

// Accepts blanks around the number but nothing else: " 12 " gives 12, while "", "12px" and numbers
// outside 32 bits fail. On failure V is overwritten with 0, so callers must test the result and
// not rely on an earlier value in V.
bool SetIsInt(const QString &Text, int32_t &V)
{
    bool Ok = false;
    V = Text.trimmed().toInt(&Ok);
    return Ok;
}

// The child elements of Parent in order, at most SettingsListMax of them.
template <class F>
void SetForChildren(const QDomElement &Parent, F Fn)
{
    // Counts every element visited, including those Fn rejects, so a file full of unusable entries
    // also stops at the limit.
    int32_t Taken = 0;
    for (QDomElement E = Parent.firstChildElement(); !E.isNull() && Taken < SettingsListMax;
         E = E.nextSiblingElement(), ++Taken)
        Fn(E);
}

void SetReadConfig(const TXMLConfig &D)
{
    // Reads the raw values into locals first and rebuilds the configuration slots only once their
    // number is settled.
    int32_t Cur = 0;
    D.GetData(SetConfig, QStringLiteral("Current"), QString(), Cur, 0);
    // Starts from the present CfgCount, so it must be read before CfgClear and the assignments
    // below replace the slots.
    int32_t Num = CfgCount;
    D.GetData(SetConfig, QStringLiteral("NumVisibleConfig"), QString(), Num, CfgCount);
    std::vector<QString> Names;
    // Names beyond CfgCountMax are dropped here, which keeps Names.size() within the clamp below
    // and equal to Num.
    SetForChildren(D.GetNode(SetConfig + QStringLiteral("/List")), [&](const QDomElement &E) {
        if (int32_t(Names.size()) < CfgCountMax)
            Names.push_back(E.text());
    });
    // A stored name list outranks NumVisibleConfig: with NumVisibleConfig 5 and three names, three
    // slots are made, so that every slot has a name.
    if (!Names.empty())
        Num = int32_t(Names.size());
    Num = std::clamp(Num, 0, CfgCountMax);
    // Every slot starts from its defaults; nothing is applied here.
    CfgClear(-1);
    // CfgArr, CfgNames and CfgCount have to agree in length before CfgInitAll and
    // CfgSetDefaultName run over the slots.
    CfgArr.assign(size_t(Num), tConfigProg());
    CfgNames.assign(size_t(Num), QString());
    CfgCount = Num;
    CfgInitAll(-1);
    if (Names.empty())
        CfgSetDefaultName(-1);
    else
        CfgNames = Names;
    // Keeps the active index inside the new slots: a stored 7 with three slots becomes 2, and a
    // negative value becomes 0. The inner max keeps the upper bound at 0 when there are no slots,
    // since clamp needs low not above high.
    CfgActInd = std::clamp(Cur, 0, std::max(0, Num - 1));

    TProgSettings &P = ProgSettings;
    // The three colour values fall back to 0.0 when absent, whereas the settings from
    // ColorProcessing on keep what they had.
    D.GetData(SetConfig + QStringLiteral("/Red"), QString(), QStringLiteral("Value"), P.ColorRed, 0.0);
    D.GetData(SetConfig + QStringLiteral("/Green"), QString(), QStringLiteral("Value"), P.ColorGreen, 0.0);
    D.GetData(SetConfig + QStringLiteral("/Blue"), QString(), QStringLiteral("Value"), P.ColorBlue, 0.0);
    D.GetData(SetConfig, QStringLiteral("ColorProcessing"), QString(), P.ColorProcessing, P.ColorProcessing);
    D.GetData(SetConfig, QStringLiteral("AutoShowMeasure"), QString(), P.AutoShowMeasure, P.AutoShowMeasure);
    SetReadBool32(D, SetConfig, "ScreenOffByESC", P.ScreenOffByESC);
    D.GetData(SetConfig, QStringLiteral("DigitsPrecision"), QString(), DigitsPrecision, DigitsPrecision);
    D.GetData(SetConfig, QStringLiteral("SpcDigitsPrecisionX"), QString(), P.SpcDigitsPrecisionX, P.SpcDigitsPrecisionX);
    D.GetData(SetConfig, QStringLiteral("SpcDigitsPrecisionY"), QString(), P.SpcDigitsPrecisionY, P.SpcDigitsPrecisionY);
    D.GetData(SetConfig, QStringLiteral("PeakDigitsPrec"), QString(), P.PeakDigitsPrec, P.PeakDigitsPrec);
}

// Runs before SetReadCarried, which uses the NewImgBaseName read here as a fallback of its own.
void SetReadFileDlgToImageList(const TXMLConfig &D)
{
    TProgSettings &P = ProgSettings;
    D.GetData(SetFileDlg, QStringLiteral("PathToImages"), QString(), FileDlgPathToImages, FileDlgPathToImages);
    for (size_t I = 0; I < 3; ++I) {
        // The order of the keys fixes the meaning of ImgFileFilterIndexes: 0 for the save filter,
        // 1 for the open filter, 2 for the default extension. SettingsSave and SettingsSaveFileDlg
        // use the same indexes.
        static const char *const Keys[] = {"LastSaveFilterIndexImg", "LastOpenFilterIndexImg", "SaveDefaultExt"};
        D.GetData(SetFileDlg, QLatin1String(Keys[I]), QString(), ImgFileFilterIndexes[I], ImgFileFilterIndexes[I]);
    }
    D.GetData(SetFileDlg, QStringLiteral("BurnScale"), QString(), P.BurnScale, P.BurnScale);
    SetReadBool32(D, SetFileDlg, "SaveOmeInfo", P.SaveOmeInfo);
    SetReadBool32(D, SetFileDlg, "Save8bitsByVisRange", P.Save8bitsByVisRange);

    // The names are attributes of the PrintPreview node itself, hence the empty node argument. A
    // braced list like this needs one common pair type, so a field of another type has to be read
    // separately.
    for (auto [Name, Field] : {std::pair{"Left", &P.PrintLeft}, std::pair{"Top", &P.PrintTop},
                               std::pair{"Width", &P.PrintWidth}, std::pair{"Height", &P.PrintHeight},
                               std::pair{"WinState", &P.PrintWinState}})
        D.GetData(SetPrint, QString(), QLatin1String(Name), *Field, *Field);

    D.GetData(SetImgBuf, QStringLiteral("DataLayers"), QString(), P.DataLayers, P.DataLayers);
    D.GetData(SetImgBuf, QStringLiteral("DefImgName"), QString(), NewImgBaseName, QStringLiteral("image"));
    BufPxlReadOptions(D, SetImgBuf);
    D.GetData(SetImgBuf, QStringLiteral("IsToolsBound"), QString(), DefToolsBound, true);
    D.GetData(SetImgBuf, QStringLiteral("MaxImgWndNum"), QString(), P.MaxImgWndNum, 40);
    // Bounds the window limit after reading, so that 0 or a negative number in the file becomes 1
    // and a large one becomes MaxImgWndNumCap.
    P.MaxImgWndNum = std::clamp(P.MaxImgWndNum, 1, MaxImgWndNumCap);
    SetReadBool32(D, SetImgList, "ShowSize", ImgListShowDetails);
    // Read and clamped in 64 bits before narrowing. A stored 4294967297 therefore ends at the last
    // preview size instead of wrapping to 1. ImgPreviewSizes must have at least one entry for the
    // bounds to be valid.
    int64_t Prev = ImgListPreviewIndex;
    D.GetData(SetImgList, QStringLiteral("PreviewSize"), QString(), Prev, Prev);
    ImgListPreviewIndex = int32_t(std::clamp<int64_t>(Prev, 0, int64_t(ImgPreviewSizes.size()) - 1));
}

void SetReadBufferList(const TXMLConfig &D)
{
    TProgSettings &P = ProgSettings;
    D.GetData(SetBufList, QString(), QStringLiteral("Type"), P.ImgBuffListType, 0);
    D.GetData(SetBufList, QString(), QStringLiteral("AutoHide"), P.ImgBuffListAutoHide, false);
    // Serves only as a switch: zero, a negative number or an absent key leaves the list empty. How
    // many entries are taken depends on the child elements, not on this number.
    int64_t Count = 0;
    D.GetData(SetBufList, QString(), QStringLiteral("Count"), Count, 0);
    // Cleared before the early return, so descriptions from a previous read do not survive a file
    // that has none.
    StoredImgBuffInfos.clear();
    if (Count <= 0)
        return;
    SetForChildren(D.GetNode(SetBufList), [](const QDomElement &E) {
        TImgBuffStoredInfo Info;
        // An entry needs a Name attribute, which may be empty, and whole numbers for Length and
        // Type, with Length not negative. One that fails is skipped and the rest are still read.
        if (!E.hasAttribute(QStringLiteral("Name")) || !SetIsInt(E.attribute(QStringLiteral("Length")), Info.BuffLen) ||
            !SetIsInt(E.attribute(QStringLiteral("Type")), Info.BuffType) || Info.BuffLen < 0)
            return;
        Info.BuffName = E.attribute(QStringLiteral("Name"));
        StoredImgBuffInfos.push_back(Info);
    });
}

// Reads the settings of several smaller sections. The Experiment values mostly keep their present
// value when absent, while the numeric COM port values fall to 0.
void SetReadCarried(const TXMLConfig &D)
{
    TProgSettings &P = ProgSettings;
    D.GetData(QStringLiteral("Pictora/SpectraBuffer"), QStringLiteral("Embedded"), QString(), P.SpectraEmbedded, true);
    for (auto [Name, Field] :
         {std::pair{"ScanNumber", &P.ScanNumber}, std::pair{"ScanMode", &P.ScanMode},
          std::pair{"ScanDelay", &P.ScanDelay}, std::pair{"FileFormat", &P.FileFormat},
          std::pair{"FileType", &P.FileType}, std::pair{"UseBuff", &P.UseBuff}})
        D.GetData(SetExp, QLatin1String(Name), QString(), *Field, *Field);
    D.GetData(SetExp, QStringLiteral("ScanDelay"), QStringLiteral("Units"), P.ScanDelayUnits, P.ScanDelayUnits);
    D.GetData(SetExp, QStringLiteral("FileFormat"), QStringLiteral("Quality"), P.FileQuality, P.FileQuality);
    // Falls back to the general image name, which SetReadFileDlgToImageList has to have read
    // already.
    D.GetData(SetExp, QStringLiteral("DefImaName"), QString(), P.DefImaName, NewImgBaseName);
    for (auto [Name, Field] : {std::pair{"SafeMode", &P.SafeMode}, std::pair{"IsBeepMode", &P.IsBeepMode},
                               std::pair{"IsAutoSave", &P.IsAutoSave}})
        D.GetData(SetExp, QLatin1String(Name), QString(), *Field, *Field);

    tCOMportParam &C = CommPortParams;
    D.GetData(SetCom, QStringLiteral("Port"), QString(), C.NamePort, C.NamePort);
    D.GetData(SetCom, QStringLiteral("BaudRate"), QString(), C.BaudRate, 0u);
    D.GetData(SetCom, QStringLiteral("ByteSize"), QString(), C.ByteSize, uint8_t(0));
    D.GetData(SetCom, QStringLiteral("Parity"), QString(), C.Parity, uint8_t(0));
    D.GetData(SetCom, QStringLiteral("StopBits"), QString(), C.StopBits, uint8_t(0));
    D.GetData(SetCom, QStringLiteral("TimeOutSend"), QString(), C.TimeOutSend, 0);
    D.GetData(SetCom, QStringLiteral("TimeOutReceive"), QString(), C.TimeOutReceive, 0);

    for (int32_t I = 0; I < 4; ++I) {
        // Channels are numbered from 1 in the file and from 0 in the arrays, so Channel_1 fills
        // index 0.
        const QString Ch = QStringLiteral("Pictora/GammaCorrCurves/Channel_%1").arg(I + 1);
        D.GetData(Ch, QStringLiteral("X"), QString(), P.GammaCurvesX[size_t(I)]);
        D.GetData(Ch, QStringLiteral("Y"), QString(), P.GammaCurvesY[size_t(I)]);
    }
    TContrastCorrection &K = ContrastCorrection;
    for (auto [Name, Field] : {std::pair{"ZeroMax_Zero", &K.ZeroMax_Zero}, std::pair{"ZeroMax_Max", &K.ZeroMax_Max},
                               std::pair{"MinMax_Min", &K.MinMax_Min}, std::pair{"MinMax_Max", &K.MinMax_Max}})
        D.GetData(SetContrast, QString(), QLatin1String(Name), *Field, *Field);

    int32_t Days = 0;
    // The number of days is handed over through a setter, so it is applied only when GetData
    // reports success; otherwise the setting in force stays.
    if (D.GetData(QStringLiteral("Pictora/Cache"), QStringLiteral("DaysForStore"), QString(), Days, 0))
        ArrSetSwapKeepDays(Days);
    bool Auto = false;
    if (D.GetData(QStringLiteral("Pictora/Panorama"), QStringLiteral("AutoMode"), QString(), Auto, false))
        P.PanoramaAutoMode = Auto;
}

void SetReadIcons(const TXMLConfig &D)
{
    // Both the node and a list are needed before anything is cleared, so a file without icons
    // leaves the present ones in place.
    const QDomElement Icons = D.GetNode(QStringLiteral("Pictora/Icons"));
    TImageList *List = SettingsUserIconsHook ? SettingsUserIconsHook() : nullptr;
    if (Icons.isNull() || !List)
        return;
    List->Images.clear();
    SetForChildren(Icons, [&](const QDomElement &E) {
        if (E.tagName().compare(QLatin1String("Icon"), Qt::CaseInsensitive) != 0)
            return;
        int32_t Size = 0;
        // The call with a null buffer only asks for the number of bytes. The size is checked
        // before the array is allocated, so an entry above 1048576 bytes costs no memory.
        if (!D.GetData(E, QString(), nullptr, Size) || Size <= 0 || Size > SetIconBytesMax)
            return;
        QByteArray Bytes(Size, '\0');
        // The second call fills the buffer, which now has exactly the size reported by the first.
        if (!D.GetData(E, QString(), Bytes.data(), Size))
            return;
        QImage Img;
        if (!Img.loadFromData(Bytes, "BMP"))
            return;
        Img = Img.convertToFormat(QImage::Format_ARGB32);
        // Only images of the list's own width and height are taken; nothing is scaled. A skipped
        // icon leaves no gap, so the ones after it move up by one index.
        if (Img.width() == List->Width && Img.height() == List->Height)
            List->Images.push_back(Img);
    });
}

void SetReadDisplayDefaults(const TXMLConfig &D)
{
    // The stored sizes replace the list instead of adding to it, so reading the same file twice
    // does not double them.
    RectCustomSizes.clear();
    SetForChildren(D.GetNode(SetCustom), [](const QDomElement &E) {
        // Name comparison ignores case, and both Width and Height must parse; an element lacking
        // either is passed over.
        TPoint P{};
        int32_t W = 0, H = 0;
        if (E.tagName().compare(QLatin1String("Size"), Qt::CaseInsensitive) != 0 ||
            !SetIsInt(E.attribute(QStringLiteral("Width")), W) || !SetIsInt(E.attribute(QStringLiteral("Height")), H))
            return;
        P.X = W;
        P.Y = H;
        RectCustomSizes.push_back(P);
    });

    D.GetData(SetRulers, QStringLiteral("Visible"), QString(), DefRulerViewProps.RulerVisible, false);
    D.GetData(SetRulers, QStringLiteral("Color"), QString(), DefRulerViewProps.RulerColor, 65535);

    TToolLegendViewProps &L = DefToolLegendViewProps;
    // Absent legend keys keep their current value because XMLReadFields works directly on L.
    SetLegendKeys([&](const auto &T) { XMLReadFields(D, SetLegend, L, T); },
                  [&] {
                      // A stored set replaces the one in force: a style the
                      // user took off must not come back from before.
                      if (D.IsRootExist(SetLegend + QStringLiteral("/FontStyle")))
                          L.ToolLegendFontStyle = 0;
                      // With bold and italic in force, a stored Bold="true" Italic="false" leaves
                      // just bold, since the bits were cleared first. When the node is absent no
                      // bit is set or cleared.
                      for (const TSetFontStyle &S : SetFontStyles) {
                          bool On = false;
                          if (D.GetData(SetLegend + QStringLiteral("/FontStyle"), QString(), QLatin1String(S.Name),
                                        On, false) &&
                              On)
                              L.ToolLegendFontStyle |= S.Bit;
                      }
                  });

    TScaleViewProps &S = DefScaleViewProps;
    for (const TSetScaleInt &K : SetScaleInts)
        D.GetData(SetScale, QLatin1String(K.Name), QLatin1String(K.Attr), S.*K.Field, K.Absent);
    D.GetData(SetScale, QStringLiteral("Orientation"), QString(), S.ScaleOrient, 0);
    D.GetData(SetScale, QStringLiteral("FontCoeff"), QString(), S.ScaleFontCoeff, 1.0);
    D.GetData(SetScale, QStringLiteral("Visible"), QString(), S.bIsScaleVis, false);
    // Read through a bool so that the int32_t member ends up as exactly 0 or 1. Both backgrounds
    // count as visible when the file says nothing.
    for (auto [Name, Field] : {std::pair{"ScaleBarBkgVis", &S.ScaleBarBkgVis}, std::pair{"ScaleTxtBkgVis", &S.ScaleTxtBkgVis}}) {
        bool On = true;
        D.GetData(SetScale, QLatin1String(Name), QString(), On, true);
        *Field = On ? 1 : 0;
    }
    for (const TSetBool32 &K : SetMagnKeys) {
        bool On = true;
        D.GetData(SetMagn, QLatin1String(K.Name), QString(), On, true);
        DefMagnifierViewProps.*K.Field = On ? 1 : 0;
    }
}

// The colour part stands last because its missing nodes end the method early; anything placed
// after it would be skipped for files without colours.
void SetReadTail(const TXMLConfig &D)
{
    SettingsReadGraphViewers(D);

    QString Lang;
    D.GetData(SetRoot, QStringLiteral("Language"), QString(), Lang, QString());
    // An absent and an empty language are treated alike, so ProgLanguage is not left empty after a
    // read.
    ProgLanguage = Lang.isEmpty() ? QStringLiteral("English") : Lang;

    // The stored value is the correction itself, so a second read does not grow the fonts again.
    int32_t Corr = ScaleFontGrowth;
    // Only the difference is applied. With a growth of 2 in force and 5 stored, the fonts grow by
    // 3; reading the same file again gives 5 - 5 and nothing happens. This relies on
    // ScaleGrowFonts moving ScaleFontGrowth by the amount it is given.
    if (D.GetData(QStringLiteral("Pictora/Design/Font"), QString(), QStringLiteral("HeightCorr"), Corr,
                  ScaleFontGrowth) &&
        Corr != ScaleFontGrowth)
        ScaleGrowFonts(Corr - ScaleFontGrowth);

    if (D.GetNode(SetColors).isNull())
        return;
    D.GetData(SetColors, QStringLiteral("ToolColorsVisible"), QString(), ToolColorsVisible, ToolColorsVisible);
    const QDomElement List = D.GetNode(SetColors + QStringLiteral("/ToolColorsList"));
    // Returning before the clear keeps the current colours when the file has no list.
    if (List.isNull())
        return;
    ToolColorList.clear();
    int32_t Taken = 0;
    for (QDomElement E = List.firstChildElement(QStringLiteral("Color")); !E.isNull() && Taken < SettingsListMax;
         E = E.nextSiblingElement(), ++Taken) {
        bool Ok = false;
        const qlonglong V = E.text().trimmed().toLongLong(&Ok);
        // Accepts a 32-bit colour written as signed or unsigned: -1 and 4294967295 both become
        // 0xFFFFFFFF. Text that is not a number, or does not fit 32 bits either way, is skipped.
        if (Ok && V >= INT32_MIN && V <= UINT32_MAX)
            ToolColorsAdd(uint32_t(V), false);
    }
}

// ---- writing ----

void SetPut(TXMLConfig &D, const QString &Root, const char *Node, const char *Attr, auto Val)
{
    // Val reaches PutData with the type it has at the call, so the casts at the call sites decide
    // how it is handled. With Node and Attr both naming parts below Root, an empty string for
    // either leaves that part out.
    D.PutData(Root, QLatin1String(Node), QLatin1String(Attr), Val, true);
}

void SetWriteLegend(TXMLConfig &D, const TToolLegendViewProps &L)
{
    SetLegendKeys([&](const auto &T) { XMLWriteFields(D, SetLegend, L, T); },
                  [&] {
                      // Writes the cleared styles too, as false. That way the FontStyle node
                      // exists even when no style is set, and the reader knows to clear the old
                      // bits.
                      for (const TSetFontStyle &S : SetFontStyles)
                          SetPut(D, SetLegend + QStringLiteral("/FontStyle"), "", S.Name,
                                 (L.ToolLegendFontStyle & S.Bit) != 0);
                  });
}

// The background switches are part of the full file only.
void SetWriteScale(TXMLConfig &D, const TScaleViewProps &S, bool BkgVis)
{
    // Walks the table the reader uses, so the two stay in step. With BkgVis false the two
    // background keys are not touched, and a document loaded for update keeps the values it had.
    for (const TSetScaleInt &K : SetScaleInts)
        SetPut(D, SetScale, K.Name, K.Attr, S.*K.Field);
    SetPut(D, SetScale, "FontCoeff", "", S.ScaleFontCoeff);
    SetPut(D, SetScale, "Orientation", "", S.ScaleOrient);
    if (BkgVis) {
        SetPut(D, SetScale, "ScaleBarBkgVis", "", S.ScaleBarBkgVis != 0);
        SetPut(D, SetScale, "ScaleTxtBkgVis", "", S.ScaleTxtBkgVis != 0);
    }
    SetPut(D, SetScale, "Visible", "", S.bIsScaleVis);
}

// The settings file of Folder as a document, for the updates at exit: only
// an existing, writable file that parses and has the root "Pictora". A file
// that does not parse is left as it is rather than replaced.
bool SetLoadForUpdate(const QString &Folder, TXMLConfig &D)
{
    // Plain concatenation, with no separator added: the separator must already be part of Folder
    // or of the file name. The other methods that build this path depend on the same rule.
    const QString Name = Folder + QLatin1String(SettingsFileName);
    const QFileInfo Info(Name);
    if (!Info.isFile() || !Info.isWritable())
        return false;
    QFile F(Name);
    if (!F.open(QIODevice::ReadOnly) || !D.LoadFromToStream(F))
        return false;
    // Tells a settings file from any other well-formed XML. The comparison is case-sensitive. On
    // false, D may already hold content, so callers must drop it.
    return D.XMLDoc().documentElement().tagName() == SetRoot;
}

// Saved beside the old file and then put in its place, no backup kept.
void SetSaveUpdate(const QString &Folder, TXMLConfig &D)
{
    D.SetMakeBackUp(false);
    D.SaveConfig(Folder + QLatin1String(SettingsFileName));
}

} // namespace

// Returns false when there is no file, leaving all settings alone. What LoadConfig reports is not
// examined; whether the file was usable is judged by the root check in SettingsReadDocument.
bool SettingsLoad(const QString &Folder)
{
    const QString Name = Folder + QLatin1String(SettingsFileName);
    if (!QFileInfo::exists(Name))
        return false;
    TXMLConfig D;
    D.LoadConfig(Name);
    return SettingsReadDocument(D);
}

void SettingsReadGraphViewers(const TXMLConfig &D)
{
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I) {
        // Starts from the viewer's current configuration, so keys missing in the document keep
        // their values, and hands the result back as a whole.
        TGraphViewerConfig G = GraphViewerGetConfig(I);
        const QString Path = QStringLiteral("Pictora/GraphViewer/") + QLatin1String(SetGraphNames[size_t(I)]);
        SetGraphKeys([&](const auto &T) { XMLReadFields(D, Path, G, T); });
        GraphViewerSetConfig(I, G);
    }
}

bool SettingsReadDocument(const TXMLConfig &D)
{
    // Tested before any reader runs, so a foreign or empty document changes no setting.
    if (!D.IsRootExist(SetRoot))
        return false;
    SetReadConfig(D);
    SetReadFileDlgToImageList(D);
    SetReadBufferList(D);
    SetReadCarried(D);
    SetReadIcons(D);
    // Without this node the rulers, legend, scale and magnifier keep their present defaults, even
    // if Config/Tools has values. SettingsSave therefore creates the node in any case.
    if (!D.GetNode(QStringLiteral("Pictora/Tools")).isNull())
        SetReadDisplayDefaults(D);
    SetReadTail(D);
    return true;
}

void SettingsSave(const QString &Folder)
{
    TXMLConfig D;
    // Starts from an empty document instead of the file on disk, so keys are not merged: what is
    // not put below is absent from the saved file.
    D.NewConfig(SetRoot);
    const TProgSettings &P = ProgSettings;

    SetPut(D, SetConfig, "Current", "", CfgActInd);
    SetPut(D, SetConfig, "NumVisibleConfig", "", CfgCount);
    SetPut(D, SetConfig, "Red", "Value", P.ColorRed);
    SetPut(D, SetConfig, "Green", "Value", P.ColorGreen);
    SetPut(D, SetConfig, "Blue", "Value", P.ColorBlue);
    SetPut(D, SetConfig, "ColorProcessing", "", P.ColorProcessing);
    SetPut(D, SetConfig, "AutoShowMeasure", "", P.AutoShowMeasure);
    SetPut(D, SetConfig, "ScreenOffByESC", "", P.ScreenOffByESC);
    SetPut(D, SetConfig, "DigitsPrecision", "", DigitsPrecision);
    SetPut(D, SetConfig, "SpcDigitsPrecisionX", "", P.SpcDigitsPrecisionX);
    SetPut(D, SetConfig, "SpcDigitsPrecisionY", "", P.SpcDigitsPrecisionY);
    SetPut(D, SetConfig, "PeakDigitsPrec", "", P.PeakDigitsPrec);
    QDomElement List = D.NewNode(SetConfig + QStringLiteral("/List"));
    // Bounded by both lengths, so a name list shorter than CfgCount is not read past its end. On
    // the next load the number of items written here decides the number of slots.
    for (int32_t I = 0; I < CfgCount && size_t(I) < CfgNames.size(); ++I) {
        QDomElement Item = D.XMLDoc().createElement(QStringLiteral("Item"));
        List.appendChild(Item);
        D.PutData(Item, QString(), CfgNames[size_t(I)]);
    }

    SetPut(D, SetFileDlg, "PathToImages", "", FileDlgPathToImages);
    SetPut(D, SetFileDlg, "LastSaveFilterIndexImg", "", ImgFileFilterIndexes[0]);
    SetPut(D, SetFileDlg, "LastOpenFilterIndexImg", "", ImgFileFilterIndexes[1]);
    SetPut(D, SetFileDlg, "SaveDefaultExt", "", ImgFileFilterIndexes[2]);
    SetPut(D, SetFileDlg, "BurnScale", "", P.BurnScale);
    SetPut(D, SetFileDlg, "SaveOmeInfo", "", P.SaveOmeInfo);
    SetPut(D, SetFileDlg, "Save8bitsByVisRange", "", P.Save8bitsByVisRange);

    SetPut(D, SetPrint, "", "Left", P.PrintLeft);
    SetPut(D, SetPrint, "", "Top", P.PrintTop);
    SetPut(D, SetPrint, "", "Width", P.PrintWidth);
    SetPut(D, SetPrint, "", "Height", P.PrintHeight);
    SetPut(D, SetPrint, "", "WinState", P.PrintWinState);

    SetPut(D, SetImgBuf, "DataLayers", "", P.DataLayers);
    SetPut(D, SetImgBuf, "DefImgName", "", NewImgBaseName);
    BufPxlWriteOptions(D, SetImgBuf);
    SetPut(D, SetImgBuf, "IsToolsBound", "", DefToolsBound);
    SetPut(D, SetImgBuf, "MaxImgWndNum", "", P.MaxImgWndNum);
    SetPut(D, SetImgList, "ShowSize", "", ImgListShowDetails);
    SetPut(D, SetImgList, "PreviewSize", "", int64_t(ImgListPreviewIndex));

    // The first buffer is left out: with four buffers, Count is 3 and entries 1 to 3 are written.
    // SetPut has to come before GetNode, because it creates the node that the entries are appended
    // to.
    if (ImgBuffList.size() > 1) {
        SetPut(D, SetBufList, "", "Count", int64_t(ImgBuffList.size() - 1));
        SetPut(D, SetBufList, "", "Type", P.ImgBuffListType);
        SetPut(D, SetBufList, "", "AutoHide", P.ImgBuffListAutoHide);
        QDomElement L = D.GetNode(SetBufList);
        for (size_t I = 1; I < ImgBuffList.size(); ++I) {
            const PImgBuffer B = ImgBuffList[I];
            QDomElement E = D.XMLDoc().createElement(QStringLiteral("ImgBuffer"));
            L.appendChild(E);
            // An empty slot is written with an empty name, type 0 and length 0, so the number of
            // entries still matches Count.
            E.setAttribute(QStringLiteral("Name"), B ? B->NameBuff : QString());
            E.setAttribute(QStringLiteral("Type"), B ? B->iDataType : 0);
            E.setAttribute(QStringLiteral("Length"), B ? ImgBuffGetCount(B) : 0);
        }
    }

    SetPut(D, QStringLiteral("Pictora/SpectraBuffer"), "Embedded", "", P.SpectraEmbedded);
    const tCOMportParam &C = CommPortParams;
    SetPut(D, SetCom, "Port", "", C.NamePort);
    SetPut(D, SetCom, "BaudRate", "", int64_t(C.BaudRate));
    SetPut(D, SetCom, "ByteSize", "", int32_t(C.ByteSize));
    SetPut(D, SetCom, "Parity", "", int32_t(C.Parity));
    SetPut(D, SetCom, "StopBits", "", int32_t(C.StopBits));
    SetPut(D, SetCom, "TimeOutSend", "", C.TimeOutSend);
    SetPut(D, SetCom, "TimeOutReceive", "", C.TimeOutReceive);
    for (int32_t I = 0; I < 4; ++I) {
        const QString Ch = QStringLiteral("Pictora/GammaCorrCurves/Channel_%1").arg(I + 1);
        // The name is there to label the channel; the reader goes by the number in the path and
        // does not look at it.
        SetPut(D, Ch, "", "Name", QString::fromLatin1(GammaChannelNames[size_t(I)]));
        D.PutData(Ch, QStringLiteral("X"), QString(), P.GammaCurvesX[size_t(I)], true);
        D.PutData(Ch, QStringLiteral("Y"), QString(), P.GammaCurvesY[size_t(I)], true);
    }
    const TContrastCorrection &K = ContrastCorrection;
    SetPut(D, SetContrast, "", "ZeroMax_Zero", K.ZeroMax_Zero);
    SetPut(D, SetContrast, "", "ZeroMax_Max", K.ZeroMax_Max);
    SetPut(D, SetContrast, "", "MinMax_Min", K.MinMax_Min);
    SetPut(D, SetContrast, "", "MinMax_Max", K.MinMax_Max);
    SetPut(D, QStringLiteral("Pictora/Cache"), "DaysForStore", "", ArrGetSwapKeepDays());

    const TImageList *Icons = SettingsUserIconsHook ? SettingsUserIconsHook() : nullptr;
    if (Icons && !Icons->Images.empty()) {
        QDomElement Parent = D.NewNode(QStringLiteral("Pictora/Icons"));
        for (const QImage &Img : Icons->Images) {
            QByteArray Bytes;
            // The buffer writes straight into Bytes, so the image is encoded as BMP in memory and
            // its size is known before the bytes go into the node.
            QBuffer Buf(&Bytes);
            Buf.open(QIODevice::WriteOnly);
            Img.save(&Buf, "BMP");
            QDomElement E = D.XMLDoc().createElement(QStringLiteral("Icon"));
            Parent.appendChild(E);
            D.PutData(E, QString(), Bytes.constData(), int32_t(Bytes.size()));
        }
    }
    SetPut(D, QStringLiteral("Pictora/Panorama"), "AutoMode", "", P.PanoramaAutoMode);

    // Created even when there are no custom sizes, because SettingsReadDocument reads the display
    // defaults only if this node exists.
    D.NewNode(QStringLiteral("Pictora/Tools"));
    if (!RectCustomSizes.empty()) {
        QDomElement Parent = D.NewNode(SetCustom);
        for (const TPoint &S : RectCustomSizes) {
            QDomElement E = D.XMLDoc().createElement(QStringLiteral("Size"));
            Parent.appendChild(E);
            E.setAttribute(QStringLiteral("Width"), S.X);
            E.setAttribute(QStringLiteral("Height"), S.Y);
        }
    }
    // What the user set on the active buffer becomes the default of the next start.
    const tImgBuff *Act = ActImgBuff;
    // A reference to either the buffer's properties or the defaults, so the values are not copied.
    // The legend and scale below choose in the same way, while the magnifier is taken from its
    // defaults.
    const TRulerViewProps &R = Act ? Act->RulerViewProps : DefRulerViewProps;
    SetPut(D, SetRulers, "Visible", "", R.RulerVisible);
    SetPut(D, SetRulers, "Color", "", R.RulerColor);
    SetWriteLegend(D, Act ? Act->ToolLegendViewProps : DefToolLegendViewProps);
    SetWriteScale(D, Act ? Act->ScaleViewProps : DefScaleViewProps, true);
    for (const TSetBool32 &M : SetMagnKeys)
        SetPut(D, SetMagn, M.Name, "", DefMagnifierViewProps.*M.Field != 0);

    SetPut(D, SetRoot, "Language", "", ProgLanguage);
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I) {
        const TGraphViewerConfig G = GraphViewerGetConfig(I);
        const QString Path = QStringLiteral("Pictora/GraphViewer/") + QLatin1String(SetGraphNames[size_t(I)]);
        SetGraphKeys([&](const auto &T) { XMLWriteFields(D, Path, G, T); });
    }
    SetPut(D, QStringLiteral("Pictora/Design/Font"), "", "HeightCorr", ScaleFontGrowth);
    if (D.PutData(SetColors, QStringLiteral("ToolColorsVisible"), QString(), ToolColorsVisible, true) &&
        !ToolColorList.empty()) {
        // An empty colour list writes no node, which on reading means keeping the current colours
        // and not clearing them.
        QDomElement Parent = D.NewNode(SetColors + QStringLiteral("/ToolColorsList"));
        for (uint32_t Col : ToolColorList) {
            QDomElement E = D.XMLDoc().createElement(QStringLiteral("Color"));
            Parent.appendChild(E);
            // Written as a signed number: 0xFFFFFFFF is stored as -1, which the range test on
            // reading accepts and turns back.
            D.PutData(E, QString(), QString::number(int32_t(Col)));
        }
    }

    // A full save replaces the whole content and keeps a backup; the small updates at exit turn
    // this off.
    D.SetMakeBackUp(true);
    D.SaveConfig(Folder + QLatin1String(SettingsFileName));
}

// Returns the strings, ProgSettings and both watchers to their starting state. The icon hook is
// left alone, so one installed earlier survives this call.
void SettingsUInit()
{
    ProgLanguage.clear();
    FileDlgPathToImages.clear();
    ProgSettings = TProgSettings();
    ImgBuffDefaultsWatcher.reset();
    ToolPropsWatcher.reset();
}

// Also drops the icon hook, releasing whatever its function object captured.
void SettingsUDone()
{
    SettingsUInit();
    SettingsUserIconsHook = nullptr;
}

// ---------------------------------------------------------------------------
// Updates at exit

void SettingsWatchImgBuffDefaults()
{
    // With a folder that cannot be written no watcher is made, and the save at exit then does
    // nothing.
    if (!SvcCanWriteFolder(ProgSettingsFolder))
        return;
    // An existing watcher is reused, so calling this twice is not an error, unlike with
    // SettingsWatchToolProps.
    if (!ImgBuffDefaultsWatcher)
        ImgBuffDefaultsWatcher = std::make_unique<TPrmInspect>();
    ImgBuffDefaultsWatcher->AddPrm(NewImgBaseName, QStringLiteral("DefImgName"));
    ImgBuffDefaultsWatcher->AddPrm(ProgLanguage, QStringLiteral("Language"));
}

// Watches fields inside the active buffer itself and not copies of them, so that buffer must live
// as long as the watcher is used. Without an active buffer or a writable folder it returns
// quietly; a second start throws.
void SettingsWatchToolProps()
{
    if (!SvcCanWriteFolder(ProgSettingsFolder) || !ActImgBuff)
        return;
    if (ToolPropsWatcher)
        throw EPictoraError("Tool parameters inspector already started!");
    // Filled as a local and handed over at the end. If a translation or AddPrm throws on the way,
    // ToolPropsWatcher stays null and a later start is still possible.
    auto W = std::make_unique<TPrmInspect>();
    TScaleViewProps &S = ActImgBuff->ScaleViewProps;
    TToolLegendViewProps &L = ActImgBuff->ToolLegendViewProps;
    auto T = [](const char *Text) { return LngTranslate(QString::fromLatin1(Text)); };
    W->AddPrm(S.ScaleColor, T("<$Scale Color$>"));
    W->AddPrm(S.ScaleBkgrColor, T("<$Scale Background$>"));
    // The labels are what the user sees in the question at exit. Several fields share one on
    // purpose of SetChangedList, which names it once: position, X and Y all appear as a single
    // scale position.
    W->AddPrm(S.ScalePosition, T("<$Scale Position$>"));
    W->AddPrm(S.ScalePosX, T("<$Scale Position$>"));
    W->AddPrm(S.ScalePosY, T("<$Scale Position$>"));
    W->AddPrm(S.ScaleWidth, T("<$Scale Size$>"));
    W->AddPrm(S.ScaleStyle, T("<$Scale Style$>"));
    W->AddPrm(S.ScaleThick, T("<$Scale Thickness$>"));
    W->AddPrm(S.ScaleHeight, T("<$Scale Size$>"));
    W->AddPrm(S.ScaleFontSize, T("<$Scale Font size$>"));
    W->AddPrm(S.ScaleFontCoeff, T("<$Scale Font coeff$>"));
    W->AddPrm(S.ScaleFontColor, T("<$Scale Font Color$>"));
    W->AddPrm(S.ScaleOrient, T("<$Scale Orientation$>"));
    W->AddPrmLongBool(S.ScaleBarBkgVis, T("<$Scale Bar Bkg.Visibility$>"));
    W->AddPrmLongBool(S.ScaleTxtBkgVis, T("<$Scale Text Bkg.Visibility$>"));
    W->AddPrm(S.bIsScaleVis, T("<$Scale Visible$>"));
    W->AddPrm(L.ToolLegendBkgColor, T("<$Legend Background$>"));
    W->AddPrm(L.ToolLegendFontName, T("<$Legend Font$>"));
    W->AddPrm(L.ToolLegendFontSize, T("<$Legend Font Size$>"));
    // The style is a set of bits and not a number to show, so it is watched as one raw byte by
    // address and length.
    W->AddPrm(&L.ToolLegendFontStyle, 1, T("<$Legend Font Style$>"));
    W->AddPrm(L.ToolLegendFontColor, T("<$Legend Font Color$>"));
    W->AddPrm(L.bIsPaintToolLegend, T("<$Tool Legend Visibility$>"));
    W->AddPrm(L.bIsPaintToolPrmName, T("<$Tool Legend Name Visibility$>"));
    W->AddPrm(L.bIsPaintToolLen, T("<$Tool Legend Len Visibility$>"));
    W->AddPrm(L.bIsPaintToolArea, T("<$Tool Legend Area Visibility$>"));
    W->AddPrm(L.bIsPaintToolSum, T("<$Tool Legend Sum Visibility$>"));
    W->AddPrm(L.bIsPaintToolLegUns, T("<$Tool Legend Units Visibility$>"));
    ToolPropsWatcher = std::move(W);
}

namespace {
// Joins the labels of the changed fields with commas. A label already in the text is not added
// again, so moving the scale in both X and Y yields one entry. Info is refilled by the watcher at
// each step.
QString SetChangedList(TPrmInspect &W)
{
    QString List;
    QString Info;
    for (bool Ok = W.GetFirstModifiedPrm(Info); Ok; Ok = W.GetNextModifiedPrm(Info)) {
        if (List.isEmpty())
            List = Info;
        else if (!List.contains(Info))
            List += QStringLiteral(", ") + Info;
    }
    return List;
}
} // namespace

// Looks without consuming: the watcher stays in place and can still drive the save. Returns an
// empty string when nothing is watched.
QString SettingsChangedToolProps()
{
    return ToolPropsWatcher ? SetChangedList(*ToolPropsWatcher) : QString();
}

void SettingsSaveImgBuffDefaults()
{
    // Moving the watcher out ends the watch on every path, including the early returns, so a
    // second call finds null and does nothing.
    const std::unique_ptr<TPrmInspect> W = std::move(ImgBuffDefaultsWatcher);
    TXMLConfig D;
    if (!W || !W->IsAnyPrmModified() || !SetLoadForUpdate(ProgSettingsFolder, D))
        return;
    // Both values are written even if just one changed; the unchanged one is replaced by its
    // current value. Everything else in the loaded document stays as it was.
    SetPut(D, SetImgBuf, "DefImgName", "", NewImgBaseName);
    SetPut(D, SetRoot, "Language", "", ProgLanguage);
    SetSaveUpdate(ProgSettingsFolder, D);
}

void SettingsSaveToolProps()
{
    // Taken out before any test, so after a refusal or a failed load the user is not asked again.
    const std::unique_ptr<TPrmInspect> W = std::move(ToolPropsWatcher);
    if (!W || !W->IsAnyPrmModified() || !ActImgBuff)
        return;
    TXMLConfig D;
    // The file is loaded before the question is put, so nobody is asked about changes that could
    // not be stored.
    if (!SetLoadForUpdate(ProgSettingsFolder, D))
        return;
    const QString Changed = SetChangedList(*W);
    // Unattended, the changes are kept: nobody said no.
    if (!MsgUnattended &&
        !MsgConfirm({LngTranslate(QStringLiteral("<$Tools properties was changed. Save it?$>")),
                     LngTranslate(QStringLiteral("<$Changed properties:$>")), Changed}))
        return;
    // Takes the values from the buffer that is active now. False leaves the background switches in
    // the file as they were.
    SetWriteScale(D, ActImgBuff->ScaleViewProps, false);
    SetWriteLegend(D, ActImgBuff->ToolLegendViewProps);
    SetSaveUpdate(ProgSettingsFolder, D);
}

// Updates values in the elements the file already has and leaves its other content alone. It needs
// no watcher and writes whenever the folder is writable and the file loads.
void SettingsSaveFileDlg(const QString &Folder)
{
    TXMLConfig D;
    if (!SvcCanWriteFolder(Folder) || !SetLoadForUpdate(Folder, D))
        return;
    const QDomElement Root = D.XMLDoc().documentElement();
    QDomElement Cur = Root.firstChildElement(QStringLiteral("Config")).firstChildElement(QStringLiteral("Current"));
    // An element with child elements is not a plain value, and putting text into it could damage
    // its structure, so it is left alone. The loop below applies the same test.
    if (!Cur.isNull() && Cur.firstChildElement().isNull())
        D.PutData(Cur, QString(), QString::number(CfgActInd));
    QDomElement Dlg = Root.firstChildElement(QStringLiteral("FileDlg"));
    if (!Dlg.isNull()) {
        bool HasOme = false;
        for (QDomElement E = Dlg.firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
            if (!E.firstChildElement().isNull())
                continue;
            // Lower-cased so that keys are found however the file spells them, whereas the Config,
            // Current and FileDlg elements above must match exactly.
            const QString N = E.tagName().toLower();
            if (N == QLatin1String("pathtoimages"))
                D.PutData(E, QString(), FileDlgPathToImages);
            else if (N == QLatin1String("lastsavefilterindeximg"))
                D.PutData(E, QString(), QString::number(ImgFileFilterIndexes[0]));
            else if (N == QLatin1String("lastopenfilterindeximg"))
                D.PutData(E, QString(), QString::number(ImgFileFilterIndexes[1]));
            else if (N == QLatin1String("saveomeinfo")) {
                D.PutData(E, QString(), ProgSettings.SaveOmeInfo ? "true" : "false");
                HasOme = true;
            }
        }
        // SaveOmeInfo is the one key added when the loop did not find it, and only inside an
        // existing FileDlg node; the others are updated only where present.
        if (!HasOme)
            SetPut(D, SetFileDlg, "SaveOmeInfo", "", ProgSettings.SaveOmeInfo);
    }
    SetSaveUpdate(Folder, D);
}
