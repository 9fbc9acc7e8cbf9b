// Image windows offscreen: life and its events, the rendered pixels at 100%
// and 200%, the caption, zoom steps, rectangles and fitting, the scroll
// bars, single-window buffers and the form's own handlers.
#include "FormLook.h"
#include "ImgWndTestEnv.h"

#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "render/DrawImg_L.h"
#include "tools/ImgTool_L.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

namespace {

using testutil::EventIds;
using testutil::ImgWndFixture;
using testutil::OnWnd;
using testutil::TRecEvent;

// The cast wraps modulo 256: at (23, 15) the sum is 161 + 465 = 626, stored as 114. Neighbours
// differ by 7 across and 31 down, so an image shifted by one pixel does not match.
uint8_t Pattern(int32_t x, int32_t y) { return uint8_t(x * 7 + y * 31); }

QRgb Grey(int V) { return qRgb(V, V, V); }

class ImgWndWindowTest : public ImgWndFixture {
protected:
    // For a single-window buffer the index of the shown image also leads to the window kept in
    // slot 0.
    TImgWnd *Wnd(PImgBuffer B, int32_t I = 0) { return ImgGetWnd(B, I); }
    // The image area as painted (into 32 bits: the offscreen screen's own
    // pixmaps have 16).
    QImage Grab(PImgBuffer B, int32_t I = 0)
    {
        // Only the paint box is rendered, at its full size, so pixel (0, 0) is the image's corner.
        // The window must exist, since the pointer is used unchecked.
        QWidget *P = Wnd(B, I)->PntBoxImg;
        QImage G(P->size(), QImage::Format_RGB32);
        P->render(&G);
        return G;
    }
};

TEST_F(ImgWndWindowTest, LifeAndItsEvents)
{
    PImgBuffer B = Make("BUFFER1", 3, 20, 10, Pattern);
    const intptr_t P = EvtBufPrm(B);

    // The last argument asks for a window to be created if there is none. Without it the call
    // fails and sends no event.
    EXPECT_FALSE(ImgWndShow(B, 1, false)) << "no window, none asked for";
    EXPECT_FALSE(ImgHasWnd(B, 1));
    EXPECT_TRUE(Events.Take().empty());

    ASSERT_TRUE(ImgWndShow(B, 1, true));
    ASSERT_TRUE(ImgHasWnd(B, 1));
    // Take returns what has already been delivered, Queued what still waits. Comparing both tells
    // direct sending from posting.
    EXPECT_EQ(Events.Take(), (std::vector<TRecEvent>{OnWnd({2001, P, 1})})) << "2001 sent at once";
    // 2001 places the new window (1007, 2014), the show asks 2014 and 2004.
    EXPECT_EQ(EventIds(Events.Queued()), (std::vector<intptr_t>{1007, 2014, 2004}));
    // Deliver followed by Take empties both lists, so the next step sees only its own events.
    Deliver();
    Events.Take();

    EXPECT_TRUE(ImgWndShow(B, 1, true)) << "a second show";
    EXPECT_EQ(EventIds(Events.Queued()), (std::vector<intptr_t>{2003}));
    EXPECT_EQ(Wnd(B, 1)->BMPBuff == -1, false);
    Deliver();
    Events.Take();

    EXPECT_TRUE(ImgWndHide(B, 1));
    EXPECT_FALSE(ImgWndIsVisible(B, 1));
    // Set by hand as a marker: a hide that ran its full course on an already hidden window could
    // change it.
    Wnd(B, 1)->FIsClosing = true;
    EXPECT_TRUE(ImgWndHide(B, 1)) << "already hidden";
    EXPECT_TRUE(Wnd(B, 1)->FIsClosing) << "left alone";
    Deliver();
    Events.Take();

    // The handles are copied out because the window that holds them is gone after the destroy, and
    // the test then asks whether its bitmaps were released.
    const int32_t Back = Wnd(B, 1)->BMPBuff, Img = Wnd(B, 1)->BMPImg;
    ImgWndDestroy(B, 1);
    // No Deliver comes before this check, so 2002 is sent directly, like 2001 on creation.
    EXPECT_EQ(Events.Take(), (std::vector<TRecEvent>{OnWnd({2002, P, 1})}));
    EXPECT_FALSE(ImgHasWnd(B, 1));
    EXPECT_FALSE(GraphResIsBitmap(Back));
    EXPECT_FALSE(GraphResIsBitmap(Img));
    EXPECT_EQ(testutil::CountImageWindows(), 0);
    // The result tells the cases apart: true for a window that is hidden already, false where
    // there is no window.
    EXPECT_FALSE(ImgWndHide(B, 1)) << "no window any more";
}

TEST_F(ImgWndWindowTest, SetUpByBufferName)
{
    // The current buffer's windows, by name in any case.
    tImgBuff Current;
    // Spelt differently from the BUFFER1 in the table on purpose; the comparison must ignore case,
    // as it must for glr.
    Current.NameBuff = "Buffer1";
    ActImgBuff = &Current;
    struct {
        const char *Name;
        int32_t Help;
        bool Info, Status;
    } const Cases[] = {
        {"FFT", 10203, false, true}, {"BUFFER1", 10400, true, true}, {"glr", 10400, true, true},
        {"SEARCH", 10201, false, false}, {"ROI", 0, false, false},     {"OTHER", 0, false, true},
    };
    // The window is created but not shown, so the status bar is judged by isHidden: isVisible
    // would be false for a child of an unshown window whatever its own setting.
    for (const auto &C : Cases) {
        PImgBuffer B = Make(C.Name, 1, 8, 8);
        ASSERT_TRUE(ImgWndCreate(B, 0));
        TImgWnd *W = Wnd(B);
        EXPECT_EQ(W->HelpContext, C.Help) << C.Name;
        EXPECT_EQ(TImgWnd::ToolVisible(W->btnInfo), C.Info) << C.Name;
        EXPECT_EQ(!W->stbrImgXY->isHidden(), C.Status) << C.Name;
        ImgWndDestroy(B, 0);
    }
}

// The tool bars show pictures with their meaning as hints, not cut captions.
TEST_F(ImgWndWindowTest, ToolBarButtonsShowGlyphsWithHints)
{
    PImgBuffer B = Make("BUFFER1", 1, 8, 8);
    ASSERT_TRUE(ImgWndCreate(B, 0));
    TImgWnd *W = Wnd(B);
    for (QToolButton *Btn : {W->btnInfo, W->btnMagnifier, W->btnCenter, W->btnUndo, W->btnRedo, W->btnViewIndexes})
        EXPECT_TRUE(testutil::HasGlyphAndHint(Btn));
    EXPECT_EQ(W->btnMagnifier->toolTip(), "Magnifier");
    ImgWndDestroy(B, 0);
}

TEST_F(ImgWndWindowTest, BrightnessAndContrastBarsFollowTheDisplayRange)
{
    PImgBuffer B = Make("BUFFER1", 1, 8, 8);
    ImgWndShow(B, 0, true);
    tImg &Img = B->ImgArr[0];
    Img.DataHdrImg.MinZ = 0;
    Img.DataHdrImg.MaxZ = 256;
    Img.DataHdrImg.visZmin = 0;
    Img.DataHdrImg.visZmax = 129;
    ImgWndSyncBCBars(B, 0);
    // Centre 64.5 of 0..256 onto 200..0; width 129 of 1..256 onto 200..0.
    EXPECT_EQ(Wnd(B)->scbBrightness->value(), 150);
    // 200 * (256 - 129) / 255 = 99.6, rounded to 100. The narrowest range stands at 200, the
    // widest at 0.
    EXPECT_EQ(Wnd(B)->scbContrast->value(), 100);
}

TEST_F(ImgWndWindowTest, ANewImageHasNoPendingZoomStep)
{
    PImgBuffer B = Buffers.New("FRESH", 1, 16, 16, itByte);
    // Each image gets a window of its own, so the placement below does not depend on the active
    // image.
    B->flgSingleForm = 0;
    const int32_t Zoom = B->ImgArr[0].DataHdrImg.ZoomCoeffImg;
    ImgWndShow(B, 0, true);
    // Force makes the placement run in full, yet the zoom code may change only when a step is
    // pending, and a fresh image must have none.
    ImgWndUpdatePlacement(B, 0, true);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, Zoom) << "placing does not step the zoom";
}

