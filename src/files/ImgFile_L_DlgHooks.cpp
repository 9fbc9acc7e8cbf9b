// What the image file dialogs' preview panes show of a file: a picture and
// an info text per image, from the file's own headers where it has them,
// else from the imaging library; and the texts of tools files.
#include "files/ImgFile_L.h"

#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgImport_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

// The pane's texts are looked up in this section.
const QString kDlgSection = QStringLiteral("ImgFile_L");
// Side in pixels of the square previews. DlgCentred, the drawn placeholder and the size asked of
// the library use it alike, so a change here reaches them all.
constexpr int32_t kDlgPic = 128;

QString DlgTr(const char *Key) { return LngTranslate(QString::fromLatin1(Key), kDlgSection); }

// Joins a translated label and an already formatted value as "label: value". The info text
// functions below build their text from such lines.
QString DlgLine(const char *Key, const QString &Value) { return DlgTr(Key) + QStringLiteral(": ") + Value; }

QString DlgFileNameLine(const QString &FileName)
{
    return Format(QStringLiteral("%s: \"%s\""), DlgTr("<$File name$>"), FileName);
}

// The program's "not available" picture of files without a preview.
QImage DlgNotAvailablePicture()
{
    // The frame and the diagonals meet in the corners: a rectangle at 8 with a width of 128 - 17 =
    // 111 has its far edge at 119, which is also the diagonals' end, 128 - 9. Changing one inset
    // means changing the other.
    QImage Img(kDlgPic, kDlgPic, QImage::Format_RGB32);
    Img.fill(QColor(192, 192, 192));
    QPainter P(&Img);
    P.setPen(QPen(QColor(128, 128, 128), 3));
    P.drawRect(8, 8, kDlgPic - 17, kDlgPic - 17);
    P.drawLine(8, 8, kDlgPic - 9, kDlgPic - 9);
    P.drawLine(kDlgPic - 9, 8, 8, kDlgPic - 9);
    return Img;
}

// Names the pixel type from the header's flags, with the colour or the grey wording picked by the
// palette index. The result is empty when none of the listed flags is set, and
// ImgFileDlgOwnInfoText then leaves the line out.
QString DlgDataTypeText(const TFileHdrImg &F, const TDataHdrImg &D)
{
    const bool Rgb = D.IndexPalette == ImgPaletteRGB;
    static const struct {
        int32_t Flag;
        const char *Colour, *Grey;
    } Kinds[] = {{fhiFloat64, "<$RGB float$>", "<$Monochrome(64-bits)$>"},
                 {fhiFloat32, "<$RGB float$>", "<$Monochrome(32-bits)$>"},
                 {0x200, "<$RGB float 16$>", "<$BW 16 bits (float)$>"},
                 {fhiData16, "<$RGB48$>", "<$Monochrome(16-bits)$>"},
                 {fhiData8, "<$RGB24$>", "<$Monochrome( 8-bits)$>"}};
    // The first matching row wins, so the table's order matters: a header with both fhiFloat64 and
    // fhiData8 set is described as 64-bit float.
    for (const auto &K : Kinds)
        if (F.Flags & K.Flag)
            return DlgTr(Rgb ? K.Colour : K.Grey);
    return {};
}

