/*
 * Pins down in GoogleTest cases how a tree gallery files image entries under backslash-separated
 * folder paths, and how the free functions below it split, compare and rewrite those paths.
 * Galleries are built inside the tests, mostly through Fill, then changed and read back as the
 * folder list, the entry count or the names that Names collects. Folder list and entries are
 * separate state: some operations touch the list alone, others carry the entries along. Many
 * expectations depend on insertion order, so moving an Add or a Fill shifts the indexes and the
 * newest-first sequences checked later.
 */
#include "gallery/ImgTreeGallery_L.h"

#include "services/LanguageTranslator_L.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The names come back in selection order, so callers can check sorting as well as membership. Each
// call replaces the gallery's current selection. Entries from Fill have no name of their own, so
// NameImg answers their file name.
QStringList Names(tTreeGallery &G, const QString &Path, bool Child)
{
    QStringList R;
    G.SelectByTreePath(Path, Child);
    for (int32_t I = 0; I < G.SelCount(); ++I)
        R << G.SelItem(I)->NameImg();
    return R;
}

// One entry per (file name, folder): the file name doubles as the entry name.
void Fill(tTreeGallery &G, std::initializer_list<std::pair<const char *, const char *>> Entries)
{
    // A fatal assertion needs a function returning void, and it leaves just this helper: after the
    // first refused entry the rest are not added, but the calling test runs on with a partly
    // filled gallery.
    for (const auto &[File, Path] : Entries)
        ASSERT_NE(G.Add(QString::fromUtf8(File), QString(), QString::fromUtf8(Path)), nullptr) << File;
}

TEST(GalleryTreePathTest, SplitNameParentAndCompare)
{
    EXPECT_EQ(GallerySplitTreePath(u"\\A\\\\B\\"), (QStringList{"A", "B"}));
    EXPECT_TRUE(GallerySplitTreePath(u"").isEmpty());
    QStringList L;
    // This overload fills the list passed in and returns the number of parts, here 3.
    EXPECT_EQ(GallerySplitTreePath(u"Samples\\Grid 2\\Overview", L), 3);
    EXPECT_EQ(GalleryNormTreePath(u"\\Grid\\\\Row 1\\"), "Grid\\Row 1");
    struct TNameCase {
        const char *Path, *Name, *Parent;
    };
    // Both the backslash and the colon end a parent, and the parent keeps its closing separator.
    // Parent plus name therefore gives the path again: "A\b:" + "c" is "A\b:c".
    for (const TNameCase &C : {TNameCase{"A\\B", "B", "A\\"}, TNameCase{"A", "A", ""}, TNameCase{"C:x", "x", "C:"},
                               TNameCase{"A\\b:c", "c", "A\\b:"}})
        EXPECT_TRUE(GalleryPathName(C.Path) == C.Name && GalleryPathParent(C.Path) == C.Parent) << C.Path;

    // One comparison: case is ignored in identity, order and sub-folders alike.
    EXPECT_TRUE(GalleryPathSame(u"Grid", u"grid"));
    EXPECT_TRUE(GalleryPathSame(u"Äpfel\\X", u"äpfel\\x"));
    EXPECT_FALSE(GalleryPathSame(u"Apfel", u"Äpfel"));
    EXPECT_TRUE(GalleryPathIsBelow(u"grid\\Row 1", u"Grid"));
    // A shared text prefix is not enough: after "Grid" a separator has to follow, and "Gridlines"
    // goes on with "l". The next check shows that a folder is not below itself either.
    EXPECT_FALSE(GalleryPathIsBelow(u"Gridlines", u"Grid"));
    EXPECT_FALSE(GalleryPathIsBelow(u"Grid", u"Grid"));
    EXPECT_TRUE(GalleryPathIsBelow(u"Grid", u""));
    EXPECT_LT(GalleryPathCompare(u"A", u"A\\B"), 0);
    struct TCmpCase {
        const char16_t *A, *B;
        int R;
    };
    // The result is exactly -1, 0 or 1 and is found part by part. "Ab" against "A\b" compares "Ab"
    // with "A" first and gives 1, while "A\b" against "a\C" ties on the first part and is settled
    // by b before C.
    for (const TCmpCase &C : {TCmpCase{u"Grid\\row 1", u"Grid\\ROW 1", 0}, TCmpCase{u"A\\\\B\\", u"\\A\\B", 0},
                              TCmpCase{u"Ab", u"A\\b", 1}, TCmpCase{u"A\\b", u"a\\C", -1},
                              TCmpCase{u"Row 10\\x", u"Row 1\\x", 1}, TCmpCase{u"", u"A", -1}})
        EXPECT_EQ(GalleryPathCompare(C.A, C.B), C.R) << QString::fromUtf16(C.A).toStdString() << " ~ "
                                                     << QString::fromUtf16(C.B).toStdString();
    EXPECT_EQ(GalleryNormTreePath(QStringLiteral("A\\B")), "A\\B");
    EXPECT_EQ(GalleryNormTreePath(QStringLiteral("A\\\\B\\")), "A\\B");
    // A folder's sub-folders sort right after it, before its next sibling.
    EXPECT_LT(GalleryPathCompare(u"A\\Z", u"A B"), 0);
    // The first part decides before the second is looked at: E sorts before É, so Z against A no
    // longer matters. Collating the whole strings could let the letters after the separator
    // outweigh the accent.
    EXPECT_LT(GalleryPathCompare(u"E\\Z", u"É\\A"), 0);
    // Just the leading parent is exchanged, found without regard to case. The second A, deeper in
    // the path, stays: A\B\A\C becomes X\A\B\A\C.
    EXPECT_EQ(GalleryPathReplaceParent(u"A\\B\\A\\C", u"a", "X\\A"), "X\\A\\B\\A\\C");
    EXPECT_EQ(GalleryPathReplaceParent(u"A", u"A", ""), "");

    EXPECT_LT(GalleryAsciiCompare(u"abc", u"ABD"), 0);
    EXPECT_EQ(GalleryAsciiCompare(u"abc", u"ABC"), 0);
    EXPECT_GT(GalleryAsciiCompare(u"abc", u"AB"), 0);
}