TEST_F(ImgWndWindowTest, ImageWithoutWindowReportsDefaults)
{
    PImgBuffer B = Make("BUFFER1", 2, 20, 10);
    ImgWndDefaultLeft = 33;
    ImgWndDefaultTop = 44;
    int32_t X = 0, Y = 0;
    // Without a window the position comes from the two defaults and the size from the image
    // itself.
    ImgWndGetPos(B, 1, X, Y);
    EXPECT_EQ(X, 33);
    EXPECT_EQ(Y, 44);
    ImgWndGetSize(B, 1, X, Y);
    EXPECT_EQ(X, 20);
    EXPECT_EQ(Y, 10);
    // 7 is a marker: the call reports failure but still sets the divisor to 1, so a caller that
    // ignores the result divides by one.
    int32_t Div = 7;
    EXPECT_FALSE(ImgWndRenderDivisor(B, 1, Div));
    EXPECT_EQ(Div, 1);
}

TEST_F(ImgWndWindowTest, ShowsTheRenderedPixelsAt100And200Percent)
{
    PImgBuffer B = Make("BUFFER1", 1, 24, 16, Pattern);
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    QImage G = Grab(B);
    // The paint box may be larger than the image but not smaller, or the reads below would fall
    // outside G.
    ASSERT_GE(G.width(), 24);
    ASSERT_GE(G.height(), 16);
    for (int32_t y = 0; y < 16; y += 3)
        for (int32_t x = 0; x < 24; x += 5)
            ASSERT_EQ(G.pixel(x, y), Grey(Pattern(x, y))) << x << "," << y;
    EXPECT_EQ(Wnd(B)->windowTitle(), "BUFFER1 [1] 100%");

    // Code 2 doubles each sample, so the 24 x 16 image needs 48 x 32 pixels.
    ImgSetZoomOne(B, 0, 2);
    Deliver();
    G = Grab(B);
    EXPECT_EQ(Wnd(B)->windowTitle(), "BUFFER1 [1] 200%");
    ASSERT_GE(G.width(), 48);
    ASSERT_GE(G.height(), 32);
    for (int32_t y = 0; y < 16; y += 3)
        for (int32_t x = 0; x < 24; x += 5)
            for (int32_t d : {0, 1})
                ASSERT_EQ(G.pixel(2 * x + d, 2 * y + d), Grey(Pattern(x, y))) << x << "," << y << " +" << d;
    // The last column and row are whole blocks as well.
    EXPECT_EQ(G.pixel(47, 31), Grey(Pattern(23, 15)));
    EXPECT_EQ(G.pixel(46, 30), Grey(Pattern(23, 15)));
}

