// The gallery layout file: the gallery windows' inner layout and the
// placement of the "GLR" image windows, per configuration.
#include "gallery/ImgTreeGallery_U.h"

#include "core/Img_H.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGalleryLayout_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFileInfo>
#include <QtXml/QDomElement>

#include <algorithm>

namespace {

// What the window shows now.
TGlrWndLayout GlrLayoutOf(const TImgTreeGalleryForm *F, const tGalleryManager *M)
{
    TGlrWndLayout R;
    // x() and y() are the corner of the window's frame, the same point that move() takes later,
    // whereas width() and height() leave the frame out.
    R.Top = F->y();
    R.Left = F->x();
    R.Width = F->width();
    R.Height = F->height();
    R.HeightCommentPanel = F->pnlCommentParent->height();
    R.VisibleCommentPanel = F->CommentVisible();
    // The panel the value is given back to, not the list inside it: the
    // list's margins would make the panel lower at every cycle.
    R.HeightListView = F->pnlListTreeParent->height();
    R.HeightCurrentComment = M->CommentCurView() ? M->CommentCurView()->height() : 0;
    R.WidthTreeView = F->pnlTreeParent->width();
    return R;
}

} // namespace

// A gallery without a manager or window writes nothing, so what the configuration already holds
// for it is left untouched.
void GalleryWriteLayout(TXMLConfig &Cfg, const QString &Path, int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    const TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (!GalleryGetManager(Number, Kind, M) || !F)
        return;
    GalleryWriteLayoutRec(Cfg, Path, GlrLayoutOf(F, M));
}

void GalleryReadLayout(const TXMLConfig &Cfg, const QString &Path, int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (!GalleryGetManager(Number, Kind, M) || !F)
        return;
    // Starts from the window's present state, so a field that GalleryReadLayoutRec does not set
    // keeps its current value.
    TGlrWndLayout R = GlrLayoutOf(F, M);
    GalleryReadLayoutRec(Cfg, Path, R);
    // The sizes are the window's inside; its frame has to fit too.
    const int FrameW = F->frameGeometry().width() - F->width();
    const int FrameH = F->frameGeometry().height() - F->height();
    std::vector<QRect> Screens = GalleryScreenAreas();
    // setSize keeps the top left corner and cuts at the right and bottom. With a frame adding 16
    // and 39 pixels, a screen of 1920 x 1080 offers 1904 x 1041 for the inside. The lower limit of
    // 1 keeps a tiny screen from becoming an empty rectangle.
    for (QRect &S : Screens)
        S.setSize(QSize(std::max(1, S.width() - FrameW), std::max(1, S.height() - FrameH)));
    GalleryClampLayout(R, Screens);
    F->move(R.Left, R.Top);
    // The comment panel is shown or hidden before the sizes are given, so SetLayoutSizes works on
    // the final set of panels.
    F->SetCommentVisible(R.VisibleCommentPanel);
    F->SetLayoutSizes(QSize(R.Width, R.Height), R.HeightListView, R.HeightCurrentComment, R.WidthTreeView);
}

// The root node must exist already; only the "Images" node below it is created on demand. Images
// without a window are skipped. The last value of each record is a setting of the whole buffer and
// is thus repeated for every image.
void GalleryWriteGlrWndLayout(TXMLConfig &Cfg, const QString &RootPath)
{
    if (!Cfg.IsRootExist(RootPath))
        return;
    if (!Cfg.IsRootExist(RootPath + QStringLiteral("//Images")))
        Cfg.NewNode(RootPath + QStringLiteral("//Images"));
    for (int32_t I = 0; I < ImgBuffGetCount(&GlrImgBuff); ++I) {
        if (!ImgHasWnd(&GlrImgBuff, I))
            continue;
        int32_t L = 0, T = 0, W = 0, H = 0;
        ImgWndGetPos(&GlrImgBuff, I, L, T);
        ImgWndGetSize(&GlrImgBuff, I, W, H);
        GalleryWriteGlrWndRec(Cfg, RootPath, I, L, T, W, H, ImgGetZoom(&GlrImgBuff, I),
                              ImgBuffGetZoomByWnd(&GlrImgBuff));
    }
}