TEST(TreeGalleryTest, NewClearAndDefaultName)
{
    tTreeGallery G;
    // A new gallery already holds one folder, the root, whose path is the empty string. Later
    // folders therefore start at index 1.
    EXPECT_EQ(G.TreePaths(), QStringList{QString()});
    EXPECT_EQ(G.FileName(), LngTranslate("<$noname$>"));
    EXPECT_FALSE(G.IsModified());
    G.SetFileName("/g/Run 7.glr");
    EXPECT_EQ(G.GalleryName(), "Run 7");
    G.Add("/img/a.tif", "", "A");
    G.Clear(false);
    EXPECT_EQ(G.TreePaths(), QStringList{QString()});
    EXPECT_EQ(G.Count(), 0);
    EXPECT_EQ(G.FileName(), LngTranslate("<$noname$>"));
    EXPECT_TRUE(G.IsModified()) << "Clear leaves the modified state to the owner";
    G.Clear(true);
    // Clear(true) takes the root away as well, whereas Clear(false) above leaves it as the single
    // folder.
    EXPECT_EQ(G.TreePathCount(), 0);
}

TEST(TreeGalleryTest, AddFilesTheEntryAndItsFolders)
{
    tTreeGallery G;
    tGalleryItem *A = G.Add("C:\\img\\a.tif", "", "Grid\\Row 1");
    ASSERT_NE(A, nullptr);
    // The entry's own folder is listed first and its missing ancestor after it, so the list is in
    // order of creation, not sorted. Index 1 is "Grid\Row 1" and index 2 is "Grid".
    EXPECT_EQ(G.TreePaths(), (QStringList{"", "Grid\\Row 1", "Grid"}));
    EXPECT_EQ(A->NameImg(), "a.tif");
    EXPECT_EQ(A->LenSeries, "1");
    EXPECT_TRUE(A->SizeImg.isEmpty());
    EXPECT_TRUE(A->IsImage);
    EXPECT_TRUE(G.IsModified());

    // An entry is identified by file name and folder together. A different entry name, "x" instead
    // of the default, does not make it a new one.
    EXPECT_EQ(G.Add("C:\\img\\a.tif", "x", "Grid\\Row 1"), nullptr);
    EXPECT_EQ(G.Add("C:\\img\\a.tif", "x", "grid\\ROW 1"), nullptr) << "one folder whatever the case";
    EXPECT_NE(G.Add("C:\\img\\a.tif", "x", "Grid"), nullptr);
    EXPECT_NE(G.Add("C:\\img\\A.tif", "x", "Grid"), nullptr) << "file names are the file system's";
    EXPECT_EQ(G.Count(), 3);
    // Entry indexes follow insertion: 0 went to "Grid\Row 1", 1 is a.tif in "Grid" and 2 is A.tif.
    // The folder matches in any case, the file name does not.
    EXPECT_EQ(G.IndexOf("C:\\img\\a.tif", "GRID"), 1);
    EXPECT_EQ(G.IndexOf("C:\\img\\a.tif", "Other"), -1);

    // A name of nothing but white space counts as missing and the file name takes its place. The
    // next line shows that leading blanks before real text are kept.
    EXPECT_EQ(G.Add("/i/b.tif", " \t", "")->NameImg(), "b.tif");
    EXPECT_EQ(G.Add("/i/c.tif", "  c", "")->NameImg(), "  c");
    // A folder that exists in another case is refused with -1. The new one below returns its
    // index, 3, after the root, "Grid\Row 1" and "Grid".
    EXPECT_EQ(G.AddNewTreePath("grid", "x"), -1);
    EXPECT_EQ(G.AddNewTreePath("Other", "note"), 3);
    EXPECT_EQ(G.GetTreePathItem("OTHER")->Comment, "note");
}

