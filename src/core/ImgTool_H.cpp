/*
 * Converts tools between their form in memory and a fixed 645-byte stored record, and holds the
 * shared tool defaults, the clipboard and the point accessors. Saving runs through
 * ToolImgFileFromTool and then ToolImgFileWrite, loading through ToolImgFileRead and then
 * ToolImgFileToTool. The record carries only the number of points and the lengths of three further
 * texts, not their content, so those have to be transferred separately. The layout table below,
 * the offsets used for reading and the sequence of writes describe the same bytes and must be
 * changed together.
 */
#include "core/ImgTool_H.h"

#include "core/ByteStream_L.h"
#include "core/Errors_L.h"
#include "platform/CodePage.h"

#include <QtCore/QtEndian>
#include <cstring>
#include <limits>

// Stored tool record, 645 bytes, packed, little-endian:
//   0 TypeTool   4 SubType   8 FlagsTool   12 iActPoint   16 Color
//  20 Params[4] (double)
//  52 TxtFileParam, 308 FontName: a length byte and 255 bytes of ANSI text
// 564 FontSize  568 FontStyle (byte)  569 Select  573 Active  577 NumPoint
// 581 FontColor 585 BkgColor  589 RotAngle (double)  597 GroupIndex
// 601 TagLen    605 WideLen   609 SpcLen  613 BkgColorVisible (byte)
// 614 MarkerParams: bPntrVis, bPntrFill (bytes), nPntrWidth (int32),
//     bBorderVis, bTextVis (bytes)
// 622 NumSegments  626 19 reserved bytes, written as zeros

int32_t ToolPickDistance = 7;
int32_t ToolHandleSize = 7;
uint32_t ToolMarkerColor = 0x00FF00;
std::array<uint32_t, 8> ToolGroupColors = {0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                          0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00};
uint32_t ToolSelectedPenColor = 0xFFFFFF;
uint32_t ToolActiveColor = 0x0000FF;
std::array<int32_t, 14> ToolSizeSteps{};
QString ToolFontName;
tToolImgArr ToolClipboard;
std::vector<tSizeWH> ToolLastSizeWH;

// Sets the defaults again, so a repeated call also undoes later changes. ToolSizeSteps and
// ToolFontName get their content only here, so this has to run before they are used.
void ImgToolInit()
{
    ToolPickDistance = 7;
    ToolHandleSize = 7;
    ToolMarkerColor = 0x00FF00;
    ToolGroupColors = {0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00};
    ToolSelectedPenColor = 0xFFFFFF;
    ToolActiveColor = 0x0000FF;
    ToolSizeSteps = {3, 4, 5, 8, 10, 12, 15, 16, 20, 24, 25, 30, 40, 50};
    ToolFontName = QStringLiteral("Arial");
    ToolClipboard.clear();
    ToolLastSizeWH.clear();
}

void ImgToolDone()
{
    ToolFontName.clear();
    ToolClipboard.clear();
    // Clearing a vector keeps its storage; this asks for the storage to be given back as well.
    ToolClipboard.shrink_to_fit();
    ToolLastSizeWH.clear();
    ToolLastSizeWH.shrink_to_fit();
}

// ---- the stored record ----------------------------------------------------

static QByteArray ShortStrOf(const QString &S)
{
    // The cut comes after the conversion because the field's length byte counts ANSI bytes, not
    // characters of the QString.
    return PlatStringToAnsi(S).left(ToolImgFileShortStrMax);
}

tToolImgFile ToolImgFileFromTool(const TToolImg &Tool)
{
    tToolImgFile Rec;
    Rec.TypeTool = Tool.TypeTool;
    Rec.SubType = Tool.SubType;
    Rec.FlagsTool = Tool.FlagsTool;
    Rec.iActPoint = Tool.iActPoint;
    Rec.Color = Tool.Color;
    Rec.Params = Tool.Params;
    Rec.TxtFileParam = ShortStrOf(Tool.TxtParam);
    Rec.FontName = ShortStrOf(Tool.FontName);
    Rec.FontSize = Tool.FontSize;
    Rec.FontStyle = Tool.FontStyle;
    Rec.Select = Tool.Select;
    Rec.Active = Tool.Active;
    // The count is taken from the point array itself, so the record cannot disagree with the
    // points the tool holds.
    Rec.NumPoint = static_cast<int32_t>(Tool.DblCoord.size());
    Rec.FontColor = Tool.FontColor;
    Rec.BkgColor = Tool.BkgColor;
    Rec.RotAngle = Tool.RotAngle;
    Rec.GroupIndex = Tool.GroupIndex;
    Rec.TagLen = static_cast<int32_t>(Tool.Tag.size());
    Rec.WideLen = static_cast<int32_t>(Tool.WideParam.size());
    Rec.SpcLen = static_cast<int32_t>(Tool.SpcTag.size());
    Rec.BkgColorVisible = Tool.BkgColorVisible;
    Rec.MarkerParams = Tool.MarkerParams;
    Rec.NumSegments = Tool.NumSegments;
    return Rec;
}

