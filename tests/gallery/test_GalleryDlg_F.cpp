// The gallery open and save dialog, driven as a user drives it.
#include "gallery/GalleryDlg_F.h"

#include "DialogDriver.h"
#include "MessageBoxDriver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

namespace {

using testutil::WhenShown;

// Each test gets a fresh temporary folder, then arms an action with OnDialog, calls ExecuteOpen or
// ExecuteSave, and checks the name the dialog keeps afterwards.
class GalleryDlgTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with D
        // still null.
        ASSERT_TRUE(Dir.isValid());
        D = GalleryDlgCreate();
        D->SetInitialDir(Dir.path());
        D->SetFileName(QString());
        // Tests set callbacks that capture their own locals by reference, so each test begins with
        // none.
        D->OnFileSelect = nullptr;
        D->OnFileImgChange = nullptr;
    }
    void Touch(const QString &Name)
    {
        // The write is flushed when F goes out of scope, so the file is complete on return. A
        // failed open ends only this helper, not the test that called it.
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("<x/>");
    }
    // Runs Action once the dialog shows.
    static void OnDialog(std::function<void(TGalleryDlgForm &)> Action)
    {
        // Must be armed before ExecuteOpen or ExecuteSave, since those calls return only the
        // outcome. Action has to end the dialog itself, by a button or a double-click.
        WhenShown<TGalleryDlgForm>([] { return GalleryDlgForm.data(); }, Action);
    }
    static QStringList Names(const TGalleryDlgForm &F)
    {
        QStringList R;
        for (int I = 0; I < F.lvList->count(); ++I)
            R << F.lvList->item(I)->text();
        return R;
    }
    QTemporaryDir Dir;
    TGalleryDlgForm *D = nullptr;
};

TEST_F(GalleryDlgTest, ListsTheGalleriesOfTheFolderByNameWithoutRegardToCase)
{
    for (const char *N : {"b.glr", "A.glr", "scan10.glr", "scan9.glr", "_x.glr", "Zed.glr", "c.GLR", "d.txt"})
        Touch(QString::fromLatin1(N));
    // The folder carries the right suffix, so only a check of the entry's type can keep it out of
    // the list.
    QDir(Dir.path()).mkdir("sub.glr");
    QStringList Listed, Selected;
    QString Name;
    QStringList Reported;
    D->OnFileSelect = [&](const QString &F) {
        Reported << F;
        return true;
    };
    OnDialog([&](TGalleryDlgForm &F) {
        Listed = Names(F);
        for (QListWidgetItem *I : F.lvList->selectedItems())
            Selected << I->text();
        Name = F.ledName->text();
        F.btnCancel->click();
    });
    EXPECT_FALSE(D->ExecuteOpen());
    // Only ".glr" exactly, no folders; locale order ignoring case.
    EXPECT_EQ(Listed, (QStringList{"_x", "A", "b", "scan10", "scan9", "Zed"}));
    // Opening preselects the first entry and reports it once to OnFileSelect, with its full path,
    // before the user touches anything.
    EXPECT_EQ(Selected, QStringList{"_x"});
    EXPECT_EQ(Name, "_x");
    EXPECT_EQ(Reported, QStringList{Dir.filePath("_x.glr")});
    EXPECT_EQ(D->FileName(), "") << "a cancelled dialog leaves the name";
}

