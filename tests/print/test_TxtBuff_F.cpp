// The text buffer window as readouts use it: lines added, cleared and shown.
#include "print/TxtBuff_F.h"

#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class TxtBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TxtBuffDone();
        TxtBuffInit();
    }
    void TearDown() override { TxtBuffDone(); }
};

TEST_F(TxtBuffTest, LinesAreAppendedWithTheirIndexes)
{
    EXPECT_TRUE(TxtBuffClearOnAdd);
    TxtBuffClear();
    EXPECT_TRUE(TxtEditorForm.isNull()) << "clearing creates no window";

    EXPECT_EQ(TxtBuffAddLine("first"), 0);
    ASSERT_FALSE(TxtEditorForm.isNull());
    EXPECT_FALSE(TxtEditorForm->isVisible()) << "adding does not show";
    EXPECT_EQ(TxtBuffAddLine(""), 1);
    EXPECT_EQ(TxtBuffAddLine("third"), 2);
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), "first\n\nthird");

    TxtBuffClear();
    EXPECT_TRUE(TxtEditorForm->TextBuffREdit->toPlainText().isEmpty());
    EXPECT_EQ(TxtBuffAddLine("again"), 0);
}

TEST_F(TxtBuffTest, ShowCreatesAndShowsTheOneWindow)
{
    TxtBuffShow();
    ASSERT_FALSE(TxtEditorForm.isNull());
    EXPECT_TRUE(TxtEditorForm->isVisible());
    EXPECT_EQ(TxtEditorForm->windowTitle(), "Text Editor");
    TTxtEditorForm *First = TxtEditorForm;
    TxtBuffAddLine("x");
    TxtBuffShow();
    EXPECT_EQ(TxtEditorForm.data(), First);
}

} // namespace
