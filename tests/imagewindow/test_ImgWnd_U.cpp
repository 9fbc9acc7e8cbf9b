// The image-window layer for images without a window: the events it posts
// for placement, its answers and the readout texts.
#include "TestUtil.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgSample_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"

#include <gtest/gtest.h>

namespace {

// Works on a plain buffer of three images that has no windows. Only image 1 has data, 7 x 5
// samples, and both server ids are real ones so that queued events can be compared field by field.
class ImgWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the ids below are fetched, and leaves an empty queue for the tests that
        // expect one.
        EvtInit();
        Buff.NameBuff = "TEST";
        Buff.WindowServerID = ImgWndGetServerID();
        Buff.BufferServerID = EvtRegisterServer(EvtNameBufferServer);
        Buff.ImgArr.resize(3);
        ASSERT_TRUE(ArrCreate(Buff.ImgArr[1].hImgZ, 7, 5, 1, itWord));
    }
    void TearDown() override
    {
        ArrFree(Buff.ImgArr[1].hImgZ);
        // Waiting events carry the address of Buff, which ends with the fixture, so none may stay
        // in the queue.
        EvtInit();
    }

    // (server, event, nPrm1, nPrm2) of every waiting event.
    std::vector<std::array<intptr_t, 4>> Queue() const
    {
        std::vector<std::array<intptr_t, 4>> R;
        for (const tMessageEP &M : EvtQueueItems())
            R.push_back({M.hServerEP, M.EventID, M.nPrm1, M.nPrm2});
        return R;
    }

    tImgBuff Buff;
};

TEST_F(ImgWndTest, ServerIsRegisteredOnce)
{
    // SetUp has asked for the id once already, so the server exists by now and both calls only
    // look it up.
    const intptr_t Id = ImgWndGetServerID();
    EXPECT_EQ(ImgWndGetServerID(), Id);
    EXPECT_EQ(EvtFindServer("IMGWND_SERVER"), Id);
}

TEST_F(ImgWndTest, PlacementPostsRepaintAndToolsFittedWhenForced)
{
    const intptr_t B = reinterpret_cast<intptr_t>(&Buff);
    ImgWndUpdatePlacement(&Buff, 1, false);
    EXPECT_TRUE(Queue().empty()) << "no zoom change, no force";

    ImgWndUpdatePlacement(&Buff, 1, true);
    // The order counts: the window server's event is queued ahead of the buffer server's, and both
    // carry the buffer address and the image index.
    const std::vector<std::array<intptr_t, 4>> Expected{{Buff.WindowServerID, 2014, B, 1},
                                                        {Buff.BufferServerID, 1007, B, 1}};
    EXPECT_EQ(Queue(), Expected);
}

TEST_F(ImgWndTest, PlacementSkipsWhatItMustNotTouch)
{
    // Index 3 is one past the end of the three images. Even force must not post for a bad index or
    // a null buffer.
    ImgWndUpdatePlacement(&Buff, 3, true);
    ImgWndUpdatePlacement(&Buff, -1, true);
    ImgWndUpdatePlacement(nullptr, 0, true);
    // A single-window buffer places only its active image.
    Buff.flgSingleForm = -1;
    Buff.iActImg = 0;
    // Index 2 is valid but not the active image 0, so force does not help. The call for image 0
    // below posts the usual pair.
    ImgWndUpdatePlacement(&Buff, 2, true);
    EXPECT_TRUE(Queue().empty());
    ImgWndUpdatePlacement(&Buff, 0, true);
    EXPECT_EQ(Queue().size(), 2u);
}

TEST_F(ImgWndTest, PendingZoomStepIsDroppedWithoutWindow)
{
    tImg &Img = Buff.ImgArr[1];
    Img.DataHdrImg.ZoomCoeffImg = -4;
    // A pending step in from code -4. With no window to place it is cleared rather than kept for a
    // later call, and the zoom code stays as it was.
    Img.OprHdrImg.ZoomImgSign = 1;
    ImgWndUpdatePlacement(&Buff, 1, false);
    EXPECT_EQ(Img.OprHdrImg.ZoomImgSign, 0);
    EXPECT_EQ(Img.DataHdrImg.ZoomCoeffImg, -4);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ImgWndTest, VisibleRectOfAnImageWithoutWindowIsTheWholeImage)
{
    TRect R;
    ImgWndGetVisibleRect(&Buff, 1, R);
    // The corners are inclusive: 7 x 5 samples give columns 0..6 and rows 0..4.
    EXPECT_EQ(R, (TRect{0, 0, 6, 4}));
    // An index outside the buffer still fills R, with a small fixed rectangle, so the old contents
    // do not survive.
    ImgWndGetVisibleRect(&Buff, 5, R);
    EXPECT_EQ(R, (TRect{0, 0, 1, 1}));
}

TEST_F(ImgWndTest, InfoTexts)
{
    // Pins the decimal sign, because the texts below print fractions and would otherwise vary with
    // the settings of the machine.
    testutil::UseDecimalSeparator Comma(',');
    tImg &Img = Buff.ImgArr[1];
    Img.OprHdrImg.InfoToolCoord.ToolUnitName = "<$nm$>";
    Img.OprHdrImg.InfoToolCoord.ToolCoordInf = "X: 3 Y: 4";
    Img.DataHdrImg.EMSMagnification = 25000;
    Img.DataHdrImg.EMSHightVoltage = 300500;
    Img.DataHdrImg.EMSEnergy = 12.5f;

    QString Text, Info;
    // The third argument picks the left text (0 the unit without its <$ $> marks, 1 the
    // coordinates), the fourth the value shown in Info.
    ImgWndInfoTexts(&Buff, 1, 0, 0, Text, Info);
    EXPECT_EQ(Text, "nm");
    EXPECT_EQ(Info, "Magn:25000");
    ImgWndInfoTexts(&Buff, 1, 1, 1, Text, Info);
    EXPECT_EQ(Text, "X: 3 Y: 4");
    // The stored 300500 is shown in thousands, hence 300,5.
    EXPECT_EQ(Info, "HV:300,5");
    ImgWndInfoTexts(&Buff, 1, 0, 2, Text, Info);
    EXPECT_EQ(Info, "eV:12,5");

    // The marker text shows that a bad index writes to neither output.
    Text = Info = "kept";
    ImgWndInfoTexts(&Buff, 9, 0, 0, Text, Info);
    EXPECT_EQ(Text, "kept");
    EXPECT_EQ(Info, "kept");
}

} // namespace
