// The graph buffer's logic: drag texts both ways (a count from outside is
// checked against the fields), deletion with locks, selection by clicks,
// the colours new spectra get, renames that keep the extension, and the
// preview curve drawn into an image.
#include "graphs/SpcBuff_U.h"

#include "core/Array_L.h"
#include "core/ImgTool_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class SpcBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpcBuffDone();
        SpcBuffInit();
        h = SpcBuffGetHandle();
    }
    void TearDown() override { SpcBuffDone(); }

    // Adds named spectra of Len points each.
    void Add(std::initializer_list<const char *> Names, int32_t Len = 4)
    {
        for (const char *N : Names) {
            std::vector<double> X(static_cast<size_t>(Len)), Y(static_cast<size_t>(Len));
            for (int32_t i = 0; i < Len; ++i) {
                X[size_t(i)] = i;
                Y[size_t(i)] = i * i;
            }
            ASSERT_TRUE(SpcBuffAddCurve(-1, -1, X, Y, QString::fromLatin1(N), {}, {}, {}));
        }
    }
    QStringList Names() const
    {
        QStringList R;
        for (int32_t i = 0; i < SpcBuffGetSpcCount(h, 0); ++i)
            R << SpcDataBuffGetSpcName(h, 0, i);
        return R;
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> R;
        for (int32_t i = 0; i < SpcBuffGetSpcCount(h, 0); ++i)
            if (SpcBuffIsSpcSelected(h, 0, i))
                R.push_back(i);
        return R;
    }
    int32_t h = -1;
};

TEST(SpcBuffDragText, MadeAsTheOtherSideReadsIt)
{
    EXPECT_EQ(SpcBuffMakeDragText(3, 0, {2}), QStringLiteral("SPC;1;3;0;2"));
    EXPECT_EQ(SpcBuffMakeDragText(3, 0, {1, 3}), QStringLiteral("SPC;2;3;0;1;3;"));
    int32_t n = 0, hb = 0, p = 0;
    std::vector<int32_t> Idx;
    ASSERT_TRUE(SpcBuffParseDragText(SpcBuffMakeDragText(7, 1, {4, 0, 9}), n, hb, p, Idx));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(hb, 7);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(Idx, (std::vector<int32_t>{4, 0, 9}));
}

TEST(SpcBuffDragText, RefusesWhatDoesNotNameSpectra)
{
    const struct {
        const char *Text;
        bool Ok;
    } Cases[] = {
        {"SPC;1;3;0;2", true},
        {"SPC;2;3;0;1;3;", true},
        {"SPC;2;3;0;1;", false},          // one index missing
        {"IMG;1;3;0;2", false},           // another tag
        {"SPC;x;3;0;2", false},           // count not a number
        {"SPC;1;3;p;2", false},           // package not a number
        {"SPC;1;3;0;two", false},         // index not a number
        {"SPC;-1;3;0;2", false},          // negative count
        {"SPC;0;3;0;", false},            // nothing named
        {"SPC;2147483647;3;0;1;", false}, // a count the fields cannot hold
        {"SPC;99999999999;3;0;1", false}, // past the integer range
        {"SPC;1;3", false},
        {"", false},
    };
    for (const auto &C : Cases) {
        int32_t n = -5, hb = -5, p = -5;
        std::vector<int32_t> Idx;
        EXPECT_EQ(SpcBuffParseDragText(QString::fromLatin1(C.Text), n, hb, p, Idx), C.Ok) << C.Text;
        if (!C.Ok) {
            EXPECT_TRUE(Idx.empty()) << C.Text;
        }
    }
}

