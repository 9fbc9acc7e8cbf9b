/*
 * Arranges a buffer's image windows on a screen, as a grid of equal windows or as overlapping
 * cascades. ImgBuffArrangeWindows takes the area from ImgBuffLayoutArea, the limit from
 * ImgBuffMaxWindows and the grid from WndTileGrid, and works out its divisors before it hides a
 * window. It then holds back events and list drawing while windows are created and zoomed, and
 * lets events flow again before it places them. A scope guard restores that state on the ways out
 * that follow.
 */
#include "gallery/ImgBuff_U.h"

#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>

namespace {

std::vector<TRect> PlatformScreens()
{
    std::vector<TRect> R;
    // The screen list belongs to QGuiApplication, so without one there are no screens to report.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return R;
    QList<QScreen *> Screens = QGuiApplication::screens();
    // The primary first, the others in the platform's order.
    if (QScreen *P = QGuiApplication::primaryScreen()) {
        // Moving the primary to index 0 matters: ImgBuffLayoutArea takes entry 0 as the primary
        // and entry 1 as another screen.
        Screens.removeAll(P);
        Screens.prepend(P);
    }
    for (const QScreen *S : Screens) {
        const QRect A = S->availableGeometry();
        // Right and Bottom lie one past the last pixel: a width of 1920 from 0 gives 1920, where
        // QRect::right() would give 1919.
        R.push_back({A.left(), A.top(), A.left() + A.width(), A.top() + A.height()});
    }
    return R;
}

// The windows a layout places: all images or the selected ones, in order.
std::vector<int32_t> LayoutImages(PImgBuffer B, bool All)
{
    std::vector<int32_t> R;
    for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
        if (All || ImgIsSelected(B, I))
            R.push_back(I);
    return R;
}

// Zoom codes below this show 1:1 again.
constexpr int32_t LayoutMinZoom = -24;

} // namespace

std::function<std::vector<TRect>()> ImgBuffScreensHook = PlatformScreens;

// Starts from the side of a square with an N-th of the area, rounds the counts up, then drops a
// spare row or column. For 1200 x 800 and 6 windows the side is 400, which gives 4 columns and 2
// rows; 3 columns still hold 6, so the grid is 3 x 2 with cells of 400.
bool WndTileGrid(int32_t W, int32_t H, int32_t N, int32_t &Cols, int32_t &Rows, int32_t &Cell)
{
    Cols = Rows = Cell = 0;
    if (W < 1 || H < 1 || N < 1)
        return false;
    const double S = std::sqrt(double(W) * double(H) / N);
    // Capped at N in 64 bits before narrowing, as a very flat or tall area can give a huge count.
    Cols = std::min<int64_t>(int64_t(std::nearbyint(W / S + 0.5)), N);
    Rows = std::min<int64_t>(int64_t(std::nearbyint(H / S + 0.5)), N);
    Cols = std::max(Cols, 1);
    Rows = std::max(Rows, 1);
    if (int64_t(Rows - 1) * Cols >= N)
        --Rows;
    if (int64_t(Cols - 1) * Rows >= N)
        --Cols;
    // Becomes 0 when there are more columns or rows than pixels, and the grid is then refused.
    Cell = std::min(W / Cols, H / Rows);
    return Cell > 0;
}

TRect ImgBuffLayoutArea()
{
    // An empty hook or an empty list ends in an area of zero size, for which no layout is made.
    const std::vector<TRect> Screens = ImgBuffScreensHook ? ImgBuffScreensHook() : std::vector<TRect>();
    if (Screens.size() > 1)
        return Screens[1];
    // The primary's work area less the default origin, from that origin on.
    const TRect P = Screens.empty() ? TRect{0, 0, 0, 0} : Screens[0];
    const int32_t L = ImgWndDefaultLeft, T = ImgWndDefaultTop;
    return {L, T, L + std::max(P.Right - P.Left - L, 0), T + std::max(P.Bottom - P.Top - T, 0)};
}

// At least 1, so a limit of zero or less in the settings still permits one window.
int32_t ImgBuffMaxWindows() { return std::clamp(ProgSettings.MaxImgWndNum, 1, MaxImgWndNumCap); }

