#pragma once
// The fields list: a check list of field names with an OK button ("Delete"
// for the folder fields, "Ok" for the file fields) and Cancel.
#include "database/DataBaseCfg_L.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <vector>

class QListWidget;
class QPushButton;

class TCustomerFieldsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerFieldsForm(QWidget *Parent = nullptr);

    // The names as entries, all unchecked.
    void FillFieldList(const QStringList &List);
    // The names as entries, each checked as it says.
    void FillFieldList(const std::vector<TCustomList> &List);
    // The check state of entry i into List[i], for the entries List holds.
    void GetFields(std::vector<TCustomList> &List) const;
    // The checked entries' names, in list order.
    void GetSelectedFields(QStringList &List) const;
    // Modal; true when closed with OK.
    bool UserSelect();
    void SetButtonOkCaption(const QString &Caption);
    // Enables the OK button and keeps the flag: while set, OK is enabled
    // exactly while an entry is checked.
    void SetUpdateOkState(bool Value);
    void UpdateOkButton();

    QListWidget *chlstFields = nullptr;
    QPushButton *btnOkDelete = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    bool FUpdateOkState = true;
};

extern QPointer<TCustomerFieldsForm> CustomerFieldsForm;
// The one dialog, made on first use.
TCustomerFieldsForm *CustomerFieldsFormNeeded();
