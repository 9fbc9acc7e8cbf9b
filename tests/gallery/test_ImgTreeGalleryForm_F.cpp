// The gallery window offscreen: its actions and their enabling, saving and
// opening through the gallery dialog, keys and names edited in place,
// comments, drag and drop.
#include "GalleryFixture.h"
#include "DialogDriver.h"
#include "MessageBoxDriver.h"
#include "PythonRun.h"

#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Events_H.h"
#include "files/Tiff_L.h"
#include "app/Main_U.h"
#include "gallery/GalleryDlg_F.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGalleryFile_L.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "print/RtfDoc_L.h"
#include "services/Drag_L.h"
#include "services/RecentFiles_L.h"
#include "services/WndFunc_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QMimeData>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

namespace {

using testutil::Entries;

// Gallery 0 in a shown window: folders A, A\B and C; three images, one in
// the top level, two in A\B.
class GalleryWndTest : public testutil::TGalleryFilesTest {
public:
    void SetUp() override
    {
        // ProgDocFolder is a global. It is saved before anything is changed and put back as the
        // last step of TearDown.
        SavedDocs = ProgDocFolder;
        testutil::TGalleryFilesTest::SetUp();
        ProgDocFolder = D + "/docs/";
        F = Form(0);
        M = Mgr(0);
        Bmp(D + "/top.bmp");
        // The widths 21 and 22 differ from each other and from the default 20, so a test can tell
        // from the width in the buffer which image was loaded.
        Bmp(D + "/ab1.bmp", 21);
        Bmp(D + "/ab2.bmp", 22);
        GalleryAddFile(0, 0, D + "/top.bmp", "", "", "", false);
        GalleryAddFile(0, 0, D + "/ab1.bmp", "", "A\\B", "", false);
        GalleryAddFile(0, 0, D + "/ab2.bmp", "", "A\\B", "", false);
        M->AddNewTreePath("C", "");
        // The nodes that Node() and Select() look for are built here, so this comes after the last
        // folder has been added.
        M->FillTreeView();
        // Filling the gallery is not to count as a change; a test that checks IsModified then sees
        // its own edits.
        M->SetIsModified(false);
        F->show();
        // The window has to be shown and active, since tests below send keys to the focused list
        // and take drop positions from the laid-out views.
        F->activateWindow();
        QApplication::processEvents();
        SelectFolder("");
    }
    void TearDown() override
    {
        // These hooks are globals that tests replace with lambdas. The one for recent files
        // returns the address of a list local to its test, so it must not outlive that test.
        GalleryDragRunHook = DragRun;
        GalleryRecentFilesHook = nullptr;
        GalleryTwelveHourHook = [] { return false; };
        testutil::TGalleryFilesTest::TearDown();
        ProgDocFolder = SavedDocs;
    }
    QString SavedDocs;
    // As a void helper with ASSERT it returns early on a failed save but does not stop the test
    // that called it.
    static void Bmp(const QString &Name, int W = 20)
    {
        QImage I(W, 10, QImage::Format_RGB32);
        I.fill(Qt::red);
        ASSERT_TRUE(I.save(Name, "BMP"));
    }
    // Walks the tree from the top and compares full paths with GalleryPathSame, not the text of
    // the nodes. Gives nullptr if no node has that path, which tests also use to show that a
    // folder has gone.
    QTreeWidgetItem *Node(const QString &Path, int32_t N = 0)
    {
        for (QTreeWidgetItemIterator It(Mgr(N)->TreeView()); *It; ++It)
            if (GalleryPathSame(GalleryNodeTreePath(*It, false), Path))
                return *It;
        return nullptr;
    }
    // Makes the folder both current and the one selected node. The list then shows its entries,
    // and a folder drag started afterwards takes this folder, so tests call it again before each
    // drag.
    void Select(const QString &Path, int32_t N = 0)
    {
        QTreeWidget *T = Mgr(N)->TreeView();
        T->clearSelection();
        QTreeWidgetItem *It = Node(Path, N);
        ASSERT_NE(It, nullptr) << Path.toStdString();
        T->setCurrentItem(It);
        It->setSelected(true);
    }
    // Titles in the order shown, read from the list's model and not from the gallery.
    QStringList ListNames() const
    {
        QStringList R;
        for (int I = 0; I < M->ListView()->Model()->rowCount(); ++I)
            R << M->ListView()->Model()->Item(I)->NameImg();
        return R;
    }
    // The first row of the list focused and selected, the list focused.
    void FocusRow(int Row)
    {
        // The focus goes to the view in use, the row is set in the details view. ClearAndSelect
        // with Rows leaves exactly this row selected, over its full width.
        TGalleryListView *L = M->ListView();
        L->Current()->setFocus();
        L->Details()->selectionModel()->setCurrentIndex(L->Model()->index(Row, 0),
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    }
    TImgTreeGalleryForm *F = nullptr;
    tGalleryManager *M = nullptr;
};

// Actions expected on in an editable gallery and off in a read-only one. actFolderDelete is left
// out because it also depends on the selected folder: the root cannot be removed.
const char *const GlrEditing[] = {"actImgAdd",       "actImgRemove", "actImgRename",     "actBuffGetActImg",
                                  "actImgFinder",    "actFolderNew", "actFolderNewChild", "actFolderRename",
                                  "actFolderCanDrag"};

TEST_F(GalleryWndTest, EnablingByEditableReadOnlyAtlasAndRoot)
{
    Select("A\\B");
    // Called directly so that the enabling is up to date for the checks, whatever the selection
    // alone has set off.
    F->ActionsUpdate();
    for (const char *N : GlrEditing)
        EXPECT_TRUE(F->Action(N)->isEnabled()) << N;
    EXPECT_TRUE(F->Action("actFolderDelete")->isEnabled());
    EXPECT_TRUE(M->ListView()->Model()->flags(M->ListView()->Model()->index(0, 0)) & Qt::ItemIsEditable);
    for (const char *N : {"actCommentEdit", "actGalleryNew", "actGallerySave", "actExportGallery", "actImgInfo"})
        EXPECT_TRUE(F->Action(N)->isEnabled()) << N;
    // Nothing is being edited, so there is nothing to save yet.
    EXPECT_FALSE(F->Action("actCommentSave")->isEnabled());

    // The root: no removal; its popup offers no sibling.
    Select("");
    F->ActionsUpdate();
    EXPECT_FALSE(F->Action("actFolderDelete")->isEnabled());
    const QRect R = M->TreeView()->visualItemRect(Node(""));
    // The request is emitted as a signal, without a mouse event. Opening the popup on the root
    // turns actFolderNew off while renaming stays possible.
    emit M->TreeView()->customContextMenuRequested(R.center());
    EXPECT_FALSE(F->Action("actFolderNew")->isEnabled());
    EXPECT_FALSE(F->Action("actFolderDelete")->isEnabled());
    EXPECT_TRUE(F->Action("actFolderRename")->isEnabled());
    F->ppmnTree->close();

    // The action toggles: this call makes the gallery read-only, the same call further down makes
    // it editable again, so that the atlas mode is then tested on its own.
    F->Action("actReadOnly")->trigger();
    ASSERT_TRUE(GalleryIsReadOnly(0, 0));
    for (const char *N : GlrEditing)
        EXPECT_FALSE(F->Action(N)->isEnabled()) << N;
    for (const char *N : {"actCommentEdit", "actCommentSave", "actCommentCancel"})
        EXPECT_FALSE(F->Action(N)->isEnabled()) << N;
    EXPECT_FALSE(F->Action("actCommentEdit")->isChecked());
    Select("A\\B");
    F->ActionsUpdate();
    EXPECT_FALSE(F->Action("actFolderDelete")->isEnabled());
    EXPECT_FALSE(M->ListView()->EditName(0)) << "no names are edited in a read-only gallery";
    // The model refuses the change itself, so names are protected even where no view stands in
    // between.
    EXPECT_FALSE(M->ListView()->Model()->setData(M->ListView()->Model()->index(0, 0), "x", Qt::EditRole));

    F->Action("actReadOnly")->trigger();
    GallerySetAtlasMode(0, 0, true);
    F->ActionsUpdate();
    EXPECT_FALSE(M->ListView()->EditName(0)) << "nor in an atlas";
    // Calls the method directly, past the action and its enabling; no editor may open in the tree.
    F->FolderRename();
    EXPECT_EQ(GalleryOpenEditor(M->TreeView()), nullptr);
}

// A gallery with no stored place opens in the free work area, not over the
// main window's menu in the screen's corner.
TEST_F(GalleryWndTest, ANewGalleryOpensInTheFreeWorkArea)
{
    const int32_t SavedLeft = ImgWndDefaultLeft, SavedTop = ImgWndDefaultTop;
    // The guard puts the two globals back on leaving the test, also when an ASSERT returns early.
    const auto Restore = qScopeGuard([&] {
        ImgWndDefaultLeft = SavedLeft;
        ImgWndDefaultTop = SavedTop;
    });
    // An origin well away from the corner, so that a window placed at the top of the screen fails
    // the check for 140.
    ImgWndDefaultLeft = 310;
    ImgWndDefaultTop = 140;
    // Galleries of earlier tests left their places in the window registry.
    WndInit();
    GalleryCreateWnd(1, 0);
    TImgTreeGalleryForm *F1 = Form(1);
    ASSERT_NE(F1, nullptr);
    // At the origin's height or below it, clear of the windows shown there;
    // never over a shown image window's tool bars.
    EXPECT_GE(F1->frameGeometry().top(), 140);
    for (QWidget *W : QApplication::topLevelWidgets())
        if (W != F1 && W->isVisible() && !W->property(WndPropKeepClear).toString().isEmpty()) {
            // The strip to keep clear is the top 35 rows of the frame over its whole width: for a
            // frame at 0,0 and 800 wide that is rows 0 to 34. Windows overlapping lower down are
            // accepted.
            const QRect Fr = W->frameGeometry();
            EXPECT_FALSE(F1->frameGeometry().intersects(QRect(Fr.left(), Fr.top(), Fr.width(), 35)));
        }
}

TEST_F(GalleryWndTest, ToolBarsShowGlyphsWithTheirHints)
{
    // Both bars are walked through; separators are passed over, as they have neither glyph nor
    // hint.
    for (QToolBar *Bar : {F->ToolBar2, F->tbComment})
        for (QAction *A : Bar->actions()) {
            if (A->isSeparator())
                continue;
            EXPECT_FALSE(A->icon().isNull()) << A->objectName().toStdString();
            EXPECT_FALSE(A->toolTip().isEmpty()) << A->objectName().toStdString();
        }
}

TEST_F(GalleryWndTest, TheCommentGlyphTurnsLimeWhileChecked)
{
    // Pixels of the glyph as shown: silver ones, lime ones.
    const auto Count = [this](QRgb C) {
        // Fetched anew in each call, because the action gets another icon when it is checked.
        // Comparing starts after masking off the alpha byte, and fully transparent pixels do not
        // count, whatever colour they hold.
        const QIcon I = F->Action("actCommentEdit")->icon();
        const QImage G = I.pixmap(I.availableSizes().value(0, QSize(16, 16))).toImage();
        int N = 0;
        for (int y = 0; y < G.height(); ++y)
            for (int x = 0; x < G.width(); ++x)
                N += qAlpha(G.pixel(x, y)) && (G.pixel(x, y) & 0xFFFFFF) == C;
        return N;
    };
    // Counted before the switch: as many lime pixels as there were silver ones shows the same
    // glyph in another colour, not a different drawing.
    const int Silver = Count(0xC0C0C0);
    EXPECT_GT(Silver, 0);
    EXPECT_EQ(Count(0x00FF00), 0);
    EXPECT_EQ(F->Action("actCommentEdit")->property("GlyphTag").toInt(), 2);
    // Gives the editor an entry to work on before the action is triggered.
    FocusRow(0);
    F->Action("actCommentEdit")->trigger();
    EXPECT_TRUE(GalleryCommentIsEditing(0, 0));
    EXPECT_EQ(F->Action("actCommentEdit")->property("GlyphTag").toInt(), 1);
    EXPECT_EQ(Count(0x00FF00), Silver);
    EXPECT_EQ(Count(0xC0C0C0), 0);
    EXPECT_TRUE(F->Action("actCommentSave")->isEnabled());
    // Giving up the edit must undo tag and colour, just as starting it set them.
    F->Action("actCommentCancel")->trigger();
    EXPECT_EQ(F->Action("actCommentEdit")->property("GlyphTag").toInt(), 2);
    EXPECT_EQ(Count(0xC0C0C0), Silver);
}

TEST_F(GalleryWndTest, CommentPanelHeightAndServiceView)
{
    F->resize(731, 500);
    QApplication::processEvents();
    F->SetListTreeParentHeight(200);
    QApplication::processEvents();
    // The height to return to: hiding the comment gives the list and tree another height, showing
    // it again must bring this one back.
    const int H = F->pnlListTreeParent->height();
    F->Action("actShowComment")->trigger();
    EXPECT_FALSE(F->CommentVisible());
    // isHidden asks for the panel's own state and does not depend on whether the window around it
    // is shown.
    EXPECT_TRUE(F->pnlCommentParent->isHidden());
    F->Action("actShowComment")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(F->pnlListTreeParent->height(), H);

    // Squeezed from below, the panel keeps the gallery's comment in sight.
    F->resize(731, 330);
    QApplication::processEvents();
    // Leaves 62 pixels of the splitter to the comment part, handle included, so the panel is
    // nearly closed.
    F->SetListTreeParentHeight(F->Splitter2->height() - 62);
    QApplication::processEvents();
    // value(1) is the second pane of the comment splitter; it gives 0 if there is no such pane,
    // which fails the check too.
    EXPECT_GT(M->CommentSplitter()->sizes().value(1), 5);

    const bool Was = ProgServiceView;
    for (const bool On : {true, false}) {
        ProgServiceView = On;
        // Setting the global alone changes nothing on screen; the window follows when this message
        // arrives. sendEvent delivers it at once, so the tool bar can be checked right after.
        TWndMessageEvent E(MainMsgBroadcast, 10, 0);
        QApplication::sendEvent(F, &E);
        EXPECT_EQ(F->tbComment->isVisibleTo(F), On);
    }
    // Reached even if a check above fails, since EXPECT goes on where ASSERT would return.
    ProgServiceView = Was;
}

TEST_F(GalleryWndTest, ReopenOpensInThisWindowByNameFromTheGalleriesFolder)
{
    QDir().mkpath(GalleriesFolder());
    const QString Glr = GalleriesFolder() + "reo.glr";
    // A file left by an earlier run would otherwise hide a write that did not happen.
    QFile::remove(Glr);
    ASSERT_TRUE(GalleryWriteFile(0, 0, Glr, false));
    // Local to the test and handed out by address through the hook, which TearDown clears.
    tRecentFilesList Recent(ProgRegKey, "ImgGalleryTest", 10);
    GalleryRecentFilesHook = [&Recent] { return &Recent; };
    // The file added last comes first: reo.glr is number 1 and elsewhere.glr number 2, so
    // GetRecentFile counts from 1.
    GalleryAddRecent(D + "/elsewhere.glr");
    GalleryAddRecent(Glr);
    EXPECT_EQ(Recent.GetRecentFile(1), "reo.glr") << "a file of the galleries folder by its name";
    EXPECT_EQ(Recent.GetRecentFile(2), D + "/elsewhere.glr");

    GalleryCreateWnd(1, 0);
    TImgTreeGalleryForm *F1 = Form(1);
    // The reopen menu is filled when the File menu is about to show, so the signal is emitted here
    // in place of opening the menu.
    emit F1->Menu("mnuFile")->aboutToShow();
    QMenu *Reopen = F1->Menu("mnuReopen");
    ASSERT_EQ(Recent.RecentPopupMenu(), Reopen);
    QStringList Shown;
    // elsewhere.glr was never written to disk and is not among the visible entries; reo.glr is
    // stored without a folder and still found.
    for (QAction *A : Reopen->actions())
        if (A->isVisible())
            Shown << A->text();
    EXPECT_EQ(Shown, QStringList{"1.reo.glr"}) << "the bare name is looked up in the galleries folder";
    // Taken by its place in the menu; the count and the file name checked next show that it was
    // reo.glr and that it opened in gallery 1.
    Reopen->actions()[1]->trigger();
    EXPECT_EQ(GalleryGetCount(1, 0), 3);
    EXPECT_EQ(GalleryGetFullFileName(1, 0), Glr);
    Recent.DelRecentFile(0);
    Recent.DelRecentFile(0);
}

TEST_F(GalleryWndTest, ImageFinderAndInfoReachTheirWindows)
{
    // Another number than 0, so that the finder action is seen to make its own gallery the active
    // one.
    GallerySetActive(3);
    F->Action("actImgFinder")->trigger();
    EXPECT_EQ(GalleryGetActive(), 0);
    FocusRow(0);
    F->LoadToActImg();
    F->Action("actImgInfo")->trigger();
    EXPECT_TRUE(ImgInfoIsVisible());
    EXPECT_FALSE(ImgInfoEditable) << "a gallery's file is shown read-only";
    // ImgInfoEditable is shared by the whole program, so the read-only state set by the gallery is
    // taken back for the tests that follow.
    ImgInfoSetEditable(true);
    if (ImgInfoForm)
        ImgInfoForm->hide();
}

// ---- saving and opening through the dialog ----

void WriteOwnTiff(testutil::TTestBuffers &Buffers, const QString &Name)
{
    PImgBuffer B = Buffers.New("TIFBUF", 1, 40, 30, 2);
    {
        const int32_t Hd = ImgGetDataHandle(B, 0);
        // The write session ends with the inner block, before the buffer is handed to the TIFF
        // writer. The pixels form a ramp from 0 at x = 0 to 6 * 39 = 234 at the right edge.
        const TArrSession S(Hd, ArrSessionWrite);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ArrPutDoubleXY(Hd, x, y, 6.0 * x);
    }
    tTiffFile Tiff;
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, Tiff));
    // The result is kept and not asserted at once, so that TiffClose runs in either case and is
    // told whether the writing succeeded.
    const bool Ok = ImgFileWriteTiff(B, 0, ImgTiffFlagsSave, 2, Tiff, ImgTiffPixels);
    ASSERT_TRUE(TiffClose(Tiff, Ok));
}

