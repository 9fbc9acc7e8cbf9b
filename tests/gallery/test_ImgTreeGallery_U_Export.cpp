// A gallery exported with copies of its images.
#include "GalleryFixture.h"
#include "MessageCatcher.h"
#include "PythonRun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using GalleryExportTest = testutil::TGalleryFilesTest;

// A fatal gtest assertion can only stand in a function that returns void, and it leaves just this
// helper: the calling test runs on. The folders are made first because QFile does not create them.
void ExportSource(const QString &Name, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

// The marker keeps a file that is not there apart from one that is empty, and it shows up in the
// failure text.
QByteArray ExportedBytes(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// Each "File" of an exported gallery as "TreePath|text|attribute names",
// then each "TreePath" as "T:text|Comment", read by Python.
QStringList PyExportedGallery(const QString &File)
{
    // Reading the file with Python checks the format without the program's own reader, which could
    // share a mistake with the writer. Children are printed in document order, so the tests can
    // address lines by number.
    const QByteArray Out = testutil::PythonRun(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
fl = r.find('FileList')
print('N=' + fl.get('Number') + ' ' + ','.join(sorted(fl.attrib)))
for e in fl:
    if e.tag == 'File':
        print(e.get('TreePath') + '|' + (e.text or '') + '|' + ','.join(sorted(e.attrib)))
    else:
        print('T:' + (e.text or '') + '|' + e.get('Comment'))
)"),
                                               {File});
    return QString::fromUtf8(Out).split(u'\n', Qt::SkipEmptyParts);
}

// Each copy goes into the first place where its name is free: Images, then Images/1, then
// Images/2. The three x.tif fill these in turn, while y.tif still fits into Images itself although
// folder 1 exists by then.
TEST_F(GalleryExportTest, CollisionsGoIntoNumberedFoldersAndOneCopyPerSource)
{
    // Every source has its own content, so a copy that landed under the wrong number is noticed.
    ExportSource(D + "/src/a/x.tif", "first");
    ExportSource(D + "/src/b/x.tif", "second");
    ExportSource(D + "/src/c/x.tif", "third");
    ExportSource(D + "/src/y.tif", "why");
    // The name "Named" and the comment "41" are there to be lost: an exported File element carries
    // TreePath as its only attribute.
    G->Add(D + "/src/a/x.tif", "Named", "F1")->Comment = "41";
    G->Add(D + "/src/b/x.tif", "", "F1");
    G->Add(D + "/src/y.tif", "", "F1");
    G->Add(D + "/src/y.tif", "", "F2\\Sub"); // the same file in a second folder
    G->Add(D + "/src/c/x.tif", "", "");
    // Path 1 is "F1", as the exported line "T:F1|4142" shows. Unlike the comments of entries,
    // those of folders are exported.
    G->SetTreeComment(1, "4142");
    // Cleared here so that the check after the export can tell whether the export itself marked
    // the gallery as modified.
    G->SetIsModified(false);
    const QString Own = GalleryGetFullFileName(0, 0);

    const QString Out = D + "/out/exp.glr";
    ASSERT_TRUE(GalleryExportFile(0, 0, Out, false));
    EXPECT_EQ(ExportedBytes(D + "/out/Images/x.tif"), "first");
    EXPECT_EQ(ExportedBytes(D + "/out/Images/1/x.tif"), "second");
    EXPECT_EQ(ExportedBytes(D + "/out/Images/2/x.tif"), "third");
    EXPECT_EQ(ExportedBytes(D + "/out/Images/y.tif"), "why");
    EXPECT_FALSE(QFileInfo::exists(D + "/out/Images/1/y.tif")) << "copied once";
    EXPECT_TRUE(QDir(D + "/out/Images").entryList({"*.part"}, QDir::Files).isEmpty());

    const QStringList Py = PyExportedGallery(Out);
    // One line for the count and five for the files are indexed below, so fewer than six must stop
    // the test.
    ASSERT_GE(Py.size(), 6) << Py.join('\n').toStdString();
    EXPECT_EQ(Py[0], "N=5 Number");
    EXPECT_EQ(Py[1], "F1|Images/x.tif|TreePath");
    EXPECT_EQ(Py[2], "F1|Images/1/x.tif|TreePath");
    EXPECT_EQ(Py[3], "F1|Images/y.tif|TreePath");
    EXPECT_EQ(Py[4], "F2\\Sub|Images/y.tif|TreePath");
    EXPECT_EQ(Py[5], "|Images/2/x.tif|TreePath");
    EXPECT_TRUE(Py.contains("T:F1|4142")) << Py.join('\n').toStdString();

    // The open gallery is as it was.
    EXPECT_FALSE(Mgr(0)->IsModified());
    EXPECT_EQ(GalleryGetFullFileName(0, 0), Own);
    EXPECT_EQ(G->Item(0)->FileName, D + "/src/a/x.tif");

    // Read back: relative paths, names from the files, no comments.
    GalleryCreateWnd(1, 0);
    // Reading into a second window leaves the gallery in slot 0 as it is for the second export
    // further down.
    ASSERT_TRUE(GalleryReadFile(1, 0, Out, false));
    tTreeGallery *H = Mgr(1)->TreeGallery();
    EXPECT_TRUE(H->IsRelativePath());
    EXPECT_EQ(testutil::Entries(H), (QStringList{"F1|x.tif", "F1|x.tif", "F1|y.tif", "F2\\Sub|y.tif", "|x.tif"}));
    EXPECT_EQ(H->Item(0)->NameImg(), "x.tif");
    EXPECT_TRUE(H->Item(0)->Comment.isEmpty());
    // The stored path "Images/1/x.tif" is resolved against the folder of the gallery file, here
    // D/out.
    EXPECT_EQ(H->Item(1)->FileName, D + "/out/Images/1/x.tif");
    EXPECT_EQ(H->GetTreePathItem("F1")->Comment, "4142");

    // Next to the earlier export: new copies go into further numbered
    // folders, the earlier ones stay.
    ExportSource(D + "/src/a/x.tif", "changed");
    ASSERT_TRUE(GalleryExportFile(0, 0, D + "/out/again.glr", false));
    EXPECT_EQ(ExportedBytes(D + "/out/Images/x.tif"), "first");
    // Images, 1 and 2 each hold an x.tif from the first export, so 3 is the first free folder.
    EXPECT_EQ(ExportedBytes(D + "/out/Images/3/x.tif"), "changed");
    // Folder 1 got only an x.tif before, so the name y.tif is still free there.
    EXPECT_EQ(ExportedBytes(D + "/out/Images/1/y.tif"), "why");
}

// The gallery file is written after the copies, so a source that is missing leaves no gallery file
// behind, even though a.tif could be copied.
TEST_F(GalleryExportTest, FailuresAreToldAndReturnFalse)
{
    ExportSource(D + "/src/a.tif", "a");
    G->Add(D + "/src/a.tif", "", "");
    G->Add(D + "/src/gone.tif", "", "");
    testutil::TMessageCatcher Msgs;
    EXPECT_FALSE(GalleryExportFile(0, 0, D + "/out/e.glr", false));
    ASSERT_EQ(Msgs.Messages.size(), 1);
    // The message names the source and the place the copy was meant for, not the .part name used
    // on the way.
    EXPECT_EQ(Msgs.Messages[0], "Error while copy files: from \"" + D + "/src/gone.tif\" to \"" + D +
                                    "/out/Images/gone.tif\"");
    EXPECT_FALSE(QFileInfo::exists(D + "/out/e.glr")) << "no gallery file after a failed copy";
    EXPECT_FALSE(QFileInfo::exists(D + "/out/Images/gone.tif.part"));

    // The gallery file cannot be written: a folder stands in its place.
    G->Clear(false);
    G->Add(D + "/src/a.tif", "", "");
    // A folder of that name lets the copying succeed and only the last step, writing the gallery
    // file, fail.
    QDir().mkpath(D + "/out2/taken.glr");
    // The catcher keeps collecting, so the first message has to go before the next count.
    Msgs.Messages.clear();
    EXPECT_FALSE(GalleryExportFile(0, 0, D + "/out2/taken.glr", false));
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Error while save file \"" + D + "/out2/taken.glr\""));

    EXPECT_FALSE(GalleryExportFile(2, 0, D + "/x.glr", false)) << "empty slot";
}

