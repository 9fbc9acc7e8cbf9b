// The catalogue's filter: header criteria of one file, the clauses with
// their bound values, and which folders pass (with their ancestors).
#include "core/Img_H.h"
#include "database/DataBaseFilter_L.h"
#include "files/ImgFile_L.h"

#include "DbFixture.h"
#include "EventRecorder.h"
#include "TestBuffers.h"

#include <QtCore/QDateTime>

using namespace testutil;

namespace {

// Tests the filter on three levels: the check of one image header against the criteria, the SQL
// text with its bound values, and the folder tree of a catalogue on disk. The first two levels
// work on plain values and need no catalogue. The folder tests add folders and files first, then
// hand a TFilterDB to ApplyFilters and read the outcome back through BuildFolderTree. What
// ApplyFilters sets stays in Db until its next call, so each expectation belongs to the latest
// call before it.
TEST(FileFilterTest, EachCriterionHoldsInsideItsBoundsOnly)
{
    TDataHdrImg Base;
    Base.DateTime = 45000.5;
    Base.EMSMagnification = 5000;
    Base.EMSHightVoltage = 200000;
    Base.EMSEnergy = 300;
    Base.EMSSpcMagn = 250;
    Base.IndexPalette = 0;
    Base.Xsize = 1024;
    Base.Ysize = 512;
    Base.DataExposure = 100000;
    Base.LongComment = "Au particles";
    Base.AuthorCreator = "Lab operator";
    TFileHdrImg File;
    // The two pixel cases below depend on this bit: a mask of 16384 | 16 shares it and passes, a
    // mask of 32 does not and fails.
    File.Flags = 16384;

    using TSet = std::function<void(TFilterDB &, bool Pass)>;
    // Each case turns on one criterion, and P picks a bound that just admits or just excludes the
    // value in Base. Both bounds are inclusive: a magnification of 5000 passes with a minimum of
    // 5000 and fails with 5001. The text cases differ in letter case alone, so the comparison must
    // be case-sensitive.
    const struct {
        const char *Name;
        TSet Set;
    } Cases[] = {
        {"date", [](TFilterDB &F, bool P) { F.bFilterDateTime = true, F.dDateFrom = 45000.5, F.dDateTo = P ? 45000.5 : 45000.4; }},
        {"magnification", [](TFilterDB &F, bool P) { F.bFilterMagn = true, F.nMagnMin = P ? 5000 : 5001, F.nMagnMax = 9000; }},
        {"high voltage", [](TFilterDB &F, bool P) { F.bFilterHighVolt = true, F.dHighVoltMin = 1000, F.dHighVoltMax = P ? 200000 : 199999; }},
        {"energy loss", [](TFilterDB &F, bool P) { F.bFilterEnergyLoss = true, F.dEnergyLossMin = P ? 200 : 301, F.dEnergyLossMax = 500; }},
        {"spectrum magnification", [](TFilterDB &F, bool P) { F.bFilterSpcMagn = true, F.dSpcMagnMin = 200, F.dSpcMagnMax = P ? 250 : 249; }},
        {"pixel format", [](TFilterDB &F, bool P) { F.bFilterDataType = true, F.nIndexPalette = P ? 0 : 8, F.nFlags = 16384; }},
        {"pixel flags", [](TFilterDB &F, bool P) { F.bFilterDataType = true, F.nFlags = P ? 16384 | 16 : 32; }},
        {"size", [](TFilterDB &F, bool P) { F.bFilterSize = true, F.nWidthMin = 1024, F.nWidthMax = 1024, F.nHeightMin = P ? 512 : 513, F.nHeightMax = 600; }},
        {"exposure", [](TFilterDB &F, bool P) { F.bFilterExposure = true, F.nExposureMin = 10000, F.nExposureMax = P ? 100000 : 99999; }},
        {"comment", [](TFilterDB &F, bool P) { F.Comment = P ? "Au" : "au"; }},
        {"author", [](TFilterDB &F, bool P) { F.Author = P ? "operator" : "Operator"; }},
    };
    for (const auto &C : Cases) {
        for (const bool Pass : {true, false}) {
            SCOPED_TRACE(std::string(C.Name) + (Pass ? " inside" : " outside"));
            // A new filter for each run keeps the criterion of one case from deciding the next.
            TFilterDB F;
            C.Set(F, Pass);
            // A filter is active because a criterion is set, whether or not the file passes it, so
            // this holds for both values of Pass.
            EXPECT_TRUE(FileFilterActive(F));
            EXPECT_EQ(FilePassesFilter(F, Base, File), Pass);
        }
    }
    // The comment falls back to the wide info text, then the 8-bit one.
    TDataHdrImg H;
    DataHdrImgSetDataInfo(H, "narrow note");
    TFilterDB F;
    F.Comment = "narrow";
    EXPECT_TRUE(FilePassesFilter(F, H, File));
    // Once there is a wide text it is the one searched, so "narrow" no longer matches.
    DataHdrImgSetDataInfoW(H, "wide note");
    EXPECT_FALSE(FilePassesFilter(F, H, File));
}

TEST(FileFilterTest, ActivityAndSizeInUnits)
{
    TFilterDB F;
    EXPECT_FALSE(AnyFilterActive(F));
    // A single space is enough to make the filter active: the text is not trimmed before it is
    // judged.
    F.Comment = " ";
    EXPECT_TRUE(FileFilterActive(F));
    TFilterDB G;
    // A condition on the file rows is not a header criterion, so FileFilterActive stays false and
    // AnyFilterActive alone reports it.
    G.FileFilterStr = SqlLike("Name", "x");
    EXPECT_FALSE(FileFilterActive(G));
    EXPECT_TRUE(AnyFilterActive(G));

    TDataHdrImg H;
    H.Xsize = H.Ysize = 1024;
    H.HorzGrpImg = H.VertGrpImg = 2;
    // Unit 0 gives the bare pixel count, 1024. The other units multiply by the grouping of 2 and
    // by the coefficient: unit 1 gives 1024 * 2 * 1 = 2048, unit 2 a thousand times that, and unit
    // 3 gives 2048 * 0.5e-6 * 1e6 = 1024. A coefficient of 0 counts as 1.
    const struct {
        float Coeff;
        int32_t Unit;
        double W;
    } Cases[] = {{1, 0, 1024}, {1, 1, 2048}, {0, 1, 2048}, {1, 2, 2048000}, {0.5e-6f, 3, 1024}, {1e-7f, 4, 2048}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Unit);
        H.MetricCoeffX = C.Coeff;
        double W = 0, Ht = 0;
        ImageSizeInUnits(H, C.Unit, W, Ht);
        // The tolerance is relative because the coefficients are floats, and 0.5e-6f has no exact
        // value.
        EXPECT_NEAR(W, C.W, C.W * 1e-6);
        // Only the X coefficient is set here, and the height is expected to follow it.
        EXPECT_NEAR(Ht, C.W, C.W * 1e-6);
    }
}

