#pragma once
// Colour rows: a swatch over the padding, the colour's name after it, edited
// in a drop-down list of colour swatches. The named-colour row lists only
// the colours added to it.
#include "core/Colors_L.h"
#include "services/VarCustomEnum.h"

#include <vector>

struct TCustomColor {
    TColor FVal = clBlack;
    QString FName;
};

// Which colours the colour editor lists.
enum : uint32_t {
    cbStandardColors = 0x1, // the sixteen standard colours
    cbExtendedColors = 0x2, // MoneyGreen, SkyBlue, Cream, MedGray
    cbSystemColors = 0x4,
    cbIncludeNone = 0x8,
    cbCustomColors = 0x10, // the row's own named colours
};

class TVarColor : public TVarPlain {
public:
    TVarColor(QTableWidget *sgVarEditor, const QString &varName, const QString &varIdent, TColor varVal);

    TColor GetVariableVal() const { return FVal; }
    void SetVariableVal(TColor val);

    // The padding, then the colour's name less "cl", or "$" and its eight hex
    // digits less the first two characters.
    QString ToString() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override { FEdS.Hide(); }
    // A 12-pixel swatch, outlined in black, while the value column is in view.
    void DrawValue(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow, QPainter *Canvas) override;
    TVarComboEditor *Editor() const { return FEdS.Editor(); }

protected:
    // The colours the editor lists, in order.
    virtual std::vector<TCustomColor> EditorColors() const;

private:
    void SelectIn(TColor Color);

    TColor FVal;
    TComboEditSession FEdS;
    TColor FStartValue = clBlack;
    QString FSpaceStr;
};

class TVarCustomColor : public TVarColor {
public:
    using TVarColor::TVarColor;
    void SetColorEditorStyle(uint32_t Style) { FEditorStyle = Style; }
    uint32_t ColorEditorStyle() const { return FEditorStyle; }
    void AddColorToEditor(const QString &NameColor, TColor Color) { FValues.push_back({Color, NameColor}); }
    void ClearColorToEditor() { FValues.clear(); }
    const std::vector<TCustomColor> &Values() const { return FValues; }

protected:
    std::vector<TCustomColor> EditorColors() const override { return FValues; }

private:
    std::vector<TCustomColor> FValues;
    uint32_t FEditorStyle = cbCustomColors;
};
