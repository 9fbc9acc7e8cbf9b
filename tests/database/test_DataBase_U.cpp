// Buffer images and spectra written into a folder of the catalogue, and the
// commands' questions and boxes.
#include "database/DataBase_U.h"

#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFileFormat_L.h"
#include "core/Array_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"

#include "DbFixture.h"
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"

#include <QtSql/QSqlQuery>

using namespace testutil;

namespace {

// Each case fills a folder with files and asks for the next free name. A free name is kept. A
// taken one gets [1], or counts on from the number in brackets at its end.
TEST(NumberedNameTest, NamesContinueAfterTheirNumber)
{
    const QString Dir = MakeTempFolder("numbered") + "/";
    // Existing lists what is on disk before the call. With Sample[3], Sample[4] and Sample[1]
    // taken, the count starts at 3 and ends at 5, so the gap at 2 is not filled. A number in the
    // middle, as in Run[2]b, is part of the name, yet A[1]B[2] continues as A[3]. Sample.tif.cf
    // blocks Sample.tif only when Protected is true.
    const struct {
        const char *Name;
        QStringList Existing;
        bool Protected;
        const char *Expected;
    } Cases[] = {
        {"Sample", {}, false, "Sample.tif"},
        {"Sample", {"Sample.tif"}, false, "Sample[1].tif"},
        {"Sample", {"Sample.tif", "Sample[1].tif"}, false, "Sample[2].tif"},
        {"Sample[3]", {"Sample[3].tif"}, false, "Sample[4].tif"},
        {"Sample[3]", {"Sample[3].tif", "Sample[4].tif", "Sample[1].tif"}, false, "Sample[5].tif"},
        {"Run[2]b", {"Run[2]b.tif"}, false, "Run[2]b[1].tif"},
        {"A[1]B[2]", {"A[1]B[2].tif"}, false, "A[3].tif"},
        {"Sample", {"Sample.tif.cf"}, true, "Sample[1].tif"},
        {"Sample", {"Sample.tif.cf"}, false, "Sample.tif"},
        {"[7]", {"[7].tif"}, false, "[8].tif"},
    };
    int K = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        // A subfolder for each case keeps the files of one case from taking names in the next.
        const QString D = Dir + QString::number(K++) + "/";
        QDir().mkpath(D);
        for (const QString &E : C.Existing)
            WriteFileBytes(D + E, "x");
        EXPECT_EQ(DbNumberedName(D, C.Name, ".tif", C.Protected), C.Expected);
    }
}

class BufferToFolderTest : public TDbCmdTest {
protected:
    // Paths are relative to Files and come in the order FolderFiles returns them. The tests
    // compare whole lists, so they depend on that order too.
    QStringList Stored(int32_t Folder)
    {
        QStringList R;
        for (const TFileRow &F : Db.FolderFiles(Folder))
            R << F.Path;
        return R;
    }
};

TEST_F(BufferToFolderTest, TheSameImageSavedThriceGetsThreeNames)
{
    ForPlainAndProtected([&](const bool Protected) {
        // The inner call creates Samples at the top, and its ID becomes the parent of Grids.
        const int32_t F = Db.AddSubFolderToFolder(Db.AddSubFolderToFolder(0, "Samples"), "Grids");
        PImgBuffer B = FBuffs.New("IMG", 1, 7, 5, itWord);
        ImgSetNameText(B, 0, "Sample");
        // Nothing is renamed in the buffer between the saves, so the second and third names come
        // from the numbering alone.
        for (int K = 0; K < 3; ++K)
            ASSERT_TRUE(SaveBufferImageToFolder(Db, F, B, 0, false)) << Errors.join('\n').toStdString();
        EXPECT_EQ(Stored(F), QStringList({"Samples/Grids/Sample.tif", "Samples/Grids/Sample[1].tif",
                                          "Samples/Grids/Sample[2].tif"}));
        // The rows hold the plain .tif path in both modes. Only the file on disk carries the
        // additional .cf, which is why rows and directory are compared separately.
        const QString Ext = Protected ? ".cf" : "";
        QStringList OnDisk = QDir(Files + "Samples/Grids").entryList(QDir::Files);
        EXPECT_EQ(OnDisk, QStringList({"Sample.tif" + Ext, "Sample[1].tif" + Ext, "Sample[2].tif" + Ext}));
        // What was written reads back as the image.
        const QString Readable = Db.ReadableStored("Samples/Grids/Sample[1].tif");
        int32_t Pages = 0;
        TFileHdrImg Fh;
        TDataHdrImg Dh;
        EXPECT_TRUE(ImgFileReadHeader(Readable, Pages, Fh, Dh, nullptr, 0));
        EXPECT_EQ(Dh.Xsize, 7);
        // The readable path is given back only after the header has been read from it.
        Db.ReleaseReadable(Readable);
    });
    // No folder, or the top: nothing written. A name with separators stays one name.
    PImgBuffer B = FBuffs.New("IMG2", 1, 7, 5, itWord);
    EXPECT_FALSE(SaveBufferImageToFolder(Db, 0, B, 0, false));
    const int32_t G = Db.AddSubFolderToFolder(0, "G");
    // Separators turn into underscores, so ../../up becomes .._.._up, and a bare .. becomes a
    // single underscore. Both files therefore land inside G and not above it.
    for (const char *Name : {"../../up", ".."}) {
        ImgSetNameText(B, 0, Name);
        EXPECT_TRUE(SaveBufferImageToFolder(Db, G, B, 0, false));
    }
    EXPECT_EQ(Stored(G), QStringList({"G/.._.._up.tif", "G/_.tif"}));
}

