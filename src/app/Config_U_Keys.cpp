// The keys of a configuration file: one list of keys serves the writer and
// the reader, so that a key's name, place and default are written once.
#include "app/Config_U.h"

#include "app/Config_U_Tables.h"
#include "app/Main_U.h"
#include "gallery/ImgBuffWnd_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/XMLConfig_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>

namespace {

// Elements in the paths handed to TXMLConfig are separated by a double slash, which is why PathOf
// doubles the single slashes used in the key list. The overlay settings receive this same root, so
// both kinds of key land under one element.
const QString CfgKeysRoot = QStringLiteral("Pictora//Configuration");

// Visits one key at a time: writes the field, or reads it with the reader's
// default. Paths are below "Configuration", "/" between elements.
class TCfgKeyVisitor {
public:
    // The reader passes only In and the writer only Out; the unused side stays null and is never
    // dereferenced, because each method tests Reading() first. Neither document is owned, so both
    // must outlive the visitor.
    TCfgKeyVisitor(TXMLConfig *Out, const TXMLConfig *In) : FOut(Out), FIn(In) {}
    bool Reading() const { return FIn != nullptr; }

    // Turns "WaterMark/FontSize" into "Pictora//Configuration//WaterMark//FontSize". A null or
    // empty Sub gives the root element itself. The result must not be passed through again, since
    // its slashes would be doubled a second time; the methods that take a QString path expect it
    // finished.
    static QString PathOf(const char *Sub)
    {
        QString P = CfgKeysRoot;
        if (Sub && *Sub)
            P += QStringLiteral("//") + QString::fromLatin1(Sub).replace(u'/', QStringLiteral("//"));
        return P;
    }
    // A null attribute name becomes an empty string, which addresses the text of the element
    // instead of one of its attributes.
    static QString Atr(const char *A) { return A ? QString::fromLatin1(A) : QString(); }

