// The configuration list: defined and undefined slots, the box, adding,
// deleting and changing the number of slots.
#include "TestUtil.h"
#include "app/Config_U.h"

#include "MessageCatcher.h"
#include "app/ProgMain.h"
#include "app/Settings_U.h"
#include "services/PrmInspect_L.h"

#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

namespace {

// Slots 0 and 2 are named and slot 1 is an undefined hole, which is the starting point of each
// test here. The TKeep members are built before SetUp changes the globals, so they hold the values
// from before the test.
class CfgListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CfgArr.clear();
        CfgNames.clear();
        CfgCount = 0;
        CfgActInd = 0;
        CfgResize(3);
        // An empty name is what makes a slot undefined. It is cleared explicitly because new slots
        // can come with a name of their own, such as "Config.5" further down.
        CfgNames[1].clear();
        CfgNames[0] = QStringLiteral("A");
        CfgNames[2] = QStringLiteral("C");
    }
    void TearDown() override
    {
        CfgComboBox.clear();
        CfgBoxItemsHook = nullptr;
        ToolPropsWatcher.reset();
    }
    testutil::TKeep<std::vector<tConfigProg>> FKeepArr{CfgArr};
    testutil::TKeep<std::vector<QString>> FKeepNames{CfgNames};
    testutil::TKeep<int32_t> FKeepCount{CfgCount};
    testutil::TKeep<int32_t> FKeepAct{CfgActInd};
};

TEST_F(CfgListTest, DefinedSlotsAndBoxPositions)
{
    EXPECT_EQ(CfgCountDefined(), 2);
    EXPECT_EQ(CfgBoxToIndex(0), 0);
    EXPECT_EQ(CfgBoxToIndex(1), 2);
    // Two slots are defined, so the box has positions 0 and 1 and position 2 leads nowhere.
    EXPECT_EQ(CfgBoxToIndex(2), -1);
    EXPECT_EQ(CfgIndexToBox(2), 1);
    EXPECT_EQ(CfgIndexToBox(1), -1);
    EXPECT_EQ(CfgIndexToBox(3), -1);
    EXPECT_EQ(CfgPrevDefined(2), 0);
    EXPECT_EQ(CfgPrevDefined(0), -1);
    EXPECT_EQ(CfgNextDefined(0), 2);
    EXPECT_EQ(CfgNextDefined(2), -1);
    EXPECT_EQ(CfgGetName(5), QString());
    // A name list shorter than the count answers nothing.
    CfgNames.pop_back();
    EXPECT_EQ(CfgBoxToIndex(0), -1);
}

TEST_F(CfgListTest, AddNewReusesTheFirstUndefinedSlotThenAppends)
{
    CfgArr[1].NameConfig = QStringLiteral("kept");
    CfgArr[1].ConfigReady = -1;
    // The hole at index 1 is filled first and named after its index plus one. Only the name is
    // given: the record already in the slot stays as it was.
    EXPECT_EQ(CfgAddNew(), 1);
    EXPECT_EQ(CfgNames[1], QStringLiteral("Config.2"));
    EXPECT_EQ(CfgArr[1].NameConfig, QStringLiteral("kept"));
    EXPECT_EQ(CfgArr[1].ConfigReady, -1);

    // No hole is left now, so the list grows from three slots to four and the new record starts
    // with defaults.
    EXPECT_EQ(CfgAddNew(), 3);
    EXPECT_EQ(CfgCount, 4);
    ASSERT_EQ(CfgArr.size(), 4u);
    EXPECT_EQ(CfgNames[3], QStringLiteral("Config.4"));
    EXPECT_EQ(CfgArr[3].NameConfig, QStringLiteral("Config.4"));
    EXPECT_EQ(CfgArr[3].ConfigReady, 0);
}

TEST_F(CfgListTest, DeleteNeverTakesTheLastSlotAndDropsTheToolWatch)
{
    ToolPropsWatcher = std::make_unique<TPrmInspect>();
    CfgDelete(2);
    EXPECT_TRUE(CfgNames[2].isEmpty());
    EXPECT_EQ(CfgCount, 3);
    EXPECT_EQ(ToolPropsWatcher, nullptr);
    // An index outside the list is ignored.
    CfgDelete(7);
    CfgResize(1);
    CfgDelete(0);
    EXPECT_EQ(CfgNames[0], QStringLiteral("A"));
}

TEST_F(CfgListTest, ShrinkingPastTheActiveSlotAppliesTheLastOne)
{
    testutil::TMessageCatcher Catch;
    const bool Starting = ProgIsStarting;
    ProgIsStarting = false;
    CfgActInd = 2;
    // Slot 2 falls away, so the active index moves from 2 to 1, the last slot left.
    CfgSetCount(2);
    EXPECT_EQ(CfgActInd, 1);
    EXPECT_EQ(CfgArr.size(), 2u);
    // Slot 1 holds only defaults: applying it says so.
    EXPECT_EQ(Catch.Messages.size(), 1);
    Catch.Messages.clear();
    CfgSetCount(2);
    // Neither an unchanged count nor growth moves the active slot, so nothing is applied and no
    // message appears.
    CfgSetCount(5);
    EXPECT_TRUE(Catch.Messages.isEmpty());
    EXPECT_EQ(CfgNames[4], QStringLiteral("Config.5"));
    CfgSetCount(CfgCountMax + 50);
    EXPECT_EQ(CfgCount, CfgCountMax);
    ProgIsStarting = Starting;
}

TEST_F(CfgListTest, FillBoxAndSelect)
{
    QComboBox Box;
    CfgComboBox = &Box;
    CfgBoxItemsHook = [](QObject *B, const QStringList &Items) {
        auto *C = static_cast<QComboBox *>(B);
        C->clear();
        C->addItems(Items);
    };
    CfgActInd = 2;
    CfgArr[2].NameConfig = QStringLiteral("Own name");
    CfgFillBox();
    // The undefined slot 1 is left out, so slot 2 stands at box position 1.
    ASSERT_EQ(Box.count(), 2);
    EXPECT_EQ(Box.itemText(1), QStringLiteral("C"));
    EXPECT_EQ(Box.currentIndex(), 1);
    EXPECT_EQ(Box.toolTip(), QStringLiteral("Own name"));
    CfgSelect(0);
    EXPECT_EQ(CfgActInd, 0);
    EXPECT_EQ(Box.currentIndex(), 0);
    EXPECT_EQ(Box.toolTip(), CfgArr[0].NameConfig);
}

} // namespace