TEST_F(GalleryDlgTest, TheConfirmedNameEndsInGlrExactly)
{
    struct TCase {
        QString Typed, Name;
    };
    // The suffix test is case sensitive and adds rather than replaces: "run1.GLR" gets a second
    // suffix, "a.b" keeps its ".b", and the blanks around "sp" stay.
    const TCase Cases[] = {{"run1", "run1.glr"}, {"run1.glr", "run1.glr"}, {"run1.GLR", "run1.GLR.glr"},
                           {"a.b", "a.b.glr"}, {" sp ", " sp .glr"}};
    for (const TCase &C : Cases) {
        OnDialog([&](TGalleryDlgForm &F) {
            F.ledName->setText(C.Typed);
            F.btnOpenSave->click();
        });
        // Confirming creates no file, so "run1.glr" chosen a second time raises no question about
        // overwriting.
        ASSERT_TRUE(D->ExecuteSave()) << C.Typed.toStdString();
        EXPECT_EQ(D->FileName(), C.Name);
        EXPECT_EQ(D->FullFileName(), Dir.path() + "/" + C.Name);
    }
    // Opening an empty folder keeps the preset name; an empty field gives ".glr".
    D->SetFileName("preset");
    // Starts false, so the check below also fails if the action never ran.
    bool Empty = false;
    OnDialog([&](TGalleryDlgForm &F) {
        Empty = F.lvList->count() == 0 && F.lvList->selectedItems().isEmpty() && F.ledName->text() == "preset";
        F.btnOpenSave->click();
    });
    ASSERT_TRUE(D->ExecuteOpen());
    EXPECT_TRUE(Empty);
    EXPECT_EQ(D->FileName(), "preset.glr");
    D->SetFileName("");
    OnDialog([](TGalleryDlgForm &F) { F.btnOpenSave->click(); });
    ASSERT_TRUE(D->ExecuteOpen());
    EXPECT_EQ(D->FileName(), ".glr");
}

TEST_F(GalleryDlgTest, NamesThatLeaveTheFolderAreRefused)
{
    for (const QString &Bad : {QString("../up"), QString("a/b"), QString(".."), QString("/abs")}) {
        // Starts true, so a dialog that never showed cannot pass for a refused name.
        bool Enabled = true;
        OnDialog([&](TGalleryDlgForm &F) {
            F.ledName->setText(Bad);
            Enabled = F.btnOpenSave->isEnabled();
            F.btnCancel->click();
        });
        EXPECT_FALSE(D->ExecuteSave());
        EXPECT_FALSE(Enabled) << Bad.toStdString();
    }
    // Saving needs a name; opening may confirm an empty field.
    bool SaveEnabled = true;
    // The cancelled rounds above stored none of their bad names, so the field is empty again here.
    OnDialog([&](TGalleryDlgForm &F) {
        SaveEnabled = F.btnOpenSave->isEnabled();
        F.btnCancel->click();
    });
    EXPECT_FALSE(D->ExecuteSave());
    EXPECT_FALSE(SaveEnabled);
}

TEST_F(GalleryDlgTest, SavingOverAFileAsksFirst)
{
    Touch("old.glr");
    // Button 2 declines and button 1 accepts. Declining comes first and leaves the file in place;
    // it also ends the dialog, as ExecuteSave returns false without another click.
    for (const int Button : {2, 1}) {
        QString Text;
        OnDialog([](TGalleryDlgForm &F) {
            EXPECT_TRUE(F.lvList->selectedItems().isEmpty()) << "nothing is selected for saving";
            F.ledName->setText("old");
            F.btnOpenSave->click();
        });
        // The question comes up while the click on btnOpenSave is being handled, so this answer
        // must be armed before ExecuteSave too.
        testutil::OnMessageBox([&Text, Button](TMessagesForm &B) {
            Text = B.lblMsg->text();
            (Button == 1 ? B.btnMsg1 : B.btnMsg2)->click();
        });
        EXPECT_EQ(D->ExecuteSave(), Button == 1);
        EXPECT_TRUE(Text.contains("There is already a file with the same name in this location.") &&
                    Text.contains("old.glr"))
            << Text.toStdString();
    }
    EXPECT_EQ(D->FullFileName(), Dir.filePath("old.glr"));
}

TEST_F(GalleryDlgTest, DoubleClickConfirmsTheEntry)
{
    Touch("one.glr");
    Touch("two.glr");
    OnDialog([](TGalleryDlgForm &F) {
        // Row 1 is "two". Opening preselects row 0, so the result shows that the double-clicked
        // entry wins over the preselected one.
        QListWidgetItem *It = F.lvList->item(1);
        F.lvList->setCurrentItem(It);
        emit F.lvList->itemClicked(It);
        emit F.lvList->itemDoubleClicked(It);
    });
    ASSERT_TRUE(D->ExecuteOpen());
    EXPECT_EQ(D->FileName(), "two.glr");
}

