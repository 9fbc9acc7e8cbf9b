#pragma once
// Drives the program's file dialogs in offscreen tests as a user would:
// choosing a file type, typing a name and accepting.
#include "DialogDriver.h"
#include "services/FileDlgWin_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFileSystemModel>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace testutil {

// Runs Action on Dlg's window once it shows.
inline QPointer<QTimer> OnFileDialog(TCommonDialog *Dlg, std::function<void(QFileDialog &)> Action)
{
    const QPointer<TCommonDialog> Guard(Dlg);
    return WhenShown<QFileDialog>([Guard] { return Guard ? Guard->Handle() : nullptr; }, Action);
}

// Chooses the file type at the 1-based position of the dialog's list.
inline void ChooseFileType(QFileDialog &D, int Position)
{
    auto *Box = D.findChild<QComboBox *>("fileTypeCombo");
    ASSERT_TRUE(Box);
    ASSERT_LT(Position - 1, Box->count());
    Box->setCurrentIndex(Position - 1);
    emit Box->activated(Position - 1);
}

// Types Name into the file-name box (which then has the focus) and accepts.
inline void TypeNameAndAccept(QFileDialog &D, const QString &Name)
{
    auto *Edit = D.findChild<QLineEdit *>("fileNameEdit");
    ASSERT_TRUE(Edit);
    QApplication::setActiveWindow(&D);
    Edit->setFocus();
    Edit->setText(Name);
    auto *Buttons = D.findChild<QDialogButtonBox *>("buttonBox");
    QPushButton *B = Buttons->button(D.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                             : QDialogButtonBox::Open);
    ASSERT_TRUE(B && B->isEnabled());
    B->click();
}

} // namespace testutil

// The same acts for tests that name the file types from 0 and look at the
// dialog's controls themselves.
namespace filedlgdriver {

using TDlgAction = std::function<void(QFileDialog &)>;

using testutil::WhenShown;

inline void OnDialog(TCommonDialog &Dlg, TDlgAction Action)
{
    WhenShown<QFileDialog>([&Dlg] { return Dlg.Handle(); }, Action);
}

inline QLineEdit *NameBox(QFileDialog &D) { return D.findChild<QLineEdit *>("fileNameEdit"); }
inline QComboBox *TypeBox(QFileDialog &D) { return D.findChild<QComboBox *>("fileTypeCombo"); }

// Chooses a file type (0-based) as the user does.
inline void ChooseType(QFileDialog &D, int Index) { testutil::ChooseFileType(D, Index + 1); }

// Puts the focus on Control of the dialog window, as a click there does.
inline void FocusOn(QFileDialog &D, QWidget *Control)
{
    // Offscreen, activation by the window system may come late or not at all.
    QApplication::setActiveWindow(&D);
    Control->setFocus();
    EXPECT_TRUE(Control->hasFocus());
}

// Clicks Open or Save.
inline void Accept(QFileDialog &D)
{
    auto *Box = D.findChild<QDialogButtonBox *>("buttonBox");
    QPushButton *B = Box->button(D.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                           : QDialogButtonBox::Open);
    ASSERT_TRUE(B && B->isEnabled());
    B->click();
}

// Types Name into the file-name box and accepts.
inline void TypeAndAccept(QFileDialog &D, const QString &Name)
{
    // The user types into the box, so it has the focus.
    FocusOn(D, NameBox(D));
    NameBox(D)->setText(Name);
    Accept(D);
}

// Clicks a file in the list, as the user does to see its preview.
inline void ClickFile(QFileDialog &D, const QString &Path)
{
    // The list or the detail view, whichever shows; they share the selection.
    QAbstractItemView *View = D.findChild<QListView *>("listView");
    if (View->isHidden())
        View = D.findChild<QAbstractItemView *>("treeView");
    auto *Model = qobject_cast<QFileSystemModel *>(View->model());
    ASSERT_TRUE(Model);
    // Rows move while the folder is still being read.
    const QString Dir = QFileInfo(Path).absolutePath();
    const int Want = int(QDir(Dir).entryList(Model->nameFilters(), QDir::Files).size());
    for (int i = 0; i < 400 && Model->rowCount(Model->index(Dir)) != Want; ++i)
        QTest::qWait(5);
    ASSERT_EQ(Model->rowCount(Model->index(Dir)), Want);
    FocusOn(D, View);
    View->setCurrentIndex(Model->index(Path));
}

// Lets the queued selection handling run.
inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace filedlgdriver
