/*
 * Holds the program-wide image-buffer records, lists and view defaults, together with helpers that
 * build the zoom tables and interpret stored image headers. ImgInit fills the zoom tables and puts
 * the shared variables into their starting state through ResetVars; ImgDone runs the same reset
 * and then empties the tables, so zoom lookups give usable values only between the two calls.
 * MainImgBuff is the template from which other buffers take their control references and server
 * ids. The header helpers depend on none of this state and work on their arguments alone.
 */
#include "core/Img_H.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::array<int32_t, ImgZoomCount> ImgZoomSteps{};
std::array<double, ImgZoomCount> ImgZoomCoeffs{};
std::array<QString, ImgZoomCount> ImgZoomNames;
std::array<QByteArray, ImgZoomCount> ImgZoomRatioNames;
std::array<QString, ImgZoomCount> ImgZoomPercentNames;

tImgBuff MainImgBuff;
tImgBuff AuxImgBuff1;
tImgBuff TmpImgBuff;
tImgBuff AuxImgBuff2;
tImgBuff AuxImgBuff3;
tImgBuff SpareImgBuff1;
tImgBuff SpareImgBuff2;
tImgBuff SpareImgBuff3;
PImgBuffer ActImgBuff = nullptr;
int32_t ImgBusyFlag = 0;
std::function<void()> ImgBusyClearedHook;
PImgBuffer WndImgBuff = &MainImgBuff;
PImgBuffer PrevWndImgBuff = &MainImgBuff;
int32_t WndImgIndex = 0;
std::vector<PImgBuffer> ImgBuffList;
int32_t MainImgBuffListIndex = -1;
std::vector<PImgBuffer> ImgBuffAll;
// ResetVars repeats this starting value, as it does those of the save-format and file-filter
// indexes below; a change here must be made there too, because ImgInit overwrites what is set
// here.
int32_t ImgPreviewSide = 128;
std::vector<TImgBuffListCandidate> LiveImgBuffs;
std::vector<TImgBuffStoredInfo> StoredImgBuffInfos;
std::vector<TOnDrawImageCallback> ImgDrawCallbacks;
std::array<std::recursive_mutex, 3> ImgBuffLocks;
QString NewImgBaseName;
std::array<tDataTypes, 1> DefImgDataTypes;
const std::array<const char *, 9> ImgSaveFormatNames = {
    "<$Last saved$>",
    "<$TIFF Monochrome( 8-bits)$>",
    "<$TIFF Monochrome(16-bits)$>",
    "<$TIFF Monochrome(32-bits)$>",
    "<$TIFF Monochrome(64-bits)$>",
    "<$Raw Image format$>",
    "<$TIFF RGB24$>",
    "<$TIFF RGB48$>",
    "<$JPEG / JFIF$>",
};
TToolImg DragToolImg;
PImgBuffer DragToolImgBuff = nullptr;
int32_t DragToolImgIndex = -1;
TRect DragToolImgRect;

TScaleViewProps DefScaleViewProps;
TRulerViewProps DefRulerViewProps;
TToolLegendViewProps DefToolLegendViewProps;
TMagnifierViewProps DefMagnifierViewProps;
std::array<std::array<TDynSingleArr, ImgGammaChannels>, 2> DefGammaPointsX;
std::array<std::array<TDynSingleArr, ImgGammaChannels>, 2> DefGammaPointsY;
TMicroscopeInfoView MicroscopeInfoView;
int32_t ImgLastSaveFormatIndex = 1;
std::array<int32_t, 3> ImgFileFilterIndexes = {1, 1, 2};
TDynPointArr RectCustomSizes;
std::vector<uint32_t> ToolColorList;
bool ToolColorsVisible = false;

// The size limit is tested first, so a full list refuses even without a search. Without Unique the
// same colour can be stored several times.
bool ToolColorsAdd(uint32_t Color, bool Unique)
{
    if (int32_t(ToolColorList.size()) >= ToolColorsMax ||
        (Unique && std::find(ToolColorList.begin(), ToolColorList.end(), Color) != ToolColorList.end()))
        return false;
    ToolColorList.push_back(Color);
    return true;
}