bool HasPicture(const TGalleryDlgForm &D) { return !D.imgPreview->pixmap().isNull(); }

TEST_F(GalleryWndTest, PreviewDetailsAndImagesOfAGalleryFile)
{
    const QString Img = D + "/img";
    QDir().mkpath(Img);
    WriteOwnTiff(Buffers, Img + "/A.TIF");
    // A TIFF of another program: only the general loader reads it.
    QImage Foreign(16, 16, QImage::Format_RGB32);
    Foreign.fill(Qt::blue);
    ASSERT_TRUE(Foreign.save(Img + "/f.tif", "TIFF"));
    // The same bytes under a name that differs in case alone, so the two previews below differ by
    // nothing but the extension. QFile::copy does not overwrite, so on a file system that ignores
    // case it would stop the test here.
    ASSERT_TRUE(QFile::copy(Img + "/f.tif", Img + "/F.TIF"));
    // Stored relative to the gallery file's folder, whatever the current folder.
    const QString Glr = D + "/three.glr";
    QFile G(Glr);
    ASSERT_TRUE(G.open(QIODevice::WriteOnly));
    // Number and "File" elements agree here; the stored paths are relative, and the dialog has to
    // expand them from the folder of the gallery file.
    G.write("<?xml version=\"1.0\"?><Gallery><FileList Number=\"3\">"
            "<File TreePath=\"\">img/A.TIF</File><File TreePath=\"\">img/f.tif</File>"
            "<File TreePath=\"\">img/F.TIF</File></FileList></Gallery>");
    G.close();
    const QDateTime When(QDate(2021, 3, 4), QTime(15, 6, 7));
    // setFileTime needs an open file. The file is closed and opened again so that the time is set
    // after the text has been written, and ReadWrite, unlike WriteOnly, keeps the text.
    ASSERT_TRUE(G.open(QIODevice::ReadWrite));
    ASSERT_TRUE(G.setFileTime(When, QFileDevice::FileModificationTime));
    G.close();

    TGalleryDlgForm *Dl = GalleryDlgCreate();
    FormatSettings.ShortDateFormat = "yyyy-mm-dd";
    // Fixes the clock format, so that the expected text does not depend on the settings of the
    // machine.
    GalleryTwelveHourHook = [] { return false; };
    EXPECT_TRUE(GalleryPreviewFile(Glr));
    EXPECT_EQ(Dl->redPreviewDetails->toPlainText(), "Create Date:  2021-03-04 15:06:07 \nNumber of images: 3");
    // The scroll bar runs over the images counted from 1: three files give a maximum of 3, and the
    // preview starts at 1.
    EXPECT_EQ(Dl->scrlbr1->maximum(), 3);
    EXPECT_EQ(Dl->scrlbr1->value(), 1);
    EXPECT_TRUE(HasPicture(*Dl)) << "the first image, from the preview stored in the own file";
    // The list itself counts from 0, so value(1) is the second file, now with its full path.
    EXPECT_EQ(Dl->FileList().value(1), Img + "/f.tif");
    // The same file time on a twelve-hour clock: 15:06:07 becomes 3:06:07 PM, the hour without a
    // leading zero.
    GalleryTwelveHourHook = [] { return true; };
    GalleryPreviewFile(Glr);
    EXPECT_TRUE(Dl->redPreviewDetails->toPlainText().startsWith("Create Date:  2021-03-04 3:06:07 PM"))
        << Dl->redPreviewDetails->toPlainText().toStdString();
    EXPECT_EQ(GalleryPreviewDateFormat(true), "yyyy-mm-dd h:nn:ss AM/PM");

    EXPECT_TRUE(GalleryPreviewImage(Img + "/f.tif")) << "lower case: the general loader";
    EXPECT_TRUE(HasPicture(*Dl));
    EXPECT_FALSE(GalleryPreviewImage(Img + "/F.TIF")) << "upper case: the own reader only";
    // A failed preview takes away the picture of the file before, so the user does not see the
    // wrong image.
    EXPECT_FALSE(HasPicture(*Dl));

    // An empty file: no details, no error.
    QFile E(D + "/empty.glr");
    ASSERT_TRUE(E.open(QIODevice::WriteOnly));
    E.close();
    // Old text put in by hand, to show that previewing an empty file clears it and does not merely
    // leave it.
    Dl->redPreviewDetails->setPlainText("old");
    EXPECT_TRUE(GalleryPreviewFile(D + "/empty.glr"));
    EXPECT_TRUE(Dl->redPreviewDetails->toPlainText().isEmpty());
}

