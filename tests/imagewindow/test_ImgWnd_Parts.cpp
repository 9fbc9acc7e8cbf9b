// What lies around and over the image: rulers, the microscope strip, the
// status texts and the snapshots of the image as shown.
#include "ImgWndTestEnv.h"

#include "core/Metric_H.h"
#include "core/Service_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPicture>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace {

using testutil::ImgWndFixture;

// Holds the globals these tests change. gtest builds a new fixture object for each test, and
// TearDown puts the strip settings, the status switch and the metric unit back, so a test can set
// them freely without affecting the next one.
class ImgWndPartsTest : public ImgWndFixture {
protected:
    void TearDown() override
    {
        // The strip settings go back to a default-constructed value, which switches off whatever
        // bShow flags a test turned on.
        MicroscopeInfoView = TMicroscopeInfoView();
        StatusShowToolCoord = false;
        DefMetricUnit = SavedUnit;
        ImgWndFixture::TearDown();
    }
    // Read while the fixture object is built, so it holds the unit from before the test body
    // writes DefMetricUnit.
    int32_t SavedUnit = DefMetricUnit;
};

// Columns of the bottom row of a ruler band that hold tick pixels.
std::vector<int32_t> TickColumns(const QImage &I, int32_t Row)
{
    std::vector<int32_t> X;
    // Only exact black counts, so smoothed or coloured pixels are ignored. The columns come out in
    // ascending order, which lets callers take back() as the last tick.
    for (int32_t x = 0; x < I.width(); ++x)
        if (I.pixel(x, Row) == qRgb(0, 0, 0))
            X.push_back(x);
    return X;
}

// A horizontal ruler of the columns 0..Last (pixels as units) drawn over a
// white band Width x 40, black ticks, labels in Labels.
void DrawRuler(PImgBuffer B, int32_t Last, int32_t Width, int32_t A, TColor Labels, TBitmap &Band)
{
    Band.SetSize(Width, 40);
    TCanvas &C = Band.Canvas();
    C.Brush.Color = clWhite;
    C.FillRect(TRect{0, 0, Width, 40});
    C.Pen.Color = clBlack;
    C.Font.Color = Labels;
    // The range 0..Last and the band are both given by their last positions, hence Width - 1 and
    // 39, while the fill above takes the plain sizes. Column 0 of the band thus stands for 0 and
    // column Width - 1 for Last.
    RulerDrawHorz(B, 0, TRect{0, 0, Last, 0}, TRect{0, 0, Width - 1, 39}, C, A);
}

// The columns of the major ticks (rows the minor ticks do not reach).
std::vector<int32_t> MajorTicks(PImgBuffer B, int32_t Last, int32_t Width, int32_t A, std::vector<int32_t> *Minor = nullptr)
{
    TBitmap Band;
    DrawRuler(B, Last, Width, A, clWhite, Band); // labels out of the way of the tick rows
    // Halfway up the ticks both kinds are crossed, so Minor also contains the major columns. With
    // A = 10 this is row 34, and the major ticks are read at row 30.
    if (Minor)
        *Minor = TickColumns(Band.Image(), 39 - A / 2);
    return TickColumns(Band.Image(), 39 - A + 1);
}

TEST_F(ImgWndPartsTest, RulerTicksFollowTheNiceSteps)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 10);
    DefMetricUnit = 0; // pixels: the metric value is the column
    // 0..15 has steps of 2, 0..30 steps of 5, 0..80 steps of 10.
    struct {
        // Last is the end of the ruler's range and Step the distance expected between major ticks,
        // both in image columns.
        int32_t Last;
        double Step;
    } const Cases[] = {{15, 2}, {30, 5}, {80, 10}};
    for (const auto &K : Cases) {
        const int32_t Width = 161;
        const std::vector<int32_t> X = MajorTicks(B, K.Last, Width, 8);
        std::vector<int32_t> Want;
        // Each value is scaled to the 160 pixel steps of the band and rounded. For 0..15 the value
        // 2 lands at 2 / 15 * 160 = 21.33, so column 21, and the last tick, 14, at 149.33, so
        // column 149.
        for (double v = 0; v <= K.Last; v += K.Step)
            Want.push_back(int32_t(std::nearbyint(v / K.Last * (Width - 1))));
        while (!Want.empty() && Want.back() > Width - 1)
            Want.pop_back();
        EXPECT_EQ(X, Want) << "0.." << K.Last;
    }
}

