// The panorama view painted into its back bitmap: the visible part of the
// tiles in drawing order, copied or composed by their own alpha, the image
// numbers and the merge chain.
#include "panorama/Panorm_U.h"

#include "core/Img_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormTiles_L.h"
#include "render/DrawImg_L.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

// The image's display range put back on every way out of a render.
class TKeepVisRange {
public:
    TKeepVisRange(PImgBuffer B, int32_t I) : FB(B), FI(I) { ImgGetVisRange(B, I, FLow, FHigh); }
    // The range is put back by index, so FI must still name the same image when the scope ends.
    ~TKeepVisRange() { ImgSetVisRange(FB, FI, FLow, FHigh); }
    TKeepVisRange(const TKeepVisRange &) = delete;
    TKeepVisRange &operator=(const TKeepVisRange &) = delete;

private:
    PImgBuffer FB;
    int32_t FI;
    double FLow = 0, FHigh = 0;
};

// Edges are inclusive, so a shared column or row counts: 0 to 9 overlaps 9 to 20 but not 10 to 20.
bool Overlaps(const TRect &A, const TRect &B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// Tile rectangles are in view pixels; DX and DY move the centre into the bitmap being painted.
QPoint TileCentre(int32_t Tile, int32_t DX, int32_t DY)
{
    const TPnrmTileRect &R = PnrmTileRects[size_t(Tile)];
    return {R.Left + R.Width / 2 + DX, R.Top + R.Height / 2 + DY};
}

QSize LabelSize(const QFontMetrics &M, const QString &Text)
{
    // The added W leaves room at the sides so that the digits do not touch the rounded frame.
    return {M.horizontalAdvance(Text + QLatin1Char('W')), M.height()};
}

// A Tile of -1 labels every placed tile. The bold font, pen and brush stay set on P afterwards, so
// a chain drawn next takes its font from here.
void DrawNumbers(QPainter &P, int32_t DX, int32_t DY, int32_t Tile)
{
    QFont F = P.font();
    F.setBold(true);
    P.setFont(F);
    const QFontMetrics M(F);
    const int32_t N = std::clamp(PnrmTileCount, 0, PnrmMaxTiles);
    for (int32_t K = 0; K < N; ++K) {
        const int32_t T = PnrmDrawOrder[size_t(K)];
        if (T < 0 || T >= PnrmMaxTiles || (Tile != -1 && T != Tile))
            continue;
        const QPoint C = TileCentre(T, DX, DY);
        const QString Text = QString::number(PnrmTileImg[size_t(T)] + 1);
        const QSize S = LabelSize(M, Text);
        const QRect L(C.x() - S.width() / 2, C.y() - S.height() / 2, S.width(), S.height());
        const bool Pair = T == PanormGetPairTile();
        P.setPen(Qt::black);
        P.setBrush(Pair ? QColor(0, 128, 0) : QColor(Qt::white));
        P.drawRoundedRect(QRect(L.left(), L.top() - 1, L.width(), L.height() + 2), 5, 5);
        // Active comes before pair: the active tile's number is red even on the pair's green
        // ground. Other numbers are blue on white.
        P.setPen(T == PnrmCurTile ? QColor(255, 0, 0) : Pair ? QColor(Qt::white) : QColor(0, 0, 255));
        P.drawText(L, Qt::AlignCenter, Text);
    }
}

void DrawChain(QPainter &P, int32_t DX, int32_t DY, const std::vector<TContrastChainItem> &Chain)
{
    if (Chain.empty() || NxPnrm <= 0)
        return;
    P.save();
    const QFontMetrics M(P.font());
    for (size_t K = 0; K < Chain.size(); ++K) {
        const TContrastChainItem &L = Chain[K];
        // The grid position becomes a tile number row by row: X 2, Y 1 with 4 columns is tile 6.
        const int32_t Mt = L.MasterPos.Y * NxPnrm + L.MasterPos.X, St = L.SlavePos.Y * NxPnrm + L.SlavePos.X;
        if (Mt < 0 || Mt >= PnrmMaxTiles || St < 0 || St >= PnrmMaxTiles)
            continue;
        // The first link is red to show where the chain starts; the rest are green.
        const QColor C = K == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
        P.setPen(QPen(C, 2));
        P.setBrush(C);
        const QPoint A = TileCentre(Mt, DX, DY), S = TileCentre(St, DX, DY);
        P.drawLine(A, S);
        const int32_t sx = S.x(), sy = S.y();
        QPoint H1, H2;
        // The arrow's tip is the slave's centre and H1 and H2 are its base, 10 pixels off. Side 0
        // puts the base to the right, 1 below, 2 to the left and any other value above.
        switch (L.MergeSide) {
        case 0:
            H1 = {sx + 10, sy + 10}, H2 = {sx + 10, sy - 10};
            break;
        case 1:
            H1 = {sx - 10, sy + 10}, H2 = {sx + 10, sy + 10};
            break;
        case 2:
            H1 = {sx - 10, sy - 10}, H2 = {sx - 10, sy + 10};
            break;
        default:
            H1 = {sx + 10, sy - 10}, H2 = {sx - 10, sy - 10};
            break;
        }
        P.drawPolyline(QPolygon({S, H1, H2, S}));
        const QString Text = QString::number(K + 1);
        const QSize Sz = LabelSize(M, Text);
        P.setPen(QColor(0, 0, 255));
        P.drawText(QRect((A.x() + sx - Sz.width()) / 2, (A.y() + sy - Sz.height()) / 2, Sz.width(), Sz.height()),
                   Qt::AlignCenter, Text);
    }
    P.restore();
}

// The rendered pixels opaque, or with the grey level the renderer left in
// each pixel's alpha byte as its alpha.
QImage TileBits(const QImage &Src, bool OwnAlpha)
{
    // Reinterpreting keeps the bits as they are, whereas converting to ARGB32 would set each alpha
    // byte to opaque and lose the level stored there.
    QImage R = Src.convertToFormat(QImage::Format_RGB32);
    R.reinterpretAsFormat(QImage::Format_ARGB32);
    if (!OwnAlpha)
        for (int32_t Y = 0; Y < R.height(); ++Y) {
            auto *Row = reinterpret_cast<uint32_t *>(R.scanLine(Y));
            for (int32_t X = 0; X < R.width(); ++X)
                Row[X] |= 0xFF000000u;
        }
    return R;
}

} // namespace

