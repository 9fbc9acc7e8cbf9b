// The magnifier of an offscreen image window: the square around the Cursor
// enlarged to fit, black around it, its status line, clicks that move the
// Cursor, and a frame that stays square.
#include "ImgWndTestEnv.h"

#include "core/Config_H.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagewindow/ImgMagnWnd_F.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cmath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace testutil;

namespace {

TEST(ImgMagnRules, PlacementBringsBackOnlyAMagnifierWhollyOffScreen)
{
    Config_H::tWndHdr Hdr;
    Hdr.MagnLeft = 40;
    Hdr.MagnTop = 50;
    Hdr.MagnWidth = 60;
    Hdr.MagnHeight = 70;
    struct TCase {
        TBackdropPlace Now;
        const Config_H::tWndHdr *Hdr;
        TBackdropPlace Want;
    };
    const TCase Cases[] = {
        {{-300, -200, 200, 150}, nullptr, {310, 210, 200, 150}},
        {{-10, -10, 200, 150}, nullptr, {-10, -10, 200, 150}}, // partly on screen: stays
        {{-300, -200, 200, 150}, &Hdr, {40, 50, 60, 70}},
        {{100, 100, 200, 150}, &Hdr, {100, 100, 200, 150}},
    };
    for (const TCase &C : Cases) {
        const TBackdropPlace P = ImgWndMagnifierPlace(C.Now, C.Hdr);
        EXPECT_EQ(P.Left, C.Want.Left);
        EXPECT_EQ(P.Top, C.Want.Top);
        EXPECT_EQ(P.Width, C.Want.Width);
        EXPECT_EQ(P.Height, C.Want.Height);
    }
}

TEST(ImgMagnRules, FitFactorsGiveRenderCodes)
{
    const struct {
        double Fit;
        int32_t Code;
    } Cases[] = {{0.5, -1}, {0.25, -3}, {0.7, 1}, {1.0, 1}, {8.0, 1}, {0.0, 1}, {1e-9, -24}};
    for (const auto &C : Cases)
        EXPECT_EQ(ImgMagnZoomCode(C.Fit), C.Code) << C.Fit;
}

TEST(ImgMagnRules, AFrameDragKeepsThePictureSquare)
{
    // Frame adds 10 x 30, the status line 20; the paint box was 100 x 100.
    const int32_t FW = 10, FH = 30, SH = 20;
    // The left edge dragged 20 further out: the height follows, top-left kept.
    EXPECT_EQ(ImgMagnSizingRect(mseLeft, TRect{80, 200, 209, 349}, FW, FH, SH), (TRect{80, 200, 209, 369}));
    // The bottom edge 40 lower: the width follows.
    EXPECT_EQ(ImgMagnSizingRect(mseBottom, TRect{100, 200, 209, 389}, FW, FH, SH), (TRect{100, 200, 249, 389}));
    // The bottom-right corner to a box of 150 x 120: both take 150, the
    // top-left corner stays.
    EXPECT_EQ(ImgMagnSizingRect(mseBottomRight, TRect{100, 200, 259, 369}, FW, FH, SH),
              (TRect{100, 200, 259, 399}));
    // The top-left corner: only it moves.
    EXPECT_EQ(ImgMagnSizingRect(mseTopLeft, TRect{60, 200, 209, 349}, FW, FH, SH), (TRect{60, 160, 209, 349}));
}

class ImgMagn : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        SavedUnit = DefMetricUnit;
        DefMetricUnit = 0;
        // Columns in bands of 8 grey levels apart, rows all alike.
        B = Make(QStringLiteral("MAGN"), 1, 64, 48, [](int32_t X, int32_t) { return uint8_t(X * 4); });
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        Deliver();
        if (!ImgToolFindNext(B, 0, ttCursor, -1, Cursor))
            Cursor = ImgToolCreate(B, 0, ttCursor, -1);
        ASSERT_GE(Cursor, 0);
        PlaceCursor(20, 10, 4);
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        ImgWndFixture::TearDown();
    }
    void PlaceCursor(int32_t X, int32_t Y, double R)
    {
        ImgToolSetDblPoint(B, 0, Cursor, 0, X, Y);
        ImgToolSetParam(B, 0, Cursor, 0, R);
    }
    TImgMagnWnd *Shown()
    {
        ImgMagnShow(B, 0, true);
        Deliver();
        return dynamic_cast<TImgMagnWnd *>(ImgWndGetMagnifier(B, 0));
    }
    PImgBuffer B = nullptr;
    int32_t Cursor = -1;
    int32_t SavedUnit = 0;
};