// A window wider than its image: the horizontal ruler's ticks end at the
// image's last column, the vertical one's at its last row.
TEST_F(ImgWndPartsTest, WindowRulersEndWhereTheImageEnds)
{
    PImgBuffer B = Make("BUFFER1", 1, 40, 30);
    DefMetricUnit = 0;
    B->RulerViewProps.RulerVisible = true;
    B->RulerViewProps.RulerFontSize = 8;
    // At zoom 2 the 40 x 30 image covers 80 x 60 screen pixels, the numbers used in the checks
    // below.
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 2;
    ImgWndShow(B, 0, true);
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    // Leaves free space to the right of and below the image, where a ruler running on too far
    // would show its extra ticks.
    W->resize(W->width() + 300, W->height() + 300);
    Deliver();
    ImgWndPaintRulers(B, 0);
    // The horizontal ruler box begins above the vertical ruler, so image column 0 sits at x = VW
    // and the image's right edge near VW + 80.
    const int32_t VW = W->PntBoxVertScale->width();
    const QImage H = W->PntBoxHorzScale->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage V = W->PntBoxVertScale->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Without at least 100 pixels of spare ruler the limits on the last tick would hold even for a
    // ruler that ignores the image's size.
    ASSERT_GT(H.width(), VW + 80 + 100) << "the window is wider than the image";
    ASSERT_GT(V.height(), 60 + 100) << "the window is higher than the image";
    const std::vector<int32_t> X = TickColumns(H, H.height() - 2);
    ASSERT_FALSE(X.empty());
    EXPECT_LE(X.back(), VW + 80 + 1);
    EXPECT_GE(X.back(), VW + 80 - 2) << "the last tick marks the image's right edge";
    std::vector<int32_t> Y;
    for (int32_t y = 0; y < V.height(); ++y)
        if (V.pixel(V.width() - 2, y) == qRgb(0, 0, 0))
            Y.push_back(y);
    ASSERT_FALSE(Y.empty());
    // No offset here: the vertical box starts level with the image, so its ticks end by 60 plus
    // one pixel of tolerance.
    EXPECT_LE(Y.back(), 60 + 1);
}

TEST_F(ImgWndPartsTest, NegativeDirectionMirrorsTheRuler)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 10);
    DefMetricUnit = 0;
    const std::vector<int32_t> Up = MajorTicks(B, 15, 161, 8);
    // The direction is read from the image header at drawing time, so the same buffer gives both
    // rulers.
    B->ImgArr[0].DataHdrImg.RulerDirX = -1;
    const std::vector<int32_t> Down = MajorTicks(B, 15, 161, 8);
    // The numbers count down; the ticks stay at their columns.
    EXPECT_EQ(Down, Up);
}

// Runs of columns that hold label pixels (red) above the ticks.
int32_t LabelRuns(PImgBuffer B, int32_t Last, int32_t Width)
{
    TBitmap Band;
    // TColor keeps red in the low byte, so 0x0000FF is pure red and the labels can be told from
    // the black ticks and the white ground.
    DrawRuler(B, Last, Width, 8, 0x0000FF, Band);
    int32_t Runs = 0;
    bool In = false;
    for (int32_t x = 0; x < Width; ++x) {
        bool Red = false;
        // Rows 0..30 only: the ticks are 8 high and stand at the bottom of the 40 rows.
        for (int32_t y = 0; y < 39 - 8; ++y) {
            const QRgb P = Band.Image().pixel(x, y);
            // White and black have equal red and green parts, so neither passes; the margin of 60
            // also drops faint fringes of the text.
            Red |= qRed(P) > qGreen(P) + 60; // smoothed text: any reddish pixel
        }
        // A run is counted at its first red column. Red at columns 3, 4, 5 and 9 gives 2 runs. A
        // clear column between two digits splits a label, so this is a measure of the labels
        // drawn, not an exact count.
        Runs += Red && !In;
        In = Red;
    }
    return Runs;
}

