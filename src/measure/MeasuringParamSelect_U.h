#pragma once
// The measured values of the tools (one report row per tool), the region
// statistics both measurement pages count, and the report tables built from
// them: which images and parameters are reported, column statistics, and the
// export to the spreadsheet or a text target.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"
#include "measure/MeasureParams_L.h"
#include "measure/Measuring_H.h"

#include <array>
#include <cstdint>

// Half away from zero to D decimals; MeasureRound uses DigitsPrecision.
double MeasureRoundTo(double X, int32_t D);
double MeasureRound(double X);

// Column := Column + 1, then Value into that column (1-based) of Row; a
// column beyond the row raises ERangeError.
void MeasureAppendValue(TMeasureRow &Row, int32_t &Column, const QVariant &Value);
// Min, Max, Sum and Mean through the image's intensity calibration.
void MeasureCalibrateStat(PImgBuffer Buff, int32_t Index, TStatPrmImg &Stat);

// The pixels under a tool, for both measurement pages: false for a type
// without a region. A Stripe counts its band of full rows, a Rectangle its
// turned quadrilateral. Summary: a Polyline that is not of sub-type 0 counts
// the polygon of its points.
bool MeasureToolRegion(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                       const tInfoTool &Info, bool Summary, TStatPrmImg &Stat);
// The tool's area against the image's, in per cent; both in the image's
// unit (pixels for an uncalibrated image).
double MeasureAreaQuota(PImgBuffer Buff, int32_t Index, double ToolArea);

// Appends to Row the values of the tool for the selected and visible
// parameters of TypeRec; ToolType chooses how each is computed. A parameter
// the type has no value for leaves its cell empty. WithStat: the statistics
// table gets one more entry per column, holding the numeric values.
void MeasureToolValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, bool WithStat);
// The region statistics of the reports and the Summary page: Min, Max, Mean,
// Sum, RMS, Area Quota and Sum Quota, intensity calibrated and rounded.
inline constexpr std::array<const char *, 7> MeasureStatKeys = {
    "<$Min$>", "<$Max$>", "<$Mean$>", "<$Sum$>", "<$RMS$>", "<$Area Quota$>", "<$Sum Quota$>"};
void MeasureRegionStatRounded(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                              std::array<double, 7> &Out);
// The same with the tool's information already read.
void MeasureRegionStatRounded(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool, const tInfoTool &Info,
                              std::array<double, 7> &Out);
// The seven region-statistics columns, the last of TypeRec, from Column on.
void MeasureStatValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, int32_t Column, bool WithStat);

// ---- report tables ----

// The selected images of the buffer, or its active image when none is.
void MeasureBuildImgTable(PImgBuffer Buff);
// Which tool types are shown on the reported images, the type the settings
// list (24 when several are shown) and which summary parameters they have.
void MeasureUpdateVisibility(PImgBuffer Buff);
// The translated captions of row Row's selected and visible parameters;
// true when Count were written.
bool MeasurePutHeader(TMeasureRow &Row, int32_t ParamRow, int32_t Count);
// Which exported columns get statistics: all but texts and counts.
void MeasureMarkStatColumns(int32_t ParamRow);
void MeasureClearRow(TMeasureRow &Row, int32_t Count);
// Over the values of a column (rows without one are left out); false, all 0,
// for a column outside the table or one without values.
bool MeasureColumnStat(int32_t Column, double &Sum, double &Mean, double &Min, double &Max);

// The report of the buffer's tools as a text table (target 1..5 rules):
// caption row, tool rows and the statistics rows with their label column.
// False when there is nothing to report.
bool MeasureBuildTextTable(PImgBuffer Buff, TStrGridTable &Table);
// Target 0: the spreadsheet; 1 word processor, 2 WordPad, 3 clipboard, 4 the
// text window, 5 the printer.
void MeasureExportToTarget(PImgBuffer Buff, int32_t Target);
void MeasureExportExcel(PImgBuffer Buff);
// The spreadsheet application a report writes into: the held one when it is
// visible, a fresh hidden one in place of a hidden one, else a running one
// attached (kept hidden, or with OwnWhenAttached a visible one of our own
// started), else a new hidden one. False when none can be had.
bool MeasureExcelAcquire(bool OwnWhenAttached);
// The tool types that cover pixels: Line, Rectangle, Stripe, Polygon, Double
// Circle, LineStripe, Circle, Sector, Ellipse, Polyline.
bool MeasureTypeHasRegion(int32_t ToolType);
void MeasureExportText(PImgBuffer Buff, int32_t Target);
