// Opening and saving the graph buffer's spectra by the format table: the
// dispatch by extension, the dialogs' filters, titles and text pane, the
// refusals of what a format cannot hold, groups and series, and thumbnails.
#include "FileDialogDriver.h"
#include "MessageCatcher.h"
#include "SpcFileTest.h"
#include "TestFiles.h"
#include "graphs/GramsSpc_L.h"
#include "graphs/SpcFileFormat_L.h"
#include "graphs/SpcFile_L.h"
#include "print/Spreadsheet_L.h"
#include "services/PreviewFrame_F.h"
#include "services/Resource_F.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtWidgets/QTextEdit>

using namespace spcfile;
using namespace filedlgdriver;

namespace {

// Drives opening, saving, previews and thumbnails from the file name or dialog down to the files
// on disk. Spectra are put into package 0 with Named, saved, and read back to compare their
// values. Where a dialog is involved, its steps are handed to OnDialog before the call that shows
// it. The dialogs, the filter indexes and the Excel hook are shared by the whole program, so SetUp
// gives them known values for each test.
class SpcOpenSaveTest : public SpcFileFixture {
protected:
    void SetUp() override
    {
        SpcFileFixture::SetUp();
        SavedInstalled = ExcelInstalledHook;
        // The answer decides whether the filters start with an Excel row, so it is fixed here to
        // keep the tests independent of the machine.
        ExcelInstalledHook = [] { return false; };
        // The last chosen file type is remembered from one dialog to the next. Without the reset a
        // test would start with the type an earlier one picked.
        SpcOpenFilterIndex = SpcSaveFilterIndex = 0;
        h = SpcBuffGetHandle();
        // Names typed into the dialogs have no directory, and this makes them land in the test's
        // own directory, where Path looks for them.
        ResourceModuleNeeded()->OpenDialogVo->SetInitialDir(Dir.path());
        ResourceModuleNeeded()->SaveDialogVo->SetInitialDir(Dir.path());
    }
    void TearDown() override
    {
        ExcelInstalledHook = SavedInstalled;
        SpcFileFixture::TearDown();
    }
    // A named spectrum of the graph buffer's package 0.
    int32_t Named(const QString &Name, const std::vector<double> &Y)
    {
        // One X for each Y, in steps of 0.5, so the X array is as long as the Y array.
        std::vector<double> X;
        for (size_t i = 0; i < Y.size(); ++i)
            X.push_back(0.5 * double(i));
        const int32_t s = AddSpc(h, 0, Y, X);
        SpcDataBuffSetSpcName(h, 0, s, Name);
        return s;
    }
    std::function<bool()> SavedInstalled;
    int32_t h = -1;
};

TEST_F(SpcOpenSaveTest, RowsAreChosenByTheUpperCasedExtension)
{
    // Only the part after the last dot of the file name counts: "a.txt.bak" has no row although it
    // contains .txt, and the dot in "dir.spt/f" belongs to the directory. The whole extension must
    // match, so "a.sptx" is not SPT. Workbook names find their row even though Excel is reported
    // as absent.
    const std::pair<const char *, const char *> Cases[] = {
        {"a.spt", "SPT"},       {"a.Spt", "SPT"},    {"b.Txt", "Text"},  {"x.xlsx", "Workbook"},
        {"x.XLS", "Workbook"},  {"c.msa", "MSA"},    {"c.els", "ELS"},   {"d.spc", "SPC"},
        {"e.csv", "CSV"},       {"dir.spt/f", ""},   {"plain", ""},      {"a.sptx", ""},
        {"a.txt.bak", ""},
    };
    for (const auto &[File, Row] : Cases) {
        const TSpcFileFormat *F = SpcFileFormatOfName(QString::fromLatin1(File));
        // A name without a row gives a null pointer, which is turned into the empty string of the
        // table.
        EXPECT_EQ(F ? F->Name : QString(), QString::fromLatin1(Row)) << File;
    }
}

TEST_F(SpcOpenSaveTest, FiltersListTheRowsInTheirOrder)
{
    // The two filters differ in form and content: the open filter ends with a bar and the save
    // filter does not, ELS can only be opened and SPC is offered only for saving.
    EXPECT_EQ(SpcFileOpenFilter(),
              "Spectrum files (*.SPT)|*.SPT|ASCII files (*.TXT)|*.TXT|Electron Energy Loss Spectrum files "
              "(*.ELS)|*.ELS|EMSA/MAS Spectral Data files (*.MSA)|*.MSA|");
    EXPECT_EQ(SpcFileSaveFilter(false), "Spectrum files (*.SPT)|*.spt|ASCII files (*.TXT)|*.txt|GRAMS SPC files "
                                        "(*.SPC)|*.spc|EMSA/MAS Spectral Data files (*.MSA)|*.msa");
    // With true the list shrinks to SPT and SPC. The save dialog test further down sees two types
    // when it saves a whole package.
    EXPECT_EQ(SpcFileSaveFilter(true), "Spectrum files (*.SPT)|*.spt|GRAMS SPC files (*.SPC)|*.spc");
    // The hook is asked each time a filter is built, so the change shows at once. The Excel row
    // comes first and moves the other rows one place down.
    ExcelInstalledHook = [] { return true; };
    EXPECT_TRUE(SpcFileOpenFilter().startsWith("Excel files (*.XLSX)|*.XLSX|Spectrum files (*.SPT)|"));
    EXPECT_TRUE(SpcFileSaveFilter(true).startsWith("Excel files (*.XLSX)|*.XLSX|Spectrum files"));
}

TEST_F(SpcOpenSaveTest, OpenDialogAppendsEveryChosenFileAndPreviewsText)
{
    Named("one.txt", {1, 2, 3});
    Named("two.txt", {4, 5});
    const int32_t All[] = {0, 1};
    ASSERT_TRUE(SpcFileWrite(Path("a.spt"), h, 0, 1, All));
    ASSERT_TRUE(SpcFileWrite(Path("b.SPT"), h, 0, 1, All));
    ASSERT_EQ(SpcBuffWriteTxt(Path("c.txt"), h, 0, 1), -1);
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    QString Title, Pane;
    // These steps must be in place before SpcBuffOpenFile, which does not return until the dialog
    // is closed. Title and pane text are copied inside, because the title is put back when the
    // call ends.
    OnDialog(*D, [&](QFileDialog &W) {
        Title = D->Title();
        ChooseType(W, 1);
        ClickFile(W, Path("c.txt"));
        // Lets the preview catch up with the click before its text is read.
        Settle();
        Pane = D->FFrame->memPreview->toPlainText();
        // Chosen under a type that shows them.
        ChooseType(W, 0);
        ClickFile(W, Path("a.spt"));
        TypeAndAccept(W, "\"a.spt\" \"b.SPT\"");
    });
    EXPECT_TRUE(SpcBuffOpenFile(h, 0, -1, QString()));
    EXPECT_EQ(Title, "Open graph");
    EXPECT_TRUE(Pane.startsWith("Caption=two.txt\nComment=\nNumberPoints=2\n")) << Pane.toStdString();
    EXPECT_EQ(D->Title(), "Open");
    // The dialog object is shared, so multiple selection must be off again for the next user.
    EXPECT_FALSE(D->Options() & ofAllowMultiSelect);
    // The remembered index counts from 1 while ChooseType counts from 0: type 0 was the last one
    // chosen, so 1 is kept.
    EXPECT_EQ(SpcOpenFilterIndex, 1);
    // Neither file overwrote the other's spectra.
    ASSERT_EQ(SpcBuffGetSpcCount(h, 0), 6);
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 4), "b.SPT");
    EXPECT_EQ(Ys(h, 0, 3), (std::vector<double>{4, 5}));
    EXPECT_EQ(Ys(h, 0, 5), (std::vector<double>{4, 5}));
    EXPECT_EQ(SpcBuffGetActiveSpc(), 5);
    // A cancelled dialog reads nothing.
    OnDialog(*D, [](QFileDialog &W) { W.reject(); });
    EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, QString()));
    EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 6);
}