TEST(FilterClauseTest, ValuesAreBoundAndNamesQuoted)
{
    // The time of day is there to be dropped: 15:30 on 1 March must become the start of that day
    // in the bound value.
    const TDateTime From = PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 1), QTime(15, 30)));
    const TDateTime To = PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 31), QTime(23, 0)));
    const TSqlCond C = SqlAnd(SqlLike("Name", "grid"), SqlDateRange("Created", From, To));
    EXPECT_EQ(C.Text, "(\"Name\" LIKE ? ESCAPE '\\') AND (\"Created\" >= ? AND \"Created\" < ?)");
    // To covers its whole day: the range ends where the next day starts.
    EXPECT_EQ(C.Values, QVariantList({"%grid%", "2024-03-01T00:00:00.000", "2024-04-01T00:00:00.000"}));
    // The wildcards % and _ and the escape character itself each get a backslash, so a typed
    // percent sign matches a percent sign and not any text.
    EXPECT_EQ(SqlLike("Name", "5%_a\\b").Values, QVariantList({"%5\\%\\_a\\\\b%"}));
    // The last argument says what an empty text means: false gives no condition, true asks for
    // rows without a value. With a text such as "Kim" the result is a plain LIKE.
    EXPECT_TRUE(SqlTextCriterion("Comments", "", false).isEmpty());
    EXPECT_EQ(SqlTextCriterion("Operator", "", true), SqlIsNull("Operator"));
    EXPECT_EQ(SqlTextCriterion("Operator", "Kim", true), SqlLike("Operator", "Kim"));
    // A column name cannot be bound, so it is quoted and each quote inside it is doubled.
    EXPECT_EQ(SqlIsNull("Lab \"B\"").Text, "(\"Lab \"\"B\"\"\" IS NULL)");
    // An empty side drops out, leaving the other condition without an extra AND or parentheses.
    EXPECT_EQ(SqlAnd({}, SqlIsNull("X")), SqlIsNull("X"));
    EXPECT_TRUE(SqlFilteredFolders({}, {}).isEmpty());
    const TSqlCond Q = SqlFilteredFolders(SqlLike("Name", "a"), SqlLike("Path", "b"));
    EXPECT_EQ(Q.Text, "SELECT * FROM FoldersTable WHERE (\"Name\" LIKE ? ESCAPE '\\') AND [ID] IN (SELECT [FolderID] "
                      "FROM FilesTable WHERE (\"Path\" LIKE ? ESCAPE '\\'))");
    // Placeholders are filled by position, so the folder value must come before the file value, as
    // in the text.
    EXPECT_EQ(Q.Values, QVariantList({"%a%", "%b%"}));
}