TEST_F(BufferToFolderTest, SelectedImagesGoOneByOneOrAsOneSeries)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "A");
    PImgBuffer B = FBuffs.New("IMG", 5, 7, 5, itWord);
    // Image 3 is not selected and image 2 is selected but marked empty, which leaves 0, 1 and 4 to
    // be stored.
    for (int32_t K = 0; K < 5; ++K) {
        ImgSetNameText(B, K, QStringLiteral("im%1").arg(K));
        ImgSetSelected(B, K, K != 3);
        ArrSetEmpty(B->ImgArr[size_t(K)].hImgZ, K == 2);
    }

    // One by one: the selected images with pixels, in index order, as one batch.
    Series = false;
    ASSERT_TRUE(DbInsertBufferImages(Db, F, B));
    // The question counts the selected images, the empty one included: 4 are asked about although
    // only 3 are stored.
    EXPECT_EQ(Asked, QList<int32_t>({4}));
    EXPECT_EQ(Stored(F), QStringList({"A/im0.tif", "A/im1.tif", "A/im4.tif"}));

    // As one series of the selected images with pixels, named after the
    // first selected image after image 0.
    Series = true;
    ASSERT_TRUE(DbInsertBufferImages(Db, F, B));
    ASSERT_EQ(Stored(F).size(), 4);
    // A/im1.tif exists from the run before, so the series takes the number [1].
    EXPECT_EQ(Stored(F).last(), "A/im1[1].tif");
    int32_t Pages = 0;
    TFileHdrImg Fh;
    TDataHdrImg Dh;
    ASSERT_TRUE(ImgFileReadHeader(Files + Stored(F).last(), Pages, Fh, Dh, nullptr, 0));
    // One page for each of the images 0, 1 and 4.
    EXPECT_EQ(Pages, 3);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

    // Cancelled one by one: nothing stays, neither rows nor written files.
    Series = false;
    // Returning false cancels. Calls with a Count of 0 are let through, and the batch of three is
    // stopped once 2 are reported as done, when there is already something to take back.
    DbCmdHooks.Progress = [](int32_t Done, int32_t Count) { return Count == 0 || Done < 2; };
    EXPECT_FALSE(DbInsertBufferImages(Db, F, B));
    // The four are the three single images and the series of the earlier runs. Rows and disk are
    // both counted, since a cancelled batch has to be undone in each of them.
    EXPECT_EQ(Stored(F).size(), 4);
    EXPECT_EQ(QDir(Files + "A").entryList(QDir::Files).size(), 4);
}

TEST_F(BufferToFolderTest, AnEmptyActiveImageIsNeverStored)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "A");
    PImgBuffer B = FBuffs.New("EMPTY", 2, 7, 5, itWord);
    // The active image is the one that decides here, so it is emptied wherever the buffer has
    // placed it.
    ArrClear(B->ImgArr[size_t(ImgBuffGetActive(B))].hImgZ);
    // The hook's answer must make no difference: the insert is refused for true and for false,
    // with one message each time.
    for (const bool Answer : {true, false}) {
        DbCmdHooks.Error = [&](const QStringList &Lines, const QString &) {
            Errors << Lines.join(' ');
            return Answer;
        };
        EXPECT_FALSE(DbInsertBufferImages(Db, F, B));
    }
    EXPECT_EQ(Errors, QStringList({"Active image in Buffer is empty", "Active image in Buffer is empty"}));
    EXPECT_TRUE(Stored(F).isEmpty());
    EXPECT_TRUE(QDir(Files + "A").entryList(QDir::Files).isEmpty());
}