TEST_F(SpcOpenSaveTest, OpenReportsTheLastRecognisedFile)
{
    Named("one", {1, 2});
    ASSERT_EQ(SpcBuffWriteTxt(Path("t.TxT"), h, 0, 0), -1);
    testutil::WriteFileBytes(Path("broken.spt"), "II*\0");
    // Two columns of numbers, but no point count: the reader takes nothing.
    testutil::WriteFileBytes(Path("bare.txt"), "1 2\n3 4\n");
    // Collects the messages the user would see, so that their texts and number can be compared.
    testutil::TMessageCatcher Msgs;
    EXPECT_TRUE(SpcBuffOpenFile(h, 0, -1, Path("t.TxT")));
    EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, Path("broken.spt")));
    EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, Path("bare.txt")));
    // There is no t.msa, but the extension has a row, so the failed read is reported. The next
    // name has no row and is passed over without a message.
    EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, Path("t.msa")));
    EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, Path("t.unknown")));
    // One spectrum came from Named and one from t.TxT. The refused files added nothing.
    EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 2);
    // Each refused file is named to the user; a skipped one is not.
    EXPECT_EQ(Msgs.Messages,
              (QStringList{"Can not open spectra|" + Path("broken.spt"),
                           "Can not open spectra|No NumberPoints line among the first lines.|" + Path("bare.txt"),
                           "Can not open spectra|" + Path("t.msa")}));
    // A count the lines cannot hold, or no count at all, says so.
    struct TCase {
        const char *Text, *Reason;
    };
    // The first text promises five points but has one line of numbers. A word and a zero are both
    // turned down as counts, with a reason different from that of a count too large.
    const TCase Cases[] = {{"NumberPoints=5\n1 2\n", "NumberPoints counts more points than the file has lines."},
                           {"NumberPoints=x\n1 2\n", "NumberPoints is not a count of points."},
                           {"NumberPoints=0\n1 2\n", "NumberPoints is not a count of points."}};
    for (const TCase &C : Cases) {
        // Cleared for each case, so the comparison below also proves that exactly one message
        // appears.
        Msgs.Messages.clear();
        testutil::WriteFileBytes(Path("count.txt"), C.Text);
        EXPECT_FALSE(SpcBuffOpenFile(h, 0, -1, Path("count.txt")));
        EXPECT_EQ(Msgs.Messages, QStringList{"Can not open spectra|" + QString(C.Reason) + "|" + Path("count.txt")});
    }
}

