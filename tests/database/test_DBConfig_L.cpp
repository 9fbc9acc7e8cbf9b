// The database window's settings file: written whole while the window exists,
// patched without it, read from files other programs wrote.
#include "PythonRun.h"
#include "TestFiles.h"

#include "database/DBConfig_L.h"
#include "database/DBSettings_L.h"
#include "database/DataBaseCfg_L.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes the window's place for the settings code. CurrentState hands out what the test put into
// State, and the other calls are only counted, so a test can tell values that were applied to the
// window from values that were merely stored in the globals.
struct TFakeDbWindow : IDbConfigWindow {
    TDbWindowState State;
    int32_t Bounds[4] = {0, 0, 0, 0};
    int32_t BoundsCalls = 0, Applied = 0, Sorted = 0;
    TDbWindowState CurrentState() const override { return State; }
    void SetBounds(int32_t L, int32_t T, int32_t W, int32_t H) override
    {
        Bounds[0] = L, Bounds[1] = T, Bounds[2] = W, Bounds[3] = H;
        ++BoundsCalls;
    }
    void ApplyViewConfig() override { ++Applied; }
    void SortingChanged() override { ++Sorted; }
};

class DbConfigTest : public ::testing::Test {
protected:
    // The settings are globals that outlive a test, so they are set to their defaults before as
    // well as after each one.
    void SetUp() override
    {
        DBSettingsInit();
        DataBaseCfgInit();
        DBConfigWindow = nullptr;
        DBShowFormHook = nullptr;
        File = Dir.filePath("Database.xml");
    }
    void TearDown() override
    {
        // The fake windows are locals of the tests and are gone by now, so the global pointer must
        // not keep the address of one. The same holds for the hook, which may capture locals by
        // reference.
        DBConfigWindow = nullptr;
        DBShowFormHook = nullptr;
        DataBaseCfgInit();
        DBSettingsInit();
    }
    QTemporaryDir Dir;
    QString File;
};

// Python's reader prints the document as paths: tag[attr=value...]=text.
const char *const PyDump = R"(
import sys, xml.etree.ElementTree as ET
def walk(e, path):
    p = path + '/' + e.tag
    attrs = ''.join('[%s=%s]' % kv for kv in sorted(e.attrib.items()))
    print(p + attrs + '=' + (e.text or '').strip())
    for c in e:
        walk(c, p)
walk(ET.parse(sys.argv[1]).getroot(), '')
)";

