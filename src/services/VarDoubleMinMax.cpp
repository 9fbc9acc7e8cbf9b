#include "services/VarDoubleMinMax.h"

#include "core/Format_L.h"
#include "platform/FormatSettings.h"

#include <algorithm>
#include <cmath>

TVarDoubleMinMax::TVarDoubleMinMax(const QString &varName, const QString &varIdent, double varVal, double varMin,
                                   double varMax, int32_t Precision, int32_t Digits, int32_t TrackMin,
                                   int32_t TrackMax, bool isWithButton)
    : TVarDouble(varName, varIdent, varVal, Precision, Digits), FMin(varMin), FMax(varMax), FTrackMin(TrackMin),
      FTRackMax(TrackMax), FIsWithButton(isWithButton)
{
    if (varVal < varMin)
        FVal = varMin;
    else if (varVal > varMax)
        FVal = varMax;
}

int32_t TVarDoubleMinMax::ValueToTrackPos() const
{
    if (!(FMax != FMin))
        return FTrackMin;
    const double P = FTrackMin + (FVal - FMin) * (double(FTRackMax) - FTrackMin) / (FMax - FMin);
    if (!std::isfinite(P))
        return FTrackMin;
    return static_cast<int32_t>(std::clamp(std::nearbyint(P), double(INT32_MIN), double(INT32_MAX)));
}

double TVarDoubleMinMax::TrackPosToValue(int32_t Position) const
{
    if (FTRackMax == FTrackMin)
        return FMin;
    return FMin + (double(Position) - FTrackMin) * (FMax - FMin) / (double(FTRackMax) - FTrackMin);
}

void TVarDoubleMinMax::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    FStartValue = FVal;
    FEdS.Show(
        sgVarEditor, ACol, ARow, ekFloat, ToString(),
        [this](const QString &Text) {
            double V = FMin;
            TryStrToFloat(Text, V, FormatSettings.DecimalSeparator);
            if (FMax < V)
                V = FMax;
            if (FMin > V)
                V = FMin;
            SetVariableVal(V);
        },
        [this] { SetVariableVal(FStartValue); });
}