TEST_F(GalleryWndTest, SavedThroughTheDialogAndOpenedInAnotherWindow)
{
    const QString Folder = GalleriesFolder();
    QDir().mkpath(Folder);
    // Removed first, so that the file found after saving can only come from this run.
    QFile::remove(Folder + "run1.GLR.glr");
    // Sends both questions for a name to the gallery dialog; the second argument chooses between
    // saving and opening.
    GalleryAskSaveNameHook = [](const QString &Fo) { return GalleryAskNameInDialog(Fo, true); };
    GalleryAskOpenNameHook = [](const QString &Fo) { return GalleryAskNameInDialog(Fo, false); };
    // Set up before the action is triggered, because the dialog runs inside that call and has to
    // be answered from there.
    testutil::WhenShown<TGalleryDlgForm>([] { return GalleryDlgForm.data(); }, [](TGalleryDlgForm &Dl) {
        EXPECT_EQ(Dl.windowTitle(), "Save Gallery");
        // ".glr" is added although the name already ends in ".GLR", which gives run1.GLR.glr. The
        // root node and the dialog's list drop the last extension alone and show run1.GLR.
        Dl.ledName->setText("run1.GLR");
        Dl.btnOpenSave->click();
    });
    F->Action("actGallerySaveAs")->trigger();
    const QString Glr = Folder + "run1.GLR.glr";
    ASSERT_TRUE(QFileInfo::exists(Glr));
    EXPECT_EQ(GalleryGetFullFileName(0, 0), Glr);
    EXPECT_EQ(GalleryNodeName(Node("")), "run1.GLR") << "the tree's root is named after the file";
    EXPECT_FALSE(Mgr(0)->IsModified());
    // The image folder for file dialogs follows the saved gallery and ends in a separator.
    EXPECT_EQ(FileDlgPathToImages, QFileInfo(Glr).absolutePath() + "/");

    GalleryCreateWnd(1, 0);
    bool Details = false;
    testutil::WhenShown<TGalleryDlgForm>([] { return GalleryDlgForm.data(); }, [&](TGalleryDlgForm &Dl) {
        EXPECT_EQ(Dl.windowTitle(), "Open Gallery");
        const QList<QListWidgetItem *> It = Dl.lvList->findItems("run1.GLR", Qt::MatchExactly);
        ASSERT_EQ(It.size(), 1);
        Dl.lvList->setCurrentItem(It[0]);
        // The signals are emitted in place of mouse clicks. A click fills in the details, a double
        // click opens the gallery, so the details are read between the two.
        emit Dl.lvList->itemClicked(It[0]);
        Details = Dl.redPreviewDetails->toPlainText().contains("Number of images: 3");
        emit Dl.lvList->itemDoubleClicked(It[0]);
    });
    Form(1)->Action("actGalleryLoad")->trigger();
    EXPECT_TRUE(Details);
    EXPECT_EQ(GalleryGetCount(1, 0), 3);
    EXPECT_EQ(GalleryGetFullFileName(1, 0), Glr);
    // The dialog object lives on after closing, so its callback has to be cleared with each use.
    EXPECT_EQ(GalleryDlgForm->OnFileSelect, nullptr);
}

