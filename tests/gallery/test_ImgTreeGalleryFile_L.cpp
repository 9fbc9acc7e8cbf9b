/*
 * Checks reading and writing of gallery files from both sides. GalleryFileText turns a gallery
 * into XML text, GalleryParseFile turns text into a TGlrFileRecords, and GalleryFillFromRecords
 * puts those records into a gallery, expanding paths against the folder of the gallery file.
 * Parsing and filling are separate steps, so one set of records can be filled twice, as a tree and
 * as a flat list. Python's XML parser stands in as the other program in the first two tests; the
 * later ones use short literals or write, read and write again. Real files are created where a
 * test depends on what exists on disk.
 */
#include "gallery/ImgTreeGalleryFile_L.h"

#include "PythonRun.h"

#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the file with one byte in it. An ASSERT in a void helper returns from the helper alone:
// the test is marked as failed but its next line still runs.
void Touch(const QString &Name)
{
    // Opening a QFile for writing creates the file but not its folders.
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

// A file that cannot be opened gives an empty array, the same as an empty file, so the caller sees
// the failure in what it checks next.
QByteArray ReadAll(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Lists a gallery file as Python's XML reader sees it: the declaration
// line, then one line per element of "FileList" with its attributes in
// document order and its text.
const char *const PyListGlr = R"(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
print(data.split(b'\n')[0].decode())
root = ET.fromstring(data)
fl = root.find('FileList')
print(root.tag, 'Number=' + fl.get('Number'), 'ShowExtension=' + fl.get('ShowExtension'))
for e in fl:
    print(e.tag, '|'.join(k + '=' + v for k, v in e.attrib.items()), '>' + (e.text or '') + '<')
)";

} // namespace

TEST(GalleryFileTest, PythonReadsWhatWeWriteWithFullAndRelativePaths)
{
    QTemporaryDir D;
    const QString Root = D.path();
    const QString Glr = Root + "/G/a.glr";
    Touch(Root + "/G/Img/x.tif");
    Touch(Root + "/Data/y.tif");
    tTreeGallery G;
    // Title and folder hold &, <, > and quotes, which XML must escape. Python hands them back
    // unescaped, so the expected lines below carry the plain characters.
    tGalleryItem *X = G.Add(Root + "/G/Img/x.tif", "Grid & <1>", "Grids\\Row \"1\"");
    X->Comment = "7B5C727466";
    G.Add(Root + "/Data/y.tif", QString(), QString());
    // Index 0 is the root folder, whose path is empty; its comment comes out below as a "TreePath"
    // element without text.
    G.SetTreeComment(0, "4142");

    // Both passes write the same file; opening it with WriteOnly cuts off the text of the pass
    // before.
    for (const bool Rel : {false, true}) {
        SCOPED_TRACE(Rel);
        QDir().mkpath(Root + "/G");
        QFile F(Glr);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(GalleryFileText(G, true, Glr, Rel));
        F.close();
        // The gallery file lies in Root/G, so relative to it x.tif is one folder down and y.tif is
        // reached through "..".
        const QString Xp = Rel ? "Img/x.tif" : Root + "/G/Img/x.tif";
        const QString Yp = Rel ? "../Data/y.tif" : Root + "/Data/y.tif";
        // y.tif was added without a name and is written with its file name as ImageName. "Grids"
        // gets its own element although just its sub-folder was named in Add.
        const QString Want = "<?xml version=\"1.0\"?>\n"
                             "ImageGallery Number=2 ShowExtension=true\n"
                             "File TreePath=Grids\\Row \"1\"|Comment=7B5C727466|ImageName=Grid & <1> >" +
                             Xp +
                             "<\n"
                             "File TreePath=|Comment=|ImageName=y.tif >" +
                             Yp +
                             "<\n"
                             "TreePath Comment=4142 ><\n"
                             "TreePath Comment= >Grids<\n"
                             "TreePath Comment= >Grids\\Row \"1\"<\n";
        // The root folder, then the item's folder, then its ancestors.
        QStringList Got = QString::fromUtf8(testutil::PythonRun(PyListGlr, {Glr})).split('\n', Qt::SkipEmptyParts);
        QStringList Exp = Want.split('\n', Qt::SkipEmptyParts);
        // The first four lines, the declaration, the root and the two "File" entries, are compared
        // in the order written. The folder lines after them are sorted on both sides, so their
        // order is left open.
        std::sort(Got.begin() + 4, Got.end());
        std::sort(Exp.begin() + 4, Exp.end());
        EXPECT_EQ(Got, Exp);

        // And back: the same entries, folders and comments.
        TGlrFileRecords R;
        ASSERT_TRUE(GalleryParseFile(ReadAll(Glr), R));
        tTreeGallery B;
        B.Clear(true);
        // The result tells whether a relative path was found, so it equals Rel: false for the full
        // paths, true for "Img/x.tif".
        EXPECT_EQ(GalleryFillFromRecords(B, R, Glr, false), Rel);
        ASSERT_EQ(B.Count(), 2);
        EXPECT_EQ(B.Item(0)->FileName, Root + "/G/Img/x.tif");
        EXPECT_EQ(B.Item(0)->TreePath(), "Grids\\Row \"1\"");
        EXPECT_EQ(B.Item(0)->NameImg(), "Grid & <1>");
        EXPECT_EQ(B.Item(0)->Comment, "7B5C727466");
        EXPECT_FALSE(B.Item(0)->Missing);
        EXPECT_EQ(B.Item(1)->FileName, Root + "/Data/y.tif");
        EXPECT_EQ(B.TreePaths(), G.TreePaths());
        EXPECT_EQ(B.GetTreeComment(0), "4142");
        EXPECT_TRUE(R.HasShowExt && R.ShowExt);
    }
}

