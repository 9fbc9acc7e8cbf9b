// The program's file dialogs driven offscreen: a timer acts in the dialog
// while its modal loop runs, as a user would, in a temporary folder; a test
// receiver stands in for the log monitor.
#include "FileDialogDriver.h"
#include "LogTestReceiver.h"
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "services/FileDlgWin_L.h"
#include "services/Log_L.h"
#include "services/Logs_H.h"
#include "services/MailLog_H.h"
#include "services/PreviewFrame_F.h"
#include "services/ToolTip_L.h"
#include "platform/Registry.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QFileSystemModel>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QStyle>
#include <gtest/gtest.h>

#include <functional>

namespace {

// ---------------------------------------------------------------------------
// Helpers

// The log monitor: "code: text" of every line that arrived since the last look.
class TLogReceiver : public TLogMonitor {
public:
    // Hides the base class's Take and reduces each record to one string, so a test can compare the
    // whole log with a list. A record that is not a Normal line fails the test but is still
    // listed, because EXPECT does not leave the loop.
    QStringList Take()
    {
        QStringList R;
        for (const TLogMonRecord &Rec : TLogMonitor::Take()) {
            EXPECT_EQ(Rec.LineType, LogLineType::Normal);
            // The code goes in first and the text last: each arg() fills the lowest place marker
            // left, so a "%" in a logged path cannot be taken for one.
            R << QStringLiteral("%1: %2").arg(Rec.MsgCode).arg(QString::fromUtf8(Rec.TextBytes()));
        }
        return R;
    }
};

using namespace filedlgdriver;
using testutil::OnMessageBox;

// ASSERT leaves this function only, not the test that called it. The file holds a single byte, so
// whatever its extension says, it has no content an image reader could use.
void Touch(const QString &Path)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

// Description and mask alternate, each closed by "|". The three entries cover the cases for the
// extension: "*.*", two masks, and a single mask. Entries are counted from 1, so entry 3 is the
// one that yields ".ISG".
const QString kGallery = QStringLiteral("All supported files (*.*)|*.*|"
                                        "TIFF files (*.tif;*.tiff)|*.TIF;*.TIFF|"
                                        "Image Single (*.isg)|*.ISG|");

} // namespace

// ---------------------------------------------------------------------------
// Filter, masks and extensions