TEST_F(SpcOpenSaveTest, FormatsOfOneSpectrumRefuseSeveral)
{
    Named("a.spt", {1, 2, 3});
    Named("b.spt", {4, 5, 6});
    // The second package makes -1 in the package argument stand for more than package 0 alone.
    ASSERT_TRUE(SpcDataBuffSetPkgCount(h, 2));
    testutil::TMessageCatcher Msgs;
    for (const char *Ext : {"txt", "spc", "msa"}) {
        const QString F = Path(QString("all.%1").arg(Ext));
        // The first call asks for all packages, the second for all spectra of package 0. Both name
        // more than one spectrum, so both are refused and no file may appear.
        EXPECT_EQ(SpcBuffSaveFile(h, -1, -1, F), 0) << Ext;
        EXPECT_EQ(SpcBuffSaveFile(h, 0, -1, F), 0) << Ext;
        EXPECT_FALSE(QFile::exists(F)) << Ext;
    }
    // Three extensions with two refused calls each.
    ASSERT_EQ(Msgs.Messages.size(), 6);
    EXPECT_EQ(Msgs.Messages[0], "Can not save spectra|" + Path("all.txt") + ": The file type holds one spectrum only");
    // One spectrum of a range goes.
    EXPECT_EQ(SpcBuffSaveFile(h, 0, 1, Path("one.spc")), -1);
    EXPECT_TRUE(QFile::exists(Path("one.spc")));
}

TEST_F(SpcOpenSaveTest, SptTakesEveryPackageWithTheFirstPackagesList)
{
    Named("a", {1, 2, 3});
    Named("b", {4, 5});
    const int32_t p1 = 1;
    ASSERT_TRUE(SpcDataBuffSetPkgCount(h, 2));
    AddSpc(h, p1, {7, 8, 9});
    AddSpc(h, p1, {10});
    EXPECT_EQ(SpcBuffSaveFile(h, -1, -1, Path("all.spt")), -1);
    // Two packages of two spectra each, all in one file.
    EXPECT_EQ(SpcFileCount(Path("all.spt")), 4);
    // A package with fewer spectra than the first fails, and says so.
    SpcDataBuffDeleteSpc(h, p1, 1);
    testutil::TMessageCatcher Msgs;
    EXPECT_EQ(SpcBuffSaveFile(h, -1, -1, Path("short.spt")), 0);
    EXPECT_EQ(Msgs.Messages, QStringList{"Can not save spectra|" + Path("short.spt")});
    EXPECT_FALSE(QFile::exists(Path("short.spt")));
    // So does a name no row writes.
    EXPECT_EQ(SpcBuffSaveFile(h, 0, 0, Path("a.els")), 0);
    EXPECT_EQ(Msgs.Messages.size(), 2);
}