// A picture centred on a 128 x 128 one; the library's previews keep their
// aspect.
QImage DlgCentred(const QImage &Src)
{
    // A null source gives a plain white square, which ImgFileDlgReadPreview uses when headers were
    // read but no picture came with them.
    QImage Pic(kDlgPic, kDlgPic, QImage::Format_RGB32);
    Pic.fill(Qt::white);
    if (Src.isNull())
        return Pic;
    // Pictures are only ever shrunk, never enlarged. One of 640 x 480 becomes 128 x 96 and is
    // drawn at y = (128 - 96) / 2 = 16, while one of 50 x 50 keeps its size and sits at 39, 39.
    const QImage S = Src.width() > kDlgPic || Src.height() > kDlgPic
                         ? Src.scaled(kDlgPic, kDlgPic, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : Src;
    QPainter P(&Pic);
    P.drawImage((kDlgPic - S.width()) / 2, (kDlgPic - S.height()) / 2, S);
    return Pic;
}

// Puts both headers into their initial state before a reader fills them. The second reset of
// Extension ensures that the header starts without one, whatever ImgDataHdrInit does to it.
void DlgResetHeaders(TFileHdrImg &F, TDataHdrImg &D)
{
    D.Extension.reset();
    ImgDataHdrInit(D);
    D.Extension.reset();
    ImgFileHdrInit(F);
}

// The pages of an own TIFF file; -1 when it is not one. All pages read
// gives true in AllRead.
int32_t DlgReadOwnTiffPages(const QString &FileName, TImgFileDlgPreview &P, bool &AllRead)
{
    // Set before the open, so that the caller gets a defined value on the early return as well.
    AllRead = false;
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!ImgFileOpenTiff(FileName, Tiff, Pages))
        return -1;
    // A file that opens with no pages counts as not read, which sends the caller on to the imaging
    // library.
    AllRead = Pages > 0;
    // Only the first pages are loaded, but the full number is returned and written into each text,
    // so a long series still reports its real length.
    const int32_t Shown = std::min(Pages, ImgFilePreviewMaxPages);
    // The loop ends at the first page that fails. Pages stored before it stay in P, which does no
    // harm because DlgReadLibrary empties both lists before it fills them.
    for (int32_t Page = 0; Page < Shown && AllRead; ++Page) {
        TFileHdrImg F;
        TDataHdrImg D;
        DlgResetHeaders(F, D);
        QImage Bmp(kDlgPic, kDlgPic, QImage::Format_RGB32);
        Bmp.fill(Qt::black);
        // An exception from the header reader is treated like an unreadable page, so that the loop
        // ends normally and TiffClose below is still reached.
        try {
            AllRead = ImgFileReadTiffHeader(F, D, &Bmp, Tiff, Page);
        } catch (const std::exception &) {
            AllRead = false;
        }
        // A picture and its text are added together, which keeps the two lists equally long; the
        // pane picks both by one position.
        if (AllRead) {
            P.Pictures.push_back(Bmp);
            P.Texts << ImgFileDlgOwnInfoText(FileName, F, D, Pages, Page);
        }
    }
    TiffClose(Tiff, true);
    return Pages;
}

// The imaging library's description of each image.
bool DlgReadLibrary(const QString &FileName, TImgFileDlgPreview &P)
{
    // Drops what an unfinished pass over the file's own headers may have left, so that pictures
    // from the two sources are not mixed.
    P.Pictures.clear();
    P.Texts.clear();
    P.OwnHeaders = false;
    // With at least one image assumed, page 0 is tried even if the count came back as zero or
    // negative.
    P.Count = std::max(P.Count, 1);
    const TDateTime Created = FileDateTimeOfName(FileName);
    const int32_t Shown = std::min(P.Count, ImgFilePreviewMaxPages);
    // Page 0 decides whether the library reads the file at all.
    for (int32_t I = 0; I < Shown; ++I) {
        TImageFileInfo Info;
        TBitmap B;
        if (!ImgImportLoadPreview(FileName, &B, Info, I, kDlgPic, kDlgPic)) {
            // A failure on page 0 gives up on the file. A later page that fails is skipped, so the
            // lists can be shorter than P.Count, and the texts that follow still carry their true
            // index: if page 1 of 3 fails, the second entry reads 3.
            if (I == 0)
                return false;
            continue;
        }
        // The first image alone decides this for the series. ImgFileDlgSelectPreview uses it to
        // choose whether the picture is stretched over its label.
        if (I == 0)
            P.Stretch = Info.iWidth >= kDlgPic;
        P.Pictures.push_back(DlgCentred(B.Image()));
        P.Texts << ImgFileDlgLibInfoText(FileName, Created, Info, P.Count, I);
    }
    return true;
}

} // namespace

QString ImgFileDlgTimeText(TDateTime Value)
{
    // 12-hour clocks show the day-half designator after the seconds.
    const bool Twelve = FormatSettings.LongTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        FormatSettings.ShortTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    // The date part follows the user's settings, but the time part is fixed. With a short date
    // format of "dd.mm.yyyy" and "AM/PM" in either time format, the result is "dd.mm.yyyy h:nn:ss
    // AM/PM".
    const QString Fmt = FormatSettings.ShortDateFormat + QStringLiteral(" h:nn:ss") +
                        (Twelve ? QStringLiteral(" AM/PM") : QString());
    return PlatFormatDateTime(Fmt, Value);
}

