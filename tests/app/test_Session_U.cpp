// The session step of the start-up with the real restore of the image-file
// layer: a left-over session file and saved images lead to the question and,
// answered Yes, to the images coming back.
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "app/Session_U.h"
#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Config_H.h"
#include "core/Format_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgBuff_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Runs the session step against temporary settings and swap folders, with a one-image 4 x 4 byte
// buffer as the current one. SetUp saves the three globals it replaces; TearDown puts them back.
class ProgSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedRoot = ProgSettingsRoot;
        SavedSwap = ArrSwapFolder;
        SavedAct = ActImgBuff;
        ProgSettingsRoot = testutil::MakeTempFolder("session") + "/";
        ASSERT_TRUE(ArrSetSwapFolder(testutil::MakeTempFolder("swap")));
        ASSERT_TRUE(ImgBuffCreate(&Buff, 1, 4, 4, QStringLiteral("SESSB"), itByte, false));
        ActImgBuff = &Buff;
    }
    void TearDown() override
    {
        // This has to run while the settings root is still the temporary folder, since the
        // Session.xml it deletes is looked up there.
        ProgSessionShutDown();
        ImgBuffDestroy(&Buff);
        ActImgBuff = SavedAct;
        ArrSetSwapFolder(SavedSwap);
        ProgSettingsRoot = SavedRoot;
    }
    // The side file and swap file of a 3 x 2 Word image k + 40 saved as
    // image 0 of the current buffer.
    void SaveImageForRestore()
    {
        tImgBuff Src;
        ASSERT_TRUE(ImgBuffCreate(&Src, 1, 3, 2, QStringLiteral("SRC"), itWord, false));
        // The side data is taken from a live image, so it must be read before the source buffer is
        // destroyed.
        const QByteArray Side = ImgSwapInfoBytes(&Src, 0);
        ImgBuffDestroy(&Src);
        // The file name is built from the name given to the buffer in SetUp and the image index,
        // here SESSB and 00000.
        const QString Base = ArrSwapFolder + "SESSB_00000.RAWVO";
        QFile F(Base + ".AINFO");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Side);
        QByteArray B;
        TByteWriter Wr(B);
        // The swap file holds an 8-byte signature, width 3, height 2, the item type, then six
        // 16-bit values 40 to 45.
        Wr.WriteBytes("RAWVO001", 8);
        Wr.WriteI32(3);
        Wr.WriteI32(2);
        Wr.WriteI32(itWord);
        for (uint16_t k = 0; k < 6; ++k)
            Wr.WriteU16(uint16_t(k + 40));
        QFile S(Base);
        ASSERT_TRUE(S.open(QIODevice::WriteOnly));
        S.write(B);
    }
    void LeaveSessionFile(TDateTime Start)
    {
        QFile F(ProgSettingsRoot + "Session.xml");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("<?xml version=\"1.0\"?>\n<PictoraViewer><Session><LastStart>" + FloatToStr(Start).toUtf8() +
                "</LastStart></Session></PictoraViewer>\n");
    }
    tImgBuff Buff;
    QString SavedRoot, SavedSwap;
    PImgBuffer SavedAct = nullptr;
};

TEST_F(ProgSessionTest, LeftOverSessionWithSavedImagesAsksAndRestores)
{
    SaveImageForRestore();
    LeaveSessionFile(PlatNow() - 1.0);
    QString Asked;
    MsgCreateForm();
    // The answer is armed before the start-up call, because the question is asked inside that
    // call.
    testutil::OnMessageBoxNow([&Asked](TMessagesForm &F) {
        Asked = F.lblMsg->text();
        F.btnMsg1->click(); // Yes
    });
    EXPECT_TRUE(ProgSessionStartUp());
    EXPECT_TRUE(Asked.startsWith("Pictora Viewer has detect not valid previous exit."));
    // The restore replaced the 4 x 4 byte image of SetUp: the item type is now Word, and elements
    // 0 and 5 hold 0 + 40 and 5 + 40.
    const int32_t h = Buff.ImgArr[0].hImgZ;
    EXPECT_EQ(ArrGetItemType(h), itWord);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    const auto *P = static_cast<const uint16_t *>(ArrGetData(h));
    EXPECT_EQ(P[0], 40);
    EXPECT_EQ(P[5], 45);
    ArrCloseSession(h, ArrSessionRead);
    EXPECT_TRUE(QDir(ArrSwapFolder).entryList({"*.AINFO"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(ProgSettingsRoot + "Session.xml"));
}

TEST_F(ProgSessionTest, CleanEndAsksNothingAndShutDownDeletesTheFile)
{
    SaveImageForRestore(); // saved data, but the last run ended cleanly
    testutil::TMessageBoxCollector Boxes;
    // With no Session.xml left behind, the saved image alone raises no question, and image 0 keeps
    // its byte type.
    EXPECT_FALSE(ProgSessionStartUp());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_EQ(ArrGetItemType(Buff.ImgArr[0].hImgZ), itByte);
    EXPECT_TRUE(QFile::exists(ProgSettingsRoot + "Session.xml"));
    // TearDown calls the shut-down once more, so it must also cope with a file that is already
    // gone.
    ProgSessionShutDown();
    EXPECT_FALSE(QFile::exists(ProgSettingsRoot + "Session.xml"));
}

} // namespace
