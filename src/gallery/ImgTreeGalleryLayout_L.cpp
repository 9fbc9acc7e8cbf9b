/*
 * Stores and restores window placement in an XML config, both for a gallery's main window and for
 * its numbered image windows, and fits restored values to the screens present now. Main window
 * fields go through key tables shared by reader and writer, while image window fields are
 * optional, so an absent value stays distinct from zero. Reading does no range checks; the clamp
 * functions do that as a separate step, taking a list of screen rectangles such as the one
 * GalleryScreenAreas builds. That list has to start with the screen that should receive a window
 * found off screen.
 */
#include "gallery/ImgTreeGalleryLayout_L.h"

#include "services/XMLConfig_L.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>

namespace {

// Smallest window a file may ask for; the form's own minimum still applies.
constexpr int64_t GlrLayoutMinSide = 50;
// Of a window brought back, this much of its top must lie on a screen.
constexpr int64_t GlrLayoutGrip = 30;

// Pairs a config key with a member pointer, so one row serves both loading and saving and the two
// can't drift apart.
struct TLayoutField {
    const char *Name;
    int32_t TGlrWndLayout::*Field;
};

const TLayoutField GlrLayoutInts[] = {
    {"Top", &TGlrWndLayout::Top},
    {"Left", &TGlrWndLayout::Left},
    {"Width", &TGlrWndLayout::Width},
    {"Height", &TGlrWndLayout::Height},
    {"HeightCommentPanel", &TGlrWndLayout::HeightCommentPanel},
};
// Kept apart from the first table because the boolean VisibleCommentPanel is handled between the
// two groups, in reading and writing alike.
const TLayoutField GlrLayoutInts2[] = {
    {"HeightListView", &TGlrWndLayout::HeightListView},
    {"HeightCurrentComment", &TGlrWndLayout::HeightCurrentComment},
    {"WidthTreeView", &TGlrWndLayout::WidthTreeView},
};
const char GlrLayoutVisible[] = "VisibleCommentPanel";

// Raising Hi to at least Lo keeps std::clamp defined when the range is empty; the result is then
// Lo. The 64-bit arguments let callers add and subtract coordinates without overflowing.
int32_t Clamp64(int64_t V, int64_t Lo, int64_t Hi) { return int32_t(std::clamp(V, Lo, std::max(Lo, Hi))); }

// Whether the top of the window (Grip rows, at least part of its width)
// lies on S below the work area's top.
bool GripOnScreen(int64_t L, int64_t T, int64_t W, const QRect &S)
{
    const int64_t X0 = std::max<int64_t>(L, S.left());
    const int64_t X1 = std::min<int64_t>(L + W, int64_t(S.left()) + S.width());
    // At least 100 columns must overlap, or the whole width if the window is narrower. With a
    // screen starting at 0, a window 800 wide at Left -700 still passes (100 columns), at -701 it
    // fails.
    return T >= S.top() && T + GlrLayoutGrip <= int64_t(S.top()) + S.height() &&
           X1 - X0 >= std::min(W, int64_t(100));
}

} // namespace

QString GalleryLayoutPath(int32_t Number)
{
    return QLatin1String(GlrLayoutRoot) + QStringLiteral("//Glr_") + QString::number(Number);
}

void GalleryReadLayoutRec(const TXMLConfig &Cfg, const QString &Path, TGlrWndLayout &R)
{
    // The field's present value doubles as the default, so the caller should fill R with defaults
    // beforehand.
    for (const auto &F : GlrLayoutInts)
        Cfg.GetData(Path, QString(), QLatin1String(F.Name), R.*F.Field, R.*F.Field);
    Cfg.GetData(Path, QString(), QLatin1String(GlrLayoutVisible), R.VisibleCommentPanel, R.VisibleCommentPanel);
    for (const auto &F : GlrLayoutInts2)
        Cfg.GetData(Path, QString(), QLatin1String(F.Name), R.*F.Field, R.*F.Field);
}

bool GalleryWriteLayoutRec(TXMLConfig &Cfg, const QString &Path, const TGlrWndLayout &R)
{
    bool Ok = true;
    // PutData stands before "&& Ok" so that a failed write doesn't stop the remaining fields from
    // being written; the result still reports the failure.
    for (const auto &F : GlrLayoutInts)
        Ok = Cfg.PutData(Path, QString(), QLatin1String(F.Name), R.*F.Field, true) && Ok;
    Ok = Cfg.PutData(Path, QString(), QLatin1String(GlrLayoutVisible), R.VisibleCommentPanel, true) && Ok;
    for (const auto &F : GlrLayoutInts2)
        Ok = Cfg.PutData(Path, QString(), QLatin1String(F.Name), R.*F.Field, true) && Ok;
    return Ok;
}

bool GalleryReadGlrWndRec(const TXMLConfig &Cfg, const QString &RootPath, int32_t Number, TGlrImgWndLayout &R)
{
    const QString Path = RootPath + QStringLiteral("//Images//Wnd") + QString::number(Number);
    if (!Cfg.IsRootExist(Path))
        return false;
    // Assigns only when GetData reports success, so a stored 0 is kept as a value and a failed
    // read leaves the optional as it was.
    const auto Int = [&](const char *Name, std::optional<int32_t> &V) {
        int32_t X = 0;
        if (Cfg.GetData(Path, QString(), QLatin1String(Name), X, 0))
            V = X;
    };
    Int("Left", R.Left);
    Int("Top", R.Top);
    Int("Width", R.Width);
    Int("Height", R.Height);
    Int("Zoom", R.Zoom);
    bool S = false;
    if (Cfg.GetData(Path, QString(), QStringLiteral("Stretch"), S, false))
        R.Stretch = S;
    // True means the window's node exists, even if none of its fields could be read.
    return true;
}