TEST_F(ImgWndPartsTest, LabelsOfAMirroredRulerAreKept)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 10);
    DefMetricUnit = 0;
    // At width 321 the eight major ticks 0, 2, .. 14 are about 43 columns apart, which leaves room
    // for a label at each.
    const int32_t Up = LabelRuns(B, 15, 321);
    B->ImgArr[0].DataHdrImg.RulerDirX = -1;
    const int32_t Down = LabelRuns(B, 15, 321);
    EXPECT_GE(Up, 6);
    EXPECT_GE(Down, Up - 1) << "labels counted down are not dropped as overlapping";
    // Tight: fewer labels than ticks, never two run together.
    B->ImgArr[0].DataHdrImg.RulerDirX = 1;
    // At width 60 the same eight ticks are under 8 columns apart, so labels have to be left out to
    // stay separate.
    EXPECT_LT(LabelRuns(B, 15, 60), 8);
}

TEST_F(ImgWndPartsTest, MinorTicksFrom30And60PixelsApart)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 10);
    DefMetricUnit = 0;
    std::vector<int32_t> Minor;
    // Steps of 2 over 0..14, 7 intervals.
    struct {
        // Width is 7 intervals plus one closing column, so 7 * 30 + 1 puts the major ticks exactly
        // 30 pixels apart. Parts is the number of pieces an interval is cut into: 1 below 30
        // pixels, 5 from 30, 10 from 60. The widths sit on both sides of each limit.
        int32_t Width, Parts;
    } const Cases[] = {{7 * 29 + 1, 1}, {7 * 30 + 1, 5}, {7 * 59 + 1, 5}, {7 * 60 + 1, 10}};
    for (const auto &K : Cases) {
        const std::vector<int32_t> Major = MajorTicks(B, 14, K.Width, 10, &Minor);
        ASSERT_GE(Major.size(), 2u);
        // Both ends are excluded because the minor row also crosses the major ticks. Five parts
        // leave 4 ticks between two major ones, ten parts leave 9.
        int32_t Between = 0;
        for (int32_t x : Minor)
            if (x > Major[0] && x < Major[1])
                ++Between;
        EXPECT_EQ(Between, K.Parts - 1) << "width " << K.Width;
    }
}

TEST_F(ImgWndPartsTest, EmptyRulerRangeDrawsNoTick)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 10);
    DefMetricUnit = 0;
    // The range 0..0 has no length to scale by or to cut into steps; the call has to return with
    // the band still free of black.
    EXPECT_TRUE(MajorTicks(B, 0, 100, 8).empty());
}

TEST_F(ImgWndPartsTest, RulersInTheWindow)
{
    PImgBuffer B = Make("BUFFER1", 1, 100, 80);
    B->RulerViewProps.RulerVisible = true;
    B->RulerViewProps.RulerColor = 0x00FFFF;
    ImgWndShow(B, 0, true);
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    TImgWnd *W = ImgGetWnd(B, 0);
    EXPECT_FALSE(W->PntBoxHorzScale->isHidden());
    EXPECT_FALSE(W->PntBoxVertScale->isHidden());
    const QImage H = W->PntBoxHorzScale->Frame();
    // 0x00FFFF has green and red set in TColor's order, which is yellow in Qt's. The pixel is
    // taken near the top, away from the ticks at the bottom.
    EXPECT_EQ(H.pixel(H.width() - 1, 1), qRgb(255, 255, 0)) << "the ruler colour";
    EXPECT_FALSE(TickColumns(H, H.height() - 2).empty());
    uint32_t Color = 0;
    EXPECT_TRUE(ImgBuffGetRulerColor(B, Color));
    EXPECT_EQ(Color, 0x00FFFFu);
    tImgBuff Empty;
    EXPECT_FALSE(ImgBuffGetRulerColor(&Empty, Color));
    // The output is written on failure too: the colour left by the call before is replaced by a
    // default, 0x00FF00.
    EXPECT_EQ(Color, 0x00FF00u);
}

// ---- status texts ----

TEST_F(ImgWndPartsTest, StatusTexts)
{
    PImgBuffer B = Make("FFT", 1, 8, 8);
    ImgWndShow(B, 0, true);
    tImg &Img = B->ImgArr[0];
    Img.OprHdrImg.InfoToolCoord.ToolUnitName = "<$nm$>";
    Img.OprHdrImg.InfoToolCoord.ToolCoordInf = "X: 1";
    TImgWnd *W = ImgGetWnd(B, 0);
    // Text from before the update, so that an empty panel afterwards proves it was cleared and not
    // just never filled.
    W->StatusPanel1->setText("old");
    ImgWndUpdateStatusTexts(B, 0);
    EXPECT_EQ(W->btnUnits->text(), "1/nm") << "reciprocal units of the FFT";
    EXPECT_EQ(W->StatusPanel1->text(), "") << "emptied while the switch is off";
    StatusShowToolCoord = true;
    ImgWndUpdateStatusTexts(B, 0);
    EXPECT_EQ(W->StatusPanel1->text(), "X: 1");
    EXPECT_EQ(ImgGetParamText(B, 0, 3), "");
    // The plain unit is returned here, although the button shows the reciprocal one for the same
    // image.
    EXPECT_EQ(ImgGetUnitsText(B, 0, 0), "nm");
}

