// Form scaling: when it is active at all, the scale monitor's inch sizes
// across a change of monitor, the scale factor's rounding, image lists and
// glyphs, the AfterCreate procedure and font growth.
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks form scaling through replaceable hooks for the primary screen's size, the system
// resolution and the monitor's resolution, so that no large or dense screen is needed. The hooks,
// the cached scale factor and the font growth are shared by the whole process, which is why the
// fixture calls ScaleInit on both sides of each test. Most tests set a hook first, then start a
// monitor on a form or call a static scaling function, and compare sizes with figures worked out
// by hand.
class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { ScaleInit(); }
    void TearDown() override { ScaleInit(); }
    // A primary screen wide enough for scaling to be active.
    static void UseHugeScreen()
    {
        // One pixel past each of the two limits, 10000 wide and 1600 tall.
        ScalePrimaryScreenSizeHook = [] { return QSize(10001, 1601); };
    }
    static void UseSystemDpi(int32_t Dpi)
    {
        // Dpi is captured by value because the hook outlives this call. The cached factor must be
        // cleared as well, or a factor computed for an earlier resolution would still be used.
        ScaleSystemDpiHook = [Dpi] { return Dpi; };
        ScaleCachedFactor = 0;
    }
};

TEST_F(ScaleTest, ActiveOnlyOnScreensWiderThan10000AndTallerThan1600)
{
    // Both limits are exclusive and both must be passed: 10000 x 1601 and 10001 x 1600 each miss
    // by a single pixel.
    const struct {
        int32_t W, H;
        bool Active;
    } Cases[] = {
        {1920, 1080, false}, {10000, 1601, false}, {10001, 1600, false},
        {10001, 1601, true}, {1001, 1601, false},  {20000, 4000, true},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ScaleIsActiveFor(C.W, C.H), C.Active) << C.W << "x" << C.H;
    EXPECT_FALSE(ScaleIsActive()) << "the test screen is an ordinary one";
}

TEST_F(ScaleTest, OrdinaryScreensGetNoMonitorAndNoFontGrowth)
{
    QWidget Form;
    Form.setObjectName("PlainForm");
    auto *Child = new QLabel("x", &Form);
    QFont F = Form.font();
    F.setPixelSize(12);
    Form.setFont(F);
    // A junk address that is not dereferenced here. The null found afterwards proves that
    // StartIfNeed cleared the pointer, not that it merely left it alone.
    auto *Instance = reinterpret_cast<TScaleMonitor *>(0x1);
    EXPECT_FALSE(TScaleMonitor::StartIfNeed(&Form, Instance));
    EXPECT_EQ(Instance, nullptr);
    EXPECT_FALSE(ScaleFormIsScaled(&Form));

    ScaleGrowFonts(1);
    // A growth set by hand gives ScaleApplyFontGrowth something it could apply, yet on this screen
    // the fonts must stay as they are. It goes back to 0 so that the second ScaleGrowFonts is
    // judged from zero.
    ScaleFontGrowth = -2;
    ScaleApplyFontGrowth(&Form);
    ScaleFontGrowth = 0;
    ScaleGrowFonts(1);
    EXPECT_EQ(ScaleFontGrowth, 0);
    EXPECT_EQ(ScaleGetFontHeight(&Form), -12);
    // Heights are negative pixel sizes. The label was given no font of its own, so it shows the
    // form's 12 pixels.
    EXPECT_EQ(ScaleGetFontHeight(Child), -12);
}

TEST_F(ScaleTest, AttachRefusesAFormThatIsNotScaled)
{
    UseHugeScreen();
    QWidget Form;
    Form.setObjectName("FixedForm");
    ScaleFormSetScaled(&Form, false);
    try {
        // FAIL leaves the test at once; the unique_ptr then frees an unexpected monitor before the
        // form it would belong to.
        std::unique_ptr<TScaleMonitor> M(TScaleMonitor::Start(&Form));
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Form FixedForm is not Scaled!");
    }
    TScaleMonitor *Instance = nullptr;
    EXPECT_THROW(TScaleMonitor::StartIfNeed(&Form, Instance), EPictoraError);
    EXPECT_EQ(Instance, nullptr) << "the refused monitor is freed, not handed out";

    ScaleFormSetScaled(&Form, true);
    Instance = nullptr;
    EXPECT_TRUE(TScaleMonitor::StartIfNeed(&Form, Instance));
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->Form(), &Form);
    EXPECT_EQ(Instance->parent(), &Form) << "the form owns its monitor";
}