    // Def is taken by value, so a caller may pass the field itself as its own default: a missing
    // key then leaves the field as it was. V also starts as Def, which covers a GetData that does
    // not touch it.
    void Bool(const char *Path, const char *Attr, bool &F, bool Def)
    {
        if (Reading()) {
            bool V = Def;
            FIn->GetData(PathOf(Path), QString(), Atr(Attr), V, Def);
            F = V;
        } else {
            FOut->PutData(PathOf(Path), QString(), Atr(Attr), F, true);
        }
    }
    // For switches kept as int32 but stored as Boolean. Any non-zero value is written as true and
    // comes back as -1, so a field holding 1 reads back as -1; code using these fields should test
    // for non-zero and not compare with 1.
    void Bool32(const char *Path, const char *Attr, int32_t &F, bool Def)
    {
        bool B = F != 0;
        Bool(Path, Attr, B, Def);
        // The field is normalised only when reading, because the writer works on a record its
        // caller declared const.
        if (Reading())
            F = B ? -1 : 0;
    }
    // A value outside Lo..Hi counts as missing.
    void Int(const char *Path, const char *Attr, int32_t &F, int32_t Def,
             int32_t Lo = INT32_MIN, int32_t Hi = INT32_MAX)
    {
        if (Reading()) {
            int32_t V = Def;
            FIn->GetData(PathOf(Path), QString(), Atr(Attr), V, Def);
            // A value out of range is replaced by Def, not clamped to the nearer limit: with Lo 1
            // and Hi 10, a stored 50 gives Def and not 10. Def itself is not checked, and the
            // writer stores the field without a range test.
            F = (V >= Lo && V <= Hi) ? V : Def;
        } else {
            FOut->PutData(PathOf(Path), QString(), Atr(Attr), F, true);
        }
    }
    // Written as int32, read unsigned.
    void Color(const char *Path, const char *Attr, uint32_t &F, uint32_t Def)
    {
        if (Reading()) {
            uint32_t V = Def;
            FIn->GetData(PathOf(Path), QString(), Atr(Attr), V, Def);
            F = V;
        } else {
            // The cast keeps the bits, so a colour with the top bit set goes out as a negative
            // number: 0xFF00FF00 is written as -16711936.
            FOut->PutData(PathOf(Path), QString(), Atr(Attr), int32_t(F), true);
        }
    }
    void Double(const char *Path, const char *Attr, double &F, double Def)
    {
        if (Reading()) {
            double V = Def;
            FIn->GetData(PathOf(Path), QString(), Atr(Attr), V, Def);
            F = V;
        } else {
            FOut->PutData(PathOf(Path), QString(), Atr(Attr), F, true);
        }
    }
    void Str(const char *Path, const char *Attr, QString &F, const QString &Def)
    {
        if (Reading()) {
            // Def is a reference here and may be the very string F refers to, as with NameConfig.
            // Reading into a separate V keeps the default intact until GetData has finished with
            // it.
            QString V;
            FIn->GetData(PathOf(Path), QString(), Atr(Attr), V, Def);
            F = V;
        } else {
            FOut->PutData(PathOf(Path), QString(), Atr(Attr), F, true);
        }
    }
    // Takes a finished path and has no Def parameter: the bytes already in the field serve as the
    // default, passed as a separate QByteArray.
    void Ansi(const QString &Path, const char *Attr, QByteArray &F)
    {
        if (Reading()) {
            QByteArray V;
            FIn->GetData(Path, QString(), Atr(Attr), V, QByteArray(F));
            F = V;
        } else {
            FOut->PutData(Path, QString(), Atr(Attr), F, true);
        }
    }
    // Same rules as Int, for callers that build a numbered node path once and read several
    // attributes from it.
    void IntAt(const QString &Path, const char *Attr, int32_t &F, int32_t Def,
               int32_t Lo = INT32_MIN, int32_t Hi = INT32_MAX)
    {
        if (Reading()) {
            int32_t V = Def;
            FIn->GetData(Path, QString(), Atr(Attr), V, Def);
            F = (V >= Lo && V <= Hi) ? V : Def;
        } else {
            FOut->PutData(Path, QString(), Atr(Attr), F, true);
        }
    }
    // Same conversion as Bool32, for a finished path: non-zero is written as true, and true is
    // read as -1.
    void Bool32At(const QString &Path, const char *Attr, int32_t &F, bool Def)
    {
        if (Reading()) {
            bool V = Def;
            FIn->GetData(Path, QString(), Atr(Attr), V, Def);
            F = V ? -1 : 0;
        } else {
            FOut->PutData(Path, QString(), Atr(Attr), F != 0, true);
        }
    }
    // 22 entries, two hex digits each. Read: entries the text lacks are
    // false, a missing or empty element leaves the field and clears Defined.
    void BoolArr(const char *Path, std::array<bool, CfgToolBtnCount> &F, bool &Defined,
                 bool FirstOn)
    {
        const QString P = PathOf(Path);
        if (!Reading()) {
            // The array is written whatever Defined says; the flag is only a result of reading.
            FOut->PutData(P, QString(), QString(), TDynBooleanArr(F.begin(), F.end()), true);
            return;
        }
        TDynBooleanArr Stored;
        // The existence test comes first so that a missing or empty element is reported through
        // Defined and not taken for a list of switches that are all off.
        if (!FIn->IsRootDataExist(P) || !FIn->GetData(P, QString(), QString(), Stored)) {
            Defined = false;
            return;
        }
        // Starts all false, so a text with 5 entries sets entries 0 to 4 and leaves 5 to 21 off.
        // Entries beyond the array size are ignored.
        std::array<bool, CfgToolBtnCount> V{};
        for (size_t i = 0; i < V.size() && i < Stored.size(); ++i)
            V[i] = Stored[i];
        // Entry 0 is forced on even if the text stores it as off. This applies only when data was
        // found, as the early return above skips it.
        if (FirstOn)
            V[0] = true;
        F = V;
        Defined = true;
    }
    // The four style bits as Boolean attributes; Clear empties the set first,
    // otherwise each style read true is added and none is taken away.
    void Styles(const char *Path, uint8_t &Set, bool Clear, bool BoldDef)
    {
        // The position in this list is the bit number: Bold is 1, Italic 2, Underline 4, StrykeOut
        // 8. The strings are the attribute names in the file, so a changed spelling would make
        // stored values look missing.
        static const char *const Names[4] = {"Bold", "Italic", "Underline", "StrykeOut"};
        if (Reading() && Clear)
            Set = 0;
        for (int i = 0; i < 4; ++i) {
            bool On = (Set >> i) & 1;
            // Only Bold can default to true. Without Clear, a set of 2 and a file with no style
            // attributes gives 3 when BoldDef is true: Bold is added and Italic stays, even though
            // its attribute read false.
            Bool(Path, Names[i], On, i == 0 && BoldDef);
            if (Reading() && On)
                Set = uint8_t(Set | (1 << i));
        }
    }
    // Overlay logo bytes as the text of "TEM/Logo".
    void Logo(std::optional<QByteArray> &Stream)
    {
        const QString P = PathOf("TEM/Logo");
        if (!Reading()) {
            // An absent or empty logo writes no node.
            if (Stream && !Stream->isEmpty())
                FOut->PutData(P, QString(), QString(), Stream->constData(), int32_t(Stream->size()), true);
            return;
        }
        // No node leaves Stream as it was, which differs from a node without usable bytes: that
        // one ends as a present but empty array.
        if (!FIn->IsRootExist(P))
            return;
        int32_t Size = 0;
        QByteArray Bytes;
        // The first call passes no buffer and only obtains the size; the second fills the array
        // resized to it. If the second call fails, the bytes are dropped so that no half-filled
        // data reaches the record.
        if (FIn->GetData(P, QString(), QString(), nullptr, Size) && Size > 0) {
            Bytes.resize(Size);
            if (!FIn->GetData(P, QString(), QString(), Bytes.data(), Size))
                Bytes.clear();
        }
        Stream = Bytes;
    }