class FolderFilterTest : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        FEvents.Attach({.RecordWindow = false});
    }
    // An image file whose header records Magnification.
    QString ImageFile(const QString &Name, double Magnification)
    {
        PImgBuffer B = FBuffs.New("FLT", 1, 7, 5, itWord);
        B->ImgArr[0].DataHdrImg.EMSMagnification = Magnification;
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        Info.FileNameImg = Src + Name;
        Info.iFilter = 2;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method
        // has to return the path.
        EXPECT_TRUE(ImgFileSaveAs(B, 0, Info, false));
        return Src + Name;
    }
    // One dash per level before the name, so comparing the list checks order and depth together:
    // A1 inside A reads "--A1".
    QStringList Tree()
    {
        QStringList R;
        for (const TFolderNode &N : Db.BuildFolderTree())
            R << QString(N.Level, '-') + N.Name;
        return R;
    }
    // Declared before FBuffs, whose initialiser takes it: members are built in the order of their
    // declaration.
    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
};

TEST_F(FolderFilterTest, MatchingFoldersBringTheirAncestors)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    const int32_t A1 = Db.AddSubFolderToFolder(A, "A1");
    const int32_t A11 = Db.AddSubFolderToFolder(A1, "A11");
    Db.AddSubFolderToFolder(A1, "A12");
    Db.AddSubFolderToFolder(0, "B");
    TFilterDB F;
    F.FolderFilterStr = SqlLike("Name", "11");
    Db.ApplyFilters(F);
    EXPECT_EQ(Tree(), QStringList({"Lab", "-A", "--A1", "---A11"}));
    // The match comes first and its parents follow on the way up. The top folder is not in the
    // list, though the tree shows it.
    EXPECT_EQ(Db.FFilteredFolders, std::vector<int32_t>({A11, A1, A}));
    // The match itself is selected and not an ancestor shown for its sake: A11 stands at 3 when
    // Lab is 0.
    EXPECT_EQ(Db.SelectAfterRebuild(Db.BuildFolderTree(), true), 3);

    // A value that names a column, or carries a quote, is a value.
    for (const char *Value : {"Name", "\" OR 1=1 OR \"", "%\" OR \"\"=\""}) {
        F.FolderFilterStr = SqlLike("Name", Value);
        Db.ApplyFilters(F);
        // With no match the tree is not empty, the top folder remains.
        EXPECT_EQ(Tree(), QStringList({"Lab"})) << Value;
        EXPECT_EQ(Db.SelectAfterRebuild(Db.BuildFolderTree(), true), 0);
    }
    // A user column: an empty criterion asks for folders without a value.
    Db.Exec("ALTER TABLE FoldersTable ADD [Operator \"K\"] VARCHAR(255)");
    // B alone keeps NULL in the new column, so the empty criterion finds B and "im" finds the
    // other four.
    Db.Exec("UPDATE FoldersTable SET [Operator \"K\"] = 'Kim' WHERE Name <> 'B'");
    F.FolderFilterStr = SqlTextCriterion("Operator \"K\"", "", true);
    Db.ApplyFilters(F);
    EXPECT_EQ(Tree(), QStringList({"Lab", "-B"}));
    F.FolderFilterStr = SqlTextCriterion("Operator \"K\"", "im", true);
    Db.ApplyFilters(F);
    // Lab and the four folders that hold 'Kim'. The empty filter below brings B back as the sixth
    // entry.
    EXPECT_EQ(Tree().size(), 5);
    Db.ApplyFilters({});
    EXPECT_EQ(Tree().size(), 6);
    EXPECT_EQ(Db.SelectAfterRebuild(Db.BuildFolderTree(), false), 0);
}

