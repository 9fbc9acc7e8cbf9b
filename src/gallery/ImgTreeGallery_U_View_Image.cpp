// An entry's previews and header, its image in "GLR", its file or folder on
// the desktop.
#include "gallery/ImgTreeGallery_U.h"

#include "core/ProgOptions_H.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtWidgets/QFileIconProvider>

#include <memory>

namespace {

constexpr int32_t GlrNewImageSide = 64;

// Both sides are raised to at least 1, because a QImage with a zero side is null and cannot be
// painted on: 0 x 0 gives a 1 x 1 image. The fill is needed as a new QImage starts with undefined
// pixels.
QImage GlrWhite(int32_t W, int32_t H)
{
    QImage I(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    I.fill(Qt::white);
    return I;
}

// The preview of the file's first image at W x H; null when there is none.
QImage GlrPreview(const QString &FileName, int32_t W, int32_t H, TImageFileInfo &Info, int32_t &Count)
{
    TBitmap *Bmp = nullptr;
    const bool Ok = ImgFileLoadPreview(FileName, Bmp, Info, Count, W, H, 0);
    // Takes ownership before the checks below, so the loader's bitmap is freed on every way out,
    // also when loading reports failure but has already set the pointer.
    const std::unique_ptr<TBitmap> Owned(Bmp);
    if (!Ok || !Bmp || Bmp->Image().isNull())
        return {};
    QImage R = GlrWhite(W, H);
    QPainter P(&R);
    // The whole W x H rectangle is filled, so a bitmap of another size is stretched without regard
    // to its proportions. Transparent parts show the white underneath.
    P.drawImage(QRect(0, 0, W, H), Bmp->Image());
    return R;
}

// Paints at the picture's own size: 20 pixels in a target of 64 start at (64 - 20) / 2 = 22. A
// larger picture gets a negative offset and loses its edges, which is why GlrDrawIcon scales down
// first.
void GlrDrawCentred(QImage &Target, const QImage &Picture)
{
    QPainter P(&Target);
    P.drawImage((Target.width() - Picture.width()) / 2, (Target.height() - Picture.height()) / 2, Picture);
}

// The desktop's icon of the file, centred; scaled down to fit when larger.
void GlrDrawIcon(QImage &Target, const QIcon &Icon)
{
    if (Icon.isNull())
        return;
    const QSize Side(Target.width(), Target.height());
    const QPixmap Pm = Icon.pixmap(Icon.actualSize(Side));
    if (Pm.isNull())
        return;
    // boundedTo takes the smaller value of each side, so an icon is shrunk but not enlarged: 32 x
    // 32 stays as it is in a glyph of 96, while 64 x 64 becomes 48 x 48 in a glyph of 48.
    GlrDrawCentred(Target, Pm.toImage().scaled(Side.boundedTo(Pm.size()), Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
}

// Files the desktop may be handed: never one it would run.
bool GlrDesktopMayOpen(const QString &File)
{
    // A folder or a missing file fails isFile(), and a file with execute permission is refused
    // whatever its name.
    const QFileInfo I(File);
    if (!I.isFile() || I.isExecutable())
        return false;
    // Catches scripts and launchers that lack the execute permission but that a desktop may still
    // hand to an interpreter. The entries must be lower case without a dot, since they are
    // compared with the lowered text after the last dot: "a.tar.SH" is looked up as "sh".
    static const QStringList Refused = {"desktop", "sh", "bash", "csh", "zsh", "py", "pl", "rb", "jar",
                                        "appimage", "run", "bin", "exe", "com", "bat", "cmd", "msi", "lnk"};
    return !Refused.contains(I.suffix().toLower());
}

bool GlrDefaultOpenUrl(const QUrl &Url) { return QDesktopServices::openUrl(Url); }

} // namespace

// GalleryExploreItem and GalleryOpenItem reach the desktop through this variable, so assigning
// another function redirects both. An empty one makes them return false.
std::function<bool(const QUrl &Url)> GalleryOpenUrlHook = GlrDefaultOpenUrl;

// Returns true for any file; IsImage tells whether the glyphs show a picture or the desktop's
// icon. Sizes below 1 are treated as 1, and both glyphs start white, so they are valid images even
// when nothing can be drawn.
bool GalleryLoadPreviewGlyps(const QString &FileName, QImage &LargeGlyph, QImage &SmallGlyph, int32_t LargeGlyphSize,
                             int32_t SmallGlyphSize, tGlrFileInfo &GlrFInfo)
{
    const int32_t L = std::max(LargeGlyphSize, 1);
    const int32_t S = std::max(SmallGlyphSize, 1);
    GlrFInfo = tGlrFileInfo();
    GlrFInfo.SeriesLen = 1;
    LargeGlyph = GlrWhite(L, L);
    SmallGlyph = GlrWhite(S, S);
    TImageFileInfo Info;
    int32_t Count = 0;
    // This load also decides whether the file counts as an image, and fills Info with the size
    // that selects the small glyph's source below.
    const QImage Large = GlrPreview(FileName, L, L, Info, Count);
    if (Large.isNull()) {
        GlrFInfo.IsImage = false;
        const QIcon Icon = QFileIconProvider().icon(QFileInfo(FileName));
        GlrDrawIcon(LargeGlyph, Icon);
        GlrDrawIcon(SmallGlyph, Icon);
        return true;
    }
    LargeGlyph = Large;
    GlrFInfo.IsImage = true;
    GlrFInfo.FileComment = Info.FileComment;
    GlrFInfo.SeriesLen = std::max(Count, 1);
    const int32_t W = Info.iWidth;
    const int32_t H = Info.iHeight;
    // The later loads write their description here, so that Info keeps the values of the first
    // one. SeriesLen has been taken from Count already, so Count may be overwritten.
    TImageFileInfo Again;
    // With L = 128 and S = 32, a 400 x 300 picture has its large glyph shrunk, which saves reading
    // the file again; 20 x 16 is drawn centred at its own size; 400 x 100 is above L on one side
    // only and is loaded anew at 32 x 32.
    if (W > L && H > L) {
        QPainter P(&SmallGlyph);
        P.setRenderHint(QPainter::SmoothPixmapTransform);
        P.drawImage(QRect(0, 0, S, S), LargeGlyph);
    } else if (W >= 1 && H >= 1 && W < S && H < S) {
        // A picture smaller than the glyph stays at its own size.
        const QImage Own = GlrPreview(FileName, W, H, Again, Count);
        if (!Own.isNull())
            GlrDrawCentred(SmallGlyph, Own);
    } else {
        const QImage Direct = GlrPreview(FileName, S, S, Again, Count);
        if (!Direct.isNull())
            SmallGlyph = Direct;
    }
    GlrFInfo.ImgSizeX = W;
    GlrFInfo.ImgSizeY = H;
    // The same bits as the list's refresh finds: the preview's description
    // counts them per channel, or as the sensor's.
    int32_t Len = 0, HdrW = 0, HdrH = 0;
    if (!GalleryLoadFileInfo(FileName, Len, HdrW, HdrH, GlrFInfo.BitsPerPixel))
        GlrFInfo.BitsPerPixel = 0;
    return true;
}

// Reads the header only, without the pixels. On failure the width, height and bits are 0, but
// nSeriesLen keeps the caller's value, so the caller has to initialise it.
bool GalleryLoadFileInfo(const QString &FileName, int32_t &nSeriesLen, int32_t &nImgWidth, int32_t &nImgHeight,
                         int32_t &nBitsPerPixel)
{
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    int32_t Count = 0;
    nImgWidth = nImgHeight = nBitsPerPixel = 0;
    if (!ImgFileReadHeader(FileName, Count, FileHdr, DataHdr, nullptr, 0))
        return false;
    nSeriesLen = Count;
    nImgWidth = DataHdr.Xsize;
    nImgHeight = DataHdr.Ysize;
    // Bits per pixel of the data the file opens into (24 for 8-bit colour),
    // not the sensor's significant bits.
    nBitsPerPixel = FileHdrImgBitsPerPixel(FileHdr.Flags, DataHdr.IndexPalette);
    return true;
}

// Returns the index of the image that received the file, or -1. The search for an unlocked image
// starts at the active one and does not wrap round: with image 2 of 4 active and locked, image 3
// is tried, then a new one is appended, even if image 0 is free.
int32_t GalleryBufferLoadFile(PImgBuffer Buffer, const QString &FileName, bool PrepareNext)
{
    if (!Buffer || FileName.isEmpty())
        return -1;
    int32_t Target = -1;
    for (int32_t I = std::max(ImgBuffGetActive(Buffer), 0); I < ImgBuffGetCount(Buffer); ++I)
        if (!ImgIsLocked(Buffer, I)) {
            Target = I;
            break;
        }
    if (Target < 0) {
        Target = ImgBuffGetCount(Buffer);
        if (!ImgBuffSetCount(Buffer, Target + 1, GlrNewImageSide, GlrNewImageSide))
            return -1;
    }
    if (!ImgFileOpen(Buffer, Target, FileName, false, 0, false))
        return -1;
    // Moves the active image on, so that a following call starts its search behind this file. When
    // Target is the last image, one more is added first to give the new active index something to
    // point to.
    if (PrepareNext) {
        if (Target == ImgBuffGetCount(Buffer) - 1)
            ImgBuffSetCount(Buffer, Target + 2, GlrNewImageSide, GlrNewImageSide);
        ImgBuffSetActive(Buffer, Target + 1);
    }
    return Target;
}

// Only Kind 0 is served, and -1 stands for the active entry. The entry must also be selected,
// since GalleryItemFileName returns an empty name otherwise.
bool GalleryLoadToGlr(int32_t Number, int32_t Kind, int32_t Index)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || Kind != 0)
        return false;
    if (Index == -1)
        Index = M->ActiveIndex();
    if (Index < 0 || !ImgIndexValid(&GlrImgBuff, Number))
        return false;
    const QString File = GalleryItemFileName(Number, Kind, Index);
    if (File.isEmpty())
        return false;
    // Has to precede the load, because GalleryBufferLoadFile takes the active image as its
    // starting point.
    ImgBuffSetActive(&GlrImgBuff, Number);
    // A locked image Number sends the file elsewhere: that image is the one
    // whose window is handled.
    int32_t Target = Number;
    while (Target < ImgBuffGetCount(&GlrImgBuff) && ImgIsLocked(&GlrImgBuff, Target))
        ++Target;
    // Read before the load replaces the image. If every image from Number on is locked, Target
    // equals the count and 0 means that there is no zoom to give back.
    const int32_t Zoom = ImgIndexValid(&GlrImgBuff, Target) ? ImgGetZoom(&GlrImgBuff, Target) : 0;
    const int32_t Loaded = GalleryBufferLoadFile(&GlrImgBuff, File, false);
    if (Loaded < 0)
        return false;
    if (ImgHasWnd(&GlrImgBuff, Loaded)) {
        if (Loaded == Target && Zoom != 0)
            ImgSetZoom(&GlrImgBuff, Loaded, Zoom);
        ImgWndUpdatePlacement(&GlrImgBuff, Loaded, true);
    } else {
        ImgWndCreate(&GlrImgBuff, Loaded);
        // The window must exist by now, as GalleryReadGlrWndLayout does nothing for an image
        // without one. A window that was already open skips this and stays where the user put it.
        GalleryLoadGlrWndLayout(GalleryLayoutFile(M->AtlasMode), Loaded, Kind);
        ImgWndUpdatePlacement(&GlrImgBuff, Loaded, true);
    }
    ImgWndShow(&GlrImgBuff, Loaded, true);
    return true;
}

// Only the folder has to exist; the file itself may have gone. absolutePath() also turns a
// relative name into the full path that the local URL needs.
bool GalleryExploreItem(int32_t Number, int32_t Kind, int32_t Index)
{
    const QString File = GalleryItemFileName(Number, Kind, Index);
    const QString Folder = File.isEmpty() ? QString() : QFileInfo(File).absolutePath();
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir() || !GalleryOpenUrlHook)
        return false;
    return GalleryOpenUrlHook(QUrl::fromLocalFile(Folder));
}

bool GalleryOpenItem(int32_t Number, int32_t Kind, int32_t Index)
{
    const QString File = GalleryItemFileName(Number, Kind, Index);
    if (File.isEmpty() || !GlrDesktopMayOpen(File) || !GalleryOpenUrlHook)
        return false;
    // fromLocalFile keeps characters such as '#' or '%' as part of the name, where parsing the
    // plain string as a URL would give them a meaning.
    return GalleryOpenUrlHook(QUrl::fromLocalFile(File));
}