TEST_F(GalleryWndTest, SaveKeepsRelativePathsSaveAsWritesFullOnesAFailedWriteChangesNothing)
{
    const QString Glr = D + "/rel.glr";
    ASSERT_TRUE(GalleryWriteFile(0, 0, Glr, true));
    // Reading the file back is what makes the gallery remember that its paths are relative; the
    // saving below depends on it.
    ASSERT_TRUE(GalleryReadFile(0, 0, Glr, false));
    ASSERT_TRUE(M->TreeGallery()->IsRelativePath());
    // The QFile in here hides the test's own F. The file is read anew in each call, after whatever
    // was saved last.
    const auto Text = [&Glr] {
        QFile F(Glr);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return QString::fromUtf8(F.readAll());
    };
    M->SetIsModified(true);
    F->Action("actGallerySave")->trigger();
    EXPECT_TRUE(Text().contains(">top.bmp<")) << Text().toStdString();

    // Save As into a folder that cannot take it: name and paths stay.
    GalleryAskSaveNameHook = [this](const QString &) { return D + "/no/such/x.glr"; };
    testutil::TMessageCatcher Msgs;
    F->Action("actGallerySaveAs")->trigger();
    // One message, and the gallery still has its old name and its relative paths: both may change
    // only after a successful write.
    EXPECT_EQ(Msgs.Messages.size(), 1u);
    EXPECT_EQ(GalleryGetFullFileName(0, 0), Glr);
    EXPECT_TRUE(M->TreeGallery()->IsRelativePath());

    // The same file name as before, so the full paths come from Save As itself and not from a new
    // place.
    GalleryAskSaveNameHook = [&Glr](const QString &) { return Glr; };
    F->Action("actGallerySaveAs")->trigger();
    EXPECT_TRUE(Text().contains(">" + D + "/top.bmp<")) << Text().toStdString();
    EXPECT_FALSE(M->TreeGallery()->IsRelativePath());

    // Its file deleted outside: Save asks for a name.
    QFile::remove(Glr);
    int Asked = 0;
    // The empty name stands for a cancelled question: saving reports false and does not ask a
    // second time.
    GalleryAskSaveNameHook = [&Asked](const QString &) {
        ++Asked;
        return QString();
    };
    EXPECT_FALSE(GallerySave(0, 0, GalleryGetFullFileName(0, 0)));
    EXPECT_EQ(Asked, 1);
}