// An invalid image leaves Target untouched. After a failed render Target is replaced all the same,
// so callers must go by the result.
bool PanormDrawTileImage(int32_t Tile, QImage &Target, const TRect &Source, int32_t Zoom)
{
    const PImgBuffer B = ActImgBuff;
    const int32_t I = PanormTileImage(Tile);
    if (!ImgIndexValid(B, I))
        return false;
    double Low = 0, High = 0, A = 0, C = 0;
    PanormGetRange(Low, High);
    // This stays in force after the drawing: painting a tile also sets its range to the
    // panorama's.
    PanormSetTileRange(Tile, Low, High);
    PanormGetTileCorr(Tile, A, C);
    const double Span = High - Low;
    TBitmap Bmp;
    bool Ok = false;
    {
        const TKeepVisRange Keep(B, I);
        // The corrections are percentages of the panorama range. With Low 100, High 300, A 10 and
        // C -5 the image is rendered from 120 to 290.
        ImgSetVisRange(B, I, Low + Span / 100 * A, High + Span / 100 * C);
        Ok = ImgRenderToBitmap(B, I, &Bmp, Source, Zoom, true, false, 0, false);
    }
    // A deep copy, because Bmp and its pixels end with this function.
    Target = Bmp.Image().copy();
    return Ok;
}

TRect PanormSnapWindow(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    int32_t L = Left, T = Top, R = Left + Width, Bt = Top + Height;
    PanormZoomToImage(ZoomPnrm, L, T);
    PanormZoomToView(ZoomPnrm, L, T);
    PanormZoomToImage(ZoomPnrm, R, Bt);
    // One image pixel is added before zooming back, so the far edges reach past the pixel they
    // fall in and it is included whole.
    R += 1;
    Bt += 1;
    PanormZoomToView(ZoomPnrm, R, Bt);
    return {L, T, R, Bt};
}

