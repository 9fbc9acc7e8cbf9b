#pragma once
// The gallery layout file ("GlrConfig_%d.xml"): per configuration the inner
// layout of the four gallery windows ("GalleryConfig" / "Glr_" + n) and the
// placement of the "GLR" image windows ("GalleryConfig" / "Images" / "Wnd" +
// i). The records here need no window: reading, writing and keeping what
// a file asks for on the screens.
#include <QtCore/QRect>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

class TXMLConfig;

inline constexpr char GlrLayoutRoot[] = "GalleryConfig";

// One gallery window.
struct TGlrWndLayout {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t HeightCommentPanel = 0;
    bool VisibleCommentPanel = true;
    int32_t HeightListView = 0; // the list-and-tree panel
    int32_t HeightCurrentComment = 0;
    int32_t WidthTreeView = 0;
};

// One "GLR" image window: only what the node holds.
struct TGlrImgWndLayout {
    std::optional<int32_t> Left, Top, Width, Height, Zoom;
    std::optional<bool> Stretch;
};

// The node "Glr_" + Number below the root.
QString GalleryLayoutPath(int32_t Number);
// An attribute that is missing or unreadable leaves its field as it is.
void GalleryReadLayoutRec(const TXMLConfig &Cfg, const QString &Path, TGlrWndLayout &R);
// The nine attributes, the node created when missing.
bool GalleryWriteLayoutRec(TXMLConfig &Cfg, const QString &Path, const TGlrWndLayout &R);
// False without the nodes "Images" / "Wnd" + Number below RootPath.
bool GalleryReadGlrWndRec(const TXMLConfig &Cfg, const QString &RootPath, int32_t Number, TGlrImgWndLayout &R);
// "Images" below RootPath taken or added, then its "Wnd" + Number; nothing
// when RootPath is missing.
bool GalleryWriteGlrWndRec(TXMLConfig &Cfg, const QString &RootPath, int32_t Number, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height, int32_t Zoom, bool Stretch);

// Loads FileName: true when it exists and has the root "GalleryConfig".
bool GalleryLayoutOpen(TXMLConfig &Cfg, const QString &FileName);

// A file may come from another monitor set-up: the window is made to fit the
// largest work area and brought onto a screen it would miss; panels stay
// inside the window. Screens are work areas, the primary one first; none
// leaves the window's place and size alone.
void GalleryClampLayout(TGlrWndLayout &R, const std::vector<QRect> &Screens);
void GalleryClampGlrWnd(TGlrImgWndLayout &R, const std::vector<QRect> &Screens);
// Whether Code is one of the zoom table's codes.
bool GalleryZoomCodeValid(int32_t Code);
// The work areas of the present screens, the primary one first.
std::vector<QRect> GalleryScreenAreas();