uint32_t PolygnGroupColor(int32_t Group)
{
    // A group outside 0..7 gets the colour that group 0 has initially, even if the table has been
    // changed since.
    if (Group < 0 || Group >= static_cast<int32_t>(ToolGroupColors.size()))
        return 0x00FFFF;
    return ToolGroupColors[static_cast<size_t>(Group)];
}

// Copies of a tool share one colour array through the shared pointer. This gives Tool an array of
// its own, so that changing it leaves the other copies alone; a tool without colours stays
// without.
void ToolOwnColorPoints(TToolImg &Tool)
{
    if (Tool.ColorPoints)
        Tool.ColorPoints = std::make_shared<tColorPointArr>(*Tool.ColorPoints);
}

// Leaves DblCoord, Tag, WideParam and SpcTag as they are: the record has only their sizes, which
// the caller must take from Rec to load them.
void ToolImgFileToTool(const tToolImgFile &Rec, TToolImg &Tool)
{
    // The program's true for a 32-bit Boolean.
    constexpr int32_t True32 = -1;
    Tool.TypeTool = Rec.TypeTool;
    Tool.SubType = Rec.SubType;
    Tool.FlagsTool = Rec.FlagsTool;
    Tool.iActPoint = Rec.iActPoint;
    Tool.Color = Rec.Color;
    Tool.Params = Rec.Params;
    PlatAnsiToString(Rec.TxtFileParam, Tool.TxtParam);
    PlatAnsiToString(Rec.FontName, Tool.FontName);
    Tool.FontSize = Rec.FontSize;
    Tool.FontStyle = Rec.FontStyle;
    Tool.Select = Rec.Select;
    Tool.Active = Rec.Active;
    Tool.FontColor = Rec.FontColor;
    Tool.BkgColor = Rec.BkgColor;
    Tool.RotAngle = Rec.RotAngle;
    Tool.GroupIndex = Rec.GroupIndex;
    Tool.BkgColorVisible = Rec.BkgColorVisible;
    Tool.MarkerParams = Rec.MarkerParams;
    Tool.NumSegments = Rec.NumSegments;
    // This and the four permissions below have no field in the record, so a loaded tool starts
    // enabled and free to move, rotate and resize, whatever it was when saved.
    Tool.Enable = 1;
    Tool.bCanResizeLength = True32;
    Tool.bCanResizeWidth = True32;
    Tool.bCanMove = True32;
    Tool.bCanRotate = True32;
}

// The sequence of calls is the file format. Each short string has to fill 256 bytes whatever its
// text length, which puts FontName at 52 + 256 = 308.
void ToolImgFileWrite(TByteWriter &W, const tToolImgFile &Rec)
{
    W.WriteI32(Rec.TypeTool);
    W.WriteI32(Rec.SubType);
    W.WriteI32(Rec.FlagsTool);
    W.WriteI32(Rec.iActPoint);
    W.WriteU32(Rec.Color);
    for (double P : Rec.Params)
        W.WriteF64(P);
    W.WriteShortStr(Rec.TxtFileParam, ToolImgFileShortStrMax);
    W.WriteShortStr(Rec.FontName, ToolImgFileShortStrMax);
    W.WriteI32(Rec.FontSize);
    W.WriteU8(Rec.FontStyle);
    W.WriteI32(Rec.Select);
    W.WriteI32(Rec.Active);
    W.WriteI32(Rec.NumPoint);
    W.WriteU32(Rec.FontColor);
    W.WriteU32(Rec.BkgColor);
    W.WriteF64(Rec.RotAngle);
    W.WriteI32(Rec.GroupIndex);
    W.WriteI32(Rec.TagLen);
    W.WriteI32(Rec.WideLen);
    W.WriteI32(Rec.SpcLen);
    W.WriteBool8(Rec.BkgColorVisible);
    W.WriteBool8(Rec.MarkerParams.bPntrVis);
    W.WriteBool8(Rec.MarkerParams.bPntrFill);
    W.WriteI32(Rec.MarkerParams.nPntrWidth);
    W.WriteBool8(Rec.MarkerParams.bBorderVis);
    W.WriteBool8(Rec.MarkerParams.bTextVis);
    W.WriteI32(Rec.NumSegments);
    // Zeros are written in place of Rec.DataReserv, so reserved bytes that came in with a record
    // are not carried into a new file.
    W.WriteZeros(static_cast<int64_t>(Rec.DataReserv.size()));
}

