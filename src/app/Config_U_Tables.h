/*
 * Ties the names of keys in the configuration file to fields of tConfigProg, so that repetitive
 * groups of switches and colours can be handled in a loop instead of line by line. Each table
 * entry pairs a name with a pointer to member, and a user reaches the field with R.*Field on
 * whichever record it has. The reader and the writer walk the same tables, so one new entry is
 * both stored and loaded. The position of an entry also carries meaning: some defaults and the
 * tool types depend on it, so entries should not be reordered or inserted without checking the
 * loops that use them.
 */
#pragma once
// The key tables of a configuration record shared by its file, its capture
// and its applying (the configuration unit's own header).
#include "core/Config_H.h"
#include "imagebuffer/ImgView_L.h"

#include <array>

// Item types the main buffer can have.
inline bool CfgIsBuffDataType(int32_t T)
{
    // The values have gaps, so a simple range test will not do. The key reader replaces any type
    // refused here by 9, which must therefore stay in this list.
    return T == 3 || T == 8 || T == 9 || T == 13 || T == 15;
}

// Pairs a key with a bool field. Field holds no address of its own; it selects a member and needs
// a record to give a value.
struct TCfgBoolKey {
    // The last part of the path only; the loop that walks the table puts the group in front, as in
    // "ToolVisibility/" and "ToolLineVisible". It must be plain Latin-1 without a slash, because a
    // slash would start another element level.
    const char *Name;
    bool tConfigProg::*Field;
};
// Like TCfgBoolKey, for colours held as uint32. The type of Field keeps a colour from being put in
// a table of switches by mistake.
struct TCfgColorKey {
    const char *Name;
    uint32_t tConfigProg::*Field;
};
// A "Tools" switch; Default null reads false.
struct TCfgToolsKey {
    const char *Name;
    // An int32 switch, not a bool: the reader sets it to -1 or 0, and any non-zero value is
    // written as true.
    int32_t tConfigProg::*Field;
    // A function and not a value, so the default is worked out when the keys are visited and can
    // follow the program's state at that moment. A null pointer is tested before the call and
    // means false.
    bool (*Default)();
};

// Supplies the default of "NameVisible", the one entry of CfgToolsKeys whose default is not null.
// It is declared ahead of the table because the table takes its address.
bool CfgDefNameVisible();