TEST(GalleryFileTest, WeReadWhatPythonWrites)
{
    // BOM, CRLF, indentation, another attribute order, a "\" relative path,
    // a drive path, a folder-less flat entry and elements we do not know.
    QTemporaryDir D;
    const QString Root = D.path();
    Touch(Root + "/G/Img/x.tif");
    Touch(Root + "/Flat.tif");
    const QString Glr = Root + "/G/py.glr";
    // The script gives Number as 9 for three "File" elements, so the count has to come from the
    // elements. tostring with 'unicode' adds no declaration, hence the one put in front by hand;
    // line ends become CRLF and the BOM goes first. In the raw string the backslash sequences are
    // Python's, not C++'s.
    testutil::PythonRun(R"(
import sys, xml.etree.ElementTree as ET
root = ET.Element('ImageGallery')
fl = ET.SubElement(root, 'FileList', {'ShowExtension': 'FALSE', 'Number': '9'})
f = ET.SubElement(fl, 'File', {'ImageName': 'Pic', 'Comment': 'AB', 'TreePath': 'A\\B'})
f.text = 'Img\\x.tif'
f = ET.SubElement(fl, 'File')
f.text = 'E:\\Data\\z.tif'
f = ET.SubElement(fl, 'File')
f.text = sys.argv[2]
ET.SubElement(fl, 'Other').text = 'ignored'
t = ET.SubElement(fl, 'TreePath', {'Comment': 'CD'})
t.text = 'A'
ET.SubElement(root, 'FinderPrms', {'Mask': '*.tif'})
ET.indent(root)
text = '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding='unicode')
open(sys.argv[1], 'wb').write(b'\xef\xbb\xbf' + text.replace('\n', '\r\n').encode('utf-8'))
)",
                        {Glr, Root + "/Flat.tif"});
    TGlrFileRecords R;
    QString Why;
    ASSERT_TRUE(GalleryParseFile(ReadAll(Glr), R, &Why)) << Why.toStdString();
    // "FALSE" in capitals is understood as a value: the attribute counts as present and as false.
    EXPECT_TRUE(R.HasShowExt);
    EXPECT_FALSE(R.ShowExt);
    tTreeGallery G;
    G.Clear(true);
    // One relative path among the three is enough for true.
    EXPECT_TRUE(GalleryFillFromRecords(G, R, Glr, false));
    ASSERT_EQ(G.Count(), 3);
    // "Img\x.tif" was found as Img/x.tif under the gallery file's folder.
    EXPECT_EQ(G.Item(0)->FileName, Root + "/G/Img/x.tif");
    EXPECT_EQ(G.Item(0)->TreePath(), "A\\B");
    EXPECT_EQ(G.Item(0)->NameImg(), "Pic");
    EXPECT_EQ(G.Item(0)->Comment, "AB");
    // Another system's path stays as written, kept though it names no file.
    EXPECT_EQ(G.Item(1)->FileName, "E:\\Data\\z.tif");
    EXPECT_TRUE(G.Item(1)->Missing);
    // Without attributes the entry takes its file name as title and lies in the root folder.
    EXPECT_EQ(G.Item(2)->NameImg(), "Flat.tif");
    EXPECT_EQ(G.Item(2)->TreePath(), "");
    // Looked up by path, since the position of "A" is not part of the test. The comment belongs to
    // "A" alone; "A\B" came from the "File" element.
    EXPECT_EQ(G.GetTreeComment(G.TreePaths().indexOf("A")), "CD");

    // The same file as a flat list: everything in the chosen folder, none
    // of its folders.
    tTreeGallery F;
    F.Clear(false);
    // Uses the records parsed above a second time. With the flat flag set, the folders stored in
    // them are passed over, and the root and "Here" are the two that exist afterwards.
    GalleryFillFromRecords(F, R, Glr, true, "Here");
    EXPECT_EQ(F.TreePaths(), QStringList({"", "Here"}));
    for (int32_t i = 0; i < F.Count(); ++i)
        EXPECT_EQ(F.Item(i)->TreePath(), "Here");
}