TEST_F(ImgMagn, ShowsTheSquareAroundTheCursorEnlargedWithBlackAround)
{
    TImgMagnWnd *M = Shown();
    ASSERT_NE(M, nullptr);
    EXPECT_TRUE(M->isVisible());
    EXPECT_TRUE(ImgWndMagnifierVisible(B, 0));
    M->ImgMagnBox->resize(180, 90);
    ImgMagnRender(B, 0);
    // Columns 16..24 (9 pixels), rows 6..14: the height decides, 10 x.
    TRect R;
    ImgMagnGetRect(B, 0, R);
    EXPECT_EQ(R, (TRect{16, 6, 24, 14}));
    EXPECT_DOUBLE_EQ(M->MagnZoom, 10.0);
    ASSERT_EQ(M->FMagnBmp.size(), QSize(90, 90));
    const QImage Box = M->ImgMagnBox->grab().toImage();
    // Black bands of 45 columns either side.
    EXPECT_EQ(Box.pixel(10, 45), qRgb(0, 0, 0));
    EXPECT_EQ(Box.pixel(170, 45), qRgb(0, 0, 0));
    // Each image column spans 10 box columns: column 17 (grey 68) is at 55..64,
    // column 23 (grey 92) at 115..124 (rows clear of the cursor's cross).
    EXPECT_EQ(qGray(Box.pixel(60, 5)), 68);
    EXPECT_EQ(qGray(Box.pixel(120, 5)), 92);
    EXPECT_EQ(Box.pixel(60, 5), Box.pixel(62, 84));

    // The status line: width and corners in pixels, then the readout.
    const QString S = M->labMagnInfo->text();
    EXPECT_TRUE(S.startsWith(QStringLiteral("W: 9 [LT(16; 6) RB(25; 15)]"))) << S.toStdString();
    B->MagnifierViewProps.MagnWidthVis = 0;
    B->MagnifierViewProps.MagnCoordCursorVis = 0;
    ImgMagnUpdateCaption(B, 0);
    EXPECT_EQ(M->labMagnInfo->text(), QStringLiteral(" [LT(16; 6) RB(25; 15)]"));
    EXPECT_TRUE(M->windowTitle().contains(QStringLiteral("MAGN [1]"))) << M->windowTitle().toStdString();

    // Shown again with toggle: hidden, the window's button up.
    ImgMagnShow(B, 0, true);
    Deliver();
    EXPECT_FALSE(M->isVisible());
    EXPECT_FALSE(ImgGetWnd(B, 0)->btnMagnifier->isChecked());
}

TEST_F(ImgMagn, TheRenderFollowsTheCursorThatMovedSinceTheLastDrawing)
{
    TImgMagnWnd *M = Shown();
    ASSERT_NE(M, nullptr);
    M->ImgMagnBox->resize(90, 90);
    ImgMagnRender(B, 0);
    PlaceCursor(40, 10, 4);
    ImgMagnRender(B, 0);
    const QImage Box = M->ImgMagnBox->grab().toImage();
    // Column 37 (grey 148) now at box columns 10..19.
    EXPECT_EQ(qGray(Box.pixel(15, 5)), 148);
}

TEST_F(ImgMagn, ALeftClickMovesTheCursorByItsDistanceFromTheCentre)
{
    TImgMagnWnd *M = Shown();
    ASSERT_NE(M, nullptr);
    M->ImgMagnBox->resize(90, 90);
    ImgMagnRender(B, 0);
    int32_t X = 0, Y = 0;
    // 30 box pixels right and 20 up of the centre at zoom 10: (+3, -2).
    QTest::mouseClick(M->ImgMagnBox, Qt::LeftButton, {}, QPoint(75, 25));
    ImgToolGetCursorPos(B, 0, Cursor, X, Y);
    EXPECT_EQ(X, 23);
    EXPECT_EQ(Y, 8);
    // At the centre: nothing.
    QTest::mouseClick(M->ImgMagnBox, Qt::LeftButton, {}, QPoint(45, 45));
    ImgToolGetCursorPos(B, 0, Cursor, X, Y);
    EXPECT_EQ(X, 23);
    EXPECT_EQ(Y, 8);
    // A move that would leave the image: nothing.
    PlaceCursor(62, 1, 4);
    ImgMagnRender(B, 0);
    QTest::mouseClick(M->ImgMagnBox, Qt::LeftButton, {}, QPoint(89, 0));
    ImgToolGetCursorPos(B, 0, Cursor, X, Y);
    EXPECT_EQ(X, 62);
    EXPECT_EQ(Y, 1);
}

