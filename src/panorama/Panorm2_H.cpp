/*
 * Holds the program-wide state of the scheme-based alignment and turns option values into display
 * names. Panorm2Init fills PnrmSchemes with three built-in schemes and points PnrmCurScheme at the
 * second, so it has to run before that pointer is used; PnrmSelectScheme moves the pointer later,
 * and Panorm2Done empties the state again. The name functions share one helper that cuts the
 * prefix off an identifier picked by value, so their lists must follow the order of the
 * enumerations.
 */
#include "panorama/Panorm2_H.h"

#include <array>

std::deque<TPnrmScheme> PnrmSchemes;
TPnrmScheme *PnrmCurScheme = nullptr;
int32_t ThreadsCountMax = -1;
int32_t PnrmShowChain = 0;
TGrayLevelCorrCalcCoeffsType PnrmGrayLevelCalcType = cctAvrgByBorderLine;
std::function<void()> PnrmShowChainChangedHook;
std::vector<tImgBuff *> PnrmLevelImages;
std::vector<std::vector<TPnrmItem>> PnrmItems;
std::vector<TContrastChainItem> PnrmAlignChain;
std::vector<TContrastChainItem> PnrmContrastChain;

namespace {

// The member's identifier less its first Cut characters.
template <size_t N>
QString PnrmMemberName(const std::array<const char *, N> &Idents, int32_t Value, int32_t Cut)
{
    if (Value < 0 || Value >= int32_t(N))
        return {};
    return QString::fromLatin1(Idents[size_t(Value)]).mid(Cut);
}

// The levels shrink by 1, 3 and 9, and contrast is measured on level 1, the one reduced by 3.
// LowPass adds three filter passes of radius 2, a 5 x 5 window, and zero mean; without it the
// filter list stays empty.
TPnrmScheme PnrmBuiltIn(const char *Name, TPanormZoom Zoom, TPnrmContrastCalcType Calc, bool LowPass)
{
    TPnrmScheme S;
    S.Name = QString::fromLatin1(Name);
    S.nPnrmZoomLevelNum = 3;
    S.arrPnrmZoomLevelsValue = {1, 3, 9};
    if (LowPass) {
        S.nPnrmPredFilterNum = 3;
        S.arrPredFilterList = {pfLowPass, pfLowPass, pfLowPass};
        S.nFilterRaduisAperture = 2;
        S.bPnrmZeroMean = true;
    }
    S.nPnrmZoomType = Zoom;
    S.nLevelForFindContrast = 1;
    S.PnrmContrastCalcType = Calc;
    S.PnrmContrastCoeffsType = ccSum;
    S.bNormalizeContrastCoeffs = true;
    return S;
}

} // namespace

QString PanormZoomTypeName(int32_t Value)
{
    return PnrmMemberName(std::array{"pzResample", "pzSumming"}, Value, 2);
}

QString PanormFilterName(int32_t Value)
{
    return PnrmMemberName(std::array{"pfLowPass"}, Value, 5);
}

QString PanormContrastCalcTypeName(int32_t Value)
{
    return PnrmMemberName(std::array{"ctDiffNeigbours", "ctDiffAverage"}, Value, 6);
}

QString PanormContrastCoeffsTypeName(int32_t Value)
{
    return PnrmMemberName(std::array{"ccSum", "ccMult"}, Value, 2);
}

QString PanormGrayLevelCalcTypeName(int32_t Value)
{
    return PnrmMemberName(std::array{"cctAvrgByCentralLine", "cctAvrgByStripe", "cctAvrgByBorderLine"}, Value, 3);
}

void PnrmSelectScheme(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(PnrmSchemes.size()))
        return;
    // The pointer moves before the event runs, so a handler that reads PnrmCurScheme finds the new
    // scheme.
    PnrmCurScheme = &PnrmSchemes[size_t(Index)];
    if (PnrmCurScheme->OnChangeSchemeEvent)
        PnrmCurScheme->OnChangeSchemeEvent();
}

void Panorm2Init()
{
    PnrmSchemes = {PnrmBuiltIn("Scheme 1", pzResample, ctDiffNeigbours, false),
                   PnrmBuiltIn("Scheme 2", pzSumming, ctDiffAverage, false),
                   PnrmBuiltIn("Scheme 3", pzResample, ctDiffNeigbours, true)};
    PnrmCurScheme = &PnrmSchemes[1];
    ThreadsCountMax = -1;
    PnrmShowChain = 0;
    PnrmGrayLevelCalcType = cctAvrgByBorderLine;
}

void Panorm2Done()
{
    PnrmCurScheme = nullptr;
    PnrmSchemes.clear();
    PnrmShowChainChangedHook = nullptr;
    PnrmLevelImages.clear();
    PnrmItems.clear();
    PnrmAlignChain.clear();
    PnrmContrastChain.clear();
}