// "Measure/TableOption": options, then the summary columns in column order.
inline const std::array<TCfgBoolKey, 63> CfgMeasureKeys = {{
    {"Caption_Visible", &tConfigProg::cfgMeasureCaptionVis},
    {"Calc_Stat_Visible", &tConfigProg::cfgMeasureStatCalcVis},
    {"Image", &tConfigProg::cfgMeasureImgName},
    {"Tool", &tConfigProg::cfgMeasureToolType},
    {"N", &tConfigProg::cfgMeasureToolInd},
    {"Units", &tConfigProg::cfgMeasureToolUnits},
    {"DX", &tConfigProg::cfgMeasureDX},
    {"DY", &tConfigProg::cfgMeasureDY},
    {"X", &tConfigProg::cfgMeasureX},
    {"Y", &tConfigProg::cfgMeasureY},
    {"X0", &tConfigProg::cfgMeasureX0},
    {"Y0", &tConfigProg::cfgMeasureY0},
    {"X1", &tConfigProg::cfgMeasureX1},
    {"Y1", &tConfigProg::cfgMeasureY1},
    {"X2", &tConfigProg::cfgMeasureX2},
    {"Y2", &tConfigProg::cfgMeasureY2},
    {"Intensity", &tConfigProg::cfgMeasureI},
    {"Length", &tConfigProg::cfgMeasureLength},
    {"Angle", &tConfigProg::cfgMeasureAngle},
    {"Width", &tConfigProg::cfgMeasureWidth},
    {"Height", &tConfigProg::cfgMeasureHeight},
    {"Perimeter", &tConfigProg::cfgMeasurePerimeter},
    {"Left", &tConfigProg::cfgMeasureLeft},
    {"Right", &tConfigProg::cfgMeasureRight},
    {"Top", &tConfigProg::cfgMeasureTop},
    {"Bottom", &tConfigProg::cfgMeasureBottom},
    {"Points", &tConfigProg::cfgMeasurePoints},
    {"Radius", &tConfigProg::cfgMeasureRadius},
    {"Radius1", &tConfigProg::cfgMeasureRadius1},
    {"Radius2", &tConfigProg::cfgMeasureRadius2},
    {"SurfaceArea", &tConfigProg::cfgMeasureSurfArea},
    {"VolumeSolid", &tConfigProg::cfgMeasureVolSolid},
    {"Circuit", &tConfigProg::cfgMeasureCircuit},
    {"Circuit1", &tConfigProg::cfgMeasureCircuit1},
    {"Circuit2", &tConfigProg::cfgMeasureCircuit2},
    {"Thickness", &tConfigProg::cfgMeasureThickness},
    {"Diameter", &tConfigProg::cfgMeasureDiameter},
    {"CenterX", &tConfigProg::cfgMeasureCenterX},
    {"CenterY", &tConfigProg::cfgMeasureCenterY},
    {"RadiusA", &tConfigProg::cfgMeasureSemiAxisA},
    {"RadiusB", &tConfigProg::cfgMeasureSemiAxisB},
    {"Area", &tConfigProg::cfgMeasureArea},
    {"AreaStripe", &tConfigProg::cfgMeasureAreaStripe},
    {"Text", &tConfigProg::cfgMeasureText},
    {"Min", &tConfigProg::cfgMeasureMin},
    {"Max", &tConfigProg::cfgMeasureMax},
    {"Mean", &tConfigProg::cfgMeasureMean},
    {"Sum", &tConfigProg::cfgMeasureSum},
    {"RMS", &tConfigProg::cfgMeasureRMS},
    {"AreaQuota", &tConfigProg::cfgMeasureAreaQuota},
    {"SumQuota", &tConfigProg::cfgMeasureSumQuota},
    {"FirstSegment", &tConfigProg::cfgMeasureFirstSegment},
    {"SecondSegment", &tConfigProg::cfgMeasureSecondSegment},
    {"ActivePoint", &tConfigProg::cfgMeasureActivePoint},
    {"NodeWhite", &tConfigProg::cfgMeasureNodeWhite},
    {"NodeYellow", &tConfigProg::cfgMeasureNodeYellow},
    {"NodeLime", &tConfigProg::cfgMeasureNodeLime},
    {"NodeRed", &tConfigProg::cfgMeasureNodeRed},
    {"NodeBlue", &tConfigProg::cfgMeasureNodeBlue},
    {"NodeFuchsia", &tConfigProg::cfgMeasureNodeFuchsia},
    {"NodeAqua", &tConfigProg::cfgMeasureNodeAqua},
    {"NodeYellowRed", &tConfigProg::cfgMeasureNodeYellowRed},
    {"NodeLimeAqua", &tConfigProg::cfgMeasureNodeLimeAqua},
}};

// "ToolVisibility": all tools, then tool types 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16.
inline const std::array<TCfgBoolKey, 15> CfgToolVisKeys = {{
    {"AllToolVisible", &tConfigProg::cfgAllToolVis},
    {"ToolCursorVisible", &tConfigProg::cfgToolCursorVis},
    {"ToolLineVisible", &tConfigProg::cfgToolLineVis},
    {"ToolRectVisible", &tConfigProg::cfgToolRectVis},
    {"ToolStripeVisible", &tConfigProg::cfgToolStripeVis},
    {"ToolPolygonVisible", &tConfigProg::cfgToolPolygonVis},
    {"ToolMarkerVisible", &tConfigProg::cfgToolMarkerVis},
    {"ToolDblCircleVisible", &tConfigProg::cfgToolDblCirVis},
    {"ToolBlobVisible", &tConfigProg::cfgToolBlobVis},
    {"ToolLnStripeVisible", &tConfigProg::cfgToolLnStripeVis},
    {"ToolCircleVisible", &tConfigProg::cfgToolCircleVis},
    {"ToolSectorVisible", &tConfigProg::cfgToolSectorVis},
    {"ToolEllipseVisible", &tConfigProg::cfgToolEllipseVis},
    {"ToolPolylineVisible", &tConfigProg::cfgToolPolylineVis},
    {"ToolAfinegridVisible", &tConfigProg::cfgToolAfineGridVis},
}};

