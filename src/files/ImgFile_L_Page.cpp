// One image as a page of the own TIFF: the tags that carry its headers,
// thumbnail, axes, gamma curves and tools, written and read back.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Errors_L.h"
#include "core/Extension_L.h"
#include "core/OmeInfo_L.h"
#include "core/Type_H.h"
#include "files/Tiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/CodePage.h"
#include "render/RangePalette_L.h"
#include "services/ProgVersion_L.h"
#include "services/TEM_H.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>

#include <array>
#include <variant>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Passed last to the tag calls: Prv addresses the page's own tag numbers, Std the standard TIFF
// tags. The two must not be mixed up, because the private numbers are small values of their own
// numbering.
constexpr bool Prv = true;
constexpr bool Std = false;

// Private tags of the page.
enum : int32_t {
    tgFileCode = 2, tgLenSeries = 3, tgIndSeries = 4, tgHeightPnrm = 5, tgWidthPnrm = 6, tgFlags = 7,
    tgDateTime = 8, tgDataInfo = 9, tgExposure = 10, tgMagnification = 11, tgVoltage = 12, tgEnergy = 13,
    tgXsize = 14, tgYsize = 15, tgMinZ = 16, tgMaxZ = 17, tgMeanZ = 18, tgNumBits = 19, tgRes5 = 20,
    tgRes6 = 21, tgMetricX = 22, tgDataFlags = 23, tgHorzGrp = 24, tgVertGrp = 25, tgSpcMagn = 26,
    tgStripeCoord = 27, tgOriginDX = 28, tgOriginDY = 29, tgVisZmin = 30, tgVisZmax = 31, tgPnrmX = 32,
    tgPnrmY = 33, tgLeftWnd = 34, tgRightWnd = 35, tgTopWnd = 36, tgBottomWnd = 37, tgIndexPalette = 38,
    tgZoomCoeff = 39, tgDriftX = 40, tgDriftY = 41, tgUnitX = 42, tgUnitY = 43, tgUnitZ = 44, tgImgPal = 45,
    tgMetricY = 46, tgRulerDirX = 47, tgRulerDirY = 48, tgIsotropic = 49, tgAxisX = 50, tgAxisY = 51,
    tgOne = 52, tgThumbnail = 53, tgOverlay = 54, tgDataInfoW = 56, tgRangePal = 57, tgMagnName = 58,
    tgContrastMode = 59, tgCameraMaker = 60, tgCamLenName = 62, tgCenterDX = 63, tgCenterDY = 64,
    // tgGamma is the first of a run: channel k uses tgGamma + 3k for the point count and the next
    // two numbers for X and Y. Four channels fill 122 to 133, right up to tgToolEnable at 134.
    tgMountShiftX = 65, tgMountShiftY = 66, tgStatDefined = 118, tgSumZ = 119, tgGamma = 122,
    tgLongComment = 135, tgIntensCoeff = 136, tgIntensUnit = 137, tgLastFileName = 138, tgExtension = 142,
    // tgStatBase starts four groups of 16 numbers, for the whole image and for R, G and B. They
    // take 150 to 213, so tgItIsRGB at 214 is the first free number after them.
    tgScanCond = 143, tgStatBase = 150, tgItIsRGB = 214, tgFirmware = 215, tgVersionCreated = 217,
    tgVersionModified = 218, tgCalibrOffsetX = 219, tgCalibrOffsetY = 220, tgShiftedColumns = 222,
    tgShiftedRows = 223, tgEftem = 224, tgGoniomX = 225, tgGoniomY = 226, tgGoniomZ = 227, tgGoniomT = 228,
    tgMicroscopeInfo = 235, tgSpecimen = 236, tgWasShifted = 237, tgImageShiftX = 238, tgImageShiftY = 239,
};

// Tool tags.
enum : int32_t {
    // Each per-tool tag holds the values of all tools in list order, so one index finds the same
    // tool in every tag. Points are split over a count per tool, a rounded integer block and a
    // block of doubles.
    tgToolCount = 100, tgToolType = 102, tgToolSubType = 103, tgToolFlags = 104, tgToolPoints = 105,
    tgToolPointsInt = 106, tgToolActPoint = 107, tgToolColor = 108, tgToolBkgColor = 109, tgToolParams = 110,
    tgToolTxtParam = 111, tgToolFontName = 112, tgToolFontSize = 113, tgToolFontStyle = 114,
    tgToolFontColor = 115, tgToolSelect = 116, tgToolActive = 117, tgToolRotAngle = 121, tgToolEnable = 134,
    tgToolGroup = 139, tgToolTag = 140, tgToolNumSegments = 144, tgToolWideParam = 145, tgToolSpcTag = 146,
    tgToolBkgVisible = 216, tgToolPntrVis = 230, tgToolPntrFill = 231, tgToolPntrWidth = 232,
    tgToolTextVis = 233, tgToolBorderVis = 234, tgToolPointsDbl = 240,
};

// Bytes each tool takes in the TxtParam and FontName blocks: tool i starts at i * 255, so tool 2
// starts at byte 510. Writer and reader share the value, and changing it makes blocks already on
// disk unreadable.
constexpr int32_t ToolSlotSize = 255;
// Fixed numerator of the resolution fraction; it fits the 32 bits of a TIFF rational and leaves
// the denominator to carry the calibration.
constexpr double ResolutionNumerator = 1000000000.0;
constexpr uint16_t CompressionDeflate = 32946;

QByteArray Ansi(const QString &S) { return PlatStringToAnsi(S); }

void SetLong(tTiffFile &T, int32_t Tag, int32_t V) { TiffSetTagLong(T, Tag, V, Prv); }
void SetFloat(tTiffFile &T, int32_t Tag, float V) { TiffSetTagFloat(T, Tag, V, Prv); }
void SetDouble(tTiffFile &T, int32_t Tag, double V) { TiffSetTagDouble(T, Tag, V, Prv); }

// Sets Base + 1 to Base + 15: four bounds as LONG, then eleven doubles. Base itself is not set
// here; ReadStatGroup looks for a pixel count there.
void WriteStatGroup(tTiffFile &T, int32_t Base, const TStatPrm &S)
{
    SetLong(T, Base + 1, S.Xmin);
    SetLong(T, Base + 2, S.Ymin);
    SetLong(T, Base + 3, S.Xmax);
    SetLong(T, Base + 4, S.Ymax);
    // The position in this list is the tag number: element k goes to Base + 5 + k. ReadStatGroup
    // has the same list as pointers, and both must keep the same order.
    const double V[11] = {S.Min, S.Max, S.Sum, S.Mean, S.Vari, S.Rms, S.Xcm, S.Ycm, S.accVari, S.accXcm, S.accYcm};
    for (int k = 0; k < 11; ++k)
        SetDouble(T, Base + 5 + k, V[k]);
}

// Pixels per centimetre, or 0 when the calibration gives no usable value.
double PixelsPerCm(PImgBuffer Buff, int32_t Index)
{
    double P = 0;
    // A calibration that cannot be converted must not stop the save, so an exception counts as
    // having no calibration.
    try {
        P = ImgMetricToPixelX(Buff, Index, 10.0, 1, ImgGetPixelSizeX(Buff, Index));
    } catch (...) {
        return 0;
    }
    // The comparison with zero drops negative results and isfinite drops NaN and infinity, so the
    // caller may divide by any value above 0.
    return std::isfinite(P) && P > 0 ? P : 0;
}

bool IsFloatType(int32_t T) { return T == itFloat32 || T == itFloat64 || T == itRGBF32; }

// ---- reading helpers --------------------------------------------------------------

struct TPageReader {
    // The reader only borrows the file, which has to stay open while the reader is used. The
    // getters do not report failure but return a default; where an absent tag must be told from a
    // stored zero, ask Has first.
    tTiffFile &T;
    int32_t Page;