void GalleryReadGlrWndLayout(const TXMLConfig &Cfg, const QString &RootPath, int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    TGlrImgWndLayout R;
    // The order matters: the window is checked only for a valid index, and the record is read
    // last, when there is something to apply it to.
    if (!GalleryGetManager(Number, Kind, M) || !ImgIndexValid(&GlrImgBuff, Number) ||
        !ImgHasWnd(&GlrImgBuff, Number) || !GalleryReadGlrWndRec(Cfg, RootPath, Number, R))
        return;
    GalleryClampGlrWnd(R, GalleryScreenAreas());
    int32_t L = 0, T = 0, W = 0, H = 0;
    ImgWndGetPos(&GlrImgBuff, Number, L, T);
    ImgWndGetSize(&GlrImgBuff, Number, W, H);
    // Each stored value is optional, and a missing half is taken from the window: with Left = 100
    // stored, no Top and the window at (40, 60), it moves to (100, 60). With neither stored, the
    // window is not moved at all.
    if (R.Left || R.Top)
        ImgWndSetPos(&GlrImgBuff, Number, R.Left.value_or(L), R.Top.value_or(T));
    if (R.Width || R.Height)
        ImgWndSetSize(&GlrImgBuff, Number, R.Width.value_or(W), R.Height.value_or(H));
    if (R.Zoom)
        ImgSetZoom(&GlrImgBuff, Number, *R.Zoom);
    // Applies to the whole buffer although it comes from one image's record, so when several
    // images are read in turn, the last record that has it decides.
    if (R.Stretch)
        ImgBuffSetZoomByWnd(&GlrImgBuff, *R.Stretch);
}

// With Number -1 each gallery's window goes to its own path. Any other Number writes that one
// window's layout to the paths of all galleries, so they all open alike afterwards.
void GalleryWriteLayoutFile(const QString &FileName, int32_t Kind, int32_t Number)
{
    // A layout file that can be opened is extended, not replaced, so the entries of galleries that
    // are closed now survive the save.
    TXMLConfig Cfg;
    // A file of another kind is not ours to extend.
    if (!GalleryLayoutOpen(Cfg, FileName))
        Cfg.NewConfig(QLatin1String(GlrLayoutRoot));
    for (int32_t N = 0; N < GalleryNumberCount; ++N)
        GalleryWriteLayout(Cfg, GalleryLayoutPath(N), Number == -1 ? N : Number, Kind);
    GalleryWriteGlrWndLayout(Cfg, QLatin1String(GlrLayoutRoot));
    Cfg.SaveConfig(FileName);
}

void GallerySaveLayout(const QString &FileName) { GalleryWriteLayoutFile(FileName, 0, -1); }

// True means that the slot is valid and the file was opened, not that a window changed:
// GalleryReadLayout returns silently when the gallery has no window.
bool GalleryLoadLayout(const QString &FileName, int32_t Number, int32_t Kind)
{
    TXMLConfig Cfg;
    if (!GallerySlotValid(Number, Kind) || !GalleryLayoutOpen(Cfg, FileName))
        return false;
    GalleryReadLayout(Cfg, GalleryLayoutPath(Number), Number, Kind);
    return true;
}

bool GalleryLoadGlrWndLayout(const QString &FileName, int32_t Number, int32_t Kind)
{
    TXMLConfig Cfg;
    if (!GallerySlotValid(Number, Kind) || !GalleryLayoutOpen(Cfg, FileName))
        return false;
    GalleryReadGlrWndLayout(Cfg, QLatin1String(GlrLayoutRoot), Number, Kind);
    return true;
}

// Handles the open galleries of Kind 0. The file is chosen for each one separately, since it
// depends on the gallery's atlas mode.
void GalleryApplyLayouts(int32_t CfgIndex)
{
    for (int32_t N = 0; N < GalleryNumberCount; ++N) {
        if (!GalleryFormOf(N, 0))
            continue;
        const QString File = GalleryLayoutFile(GalleryGetAtlasMode(N, 0), CfgIndex);
        // The result is ignored on purpose of the loop going on: a gallery whose file cannot be
        // opened keeps its present layout.
        GalleryLoadLayout(File, N, 0);
        if (ImgIndexValid(&GlrImgBuff, N) && ImgHasWnd(&GlrImgBuff, N))
            GalleryLoadGlrWndLayout(File, N, 0);
    }
}
