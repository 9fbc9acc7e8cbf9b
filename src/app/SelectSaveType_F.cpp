/*
 * Offers a short list of save types in a dialog of fixed layout and gives back the index of the
 * choice. A caller gets the shared dialog from SelectSaveTypeNeeded, may replace the list with
 * ClearTypes and AddType, presets an index, runs the dialog and reads the index back. The index
 * counts the entries as they stand at that moment.
 */
#include "app/SelectSaveType_F.h"

#include "services/ScaleFormUtils_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

QPointer<TSelectSaveTypeForm> SelectSaveTypeForm;

TSelectSaveTypeForm::TSelectSaveTypeForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelectSaveTypeForm"));
    setWindowTitle(QStringLiteral("Save type"));
    setFixedSize(286, 149);
    labPrompt = new QLabel(QStringLiteral("Select save type for images"), this);
    labPrompt->setObjectName(QStringLiteral("labPrompt"));
    labPrompt->setGeometry(16, 16, 254, 20);
    cmbxSaveType = new QComboBox(this);
    cmbxSaveType->setObjectName(QStringLiteral("cmbxSaveType"));
    cmbxSaveType->setGeometry(16, 44, 254, 24);
    // The order is the meaning of the index: 0 is Single, 1 is Series and 2 is Group.
    cmbxSaveType->addItems({QStringLiteral("Single"), QStringLiteral("Series"), QStringLiteral("Group")});
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(60, 106, 96, 28);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(174, 106, 96, 28);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ScaleApplyFontGrowth(this);
    // Comes after the font scaling, which may change the size being centred.
    if (const QScreen *S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
}

void TSelectSaveTypeForm::ClearTypes()
{
    cmbxSaveType->clear();
}

void TSelectSaveTypeForm::AddType(const QString &stType)
{
    cmbxSaveType->addItem(stType);
}

void TSelectSaveTypeForm::SaveTypeSetIndex(int Value)
{
    if (Value >= 0 && Value < cmbxSaveType->count())
        cmbxSaveType->setCurrentIndex(Value);
}

int TSelectSaveTypeForm::SaveTypeGetIndex() const
{
    return cmbxSaveType->currentIndex();
}

TSelectSaveTypeForm *SelectSaveTypeNeeded()
{
    // The pointer empties itself when the dialog is deleted, so the next call makes a new one.
    if (!SelectSaveTypeForm)
        SelectSaveTypeForm = new TSelectSaveTypeForm();
    return SelectSaveTypeForm;
}