// ---- microscope strip ----

TEST_F(ImgWndPartsTest, StripWithNothingOnIsEmpty)
{
    PImgBuffer B = Make("BUFFER1", 1, 50, 20);
    TBitmap S;
    // EmInfoDraw sets the bitmap's size itself; starting from 300 x 45 shows that it shrinks to
    // nothing when there is no strip.
    S.SetSize(300, 45);
    EXPECT_FALSE(EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack));
    EXPECT_EQ(S.Width(), 0);
    EXPECT_EQ(S.Height(), 0);
}

// The comment switched on alone shows the comment, in the 45 pixels its
// window keeps, on screen and burnt into the data.
TEST_F(ImgWndPartsTest, CommentAloneIsShownInTheHeightItsWindowKeeps)
{
    PImgBuffer B = Make("BUFFER1", 1, 50, 20, [](int32_t x, int32_t) { return uint8_t(x); });
    ActImgBuff = B;
    ImgBuffSetTemImgVisible(B, true);
    B->ImgArr[0].DataHdrImg.LongComment = "a comment";
    MicroscopeInfoView.bShowComment = true;
    TBitmap S;
    S.SetSize(300, 45);
    EXPECT_TRUE(EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack));
    EXPECT_EQ(S.Height(), 45);
    int32_t Black = 0;
    for (int32_t y = 0; y < S.Height(); ++y)
        for (int32_t x = 0; x < S.Width(); ++x)
            Black += S.Image().pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(Black, 20) << "the box and the comment's text";
    // Column 150 is the middle of the 300 wide strip, so a line across the top must pass through
    // it.
    EXPECT_EQ(S.Image().pixel(150, 0), qRgb(0, 0, 0)) << "the box's top line";
    ImgWndShow(B, 0, true);
    ImgWndSetEmInfoHeight(B, 0);
    EXPECT_EQ(ImgGetWnd(B, 0)->pbMicroscopePrm->height(), 45);
    int32_t SH = 0;
    ASSERT_TRUE(ImgBurnEmInfo(B, 0, SH));
    EXPECT_EQ(SH, 45);
    // SH is the number of rows the burning appended; taking off the same number brings the image
    // back to its 20 rows for the checks that follow.
    ASSERT_TRUE(ImgRemoveBottomRows(B, 0, SH));
    // Switched on without a comment in the image: no strip.
    B->ImgArr[0].DataHdrImg.LongComment.clear();
    // The drawing before may have changed the bitmap's height, so the size is set again before
    // each new drawing.
    S.SetSize(300, 45);
    EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack);
    EXPECT_EQ(S.Height(), 0);
    // No width: nothing drawn and nothing divided by it.
    S.SetSize(0, 45);
    EXPECT_FALSE(EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack));
    ImgBuffSetTemImgVisible(B, false);
}