// ---- keys, mouse and names ----

TEST_F(GalleryWndTest, TheListSortsByTrailingNumbers)
{
    // Added straight to the gallery; no such files exist on disk, and the list does not need them.
    for (const char *N : {"scan10", "Scan11", "scan2", "scan1", "b2", "a1"})
        M->TreeGallery()->Add(D + "/" + N + ".bmp", "", "C");
    Select("C");
    // The numbers at the end are compared as numbers, so scan2 comes before scan10, which a
    // comparison by characters would turn round. Upper and lower case count the same, which puts
    // Scan11 last.
    EXPECT_EQ(ListNames(), (QStringList{"a1.bmp", "b2.bmp", "scan1.bmp", "scan2.bmp", "scan10.bmp", "Scan11.bmp"}));
    // Shown again after an addition, the count follows.
    M->TreeGallery()->Add(D + "/scan3.bmp", "", "C");
    // The entry was added behind the list's back, so the folder has to be shown again. The empty
    // path keeps "C" here: the six entries and the new one make 7, and scan3 comes fifth, after
    // a1, b2, scan1 and scan2.
    GallerySelectPath(0, 0, "");
    EXPECT_EQ(ListNames().indexOf("scan3.bmp"), 4);
    EXPECT_EQ(F->StatusPanels[0]->text(), "In folder: 7");
}

TEST_F(GalleryWndTest, ArrowReleaseLoadsInSingleClickModeOnly)
{
    // A width that neither image has: as long as the buffer is 64 wide, nothing has been loaded
    // into it.
    ASSERT_TRUE(ImgSetSize(&GlrImgBuff, 0, 64, 64, 2));
    Select("A\\B");
    ASSERT_EQ(ListNames(), (QStringList{"ab1.bmp", "ab2.bmp"}));
    QAbstractItemView *V = M->ListView()->Current();
    FocusRow(0);
    ASSERT_TRUE(V->hasFocus());
    // keyClick sends press and release. The press moves the current row, the release is what loads
    // the image when single-click mode is on.
    QTest::keyClick(V, Qt::Key_Down);
    EXPECT_EQ(M->ListView()->ItemIndex(), 1);
    const auto GlrWidth = [] {
        int32_t W = 0, H = 0;
        ImgGetSize(&GlrImgBuff, 0, W, H);
        return W;
    };
    EXPECT_EQ(GlrWidth(), 64) << "the arrows only move the focus";
    F->Action("actLoadByClick")->setChecked(true);
    QTest::keyClick(V, Qt::Key_Up);
    // Up goes back to ab1.bmp, 21 wide, and Down to ab2.bmp, 22 wide.
    EXPECT_EQ(GlrWidth(), 21);
    QTest::keyClick(V, Qt::Key_Down);
    EXPECT_EQ(GlrWidth(), 22);
}