    // A tag that is present but holds no bytes counts as absent.
    bool Has(int32_t Tag) const
    {
        int64_t Size = 0;
        return TiffGetTagSize(T, Page, Tag, Size, Prv) && Size > 0;
    }
    int32_t Long(int32_t Tag, int32_t Def = 0) const
    {
        int32_t V = Def;
        TiffGetTagLong(T, Page, Tag, V, Def, Prv);
        return V;
    }
    float Float(int32_t Tag) const
    {
        float V = 0;
        TiffGetTagFloat(T, Page, Tag, V, 0, Prv);
        return V;
    }
    double Double(int32_t Tag) const
    {
        double V = 0;
        TiffGetTagDouble(T, Page, Tag, V, 0, Prv);
        return V;
    }
    QByteArray AnsiTag(int32_t Tag, bool Private = Prv) const
    {
        QByteArray V;
        TiffGetTagAnsi(T, Page, Tag, V, QByteArray(), Private);
        return V;
    }
    QString Wide(int32_t Tag) const
    {
        QString V;
        TiffGetTagWide(T, Page, Tag, V, QString(), Prv);
        return V;
    }
    QByteArray Bytes(int32_t Tag, bool Private = Prv) const
    {
        int64_t Size = 0;
        // The size comes from the file, so it is checked against the size of the source before
        // memory is taken: a damaged entry cannot ask for more than the file could hold.
        if (!TiffGetTagSize(T, Page, Tag, Size, Private) || Size <= 0 || Size > T.SourceSize)
            return QByteArray();
        QByteArray B(qsizetype(Size), Qt::Uninitialized);
        // The buffer starts uninitialised, so a failed read returns an empty array and not its
        // contents.
        if (!TiffGetTagData(T, Page, Tag, B.data(), Size, Private))
            return QByteArray();
        return B;
    }
    // The tag's raw bytes into Dst, which keeps its value when the tag is absent.
    void Raw(int32_t Tag, void *Dst, int64_t Len) const
    {
        const QByteArray B = Bytes(Tag);
        // Copies the shorter of the two lengths. A two-byte tag read into a four-byte field
        // replaces the first two bytes and leaves the other two as they were, so callers preset
        // the field where that matters.
        if (!B.isEmpty())
            std::memcpy(Dst, B.constData(), size_t(std::min<int64_t>(Len, B.size())));
    }
    int64_t Int64(int32_t Tag) const
    {
        int64_t V = 0;
        TiffGetTagInt64(T, Page, Tag, V, 0, Prv);
        return V;
    }
    uint32_t Count(int32_t Tag) const
    {
        int32_t Type = 0;
        uint32_t N = 0;
        return TiffGetTagInfo(T, Page, Tag, Type, N, Prv) ? N : 0;
    }
};

void ReadStatGroup(const TPageReader &R, int32_t Base, TStatPrm &S, uint64_t DefNum)
{
    // The default stands unless the page holds a usable count, so Num is set on every path.
    S.Num = DefNum;
    if (R.Has(Base)) {
        uint32_t N = 0;
        TiffGetTagDWord(R.T, R.Page, Base, N, 0, Prv);
        // A count beyond the signed range is refused: the whole image's then stands.
        if (N <= uint32_t(std::numeric_limits<int32_t>::max()))
            S.Num = N;
    }
    // Bounds that are absent become 0.
    S.Xmin = R.Long(Base + 1);
    S.Ymin = R.Long(Base + 2);
    S.Xmax = R.Long(Base + 3);
    S.Ymax = R.Long(Base + 4);
    double *V[11] = {&S.Min, &S.Max, &S.Sum, &S.Mean, &S.Vari, &S.Rms, &S.Xcm, &S.Ycm, &S.accVari, &S.accXcm, &S.accYcm};
    // The current value is passed as the default as well, so a field whose tag is absent is meant
    // to stay as the caller left it, unlike the bounds above.
    for (int k = 0; k < 11; ++k)
        TiffGetTagDoubleTyped(R.T, R.Page, Base + 5 + k, *V[k], *V[k], Prv);
}

// The writer here stores a double, but pages may hold the magnification as an integer or a float,
// so the tag's own type decides how it is read. An absent or empty tag gives 0.
double ReadMagnification(const TPageReader &R)
{
    int32_t Type = 0;
    uint32_t N = 0;
    if (!TiffGetTagInfo(R.T, R.Page, tgMagnification, Type, N, Prv) || N == 0)
        return 0;
    if (Type == ttLong || Type == ttSLong) {
        uint32_t V = 0;
        TiffGetTagDWord(R.T, R.Page, tgMagnification, V, 0, Prv);
        // An integer tag can also carry the bits of a float. Small values are plain numbers: 50000
        // is returned as it is. The float 50000.0 has the bit pattern 1195593728, which is over
        // the limit and is therefore reinterpreted, giving 50000 again.
        if (V < 10000000)
            return V;
        float F = 0;
        std::memcpy(&F, &V, 4);
        return F;
    }
    if (Type == ttFloat)
        return R.Float(tgMagnification);
    return R.Double(tgMagnification);
}

// Puts a unit name into the <$...$> form that the translator takes. Each mark is added only if it
// is absent, so "Volts" becomes "<$Volts$>" and a name that already has both marks is unchanged.
// An empty name gives the counts unit.
QString FixIntensUnit(const QString &S)
{
    if (S.isEmpty())
        return QStringLiteral("<$Counts$>");
    QString R = S;
    if (!R.contains(QLatin1String("<$")))
        R.prepend(QLatin1String("<$"));
    if (!R.contains(QLatin1String("$>")))
        R.append(QLatin1String("$>"));
    return R;
}

// ---- the fields a tag carries as they stand ---------------------------------------------

using TPageMember = std::variant<int32_t TDataHdrImg::*, float TDataHdrImg::*, double TDataHdrImg::*,
                                 QString TDataHdrImg::*, uint64_t TDataHdrImg::*,
                                 std::array<char, DataInfoLen> TDataHdrImg::*,
                                 std::array<char16_t, DataInfoWLen> TDataHdrImg::*, tArrPal TDataHdrImg::*>;

// A data-header field and its private tag: 32-bit integers as LONG, floats
// as FLOAT, doubles as DOUBLE, texts as wide text, versions as 64-bit
// integers, fixed fields as their bytes of BytesType.
struct TPageField {
    int32_t Tag;
    // The member pointer's type selects the PutPageField and GetPageField overload, so a new entry
    // in the table is both written and read without further code. A field type outside the variant
    // does not compile.
    TPageMember Member;
    // Used by the fixed-array overload only; the numeric and text overloads ignore it.
    uint16_t BytesType = ttAscii;
};

