// The Tool visibility pop-up on offscreen image windows.
#include "../imagewindow/ImgWndTestEnv.h"

#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgWndToolVis_F.h"
#include "tools/ImgWndToolVis_U.h"

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

using namespace testutil;

namespace {

// Builds image windows that all carry a visible line, opens the visibility pop-up over them and
// checks what its rows and buttons do to each image. Shown() prepares the buffer, ToolVisShowAt()
// fills and places the form, and Click() flips a row as a user would. The form, ToolVisBuff and
// ToolVisTypes are globals shared by the tests, so a test must call ToolVisShowAt() before it
// touches a row, and TearDown() resets them.
class ToolVis : public ImgWndFixture {
protected:
    void TearDown() override
    {
        // The form goes first, while the buffer it works on still exists; the globals are then
        // cleared so that the next test starts without them.
        delete ImgWndToolVisForm.data();
        ToolVisBuff = nullptr;
        ToolVisTypes.clear();
        ImgWndFixture::TearDown();
    }
    PImgBuffer Shown(const QString &Name, int32_t Count)
    {
        PImgBuffer B = Make(Name, Count, 20, 10);
        B->VisBtnToolsWnd.fill(false);
        // Six buttons are switched on, but only four get a row: ttAnalyzeParticles and 14 are
        // there to be left out of the list.
        for (const int32_t T : {int32_t(ttCursor), int32_t(ttLine), int32_t(ttRectangle), int32_t(ttAnalyzeParticles),
                                int32_t(ttLegend), 14})
            B->VisBtnToolsWnd[size_t(T)] = true;
        for (int32_t I = 0; I < Count; ++I) {
            ImgWndShow(B, I, true);
            ImgSetBkgVisTools(B, I, true);
            // The current type is the rectangle, so the line's row acts on a type that is not
            // current.
            ImgToolSetCurrType(B, I, ttRectangle, -1);
            ImgToolSetVisible(B, I, ImgToolCreate(B, I, ttLine, -1), true);
            ImgSetToolBkgVisible(B, I, ttLine, true);
        }
        // Flushes what the setup posted, so that the queue read later holds only what the test
        // itself caused.
        Deliver();
        Events.Delivered();
        return B;
    }
    static QStringList Rows()
    {
        QStringList R;
        for (int32_t I = 0; I < ImgWndToolVisForm->clbToolVisList->count(); ++I)
            R << ImgWndToolVisForm->clbToolVisList->item(I)->text();
        return R;
    }
    static void Click(int32_t Row)
    {
        QListWidget *L = ImgWndToolVisForm->clbToolVisList;
        QListWidgetItem *It = L->item(Row);
        ASSERT_NE(It, nullptr) << Row;
        // Changing the state makes the list widget emit itemChanged, so the form reacts without a
        // mouse event.
        It->setCheckState(It->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // -1 (and a failure) when there is none: a missing line must not pass
    // for a hidden one.
    int32_t LineOf(PImgBuffer B, int32_t I)
    {
        int32_t T = -1;
        EXPECT_TRUE(ImgToolFindNext(B, I, ttLine, -1, T)) << "no line on image " << I;
        return T;
    }
};

TEST_F(ToolVis, ListsTheNamedTypesOfTheStrip)
{
    PImgBuffer B = Shown(QStringLiteral("VIS"), 1);
    ASSERT_TRUE(ToolVisShowAt(B, 10, 10));
    EXPECT_EQ(Rows(), (QStringList{ImgToolTypeName(ttCursor), ImgToolTypeName(ttLine), ImgToolTypeName(ttRectangle),
                                   ImgToolTypeName(ttLegend)}));
    // Runs parallel to the rows: row 1 is the line and row 2 the rectangle, which the other tests
    // rely on.
    EXPECT_EQ(ToolVisTypes, (std::vector<int32_t>{ttCursor, ttLine, ttRectangle, ttLegend}));
    EXPECT_EQ(ImgWndToolVisForm->clbToolVisList->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(ImgWndToolVisForm->windowTitle(), QStringLiteral("Tool visibility"));
    EXPECT_EQ(ImgWndToolVisForm->HelpContext, 10400);
    EXPECT_TRUE(ImgWndToolVisForm->isVisible());
    // As wide as the longest name + 30, or the buttons + 40.
    TImgWndToolVisForm &F = *ImgWndToolVisForm;
    const QFontMetrics M(F.clbToolVisList->font());
    int32_t Longest = 0;
    for (const QString &S : Rows())
        Longest = std::max(Longest, int32_t(M.horizontalAdvance(S)));
    // The 10 here and the 30 below make up the buttons' 40: buttons of 160 in all give a width of
    // 200 if no name is longer than 170.
    const int32_t Buttons = F.btnCheckAll->sizeHint().width() + F.btnUncheckAll->sizeHint().width() + 10;
    EXPECT_EQ(F.width(), std::max(Longest, Buttons) + 30);
    F.hide();
}

TEST_F(ToolVis, ARowAppliesToEveryImage)
{
    PImgBuffer B = Shown(QStringLiteral("ROWS"), 3);
    ImgSetBkgVisTools(B, 2, false);
    ToolVisShowAt(B, 0, 0);
    Click(1); // Line off
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_FALSE(ImgIsToolBkgVisible(B, I, ttLine)) << I;
    // Background visibility on: the lines hide at once and the window renders.
    EXPECT_FALSE(ImgToolGetVisible(B, 0, LineOf(B, 0)));
    EXPECT_FALSE(ImgToolGetVisible(B, 1, LineOf(B, 1)));
    // Off: only the switch.
    EXPECT_TRUE(ImgToolGetVisible(B, 2, LineOf(B, 2)));
    // P2 carries the image index. Image 2 must be missing, as its line did not change.
    std::vector<intptr_t> Rendered;
    for (const TRecEvent &E : Events.Queued())
        if (E.Window && E.Id == EvtWndRender)
            Rendered.push_back(E.P2);
    EXPECT_EQ(Rendered, (std::vector<intptr_t>{0, 1}));

    // The current type's row changes only the switch.
    const int32_t R = ImgToolCreate(B, 0, ttRectangle, -1);
    ImgToolSetVisible(B, 0, R, true);
    ImgSetToolBkgVisible(B, 0, ttRectangle, true);
    // The switch was set behind the form's back; without a refill the row could still be unchecked
    // and the click would turn it on.
    ToolVisFillList(B);
    ASSERT_EQ(ImgWndToolVisForm->clbToolVisList->item(2)->checkState(), Qt::Checked);
    Click(2);
    EXPECT_FALSE(ImgIsToolBkgVisible(B, 0, ttRectangle));
    EXPECT_TRUE(ImgToolGetVisible(B, 0, R));
}

TEST_F(ToolVis, CheckAllAppliesToTheSelectedImages)
{
    PImgBuffer B = Shown(QStringLiteral("SEL"), 4);
    ToolVisShowAt(B, 0, 0);
    for (int32_t I = 0; I < 4; ++I)
        ImgSetSelected(B, I, I == 1 || I == 3);
    QTest::mouseClick(ImgWndToolVisForm->btnUncheckAll, Qt::LeftButton);
    for (int32_t I = 0; I < 4; ++I)
        EXPECT_EQ(ImgIsToolBkgVisible(B, I, ttLine), I == 0 || I == 2) << I;
    // The rows show what was last applied, even though images 0 and 2 still have their line
    // switched on.
    for (int32_t Row = 0; Row < ImgWndToolVisForm->clbToolVisList->count(); ++Row)
        EXPECT_EQ(ImgWndToolVisForm->clbToolVisList->item(Row)->checkState(), Qt::Unchecked);
}

TEST_F(ToolVis, WithoutABufferTheMarkGoesBack)
{
    PImgBuffer B = Shown(QStringLiteral("NONE"), 1);
    ToolVisShowAt(B, 0, 0);
    ToolVisBuff = nullptr;
    const Qt::CheckState Was = ImgWndToolVisForm->clbToolVisList->item(1)->checkState();
    // Click() flips the mark itself, so finding the old state afterwards proves that the form put
    // it back.
    Click(1);
    EXPECT_EQ(ImgWndToolVisForm->clbToolVisList->item(1)->checkState(), Was);
    EXPECT_FALSE(ToolVisApplyOne(0, true));
}

TEST_F(ToolVis, StaysOnTheScreen)
{
    // Already at its first showing, sized before it is placed.
    PImgBuffer B = Shown(QStringLiteral("EDGE"), 1);
    const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
    // Only a few pixels remain right of and below this point, so the form must shift left and up
    // until its edges meet those of the work area.
    ToolVisShowAt(B, Work.right() - 5, Work.bottom() - 5);
    const QRect G = ImgWndToolVisForm->geometry();
    EXPECT_TRUE(Work.contains(G));
    EXPECT_EQ(G.right(), Work.right());
    EXPECT_EQ(G.bottom(), Work.bottom());
    // Where it fits, exactly at the point.
    ImgWndToolVisForm->hide();
    ToolVisShowAt(B, Work.left() + 10, Work.top() + 20);
    EXPECT_EQ(ImgWndToolVisForm->pos(), Work.topLeft() + QPoint(10, 20));
}

} // namespace