QStringList Dump(const QString &File)
{
    // Gives one string per element in document order. The script sorts the attributes by name, so
    // the comparisons do not depend on the order in which they were written.
    return QString::fromUtf8(testutil::PythonRun(PyDump, {File})).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(DbConfigTest, WholeFileWithTheWindowRoundTrips)
{
    TFakeDbWindow W;
    // The values go by position: visible, left 10, top 20, width 800, height 600, tree width 250,
    // then the panel (visible, 180), the list (visible, 90) and the attached documents (hidden).
    // The expectations below find each number again in the file and in the globals.
    W.State = {true, 10, 20, 800, 600, 250, true, 180, true, 90, false};
    DBConfigWindow = &W;
    BackupPromptDays = 12;
    DefaultSaveType = 3;
    FolderSortField = "Modified";
    FolderSortAscending = false;
    FileSortIndex = ffAuthor;
    FileFields[ffComment].Checked = false;
    DBSaveConfig(File);

    const QStringList D = Dump(File);
    // Order of the elements, no Backup/Path while it is empty, Booleans as words.
    EXPECT_EQ(D.mid(0, 4), (QStringList{"/Database=", "/Database/Backup=", "/Database/Backup/PromptDays=12",
                                        "/Database/Window[Height=600][Left=10][Top=20][Visible=true][Width=800]="}));
    EXPECT_TRUE(D.contains("/Database/Window/View/Item[Name=Comment]=false"));
    // The test did not touch this field: it is unchecked by default, and an unchecked field is
    // written too.
    EXPECT_TRUE(D.contains("/Database/Window/View/Item[Name=Spc. magn.]=false"));
    EXPECT_EQ(D.filter("/View/Item").size(), ffCount);
    EXPECT_TRUE(D.contains("/Database/Window/Details/List[Height=90][Visible=true]="));
    EXPECT_TRUE(D.contains("/Database/Window/Details/AttachedDocs[Visible=false]="));
    EXPECT_EQ(D.mid(D.size() - 5),
              (QStringList{"/Database/Sorting=", "/Database/Sorting/Folders[Direction=DESC]=Modified",
                           "/Database/Sorting/Files[Direction=ASC]=Author", "/Database/Files=",
                           "/Database/Files/DefType=3"}));

    // Everything goes back to its defaults and the window is detached first, so the values checked
    // after the load can only come from the file.
    DBConfigWindow = nullptr;
    DataBaseCfgInit();
    DBSettingsInit();
    TFakeDbWindow Again;
    DBConfigWindow = &Again;
    ASSERT_TRUE(DBLoadConfig(File));
    EXPECT_EQ(BackupPromptDays, 12);
    EXPECT_EQ(DefaultSaveType, 3);
    EXPECT_EQ(FolderSortField, "Modified");
    EXPECT_FALSE(FolderSortAscending);
    EXPECT_EQ(FileSortIndex, int32_t(ffAuthor));
    EXPECT_FALSE(FileFields[ffComment].Checked);
    EXPECT_TRUE(FileFields[ffName].Checked);
    EXPECT_EQ((std::vector<int32_t>{DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight, TreeWidth, PanelHeight, ListHeight}),
              (std::vector<int32_t>{10, 20, 800, 600, 250, 180, 90}));
    EXPECT_FALSE(AttachedDocsVisible);
    // All four sides were in the file, so the bounds are applied once, in a single call.
    EXPECT_EQ(Again.BoundsCalls, 1);
    EXPECT_EQ(Again.Bounds[2], 800);
    EXPECT_EQ(Again.Applied, 1);
    EXPECT_EQ(Again.Sorted, 1);
    // The load also records the file's name, which a later save of the sorting alone relies on.
    EXPECT_EQ(DBConfigFileName, File);
}

TEST_F(DbConfigTest, WithoutTheWindowOnlyDefTypeAndPromptDaysChange)
{
    const QByteArray Old = "<?xml version=\"1.0\"?>\n<Database><Backup><Path>/mnt/b</Path><PromptDays>5</PromptDays></Backup>"
                           "<Window Visible=\"false\" Left=\"1\"/><Sorting><Folders Direction=\"ASC\">Name</Folders></Sorting>"
                           "</Database>";
    testutil::WriteFileBytes(File, Old);
    DefaultSaveType = 2;
    BackupPromptDays = 40;
    // With no window there is no state to write, so the existing document is patched: Path, the
    // Window attributes and the sorting survive, PromptDays goes from 5 to 40, and the absent
    // Files element is appended.
    DBSaveConfig(File);
    const QStringList D = Dump(File);
    EXPECT_EQ(D, (QStringList{"/Database=", "/Database/Backup=", "/Database/Backup/Path=/mnt/b",
                              "/Database/Backup/PromptDays=40", "/Database/Window[Left=1][Visible=false]=",
                              "/Database/Sorting=", "/Database/Sorting/Folders[Direction=ASC]=Name",
                              "/Database/Files=", "/Database/Files/DefType=2"}));

    // A missing file is not made; one with another root is left alone.
    const QString Missing = Dir.filePath("none.xml");
    DBSaveConfig(Missing);
    EXPECT_FALSE(QFileInfo::exists(Missing));
    const QByteArray Other = "<Other><Files><DefType>0</DefType></Files></Other>";
    testutil::WriteFileBytes(File, Other);
    DBSaveConfig(File);
    // The comparison is byte for byte: a file with a foreign root is not even rewritten with the
    // same content.
    EXPECT_EQ(testutil::ReadFileBytes(File), Other);
    EXPECT_FALSE(DBLoadConfig(File));
    // The foreign file holds a DefType of 0, but a refused load takes nothing over, so the 2 set
    // above stays.
    EXPECT_EQ(DefaultSaveType, 2);
}

// A file another program wrote: children in other cases, nameless items,
// values that do not convert, a sort name that is no file field.
TEST_F(DbConfigTest, ForeignFileIsReadAsFarAsItMakesSense)
{
    const QByteArray Text = R"(<?xml version="1.0"?>
<Database>
  <Backup><Path>/srv/backup</Path><PromptDays>many</PromptDays></Backup>
  <Window Visible="yes" Left="5" Top="6" Width="700">
    <View>
      <item>false</item><ITEM>false</ITEM><Item Name="tools">true</Item><Item Name="Nope">false</Item>
      <Item Name="Size">maybe</Item>
    </View>
    <Details><tree Width="wide"/><PANEL Visible="false" Height="150"/><List Height="-30"/></Details>
  </Window>
  <Sorting><folders Direction="desc">Comments</folders><FILES Direction="DESC">Colour</FILES></Sorting>
  <Files><deftype>x</deftype><DefType>7</DefType><DEFTYPE>0</DEFTYPE></Files>
</Database>)";
    testutil::WriteFileBytes(File, Text);
    FileSortIndex = ffName;
    TFakeDbWindow W;
    DBConfigWindow = &W;
    ASSERT_TRUE(DBLoadConfig(File));
    EXPECT_EQ(BackupPath, "/srv/backup");
    // The text "many" is no number, so the default of 30 stays.
    EXPECT_EQ(BackupPromptDays, 30);
    // "desc" is not "ASC": descending.
    EXPECT_EQ(FolderSortField, "Comments");
    EXPECT_FALSE(FolderSortAscending);
    EXPECT_EQ(FileSortIndex, int32_t(ffName));
    // The name "Colour" is no file field, so its direction is dropped with it: DESC does not reach
    // FileSortAscending.
    EXPECT_TRUE(FileSortAscending);
    // The 0 comes from the DEFTYPE element, so the case of the tag does not matter; x does not
    // convert.
    EXPECT_EQ(DefaultSaveType, 0);
    // Nameless items set entries from index 2 on.
    EXPECT_TRUE(FileFields[ffName].Checked);
    EXPECT_FALSE(FileFields[ffAdded].Checked);
    EXPECT_FALSE(FileFields[ffCreated].Checked);
    // The name "tools" finds the field in spite of its case, and "maybe" for Size is no Boolean,
    // so that field stays checked.
    EXPECT_TRUE(FileFields[ffTools].Checked);
    EXPECT_TRUE(FileFields[ffSize].Checked);
    // Three of four sides: stored, not applied.
    EXPECT_EQ(DBWndLeft, 5);
    // The file gives no Height, and -1 stands for a side that is not known.
    EXPECT_EQ(DBWndHeight, -1);
    EXPECT_EQ(W.BoundsCalls, 0);
    EXPECT_EQ(TreeWidth, -1);
    EXPECT_FALSE(PanelVisible);
    EXPECT_EQ(PanelHeight, 150);
    // A height of -30 is not taken over, just as the width "wide" is not.
    EXPECT_EQ(ListHeight, -1);
    EXPECT_EQ(W.Applied, 1);
}