    TXMLConfig *FOut;
    const TXMLConfig *FIn;
};

// Most defaults are the values the header already holds, so when reading it must have been filled
// with sensible values beforehand. Window n uses the node WndHdr_n, counted from 0.
void CfgVisitWndHdr(TCfgKeyVisitor &V, int32_t n, Config_H::tWndHdr &H)
{
    const QString P = TCfgKeyVisitor::PathOf("ImgWndHdrArr") + QStringLiteral("//WndHdr_%1").arg(n);
    // A header with no width or height is not written at all. On reading there is no such
    // shortcut, and the keys of a missing node simply take their defaults.
    if (!V.Reading() && (H.w == 0 || H.h == 0))
        return;
    V.IntAt(P, "X", H.x, H.x);
    V.IntAt(P, "Y", H.y, H.y);
    V.IntAt(P, "W", H.w, H.w);
    V.IntAt(P, "H", H.h, H.h);
    // -1 is allowed besides the buffer indexes 0 to CfgLbuffImgMax - 1, and it also replaces an
    // index out of range.
    V.IntAt(P, "T", H.t, -1, -1, CfgLbuffImgMax - 1);
    V.IntAt(P, "HP", H.hp, H.hp);
    V.IntAt(P, "VP", H.vp, H.vp);
    V.IntAt(P, "WS", H.ws, H.ws);
    V.Bool32At(P, "VS", H.vs, H.vs != 0);
    V.Ansi(P, "Name", H.Name);
    V.IntAt(P, "zc", H.zc, H.zc);
    V.Bool32At(P, "IsMagnVisible", H.MagnVis, H.MagnVis != 0);
    // These four have fixed defaults: a missing key overwrites the old position and size with
    // INT32_MAX or -1 instead of keeping them.
    V.IntAt(P, "MagnLeft", H.MagnLeft, INT32_MAX);
    V.IntAt(P, "MagnTop", H.MagnTop, INT32_MAX);
    V.IntAt(P, "MagnWidth", H.MagnWidth, -1);
    V.IntAt(P, "MagnHeight", H.MagnHeight, -1);
    V.IntAt(P, "CurrTool", H.CurrToolType, 0, 0, ToolTypeCount - 1);
}

// Walks the whole key list in either direction. A default is the record's current value, a
// constant or the live state of the program, so the result of reading an incomplete file depends
// on what the record and the main window held before. The order matters where a later key uses an
// earlier one: image sizes need LbuffImg, and the single and search windows need the first window
// header.
void CfgVisitKeys(TCfgKeyVisitor &V, tConfigProg &R)
{
    const tImgBuff &M = MainImgBuff;
    const bool Rd = V.Reading();

    // General keys
    V.Str("NameConfig", nullptr, R.NameConfig, R.NameConfig);
    V.Int("IconNum", nullptr, R.nIconInd, 0);
    V.Bool32("ClearAllImgOnResizeBuff", nullptr, R.cfgClearAllImgOnResizeBuff, R.cfgClearAllImgOnResizeBuff != 0);
    V.Bool32("RestoreScanPosOnChangeCfg", nullptr, R.cfgRestoreScanPosOnChangeCfg, R.cfgRestoreScanPosOnChangeCfg != 0);
    V.Int("NumSpcWnd", nullptr, R.NumSpcWnd, R.NumSpcWnd);
    V.Int("LbuffSpc", nullptr, R.LbuffSpc, R.LbuffSpc);
    V.Bool32("SetSizeAllImgAsCCD", nullptr, R.cfgSetSizeAllImgAsCCD, R.cfgSetSizeAllImgAsCCD != 0);
    V.Int("ContrastMode", nullptr, R.cfgContrastMode, R.cfgContrastMode);
    V.Bool("PromptSaveOnCalibrate", nullptr, R.cfgPromptSaveOnCalibrate, true);
    V.Bool("IsZoomImgByWnd", nullptr, R.cfgIsZoomImgByWnd, R.cfgIsZoomImgByWnd);
    V.Bool("IsZoomImgByWndFFT", nullptr, R.cfgIsZoomImgByWndFFT, R.cfgIsZoomImgByWndFFT);
    V.Int("DefMetricUnit", nullptr, R.cfgDefMetricUnit, R.cfgDefMetricUnit, 0, CfgMetricUnitMax);
    V.Bool32("PnlFileVisible", nullptr, R.cfg_PnlFileVisible, R.cfg_PnlFileVisible != 0);
    V.Bool32("SingleImgWnd", nullptr, R.SingleImgWnd, R.SingleImgWnd != 0);
    V.Bool32("PnlIndexesVisible", nullptr, R.cfgVisibleIndexesPanel, R.cfgVisibleIndexesPanel != 0);
    V.Int("ImgBuffDataType", nullptr, R.cfgImgBuffDataType, DefImgDataType);
    // The valid types are not a continuous range, so Int cannot check them. Anything else, an
    // unsuitable default included, becomes 9; when writing, the value goes out unchanged.
    if (Rd && !CfgIsBuffDataType(R.cfgImgBuffDataType))
        R.cfgImgBuffDataType = 9;
    // Must be read before the image sizes below, whose number is derived from it. The lower limit
    // of 1 makes a stored 0 fall back to the record's value.
    V.Int("LbuffImg", nullptr, R.LbuffImg, R.LbuffImg, 1, CfgLbuffImgMax);
    V.Int("NumImgWnd", nullptr, R.NumImgWnd, R.NumImgWnd, 0, CfgImgWndCount);
    V.Int("CursorType", nullptr, R.cfg_DefCursorType, ImgToolStateGet()->DefCursorType);
    V.Int("ActBuffInd", nullptr, R.cfgActBuffInd, 0);
    V.Int("ShiftBits", nullptr, R.cfgShiftBitsNum, MainCfgSettings.ShiftBitsNum);
    // This key is only written; on reading the field keeps the value the record had.
    if (!Rd)
        V.Bool("ScanAllImgCorr", nullptr, R.cfgScanAllImgCorr, false);
    // Only this array has its first entry forced on. Each array has its own flag telling whether
    // the file supplied it.
    V.BoolArr("ToolButtonsVis", R.ImgWndToolBtnVis, R.cfg_ImgWndBtnDefined, true);
    V.BoolArr("OprBuffToolsBtnVisible", R.cfgOprBuffToolsBtnVisible, R.cfg_OprToolsBtnVsDefined, false);
    V.BoolArr("FftBuffToolsBtnVisible", R.cfgFftBuffToolsBtnVisible, R.cfg_FftToolsBtnVsDefined, false);
    // The empty path makes this an attribute of the root configuration element.
    V.Bool("", "SingleToolButtonWndMode", R.cfgSingleToolButtonWndMode, false);

    // Image windows; the single and search windows default to the first.
    for (int32_t n = 0; n < CfgImgWndCount; ++n)
        CfgVisitWndHdr(V, n, R.ImgWndHdrArr[size_t(n)]);
    // A reference taken after the loop, so the defaults below come from the first window as just
    // read. Moved above the loop, the block would use the record's old position.
    const Config_H::tWndHdr &H0 = R.ImgWndHdrArr[0];
    V.Int("SingleImgWnd", "X", R.SingleImgWndHdr.x, H0.x);
    V.Int("SingleImgWnd", "Y", R.SingleImgWndHdr.y, H0.y);
    V.Int("SingleImgWnd", "ZC", R.SingleImgWndHdr.zc, H0.zc);
    // These keys are read but not written. If absent, the search window takes its place, size and
    // zc from the first window.
    if (Rd) {
        V.Bool32("SingleImgWnd", "IsSingleMagnVis", R.SingleImgWndHdr.MagnVis, H0.MagnVis != 0);
        V.Int("SearchImgWnd", "X", R.SearchImgWndHdr.x, H0.x);
        V.Int("SearchImgWnd", "Y", R.SearchImgWndHdr.y, H0.y);
        V.Int("SearchImgWnd", "W", R.SearchImgWndHdr.w, H0.w);
        V.Int("SearchImgWnd", "H", R.SearchImgWndHdr.h, H0.h);
        V.Int("SearchImgWnd", "ZC", R.SearchImgWndHdr.zc, H0.zc);
    }

    // Graph buffer, image sizes, printing
    V.Bool32("Graph/GraphBuffer", "Visible", R.cfgGraphBufferVisible, ImgBuffWndSwitches.GraphBufferVisible);
    V.Bool32("Graph/GraphBuffer/ClearOnChangeConfig", nullptr, R.cfgClearGraphBuffOnChangeCfg, R.cfgClearGraphBuffOnChangeCfg != 0);
    V.Int("Graph/GraphBuffer/Height", nullptr, R.cfg_SpcBufferHeight, ImgBuffWndSwitches.GraphPanelHeight);
    // Uses LbuffImg as it stands now, which on reading is the value already taken from the file
    // and checked.
    const int32_t Sizes = CfgStoredImgSizes(R.LbuffImg);
    for (int32_t k = 1; k <= Sizes; ++k) {
        const QString P = TCfgKeyVisitor::PathOf("ImgSizeArr") + QStringLiteral("//Image_%1").arg(k);
        // Nodes count from 1 and the array from 0, so Image_1 belongs to entry 0.
        tSizeWH &S = R.cfg_ImgSizeArr[size_t(k - 1)];
        // A negative side, or one above CfgImgSideMax, reads as 0. Each side is checked by itself,
        // so one can become 0 while the other keeps its value.
        V.IntAt(P, "W", S.W, 0, 0, CfgImgSideMax);
        V.IntAt(P, "H", S.H, 0, 0, CfgImgSideMax);
    }
    V.Bool32("PrintPreview/PrintComments", nullptr, R.cfg_PrintComments, true);
    V.Bool32("PrintPreview/PrintTitle", nullptr, R.cfg_PrintTitle, true);
    V.Bool32("PrintPreview/PrintDateTime", nullptr, R.cfg_PrintDateTime, true);
    V.Bool32("PrintPreview/PrintCommInfo", nullptr, R.cfg_PrintCommInfo, true);
    V.Bool32("PrintPreview/PrintSpecInfo", nullptr, R.cfg_PrintSpecInfo, true);
    V.Bool32("PrintPreview/PrintSpecInfo2", nullptr, R.cfg_PrintSpecInfo2, true);
    V.Int("PrintPreview/Margins", "L", R.cfg_LeftMargin, R.cfg_LeftMargin);
    V.Int("PrintPreview/Margins", "T", R.cfg_TopMargin, R.cfg_TopMargin);
    V.Int("PrintPreview/Margins", "B", R.cfg_BottomMargin, R.cfg_BottomMargin);
    V.Int("PrintPreview/Margins", "R", R.cfg_RightMargin, R.cfg_RightMargin);

    // Image legend
    V.Bool32("ImageLegend/Visible", nullptr, R.cfg_OprImgLegendVisible, false);
    V.Int("ImageLegend/BkgrColor", nullptr, R.cfg_ImgLegendBkgColor, int32_t(M.ImgLegendBkgColor));
    V.Str("ImageLegend/FontName", nullptr, R.cfg_ImgLegendFontName, M.ImgLegendFontName);
    V.Int("ImageLegend/FontSize", nullptr, R.cfg_ImgLegendFontSize, M.ImgLegendFontSize);
    V.Styles("ImageLegend/FontStyle", R.cfg_ImgLegendFontStyle, true, false);
    V.Int("ImageLegend/FontColor", nullptr, R.cfg_ImgLegendFontColor, int32_t(M.ImgLegendFontColor));
    V.Int("ImageLegend/ParamMask", nullptr, R.cfg_ImgLegendPrmMask, M.ImgLegendPrmsMask);
    V.Int("ImageLegend/Position", "X", R.cfg_ImgLegendPosition.X, M.ImgLegendPosition.X);
    V.Int("ImageLegend/Position", "Y", R.cfg_ImgLegendPosition.Y, M.ImgLegendPosition.Y);

    // Water mark
    V.Str("WaterMark/FontName", nullptr, R.cfg_WaterMarkFontName, M.WaterMarkFontName);
    V.Int("WaterMark/FontSize", nullptr, R.cfg_WaterMarkFontSize, M.WaterMarkFontSize);
    V.Styles("WaterMark/FontStyle", R.cfg_WaterMarkFontStyle, true, false);
    V.Int("WaterMark/FontColor", nullptr, R.cfg_WaterMarkFontColor, M.WaterMarkFontColor);
    // Entry 0 holds the left and top values and entry 1 the right and bottom ones; all four are
    // attributes of one element.
    V.Int("WaterMark/Position", "Left", R.cfg_WaterMarkAxisPos[0].X, M.WaterMarkAxisPos[0].X);
    V.Int("WaterMark/Position", "Top", R.cfg_WaterMarkAxisPos[0].Y, M.WaterMarkAxisPos[0].Y);
    V.Int("WaterMark/Position", "Right", R.cfg_WaterMarkAxisPos[1].X, M.WaterMarkAxisPos[1].X);
    V.Int("WaterMark/Position", "Bottom", R.cfg_WaterMarkAxisPos[1].Y, M.WaterMarkAxisPos[1].Y);
    V.Double("WaterMark/Height", nullptr, R.cfg_WaterMarkHeight, M.WaterMarkRectHeight);
    V.Str("WaterMark/Text", nullptr, R.cfg_WaterMarkText, M.WaterMarkText);
    V.Bool32("WaterMark/Text", "AutoBurn", R.cfg_WaterMarkAutoBurn, M.WaterMarkAutoBurn != 0);
    V.Int("WaterMark/Text", "Mode", R.cfg_WaterMarkMode, M.WaterMarkMode);
    V.Int("WaterMark/Style", nullptr, R.cfg_WaterMarkStyle, M.WaterMarkStyle);
    V.Bool32("WaterMark/Style", "Background", R.cfg_WaterMarkDrawBkg, M.WaterMarkDrawBkg != 0);

    // Marker
    V.Int("Marker/ColorMarker", nullptr, R.cfg_ColorMarkerTool, 0x0000FFFF);
    V.Int("Marker/ColorBkgMarker", nullptr, R.cfg_ColorBkgMarkerTool, 0x00FFFFFF);
    V.Str("Marker/FontName", nullptr, R.cfg_MarkerFontName, QStringLiteral("Arial"));
    V.Int("Marker/FontSize", nullptr, R.cfg_MarkerFontSize, 10);
    V.Bool("Marker/MarkerBkgVisible", nullptr, R.cfg_MarkerBkgVisible, true);
    V.Bool("Marker/BorderVisible", nullptr, R.cfg_MarkerBorderVisible, true);
    V.Bool("Marker/TextVisible", nullptr, R.cfg_MarkerTextVisible, true);
    V.Bool("Marker/PonterVisible", nullptr, R.cfg_MarkerPntVisible, true);
    V.Bool("Marker/PointerFill", nullptr, R.cfg_MarkerPntFill, false);
    V.Int("Marker/PointerWidth", nullptr, R.cfg_MarkerPntWidth, 1);
    // Not cleared first, so styles already in the record survive, and a missing Bold attribute
    // turns bold on.
    V.Styles("Marker/FontStyle", R.cfg_MarkerFontStyle, false, true);
    V.Int("Marker/FontColor", nullptr, R.cfg_ColorFntMarkerTool, 0);

    // Microscope-data overlay: the same node and keys as the live overlay's
    TEmInfoSettings S = Rd ? EmInfoGetSettings() : CfgToEmInfo(R);
    if (Rd) {
        EmInfoReadXML(*V.FIn, CfgKeysRoot, S); // a missing node leaves the program-wide values
        CfgFromEmInfo(R, S);
    } else {
        EmInfoWriteXML(*V.FOut, CfgKeysRoot, S);
    }
    V.Logo(R.cfgEmLogoStream);

    // Image list and status bar
    V.Bool32("ImageList/Preview", nullptr, R.cfgShowPreviewInImgList, ImgListShowPreview);
    V.Bool32("ImageStatus/Magn", nullptr, R.cfgImgStatusMagnVis, ImgStatusView.Magn);
    V.Bool32("ImageStatus/HighVoltage", nullptr, R.cfgImgStatusHVVis, ImgStatusView.HighVoltage);
    V.Bool32("ImageStatus/EnergyLoss", nullptr, R.cfgImgStatusEnLossVis, ImgStatusView.EnergyLoss);
    V.Bool32("ImageStatus/ToolInfo", nullptr, R.cfgImgStatusToolInfoVis, ImgStatusView.ToolInfo);

    // Main-window tools
    for (const TCfgToolsKey &K : CfgToolsKeys) {
        const QString P = QStringLiteral("Tools/") + QLatin1String(K.Name);
        // Kept in a named variable because constData() points into it and must stay valid during
        // the call.
        const QByteArray PA = P.toLatin1();
        V.Bool32(PA.constData(), nullptr, R.*K.Field, K.Default ? K.Default() : false);
    }
    V.Bool("Tools/ModeToolVisible", nullptr, R.cfgModeToolVisible, M.bVisibleModeToolPanel);
    V.Bool("Tools/BrightnessToolVisible", nullptr, R.cfgBrightnessToolVisible, M.bVisibleBotPanel);
    V.Int("Tools/Polyline", "Type", R.cfgPolylineMode, M.ToolPolylineDefType);
    V.Int("Tools/ToolsHistoryMaxSize", nullptr, R.cfgToolsHistoryMaxSize, M.nToolsHistoryMaxSize, 0, CfgHistoryMax);
    V.Bool32("Tools/SpcPreviewToolVisible", nullptr, R.fSpcPreviewToolVisible, ImgBuffWndSwitches.SpcPreviewVisible);
    V.Bool32("Tools/CenterLocked", nullptr, R.cfgCenterLocked, M.bCenterLocked != 0);

    // Image information window
    V.Bool("ImageInfo/GeneralExpanded", nullptr, R.cfgInfoGeneralExpanded, false);
    V.Bool("ImageInfo/SpecialExpanded", nullptr, R.cfgInfoSpecialExpanded, false);
    V.Bool("ImageInfo/EftemExpanded", nullptr, R.cfgInfoEftemExpanded, false);
    // Has no range limits, so a missing key gives -100000 and any stored int32 is accepted.
    V.Int("ImageInfo/CommentHeight", nullptr, R.cfgInfoCommentHeight, -100000);

    // Measurement table, tool visibility, tool colours
    for (size_t i = 0; i < CfgMeasureKeys.size(); ++i) {
        const QByteArray P = QByteArray("Measure/TableOption/") + CfgMeasureKeys[i].Name;
        // The first two table entries, Caption_Visible and Calc_Stat_Visible, default to on and
        // the rest to off. Reordering the table would therefore change defaults.
        V.Bool(P.constData(), nullptr, R.*CfgMeasureKeys[i].Field, i < 2);
    }
    for (const TCfgBoolKey &K : CfgToolVisKeys) {
        const QByteArray P = QByteArray("ToolVisibility/") + K.Name;
        V.Bool(P.constData(), nullptr, R.*K.Field, false);
    }
    for (const TCfgColorKey &K : CfgToolColorKeys) {
        const QByteArray P = QByteArray("ToolTypeColors/") + K.Name;
        V.Color(P.constData(), nullptr, R.*K.Field, 0x0000FF00);
    }
}

} // namespace

// Rec must be initialised before the call, since many keys fall back to the value it already
// holds. Keys missing from Doc raise no error.
void CfgReadKeys(const TXMLConfig &Doc, tConfigProg &Rec)
{
    TCfgKeyVisitor V(nullptr, &Doc);
    CfgVisitKeys(V, Rec);
}

void CfgWriteKeys(TXMLConfig &Doc, const tConfigProg &Rec)
{
    TCfgKeyVisitor V(&Doc, nullptr);
    // The cast only lets both directions share one list; with a null reader no branch assigns to
    // the record. A new visitor method, or a correction added to the list, must keep its
    // assignments behind the reading test.
    CfgVisitKeys(V, const_cast<tConfigProg &>(Rec));
}
