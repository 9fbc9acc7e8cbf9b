/*
 * Holds one global table, MeasureParams, whose rows are tool types and whose columns are the
 * parameters a type can report. MeasureAddToolType lays out each row as the common columns, the
 * type's own and, on request, the statistics; columns are then found by untranslated key or by
 * translated caption. The selection is edited in the summary row and reaches the other rows only
 * through MeasureSelectFromSummary. The rows live in a vector, so pointers and references into
 * them go stale once a row is added or the table is emptied.
 */
#include "measure/MeasureParams_L.h"

#include "core/Errors_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>

TMeasuringParamTable MeasureParams;

// MeasureAddToolType puts these first, so they are columns 0 to 3 and a type's own parameters
// start at column 4.
const std::array<const char *, 4> MeasureCommonCaptions = {"<$Image$>", "<$Tool$>", "<$N$>",
                                                           "<$Units$>"};
// Captions without the numbered variants such as "<$X$>0" or "<$Radius$> 1". "<$Style$>" is listed
// here although no row of the default table has it.
const std::array<const char *, 52> MeasureParamCaptions = {
    "<$Image$>",  "<$Tool$>",     "<$N$>",        "<$Units$>",     "<$DX$>",
    "<$DY$>",     "<$X$>",        "<$Y$>",        "<$Intensity$>", "<$Style$>",
    "<$Length$>", "<$Angle$>",    "<$Width$>",    "<$Height$>",    "<$Perimeter$>",
    "<$Left$>",   "<$Right$>",    "<$Top$>",      "<$Bottom$>",    "<$Points$>",
    "<$Radius$>", "<$Surface Area$>", "<$Volume Solid$>", "<$Circuit$>", "<$Thickness$>",
    "<$Diameter$>", "<$Center X$>", "<$Center Y$>", "<$Radius A$>", "<$Radius B$>",
    "<$Area$>",   "<$Text$>",     "<$Area stripe$>", "<$White$>",  "<$Yellow$>",
    "<$Lime$>",   "<$Red$>",      "<$Blue$>",     "<$Fuchsia$>",   "<$Aqua$>",
    "<$Yellow-red$>", "<$Lime-aqua$>", "<$Min$>", "<$Max$>",       "<$Mean$>",
    "<$Sum$>",    "<$RMS$>",      "<$Area Quota$>", "<$Sum Quota$>", "<$Prev. Segm$>",
    "<$Next Segm$>", "<$Active$>",
};
const std::array<const char *, 7> MeasureStatCaptions = {
    "<$Min$>", "<$Max$>", "<$Mean$>", "<$Sum$>", "<$RMS$>", "<$Area Quota$>", "<$Sum Quota$>"};
const std::array<const char *, 4> MeasureColorCaptions = {"<$Color$>", "<$Units$>", "<$Count$>",
                                                          "<$Area$>"};

// The same 61 keys as the default summary row (4 common, 50 of its own, 7 statistics) but in
// another order, so an index here is not a column number: "<$Radius$> 1" is entry 26 here and
// column 27 there.
const std::array<const char *, MeasureSummaryCount> MeasureSummaryKeys = {
    "<$Image$>", "<$Tool$>", "<$N$>", "<$Units$>", "<$DX$>", "<$DY$>", "<$X$>", "<$Y$>",
    "<$X$>0", "<$Y$>0", "<$X$>1", "<$Y$>1", "<$X$>2", "<$Y$>2", "<$Intensity$>", "<$Length$>",
    "<$Angle$>", "<$Width$>", "<$Height$>", "<$Perimeter$>", "<$Left$>", "<$Right$>", "<$Top$>",
    "<$Bottom$>", "<$Points$>", "<$Radius$>", "<$Radius$> 1", "<$Radius$> 2",
    "<$Surface Area$>", "<$Volume Solid$>", "<$Circuit$>", "<$Circuit$> 1", "<$Circuit$> 2",
    "<$Thickness$>", "<$Diameter$>", "<$Center X$>", "<$Center Y$>", "<$Radius A$>",
    "<$Radius B$>", "<$Area$>", "<$Area stripe$>", "<$Text$>", "<$Min$>", "<$Max$>", "<$Mean$>",
    "<$Sum$>", "<$RMS$>", "<$Area Quota$>", "<$Sum Quota$>", "<$Prev. Segm$>", "<$Next Segm$>",
    "<$Active$>", "<$White$>", "<$Yellow$>", "<$Lime$>", "<$Red$>", "<$Blue$>", "<$Fuchsia$>",
    "<$Aqua$>", "<$Yellow-red$>", "<$Lime-aqua$>",
};