// Saving under another name renames the image: the magnifier's caption says
// so at once, not at the Cursor's next move.
TEST_F(ImgMagn, TheCaptionFollowsARename)
{
    TImgMagnWnd *M = Shown();
    ASSERT_NE(M, nullptr);
    ASSERT_TRUE(M->isVisible());
    ImgSetName(B, 0, QStringLiteral("/tmp/saved as.tif"));
    Deliver();
    EXPECT_TRUE(M->windowTitle().endsWith(QStringLiteral(" - saved as"))) << M->windowTitle().toStdString();
}

// A big image with large coordinates: the whole status line shows, the
// window grown to it from its designed width with the picture still square,
// and it does not grow again as the Cursor goes elsewhere in the image.
TEST_F(ImgMagn, TheStatusLineShowsWholeAtLargeCoordinates)
{
    PImgBuffer Big = Make(QStringLiteral("MAGNBIG"), 1, 4000, 3000);
    Big->MagnifierViewProps.MagnWidthVis = -1;
    Big->MagnifierViewProps.MagnCoordRectVis = -1;
    Big->MagnifierViewProps.MagnCoordCursorVis = -1;
    ASSERT_TRUE(ImgWndShow(Big, 0, true));
    Deliver();
    int32_t C = -1;
    if (!ImgToolFindNext(Big, 0, ttCursor, -1, C))
        C = ImgToolCreate(Big, 0, ttCursor, -1);
    ASSERT_GE(C, 0);
    const auto Place = [&](int32_t X, int32_t Y) {
        ImgToolSetDblPoint(Big, 0, C, 0, X, Y);
        ImgToolSetParam(Big, 0, C, 0, 20);
    };
    Place(3980, 2980);
    ImgMagnShow(Big, 0, true);
    Deliver();
    auto *M = dynamic_cast<TImgMagnWnd *>(ImgWndGetMagnifier(Big, 0));
    ASSERT_NE(M, nullptr);
    ASSERT_TRUE(M->isVisible());
    const auto Fits = [M] {
        const QLabel *L = M->labMagnInfo;
        const int Need = L->fontMetrics().horizontalAdvance(L->text());
        EXPECT_LE(Need, L->contentsRect().width()) << L->text().toStdString();
        EXPECT_EQ(M->ImgMagnBox->width(), M->ImgMagnBox->height());
    };
    ImgMagnRender(Big, 0);
    EXPECT_TRUE(M->labMagnInfo->text().startsWith(QStringLiteral("W: 40 [LT(3960; 2960) RB(4000; 3000)]z:0 x:3980")))
        << M->labMagnInfo->text().toStdString();
    Fits();
    const int Width = M->width();
    for (const QPoint P : {QPoint(25, 25), QPoint(3999, 2999), QPoint(2000, 1500)}) {
        Place(P.x(), P.y());
        ImgMagnRender(Big, 0);
        Fits();
        EXPECT_EQ(M->width(), Width) << P.x();
    }
    ImgMagnHide(Big, 0);
    ImgWndDestroy(Big, 0);
}

