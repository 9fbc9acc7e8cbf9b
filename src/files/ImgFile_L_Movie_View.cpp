// Images taken out as pictures: the movie of a buffer and the clipboard copy
// of a window's view. The dialogs and the clipboard make this a view file.
#include "files/ImgFile_L.h"

#include "core/ProgOptions_H.h"
#include "files/AVICompression.h"
#include "files/ImgCnvr_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"
#include "services/Resource_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtWidgets/QCheckBox>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// The images that take part: the selected ones, or all when none is.
std::vector<int32_t> MovieFrames(PImgBuffer Buffer)
{
    std::vector<int32_t> Frames;
    const int32_t Count = ImgBuffGetCount(Buffer);
    // Decided once for the whole buffer. The indices are gathered in rising order, so the movie
    // follows the order of the images and not the order of selection.
    const bool Selected = ImgBuffCountSelected(Buffer, 0) > 0;
    for (int32_t I = 0; I < Count; ++I)
        if (!Selected || ImgIsSelected(Buffer, I))
            Frames.push_back(I);
    return Frames;
}

// Only the last suffix is replaced: "a/b.c.tif" with ".avi" gives "a/b.c.avi". QFileInfo reports
// "." as the path of a bare name, so that case is caught to keep "scan.tif" from becoming
// "./scan.avi".
QString WithExtension(const QString &FileName, const QString &Ext)
{
    const QFileInfo F(FileName);
    const QString Dir = F.path() == QLatin1String(".") && !FileName.startsWith(QLatin1String("./"))
                            ? QString()
                            : F.path() + QLatin1Char('/');
    return Dir + F.completeBaseName() + Ext;
}

void MovieFailed(const QString &FileName)
{
    MsgError({LngTranslate(QStringLiteral("<$Can not save to file$>")) + QStringLiteral(" \"") + FileName +
              QLatin1Char('"')});
}

// Renders one frame into Frame; false when the image cannot be rendered.
bool MovieFrame(PImgBuffer Buffer, int32_t Index, bool BurnTools, TBitmap &Src, TBitmap &Frame)
{
    // As its window would show it: a page never shown since it was read still
    // holds the reader's range, not the one the contrast mode gives it.
    if (Buffer->ContrastMode != cmNone && Buffer->ContrastMode != cmManual)
        ImgUpdateDisplayRange(Buffer, Index, false);
    int32_t Zoom = 1;
    if (!ImgRenderToBitmap(Buffer, Index, &Src, TRect{-1, -1, -1, -1}, Zoom, false, false, 0, false))
        return false;
    // The tools are drawn with the factor of the zoom code used for rendering, so that they stay
    // in place on the image. Src is still at its own size here; both are stretched together
    // afterwards.
    if (BurnTools)
        ImgToolsDrawAll(Buffer, Index, 0, 0, ZoomCodeToFactor(Zoom), &Src.Canvas(), true, false, false, false);
    Src.SetPixelFormat(pf24bit);
    // The whole frame: a rectangle one short of the frame's size would leave
    // its last column and row black.
    Frame.Canvas().StretchDraw(TRect{0, 0, Frame.Width(), Frame.Height()}, Src);
    return true;
}

} // namespace

// Returns false without a message when fewer than two images take part or none has a size. Later
// failures are reported through MovieFailed, so a caller need not report them again.
bool ImgFileWriteMovie(PImgBuffer Buffer, const QString &FileName, double Rate, bool Compress, bool BurnTools)
{
    const std::vector<int32_t> Frames = MovieFrames(Buffer);
    if (Frames.size() < 2)
        return false;
    // The smallest positive width and height, enciphered images included.
    int32_t W = 0, H = 0;
    for (const int32_t I : Frames) {
        int32_t IW = 0, IH = 0;
        ImgGetSize(Buffer, I, IW, IH);
        // Width and height are minimised separately: images of 640 x 480 and 512 x 600 give a 512
        // x 480 movie. Each image is stretched to that size, so its proportions can change.
        if (IW > 0 && (W == 0 || IW < W))
            W = IW;
        if (IH > 0 && (H == 0 || IH < H))
            H = IH;
    }
    if (W <= 0 || H <= 0)
        return false;

    // These options are shared and keep the values set here after the movie is done.
    AviDefaultOptions.FrameRate = Rate;
    AviDefaultOptions.Width = W;
    AviDefaultOptions.Height = H;
    AviDefaultOptions.ShowDialog = false;
    AviDefaultOptions.Compress = Compress;
    const int32_t Count = int32_t(Frames.size());
    PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Build movie$>")), false, nullptr, false);
    PrgrsUpdate(1, Count, false);
    bool Ok = false;
    // An exception from rendering or compressing ends up as a plain failure, so that the progress
    // window is hidden on that path as well.
    try {
        TAVICompressor C;
        if (C.Open(FileName, AviDefaultOptions) == 0) {
            TBitmap Src, Frame;
            Src.SetPixelFormat(pf24bit);
            Frame.SetPixelFormat(pf24bit);
            // Frame is sized once, to the size given to the compressor, and reused for each image.
            Frame.SetSize(W, H);
            Ok = true;
            int32_t Written = 0;
            for (const int32_t I : Frames) {
                // Skipped images still count in Count, so the progress can end below its maximum.
                if (ImgIsEncrypted(Buffer, I))
                    continue;
                if (!MovieFrame(Buffer, I, BurnTools, Src, Frame) || C.WriteFrame(Frame) != 0) {
                    Ok = false;
                    break;
                }
                PrgrsUpdate(++Written, Count, false);
            }
            // A movie cut short is still closed, so what was written plays.
            Ok = C.Close() == 0 && Ok;
        }
    } catch (...) {
        Ok = false;
    }
    PrgrsHide();
    if (!Ok)
        MovieFailed(FileName);
    return Ok;
}