// Builds the text of one image from its own headers, one line per value. Index counts from 0 and
// is shown from 1. Author, info, sensor bits and data type are left out when the header has
// nothing for them; the other lines appear even for zero or empty values.
QString ImgFileDlgOwnInfoText(const QString &FileName, const TFileHdrImg &F, const TDataHdrImg &D, int32_t Count,
                              int32_t Index)
{
    const int32_t Prec = 7;
    QStringList L;
    L << DlgFileNameLine(FileName);
    if (!D.AuthorCreator.isEmpty())
        L << DlgLine("<$Author$>", PlatAnsiToString(D.AuthorCreator));
    L << DlgLine("<$Date & Time$>", ImgFileDlgTimeText(D.DateTime));
    L << DlgLine("<$Length of series$>", QString::number(Count));
    L << DlgLine("<$Index of images$>", QString::number(Index + 1));
    // The header holds thousandths of the value shown: 250 appears as 0.25. The high voltage below
    // is divided in the same way, so 200000 appears as 200.
    L << DlgLine("<$Exposure$>", FloatToStr(D.DataExposure / 1000.0));
    // The long comment goes first; DataHdrImgGetDataInfoW is asked only when that comment is
    // empty.
    if (!D.LongComment.isEmpty())
        L << DlgLine("<$Info$>", D.LongComment);
    else if (const QString W = DataHdrImgGetDataInfoW(D); !W.isEmpty())
        L << DlgLine("<$Info$>", W);
    if (D.NumBits != 0)
        L << DlgLine("<$Sensor bits$>", QString::number(D.NumBits));
    if (const QString T = DlgDataTypeText(F, D); !T.isEmpty())
        L << DlgLine("<$Data type$>", T);
    L << DlgLine("<$Size$>", QString::number(D.Xsize) + QStringLiteral(" x ") + QString::number(D.Ysize));
    L << DlgLine("<$Binning$>", QString::number(D.HorzGrpImg) + QStringLiteral("x") + QString::number(D.VertGrpImg));
    L << DlgLine("<$Magnification$>", D.MagnName);
    L << DlgLine("<$EMSMagnification$>", FloatToStr(D.EMSMagnification));
    // A coefficient of 0 or of exactly 1 counts as uncalibrated. Only the X coefficient is looked
    // at.
    const bool Calibrated = D.MetricCoeffX != 0.0f && D.MetricCoeffX != 1.0f;
    L << DlgLine("<$Calibrated$>", DlgTr(Calibrated ? "<$True$>" : "<$False$>"));
    L << DlgLine("<$EMSHighVoltage$>", FloatToStr(D.EMSHightVoltage / 1000.0) + QLatin1Char(' ') + DlgTr("<$Kv$>"));
    L << DlgLine("<$EMSEnergy$>", StrFloatToText(D.EMSEnergy, Prec, DigitsPrecision, true) + QLatin1Char(' ') +
                                   DlgTr("<$Ev$>"));
    L << DlgLine("<$EMSSpcMagn$>", StrFloatToText(D.EMSSpcMagn, Prec, DigitsPrecision, true));
    L << DlgLine("<$LeftWndImg$>", QString::number(D.LeftWndImg));
    L << DlgLine("<$RightWndImg$>", QString::number(D.RightWndImg));
    L << DlgLine("<$TopWndImg$>", QString::number(D.TopWndImg));
    L << DlgLine("<$BottomWndImg$>", QString::number(D.BottomWndImg));
    return L.join(QLatin1Char('\n'));
}

// Counterpart of ImgFileDlgOwnInfoText for files described by the imaging library, so it holds
// just what Info and the file's date give. The two series lines appear only for more than one
// image, and Index counts from 0 here too.
QString ImgFileDlgLibInfoText(const QString &FileName, TDateTime Created, const TImageFileInfo &Info, int32_t Count,
                              int32_t Index)
{
    QStringList L;
    L << DlgFileNameLine(FileName);
    L << DlgLine("<$Created$>", ImgFileDlgTimeText(Created));
    L << DlgLine("<$File type$>", QString::fromLatin1(ImgInfoText(Info.pDescription)));
    L << Format(QStringLiteral("%s: %d"), DlgTr("<$Width$>"), Info.iWidth);
    L << Format(QStringLiteral("%s: %d"), DlgTr("<$Height$>"), Info.iHeight);
    L << Format(QStringLiteral("%s: %d"), DlgTr("<$Bits per pixel$>"), int32_t(Info.iBitsPerPixel));
    L << Format(QStringLiteral("%s: %d x %d"), DlgTr("<$Pixels per Inch$>"), int32_t(Info.iXdpi), int32_t(Info.iYdpi));
    L << DlgLine("<$Compression$>", QString::fromLatin1(ImgInfoText(Info.pCompressionDescription)));
    if (Count > 1) {
        L << Format(QStringLiteral("%s: %d"), DlgTr("<$Length of series$>"), Count);
        L << Format(QStringLiteral("%s: %d"), DlgTr("<$Index of image$>"), Index + 1);
    }
    return L.join(QLatin1Char('\n'));
}

// Types holds pairs of tool type and count. The total is the number of pairs, not of tools: {3, 2}
// and {5, 1} give a total of 2, followed by one line for each type.
QString ImgFileDlgToolsText(const QString &FileName, TDateTime Created,
                            const std::vector<std::pair<int32_t, int32_t>> &Types)
{
    QStringList L;
    L << DlgFileNameLine(FileName);
    L << DlgLine("<$Created$>", ImgFileDlgTimeText(Created));
    L << Format(QStringLiteral("%s: %d"), DlgTr("<$Total number of tools' types$>"), int32_t(Types.size()));
    L << DlgTr("<$List of tools$>") + QLatin1Char(':');
    for (const auto &[Type, Count] : Types)
        L << QStringLiteral("   ") + ImgToolTypeName(Type) + QStringLiteral(": ") + QString::number(Count);
    return L.join(QLatin1Char('\n'));
}

