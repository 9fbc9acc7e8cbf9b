/*
 * Runs the modal dialog that asks for a custom width and height. A caller presets both sizes with
 * the two setters, runs ShowCustomModesForm and reads FCustomWidth and FCustomHeight when the
 * result is 1. The setters write the field as well as the edit, so after a cancel the fields still
 * hold the presets while the edits keep what was typed. The functions outside the class reach the
 * dialog through CustomModesFormGet, which creates it when there is none.
 */
#include "imagewindow/CustomModes_F.h"

#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Turns null by itself when the dialog is deleted, so the next CustomModesFormGet makes a new one
// instead of returning a dead pointer.
QPointer<TCustomModesForm> CustomModesForm;

TCustomModesForm::TCustomModesForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("CustomModesForm"));
    setWindowTitle(QStringLiteral("Custom Size"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    // Digits only, typed or pasted.
    auto *Digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Both edits share the one validator, which the dialog owns. Its pattern also matches an empty
    // text, so OkClick still has to check the content.
    auto Edit = [&](const char *Name) {
        auto *E = new QLineEdit(this);
        E->setObjectName(QLatin1String(Name));
        E->setValidator(Digits);
        return E;
    };
    ledWidth = Edit("ledWidth");
    ledHeight = Edit("ledHeight");
    auto *Row = new QHBoxLayout;
    auto *WL = new QVBoxLayout;
    auto *WLabel = new QLabel(QStringLiteral("Width"), this);
    WLabel->setObjectName(QStringLiteral("lblWidth"));
    WL->addWidget(WLabel);
    WL->addWidget(ledWidth);
    auto *HL = new QVBoxLayout;
    auto *HLabel = new QLabel(QStringLiteral("Height"), this);
    HLabel->setObjectName(QStringLiteral("lblHeight"));
    HL->addWidget(HLabel);
    HL->addWidget(ledHeight);
    auto *X = new QLabel(QStringLiteral("X"), this);
    X->setObjectName(QStringLiteral("Label1"));
    Row->addLayout(WL);
    Row->addWidget(X, 0, Qt::AlignBottom);
    Row->addLayout(HL);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(btnOk);
    Buttons->addWidget(btnCancel);
    auto *Main = new QVBoxLayout(this);
    Main->addLayout(Row);
    Main->addLayout(Buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The fixed size comes last: sizeHint depends on the translated texts and the grown font, and
    // a size taken earlier could cut them off.
    LngTranslateComponents(this, QStringLiteral("ImgWnd"));
    ScaleApplyFontGrowth(this);
    setFixedSize(sizeHint());
}

void TCustomModesForm::OkClick()
{
    // toInt fails on an empty text and on numbers above 2147483647: 3000000000 passes the
    // validator, yet OK then leaves the dialog open. Zero is accepted. The fields are written only
    // when both texts convert, so they never hold half of a new size.
    bool OkW = false, OkH = false;
    const int32_t W = ledWidth->text().toInt(&OkW);
    const int32_t H = ledHeight->text().toInt(&OkH);
    if (!OkW || !OkH)
        return;
    FCustomWidth = W;
    FCustomHeight = H;
    accept();
}

TCustomModesForm *CustomModesFormGet()
{
    if (!CustomModesForm)
        CustomModesForm = new TCustomModesForm;
    return CustomModesForm;
}

int32_t ShowCustomModesForm() { return CustomModesFormGet()->exec() == QDialog::Accepted ? 1 : 2; }

void CustomModesSetWidth(int32_t Value)
{
    TCustomModesForm *F = CustomModesFormGet();
    F->FCustomWidth = Value;
    F->ledWidth->setText(QString::number(Value));
}

void CustomModesSetHeight(int32_t Value)
{
    TCustomModesForm *F = CustomModesFormGet();
    F->FCustomHeight = Value;
    F->ledHeight->setText(QString::number(Value));
}