TEST(GalleryFileTest, StoredPathsRelativeToTheGalleryFile)
{
    // Where Stored equals Path, no relative form is possible and the path is kept: drive paths and
    // network shares.
    struct {
        const char *Path, *Stored;
    } const Cases[] = {
        {"/g/G/Img/x.tif", "Img/x.tif"}, {"/g/Data/x.tif", "../Data/x.tif"}, {"/g/G/x.tif", "x.tif"},
        {"E:\\x.tif", "E:\\x.tif"},      {"\\\\srv\\share\\x.tif", "\\\\srv\\share\\x.tif"},
        {"/g/g/x.tif", "../g/x.tif"}, // folders compare exactly
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(GalleryRelativePath("/g/G/a.glr", C.Path), C.Stored) << C.Path;
        // A stored form that differs from the path must be recognised as relative, an unchanged
        // one must not. "/g/Data/x.tif" is stored as "../Data/x.tif", so true is expected;
        // "E:\x.tif" stays as it is, so false.
        EXPECT_EQ(GalleryPathIsRelative(C.Stored), QString(C.Path) != C.Stored) << C.Stored;
    }
    // Expanding keeps the current folder and tries "\" as "/" only when the
    // path as written names no file.
    QTemporaryDir D;
    Touch(D.path() + "/Img/x.tif");
    // The current folder belongs to the whole process, so a change left behind would reach the
    // other tests as well.
    const QString Cwd = QDir::currentPath();
    EXPECT_EQ(GalleryExpandPath(D.path() + "/a.glr", "Img\\x.tif"), D.path() + "/Img/x.tif");
    // No such file exists, yet the path is expanded and cleaned: "/./" goes and ".." is resolved.
    EXPECT_EQ(GalleryExpandPath(D.path() + "/a.glr", "../a/./b.tif"), QDir::cleanPath(D.path() + "/../a/b.tif"));
    // If the gallery file's own folder does not exist, the path comes back as written.
    EXPECT_EQ(GalleryExpandPath(D.path() + "/gone/a.glr", "b.tif"), "b.tif");
    EXPECT_EQ(GalleryExpandPath(D.path() + "/a.glr", "/abs/b.tif"), "/abs/b.tif");
    EXPECT_EQ(QDir::currentPath(), Cwd);
}