void ImgBuffArrangeWindows(PImgBuffer Buff, bool Tile, bool All)
{
    // One window shows every image: there is nothing to lay out.
    if (!Buff || Buff->flgSingleForm)
        return;
    const auto Cursor = MouseHourGlass();
    const int32_t Count = ImgBuffGetCount(Buff);
    if (!All && ImgBuffCountSelected(Buff, 0) == 0) {
        MsgError({LngTranslate(QStringLiteral("<$Selected images not found!$>"))});
        return;
    }
    const std::vector<int32_t> Images = LayoutImages(Buff, All);
    int32_t N = int32_t(Images.size());
    if (Count < 1 || N < 1)
        return;
    const int32_t MaxWnd = ImgBuffMaxWindows();
    if (N > MaxWnd) {
        if (!MsgConfirm({LngTranslateFmt(QStringLiteral("<$Maximum image windows count = %d$>"), {MaxWnd}),
                         QStringLiteral("Continue?")}))
            return;
        // Only N is cut; Images keeps its full length, so the averages below cover the images
        // beyond the limit too.
        N = MaxWnd;
    }

    // Everything that divides is known before anything changes: an area too
    // small for a cell or a step, or images without pixels, lay out nothing.
    int64_t SumW = 0, SumH = 0;
    for (const int32_t I : Images) {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, I, W, H);
        SumW += W;
        SumH += H;
    }
    const int32_t AvgW = int32_t(SumW / int64_t(Images.size()));
    const int32_t AvgH = int32_t(SumH / int64_t(Images.size()));
    const TRect A = ImgBuffLayoutArea();
    const int32_t Left = A.Left, Top = A.Top, W = A.Right - A.Left, H = A.Bottom - A.Top;
    int32_t Cols = 0, Rows = 0, Cell = 0;
    if (Tile) {
        if (!WndTileGrid(W, H, N, Cols, Rows, Cell))
            return;
        // Larger counts are tried from the buffer's image count on.
        for (int32_t K = Count + 1; K <= MaxWnd; ++K) {
            int32_t C = 0, R = 0, S = 0;
            // A grid for more windows is taken only if its cells are no smaller than the best so
            // far.
            if (WndTileGrid(W, H, K, C, R, S) && S >= Cell) {
                Cols = C;
                Rows = R;
                Cell = S;
            }
        }
    } else if (W / 3 < 1 || H / 3 < 1 || AvgW < 1 || AvgH < 1) {
        return;
    }

    Buff->ImgListDrawPermit = false;
    Buff->bIsWndFixedSize = false;
    bool Posting = true;
    // Posting tells whether events are already on again, so the guard does not enable them twice.
    const auto Restore = qScopeGuard([&] {
        if (!Posting)
            EvtEnable();
        Buff->bIsWndFixedSize = true;
        Buff->ImgListDrawPermit = true;
    });
    ImgBuffHideWindows(Buff, true);
    // Events already waiting are handled before posting is turned off.
    EvtWaitDispatch();
    EvtDisable();
    Posting = false;
    ImgBuffCreateWindows(Buff, All);

    if (Tile) {
        // A first guess from the heights: an average of 1000 in cells of 300 starts at -3. The
        // loop then measures a real window and zooms out step by step until the grid fits or the
        // lowest code is reached.
        int32_t Zoom = -(AvgH / Cell);
        const int32_t First = std::max(ImgBuffFindBySelection(Buff, true, 0), 0);
        int32_t WW = 0, WH = 0;
        for (;;) {
            ImgSetZoomOne(Buff, First, Zoom);
            ImgWndGetSize(Buff, First, WW, WH);
            if ((int64_t(WW) * Cols <= W && int64_t(WH) * Rows <= H) || Zoom <= LayoutMinZoom)
                break;
            --Zoom;
        }
        ImgBuffSetZoomAll(Buff, Zoom, !All);
        EvtEnable();
        Posting = true;
        int32_t X = 0, Y = 0;
        for (int32_t k = 0; k < N; ++k) {
            const int32_t I = Images[size_t(k)];
            // Shown first: a window's frame counts once it has one.
            ImgWndShow(Buff, I, true);
            ImgWndSetSize(Buff, I, WW, WH);
            ImgWndSetPos(Buff, I, Left + X, Top + Y);
            // With 3 columns, k = 2 closes the first row and k = 3 starts at the left, one window
            // height lower.
            if ((k + 1) % Cols == 0) {
                X = 0;
                Y += WH;
            } else {
                X += WW;
            }
        }
    } else {
        const int32_t StepX = W / 3, StepY = H / 3;
        const auto Axis = [](int32_t Step, int32_t Avg) {
            const int32_t Z = Step < Avg ? -(Avg / Step) : Step / Avg;
            return Z == 0 ? 1 : Z;
        };
        // The tighter axis decides, less one step. Steps of 600 and 400 with averages of 1000 x
        // 1000 give -1 and -2, so the zoom is -3.
        const int32_t Zoom = std::min(Axis(StepX, AvgW), Axis(StepY, AvgH)) - 1;
        ImgBuffSetZoomAll(Buff, Zoom, false);
        EvtEnable();
        Posting = true;
        int32_t X = 0, Y = 0, ColLeft = Left, ColTop = Top, WW = 0, WH = 0;
        for (int32_t k = 0; k < int32_t(Images.size()); ++k) {
            const int32_t I = Images[size_t(k)];
            ImgWndSetPos(Buff, I, ColLeft + X, ColTop + Y);
            ImgWndShow(Buff, I, true);
            // Measured once the first window is shown; the edge tests use this size for all
            // windows.
            if (k == 0)
                ImgWndGetSize(Buff, I, WW, WH);
            X += 40;
            Y += 40;
            // The next window would pass the edge, so a new cascade starts one window width to the
            // right and 20 lower. In an area of 1800 x 1200 with windows of 600 x 400 that happens
            // after 21 windows.
            if (ColLeft + X > Left + W - WW || ColTop + Y > Top + H - WH) {
                // The cascade's own start is already past the edge, so the remaining images are
                // not placed.
                if (ColLeft > Left + W - WW || ColTop > Top + H - WH)
                    break;
                ColLeft += WW;
                ColTop += 20;
                X = Y = 0;
            }
            if (k + 1 >= MaxWnd)
                break;
        }
    }
}