TEST_F(ImgWndWindowTest, CaptionNamesBufferIndexZoomAndImage)
{
    PImgBuffer B = Make("BUFFER1", 3, 8, 8);
    B->ImgArr[2].OprHdrImg.NameImg = "N";
    // The index is shown counting from 1. The colon and name appear only when NameImg is set, as
    // the caption of image 1 shows.
    EXPECT_EQ(ImgWndCaption(B, 2), "BUFFER1 [3] 100% : N");
    EXPECT_EQ(ImgWndCaption(B, 1), "BUFFER1 [2] 100%");
    // A negative code divides: -4 stands for 1 : 4, hence 25%.
    B->ImgArr[1].DataHdrImg.ZoomCoeffImg = -4;
    EXPECT_EQ(ImgWndCaption(B, 1), "BUFFER1 [2] 25%");
}

// Slot 0 owns the one window whichever image is shown, and the window's Tag says which image that
// is. Code that looked for the window in the shown image's slot would find null.
TEST_F(ImgWndWindowTest, OnlyTheShownIndexOfASingleWindowIsRepainted)
{
    PImgBuffer B = Make("BUFFER1", 3, 8, 8);
    ImgBuffSetSingleWindow(B, true);
    ASSERT_TRUE(ImgWndShow(B, 2, true));
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.ImgForm, Wnd(B, 2)) << "slot 0 holds the one window";
    EXPECT_EQ(B->ImgArr[2].OprHdrImg.ImgForm, nullptr);
    EXPECT_EQ(Wnd(B, 0)->Tag(), 2);
    // Success here means that a window is available, although nothing was created; the count below
    // confirms it.
    EXPECT_TRUE(ImgWndCreate(B, 1)) << "no second window";
    EXPECT_EQ(testutil::CountImageWindows(), 1);
    Deliver();
    // A repaint rewrites the caption, so a title that stays tells that the request for image 1 was
    // skipped.
    Wnd(B)->setWindowTitle("untouched");
    ImgWndRepaint(B, 1);
    EXPECT_EQ(Wnd(B)->windowTitle(), "untouched");
    ImgWndRepaint(B, 2);
    EXPECT_EQ(Wnd(B)->windowTitle(), "BUFFER1 [3] 100%");
}

TEST_F(ImgWndWindowTest, SwitchingToOneWindowDestroysTheOthers)
{
    PImgBuffer B = Make("BUFFER1", 3, 8, 8);
    for (int32_t I = 0; I < 3; ++I)
        ASSERT_TRUE(ImgWndShow(B, I, true));
    EXPECT_EQ(testutil::CountImageWindows(), 3);
    // The remaining window must end up in slot 0, where single-window mode looks for it.
    ImgBuffSetSingleWindow(B, true);
    EXPECT_EQ(testutil::CountImageWindows(), 1);
    EXPECT_NE(B->ImgArr[0].OprHdrImg.ImgForm, nullptr);
    ImgBuffSetSingleWindow(B, false);
    EXPECT_EQ(testutil::CountImageWindows(), 1) << "missing windows stay missing";
    EXPECT_FALSE(ImgHasWnd(B, 1));
}