namespace {

// Where the fields the readers decode lie in a record (the layout above).
enum : int32_t {
    ofTypeTool = 0, ofSubType = 4, ofFlagsTool = 8, ofActPoint = 12, ofColor = 16, ofParams = 20,
    // Fields follow each other without padding: the one-byte FontStyle at 568 puts Select at the
    // odd offset 569.
    ofTxtFileParam = 52, ofFontName = 308, ofFontSize = 564, ofFontStyle = 568, ofSelect = 569,
    ofActive = 573, ofNumPoint = 577, ofFontColor = 581, ofBkgColor = 585, ofRotAngle = 589,
    ofGroupIndex = 597, ofTagLen = 601, ofWideLen = 605, ofSpcLen = 609, ofBkgColorVisible = 613,
    ofPntrVis = 614, ofPntrFill = 615, ofPntrWidth = 616, ofBorderVis = 620, ofTextVis = 621,
    ofNumSegments = 622, ofDataReserv = 626
};
// 626 + 19 = 645. This ties only the end of the table to the record size; an offset changed
// further up still compiles.
static_assert(ofDataReserv + int32_t(sizeof(tToolImgFile::DataReserv)) == ToolImgFileSize);

// Copies instead of casting the pointer, because packed fields such as the one at 569 are not
// aligned for their type. The bytes are taken in the machine's own order, which matches the record
// on a little-endian machine.
template <typename T>
T FieldAt(const uint8_t *Rec, int32_t At)
{
    T V;
    std::memcpy(&V, Rec + At, sizeof(T));
    return V;
}

// A short-string field into Dst, in the storage Dst has when it is its own
// and large enough. Its length byte never exceeds the field's 255 characters.
void ShortStrAt(const uint8_t *Rec, int32_t At, QByteArray &Dst)
{
    const int32_t N = Rec[At];
    if (N == 0) {
        Dst.truncate(0);
        return;
    }
    // Only the N counted bytes are taken; whatever fills the rest of the field is ignored.
    Dst.resize(N);
    std::memcpy(Dst.data(), Rec + At + 1, size_t(N));
}

} // namespace

// Returns false with Rec untouched when less than a whole record is left. NumPoint and the three
// lengths are passed on exactly as stored, so a caller has to check them before sizing anything by
// them.
bool ToolImgFileRead(TByteReader &R, tToolImgFile &Rec)
{
    // The whole record checked at once, then its fields taken where they lie:
    // one check instead of one per field, no copy of the record. Rec's texts are refilled in the storage they
    // have, so a record read over and over into one Rec allocates nothing.
    if (!R.Has(ToolImgFileSize))
        return false;
    // P points into the reader's data, so everything needed is copied into Rec before returning.
    const uint8_t *P = R.TakeInPlace(ToolImgFileSize);
    Rec.TypeTool = FieldAt<int32_t>(P, ofTypeTool);
    Rec.SubType = FieldAt<int32_t>(P, ofSubType);
    Rec.FlagsTool = FieldAt<int32_t>(P, ofFlagsTool);
    Rec.iActPoint = FieldAt<int32_t>(P, ofActPoint);
    Rec.Color = FieldAt<uint32_t>(P, ofColor);
    // Four doubles of 8 bytes each, from 20 up to the text field at 52.
    std::memcpy(Rec.Params.data(), P + ofParams, sizeof(Rec.Params));
    ShortStrAt(P, ofTxtFileParam, Rec.TxtFileParam);
    ShortStrAt(P, ofFontName, Rec.FontName);
    Rec.FontSize = FieldAt<int32_t>(P, ofFontSize);
    Rec.FontStyle = P[ofFontStyle];
    Rec.Select = FieldAt<int32_t>(P, ofSelect);
    Rec.Active = FieldAt<int32_t>(P, ofActive);
    Rec.NumPoint = FieldAt<int32_t>(P, ofNumPoint);
    Rec.FontColor = FieldAt<uint32_t>(P, ofFontColor);
    Rec.BkgColor = FieldAt<uint32_t>(P, ofBkgColor);
    Rec.RotAngle = FieldAt<double>(P, ofRotAngle);
    Rec.GroupIndex = FieldAt<int32_t>(P, ofGroupIndex);
    Rec.TagLen = FieldAt<int32_t>(P, ofTagLen);
    Rec.WideLen = FieldAt<int32_t>(P, ofWideLen);
    Rec.SpcLen = FieldAt<int32_t>(P, ofSpcLen);
    // Any nonzero byte counts as true, here and for the marker flags.
    Rec.BkgColorVisible = P[ofBkgColorVisible] != 0;
    Rec.MarkerParams.bPntrVis = P[ofPntrVis] != 0;
    Rec.MarkerParams.bPntrFill = P[ofPntrFill] != 0;
    Rec.MarkerParams.nPntrWidth = FieldAt<int32_t>(P, ofPntrWidth);
    Rec.MarkerParams.bBorderVis = P[ofBorderVis] != 0;
    Rec.MarkerParams.bTextVis = P[ofTextVis] != 0;
    Rec.NumSegments = FieldAt<int32_t>(P, ofNumSegments);
    std::memcpy(Rec.DataReserv.data(), P + ofDataReserv, Rec.DataReserv.size());
    return true;
}

