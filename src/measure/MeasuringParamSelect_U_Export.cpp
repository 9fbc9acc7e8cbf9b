// The measurement report sent to the spreadsheet or to a text target.
#include "measure/MeasuringParamSelect_U.h"

#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "measure/MeasureKinds_U.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <exception>

namespace {
// Entry k labels the value MeasureColumnStat returns in V[k], so the order Sum, Mean, Min, Max
// must stay that of its arguments.
const char *const StatLabels[4] = {"<$Sum$>", "<$Mean$>", "<$Min$>", "<$Max$>"};
// The kinds the spreadsheet report leaves out; a text report gives them an
// empty row.
constexpr int32_t SpreadsheetSkipKinds[] = {ttMetric};

// Summary points into MeasureParams.ToolTypeRec and owns nothing, so it holds only while that list
// is not rebuilt. Columns is also the length of Header and of a report row.
struct TReport {
    const TToolTypeRec *Summary = nullptr;
    int32_t Columns = 0;
    TMeasureRow Header;
};

// The column set and the caption row; false when nothing is to be reported.
bool ReportPrepare(TReport &R)
{
    const int32_t Row = MeasureFindToolType(MeasureSummaryType);
    if (Row < 0)
        return false;
    R.Summary = &MeasureParams.ToolTypeRec[size_t(Row)];
    R.Columns = 0;
    for (const TParam &P : R.Summary->Param)
        R.Columns += P.bSelectParam && P.bVisibleParam;
    if (R.Columns == 0)
        return false;
    if (MeasureParams.bCalcStatistic) {
        // Both tables get one entry per column before MeasureMarkStatColumns runs, which throws
        // ERangeError if there are fewer flags than columns. The assignment also drops the values
        // of the report before.
        MeasureStatTable.dStatArr.assign(size_t(R.Columns), {});
        MeasureStatTable.bCalcStat.assign(size_t(R.Columns), false);
    }
    R.Header.assign(size_t(R.Columns), QVariant(QString()));
    if (!MeasurePutHeader(R.Header, Row, R.Columns))
        return false;
    if (MeasureParams.bCalcStatistic)
        MeasureMarkStatColumns(Row);
    return true;
}

// Fn(image, type, tool) for every tool the report takes, in report order.
template <class F>
void ReportEachTool(PImgBuffer B, bool Text, F Fn)
{
    for (const TImgTable &E : MeasureImgTable.ImgTable) {
        if (!E.bSendReprtImg || !ImgIndexValid(B, E.nImgInd))
            continue;
        const int32_t I = E.nImgInd;
        int32_t Cur = -1;
        if (!ImgToolGetCurrType(B, I, Cur))
            Cur = -1;
        for (int32_t t = 0; t < ToolTypeCount; ++t) {
            // A text report takes the image's current type and any type visible in the background.
            // The spreadsheet asks in addition that the image shows background tools at all, and
            // passes over SpreadsheetSkipKinds.
            const bool Takes = Text ? (t == Cur || ImgIsToolBkgVisible(B, I, t))
                                    : !MeasureKindIn(SpreadsheetSkipKinds, t) &&
                                          (t == Cur || (ImgGetBkgVisTools(B, I) && ImgIsToolBkgVisible(B, I, t)));
            if (!Takes)
                continue;
            // Tool is both cursor and result: it starts at -1 and ImgToolFindNext moves it on
            // until it returns false. Hidden tools are dropped from a text report only.
            for (int32_t Tool = -1; ImgToolFindNext(B, I, t, -1, Tool);)
                if (!Text || ImgToolGetVisible(B, I, Tool))
                    Fn(I, t, Tool);
        }
    }
}

// The low byte is red: 0x00FF8000 has 00, 80 and FF from low to high and gives #0080FF.
QString ColorText(uint32_t C)
{
    return QStringLiteral("#%1%2%3")
        .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString UnitText()
{
    return LngTranslate(MetricLengthUnitText(std::clamp(DefMetricUnit, 0, MetricLengthUnitCount - 1)));
}

QString CellText(const QVariant &V)
{
    if (V.typeId() == QMetaType::Double)
        return FloatToStr(V.toDouble());
    return V.toString();
}

void ExcelReport(PImgBuffer B)
{
    if (!MeasureExcelAcquire(false))
        return;
    if (ExcelGetWorkbookCount() == 0)
        ExcelOpenOrCreateWorkbook(QString(), QString());
    if (ExcelGetSheetCount() == 0)
        ExcelAddWorksheet();

    int32_t R1 = 0, C1 = 0, NR = 0, NC = 0;
    ExcelGetUsedRange(R1, C1, NR, NC, QString(), QString());
    QString A1;
    int32_t Last = R1 + NR - 1;
    // A used range of just A1 fits both an empty sheet and one with a single filled cell, so the
    // text of A1 decides.
    if (R1 == 1 && C1 == 1 && NR == 1 && NC == 1 && ExcelGetCellText(1, 1, A1) && A1.isEmpty())
        Last = 0;
    // One empty row parts the report from what the sheet holds; on an empty
    // sheet it starts in row 1.
    int32_t Row = Last == 0 ? 0 : Last + 1;
    // Writes one row at Row, counted from 0, and leaves it to the caller to step Row on. With Last
    // = 7 Row is 8, so the report starts in sheet row 9 and row 8 stays empty.
    const auto Put = [&](const TMeasureRow &Cells, int32_t Cols, int32_t Col0) {
        ExcelPutTable({Cells}, 12, Cols, 1, Col0, Row, false, false, QString(), QString(), QString());
    };

    if (MeasureParams.bSummaryByColor) {
        TMeasureRow Out(4, QVariant(QString()));
        if (MeasureParams.bCopyCaptions) {
            for (int k = 0; k < 4; ++k)
                Out[size_t(k)] = LngTranslate(QString::fromLatin1(MeasureColorCaptions[size_t(k)]));
            Put(Out, 4, 1);
            ++Row;
        }
        for (const TStatByColor &S : MeasureColorStats) {
            Out = {ColorText(S.clForStat), UnitText(), S.nCount, S.dArea};
            Put(Out, 4, 1);
            ++Row;
            // Row has been stepped on already and is now the number, counted from 1, of the row
            // just written.
            ExcelSetRowColor(Row, S.clForStat, 4);
        }
    } else {
        TReport R;
        if (!ReportPrepare(R))
            return;
        const bool Stat = MeasureParams.bCalcStatistic;
        const int32_t StartCol = Stat ? 2 : 1;
        if (MeasureParams.bCopyCaptions) {
            Put(R.Header, R.Columns, StartCol);
            ++Row;
        }
        TMeasureRow Out(size_t(R.Columns), QVariant(QString()));
        ReportEachTool(B, false, [&](int32_t I, int32_t t, int32_t Tool) {
            MeasureToolValues(B, I, Out, *R.Summary, t, Tool, Stat);
            Put(Out, R.Columns, StartCol);
            ++Row;
            MeasureClearRow(Out, R.Columns);
        });
        if (Stat) {
            // Six rows: an empty one, Sum, Mean, Min, Max and another empty one. Cell 0 holds the
            // label, so column n of the report is cell n + 1; placed from StartCol - 1 it falls
            // under its own caption.
            std::vector<TMeasureRow> Block(6, TMeasureRow(size_t(R.Columns) + 1, QVariant(QString())));
            for (int k = 0; k < 4; ++k)
                Block[size_t(k) + 1][0] = LngTranslate(QString::fromLatin1(StatLabels[k]));
            for (int32_t n = 0; n < R.Columns; ++n) {
                double V[4];
                if (MeasureStatTable.bCalcStat[size_t(n)] && MeasureColumnStat(n, V[0], V[1], V[2], V[3]))
                    for (int k = 0; k < 4; ++k)
                        Block[size_t(k) + 1][size_t(n) + 1] = V[k];
            }
            ExcelPutTable(Block, 12, R.Columns + 1, 6, StartCol - 1, Row, false, false, QString(), QString(),
                          QString());
        }
    }
    ExcelSetSelectionFontStyle(0, QString(), QString());
    ExcelSetVisible(true);
}

void GridAddRow(std::vector<QStringList> &Rows, std::vector<int32_t> &Colors, const QStringList &Cells,
                int32_t Color = -1)
{
    Rows.push_back(Cells);
    if (Color >= 0)
        Colors.push_back(Color);
}

// Turns the list of rows into StrArray, which is indexed by column first. Short rows leave empty
// cells and cells past Cols are cut off.
void GridFrom(const std::vector<QStringList> &Rows, int32_t Cols, std::vector<int32_t> Colors, TStrGridTable &T)
{
    T = TStrGridTable();
    T.nLenX = Cols;
    T.nLenY = int32_t(Rows.size());
    T.StrArray.assign(size_t(Cols), TStrGridArrayD1(Rows.size()));
    T.ParamsArr.assign(Rows.size(), Cols);
    for (size_t r = 0; r < Rows.size(); ++r)
        for (int32_t c = 0; c < Cols && c < Rows[r].size(); ++c)
            T.StrArray[size_t(c)][r] = Rows[r][c];
    // Colours are used only when every row has one; a partial list could not be matched to its
    // rows.
    if (Colors.size() == Rows.size())
        T.RowColors = std::move(Colors);
}
} // namespace

bool MeasureBuildTextTable(PImgBuffer Buff, TStrGridTable &Table)
{
    std::vector<QStringList> Rows;
    std::vector<int32_t> Colors;
    if (MeasureParams.bSummaryByColor) {
        if (MeasureColorStats.empty())
            return false;
        if (MeasureParams.bCopyCaptions) {
            QStringList Caps;
            for (const char *C : MeasureColorCaptions)
                Caps << LngTranslate(QString::fromLatin1(C));
            GridAddRow(Rows, Colors, Caps, 0xFFFFFF);
        }
        // The mask keeps the colour non-negative, since GridAddRow takes a negative one as no
        // colour and the colour count would then fall short of the rows.
        for (const TStatByColor &S : MeasureColorStats)
            GridAddRow(Rows, Colors,
                       {ColorText(S.clForStat), UnitText(), QString::number(S.nCount), FloatToStr(S.dArea)},
                       int32_t(S.clForStat & 0xFFFFFF));
        GridFrom(Rows, 4, Colors, Table);
        return true;
    }
    TReport R;
    if (!ReportPrepare(R))
        return false;
    const bool Stat = MeasureParams.bCalcStatistic;
    if (MeasureParams.bCopyCaptions) {
        QStringList H;
        for (const QVariant &V : R.Header)
            H << V.toString();
        Rows.push_back(H);
    }
    TMeasureRow Out(size_t(R.Columns), QVariant(QString()));
    ReportEachTool(Buff, true, [&](int32_t I, int32_t t, int32_t Tool) {
        MeasureToolValues(Buff, I, Out, *R.Summary, t, Tool, Stat);
        QStringList L;
        for (const QVariant &V : Out)
            L << CellText(V);
        Rows.push_back(L);
        MeasureClearRow(Out, R.Columns);
    });
    int32_t Cols = R.Columns;
    if (Stat) {
        // An empty row, then Sum, Mean, Min and Max, under a label column.
        const int32_t First = int32_t(Rows.size());
        // First is the index of the empty row. With a caption and three tools First is 4, and Sum
        // to Max take rows 5 to 8.
        for (int k = 0; k < 5; ++k)
            Rows.emplace_back(QStringList(R.Columns, QString()));
        for (int32_t n = 0; n < R.Columns; ++n) {
            double V[4];
            if (MeasureStatTable.bCalcStat[size_t(n)] && MeasureColumnStat(n, V[0], V[1], V[2], V[3]))
                for (int k = 0; k < 4; ++k)
                    Rows[size_t(First + 1 + k)][n] = FloatToStr(V[k]);
        }
        for (size_t r = 0; r < Rows.size(); ++r) {
            const int k = int(r) - First - 1;
            // The label column goes in after the values are placed, so n above is still the bare
            // column number. For First = 4, row 5 gives k = 0 and the label Sum; rows outside the
            // block get an empty cell.
            Rows[r].prepend(k >= 0 && k < 4 ? LngTranslate(QString::fromLatin1(StatLabels[k])) : QString());
        }
        ++Cols;
        if (!Rows.empty()) {
            // Looked up after the label column was put in, so U already counts it. The caption was
            // translated by the same call in MeasurePutHeader, so the texts match.
            const int U = Rows[0].indexOf(LngTranslate(QStringLiteral("<$Units$>")));
            if (U >= 0)
                for (int k = 0; k < 4; ++k)
                    Rows[size_t(First + 1 + k)][U] = UnitText();
        }
    }
    GridFrom(Rows, Cols, {}, Table);
    return true;
}

void MeasureExportExcel(PImgBuffer Buff)
{
    if (!ExcelIsInstalled())
        return;
    try {
        ExcelReport(Buff);
    } catch (const std::exception &) {
        // A failure here gives no message, unlike the text report; the spreadsheet connection is
        // ended instead.
        ExcelQuit();
    }
}

void MeasureExportText(PImgBuffer Buff, int32_t Target)
{
    // A failure is shown: a report that silently did not arrive looks sent.
    try {
        TStrGridTable T;
        if (!MeasureBuildTextTable(Buff, T))
            return;
        switch (Target) {
        case 1:
            TxtBuffTableToWord(T);
            break;
        case 2:
            TxtBuffTableToWordPad(T);
            break;
        case 3:
            TxtBuffCopyTable(T);
            break;
        case 4:
            TxtBuffAddTable(T);
            break;
        case 5:
            TxtBuffPrintTable(T);
            break;
        default:
            break;
        }
    } catch (const std::exception &E) {
        MsgError({QString::fromLocal8Bit(E.what())});
    }
}

// Target 0 is the spreadsheet, 1 Word, 2 WordPad, 3 a copy of the table, 4 the text window, 5 the
// printer; another number only updates the visibility flags.
void MeasureExportToTarget(PImgBuffer Buff, int32_t Target)
{
    MeasureUpdateVisibility(Buff);
    if (Target == 0)
        MeasureExportExcel(Buff);
    else if (Target >= 1 && Target <= 5)
        MeasureExportText(Buff, Target);
}

// A visible spreadsheet already held is used as it is; a hidden one is quit and started afresh.
// With none held, a running one is attached to, or a new one is started. The result tells whether
// one can be used.
bool MeasureExcelAcquire(bool OwnWhenAttached)
{
    bool Visible = false;
    if (ExcelGetVisible(Visible)) {
        if (Visible)
            return true;
        ExcelQuit();
        return ExcelStart(false);
    }
    if (ExcelConnect()) {
        if (OwnWhenAttached)
            return ExcelStart(true);
        ExcelSetVisible(false);
        return true;
    }
    return ExcelStart(false);
}