void ImgFileSaveMovie(PImgBuffer Buffer)
{
    // The same test as in ImgFileWriteMovie, made early so that no dialog opens for a movie that
    // could not be written.
    if (MovieFrames(Buffer).size() < 2)
        return;
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    if (!D)
        return;
    FileDlgSaveDialog = D;
    D->SetTitle(LngTranslate(QStringLiteral("<$Save movie$>")));
    D->SetInitialDir(ImgFileDlgEnterStartFolder());
    FileDlgShowSaveOptions(0, false);
    FileDlgShowSaveOptions(1, true);
    D->SetFilter(LngTranslate(QStringLiteral("<$Movie files$>")) + QStringLiteral(" (*.avi)|*.avi"));
    // The dialog object is shared with ImgFileSaveSnapshot, which hangs a preview handler on it; a
    // movie has none. For the same reason option group 1, shown for the movie, is hidden again
    // after the dialog, also when it was cancelled.
    D->OnFileSelect = nullptr;
    D->SetFileName(WithExtension(ImgGetName(Buffer, 0), QStringLiteral(".avi")));
    D->SetAviFramesPerSec(ImgBuffGetFrameRate(Buffer));
    const bool Confirmed = D->Execute();
    D->OnFileSelect = nullptr;
    FileDlgShowSaveOptions(1, false);
    if (!Confirmed)
        return;
    FileDlgPathToImages = QFileInfo(D->FileName()).absolutePath() + QLatin1Char('/');
    const bool Compress = D->IsAviCompress();
    // The rate is stored in the buffer and read back for the writing, so the movie uses the value
    // the buffer holds, and the next dialog starts with it.
    ImgBuffSetFrameRate(Buffer, D->AviFramesPerSec());
    // A typed extension gives way to the movie's own: "run.mov" is written as "run.avi".
    const QString Movie = WithExtension(D->FileName(), QStringLiteral(".avi"));
    D->SetTitle(LngTranslate(QStringLiteral("<$Save$>")));
    ImgFileWriteMovie(Buffer, Movie, ImgBuffGetFrameRate(Buffer), Compress, D->IsBurningTools());
}