TEST(TreeGalleryTest, SelectByFolderWithAndWithoutSubFolders)
{
    tTreeGallery G;
    Fill(G, {{"g1", "Grid"}, {"g2", "grid"}, {"r1", "Grid\\Row 1"}, {"r2", "grid\\Row 1"}, {"l1", "Gridlines"},
             {"t1", ""}, {"d1", "Deep\\In"}});
    EXPECT_EQ(Names(G, "Grid", false), (QStringList{"g2", "g1"})) << "equal keys newest first";
    // Sub-folders follow the folder itself, and within each folder the newest entry leads.
    // "Gridlines" stays out because it is a sibling, not a sub-folder.
    EXPECT_EQ(Names(G, "GRID", true), (QStringList{"g2", "g1", "r2", "r1"}));
    EXPECT_EQ(Names(G, "", false), QStringList{"t1"});
    EXPECT_EQ(G.SelectByTreePath("", true), 7);
    // "Deep" exists as the ancestor of "Deep\In" but holds no entry itself, so nothing is selected
    // without sub-folders.
    EXPECT_EQ(G.SelectByTreePath("Deep", false), 0);
    EXPECT_EQ(Names(G, "Deep", true), QStringList{"d1"});
    EXPECT_EQ(G.SelectByTreePath("Missing", true), 0);
}

TEST(TreeGalleryTest, EntriesComingFolderByFolderKeepTheOrderAndTheFolders)
{
    tTreeGallery G;
    Fill(G, {{"a", "Run"}, {"b", "Run"}, {"c", "run"}, {"x", "Other"}, {"d", "Run"}, {"e", "RUN"}});
    EXPECT_EQ(Names(G, "Run", false), (QStringList{"e", "d", "c", "b", "a"})) << "equal keys newest first";
    // The entry indexed last leaves, another comes, one is refiled here.
    ASSERT_TRUE(G.Delete("e", "RUN"));
    Fill(G, {{"f", "Run"}});
    ASSERT_TRUE(G.Move(G.GetItem("x", "Other"), "run"));
    Fill(G, {{"g", "Run"}, {"h", "Other"}, {"i", "Run"}});
    // A refiled entry ranks by when it arrived in this folder, not by when it was first added: x
    // came after f and before g, so it stands between them. The deleted e leaves no gap.
    EXPECT_EQ(Names(G, "Run", false), (QStringList{"i", "g", "x", "f", "d", "c", "b", "a"}));
    EXPECT_EQ(Names(G, "Other", false), QStringList{"h"});

    // A folder that went comes back with its ancestors for the next entry.
    Fill(G, {{"p", "A\\B"}});
    // This removes folders from the list while entry p stays filed under A\B. The following Add
    // must look at the list again, although its path equals that of the entry before it.
    G.DeleteTreePath("A");
    ASSERT_FALSE(G.PathExists("A\\B"));
    Fill(G, {{"q", "A\\B"}});
    EXPECT_TRUE(G.PathExists("A") && G.PathExists("A\\B"));
    // RenameTreePath takes the path by reference and writes the new one back, so it needs a
    // variable. Once A\B has become A\C, adding r to A\B has to create that folder anew.
    QString Renamed = "A\\B";
    ASSERT_TRUE(G.RenameTreePath(Renamed, "C"));
    Fill(G, {{"r", "A\\B"}});
    EXPECT_TRUE(G.PathExists("A\\B") && G.PathExists("A\\C"));
}

