/*
 * Shows a modal check list whose state lives in the list items: a caller fills it, runs it, then
 * reads the checks back into its own records or as names. Ticking an entry refreshes the OK button
 * through a signal; showing the dialog does so too, because filling is silent. The shared instance
 * keeps its entries, caption and button rule between uses, so a caller has to set what it needs
 * each time.
 */
#include "database/CustomerFieldsList_F.h"

#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QPointer<TCustomerFieldsForm> CustomerFieldsForm;

TCustomerFieldsForm::TCustomerFieldsForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CustomerFieldsForm"));
    setWindowTitle(QStringLiteral("Fields List"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The widgets are made without a parent; adding them to the layouts of this dialog makes it
    // their owner.
    chlstFields = new QListWidget;
    chlstFields->setObjectName(QStringLiteral("chlstFields"));
    btnOkDelete = new QPushButton(QStringLiteral("Delete"));
    btnOkDelete->setObjectName(QStringLiteral("btnOkDelete"));
    btnOkDelete->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnOkDelete);
    Buttons->addWidget(btnCancel);
    auto *L = new QVBoxLayout(this);
    L->addWidget(chlstFields);
    L->addLayout(Buttons);
    resize(320, 300);
    connect(btnOkDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chlstFields, &QListWidget::itemChanged, this, [this] { UpdateOkButton(); });
    ScaleApplyFontGrowth(this);
    LngTranslateControl(this);
}

void TCustomerFieldsForm::FillFieldList(const QStringList &List)
{
    std::vector<TCustomList> Entries;
    for (const QString &N : List)
        Entries.push_back({N, false});
    FillFieldList(Entries);
}

void TCustomerFieldsForm::FillFieldList(const std::vector<TCustomList> &List)
{
    // Without the blocker, adding entries and setting their checks would emit itemChanged and run
    // UpdateOkButton over a half-filled list.
    const QSignalBlocker Block(chlstFields);
    chlstFields->clear();
    for (const TCustomList &E : List) {
        auto *It = new QListWidgetItem(E.Name, chlstFields);
        It->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        It->setCheckState(E.Checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TCustomerFieldsForm::GetFields(std::vector<TCustomList> &List) const
{
    // Entries are matched by position, so List must keep the order it was filled in. The shorter
    // side ends the loop: 5 entries and a List of 3 write List[0] to List[2].
    for (int I = 0; I < chlstFields->count() && size_t(I) < List.size(); ++I)
        List[size_t(I)].Checked = chlstFields->item(I)->checkState() == Qt::Checked;
}

void TCustomerFieldsForm::GetSelectedFields(QStringList &List) const
{
    List.clear();
    for (int I = 0; I < chlstFields->count(); ++I)
        if (chlstFields->item(I)->checkState() == Qt::Checked)
            List << chlstFields->item(I)->text();
}

bool TCustomerFieldsForm::UserSelect() { return exec() == QDialog::Accepted; }

void TCustomerFieldsForm::SetButtonOkCaption(const QString &Caption) { btnOkDelete->setText(Caption); }

void TCustomerFieldsForm::SetUpdateOkState(bool Value)
{
    // UpdateOkButton does nothing while the flag is off, so the button has to be enabled here or
    // it could stay grey.
    btnOkDelete->setEnabled(true);
    FUpdateOkState = Value;
}

void TCustomerFieldsForm::UpdateOkButton()
{
    if (!FUpdateOkState)
        return;
    bool Any = false;
    for (int I = 0; I < chlstFields->count() && !Any; ++I)
        Any = chlstFields->item(I)->checkState() == Qt::Checked;
    btnOkDelete->setEnabled(Any);
}

void TCustomerFieldsForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    UpdateOkButton();
}

TCustomerFieldsForm *CustomerFieldsFormNeeded()
{
    // QPointer turns null when the dialog is destroyed, so the next call makes a new one.
    if (!CustomerFieldsForm)
        CustomerFieldsForm = new TCustomerFieldsForm;
    return CustomerFieldsForm;
}