// In the order the writer sets them, which is the order of their values in
// the page's data area.
const TPageField g_PageFields[] = {
    {tgDateTime, &TDataHdrImg::DateTime},
    {tgDataInfo, &TDataHdrImg::DataInfo},
    {tgExposure, &TDataHdrImg::DataExposure},
    {tgVoltage, &TDataHdrImg::EMSHightVoltage},
    {tgEnergy, &TDataHdrImg::EMSEnergy},
    {tgXsize, &TDataHdrImg::Xsize},
    {tgYsize, &TDataHdrImg::Ysize},
    {tgMinZ, &TDataHdrImg::MinZ},
    {tgMaxZ, &TDataHdrImg::MaxZ},
    {tgMeanZ, &TDataHdrImg::MeanZ},
    {tgSumZ, &TDataHdrImg::SumZ},
    {tgNumBits, &TDataHdrImg::NumBits},
    {tgRes5, &TDataHdrImg::res5},
    {tgRes6, &TDataHdrImg::res6},
    {tgMetricX, &TDataHdrImg::MetricCoeffX},
    {tgDataFlags, &TDataHdrImg::DataFlags},
    {tgHorzGrp, &TDataHdrImg::HorzGrpImg},
    {tgVertGrp, &TDataHdrImg::VertGrpImg},
    {tgSpcMagn, &TDataHdrImg::EMSSpcMagn},
    {TiffPrvEncoding, &TDataHdrImg::EncryptMode},
    {tgOriginDX, &TDataHdrImg::OriginDX},
    {tgOriginDY, &TDataHdrImg::OriginDY},
    {tgVisZmin, &TDataHdrImg::visZmin},
    {tgVisZmax, &TDataHdrImg::visZmax},
    {tgPnrmX, &TDataHdrImg::PnrmX},
    {tgPnrmY, &TDataHdrImg::PnrmY},
    {tgLeftWnd, &TDataHdrImg::LeftWndImg},
    {tgRightWnd, &TDataHdrImg::RightWndImg},
    {tgTopWnd, &TDataHdrImg::TopWndImg},
    {tgBottomWnd, &TDataHdrImg::BottomWndImg},
    {tgIndexPalette, &TDataHdrImg::IndexPalette},
    {tgZoomCoeff, &TDataHdrImg::ZoomCoeffImg},
    {tgDriftX, &TDataHdrImg::nDriftShiftX},
    {tgDriftY, &TDataHdrImg::nDriftShiftY},
    {tgUnitX, &TDataHdrImg::UnitX},
    {tgUnitY, &TDataHdrImg::UnitY},
    {tgUnitZ, &TDataHdrImg::UnitZ},
    {tgImgPal, &TDataHdrImg::ImgPal, ttUndefined},
    {tgMetricY, &TDataHdrImg::MetricCoeffY},
    {tgRulerDirX, &TDataHdrImg::RulerDirX},
    {tgRulerDirY, &TDataHdrImg::RulerDirY},
    {tgIsotropic, &TDataHdrImg::IsotropicMetric},
    {tgMagnName, &TDataHdrImg::MagnName},
    {tgCamLenName, &TDataHdrImg::CamLenName},
    {tgCameraMaker, &TDataHdrImg::CameraMaker},
    {tgMicroscopeInfo, &TDataHdrImg::MicroscopeInfo},
    {tgLastFileName, &TDataHdrImg::LastFileName},
    {tgCenterDX, &TDataHdrImg::nCenterDX},
    {tgCenterDY, &TDataHdrImg::nCenterDY},
    {tgMountShiftX, &TDataHdrImg::MountShiftX},
    {tgMountShiftY, &TDataHdrImg::MountShiftY},
    {tgLongComment, &TDataHdrImg::LongComment},
    {tgIntensCoeff, &TDataHdrImg::IntensCalibrCoeff},
    {tgIntensUnit, &TDataHdrImg::IntensUnitName},
    {tgSpecimen, &TDataHdrImg::Specimen},
    {tgVersionCreated, &TDataHdrImg::nVersionCreated},
    {tgVersionModified, &TDataHdrImg::nVersionModified},
    {tgCalibrOffsetX, &TDataHdrImg::dCalibrOffsetX},
    {tgCalibrOffsetY, &TDataHdrImg::dCalibrOffsetY},
    {tgGoniomX, &TDataHdrImg::EMSGoniomPosX},
    {tgGoniomY, &TDataHdrImg::EMSGoniomPosY},
    {tgGoniomZ, &TDataHdrImg::EMSGoniomPosZ},
    {tgGoniomT, &TDataHdrImg::EMSGoniomPosT},
    {tgImageShiftX, &TDataHdrImg::ImageShiftPosX},
    {tgImageShiftY, &TDataHdrImg::ImageShiftPosY},
    {tgDataInfoW, &TDataHdrImg::DataInfoW},
    {tgEftem, &TDataHdrImg::stEftemFileData},
};

// The file header's fields, all LONG.
const std::pair<int32_t, int32_t TFileHdrImg::*> g_PageFileFields[] = {
    {tgFileCode, &TFileHdrImg::FileCode},     {tgLenSeries, &TFileHdrImg::LenSeries},
    {tgIndSeries, &TFileHdrImg::IndSeries},   {tgHeightPnrm, &TFileHdrImg::HeightPnrm},
    {tgWidthPnrm, &TFileHdrImg::WidthPnrm},
};

// The field's C++ type chooses the overload and with it the tag type in the file. Changing the
// type of a header field therefore changes the file format too.
void PutPageField(tTiffFile &T, const TPageField &, int32_t Tag, int32_t V) { SetLong(T, Tag, V); }
void PutPageField(tTiffFile &T, const TPageField &, int32_t Tag, float V) { SetFloat(T, Tag, V); }
void PutPageField(tTiffFile &T, const TPageField &, int32_t Tag, double V) { SetDouble(T, Tag, V); }
void PutPageField(tTiffFile &T, const TPageField &, int32_t Tag, const QString &V) { TiffSetTagWide(T, Tag, V, Prv); }
// Stored as signed and cast back by GetPageField, so all 64 bits survive, the top one included.
void PutPageField(tTiffFile &T, const TPageField &, int32_t Tag, uint64_t V) { TiffSetTagInt64(T, Tag, int64_t(V), Prv); }
template <class TBytes>
void PutPageField(tTiffFile &T, const TPageField &F, int32_t Tag, const TBytes &V)
{
    // The whole array is written, with the unused tail after the text. The length is sizeof, in
    // bytes and not in elements: a char16_t array counts two for each character.
    TiffSetTagData(T, Tag, F.BytesType, int64_t(sizeof V), V.data(), Prv);
}

// Writes the headers as they are at this moment. Whatever the save changes in them, such as the
// file code, last file name, comment and version, must be set before the call.
void WritePageFields(tTiffFile &T, const TFileHdrImg &FileHdr, const TDataHdrImg &D)
{
    for (const auto &[Tag, M] : g_PageFileFields)
        SetLong(T, Tag, FileHdr.*M);
    // The generic lambda is instantiated once for each member type in the variant, and overload
    // resolution does the rest.
    for (const TPageField &F : g_PageFields)
        std::visit([&](auto M) { PutPageField(T, F, F.Tag, D.*M); }, F.Member);
}

// Absent numbers become 0 and absent texts become empty, so reading a page replaces what the
// header held before. Only the fixed arrays behave differently.
void GetPageField(const TPageReader &R, int32_t Tag, int32_t &V) { V = R.Long(Tag); }
void GetPageField(const TPageReader &R, int32_t Tag, float &V) { V = R.Float(Tag); }
void GetPageField(const TPageReader &R, int32_t Tag, double &V) { V = R.Double(Tag); }
void GetPageField(const TPageReader &R, int32_t Tag, QString &V) { V = R.Wide(Tag); }
void GetPageField(const TPageReader &R, int32_t Tag, uint64_t &V) { V = uint64_t(R.Int64(Tag)); }
// A fixed field keeps its bytes when the tag is absent.
template <class TBytes> void GetPageField(const TPageReader &R, int32_t Tag, TBytes &V)
{
    R.Raw(Tag, V.data(), int64_t(sizeof V));
}

// Covers the data header only. The file header's fields are read by ImgFileReadTiffHeader, which
// needs them even when a page has no data header.
void ReadPageFields(const TPageReader &R, TDataHdrImg &D)
{
    for (const TPageField &F : g_PageFields)
        std::visit([&](auto M) { GetPageField(R, F.Tag, D.*M); }, F.Member);
}

} // namespace

// ---- scan conditions ------------------------------------------------------------------

QByteArray ImgScanCondScramble(const QString &Text)
{
    // The text is first turned into code page bytes, since the chain below works on bytes. Empty
    // text stays empty and gets no key byte.
    QByteArray B = Ansi(Text);
    if (B.isEmpty())
        return B;
    B[0] = char(uint8_t(B[0]) ^ ImgScanCondKey);
    // Each byte is combined with the one before it in its already scrambled form, so the loop has
    // to run forwards. After a scrambled 0x10, the text byte 0x41 becomes 0x51.
    for (qsizetype i = 1; i < B.size(); ++i)
        B[i] = char(uint8_t(B[i]) ^ uint8_t(B[i - 1]));
    return B;
}

