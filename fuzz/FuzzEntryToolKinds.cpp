// The tool kinds over tools of any content: a tools stream read into a small
// image with a scale bar, a legend and a water mark under hostile buffer
// settings, every tool drawn with its label at three zooms, hit and dragged
// through the mouse frame, steered by the keys of the focused image, and
// burnt into the pixels and taken out again, the scale bar too (the pixels
// must come back). Markers are hit with the drawing's canvas as well, where
// their text box is measured.
#include "FuzzEntry.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "core/Sensor_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolMarker_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

PImgBuffer FuzzToolImage()
{
    static tImgBuff *B = [] {
        auto *Buff = new tImgBuff;
        ImgBuffCreate(Buff, 1, 64, 48, QStringLiteral("FUZZTOOLS"), itByte, false);
        std::atexit([] {
            ImgBuffDestroy(B);
            delete B;
        });
        return Buff;
    }();
    return B;
}

// A kind may refuse a tool with numbers no image has (the range error of
// the program); anything else is a fault.
template <typename Fn> void Guarded(Fn &&F)
{
    try {
        F();
    } catch (const EPictoraError &) {
    }
}

// A press at the window point, two moves and a release, as the window sends them.
void DragAt(PImgBuffer B, int32_t Type, int32_t X, int32_t Y)
{
    tImgToolState &S = *ImgToolStateGet();
    S.hMouseImg = 0;
    S.MouseButton = mbLeft;
    S.KeyShiftState = ssLeft;
    S.MouseToolType = Type;
    S.MouseImgX = X;
    S.MouseImgY = Y;
    Guarded([&] { ToolMouseHover(B); });
    S.MousePressed = true;
    const int32_t Steps[][2] = {{0, 0}, {3, 2}, {-7, 11}, {-7, 11}};
    for (int32_t i = 0; i < 4; ++i) {
        S.MouseEvent = i == 0 ? 1 : i == 3 ? 3 : 2;
        S.MouseImgX = X + Steps[i][0];
        S.MouseImgY = Y + Steps[i][1];
        Guarded([&] { ToolMouseHandler(B); });
    }
    S.MousePressed = false;
    S.MouseEvent = 0;
    S.MouseCaptureMode = false;
}

// Every key the image window hands to the tools, down (and Tab up), with
// and without modifiers; the questions of Delete are refused.
void KeysAt(PImgBuffer B, int32_t Type)
{
    const bool Busy = MsgBusy;
    MsgBusy = true;
    const uint16_t Keys[] = {9, 33, 34, 35, 36, 37, 38, 39, 40, 107, 109, 46, 45};
    for (const uint16_t K : Keys)
        for (const int32_t Mods : {0, 1, 2, 4}) {
            Guarded([&] { ToolKeyProcess(B, 0, K, Type, true, Mods == 4, Mods == 1, Mods == 2); });
            if (K == 9)
                Guarded([&] { ToolKeyProcess(B, 0, K, Type, false, false, false, false); });
        }
    MsgBusy = Busy;
    ImgSetToolMode(B, 0, 0, -1, -1);
}

std::vector<uint8_t> Pixels(PImgBuffer B)
{
    int32_t W = 0, H = 0;
    ArrGetSize(B->ImgArr[0].hImgZ, W, H);
    std::vector<uint8_t> P(size_t(W) * size_t(H));
    const TArrSession Read(B->ImgArr[0].hImgZ, ArrSessionRead);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ArrGetItemXY(B->ImgArr[0].hImgZ, x, y, &P[size_t(y) * size_t(W) + size_t(x)]);
    return P;
}

// Burnt tools come out again leaving every pixel as it was.
void BurnAndRestore(PImgBuffer B)
{
    const std::vector<uint8_t> Before = Pixels(B);
    Guarded([&] { ImgToolsBurn(B, 0, itByte); });
    Guarded([&] { ImgToolsUnburn(B, 0); });
    if (Pixels(B) != Before)
        std::abort();
}

