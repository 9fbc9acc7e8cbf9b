#pragma once
// The Measurement window's logic, free of widgets: the rows of its Active
// page and which of them a tool type shows, the values and units a tool puts
// into them, what a typed value does to the tool, the summary rows of its
// Summary page, and the refreshes the rest of the program calls. The window
// (Measuring_F) carries out the refreshes.
#include "core/ImgTool_H.h"
#include "core/Img_H.h"
#include "core/Type_H.h"
#include "measure/MeasureParams_L.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <cstdint>
#include <vector>

inline const char *const MeasuringFormSection = "MeasuringForm";
inline const char *const MeasuringFormGUID = "{CF0422F5-3C0C-4B11-88E2-CADB54149292}";

// ---- rows of the Active page ----

enum TMeasureGroup : int8_t { mgNone = -1, mgPoints, mgDimension, mgCoordinates, mgColors, mgStat };
struct TMeasureGroupDef {
    const char *Ident;
    const char *Caption;
};
// In creation order; the index is the TMeasureGroup.
extern const std::array<TMeasureGroupDef, 5> MeasureGroupDefs;

enum TMeasureRowKind : uint8_t { mrCount, mrNumber, mrText };
struct TMeasureRowDef {
    const char *Ident;
    const char *Caption;
    TMeasureGroup Group;
    TMeasureRowKind Kind;
    bool ReadOnly; // as created
};
inline constexpr int MeasureRowCount = 57;
extern const std::array<TMeasureRowDef, MeasureRowCount> MeasureRowDefs;

// The row's place in MeasureRowDefs; -1 for no row.
int32_t MeasureFindRowDef(const QString &Ident);
// The row parameter Key of tool type T shows; empty when it shows none. The
// seven statistics keys reach their rows for the types with a region.
QString MeasureParamRow(int32_t T, const QString &Key);
// Showing row Ident for the current tool type T: whether it is shown
// (Visible, except a Blob's "Measure.B", shown only when the active tool's
// SubType is not 0), its read-only state afterwards (-1 unchanged, 0
// editable, 1 read-only) and the group it unhides. False for no row.
bool MeasureRowRule(const QString &Ident, int32_t T, int32_t SubType, bool Visible, bool &Shown,
                    int32_t &ReadOnly, TMeasureGroup &Group);

// ---- values of the Active page ----

// One row's refresh: its value, and, when set, its number format and unit.
struct TMeasureCell {
    QString Ident;
    QVariant Value; // double, int or QString by the row's kind
    bool SetFormat = false;
    int32_t Precision = 7, Digits = 0;
    bool SetUnit = false;
    QString Unit;
};

// The page's texts and rows for the active tool of the current type of
// image Img: the window caption, the tool title, the rows of the type (none
// for a type without rows, HasRows false) and the seven statistics rows.
// Region statistics are counted only with WithStat and an active tool; the
// statistics rows are zero otherwise.
struct TMeasureActive {
    QString Caption;
    QString Title;
    int32_t ToolType = -1;
    int32_t Tool = -1;
    bool HasRows = false;
    bool StatCounted = false;
    std::vector<TMeasureCell> Cells;
};
void MeasureActiveValues(PImgBuffer Buff, int32_t Img, bool WithStat, TMeasureActive &Out);
// The parameter table follows the tools of the buffer's report images, and
// an open settings window shows it.
void MeasureRefreshParamTable(PImgBuffer Buff);
// The length unit text of the image's rows: "1/" before it for FFT and
// centred images.
QString MeasureLengthUnit(PImgBuffer Buff, int32_t Img);
// The translated name of a length unit code (clamped into the table).
QString MeasureUnitName(int32_t Unit);

// The values of a tool by parameter key as the summary rows take them: doubles,
// whole numbers and texts.
std::vector<std::pair<const char *, QVariant>> MeasureSummaryKeyValues(PImgBuffer Buff, int32_t Img, int32_t Type,
                                                                       int32_t Tool, const tInfoTool &Info);

// ---- typed values ----

// |X| < 10 x width and |Y| < 10 x height of the image, strictly.
bool MeasureInImageRange(PImgBuffer Buff, int32_t Img, double X, double Y);