QString ImgScanCondUnscramble(QByteArray B)
{
    // The first character doubles as a check: a block that does not decode to an opening brace
    // gives an empty text. A condition text that starts with anything else therefore does not come
    // back from a page.
    if (B.isEmpty() || char(uint8_t(B[0]) ^ ImgScanCondKey) != '{')
        return QString();
    // Runs backwards because each byte needs its predecessor still scrambled: 0x51 after 0x10
    // gives 0x41 again. Going forwards, the predecessor would already be plain text and the result
    // wrong. The first byte is undone last for the same reason.
    for (qsizetype i = B.size() - 1; i >= 1; --i)
        B[i] = char(uint8_t(B[i]) ^ uint8_t(B[i - 1]));
    B[0] = char(uint8_t(B[0]) ^ ImgScanCondKey);
    // Anything from the first zero byte on is padding and not part of the text.
    const qsizetype Nul = B.indexOf('\0');
    return PlatAnsiToString(Nul >= 0 ? B.left(Nul) : B);
}

// ---- writing ------------------------------------------------------------------------

bool ImgFileWriteTiff(PImgBuffer Buff, int32_t Index, int32_t Flags, int32_t DataType, tTiffFile &Tiff,
                      uint32_t Options)
{
    // Both checks come before TiffAddPage, so a refused image leaves no half-made page in the
    // file.
    if (DataType == itRGBF32)
        throw EPictoraError(ImgErrRGBF32);
    if (!Buff || Index < 0 || Index >= int32_t(Buff->ImgArr.size()))
        throw ERangeError();
    // References into the image, not copies: the file code, last file name, comment and version
    // set below stay in the image after the save.
    tImg &S = Buff->ImgArr[size_t(Index)];
    TDataHdrImg &D = S.DataHdrImg;
    TFileHdrImg &F = S.FileHdrImg;
    tOprHdrImg &O = S.OprHdrImg;
    const int32_t ItemType = ArrGetItemType(S.hImgZ);
    const int32_t ItemSize = ArrGetItemSize(S.hImgZ);
    const int32_t Color = D.IndexPalette == ImgPaletteRGB ? 1 : 0;
    // Bits per sample, not per pixel: a three-byte colour item gives 3 * 8 / 3 = 8, a two-byte
    // grey item 16.
    const int32_t Bits = Color ? ItemSize * 8 / 3 : ItemSize * 8;
    const int32_t W = ImgUpdateWidth(Buff, Index);
    const int32_t H = ImgUpdateHeight(Buff, Index);

    // The order counts: the page has to exist and its tags be declared and sorted before values
    // are set. The first step that fails ends the save with false.
    if (!TiffAddPage(Tiff) || !TiffDeclareTags(Tiff, Color) || !TiffSortTags(Tiff) ||
        !TiffSetImageTags(Tiff, Color, W, H, Bits))
        return false;

    // In the TIFF standard 3 means IEEE floating point and 1 unsigned integer samples. Without it,
    // readers would take float pixels for integers.
    TiffSetTagShort(Tiff, TiffTagSampleFormat, IsFloatType(ItemType) ? 3 : 1, Std);
    F.FileCode = ImgFileCodeWritten;
    // The caller's flags are merged into the stored value only; the image's own Flags stay as they
    // are.
    SetLong(Tiff, tgFlags, F.Flags | Flags);

    const QByteArray Pal = RangePalSaveToBytes(D.RangePalette);
    if (!Pal.isEmpty())
        TiffSetTagData(Tiff, tgRangePal, ttByte, Pal.size(), Pal.constData(), Prv);
    QByteArray Ext;
    // Written only when the container saves successfully; otherwise the page simply has no
    // extension tag.
    if (D.Extension && ExtContainerSave(D.Extension, Ext, tCopyParams()))
        TiffSetTagData(Tiff, tgExtension, ttByte, Ext.size(), Ext.constData(), Prv);

    TiffSetTagAnsi(Tiff, TiffTagArtist, D.AuthorCreator, Std);
    // Other programs read the standard's form only.
    TiffSetTagAnsi(Tiff, TiffTagDateTime, TiffDateTimeText(D.DateTime), Std);
    TiffSetTagAnsi(Tiff, TiffTagDocumentName, Ansi(O.NameImg), Std);
    TiffSetTagAnsi(Tiff, TiffTagMake, Ansi(D.MicroscopeType), Std);
    TiffSetTagAnsi(Tiff, TiffTagModel, D.CameraType, Std);
    TiffSetTagAnsi(Tiff, tgFirmware, D.Firmware, Prv);
    TiffSetTagAnsi(Tiff, TiffTagSoftware, Ansi(QStringLiteral("Pictora Viewer ") + ProgVersionText), Std);

    QByteArray Description;
    // The first source that applies is taken: the OME text if it was asked for and exists, then
    // the long comment, then the short data info. The OME bytes are UTF-8 and are converted to the
    // code page like the other texts.
    if ((Options & ImgTiffOme) && D.OmeInfo)
        Description = Ansi(QString::fromUtf8(D.OmeInfo->ToBytes()));
    else if (!D.LongComment.isEmpty())
        Description = Ansi(D.LongComment);
    else
        Description = Ansi(DataHdrImgGetDataInfo(D));
    TiffSetTagAnsi(Tiff, TiffTagImageDescription, Description, Std);

    // A calibration that gives no positive pixel count keeps the container's
    // neutral resolution.
    if (const double P = PixelsPerCm(Buff, Index); P > 0) {
        // The resolution is 1000000000 / Den. For 100000 pixels per centimetre Den is 10000, and
        // the division gives 100000 back. The clamp keeps Den between 1 and the largest 32-bit
        // value, so a huge P cannot give a zero denominator and a tiny one cannot overflow the
        // cast.
        const double Den = std::clamp(std::nearbyint(ResolutionNumerator / P), 1.0, 4294967295.0);
        const uint32_t R[2] = {uint32_t(ResolutionNumerator), uint32_t(Den)};
        // The horizontal calibration is used for both directions.
        TiffSetTagData(Tiff, TiffTagXResolution, ttRational, 1, R, Std);
        TiffSetTagData(Tiff, TiffTagYResolution, ttRational, 1, R, Std);
        // 3 is the centimetre in the TIFF standard, matching the unit of PixelsPerCm.
        TiffSetTagShort(Tiff, TiffTagResolutionUnit, 3, Std);
    }

    // What the image keeps of its save, written with the other fields.
    D.LastFileName = ImgGetFilePathName(Buff, Index);
    if (D.LongComment.isEmpty())
        D.LongComment = DataHdrImgGetDataInfo(D);
    D.nVersionModified = ProgVersionNum;
    WritePageFields(Tiff, F, D);

    // Kept out of the field table because reading it needs ReadMagnification, which copes with
    // several tag types.
    SetDouble(Tiff, tgMagnification, D.EMSMagnification);
    uint16_t Stripe[2 * StripeCoordCount];
    for (int j = 0; j < StripeCoordCount; ++j) {
        // All first coordinates come before all second ones, not pair by pair. Only 16 bits are
        // kept, so values must fit a signed short: -5 is stored as 65531 and the reader's signed
        // type turns it back into -5.
        Stripe[j] = uint16_t(D.StripeCoord[size_t(j)][0]);
        Stripe[StripeCoordCount + j] = uint16_t(D.StripeCoord[size_t(j)][1]);
    }
    TiffSetTagData(Tiff, tgStripeCoord, ttShort, 2 * StripeCoordCount, Stripe, Prv);
    SetLong(Tiff, tgOne, 1);
    SetLong(Tiff, tgContrastMode, Buff->ContrastMode);
    SetLong(Tiff, tgStatDefined, D.bIsStatDefined);
    // The groups start 16 numbers apart, at 150, 166, 182 and 198. The channel groups are written
    // for grey images as well; the reader skips them unless tgItIsRGB is set.
    WriteStatGroup(Tiff, tgStatBase, D.StatPrm);
    WriteStatGroup(Tiff, tgStatBase + 16, D.StatPrm.R);
    WriteStatGroup(Tiff, tgStatBase + 32, D.StatPrm.G);
    WriteStatGroup(Tiff, tgStatBase + 48, D.StatPrm.B);
    SetLong(Tiff, tgItIsRGB, D.StatPrm.ItIsRGB);
    if (!D.ScanCond.isEmpty()) {
        const QByteArray B = ImgScanCondScramble(D.ScanCond);
        TiffSetTagData(Tiff, tgScanCond, ttByte, B.size(), B.constData(), Prv);
    }
    // The same combination as in tgFlags, so the optional blocks below follow the flags that a
    // reader will find on the page.
    const int32_t All = F.Flags | Flags;
    if (All & fhiPreviewBmp) {
        QImage Thumb;
        if (Buff->hGlyphImg >= 0 && GraphResIsBitmap(Buff->hGlyphImg))
            Thumb = GraphResGetBmp(Buff->hGlyphImg)->Image();
        // The flag promises a thumbnail, so an image without a usable glyph bitmap gets a black
        // 128 by 128 one.
        if (Thumb.width() == 0 || Thumb.height() == 0) {
            Thumb = QImage(128, 128, QImage::Format_RGB32);
            Thumb.fill(0);
        }
        Thumb = Thumb.convertToFormat(QImage::Format_RGB32);
        TiffSetTagBitmap(Tiff, tgThumbnail, &Thumb, Prv);
    }
    if ((All & fhiOverlay) && O.OverlayImg && O.OverlayImg->size() > 0) {
        tTiffGraphic G;
        const QRect R = O.OverlayImg->boundingRect();
        // An overlay whose bounds are empty still gets a size of at least 1 by 1.
        G.Width = std::max(R.width(), 1);
        G.Height = std::max(R.height(), 1);
        G.Data = QByteArray(O.OverlayImg->data(), qsizetype(O.OverlayImg->size()));
        TiffSetTagGraphic(Tiff, tgOverlay, &G, Prv);
    }
    for (int k = 0; k < ImgGammaChannels; ++k) {
        const TDynSingleArr &X = O.GammaPointsX[size_t(k)];
        const TDynSingleArr &Y = O.GammaPointsY[size_t(k)];
        // Only complete pairs are written, and the count has to fit the 16-bit tag. With 5 X
        // values and 4 Y values, 4 points are stored. Channel 1 uses the tags 125, 126 and 127.
        const size_t N = std::min({X.size(), Y.size(), size_t(0xFFFF)});
        // The count is written for an empty curve too; its two point tags are then left out.
        TiffSetTagShort(Tiff, tgGamma + 3 * k, uint16_t(N), Prv);
        if (N > 0) {
            TiffSetTagData(Tiff, tgGamma + 3 * k + 1, ttFloat, int64_t(N), X.data(), Prv);
            TiffSetTagData(Tiff, tgGamma + 3 * k + 2, ttFloat, int64_t(N), Y.data(), Prv);
        }
    }
    if (All & fhiAxisX)
        TiffSetTagArr(Tiff, tgAxisX, S.hImgX, Prv);
    if (All & fhiAxisY)
        TiffSetTagArr(Tiff, tgAxisY, S.hImgY, Prv);
    ImgFileWriteTiffTags(Buff, Index, Tiff);
    SetLong(Tiff, TiffPrvEncoding, D.EncryptMode);
    // Mode 3 is the one case here where the standard compression tag is set to deflate; it must be
    // in place before the page is written.
    if (D.EncryptMode == 3)
        TiffSetTagShort(Tiff, TiffTagCompression, CompressionDeflate, Std);
    // Empty lists are left out, and the reader turns the absent tag back into an empty list.
    if (!D.ShiftedColumns.empty())
        TiffSetTagData(Tiff, tgShiftedColumns, ttDouble, int64_t(D.ShiftedColumns.size()), D.ShiftedColumns.data(), Prv);
    if (!D.ShiftedRows.empty())
        TiffSetTagData(Tiff, tgShiftedRows, ttDouble, int64_t(D.ShiftedRows.size()), D.ShiftedRows.data(), Prv);
    SetLong(Tiff, tgWasShifted, D.bWasShifted);

    // Without the pixel option the page is finished here with its tags alone, and the pixel array
    // is not opened.
    if (!(Options & ImgTiffPixels))
        return TiffWritePage(Tiff);
    // The array must be open for reading while TiffWriteImage takes the pixels from it; if it
    // cannot be opened, the save reports failure.
    TArrSession Session(S.hImgZ, ArrSessionRead);
    if (!Session.Opened())
        return false;
    return TiffWriteImage(Tiff, S.hImgZ, D.EncryptMode);
}

