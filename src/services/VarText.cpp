/*
 * Edits a multi-line text value of the property grid through a "..." button and a separate window.
 * ShowEditor sets the button over the cell, its click opens a TTextEditor filled from FVal, and
 * "Ok" returns the text through OnOk to SetVariableVal, where StoreValue notifies the client.
 * HideEditor takes both down again, and the destructor calls it because their handlers point at
 * this row.
 */
#include "services/VarText.h"

#include "services/ServiceFunctions.h"
#include "services/VarTextEd_F.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace {
QString TextLineBreaksAs(QString S, const QString &With)
{
    // CR and LF are replaced separately, so with a space as With a CR LF pair gives two spaces.
    S.replace(QLatin1Char('\r'), With);
    S.replace(QLatin1Char('\n'), With);
    return S;
}
} // namespace

TVarText::TVarText(const QString &varName, const QString &varIdent, const QString &varVal)
    : TVarPlain(varName, varIdent), FVal(varVal)
{
}

TVarText::~TVarText()
{
    HideEditor();
}

void TVarText::SetVariableVal(const QString &val)
{
    StoreValue(FVal, val);
}

QString TVarText::ToString()
{
    const QString S = TextLineBreaksAs(FVal, QStringLiteral("\t\t"));
    return S.isEmpty() ? QStringLiteral(" ") : S;
}

QString TVarText::ToDisplayStr()
{
    return TextLineBreaksAs(FVal, QStringLiteral(" "));
}

void TVarText::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    if (FCEd)
        HideEditor();
    FCEd = new QPushButton(QStringLiteral("..."));
    FCEd->setFocusPolicy(Qt::NoFocus);
    PlaceEditorInCell(FCEd, sgVarEditor, ACol, ARow);
    FPropGrid = sgVarEditor;
    FCol = ACol;
    FRow = ARow;
    QObject::connect(FCEd, &QPushButton::clicked, FCEd, [this] { OnCustomBtnClick(); });
}

void TVarText::OnCustomBtnClick()
{
    FreeWindow();
    FEd = new TTextEditor(FPropGrid ? FPropGrid->window() : nullptr);
    FEd->setAttribute(Qt::WA_DeleteOnClose, false);
    FEd->setWindowTitle(FEd->windowTitle() + QStringLiteral(" [") + FName + QStringLiteral("]"));
    FEd->SetText(FVal);
    FEd->OnOk = [this](const QString &Text) { SetVariableVal(Text); };
    FEd->ShowBelowCell(FPropGrid, FCol, FRow);
}

void TVarText::FreeWindow()
{
    if (!FEd)
        return;
    TTextEditor *W = FEd;
    FEd = nullptr;
    // The window lives on until the event loop deletes it; without its handler it can no longer
    // write to this row.
    W->OnOk = nullptr;
    W->hide();
    W->deleteLater();
}

void TVarText::HideEditor()
{
    FreeWindow();
    if (FCEd) {
        QPushButton *B = FCEd;
        FCEd = nullptr;
        B->hide();
        B->deleteLater();
    }
}