TEST_F(SpcBuffTest, DeletionSparesLockedSpectraOnly)
{
    // Delete All removes every unlocked spectrum, also those after a locked one.
    Add({"A", "L", "B"});
    SpcBuffSetLocked(h, 0, 1, true);
    SpcBuffDeleteAll(h, 0);
    EXPECT_EQ(Names(), QStringList{"L"});
    EXPECT_EQ(SpcBuffGetActiveSpc(), 0);

    // Delete with two selected, one locked: the locked one stays selected.
    Add({"C", "D"});
    SpcBuffSetSelected(h, 0, 0, true);
    SpcBuffSetSelected(h, 0, 2, true);
    SpcBuffDelete(h, 0);
    EXPECT_EQ(Names(), (QStringList{"L", "C"}));
    EXPECT_EQ(Selected(), std::vector<int32_t>{0});

    // None selected: the active spectrum goes, and the last one becomes active.
    SpcBuffSetSelected(h, 0, 0, false);
    SpcBuffSetLocked(h, 0, 0, false);
    ASSERT_EQ(SpcBuffGetActiveSpc(), 1);
    SpcBuffDelete(h, 0);
    EXPECT_EQ(Names(), QStringList{"L"});
    EXPECT_EQ(SpcBuffGetActiveSpc(), 0);
    SpcBuffDelete(h, 0);
    EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 0);
    EXPECT_EQ(SpcBuffGetActiveSpc(), -1);
    SpcBuffDelete(h, 0); // nothing left: nothing happens
}

TEST_F(SpcBuffTest, ClicksSelectAsTheListDoes)
{
    Add({"0", "1", "2", "3", "4", "5", "6"});
    SpcBuffSetSelected(h, 0, 6, true);
    SpcBuffSelectByClick(5, 2, ssShift | ssCtrl);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3, 4, 5}));
    SpcBuffSelectByClick(2, 2, 0); // the pressed item again keeps the selection
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3, 4, 5}));
    SpcBuffSelectByClick(2, 3, ssCtrl);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 4, 5}));
    SpcBuffSelectByClick(3, 0, 0);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SpcBuffTest, ChecksAndLocksOfTheSelection)
{
    Add({"a", "b", "c"});
    SpcBuffSetSelected(h, 0, 0, true);
    SpcBuffSetSelected(h, 0, 2, true);
    SpcBuffSetChecked(h, 0, 2, true, true);
    SpcBuffToggleCheckedSelected(h, 0); // one is checked: all selected uncheck
    EXPECT_FALSE(SpcBuffIsSpcChecked(h, 0, 0));
    EXPECT_FALSE(SpcBuffIsSpcChecked(h, 0, 2));
    SpcBuffToggleCheckedSelected(h, 0);
    EXPECT_TRUE(SpcBuffIsSpcChecked(h, 0, 0));
    EXPECT_FALSE(SpcBuffIsSpcChecked(h, 0, 1));
    EXPECT_TRUE(SpcBuffIsSpcChecked(h, 0, 2));
    EXPECT_FALSE(SpcBuffIsSpcChecked(h, 0, 3)); // past the end
    SpcBuffToggleLockedSelected(h, 0);
    EXPECT_TRUE(SpcBuffIsSpcLocked(h, 0, 0) && SpcBuffIsSpcLocked(h, 0, 2) && !SpcBuffIsSpcLocked(h, 0, 1));
    EXPECT_EQ(SpcBuffFindSelected(h, 0), 0);
    SpcBuffInvertSelection(h, 0);
    EXPECT_EQ(Selected(), std::vector<int32_t>{1});
}

TEST_F(SpcBuffTest, NewSpectraTakeThePaletteInTurn)
{
    TGraphColors Pal;
    ASSERT_TRUE(GraphPaletteGetColors(0, Pal));
    ASSERT_GE(Pal.size(), 3u);
    const size_t n = Pal.size();
    for (size_t i = 0; i <= n; ++i)
        Add({"s"});
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(TColor(SpcDataBuffGetSpcColor(h, 0, int32_t(i))), Pal[i].Color) << i;
    EXPECT_EQ(TColor(SpcDataBuffGetSpcColor(h, 0, int32_t(n))), Pal[0].Color); // wraps
    SpcBuffSetSpcColor(h, 0, 1, 0x00123456);                                  // foreign
    EXPECT_EQ(TColor(SpcBuffNextColor(h, 0, 2)), Pal[0].Color);
    EXPECT_EQ(TColor(SpcBuffNextColor(h, 0, 0)), Pal[0].Color);
}