TEST(GalleryTreePathTest, OrderFollowsTheLocaleCollatorOfTheThread)
{
    // The collator is made per thread from the default locale.
    const QLocale Saved;
    const std::vector<QString> Words = {"a",   "B",    "b",  "Äpfel", "apfel", "Run 10", "Run 9", "run 9", "_x",
                                        "x",   "é",    "e",  "ß",     "ss",    "a-b",    "ab",    "a b",   "Zebra",
                                        "öl",  "Ol",   "z",  "Ä",     "ä",     "\u0001", "",      "ǅ",     "Σ"};
    for (const char *Name : {"de_DE", "sv_SE", "en_US"}) {
        // The new default must be set before the thread starts, since the thread's collator is
        // built from it. A fresh thread for each locale keeps a collator made for the previous one
        // from being used again.
        QLocale::setDefault(QLocale(QString::fromLatin1(Name)));
        QCollator Ref{QLocale(QString::fromLatin1(Name))};
        // Numeric mode stays off in the reference, so "Run 10" sorts before "Run 9" here. Ordering
        // trailing numbers by value is the business of GalleryItemsCompare.
        Ref.setCaseSensitivity(Qt::CaseInsensitive);
        int32_t Wrong = 0;
        std::thread([&] {
            // Twice: the second round meets the texts it has seen.
            for (int Round = 0; Round < 2; ++Round)
                for (const QString &A : Words)
                    for (const QString &B : Words) {
                        const int R = Ref.compare(A, B), G = GalleryTextCompare(A, B);
                        // The subtraction binds tighter than !=, so the collator's result is first
                        // reduced to -1, 0 or 1 and then compared. GalleryTextCompare has to
                        // return exactly these values, and each mismatch adds one.
                        Wrong += (R > 0) - (R < 0) != G;
                    }
        }).join();
        EXPECT_EQ(Wrong, 0) << Name;
    }
    // The default locale is global to the process, so later tests would sort differently without
    // this. The check in the loop is non-fatal, which lets a failing run get here too.
    QLocale::setDefault(Saved);
}

TEST(TreeGalleryTest, FindFirstByTreePathAnswersThePosition)
{
    tTreeGallery G;
    EXPECT_EQ(G.FindFirstByTreePath("A"), -1);
    Fill(G, {{"1", ""}, {"2", "A"}, {"3", "A"}, {"4", "A\\B"}, {"5", "B"}});
    ASSERT_EQ(G.SortedTreePathKeys(), (QStringList{"", "A", "A", "A\\B", "B"}));
    EXPECT_EQ(G.FindFirstByTreePath("A"), 1);
    EXPECT_EQ(G.FindFirstByTreePath("a\\b"), 3);
    EXPECT_EQ(G.FindFirstByTreePath(""), 0);
    // A missing key answers the place where it would be inserted: "AA" sorts after "A\B" and
    // before "B", which is 4. "Z" would belong at 5 and is held to the last position, also 4. The
    // position alone thus does not tell whether the key was found.
    EXPECT_EQ(G.FindFirstByTreePath("AA"), 4);
    EXPECT_EQ(G.FindFirstByTreePath("Z"), 4) << "past the end: the last position";
}

TEST(TreeGalleryTest, FolderMovesRefuseToStandTwice)
{
    tTreeGallery G;
    // AddNewTreePath adds just the path given: "Y" and "A\B\A" do not appear in the list, unlike
    // the ancestors that Add creates.
    for (const char *P : {"A", "A\\B", "A\\B\\A\\C", "X", "Y\\A"})
        G.AddNewTreePath(P, "");
    tTreeGallery Copy;
    Copy.Assign(G);
    struct TCase {
        const char *Moved, *Root;
    };
    // The refusals in turn: into itself, into its own sub-folder, onto the existing "Y\A", to the
    // parent it already has, the root, and an unknown folder. The copy made beforehand shows that
    // a refused move leaves the list unchanged.
    for (const TCase &C : {TCase{"A", "A"}, TCase{"A", "a\\B"}, TCase{"A", "Y"}, TCase{"A\\B", "A"},
                           TCase{"", "X"}, TCase{"Missing", "X"}}) {
        EXPECT_FALSE(G.MoveTreePath(C.Moved, C.Root)) << C.Moved << " -> " << C.Root;
        EXPECT_EQ(G.TreePaths(), Copy.TreePaths());
    }
    ASSERT_TRUE(G.MoveTreePath("a", "X"));
    // Moved folders keep their places in the list and their stored spelling, "A" although "a" was
    // asked for. The A inside "A\B\A\C" is not touched.
    EXPECT_EQ(G.TreePaths(), (QStringList{"", "X\\A", "X\\A\\B", "X\\A\\B\\A\\C", "X", "Y\\A"}));
    EXPECT_FALSE(G.MoveTreePath("X\\A", "x")) << "into its own parent";
}

