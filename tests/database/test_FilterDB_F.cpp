// The filter window offscreen on a catalogue: its criteria, the conditions it
// composes and the tree of the database window they leave.
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"
#include "database/FilterDB_F.h"
#include "services/PropEditor.h"
#include "services/VarDateTime.h"

#include "DbFixture.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace testutil;

namespace {

// Builds a TDateTime from a calendar day and an optional time in hours and minutes; without them
// it is midnight.
TDateTime Day(int Y, int M, int D, int H = 0, int Mi = 0)
{
    return PlatDateTimeFromQt(QDateTime(QDate(Y, M, D), QTime(H, Mi)));
}

// Runs the filter window together with the database window and reads the results back from the
// widgets.
class FilterFormTest : public TDbTest {
protected:
    // The filter window is deleted before the database window. Deleting a null pointer does
    // nothing, so a test that never opened them ends cleanly too. The configuration is then
    // initialised again for the next test.
    void TearDown() override
    {
        delete FilterDBForm.data();
        delete DataBaseForm.data();
        DataBaseCfgInit();
    }
    // The window on the catalogue and the filter window shown.
    TFilterDBForm &Show()
    {
        // The fixture's own connection is closed before the window opens the same file, so a test
        // has to finish its changes through Db before it calls Show.
        Db.CloseDatabase();
        DBShowForm();
        // An ASSERT would return without a value, which a function returning a reference cannot
        // do, hence EXPECT.
        EXPECT_TRUE(DataBaseForm->OpenDatabase(DbFile));
        DBFilterShow();
        return *FilterDBForm;
    }
    // Lists the tree depth first, with one dash per level, so a child of a top folder reads as
    // --grid 1 and a whole tree can be compared as a list.
    QStringList Tree()
    {
        QStringList R;
        // The lambda calls itself, so it needs a named std::function that it can capture by
        // reference.
        std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *I, int Level) {
            R << QString(Level, '-') + I->text(0);
            for (int K = 0; K < I->childCount(); ++K)
                Walk(I->child(K), Level + 1);
        };
        for (int K = 0; K < DataBaseForm->tvFolders->topLevelItemCount(); ++K)
            Walk(DataBaseForm->tvFolders->topLevelItem(K), 0);
        return R;
    }
    // The date is set on the variable behind the grid row. A failed ASSERT leaves only this
    // helper, and the test itself goes on.
    static void SetDate(TFilterDBForm &F, const QString &Id, TDateTime Value)
    {
        auto V = std::dynamic_pointer_cast<TVarDateTime>(F.FFilterPrmPropEditor->GetObjVariable(Id));
        ASSERT_TRUE(V) << Id.toStdString();
        V->SetVariableVal(Value);
    }
};

