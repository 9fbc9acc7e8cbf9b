/*
 * Checks saving an image window's visible pixels to a picture file, and the cases where saving is
 * refused. A shared fixture shows a gradient window. One test renders that window into memory as a
 * reference, then reads each saved file back and compares the two; the other catches messages to
 * check which refusals give a reason and which stay silent.
 */
#include "files/ImgFile_L.h"

#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"

#include "../imagewindow/ImgWndTestEnv.h"
#include "MessageCatcher.h"
#include "TestUtil.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPicture>

#include <gtest/gtest.h>

namespace {

class SnapshotTest : public testutil::ImgWndFixture {
protected:
    // A shown window of a 40 x 30 gradient at 100%.
    PImgBuffer Shown()
    {
        // The largest value is 4 * 39 + 29 = 185, so the gradient never wraps in uint8_t.
        PImgBuffer B = Make("BUFFER1", 1, 40, 30, [](int32_t x, int32_t y) { return uint8_t(4 * x + y); });
        ImgWndShow(B, 0, true);
        ImgWndUpdatePlacement(B, 0, true);
        Deliver();
        return B;
    }
    QString Dir = testutil::MakeTempFolder("snapshot");
};

// The name's extension picks the picture: TIFF names an 8-bit one, JPEG
// names a 24-bit JPEG; both show the window's pixels. The image keeps its
// file name and acquired flag.
TEST_F(SnapshotTest, TheExtensionPicksThePicture)
{
    PImgBuffer B = Shown();
    ImgSetScanned(B, 0, true);
    const QString Before = B->ImgArr[0].OprHdrImg.DiskFileName;
    QPicture *Pic = nullptr;
    int32_t W = 0, H = 0;
    ASSERT_TRUE(ImgWndSnapshotVisible(B, 0, Pic, W, H, false, true, true, false));
    QImage View(W, H, QImage::Format_RGB32);
    View.fill(Qt::white);
    QPainter P(&View);
    Pic->play(&P);
    // The painter must finish before the picture it played is freed and View is read.
    P.end();
    MetafileFree(Pic);
    // Ties the reference to the source data, here 27, so the loop below can't pass by comparing
    // two blank pictures.
    EXPECT_EQ(qGray(View.pixel(5, 7)), 4 * 5 + 7);
    const struct {
        const char *Name;
        QByteArray Format;
        // Depth as Qt reads it back: a 24-bit JPEG loads as 32. It also picks the tolerance below,
        // exact for 8 and 6 gray levels otherwise.
        int Depth;
    } Cases[] = {{"snap.tif", "tiff", 8}, {"snap.TIFF", "tiff", 8}, {"snap.jpeg", "jpeg", 32}, {"s.JPG", "jpeg", 32}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Dir + "/" + C.Name;
        ASSERT_TRUE(ImgFileSaveSnapshot(B, 0, File));
        QImageReader R(File);
        EXPECT_EQ(R.format(), C.Format);
        const QImage Img = R.read();
        ASSERT_FALSE(Img.isNull());
        EXPECT_EQ(Img.size(), QSize(40, 30));
        EXPECT_EQ(Img.depth(), C.Depth);
        // The window's own picture of its view, pixel for pixel (JPEG within its error).
        for (int32_t Y = 0; Y < 30; ++Y)
            for (int32_t X = 0; X < 40; ++X)
                ASSERT_NEAR(qGray(Img.pixel(X, Y)), qGray(View.pixel(X, Y)), C.Depth == 8 ? 0 : 6) << X << "," << Y;
    }
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.DiskFileName, Before);
    EXPECT_TRUE(ImgIsScanned(B, 0));
}

TEST_F(SnapshotTest, RefusalsAndReasons)
{
    testutil::TMessageCatcher Catcher;
    // Made but never passed to ImgWndShow, so it has no open window.
    PImgBuffer Hidden = Make("SEARCH", 1, 8, 8);
    EXPECT_FALSE(ImgFileSaveSnapshot(Hidden, 0, Dir + "/h.tif"));
    ASSERT_EQ(Catcher.Messages.size(), 1);
    EXPECT_EQ(Catcher.Messages[0], "Create snapshot without opened image window is not allowed.");

    PImgBuffer B = Shown();
    Catcher.Messages.clear();
    EXPECT_FALSE(ImgFileSaveSnapshot(B, 0, Dir + "/s.png")); // no such snapshot type: no message
    EXPECT_FALSE(QFile::exists(Dir + "/s.png"));
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    // Index 3 is outside this one-image buffer. Messages isn't cleared afterwards, so the count of
    // 1 below also requires this refusal to be silent.
    EXPECT_FALSE(ImgFileSaveSnapshot(B, 3, Dir + "/s.tif"));

    const QString Missing = Dir + "/no/such/s.tif";
    EXPECT_FALSE(ImgFileSaveSnapshot(B, 0, Missing));
    ASSERT_EQ(Catcher.Messages.size(), 1);
    EXPECT_EQ(Catcher.Messages[0], "Can not save to file \"" + Missing + "\"\rbecause folder is WRITE PROTECTED")
        << Catcher.Messages[0].toStdString();
}

} // namespace