TEST_F(SpcBuffTest, RenameKeepsTheExtensionAndRespectsLocks)
{
    Add({"scan.spt", "plain", "a.b.txt"});
    SpcBuffRenameSpc(h, 0, 0, QStringLiteral("first"));
    SpcBuffRenameSpc(h, 0, 1, QStringLiteral("second"));
    SpcBuffRenameSpc(h, 0, 2, QString());
    EXPECT_EQ(Names(), (QStringList{"first.spt", "second", "a.b.txt"}));
    EXPECT_EQ(SpcBuffNameBase(QStringLiteral("a.b.txt")), QStringLiteral("a.b"));
    EXPECT_EQ(SpcBuffNameExt(QStringLiteral("plain")), QString());
}

TEST_F(SpcBuffTest, CurveFillsTheBitmapAndSkipsValuesThatAreNotFinite)
{
    // 0 .. 10 over 11 points into 11 x 11: the line runs corner to corner.
    std::vector<double> X(11), Y(11);
    for (int i = 0; i < 11; ++i) {
        X[size_t(i)] = i;
        Y[size_t(i)] = i;
    }
    Y[5] = NAN;
    Y[7] = INFINITY;
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, X, Y, QStringLiteral("c"), {}, {}, {}));
    QImage Img(11, 11, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(Qt::black);
        SpcBuffDrawCurve(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), P);
    }
    // Point i at (i, round(1.1 * (10 - i))): the range is not spoilt by the
    // infinite value, and the line bridges the gaps.
    EXPECT_EQ(Img.pixel(10, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(9, 1), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(3, 8), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(0, 0), qRgb(255, 255, 255));

    // A flat curve lies on the top line.
    std::vector<double> Flat(4, 2.5), FX{0, 1, 2, 3};
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, FX, Flat, QStringLiteral("f"), {}, {}, {}));
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(Qt::black);
        SpcBuffDrawCurve(SpcDataBuffGetArr(h, 0, 1, SDB_KIND_Y), P);
    }
    EXPECT_EQ(Img.pixel(5, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(SpcBuffTest, WindowHearsOfRebuildsAndActiveChanges)
{
    int32_t Count = -1, Index = -2, Repaints = 0;
    SpcBuffWndHooks.RebuildList = [&](int32_t n) { Count = n; };
    SpcBuffWndHooks.SetItemIndex = [&](int32_t i) { Index = i; };
    SpcBuffWndHooks.RepaintList = [&] { ++Repaints; };
    Add({"a", "b"});
    EXPECT_EQ(Count, 2);
    EXPECT_EQ(Index, 1);
    SpcBuffSetActiveSpc(h, 0, 0);
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(h, 0), 0);
    SpcBuffSetActiveSpc(h, 0, 5); // no such spectrum
    EXPECT_EQ(SpcBuffGetActiveSpc(), 0);
    EXPECT_GT(Repaints, 0);

    // Another buffer's spectrum is made active in that buffer only.
    const int32_t Other = SpcDataBuffCreate(1, 3, 4, BDT_FLOAT64);
    ASSERT_NE(Other, -1);
    Index = -2;
    SpcBuffSetActiveSpc(Other, 0, 1);
    EXPECT_EQ(SpcDataBuffGetActiveSpc(Other, 0), 1);
    EXPECT_EQ(SpcBuffGetActiveSpc(), 0);
    EXPECT_EQ(Index, -2);
    SpcDataBuffFree(Other);
    SpcBuffWndHooks = {};
}

TEST_F(SpcBuffTest, AccessorsPassSinglePrecision)
{
    Add({"a"});
    TArrSessions S;
    ASSERT_TRUE(S.Open({SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X)}, SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y)));
    EXPECT_TRUE(SpcBuffPutY(0, 1, 1.25));
    EXPECT_DOUBLE_EQ(SpcBuffGetY(0, 1), 1.25);
    S.Close();
    {
        const TArrSession W(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X), ArrSessionWrite);
        EXPECT_TRUE(SpcBuffPutX(0, 1, 7.5));
    }
    EXPECT_DOUBLE_EQ(SpcBuffGetX(0, 1), 7.5);
    EXPECT_FALSE(SpcBuffPutY(3, 0, 1));
}

} // namespace
