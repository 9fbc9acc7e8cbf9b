/*
 * Edits a font row through a "..." button placed in the cell, whose click opens a font dialog.
 * Confirmed fonts gather in FChosen and reach the row only when HideEditor stores them. Destroying
 * the row takes FreeEditor alone, so nothing is stored then.
 */
#include "services/VarFont.h"

#include "services/ServiceFunctions.h"

#include <QtWidgets/QFontDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

TVarFont::TVarFont(const QString &varName, const QString &varIdent, const QFont &varVal)
    : TVarPlain(varName, varIdent), FVal(std::make_shared<QFont>(varVal))
{
}

TVarFont::~TVarFont()
{
    FreeEditor();
}

void TVarFont::SetVariableVal(const PFont &val)
{
    // Ignoring null keeps FVal pointing at a font at all times, which ShowEditor relies on when it
    // dereferences it.
    if (val)
        StoreValue(FVal, val);
}

void TVarFont::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    if (FEd)
        HideEditor();
    FEd = new QPushButton(QStringLiteral("..."));
    FEd->setFocusPolicy(Qt::NoFocus);
    // The dialog is the program's own, so that it runs alike everywhere.
    FDialog = new QFontDialog(FEd);
    FDialog->setOption(QFontDialog::DontUseNativeDialog);
    FChosen = *FVal;
    // Each opening starts from the last confirmed font, so a choice abandoned in the dialog is
    // forgotten.
    QObject::connect(FEd, &QPushButton::clicked, FDialog, [this] {
        FDialog->setCurrentFont(FChosen);
        FDialog->open();
    });
    QObject::connect(FDialog, &QFontDialog::fontSelected, FEd, [this](const QFont &F) { FChosen = F; });
    PlaceEditorInCell(FEd, sgVarEditor, ACol, ARow);
}

void TVarFont::HideEditor()
{
    if (!FEd)
        return;
    const QFont Chosen = FChosen;
    // The editor goes before the value is stored: a client that closes the editor on hearing of
    // the change then finds none and returns at once.
    FreeEditor();
    const QPointer<QTableWidget> Grid = FPropEd;
    SetVariableVal(std::make_shared<QFont>(Chosen));
    GridFocusBack(Grid);
}

void TVarFont::FreeEditor()
{
    if (!FEd)
        return;
    QPushButton *Ed = FEd;
    FEd = nullptr;
    if (FDialog)
        FDialog->hide();
    Ed->hide();
    // The dialog is a child of the button and is deleted with it.
    Ed->deleteLater();
}
