// Drops on the database window offscreen, as real drop events: files from
// the desktop, references to images and spectra, documents.
#include "core/Array_L.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"
#include "database/DataBase_U.h"
#include "files/ImgFile_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"

#include "DbFixture.h"
#include "EventRecorder.h"
#include "TestBuffers.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

using namespace testutil;

namespace {

// Each test creates a catalogue through the fixture, hands its file to the window with Show and
// sends Qt drag events to a pane's viewport through DropOn, with data built by FileMime or
// TextMime. The results are then read back from the tables, the stored files and the window's
// lists. The Progress hook set in SetUp notes every counted step in Steps and answers from
// CancelAt, so a test fixes beforehand how far a batch may run.
class DbDropTest : public TDbCmdTest {
protected:
    void SetUp() override
    {
        TDbCmdTest::SetUp();
        // Returning false cancels the batch, which happens once Done reaches CancelAt. A call with
        // Count 0 passes without being noted.
        DbCmdHooks.Progress = [this](int32_t Done, int32_t Count) {
            if (Count > 0)
                Steps << QString("%1/%2").arg(Done).arg(Count);
            return Count == 0 || Done < CancelAt;
        };
    }
    void TearDown() override
    {
        TDbCmdTest::TearDown();
        delete DataBaseForm.data();
        DataBaseCfgInit();
    }
    TDataBaseForm &Show(const QString &Folder)
    {
        // The fixture lets go of the file first, because the window opens it through its own
        // connection.
        Db.CloseDatabase();
        DBShowForm();
        EXPECT_TRUE(DataBaseForm->OpenDatabase(DbFile));
        QTreeWidgetItemIterator It(DataBaseForm->tvFolders);
        // The search does not stop at a match, so of several folders with this name the last in
        // the tree becomes current.
        for (; *It; ++It)
            if ((*It)->text(0) == Folder)
                DataBaseForm->tvFolders->setCurrentItem(*It);
        return *DataBaseForm;
    }
    // A drop as the desktop delivers it: enter, move, drop.
    static void DropOn(QWidget *W, QMimeData *Mime)
    {
        QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, Mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W, &Enter);
        // A refused enter event ends the drop here. The assertion leaves only this function, so
        // the calling test still runs its own checks.
        ASSERT_TRUE(Enter.isAccepted());
        QDragMoveEvent Move(QPoint(6, 6), Qt::CopyAction, Mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W, &Move);
        QDropEvent Drop(QPointF(6, 6), Qt::CopyAction, Mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W, &Drop);
        // The events only point to the data, so it must outlive all three of them; DropOn owns it
        // and callers pass a fresh object each time.
        delete Mime;
    }
    static QMimeData *FileMime(const QStringList &Files)
    {
        auto *M = new QMimeData;
        QList<QUrl> Urls;
        for (const QString &F : Files)
            Urls << QUrl::fromLocalFile(F);
        M->setUrls(Urls);
        return M;
    }
    static QMimeData *TextMime(const QString &Text)
    {
        auto *M = new QMimeData;
        M->setText(Text);
        return M;
    }
    // The inner query sorts by ID, so the paths are joined in the order they were stored.
    QString Stored() { return Rows("SELECT group_concat(Path, ' ') FROM (SELECT Path FROM FilesTable ORDER BY ID)"); }

    QStringList Steps;
    // Far above the number of items dropped in these tests, so nothing is cancelled unless a test
    // lowers it.
    int32_t CancelAt = 1000;
};