TEST(TreeGalleryTest, FolderMoveToTheTopLevel)
{
    tTreeGallery G;
    G.AddNewTreePath("X\\A", "");
    G.AddNewTreePath("X\\A\\B", "");
    ASSERT_TRUE(G.MoveTreePath("X\\A", ""));
    // Moving to the empty root adds no separator, so the result is "A" and not "\A".
    EXPECT_EQ(G.TreePaths(), (QStringList{"", "A", "A\\B"}));
    EXPECT_TRUE(G.PathExists("a\\b"));
}

TEST(TreeGalleryTest, RenameAndDeleteFolders)
{
    tTreeGallery G;
    for (const char *P : {"Grid", "Grid\\Row 1", "Grid\\Row 1\\Detail", "A", "A\\B", "A\\B\\C", "AB"})
        G.AddNewTreePath(P, "");
    QString Path = "Grid\\Row 1";
    ASSERT_TRUE(G.RenameTreePath(Path, "Row 2"));
    // The caller's path follows the successful rename. The refusals below leave it as it was.
    EXPECT_EQ(Path, "Grid\\Row 2");
    EXPECT_TRUE(G.PathExists("Grid\\Row 2\\Detail"));
    EXPECT_FALSE(G.PathExists("Grid\\Row 1"));

    // Refused are a name differing just in case, an empty one, a blank one, and one with a
    // separator that would turn a single name into two levels.
    for (const char *Name : {"GRID", "", "  ", "a\\b"}) {
        QString P = "Grid";
        EXPECT_FALSE(G.RenameTreePath(P, Name)) << Name;
        EXPECT_EQ(P, "Grid");
    }
    QString Root;
    EXPECT_FALSE(G.RenameTreePath(Root, "Top"));
    QString Missing = "None";
    EXPECT_FALSE(G.RenameTreePath(Missing, "Some"));

    G.Add("/i/x.tif", "", "A\\B");
    G.DeleteTreePath("a");
    // "A", "A\B" and "A\B\C" go, but "AB" merely begins with the same letter and stays.
    EXPECT_EQ(G.TreePaths(), (QStringList{"", "Grid", "Grid\\Row 2", "Grid\\Row 2\\Detail", "AB"}));
    EXPECT_EQ(G.Count(), 1) << "the folder list alone";
    G.DeleteTreePath("");
    EXPECT_TRUE(G.PathExists("")) << "the root stays";
}

