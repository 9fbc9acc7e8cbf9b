// Files, disk folders and buffer images coming into a gallery, and entries
// leaving it.
#include "GalleryFixture.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"

#include "files/ImgFile_L.h"
#include "imagebuffer/ImgList_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The whole extension has to match a listed one, ignoring case: "A.TIFF" passes, while "a.ti" and
// "a.T", mere beginnings of listed ones, fail. Only the last extension of the last path part
// counts, so "/d/a.tif.bak" and "/d/x.tif/y" fail, and a name that is nothing but ".tif" has no
// extension.
TEST(GalleryAddRules, SupportedFilesHaveAListedExtensionExactly)
{
    const struct {
        const char *Name;
        bool Supported;
    } Cases[] = {
        {"/d/a.tif", true},   {"/d/A.TIFF", true},  {"/d/a.fiw", true},    {"/d/a.bmp", true},
        {"/d/a.jpg", true},   {"/d/a.ti", false},   {"/d/noext", false},   {"/d/a.txt", false},
        {"/d/a.", false},     {"/d/.tif", false},   {"/d/a.tif.bak", false}, {"/d/x.tif/y", false},
        {"/d/a.*", false},    {"/d/a.T", false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GalleryIsSupportedFile(C.Name), C.Supported) << C.Name;
    // The open dialog's filter does have a "*.*" part. Were its "*" taken into the list, it would
    // stand there as an extension and the "/d/a.*" row above would match.
    EXPECT_FALSE(GallerySupportedExts().contains("*"));
}

// Folder is where the walk began and Dir the folder reached. The last part of Folder heads the
// tree path unless NameTaken says that the gallery already bears it: "/d/run1/a" gives "run1\a"
// when it is not taken and "a" when it is. A Prefix goes in front of either result, as in "T\a".
TEST(GalleryAddRules, FolderPathsTakeOnlyTheLeadingFolderAway)
{
    const struct {
        const char *Folder, *Dir;
        bool NameTaken;
        const char *Prefix, *Path;
    } Cases[] = {
        {"/d/run1", "/d/run1", true, "", ""},
        {"/d/run1/", "/d/run1/a", true, "", "a"},
        {"/d/run1", "/d/RUN1", true, "", ""},
        {"/d/run1", "/d/run1/a", false, "", "run1\\a"},
        {"/d/run1", "/d/run1", false, "T\\U", "T\\U\\run1"},
        {"/d/run1", "/d/run1/a", true, "T", "T\\a"},
        // The folder's text again further down stays where it is.
        {"/d/run1", "/d/run1/x/d/run1/b", true, "", "x\\d\\run1\\b"},
        {"/d/run1", "/d/run1/sub/d/z", false, "", "run1\\sub\\d\\z"},
        {"/run1", "/run1/a", false, "", "run1\\a"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GalleryFolderTreePath(C.Folder, C.Dir, C.NameTaken, C.Prefix), C.Path) << C.Dir;

    // A slash would let a name lead out of the chosen folder, and "." and ".." are folders
    // themselves, so these are refused along with blank names.
    for (const char *Bad : {"", " ", ".", "..", "a/b", "../x", "/etc/passwd"})
        EXPECT_FALSE(GalleryNameIsFileName(Bad)) << Bad;
    // Leading dots alone do no harm, and a backslash is accepted as an ordinary character of a
    // name, although it separates the levels of a tree path.
    for (const char *Good : {"a", "a.tif", "..a", "a b", "a\\b"})
        EXPECT_TRUE(GalleryNameIsFileName(Good)) << Good;
}

using GalleryAddTest = testutil::TGalleryFilesTest;

// File and folder together decide whether an entry is a duplicate, and folder names are compared
// without case: "f" meets the entry already in "F" and adds nothing, while the same file under
// "G\H" is a new entry.
TEST_F(GalleryAddTest, AFileIsFiledOncePerFolder)
{
    testutil::Touch(D + "/a.tif");
    GalleryAddFile(0, 0, D + "/a.tif", "", "F", "note", true);
    GalleryAddFile(0, 0, D + "/a.tif", "other", "f", "", true);
    GalleryAddFile(0, 0, D + "/a.tif", "", "G\\H", "", false);
    EXPECT_EQ(testutil::Entries(G), (QStringList{"F|a.tif", "G\\H|a.tif"}));
    // The first entry wins: the second call brought another name and an empty comment, and neither
    // replaced what was there.
    EXPECT_EQ(G->Item(0)->FileComment, "note");
    // Nobody added "G" by itself; filing under "G\H" has to make the parent level too.
    EXPECT_TRUE(G->PathExists("G"));
    // With SelectPath the list shows the folder.
    EXPECT_EQ(Mgr(0)->ListView()->Model()->rowCount(), 1);
    GalleryAddFile(1, 0, D + "/a.tif", "", "", "", true); // empty slot: nothing, no crash
}

// The first call meets an empty gallery without a name, so the gallery takes "run1" as its name
// and the tree paths start below it. The second call meets a named gallery, so "run1" turns into a
// folder under the given "Top".
TEST_F(GalleryAddTest, ADiskFolderNamesANewGalleryOrBecomesAFolder)
{
    // Of these six only b.tif, c.TIF and e.bmp may come in. The others have an extension that is
    // not listed, or none.
    for (const char *F : {"/run1/b.tif", "/run1/a/c.TIF", "/run1/a/notes.txt", "/run1/noext", "/run1/x.ti",
                          "/run1/a/d/e.bmp"})
        testutil::Touch(D + F);
    // A walk that judged by the name alone would file this folder as an image.
    QDir().mkpath(D + "/run1/empty.tif"); // a folder, not a file
    GalleryAddFolder(0, 0, D + "/run1", "", true, true);
    EXPECT_EQ(GalleryGetFileName(0, 0), "run1");
    QStringList Got = testutil::Entries(G);
    // Sorting takes the order of the disk walk out of the comparison. The backslash sorts before
    // "|", which puts "a\d|e.bmp" ahead of "a|c.TIF", and "|b.tif" comes last because "|" sorts
    // after "a".
    Got.sort();
    EXPECT_EQ(Got, (QStringList{"a\\d|e.bmp", "a|c.TIF", "|b.tif"}));
    // Only "a" counts here: "d" hangs one level lower, and the folder empty.tif holds no files and
    // gets no node.
    EXPECT_EQ(Mgr(0)->TreeView()->topLevelItem(0)->childCount(), 1) << "the folder a shows in the tree";

    // A gallery with entries (or a name) files the folder under its own name.
    GalleryAddFolder(0, 0, D + "/run1", "Top", false, true);
    EXPECT_EQ(GalleryGetFileName(0, 0), "run1");
    EXPECT_TRUE(testutil::Entries(G).contains("Top\\run1|b.tif"));
    // Three entries from the first call and one from this one: without recursion only b.tif, which
    // lies directly in run1, is taken again.
    EXPECT_EQ(G->Count(), 4) << "no recursion";

    GalleryAddFolder(0, 0, D + "/missing", "", true, true); // nothing, no crash
    EXPECT_EQ(G->Count(), 4);
}

// The hook answers in place of the open dialog, so the test sees the filter that would be offered
// and decides which files come back.
TEST_F(GalleryAddTest, TheOpenDialogsFilesGoIntoTheFolder)
{
    testutil::Touch(D + "/a.tif");
    testutil::Touch(D + "/b.tif");
    QString Filter;
    // The hook holds references to locals of this test, so it must not be called once the test has
    // ended; the hooks set further down replace it and capture nothing.
    GalleryAskImagesHook = [&](const QString &F) {
        Filter = F;
        return QStringList{D + "/a.tif", D + "/b.tif"};
    };
    GalleryAddImagesDlg(0, 0, "Shots");
    // The filter is a row of label and pattern pairs parted by "|", with ";" between the patterns
    // of one pair.
    EXPECT_TRUE(Filter.startsWith("All supported files (*.*)|*.*|VanTrel TIF (*.TIF)|*.TIF;*.TIFF|")) << Filter.toStdString();
    EXPECT_EQ(testutil::Entries(G), (QStringList{"Shots|a.tif", "Shots|b.tif"}));
    EXPECT_EQ(Mgr(0)->ListView()->Model()->rowCount(), 2);
    // Read-only: no question, nothing added.
    Mgr(0)->ReadOnly = true;
    // A read-only gallery has to turn back before the question. Being asked at all fails the test,
    // whatever the hook returns.
    GalleryAskImagesHook = [](const QString &) -> QStringList {
        ADD_FAILURE() << "asked";
        return {};
    };
    GalleryAddImagesDlg(0, 0, "");
    Mgr(0)->ReadOnly = false;
    // An empty list is what a cancelled dialog gives, and the count must stay at 2 now that the
    // gallery can be written again.
    GalleryAskImagesHook = [](const QString &) { return QStringList(); };
    GalleryAddImagesDlg(0, 0, "");
    EXPECT_EQ(G->Count(), 2);
}

TEST_F(GalleryAddTest, BufferImagesTheSelectedAndTheActiveOnce)
{
    PImgBuffer B = Buffers.New("BUF", 6, 7, 5, 2);
    for (int32_t I = 0; I < 6; ++I) {
        ImgSetName(B, I, D + QStringLiteral("/img%1.tif").arg(I));
        testutil::Touch(D + QStringLiteral("/img%1.tif").arg(I));
    }
    ImgSetSelected(B, 2, true);
    ImgSetSelected(B, 5, true);
    ImgBuffSetActive(B, 5);
    // With true the selected images are taken together with the active one. Image 5 is both and
    // must give one entry, not two.
    GalleryAddBufferImages(0, 0, B, true);
    EXPECT_EQ(testutil::Entries(G), (QStringList{"|img2.tif", "|img5.tif"}));

    ImgBuffSetActive(B, 3);
    // With false the active image is taken although it is not selected.
    GalleryAddBufferImages(0, 0, B, false);
    EXPECT_EQ(testutil::Entries(G).last(), "|img3.tif");
    EXPECT_EQ(G->Count(), 3);

    // An image without a file is saved first; a cancelled save skips it.
    ImgClearName(B, 4);
    ImgBuffSetActive(B, 4);
    // Returning false plays the cancelled save: image 4 still has no file, so there is nothing to
    // file.
    GallerySaveImageAsHook = [](PImgBuffer, int32_t, tSaveImgInfo &) { return false; };
    GalleryAddBufferImages(0, 0, B, false);
    EXPECT_EQ(G->Count(), 3);
    // The hook has to save the image and also leave the chosen name in Info. Afterwards the entry
    // carries the file name "saved.tif" and the image the name "saved", without the extension.
    GallerySaveImageAsHook = [&](PImgBuffer Buf, int32_t I, tSaveImgInfo &Info) {
        Info.FileNameImg = D + "/saved.tif";
        return ImgFileSaveAs(Buf, I, Info, false);
    };
    GalleryAddBufferImages(0, 0, B, false);
    EXPECT_EQ(testutil::Entries(G).last(), "|saved.tif");
    EXPECT_EQ(ImgGetName(B, 4), "saved");
}

// The names are compared without case, so "Same" and "same" clash. The clash refuses the whole
// drop, image 1 included, instead of leaving out one of the two.
TEST_F(GalleryAddTest, DroppedImagesWithSameNamesAddNothing)
{
    PImgBuffer B = Buffers.New("BUF", 3, 7, 5, 2);
    ImgSetNameText(B, 0, "Same");
    ImgSetNameText(B, 2, "same");
    testutil::TMessageCatcher Msgs;
    GalleryAddDroppedImages(0, 0, B, {0, 1, 2}, "");
    EXPECT_EQ(Msgs.Messages, QStringList{"Can't add images with same names to the Gallery"});
    EXPECT_EQ(G->Count(), 0);
}

// Three dropped images without files and one with: one folder and format
// question, each unsaved image written into the folder under its name; an
// existing file is asked about, then "Overwrite all?".
TEST_F(GalleryAddTest, DroppedUnsavedImagesAreWrittenIntoTheChosenFolder)
{
    PImgBuffer B = Buffers.New("BUF", 5, 7, 5, 2);
    ImgSetName(B, 0, D + "/src/has.tif");
    testutil::Touch(D + "/src/has.tif");
    ImgSetNameText(B, 1, "one");
    // The part after the last dot gives way to the chosen extension, so "two.old" is written as
    // two.TIF and meets the file touched below.
    ImgSetNameText(B, 2, "two.old");
    ImgSetNameText(B, 3, "three");
    ImgSetNameText(B, 4, "..");
    QDir().mkpath(D + "/out");
    // These two make the overwrite questions come up; three.TIF is left out so that one image is
    // written without any.
    testutil::Touch(D + "/out/one.TIF");
    testutil::Touch(D + "/out/two.TIF");
    int Asked = 0;
    // The answers go back through the reference parameters, and true accepts them. Ext is given
    // without its dot.
    GalleryAskSaveFormatHook = [&](int32_t &Filter, int32_t &Quality, int32_t &Last, QString &Folder, QString &Ext) {
        ++Asked;
        Filter = 2;
        Quality = 100;
        Last = 6;
        Folder = D + "/out";
        Ext = "TIF";
        return true;
    };
    testutil::TMessageBoxCollector Boxes;
    // The answers are used up in the order the boxes appear. The third box only reports the
    // unusable name and has no answer prepared.
    Boxes.Buttons = {1, 1}; // overwrite one.TIF: yes; overwrite all: yes
    GalleryAddDroppedImages(0, 0, B, {0, 1, 2, 3, 4}, "Drop");
    EXPECT_EQ(Asked, 1);
    // This has to stop the test when it fails, because the lines below index the first three
    // texts.
    ASSERT_GE(Boxes.Texts.size(), 3) << Boxes.Texts.join('\n').toStdString();
    EXPECT_TRUE(Boxes.Texts[0].contains("one.TIF\" already exists. Overwrite?")) << Boxes.Texts[0].toStdString();
    EXPECT_TRUE(Boxes.Texts[1].contains("Overwrite all?"));
    EXPECT_TRUE(Boxes.Texts[2].contains("..")) << "the name that cannot be a file is told";
    EXPECT_EQ(Boxes.Texts.size(), 3) << "two.TIF is not asked after all-yes";
    // The entries follow the order of the dropped list. The image that had a file keeps that file
    // and is not copied to the chosen folder, and ".." gives no entry.
    EXPECT_EQ(testutil::Entries(G), (QStringList{"Drop|has.tif", "Drop|one.TIF", "Drop|two.TIF", "Drop|three.TIF"}));
    EXPECT_GT(QFileInfo(D + "/out/one.TIF").size(), 1) << "overwritten by the image";
    EXPECT_EQ(ImgFileGetImageCount(D + "/out/three.TIF"), 1);
    EXPECT_EQ(ImgGetName(B, 3), "three");
    EXPECT_FALSE(QFileInfo::exists(D + "/...TIF"));
    EXPECT_TRUE(Mgr(0)->IsModified());

    // Cancelled folder question: nothing added.
    G->Clear(false);
    // Saving gave these images files. Without clearing the names they would be filed directly and
    // the folder question would not come up.
    ImgClearName(B, 1);
    ImgClearName(B, 2);
    GalleryAskSaveFormatHook = [](int32_t &, int32_t &, int32_t &, QString &, QString &) { return false; };
    GalleryAddDroppedImages(0, 0, B, {1, 2}, "");
    EXPECT_EQ(G->Count(), 0);
}

// GalleryDropText returns false for a good reference and for a malformed one, so only the entries
// show whether something was added. Blanks and a line end around the reference are tolerated.
TEST_F(GalleryAddTest, ADroppedImageReferenceTextAddsItsImages)
{
    PImgBuffer B = Buffers.New("BUF", 2, 7, 5, 2);
    ImgSetName(B, 1, D + "/r.tif");
    testutil::Touch(D + "/r.tif");
    const QString Text = ImgRefWrite(B, {1});
    EXPECT_FALSE(GalleryDropText(0, 0, "  " + Text + "\n"));
    EXPECT_EQ(testutil::Entries(G), QStringList{"|r.tif"});
    EXPECT_FALSE(GalleryDropText(0, 0, "IMG;9;$zz;"));
    EXPECT_EQ(G->Count(), 1);
}

// The same call removes entries only, or their files as well, depending on the modifier keys held
// and on the answer to the question.
TEST_F(GalleryAddTest, RemovingEntriesAndTheirFiles)
{
    for (const char *F : {"/a.tif", "/b.tif", "/c.tif", "/d.tif"}) {
        testutil::Touch(D + F);
        GalleryAddFile(0, 0, D + F, "", "", "", false);
    }
    GallerySelectPath(0, 0, "");
    TGalleryListView *L = Mgr(0)->ListView();
    ASSERT_EQ(L->Model()->rowCount(), 4);
    // The old selection is cleared first, so exactly the given rows are selected. Rows count in
    // the list as it is now and move up after each removal.
    const auto Select = [&](std::initializer_list<int> Rows) {
        L->Details()->clearSelection();
        for (int R : Rows)
            L->SetSelected(R, true);
    };
    // Plain removal: entries go, files stay.
    Select({0});
    L->SetItemIndex(0);
    GalleryRemoveSelected(0, 0);
    EXPECT_EQ(testutil::Entries(G), (QStringList{"|b.tif", "|c.tif", "|d.tif"}));
    EXPECT_TRUE(QFileInfo::exists(D + "/a.tif"));

    // Ctrl+Shift: the question names the files; No keeps everything.
    SvcKeyboardModifiersHook = [] { return Qt::ControlModifier | Qt::ShiftModifier; };
    // With a.tif gone, rows 0 and 1 are b.tif and c.tif, the names the question must show.
    Select({0, 1});
    {
        testutil::TMessageBoxCollector Boxes;
        // Button 2 is the No answer. The block ends this collector before another one is made
        // below.
        Boxes.Buttons = {2};
        GalleryRemoveSelected(0, 0);
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].contains("b.tif") && Boxes.Texts[0].contains("c.tif"))
            << Boxes.Texts[0].toStdString();
    }
    EXPECT_EQ(G->Count(), 3);
    EXPECT_TRUE(QFileInfo::exists(D + "/b.tif"));

    // Yes: the files are deleted; one that cannot be keeps its entry and is told.
    GallerySelectPath(0, 0, "");
    // The modifier hook is still set, so this removal asks about the files again.
    Select({0, 1, 2});
    ASSERT_TRUE(QFile::remove(D + "/c.tif"));
    QDir().mkpath(D + "/c.tif/inside"); // a folder QFile::remove refuses
    testutil::TMessageBoxCollector Boxes;
    // The first answer confirms the deletion, the second closes the report about c.tif.
    Boxes.Buttons = {1, 1};
    GalleryRemoveSelected(0, 0);
    EXPECT_FALSE(QFileInfo::exists(D + "/b.tif"));
    EXPECT_FALSE(QFileInfo::exists(D + "/d.tif"));
    // The failure in the middle does not stop the rest: d.tif, which comes after c.tif, has gone
    // as well.
    EXPECT_EQ(testutil::Entries(G), QStringList{"|c.tif"});
    ASSERT_EQ(Boxes.Texts.size(), 2);
    EXPECT_TRUE(Boxes.Texts[1].contains("c.tif")) << Boxes.Texts[1].toStdString();
    EXPECT_EQ(L->Model()->rowCount(), 1);
    EXPECT_EQ(L->ItemIndex(), 0);
}

} // namespace