TEST(GalleryFileTest, ReadingEdgeCases)
{
    // For ShowExtension, "2" counts as true and "0" as false, while "yes" leaves the value unset.
    // A failed parse keeps the entries closed before the error: the text that breaks off after
    // "</File>" has one file, the one with the wrong end tag none.
    struct {
        const char *Text;
        bool Parses;
        int HasShowExt; // -1: no, else the value
        int Files, Folders;
    } const Cases[] = {
        {"<ImageGallery><FileList ShowExtension=\"TRUE\"/></ImageGallery>", true, 1, 0, 0},
        {"<ImageGallery><FileList ShowExtension=\"0\"/></ImageGallery>", true, 0, 0, 0},
        {"<ImageGallery><FileList ShowExtension=\"2\"/></ImageGallery>", true, 1, 0, 0},
        {"<ImageGallery><FileList ShowExtension=\"yes\"/></ImageGallery>", true, -1, 0, 0},
        // Any document element; no "FileList" is an empty gallery.
        {"<Other><List><File>/a</File></List></Other>", true, -1, 0, 0},
        // Only the first "FileList", and only its own children.
        {"<G><FileList><File>/a</File><X><File>/b</File></X></FileList><FileList><File>/c</File></FileList></G>",
         true, -1, 1, 0},
        {"<G><FileList><TreePath>A</TreePath><File>/a<b/>c</File></FileList></G>", true, -1, 1, 1},
        {"<G><FileList><File>/a</File>", false, -1, 1, 0},
        {"<G><FileList><File>/a</Fil></FileList></G>", false, -1, 0, 0},
    };
    for (const auto &C : Cases) {
        TGlrFileRecords R;
        QString Why;
        EXPECT_EQ(GalleryParseFile(C.Text, R, &Why), C.Parses) << C.Text;
        // The reason is filled in exactly when parsing fails.
        EXPECT_EQ(Why.isEmpty(), C.Parses) << C.Text;
        EXPECT_EQ(R.HasShowExt ? int(R.ShowExt) : -1, C.HasShowExt) << C.Text;
        EXPECT_EQ(int(R.Files.size()), C.Files) << C.Text;
        EXPECT_EQ(int(R.Folders.size()), C.Folders) << C.Text;
    }
    // Text interrupted by a child element is still the path; the child's own
    // text is not part of it.
    TGlrFileRecords R;
    // The same R takes both texts and must hold one file each time, so a parse does not add to the
    // records of the one before. In the first text " /a" and "c" with its line break are joined
    // and then trimmed, giving "/ac".
    for (const char *Text : {"<G><FileList><File> /a<b/>c\n</File></FileList></G>",
                             "<G><FileList><File>/a<b>x</b>c</File></FileList></G>"}) {
        ASSERT_TRUE(GalleryParseFile(Text, R)) << Text;
        ASSERT_EQ(R.Files.size(), 1u) << Text;
        EXPECT_EQ(R.Files[0].Path, "/ac") << Text;
    }
    // Deep nesting is refused without recursing.
    const QByteArray Deep = "<G><FileList>" + QByteArray("<a>").repeated(100000);
    EXPECT_FALSE(GalleryParseFile(Deep, R));
}

TEST(GalleryFileTest, MissingFilesAreKeptAndWrittenBackDuplicatesAreNot)
{
    QTemporaryDir D;
    const QString Glr = D.path() + "/a.glr";
    Touch(D.path() + "/here.tif");
    // A folder with an image's name, so that existing alone does not make an entry a present file.
    QDir().mkpath(D.path() + "/dir.tif");
    // Five entries become four: "a" is the same folder as "A", so the second here.tif is dropped,
    // while the one in "B" stays. Then come gone.tif and dir.tif as items 2 and 3.
    const QByteArray Text = "<G><FileList>"
                            "<File TreePath=\"A\">here.tif</File>"
                            "<File TreePath=\"a\">here.tif</File>"
                            "<File TreePath=\"B\">here.tif</File>"
                            "<File TreePath=\"B\">gone.tif</File>"
                            "<File>dir.tif</File>"
                            "</FileList></G>";
    TGlrFileRecords R;
    ASSERT_TRUE(GalleryParseFile(Text, R));
    tTreeGallery G;
    G.Clear(true);
    GalleryFillFromRecords(G, R, Glr, false);
    // One item per folder (folders ignore case), the missing file and the
    // folder that is no regular file kept and marked.
    ASSERT_EQ(G.Count(), 4);
    EXPECT_FALSE(G.Item(0)->Missing);
    EXPECT_FALSE(G.Item(1)->Missing);
    EXPECT_TRUE(G.Item(2)->Missing);
    EXPECT_TRUE(G.Item(3)->Missing);
    // Written relative, an entry beside the gallery file is its bare name, which is why ">" stands
    // right before it.
    const QString Again = QString::fromUtf8(GalleryFileText(G, false, Glr, true));
    EXPECT_TRUE(Again.contains(">gone.tif</File>")) << Again.toStdString();
    EXPECT_TRUE(Again.contains(">dir.tif</File>"));
}

