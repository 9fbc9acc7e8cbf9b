#pragma once
// The measurement parameter table: for every measurable tool type the
// parameters (columns) it has, in order, and one summary row (type 24) with
// every parameter, which carries the user's selection and is the column set
// of the exported tables. A parameter is named by its caption key, the
// untranslated caption with its translation marks ("<$Length$>", or
// "<$X$>0"); columns are headed by the translated caption.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <vector>

struct TParam {
    int32_t nIndParam = 0;
    QString strNameParam;
    bool bSelectParam = true;
    bool bVisibleParam = true;
};

struct TToolTypeRec {
    int32_t nIndToolType = 0;
    QString strNameToolType; // translated when the row was built
    std::vector<TParam> Param;
    bool bVisibleToolType = false;
};

struct TMeasuringParamTable {
    std::vector<TToolTypeRec> ToolTypeRec;
    bool bCalcStatistic = false; // "Statistics by columns"
    bool bCopyCaptions = true;  // "Captions"
    int32_t nActiveToolType = 0;
    bool bSummaryByColor = false;
};

extern TMeasuringParamTable MeasureParams;

// The pseudo tool type of the summary row.
inline constexpr int32_t MeasureSummaryType = 24;

extern const std::array<const char *, 4> MeasureCommonCaptions;
extern const std::array<const char *, 52> MeasureParamCaptions;
extern const std::array<const char *, 7> MeasureStatCaptions;
extern const std::array<const char *, 4> MeasureColorCaptions;

inline constexpr int MeasureSummaryCount = 61;
// The summary keys in the order of the configuration file's keys.
extern const std::array<const char *, MeasureSummaryCount> MeasureSummaryKeys;

// Builds the default table: the rows of the tool types 0..7, 9..13, 16, 19
// and the summary, every parameter selected and visible; report options off.
void MeasureInitParamTable();
void MeasureAddToolType(int32_t ToolType, const QStringList &Names, bool WithStat);
void MeasureAddParam(int32_t Row, const QString &Name);
// The row of a tool type; -1 when it has none.
int32_t MeasureFindToolType(int32_t ToolType);
// Row must be a row (ERangeError otherwise).
bool MeasureParamIndexValid(int32_t Row, int32_t Col);
bool MeasureParamExists(int32_t Row, int32_t Col);
QString MeasureGetParamName(int32_t Row, int32_t Col);
// The first parameter of the row whose key is Key exactly; -1 when none.
int32_t MeasureFindParam(int32_t Row, const QString &Key);
// The first parameter of the type's row whose translated caption is Text,
// the letters A to Z compared without regard to case; -1 when none.
int32_t MeasureFindParamText(int32_t ToolType, const QString &Text);
// The summary parameter whose translated caption is Key's translation; false
// (nothing changed) when there is none.
bool MeasureGetSummaryParam(const QString &Key);
bool MeasureSetSummaryParam(const QString &Key, bool Selected);

bool MeasureGetCopyCaptions();
void MeasureSetCopyCaptions(bool Value);
bool MeasureGetCalcStatistic();
void MeasureSetCalcStatistic(bool Value);
// Selects every summary parameter when none is selected, then gives every
// row's parameters the selection of the summary parameter of the same key.
void MeasureSelectFromSummary();
// Empties the rows.
void MeasureFreeTables();

// Module start: the default table. End: the table emptied.
void MeasureParamsInit();
void MeasureParamsDone();