TEST_F(GalleryWndTest, NamesEditedInPlace)
{
    Select("A");
    QTreeWidgetItem *A = Node("A");
    EXPECT_FALSE(F->FolderEdited(A, "   ")) << "blanks keep the name";
    EXPECT_EQ(GalleryNodeName(A), "A");
    // A number in brackets at the end is not taken into the name: "Data [3]" gives "Data". The
    // sub-folder moves along, so A\B is now Data\B.
    EXPECT_TRUE(F->FolderEdited(A, "Data [3]"));
    EXPECT_TRUE(M->PathExists("Data\\B"));
    EXPECT_EQ(Node("Data")->text(0), "Data");
    // Renaming the root sets the name of the gallery; its path stays empty, so no folder path
    // changes.
    EXPECT_TRUE(F->FolderEdited(Node(""), "Renamed"));
    EXPECT_EQ(M->TreeGallery()->GalleryName(), "Renamed");
    EXPECT_TRUE(M->IsModified());

    Select("Data\\B");
    TGalleryListModel *Lm = M->ListView()->Model();
    // The blanks around the name are cut before it is stored, and the model shows the stored form.
    ASSERT_TRUE(Lm->setData(Lm->index(0, 0), "  first  ", Qt::EditRole));
    EXPECT_EQ(Lm->Item(0)->NameImg(), "first");
    EXPECT_EQ(Lm->data(Lm->index(0, 0), Qt::DisplayRole).toString(), "first");
    ASSERT_TRUE(Lm->setData(Lm->index(0, 0), " ", Qt::EditRole));
    EXPECT_EQ(Lm->Item(0)->NameImg(), "ab1.bmp") << "an empty name gives the file name";

    // Delete in an open name editor takes one character, no entry.
    FocusRow(0);
    ASSERT_TRUE(M->ListView()->EditName(0));
    auto *Ed = qobject_cast<QLineEdit *>(M->ListView()->NameEditor());
    ASSERT_NE(Ed, nullptr);
    Ed->setFocus();
    // Puts the cursor before the first character with nothing selected; Delete on a selected name
    // would remove all of it.
    Ed->setCursorPosition(0);
    Ed->deselect();
    // Delete is also the shortcut for removing entries, so the key must stay in the editor:
    // "ab1.bmp" becomes "b1.bmp", with still two rows in the list and three entries in the
    // gallery.
    QTest::keyClick(Ed, Qt::Key_Delete);
    EXPECT_EQ(Ed->text(), "b1.bmp");
    EXPECT_EQ(Lm->rowCount(), 2);
    EXPECT_EQ(GalleryGetCount(0, 0), 3);
    QTest::keyClick(Ed, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(Lm->Item(0)->NameImg(), "b1.bmp");
}

TEST_F(GalleryWndTest, TheTipOfASelectedEntryIsItsFile)
{
    Select("A\\B");
    QTreeView *V = M->ListView()->Details();
    // Starts with nothing selected, for which no tip is expected.
    V->clearSelection();
    const QPoint P = V->visualRect(M->ListView()->Model()->index(0, 0)).center();
    const auto Tip = [&] {
        // Hides a tip left over from before, so that the text returned belongs to this event.
        QToolTip::hideText();
        // Item views get their tool tip events through the viewport, so the position is in its
        // coordinates and the event goes there.
        QHelpEvent E(QEvent::ToolTip, P, V->viewport()->mapToGlobal(P));
        QApplication::sendEvent(V->viewport(), &E);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(Tip(), "");
    M->ListView()->SetSelected(0, true);
    EXPECT_EQ(Tip(), D + "/ab1.bmp");
    QToolTip::hideText();
}

// ---- comments ----

// The text of the current comment view, and whether its first character is grey.
QString CurText(tGalleryManager *M) { return M->CommentCurView()->toPlainText(); }

TEST_F(GalleryWndTest, AFormattedCommentUnderTheFilesOwnSurvivesSaveAndReload)
{
    Select("A\\B");
    // The text from the image file itself. It is shown above the user's comment and is not part of
    // what gets stored.
    M->ListView()->Model()->Item(0)->FileComment = "From file";
    FocusRow(0);
    // The view used last decides whose comment is meant, the entry's or the folder's. It is set by
    // hand so that the test does not depend on how focus events arrive.
    F->FLastActiveControl = M->ListView()->Current();
    GalleryCommentEdit(0, 0);
    ASSERT_TRUE(GalleryCommentIsEditing(0, 0));
    // While a comment is edited the shortcut is taken off the action, so that the key reaches the
    // text; saving gives it back.
    EXPECT_TRUE(F->Action("actRemove")->shortcut().isEmpty()) << "Delete edits the text";
    TGalleryCommentView *V = M->CommentCurView();
    EXPECT_EQ(CurText(M), "From file\n--------------------\n");
    // The locked part is "From file" with 9 characters, the line break and 20 dashes, 30 in all.
    // The line break after the dashes is not counted in.
    EXPECT_EQ(M->GalleryViewer()->EditLockLen, 9 + 1 + 20);
    QTextCursor C(V->document());
    C.setPosition(0);
    EXPECT_EQ(C.charFormat().foreground().color(), QColor(0x80, 0x80, 0x80));
    // Putting in the header must not count as a change, or leaving an untouched comment would
    // raise a question.
    EXPECT_FALSE(GalleryCommentIsChanged(0, 0));

    // Typed as a user types: Ctrl+B switches bold on and off.
    V->moveCursor(QTextCursor::End);
    QTest::keyClick(V, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(V, "Wichtig");
    QTest::keyClick(V, Qt::Key_B, Qt::ControlModifier);
    C.movePosition(QTextCursor::End);
    // Inserted with a plain format, so that the bold of the word before does not run on. Umlauts
    // and the euro sign test characters outside ASCII.
    C.insertText(" Grüße €", QTextCharFormat());
    // An empty line, a line of blanks and another empty one, which saving is expected to cut off.
    C.insertBlock();
    C.insertText("   ");
    C.insertBlock();
    ASSERT_TRUE(GalleryCommentIsChanged(0, 0));
    F->Action("actCommentSave")->trigger();
    EXPECT_FALSE(GalleryCommentIsEditing(0, 0));
    EXPECT_EQ(F->Action("actRemove")->shortcut(), QKeySequence(Qt::Key_Delete));
    // The stored form, kept to be compared with what comes back from the gallery file.
    const QString Stored = M->ListView()->Model()->Item(0)->Comment;
    ASSERT_FALSE(Stored.isEmpty());
    QByteArray Rtf;
    ASSERT_TRUE(GalleryCommentUnpack(Stored, Rtf));
    // The packed string has exactly one character for each byte of the RTF.
    EXPECT_EQ(Stored.size(), Rtf.size());
    QTextDocument Doc;
    ASSERT_TRUE(RtfToDocument(Rtf, Doc));
    EXPECT_EQ(Doc.toPlainText(), "Wichtig Grüße €") << "no header, no trailing lines";

    const QString Glr = D + "/c.glr";
    ASSERT_TRUE(GalleryWriteFile(0, 0, Glr, false));
    GalleryCreateWnd(1, 0);
    ASSERT_TRUE(GalleryReadFile(1, 0, Glr, false));
    tGalleryItem *Back = Mgr(1)->GetItem(D + "/ab1.bmp", "A\\B");
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->Comment, Stored);
    ASSERT_TRUE(GalleryCommentUnpack(Back->Comment, Rtf));
    QTextDocument Again;
    ASSERT_TRUE(RtfToDocument(Rtf, Again));
    // The first fragment ends where the format changes, so it holds just the bold word if the bold
    // was neither lost nor spread over the rest.
    EXPECT_EQ(Again.begin().begin().fragment().text(), "Wichtig");
    EXPECT_GE(Again.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);

    const QString Unrtf = QStandardPaths::findExecutable("unrtf");
    // The last part needs another program. Skipping leaves the test at this point, after the
    // checks above have been made.
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed: the comment's RTF is not read by another program";
    QFile R(D + "/c.rtf");
    ASSERT_TRUE(R.open(QIODevice::WriteOnly));
    R.write(Rtf);
    R.close();
    QProcess P;
    P.start(Unrtf, {"--html", R.fileName()});
    ASSERT_TRUE(P.waitForFinished(30000));
    const QByteArray Html = P.readAllStandardOutput();
    EXPECT_TRUE(Html.contains("<b>Wichtig</b>")) << Html.toStdString();
    // The script reads the HTML from standard input, starts at the body, removes the tags and
    // turns entities back into characters, so that the plain text can be compared.
    const QString Text = QString::fromUtf8(testutil::PythonRun(
        "import sys, html, re\ns = sys.stdin.read()\ns = s[s.find('<body>'):]\n"
        "print(html.unescape(re.sub(r'<[^>]*>', '', s)).strip())",
        {}, Html));
    EXPECT_EQ(Text.trimmed(), "Wichtig Grüße €");
}

TEST_F(GalleryWndTest, ChangedCommentsAskUnchangedOnesDoNot)
{
    Select("A\\B");
    FocusRow(0);
    F->FLastActiveControl = M->ListView()->Current();
    {
        // Catches the message boxes for as long as it lives; the inner block limits it to this one
        // step.
        testutil::TMessageBoxCollector Boxes;
        GalleryCommentEdit(0, 0);
        // Going to another row ends the edit of the row before.
        FocusRow(1);
        QApplication::processEvents();
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << "an unchanged comment is given up silently";
        EXPECT_FALSE(GalleryCommentIsEditing(0, 0));
    }
    FocusRow(0);
    GalleryCommentEdit(0, 0);
    M->CommentCurView()->textCursor().insertText("new");
    {
        testutil::TMessageBoxCollector Boxes;
        // The button to be pressed in the box. Button 1 stores the comment, as the entry's text
        // checked below shows.
        Boxes.Buttons = {1};
        FocusRow(1);
        QApplication::processEvents();
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].contains("Comment was changed, store?"));
    }
    // Row 0 is the entry that was edited, although row 1 is the current one by now.
    EXPECT_FALSE(M->ListView()->Model()->Item(0)->Comment.isEmpty());
    EXPECT_TRUE(M->IsModified());
}