TEST(GalleryFileTest, APathEndingInASeparatorNamesTheFileBeforeIt)
{
    QTemporaryDir D;
    const QString Glr = D.path() + "/a.glr";
    TGlrFileRecords R;
    // The last one has a blank before its separators: cut with them, it
    // stays cut, where it used to be written with the blank and trimmed at
    // the next read.
    // A file of the gallery's own folder whose name starts with a blank
    // keeps it when written relative to the gallery.
    ASSERT_TRUE(GalleryParseFile("<G><FileList><File>" + (D.path() + "/x.ti/").toUtf8() +
                                     "</File><File>sub\\y.tif\\</File>"
                                     "<File>E:\\Data\\z.tif \\ / </File><File>" +
                                     (D.path() + "/ w.tif").toUtf8() + "</File></FileList></G>",
                                 R));
    ASSERT_EQ(R.Files.size(), 4u);
    // Blanks and separators at the end are cut together while parsing, before the path is
    // expanded.
    EXPECT_EQ(R.Files[2].Path, "E:\\Data\\z.tif");
    tTreeGallery G;
    G.Clear(true);
    GalleryFillFromRecords(G, R, Glr, false);
    ASSERT_EQ(G.Count(), 4);
    EXPECT_EQ(G.Item(0)->NameImg(), "x.ti");
    EXPECT_EQ(G.Item(1)->NameImg(), "y.tif");
    EXPECT_EQ(G.Item(2)->NameImg(), "z.tif");
    EXPECT_EQ(G.Item(3)->FileName, D.path() + "/ w.tif");
    // The text written after reading must equal the first one byte for byte. The relative pass
    // puts " w.tif" at risk: its stored path could begin with the blank, and blanks at the ends of
    // a path are trimmed on reading.
    for (const bool Rel : {false, true}) {
        const QByteArray First = GalleryFileText(G, false, Glr, Rel);
        TGlrFileRecords R2;
        ASSERT_TRUE(GalleryParseFile(First, R2));
        tTreeGallery B;
        B.Clear(true);
        GalleryFillFromRecords(B, R2, Glr, false);
        EXPECT_EQ(GalleryFileText(B, false, Glr, Rel), First) << First.toStdString();
        ASSERT_EQ(B.Count(), 4);
        EXPECT_EQ(B.Item(3)->FileName, D.path() + "/ w.tif") << First.toStdString();
    }
}

TEST(GalleryFileTest, AnEmptyGalleryWritesItsFoldersOnly)
{
    tTreeGallery G;
    G.AddNewTreePath("A", "01");
    TGlrFileRecords R;
    // The gallery's path is just the base for relative paths here; GalleryFileText returns the
    // text and no file is written to /x.
    ASSERT_TRUE(GalleryParseFile(GalleryFileText(G, false, "/x/a.glr", false), R));
    EXPECT_TRUE(R.Files.empty());
    // Folders without entries are written too, one record for each of the gallery's tree paths.
    ASSERT_EQ(int(R.Folders.size()), G.TreePathCount());
    EXPECT_EQ(R.Folders.back().Path, "A");
    EXPECT_EQ(R.Folders.back().Comment, "01");
    EXPECT_TRUE(GalleryFileText(G, false, "/x/a.glr", false).contains("Number=\"0\""));
}

TEST(GalleryFileTest, FolderNamesWithBlanksAtTheirEndsComeBackAsTheyWere)
{
    tTreeGallery G;
    G.Clear(true);
    // One blank at the end of a sub-folder's name and one at the start of a top folder's. Unlike
    // the blanks around a file path, they belong to the name and must survive reading.
    G.AddNewTreePath("Grids\\h ", "");
    G.AddNewTreePath(" Row 0", "");
    const QByteArray First = GalleryFileText(G, false, "/x/a.glr", false);
    TGlrFileRecords R;
    ASSERT_TRUE(GalleryParseFile(First, R));
    tTreeGallery B;
    B.Clear(true);
    GalleryFillFromRecords(B, R, "/x/a.glr", false);
    EXPECT_EQ(B.TreePathCount(), G.TreePathCount());
    // A blank lost on the way would change the folder's text, so comparing the two texts covers
    // the names as well.
    EXPECT_EQ(GalleryFileText(B, false, "/x/a.glr", false), First);
}