void ImgInitZoomTables()
{
    // The percent texts are a fixed table: below 10% two decimals, from 1/11
    // on whole percents, rounded half up (1/8 is "13%").
    static const char *const Percents[23] = {
        "4.17%", "4.35%", "4.55%", "4.76%", "5%",  "5.26%", "5.56%", "5.88%",
        "6.25%", "6.67%", "7.14%", "7.69%", "8.33%", "9%", "10%", "11%",
        "13%",   "14%",   "17%",   "20%",   "25%", "33%",   "50%",
    };
    for (int32_t I = 0; I < ImgZoomCount; ++I) {
        if (I <= 22) {
            // Index 0 gives step -24 and index 22 gives -2; the other branch continues at index 23
            // with step 1, which is how steps -1 and 0 are left out.
            const int32_t Step = I - 24;
            ImgZoomSteps[I] = Step;
            // The step is negative here, so its magnitude is the divisor: index 0 gives 1.0 / 24,
            // about 0.0417, matching the first percent text.
            ImgZoomCoeffs[I] = 1.0 / std::abs(Step);
            ImgZoomNames[I] = QStringLiteral("1/%1").arg(-Step);
            ImgZoomRatioNames[I] = "1/" + QByteArray::number(-Step);
            ImgZoomPercentNames[I] = QString::fromLatin1(Percents[I]);
        } else {
            const int32_t Step = I - 22;
            ImgZoomSteps[I] = Step;
            ImgZoomCoeffs[I] = Step;
            ImgZoomNames[I] = QStringLiteral("1*%1").arg(Step);
            ImgZoomRatioNames[I] = "1x" + QByteArray::number(Step);
            ImgZoomPercentNames[I] = QStringLiteral("%1%").arg(Step * 100);
        }
    }
}

void tImgBuff::AssingControls()
{
    // The template already holds the references, so copying onto itself is skipped.
    if (this == &MainImgBuff)
        return;
    ImgList = MainImgBuff.ImgList;
    edNumImg = MainImgBuff.edNumImg;
    edNumCheckedImg = MainImgBuff.edNumCheckedImg;
    chbxClearAllImg = MainImgBuff.chbxClearAllImg;
    chbxSetSizeAsCCD = MainImgBuff.chbxSetSizeAsCCD;
    cmbxDataType = MainImgBuff.cmbxDataType;
    chbxRestoreScanPos = MainImgBuff.chbxRestoreScanPos;
    ImgGlyphPanel = MainImgBuff.ImgGlyphPanel;
    ImgListGlyph = MainImgBuff.ImgListGlyph;
}

// Copies the current values only: ids that change in MainImgBuff later reach this buffer only
// through another call.
void tImgBuff::AssingServers()
{
    BufferServerID = MainImgBuff.BufferServerID;
    WindowServerID = MainImgBuff.WindowServerID;
    GammaCorrServerID = MainImgBuff.GammaCorrServerID;
    ColorBalanceServerID = MainImgBuff.ColorBalanceServerID;
    PoligonServerID = MainImgBuff.PoligonServerID;
    GflFiltersServerID = MainImgBuff.GflFiltersServerID;
}

// The first matching bit decides, so the order of the tests matters when several are set: Flags
// 0x4010 with colour mode 8 gives itRGB48, not itRGB24. The fhiMono16 and legacy float bits ignore
// the colour mode, and 64-bit RGB data maps to itRGBF32.
int32_t FileHdrImgItemType(int32_t Flags, int32_t IndexPalette)
{
    const bool RGB = IndexPalette == ImgPaletteRGB;
    if (Flags & fhiFloat64)
        return RGB ? itRGBF32 : itFloat64;
    if (Flags & fhiFloat32)
        return RGB ? itRGBF32 : itFloat32;
    if (Flags & fhiMono16)
        return itWord;
    if (Flags & fhiData16)
        return RGB ? itRGB48 : itWord;
    if (Flags & fhiData8)
        return RGB ? itRGB24 : itByte;
    if (Flags & (fhiLegacyFloat40 | fhiLegacyFloat80))
        return itFloat32;
    return itNone;
}

int32_t FileHdrImgBitsPerPixel(int32_t Flags, int32_t IndexPalette)
{
    const int32_t Type = FileHdrImgItemType(Flags, IndexPalette);
    return Type == itNone ? 0 : int32_t(8 * TypeGetSize(Type));
}

// The integer division drops the last three digits: 333999 is still the old layout, 334000 the new
// one.
bool FileHdrImgNewLayout(int32_t FileCode) { return FileCode / 1000 > 333; }

// By the same division 776999 gives true and 777000 gives false.
bool FileHdrImgAxisAsSingles(int32_t FileCode) { return FileCode / 1000 < 777; }

QString DataHdrImgGetDataInfo(const TDataHdrImg &Hdr)
{
    // When all 128 bytes are used there is no zero, and the search stops at the end of the array,
    // so the text is still read within bounds.
    const auto End = std::find(Hdr.DataInfo.begin(), Hdr.DataInfo.end(), '\0');
    return PlatAnsiToString(QByteArray(Hdr.DataInfo.data(), End - Hdr.DataInfo.begin()));
}