TEST_F(ScaleTest, FormKeepsItsSizeInInchesOnAnotherMonitor)
{
    int32_t MonitorDpi = 96;
    // Captured by reference, so assigning MonitorDpi later changes what the hook reports. The
    // variable is declared before the form and so outlives it.
    ScaleMonitorDpiHook = [&MonitorDpi](const QWidget *) { return MonitorDpi; };
    QWidget Form;
    Form.resize(400, 300);
    Form.show();
    TScaleMonitor *M = TScaleMonitor::Start(&Form);
    // 400 pixels / 96 per inch = 4.1667 inches.
    EXPECT_NEAR(M->MetricWidth(), 4.1667, 1e-4);
    std::vector<std::pair<int32_t, int32_t>> Changes;
    M->SetAfterDpiChanged([&](int32_t Old, int32_t New) { Changes.emplace_back(Old, New); });

    // The platform moves the form to a 144 pixels-per-inch monitor.
    MonitorDpi = 144;
    QEvent ScreenChanged(QEvent::ScreenChangeInternal);
    // sendEvent delivers before it returns, so the new size can be checked straight away: 400 *
    // 144 / 96 = 600 and 300 * 144 / 96 = 450.
    QCoreApplication::sendEvent(&Form, &ScreenChanged);
    EXPECT_EQ(Form.size(), QSize(600, 450));
    EXPECT_NEAR(M->MetricWidth(), 4.1667, 1e-4) << "its own resize is not the user's";
    EXPECT_EQ(M->LastDpi(), 144);
    EXPECT_EQ(Changes, (std::vector<std::pair<int32_t, int32_t>>{{96, 144}}));

    // The user makes it smaller there.
    Form.resize(288, 144);
    // 288 / 144 and 144 / 144: unlike the monitor's own resize, the user's replaces the inch
    // sizes.
    EXPECT_DOUBLE_EQ(M->MetricWidth(), 2.0);
    EXPECT_DOUBLE_EQ(M->MetricHeight(), 1.0);
    MonitorDpi = 96;
    M->HandleDpiChanged(144, 96);
    // 2 inches * 96 = 192 and 1 inch * 96 = 96. Had the first inch sizes been kept, the form would
    // be 400 x 300 again.
    EXPECT_EQ(Form.size(), QSize(192, 96));
}

TEST_F(ScaleTest, ScaleRoundsTheProductAndGrowUpTheFactor)
{
    // The factor is Dpi / 96. At 240 it is 2.5, so Scale gives 3 * 2.5 = 7.5, rounded to 8, while
    // GrowUp rounds the factor to 2 first and gives 6.
    const struct {
        int32_t Dpi, Value, Scaled, Grown;
    } Cases[] = {
        {144, 10, 15, 20}, {120, 10, 12, 10}, // 12.5 goes to the even neighbour
        {96, 7, 7, 7},     {240, 3, 8, 6},    // 2.5 rounds to 2 for GrowUp
    };
    for (const auto &C : Cases) {
        UseSystemDpi(C.Dpi);
        EXPECT_EQ(TScaleMonitor::Scale(C.Value), C.Scaled) << C.Dpi;
        EXPECT_EQ(TScaleMonitor::GrowUp(C.Value), C.Grown) << C.Dpi;
    }
    // The factor is kept for the life of the process once computed.
    UseSystemDpi(144);
    EXPECT_DOUBLE_EQ(TScaleMonitor::GetScaleFactor(), 1.5);
    // The hook changes without the cache being cleared, unlike in UseSystemDpi; a fresh
    // computation would give 2.0.
    ScaleSystemDpiHook = [] { return 192; };
    EXPECT_DOUBLE_EQ(TScaleMonitor::GetScaleFactor(), 1.5);
}

TEST_F(ScaleTest, ImageListsGrowOnlyByWholeMultiples)
{
    TImageList List;
    QImage Img(16, 16, QImage::Format_ARGB32);
    Img.fill(Qt::transparent);
    // Marks in opposite corners show a shifted or mirrored result.
    Img.setPixelColor(0, 0, Qt::red);
    Img.setPixelColor(15, 15, Qt::blue);
    List.Images = {Img, Img};

    // At 120 the factor 1.25 rounds to 1 and the list stays 16 wide; at 144 the factor 1.5 rounds
    // to 2 and doubles it.
    UseSystemDpi(120);
    TScaleMonitor::ScaleUpImageList(List);
    EXPECT_EQ(List.Width, 16);
    UseSystemDpi(144);
    TScaleMonitor::ScaleUpImageList(List);
    ASSERT_EQ(List.Width, 32);
    EXPECT_EQ(List.Height, 32);
    ASSERT_EQ(List.Images.size(), 2u);
    // The second image is the one examined, so growing only the first would be noticed.
    const QImage &Big = List.Images[1];
    EXPECT_EQ(Big.size(), QSize(32, 32));
    // Each pixel became a 2 x 2 block; transparent ones stay transparent.
    EXPECT_EQ(Big.pixelColor(1, 1), QColor(Qt::red));
    // Pixel (15, 15) covers 30 to 31 in both directions once doubled.
    EXPECT_EQ(Big.pixelColor(30, 31), QColor(Qt::blue));
    EXPECT_EQ(Big.pixelColor(2, 0).alpha(), 0);

    TScaleMonitor::ScaleImageList(List, 0.75); // 32 * 0.75
    EXPECT_EQ(List.Width, 24);
    TScaleMonitor::ScaleImageList(List, 0.01); // nothing below one pixel
    EXPECT_EQ(List.Width, 24);
}

