/*
 * Runs the gallery windows through their slot functions: creating, showing, clearing, saving and
 * reading galleries, switching the atlas mode and editing folders. A gallery is addressed by slot
 * and kind, and the fixture's Form and Mgr give the window and the manager behind that address for
 * checking. The modified flag steers much of the flow, because clearing, closing or replacing a
 * modified gallery asks first. Tests therefore reset the flag beforehand or register the answer to
 * the message box before the call that opens it. File tests work in temporary folders and answer
 * the file name questions through hooks.
 */
#include "gallery/ImgTreeGallery_U.h"

#include "GalleryFixture.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"

#include "app/Main_F.h"
#include "core/Config_H.h"
#include "core/ProgOptions_H.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "imagebuffer/ImgBuff_L.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

using GallerySlotsTest = testutil::TGallerySlotsTest;

TEST_F(GallerySlotsTest, NewTakesTheShownWindowThenTheNextSlotThenAHiddenOne)
{
    EXPECT_EQ(GalleryNewOrOpen(0, false), 0);
    ASSERT_NE(Form(0), nullptr);
    EXPECT_TRUE(Form(0)->isVisible());
    Mgr(0)->TreeGallery()->Add("/i/a.tif", "", "A");
    // Atlas mode is set here so that the next call has something to undo: asking for a gallery
    // with false switches the shown window back to normal mode.
    GallerySetAtlasMode(0, 0, true);
    EXPECT_EQ(GalleryNewOrOpen(0, false), 0) << "a shown window is brought up again";
    EXPECT_EQ(GalleryGetCount(0, 0), 1) << "keeping its contents";
    EXPECT_FALSE(GalleryGetAtlasMode(0, 0));
    EXPECT_EQ(Form(1), nullptr);

    // Adding an entry marked the gallery as modified, and closing it like that would bring up the
    // save question.
    Mgr(0)->SetIsModified(false);
    CloseWnd(0);
    EXPECT_FALSE(GalleryIsWndVisible(0, 0));
    EXPECT_EQ(GalleryGetCount(0, 0), 0) << "closing empties the gallery";
    EXPECT_EQ(GalleryNewOrOpen(0, false), 1);
    // Closing a window hides it but keeps its slot taken, so slots run out one by one: closing 1
    // leads to 2, closing 2 to 3, and closing 3 leaves no unused slot.
    for (int32_t N = 1; N < 4; ++N) {
        CloseWnd(N);
        if (N < 3) {
            EXPECT_EQ(GalleryNewOrOpen(0, false), N + 1);
        }
    }
    // Every slot holds a hidden window: the first is taken again.
    EXPECT_EQ(GalleryNewOrOpen(0, false), 0);
    EXPECT_TRUE(GalleryIsWndVisible(0, 0));
    // A kind outside 0 and 1 gets no slot, which the call reports as -1.
    EXPECT_EQ(GalleryNewOrOpen(2, false), -1);
}

TEST_F(GallerySlotsTest, WindowsCarryTheirSlot)
{
    GalleryCreateWnd(1, 0);
    GalleryCreateWnd(0, 1);
    TImgTreeGalleryForm *F = Form(1);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->objectName(), "ImgTreeGalleryForm_1");
    // Titles count from 1 while slots count from 0, so slot 1 shows "2".
    EXPECT_EQ(F->windowTitle(), "2");
    EXPECT_EQ(F->Tag, 101);
    // Slot 1 of kind 0 and slot 0 of kind 1 carry the same Tag, so Tag alone does not identify a
    // window; iGallery and tpGallery together do.
    EXPECT_EQ(Form(0, 1)->Tag, 101);
    EXPECT_EQ(F->iGallery, 1);
    EXPECT_EQ(F->tpGallery, 0);
    EXPECT_TRUE(F->PathToGalleries.endsWith("Gallery/"));
    EXPECT_EQ(Mgr(1)->Container(), F);
    EXPECT_EQ(Mgr(1)->TreeView()->window(), F);
    EXPECT_FALSE(GalleryIsReadOnly(1, 0));
    EXPECT_EQ(F->statusBar()->findChildren<QLabel *>().size(), 5);
    // The window registry knows the window under its GUID.
    bool Found = false;
    for (const TArrWnd &T : WndTables)
        for (const auto &E : T)
            Found = Found || (E.pForm == F && E.stGUID == QLatin1String(GalleryWndGUIDs[1]));
    EXPECT_TRUE(Found);

    EXPECT_TRUE(GalleryIsReadOnly(2, 0)) << "an empty slot is read-only";
    EXPECT_TRUE(GalleryIsReadOnly(7, 0));
    // Queries on a slot without a window or outside the range do not fail hard: they give false,
    // an empty name or a count of 0.
    EXPECT_FALSE(GalleryClear(2, 0));
    EXPECT_EQ(GalleryGetFullFileName(2, 0), "");
    EXPECT_EQ(GalleryGetCount(-1, 0), 0);
}

