/*
 * Shows a dialog whose fields are put together at run time: the caller adds named parameters, lets
 * the user edit them and reads them back by name. The typed methods hold no values themselves but
 * pass each request to one TPropEditor, which works on the dialog's table. The link between them
 * is an identifier built anew on each call from group, type and name, so a value is reached only
 * with the same three that it was added with. Ok and Cancel merely close the dialog with a result;
 * the caller has to look at that result before using the values.
 */
#include "gallery/SelectPrms_F.h"

#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/WndFunc_L.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, so test it before use.
QPointer<TSelectPrmsForm> SelectPrmsForm;

namespace {
// A field outside any group has an empty group identifier, not a bare "grp". The group "Size"
// gives "grpSize".
QString GroupIdent(const QString &GroupName) { return GroupName.isEmpty() ? QString() : QStringLiteral("grp") + GroupName; }
} // namespace

TSelectPrmsForm::TSelectPrmsForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelectPrmsForm"));
    setWindowTitle(QStringLiteral("Select Parameters"));
    resize(367, 349);
    QFont F(QStringLiteral("Tahoma"));
    // Sizes in pixels keep the text in proportion to the fixed pixel sizes of the buttons and
    // their panel.
    F.setPixelSize(13);
    setFont(F);
    QFont Arial(QStringLiteral("Arial"));
    Arial.setPixelSize(15);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(0, 0, 0, 0);
    sgParameters = new QTableWidget(2, 3, this);
    sgParameters->setObjectName(QStringLiteral("sgParameters"));
    sgParameters->setFont(Arial);
    // The stretch of 1 gives the table all the height that the fixed panel of 56 pixels leaves
    // over.
    Lay->addWidget(sgParameters, 1);
    auto *pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(56);
    pnlButtons->setFont(Arial);
    auto *BL = new QHBoxLayout(pnlButtons);
    // The empty stretch in front pushes both buttons to the right edge.
    BL->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), pnlButtons);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *B : {btnOk, btnCancel}) {
        B->setFixedSize(88, 28);
        BL->addWidget(B);
    }
    Lay->addWidget(pnlButtons);
    // accept and reject hide the dialog and set its result without deleting it, so the fields can
    // still be read after it has closed.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Made once the table exists, as the editor works on it. As a member it is destroyed before
    // the QWidget base deletes the child widgets, so the table outlives the editor.
    FPropEditor = std::make_unique<TPropEditor>(sgParameters);
    const QFont GF = sgParameters->font();
    FPropEditor->SetVisualOptions(180, 70, &GF);
    FPropEditor->SetShowCaptions(false);
    FPropEditor->SetColorsReadOnlyField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    FPropEditor->SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    FPropEditor->SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    // Follows the creation of all widgets, since those added later would not be covered by this
    // call.
    LngTranslateControl(this);
    // Registration goes first: it ties the form to its identifier, which WndRestoreForm is not
    // given.
    WndRegisterForm(this, QString::fromLatin1(SelectPrmsGUID));
    WndRestoreForm(this);
}

// Defined here because the unique_ptr needs the complete TPropEditor to delete it, and its header
// is included above.
TSelectPrmsForm::~TSelectPrmsForm() = default;

// "Width" of type "int" in group "Size" becomes "grpSize_intWidth", and without a group
// "_intWidth". Equal names can therefore live side by side in different groups or with different
// types. Changing a type tag in one method cuts it off from its partners.
QString TSelectPrmsForm::Ident(const QString &Name, const char *Kind, const QString &GroupName)
{
    return GroupIdent(GroupName) + QLatin1Char('_') + QLatin1String(Kind) + Name;
}