TEST_F(ImgWndWindowTest, RepaintAllPostsForVisibleWindowsOnly)
{
    PImgBuffer B = Make("BUFFER1", 3, 8, 8);
    ImgWndShow(B, 0, true);
    ImgWndShow(B, 2, true);
    // Image 1 gets its window by a create alone, without a show.
    ImgWndCreate(B, 1);
    Deliver();
    Events.Take();
    // The index passed in is posted first, then the other images in ascending order. So image 1
    // leads the queue although it was never shown, followed by 0 and 2, and it is not posted
    // twice.
    ImgWndPostRepaintAll(B, 1);
    const std::vector<TRecEvent> Q = Events.Queued();
    ASSERT_EQ(Q.size(), 3u);
    EXPECT_EQ(Q[0].P2, 1);
    EXPECT_EQ(Q[1].P2, 0);
    EXPECT_EQ(Q[2].P2, 2);
}

TEST_F(ImgWndWindowTest, DisplayRangeIsRecomputedExceptInModes0And8)
{
    PImgBuffer B = Make("BUFFER1", 1, 16, 8, Pattern);
    ImgWndShow(B, 0, true);
    Deliver();
    for (int32_t Mode : {0, 8, 2}) {
        B->ContrastMode = Mode;
        // 3..4 is a marker range that the data do not produce: Pattern spreads over many more
        // values, so a recomputed range has to differ.
        B->ImgArr[0].DataHdrImg.visZmin = 3;
        B->ImgArr[0].DataHdrImg.visZmax = 4;
        // Called directly rather than through the queue, so each mode is judged by exactly one
        // repaint.
        ImgWndRepaint(B, 0);
        const bool Kept = B->ImgArr[0].DataHdrImg.visZmin == 3 && B->ImgArr[0].DataHdrImg.visZmax == 4;
        EXPECT_EQ(Kept, Mode != 2) << "mode " << Mode;
    }
}

TEST_F(ImgWndWindowTest, ZoomStepsChangeCaptionAndScrollBars)
{
    PImgBuffer B = Make("BUFFER1", 1, 150, 100, Pattern);
    ImgWndShow(B, 0, true);
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    TImgWnd *W = Wnd(B);
    EXPECT_FALSE(W->HorzBarShown());
    EXPECT_FALSE(W->VertBarShown());

    // Steps in until the image outgrows the screen (800 x 600 offscreen).
    for (int i = 0; i < 5; ++i) {
        // One placement uses up one step, so the sign is set again each time. Five steps lead from
        // code 1 to 6.
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 1;
        // No force is needed: a pending step is reason enough to place the window.
        ImgWndUpdatePlacement(B, 0, false);
    }
    Deliver();
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, 6);
    EXPECT_EQ(W->windowTitle(), "BUFFER1 [1] 600%");
    EXPECT_TRUE(W->HorzBarShown());
    EXPECT_TRUE(W->VertBarShown());
    int32_t PW = 0, PH = 0;
    W->GetPntBoxImgSize(PW, PH);
    // 150 x 100 samples at code 6 give 900 x 600 pixels.
    EXPECT_EQ(PW, 900);
    EXPECT_EQ(PH, 600);
    // min(150, 100, 15) = 15 samples, times the factor 6, gives 90 pixels per scroll step.
    EXPECT_EQ(W->GetScrollBoxImgHorzInc(), 90) << "min(pw, ph, 15) x f";
    // A page is half of the 900-pixel width here.
    EXPECT_EQ(W->HorzScrollBar->pageStep(), 450);

    // Out again to one half: everything fits, no bars.
    for (int i = 0; i < 6; ++i) {
        // Codes run 6, 5, 4, 3, 2, 1 and then -2: the step below 100% goes straight to one half,
        // so six steps are enough.
        B->ImgArr[0].OprHdrImg.ZoomImgSign = -1;
        ImgWndUpdatePlacement(B, 0, false);
    }
    Deliver();
    EXPECT_EQ(W->windowTitle(), "BUFFER1 [1] 50%");
    EXPECT_FALSE(W->HorzBarShown());
    EXPECT_FALSE(W->VertBarShown());
    W->GetPntBoxImgSize(PW, PH);
    // 150 / 2 = 75, plus the extra pixel.
    EXPECT_EQ(PW, 76) << "reductions get one pixel more";
}