TEST_F(SpcOpenSaveTest, SaveDialogProposesTheNameAndResetsItsTitle)
{
    Named("probe.spt", {1, 2, 3});
    Named("second.txt", {4, 5, 6});
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    QString Title, Proposed;
    QStringList Types;
    OnDialog(*D, [&](QFileDialog &W) {
        Title = D->Title();
        Proposed = NameBox(W)->text();
        for (int i = 0; i < TypeBox(W)->count(); ++i)
            Types << TypeBox(W)->itemText(i);
        // Type 1, counted from 0, is the text format. It supplies the extension for the bare name
        // typed next, giving written.txt, and is remembered as 2.
        ChooseType(W, 1);
        TypeAndAccept(W, "written");
    });
    EXPECT_EQ(SpcBuffSaveFile(h, 0, 0, QString()), -1);
    EXPECT_EQ(Title, "Save graph");
    // The proposal drops the extension of the spectrum's name, so that the chosen type can add its
    // own.
    EXPECT_EQ(Proposed, "probe");
    EXPECT_EQ(Types.size(), 4);
    EXPECT_EQ(D->Title(), "Open");
    EXPECT_EQ(SpcSaveFilterIndex, 2);
    int32_t s = -1;
    ASSERT_EQ(SpcBuffReadTxt(h, 0, s, Path("written.txt")), -1);
    EXPECT_EQ(Ys(h, 0, s), (std::vector<double>{1, 2, 3}));
    // Cancelled: nothing written, the title reset all the same.
    D->SetTitle("elsewhere");
    OnDialog(*D, [&](QFileDialog &W) {
        Types.clear();
        for (int i = 0; i < TypeBox(W)->count(); ++i)
            Types << TypeBox(W)->itemText(i);
        W.reject();
    });
    EXPECT_EQ(SpcBuffSaveFile(h, 0, -1, QString()), 0);
    EXPECT_EQ(Types.size(), 2);
    EXPECT_EQ(D->Title(), "Open");
}

TEST_F(SpcOpenSaveTest, APackageWhoseOnlySpectrumLacksDataIsNotSaved)
{
    // Raising the count makes a place for a spectrum without giving it data, which the next line
    // confirms.
    ASSERT_TRUE(SpcDataBuffSetSpcCount(h, 0, 1));
    ASSERT_FALSE(SpcBuffIsSpcValid(h, 0, 0));
    bool Shown = false;
    // The saves below should return without asking for a name. Should a dialog appear after all,
    // the watcher notes it and closes it, so the test fails instead of waiting for input.
    const QPointer<QTimer> Watch = WhenShown<QFileDialog>([] { return ResourceModuleNeeded()->SaveDialogVo->Handle(); },
                                                           [&](QFileDialog &W) {
                                                               Shown = true;
                                                               W.reject();
                                                           },
                                                           true);
    EXPECT_EQ(SpcBuffSaveFile(h, 0, 0, QString()), 0);
    EXPECT_EQ(SpcBuffSaveGroup(h, 0, {0}, QString()), 0);
    EXPECT_FALSE(Shown);
    // The callback refers to the local Shown and must not outlive the test. The QPointer is null
    // if the timer is already gone, and deleting null does nothing.
    delete Watch.data();
}

