// The steps of the program's run that the main form calls: the deferred
// start-up, the main timer's tick and the shut-down. Each holds the least the
// window needs until the program-event layer gives it its whole work.
#include "app/Main_U.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgView_L.h"
#include "services/EventProc_L.h"
#include "services/WndFunc_L.h"

void MainDeferredStartUp()
{
    // The menus follow the service view first, then the start-up visibility.
    WndPostToAll(MainMsgBroadcast, 10, 0);
    WndPostToAll(MainMsgBroadcast, 13, 0);
}

void MainTimerTick()
{
    EvtDispatch();
}

void MainShutDown() {}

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
