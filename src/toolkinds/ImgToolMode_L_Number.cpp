// The number labels of the tools: "1L", "2R"... in a white octagon beside
// each tool.
#include "toolkinds/ImgToolMode_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <cmath>

namespace {

// The box of "999" in the canvas's font with its top left at P, one pixel
// of rows above and below the text.
TRect NumberBoxAt(TCanvas &Canvas, const TPoint &P)
{
    // The size comes from a three-digit sample, not from the label itself, so the box does not
    // change with the ordinal. It is measured in the font the canvas has at this moment, so that
    // font must be set first.
    const QSize Sz = Canvas.TextBlockSize(QStringLiteral("999"));
    TRect R;
    RectSet(0, 0, Sz.width(), Sz.height() + 2, R);
    RectMoveTo(P.X, P.Y, R);
    return R;
}

// K is not checked here, so callers test the size of DblCoord before they ask for a point.
TPoint ImagePoint(const TToolImg &T, size_t K) { return DoublePointRound(T.DblCoord[K]); }

// The distance of a number box from the point it names.
int32_t NumberGap(double Zoom)
{
    int32_t H = 0;
    ScaleMul(Zoom, ToolHandleSize, H);
    return GeoAdd(H, 2);
}

} // namespace

char16_t ToolNumberLetter(int32_t ToolType)
{
    // An unknown type gives 0, the same value that makes ToolDrawNumbers draw no number.
    const TToolKind *K = ToolKindFind(ToolType);
    return K ? K->NumberLetter : 0;
}

// Places the box past B on the line from A. The scaled points are turned by the line's angle, the
// offset is added in that turned frame, and the result is turned back by -An. With angle 0, B
// scaled to (100, 50) and a sample text of 24 x 10, D is 26 and the top left becomes (126, 45).
bool ToolNumberRectLine(PImgBuffer, int32_t, int32_t, const TPoint &A, const TPoint &B, double Zoom, TCanvas &Canvas,
                        TRect &Rect)
{
    const double An = GeoVectorAngle(double(B.X) - A.X, double(B.Y) - A.Y);
    TPoint ZA, ZB;
    ScaleMulPoint(Zoom, A, ZA);
    ScaleMulPoint(Zoom, B, ZB);
    PointPairRotate(ZA, ZB, An);
    const QSize Sz = Canvas.TextBlockSize(QStringLiteral("999"));
    const int32_t Cx = Sz.width(), Cy = Sz.height();
    const double D = std::nearbyint(std::sqrt(double(Cx) * Cx + double(Cy) * Cy));
    ZB.X = GeoAdd(ZB.X, int32_t(D));
    // The cosine fades the lift of half the text height: a level line gets all of it, an upright
    // one practically none.
    ZB.Y = GeoSub(ZB.Y, RoundToInt32((Cy / 2) * std::cos(An)));
    GeoRotateXY(ZB.X, ZB.Y, -An);
    Rect = NumberBoxAt(Canvas, ZB);
    return true;
}

bool ToolNumberRectTwoPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Rect)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    return ToolNumberRectLine(Buff, Index, Tool, ImagePoint(*T, 0), ImagePoint(*T, 1), Zoom, Canvas, Rect);
}

bool ToolNumberRectRect(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Rect)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    TPoint A, B;
    ScaleMulPoint(Zoom, ImagePoint(*T, 0), A);
    ScaleMulPoint(Zoom, ImagePoint(*T, 1), B);
    const int32_t H = NumberGap(Zoom);
    // The sums are taken in 64 bits because two coordinates of 2000000000 add up to more than 32
    // bits hold.
    const TPoint M{int32_t((int64_t(A.X) + B.X) / 2), int32_t((int64_t(A.Y) + B.Y) / 2)};
    Rect = NumberBoxAt(Canvas, {GeoAdd(M.X, H), GeoSub(M.Y, H)});
    return true;
}