TEST_F(SpcOpenSaveTest, GroupsShareAFileAndSeriesAreNumberedAsTheReaderNumbers)
{
    Named("a.spt", {1, 2});
    Named("b.spt", {3, 4});
    Named("c.spt", {5, 6});
    SpcBuffSetSelected(h, 0, 0, true);
    SpcBuffSetSelected(h, 0, 2, true);
    EXPECT_EQ(SpcBuffSelectedOrActive(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(SpcBuffSaveGroup(h, 0, SpcBuffSelectedOrActive(), Path("group.spt")), -1);
    EXPECT_EQ(SpcFileCount(Path("group.spt")), 2);
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    // One dialog serves the whole series: the first file takes the typed name and the following
    // ones get _1 and _2 before the extension.
    OnDialog(*D, [&](QFileDialog &W) {
        ChooseType(W, 1);
        TypeAndAccept(W, "series");
    });
    EXPECT_EQ(SpcBuffSaveSeries(h, 0, {0, 1, 2}, QString()), -1);
    // The first Y value tells the spectra apart: 1, 3 and 5 belong to a, b and c, so the numbering
    // must follow the order of the list.
    const std::pair<const char *, double> Files[] = {{"series.txt", 1}, {"series_1.txt", 3}, {"series_2.txt", 5}};
    for (const auto &[Name, First] : Files) {
        int32_t s = -1;
        ASSERT_EQ(SpcBuffReadTxt(h, 0, s, Path(Name)), -1) << Name;
        EXPECT_EQ(Ys(h, 0, s)[0], First) << Name;
    }
    // Without a selection the active spectrum stands alone.
    SpcBuffSetSelectedAll(h, 0, false);
    SpcBuffSetActiveSpc(h, 0, 1);
    EXPECT_EQ(SpcBuffSelectedOrActive(), (std::vector<int32_t>{1}));
}

TEST_F(SpcOpenSaveTest, PreviewLinesOfTextAndSpcFiles)
{
    testutil::WriteFileBytes(Path("p.CSV"), "a;b\r\n1;2\r\n");
    // A byte order mark and three UTF-16 characters, low byte first. The length is given because
    // the zero bytes would otherwise end the text early.
    testutil::WriteFileBytes(Path("w.txt"), QByteArray("\xFF\xFEx\0=\0\xE9\0", 8));
    Named("s", {1, 2, 3});
    ASSERT_EQ(SpcBuffWriteGrams(Path("h.spc"), h, 0, 0), -1);
    EXPECT_EQ(SpcFilePreviewLines(Path("p.CSV")), (QStringList{"a;b", "1;2"}));
    EXPECT_EQ(SpcFilePreviewLines(Path("w.txt")), (QStringList{u"x=\u00e9"_qs}));
    const QStringList Spc = SpcFilePreviewLines(Path("h.spc"));
    ASSERT_EQ(Spc.size(), 29);
    EXPECT_EQ(Spc[1], "Version  : 4B");
    // A missing file and a directory both give an empty list, so the preview pane can be filled
    // without checking the path first.
    EXPECT_TRUE(SpcFilePreviewLines(Path("missing.txt")).isEmpty());
    EXPECT_TRUE(SpcFilePreviewLines(Dir.path()).isEmpty());
    EXPECT_TRUE(SpcFilePreviewLines(Path("h.spt")).isEmpty());
}

TEST_F(SpcOpenSaveTest, ThumbnailsReadAFileOnceAndFailForMissingSpectra)
{
    Named("a", {1, 5, 2, 8});
    Named("b", {3, 3, 3});
    const int32_t All[] = {0, 1};
    ASSERT_TRUE(SpcFileWrite(Path("t.spt"), h, 0, 1, All));
    QImage Img;
    EXPECT_EQ(SpcFileThumbnail(Path("t.spt"), Img, 40, 20, 0), -1);
    EXPECT_EQ(Img.size(), QSize(40, 20));
    // The curve starts with 1, the smallest of its values, so its first point must colour the
    // bottom left pixel.
    EXPECT_NE(Img.pixel(0, 19), QColor(Qt::white).rgb()) << "the curve starts at the lowest value";
    // The same file again is not read again.
    ASSERT_TRUE(QFile::remove(Path("t.spt")));
    EXPECT_EQ(SpcFileThumbnail(Path("t.spt"), Img, 30, 10, 1), -1);
    EXPECT_EQ(Img.size(), QSize(30, 10));
    // The file held spectra 0 and 1, so 2 is past the end and fails even though the data are still
    // kept.
    EXPECT_EQ(SpcFileThumbnail(Path("t.spt"), Img, 30, 10, 2), 0);
    EXPECT_EQ(SpcFileThumbnail(Path("gone.spt"), Img, 30, 10, 0), 0);
    ASSERT_EQ(SpcBuffWriteTxt(Path("t.txt"), h, 0, 0), -1);
    // The text file exists and is readable, but its format gives no thumbnail.
    EXPECT_EQ(SpcFileThumbnail(Path("t.txt"), Img, 30, 10, 0), 0);
    // The graph buffer is left alone.
    EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 2);
}

TEST_F(SpcOpenSaveTest, ArraysAddTheirPointsOnly)
{
    // The number of X values sets the number of points: with two of them the third Y is dropped.
    // The reverse, three X and two Y, is refused and leaves the count at one.
    EXPECT_TRUE(SpcBuffAddCurve(-1, -1, {1, 2}, {7, 8, 9}, "long", {}, {}, {}));
    EXPECT_EQ(Ys(h, 0, 0), (std::vector<double>{7, 8}));
    EXPECT_FALSE(SpcBuffAddCurve(-1, -1, {1, 2, 3}, {7, 8}, "short", {}, {}, {}));
    EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 1);
}

} // namespace