TEST_F(GallerySlotsTest, OpeningAFileTakesTheAtlasFirst)
{
    GalleryNewOrOpen(0, false);
    GalleryCreateWnd(1, 0);
    GalleryShowWnd(1, 0);
    // Both galleries get one entry, so the counts tell afterwards which one was replaced, and both
    // are marked unmodified so that replacing one asks nothing.
    for (int32_t N : {0, 1}) {
        Mgr(N)->TreeGallery()->Add("/i/a.tif", "", "A");
        Mgr(N)->SetIsModified(false);
    }
    GallerySetAtlasMode(1, 0, true);
    // With true the file goes to the window in atlas mode, slot 1, although slot 0 is shown as
    // well and has the lower number.
    GalleryOpenFile("/g/atlas.glr", true);
    EXPECT_EQ(GalleryGetCount(1, 0), 0) << "the atlas gallery is replaced";
    EXPECT_EQ(GalleryGetCount(0, 0), 1);
    Mgr(0)->SetIsModified(false);
    CloseWnd(0);
    CloseWnd(1);
    // Slots 0 and 1 hold hidden windows and slot 2 has none yet, so the file opens in slot 2.
    GalleryOpenFile("/g/plain.glr", false);
    EXPECT_TRUE(GalleryIsWndVisible(2, 0)) << "hidden windows are passed over while a slot is free";
    EXPECT_FALSE(GalleryIsWndVisible(0, 0));
}

TEST_F(GallerySlotsTest, TheWindowRegistryRecreatesAGalleryWindow)
{
    // Stays empty if no entry of the active table has the GUID, and the assertion below then ends
    // the test before an empty function is called.
    TCreateForm Create;
    for (const tWndHdr &E : WndTables.at(size_t(WndActiveSlot)))
        if (E.stGUID == QLatin1String(GalleryWndGUIDs[2]))
            Create = E.pCreateFormFunc;
    ASSERT_TRUE(Create);
    QWidget *W = Create();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W, Form(2));
    // Layout code may call the function again for a window that exists, so it must return that
    // window and not build a second one in the slot.
    EXPECT_EQ(Create(), W) << "an existing window is given again";
}

// What a gallery window shows is asked for at the exit and saved or
// dropped: the layout does not bring the window back shown, empty.
TEST_F(GallerySlotsTest, AShownGalleryWindowIsWrittenToTheLayoutAsHidden)
{
    ASSERT_EQ(GalleryNewOrOpen(0, false), 0);
    ASSERT_TRUE(Form(0) && Form(0)->isVisible());
    const QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("layout.xml"));
    WndStorePlacements(-1);
    WndSavePlacements(File, WndActiveSlot);
    QFile In(File);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(In.readAll());
    const QString Guid = QString::fromLatin1(GalleryWndGUIDs[0]);
    const qsizetype At = Text.indexOf(Guid);
    ASSERT_GE(At, 0) << "the gallery window keeps its place in the layout";
    // The cut runs from the GUID to the end of its own element, so attributes of other windows
    // cannot satisfy the checks. Only attributes written after the GUID are seen.
    const QString Element = Text.mid(At, Text.indexOf(QLatin1String("/>"), At) - At);
    EXPECT_TRUE(Element.contains(QLatin1String("Visible=\"false\""))) << Element.toStdString();
    EXPECT_FALSE(Element.contains(QLatin1String("Z_Order"))) << Element.toStdString();
}

