#pragma once
// Multi-line text rows: the value cell shows the text on one line; a "..."
// button opens the text window.
#include "services/VarCustomEnum.h"

#include "services/VarTextEd_F.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>


class TVarText : public TVarPlain {
public:
    TVarText(const QString &varName, const QString &varIdent, const QString &varVal);
    ~TVarText() override;

    QString GetVariableVal() const { return FVal; }
    void SetVariableVal(const QString &val);

    // Each CR and each LF as two tabs; an empty result is one space.
    QString ToString() override;
    // Each CR and each LF as one space.
    QString ToDisplayStr() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    // Frees the button and the window; text typed without "Ok" is lost.
    void HideEditor() override;
    void OnCustomBtnClick();
    QPushButton *Button() const { return FCEd; }
    TTextEditor *TextWindow() const { return FEd; }

private:
    void FreeWindow();

    QPointer<QTableWidget> FPropEd;
    QString FVal;
    QPointer<QPushButton> FCEd;
    QPointer<TTextEditor> FEd;
    QPointer<QTableWidget> FPropGrid;
    int32_t FCol = 0;
    int32_t FRow = 0;
};