void DataHdrImgSetDataInfo(TDataHdrImg &Hdr, const QString &S)
{
    // The cut is made after the conversion, because the field's limit counts bytes and not
    // characters. A text of 128 bytes or more leaves no closing zero, which DataHdrImgGetDataInfo
    // allows for.
    const QByteArray A = PlatStringToAnsi(S).left(DataInfoLen);
    Hdr.DataInfo.fill('\0');
    std::copy(A.begin(), A.end(), Hdr.DataInfo.begin());
}

QString DataHdrImgGetDataInfoW(const TDataHdrImg &Hdr)
{
    const auto End = std::find(Hdr.DataInfoW.begin(), Hdr.DataInfoW.end(), u'\0');
    return QString(reinterpret_cast<const QChar *>(Hdr.DataInfoW.data()), End - Hdr.DataInfoW.begin());
}

void DataHdrImgSetDataInfoW(TDataHdrImg &Hdr, const QString &S)
{
    QString T = S;
    // A text of 127 units fits with its closing zero and is stored whole; from 128 units on, 126
    // are kept and the ellipsis makes 127.
    if (T.size() >= DataInfoWLen) {
        qsizetype Keep = DataInfoWLen - 2;
        // A cut between the halves of a surrogate pair would leave an invalid character, so the
        // first half is dropped too and 125 units remain before the ellipsis.
        if (T[Keep - 1].isHighSurrogate())
            --Keep;
        T = T.left(Keep) + QChar(0x2026);
    }
    Hdr.DataInfoW.fill(u'\0');
    std::copy(T.utf16(), T.utf16() + T.size(), Hdr.DataInfoW.begin());
}

QString DataHdrImgWholeText(const QString &Field, const QString &Long)
{
    // An empty field stays empty even when Long has text, since an empty start would match
    // anything.
    if (Field.isEmpty() || Long.size() <= Field.size())
        return Field;
    // With Field "abc…" and Long "abcdef" the stem "abc" matches and Long is returned; had Long
    // begun differently, Field would win.
    const QString Stem = Field.endsWith(QChar(0x2026)) ? Field.chopped(1) : Field;
    return Long.startsWith(Stem) ? Long : Field;
}

namespace {
// Shared by ImgInit and ImgDone. The lists of buffer pointers are only emptied, which destroys no
// buffer, and overwriting the records does not free the overlay and preview objects that their
// images hold by raw pointer, so images must be destroyed beforehand.
void ResetVars()
{
    // The records are overwritten in place, so pointers to them, such as WndImgBuff, stay valid.
    for (tImgBuff *B : {&MainImgBuff, &AuxImgBuff1, &TmpImgBuff, &AuxImgBuff2, &AuxImgBuff3,
                        &SpareImgBuff1, &SpareImgBuff2, &SpareImgBuff3})
        *B = tImgBuff{};
    ActImgBuff = nullptr;
    WndImgBuff = &MainImgBuff;
    PrevWndImgBuff = &MainImgBuff;
    WndImgIndex = 0;
    ImgBuffList.clear();
    MainImgBuffListIndex = -1;
    ImgBuffAll.clear();
    ImgPreviewSide = 128;
    LiveImgBuffs.clear();
    StoredImgBuffInfos.clear();
    ImgDrawCallbacks.clear();
    DragToolImg = TToolImg{};
    DragToolImgBuff = nullptr;
    DragToolImgIndex = -1;
    DragToolImgRect = TRect{};
    DefScaleViewProps = TScaleViewProps{};
    DefRulerViewProps = TRulerViewProps{};
    DefToolLegendViewProps = TToolLegendViewProps{};
    DefMagnifierViewProps = TMagnifierViewProps{};
    DefGammaPointsX = {};
    DefGammaPointsY = {};
    MicroscopeInfoView = TMicroscopeInfoView{};
    ImgLastSaveFormatIndex = 1;
    ImgFileFilterIndexes = {1, 1, 2};
    RectCustomSizes.clear();
    ToolColorList.clear();
    ToolColorsVisible = false;
}
} // namespace

void ImgInit()
{
    ImgInitZoomTables();
    ResetVars();
    NewImgBaseName = QStringLiteral("image");
    DefImgDataTypes = {tDataTypes{itWord, QStringLiteral("Word16")}};
}

void ImgDone()
{
    ResetVars();
    // ResetVars does not touch this name or the data type below, so they are cleared here.
    NewImgBaseName.clear();
    DefImgDataTypes = {};
    // Steps and factors become 0 and the names empty until ImgInit runs again, so a factor must
    // not be used as a divisor after this.
    ImgZoomSteps = {};
    ImgZoomCoeffs = {};
    ImgZoomNames = {};
    ImgZoomRatioNames = {};
    ImgZoomPercentNames = {};
}