TEST_F(ImgWndPartsTest, StripItemsAndHeight)
{
    PImgBuffer B = Make("BUFFER1", 1, 50, 20);
    MicroscopeInfoView.bShowMicroscopeName = true;
    MicroscopeInfoView.bShowHighVoltage = true;
    B->ImgArr[0].DataHdrImg.EMSHightVoltage = 200000;
    TBitmap S;
    S.SetSize(400, 45);
    ASSERT_TRUE(EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack));
    const int32_t IH = S.Height();
    // This bitmap is only a carrier for a canvas on which the strip's font can be measured.
    TBitmap Probe;
    Probe.SetSize(1, 1);
    TCanvas &C = Probe.Canvas();
    C.Font.Name = MicroscopeInfoView.FontName;
    // Points to pixels at 96 dpi: 9 points give 12 pixels. The negative sign asks for the height
    // of the characters rather than of the whole text cell.
    C.Font.Height = -int32_t(std::lround(MicroscopeInfoView.FontSize * 96.0 / 72.0));
    // Two text lines plus 7 pixels: a text height of 15 would make a strip of 37.
    EXPECT_EQ(IH, 2 * C.TextHeight("W") + 7);
    // Black text on white: something of both.
    bool Black = false, White = false;
    for (int32_t y = 0; y < S.Height(); ++y)
        for (int32_t x = 0; x < S.Width(); ++x) {
            Black |= S.Image().pixel(x, y) == qRgb(0, 0, 0);
            White |= S.Image().pixel(x, y) == qRgb(255, 255, 255);
        }
    EXPECT_TRUE(Black && White);

    // With a comment under the items the strip grows by 45.
    MicroscopeInfoView.bShowComment = true;
    // Far more text than 400 pixels can hold on a line; the comment still adds its fixed 45 rows
    // and no more.
    B->ImgArr[0].DataHdrImg.LongComment = QString(400, QLatin1Char('w'));
    S.SetSize(400, 45);
    ASSERT_TRUE(EmInfoDraw(B, 0, S, 1.0, clWhite, clBlack));
    EXPECT_EQ(S.Height(), IH + 45);
}

TEST_F(ImgWndPartsTest, StripInTheWindowOfTheCurrentBufferOnly)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 50);
    PImgBuffer Other = Make("OTHER", 1, 200, 50);
    // The strip belongs to the current buffer, so this has to be set before the visibility calls
    // below.
    ActImgBuff = B;
    MicroscopeInfoView.bShowMicroscopeName = true;
    ImgBuffSetEmInfoVisible(B, true);
    ImgBuffSetEmInfoVisible(Other, false); // not the current buffer: no effect
    EXPECT_TRUE(EmInfoShown(B));
    EXPECT_FALSE(EmInfoShown(Other));
    for (PImgBuffer X : {B, Other}) {
        ImgWndShow(X, 0, true);
        ImgWndUpdatePlacement(X, 0, true);
    }
    Deliver();
    ImgWndPaintEmInfo(B, 0);
    TImgWnd *W = ImgGetWnd(B, 0);
    EXPECT_FALSE(W->pbMicroscopePrm->isHidden());
    EXPECT_GT(W->pbMicroscopePrm->height(), 0);
    EXPECT_TRUE(ImgGetWnd(Other, 0)->pbMicroscopePrm->isHidden());
    ImgBuffSetEmInfoVisible(B, false);
    // No placement call is made by the test after switching off, so the setter itself must have
    // laid the window out again.
    EXPECT_TRUE(W->pbMicroscopePrm->isHidden()) << "placed again without it";
}

TEST_F(ImgWndPartsTest, BurningAndRemovingRowsRestoresTheSize)
{
    PImgBuffer B = Make("BUFFER1", 1, 60, 20, [](int32_t x, int32_t) { return uint8_t(x); });
    MicroscopeInfoView.bShowDate = true;
    int32_t SH = 0;
    ASSERT_TRUE(ImgBurnEmInfo(B, 0, SH));
    EXPECT_GT(SH, 0);
    int32_t W = 0, H = 0;
    ArrGetSize(B->ImgArr[0].hImgZ, W, H);
    EXPECT_EQ(W, 60);
    EXPECT_EQ(H, 20 + SH);
    auto At = [&](int32_t X, int32_t Y) {
        const TArrSession S(B->ImgArr[0].hImgZ, ArrSessionRead);
        // Pixels here are bytes from 0 to 255, so -1 stays recognisable if the read fails to
        // deliver a value.
        double V = -1;
        ArrGetDoubleXY(B->ImgArr[0].hImgZ, X, Y, V);
        return V;
    };
    EXPECT_EQ(At(7, 3), 7) << "the image stays on top";
    ASSERT_TRUE(ImgRemoveBottomRows(B, 0, SH));
    ArrGetSize(B->ImgArr[0].hImgZ, W, H);
    EXPECT_EQ(H, 20);
    // The last pixel of the original image, unchanged after rows were added and taken away again.
    EXPECT_EQ(At(59, 19), 59);

    // Every row, or more: refused, the image kept.
    for (int32_t N : {20, 21, 0, -1})
        EXPECT_FALSE(ImgRemoveBottomRows(B, 0, N)) << N;
    ArrGetSize(B->ImgArr[0].hImgZ, W, H);
    EXPECT_EQ(H, 20);
    MicroscopeInfoView.bShowDate = false;
    EXPECT_FALSE(ImgBurnEmInfo(B, 0, SH)) << "nothing to show";
}

