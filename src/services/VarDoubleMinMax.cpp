/*
 * Keeps a bounded number in step with a text box and a track bar. The row converts between value
 * and track position and opens or closes the editor; the editor turns typed text and track moves
 * into values for the row. Typed text goes through ApplyValue, while a track move is stored first,
 * written to the box and then read back by ApplyValue. Code that positions the track itself blocks
 * its signals, because a track position is coarser than the value.
 */
#include "services/VarDoubleMinMax.h"

#include "core/Format_L.h"
#include "platform/FormatSettings.h"
#include "services/ServiceFunctions.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// The row.

TVarDoubleMinMax::TVarDoubleMinMax(const QString &varName, const QString &varIdent, double varVal, double varMin,
                                   double varMax, int32_t Precision, int32_t Digits, int32_t TrackMin,
                                   int32_t TrackMax, bool isWithButton)
    : TVarDouble(varName, varIdent, varVal, Precision, Digits), FMin(varMin), FMax(varMax), FTrackMin(TrackMin),
      FTRackMax(TrackMax), FIsWithButton(isWithButton)
{
    // Assigned directly, so holding the value to the bounds reports no change: with bounds 0 and
    // 10, 12 becomes 10.
    if (varVal < varMin)
        FVal = varMin;
    else if (varVal > varMax)
        FVal = varMax;
}

TVarDoubleMinMax::~TVarDoubleMinMax()
{
    delete FEd;
}

// With bounds 0 to 10 and a track of 0 to 100, 2.5 gives 0 + 2.5 * 100 / 10 = 25. The track may
// run backwards: from 100 to 0 the same value gives 75. The track's length is taken in double
// because the difference of two 32-bit ends can overflow.
int32_t TVarDoubleMinMax::ValueToTrackPos(double Value) const
{
    if (!(FMax != FMin))
        return FTrackMin;
    const double P = FTrackMin + (Value - FMin) * (double(FTRackMax) - FTrackMin) / (FMax - FMin);
    if (!std::isfinite(P))
        return FTrackMin;
    // A value far outside the bounds can map beyond 32 bits, and casting such a double is
    // undefined, so the clamp comes first.
    return static_cast<int32_t>(std::clamp(std::nearbyint(P), double(INT32_MIN), double(INT32_MAX)));
}

// The inverse of ValueToTrackPos except for rounding: with bounds 0 to 10 and a track of 0 to 100,
// 2.54 sits at position 25, which comes back as 2.5.
double TVarDoubleMinMax::TrackPosToValue(int32_t Position) const
{
    if (FTRackMax == FTrackMin)
        return FMin;
    return FMin + (double(Position) - FTrackMin) * (FMax - FMin) / (double(FTRackMax) - FTrackMin);
}

void TVarDoubleMinMax::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    if (MinMaxOpen(this, FEd, sgVarEditor, ACol, ARow, FIsWithButton) == nullptr)
        return;
    {
        const QSignalBlocker Quiet(FEd->FTrack);
        // A slider needs its lower end first, even for a track that runs backwards, and holds its
        // value to its current range, so the range is set before the position.
        FEd->FTrack->setRange(std::min(FTrackMin, FTRackMax), std::max(FTrackMin, FTRackMax));
        FEd->FTrack->setValue(ValueToTrackPos());
    }
    FEd->FEdit->setText(ToString());
    MinMaxFocusEdit(FEd->FEdit);
}

void TVarDoubleMinMax::HideEditor()
{
    // The temporary shared pointer keeps a shared row alive until the call returns.
    MinMaxClose(FEd, weak_from_this().lock());
}

// ---------------------------------------------------------------------------
// The editor.

TVarDoubleMinMaxEditor::TVarDoubleMinMaxEditor(TVarDoubleMinMax *VarInst)
    : TMinMaxEditor(VarInst->FIsWithButton), FVarInst(VarInst)
{
}

void TVarDoubleMinMaxEditor::Init()
{
    TMinMaxEditor::Init();
    FVal = FVarInst->GetVariableVal();
    const QSignalBlocker Quiet(FTrack);
    FTrack->setValue(FVarInst->ValueToTrackPos());
}

// Comma and dot are both replaced, through the reference, by the separator that ApplyValue later
// parses with.
bool TVarDoubleMinMaxEditor::AcceptKey(QChar &Key) const
{
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
        Key = FormatSettings.DecimalSeparator;
        return true;
    }
    return MinMaxIntegerKey(Key);
}

// Only the editor's own FVal moves here; the row keeps its value until ApplyValue runs.
void TVarDoubleMinMaxEditor::EditKeyUp()
{
    if (FEdit == nullptr || !FEdit->text().isEmpty())
        return;
    // An emptied box stands for the minimum; the track shows it quietly so
    // that the box stays empty for the next number to be typed.
    FVal = FVarInst->FMin;
    const QSignalBlocker Quiet(FTrack);
    FTrack->setValue(FVarInst->ValueToTrackPos(FVarInst->FMin));
}

void TVarDoubleMinMaxEditor::TrackChange()
{
    FVarInst->SetVariableVal(FVarInst->TrackPosToValue(FTrack->value()));
    // The client told may have closed the editor.
    if (FVarInst->FEd != this)
        return;
    FEdit->setText(FVarInst->ToString());
    MinMaxFocusEdit(FEdit);
    ApplyValue(false);
}

void TVarDoubleMinMaxEditor::ApplyValue(bool bClose)
{
    if (bClose)
        HideTrack();
    // Preset because the result of the parse is not checked: a text that is no number leaves the
    // minimum in V.
    double V = FVarInst->FMin;
    TryStrToFloat(FEdit->text(), V, FormatSettings.DecimalSeparator);
    MinMaxStore(FVarInst, FVal, V, FVarInst->FMin, FVarInst->FMax, bClose);
}

void TVarDoubleMinMaxEditor::CancelEdit()
{
    FVal = FStartValue;
    CancelTo(FloatToStr(FStartValue));
}
