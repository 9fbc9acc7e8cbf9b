#pragma once
// The measurement window's report options and the parameters selected for its
// summary, program-wide. A summary parameter is named by the untranslated
// text of its column ("<$Length$>").
#include <QtCore/QString>
#include <array>

inline constexpr int MeasureSummaryCount = 61;
// The summary keys in column order.
extern const std::array<const char *, MeasureSummaryCount> MeasureSummaryKeys;

bool MeasureGetCopyCaptions();
void MeasureSetCopyCaptions(bool Value);
bool MeasureGetCalcStatistic();
void MeasureSetCalcStatistic(bool Value);
// False for an unknown key.
bool MeasureGetSummaryParam(const QString &Key);
bool MeasureSetSummaryParam(const QString &Key, bool Selected);
// Selects every parameter when none is selected.
void MeasureCheckSummaryParams();

// Start values: captions and statistics on, every parameter selected.
void MeasureParamsInit();
void MeasureParamsDone();