TEST_F(GallerySlotsTest, GlrGrowsToTheHighestGallery)
{
    EXPECT_EQ(GlrImgBuff.NameBuff, "GLR");
    // One image is there before this test creates a window. The buffer needs highest slot + 1
    // images: slot 3 brings it to 4, and creating the lower slot 1 afterwards leaves it at 4.
    EXPECT_EQ(ImgBuffGetCount(&GlrImgBuff), 1);
    int32_t W = 0, H = 0;
    ASSERT_TRUE(ImgGetSize(&GlrImgBuff, 0, W, H));
    EXPECT_EQ(W, 512);
    EXPECT_EQ(H, 512);
    EXPECT_EQ(ArrGetItemType(ImgGetDataHandle(&GlrImgBuff, 0)), 2);
    GalleryCreateWnd(3, 0);
    EXPECT_EQ(ImgBuffGetCount(&GlrImgBuff), 4);
    ASSERT_TRUE(ImgGetSize(&GlrImgBuff, 3, W, H));
    EXPECT_EQ(W, 512);
    GalleryCreateWnd(1, 0);
    EXPECT_EQ(ImgBuffGetCount(&GlrImgBuff), 4);
}

TEST_F(GallerySlotsTest, SavePromptNoDiscardsYesWithAFailedSaveKeeps)
{
    GalleryNewOrOpen(0, false);
    Mgr(0)->TreeGallery()->Add("/i/a.tif", "", "A");
    ASSERT_TRUE(Mgr(0)->IsModified());
    QString Text;
    // The answer has to be registered before GalleryClear, because that call does not return until
    // the box is closed. It is registered anew before each question below.
    testutil::OnMessageBox([&Text](TMessagesForm &F) {
        Text = F.lblMsg->text();
        F.btnMsg1->click(); // Yes: the save fails
    });
    EXPECT_FALSE(GalleryClear(0, 0));
    EXPECT_TRUE(Text.contains("Gallery was modified.") && Text.contains("Save it?")) << Text.toStdString();
    EXPECT_EQ(GalleryGetCount(0, 0), 1);
    EXPECT_TRUE(Mgr(0)->IsModified());

    testutil::OnMessageBox([](TMessagesForm &F) { F.btnMsg1->click(); });
    // A refused close must leave the window shown, as hiding it would put the unsaved entries out
    // of reach.
    Form(0)->close();
    EXPECT_TRUE(GalleryIsWndVisible(0, 0)) << "the window stays open";

    testutil::OnMessageBox([](TMessagesForm &F) { F.btnMsg1->click(); });
    EXPECT_FALSE(GalleryOpenFile("/g/other.glr", false)) << "nothing replaces a gallery that could not be saved";
    EXPECT_EQ(GalleryGetCount(0, 0), 1);

    // The second button discards: the gallery is emptied, the modified flag is reset and only the
    // root path remains.
    testutil::OnMessageBox([](TMessagesForm &F) { F.btnMsg2->click(); });
    EXPECT_TRUE(GalleryClear(0, 0));
    EXPECT_EQ(GalleryGetCount(0, 0), 0);
    EXPECT_FALSE(Mgr(0)->IsModified());
    EXPECT_EQ(Mgr(0)->TreeGallery()->TreePaths(), QStringList{QString()});
}

TEST_F(GallerySlotsTest, AtlasModeHidesTheEditingParts)
{
    GalleryNewOrOpen(0, false);
    TImgTreeGalleryForm *F = Form(0);
    GallerySetAtlasMode(0, 0, true);
    GalleryShowWnd(0, 0);
    for (QAction *A : F->menuBar()->actions())
        EXPECT_FALSE(A->isVisible()) << A->objectName().toStdString();
    EXPECT_FALSE(F->ToolBar2->isVisible());
    EXPECT_FALSE(F->tbComment->isVisible());
    for (QAction *A : F->ppmnTree->actions())
        EXPECT_FALSE(A->isVisible());
    // The names are collected in menu order, so an item in the wrong place fails the comparison
    // just as a wrongly shown one does.
    QStringList Shown;
    for (QAction *A : F->pmnListView->actions())
        if (A->isVisible())
            Shown << (A->property("PopupName").isValid() ? A->property("PopupName").toString() : A->objectName());
    EXPECT_EQ(Shown, (QStringList{"Image1", "View2", "N4", "ShowInfo1"}));
    EXPECT_TRUE(F->Action("actLoadByClick")->isChecked());

    // Asking for a gallery again leaves atlas mode, and the same window shows its editing parts
    // again without being rebuilt.
    GalleryNewOrOpen(0, false);
    EXPECT_TRUE(F->ToolBar2->isVisible());
    EXPECT_TRUE(F->Menu("mnuFolder")->menuAction()->isVisible());
    EXPECT_FALSE(F->Menu("mmiSpectre")->menuAction()->isVisible());
    // This action is hidden in normal mode too but stays checked, so its state cannot be judged
    // from whether the menu shows it.
    EXPECT_FALSE(F->Action("actShowCounter")->isVisible());
    EXPECT_TRUE(F->Action("actShowCounter")->isChecked());
}

