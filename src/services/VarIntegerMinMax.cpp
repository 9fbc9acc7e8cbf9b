/*
 * Runs a bounded integer row and its editor, in which an edit box and a track bar show one value.
 * The track counts in steps of Coeff() units, while the edit box holds the real number. Track
 * moves are written to the edit box first, and ApplyValue then parses that text, so typed and
 * dragged values reach the row by the same path through MinMaxStore.
 */
#include "services/VarIntegerMinMax.h"

#include "core/Format_L.h"
#include "services/ServiceFunctions.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

// ---------------------------------------------------------------------------
// The row.

TVarIntegerMinMax::TVarIntegerMinMax(const QString &varName, const QString &varIdent, int32_t varVal,
                                     int32_t varMin, int32_t varMax, bool isWithButton)
    : TVarInteger(varName, varIdent), FMin(varMin), FMax(varMax), FIsWithButton(isWithButton)
{
    // Both tests look at the given value, so with the bounds the wrong way
    // round a value between them ends at the maximum.
    if (varVal < varMin)
        SetVariableVal(varMin);
    // With varMin 10, varMax 0 and varVal 5, the test above stores 10 and this one then stores 0.
    if (varMax < varVal)
        SetVariableVal(varMax);
    if (varMin <= varVal && varVal <= varMax)
        SetVariableVal(varVal);
}

TVarIntegerMinMax::~TVarIntegerMinMax()
{
    // Drops the editor without storing what was typed, unlike HideEditor.
    delete FEd;
}

void TVarIntegerMinMax::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    // A null answer means the editor was closed again during layout, so FEd must not be used.
    if (MinMaxOpen(this, FEd, sgVarEditor, ACol, ARow, FIsWithButton) == nullptr)
        return;
    {
        // Unblocked, setting the range or value would run TrackChange and round the row: with a
        // coefficient of 5, 17 sits at track position 3, which would be written back as 15.
        const QSignalBlocker Quiet(FEd->FTrack);
        FEd->FTrack->setRange(FMin / Coeff(), FMax / Coeff());
        FEd->FTrack->setValue(FVal / Coeff());
        FEd->FTrack->setPageStep(1);
    }
    FEd->FEdit->setText(ToString());
    MinMaxFocusEdit(FEd->FEdit);
}

void TVarIntegerMinMax::HideEditor()
{
    // The locked reference keeps the row alive while a client told of the stored value may drop
    // its own; FEd is a member of that row.
    MinMaxClose(FEd, weak_from_this().lock());
}

void TVarIntegerMinMax::DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) {}

void TVarIntegerMinMax::PropKeyPress(QChar) {}

void TVarIntegerMinMax::PropMouseDown(int32_t, int32_t) {}

void TVarIntegerMinMax::ChangeFieldName(const QString &stNewName)
{
    FName = stNewName;
}

// ---------------------------------------------------------------------------
// The editor.

TVarIntegerMinMaxEditor::TVarIntegerMinMaxEditor(TVarIntegerMinMax *VarInst)
    : TMinMaxEditor(VarInst->FIsWithButton), FVarInst(VarInst)
{
}

void TVarIntegerMinMaxEditor::Init()
{
    TMinMaxEditor::Init();
    FVal = FVarInst->GetVariableVal();
    const QSignalBlocker Quiet(FTrack);
    FTrack->setValue(FVal);
}

QString TVarIntegerMinMaxEditor::InlineEditWidthText() const
{
    // The extra digit leaves some room: a maximum of 100 gives the width of "1000".
    return QString::number(FVarInst->FMax) + QLatin1Char('0');
}

void TVarIntegerMinMaxEditor::EditKeyUp()
{
    if (FEdit == nullptr || !FEdit->text().isEmpty())
        return;
    FVal = FVarInst->FMin;
    // The track shows the minimum in its own units, and quietly: an emptied
    // edit box stays empty for the next number to be typed.
    const QSignalBlocker Quiet(FTrack);
    FTrack->setValue(FVarInst->FMin / FVarInst->Coeff());
}

void TVarIntegerMinMaxEditor::TrackChange()
{
    FVal = FTrack->value();
    // Set before ApplyValue, which reads the value back from this text. The product is formed in
    // 64 bits so that it cannot overflow.
    FEdit->setText(QString::number(int64_t(FTrack->value()) * FVarInst->Coeff()));
    MinMaxFocusEdit(FEdit);
    if (FVarInst->FSmoothApply)
        ApplyValue(false);
}

void TVarIntegerMinMaxEditor::TrackMouseUp()
{
    if (!FVarInst->FSmoothApply)
        ApplyValue(false);
}

void TVarIntegerMinMaxEditor::ApplyValue(bool bClose)
{
    // Hiding clears FVisible before the value is stored, so a client that closes the editor in
    // response does not make MinMaxClose apply it again.
    if (bClose)
        HideTrack();
    int32_t V = 0;
    if (!TryStrToInt(FEdit->text().trimmed(), V))
        V = FVarInst->FMin;
    MinMaxStore(FVarInst, FVal, V, FVarInst->FMin, FVarInst->FMax, bClose);
}

void TVarIntegerMinMaxEditor::CancelEdit()
{
    FVal = FStartValue;
    // The start value goes through ApplyValue like typed text, so it too is held to the current
    // bounds.
    CancelTo(QString::number(FVal));
}