TEST(TreeGalleryTest, FolderOperationsCarryTheirEntries)
{
    tTreeGallery G;
    Fill(G, {{"a", "A"}, {"b", "A\\B"}, {"cat", "A\\CAT"}, {"low", "a\\B"}, {"ab", "AB"}});
    QString Path = "A";
    // A change of case alone is the same folder, so this variant refuses it as well.
    EXPECT_FALSE(G.RenameTreePathItems(Path, "a"));
    ASSERT_TRUE(G.RenameTreePathItems(Path, "C"));
    EXPECT_EQ(Path, "C");
    EXPECT_NE(G.GetItem("b", "C\\B"), nullptr);
    EXPECT_EQ(G.GetItem("b", "A\\B"), nullptr);
    EXPECT_EQ(G.GetItem("cat", "C\\CAT")->TreePath(), "C\\CAT");
    // This entry was filed as "a\B". Its parent is matched without regard to case and replaced, so
    // it ends up beside b in "C\B".
    EXPECT_EQ(G.GetItem("low", "C\\B")->TreePath(), "C\\B") << "other case, same folder";
    EXPECT_EQ(G.GetItem("ab", "AB")->TreePath(), "AB");

    G.AddNewTreePath("X", "");
    ASSERT_TRUE(G.MoveTreePathItems("c", "X"));
    // The order is by folder first: a in "X\C", then low and b in "X\C\B", newest first, then cat
    // in "X\C\CAT".
    EXPECT_EQ(Names(G, "X\\C", true), (QStringList{"a", "low", "b", "cat"}));
    EXPECT_FALSE(G.MoveTreePathItems("X", "X\\C\\B"));
    EXPECT_EQ(G.SelectByTreePath("X", true), 4);
    ASSERT_TRUE(G.MoveTreePathItems("X\\C", ""));
    EXPECT_EQ(G.GetItem("b", "C\\B")->TreePath(), "C\\B");

    // Puts the entries about to be freed into the selection, which would hold dangling pointers if
    // deletion did not clear them out.
    G.SelectByTreePath("c", true);
    ASSERT_TRUE(G.DeleteTreePathItems("c", false));
    EXPECT_EQ(G.SelCount(), 0) << "no freed entry stays selected";
    EXPECT_EQ(G.Count(), 1);
    EXPECT_TRUE(G.PathExists("C\\B")) << "folders stay without bDelChilds";
    ASSERT_TRUE(G.DeleteTreePathItems("C", true));
    EXPECT_FALSE(G.PathExists("C\\CAT"));
    EXPECT_TRUE(G.PathExists("AB"));
}

TEST(TreeGalleryTest, DeletingAFolderInOtherCaseTakesEveryEntryBelowIt)
{
    tTreeGallery G;
    Fill(G, {{"1", "Grid"}, {"2", "grid\\Row 1"}, {"3", "GRID\\Row 1\\x"}});
    ASSERT_TRUE(G.DeleteTreePathItems("Grid", true));
    EXPECT_EQ(G.Count(), 0);
    EXPECT_EQ(G.TreePaths(), QStringList{QString()});
}

