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

class TVarCursor : public TVarPlain {
public:
    TVarCursor(const QString &varName, const QString &varIdent, int16_t varVal);

    int16_t GetVariableVal() const { return FVal; }
    void SetVariableVal(int16_t val);

    QString ToString() override { return CursorToString(FVal); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override { FEdS.Hide(); }
    TVarComboEditor *Editor() const { return FEdS.Editor(); }

private:
    // Selects the item of a cursor; false when none has it.
    bool SelectIn(int16_t Cursor);

    int16_t FVal;
    TComboEditSession FEdS;
    int16_t FStartValue = 0;
};