TEST_F(ImgWndWindowTest, ScrollBarDecisionTable)
{
    PImgBuffer B = Make("BUFFER1", 1, 8, 8);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    W->SetClientSize(300, 300);
    // Measured before the cases run. The sizes are relative to these, so the table holds whatever
    // thickness the style gives the bars.
    const int32_t SW = W->ImgWndScrollBox->width(), SH = W->ImgWndScrollBox->height();
    const int32_t VW = W->VertScrollBar->width(), HH = W->pnlHorzScroll->height();
    struct {
        int32_t PW, PH;
        bool H, V;
    } const Cases[] = {
        {SW, SH, false, false},          {SW, SH + 1, true, true}, // the vertical bar takes width
        {SW + 1, SH - HH + 1, true, true}, {SW + 1, SH - HH, true, false},
        {SW - VW, SH + 5, false, true},    {SW + 40, SH + 40, true, true},
    };
    for (const auto &C : Cases) {
        // Moves away from the origin first, so that the return to 0 in the case without bars can
        // be seen.
        W->SetScrollBoxPosition(5, 5);
        W->SetPntBoxImgBounds(0, 0, C.PW, C.PH);
        EXPECT_EQ(W->HorzBarShown(), C.H) << C.PW << "x" << C.PH;
        EXPECT_EQ(W->VertBarShown(), C.V) << C.PW << "x" << C.PH;
        if (C.H && C.V) {
            // The range is the overhang plus what the other bar covers: SW + 40 gives 40 + VW. It
            // does not drop below 1.
            EXPECT_EQ(W->HorzScrollBar->maximum(), std::max(1, C.PW - SW + VW));
            EXPECT_EQ(W->VertScrollBar->maximum(), std::max(1, C.PH - SH + HH));
        }
        if (!C.H && !C.V) {
            // Start values other than 0 show that the position is really written.
            int32_t X = 1, Y = 1;
            W->GetScrollBoxPosition(X, Y);
            EXPECT_EQ(X, 0);
            EXPECT_EQ(W->HorzScrollBar->value(), 0);
        }
    }
    B->bIsZoomImgByWnd = true;
    // Far larger than the view, so without the mode both bars would be shown.
    W->SetPntBoxImgBounds(0, 0, 5000, 5000);
    EXPECT_FALSE(W->HorzBarShown()) << "zoom to window: never bars";
    EXPECT_FALSE(W->VertBarShown());

    // Both increments are limited: 9000 is cut to 6553 and 0 is raised to 1, so a step moves by at
    // least one pixel.
    W->SetScrollBoxImgInc(9000, 0);
    EXPECT_EQ(W->GetScrollBoxImgHorzInc(), 6553);
    EXPECT_EQ(W->GetScrollBoxImgVertInc(), 1);
}

TEST_F(ImgWndWindowTest, RatiosBecomeZoomCodes)
{
    // Ratios of 1 and more round to a factor: 2.6 gives 3. Smaller ones round the inverse: 1 / 0.6
    // = 1.67 gives -2 and 1 / 0.26 = 3.85 gives -4. An inverse up to 1.5 stays at code 1, the ends
    // are held at 24 and -24, and 0 gives 1.
    struct {
        double Ratio;
        int32_t Code;
    } const Cases[] = {{0.7, 1}, {2.0 / 3.0, 1}, {0.6, -2}, {0.26, -4}, {1.4, 1}, {2.6, 3},
                       {100, 24}, {0.001, -24}, {0, 1}};
    for (const auto &C : Cases)
        EXPECT_EQ(ImgWndRatioToCode(C.Ratio), C.Code) << C.Ratio;
}

TEST_F(ImgWndWindowTest, ZoomToRectangle)
{
    PImgBuffer B = Make("BUFFER1", 1, 200, 200, Pattern);
    ImgWndShow(B, 0, true);
    ImgWndUpdatePlacement(B, 0, true);
    Deliver();
    TImgWnd *W = Wnd(B);
    // Corners are inclusive, so 10..12 is 3 pixels. The last rectangle has its corners swapped and
    // must be put in order before it is measured.
    for (const TRect &Small : {TRect{10, 10, 12, 60}, TRect{10, 10, 60, 12}, TRect{12, 60, 10, 10}})
        ImgWndZoomToRect(B, 0, Small);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, 1) << "3 pixels or less: ignored";
    // An ignored rectangle must not mark a zoom as stored, as nothing changed that could be
    // restored.
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.IsZoomStored, 0);

    int32_t CW = 0, CH = 0;
    W->GetScrollBoxImgSize(CW, CH);
    // A rectangle a quarter of the view: four times.
    ImgWndZoomToRect(B, 0, TRect{40, 40, 40 + CW / 4 - 1, 40 + CH / 4 - 1});
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, 4);
    EXPECT_NE(B->ImgArr[0].OprHdrImg.IsZoomStored, 0);
    // The code in force before the jump is kept for the way back.
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.OldZoom, 1);
    int32_t X = 0, Y = 0;
    W->GetScrollBoxPosition(X, Y);
    // The left edge, sample 40, lies at 40 * 4 = 160 pixels after the zoom. The scroll bar may end
    // earlier, hence the minimum.
    EXPECT_EQ(X, std::min(160, W->HorzScrollBar->maximum()));
}

