// The report tables: which images, tool types and parameters are reported,
// the caption row, the column statistics and the text table of a report.
#include "measure/MeasuringParamSelect_U.h"

#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

namespace {
TToolTypeRec *ReportSummaryRow()
{
    const int32_t R = MeasureFindToolType(MeasureSummaryType);
    return R >= 0 ? &MeasureParams.ToolTypeRec[size_t(R)] : nullptr;
}

int32_t ReportCurType(PImgBuffer B, int32_t I)
{
    int32_t Cur = -1;
    if (!ImgToolGetCurrType(B, I, Cur))
        return -1;
    return Cur;
}

// The image's current type shows in any case; another type needs the image's background switch and
// its own background visibility.
bool ReportShowsType(PImgBuffer B, int32_t I, int32_t T, int32_t Cur)
{
    return T == Cur || (ImgGetBkgVisTools(B, I) && ImgIsToolBkgVisible(B, I, T));
}

// Fn(type, row, shown) for every reported image and every tool type that
// has a parameter row.
template <class F>
void ReportEachType(PImgBuffer B, F Fn)
{
    for (const TImgTable &E : MeasureImgTable.ImgTable) {
        if (!E.bSendReprtImg || !ImgIndexValid(B, E.nImgInd))
            continue;
        const int32_t Cur = ReportCurType(B, E.nImgInd);
        for (int32_t t = 0; t < ToolTypeCount; ++t) {
            const int32_t R = MeasureFindToolType(t);
            if (R >= 0)
                Fn(t, R, ReportShowsType(B, E.nImgInd, t, Cur));
        }
    }
}
} // namespace

// Lists the selected images, or the active one when none is selected. The table ends up empty for
// a null buffer or when there is no valid active image either.
void MeasureBuildImgTable(PImgBuffer Buff)
{
    auto &T = MeasureImgTable.ImgTable;
    T.clear();
    if (!Buff)
        return;
    const int32_t N = ImgBuffGetCount(Buff);
    for (int32_t I = 0; I < N; ++I)
        if (ImgIsSelected(Buff, I))
            T.push_back({I, ImgGetName(Buff, I), true});
    const int32_t A = ImgBuffGetActive(Buff);
    if (T.empty() && ImgIndexValid(Buff, A))
        T.push_back({A, ImgGetName(Buff, A), true});
}

// Runs in two passes: the first marks the shown tool types and picks the active one, the second
// works out which summary parameters those types have. MeasureExportToTarget calls it before the
// columns are counted.
void MeasureUpdateVisibility(PImgBuffer Buff)
{
    if (MeasureImgTable.ImgTable.empty())
        MeasureBuildImgTable(Buff);
    // The last reported image decides each flag; Shown counts over all.
    int32_t Shown = 0, Active = -1;
    ReportEachType(Buff, [&](int32_t t, int32_t R, bool Shows) {
        // A type whose flag is off here keeps its old visibility and is not counted.
        if (!Buff->VisBtnToolsWnd[size_t(t)])
            return;
        MeasureParams.ToolTypeRec[size_t(R)].bVisibleToolType = Shows;
        // Shown counts pairs of image and type, so one image showing two types or two images
        // showing the same type both make the summary type the active one.
        if (Shows && ++Shown > 1)
            Active = MeasureSummaryType;
    });
    if (Active == -1) {
        const int32_t A = ImgBuffGetActive(Buff);
        Active = ImgIndexValid(Buff, A) ? ReportCurType(Buff, A) : -1;
    }
    MeasureParams.nActiveToolType = Active;

    TToolTypeRec *S = ReportSummaryRow();
    if (!S)
        return;
    for (TParam &P : S->Param)
        P.bVisibleParam = false;
    // With the flags cleared above, this only switches them on: a parameter shows as soon as one
    // shown type has it by name, whatever the other types lack.
    ReportEachType(Buff, [&](int32_t, int32_t R, bool Shows) {
        if (Shows)
            for (TParam &P : S->Param)
                if (MeasureFindParam(R, P.strNameParam) >= 0)
                    P.bVisibleParam = true;
    });
}

// Fills the caption cells in parameter order and fails when their number differs from Count, as
// the columns would then not fit the header.
bool MeasurePutHeader(TMeasureRow &Row, int32_t ParamRow, int32_t Count)
{
    if (ParamRow < 0 || size_t(ParamRow) >= MeasureParams.ToolTypeRec.size())
        return false;
    int32_t Column = 0;
    for (const TParam &P : MeasureParams.ToolTypeRec[size_t(ParamRow)].Param)
        if (P.bVisibleParam && P.bSelectParam)
            MeasureAppendValue(Row, Column, LngTranslate(P.strNameParam));
    return Column == Count;
}

void MeasureMarkStatColumns(int32_t ParamRow)
{
    static const char *const NoStat[] = {
        "<$Image$>", "<$Tool$>", "<$N$>", "<$Units$>", "<$White$>", "<$Yellow$>", "<$Lime$>",
        "<$Red$>", "<$Blue$>", "<$Fuchsia$>", "<$Aqua$>", "<$Yellow-red$>", "<$Lime-aqua$>",
        "<$Style$>", "<$Text$>"};
    auto &Flags = MeasureStatTable.bCalcStat;
    size_t c = 0;
    for (const TParam &P : MeasureParams.ToolTypeRec.at(size_t(ParamRow)).Param) {
        if (!P.bVisibleParam || !P.bSelectParam)
            continue;
        if (c >= Flags.size())
            throw ERangeError();
        // Flags go by column, not by parameter: with the first parameter hidden, the second one
        // sets flag 0. Parameters named in NoStat get false.
        Flags[c++] = std::none_of(std::begin(NoStat), std::end(NoStat),
                                  [&](const char *K) { return P.strNameParam == QLatin1String(K); });
    }
}

void MeasureClearRow(TMeasureRow &Row, int32_t Count)
{
    if (Count < 0 || size_t(Count) > Row.size())
        throw ERangeError();
    std::fill(Row.begin(), Row.begin() + Count, QVariant(QString()));
}

// Values 2, NaN and 4 give Sum 6, Mean 3, Min 2 and Max 4. A column that is out of range or holds
// only NaN returns false with the four results at 0.
bool MeasureColumnStat(int32_t Column, double &Sum, double &Mean, double &Min, double &Max)
{
    Sum = Mean = Min = Max = 0;
    const auto &A = MeasureStatTable.dStatArr;
    if (Column < 0 || size_t(Column) >= A.size())
        return false;
    int64_t N = 0;
    for (const double V : A[size_t(Column)]) {
        if (std::isnan(V))
            continue; // a row without a value here
        // The first real value sets both limits; starting from 0, Min would stay 0 in a column of
        // positive values.
        if (N == 0)
            Min = Max = V;
        Sum += V;
        Min = std::min(Min, V);
        Max = std::max(Max, V);
        ++N;
    }
    if (N == 0)
        return false;
    Mean = Sum / double(N);
    return true;
}
