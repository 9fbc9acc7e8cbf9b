#pragma once
// The database settings dialog: the backup folder, typed or browsed for.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

class TSettingsDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsDBForm(QWidget *Parent = nullptr);

    QLineEdit *ledBackupPath = nullptr;
    QPushButton *btnBackupBrowse = nullptr, *btnOk = nullptr, *btnCancel = nullptr;

    QString BackupPath() const;
    void SetBackupPath(const QString &Value);
    // Where Browse starts while the edit is empty.
    void SetInitilalDir(const QString &Value) { FInitilalDir = Value; }
    void btnBackupBrowseClick();

private:
    QString FInitilalDir;
};

extern QPointer<TSettingsDBForm> SettingsDBForm;
// Shows the dialog on the backup path setting; OK stores the edited path.
// True when it closed with OK.
bool DBSettingsExecute();