// A picture pasted into an empty slot of a one-window buffer whose magnifier
// is open: the magnifier shows its pixels and names a square on it.
TEST_F(ImgMagn, APastedPictureShowsAtOnce)
{
    // One window for the buffer, its magnifier open; the slot pasted into
    // was never shown before.
    PImgBuffer E = Buffers.New(QStringLiteral("EMPTY"), 2, 0, 0, itByte);
    E->flgSingleForm = -1;
    E->MagnifierViewProps.MagnWidthVis = -1;
    E->MagnifierViewProps.MagnCoordRectVis = -1;
    E->MagnifierViewProps.MagnCoordCursorVis = 0;
    ASSERT_TRUE(ImgIsEmpty(E, 1));
    ASSERT_TRUE(ImgWndShow(E, 0, true));
    Deliver();
    ImgMagnShow(E, 0, true);
    Deliver();
    ImgBuffActivate(E, 1, 0);
    Deliver();
    auto *M = dynamic_cast<TImgMagnWnd *>(ImgWndGetMagnifier(E, 1));
    ASSERT_NE(M, nullptr);
    // Bright at the left, where the slot's Cursor stands.
    QImage Pic(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            Pic.setPixel(x, y, qRgb(255 - 5 * x, 255 - 5 * x, 255 - 5 * x));
    QGuiApplication::clipboard()->setImage(Pic);
    ASSERT_TRUE(ImgPasteFromClipboard(E, 1));
    // The program's handler of the paste gives the new image its range.
    ImgSetVisRange(E, 1, 0, 255);
    Deliver();
    ImgMagnRender(E, 1);
    TRect R;
    ImgMagnGetRect(E, 1, R);
    EXPECT_GE(R.Left, 0);
    EXPECT_GE(R.Top, 0);
    EXPECT_LT(R.Left, R.Right);
    EXPECT_LE(R.Right, 39);
    EXPECT_LE(R.Bottom, 29);
    const QString S = M->labMagnInfo->text();
    EXPECT_FALSE(S.contains(QLatin1Char('-'))) << S.toStdString();
    EXPECT_TRUE(S.startsWith(QStringLiteral("W: "))) << S.toStdString();
    ASSERT_FALSE(M->FMagnBmp.isNull());
    const QImage &Shown = M->FMagnBmp;
    EXPECT_GT(qGray(Shown.pixel(Shown.width() - 3, Shown.height() - 3)), 200);
    ImgMagnHide(E, 0);
    ImgWndDestroy(E, 0);
}

// At the image's edges the square shown and named is the part of it on the
// image: its corners are image coordinates, its picture the image's pixels.
TEST_F(ImgMagn, AtTheEdgeTheSquareStaysOnTheImage)
{
    TImgMagnWnd *M = Shown();
    ASSERT_NE(M, nullptr);
    B->MagnifierViewProps.MagnWidthVis = -1;
    B->MagnifierViewProps.MagnCoordRectVis = -1;
    B->MagnifierViewProps.MagnCoordCursorVis = 0;
    M->ImgMagnBox->resize(90, 90);
    const struct {
        int32_t X, Y;
        TRect Rect; // as ImgMagnGetRect gives it, right and bottom inclusive
        const char *Status;
    } Cases[] = {
        {0, 0, {0, 0, 4, 4}, "W: 5 [LT(0; 0) RB(5; 5)]"},
        {30, 47, {26, 43, 34, 47}, "W: 9 [LT(26; 43) RB(35; 48)]"},
        {63, 47, {59, 43, 63, 47}, "W: 5 [LT(59; 43) RB(64; 48)]"},
    };
    for (const auto &C : Cases) {
        PlaceCursor(C.X, C.Y, 4);
        ImgMagnRender(B, 0);
        TRect R;
        ImgMagnGetRect(B, 0, R);
        EXPECT_EQ(R, C.Rect) << C.X << "," << C.Y;
        EXPECT_EQ(M->labMagnInfo->text(), QString::fromLatin1(C.Status)) << C.X << "," << C.Y;
    }
    // The picture is the five columns 59..63 enlarged: column 60 (grey 240)
    // second, column 63 (grey 252) last, none of it off the image.
    const double Z = M->MagnZoom;
    const QImage &Pic = M->FMagnBmp;
    EXPECT_EQ(Pic.width(), int(std::lround(5 * Z)));
    EXPECT_EQ(qGray(Pic.pixel(int(1.5 * Z), int(0.5 * Z))), 240);
    EXPECT_EQ(qGray(Pic.pixel(Pic.width() - 2, int(0.5 * Z))), 252);

    // Without an active Cursor there is no square: none is named, not the
    // corners (0; 0) and (-1; -1) of a failed look-up.
    ImgToolGet(B, 0, Cursor)->Active = 0;
    ImgMagnUpdateCaption(B, 0);
    EXPECT_EQ(M->labMagnInfo->text(), QString());
}

TEST_F(ImgMagn, TheWindowButtonTogglesItAndAHiddenWindowShowsNone)
{
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    W->btnMagnifier->setVisible(true);
    QTest::mouseClick(W->btnMagnifier, Qt::LeftButton);
    Deliver();
    EXPECT_TRUE(ImgWndMagnifierVisible(B, 0));
    EXPECT_TRUE(W->btnMagnifier->isChecked());
    QTest::mouseClick(W->btnMagnifier, Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(ImgWndMagnifierVisible(B, 0));
    EXPECT_FALSE(W->btnMagnifier->isChecked());

    W->hide();
    ImgMagnShow(B, 0, true);
    Deliver();
    EXPECT_FALSE(ImgWndMagnifierVisible(B, 0));
    int32_t L = 0, T = 0, Wd = 0, H = 0, Vis = 1;
    ASSERT_TRUE(ImgMagnGetBounds(B, 0, L, T, Wd, H, Vis));
    EXPECT_EQ(Vis, 0);
}

} // namespace