TEST_F(ImgWndWindowTest, FitAndFreeZoom)
{
    PImgBuffer B = Make("BUFFER1", 1, 400, 100);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    W->SetClientSize(300, 300);
    ImgWndFitZoomCode(B, 0);
    // The ratio whose image area differs more from the view's: the height's,
    // and the window takes the image at that code.
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, 2);
    int32_t PW = 0, PH = 0;
    W->GetPntBoxImgSize(PW, PH);
    // 400 samples at code 2. The view is as wide as the image afterwards, since the window was
    // resized to it.
    EXPECT_EQ(PW, 800);
    EXPECT_EQ(W->GetScrollBoxImgWidth(), PW);

    // Signed root of the area ratio to two decimals.
    W->SetClientSize(300, 300);
    int32_t CW = 0, CH = 0;
    // Read after the client size is set again, because the fit above changed the window and the
    // expected value depends on the view as it is now.
    W->GetScrollBoxImgSize(CW, CH);
    ImgWndCalcFitZoom(B, 0);
    // 40000 is the image area, 400 * 100. A view of 290 x 250 would give sqrt(72500 / 40000) =
    // 1.346, stored as 1.35.
    EXPECT_DOUBLE_EQ(B->ImgArr[0].OprHdrImg.ImgZoomVal, std::nearbyint(std::sqrt(CW * CH / 40000.0) * 100) / 100);
}

TEST_F(ImgWndWindowTest, ZoomToWindowDropsAStepThatOutgrowsTheScreen)
{
    PImgBuffer B = Make("BUFFER1", 1, 100, 100);
    B->bIsZoomImgByWnd = true;
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    W->SetClientSize(500, 500);
    ImgWndCalcFitZoom(B, 0);
    // Remembered before the step, because a dropped step must leave exactly this value and not a
    // newly fitted one.
    const double Z = B->ImgArr[0].OprHdrImg.ImgZoomVal;
    B->ImgArr[0].OprHdrImg.ZoomImgSign = 1;
    ImgWndPlace(B, 0);
    // The sign is cleared although no step was made; if it stayed, the next placement would try
    // again.
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.ZoomImgSign, 0);
    EXPECT_DOUBLE_EQ(B->ImgArr[0].OprHdrImg.ImgZoomVal, Z) << "kept";
    EXPECT_FALSE(W->HorzBarShown());
}

TEST_F(ImgWndWindowTest, DragInZoomToWindowModeRefitsOnceAtTheEnd)
{
    PImgBuffer B = Make("BUFFER1", 1, 100, 100);
    B->bIsZoomImgByWnd = true;
    ImgWndShow(B, 0, true);
    Deliver();
    TImgWnd *W = Wnd(B);
    // A marker no fit gives here: a view about 300 pixels wide on a 100-pixel image has a ratio
    // near 3.
    B->ImgArr[0].OprHdrImg.ImgZoomVal = 7;
    // Two resizes in a row stand for a drag. They only raise FIsZoomed; the fit waits until no
    // more follow.
    W->resize(300, 320);
    W->resize(310, 330);
    EXPECT_DOUBLE_EQ(B->ImgArr[0].OprHdrImg.ImgZoomVal, 7) << "nothing during the drag";
    EXPECT_TRUE(W->FIsZoomed);
    // The fit comes later from the event loop, which qWaitFor keeps running. The time limit is
    // generous because only the outcome counts, not the delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return B->ImgArr[0].OprHdrImg.ImgZoomVal != 7; }, 5000))
        << "fitted when it ended";
    EXPECT_FALSE(W->FIsZoomed);
}

TEST_F(ImgWndWindowTest, CursorInViewStaysInViewWhenZooming)
{
    PImgBuffer B = Make("BUFFER1", 1, 300, 300);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 2;
    ImgWndPlace(B, 0);
    W->SetClientSize(200, 200);
    // At code 2 the 300 samples take 600 pixels. Scrolled to 300, a 200-pixel view starts at
    // sample 150, so the cursor at 200, which is pixel 400, is inside.
    W->SetPntBoxImgBounds(0, 0, 600, 600);
    W->SetScrollBoxPosition(300, 300);
    ImgToolSetCursorPos(B, 0, 200, 200);
    B->ImgArr[0].OprHdrImg.ZoomImgSign = 1;
    // At code 3 the cursor moves to pixel 600. With the scroll position left at 300 the view would
    // end near pixel 500, so placement has to scroll along.
    ImgWndPlace(B, 0);
    TRect V;
    ImgWndGetVisibleRect(B, 0, V);
    EXPECT_LE(V.Left, 200);
    EXPECT_GE(V.Right, 200);
    EXPECT_LE(V.Top, 200);
    EXPECT_GE(V.Bottom, 200);
}

