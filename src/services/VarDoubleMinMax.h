#pragma once
// A bounded floating-point row, edited with an edit box and a track bar. The
// value maps linearly onto the track bar's range: the minimum to TrackMin,
// the maximum to TrackMax. Enter stores the typed value held to the bounds
// (a text that is no number, the emptied box included, stores the minimum);
// Esc puts back the value the row had when the editor opened; track moves are
// stored as they happen. Closing the editor drops a typed value not confirmed
// with Enter, except while the drop-down panel is open, where it is stored.
#include "services/VarEditBox.h"
#include "services/VarMinMaxEditor.h"

class TVarDoubleMinMaxEditor;

class TVarDoubleMinMax : public TVarDouble {
public:
    // The value is varVal held to the bounds (the bounds are not checked
    // against each other).
    TVarDoubleMinMax(const QString &varName, const QString &varIdent, double varVal, double varMin, double varMax,
                     int32_t Precision, int32_t Digits, int32_t TrackMin, int32_t TrackMax, bool isWithButton);
    ~TVarDoubleMinMax() override;

    double GetMinVal() const { return FMin; }
    double GetMaxVal() const { return FMax; }
    void SetMinVal(double val) { FMin = val; }
    void SetMaxVal(double val) { FMax = val; }
    int32_t TrackMin() const { return FTrackMin; }
    int32_t TrackMax() const { return FTRackMax; }
    bool IsWithButton() const { return FIsWithButton; }

    // Equal bounds give TrackMin (and the minimum back).
    int32_t ValueToTrackPos() const { return ValueToTrackPos(FVal); }
    int32_t ValueToTrackPos(double Value) const;
    double TrackPosToValue(int32_t Position) const;

    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    TVarDoubleMinMaxEditor *MinMaxEditor() const { return FEd; }
    QTableWidget *PropEd() const { return FPropEd; }

private:
    friend class TVarDoubleMinMaxEditor;

    QPointer<QTableWidget> FPropEd;
    double FMin;
    double FMax;
    int32_t FTrackMin;
    int32_t FTRackMax;
    TVarDoubleMinMaxEditor *FEd = nullptr;
    bool FIsWithButton;
};

class TVarDoubleMinMaxEditor : public TMinMaxEditor {
public:
    explicit TVarDoubleMinMaxEditor(TVarDoubleMinMax *VarInst);

    void Init();
    void EditKeyUp() override;
    void TrackChange() override;
    void ApplyValue(bool bClose) override;
    void CancelEdit() override;

    double FStartValue = 0;
    double FVal = 0;
    TVarDoubleMinMax *FVarInst;

protected:
    QString InlineEditWidthText() const override { return QStringLiteral("0123456789"); }
    bool AcceptKey(QChar &Key) const override;
};