// Stores the tools as parallel columns, one tag for each property, and not as one record for each
// tool. With no tools nothing is written, so ImgFileReadTiffTools finds no count and stops. Tools
// beyond ToolListMaxCount are left out.
void ImgFileWriteTiffTags(PImgBuffer Buff, int32_t Index, tTiffFile &Tiff)
{
    const tToolImgArr &L = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    const int32_t N = int32_t(std::min<size_t>(L.size(), ToolListMaxCount));
    if (N == 0)
        return;
    // Stands in for null entries of the list. Skipping them would shift the later tools and break
    // the common index of the columns.
    static const TToolImg Free = [] {
        TToolImg T;
        T.TypeTool = ToolTypeFree;
        return T;
    }();
    const auto Tool = [&](int32_t i) -> const TToolImg & { return L[size_t(i)] ? *L[size_t(i)] : Free; };
    TiffSetTagShort(Tiff, tgToolCount, uint16_t(N), Prv);
    std::vector<uint32_t> V(static_cast<size_t>(N));
    // Fills one column from all tools. Values are cast to unsigned with their bits kept, so -1 is
    // stored as 4294967295 and read back as -1.
    const auto Longs = [&](int32_t Tag, auto Get) {
        for (int32_t i = 0; i < N; ++i)
            V[size_t(i)] = uint32_t(Get(Tool(i)));
        TiffSetTagData(Tiff, Tag, ttLong, N, V.data(), Prv);
    };
    Longs(tgToolType, [](const TToolImg &T) { return T.TypeTool; });
    Longs(tgToolSubType, [](const TToolImg &T) { return T.SubType; });
    Longs(tgToolFlags, [](const TToolImg &T) { return T.FlagsTool; });
    Longs(tgToolActPoint, [](const TToolImg &T) { return T.iActPoint; });
    Longs(tgToolColor, [](const TToolImg &T) { return ColorToRGB(T.Color); });
    Longs(tgToolFontSize, [](const TToolImg &T) { return T.FontSize; });
    Longs(tgToolFontStyle, [](const TToolImg &T) { return T.FontStyle; });
    Longs(tgToolSelect, [](const TToolImg &T) { return T.Select; });
    Longs(tgToolActive, [](const TToolImg &T) { return T.Active; });
    // Only the number of points for each tool. The point blocks have no separators, so these
    // counts are the one way to divide them: 3, 0 and 2 mean that the first three points belong to
    // tool 0 and the last two to tool 2.
    Longs(tgToolPoints, [](const TToolImg &T) { return T.DblCoord.size(); });
    Longs(tgToolFontColor, [](const TToolImg &T) { return ColorToRGB(T.FontColor); });
    Longs(tgToolBkgColor, [](const TToolImg &T) { return ColorToRGB(T.BkgColor); });
    std::vector<double> Dbl(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i)
        Dbl[size_t(i)] = Tool(i).RotAngle;
    TiffSetTagData(Tiff, tgToolRotAngle, ttDouble, N, Dbl.data(), Prv);
    Longs(tgToolEnable, [](const TToolImg &T) { return T.Enable; });
    Longs(tgToolGroup, [](const TToolImg &T) { return T.GroupIndex; });
    Longs(tgToolBkgVisible, [](const TToolImg &T) { return T.BkgColorVisible ? 1 : 0; });
    Longs(tgToolPntrVis, [](const TToolImg &T) { return T.MarkerParams.bPntrVis ? 1 : 0; });
    Longs(tgToolPntrFill, [](const TToolImg &T) { return T.MarkerParams.bPntrFill ? 1 : 0; });
    Longs(tgToolPntrWidth, [](const TToolImg &T) { return T.MarkerParams.nPntrWidth; });
    Longs(tgToolTextVis, [](const TToolImg &T) { return T.MarkerParams.bTextVis ? 1 : 0; });
    Longs(tgToolBorderVis, [](const TToolImg &T) { return T.MarkerParams.bBorderVis ? 1 : 0; });

    // One buffer serves all the blocks below. Each block has to end with Put, which also empties
    // it; otherwise its bytes would turn up at the front of the next tag. An empty block sets no
    // tag.
    QByteArray B;
    const auto Put = [&](int32_t Tag) {
        if (!B.isEmpty())
            TiffSetTagData(Tiff, Tag, ttUndefined, B.size(), B.constData(), Prv);
        B.clear();
    };
    // Texts of varying length follow one another without an index, so an entry is written for
    // every tool, empty texts included.
    const auto TextBlock = [&](int32_t Tag, QString TToolImg::*Field) {
        TByteWriter W(B);
        for (int32_t i = 0; i < N; ++i)
            ToolWriteWideStr(W, Tool(i).*Field);
        Put(Tag);
    };
    TextBlock(tgToolTag, &TToolImg::Tag);
    TextBlock(tgToolWideParam, &TToolImg::WideParam);
    {
        std::vector<double> P(size_t(N) * 4);
        // Four values in a row for each tool: parameter 1 of tool 2 is element 2 * 4 + 1 = 9.
        for (int32_t i = 0; i < N; ++i)
            for (int k = 0; k < 4; ++k)
                P[size_t(i) * 4 + size_t(k)] = Tool(i).Params[size_t(k)];
        TiffSetTagData(Tiff, tgToolParams, ttDouble, int64_t(N) * 4, P.data(), Prv);
    }
    const auto Slots = [&](int32_t Tag, QString TToolImg::*Field) {
        for (int32_t i = 0; i < N; ++i) {
            // Longer texts are cut to the slot and shorter ones filled up with zero bytes. A text
            // that fills its slot has no terminating zero, which is why the reader limits its
            // length search to the slot.
            QByteArray S = Ansi(Tool(i).*Field).left(ToolSlotSize);
            S.resize(ToolSlotSize, '\0');
            B += S;
        }
        Put(Tag);
    };
    Slots(tgToolTxtParam, &TToolImg::TxtParam);
    Slots(tgToolFontName, &TToolImg::FontName);
    {
        TByteWriter W(B);
        for (int32_t i = 0; i < N; ++i)
            for (const TDoublePoint &P : Tool(i).DblCoord) {
                // Rounds and limits a coordinate for the integer block: 12.6 becomes 13,
                // 3000000000 becomes 2147483647, and NaN or infinity becomes 0. Casting such
                // values without the limit would be undefined.
                const auto Fit = [](double V) {
                    const double R = std::nearbyint(V);
                    return int32_t(std::clamp(std::isfinite(R) ? R : 0.0, -2147483648.0, 2147483647.0));
                };
                W.WriteI32(Fit(P.X));
                W.WriteI32(Fit(P.Y));
            }
        // Ends the integer block and empties the buffer, so the exact coordinates that follow form
        // a tag of their own with 16 bytes for each point.
        Put(tgToolPointsInt);
        for (int32_t i = 0; i < N; ++i)
            for (const TDoublePoint &P : Tool(i).DblCoord) {
                W.WriteF64(P.X);
                W.WriteF64(P.Y);
            }
        Put(tgToolPointsDbl);
    }
    TextBlock(tgToolSpcTag, &TToolImg::SpcTag);
    Longs(tgToolNumSegments, [](const TToolImg &T) { return T.NumSegments; });
}