TEST_F(GalleryWndTest, AnEditedEntryThatWentIsNotWrittenThrough)
{
    Select("A\\B");
    FocusRow(0);
    F->FLastActiveControl = M->ListView()->Current();
    GalleryCommentEdit(0, 0);
    M->CommentCurView()->textCursor().insertText("lost");
    tGalleryItem *E = M->ListView()->Model()->Item(0);
    // The list lets go of its entries before one of them is deleted, since the model would
    // otherwise keep a pointer to it.
    M->ListView()->Model()->ClearItems();
    ASSERT_TRUE(M->Delete(E));
    // The edited entry is gone, so nothing can be stored: saving reports false, but the edit still
    // ends and the view is locked again.
    EXPECT_FALSE(GalleryCommentSave(0, 0));
    EXPECT_FALSE(GalleryCommentIsEditing(0, 0));
    EXPECT_TRUE(M->CommentCurView()->isReadOnly());
    // Removing through the window settles the edit first.
    Select("A\\B");
    FocusRow(0);
    GalleryCommentEdit(0, 0);
    M->CommentCurView()->textCursor().insertText("kept");
    testutil::TMessageBoxCollector Boxes;
    // Two answers are held ready, because the changed comment has to be settled before the entry
    // is removed.
    Boxes.Buttons = {1, 1};
    F->Action("actImgRemove")->trigger();
    EXPECT_FALSE(GalleryCommentIsEditing(0, 0));
    // Three entries at the start, one deleted directly and one removed through the window.
    EXPECT_EQ(GalleryGetCount(0, 0), 1);
}

TEST_F(GalleryWndTest, AForeignStoredStringShowsNoCommentAndStays)
{
    Select("A\\B");
    tGalleryItem *E = M->ListView()->Model()->Item(0);
    // A string that does not unpack to a comment. It is shown as empty but must not be
    // overwritten, so the text from elsewhere is kept.
    E->Comment = "4142";
    FocusRow(0);
    F->FLastActiveControl = M->ListView()->Current();
    M->LastIndSelTreeNode = -1;
    GalleryShowComment(0, 0);
    EXPECT_TRUE(CurText(M).isEmpty());
    EXPECT_EQ(E->Comment, "4142");

    // The root with the tree active: the gallery's comment alone.
    M->TreeGallery()->GetTreePathItem("")->Comment = GalleryCommentPack("{\\rtf1 root text}");
    Select("");
    // With the tree used last, the comment of the folder is meant and not that of an entry.
    F->FLastActiveControl = M->TreeView();
    M->LastIndSelTreeNode = -1;
    GalleryShowComment(0, 0);
    // The root has no folder above it, so its comment appears in the parent view and the view for
    // the current item is hidden.
    EXPECT_TRUE(M->CommentCurView()->isHidden());
    EXPECT_EQ(M->CommentPrntView()->toPlainText(), "root text");
}

// ---- drag and drop ----

// Delivers Mime to window W at Pos (window coordinates) as the desktop
// does: enter, move, drop. The drop's acceptance comes back.
bool DropOn(QWidget *W, QPoint Pos, const QMimeData *Mime, Qt::KeyboardModifiers Keys = {})
{
    // The events are sent directly, so handlers have run when sendEvent returns. Mime stays with
    // the caller and has to live until the drop is done.
    QDragEnterEvent Enter(Pos, Qt::CopyAction, Mime, Qt::LeftButton, Keys);
    QApplication::sendEvent(W, &Enter);
    QDragMoveEvent Move(Pos, Qt::CopyAction, Mime, Qt::LeftButton, Keys);
    QApplication::sendEvent(W, &Move);
    // Without an accepted move the desktop would not deliver a drop, so none is sent here either,
    // and false comes back.
    if (!Move.isAccepted())
        return false;
    QDropEvent Drop(QPointF(Pos), Qt::CopyAction, Mime, Qt::LeftButton, Keys);
    QApplication::sendEvent(W, &Drop);
    return Drop.isAccepted();
}

QPoint OnNode(TImgTreeGalleryForm *F, QTreeWidget *T, QTreeWidgetItem *N)
{
    // Scrolled into view first, as the node's rectangle is relative to the viewport and may lie
    // outside it. The position is then turned into window coordinates, which DropOn expects.
    T->scrollToItem(N);
    return T->viewport()->mapTo(F, T->visualItemRect(N).center());
}

QPoint OnList(TImgTreeGalleryForm *F, tGalleryManager *M)
{
    // The middle of the visible list, which is a valid drop position for an empty list as well.
    QWidget *V = M->ListView()->Current()->viewport();
    return V->mapTo(F, V->rect().center());
}

// Starts a folder drag in window From's tree and drops it at Pos of To.
void DragFolder(TImgTreeGalleryForm *From, TImgTreeGalleryForm *To, QPoint Pos)
{
    // Takes the place of the real drag loop and runs inside GalleryTreeDragStart. ToMimeData hands
    // over a new object, so it is held here until the drop has been delivered. Finished is called
    // after the drop, as at the end of a real drag.
    GalleryDragRunHook = [To, Pos](QObject *, const TDataObject &Data, TDropSource &Src) {
        const std::unique_ptr<QMimeData> Mime(Data.ToMimeData());
        DropOn(To, Pos, Mime.get());
        Src.Finished();
        return Qt::CopyAction;
    };
    From->Action("actFolderCanDrag")->setChecked(true);
    QPoint Start(5, 5);
    // With no button pressed a mouse move starts no drag.
    ASSERT_FALSE(GalleryTreeDragStart(From->iGallery, 0, Qt::NoButton, Start, Start));
    // The pointer is 30 pixels away from the start in both directions, far enough to count as a
    // drag and not as a click.
    ASSERT_TRUE(GalleryTreeDragStart(From->iGallery, 0, Qt::LeftButton, Start + QPoint(30, 30), Start));
    // The mark for a running drag must be gone again, or the next drop would be taken for part of
    // this one.
    EXPECT_FALSE(GalleryFolderDragRunning());
}

TEST_F(GalleryWndTest, AFolderDraggedInItsTreeMovesWithItsEntries)
{
    QTreeWidget *T = M->TreeView();
    // Onto its parent, itself or its own sub-folder: nothing changes.
    M->AddNewTreePath("A\\B\\Deep", "");
    M->FillTreeView();
    // Dropping on its parent would leave the folder where it is; dropping it on itself or below
    // itself would cut it off from the tree.
    for (const QString &Onto : {QString("A"), QString("A\\B"), QString("A\\B\\Deep")}) {
        // The drag takes the selected folder, so the selection is set anew for each target.
        Select("A\\B");
        DragFolder(F, F, OnNode(F, T, Node(Onto)));
        // Entries gives "folder|title" for each image, with nothing before the bar for the top
        // level.
        EXPECT_EQ(Entries(G), (QStringList{"|top.bmp", "A\\B|ab1.bmp", "A\\B|ab2.bmp"})) << Onto.toStdString();
        EXPECT_TRUE(M->PathExists("A\\B\\Deep"));
    }
    Select("A\\B");
    // The folder goes below the target with its name kept: A\B becomes C\B, and its two entries
    // and the empty sub-folder Deep go along.
    DragFolder(F, F, OnNode(F, T, Node("C")));
    EXPECT_EQ(Entries(G), (QStringList{"|top.bmp", "C\\B|ab1.bmp", "C\\B|ab2.bmp"}));
    EXPECT_TRUE(M->PathExists("C\\B\\Deep"));
    EXPECT_NE(Node("C\\B"), nullptr);
    EXPECT_EQ(Node("A\\B"), nullptr);
    EXPECT_FALSE(M->HasDropTarget);
}