namespace {
TToolTypeRec &MeasureRow(int32_t Row)
{
    // The negative test has to come before the cast, which would turn -1 into a huge size.
    if (Row < 0 || size_t(Row) >= MeasureParams.ToolTypeRec.size())
        throw ERangeError();
    return MeasureParams.ToolTypeRec[size_t(Row)];
}

// Gives nullptr when there is no summary row, as after MeasureFreeTables, so callers have to test
// it.
TToolTypeRec *MeasureSummaryRow()
{
    const int32_t R = MeasureFindToolType(MeasureSummaryType);
    return R >= 0 ? &MeasureParams.ToolTypeRec[size_t(R)] : nullptr;
}

// Letters A to Z without regard to case, every other character as it is.
bool MeasureSameAscii(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        QChar a = A[i], b = B[i];
        if (a >= QLatin1Char('a') && a <= QLatin1Char('z'))
            a = QChar(a.unicode() - 32);
        if (b >= QLatin1Char('a') && b <= QLatin1Char('z'))
            b = QChar(b.unicode() - 32);
        if (a != b)
            return false;
    }
    return true;
}

// Both sides are translated at the time of the call, so the match follows the current language. If
// two keys translate alike, the first column wins.
TParam *MeasureSummaryByCaption(const QString &Key)
{
    TToolTypeRec *S = MeasureSummaryRow();
    if (!S)
        return nullptr;
    const QString T = LngTranslate(Key);
    for (TParam &P : S->Param)
        if (LngTranslate(P.strNameParam) == T)
            return &P;
    return nullptr;
}

QStringList Keys(std::initializer_list<const char *> L)
{
    QStringList R;
    for (const char *K : L)
        R << QString::fromLatin1(K);
    return R;
}
} // namespace

void MeasureAddParam(int32_t Row, const QString &Name)
{
    TToolTypeRec &R = MeasureRow(Row);
    TParam P;
    // Taken before the push, so the number equals the column's position: the first parameter gets
    // 0, the fifth gets 4. A bad Row has already thrown by then, with nothing added.
    P.nIndParam = int32_t(R.Param.size());
    P.strNameParam = Name;
    R.Param.push_back(P);
}

// Appends without looking for an existing row of the type; MeasureFindToolType would go on finding
// the earlier one. A ttMarker row gets 4 + 3 = 7 columns, a ttLine row with statistics 4 + 8 + 7 =
// 19.
void MeasureAddToolType(int32_t ToolType, const QStringList &Names, bool WithStat)
{
    TToolTypeRec R;
    R.nIndToolType = ToolType;
    R.strNameToolType = ToolType == MeasureSummaryType ? QString() : ImgToolTypeName(ToolType);
    // The row goes in before its parameters because MeasureAddParam reaches it by index in the
    // table.
    MeasureParams.ToolTypeRec.push_back(R);
    const int32_t Row = int32_t(MeasureParams.ToolTypeRec.size()) - 1;
    for (const char *C : MeasureCommonCaptions)
        MeasureAddParam(Row, QString::fromLatin1(C));
    for (const QString &N : Names)
        MeasureAddParam(Row, N);
    if (WithStat)
        for (const char *C : MeasureStatCaptions)
            MeasureAddParam(Row, QString::fromLatin1(C));
}