// ---- reading the headers ----------------------------------------------------------------

bool ImgFileReadTiffHeader(TFileHdrImg &FileHdr, TDataHdrImg &D, QImage *Bitmap, tTiffFile &Tiff, int32_t Page)
{
    const TPageReader R{Tiff, Page};
    // The file header is read first and for every page, because its flags decide whether there is
    // a data header to read. Absent tags give 0; the function itself always returns true.
    for (const auto &[Tag, M] : g_PageFileFields)
        FileHdr.*M = R.Long(Tag);
    FileHdr.Flags = R.Long(tgFlags);

    if (FileHdr.Flags & fhiDataBits) {
        // The fixed arrays keep their bytes when a tag is absent, so old text in the caller's
        // header has to be cleared before the fields are read.
        D.DataInfo.fill('\0');
        D.DataInfoW.fill(u'\0');
        ReadPageFields(R, D);
        // A page without the private date keeps the one of its DateTime text.
        if (!R.Has(tgDateTime))
            TiffDateTimeRead(R.AnsiTag(TiffTagDateTime, Std), D.DateTime);
        if (const QByteArray Pal = R.Bytes(tgRangePal); !Pal.isEmpty())
            RangePalLoadFromBytes(D.RangePalette, Pal);
        D.AuthorCreator = R.AnsiTag(TiffTagArtist, Std);
        D.CameraType = R.AnsiTag(TiffTagModel, Std);
        D.Firmware = R.AnsiTag(tgFirmware);
        const QByteArray Make = R.AnsiTag(TiffTagMake, Std);
        D.MicroscopeType = PlatAnsiToString(Make);
        // Older pages stored the microscope in Model and the camera in Make.
        for (const QString &Name : TemTypeNames)
            if (D.CameraType.contains(Name.toLatin1())) {
                // The order matters: Model is saved into the microscope type before the camera
                // type is replaced by Make.
                D.MicroscopeType = PlatAnsiToString(D.CameraType);
                D.CameraType = Make;
                // After the exchange CameraType holds the other text, so a further match must not
                // swap again.
                break;
            }
        D.SoftwareName = R.AnsiTag(TiffTagSoftware, Std);
        D.EMSMagnification = ReadMagnification(R);
        // The working range starts as the full range of the data.
        D.rngZMin = D.MinZ;
        D.rngZMax = D.MaxZ;
        // A page without a magnification name gets one from the number, with the user's decimal
        // separator: 12500.5 becomes "12500,5" where that is a comma.
        if (D.MagnName.isEmpty())
            D.MagnName = QString::number(D.EMSMagnification, 'g', 15).replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
        // Cleared first, so an absent tag means that the statistics are not defined. The histogram
        // flag is not read from the page at all.
        D.bIsStatDefined = 0;
        D.bIsHistDefined = 0;
        R.Raw(tgStatDefined, &D.bIsStatDefined, 4);
        // In pages last saved by a version before ImgStatFlagVersion the flag is not relied on.
        // The version must already have been read, which ReadPageFields does above.
        if (D.nVersionModified < ImgStatFlagVersion)
            D.bIsStatDefined = 0;
        // Widened before multiplying: 50000 by 50000 is 2500000000, too much for a signed 32-bit
        // product. Negative sizes count as 0.
        const uint64_t Whole = uint64_t(std::max(D.Xsize, 0)) * uint64_t(std::max(D.Ysize, 0));
        ReadStatGroup(R, tgStatBase, D.StatPrm, Whole);
        R.Raw(tgItIsRGB, &D.StatPrm.ItIsRGB, 4);
        if (D.StatPrm.ItIsRGB) {
            // A channel without a count of its own takes the count of the whole group, so that
            // group has to be read first.
            ReadStatGroup(R, tgStatBase + 16, D.StatPrm.R, D.StatPrm.Num);
            ReadStatGroup(R, tgStatBase + 32, D.StatPrm.G, D.StatPrm.Num);
            ReadStatGroup(R, tgStatBase + 48, D.StatPrm.B, D.StatPrm.Num);
        }
        if (D.LongComment.isEmpty())
            D.LongComment = DataHdrImgGetDataInfo(D);
        D.ScanCond = ImgScanCondUnscramble(R.Bytes(tgScanCond));
        // Written as a negated comparison so that NaN is caught too: 0, negative values and NaN
        // all become 1.0, which leaves intensities unscaled.
        if (!(D.IntensCalibrCoeff >= 0.000001))
            D.IntensCalibrCoeff = 1.0;
        D.IntensUnitName = FixIntensUnit(D.IntensUnitName);
        {
            const QByteArray B = R.Bytes(tgStripeCoord);
            // Limited by both the tag and the array, so a short tag fills the leading entries and
            // an overlong one is cut.
            const int N = int(std::min<qsizetype>(B.size() / 2, 2 * StripeCoordCount));
            // Undoes the writer's order: the first StripeCoordCount values go to column 0, and the
            // value at index StripeCoordCount goes to row 0 of column 1.
            for (int j = 0; j < N; ++j)
                D.StripeCoord[size_t(j % StripeCoordCount)][size_t(j / StripeCoordCount)] =
                    qFromLittleEndian<qint16>(B.constData() + 2 * j);
        }
        // Loaded only into a container that the caller has already put into D; none is created
        // here.
        if (D.Extension) {
            const QByteArray B = R.Bytes(tgExtension);
            if (!B.isEmpty()) {
                TByteReader Rd(B);
                ExtContainerLoad(D.Extension, Rd);
            }
        }
        const auto Doubles = [&](int32_t Tag, TDynDoubleArr &Dst) {
            const QByteArray B = R.Bytes(Tag);
            // Bytes that do not make a whole double are dropped. An absent tag empties the list,
            // so no shifts from an earlier page remain.
            Dst.resize(size_t(B.size() / 8));
            if (!Dst.empty())
                std::memcpy(Dst.data(), B.constData(), Dst.size() * 8);
        };
        Doubles(tgShiftedColumns, D.ShiftedColumns);
        Doubles(tgShiftedRows, D.ShiftedRows);
        // For pages without the tag the state is worked out: the image counts as shifted if, in
        // either direction, it has both a drift value and a list of shifts.
        if (R.Has(tgWasShifted))
            R.Raw(tgWasShifted, &D.bWasShifted, 4);
        else
            D.bWasShifted = (D.nDriftShiftX != 0 && !D.ShiftedColumns.empty()) ||
                            (D.nDriftShiftY != 0 && !D.ShiftedRows.empty());
    }
    // The caller sets the size of the bitmap, and the thumbnail is stretched to fill it without
    // keeping its proportions. The fill comes first, so a page without a thumbnail does not show
    // the picture of the previous one.
    if (Bitmap && !Bitmap->isNull()) {
        Bitmap->fill(0);
        QImage Thumb;
        if (TiffGetTagBitmap(Tiff, Page, tgThumbnail, &Thumb, Prv) && !Thumb.isNull()) {
            QPainter P(Bitmap);
            P.drawImage(QRect(0, 0, Bitmap->width(), Bitmap->height()), Thumb);
        }
    }
    return true;
}

