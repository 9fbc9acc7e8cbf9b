#pragma once
// The small dialog that asks how unsaved images are saved when the program
// closes: one file each, one series file, or the selected images as a group.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TSelectSaveTypeForm : public QDialog {
public:
    explicit TSelectSaveTypeForm(QWidget *Parent = nullptr);

    QLabel *labPrompt;
    QComboBox *cmbxSaveType;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void ClearTypes();
    void AddType(const QString &stType);
    // Selects choice Value when it exists; otherwise nothing changes.
    void SaveTypeSetIndex(int Value);
    // The selected choice, -1 when none.
    int SaveTypeGetIndex() const;
};

// The one dialog, made on first use and kept.
extern QPointer<TSelectSaveTypeForm> SelectSaveTypeForm;
TSelectSaveTypeForm *SelectSaveTypeNeeded();