TEST_F(GallerySlotsTest, FoldersThroughTheWindow)
{
    GalleryNewOrOpen(0, false);
    TImgTreeGalleryForm *F = Form(0);
    tGalleryManager *M = Mgr(0);
    QTreeWidget *T = M->TreeView();
    QTreeWidgetItem *Root = T->topLevelItem(0);
    ASSERT_NE(Root, nullptr);
    EXPECT_FALSE(F->Action("actFolderDelete")->isEnabled()) << "the root cannot be removed";
    F->Action("actFolderNewChild")->trigger();
    // The second folder lands under the root as well, not inside the first: creating a folder does
    // not move the place where the next one goes.
    F->Action("actFolderNewChild")->trigger();
    ASSERT_EQ(Root->childCount(), 2);
    EXPECT_EQ(Root->child(0)->text(0), "New folder");
    EXPECT_EQ(Root->child(1)->text(0), "New folder1");
    EXPECT_TRUE(M->IsModified());

    T->setCurrentItem(Root->child(0));
    EXPECT_TRUE(F->FolderEdited(Root->child(0), "Grid"));
    // The node is looked up by its new name, which also proves that the rename reached the tree.
    QTreeWidgetItem *Grid = GalleryFindChildNode(Root, "Grid");
    ASSERT_NE(Grid, nullptr);
    M->TreeGallery()->Add("/i/a.tif", "", "Grid");
    // The path is written in another case than "Grid" on purpose. It still belongs below that
    // folder, yet the caption stays at "Grid [1]" because only direct entries are counted.
    M->TreeGallery()->Add("/i/b.tif", "", "grid\\Row 1");
    M->RecalcTreeNodeNums(QString(), true);
    EXPECT_EQ(Grid->text(0), "Grid [1]");
    EXPECT_FALSE(F->FolderEdited(Grid, "GRID")) << "the same folder";
    EXPECT_FALSE(F->FolderEdited(Grid, "New folder1")) << "an existing folder";
    EXPECT_EQ(Grid->text(0), "Grid [1]");

    T->setCurrentItem(Grid);
    EXPECT_TRUE(F->Action("actFolderDelete")->isEnabled());
    // Deleting a folder asks for confirmation, so the answer must be waiting before the action is
    // triggered.
    testutil::OnMessageBox([](TMessagesForm &B) { B.btnMsg1->click(); });
    F->Action("actFolderDelete")->trigger();
    EXPECT_EQ(GalleryFindChildNode(Root, "Grid"), nullptr);
    EXPECT_EQ(GalleryGetCount(0, 0), 0) << "entries below the folder go with it, whatever their case";
    EXPECT_FALSE(M->PathExists("grid\\Row 1"));

    F->Action("actReadOnly")->trigger();
    EXPECT_FALSE(F->Action("actFolderNewChild")->isEnabled());
    EXPECT_TRUE(GalleryIsReadOnly(0, 0));
}

TEST_F(GallerySlotsTest, TheMainMenuListsTheShownGalleries)
{
    ASSERT_TRUE(MainGallerySlotHook);
    QString Name;
    int32_t Count = -1;
    EXPECT_FALSE(MainGallerySlotHook(0, Name, Count));
    GalleryNewOrOpen(0, false);
    // The second call brings slot 0 up again instead of filling slot 1, which is why the hook
    // finds nothing to list for slot 1 below.
    GalleryNewOrOpen(0, false);
    Mgr(0)->SetFileName("/g/Run 7.glr");
    Mgr(0)->TreeGallery()->Add("/i/a.tif", "", "");
    ASSERT_TRUE(MainGallerySlotHook(0, Name, Count));
    EXPECT_EQ(Name, "Run 7.glr");
    EXPECT_EQ(Count, 1);
    EXPECT_FALSE(MainGallerySlotHook(1, Name, Count));
    EXPECT_EQ(GalleryGetFileName(0, 0), "Run 7.glr");
}

} // namespace

