// The main window's ways into the information window and the finder: the
// Image > Info and File > Find Image Files items, window event 2013, and the
// report commands 3210-3215.
#include "app/Main_F.h"
#include "app/Main_U.h"
#include "core/Events_H.h"
#include "gallery/FileFinder_F.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgProp_L.h"

#include "EventRecorder.h"
#include "TestBuffers.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs as one sequence on a single main form: the menu items bring up the finder and the
// information window, and the later event and report commands then act on that same window. The
// name given to image 0 is the marker looked for in both the property editor and the copied rows.
TEST(MainInfoRows, MenusEventAndReportCommands)
{
    // Declared before Buffers, which is built on it, and so destroyed after it.
    testutil::TEventRecorder Channels;
    Channels.Attach();
    testutil::TTestBuffers Buffers{Channels};
    const PImgBuffer Saved = ActImgBuff;
    PImgBuffer B = Buffers.New("INFOMAIN", 2, 5, 4, 1);
    ActImgBuff = B;
    ImgSetNameText(B, 0, "first");
    auto Form = std::make_unique<TMainForm>();

    Form->Item(QStringLiteral("mniFileFind"))->trigger();
    ASSERT_TRUE(FileFinderForm);
    EXPECT_TRUE(FileFinderForm->isVisible());

    Form->Item(QStringLiteral("mniIMGinfo"))->trigger();
    ASSERT_TRUE(ImgInfoForm);
    EXPECT_TRUE(ImgInfoForm->isVisible());
    EXPECT_EQ(ImgInfoForm->FImgInfoPropEditor->GetString("ImgInfo.Name", ""), "first");
    // Hidden first, since the menu item already left it visible and the event's check would pass
    // regardless.
    ImgInfoForm->hide();
    MainWindowEvent(EvtWndShowInfo, EvtBufPrm(B), 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(ImgInfoForm->isVisible());

    QGuiApplication::clipboard()->clear();
    MainCommand(EvtCmdInfoCopy, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Name\tfirst\r\n"))
        << QGuiApplication::clipboard()->text().toStdString();
    ImgInfoForm->reComment->setPlainText("note");
    ImgInfoForm->reComment->selectAll();
    // The clipboard still holds the copied rows here, so an exact "note" shows that this command
    // replaced them.
    MainCommand(EvtCmdInfoCommentCopy, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "note");

    // Reset by hand because the scope's end would destroy the form only after the two Done calls
    // and the restored ActImgBuff.
    Form.reset();
    FileFinderDone();
    ImgInfoDone();
    ActImgBuff = Saved;
}

} // namespace