// Takes a whole record like ToolImgFileRead but decodes just three sizes and no texts, for a
// caller that needs to know only how much data belongs to the tool. SpcLen is not among them.
bool ToolImgFileReadTail(TByteReader &R, tToolImgFileTail &Tail)
{
    if (!R.Has(ToolImgFileSize))
        return false;
    const uint8_t *P = R.TakeInPlace(ToolImgFileSize);
    Tail.NumPoint = FieldAt<int32_t>(P, ofNumPoint);
    Tail.TagLen = FieldAt<int32_t>(P, ofTagLen);
    Tail.WideLen = FieldAt<int32_t>(P, ofWideLen);
    return true;
}

// ---- points and texts after the record ------------------------------------

void ToolWriteWideStr(TByteWriter &W, const QString &S)
{
    // The length counts UTF-16 code units, not bytes or characters: "AB" is stored as 2 in four
    // bytes followed by four bytes of text, and a character outside the basic plane counts as two.
    W.WriteI32(static_cast<int32_t>(S.size()));
    for (QChar C : S)
        W.WriteU16(C.unicode());
}

// Reads N code units into S, reusing its storage when it is its own and has
// enough; N has been checked against the bytes left.
static void ReadUnits(TByteReader &R, int32_t N, QString &S)
{
    if (N == 0) {
        S.truncate(0);
        return;
    }
    S.resize(N);
    // The non-const data() gives S storage of its own, so strings that shared it keep their text.
    QChar *Units = S.data();
    R.ReadBytes(Units, 2 * static_cast<int64_t>(N));
    // Converts in place, which is allowed when source and target are the same; on a little-endian
    // machine the units stay as read.
    qFromLittleEndian<uint16_t>(Units, N, Units);
}

// Reads what ToolWriteWideStr writes. On failure S is unchanged and the reader stands where it was
// before the call.
bool ToolReadWideStr(TByteReader &R, QString &S)
{
    if (!R.Has(4))
        return false;
    const int64_t Start = R.Pos();
    int32_t N = 0;
    R.ReadI32(N);
    // Checked before S is sized, so a wrong length cannot cause a large allocation. The product
    // needs 64 bits, since 2 * N overflows 32 bits from 0x40000000 on. With N = 3 and 5 bytes
    // left, 6 > 5 refuses the text.
    if (N < 0 || 2 * static_cast<int64_t>(N) > R.Left()) {
        R.Seek(Start);
        return false;
    }
    ReadUnits(R, N, S);
    return true;
}

// ---- point accessors ------------------------------------------------------

int32_t ToolGetPointCount(const TToolImg &Tool)
{
    return static_cast<int32_t>(Tool.DblCoord.size());
}

// Shrinking drops points from the end and growing appends value-initialised ones. ColorPoints is
// not adjusted.
void ToolSetPointCount(TToolImg &Tool, int32_t N)
{
    if (N < 0)
        throw ERangeError();
    Tool.DblCoord.resize(static_cast<size_t>(N));
}

// The common range check of the single-point accessors, so reading and writing a bad index raise
// the same ERangeError.
static const TDoublePoint &PointAt(const TToolImg &Tool, int32_t I)
{
    if (I < 0 || static_cast<size_t>(I) >= Tool.DblCoord.size())
        throw ERangeError();
    return Tool.DblCoord[static_cast<size_t>(I)];
}

TPoint ToolGetPoint(const TToolImg &Tool, int32_t I)
{
    return static_cast<TPoint>(PointAt(Tool, I));
}

void ToolSetPoint(TToolImg &Tool, int32_t I, const TPoint &P)
{
    // Called only for its range check; the reference it returns is const, so the point is indexed
    // again for writing.
    PointAt(Tool, I);
    Tool.DblCoord[static_cast<size_t>(I)] = TDoublePoint(P);
}

// Builds a separate array of converted points in the tool's order; changing it does not change the
// tool.
TDynPointArr ToolGetPoints(const TToolImg &Tool)
{
    TDynPointArr Points;
    Points.reserve(Tool.DblCoord.size());
    for (const TDoublePoint &P : Tool.DblCoord)
        Points.push_back(static_cast<TPoint>(P));
    return Points;
}