TEST(TreeGalleryTest, MoveCopyAndDeleteEntries)
{
    tTreeGallery G;
    tGalleryItem *A = G.Add("/i/a.tif", "a", "A");
    G.Add("/i/a.tif", "a", "B");
    QImage Glyph(128, 128, QImage::Format_RGB32);
    Glyph.fill(Qt::red);
    A->SetLargeGlyph(Glyph);
    A->Comment = "note";
    A->FileComment = "from the file";
    // Copying to the entry's own folder, or to "b" where the same file already is, would create a
    // second entry with the same identity.
    EXPECT_FALSE(G.Copy(A, "A"));
    EXPECT_FALSE(G.Copy(A, "b"));
    ASSERT_TRUE(G.Copy(A, "C"));
    tGalleryItem *C = G.GetItem("/i/a.tif", "C");
    QImage Got;
    EXPECT_TRUE(C->GetLargeGlyph(Got));
    EXPECT_EQ(Got.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(C->Comment, "note");
    // The copy takes the glyph and the user's comment along, but not the comment that came from
    // the file.
    EXPECT_TRUE(C->FileComment.isEmpty());

    tTreeGallery Other;
    tGalleryItem *Foreign = Other.Add("/i/z.tif", "", "");
    // An entry belonging to another gallery is refused.
    EXPECT_FALSE(G.Move(Foreign, "D"));
    EXPECT_FALSE(G.Move(A, "B"));
    ASSERT_TRUE(G.Move(A, "D"));
    // A move refiles the same object, so pointers to the entry stay valid. Copy, in contrast,
    // creates a new one.
    EXPECT_EQ(G.GetItem("/i/a.tif", "d"), A);
    EXPECT_EQ(G.IndexOf("/i/a.tif", "A"), -1);

    EXPECT_FALSE(G.Delete(-1));
    EXPECT_FALSE(G.Delete(G.Count()));
    EXPECT_TRUE(G.Delete("/i/a.tif", "D"));
    EXPECT_EQ(G.Count(), 2);
}

TEST(TreeGalleryTest, AssignMakesAnIndependentCopy)
{
    tTreeGallery Copy;
    {
        tTreeGallery G;
        Fill(G, {{"x", "A"}, {"y", "A\\B"}});
        G.SetTreeComment(1, "folder A");
        G.SetFileName("/g/one.glr");
        Copy.Assign(G);
        // Changing the source after Assign, and destroying it at the end of this block, must not
        // reach the copy. The names read below are still x and y.
        G.Item(0)->SetNameImg("changed");
    }
    EXPECT_EQ(Copy.FileName(), "/g/one.glr");
    EXPECT_EQ(Copy.GetTreeComment(1), "folder A");
    EXPECT_EQ(Names(Copy, "a", true), (QStringList{"x", "y"}));
    EXPECT_TRUE(Copy.IsModified());
    EXPECT_TRUE(Copy.Delete("x", "A"));
}

TEST(TreeGalleryTest, PackKeepsFoldersThatHoldEntries)
{
    tTreeGallery G;
    Fill(G, {{"x", "A\\B"}, {"y", ""}, {"z", "C"}});
    G.AddNewTreePath("Empty", "");
    G.SetTreeComment(1, "b");
    G.PackTreeNodes();
    // A folder stays if an entry is filed directly in it. "A" goes although its sub-folder is in
    // use, and the root goes although y is there.
    EXPECT_EQ(G.TreePaths(), (QStringList{"A\\B", "C"}));
    // The comment moves with its folder: "A\B" was at index 1 and is now at 0. An index past the
    // end, as below, gives an empty text.
    EXPECT_EQ(G.GetTreeComment(0), "b");
    EXPECT_EQ(G.GetTreeComment(9), "");
}

TEST(TreeGalleryTest, GlyphsAndFileInformationThroughTheLoaders)
{
    tTreeGallery G;
    tGalleryItem *A = G.Add("/i/a.tif", "", "");
    QImage Bmp;
    // Without a glyph the answer is false, but the image is still filled in: white and of the full
    // size, so a caller can draw it either way.
    EXPECT_FALSE(A->GetLargeGlyph(Bmp));
    EXPECT_EQ(Bmp.size(), QSize(128, 128));
    EXPECT_EQ(Bmp.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_FALSE(A->GetSmallGlyph(Bmp));
    EXPECT_EQ(Bmp.size(), QSize(32, 32));
    // With no loader set the call succeeds, yet the entry still has no glyphs.
    EXPECT_TRUE(G.LoadItemGlyphs(A));
    EXPECT_FALSE(A->HasGlyphs());
    EXPECT_TRUE(A->IsImage);

    int Calls = 0;
    bool Answer = false;
    bool Image = true;
    // Captures by reference, so changing Answer and Image later alters what the same loader
    // reports. Both images arrive already allocated, since fill on a null QImage would draw
    // nothing.
    G.OnLoadGlyphs = [&](const QString &, QImage &L, QImage &S, int32_t LS, int32_t SS, tGlrFileInfo &I) {
        ++Calls;
        EXPECT_EQ(LS, 128);
        EXPECT_EQ(SS, 32);
        L.fill(Qt::blue);
        S.fill(Qt::green);
        I = {2048, 1024, 3, 16, Image, "file note"};
        return Answer;
    };
    G.LoadItemGlyphs(A);
    G.LoadItemGlyphs(A);
    EXPECT_EQ(Calls, 2) << "a failed load is tried again at the next drawing";
    Answer = true;
    G.LoadItemGlyphs(A);
    G.LoadItemGlyphs(A);
    // After a successful load the entry keeps its glyphs and the loader is not asked again: two
    // failures and one success make 3.
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(A->SizeImg, "[2048x1024]");
    EXPECT_EQ(A->BitsPerPixel, "16");
    EXPECT_EQ(A->LenSeries, "3");
    EXPECT_EQ(A->FileComment, "file note");
    ASSERT_TRUE(A->GetSmallGlyph(Bmp));
    EXPECT_EQ(Bmp.pixelColor(1, 1), QColor(Qt::green));

    tGalleryItem *B = G.Add("/i/b.txt", "", "");
    Image = false;
    G.LoadItemGlyphs(B);
    EXPECT_FALSE(B->IsImage);
    // A file that is no image has its size, series length and bit depth blanked, including the
    // series length of "1" that Add sets.
    EXPECT_TRUE(B->SizeImg.isEmpty() && B->LenSeries.isEmpty() && B->BitsPerPixel.isEmpty());

    // With no file information loader the call fails and also clears the size that the glyph
    // loader had set.
    EXPECT_FALSE(G.LoadItemFileInfo(A));
    EXPECT_TRUE(A->SizeImg.isEmpty());
    G.OnLoadFileInfo = [](const QString &, int32_t &Len, int32_t &W, int32_t &H, int32_t &Bits) {
        Len = 1, W = 512, H = 256, Bits = 8;
        return true;
    };
    EXPECT_TRUE(G.LoadItemFileInfo(A));
    EXPECT_EQ(A->SizeImg, "[512x256]");
    EXPECT_EQ(A->LenSeries, "1");
}

TEST(GalleryListOrderTest, TrailingNumbersAfterTheSamePrefixCountByValue)
{
    struct TCase {
        const char *A, *B;
        int Sign;
    };
    // Folder and extension are dropped before the trailing digits are split off. "img2.tif" and
    // "IMG10.TIF" share the prefix img, so 2 against 10 gives -1. With differing or empty prefixes
    // the text decides, which puts "10" before "9".
    const TCase Cases[] = {
        {"scan1", "scan2", -1},
        {"scan2", "scan10", -1},
        {"scan10", "Scan11", -1},   // prefixes equal without regard to case
        {"img2.tif", "IMG10.TIF", -1},
        {"img7.tif", "img07.tif", 0}, // leading zeros do not count
        {"a1", "b2", -1},           // different prefixes: as text
        {"b1", "a2", 1},
        {"001", "1", -1},           // digits only: no prefix, as text
        {"10", "9", -1},
        {"img10", "img10b", -1},    // no trailing number on one side: as text
        {"z\\x9.tif", "a\\x10.tif", -1}, // folders are not part of the name
        {"n99999999999999999999", "n100000000000000000000", -1}, // beyond 64 bits
        {"n00000000000000000001", "n2", -1},
    };
    for (const TCase &C : Cases) {
        const int R = GalleryItemsCompare(QString::fromUtf8(C.A), QString::fromUtf8(C.B));
        EXPECT_EQ((R > 0) - (R < 0), C.Sign) << C.A << " : " << C.B;
        // The swapped comparison must give the opposite sign, because sorting with an order that
        // contradicts itself is undefined.
        const int Back = GalleryItemsCompare(QString::fromUtf8(C.B), QString::fromUtf8(C.A));
        EXPECT_EQ((Back > 0) - (Back < 0), -C.Sign) << C.B << " : " << C.A;
    }
}

TEST(GalleryCommentFormTest, TwoDigitsPerUnitFirstInTheLowByte)
{
    EXPECT_EQ(GalleryCommentPack("{").size(), 1);
    // The byte 0x7B is written as the digits "7" (0x37) and "B" (0x42). The first goes into the
    // low byte and the second into the high byte, which makes 0x4237.
    EXPECT_EQ(GalleryCommentPack("{")[0].unicode(), 0x4237);
    EXPECT_EQ(GalleryCommentPack(""), "");
    // The length is given explicitly because the zero byte would otherwise end the text. One unit
    // per byte keeps both sizes at 10.
    const QByteArray Rtf("{\\rtf1 \xff\x00}", 10);
    const QString S = GalleryCommentPack(Rtf);
    EXPECT_EQ(S.size(), Rtf.size());
    QByteArray Back;
    ASSERT_TRUE(GalleryCommentUnpack(S, Back));
    EXPECT_EQ(Back, Rtf);
    // A foreign string is no stored comment: nothing comes out.
    for (const QString &Foreign : {QString("4142"), QString(QChar(0x4737)), QString("\u00e4x")}) {
        // Starts with old content so that the empty result proves a failed unpack clears its
        // output. "4142" fails because each unit has a zero high byte, and 0x4737 because its high
        // byte is "G", which is not a hex digit.
        Back = "old";
        EXPECT_FALSE(GalleryCommentUnpack(Foreign, Back)) << Foreign.toStdString();
        EXPECT_TRUE(Back.isEmpty());
    }
}

TEST(GallerySlotCheckTest, NumbersAndKinds)
{
    EXPECT_STREQ(GlrFileExt, ".glr");
    // Number 3 with kind 1 passes. Number 4, kind 2 and number -1 are then refused, each paired
    // with 0 so that a single argument is at fault.
    EXPECT_TRUE(GallerySlotValid(3, 1));
    EXPECT_FALSE(GallerySlotValid(4, 0));
    EXPECT_FALSE(GallerySlotValid(0, 2));
    EXPECT_FALSE(GallerySlotValid(-1, 0));
    EXPECT_FALSE(GalleryKindValid(-1));
}

} // namespace