TEST_F(DbConfigTest, VisibleWindowIsShownAndSortingGoesBackOnTheNextLoad)
{
    TFakeDbWindow W;
    int32_t Shown = 0;
    // Plays the creation of the window: the load finds Visible set while there is no window, calls
    // the hook, and from then on has a window in DBConfigWindow.
    DBShowFormHook = [&] {
        ++Shown;
        DBConfigWindow = &W;
    };
    testutil::WriteFileBytes(File, "<Database><Window Visible=\"true\"><Details/></Window>"
                                   "<Sorting><Folders>Name</Folders></Sorting></Database>");
    ASSERT_TRUE(DBLoadConfig(File));
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(DBConfigFileName, File);

    // No sort at all: the element goes when the next file is read.
    FolderSortField.clear();
    // The pending change is written before the name of the current file is replaced, so it lands
    // in File although another file is asked for.
    DBLoadConfig(Dir.filePath("other.xml"));
    EXPECT_FALSE(testutil::ReadFileBytes(File).contains("Sorting"));
    FileSortIndex = ffAdded;
    FileSortAscending = false;
    // The sorting goes to the remembered file, which is still File since other.xml was never there
    // to be read. Folders is not written because its key was cleared.
    EXPECT_TRUE(DBSaveSorting());
    EXPECT_TRUE(Dump(File).contains("/Database/Sorting/Files[Direction=DESC]=Added"));
    EXPECT_FALSE(Dump(File).contains("/Database/Sorting/Folders=Name"));
}