// ---- the form's handlers ----

TEST_F(ImgWndWindowTest, BrightnessBarSendsAtMostOneCommandPer100MsAndTheLastPosition)
{
    PImgBuffer B = Make("BUFFER1", 1, 8, 8);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    std::vector<intptr_t> Sent;
    const intptr_t Cmd = CommonServerIdOf();
    // Listens on the common server, where the command arrives with the bar position as its third
    // parameter.
    EvtRegisterClient(Cmd, "BarRecorder", [&](intptr_t Id, intptr_t, intptr_t, intptr_t P3, intptr_t, double,
                                              double, uint32_t) {
        if (Id == EvtCmdBrightness)
            Sent.push_back(P3);
        return true;
    });
    // Works off what the show queued, so that only the bar's own commands are recorded from here
    // on.
    Deliver();
    W->scbBrightness->setValue(10);
    W->scbBrightness->setValue(20);
    W->scbBrightness->setValue(30);
    Deliver();
    // The first change goes out at once and opens the 100 ms interval; 20 and 30 fall inside it
    // and are held back.
    EXPECT_EQ(Sent, (std::vector<intptr_t>{10}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The late command is itself queued when the interval ends, so the queue has to be
            // worked off while waiting.
            Deliver();
            return Sent.size() >= 2;
        },
        5000));
    // 20 never goes out, as 30 replaced it. The last position must be sent, or the image would
    // stay at 10 while the bar shows 30.
    EXPECT_EQ(Sent, (std::vector<intptr_t>{10, 30})) << "the bar and the image agree";
    // Moving the bar from the display range must not count as user input, or bar and range would
    // keep setting each other.
    ImgWndSyncBCBars(B, 0);
    Deliver();
    EXPECT_EQ(Sent.size(), 2u) << "setting from the range sends nothing";
}

TEST_F(ImgWndWindowTest, MarkerTextGoesOnlyIntoAToolStillThere)
{
    PImgBuffer B = Make("BUFFER1", 1, 40, 40);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    const int32_t T = ImgToolCreate(B, 0, ttMarker, 0);
    ASSERT_GE(T, 0);
    W->EditMarkerText(B, 0, T, QRect(0, 0, 150, 150));
    W->redMarkerText->setPlainText("kept");
    // The tool disappears while its text is still being edited. Storing must then write nowhere,
    // but still end the editing.
    ImgToolDelete(B, 0, T, true, false);
    W->StoreMarkerText();
    EXPECT_FALSE(W->MarkerEditing());

    // Moved in the list: stored by its id.
    const int32_t A = ImgToolCreate(B, 0, ttMarker, 0);
    const int32_t C = ImgToolCreate(B, 0, ttMarker, 0);
    W->EditMarkerText(B, 0, C, QRect(0, 0, 150, 150));
    W->redMarkerText->setPlainText("new text");
    // Removing A, which was created earlier, moves C within the list, so the index handed to
    // EditMarkerText no longer leads to it.
    ImgToolDelete(B, 0, A, true, false);
    W->StoreMarkerText();
    int32_t Found = -1;
    // A start of -1 searches from the beginning. C is the only marker left, so the text found must
    // be the one just stored.
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttMarker, -1, Found));
    EXPECT_EQ(ImgToolGet(B, 0, Found)->WideParam, "new text");
}