void MeasureInitParamTable()
{
    // Without this a second call would append every row again. It also drops the user's selection,
    // as new parameters start out selected.
    MeasureFreeTables();
    // The end point keys shared by several types below; their place in a sum decides their column
    // order.
    const QStringList Line = Keys({"<$X$>0", "<$Y$>0", "<$X$>1", "<$Y$>1"});
    MeasureAddToolType(ttCursor, Keys({"<$X$>", "<$Y$>", "<$Intensity$>"}), false);
    MeasureAddToolType(ttLine, Line + Keys({"<$DX$>", "<$DY$>", "<$Length$>", "<$Angle$>"}), true);
    MeasureAddToolType(ttRectangle,
                       Keys({"<$Width$>", "<$Height$>", "<$Angle$>", "<$Perimeter$>", "<$Area$>",
                             "<$Left$>", "<$Top$>", "<$Right$>", "<$Bottom$>"}),
                       true);
    MeasureAddToolType(ttStripe, Keys({"<$Top$>", "<$Bottom$>", "<$Width$>", "<$Area$>"}), true);
    MeasureAddToolType(ttPolygon,
                       Keys({"<$Points$>", "<$Active$>", "<$Perimeter$>", "<$Area$>",
                             "<$Prev. Segm$>", "<$Next Segm$>"}) + Line,
                       true);
    MeasureAddToolType(ttMarker, Keys({"<$X$>", "<$Y$>", "<$Text$>"}), false);
    MeasureAddToolType(ttDblCircle,
                       Keys({"<$Angle$>", "<$Radius$> 1", "<$Radius$> 2", "<$Circuit$> 1",
                             "<$Circuit$> 2", "<$Thickness$>", "<$Area stripe$>", "<$Center X$>",
                             "<$Center Y$>"}),
                       true);
    MeasureAddToolType(ttBlob, Line + Keys({"<$Radius A$>", "<$Radius B$>"}), false);
    MeasureAddToolType(ttLineStripe,
                       Line + Keys({"<$DX$>", "<$DY$>", "<$Length$>", "<$Area$>", "<$Angle$>",
                                    "<$Width$>"}),
                       true);
    MeasureAddToolType(ttCircle,
                       Keys({"<$Radius$>", "<$Diameter$>", "<$Circuit$>", "<$Area$>",
                             "<$Surface Area$>", "<$Volume Solid$>", "<$Center X$>",
                             "<$Center Y$>"}),
                       true);
    MeasureAddToolType(ttSector,
                       Keys({"<$Center X$>", "<$Center Y$>"}) + Line +
                           Keys({"<$Radius$>", "<$Circuit$>", "<$Radius$> 1", "<$Radius$> 2",
                                 "<$Angle$>", "<$Area$>"}),
                       true);
    MeasureAddToolType(ttEllipse,
                       Keys({"<$Center X$>", "<$Center Y$>"}) + Line +
                           Keys({"<$Angle$>", "<$Radius A$>", "<$Radius B$>", "<$Area$>"}),
                       true);
    MeasureAddToolType(ttPolyline,
                       Keys({"<$Points$>", "<$Active$>", "<$Length$>", "<$Width$>",
                             "<$Prev. Segm$>", "<$Next Segm$>"}) + Line,
                       true);
    MeasureAddToolType(ttGrid,
                       Keys({"<$X$>", "<$Y$>", "<$DX$>", "<$DY$>", "<$Area$>", "<$Perimeter$>",
                             "<$Angle$>"}),
                       false);
    MeasureAddToolType(ttColorGrid,
                       Keys({"<$White$>", "<$Yellow$>", "<$Lime$>", "<$Red$>", "<$Blue$>",
                             "<$Fuchsia$>", "<$Aqua$>", "<$Yellow-red$>", "<$Lime-aqua$>"}),
                       false);
    // Covers every key used by the rows above. A parameter added to one of those needs its key
    // here too, or MeasureSelectFromSummary finds no counterpart and leaves its selection alone.
    MeasureAddToolType(
        MeasureSummaryType,
        Keys({"<$DX$>", "<$DY$>", "<$X$>", "<$Y$>", "<$X$>0", "<$Y$>0", "<$X$>1", "<$Y$>1",
              "<$X$>2", "<$Y$>2", "<$Intensity$>", "<$Length$>", "<$Angle$>", "<$Width$>",
              "<$Height$>", "<$Perimeter$>", "<$Left$>", "<$Right$>", "<$Top$>", "<$Bottom$>",
              "<$Points$>", "<$Radius$>", "<$Circuit$>", "<$Radius$> 1", "<$Radius$> 2",
              "<$Circuit$> 1", "<$Circuit$> 2", "<$Thickness$>", "<$Diameter$>", "<$Center X$>",
              "<$Center Y$>", "<$Surface Area$>", "<$Volume Solid$>", "<$Radius A$>",
              "<$Radius B$>", "<$Area$>", "<$Text$>", "<$Area stripe$>", "<$White$>",
              "<$Yellow$>", "<$Lime$>", "<$Red$>", "<$Blue$>", "<$Fuchsia$>", "<$Aqua$>",
              "<$Yellow-red$>", "<$Lime-aqua$>", "<$Prev. Segm$>", "<$Next Segm$>",
              "<$Active$>"}),
        true);
    // Set one by one because MeasureFreeTables clears only the rows.
    MeasureParams.bCalcStatistic = false;
    MeasureParams.bCopyCaptions = true;
    MeasureParams.nActiveToolType = 0;
    MeasureParams.bSummaryByColor = false;
}

// Returns a position in the table, which differs from the type number: in the default table the
// summary type 24 is row 15.
int32_t MeasureFindToolType(int32_t ToolType)
{
    const auto &R = MeasureParams.ToolTypeRec;
    for (size_t i = 0; i < R.size(); ++i)
        if (R[i].nIndToolType == ToolType)
            return int32_t(i);
    return -1;
}