// The scale bar, legend and water mark of the image, made when the stream
// brought none, under buffer settings from the input's first bytes: fonts
// of any size, units and masks out of range, a text of line breaks only.
void HostileSettings(PImgBuffer B, const uint8_t *Data, size_t Size)
{
    const auto At = [&](size_t I) -> int32_t { return Size ? int32_t(int8_t(Data[I % Size])) : 0; };
    TScaleViewProps &S = B->ScaleViewProps;
    S.ScaleThick = At(0) * 1000;
    S.ScaleBarBkgVis = At(1) & 1;
    S.ScaleTxtBkgVis = At(1) & 2;
    B->ImgLegendPrmsMask = At(2) * 0x10101;
    B->ImgLegendFontSize = At(3) * 100000;
    B->ImgLegendBkgColor = At(4) & 1 ? clNone : 0x808080;
    B->WaterMarkFontSize = At(5) * 1000000;
    B->WaterMarkMode = TWaterMarkMode(uint8_t(At(6)) & 3);
    static const QString Texts[] = {QStringLiteral("\r\n\r\n\n"), QStringLiteral("A\r\n\r\nB"), QString(),
                                    QStringLiteral("W")};
    B->WaterMarkText = Texts[uint8_t(At(7)) & 3];
    DefMetricUnit = At(8);
    DigitsPrecision = At(9) & 15;
    if (ActSensorHdr)
        ActSensorHdr->ExposureUnit = At(13);
    for (const int32_t Type : {ttMetric, ttLegend, ttWaterMark}) {
        int32_t T = -1;
        if (!ImgToolFindNext(B, 0, Type, -1, T))
            T = ImgToolCreate(B, 0, Type, 0);
        if (const PToolImg R = ImgToolGet(B, 0, T)) {
            R->Visible = -1;
            if (Type == ttMetric && R->DblCoord.size() >= 5) {
                R->FlagsTool = At(10);
                R->DblCoord[2].Y = At(11);
                R->FontSize = At(12) * 100;
            }
        }
    }
}

// The scale bar burnt and its pixels put back: every pixel as it was.
void ScaleBurnAndRestore(PImgBuffer B)
{
    const std::vector<uint8_t> Before = Pixels(B);
    TArrOwner Save(1, 1, 1, itByte);
    TRect Rect;
    bool Saved = false;
    Guarded([&] { Saved = ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true); });
    if (!Saved)
        return;
    Guarded([&] { ImgScaleBarBurn(B, 0, true); });
    Guarded([&] { ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle()); });
    if (Pixels(B) != Before)
        std::abort();
}

} // namespace

int FuzzToolKinds(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    const PImgBuffer B = FuzzToolImage();
    ImgSetToolMode(B, 0, 0, -1, -1);
    ImgToolReadFile(B, 0, {}, false, Dev);
    const int32_t Unit = DefMetricUnit, Digits = DigitsPrecision;
    const int32_t Exposure = ActSensorHdr ? ActSensorHdr->ExposureUnit : 0;
    HostileSettings(B, Data, Size);
    // Every label and number on: their texts and boxes come from the tools read.
    TToolLegendViewProps &V = B->ToolLegendViewProps;
    V.bIsPaintToolLegend = V.bIsPaintToolLen = V.bIsPaintToolArea = V.bIsPaintToolSum = true;
    V.bIsPaintToolPrmName = V.bIsPaintToolLegUns = true;
    B->ImgArr[0].OprHdrImg.LabelVisible.fill(-1);
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(256, 192);
    B->bIsZoomImgByWnd = true;
    for (const double Zoom : {0.25, 1.0, 4.0}) {
        B->ImgArr[0].OprHdrImg.ImgZoomVal = Zoom;
        Guarded([&] { ImgToolsDrawAll(B, 0, 0, 0, Zoom, &Bmp.Canvas(), true, true, false, false); });
        Guarded([&] { ImgToolsDrawLabels(B, 0, 3, -2, Zoom, &Bmp.Canvas(), Zoom < 1); });
        int32_t N = 0;
        ImgToolCount(B, 0, -1, -1, N);
        for (int32_t i = 0; i < N && i < 64; ++i) {
            const PToolImg T = ImgToolGet(B, 0, i);
            if (!T || T->DblCoord.empty())
                continue;
            const TDoublePoint P = T->DblCoord[0];
            if (!std::isfinite(P.X) || !std::isfinite(P.Y) || std::abs(P.X) > 1e6 || std::abs(P.Y) > 1e6)
                continue;
            const int32_t X = int32_t(P.X * Zoom), Y = int32_t(P.Y * Zoom);
            const int32_t Type = T->TypeTool;
            ImgToolSetCurrType(B, 0, Type, -1);
            int32_t Place = 0;
            Guarded([&] { ToolKindHitTest(B, 0, i, int32_t(P.X), int32_t(P.Y), Place); });
            if (Type == ttMarker)
                Guarded([&] { ToolMarkerHitTest(B, 0, i, int32_t(P.X) + 3, int32_t(P.Y) - 2, &Bmp.Canvas(), Place); });
            DragAt(B, Type, X, Y);
            if (Zoom == 1.0)
                KeysAt(B, Type);
        }
    }
    BurnAndRestore(B);
    ScaleBurnAndRestore(B);
    DefMetricUnit = Unit;
    DigitsPrecision = Digits;
    if (ActSensorHdr)
        ActSensorHdr->ExposureUnit = Exposure;
    ImgToolListSetLength(B, 0, 0);
    B->ImgArr[0].OprHdrImg.ToolsHistory = {};
    return 0;
}