TEST_F(BufferToFolderTest, SpectraAreStoredAsSptFiles)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "Spectra");
    SpcBuffInit();
    const int32_t H = SpcBuffGetHandle();
    const int32_t Pkg = SpcBuffGetActivePkg();
    ASSERT_TRUE(SpcBuffAddCurve(H, Pkg, {1, 2, 3}, {4, 5, 6}, "EELS", "", "eV", "counts"));
    ASSERT_TRUE(SpcBuffAddCurve(H, Pkg, {1, 2, 3}, {7, 8, 9}, "EELS", "", "eV", "counts"));
    // The package may already hold curves, so the index of the first added one is counted back
    // from the end.
    const int32_t First = SpcDataBuffGetSpcCount(H, Pkg) - 2;
    ASSERT_TRUE(SaveSpectrumToFolder(Db, F, H, Pkg, First, false)) << Errors.join('\n').toStdString();
    ASSERT_TRUE(SaveSpectrumToFolder(Db, F, H, Pkg, First + 1, false));
    EXPECT_EQ(Stored(F), QStringList({"Spectra/EELS.spt", "Spectra/EELS[1].spt"}));
    // Exactly the two added curves are selected; earlier ones are deselected so that they cannot
    // get into the common file.
    for (int32_t K = 0; K < SpcDataBuffGetSpcCount(H, Pkg); ++K)
        SpcBuffSetSelected(H, Pkg, K, K >= First);
    // With true as the last argument the selected curves go into one file, which is why the count
    // below is 2. The calls with false stored one curve each.
    ASSERT_TRUE(SaveSpectrumToFolder(Db, F, H, Pkg, First, true));
    EXPECT_EQ(Stored(F).last(), "Spectra/EELS[2].spt");
    EXPECT_EQ(SpcFileCountSpectra(Files + "Spectra/EELS[2].spt"), 2);
}

} // namespace

namespace {

// Adds a scripted answer to the confirmation question and keeps the text of each question asked.
class DbCommandTest : public BufferToFolderTest {
protected:
    // The base fixture is set up first, then the Confirm hook is replaced. The hook reads Answer
    // when it is called, so a test can change its reply halfway; until then it declines.
    void SetUp() override
    {
        BufferToFolderTest::SetUp();
        DbCmdHooks.Confirm = [this](const QStringList &Lines) {
            Questions << Lines.join(" / ");
            return Answer;
        };
    }
    QStringList Questions;
    bool Answer = false;
};

TEST_F(DbCommandTest, QuestionsAndBoxesCarryTheirTexts)
{
    // This runs before Create, and the failed open leaves one error that the test clears further
    // down.
    EXPECT_FALSE(DbOpenCommand(Db, Dir + "none.db"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("Can not open database file " + Dir + "none.db")) << Errors[0].toStdString();
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "Grids");
    const std::vector<int32_t> Ids = Db.AddFilesToFolder(F, {Source("a.tif", "a"), Source("b.tif", "b")}).IDs;

    // Declined: nothing changes.
    EXPECT_FALSE(DbDeleteFolderCommand(Db, F, "Grids"));
    // The same ID given twice counts as one file, so the question names it. Two different IDs give
    // the number of files instead, and the name passed in is not used.
    EXPECT_FALSE(DbDeleteFilesCommand(Db, {Ids[0], Ids[0]}, "a", false));
    EXPECT_FALSE(DbDeleteFilesCommand(Db, Ids, "a", false));
    EXPECT_EQ(Questions, QStringList({"Are you sure to delete folder \"Grids\"? / You can not undo this action!",
                                      "Are you sure to delete file \"a\"? / You can not undo this action!",
                                      "Are you sure to delete 2 files? / You can not undo this action!"}));
    EXPECT_EQ(Db.FolderFiles(F).size(), 2u);
    Answer = true;
    EXPECT_TRUE(DbDeleteFilesCommand(Db, {Ids[0]}, "a", false));
    // The folder still holds b.tif at this point, so this also covers deleting a folder that is
    // not empty, together with its directory on disk.
    EXPECT_TRUE(DbDeleteFolderCommand(Db, F, "Grids"));
    EXPECT_FALSE(QFileInfo::exists(Files + "Grids"));

    // A file that could not be stored is named.
    const int32_t G = Db.AddSubFolderToFolder(0, "G");
    Errors.clear();
    // One missing source does not fail the command: it returns true for the batch and reports the
    // missing path.
    EXPECT_TRUE(DbAddFilesCommand(Db, G, {Source("ok.txt", "1"), Src + "gone.txt"}));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(Src + "gone.txt"));
}

TEST_F(DbCommandTest, TheSeriesQuestionIsTheProgramsBoxWithoutAHook)
{
    // With no hook set, the question has to appear as a real message box.
    DbCmdHooks.AskSeries = nullptr;
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "A");
    PImgBuffer B = FBuffs.New("IMG", 2, 7, 5, itWord);
    for (int32_t K = 0; K < 2; ++K) {
        ImgSetNameText(B, K, QStringLiteral("im%1").arg(K));
        ImgSetSelected(B, K, true);
        ArrSetEmpty(B->ImgArr[size_t(K)].hImgZ, false);
    }
    // The collector is in place before the insert, because the box opens during that call. Its
    // scripted button 2 leads to separate files, as the two stored names show.
    TMessageBoxCollector Box;
    Box.Buttons = {2};
    ASSERT_TRUE(DbInsertBufferImages(Db, F, B));
    ASSERT_EQ(Box.Texts.size(), 1);
    // The wording is matched as the program shows it, so a change to the text there has to be made
    // here as well.
    EXPECT_TRUE(Box.Texts[0].contains("You selected 2 files to add to database."));
    EXPECT_TRUE(Box.Texts[0].contains("Do you want add they as serie?"));
    EXPECT_EQ(Stored(F), QStringList({"A/im0.tif", "A/im1.tif"}));
}

} // namespace
