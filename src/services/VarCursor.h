#pragma once
// Cursor rows: the standard cursor's name, chosen in a drop-down list that
// shows each cursor's picture.
#include "services/VarCustomEnum.h"

// The 22 standard cursor names in lookup order (crSizeAll and crSize share
// -22; the first name wins).
struct TCursorIdent {
    int16_t Value;
    const char *Name;
};
constexpr int32_t CursorIdentCount = 22;
extern const TCursorIdent CursorIdents[CursorIdentCount];

// The cursor's name, or its number in decimal.
QString CursorToString(int16_t Cursor);
// A name (letter case ignored) or a decimal number in the 16-bit range.
bool StringToCursor(const QString &Text, int16_t &Cursor);

class TVarCursor : public TVariable {
public:
    TVarCursor(const QString &varName, const QString &varIdent, int16_t varVal);
    ~TVarCursor() override;

    int16_t GetVariableVal() const { return FVal; }
    void SetVariableVal(int16_t val);

    QString ToString() override { return CursorToString(FVal); }
    QString ToDisplayStr() override { return ToString(); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    void DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) override {}
    void PropKeyPress(QChar) override {}
    void PropMouseDown(int32_t, int32_t) override {}
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
    TVarComboEditor *Editor() const { return FEd; }

private:
    void Commit();
    void Cancel();
    // Selects the item of a cursor; false when none has it.
    bool SelectIn(int16_t Cursor);

    QPointer<QTableWidget> FPropEd;
    int16_t FVal;
    QPointer<TVarComboEditor> FEd;
    int16_t FStartValue = 0;
};