// "ToolTypeColors": tool types 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16.
inline const std::array<TCfgColorKey, 14> CfgToolColorKeys = {{
    {"ToolCursorColor", &tConfigProg::cfgToolCursorColor},
    {"ToolLineColor", &tConfigProg::cfgToolLineColor},
    {"ToolRectColor", &tConfigProg::cfgToolRectColor},
    {"ToolStripeColor", &tConfigProg::cfgToolStripeColor},
    {"ToolPolygonColor", &tConfigProg::cfgToolPolygonColor},
    {"ToolMarkerColor", &tConfigProg::cfgToolMarkerColor},
    {"ToolDblCircleColor", &tConfigProg::cfgToolDblCirColor},
    {"ToolBlobColor", &tConfigProg::cfgToolBlobColor},
    {"ToolLnStripeColor", &tConfigProg::cfgToolLnStripeColor},
    {"ToolCircleColor", &tConfigProg::cfgToolCircleColor},
    {"ToolSectorColor", &tConfigProg::cfgToolSectorColor},
    {"ToolEllipseColor", &tConfigProg::cfgToolEllipseColor},
    {"ToolPolylineColor", &tConfigProg::cfgToolPolylineColor},
    {"ToolAfinegridColor", &tConfigProg::cfgToolAfineGridColor},
}};
// Gives the tool type for each entry of CfgToolColorKeys by position; types 8, 14 and 15 have no
// key. Entry 8 is type 9, so "ToolLnStripeColor" belongs to type 9. In CfgToolVisKeys the same
// tool stands one place later, at entry 9, because entry 0 there is the switch for all tools. A
// new tool needs its entry at the matching place in all three arrays, or the colours and switches
// after it go to the wrong types.
inline constexpr std::array<int32_t, 14> CfgToolTypesOfKeys = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16};

// "Tools" switches before the panels of the image buffer, in file order.
inline const std::array<TCfgToolsKey, 27> CfgToolsKeys = {{
    {"NegToolVisible", &tConfigProg::fNegToolVisible, nullptr},
    {"PercentToolVisible", &tConfigProg::fPercentToolVisible, nullptr},
    {"HistogToolVisible", &tConfigProg::fHistogToolVisible, nullptr},
    {"PreviewBtnToolVisible", &tConfigProg::fPreviewBtnToolVisible, nullptr},
    {"NameVisible", &tConfigProg::fNameVisible, CfgDefNameVisible},
    {"FFTToolVisible", &tConfigProg::fFFTToolVisible, nullptr},
    {"ConfignToolVisible", &tConfigProg::fConfignToolVisible, nullptr},
    {"AccumulnToolVisible", &tConfigProg::fAccumulnToolVisible, nullptr},
    {"CorrectnToolVisible", &tConfigProg::fCorrectnToolVisible, nullptr},
    {"ExpToolVisible", &tConfigProg::fExpToolVisible, nullptr},
    {"AutoExpToolVisible", &tConfigProg::fAutoExpToolVisible, nullptr},
    {"ScanToolVisible", &tConfigProg::fScanToolVisible, nullptr},
    {"RoiToolVisible", &tConfigProg::fRoiToolVisible, nullptr},
    {"CalcToolVisible", &tConfigProg::fCalcToolVisible, nullptr},
    {"MinMaxHistToolVisible", &tConfigProg::fMinMaxHistToolVisible, nullptr},
    {"MinMaxHistCtrlVisible", &tConfigProg::fMinMaxHistCtrlVisible, nullptr},
    {"SynchMode", &tConfigProg::cfg_ImgWndSynchMode, nullptr},
    {"MagnifTool", &tConfigProg::fMagnifToolVisible, nullptr},
    {"HighVoltageVisible", &tConfigProg::fHighVoltageVisible, nullptr},
    {"TEMModeVisible", &tConfigProg::fTEMModeVisible, nullptr},
    {"ResolutionVisible", &tConfigProg::fResolutionVisible, nullptr},
    {"WhiteBalanceVisible", &tConfigProg::fWhiteBalanceVisible, nullptr},
    {"GammaCorrectionVisible", &tConfigProg::fGammaCorrectnVisible, nullptr},
    {"ColorBalanceVisible", &tConfigProg::fColorBalanceVisible, nullptr},
    {"RuleVisible", &tConfigProg::fRuleVisible, nullptr},
    {"RunScanToolVisible", &tConfigProg::fRunScanToolVisible, nullptr},
    {"TimeLapseVisible", &tConfigProg::fTimeLapseVisible, nullptr},
}};

// The record's overlay fields and the overlay's settings.
TEmInfoSettings CfgToEmInfo(const tConfigProg &R);
// The opposite direction of CfgToEmInfo. Writing a file goes from the record through CfgToEmInfo,
// and reading comes back through this function, so an overlay field has to be handled in both to
// survive being saved and loaded. The logo bytes are stored by a separate step of the key list.
void CfgFromEmInfo(tConfigProg &R, const TEmInfoSettings &S);