TEST_F(ImgWndWindowTest, ButtonsPostTheirEvents)
{
    PImgBuffer B = Make("BUFFER1", 2, 8, 8);
    ImgWndShow(B, 1, true);
    Deliver();
    Events.Take();
    ImgSetCurrentBuffer(B, 1);
    TImgWnd *W = Wnd(B, 1);
    const intptr_t P = EvtBufPrm(B);
    std::vector<intptr_t> Commands;
    EvtRegisterClient(CommonServerIdOf(), "ButtonRecorder",
                      [&](intptr_t Id, intptr_t, intptr_t P2, intptr_t, intptr_t, double, double, uint32_t) {
                          // Other commands on this server are left out. Id and image index are
                          // packed into one number, so 30301 is command 3030 for image 1.
                          if (Id == EvtCmdAutoRange || Id == EvtCmdBitDepthRange)
                              Commands.push_back(Id * 10 + P2);
                          return true;
                      });
    W->btnLoad->click();
    W->btnSave->click();
    W->btnCopy->click();
    // The camera's buttons (region of interest, one scan, the search modes)
    // stay hidden and disabled: they reach no handler.
    for (QPushButton *Camera : {W->btnROI, W->btnOneScan, W->btnS1, W->btnS2, W->btnS3}) {
        EXPECT_FALSE(Camera->isEnabled()) << Camera->objectName().toStdString();
        EXPECT_FALSE(Camera->isVisibleTo(W));
        // Qt ignores click() on a disabled button, so the event list below also proves that none
        // of these posted anything.
        Camera->click();
    }
    EXPECT_FALSE(W->pgsSearching->isVisible());
    W->sbtnMinMax->click();
    W->sbtnFull->click();
    Deliver();
    // Image index 1 in each event comes from the window clicked, which shows the second image. The
    // order is that of the clicks.
    const std::vector<TRecEvent> Want{OnWnd({2017, P, 1}), OnWnd({2018, P, 1}), {1046, P, 1, 1}};
    EXPECT_EQ(Events.Take(), Want);
    EXPECT_EQ(Commands, (std::vector<intptr_t>{30301, 30311}));
}

TEST_F(ImgWndWindowTest, BroadcastShowsInfoButtonOnlyFor13)
{
    // OTHER is a name that starts without the info button, so its appearance can only come from
    // the broadcast.
    PImgBuffer B = Make("OTHER", 1, 8, 8);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    EXPECT_FALSE(TImgWnd::ToolVisible(W->btnInfo));
    W->WMProgBroadcast(10, 0);
    W->WMProgBroadcast(12, 0);
    EXPECT_FALSE(TImgWnd::ToolVisible(W->btnInfo));
    W->WMProgBroadcast(13, 0);
    EXPECT_TRUE(TImgWnd::ToolVisible(W->btnInfo));
}

TEST_F(ImgWndWindowTest, BufferStripTilesAndPresses)
{
    PImgBuffer B = Make("BUFFER1", 4, 8, 8);
    ImgWndShow(B, 0, true);
    TImgWnd *W = Wnd(B);
    ImgSetCurrentBuffer(B, 0);
    W->pnlBuffer->show();
    // The last image index, so the bar can reach each of the four tiles.
    W->scrlbrBuffer->setMaximum(3);
    EXPECT_EQ(W->StripTileSize(), QSize(32, 25));
    // Height 250 is tile 250 / 25 = 10, past the last tile 3.
    W->BufferStripPress(25 * 10);
    EXPECT_EQ(W->scrlbrBuffer->value(), 0) << "below the last tile: ignored";
    // 53 / 25 = 2, so a press a little below a tile's top edge still counts for that tile.
    W->BufferStripPress(25 * 2 + 3);
    EXPECT_EQ(W->scrlbrBuffer->value(), 2);
    EXPECT_EQ(W->Tag(), 2) << "the window shows image 3";
    // The window is not created anew: the same object moves from slot 0 to slot 2, and slot 0 is
    // emptied.
    EXPECT_EQ(B->ImgArr[2].OprHdrImg.ImgForm, W);
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.ImgForm, nullptr);

    // The shown image's tile red, an image with its own window silver.
    ImgWndShow(B, 3, true);
    W->pbBuffer->resize(32, 200);
    QImage Strip(W->pbBuffer->size(), QImage::Format_RGB32);
    W->pbBuffer->render(&Strip);
    // Searches a whole 32 x 25 tile for one pixel of the colour, because the exact place of frame
    // and number does not matter.
    auto Has = [&](int32_t Tile, QRgb C) {
        for (int32_t y = Tile * 25; y < Tile * 25 + 25; ++y)
            for (int32_t x = 0; x < 32; ++x)
                if (Strip.pixel(x, y) == C)
                    return true;
        return false;
    };
    EXPECT_TRUE(Has(2, qRgb(255, 0, 0)));
    EXPECT_TRUE(Has(3, qRgb(0xC0, 0xC0, 0xC0)));
    // Image 1 is neither shown nor has a window, so its tile serves as the counter-check for the
    // red one.
    EXPECT_FALSE(Has(1, qRgb(255, 0, 0)));

    PImgBuffer Big = Make("BIG", 100, 2, 2);
    ImgSetCurrentBuffer(Big, 0);
    // With 100 images the tile widens from 32 to 42 pixels while its height stays, so the row
    // arithmetic of the press is unaffected.
    EXPECT_EQ(W->StripTileSize(), QSize(42, 25));
    // Makes B current again, with the image its window shows, before the fixture is taken down.
    ImgSetCurrentBuffer(B, 2);
}

} // namespace