bool ImgFileOpenTiff(const QString &FileName, tTiffFile &Tiff, int32_t &Pages)
{
    // Both tag bases are offered, so pages with the older base can be opened as well as those with
    // the base now written.
    static constexpr std::array<int32_t, 2> Bases = {TiffBaseOlder, TiffBaseWritten};
    return TiffOpen(FileName, Tiff, TiffKindImages, Bases, Pages);
}

bool ImgFileReadTiffFileHeader(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, QImage *Bitmap, const QString &FileName,
                               int32_t Page)
{
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!ImgFileOpenTiff(FileName, Tiff, Pages))
        return false;
    // Pages count from 0. A page number out of range gives false and leaves the headers and the
    // bitmap unchanged.
    const bool Ok = Page >= 0 && Page < Pages && ImgFileReadTiffHeader(FileHdr, DataHdr, Bitmap, Tiff, Page);
    // Reached whether or not the page could be read, so an opened file does not stay open.
    TiffClose(Tiff, true);
    return Ok;
}

// ---- reading the tools ----------------------------------------------------------------

void ImgFileReadTiffTools(tOprHdrImg &Opr, tTiffFile &Tiff, int32_t Page)
{
    const TPageReader R{Tiff, Page};
    uint16_t Count = 0;
    // A page without tools leaves the caller's list as it is; the list is not emptied.
    if (!R.Has(tgToolCount) || !TiffGetTagShort(Tiff, Page, tgToolCount, Count, 0, Prv) || Count == 0)
        return;
    uint32_t Marker = 0;
    TiffGetTagDWord(Tiff, Page, TiffPrvTools, Marker, 0, Prv);
    // Both an absent marker, which reads as 0, and a different value mean that the tool tags are
    // not interpreted.
    if (Marker != TiffToolsMarker)
        return;
    const int32_t N = std::min<int32_t>(Count, ToolListMaxCount);

    // Each per-tool tag on its own: a missing one gives its preset, never the
    // values of the tag read before it.
    const auto Longs = [&](int32_t Tag, int32_t Preset) {
        std::vector<int32_t> V(size_t(N), Preset);
        const QByteArray B = R.Bytes(Tag);
        const int32_t Have = int32_t(std::min<qsizetype>(B.size() / 4, N));
        for (int32_t i = 0; i < Have; ++i)
            V[size_t(i)] = qFromLittleEndian<qint32>(B.constData() + 4 * i);
        return V;
    };
    // Checked before the list is touched, so a bad count leaves the caller's tools unchanged.
    const std::vector<int32_t> Points = Longs(tgToolPoints, 0);
    // The sum is kept in 64 bits, since many large counts would overflow 32.
    int64_t Total = 0;
    for (const int32_t P : Points) {
        if (P < 0)
            return; // an impossible point count: the page's tools are not read
        Total += P;
    }
    // Points are only as many as the point tags can hold.
    const QByteArray PtsInt = R.Bytes(tgToolPointsInt);
    const QByteArray PtsDbl = R.Bytes(tgToolPointsDbl);
    // A point takes 8 bytes in the integer block and 16 in the double block. Blocks of 40 and 48
    // bytes hold 5 and 3 points, so 5 is the limit. This ties the memory taken below to data that
    // is really there, whatever the counts claim.
    const int64_t Held = std::max<int64_t>(PtsInt.size() / 8, PtsDbl.size() / 16);
    const int64_t Room = std::min(Total, Held);

    ImgToolArrSetLength(Opr.ToolImgArr, N);
    const auto T = [&](int32_t i) -> TToolImg & {
        TToolImgPtr &E = Opr.ToolImgArr[size_t(i)];
        // Entries without an object get one on first use, so every index below N can be filled.
        if (!E)
            E = TToolImgPtr(std::make_unique<TToolImg>());
        return *E;
    };
    // Reads one column and hands each tool its value. The setter does the conversion to the
    // field's type.
    const auto Apply = [&](int32_t Tag, int32_t Preset, auto Set) {
        const std::vector<int32_t> V = Longs(Tag, Preset);
        for (int32_t i = 0; i < N; ++i)
            Set(T(i), V[size_t(i)]);
    };
    Apply(tgToolType, 0, [](TToolImg &X, int32_t V) { X.TypeTool = V; });
    Apply(tgToolSubType, 0, [](TToolImg &X, int32_t V) { X.SubType = V; });
    Apply(tgToolFlags, 0, [](TToolImg &X, int32_t V) { X.FlagsTool = V; });
    Apply(tgToolActPoint, 0, [](TToolImg &X, int32_t V) { X.iActPoint = V; });
    Apply(tgToolColor, 0, [](TToolImg &X, int32_t V) { X.Color = uint32_t(V); });
    Apply(tgToolFontSize, 0, [](TToolImg &X, int32_t V) { X.FontSize = V; });
    Apply(tgToolFontStyle, 0, [](TToolImg &X, int32_t V) { X.FontStyle = uint8_t(V); });
    Apply(tgToolSelect, 0, [](TToolImg &X, int32_t V) { X.Select = V; });
    Apply(tgToolActive, 0, [](TToolImg &X, int32_t V) { X.Active = V; });
    {
        // The points are given out in tool order until Room is used up: with counts 3 and 4 and
        // room for 5, the tools get 3 and 2. Only the end is shortened, so the earlier tools still
        // match their place in the blocks.
        int64_t Left = Room;
        for (int32_t i = 0; i < N; ++i) {
            const int64_t P = std::min<int64_t>(Points[size_t(i)], Left);
            Left -= P;
            // The points start at the origin, so any that neither block supplies have defined
            // coordinates.
            T(i).DblCoord.assign(size_t(P), TDoublePoint{0, 0});
        }
    }
    Apply(tgToolFontColor, 0, [](TToolImg &X, int32_t V) { X.FontColor = uint32_t(V); });
    Apply(tgToolBkgColor, 0, [](TToolImg &X, int32_t V) { X.BkgColor = uint32_t(V); });
    {
        const QByteArray B = R.Bytes(tgToolRotAngle);
        for (int32_t i = 0; i < N; ++i)
            T(i).RotAngle = (i + 1) * 8 <= B.size() ? qFromLittleEndian<double>(B.constData() + 8 * i) : 0.0;
    }
    // The preset is 1 here and for the visibility tags below that default to on, so tools from
    // pages without these tags are enabled and shown.
    Apply(tgToolEnable, 1, [](TToolImg &X, int32_t V) { X.Enable = V; });
    Apply(tgToolGroup, 0, [](TToolImg &X, int32_t V) { X.GroupIndex = V; });
    Apply(tgToolBkgVisible, 0, [](TToolImg &X, int32_t V) { X.BkgColorVisible = V != 0; });
    Apply(tgToolPntrVis, 1, [](TToolImg &X, int32_t V) { X.MarkerParams.bPntrVis = V != 0; });
    Apply(tgToolPntrFill, 0, [](TToolImg &X, int32_t V) { X.MarkerParams.bPntrFill = V != 0; });
    Apply(tgToolPntrWidth, 1, [](TToolImg &X, int32_t V) { X.MarkerParams.nPntrWidth = V; });
    Apply(tgToolTextVis, 1, [](TToolImg &X, int32_t V) { X.MarkerParams.bTextVis = V != 0; });
    Apply(tgToolBorderVis, 1, [](TToolImg &X, int32_t V) { X.MarkerParams.bBorderVis = V != 0; });
    for (int32_t i = 0; i < N; ++i) {
        TToolImg &X = T(i);
        // The identifiers are not taken from the page but numbered anew from 1, and all four
        // editing permissions are switched on.
        X.ToolUID = uint32_t(i + 1);
        X.bCanResizeLength = X.bCanResizeWidth = X.bCanMove = X.bCanRotate = 1;
    }
    // Returns whether the tag was there, which the handling of WideParam below depends on. Each
    // text has to be read even if it is not needed, because only that moves the reader to the next
    // one.
    const auto TextBlock = [&](int32_t Tag, QString TToolImg::*Field) {
        const QByteArray B = R.Bytes(Tag);
        if (B.isEmpty())
            return false;
        TByteReader Rd(B);
        for (int32_t i = 0; i < N; ++i) {
            QString S;
            if (!ToolReadWideStr(Rd, S)) {
                // A count the block cannot hold: this text is empty; the
                // count is passed over.
                int32_t C = 0;
                Rd.ReadI32(C);
            }
            T(i).*Field = S;
        }
        return true;
    };
    TextBlock(tgToolTag, &TToolImg::Tag);
    {
        const QByteArray B = R.Bytes(tgToolParams);
        for (int32_t i = 0; i < N; ++i)
            for (int k = 0; k < 4; ++k) {
                const qsizetype At = (qsizetype(i) * 4 + k) * 8;
                // Parameters past the end of a short block become 0.
                T(i).Params[size_t(k)] = At + 8 <= B.size() ? qFromLittleEndian<double>(B.constData() + At) : 0.0;
            }
    }
    const auto Slots = [&](int32_t Tag, QString TToolImg::*Field) {
        const QByteArray B = R.Bytes(Tag);
        if (B.isEmpty())
            return;
        // Stops at the first slot that is not complete; the remaining tools keep the text they
        // have.
        for (int32_t i = 0; i < N && qsizetype(i + 1) * ToolSlotSize <= B.size(); ++i) {
            const char *P = B.constData() + qsizetype(i) * ToolSlotSize;
            T(i).*Field = PlatAnsiToString(QByteArray(P, qsizetype(strnlen(P, ToolSlotSize))));
        }
    };
    Slots(tgToolTxtParam, &TToolImg::TxtParam);
    Slots(tgToolFontName, &TToolImg::FontName);
    {
        qsizetype At = 0;
        for (int32_t i = 0; i < N && !PtsInt.isEmpty(); ++i)
            for (TDoublePoint &P : T(i).DblCoord) {
                // The break leaves only the inner loop, but At no longer moves, so the following
                // tools stop at their first point too.
                if (At + 8 > PtsInt.size())
                    break;
                P.X = qFromLittleEndian<qint32>(PtsInt.constData() + At);
                P.Y = qFromLittleEndian<qint32>(PtsInt.constData() + At + 4);
                At += 8;
            }
        // The exact coordinates replace the rounded ones. Where the double block is absent or
        // shorter, the integer values stay.
        At = 0;
        for (int32_t i = 0; i < N && !PtsDbl.isEmpty(); ++i)
            for (TDoublePoint &P : T(i).DblCoord) {
                if (At + 16 > PtsDbl.size())
                    break;
                P.X = qFromLittleEndian<double>(PtsDbl.constData() + At);
                P.Y = qFromLittleEndian<double>(PtsDbl.constData() + At + 8);
                At += 16;
            }
    }
    // Markers show the wide text, so they fall back to TxtParam. With the block present, only an
    // empty entry is filled. Without it, the text is taken over when its trimmed length differs.
    // TxtParam must already have been read by Slots.
    if (TextBlock(tgToolWideParam, &TToolImg::WideParam)) {
        for (int32_t i = 0; i < N; ++i)
            if (T(i).TypeTool == ttMarker && T(i).WideParam.isEmpty())
                T(i).WideParam = T(i).TxtParam;
    } else {
        for (int32_t i = 0; i < N; ++i)
            if (T(i).TypeTool == ttMarker && T(i).TxtParam.trimmed().size() != T(i).WideParam.size())
                T(i).WideParam = T(i).TxtParam;
    }
    TextBlock(tgToolSpcTag, &TToolImg::SpcTag);
    for (int32_t i = 0; i < N; ++i) {
        TToolImg &X = T(i);
        // May change the points, so it comes before the size of a rectangle is taken from them.
        ToolFitReadPoints(X);
        if (X.TypeTool == ttRectangle && X.DblCoord.size() >= 2) {
            // A rectangle stored without a size gets it from its first two points: (10, 20) and
            // (110, 70) give 100 and 50. Stored sizes other than 0 are kept.
            if (X.Params[0] == 0)
                X.Params[0] = std::nearbyint(X.DblCoord[1].X) - std::nearbyint(X.DblCoord[0].X);
            if (X.Params[1] == 0)
                X.Params[1] = std::nearbyint(X.DblCoord[1].Y) - std::nearbyint(X.DblCoord[0].Y);
        }
        // Follows the derived sizes, so that these pass through the same limits as the stored
        // values.
        ToolClampReadValues(X);
        ToolColorGridAttachRead(X);
    }
    Apply(tgToolNumSegments, 0, [](TToolImg &X, int32_t V) { X.NumSegments = V; });
}
