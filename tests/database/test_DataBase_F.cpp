// The database window offscreen on a catalogue DbCreateCatalogue made: the
// folder tree sorted by the settings, a folder's files, the fields shown.
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"

#include "DbFixture.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

using namespace testutil;

namespace {

class DbFormTest : public TDbTest {
protected:
    void TearDown() override
    {
        delete DataBaseForm.data();
        DataBaseCfgInit();
    }
};

TEST_F(DbFormTest, ShowsTheSortedTreeAFoldersFilesAndItsFields)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "Alpha");
    const int32_t B = Db.AddSubFolderToFolder(0, "beta");
    Db.AddSubFolderToFolder(A, "Grids");
    const TAddResult R = Db.AddFilesToFolder(B, {Source("Image 10.txt", "x"), Source("Image 2.txt", "y")});
    ASSERT_TRUE(R.Committed);
    Db.CloseDatabase();

    DataBaseCfgInit();
    FolderSortField = "Name";
    FolderSortAscending = false;
    FileSortIndex = ffName;
    DBShowForm();
    ASSERT_TRUE(DataBaseForm);
    EXPECT_EQ(DBConfigWindow, DataBaseForm.data());
    ASSERT_TRUE(DataBaseForm->OpenDatabase(DbFile));
    EXPECT_EQ(DataBaseForm->windowTitle(), "DataBase [" + DbFile + "]");

    QTreeWidget *T = DataBaseForm->tvFolders;
    ASSERT_EQ(T->topLevelItemCount(), 1);
    QTreeWidgetItem *Top = T->topLevelItem(0);
    ASSERT_EQ(Top->childCount(), 2);
    EXPECT_EQ(Top->child(0)->text(0), "beta");
    EXPECT_EQ(Top->child(1)->text(0), "Alpha");
    EXPECT_EQ(Top->child(1)->child(0)->text(0), "Grids");
    // The database node lists the top folders.
    EXPECT_EQ(DataBaseForm->lvFolderItems->count(), 2);

    T->setCurrentItem(Top->child(0));
    QListWidget *L = DataBaseForm->lvFolderItems;
    ASSERT_EQ(L->count(), 2);
    EXPECT_EQ(L->item(0)->text(), "Image 2");
    EXPECT_EQ(L->item(1)->text(), "Image 10");
    QStringList Fields;
    for (int I = 0; I < DataBaseForm->lvDetails->topLevelItemCount(); ++I)
        Fields << DataBaseForm->lvDetails->topLevelItem(I)->text(0) + "=" + DataBaseForm->lvDetails->topLevelItem(I)->text(1);
    EXPECT_TRUE(Fields.contains("Name=beta")) << Fields.join(';').toStdString();
    EXPECT_TRUE(Fields.contains("Files Count=2")) << Fields.join(';').toStdString();

    // The other direction, from the settings: the tree follows at once.
    FolderSortAscending = true;
    DataBaseForm->SortingChanged();
    EXPECT_EQ(Top->child(0)->text(0), "Alpha");
    EXPECT_EQ(T->currentItem()->text(0), "beta");
}

} // namespace
