// The display names of the tool types and the magnifier's tool readout.
#include "tools/ImgTool_L.h"

#include "core/Metric_H.h"
#include "core/Number_L.h"
#include "core/String_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

// An unknown code gives an empty string and never reaches the translator.
QString ImgToolTypeName(int32_t TypeCode)
{
    const TToolKind *K = ToolKindFind(TypeCode);
    // Particle analysis has no kind of its own, yet lists name it.
    const char *Name = K ? K->Name : TypeCode == ttAnalyzeParticles ? "<$Analyze Particles$>" : nullptr;
    return Name ? LngTranslate(QString::fromLatin1(Name)) : QString();
}

// When the tool does not exist Texts is left as it was, so the caller keeps its earlier texts.
void ImgToolReadout(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolReadoutTexts &Texts)
{
    const PToolImg T = Buff && ImgIndexValid(Buff, Index) ? ImgToolGet(Buff, Index, Tool) : nullptr;
    if (!T)
        return;
    // The unit indexes a fixed table, so a value outside it is brought to the first or last entry.
    const int32_t Unit = std::clamp(ImgLengthUnit(Buff, Index), 0, MetricLengthUnitCount - 1);
    Texts.Unit = QString::fromUtf16(MetricUnitShortNames[size_t(Unit)]);
    // Emptied before the type is known: tools other than ttCursor return early and must not show
    // the position of an earlier readout.
    Texts.Z.clear();
    Texts.X.clear();
    Texts.Y.clear();
    for (QString &S : Texts.Spare)
        S.clear();
    // A tool without points is read out at pixel (0, 0).
    const TPoint P0 = T->DblCoord.empty() ? TPoint{0, 0}
                                          : TPoint{NumRoundSat(T->DblCoord[0].X), NumRoundSat(T->DblCoord[0].Y)};
    int32_t CurType = -1, Count = 0, Ord = 0;
    ImgToolGetCurrType(Buff, Index, CurType);
    ImgToolCount(Buff, Index, CurType, -1, Count);
    ImgToolGetOrdinal(Buff, Index, Tool, Ord);
    Texts.Name = ImgToolTypeName(T->TypeTool);
    if (T->TypeTool != ttCursor) {
        // Ordinals start at 0 and the display at 1, so ordinal 1 with a count of 3 appends (2/3).
        Texts.Name += "(" + QString::number(Ord + 1) + "/" + QString::number(Count) + ")";
        return;
    }
    // Two decimals at most, zeros cut: 12.50 is "12.5", 0.001 is "0".
    auto Text = [](double V) { return StrFloatToText(V, 9, 2, true); };
    Texts.Z = "z:" + Text(ImgGetPixelValue(Buff, Index, P0.X, P0.Y));
    Texts.X = "x:" + Text(ImgPixelToMetricX(Buff, Index, P0.X, -1));
    Texts.Y = "y:" + Text(ImgPixelToMetricY(Buff, Index, P0.Y, -1));
}