enum TMeasureEdit : uint8_t { meNone, meApplied, meRefused };
// Applies the value V typed into row Ident to the active tool of the current
// type of image Img: moves, turns or resizes it. A refused value stores
// nothing. Repaint: the image is to be drawn again.
TMeasureEdit MeasureApplyValue(PImgBuffer Buff, int32_t Img, const QString &Ident, const QVariant &V,
                               bool &Repaint);

// ---- summary rows ----

// One tool of the Summary page: its texts by parameter key. A row belongs to
// a tool of one image of one buffer; the image's pixel array it was filled
// from tells an exchanged image.
struct TMeasureDataTool {
    PImgBuffer Buff = nullptr; // compared only, never followed
    int32_t nImg = -1;
    int32_t nGUIDTool = -1;
    int32_t hImg = 0;
    bool bVisTool = false;
    bool bNeedUpdate = false;
    int32_t nToolType = -1;
    double dArea = 0;
    uint32_t clToolColor = 0x1FFFFFFF;
    int64_t nOrder = 0; // when it was last gathered
    // By the key's place in MeasureSummaryKeys; a key the summary has no
    // column for is not kept.
    std::array<QString, MeasureSummaryCount> Texts;
    QString Text(const QString &Key) const;
};
extern std::vector<TMeasureDataTool> MeasureRowList;

void MeasureClearRow(TMeasureDataTool &Row);
bool MeasureRowIndexValid(int32_t Pos);
int32_t MeasureFindRow(PImgBuffer Buff, int32_t Img, int32_t Uid);
// The row's place among the listed rows; -1 when it is not listed.
int32_t MeasureRowItemIndex(PImgBuffer Buff, int32_t Img, int32_t Uid);
int32_t MeasureCountVisibleRows();
int32_t MeasureCountPendingRows();
// The tool's row, added when it has none; -1 for a tool without a UID.
int32_t MeasureAddToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool, bool NeedUpdate);
void MeasureMarkToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool);
// Every row: after a buffer switch or a change of the image order.
void MeasureMarkAllRows();
// The visible tools of the types whose buttons the buffer's windows show.
void MeasureAddImageRows(PImgBuffer Buff, int32_t Img, bool NeedUpdate);
void MeasureFillRow(PImgBuffer Buff, int32_t Img, int32_t Tool);
bool MeasureDeleteRowAt(int32_t Pos);

// The summary form of the region statistics (rounded, intensity
// calibrated); nothing for a buffer other than ActImgBuff.
void MeasureToolRegionStat(PImgBuffer Buff, int32_t Img, int32_t ToolType, int32_t Tool, double &Min,
                           double &Max, double &Mean, double &Sum, double &Rms, double &AreaQuota,
                           double &SumQuota);

// ---- the window's entry points (the window's own ones are in Measuring_F) ----

// Creates the window the first time and shows it.
void MeasureShowForm();
// The Active page (nothing while the window is hidden or shows the other).
void MeasureUpdateActive();
void MeasureUpdateEditor();
// The Summary page; NeedUpdate refills every row.
void MeasureUpdateSummary(bool NeedUpdate);
void MeasureUpdateToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool);
// The image's name changed: both pages and the caption show the new one.
void MeasureImageRenamed(PImgBuffer Buff, int32_t Img);
// The tool's row goes (its list item too while it is shown); false for
// another buffer than ActImgBuff or a tool without a row.
bool MeasureDeleteToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool);
// The same for a tool that is known by its UID only.
bool MeasureDeleteToolRowByUID(PImgBuffer Buff, int32_t Img, uint32_t Uid);
// The rows follow DefMetricUnit at the next refresh.
void MeasureSetMetricUnit(int32_t Index);
// The active image of ActImgBuff takes the angle unit; its tools announce it.
void MeasureSetAngleUnit(int32_t Unit);
// The report of the active buffer's report images to a target (0 spreadsheet,
// 1 word processor, 2 WordPad, 3 clipboard, 4 text window, 5 printer).
void MeasureExportTable(int32_t Target);

// Module start and end: the rows emptied; the window's creator registered,
// and the window freed (Measuring_F).
void MeasuringInit();
void MeasuringDone();
void MeasuringFormInit();
void MeasuringFormDone();
