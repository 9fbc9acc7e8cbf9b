#pragma once
// The image information window without the window: its rows and groups, the
// values a fill writes into them from an image's two headers, which rows may
// be edited, the report table made from the grid's text, and the values the
// edits store.
#include "core/Img_H.h"
#include "core/Type_H.h"
#include "platform/FormatSettings.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <vector>

enum TImgInfoKind { ikText, ikInteger, ikDouble, ikBoolList, ikBoolCheck, ikTextButton };

struct TImgInfoRowDef {
    const char *Ident;
    const char *Caption; // a marked text, translated with the form's section
    const char *Group;   // the group's ident, empty for a top-level row
    TImgInfoKind Kind;
    bool ReadOnly;       // after creation, for the rows no rule governs
};
struct TImgInfoGroupDef {
    const char *Ident;
    const char *Caption;
    bool Translated;
};

// The rows in the order they are made; the ten computer rows are among them.
const std::vector<TImgInfoRowDef> &ImgInfoRowDefs();
const std::vector<TImgInfoGroupDef> &ImgInfoGroupDefs();
constexpr int32_t ImgInfoComputerRows = 10;

inline constexpr const char *ImgInfoGeneral = "ImgInfo.General";
inline constexpr const char *ImgInfoSpecial = "ImgInfo.Special";
inline constexpr const char *ImgInfoEftem = "ImgInfo.EFTEM";

// What one fill writes into a row. A null Value leaves the row's value.
struct TImgInfoValue {
    QString Ident;
    QVariant Value;
    QString Caption; // empty: the caption stays
    int8_t Shown = -1; // -1 unchanged, 0 hidden, 1 shown
};
struct TImgInfoGroupState {
    QString Ident;
    bool Shown = false;
};
struct TImgInfoFill {
    std::vector<TImgInfoValue> Rows;
    std::vector<TImgInfoGroupState> Groups;
    QString Comment;
    bool ShiftResetEnabled = false;
    const TImgInfoValue *Find(const QString &Ident) const;
};

struct TImgInfoFillOptions {
    bool ShowHiddenInfo = false;
    bool ShowComputerInfo = false;
    bool Clock12 = false;    // the locale's clock has AM and PM
    int32_t Digits = 2;      // DigitsPrecision
    int32_t MetricUnit = 0;  // the unit of Width and Height
    // Pixels to the metric unit; without them Width and Height show pixels.
    std::function<double(double)> MetricX, MetricY;
    QString Section;         // translation section of the texts
};

// The rows a fill writes from the headers and the file name.
TImgInfoFill ImgInfoFillValues(const QString &FileName, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr,
                               const TImgInfoFillOptions &Options);

// Pieces of the fill, also for the tests.
QString ImgInfoMagnificationText(double Magnification, const QString &MagnName, int32_t Digits);
QString ImgInfoTypeText(int32_t Flags, int32_t IndexPalette, const QString &Section = QString());
QString ImgInfoCreatedText(TDateTime Value, bool Clock12);
// The locale's clock: true when its time format shows AM and PM.
bool ImgInfoLocaleClock12();
// (caption, value) of the elements holding text below the document element
// "ComputerInfo", at most Max; none for text that is not well-formed XML.
std::vector<std::pair<QString, QString>> ImgInfoComputerItems(const QString &Xml, int32_t Max);

// Read-only and hidden marks by the editing rules.
bool ImgInfoRowReadOnly(const QString &Ident, bool Editable, bool ServiceView);
// Rows ruled by editability or the service view.
bool ImgInfoRowRuled(const QString &Ident);

// ---- the report --------------------------------------------------------------------------

struct TImgInfoReportTexts {
    QString Comment = "Comment"; // translated "<$Comment$>"
    QString General = "General";
    QString Special = "Special";
    bool GeneralOpen = false;
    bool SpecialOpen = false;
};
// The report table from the grid's text (lines ended by CR: a group's
// caption; a field's caption, three tabs and value, with a tab in front
// inside a group) and the comment. False only for an empty text.
bool ImgInfoReportFromText(const QString &GridText, const QString &CommentText, const TImgInfoReportTexts &Texts,
                           TStrGridTable &Table);

// ---- edits ---------------------------------------------------------------------------------

// kV to volts rounded; false when the volts do not fit 32 bits.
bool ImgInfoKvToVolts(double Kv, int32_t &Volts);
// The comment into LongComment, DataInfo (zeroed) and DataInfoW (cut with
// an ellipsis when longer than the field holds).
void ImgInfoStoreComment(TDataHdrImg &Hdr, const QString &Text);
// The file name a typed name gives: in the image's folder when the text
// names none; empty when the text names a folder (refused).
QString ImgInfoRenameTarget(const QString &Folder, const QString &Text);
