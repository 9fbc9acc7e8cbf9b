#pragma once
// Font rows, edited with a "..." button that opens the font dialog. The row
// holds its own font object; a value is another object even with the same
// attributes, so closing the editor always reports a change.
#include "services/VarCustomEnum.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QPushButton>


using PFont = std::shared_ptr<QFont>;

class TVarFont : public TVarPlain {
public:
    TVarFont(const QString &varName, const QString &varIdent, const QFont &varVal);
    ~TVarFont() override;

    PFont GetVariableVal() const { return FVal; }
    // Compared by object; a null font is ignored.
    void SetVariableVal(const PFont &val);

    QString ToString() override { return QStringLiteral("(TFont)"); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    // Hands the row the dialog's font, chosen or not.
    void HideEditor() override;
    QPushButton *Editor() const { return FEd; }
    QFontDialog *FontDialog() const { return FDialog; }

private:
    void FreeEditor();

    QPointer<QTableWidget> FPropEd;
    PFont FVal;
    QPointer<QPushButton> FEd;
    QPointer<QFontDialog> FDialog;
    // The dialog's font: the row's when the editor opened, then each one the
    // user confirmed.
    QFont FChosen;
};