TEST_F(FilterFormTest, CriteriaListAndGridAsBuilt)
{
    Create();
    // The brackets let the column name contain double quotes, which later have to survive being
    // quoted in the condition.
    Db.Exec("ALTER TABLE FoldersTable ADD [Lab \"K\"] VARCHAR(255)");
    TFilterDBForm &F = Show();
    EXPECT_EQ(F.windowTitle(), "Filter");
    EXPECT_EQ(F.property("HelpContext").toInt(), 11800);
    EXPECT_EQ(F.minimumSize(), QSize(545, 375));
    EXPECT_EQ(F.chlbCriteria->width(), 169);
    QStringList Items;
    // Headings cannot be checked and are marked with #. This tells the two groups apart, since
    // Name, Created and Comment occur in both.
    for (int I = 0; I < F.chlbCriteria->count(); ++I) {
        const QListWidgetItem *It = F.chlbCriteria->item(I);
        Items << ((It->flags() & Qt::ItemIsUserCheckable) ? "" : "#") + It->text();
    }
    EXPECT_EQ(Items, QStringList({"#Folders", "Name", "Created", "Modified", "Comment", "Lab \"K\"", "#Files", "Name",
                                  "Type", "Added", "Created", "Magnification", "Exposure", "High Voltage",
                                  "Energy loss", "Spc. magnification", "Data type", "Size", "Comment", "Author"}));
    // Headings count as rows: Folders is 0, its four fixed criteria are 1 to 4, and the user field
    // follows at 5.
    EXPECT_EQ(F.FFolderUserFieldIndexes, std::vector<int32_t>({5}));
    TPropEditor *P = F.FFilterPrmPropEditor.get();
    // Every row hidden until its criterion is checked.
    for (const char *Id : {"Folder.Name", "Folder.UserField.0", "File.Exposure.Min", "File.Size"})
        EXPECT_FALSE(P->IsShowMode(Id)) << Id;
    // The -1 is the fallback, so a row missing from the grid would show up as -1 and not pass as a
    // default.
    EXPECT_EQ(P->GetInteger("File.Magnification.Max", -1), 1000000);
    EXPECT_EQ(P->GetInteger("File.Exposure.Min", -1), 10);
    EXPECT_DOUBLE_EQ(P->GetDouble("File.HighVoltage.Max", -1), 500);
    EXPECT_EQ(P->GetCustomEnumInd("File.DataType", -1), 0);
    EXPECT_EQ(P->GetCustomEnumInd("File.Size", -1), 0);
    // Taking the floor drops the time of day, and minus one gives the start of yesterday.
    EXPECT_EQ(P->GetDateTime("File.DateTime.From", -1), std::floor(PlatNow()) - 1);
    EXPECT_FALSE(P->IsGroupOpened("File.Exposure"));
    // Checking a criterion shows its rows and opens its group, the reverse of the hidden state
    // tested above.
    F.SetChecked(F.FFileExposureIndex, true);
    F.SetChecked(F.FFolderUserFieldIndexes[0], true);
    EXPECT_TRUE(P->IsShowMode("File.Exposure.Max"));
    EXPECT_TRUE(P->IsGroupOpened("File.Exposure"));
    EXPECT_TRUE(P->IsShowMode("Folder.UserField.0"));
    EXPECT_EQ(P->CellLook(0, 0).Bg, 0xF0FBFFu);

    // The header criteria as the window hands them on.
    for (int32_t I : {F.FFileDataTypeIndex, F.FFileHighVoltIndex, F.FFileSizeIndex, F.FFileCommentIndex})
        F.SetChecked(I, true);
    P->SetCustomEnumValue("File.DataType", 4);
    P->SetCustomEnumValue("File.Size", 3);
    P->SetString("File.Comment", "Au");
    const TFilterDB R = F.ComposeFilter();
    EXPECT_TRUE(R.bFilterExposure);
    // The grid's values are scaled by 1000 on the way out: the default minimum exposure of 10
    // becomes 10000, and the maximum voltage of 500 becomes 500000.
    EXPECT_EQ(R.nExposureMin, 10000);
    EXPECT_EQ(R.nExposureMax, 10000000);
    EXPECT_DOUBLE_EQ(R.dHighVoltMin, 1000);
    EXPECT_DOUBLE_EQ(R.dHighVoltMax, 500000);
    EXPECT_TRUE(R.bFilterDataType);
    // The chosen data type is translated, entry 4 giving palette index 8 and flags 16, while the
    // size unit is handed on as its own index.
    EXPECT_EQ(R.nIndexPalette, 8);
    EXPECT_EQ(R.nFlags, 16);
    EXPECT_EQ(R.nSizeUnits, 3);
    EXPECT_EQ(R.Comment, "Au");
    // Author and magnification were left unchecked, so their fields stay empty and off.
    EXPECT_TRUE(R.Author.isEmpty());
    EXPECT_FALSE(R.bFilterMagn);
    // The user field without a text asks for folders without a value.
    EXPECT_EQ(R.FolderFilterStr.Text, "(\"Lab \"\"K\"\"\" IS NULL)");
    // The file criteria checked here travel in the fields tested above and add nothing to the SQL
    // condition for files.
    EXPECT_TRUE(R.FileFilterStr.isEmpty());

    // Another catalogue: its own fields, nothing checked.
    const QString Other = Dir + "Other.db";
    ASSERT_TRUE(TDataBase::DbCreateCatalogue(Other, {}));
    // The open filter window follows the database window to the new catalogue, so F stays valid.
    // Its list is one row shorter because the user field is gone.
    ASSERT_TRUE(DataBaseForm->OpenDatabase(Other));
    EXPECT_EQ(F.UserFields(), QStringList());
    EXPECT_EQ(F.chlbCriteria->count(), Items.size() - 1);
    for (int I = 0; I < F.chlbCriteria->count(); ++I)
        EXPECT_FALSE(F.IsChecked(I));
    DataBaseForm->CloseDatabase();
    EXPECT_FALSE(F.isVisible());
}

