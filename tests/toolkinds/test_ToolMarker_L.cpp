// The marker's drawing (flag, font at small zooms, frames in print), its
// keys at the image's edge, and records read short of their points.
#include "TextKindFixture.h"

#include "imagebuffer/Canvas_L.h"
#include "toolkinds/ToolMarker_L.h"

using namespace testutil;

namespace {

// Draws markers into an offscreen image and judges them by pixel colour, by the hit code of a
// point and by what keys and mouse events leave in the record. Marker() builds a known marker, the
// tests then change its live record in place, and the next Draw, Hit or key call works from those
// changes. Drawings add up in the shared image, so a test that draws again blackens it first. The
// expected pixel positions follow from the anchor and the pole length set in Marker().
class MarkerKind : public TextKinds {
protected:
    int32_t Marker(TDoublePoint A, const QString &Text)
    {
        const int32_t T = Tool(ttMarker);
        TToolImg &M = ToolRecOf(B, 0, T);
        // The points are the anchor, the pole's length in X, and the offset of the text box's
        // centre from the anchor, here zero.
        M.DblCoord = {A, {18, 0}, {0, 0}};
        M.WideParam = M.TxtParam = Text;
        M.FontSize = 10;
        M.Color = 0x00FFFF;
        M.MarkerParams = {true, false, 1, false, true};
        return T;
    }
    int32_t Count(uint32_t Color) const
    {
        int32_t N = 0;
        // The match is exact, so pixels blended at the edges of text or lines are not counted.
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x)
                N += QRgbToTColor(Img.pixel(x, y)) == Color;
        return N;
    }
    TColor At(int X, int Y) const { return QRgbToTColor(Img.pixel(X, Y)); }
};

TEST_F(MarkerKind, WithoutTextAndPointerOnlyTheFlagIsDrawn)
{
    const int32_t T = Marker({100, 100}, QString());
    TToolImg &M = *ImgToolGet(B, 0, T);
    M.MarkerParams = {false, false, 1, false, false};
    M.Color = 0x0000FF;
    M.BkgColorVisible = true;
    Draw(T);
    EXPECT_EQ(At(100, 90), 0x0000FFu); // the pole
    EXPECT_EQ(At(105, 86), 0x0000FFu); // inside the 9 x 9 flag at its top
    EXPECT_EQ(At(105, 95), clBlack);   // beside the pole, below the flag
    EXPECT_EQ(At(100, 79), clBlack);   // above the pole's 18 pixels
    // The flag is 9 pixels wide from the pole at column 100, so column 111 lies to the right of
    // it.
    EXPECT_EQ(At(111, 86), clBlack);

    // Text shown but empty, pointer hidden: nothing at all, yet the flag's
    // place at the anchor is still hit.
    Img.fill(Qt::black);
    // Showing the text ends the case in which the flag stands in for a marker with neither text
    // nor pointer, even though the text is empty.
    M.MarkerParams.bTextVis = true;
    Draw(T);
    EXPECT_EQ(Count(0x0000FF), 0);
    EXPECT_EQ(Hit(T, 100, 95), 1);
}

TEST_F(MarkerKind, SmallZoomsDrawTheTextAtSixPoints)
{
    const int32_t T = Marker({200, 150}, QStringLiteral("Label 12"));
    const auto DrawnSize = [&](double Zoom) {
        Img.fill(Qt::black);
        Draw(T, Zoom);
        // Drawing stores the measured text size in the record, so it is read after Draw.
        const tSizeWH S = ImgToolGet(B, 0, T)->szTxt;
        return QSize(S.W, S.H);
    };
    const QSize Six = DrawnSize(0.6); // 10 x 0.6 = 6 points
    // Without this check two empty measurements would pass as equal. At zoom 0.25 the font would
    // be 2.5 points and is raised to 6.
    EXPECT_GT(Six.width(), 0);
    EXPECT_EQ(DrawnSize(0.25), Six);
    EXPECT_NE(DrawnSize(1.0), Six);
}

TEST_F(MarkerKind, PrintWithoutMarkingShowsNoActiveOrBorderFrame)
{
    const int32_t T = Marker({200, 150}, QStringLiteral("Note"));
    TToolImg &M = *ImgToolGet(B, 0, T);
    M.MarkerParams = {false, false, 1, true, true};
    M.BkgColorVisible = false;
    M.FontColor = clWhite;
    ImgToolActivate(B, 0, T);
    ImgToolSetCurrType(B, 0, ttMarker, -1);
    // Returns the pixel counts of the active frame and of the border frame, from a fresh drawing
    // each time.
    const auto Frames = [&](bool ForPrint, bool Mark) {
        B->ToolLegendViewProps.bIsMarkActTool = Mark;
        Img.fill(Qt::black);
        TCanvas C(&Img);
        ToolKindDraw(B, 0, T, &C, 1, true, false, false, ForPrint);
        return std::pair{Count(ToolActiveColor), Count(MarkerBorderColor)};
    };
    // On screen the active marker is framed even with marking off; in print its frame depends on
    // bIsMarkActTool.
    EXPECT_GT(Frames(false, false).first, 0);
    EXPECT_EQ(Frames(true, false), (std::pair{0, 0}));
    EXPECT_GT(Frames(true, true).first, 0);
    ImgToolGet(B, 0, T)->Active = 0;
    EXPECT_EQ(Frames(false, false).first, 0);
    EXPECT_GT(Frames(false, false).second, 0);
}

TEST_F(MarkerKind, ArrowKeysStopAtTheEdgeOnlyWhenBound)
{
    const int32_t T = Marker({399, 100}, QStringLiteral("x"));
    for (const bool Bound : {true, false}) {
        SCOPED_TRACE(Bound);
        B->bIsToolsBound = Bound;
        ImgToolGet(B, 0, T)->DblCoord[0] = {399, 100};
        // The result tells whether the marker moved: bound, the step from 399 to 400 is refused;
        // unbound, it is taken.
        EXPECT_EQ(ToolKindKeyDown(B, 0, T, 39, false, false, false), !Bound);
        EXPECT_EQ(ImgToolGet(B, 0, T)->DblCoord[0].X, Bound ? 399 : 400);
    }
    B->bIsToolsBound = true;
    // The unbound pass left the anchor at 400, outside the limit, and a step back inside must
    // still work when bound.
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 37, false, false, false)); // back from 400
    EXPECT_EQ(ImgToolGet(B, 0, T)->DblCoord[0].X, 399);
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 107, false, false, false));
}

// A marker read with fewer than its three points is left alone everywhere.
TEST_F(MarkerKind, ShortRecordIsNeitherDrawnHitNorEdited)
{
    const int32_t T = Marker({100, 100}, QStringLiteral("x"));
    // The dropped third point is the box offset, so code that read it unchecked would run past the
    // end of the array.
    ImgToolGet(B, 0, T)->DblCoord.resize(2);
    Draw(T);
    EXPECT_EQ(Count(ImgToolGet(B, 0, T)->Color), 0);
    EXPECT_EQ(Hit(T, 100, 100), -1);
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 39, false, false, false));
    // Press, move and release at the anchor would shift an intact marker by 20 pixels.
    Mouse(T, 1, 1, {100, 100});
    Mouse(T, 1, 2, {120, 100});
    Mouse(T, 1, 3, {120, 100});
    EXPECT_EQ(ImgToolGet(B, 0, T)->DblCoord.size(), 2u);
    EXPECT_EQ(ImgToolGet(B, 0, T)->DblCoord[0], (TDoublePoint{100, 100}));
}

} // namespace