// Offers up to two forms of the image in one clipboard entry: the visible view as a picture, and
// the buffer's reference text under ImgClipboardFormat. Either can be absent without stopping the
// other.
void ImgFileCopyToClipboard(PImgBuffer Buffer, int32_t Index, bool Ask)
{
    if (!ImgIndexValid(Buffer, Index))
        return;
    const int32_t Mode = ImgBuffGetToolPrintMode(Buffer);
    // Mode 1 includes the tools without a question. Mode 0 leaves it to the user, but only when
    // Ask is set; otherwise the tools are left out.
    bool Tools = Mode == 1;
    if (Ask && Mode == 0)
        Tools = MsgConfirm({LngTranslate(QStringLiteral("<$Do you want copy image with tools (cursor,...)?$>"))});
    auto *Mime = new QMimeData;
    QPicture *Pic = nullptr;
    int32_t W = 0, H = 0;
    if (ImgWndSnapshotVisible(Buffer, Index, Pic, W, H, Tools, true, true, true) && Pic && W > 0 && H > 0) {
        QImage Img(W, H, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so whatever the picture does not paint needs this
        // background.
        Img.fill(Qt::white);
        QPainter P(&Img);
        CanvasPlayPicture(P, *Pic);
        // The painter must let go of the image before the image is handed on.
        P.end();
        Mime->setImageData(Img);
    }
    MetafileFree(Pic);
    const QString Ref = ImgRefWrite(Buffer, {});
    if (!Ref.isEmpty()) {
        // The text's characters and then zeros: (length + 2) x 2 bytes.
        QByteArray Block(qsizetype(Ref.size() + 2) * 2, '\0');
        // For 5 characters the block has 14 bytes: 10 are copied and the last 4 stay zero.
        std::memcpy(Block.data(), Ref.utf16(), size_t(Ref.size()) * 2);
        Mime->setData(QString::fromLatin1(ImgClipboardFormat), Block);
    }
    // The clipboard takes ownership of the data, so it is deleted here only when there is no
    // clipboard.
    if (QClipboard *Clip = QGuiApplication::clipboard())
        Clip->setMimeData(Mime);
    else
        delete Mime;
}

namespace {

// The order of the entries is relied on elsewhere: position 1 is 8-bit TIFF, 2 is RGB TIFF and 3
// is JPEG. SnapshotPosition, the remembered filter index and the pixel format chosen in
// ImgFileSaveSnapshot must change along with it.
QString SnapshotFilter()
{
    return LngTranslate(QStringLiteral("<$TIFF Monochrome( 8-bits)$>(*.tif)|*.TIF;|")) +
           LngTranslate(QStringLiteral("<$TIFF RGB24$> (*.tif)|*.TIF;|")) +
           LngTranslate(QStringLiteral("<$JPEG (24-bits)$> (*.jpg)|*.JPG;|"));
}

// 1 for a TIFF name, 3 for a JPEG name, 0 for any other.
int32_t SnapshotPosition(const QString &FileName)
{
    // Upper case makes the test independent of spelling, and ".TIF" also matches ".tiff". A name
    // cannot tell the two TIFF kinds apart, so it gets the 8-bit one.
    const QString Up = FileName.toUpper();
    if (Up.contains(QLatin1String(".TIF")))
        return 1;
    if (Up.contains(QLatin1String(".JPG")) || Up.contains(QLatin1String(".JPEG")))
        return 3;
    return 0;
}

void EnableBurnBoxes(bool Enabled)
{
    QCheckBox *Box = nullptr;
    if (FileDlgGetBurnToolsBox(Box) && Box)
        Box->setEnabled(Enabled);
    if (FileDlgGetBurnInfoBox(Box) && Box)
        Box->setEnabled(Enabled);
}

// Why a file could not be written, as one line with its name.
QString SaveFailureText(const QString &FileName)
{
    // The cases run from the file to its folder: an existing file marked read-only, an existing
    // file that failed for another reason, and then a missing file, where the folder's permissions
    // decide. Adding a file to a folder takes both write and search permission, hence W_OK and
    // X_OK together.
    const QFileInfo F(FileName);
    QString Text;
    if (F.exists() && !F.isWritable())
        Text = QStringLiteral("<$Can not save to file \"%s\"\\nbecause it marked as READONLY$>");
    else if (F.exists())
        Text = QStringLiteral("<$Can not save to file$> \"%s\"");
    else if (::access(QFile::encodeName(F.absolutePath()).constData(), W_OK | X_OK) == 0)
        // The user may add files there, so something else refused it.
        Text = QStringLiteral("<$Can not save to file \"%s\"\\nbecause you have not rights$>");
    else
        Text = QStringLiteral("<$Can not save to file \"%s\"\\nbecause folder is WRITE PROTECTED$>");
    // The text is translated while it still holds "%s", because the name is not part of the text
    // to look up.
    return LngTranslate(Text).replace(QLatin1String("%s"), FileName);
}

} // namespace

// Runs when the file type changes in the save dialog, and brings the boxes and options in line
// with the chosen mask. An empty Mask means the type currently selected in the dialog.
bool ImgFileDlgSnapshotTypeChange(const QString &Mask)
{
    FileDlgSetPreviewKind(FilePreviewImage);
    TSaveDialogVo *D = FileDlgSaveDialog;
    if (!FileDlgIsSaveCurrent() || !D)
        return true;
    QString M = Mask;
    if (M.isEmpty()) {
        const QStringList Parts = D->Filter().split(QLatin1Char('|'));
        // Captions and masks alternate in the filter and FilterIndex starts at 1, so index 3 leads
        // to part 5, "*.JPG;", which is cut at the semicolon to "*.JPG".
        const int32_t I = 2 * (D->FilterIndex() - 1) + 1;
        M = I >= 0 && I < Parts.size() ? Parts[I].section(QLatin1Char(';'), 0, 0) : QString();
    }
    // Lets a bare ".jpg" compare equal to the mask form below.
    if (!M.startsWith(QLatin1Char('*')))
        M.prepend(QLatin1Char('*'));
    const QString Up = M.toUpper();
    const bool Jpeg = Up == QLatin1String("*.JPG") || Up == QLatin1String("*.JPEG");
    QCheckBox *Box = nullptr;
    for (bool (*Get)(QCheckBox *&) : {FileDlgGetBurnToolsBox, FileDlgGetBurnScaleBox, FileDlgGetBurnInfoBox})
        if (Get(Box) && Box)
            Box->setEnabled(true);
    D->SetIsBurningTools(D->IsBurningTools());
    D->SetIsBurningScale(D->IsBurningScale());
    D->SetIsBurningMicroscopeInfo(D->IsBurningMicroscopeInfo());
    FileDlgShowSaveOptions(0, Jpeg);
    return true;
}

// With a name given, no dialog opens and the file type follows from the name; an empty name asks
// the user. A cancelled dialog or a name of another type gives false without a message, while a
// failed save is reported.
bool ImgFileSaveSnapshot(PImgBuffer Buffer, int32_t Index, const QString &FileName)
{
    if (!ImgIndexValid(Buffer, Index))
        return false;
    // The picture is taken from the image's window, so there must be one showing.
    if (!ImgWndIsVisible(Buffer, Index)) {
        MsgWarning({LngTranslate(QStringLiteral("<$Create snapshot without opened image window is not allowed.$>"))});
        return false;
    }
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    if (!D)
        return false;
    // ImgFileDlgSnapshotTypeChange finds its dialog through this pointer, so it is set before the
    // handler can run.
    FileDlgSaveDialog = D;
    // Every return from here on has to call this first, or the shared dialog would keep the
    // snapshot's title and handlers for its next use.
    const auto Restore = [D] {
        D->SetTitle(LngTranslate(QStringLiteral("<$Save$>")));
        D->OnFileSelect = nullptr;
        D->OnFileTypeChange = nullptr;
    };
    D->SetTitle(LngTranslate(QStringLiteral("<$Save$>")) + QStringLiteral(": ") +
                LngTranslate(QStringLiteral("<$image$>")) + QLatin1Char(' ') + QString::number(Index + 1));
    D->SetInitialDir(ImgFileDlgEnterStartFolder());
    D->SetFilter(SnapshotFilter());
    FileDlgSetPreviewKind(FilePreviewImage);
    D->OnFileTypeChange = ImgFileDlgSnapshotTypeChange;
    D->OnFileSelect = ImgFileDlgSelectPreview;
    D->SetCanRename(true);
    int32_t Pos = ImgFileFilterIndexes[0] > 1 ? ImgFileFilterIndexes[0] : 1;
    if (!FileName.isEmpty()) {
        D->SetFileName(FileName);
        Pos = SnapshotPosition(FileName);
        if (Pos == 0) {
            Restore();
            return false;
        }
        D->SetFilterIndex(Pos);
    } else {
        // A remembered index above the three entries of SnapshotFilter is brought down to the last
        // one.
        D->SetFilterIndex(std::min(Pos, 3));
        D->SetFileName(ImgGetName(Buffer, Index));
        EnableBurnBoxes(D->FilterIndex() != 3);
        if (!D->Execute()) {
            Restore();
            return false;
        }
        FileDlgPathToImages = QFileInfo(D->FileName()).absolutePath() + QLatin1Char('/');
    }
    const QString Name = D->FileName();
    const QString Ext = QFileInfo(Name).suffix();
    // Read back on both paths: it is the index set from the given name, or the user's choice in
    // the dialog. It is remembered for the next snapshot.
    Pos = D->FilterIndex();
    ImgFileFilterIndexes[0] = Pos;
    const int32_t Quality = D->JpgQuality();
    const bool Tools = D->IsBurningTools();
    Restore();

    QPicture *Pic = nullptr;
    int32_t W = 0, H = 0;
    bool Ok = false;
    if (ImgWndSnapshotVisible(Buffer, Index, Pic, W, H, Tools, true, true, false) && Pic && W > 0 && H > 0) {
        QImage Img(W, H, QImage::Format_RGB32);
        Img.fill(Qt::white);
        QPainter P(&Img);
        CanvasPlayPicture(P, *Pic);
        P.end();
        TBitmap Bmp;
        Bmp.SetImage(Img);
        // The filter position decides only the depth, 8 bits for position 1 and 24 for the others.
        // The extension of the name is passed to ImgCnvrSaveBitmap separately.
        Bmp.SetPixelFormat(Pos == 1 ? pf8bit : pf24bit);
        Ok = ImgCnvrSaveBitmap(Name, &Bmp, Ext, Quality);
    }
    MetafileFree(Pic);
    // Ok is also still false when the window gave no usable picture, so that case shows the same
    // kind of message.
    if (!Ok)
        MsgError({SaveFailureText(Name)});
    return Ok;
}
