#pragma once
// A bounded integer row, edited in place with an edit box and a track bar.
//
// Two editor styles: an edit box with a drop-down button that opens a panel
// with the track bar below (or above) the cell, or the edit box and the track
// bar side by side in the cell. In the edit box Enter stores the typed value
// (held to the bounds; text that is no integer stores the minimum) and Esc
// puts back the value the row had when the editor opened. Closing the editor
// drops a typed value not confirmed with Enter, except while the drop-down
// panel is open, where it is stored. Track-bar moves are stored at once, or
// at the mouse release when SmoothApply is off.
#include "services/VarInteger.h"
#include "services/VarMinMaxEditor.h"

#include <QtCore/QPointer>

class TVarIntegerMinMaxEditor;

class TVarIntegerMinMax : public TVarInteger {
public:
    // The value is varVal held to the bounds (with bounds the wrong way round
    // a value between them ends at varMax). No client is told.
    TVarIntegerMinMax(const QString &varName, const QString &varIdent, int32_t varVal, int32_t varMin,
                      int32_t varMax, bool isWithButton);
    ~TVarIntegerMinMax() override;

    int32_t GetMinVal() const { return FMin; }
    int32_t GetMaxVal() const { return FMax; }
    // A bound alone; the value is left as it is.
    void SetMinVal(int32_t val) { FMin = val; }
    void SetMaxVal(int32_t val) { FMax = val; }

    bool SmoothApply() const { return FSmoothApply; }
    void SetSmoothApply(bool Value) { FSmoothApply = Value; }
    // The track bar moves in steps of this many value units (below 1 counts
    // as 1).
    int32_t ViewCoeff() const { return FViewCoeff; }
    void SetViewCoeff(int32_t Value) { FViewCoeff = Value; }
    bool IsWithButton() const { return FIsWithButton; }

    // Opens the editor over cell (ACol, ARow), closing an open one first.
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    void DrawValue(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow, QPainter *Canvas) override;
    void PropKeyPress(QChar Key) override;
    void PropMouseDown(int32_t ACol, int32_t ARow) override;
    void ChangeFieldName(const QString &stNewName) override;

    // The open editor, null while closed.
    TVarIntegerMinMaxEditor *Editor() const { return FEd; }
    QTableWidget *PropEd() const { return FPropEd; }

private:
    friend class TVarIntegerMinMaxEditor;

    int32_t Coeff() const { return FViewCoeff < 1 ? 1 : FViewCoeff; }

    QPointer<QTableWidget> FPropEd;
    int32_t FMin = 0;
    int32_t FMax = 0;
    TVarIntegerMinMaxEditor *FEd = nullptr;
    bool FIsWithButton = false;
    bool FSmoothApply = true;
    int32_t FViewCoeff = 1;
};

// The in-place editor of one bounded integer row, owned by the row.
class TVarIntegerMinMaxEditor : public TMinMaxEditor {
public:
    explicit TVarIntegerMinMaxEditor(TVarIntegerMinMax *VarInst);

    void Init();
    void EditKeyUp() override;
    void TrackChange() override;
    void TrackMouseUp() override;
    void ApplyValue(bool bClose) override;
    void CancelEdit() override;

    int32_t FStartValue = 0;
    int32_t FVal = 0;
    TVarIntegerMinMax *FVarInst;

protected:
    QString InlineEditWidthText() const override;
    bool AcceptKey(QChar &Key) const override { return MinMaxIntegerKey(Key); }
};