// The magnification is stored in the image file, so in a protected catalogue the copy must be
// deciphered to be judged. That is why the test ends by looking for plain files.
TEST_F(FolderFilterTest, FileHeadersDecideWithTheFolderAndFileConditions)
{
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        const int32_t A1 = Db.AddSubFolderToFolder(A, "A1");
        const int32_t B = Db.AddSubFolderToFolder(0, "B");
        const int32_t C = Db.AddSubFolderToFolder(0, "C");
        ASSERT_TRUE(Db.AddFilesToFolder(A1, {ImageFile("low.tif", 1000)}).Committed);
        ASSERT_TRUE(Db.AddFilesToFolder(B, {ImageFile("high.tif", 50000), Source("notes.txt", "text")}).Committed);
        // An empty file stays plain even when protected; a file without a row never counts.
        ASSERT_TRUE(Db.AddFilesToFolder(C, {Source("empty.tif", {})}).Committed);
        // Its magnification of 1000 would pass, so C would show up in the trees below if files
        // were taken from the disk instead of from the rows.
        QFile::copy(Src + "low.tif", Files + "C/stray.tif");

        TFilterDB F;
        F.bFilterMagn = true;
        F.nMagnMin = 0;
        F.nMagnMax = 10000;
        Db.ApplyFilters(F);
        EXPECT_EQ(Tree(), QStringList({"Lab", "-A", "--A1"}));
        // The wider range now takes in the 50000 of high.tif, which brings in B.
        F.nMagnMax = 100000;
        Db.ApplyFilters(F);
        EXPECT_EQ(Tree(), QStringList({"Lab", "-A", "--A1", "-B"}));
        // With a folder condition: the folder must match it and hold a passing file.
        F.FolderFilterStr = SqlLike("Name", "B");
        Db.ApplyFilters(F);
        EXPECT_EQ(Tree(), QStringList({"Lab", "-B"}));
        // With a file condition the passing file's row must match it too.
        F.FolderFilterStr = {};
        F.FileFilterStr = SqlLike("Name", "low");
        Db.ApplyFilters(F);
        EXPECT_EQ(Tree(), QStringList({"Lab", "-A", "--A1"}));
        EXPECT_EQ(Db.SelectAfterRebuild(Db.BuildFolderTree(), true), 2);
        // The file lists obey the filter too: B has two rows, but neither name contains "low".
        EXPECT_EQ(Db.FolderFiles(B).size(), 0u);
        EXPECT_EQ(Db.FolderFiles(A1).size(), 1u);
        // Nothing deciphered stays anywhere in the files folder.
        QStringList Plain;
        for (const char *D : {"A/A1", "B", "C"})
            for (const QString &N : QDir(Files + QString::fromLatin1(D)).entryList(QDir::Files))
                if (!N.endsWith(".cf"))
                    Plain << N;
        // In a protected catalogue two plain files are expected: the empty one, and the stray that
        // QFile::copy put there without enciphering.
        EXPECT_EQ(Plain, Protected ? QStringList({"empty.tif", "stray.tif"})
                                   : QStringList({"low.tif", "high.tif", "notes.txt", "empty.tif", "stray.tif"}));
    });
}

} // namespace