TEST_F(GalleryWndTest, AFolderFromAnotherWindowMovesNothingThereOnItsListItsFilesAreAdded)
{
    GalleryCreateWnd(1, 0);
    TImgTreeGalleryForm *F1 = Form(1);
    tGalleryManager *M1 = Mgr(1);
    // The second gallery has a folder with the same path as the dragged one. If the drop went by
    // the path alone, it would move this folder to X\B.
    M1->AddNewTreePath("X", "");
    M1->AddNewTreePath("A", "");
    M1->AddNewTreePath("A\\B", "");
    M1->FillTreeView();
    F1->show();
    QApplication::processEvents();
    // Selected in the target window too, since the selected folder is the one a drag inside that
    // tree would move.
    Select("A\\B", 1);
    Select("A\\B");
    DragFolder(F, F1, OnNode(F1, M1->TreeView(), Node("X", 1)));
    EXPECT_EQ(M1->TreeGallery()->Count(), 0) << "no entries of another gallery";
    EXPECT_TRUE(M1->PathExists("A\\B")) << "its own selected folder stays where it was";
    EXPECT_FALSE(M1->PathExists("X\\B"));

    Select("A\\B");
    // On the list the same drag means its files: they are added under their folder from the source
    // gallery.
    DragFolder(F, F1, OnList(F1, M1));
    QStringList Added = Entries(M1->TreeGallery());
    // Sorted because the order in which the files arrive is not part of the test.
    Added.sort();
    EXPECT_EQ(Added, (QStringList{"A\\B|ab1.bmp", "A\\B|ab2.bmp"}));
    EXPECT_EQ(Entries(G).size(), 3) << "the source gallery keeps its entries";
}

TEST_F(GalleryWndTest, EntriesDraggedOntoAFolderMoveOrWithCtrlCopy)
{
    QTreeWidget *T = M->TreeView();
    // The second pass works on the result of the first. Row 0 is ab1.bmp at first, which moves to
    // C; then ab2.bmp is row 0, and with Ctrl it is copied, so it ends up in both folders and the
    // gallery has four entries.
    for (const bool Ctrl : {false, true}) {
        Select("A\\B");
        M->ListView()->SetSelected(0, true);
        M->ListView()->SetItemIndex(0);
        // The key state is read through this hook, not from the drop event, which DropOn sends
        // here without modifiers.
        SvcKeyboardModifiersHook = [Ctrl] { return Ctrl ? Qt::ControlModifier : Qt::NoModifier; };
        const QPoint Pos = OnNode(F, T, Node("C"));
        GalleryDragRunHook = [this, Pos](QObject *, const TDataObject &Data, TDropSource &Src) {
            // Passed by reference to GalleryListDragStart, the flag is on during the drag and must
            // be off again once that call returns.
            EXPECT_TRUE(F->FIsDragObj);
            const std::unique_ptr<QMimeData> Mime(Data.ToMimeData());
            DropOn(F, Pos, Mime.get());
            Src.Finished();
            return Qt::CopyAction;
        };
        QPoint Start(2, 2);
        ASSERT_TRUE(GalleryListDragStart(0, 0, Qt::LeftButton, QPoint(40, 40), F->FIsDragObj, Start));
        EXPECT_FALSE(F->FIsDragObj);
    }
    EXPECT_EQ(Entries(G), (QStringList{"|top.bmp", "C|ab1.bmp", "A\\B|ab2.bmp", "C|ab2.bmp"}))
        << Entries(G).join(", ").toStdString();
}

TEST_F(GalleryWndTest, ShellFilesOnTheListAreAddedOnTheBareTreeNothing)
{
    Bmp(D + "/new1.bmp");
    Bmp(D + "/new2.bmp");
    QMimeData Files;
    // none.bmp does not exist on disk, so of the two files one is added, to the folder selected in
    // the tree: three entries become four.
    Files.setUrls({QUrl::fromLocalFile(D + "/new1.bmp"), QUrl::fromLocalFile(D + "/none.bmp")});
    Select("C");
    EXPECT_TRUE(DropOn(F, OnList(F, M), &Files));
    EXPECT_TRUE(Entries(G).contains("C|new1.bmp"));
    EXPECT_EQ(G->Count(), 4);

    // Below the last node of the tree: no drop target, nothing added.
    QTreeWidget *T = M->TreeView();
    const QPoint Bare = T->viewport()->mapTo(F, QPoint(5, T->viewport()->height() - 3));
    // Makes sure that the position, 3 pixels above the lower edge, is free of nodes; on a node the
    // test would check something else.
    ASSERT_EQ(T->itemAt(QPoint(5, T->viewport()->height() - 3)), nullptr);
    QMimeData Two;
    Two.setUrls({QUrl::fromLocalFile(D + "/new2.bmp")});
    // Whether the event is accepted is left open here; what counts is that no entry is added.
    DropOn(F, Bare, &Two);
    EXPECT_EQ(G->Count(), 4);

    // A read-only gallery refuses the drag.
    F->Action("actReadOnly")->trigger();
    // The move is already refused, so DropOn returns before it sends a drop.
    EXPECT_FALSE(DropOn(F, OnList(F, M), &Two));
    EXPECT_EQ(G->Count(), 4);
}

TEST_F(GalleryWndTest, OneDroppedDiskFolderNamesANewGallery)
{
    GalleryCreateWnd(1, 0);
    TImgTreeGalleryForm *F1 = Form(1);
    F1->show();
    QApplication::processEvents();
    // The blank and the number in the folder's name must come through into the gallery's name
    // unchanged.
    QDir().mkpath(D + "/Series 4");
    Bmp(D + "/Series 4/s.bmp");
    QMimeData One;
    One.setUrls({QUrl::fromLocalFile(D + "/Series 4")});
    // Gallery 1 is new and has no entries. A single folder dropped on it gives it its name, and
    // the image inside is added.
    DropOn(F1, OnList(F1, Mgr(1)), &One);
    EXPECT_EQ(Mgr(1)->TreeGallery()->GalleryName(), "Series 4");
    EXPECT_EQ(GalleryGetCount(1, 0), 1);
}

} // namespace