// Name serves twice, as part of the identifier and as the visible caption; likewise G is passed
// both as the group's identifier and as its plain title. The other Add methods follow this
// pattern.
int32_t TSelectPrmsForm::AddBoolean(const QString &Name, const QString &T, const QString &F, bool Value,
                                    const QString &G)
{
    return FPropEditor->AddBoolean(Ident(Name, "bool", G), Name, T, F, Value, GroupIdent(G), G);
}
// The tag "boolch" keeps this field apart from an AddBoolean field of the same name, so it must be
// read with GetBooleanCheck and set with SetBooleanCheck.
int32_t TSelectPrmsForm::AddBooleanCheck(const QString &Name, const QString &T, const QString &F, bool Value,
                                         const QString &G)
{
    return FPropEditor->AddBooleanCheck(Ident(Name, "boolch", G), Name, T, F, Value, GroupIdent(G), G);
}
int32_t TSelectPrmsForm::AddColor(const QString &Name, TColor Value, const QString &G)
{
    return FPropEditor->AddColor(Ident(Name, "cl", G), Name, Value, GroupIdent(G), G);
}
int32_t TSelectPrmsForm::AddCustomEnum(const QString &Name, int32_t DefInd, const QStringList &List, const QString &G)
{
    return FPropEditor->AddCustomEnum(Ident(Name, "custenum", G), Name, DefInd, List, GroupIdent(G), G);
}
int32_t TSelectPrmsForm::AddFont(const QString &Name, const QFont &Value, const QString &G)
{
    return FPropEditor->AddFont(Ident(Name, "fnt", G), Name, Value, GroupIdent(G), G);
}
int32_t TSelectPrmsForm::AddInteger(const QString &Name, int32_t Value, const QString &G)
{
    return FPropEditor->AddInteger(Ident(Name, "int", G), Name, Value, GroupIdent(G), G);
}
// Shares the tag "int" with AddInteger, so GetInteger and SetInteger serve both kinds. One group
// therefore cannot hold both kinds under the same name, as their identifiers would be equal.
int32_t TSelectPrmsForm::AddIntegerMinMax(const QString &Name, int32_t Value, int32_t Lo, int32_t Hi, bool Button,
                                          const QString &G)
{
    return FPropEditor->AddIntegerMinMax(Ident(Name, "int", G), Name, Value, Lo, Hi, Button, GroupIdent(G), G);
}
int32_t TSelectPrmsForm::AddString(const QString &Name, const QString &Value, const QString &G)
{
    return FPropEditor->AddString(Ident(Name, "str", G), Name, Value, GroupIdent(G), G);
}

bool TSelectPrmsForm::GetBoolean(const QString &Name, bool DefVal, const QString &G)
{
    return FPropEditor->GetBoolean(Ident(Name, "bool", G), DefVal);
}
bool TSelectPrmsForm::GetBooleanCheck(const QString &Name, bool DefVal, const QString &G)
{
    // The editor has one boolean getter for both kinds of field; the tag alone selects which field
    // is meant.
    return FPropEditor->GetBoolean(Ident(Name, "boolch", G), DefVal);
}
TColor TSelectPrmsForm::GetColor(const QString &Name, TColor DefVal, const QString &G)
{
    return FPropEditor->GetColor(Ident(Name, "cl", G), DefVal);
}
// Reads the same field as GetCustomEnumInd, here as text and there as an index, each with a
// default of its own type.
QString TSelectPrmsForm::GetCustomEnum(const QString &Name, const QString &DefVal, const QString &G)
{
    return FPropEditor->GetCustomEnum(Ident(Name, "custenum", G), DefVal);
}
int32_t TSelectPrmsForm::GetCustomEnumInd(const QString &Name, int32_t DefVal, const QString &G)
{
    return FPropEditor->GetCustomEnumInd(Ident(Name, "custenum", G), DefVal);
}
QFont TSelectPrmsForm::GetFont(const QString &Name, const QFont &DefVal, const QString &G)
{
    return FPropEditor->GetFont(Ident(Name, "fnt", G), DefVal);
}
int32_t TSelectPrmsForm::GetInteger(const QString &Name, int32_t DefVal, const QString &G)
{
    return FPropEditor->GetInteger(Ident(Name, "int", G), DefVal);
}

void TSelectPrmsForm::SetBoolean(const QString &Name, bool Value, const QString &G)
{
    FPropEditor->SetBoolean(Ident(Name, "bool", G), Value);
}
void TSelectPrmsForm::SetBooleanCheck(const QString &Name, bool Value, const QString &G)
{
    FPropEditor->SetBoolean(Ident(Name, "boolch", G), Value);
}
void TSelectPrmsForm::SetColor(const QString &Name, TColor Value, const QString &G)
{
    FPropEditor->SetColor(Ident(Name, "cl", G), Value);
}
// The two overloads address the same field: an integer is passed on as an index, a string as the
// text of the entry.
void TSelectPrmsForm::SetCustomEnum(const QString &Name, int32_t indVal, const QString &G)
{
    FPropEditor->SetCustomEnumValue(Ident(Name, "custenum", G), indVal);
}
void TSelectPrmsForm::SetCustomEnum(const QString &Name, const QString &strVal, const QString &G)
{
    FPropEditor->SetCustomEnumValue(Ident(Name, "custenum", G), strVal);
}
void TSelectPrmsForm::SetFont(const QString &Name, const QFont &Value, const QString &G)
{
    FPropEditor->SetFont(Ident(Name, "fnt", G), Value);
}
void TSelectPrmsForm::SetInteger(const QString &Name, int32_t Value, const QString &G)
{
    FPropEditor->SetInteger(Ident(Name, "int", G), Value);
}
// Passes new limits together with the value, whereas SetInteger on the same field hands over the
// value alone.
void TSelectPrmsForm::SetIntegerMinMax(const QString &Name, int32_t Value, int32_t Lo, int32_t Hi, const QString &G)
{
    FPropEditor->SetIntegerMinMax(Ident(Name, "int", G), Value, Lo, Hi);
}
void TSelectPrmsForm::OpenAllGroups() { FPropEditor->OpenAllGroup(); }