bool GalleryWriteGlrWndRec(TXMLConfig &Cfg, const QString &RootPath, int32_t Number, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height, int32_t Zoom, bool Stretch)
{
    // Only the root has to exist beforehand; the node of the window itself isn't checked.
    if (!Cfg.IsRootExist(RootPath))
        return false;
    const QString Path = RootPath + QStringLiteral("//Images//Wnd") + QString::number(Number);
    bool Ok = Cfg.PutData(Path, QString(), QStringLiteral("Left"), Left, true);
    Ok = Cfg.PutData(Path, QString(), QStringLiteral("Top"), Top, true) && Ok;
    Ok = Cfg.PutData(Path, QString(), QStringLiteral("Width"), Width, true) && Ok;
    Ok = Cfg.PutData(Path, QString(), QStringLiteral("Height"), Height, true) && Ok;
    Ok = Cfg.PutData(Path, QString(), QStringLiteral("Zoom"), Zoom, true) && Ok;
    return Cfg.PutData(Path, QString(), QStringLiteral("Stretch"), Stretch, true) && Ok;
}

bool GalleryLayoutOpen(TXMLConfig &Cfg, const QString &FileName)
{
    // The order matters: the root can be looked up only after loading. When just the root is
    // absent, the result is false although Cfg has already loaded the file.
    return QFileInfo(FileName).isFile() && Cfg.LoadConfig(FileName) &&
           Cfg.IsRootExist(QLatin1String(GlrLayoutRoot));
}

void GalleryClampLayout(TGlrWndLayout &R, const std::vector<QRect> &Screens)
{
    // Without screens there is nothing to measure against, so the record stays unchanged.
    if (Screens.empty())
        return;
    int64_t MaxW = 0, MaxH = 0;
    for (const QRect &S : Screens) {
        MaxW = std::max<int64_t>(MaxW, S.width());
        MaxH = std::max<int64_t>(MaxH, S.height());
    }
    // Size comes before position, because the grip test and the fallback below both use the
    // limited width and height. The limits are the largest width and height over all screens,
    // possibly from two different ones.
    R.Width = Clamp64(R.Width, GlrLayoutMinSide, MaxW);
    R.Height = Clamp64(R.Height, GlrLayoutMinSide, MaxH);
    const bool On = std::any_of(Screens.begin(), Screens.end(),
                                [&](const QRect &S) { return GripOnScreen(R.Left, R.Top, R.Width, S); });
    if (!On) {
        const QRect &P = Screens.front();
        // Moves the window wholly into the first screen if it fits. For a screen 1920 wide at 0, a
        // window 800 wide at Left 3000 lands at 1120; one wider than this screen gets the screen's
        // left edge.
        R.Left = Clamp64(R.Left, P.left(), int64_t(P.left()) + P.width() - R.Width);
        R.Top = Clamp64(R.Top, P.top(), int64_t(P.top()) + P.height() - R.Height);
    }
    R.HeightCommentPanel = Clamp64(R.HeightCommentPanel, 0, R.Height);
    R.HeightListView = Clamp64(R.HeightListView, 0, R.Height);
    R.HeightCurrentComment = Clamp64(R.HeightCurrentComment, 0, R.Height);
    R.WidthTreeView = Clamp64(R.WidthTreeView, 0, R.Width);
}

void GalleryClampGlrWnd(TGlrImgWndLayout &R, const std::vector<QRect> &Screens)
{
    if (Screens.empty())
        return;
    // Position is limited by the rectangle enclosing all screens, so a window may sit on any of
    // them or straddle two.
    QRect U;
    int64_t MaxW = 0, MaxH = 0;
    for (const QRect &S : Screens) {
        U = U.united(S);
        MaxW = std::max<int64_t>(MaxW, S.width());
        MaxH = std::max<int64_t>(MaxH, S.height());
    }
    if (R.Width)
        R.Width = Clamp64(*R.Width, GlrLayoutMinSide, MaxW);
    if (R.Height)
        R.Height = Clamp64(*R.Height, GlrLayoutMinSide, MaxH);
    // A missing width counts as the minimum side for the position limits only; R.Width itself
    // stays unset.
    const int64_t W = R.Width.value_or(GlrLayoutMinSide);
    // Keeps up to 100 columns inside the enclosing rectangle. With U from 0 to 1920 and W 800,
    // Left may run from -700 to 1820.
    if (R.Left)
        R.Left = Clamp64(*R.Left, int64_t(U.left()) - W + std::min<int64_t>(W, 100),
                         int64_t(U.left()) + U.width() - std::min<int64_t>(W, 100));
    if (R.Top)
        R.Top = Clamp64(*R.Top, U.top(), int64_t(U.top()) + U.height() - GlrLayoutGrip);
    // An invalid zoom is dropped rather than moved to the nearest code, leaving the caller with no
    // zoom value.
    if (R.Zoom && !GalleryZoomCodeValid(*R.Zoom))
        R.Zoom.reset();
}

// The gap covers -1 and 0, so neither counts as a valid code.
bool GalleryZoomCodeValid(int32_t Code) { return (Code >= -24 && Code <= -2) || (Code >= 1 && Code <= 24); }

std::vector<QRect> GalleryScreenAreas()
{
    std::vector<QRect> R;
    // The primary screen goes first because GalleryClampLayout falls back to the front entry; the
    // loop then skips it to avoid a duplicate. Without any screen the list is empty and both
    // clamps do nothing.
    const QScreen *P = QGuiApplication::primaryScreen();
    if (P)
        R.push_back(P->availableGeometry());
    for (const QScreen *S : QGuiApplication::screens())
        if (S != P)
            R.push_back(S->availableGeometry());
    return R;
}
