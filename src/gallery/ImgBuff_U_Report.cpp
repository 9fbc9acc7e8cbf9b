/*
 * Builds tables of image statistics and adds them to the text buffer. ImgBuffStatReport is the
 * entry that chooses: with two or more images selected it makes one table with a row per image or
 * channel, otherwise a table of the active image with the values running down. Both forms bring
 * the statistics up to date through StatOf and take their cells from StatCells, whose order must
 * match StatRowLabels.
 */
#include "gallery/ImgBuff_U.h"

#include "core/Metric_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "print/TxtBuff_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"

#include <array>

namespace {

// Sizes the labels, the cells and the tables alike; a new value needs a label and a cell at the
// same place.
constexpr int32_t StatRowCount = 12;

const std::array<const char *, StatRowCount> StatRowLabels = {
    "<$Min$>",  "<$Max$>",  "<$Xmin$>",     "<$Ymin$>", "<$Xmax$>",           "<$Ymax$>",
    "<$Sum$>", "<$Mean$>", "<$Variance$>", "<$RMS$>", "<$Xmass_center$>", "<$Ymass_center$>"};

QString StatLabel(int32_t Row)
{
    return QLatin1Char(' ') + LngTranslate(QString::fromLatin1(StatRowLabels[size_t(Row)]));
}

QString StatNumber(double V) { return StrFloatToText(V, 7, DigitsPrecision, true); }

// The twelve cells of one statistics set in the order of the labels.
std::array<QString, StatRowCount> StatCells(PImgBuffer B, int32_t I, const TStatPrm &S)
{
    // The places of the minimum and maximum are converted from pixels to metric values here; the
    // mass centre goes in as it is stored.
    return {StatNumber(S.Min),
            StatNumber(S.Max),
            StatNumber(ImgPixelToMetricX(B, I, S.Xmin, -1)),
            StatNumber(ImgPixelToMetricY(B, I, S.Ymin, -1)),
            StatNumber(ImgPixelToMetricX(B, I, S.Xmax, -1)),
            StatNumber(ImgPixelToMetricY(B, I, S.Ymax, -1)),
            StatNumber(S.Sum),
            StatNumber(S.Mean),
            StatNumber(S.Vari),
            StatNumber(S.Rms),
            StatNumber(S.Xcm),
            StatNumber(S.Ycm)};
}

// Cells are addressed column first, StrArray[column][row]. ParamsArr holds a cell count per row;
// row 0 gets 1 because both reports put just the title there. Rows must be at least 1.
TStrGridTable StatTable(int32_t Cols, int32_t Rows)
{
    TStrGridTable T;
    T.nLenX = Cols;
    T.nLenY = Rows;
    T.StrArray.assign(size_t(Cols), TStrGridArrayD1(size_t(Rows)));
    T.ParamsArr.assign(size_t(Rows), Cols);
    T.ParamsArr[0] = 1;
    return T;
}

bool StatIsColour(PImgBuffer B, int32_t I) { return ImgSlot(B, I).DataHdrImg.IndexPalette == ImgPaletteRGB; }

TStatPrmImg StatOf(PImgBuffer B, int32_t I)
{
    // The update comes before the read, so that the copy holds current values.
    ImgUpdateStat(B, I);
    TStatPrmImg S;
    ImgGetStat(B, I, S);
    return S;
}

} // namespace

// A grey image gives 2 columns and 13 rows: the title, then the twelve values. A colour image
// gives 5 columns and 14 rows, as row 1 names the sets I, R, G and B.
void ImgBuffStatReportActive(PImgBuffer Buff)
{
    const int32_t A = Buff ? ImgBuffGetActive(Buff) : -1;
    if (!Buff || !ImgIndexValid(Buff, A))
        return;
    const TStatPrmImg S = StatOf(Buff, A);
    const bool Colour = StatIsColour(Buff, A);
    // For a grey image the fresh minimum, maximum, mean and sum are also stored back in the image.
    if (!Colour)
        ImgSetMinMaxMean(Buff, A, S.Min, S.Max, S.Mean, S.Sum);
    const int32_t First = Colour ? 2 : 1;
    TStrGridTable T = StatTable(Colour ? 5 : 2, First + StatRowCount);
    T.StrArray[0][0] = LngTranslate(QStringLiteral("<$Statistics$> ")) + ImgGetName(Buff, A);
    const TStatPrm *Sets[] = {&S, &S.R, &S.G, &S.B};
    const int32_t NSets = Colour ? 4 : 1;
    if (Colour)
        for (int32_t k = 0; k < NSets; ++k)
            T.StrArray[size_t(k) + 1][1] = QString::fromLatin1("IRGB" + k, 1);
    for (int32_t k = 0; k < NSets; ++k) {
        const auto Cells = StatCells(Buff, A, *Sets[k]);
        for (int32_t r = 0; r < StatRowCount; ++r)
            T.StrArray[size_t(k) + 1][size_t(First + r)] = Cells[size_t(r)];
    }
    for (int32_t r = 0; r < StatRowCount; ++r)
        T.StrArray[0][size_t(First + r)] = StatLabel(r);
    TxtBuffAddTable(T);
    EvtPostBuf(Buff, EvtBufStatusChanged, A);
}

// Does nothing for fewer than two selected images.
void ImgBuffStatReportSelected(PImgBuffer Buff)
{
    const int32_t N = Buff ? ImgBuffCountSelected(Buff, 0) : 0;
    if (N < 2)
        return;
    // Colour images are counted first because each takes four rows instead of one. Three selected
    // images, one of them in colour, need 3 + 2 + 3 = 8 rows: title, labels, two grey rows and
    // four colour rows. The filling loop must use the same tests, or Row would leave the table.
    int32_t C = 0;
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I)
        C += ImgIsSelected(Buff, I) && StatIsColour(Buff, I) ? 1 : 0;
    TStrGridTable T = StatTable(StatRowCount + 1, N + 2 + 3 * C);
    T.StrArray[0][0] = LngTranslate(QStringLiteral("<$Statistics$>"));
    for (int32_t r = 0; r < StatRowCount; ++r)
        T.StrArray[size_t(r) + 1][1] = StatLabel(r);
    size_t Row = 2;
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I) {
        if (!ImgIsSelected(Buff, I))
            continue;
        const TStatPrmImg S = StatOf(Buff, I);
        const bool Colour = StatIsColour(Buff, I);
        const QString Name = QStringLiteral("%1. %2").arg(I + 1).arg(ImgGetName(Buff, I));
        const TStatPrm *Sets[] = {&S, &S.R, &S.G, &S.B};
        for (int32_t k = 0; k < (Colour ? 4 : 1); ++k) {
            T.StrArray[0][Row] = Colour ? Name + QStringLiteral(" (%1)").arg(QLatin1Char("IRGB"[k])) : Name;
            const auto Cells = StatCells(Buff, I, *Sets[k]);
            for (int32_t c = 0; c < StatRowCount; ++c)
                T.StrArray[size_t(c) + 1][Row] = Cells[size_t(c)];
            ++Row;
        }
    }
    TxtBuffAddTable(T);
}

void ImgBuffStatReport(PImgBuffer Buff)
{
    const int32_t A = Buff ? ImgBuffGetActive(Buff) : -1;
    if (!Buff || !ImgIndexValid(Buff, A))
        return;
    // Just the active image's statistics are marked as undefined; other selected images go to
    // ImgUpdateStat with their mark unchanged.
    ImgSetStatDefined(Buff, A, false);
    if (ImgBuffCountSelected(Buff, 0) >= 2)
        ImgBuffStatReportSelected(Buff);
    else
        ImgBuffStatReportActive(Buff);
}