// Tells which save options suit the chosen entry of the dialog's filter. Position counts from 1;
// outside the list the entry is taken as empty, which leaves Scale on.
void ImgFileDlgBurnBoxes(const QString &Filter, int32_t Position, bool &ToolsAndInfo, bool &Scale)
{
    // Entries are parted by a semicolon directly followed by a bar. In "A|*.jpg;*.jpeg;|B|*.rawvo"
    // the semicolon between the two masks does not split, so position 2 gives "B|*.rawvo".
    static const QRegularExpression Split(QStringLiteral(";\\|"));
    const QStringList Parts = Filter.split(Split);
    const QString Part = Position >= 1 && Position <= Parts.size() ? Parts[Position - 1] : QString();
    ToolsAndInfo = true;
    // The entry is recognised by its translated description, so the filter has to be built from
    // the same translations as are looked up here.
    for (const char *Key : {"<$TIFF Monochrome(16-bits)$>", "<$TIFF Monochrome(32-bits)$>",
                            "<$TIFF Monochrome(64-bits)$>", "<$Raw Image format$>", "<$TIFF RGB48$>"})
        if (Part.contains(LngTranslate(QString::fromLatin1(Key))))
            ToolsAndInfo = false;
    Scale = !Part.contains(QLatin1String("*.rawvo"));
}

// Tries the file's own headers first, by a route that depends on the extension, and falls back on
// the imaging library when that route fails. False means that the file is missing or empty, or
// that the library could not read its first image either.
bool ImgFileDlgReadPreview(const QString &FileName, TImgFileDlgPreview &P)
{
    P = TImgFileDlgPreview();
    if (FileSizeOfName(FileName) <= 0)
        return false;
    const QString Ext = ImgFileUpperExt(FileName);
    P.Count = 1;
    bool Own = false;
    if (ImgFileIsTiffExt(Ext)) {
        const int32_t Pages = DlgReadOwnTiffPages(FileName, P, Own);
        // Only a file that did not open as an own TIFF (-1) has its images counted by the library.
        // One that opened but had an unreadable page keeps the page count found.
        P.Count = Pages >= 0 ? Pages : ImgCnvrGetImageCount(FileName);
    } else {
        TFileHdrImg F;
        TDataHdrImg D;
        DlgResetHeaders(F, D);
        QImage Pic;
        if (ImgFileIsLegacyExt(Ext)) {
            TBitmap *Bmp = nullptr;
            // Bmp is handed over by the reader and deleted here whether or not the read succeeded,
            // so the picture has to be taken from it before that.
            Own = ImgFileReadOther(F, D, Bmp, FileName, 0);
            if (Own && Bmp)
                Pic = Bmp->Image().convertToFormat(QImage::Format_RGB32);
            delete Bmp;
        } else if (Ext == QLatin1String(".RAWVO")) {
            // For this type only the headers are read and a drawn placeholder stands in for the
            // picture. Without an info block Own stays false and the library gets its try.
            Own = ImgFileReadInfoBlock(FileName, F, D);
            Pic = DlgNotAvailablePicture();
        } else {
            P.Count = ImgCnvrGetImageCount(FileName);
            // The headers come from the appended info block and the picture from the library. Both
            // must succeed; otherwise the file is shown with the library's description alone.
            if (ImgFileReadInfoBlock(FileName, F, D)) {
                TImageFileInfo Info;
                TBitmap Bmp;
                Own = ImgImportLoadPreview(FileName, &Bmp, Info, 0, kDlgPic, kDlgPic);
                if (Own)
                    Pic = DlgCentred(Bmp.Image());
            }
        }
        P.Count = std::max(P.Count, 1);
        if (Own) {
            // This scaling ignores the aspect ratio, so a legacy picture fills the whole square.
            // Pictures from DlgCentred already have that size and are not changed by it.
            P.Pictures.push_back(Pic.isNull() ? DlgCentred(QImage()) : Pic.scaled(kDlgPic, kDlgPic));
            P.Texts << ImgFileDlgOwnInfoText(FileName, F, D, P.Count, 0);
        }
    }
    // Needed for the TIFF branch, where a file without pages would leave a count of 0.
    P.Count = std::max(P.Count, 1);
    P.OwnHeaders = Own;
    if (Own)
        return true;
    return DlgReadLibrary(FileName, P);
}
