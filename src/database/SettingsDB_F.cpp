/*
 * Runs a modal dialog with one path edit against the BackupPath setting. DBSettingsExecute creates
 * the window on first use and keeps it for later calls, loads the setting into the edit before
 * each run and writes it back only after OK. Browse passes through the shared resource module's
 * folder dialog and changes just the edit, so Cancel discards a browsed folder too.
 */
#include "database/SettingsDB_F.h"

#include "database/DataBaseCfg_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// Becomes null by itself when the dialog is destroyed, and the next DBSettingsExecute then builds
// a new one.
QPointer<TSettingsDBForm> SettingsDBForm;

TSettingsDBForm::TSettingsDBForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SettingsDBForm"));
    setWindowTitle(QStringLiteral("Database settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *Lay = new QGridLayout(this);
    auto *Label = new QLabel(QStringLiteral("Backup Path"), this);
    Label->setObjectName(QStringLiteral("lblBackupPath"));
    ledBackupPath = new QLineEdit(this);
    ledBackupPath->setObjectName(QStringLiteral("ledBackupPath"));
    ledBackupPath->setMinimumWidth(320);
    Label->setBuddy(ledBackupPath);
    btnBackupBrowse = new QPushButton(QStringLiteral("Browse"), this);
    btnBackupBrowse->setObjectName(QStringLiteral("btnBackupBrowse"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Lay->addWidget(Label, 0, 0, 1, 2);
    Lay->addWidget(ledBackupPath, 1, 0);
    Lay->addWidget(btnBackupBrowse, 1, 1);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(btnOk);
    Buttons->addWidget(btnCancel);
    Lay->addLayout(Buttons, 2, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBackupBrowse, &QPushButton::clicked, this, [this] { btnBackupBrowseClick(); });
    ScaleApplyFontGrowth(this);
}

QString TSettingsDBForm::BackupPath() const { return ledBackupPath->text(); }

void TSettingsDBForm::SetBackupPath(const QString &Value) { ledBackupPath->setText(Value); }

void TSettingsDBForm::btnBackupBrowseClick()
{
    TResourceModule *R = ResourceModuleNeeded();
    // Without the module or its folder dialog, Browse does nothing.
    if (!R || !R->FolderDialog)
        return;
    // Typed text wins as the starting folder; FInitilalDir serves only an empty edit.
    R->FolderDialog->SetFolder(ledBackupPath->text().isEmpty() ? FInitilalDir : ledBackupPath->text());
    if (R->FolderDialog->Execute())
        ledBackupPath->setText(R->FolderDialog->Folder());
}

bool DBSettingsExecute()
{
    if (!SettingsDBForm) {
        SettingsDBForm = new TSettingsDBForm;
        LngTranslateControl(SettingsDBForm);
    }
    // The reused dialog still holds the text of a cancelled run, so the edit is reloaded each
    // time.
    SettingsDBForm->SetBackupPath(BackupPath);
    if (SettingsDBForm->exec() != QDialog::Accepted)
        return false;
    // The unqualified name is the setting; the dialog's method of the same name is reached through
    // the pointer.
    BackupPath = SettingsDBForm->BackupPath();
    return true;
}