bool ToolNumberRectCenter(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Rect)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty())
        return false;
    TPoint A;
    ScaleMulPoint(Zoom, ImagePoint(*T, 0), A);
    const int32_t H = NumberGap(Zoom);
    Rect = NumberBoxAt(Canvas, {GeoAdd(A.X, H), GeoSub(A.Y, H)});
    return true;
}

bool ToolNumberRectLastSegment(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                               TRect &Rect)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    // The size test above also keeps N - 2 from wrapping round, as size_t is unsigned.
    const size_t N = T->DblCoord.size();
    return ToolNumberRectLine(Buff, Index, Tool, ImagePoint(*T, N - 2), ImagePoint(*T, N - 1), Zoom, Canvas, Rect);
}

void ToolDrawNumbers(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    int32_t Ordinal = -1;
    if (!Canvas || !T || !ImgToolGetOrdinal(Buff, Index, Tool, Ordinal) || Ordinal < 0)
        return;
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    // Only an active tool of the type now current is marked. The style is set before NumberRect
    // runs, so a bold label is also measured in bold.
    const bool Marked = T->Active && T->TypeTool == Curr;
    Canvas->Font.Color = Marked ? ToolActiveColor : clBlack;
    Canvas->Font.Style = Marked ? fsBold : 0;
    Canvas->Brush.Color = clWhite;
    Canvas->Brush.Style = bsSolid;
    Canvas->Pen.Color = clBlack;
    if (T->TypeTool < 0 || T->TypeTool >= ToolTypeCount || !ImgIsLabelVisible(Buff, Index, T->TypeTool))
        return;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    // This comes before the letter test, so a kind without a letter can still draw its own
    // numbers.
    if (K && K->NumbersInstead) {
        K->NumbersInstead(Buff, Index, Tool, *Canvas, Zoom);
        return;
    }
    // A missing kind ends up as letter 0 and returns here, which is why K needs no null test
    // below.
    const char16_t Letter = K ? K->NumberLetter : 0;
    if (!Letter)
        return;
    TRect R;
    const bool Placed = K->NumberRect && K->NumberRect(Buff, Index, Tool, Zoom, *Canvas, R);
    if (!Placed)
        return;
    // Boxes are placed in window pixels; the canvas starts at the drawing's origin.
    R = {GeoSub(R.Left, ToolDrawOrigin.X), GeoSub(R.Top, ToolDrawOrigin.Y), GeoSub(R.Right, ToolDrawOrigin.X),
         GeoSub(R.Bottom, ToolDrawOrigin.Y)};
    // Ordinals count from 0, so ordinal 0 with the letter L reads "1L".
    const QString Text = QString::number(Ordinal + 1) + QChar(Letter);
    const auto Paint = [&](TCanvas &C, const TRect &B) {
        CanvasDrawCutRect(B.Left, B.Top, B.Right, B.Bottom, 2, C, true);
        C.TextBlock({GeoAdd(B.Left, 2), GeoAdd(B.Top, 2), B.Right, B.Bottom}, Text, true);
    };
    // A burn writes the number into the pixels, never onto the canvas.
    if (T->BufPxl.BurnPxl) {
        // The burn paints on a canvas of its own, so the settings made above are copied for the
        // callback to put there.
        const TCanvasPen Pen = Canvas->Pen;
        const TCanvasBrush Brush = Canvas->Brush;
        const TCanvasFont Font = Canvas->Font;
        // The extra column and row leave room for the right and bottom edges of the frame, and the
        // callback takes them off again. An R from 10 to 34 across gives a surface of 25 columns,
        // painted from 0 to 24.
        ToolBurnPainted(T->BufPxl, {R.Left, R.Top, GeoAdd(R.Right, 1), GeoAdd(R.Bottom, 1)},
                        [&](TCanvas &C, const TRect &L) {
                            C.Pen = Pen;
                            C.Brush = Brush;
                            C.Font = Font;
                            Paint(C, {L.Left, L.Top, L.Right - 1, L.Bottom - 1});
                        });
        return;
    }
    Paint(*Canvas, R);
}