namespace {

// Creates the file together with its folders. The content is no image, as the tests only need the
// file to exist. The function must return void for ASSERT_TRUE, and a failed assertion leaves this
// function only, not the calling test.
void TouchFile(const QString &Name)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

} // namespace

TEST_F(GallerySlotsTest, SaveAsThenOpenGivesTheSameGalleryInAnotherWindow)
{
    QTemporaryDir D;
    TouchFile(D.path() + "/img/a.tif");
    TouchFile(D.path() + "/img/b.tif");
    GalleryNewOrOpen(0, false);
    tTreeGallery *G = Mgr(0)->TreeGallery();
    G->Add(D.path() + "/img/a.tif", "First", "A\\B")->Comment = "4142";
    G->Add(D.path() + "/img/b.tif", "", "");
    GallerySetShowExt(0, 0, true);
    const QString Glr = D.path() + "/g/two.glr";
    // The target folder is made beforehand, because writing into a missing folder fails.
    QDir().mkpath(D.path() + "/g");
    // The gallery has no file of its own yet, so saving asks for a name; the hook answers in place
    // of the dialog and checks which folder it is offered.
    GalleryAskSaveNameHook = [&](const QString &Folder) {
        EXPECT_EQ(Folder, GalleriesFolder());
        return Glr;
    };
    ASSERT_TRUE(GallerySave(0, 0, GalleryGetFullFileName(0, 0)));
    EXPECT_FALSE(Mgr(0)->IsModified());
    EXPECT_EQ(GalleryGetFullFileName(0, 0), Glr);
    EXPECT_EQ(Form(0)->windowTitle(), "1. Gallery : two");

    // Saved again under its own name: no question.
    GalleryAskSaveNameHook = [](const QString &) -> QString {
        ADD_FAILURE() << "asked for a name";
        return {};
    };
    // Marks the gallery as changed again so that the second save has a reason to write.
    G->SetIsModified(true);
    EXPECT_TRUE(GallerySave(0, 0, GalleryGetFullFileName(0, 0)));

    GalleryCreateWnd(1, 0);
    GalleryAskOpenNameHook = [&](const QString &) { return Glr; };
    ASSERT_TRUE(GalleryAskOpen(1, 0));
    tTreeGallery *H = Mgr(1)->TreeGallery();
    ASSERT_EQ(H->Count(), 2);
    EXPECT_EQ(H->Item(0)->NameImg(), "First");
    EXPECT_EQ(H->Item(0)->TreePath(), "A\\B");
    EXPECT_EQ(H->Item(0)->Comment, "4142");
    // The entry was added without a name, and it shows its file name instead.
    EXPECT_EQ(H->Item(1)->NameImg(), "b.tif");
    EXPECT_EQ(H->TreePaths(), G->TreePaths());
    // The extension setting was made in slot 0 only, so it can have reached slot 1 only through
    // the file.
    EXPECT_TRUE(Mgr(1)->GalleryViewer()->ShowExt);
    EXPECT_FALSE(Mgr(1)->IsModified());
    EXPECT_FALSE(H->IsRelativePath());
    EXPECT_FALSE(GalleryIsReadOnly(1, 0));
    EXPECT_EQ(GalleryGetFullFileName(1, 0), Glr);
    // The tree shows the folders; the first node is selected.
    ASSERT_GT(Mgr(1)->TreeView()->topLevelItemCount(), 0);
    EXPECT_TRUE(Mgr(1)->TreeView()->topLevelItem(0)->isSelected());
}

TEST_F(GallerySlotsTest, AFailedWriteIsReportedAndTheGalleryStaysModified)
{
    QTemporaryDir D;
    GalleryNewOrOpen(0, false);
    Mgr(0)->TreeGallery()->Add("/i/a.tif", "", "");
    const QString Before = GalleryGetFullFileName(0, 0);
    testutil::TMessageCatcher Msgs;
    // A folder of that name stands where the file would go.
    QDir().mkpath(D.path() + "/taken.glr");
    EXPECT_FALSE(GalleryWriteFile(0, 0, D.path() + "/taken.glr", false));
    EXPECT_FALSE(GalleryWriteFile(0, 0, D.path() + "/no/such/folder/a.glr", false));
    // One message for each failed write. The call on the empty slot comes after this check and is
    // not counted.
    ASSERT_EQ(Msgs.Messages.size(), 2);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Error while save file \"" + D.path() + "/taken.glr\""))
        << Msgs.Messages[0].toStdString();
    EXPECT_TRUE(Mgr(0)->IsModified());
    // The gallery takes a new file name only when the write succeeds; otherwise the next save
    // would go to a file that was never written.
    EXPECT_EQ(GalleryGetFullFileName(0, 0), Before);
    EXPECT_FALSE(GalleryWriteFile(2, 0, D.path() + "/x.glr", false)) << "empty slot";
}

