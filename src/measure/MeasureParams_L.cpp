#include "measure/MeasureParams_L.h"

#include <algorithm>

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
bool g_measureCopyCaptions = true;
bool g_measureCalcStatistic = true;
std::array<bool, MeasureSummaryCount> g_measureSelected{};

int MeasureKeyIndex(const QString &Key)
{
    for (int i = 0; i < MeasureSummaryCount; ++i)
        if (Key == QLatin1String(MeasureSummaryKeys[size_t(i)]))
            return i;
    return -1;
}
} // namespace

bool MeasureGetCopyCaptions() { return g_measureCopyCaptions; }
void MeasureSetCopyCaptions(bool Value) { g_measureCopyCaptions = Value; }
bool MeasureGetCalcStatistic() { return g_measureCalcStatistic; }
void MeasureSetCalcStatistic(bool Value) { g_measureCalcStatistic = Value; }

bool MeasureGetSummaryParam(const QString &Key)
{
    const int i = MeasureKeyIndex(Key);
    return i >= 0 && g_measureSelected[size_t(i)];
}

bool MeasureSetSummaryParam(const QString &Key, bool Selected)
{
    const int i = MeasureKeyIndex(Key);
    if (i < 0)
        return false;
    g_measureSelected[size_t(i)] = Selected;
    return true;
}

void MeasureCheckSummaryParams()
{
    if (std::none_of(g_measureSelected.begin(), g_measureSelected.end(), [](bool B) { return B; }))
        g_measureSelected.fill(true);
}

void MeasureParamsInit()
{
    g_measureCopyCaptions = true;
    g_measureCalcStatistic = true;
    g_measureSelected.fill(true);
}

void MeasureParamsDone()
{
    MeasureParamsInit();
}