bool MeasureParamIndexValid(int32_t Row, int32_t Col)
{
    // A negative column is answered before the row is looked at, so it gives false even with a bad
    // Row; any other column with a bad Row throws.
    if (Col < 0)
        return false;
    return size_t(Col) < MeasureRow(Row).Param.size();
}

bool MeasureParamExists(int32_t Row, int32_t Col)
{
    // The row is checked first so that MeasureRow, reached through MeasureParamIndexValid, cannot
    // throw; any pair of numbers may be passed.
    return Row >= 0 && size_t(Row) < MeasureParams.ToolTypeRec.size() && MeasureParamIndexValid(Row, Col);
}

QString MeasureGetParamName(int32_t Row, int32_t Col)
{
    // The result is the untranslated key; an invalid position gives an empty string instead of an
    // exception.
    return MeasureParamExists(Row, Col) ? MeasureParams.ToolTypeRec[size_t(Row)].Param[size_t(Col)].strNameParam
                                        : QString();
}

int32_t MeasureFindParam(int32_t Row, const QString &Key)
{
    // Unlike MeasureParamIndexValid, a bad row is an ordinary miss here, so the result of a failed
    // MeasureFindToolType can be passed straight in.
    if (Row < 0 || size_t(Row) >= MeasureParams.ToolTypeRec.size())
        return -1;
    const auto &P = MeasureParams.ToolTypeRec[size_t(Row)].Param;
    for (size_t i = 0; i < P.size(); ++i)
        if (P[i].strNameParam == Key)
            return int32_t(i);
    return -1;
}

int32_t MeasureFindParamText(int32_t ToolType, const QString &Text)
{
    const int32_t Row = MeasureFindToolType(ToolType);
    if (Row < 0)
        return -1;
    const auto &P = MeasureParams.ToolTypeRec[size_t(Row)].Param;
    // The captions are translated on every call, so Text has to be in the language currently set.
    for (size_t i = 0; i < P.size(); ++i)
        if (MeasureSameAscii(LngTranslate(P[i].strNameParam), Text))
            return int32_t(i);
    return -1;
}

bool MeasureGetSummaryParam(const QString &Key)
{
    const TParam *P = MeasureSummaryByCaption(Key);
    // False means either not selected or not found; MeasureSetSummaryParam is the one that tells a
    // missing key apart.
    return P && P->bSelectParam;
}

bool MeasureSetSummaryParam(const QString &Key, bool Selected)
{
    TParam *P = MeasureSummaryByCaption(Key);
    if (!P)
        return false;
    // Changes the summary row alone; the tool rows keep their old selection until
    // MeasureSelectFromSummary runs. The result says that the key was found, not that the value
    // changed.
    P->bSelectParam = Selected;
    return true;
}

bool MeasureGetCopyCaptions() { return MeasureParams.bCopyCaptions; }
void MeasureSetCopyCaptions(bool Value) { MeasureParams.bCopyCaptions = Value; }
bool MeasureGetCalcStatistic() { return MeasureParams.bCalcStatistic; }
void MeasureSetCalcStatistic(bool Value) { MeasureParams.bCalcStatistic = Value; }

void MeasureSelectFromSummary()
{
    TToolTypeRec *S = MeasureSummaryRow();
    if (!S)
        return;
    // An empty selection counts as everything selected, so the rows never end up without a
    // selected parameter because the summary had none.
    if (std::none_of(S->Param.begin(), S->Param.end(), [](const TParam &P) { return P.bSelectParam; }))
        for (TParam &P : S->Param)
            P.bSelectParam = true;
    const int32_t SRow = MeasureFindToolType(MeasureSummaryType);
    // Deselecting "<$Length$>" in the summary clears it in the ttLine, ttLineStripe and ttPolyline
    // rows. The summary row is visited as well, but its keys are unique in the default table, so
    // each one just copies its own value.
    for (TToolTypeRec &R : MeasureParams.ToolTypeRec)
        for (TParam &P : R.Param) {
            const int32_t K = MeasureFindParam(SRow, P.strNameParam);
            // A parameter whose key the summary lacks keeps the selection it had.
            if (K >= 0)
                P.bSelectParam = MeasureParams.ToolTypeRec[size_t(SRow)].Param[size_t(K)].bSelectParam;
        }
}

void MeasureFreeTables()
{
    MeasureParams.ToolTypeRec.clear();
}

void MeasureParamsInit()
{
    MeasureInitParamTable();
}

void MeasureParamsDone()
{
    MeasureFreeTables();
    // Also puts the report options back to their defaults, which clearing the rows does not do;
    // bCopyCaptions, for one, returns to true.
    MeasureParams = TMeasuringParamTable();
}