void PanormPaintInto(QImage &Back, const TRect &Wn, bool Alpha, int32_t Tile, bool ShowImages, uint32_t WindowColour,
                     const QFont &Font)
{
    // At least one pixel each way, since a painter cannot work on a null image.
    const int32_t W = std::max(1, Wn.Right - Wn.Left + 1), H = std::max(1, Wn.Bottom - Wn.Top + 1);
    // A bitmap that already fits is kept, so repainting a single tile leaves the rest of the
    // picture standing.
    if (Back.size() != QSize(W, H) || Back.format() != QImage::Format_ARGB32_Premultiplied)
        Back = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    TRect Bounds;
    PanormGetViewBounds(Bounds);
    // With Alpha the tiles blend with what lies beneath, so the whole picture is composed from a
    // fresh ground; one tile drawn over the old picture would be blended in twice.
    const bool All = Alpha || Tile == -1;
    QPainter P(&Back);
    P.setFont(Font);
    if (All) {
        Back.fill(QColor::fromRgb(WindowColour));
        // Inside the bounds what no tile covers has no colour.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.fillRect(QRect(-Wn.Left, -Wn.Top, Bounds.Right - Bounds.Left + 1, Bounds.Bottom - Bounds.Top + 1),
                   QColor::fromRgba(ImgRenderClearColor));
    }
    bool Drawn = false;
    for (int32_t K = 0; K < std::clamp(PnrmTileCount, 0, PnrmMaxTiles); ++K) {
        const int32_t T = PnrmDrawOrder[size_t(K)];
        if (T < 0 || T >= PnrmMaxTiles || (!All && T != Tile))
            continue;
        const TRect &Rt = PnrmTileRects[size_t(T)].Rect;
        // Moved to be relative to the bounds, the system Wn uses, so that the two can be compared
        // and clipped.
        const TRect R{Rt.Left - Bounds.Left, Rt.Top - Bounds.Top, Rt.Right - Bounds.Left, Rt.Bottom - Bounds.Top};
        if (!Overlaps(R, Wn))
            continue;
        const TRect D{std::max(R.Left, Wn.Left), std::max(R.Top, Wn.Top), std::min(R.Right, Wn.Right),
                      std::min(R.Bottom, Wn.Bottom)};
        // The far corner is one past the last pixel while it is zoomed and becomes inclusive again
        // in the call. At one to one, a tile from 100 to 299 in a window from 150 to 349 gives the
        // source columns 50 to 199.
        int32_t SL = D.Left - R.Left, ST = D.Top - R.Top, SR = D.Right - R.Left + 1, SB = D.Bottom - R.Top + 1;
        PanormZoomToImage(ZoomPnrm, SL, ST);
        PanormZoomToImage(ZoomPnrm, SR, SB);
        QImage Src;
        // A tile that is not to be shown, or whose image cannot be rendered, becomes a gray area
        // of the clipped size.
        if (!ShowImages || !PanormDrawTileImage(T, Src, {SL, ST, SR - 1, SB - 1}, ZoomPnrm) || Src.isNull()) {
            Src = QImage(D.Right - D.Left + 1, D.Bottom - D.Top + 1, QImage::Format_RGB32);
            Src.fill(QColor(128, 128, 128));
        }
        const QImage Tinted = TileBits(Src, Alpha);
        const QRect To(D.Left - Wn.Left, D.Top - Wn.Top, D.Right - D.Left + 1, D.Bottom - D.Top + 1);
        // Without Alpha a tile replaces what lies beneath, so later tiles in the drawing order
        // cover earlier ones.
        P.setCompositionMode(Alpha ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
        P.drawImage(To, Tinted);
        Drawn = true;
    }
    if (!Drawn)
        return;
    // The loop may have left the mode at Source; labels and lines have to blend over the tiles.
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // From view pixels to bitmap pixels: with Bounds.Left -20 and Wn.Left 50, DX is -30 and view x
    // 40 lands at 10.
    const int32_t DX = -Wn.Left - Bounds.Left, DY = -Wn.Top - Bounds.Top;
    if (PnrmShowNumbers) {
        DrawNumbers(P, DX, DY, -1);
        // Drawn a second time so that the active tile's label lies above any neighbour's that
        // overlaps it.
        if (PnrmCurTile >= 0)
            DrawNumbers(P, DX, DY, PnrmCurTile);
    }
    // 1 shows the chain of the align, 2 that of the contrast; other values show none.
    if (PnrmShowChain == 1)
        DrawChain(P, DX, DY, PnrmAlignChain);
    else if (PnrmShowChain == 2)
        DrawChain(P, DX, DY, PnrmContrastChain);
}