// The image keeps its array through both: the swap name, the tags the side
// file is written from and the size callback's reference all stay with it.
TEST_F(ImgWndPartsTest, BurningAndRemovingRowsKeepTheImagesArray)
{
    // The swap folder and the swap hook are global, so both are saved here and put back at the end
    // of the test.
    const QString SavedFolder = ArrSwapFolder;
    ASSERT_TRUE(ArrSetSwapFolder(testutil::MakeTempFolder("burn-swap")));
    const TArrSwapInfoHook SavedHook = ArrSwapInfoHook;
    std::vector<std::pair<uintptr_t, intptr_t>> Told;
    // Notes the two tags of each array the hook is told about, to be searched after the swap-out.
    ArrSwapInfoHook = [&](int32_t, uintptr_t W, intptr_t L) { Told.emplace_back(W, L); };
    // Two images, with the work done on index 1, so that a lost image index could not pass for a
    // correct 0.
    PImgBuffer B = Make("BUFFER1", 2, 30, 12, [](int32_t x, int32_t y) { return uint8_t(x + 2 * y); });
    MicroscopeInfoView.bShowDate = true;
    const int32_t h = B->ImgArr[1].hImgZ;
    int32_t SH = 0;
    // The order matters: the first step fills SH through the reference, and the second removes
    // exactly that many rows.
    const std::function<bool()> Steps[] = {[&] { return ImgBurnEmInfo(B, 1, SH); },
                                           [&] { return ImgRemoveBottomRows(B, 1, SH); }};
    for (const auto &Step : Steps) {
        ASSERT_TRUE(Step());
        tImg &Img = B->ImgArr[1];
        ASSERT_EQ(Img.hImgZ, h);
        const TArrayHeader &Hd = *ArrHeaderOf(h);
        EXPECT_EQ(Hd.wTag, reinterpret_cast<uintptr_t>(B));
        EXPECT_EQ(Hd.lTag, 1);
        // The name is made of the buffer's name and the image index padded to five digits.
        EXPECT_EQ(Hd.PrefNameFile.toStdString(), "BUFFER1_00001.RAWVO");
        // The size callback still finds the image.
        ASSERT_TRUE(ArrResize(h, 31, Img.DataHdrImg.Ysize + 1, 1));
        EXPECT_EQ(Img.DataHdrImg.Xsize, 31);
        // Ysize already includes the row added by the resize above, so taking one off returns to
        // the height the step left.
        ASSERT_TRUE(ArrResize(h, 30, Img.DataHdrImg.Ysize - 1, 1));
        // Refill (the resizes dropped the contents) and swap out and in.
        {
            // The inner block ends the write session before the swap-out below, so the array is no
            // longer in use by then.
            const TArrSession S(h, ArrSessionWrite);
            for (int32_t y = 0; y < Img.DataHdrImg.Ysize; ++y)
                std::fill_n(static_cast<uint8_t *>(ArrGetLine(h, y)), 30, uint8_t(y));
        }
        // Drops what the steps and resizes may have reported, so only the coming swap-out can
        // supply the pair looked for.
        Told.clear();
        // The largest possible amount is asked for, so this array cannot be spared because enough
        // was freed already.
        ArrSwapOutOldest(~uint64_t(0));
        EXPECT_EQ(ArrHeaderOf(h)->pArrData, nullptr) << "swapped out";
        EXPECT_NE(std::find(Told.begin(), Told.end(), std::pair{reinterpret_cast<uintptr_t>(B), intptr_t(1)}),
                  Told.end());
        // Opening the session has to bring the data back from the swap file. Row y was filled with
        // y, so the last pixel must equal the last row's number.
        const TArrSession S(h, ArrSessionRead);
        const int32_t Last = Img.DataHdrImg.Ysize - 1;
        EXPECT_EQ(static_cast<const uint8_t *>(ArrGetLine(h, Last))[29], uint8_t(Last));
    }
    ArrSwapInfoHook = SavedHook;
    ArrSetSwapFolder(SavedFolder);
}

// ---- snapshots ----

