#pragma once
// Calls a kind's mouse editing directly, as the mouse frame does: one event
// at a window point with the tool, hit place, tool mode and shift state, then
// the end the edit asks for, the capture point following in image pixels as
// the frame keeps it; and a drag as a press, one move and a release.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <cstdint>

namespace testutil {

class TToolEditDriver {
public:
    using TEditFn = uint32_t (*)(PImgBuffer, tImgToolState &, int32_t, bool &);

    // Without Fn the events only set the state.
    TToolEditDriver(PImgBuffer Buff, int32_t Index, TEditFn Fn) : FBuff(Buff), FIndex(Index), FFn(Fn) {}

    void Event(int32_t Tool, int32_t Pos, int32_t Ev, TPoint P, int32_t Mode = 0, uint16_t Shift = ssLeft)
    {
        tImgToolState &S = *ImgToolStateGet();
        S.hMouseImg = FIndex;
        S.MouseToolInd = Tool;
        S.MouseToolType = ImgToolGetType(FBuff, FIndex, Tool);
        S.MouseToolPos = Pos;
        S.MouseEvent = Ev;
        S.MouseButton = mbLeft;
        S.MousePressed = Ev != 3;
        S.MouseCaptureMode = true;
        S.KeyShiftState = Shift;
        S.MouseImgX = P.X;
        S.MouseImgY = P.Y;
        bool Keep = false;
        if (FFn)
            ToolMouseEditTail(FBuff, S, FIndex, Tool, FFn(FBuff, S, Mode, Keep));
        ScaleDivXY(ImgGetZoomFactor(FBuff, FIndex), P.X, P.Y, S.MouseCaptureX, S.MouseCaptureY);
    }
    void Drag(int32_t Tool, int32_t Pos, TPoint From, TPoint To, uint16_t Shift = ssLeft)
    {
        ImgToolStateGet()->MouseCaptureX = From.X;
        ImgToolStateGet()->MouseCaptureY = From.Y;
        Event(Tool, Pos, 1, From, 0, Shift);
        Event(Tool, Pos, 2, To, 0, Shift);
        Event(Tool, Pos, 3, To, 0, Shift);
    }
    // A tool being drawn: its far point follows moves in tool mode 2.
    void Create(int32_t Tool, TPoint From, TPoint To, bool Release = true)
    {
        ImgToolStateGet()->MouseCaptureX = From.X;
        ImgToolStateGet()->MouseCaptureY = From.Y;
        if (To.X != From.X || To.Y != From.Y)
            Event(Tool, 5, 2, To, 2);
        if (Release)
            Event(Tool, 5, 3, To, 2);
    }

private:
    PImgBuffer FBuff;
    int32_t FIndex;
    TEditFn FFn;
};

} // namespace testutil