TEST_F(ScaleTest, OnlyGlyphsOfTheGivenSizeAreStretched)
{
    QWidget Panel;
    QPixmap P(16, 16);
    P.fill(Qt::green);
    auto *Small = new QToolButton(&Panel);
    Small->setIcon(QIcon(P));
    Small->setIconSize(QSize(16, 16));
    // The parent is a plain widget inside the panel, so the search has to go below the direct
    // children.
    auto *Nested = new QToolButton(new QWidget(&Panel));
    Nested->setIcon(QIcon(P));
    Nested->setIconSize(QSize(16, 16));
    auto *Other = new QToolButton(&Panel);
    Other->setIcon(QIcon(P));
    Other->setIconSize(QSize(24, 24));
    // The icon size matches but there is no icon, so the size must stay.
    auto *NoGlyph = new QToolButton(&Panel);
    NoGlyph->setIconSize(QSize(16, 16));

    TScaleMonitor::ResizeAllSpeedButtonGlyphs(&Panel, 16, 32);
    EXPECT_EQ(Small->iconSize(), QSize(32, 32));
    // QIcon does not enlarge a pixmap on request, so a green far corner means the glyph itself was
    // stretched to 32 x 32.
    EXPECT_EQ(Small->icon().pixmap(QSize(32, 32), 1.0).toImage().pixelColor(31, 31), QColor(Qt::green));
    EXPECT_EQ(Nested->iconSize(), QSize(32, 32));
    EXPECT_EQ(Other->iconSize(), QSize(24, 24));
    EXPECT_EQ(NoGlyph->iconSize(), QSize(16, 16));
}

TEST_F(ScaleTest, AfterCreateRunsOnceWhenTheLoopReachesIt)
{
    QWidget Form;
    TScaleMonitor *M = TScaleMonitor::Start(&Form);
    int Runs = 0;
    M->SetAfterCreate([&Runs] { ++Runs; });
    EXPECT_EQ(Runs, 0) << "not before the creation handler has returned";
    QCoreApplication::processEvents();
    EXPECT_EQ(Runs, 1);
    QEvent Other(QEvent::User); // other events do not run it
    // Sent directly to the form, so it passes the monitor's hook without being the event that the
    // procedure waits for.
    QCoreApplication::sendEvent(&Form, &Other);
    QCoreApplication::processEvents();
    EXPECT_EQ(Runs, 1);

    TScaleMonitor Loose; // not attached: no hook
    Loose.SetAfterCreate([&Runs] { ++Runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(Runs, 1);
}

TEST_F(ScaleTest, FontGrowthReachesEveryControlOnce)
{
    UseHugeScreen();
    const auto PixelFont = [](QWidget *W, int Px) {
        QFont F = W->font();
        F.setPixelSize(Px);
        W->setFont(F);
    };
    auto Form = std::make_unique<QWidget>();
    PixelFont(Form.get(), 12);
    // The panel has no font of its own and follows the form's 12. Growing it again on top of the
    // inherited growth would give -14.
    auto *Panel = new QWidget(Form.get());
    auto *Label = new QLabel("x", Panel);
    PixelFont(Label, 10);
    // It is both a child of the form and a window, so it could be reached by two paths; growing it
    // on both would give -22.
    auto *ChildWindow = new QWidget(Form.get(), Qt::Window);
    PixelFont(ChildWindow, 20);

    ScaleGrowFonts(-1); // larger fonts
    EXPECT_EQ(ScaleFontGrowth, -1);
    EXPECT_EQ(ScaleGetFontHeight(Form.get()), -13);
    EXPECT_EQ(ScaleGetFontHeight(Panel), -13);
    EXPECT_EQ(ScaleGetFontHeight(Label), -11);
    EXPECT_EQ(ScaleGetFontHeight(ChildWindow), -21) << "grown once, as a window of its own";
    ScaleGrowFonts(1); // the other windows of the test run as they were
    EXPECT_EQ(ScaleFontGrowth, 0);
    EXPECT_EQ(ScaleGetFontHeight(Label), -10);

    // A window made later gets the growth so far, child windows included.
    auto Later = std::make_unique<QWidget>();
    PixelFont(Later.get(), 12);
    auto *LaterChild = new QWidget(Later.get(), Qt::Window);
    PixelFont(LaterChild, 12);
    // Set directly, so no window changes until ScaleApplyFontGrowth is called: 12 + 3 = 15 pixels
    // for the window and for its child window.
    ScaleFontGrowth = -3;
    ScaleApplyFontGrowth(Later.get());
    EXPECT_EQ(ScaleGetFontHeight(Later.get()), -15);
    EXPECT_EQ(ScaleGetFontHeight(LaterChild), -15);
}

} // namespace