TEST_F(GalleryDlgTest, DeletingSelectsTheEntryBeforeTheDeletedOne)
{
    struct TCase {
        QList<int> Delete;
        int Current;
        QStringList Left;
        QString Then;
    };
    // Deleting row 2 of a to e moves to "b", and deleting row 4 moves to "d". Row 0 has no entry
    // before it, so the new first entry "b" is taken. With everything deleted, nothing is left to
    // select.
    const TCase Cases[] = {
        {{2}, 2, {"a", "b", "d", "e"}, "b"},
        {{0}, 0, {"b", "c", "d", "e"}, "b"},
        {{4}, 4, {"a", "b", "c", "d"}, "d"},
        {{0, 1, 2, 3, 4}, 0, {}, ""},
    };
    for (const TCase &C : Cases) {
        for (const char *N : {"a", "b", "c", "d", "e"})
            Touch(QString::fromLatin1(N) + ".glr");
        QStringList Left;
        QString Then;
        OnDialog([&](TGalleryDlgForm &F) {
            F.lvList->clearSelection();
            for (const int I : C.Delete)
                F.lvList->item(I)->setSelected(true);
            // The Current flag moves the current row without touching the selection; the default
            // command could replace the several rows just selected.
            F.lvList->setCurrentRow(C.Current, QItemSelectionModel::Current);
            F.mniDeleteClick();
            Left = Names(F);
            Then = F.ledName->text();
            F.btnCancel->click();
        });
        D->ExecuteOpen();
        EXPECT_EQ(Left, C.Left);
        // With an empty list the text in the name field is left unchecked.
        if (!C.Left.isEmpty()) {
            EXPECT_EQ(Then, C.Then);
        }
        for (const QString &N : C.Left)
            EXPECT_TRUE(QFile::exists(Dir.filePath(N + ".glr")));
        // Removes the survivors, so the next case starts from exactly the five files it creates.
        for (const QString &N : QDir(Dir.path()).entryList(QDir::Files))
            QFile::remove(Dir.filePath(N));
    }
}

TEST_F(GalleryDlgTest, TheImageCountDrivesTheScrollBar)
{
    QStringList Asked;
    D->OnFileImgChange = [&](const QString &F) {
        Asked << F;
        // One entry fails on purpose, to show that an exception from the callback does not escape
        // the scroll bar's change.
        if (F == "throws")
            throw std::runtime_error("no preview");
        return true;
    };
    D->SetImageCount(0);
    // isHidden reads the widget's own hide flag; isVisible would be false anyway, as the dialog is
    // not shown in this test.
    EXPECT_TRUE(D->scrlbr1->isHidden());
    EXPECT_TRUE(D->labImgIndex->isHidden());
    D->ClearFileList();
    // Scroll positions count from 1 and follow the list order: position 2 is "throws" and position
    // 3 is "p3".
    for (const char *N : {"p1", "throws", "p3", "p4", "p5"})
        D->AddFileToList(QString::fromLatin1(N));
    D->SetImageCount(5);
    EXPECT_FALSE(D->scrlbr1->isHidden());
    EXPECT_FALSE(D->labImgIndex->isHidden());
    EXPECT_EQ(D->scrlbr1->minimum(), 1);
    EXPECT_EQ(D->scrlbr1->maximum(), 5);
    EXPECT_EQ(D->scrlbr1->value(), 1);
    // A real picture goes in first, so the empty pixmap below proves that the failed preview
    // cleared it.
    D->SetPreviewImage(QImage(4, 4, QImage::Format_RGB32));
    D->scrlbr1->setValue(2);
    EXPECT_EQ(D->labImgIndex->text(), "2");
    EXPECT_TRUE(D->imgPreview->pixmap().isNull()) << "a failed preview leaves the picture empty";
    D->scrlbr1->setValue(3);
    // "p1" is missing because setting the count leaves the bar at 1 without asking for a preview;
    // only moving it asks.
    EXPECT_EQ(Asked, (QStringList{"throws", "p3"}));
    D->SetImageCount(0);
    EXPECT_EQ(D->scrlbr1->value(), 1);
    EXPECT_TRUE(D->scrlbr1->isHidden());
}

} // namespace