TEST_F(DbDropTest, FilesAreStoredAndCancelKeepsWhatWasAdded)
{
    Create();
    Db.AddSubFolderToFolder(0, "A");
    TDataBaseForm &W = Show("A");
    QWidget *List = W.lvFolderItems->viewport();
    DropOn(List, FileMime({Source("one.txt", "1")}));
    EXPECT_EQ(Stored(), "A/one.txt");
    EXPECT_TRUE(Steps.isEmpty());
    EXPECT_EQ(W.lvFolderItems->count(), 1);

    CancelAt = 1;
    DropOn(List, FileMime({Source("two.txt", "2"), Source("three.txt", "3"), Source("four.txt", "4")}));
    EXPECT_EQ(Stored(), "A/one.txt A/two.txt");
    // Step 0/3 lets two.txt in; step 1/3 meets CancelAt 1 and answers false, so the other two
    // files are not stored while two.txt stays.
    EXPECT_EQ(Steps, QStringList({"0/3", "1/3"}));
    EXPECT_FALSE(QFile::exists(Files + "A/three.txt"));

    // Documents go to the selected file only.
    DropOn(W.lvAttachedDocs->viewport(), FileMime({Source("note.pdf", "pdf")}));
    // The pane accepted the drag, but with no file selected nothing is attached.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AttachTable"), "0");
    W.lvFolderItems->setCurrentRow(0);
    ASSERT_TRUE(W.lvFolderItems->currentItem()->isSelected());
    // The caption is read from the list, so the test does not depend on how the list is sorted.
    const QString Chosen = W.lvFolderItems->currentItem()->text();
    DropOn(W.lvAttachedDocs->viewport(), FileMime({Source("note.pdf", "pdf")}));
    EXPECT_EQ(Rows("SELECT f.Name FROM AttachTable a JOIN FilesTable f ON f.ID = a.FileID"), Chosen);
    EXPECT_TRUE(QFile::exists(Files + "A/" + Chosen + "/note.pdf"));
    EXPECT_EQ(W.lvAttachedDocs->count(), 1);

    // The window's own drag is not taken back; the top takes nothing.
    W.FDragStarted = true;
    // The drop methods are called directly here, since DropOn insists that the enter event is
    // accepted.
    EXPECT_FALSE(W.DropDataListFiles({Source("five.txt", "5")}));
    W.FDragStarted = false;
    W.tvFolders->setCurrentItem(W.tvFolders->topLevelItem(0));
    EXPECT_FALSE(W.DropDataListFiles({Source("five.txt", "5")}));
    EXPECT_FALSE(W.DropDataListText("no reference"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "2");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DbDropTest, ImagesOneByOneOrAsASeriesOfExactlyThose)
{
    Create();
    Db.AddSubFolderToFolder(0, "A");
    PImgBuffer B = FBuffs.New("IMG", 4, 7, 5, itWord);
    for (int32_t K = 0; K < 4; ++K) {
        ImgSetNameText(B, K, QStringLiteral("im%1").arg(K));
        // Images 1 and 3 are selected and 0 and 2 are dropped, so a series that wrongly took the
        // selection would show.
        ImgSetSelected(B, K, K == 1 || K == 3);
        ArrSetEmpty(B->ImgArr[size_t(K)].hImgZ, K == 1);
    }
    TDataBaseForm &W = Show("A");
    QWidget *List = W.lvFolderItems->viewport();

    // As one series: images 0 and 2 only, named after image 0; the buffer's
    // selection as it was.
    Series = true;
    DropOn(List, TextMime(ImgRefWrite(B, {0, 2})));
    EXPECT_EQ(Asked, QList<int32_t>({2}));
    EXPECT_EQ(Stored(), "A/im0.tif");
    int32_t Pages = 0;
    TFileHdrImg Fh;
    TDataHdrImg Dh;
    ASSERT_TRUE(ImgFileReadHeader(Files + "A/im0.tif", Pages, Fh, Dh, nullptr, 0));
    EXPECT_EQ(Pages, 2);
    for (int32_t K = 0; K < 4; ++K)
        EXPECT_EQ(ImgIsSelected(B, K), K == 1 || K == 3) << K;

    // One by one: the empty image is skipped without a step.
    Series = false;
    Steps.clear();
    DropOn(List, TextMime(ImgRefWrite(B, {2, 1, 3})));
    // Asked is not cleared between the drops: the 2 is from the series, the 3 counts all
    // references, the empty image included.
    EXPECT_EQ(Asked, QList<int32_t>({2, 3}));
    EXPECT_EQ(Stored(), "A/im0.tif A/im2.tif A/im3.tif");
    EXPECT_EQ(Steps, QStringList({"0/3", "1/3", "2/3"}));
    // A single image: no question, no progress.
    Steps.clear();
    DropOn(List, TextMime(ImgRefWrite(B, {3})));
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Steps.isEmpty());
    // The name im3 is taken, so the second copy gets [1] and the first is not overwritten.
    EXPECT_EQ(Stored(), "A/im0.tif A/im2.tif A/im3.tif A/im3[1].tif");
    // Entries are not rows: the list shows five for the four stored paths.
    EXPECT_EQ(W.lvFolderItems->count(), 5);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DbDropTest, SpectraAskOnlyFromTwo)
{
    Create();
    Db.AddSubFolderToFolder(0, "Spectra");
    SpcBuffInit();
    const int32_t H = SpcBuffGetHandle();
    const int32_t Pkg = SpcBuffGetActivePkg();
    ASSERT_TRUE(SpcBuffAddCurve(H, Pkg, {1, 2, 3}, {4, 5, 6}, "EELS", "", "eV", "counts"));
    ASSERT_TRUE(SpcBuffAddCurve(H, Pkg, {1, 2, 3}, {7, 8, 9}, "EDX", "", "eV", "counts"));
    // The buffer may already hold curves, so the index is counted back from the end: with 2 curves
    // in all, First is 0.
    const int32_t First = SpcDataBuffGetSpcCount(H, Pkg) - 2;
    TDataBaseForm &W = Show("Spectra");
    DropOn(W.lvFolderItems->viewport(), TextMime(SpcBuffMakeDragText(H, Pkg, {First})));
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Stored(), "Spectra/EELS.spt");
    DropOn(W.lvFolderItems->viewport(), TextMime(SpcBuffMakeDragText(H, Pkg, {First, First + 1})));
    EXPECT_EQ(Asked, QList<int32_t>({2}));
    // Each spectrum gets its own file; EELS is stored a second time and therefore numbered.
    EXPECT_EQ(Stored(), "Spectra/EELS.spt Spectra/EELS[1].spt Spectra/EDX.spt");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

} // namespace