TEST(FileDlgFilter, MasksJoinAndExtensions)
{
    // One row goes through the setter and all the getters. The length of Ext decides how many
    // entries are selected in turn, so a row can also try an entry its filter does not have.
    struct TCase {
        const char *Name;
        QString Filter;
        QString Stored;        // the text kept after setting it
        QStringList Masks;
        QStringList Ext;       // FilterExt under entry 1, 2, ...
    };
    const TCase Cases[] = {
        {"all formats join", kGallery,
         "All supported files (*.*)|*.TIF;*.TIFF;*.ISG;|TIFF files (*.tif;*.tiff)|*.TIF;*.TIFF|"
         "Image Single (*.isg)|*.ISG|",
         {"*.*", "*.TIF;*.TIFF", "*.ISG"},
         // entry 1 skips "*.*" and meets two masks; entry 3 is one extension
         {"", "", ".ISG"}},
        {"first mask not *.* is kept", "TIFF (*.tif)|*.TIF|All (*.*)|*.*|",
         "TIFF (*.tif)|*.TIF|All (*.*)|*.*|", {"*.TIF", "*.*"},
         // "*.*" at the end: the list runs out, no extension
         {".TIF", ""}},
        {"lone ; after a mask", "JPEG (24-bits) (*.jpg)|*.JPG;|",
         "JPEG (24-bits) (*.jpg)|*.JPG;|", {"*.JPG"}, {".JPG"}},
        {"last | missing", "A|*.a|B|*.b", "A|*.a|B|*.b", {"*.a", "*.b"}, {".a", ".b"}},
        {"two ; kept", "A|*.a;*.b;|", "A|*.a;*.b;|", {"*.a;*.b;"}, {""}},
        {"a prefix mask is no extension", "Series|IMG*.tif|", "Series|IMG*.tif|",
         {"IMG*.tif"}, {""}},
        {"empty filter", "", "", {}, {""}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TOpenDialog D;
        D.SetFilterIndex(1);
        D.SetFilter(C.Filter);
        EXPECT_EQ(D.Filter(), C.Stored);
        EXPECT_EQ(D.MaskList(), C.Masks);
        // Entry 1 is current even for the empty filter, which has no entries at all.
        EXPECT_EQ(D.FilterIndex(), 1);
        for (int i = 0; i < C.Ext.size(); ++i) {
            D.SetFilterIndex(i + 1);
            EXPECT_EQ(D.FilterExt(), C.Ext[i]) << "entry " << i + 1;
            // value() returns an empty string past the end of the list. The empty filter relies on
            // it: it has no masks, yet entry 1 is tried and its mask must read as empty.
            EXPECT_EQ(D.Mask(), C.Masks.value(i));
        }
    }
}

TEST(FileDlgFilter, IndexOutOfRangeIsIgnored)
{
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetFilterIndex(3);
    // With three entries the valid range is 1 to 3, so 0 and 4 lie just outside its two ends. A
    // refused index must leave 3 in place rather than be moved to the nearest valid one.
    for (int Bad : {0, -1, 4})
        D.SetFilterIndex(Bad);
    EXPECT_EQ(D.FilterIndex(), 3);
    // A new filter starts at its first entry.
    D.SetFilter(kGallery);
    EXPECT_EQ(D.FilterIndex(), 1);
}

TEST(FileDlgFilter, InitialDirDropsOneTrailingSeparator)
{
    // Just one separator goes, so "/a//" becomes "/a/". The roots "/" and "C:\" keep theirs,
    // because without it they would no longer name the root folder.
    const std::pair<QString, QString> Cases[] = {
        {"/data/img/", "/data/img"}, {"/data/img", "/data/img"}, {"/a//", "/a/"},
        {"/", "/"},                  {"C:\\", "C:\\"},          {"C:\\x\\", "C:\\x"},
    };
    TOpenDialog D;
    for (const auto &[In, Out] : Cases) {
        D.SetInitialDir(In);
        EXPECT_EQ(D.InitialDir(), Out) << In.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Running the dialog

class FileDlgRun : public ::testing::Test {
protected:
    // Runs before each test, so no test sees files another one left. The names matter: a.tif fits
    // entry 2 of the gallery filter, c.isg fits entry 3, and b has no extension.
    void SetUp() override
    {
        FDir = testutil::MakeTempFolder("dlg");
        for (const char *N : {"a.tif", "b", "c.isg"})
            Touch(FDir + "/" + N);
    }
    // Kept without a trailing separator: the tests add "/" and a name and compare the result as
    // plain text with what the dialog returns.
    QString FDir;
};

TEST_F(FileDlgRun, AcceptedNameIsReadAndLogged)
{
    TLogReceiver Monitor;
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetFilterIndex(2);
    D.SetInitialDir(FDir + "/");
    D.SetNeedShowPreview(false);
    // The driver has to be set up before Execute, which returns only once the dialog is closed.
    // The lambda runs inside that call, so it must end by accepting or rejecting, or the test
    // would hang. The other tests here follow the same order.
    OnDialog(D, [](QFileDialog &W) {
        // The dialog opens on the caller's entry; the user picks another.
        EXPECT_EQ(TypeBox(W)->currentIndex(), 1);
        // The type box counts from 0 and FilterIndex from 1: the caller's entry 2 is row 1, and
        // picking row 2 makes FilterIndex read 3 after the run.
        ChooseType(W, 2);
        TypeAndAccept(W, "c.isg");
    });
    ASSERT_TRUE(D.Execute());
    EXPECT_EQ(D.FileName(), FDir + "/c.isg");
    EXPECT_EQ(D.Files(), QStringList{FDir + "/c.isg"});
    EXPECT_EQ(D.FilterIndex(), 3);
    // The false set above held for one run only. A caller who wants no preview must ask for that
    // before each Execute.
    EXPECT_TRUE(D.NeedShowPreview());
    EXPECT_EQ(Monitor.Take(), QStringList{"23: " + FDir + "/c.isg"});
}

// Qt keeps the file dialog's history and places in settings of its own; they
// live under the program's folders, never in the user's configuration folder.
// A child run of this test with its own home folder shows the dialog; the
// parent then finds nothing written into that home.
TEST_F(FileDlgRun, TheDialogsHistoryStaysInTheProgramsFolders)
{
    const char *Child = "PICTORA_TEST_DIALOG_CHILD";
    // Parent and child run this same test body; the variable tells them apart. Only its presence
    // counts, not its value.
    if (qEnvironmentVariableIsSet(Child)) {
        {
            TOpenDialog D;
            D.SetFilter(kGallery);
            D.SetInitialDir(FDir);
            D.SetNeedShowPreview(false);
            OnDialog(D, [](QFileDialog &W) { TypeAndAccept(W, "c.isg"); });
            ASSERT_TRUE(D.Execute());
        }
        // Objects released with deleteLater wait for an event loop, and none runs here after
        // Execute. Delivering the deletions now matters because QFileDialog writes its settings
        // when it is destroyed, and the next line looks for the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Qt's settings file has to turn up beside the program's own registry file.
        EXPECT_TRUE(QFileInfo(PlatRegistryFileName()).dir().exists("QtProject.conf"));
        // Without this return the child would go on to start a child of its own, and so on without
        // end.
        return;
    }
    const QString Home = testutil::MakeTempFolder("home");
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(Child, "1");
    Env.insert("HOME", Home);
    // These two variables take precedence over HOME when they are set. If the parent's values were
    // passed on, the child could write outside the folder that is searched below.
    Env.insert("XDG_CONFIG_HOME", Home + "/.config");
    Env.insert("XDG_DATA_HOME", Home + "/.local/share");
    QProcess P;
    P.setProcessEnvironment(Env);
    // The child's error output joins its normal output, so a failure message below shows both.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=FileDlgRun.TheDialogsHistoryStaysInTheProgramsFolders"});
    ASSERT_TRUE(P.waitForFinished(60000));
    const QByteArray Out = P.readAll();
    EXPECT_EQ(P.exitCode(), 0) << Out.toStdString();
    // An exit code of 0 is not enough: a filter that matches no test can also end with 0. This
    // check fails if the test is renamed and the filter text above is not.
    EXPECT_TRUE(Out.contains("[  PASSED  ] 1 test")) << Out.toStdString();
    QStringList Written;
    // QDir::Hidden is needed because .config and .local are hidden folders; without it a file
    // written there would go unnoticed.
    QDirIterator It(Home, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        Written << It.next();
    EXPECT_TRUE(Written.isEmpty()) << Written.join(", ").toStdString();
}

// The detail view's columns are as wide as their texts: a size is never cut.
TEST_F(FileDlgRun, TextsFitTheDetailColumns)
{
    {
        // The inner block closes the file, so all its bytes are on disk before the dialog reads
        // the folder.
        QFile F(FDir + "/big.tif");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // 46700 bytes are about 45.6 KiB, which gives a size text with decimals and the "KiB" that
        // the wait below looks for.
        F.write(QByteArray(46700, 'x'));
    }
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetInitialDir(FDir);
    D.SetNeedShowPreview(false);
    QString Size;
    int Needed = 0, Has = 0;
    OnDialog(D, [&](QFileDialog &W) {
        W.setViewMode(QFileDialog::Detail);
        // "treeView" is the object name inside Qt's own dialog. If the view is missing or shows
        // another kind of model, Model stays null and the measuring is skipped.
        auto *Tree = W.findChild<QTreeView *>("treeView");
        auto *Model = Tree ? qobject_cast<QFileSystemModel *>(Tree->model()) : nullptr;
        if (Model) {
            // The folder is read in the background; the row's place is known once it is.
            const auto SizeText = [&] { return Model->index(FDir + "/big.tif").siblingAtColumn(1).data().toString(); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return SizeText().contains("KiB"); }, 5000)) << "the folder was not read";
            // Gives the event loop a little more time, so that work queued by the arrival of the
            // rows is done before the column is measured.
            QTest::qWait(50);
            Size = SizeText();
            // The cast is needed because sizeHintForColumn is public in QAbstractItemView but
            // protected in QTreeView. The column must hold the larger of the view's own hint and
            // the text width plus the focus margin on both sides.
            Needed = std::max(static_cast<QAbstractItemView *>(Tree)->sizeHintForColumn(1),
                              Tree->fontMetrics().horizontalAdvance(Size) + 2 * Tree->style()->pixelMetric(
                                                                                     QStyle::PM_FocusFrameHMargin));
            Has = Tree->header()->sectionSize(1);
        }
        // Stands outside the if on purpose: the dialog must close even when nothing could be
        // measured.
        W.reject();
    });
    EXPECT_FALSE(D.Execute());
    // Backs up the check after it: had the model not been found, Needed and Has would both still
    // be 0, and 0 >= 0 would pass.
    EXPECT_TRUE(Size.contains("KiB")) << Size.toStdString();
    EXPECT_GE(Has, Needed) << Size.toStdString();
}

TEST_F(FileDlgRun, TypedNameWithoutExtensionTakesTheFilters)
{
    struct TCase {
        int Entry;
        QString Typed;
        QString Result;
    };
    // Entry 3 gives ".ISG", in the mask's own capitals, so "shot" becomes "shot.ISG". "shot.tif"
    // already has an extension and keeps it, although the entry is for another type.
    const TCase Cases[] = {
        {3, "shot", "shot.ISG"},
        {3, "shot.tif", "shot.tif"},
        // "*.*" is passed over; two masks give no extension.
        {1, "shot", "shot"},
        {2, "shot", "shot"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Typed.toStdString() + " under entry " + std::to_string(C.Entry));
        TOpenDialog D;
        D.SetFilter(kGallery);
        D.SetFilterIndex(C.Entry);
        D.SetInitialDir(FDir);
        OnDialog(D, [&C](QFileDialog &W) { TypeAndAccept(W, C.Typed); });
        // None of these results is a file in the folder; the dialog accepts a new name here.
        ASSERT_TRUE(D.Execute());
        EXPECT_EQ(D.FileName(), FDir + "/" + C.Result);
    }
}

TEST_F(FileDlgRun, MultipleSelectionKeepsTheExtensionsItHas)
{
    TOpenDialogVo D;
    D.SetFilter(kGallery);
    D.SetFilterIndex(3);
    // The flags are added to the options already set, so the dialog's defaults stay in force.
    D.SetOptions(D.Options() | ofAllowMultiSelect | ofFileMustExist);
    D.SetInitialDir(FDir);
    // The first name has no extension: it gets the filter's, the others keep
    // their own.
    OnDialog(D, [](QFileDialog &W) { TypeAndAccept(W, "\"b\" \"a.tif\" \"c.isg\""); });
    ASSERT_TRUE(D.Execute());
    EXPECT_EQ(D.Files(), (QStringList{FDir + "/b.ISG", FDir + "/a.tif", FDir + "/c.isg"})) << D.Files().join(",").toStdString();
    // FileName is the first of Files, with the added extension included.
    EXPECT_EQ(D.FileName(), FDir + "/b.ISG");
    // The image-open code loads the names the open dialog chose.
    EXPECT_EQ(FileDlgFiles, D.Files());
}

TEST_F(FileDlgRun, CancelKeepsTheNameAndLogsNothing)
{
    TLogReceiver Monitor;
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetInitialDir(FDir);
    D.SetFileName("before.tif");
    D.SetNeedShowPreview(false);
    // Filled beforehand so that the empty memo checked after the run shows that Execute cleared
    // it.
    D.FFrame->memPreview->setPlainText("old preview");
    OnDialog(D, [](QFileDialog &W) {
        NameBox(W)->setText("a.tif");
        W.reject();
    });
    EXPECT_FALSE(D.Execute());
    // The name comes back just as the caller gave it, without a folder. Neither the text typed
    // before the cancel nor the initial folder has found its way into it.
    EXPECT_EQ(D.FileName(), "before.tif");
    EXPECT_TRUE(D.Files().isEmpty());
    EXPECT_TRUE(D.FFrame->memPreview->toPlainText().isEmpty());
    EXPECT_TRUE(D.NeedShowPreview());
    EXPECT_TRUE(Monitor.Take().isEmpty());
}

TEST_F(FileDlgRun, CanCloseRefusalKeepsTheDialogOpen)
{
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetInitialDir(FDir);
    QStringList Asked;
    bool Allow = false;
    // Asked on each attempt to accept, when Files already holds the candidate. The answer goes
    // back through the reference: a.tif is refused while Allow is false, then c.isg closes the
    // dialog.
    D.OnCanClose = [&](QObject *, bool &CanClose) {
        Asked << D.Files();
        CanClose = Allow;
    };
    bool StayedOpen = false;
    OnDialog(D, [&](QFileDialog &W) {
        TypeAndAccept(W, "a.tif");
        // Has to be read between the two attempts, because the second one closes the window.
        StayedOpen = W.isVisible();
        Allow = true;
        TypeAndAccept(W, "c.isg");
    });
    ASSERT_TRUE(D.Execute());
    EXPECT_TRUE(StayedOpen);
    EXPECT_EQ(Asked, (QStringList{FDir + "/a.tif", FDir + "/c.isg"})) << Asked.join(",").toStdString();
    EXPECT_EQ(D.FileName(), FDir + "/c.isg");
}

TEST_F(FileDlgRun, EventsNameBoxAndPlacement)
{
    TOpenDialog D;
    D.SetFilter(kGallery);
    D.SetFilterIndex(2);
    D.SetInitialDir(FDir);
    D.SetFileName("start.tif");
    D.SetCanRename(false);
    QStringList Calls;
    D.OnFileTypeChange = [&](const QString &Mask) {
        Calls << "type " + Mask;
        return true;
    };
    D.OnShow = [&](QObject *) { Calls << "show"; };
    D.OnClose = [&](QObject *) { Calls << "close"; };
    QString Shown, AfterSet;
    QPoint Pos, Want;
    bool NameHidden = false;
    OnDialog(D, [&](QFileDialog &W) {
        NameHidden = NameBox(W)->isHidden() && W.findChild<QWidget *>("fileNameLabel")->isHidden();
        // While the dialog runs, FileName gives the full path, so the caller's "start.tif" reads
        // as FDir + "/start.tif". The next line sets a new name, which must reach the name box
        // even though the box is hidden.
        Shown = D.FileName();
        D.SetFileName("other.isg");
        AfterSet = NameBox(W)->text();
        ChooseType(W, 2);
        ChooseType(W, 2); // no change, no event
        // Centred across the screen, a third down.
        const QRect S = QGuiApplication::screens().first()->geometry();
        // The free space is halved across and cut in three down. On a 1920 x 1080 screen a 720 x
        // 480 window lands 600 from the left and 200 from the top.
        Want = {S.left() + (S.width() - W.frameGeometry().width()) / 2,
                S.top() + (S.height() - W.frameGeometry().height()) / 3};
        // pos() counts from the window frame, which is why the expected place is worked out from
        // frameGeometry().
        Pos = W.pos();
        W.reject();
    });
    EXPECT_FALSE(D.Execute());
    EXPECT_TRUE(NameHidden);
    EXPECT_EQ(Shown, FDir + "/start.tif");
    EXPECT_EQ(AfterSet, "other.isg");
    EXPECT_EQ(Pos, Want);
    // The opening entry reports its mask before the dialog is shown, so a type handler must be
    // ready for a call that comes ahead of OnShow. A cancel fires OnClose as well.
    EXPECT_EQ(Calls, (QStringList{"type *.TIF;*.TIFF", "show", "type *.ISG", "close"}));
    // Nothing was accepted, so the caller's name stays.
    EXPECT_EQ(D.FileName(), "other.isg");
}

// ---------------------------------------------------------------------------
// The save dialog

namespace {
// Entry 1 ends its mask with a lone ";", which does not count as a second mask, so the entry still
// yields ".JPG".
const QString kSaveFilter = QStringLiteral("JPEG (24-bits) (*.jpg)|*.JPG;|TIFF files (*.tif)|*.TIF|");
}

TEST_F(FileDlgRun, SaveWithoutRenameKeepsTheCallersName)
{
    const QString Sub = FDir + "/sub";
    // The folder must exist before the driver can move the dialog into it.
    QDir().mkpath(Sub);
    // The caller's name keeps its base; folder and type are the user's.
    for (const QString Base : {"B", "B.tif", "/elsewhere/B.tif"}) {
        SCOPED_TRACE(Base.toStdString());
        TSaveDialogVo S;
        S.SetFilter(kSaveFilter);
        S.SetFilterIndex(2);
        S.SetInitialDir(FDir);
        S.SetFileName(Base);
        S.SetCanRename(false);
        OnDialog(S, [&](QFileDialog &W) {
            // The caller's folder and entry 2 are both replaced here; row 0 is entry 1, the JPEG
            // type.
            W.setDirectory(Sub);
            ChooseType(W, 0);
            Accept(W);
        });
        ASSERT_TRUE(S.Execute());
        // For "/elsewhere/B.tif" the folder and ".tif" are dropped and "B" is kept; the folder
        // picked in the dialog and ".JPG" are put around it. The other two forms lead to the same
        // path.
        EXPECT_EQ(S.FileName(), Sub + "/B.JPG") << S.FileName().toStdString();
        EXPECT_TRUE(S.CanRename());
    }
}

TEST_F(FileDlgRun, SaveAsksBeforeReplacingAndLogsOnlyASave)
{
    struct TCase {
        const char *Name;
        // 0 presses the first button of the box; another value presses the second.
        int Button;
        bool Result;
        QStringList Log;
    };
    const QString Path = FDir + "/a.tif";
    const TCase Cases[] = {
        {"replace", 0, true, {"23: " + Path, "26: " + Path}},
        // Declined: nothing is saved, so no save is logged.
        {"don't save", 1, false, {"23: " + Path}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new receiver for each case, so lines from the first run cannot count for the second.
        TLogReceiver Monitor;
        TSaveDialogVo S;
        S.SetFilter(kSaveFilter);
        S.SetInitialDir(FDir);
        // The prompt is on by default. Without it no box would open, and the checks on its texts
        // would have nothing to compare.
        ASSERT_TRUE(S.Options() & ofOverwritePrompt);
        OnDialog(S, [](QFileDialog &W) { TypeAndAccept(W, "a.tif"); });
        QString Text, Title;
        QStringList Captions, Hints;
        // Set up before Execute too: the question comes up inside that call, after the file dialog
        // has accepted the name.
        OnMessageBox([&](TMessagesForm &F) {
            Text = F.lblMsg->text();
            Title = F.windowTitle();
            for (QPushButton *B : {F.btnMsg1, F.btnMsg2}) {
                Captions << B->text();
                Hints << B->toolTip();
            }
            QTest::mouseClick(C.Button == 0 ? F.btnMsg1 : F.btnMsg2, Qt::LeftButton);
        });
        EXPECT_EQ(S.Execute(), C.Result);
        EXPECT_EQ(Text, "There is already a file with the same name in this location.\n" + Path +
                            "\nClick the action you want to do");
        EXPECT_EQ(Title, "Confirmation");
        EXPECT_EQ(Captions, (QStringList{"Save and replace", "Don't save"}));
        EXPECT_EQ(Hints, (QStringList{"Replace the file in the folder with the new one.",
                                      "No files will be changed or saved."}));
        EXPECT_EQ(Monitor.Take(), C.Log);
        // The names stay, whatever the answer.
        EXPECT_EQ(S.FileName(), Path);
        EXPECT_TRUE(S.Options() & ofOverwritePrompt);
    }
}

TEST_F(FileDlgRun, SaveKeepsTheCallersOverwriteChoice)
{
    TLogReceiver Monitor;
    TSaveDialogVo S;
    S.SetFilter(kSaveFilter);
    S.SetInitialDir(FDir);
    S.SetOptions(S.Options() & ~ofOverwritePrompt);
    const QString Path = FDir + "/a.tif";
    // Each run replaces the existing file without a question, the second too.
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run);
        bool Asked = false;
        // If a question did come up, this would answer it with the second button, so the test
        // fails with a message instead of waiting in a modal box.
        const QPointer<QTimer> Watch = OnMessageBox(
            [&](TMessagesForm &F) {
                Asked = true;
                QTest::mouseClick(F.btnMsg2, Qt::LeftButton);
            },
            true);
        OnDialog(S, [](QFileDialog &W) { TypeAndAccept(W, "a.tif"); });
        EXPECT_TRUE(S.Execute());
        // The watcher refers to Asked, which ends with this pass, so it must not live longer. The
        // QPointer is null if the timer is already gone, and deleting null does nothing.
        delete Watch.data();
        EXPECT_FALSE(Asked);
        EXPECT_FALSE(S.Options() & ofOverwritePrompt);
        EXPECT_EQ(Monitor.Take(), (QStringList{"23: " + Path, "26: " + Path}));
    }
    // A cancelled run gives the prompt back to a caller who asked for it.
    S.SetOptions(S.Options() | ofOverwritePrompt);
    S.SetCanRename(false);
    OnDialog(S, [](QFileDialog &W) { W.reject(); });
    EXPECT_FALSE(S.Execute());
    EXPECT_TRUE(S.Options() & ofOverwritePrompt);
    EXPECT_TRUE(S.CanRename());
    EXPECT_TRUE(Monitor.Take().isEmpty());
}

TEST_F(FileDlgRun, SaveOptionsAreReadBackFromThePane)
{
    // With a point as the separator, the "25,5" entered below tests that a comma is understood as
    // well.
    testutil::UseDecimalSeparator Sep('.');
    TSaveDialogVo S;
    S.SetFilter(kSaveFilter);
    S.SetInitialDir(FDir);
    S.SetJpgQuality(80);
    // These settings belong to the module and not to S, so they would carry over into later tests;
    // the last lines of the test set them back.
    FileDlgShowSaveOptions(0, true);
    FileDlgShowSaveOptions(1, true);
    FileDlgSetPreviewKind(FilePreviewImage);
    int PaneQuality = 0;
    OnDialog(S, [&](QFileDialog &W) {
        // The pane starts from the values the caller set.
        PaneQuality = S.FFrame->tbQuality->value();
        S.FFrame->tbQuality->setValue(42);
        S.FFrame->edFramesPerSecond->setText("25,5");
        S.FFrame->edFramesPerSecond->setText("25,5x"); // not a number: kept
        // A click toggles the box. Compression reads false afterwards because it started checked;
        // the tool and microscope boxes start unchecked and read true. The scale box is left alone
        // and stays false.
        QTest::mouseClick(S.FFrame->chbxAviCompress, Qt::LeftButton);
        QTest::mouseClick(S.FFrame->chbxBurnTool, Qt::LeftButton);
        QTest::mouseClick(S.FFrame->chkBurnMicroscopeInfo, Qt::LeftButton);
        S.FFrame->chbxSaveRelative->setChecked(true);
        TypeAndAccept(W, "new");
    });
    ASSERT_TRUE(S.Execute());
    EXPECT_EQ(PaneQuality, 80);
    // No entry was chosen, so the filter's first one applies and "new" gets ".JPG".
    EXPECT_EQ(S.FileName(), FDir + "/new.JPG");
    EXPECT_EQ(S.JpgQuality(), 42);
    EXPECT_EQ(S.AviFramesPerSec(), 25.5);
    EXPECT_FALSE(S.IsAviCompress());
    EXPECT_TRUE(S.IsBurningTools());
    EXPECT_FALSE(S.IsBurningScale());
    EXPECT_TRUE(S.IsBurningMicroscopeInfo());
    EXPECT_TRUE(S.IsRelativePath());
    EXPECT_EQ(S.FFrame->lQuality->text(), "42");
    FileDlgSetPreviewKind(FilePreviewNone);
    FileDlgShowSaveOptions(0, false);
    FileDlgShowSaveOptions(1, false);
}

TEST(FileDlgSaveOptions, FrameRateAndBurnFlags)
{
    TSaveDialogVo S;
    // Zero and NaN give the default of 18, and a negative rate loses its sign. 1e-46 is smaller
    // than the smallest positive float, about 1.4e-45, and is treated like zero.
    const std::pair<double, double> Rates[] = {
        {0, 18}, {-12, 12}, {25.5, 25.5}, {1e-46, 18}, {std::nan(""), 18}};
    for (const auto &[In, Out] : Rates) {
        S.SetAviFramesPerSec(In);
        EXPECT_EQ(S.AviFramesPerSec(), Out) << In;
    }
    // No dialog runs in this test, so the marker of the current one is set by hand: 1 for the save
    // dialog, 0 for the open dialog. The burn flags can read true only under 1.
    FileDlgCurrent = 1;
    // A disabled box stays unchecked; the flag is kept all the same.
    S.FFrame->chbxBurnScale->setEnabled(false);
    S.SetIsBurningScale(true);
    S.SetIsBurningTools(true);
    EXPECT_FALSE(S.FFrame->chbxBurnScale->isChecked());
    EXPECT_TRUE(S.FFrame->chbxBurnTool->isChecked());
    EXPECT_TRUE(S.IsBurningScale());
    // After the open dialog the save dialog's flags read false.
    FileDlgCurrent = 0;
    EXPECT_FALSE(S.IsBurningScale());
    EXPECT_FALSE(S.IsBurningTools());
}

// ---------------------------------------------------------------------------
// The pane and the module functions

TEST_F(FileDlgRun, ReadBackFollowsTheDialogThatRanLast)
{
    TOpenDialogVo O;
    TSaveDialogVo S;
    // Set before the open dialog runs. These values read false while that dialog is the last one
    // and true again once the save dialog has run, so they are hidden in between, not lost.
    S.SetIsBurningTools(true);
    S.FFrame->chbxSaveRelative->setChecked(true);
    O.SetInitialDir(FDir);
    S.SetInitialDir(FDir);
    OnDialog(O, [&](QFileDialog &W) {
        O.FFrame->chbxLoadCurrent->setChecked(true);
        O.FFrame->ScrollBar1->setRange(0, 3);
        O.FFrame->ScrollBar1->setValue(2);
        W.reject();
    });
    // A cancelled run counts too: both dialogs are rejected in this test, and each still becomes
    // the current one.
    O.Execute();
    EXPECT_FALSE(FileDlgIsSaveCurrent());
    EXPECT_TRUE(O.IsLoadOneImage());
    EXPECT_EQ(O.SelImgIndex(), 2);
    EXPECT_FALSE(S.IsBurningTools());
    EXPECT_FALSE(S.IsRelativePath());
    QTextEdit *Memo = nullptr;
    ASSERT_TRUE(FileDlgGetPreviewMemo(Memo));
    EXPECT_EQ(Memo, O.FFrame->memPreview);

    OnDialog(S, [](QFileDialog &W) { W.reject(); });
    S.Execute();
    EXPECT_TRUE(FileDlgIsSaveCurrent());
    EXPECT_FALSE(O.IsLoadOneImage());
    EXPECT_EQ(O.SelImgIndex(), 0);
    EXPECT_TRUE(S.IsBurningTools());
    EXPECT_TRUE(S.IsRelativePath());
    ASSERT_TRUE(FileDlgGetPreviewMemo(Memo));
    EXPECT_EQ(Memo, S.FFrame->memPreview);
    QCheckBox *LoadOne = nullptr;
    // Returns the open dialog's box although the save dialog ran last.
    ASSERT_TRUE(FileDlgGetLoadOneBox(LoadOne));
    EXPECT_EQ(LoadOne, O.FFrame->chbxLoadCurrent);
    QLineEdit *Frames = nullptr;
    // Index 0 asks for the open dialog's edit, whichever dialog is current.
    ASSERT_TRUE(FileDlgGetFramesEdit(Frames, 0));
    EXPECT_EQ(Frames, O.FFrame->edFramesPerSecond);
    // With -1 the edit is the save dialog's, which is the current one at this point. Index 2 is
    // refused.
    ASSERT_TRUE(FileDlgGetFramesEdit(Frames, -1));
    EXPECT_EQ(Frames, S.FFrame->edFramesPerSecond);
    EXPECT_FALSE(FileDlgGetFramesEdit(Frames, 2));
}

TEST(FileDlgPreviewKind, PanelsFollowTheKind)
{
    TOpenDialogVo O;
    TSaveDialogVo S;
    struct TSeen {
        bool OpenImage, OpenGallery, OpenBurn, SaveImage, SaveGallery, SaveBurn;
        bool operator==(const TSeen &) const = default;
    };
    auto Seen = [&] {
        // isHidden() tells whether a panel itself was hidden. isVisible() would be of no use,
        // since it is false for each child of a window that is not on screen, and neither dialog
        // is run here.
        return TSeen{!O.FFrame->pnlImagePreview->isHidden(), !O.FFrame->pnlGalleryMode->isHidden(),
                     !O.FFrame->pnlBurnTools->isHidden(),    !S.FFrame->pnlImagePreview->isHidden(),
                     !S.FFrame->pnlGalleryMode->isHidden(),  !S.FFrame->pnlBurnTools->isHidden()};
    };
    // The two dialogs differ: kind 1 shows the image panel in both but the burn tools only when
    // saving, and kind 5 shows the gallery panel only when saving.
    const std::pair<int, TSeen> Kinds[] = {
        {0, {false, false, false, false, false, false}},
        {1, {true, false, false, true, false, true}},
        {2, {false, false, false, false, false, false}},
        {5, {false, false, false, false, true, false}},
    };
    for (const auto &[Kind, Want] : Kinds) {
        EXPECT_TRUE(FileDlgSetPreviewKind(Kind));
        EXPECT_TRUE(Seen() == Want) << Kind;
    }
    // Out of range: refused, nothing changes.
    for (int Bad : {6, -1}) {
        EXPECT_FALSE(FileDlgSetPreviewKind(Bad));
        // Kinds[3] is the last kind that was accepted. It has a visible panel, so a refused call
        // that cleared the panels would be noticed.
        EXPECT_TRUE(Seen() == Kinds[3].second) << Bad;
    }

    // The image controls show only for a file of several images.
    for (size_t Count : {1u, 2u}) {
        O.FFrame->ilPreview.Images.assign(Count, QImage(8, 8, QImage::Format_ARGB32));
        // The number of images is taken into account when the kind is set, so the call is repeated
        // after the list changes, although the kind is the same.
        ASSERT_TRUE(FileDlgSetPreviewKind(FilePreviewImage));
        const bool Several = Count > 1;
        EXPECT_EQ(!O.FFrame->ScrollBar1->isHidden(), Several);
        EXPECT_EQ(!O.FFrame->lbImgIndex->isHidden(), Several);
        EXPECT_EQ(!O.FFrame->chbxLoadCurrent->isHidden(), Several);
    }
}

TEST_F(FileDlgRun, PreviewShowsWhatTheFileHolds)
{
    QImage Pic(300, 150, QImage::Format_RGB32);
    Pic.fill(Qt::red);
    // A "%3" in the name must not take the width.
    ASSERT_TRUE(Pic.save(FDir + "/pic %3.png"));
    // Two frames of one pixel, red and blue.
    static const unsigned char Gif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF,
        0x00, 0x00, 0x00, 0x00, 0xFF, 0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    {
        QFile F(FDir + "/two.gif");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(reinterpret_cast<const char *>(Gif), sizeof Gif);
    }

    TOpenDialogVo O;
    O.SetFilter("All files (*.*)|*.*|");
    O.SetInitialDir(FDir);
    TFramePreview *F = O.FFrame;
    bool InDialog = false, BelowControls = false;
    QStringList Seen;
    OnDialog(O, [&](QFileDialog &W) {
        // The panel is a child of the dialog window only while it runs. It must be detached before
        // the window is destroyed, because Qt deletes a widget's children with it; the last check
        // of the test covers this.
        InDialog = O.FPicturePanel->parentWidget() == &W && !F->isHidden();
        BelowControls = O.FPicturePanel->geometry().top() >= O.StandardControlsRect().bottom();

        ClickFile(W, FDir + "/pic %3.png");
        Settle();
        Seen << QString::number(F->ilPreview.Images.size()) << F->memPreview->toPlainText()
             << F->lbImgIndex->text();
        EXPECT_FALSE(F->ImagePreview->pixmap().isNull());
        // The list holds a 128 x 128 image for this 300 x 150 picture, while the text beside it
        // gives the file's own size.
        EXPECT_EQ(F->ilPreview.Images.at(0).size(), QSize(128, 128));

        ClickFile(W, FDir + "/two.gif");
        Settle();
        Seen << QString::number(F->ilPreview.Images.size()) << F->lbImgIndex->text();
        // The scroll bar counts from 0 and the label from 1, followed by the total: value 1 reads
        // as "2 (2)".
        F->ScrollBar1->setValue(1);
        Seen << F->lbImgIndex->text() << F->memPreview->toPlainText();

        // This file holds one byte and no image. It is clicked after one that has a preview, so
        // anything left over from the GIF would show.
        ClickFile(W, FDir + "/b");
        Settle();
        Seen << QString::number(F->ilPreview.Images.size()) << F->memPreview->toPlainText();
        EXPECT_TRUE(F->ImagePreview->pixmap().isNull());
        EXPECT_TRUE(F->ScrollBar1->isHidden());
        W.reject();
    });
    EXPECT_FALSE(O.Execute());
    EXPECT_TRUE(InDialog);
    EXPECT_TRUE(BelowControls);
    // The rows follow the three clicks: the PNG, the GIF before and after scrolling, and the file
    // without an image, which leaves no images and no text.
    EXPECT_EQ(Seen, (QStringList{"1", "pic %3.png\nPNG\n300 x 150, 32 bits", "1 (1)", //
                                 "2", "1 (2)", "2 (2)", "two.gif\nGIF\n1 x 1, 32 bits", //
                                 "0", ""}));
    // The panel outlives the dialog window.
    EXPECT_EQ(O.FPicturePanel->parentWidget(), nullptr);
}

TEST_F(FileDlgRun, NoPreviewWhenNotWanted)
{
    Touch(FDir + "/x.png");
    TOpenDialogVo O;
    O.SetInitialDir(FDir);
    O.SetNeedShowPreview(false);
    QStringList Selected;
    // With the preview turned off this handler must not be called at all, even though a file is
    // clicked.
    O.OnFileSelect = [&](const QString &Name) {
        Selected << Name;
        return true;
    };
    // Starts as true, so the check after the run fails if the driver never got to look.
    bool PanelShown = true;
    OnDialog(O, [&](QFileDialog &W) {
        PanelShown = O.FPicturePanel->parentWidget() == &W;
        ClickFile(W, FDir + "/x.png");
        Settle();
        W.reject();
    });
    O.Execute();
    EXPECT_FALSE(PanelShown);
    EXPECT_TRUE(Selected.isEmpty());
    EXPECT_TRUE(O.NeedShowPreview());
}

TEST_F(FileDlgRun, BurnScaleNoteShowsWithTitleAndBox)
{
    struct TCase {
        const char *Name;
        QString Title;
        bool Burn;
        bool Shown;
    };
    // The note needs both a title and a checked box; the second and third rows each take one of
    // them away.
    const TCase Cases[] = {
        {"note and box", "Scale bar", true, true},
        {"no title", "", true, false},
        {"box unchecked", "Scale bar", false, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TSaveDialogVo S;
        // The image options, where the box is offered.
        FileDlgSetPreviewKind(FilePreviewImage);
        S.SetFilter(kSaveFilter);
        S.SetInitialDir(FDir);
        S.SetBurnScaleBalloonText(C.Title, "Calibrate first", BalloonIconWarning);
        S.SetIsBurningScale(C.Burn);
        // The balloon may not exist yet, so the pointer is tested before it is asked.
        auto Shown = [&S] { return S.BurnScaleBalloon() && S.BurnScaleBalloon()->Visible(); };
        OnDialog(S, [&](QFileDialog &W) {
            Settle();
            EXPECT_EQ(Shown(), C.Shown);
            if (C.Shown) {
                EXPECT_EQ(S.BurnScaleBalloon()->FTitle, "Scale bar");
                EXPECT_EQ(S.BurnScaleBalloon()->FDescription, "Calibrate first");
                EXPECT_EQ(S.BurnScaleBalloon()->FIcon, BalloonIconWarning);
                // A new file type hides the note, then shows it again.
                ChooseType(W, 1);
                EXPECT_FALSE(Shown());
                // The note goes at once when the type changes but comes back later, so the test
                // has to let pending work run before looking again.
                Settle();
                EXPECT_TRUE(Shown());
                // Unchecking the box takes the note away.
                QTest::mouseClick(S.FFrame->chbxBurnScale, Qt::LeftButton);
                EXPECT_FALSE(Shown());
                EXPECT_FALSE(S.IsBurningScale());
            }
            // Reached in each case, also when no note is expected, so that Execute can return.
            W.reject();
        });
        S.Execute();
        EXPECT_FALSE(Shown());
    }
    FileDlgSetPreviewKind(FilePreviewNone);
}