// An empty gallery is written with its folders; the file that was there
// is replaced, not just deleted.
TEST_F(GalleryExportTest, AnEmptyGalleryIsWrittenWithItsFolders)
{
    // These bytes are not XML. Python could not parse the file below if any of the old content had
    // been left in place of the new.
    ExportSource(D + "/old.glr", "old");
    G->AddNewTreePath("Only", "7A");
    ASSERT_TRUE(GalleryExportFile(0, 0, D + "/old.glr", false));
    const QStringList Py = PyExportedGallery(D + "/old.glr");
    // Without File elements the lines after the count are both folders, and "Only" is the second
    // of them.
    ASSERT_EQ(Py.size(), 3) << Py.join('\n').toStdString();
    EXPECT_EQ(Py[0], "N=0 Number");
    EXPECT_EQ(Py[2], "T:Only|7A");
}

// An empty name from the question means cancel, and the export then returns false. The question
// starts in the galleries folder.
TEST_F(GalleryExportTest, TheQuestionAndItsCancel)
{
    ExportSource(D + "/src/a.tif", "a");
    G->Add(D + "/src/a.tif", "", "");
    QString AskedFolder;
    GalleryAskExportNameHook = [&](const QString &Folder, const QString &) {
        AskedFolder = Folder;
        return QString();
    };
    EXPECT_FALSE(GalleryAskExport(0, 0, QString()));
    EXPECT_EQ(AskedFolder, GalleriesFolder());
    // The answer ends in .xml but the gallery is written as copy.glr: the extension is replaced,
    // not added.
    GalleryAskExportNameHook = [&](const QString &, const QString &) { return D + "/t/copy.xml"; };
    QDir().mkpath(D + "/t");
    EXPECT_TRUE(GalleryAskExport(0, 0, QString()));
    EXPECT_TRUE(QFileInfo::exists(D + "/t/copy.glr"));
    EXPECT_EQ(ExportedBytes(D + "/t/Images/a.tif"), "a");
    // A finished export leaves its folder, with the closing slash, as the path of the image
    // dialogs.
    EXPECT_EQ(FileDlgPathToImages, D + "/t/");
}

} // namespace
