/*
 * Builds a small window that stays on top, with six title edits and the buttons Ok and Cancel. It
 * keeps no titles of its own: the owner fills and enables the edits through TitleCtrl and picks
 * the texts up in OnOkClose.
 */
#include "print/PrintSettingsChange_F.h"

#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TPrintSettingsChangeForm::TPrintSettingsChangeForm(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PrintSettingsChangeForm"));
    setWindowTitle(QStringLiteral("Change Print Settings"));
    // Showing the window leaves the keyboard focus where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(384, 369);
    auto *Top = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    for (int I = 0; I < 6; ++I) {
        auto *E = new QLineEdit(this);
        E->setObjectName(QStringLiteral("ledTitle%1").arg(I + 1));
        Form->addRow(QStringLiteral("Title %1").arg(I + 1), E);
        TitleCtrl[size_t(I)] = E;
    }
    Top->addLayout(Form);
    Top->addStretch(1);
    auto *Buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    Buttons->addStretch(1);
    Buttons->addWidget(btnOk);
    Buttons->addWidget(btnCancel);
    Top->addLayout(Buttons);
    // The handler is optional and runs before the window closes. Cancel calls none, so the owner's
    // titles stay as they were.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (OnOkClose)
            OnOkClose();
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}