TEST_F(GallerySlotsTest, ReadingRefusesMissingAndBrokenFilesAndKeepsTheGallery)
{
    QTemporaryDir D;
    const QString SavedDoc = ProgDocFolder;
    // The galleries folder is found below this global, so it is pointed into the temporary folder
    // and set back at the end of the test.
    ProgDocFolder = D.path() + "/";
    TouchFile(D.path() + "/i/a.tif");
    GalleryNewOrOpen(0, false);
    Mgr(0)->TreeGallery()->Add(D.path() + "/i/a.tif", "", "Keep");
    Mgr(0)->SetIsModified(false);
    testutil::TMessageCatcher Msgs;
    EXPECT_FALSE(GalleryReadFile(0, 0, D.path() + "/none.glr", false));
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << "a missing file is refused silently";

    {
        QFile F(D.path() + "/bad.glr");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The list and the root element are never closed. One entry is complete before the text
        // breaks off, so this also shows that a half-read file does not replace the gallery's own
        // entry.
        F.write("<ImageGallery><FileList><File>/x</File>");
    }
    EXPECT_FALSE(GalleryReadFile(0, 0, D.path() + "/bad.glr", false));
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Error while read file \"" + D.path() + "/bad.glr\""));
    EXPECT_EQ(GalleryGetCount(0, 0), 1);
    EXPECT_EQ(Mgr(0)->TreeGallery()->Item(0)->TreePath(), "Keep");

    // A bare name lies in the galleries folder; relative paths resolve
    // against the file's folder.
    TouchFile(D.path() + "/Gallery/Img/r.tif");
    {
        QFile F(D.path() + "/Gallery/Work.glr");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("<ImageGallery><FileList><File>Img/r.tif</File><File>/gone/g.tif</File></FileList></ImageGallery>");
    }
    ASSERT_TRUE(GalleryReadFile(0, 0, "Work.glr", false));
    ASSERT_EQ(GalleryGetCount(0, 0), 2);
    EXPECT_EQ(Mgr(0)->TreeGallery()->Item(0)->FileName, D.path() + "/Gallery/Img/r.tif");
    // An entry whose file does not exist is kept and marked, not dropped, so the count is 2.
    EXPECT_TRUE(Mgr(0)->TreeGallery()->Item(1)->Missing);
    EXPECT_TRUE(Mgr(0)->TreeGallery()->IsRelativePath());
    EXPECT_EQ(GalleryGetFullFileName(0, 0), D.path() + "/Gallery/Work.glr");

    // The flat reader adds into the selected folder and leaves the name.
    Mgr(0)->TreeGallery()->AddNewTreePath("Into", "");
    Mgr(0)->FillTreeView();
    QTreeWidget *T = Mgr(0)->TreeView();
    T->clearSelection();
    // The caption may carry a counter, hence the match on its start, and the folder lies below the
    // root, hence the recursive search.
    QTreeWidgetItem *Into = T->findItems("Into", Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
    ASSERT_NE(Into, nullptr);
    Into->setSelected(true);
    EXPECT_TRUE(GalleryLoadOldFile(0, 0, D.path() + "/Gallery/Work.glr"));
    // The two entries of the file join the two already there, 2 + 2 = 4, so index 2 is the first
    // one added.
    EXPECT_EQ(GalleryGetCount(0, 0), 4);
    EXPECT_EQ(Mgr(0)->TreeGallery()->Item(2)->TreePath(), "Into");
    EXPECT_TRUE(Mgr(0)->IsModified());
    EXPECT_EQ(GalleryGetFullFileName(0, 0), D.path() + "/Gallery/Work.glr");
    // The only message is still the one about the broken file; none of the later reads reported
    // anything.
    EXPECT_TRUE(Msgs.Messages.size() == 1);
    ProgDocFolder = SavedDoc;
}