TEST_F(ImgWndPartsTest, SnapshotOfAnImageWithoutWindowLeavesNone)
{
    PImgBuffer B = Make("BUFFER1", 1, 40, 30, [](int32_t x, int32_t y) { return uint8_t(x + y); });
    QPicture Pic;
    TRect Whole, ImgR;
    ASSERT_TRUE(ImgWndSnapshotAll(B, 0, true, Pic, Whole, ImgR, true, true));
    EXPECT_FALSE(ImgHasWnd(B, 0));
    EXPECT_EQ(testutil::CountImageWindows(), 0);
    EXPECT_EQ(Whole, ImgR) << "no rulers, no strip";
    // Rectangles name their last column and row: 40 x 30 pixels end at 39 and 29.
    EXPECT_EQ(ImgR, (TRect{0, 0, 39, 29}));
    QImage Out(41, 31, QImage::Format_RGB32);
    // Red is no grey, so a spot the picture leaves unpainted cannot match the expected pixel.
    Out.fill(Qt::red);
    QPainter P(&Out);
    Pic.play(&P);
    P.end();
    // The pixel at (5, 7) holds 5 + 7 = 12 and is shown as the grey of that level.
    EXPECT_EQ(Out.pixel(5, 7), qRgb(12, 12, 12));
}

TEST_F(ImgWndPartsTest, SnapshotBandsAndReduction)
{
    PImgBuffer B = Make("BUFFER1", 1, 10000, 600);
    B->RulerViewProps.RulerVisible = true;
    B->RulerViewProps.RulerFontSize = 10;
    QPicture Pic;
    TRect Whole, ImgR;
    ASSERT_TRUE(ImgWndSnapshotAll(B, 0, false, Pic, Whole, ImgR, false, false));
    // The bands grow with the image: 10000 / 768 * 102 = 1328.1 gives a 1328 wide vertical ruler,
    // and 600 / 576 * 40 = 41.7 a 42 high horizontal one, above the minimum of 30. The image then
    // starts at (1328, 42), and the whole ends at the image's lower right corner.
    const int32_t VW = int32_t(std::nearbyint(10000 / 768.0 * 102));
    const int32_t HH = std::max(int32_t(std::nearbyint(600 / 576.0 * 40)), 30);
    EXPECT_EQ(ImgR, (TRect{VW, HH, VW + 9999, HH + 599}));
    EXPECT_EQ(Whole, (TRect{0, 0, VW + 9999, HH + 599}));
    EXPECT_EQ(testutil::CountImageWindows(), 0);

    QPicture *Vis = nullptr;
    int32_t W = 0, H = 0;
    EXPECT_FALSE(ImgWndSnapshotVisible(B, 0, Vis, W, H, true, true, true, false)) << "no window";
    EXPECT_EQ(Vis, nullptr);
    // Vis is still null here, so freeing must accept a null picture.
    MetafileFree(Vis);
}

TEST_F(ImgWndPartsTest, SnapshotOfTheVisiblePart)
{
    PImgBuffer B = Make("BUFFER1", 1, 40, 30, [](int32_t x, int32_t y) { return uint8_t(x + y); });
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 2;
    ImgWndShow(B, 0, true);
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    QPicture *Pic = nullptr;
    int32_t W = 0, H = 0;
    ASSERT_TRUE(ImgWndSnapshotVisible(B, 0, Pic, W, H, true, true, true, false));
    ASSERT_NE(Pic, nullptr);
    // The size is in screen pixels: 40 x 30 at zoom 2.
    EXPECT_EQ(W, 80);
    EXPECT_EQ(H, 60);
    QImage Out(W, H, QImage::Format_RGB32);
    Out.fill(Qt::red);
    QPainter P(&Out);
    Pic->play(&P);
    P.end();
    // At zoom 2 image pixel (5, 7) covers columns 10 and 11 and rows 14 and 15; the two checks
    // take opposite corners of that block.
    EXPECT_EQ(Out.pixel(2 * 5, 2 * 7), qRgb(12, 12, 12));
    EXPECT_EQ(Out.pixel(2 * 5 + 1, 2 * 7 + 1), qRgb(12, 12, 12));
    // The caller owns the returned picture. Freeing takes the pointer by reference and clears it,
    // so it cannot be used again by mistake.
    MetafileFree(Pic);
    EXPECT_EQ(Pic, nullptr);
}

} // namespace
