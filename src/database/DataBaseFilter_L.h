#pragma once
// The catalogue's filter: conditions on folder and file columns as SQL
// clauses whose values are always bound (never pasted into the text), and
// criteria on what the stored image files record in their headers.
#include "platform/FormatSettings.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <vector>

struct TDataHdrImg;
struct TFileHdrImg;

// A condition: SQL text with "?" placeholders and their values in order.
struct TSqlCond {
    QString Text;
    QVariantList Values;
    bool isEmpty() const { return Text.isEmpty(); }
    bool operator==(const TSqlCond &) const = default;
};

// A column name as SQL reads it whatever it holds: in double quotes, quotes doubled.
QString SqlQuoteName(const QString &Column);
// The catalogue's text of a date-time, local: "yyyy-MM-ddTHH:mm:ss.zzz".
QString SqlDateTimeText(TDateTime Value);
// The date part alone, at midnight.
QString SqlDateText(TDateTime Value);

// Text with "\", "%" and "_" escaped by a backslash, for LIKE ... ESCAPE '\'.
QString SqlLikeEscape(const QString &Text);
// (column LIKE ? ESCAPE '\'): the column contains Text anywhere, every
// character of Text taken literally.
TSqlCond SqlLike(const QString &Column, const QString &Text);
// (column >= ? AND column < ?): from the start of From's day to the start of
// the day after To's, so that To covers its whole day.
TSqlCond SqlDateRange(const QString &Column, TDateTime From, TDateTime To);
// (column IS NULL).
TSqlCond SqlIsNull(const QString &Column);
// A checked text criterion: LIKE on the text; an empty text adds nothing,
// except on a user field, where it asks for an empty (NULL) value.
TSqlCond SqlTextCriterion(const QString &Column, const QString &Text, bool UserField);
// A AND B; either may be empty.
TSqlCond SqlAnd(const TSqlCond &A, const TSqlCond &B);

// Length units of ImageSizeInUnits.
enum : int32_t { SizeUnitPixels = 0, SizeUnitMm = 1, SizeUnitUm = 2, SizeUnitNm = 3, SizeUnitA = 4 };

struct TFilterDB {
    TSqlCond FolderFilterStr; // on FoldersTable columns
    TSqlCond FileFilterStr;   // on FilesTable columns
    bool bFilterMagn = false;
    int32_t nMagnMin = 0, nMagnMax = 0;
    bool bFilterExposure = false;
    int32_t nExposureMin = 0, nExposureMax = 0;
    bool bFilterDateTime = false;
    TDateTime dDateFrom = 0, dDateTo = 0;
    bool bFilterHighVolt = false;
    double dHighVoltMin = 0, dHighVoltMax = 0;
    bool bFilterEnergyLoss = false;
    double dEnergyLossMin = 0, dEnergyLossMax = 0;
    bool bFilterSpcMagn = false;
    double dSpcMagnMin = 0, dSpcMagnMax = 0;
    bool bFilterDataType = false;
    int32_t nIndexPalette = 0, nFlags = 0;
    bool bFilterSize = false;
    int32_t nWidthMin = 0, nWidthMax = 0, nHeightMin = 0, nHeightMax = 0, nSizeUnits = 0;
    QString Comment;
    QString Author;
};

// Any criterion on the files' headers set.
bool FileFilterActive(const TFilterDB &Filter);
// That, or either SQL condition.
bool AnyFilterActive(const TFilterDB &Filter);
// Every set header criterion holds (dates, magnification, high voltage,
// energy loss, spectrum magnification, pixel format, size, exposure,
// comment, author, in that order).
bool FilePassesFilter(const TFilterDB &Filter, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr);
// The comment shown, sorted and filtered: the long one, else the wide
// description, else the 8-bit one.
QString DbFileComment(const TDataHdrImg &Hdr);
// The image's size in a length unit (0 pixels, 1 mm, 2 µm, 3 nm, 4 Å); a unit
// outside those gives pixels.
void ImageSizeInUnits(const TDataHdrImg &DataHdr, int32_t Unit, double &Width, double &Height);
// The unit a header's size is shown in: DefMetricUnit when the header carries
// a pixel size, else pixels (0).
int32_t HeaderLengthUnit(const TDataHdrImg &DataHdr);
bool IntArrayContains(const std::vector<int32_t> &List, int32_t Value);

// The folders an SQL part selects: "SELECT * FROM FoldersTable WHERE " and
// F, " AND " when both, and "[ID] IN (SELECT [FolderID] FROM FilesTable WHERE
// G)" when G is set; empty when neither is.
TSqlCond SqlFilteredFolders(const TSqlCond &F, const TSqlCond &G);
