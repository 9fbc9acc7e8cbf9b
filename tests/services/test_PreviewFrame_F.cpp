// The preview pane on its own: what it shows and what it tells its dialog.
#include "TestUtil.h"
#include "platform/Messages.h"
#include "services/PreviewFrame_F.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

// Stands in for the dialog window: records the pane's option messages.
class TOptionSink : public QObject {
public:
    struct TMsg {
        int64_t Which;
        int64_t Value;
        bool operator==(const TMsg &) const = default;
    };
    std::vector<TMsg> Got;

protected:
    bool event(QEvent *E) override
    {
        if (PlatIsMessage(E, WM_FILEDLG_OPTION)) {
            const auto *M = static_cast<TWndMessageEvent *>(E);
            Got.push_back({M->WParam(), M->LParam()});
            return true;
        }
        return QObject::event(E);
    }
};

int64_t Bits(double V) { return std::bit_cast<int64_t>(V); }

} // namespace

TEST(FramePreview, OptionChangesAreSentToTheDialog)
{
    testutil::UseDecimalSeparator Sep('.');
    TFramePreview F;
    TOptionSink Dlg;
    F.ParentHandle = &Dlg;
    F.show();

    F.tbQuality->setValue(35);
    EXPECT_EQ(F.lQuality->text(), "35");
    // A comma typed where the separator is a point still counts; text that
    // is no number sends nothing.
    F.edFramesPerSecond->setText("25,5");
    F.edFramesPerSecond->setText("fast");
    F.edFramesPerSecond->setText("");
    QTest::mouseClick(F.chbxAviCompress, Qt::LeftButton);
    QTest::mouseClick(F.chbxAviCompress, Qt::LeftButton);
    const std::vector<TOptionSink::TMsg> Want = {
        {FileDlgOptJpegQuality, 35},
        {FileDlgOptFramesPerSec, Bits(25.5)},
        {FileDlgOptAviCompress, 0},
        {FileDlgOptAviCompress, 1},
    };
    EXPECT_TRUE(Dlg.Got == Want);

    // With a comma as separator a point is repaired the other way.
    Sep.Set(',');
    Dlg.Got.clear();
    F.edFramesPerSecond->setText("12.25");
    ASSERT_EQ(Dlg.Got.size(), 1u);
    EXPECT_EQ(Dlg.Got[0].Value, Bits(12.25));

    // Without a dialog window nothing is sent, and nothing breaks.
    F.ParentHandle = nullptr;
    F.tbQuality->setValue(50);
    EXPECT_EQ(F.lQuality->text(), "50");
}

TEST(FramePreview, UpdateShowsTheChosenImage)
{
    TFramePreview F;
    auto Fill = [&](int Images, QStringList Texts, int Max) {
        F.ilPreview.Images.clear();
        for (int i = 0; i < Images; ++i) {
            QImage Img(128, 128, QImage::Format_ARGB32);
            Img.fill(QColor(i * 50, 0, 0));
            F.ilPreview.Images.push_back(Img);
        }
        F.FImgInfo = Texts;
        F.ScrollBar1->setRange(0, Max);
    };

    // One image and one text: shown, with its number.
    Fill(1, {"only"}, 0);
    F.UpdateDlgState();
    EXPECT_EQ(F.lbImgIndex->text(), "1 (1)");
    EXPECT_EQ(F.memPreview->toPlainText(), "only");
    EXPECT_FALSE(F.ImagePreview->pixmap().isNull());
    EXPECT_FALSE(F.ScrollBar1->isHidden());
    EXPECT_FALSE(F.lbImgIndex->isHidden());

    // Moving the scroll bar shows the next image.
    Fill(3, {"a", "b", "c"}, 2);
    F.ScrollBar1->setValue(2);
    EXPECT_EQ(F.lbImgIndex->text(), "3 (3)");
    EXPECT_EQ(F.memPreview->toPlainText(), "c");
    EXPECT_EQ(F.ImagePreview->pixmap().toImage().pixelColor(5, 5), QColor(100, 0, 0));

    // A position without both an image and a text clears the preview.
    Fill(3, {"a", "b"}, 2);
    F.UpdateDlgState();
    EXPECT_TRUE(F.ImagePreview->pixmap().isNull());
    EXPECT_TRUE(F.memPreview->toPlainText().isEmpty());
    EXPECT_TRUE(F.ScrollBar1->isHidden());
    EXPECT_TRUE(F.lbImgIndex->isHidden());

    // Clearing empties everything and starts at the first image again.
    Fill(3, {"a", "b", "c"}, 2);
    F.ScrollBar1->setValue(1);
    F.ClearPreview();
    EXPECT_TRUE(F.ilPreview.Images.empty());
    EXPECT_TRUE(F.FImgInfo.isEmpty());
    EXPECT_EQ(F.ScrollBar1->value(), 0);
    EXPECT_TRUE(F.ImagePreview->pixmap().isNull());
}