TEST_F(FilterFormTest, ApplyNarrowsTheTreeAndResetLiftsIt)
{
    Create();
    const int32_t Samples = Db.AddSubFolderToFolder(0, "Samples");
    const int32_t Grid1 = Db.AddSubFolderToFolder(Samples, "grid 1");
    const int32_t Late = Db.AddSubFolderToFolder(Samples, "grid late");
    const int32_t Old = Db.AddSubFolderToFolder(0, "grids old");
    Db.AddSubFolderToFolder(0, "Other");
    // Creation dates are written straight into the table, as text in the form that the filter's
    // bounds are compared with.
    const auto SetCreated = [&](int32_t Id, TDateTime T) {
        Db.Exec("UPDATE FoldersTable SET Created = ? WHERE ID = ?", {SqlDateTimeText(T), Id});
    };
    // The dates sit on the edges of the range: grid 1 at the first midnight of March, grid late in
    // its last minute, and grids old at the first midnight after it.
    SetCreated(Samples, Day(2024, 2, 10));
    SetCreated(Grid1, Day(2024, 3, 1));
    SetCreated(Late, Day(2024, 3, 31, 23, 59));
    SetCreated(Old, Day(2024, 4, 1));
    TFilterDBForm &F = Show();
    F.SetChecked(F.FFolderNameIndex, true);
    F.SetChecked(F.FFolderCreatedIndex, true);
    F.FFilterPrmPropEditor->SetString("Folder.Name", "grid");
    // The times 12:00 and 8:00 are there to be ignored. The range runs from the start of the first
    // day to the start of the day after the last one, exclusive, so grid 1 passes although it was
    // created before noon.
    SetDate(F, "Folder.Created.From", Day(2024, 3, 1, 12));
    SetDate(F, "Folder.Created.To", Day(2024, 3, 31, 8));
    F.btnApply->click();
    EXPECT_EQ(F.FFolderFilterStr.Text, "(\"Name\" LIKE ? ESCAPE '\\') AND (\"Created\" >= ? AND \"Created\" < ?)");
    // The values stand in the order of the question marks: the name pattern first, then the two
    // bounds.
    EXPECT_EQ(F.FFolderFilterStr.Values,
              QVariantList({"%grid%", "2024-03-01T00:00:00.000", "2024-04-01T00:00:00.000"}));
    // Samples fails both criteria and stays only as the parent of matching folders. The name of
    // grids old matches, but its date does not.
    EXPECT_EQ(Tree(), QStringList({"Lab [Filtered]", "-Samples", "--grid 1", "--grid late"}));
    // The selection goes to the first folder that matches, not to the parent kept for its sake.
    EXPECT_EQ(DataBaseForm->tvFolders->currentItem()->text(0), "grid 1");
    EXPECT_TRUE(F.isVisible());

    // Reset alone changes nothing in the window; Apply after it lifts the filter.
    F.btnReset->click();
    EXPECT_FALSE(F.IsChecked(F.FFolderNameIndex));
    // Still the root, Samples and the two grids: unchecking does not touch the tree until Apply is
    // clicked.
    EXPECT_EQ(Tree().size(), 4);
    F.btnApply->click();
    EXPECT_EQ(Tree(), QStringList({"Lab", "-Samples", "--grid 1", "--grid late", "-grids old", "-Other"}));
}

// Names and values written by another program, with quotes, brackets,
// wildcards and backslashes, are matched character for character.
TEST_F(FilterFormTest, TextsMatchLiterallyWhatAnotherProgramWrote)
{
    // Folders 1 to 8 carry the awkward names, and folder 9 holds the two files used at the end.
    PythonRun(PyMakeCatalogue,
                          {DbFile, "", "full",
                           "[(1, 0, 'say \"hi\"'), (2, 0, \"it's\"), (3, 0, 'a]b'), (4, 0, '50% off'), "
                           "(5, 0, '50 off'), (6, 0, 'x_y'), (7, 0, 'xzy'), (8, 0, 'back\\\\slash'), (9, 0, 'plain')]",
                           "[(1, 9, 'plain/today.tif', 'today'), (2, 9, 'plain/old.tif', 'old')]", "[]"});
    // Only file 1 is moved to the current time, so the added range can tell it from file 2 in the
    // same folder.
    PythonRun("import sqlite3, sys, datetime\n"
                          "db = sqlite3.connect(sys.argv[1])\n"
                          "db.execute(\"UPDATE FilesTable SET Added = ? WHERE ID = 1\", "
                          "(datetime.datetime.now().strftime('%Y-%m-%dT%H:%M:%S.000'),))\n"
                          "db.commit()\n",
                          {DbFile});
    TFilterDBForm &F = Show();
    F.SetChecked(F.FFolderNameIndex, true);
    // Several names come in pairs that only a literal match separates: x_ must find x_y but not
    // xzy, and 0% must find 50% off but not 50 off. A lone % or _ taken as a wildcard would match
    // every folder.
    const struct {
        const char *Text;
        QStringList Folders;
    } Cases[] = {
        {"\"hi\"", {"say \"hi\""}}, {"'", {"it's"}},       {"]", {"a]b"}},     {"%", {"50% off"}},
        {"_", {"x_y"}},             {"\\", {"back\\slash"}}, {"x_", {"x_y"}}, {"0%", {"50% off"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Text);
        F.FFilterPrmPropEditor->SetString("Folder.Name", C.Text);
        F.btnApply->click();
        QStringList Expected{"Lab [Filtered]"};
        for (const QString &N : C.Folders)
            Expected << "-" + N;
        EXPECT_EQ(Tree(), Expected);
    }
    // The added range from yesterday's start until now takes a file added today.
    F.SetChecked(F.FFolderNameIndex, false);
    F.SetChecked(F.FFileAddedIndex, true);
    F.btnApply->click();
    EXPECT_EQ(Tree(), QStringList({"Lab [Filtered]", "-plain"}));
    // The filter narrows the file list as well: plain holds two files, and only the one added
    // today is shown.
    ASSERT_EQ(DataBaseForm->lvFolderItems->count(), 1);
    EXPECT_EQ(DataBaseForm->lvFolderItems->item(0)->text(), "today");
}

} // namespace
