#pragma once
// A bounded floating-point row. The value maps linearly onto the track bar's
// range: the minimum to TrackMin, the maximum to TrackMax.
#include "services/VarEditBox.h"

class TVarDoubleMinMax : public TVarDouble {
public:
    // The value is varVal held to the bounds (the bounds are not checked
    // against each other).
    TVarDoubleMinMax(const QString &varName, const QString &varIdent, double varVal, double varMin, double varMax,
                     int32_t Precision, int32_t Digits, int32_t TrackMin, int32_t TrackMax, bool isWithButton);

    double GetMinVal() const { return FMin; }
    double GetMaxVal() const { return FMax; }
    void SetMinVal(double val) { FMin = val; }
    void SetMaxVal(double val) { FMax = val; }
    int32_t TrackMin() const { return FTrackMin; }
    int32_t TrackMax() const { return FTRackMax; }
    bool IsWithButton() const { return FIsWithButton; }

    // Equal bounds give TrackMin (and the minimum back).
    int32_t ValueToTrackPos() const;
    double TrackPosToValue(int32_t Position) const;

    // Enter stores the typed value held to the bounds; a text that is no
    // number, the emptied box included, stores the minimum.
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;

private:
    double FMin;
    double FMax;
    int32_t FTrackMin;
    int32_t FTRackMax;
    bool FIsWithButton;
    double FStartValue = 0;
};
