#pragma once
// Drives the program's file dialogs in offscreen tests as a user would:
// choosing a file type, typing a name and accepting.
#include "DialogDriver.h"
#include "services/FileDlgWin_L.h"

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
