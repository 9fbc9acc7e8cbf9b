#pragma once
// The two boolean rows: one chooses between two named values in a drop-down
// list, the other shows a check glyph toggled by a click on it, Enter or
// space.
#include "services/VarCustomEnum.h"

class TVarBoolean : public TVariable {
public:
    using TVariable::TVariable;
    virtual void SetVariableVal(bool val) = 0;
    virtual bool GetVariableVal() = 0;
    QString GetNameTrue() const { return FNameTrue; }
    QString GetNameFalse() const { return FNameFalse; }

protected:
    QString FNameTrue;
    QString FNameFalse;
};

// Changes are reported by the inner list row, which carries the same name and
// ident.
class TVarBooleanCombo : public TVarBoolean {
public:
    TVarBooleanCombo(const QString &varName, const QString &varIdent, const QString &nameTrue,
                     const QString &nameFalse, bool varVal);

    void SetVariableVal(bool val) override;
    bool GetVariableVal() override;
    TVarCustEnum *Inner() const { return FEnum.get(); }

    QString ToString() override { return FEnum->ToString(); }
    QString ToDisplayStr() override { return FEnum->ToDisplayStr(); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override
    {
        FEnum->ShowEditor(sgVarEditor, ACol, ARow);
    }
    void HideEditor() override { FEnum->HideEditor(); }
    void DrawValue(QTableWidget *G, int32_t C, int32_t R, QPainter *P) override { FEnum->DrawValue(G, C, R, P); }
    void PropKeyPress(QChar) override {}
    void PropMouseDown(int32_t, int32_t) override {}
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
    bool IsDrawable() override { return FEnum->IsDrawable(); }
    tEditorType GetEditorType() override { return FEnum->GetEditorType(); }
    void InitEvents(const std::shared_ptr<IOnValueChange> &pOnValueChange) override;

private:
    std::shared_ptr<TVarCustEnum> FEnum;
    int32_t FTrueInd = 0;
    int32_t FFalseInd = 1;
};

class TVarBooleanCheck : public TVarBoolean {
public:
    // sgVarEditor gives the font the glyph's padding is measured in.
    TVarBooleanCheck(QTableWidget *sgVarEditor, const QString &varName, const QString &varIdent,
                     const QString &nameTrue, const QString &nameFalse, bool varVal);

    void SetVariableVal(bool val) override;
    bool GetVariableVal() override { return FVal; }

    QString ToString() override;
    QString ToDisplayStr() override { return ToString(); }
    // Remembers the grid; there is no editor.
    void ShowEditor(QTableWidget *sgVarEditor, int32_t, int32_t) override;
    void HideEditor() override {}
    void DrawValue(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow, QPainter *Canvas) override;
    // Enter or space toggles.
    void PropKeyPress(QChar Key) override;
    // Toggles when the grid's last mouse press lies on the glyph.
    void PropMouseDown(int32_t ACol, int32_t ARow) override;
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
    QString SpaceStr() const { return FSpaceStr; }

private:
    QPointer<QTableWidget> FPropEd;
    bool FVal = false;
    QString FSpaceStr;
};

// The shortest run of spaces at least 16 pixels wide in the grid's font.
QString GlyphPadding(const QTableWidget *Grid);

// Where the grid saw its last mouse press, in its viewport's coordinates;
// the grid records it before it passes a click on.
QPoint GridPressPos(const QTableWidget *Grid);
void GridSetPressPos(QTableWidget *Grid, const QPoint &Pos);
