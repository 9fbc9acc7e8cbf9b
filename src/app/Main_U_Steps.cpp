// The stored image-view defaults given to the active buffer (a step of the
// deferred start-up), and the Settings dialog's view checks that follow it.
#include "app/Main_U.h"

#include "app/Settings_F.h"
#include "services/LanguageTranslator_L.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgView_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <utility>

void MainApplyImgViewDefaults()
{
    tImgBuff *B = ActImgBuff;
    if (!B)
        return;
    // The scale's look as a whole; its visibility through the buffer, which
    // also sets the scale tools of the images.
    TScaleViewProps S = DefScaleViewProps;
    if (S.ScaleFontCoeff <= 0)
        S.ScaleFontCoeff = 1.0;
    S.bIsScaleVis = B->ScaleViewProps.bIsScaleVis;
    B->ScaleViewProps = S;
    ImgBuffSetScaleVisible(B, DefScaleViewProps.bIsScaleVis);
    ImgBuffSetRulerVisible(B, DefRulerViewProps.RulerVisible);
    ImgBuffSetRulerColor(B, DefRulerViewProps.RulerColor);
    const TToolLegendViewProps &L = DefToolLegendViewProps;
    ImgBuffSetToolLegendBkgColor(B, L.ToolLegendBkgColor);
    ImgBuffSetToolLegendFontName(B, L.ToolLegendFontName);
    ImgBuffSetToolLegendFontSize(B, L.ToolLegendFontSize);
    ImgBuffSetToolLegendFontStyle(B, L.ToolLegendFontStyle);
    ImgBuffSetToolLegendFontColor(B, L.ToolLegendFontColor);
    ImgBuffSetPaintToolValues(B, L.bIsPaintToolLen, L.bIsPaintToolArea, L.bIsPaintToolSum);
    ImgBuffSetPaintToolLegUns(B, L.bIsPaintToolLegUns);
    ImgBuffSetPaintToolLegend(B, L.bIsPaintToolLegend);
    ImgBuffSetPaintToolPrmName(B, L.bIsPaintToolPrmName);
    ImgBuffSetMagnCursorVis(B, DefMagnifierViewProps.MagnCoordCursorVis != 0);
    ImgBuffSetMagnRectVis(B, DefMagnifierViewProps.MagnCoordRectVis != 0);
    ImgBuffSetMagnWidthVis(B, DefMagnifierViewProps.MagnWidthVis != 0);
    for (int32_t I = 0; I < int32_t(B->ImgArr.size()); ++I)
        EvtPostWnd(B, EvtWndRedrawOverlay, I);
}

void MainSyncSettingsViewChecks()
{
    tImgBuff *B = ActImgBuff;
    if (!SettingsForm || !B)
        return;
    const auto Tr = [](const char *Text) {
        return LngTranslate(QString::fromLatin1(Text), QStringLiteral("SettingsForm"));
    };
    for (const auto &[Caption, Type] : SettingsToolButtons)
        SetImgWndViewChecked(Tr(Caption), B->VisBtnToolsWnd[size_t(Type)]);
    SetImgWndViewChecked(Tr("<$Tool modes$>"), B->bVisibleModeToolPanel);
    SetImgWndViewChecked(Tr("<$Brightness$>"), B->bVisibleBotPanel);
}
