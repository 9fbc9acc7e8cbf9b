#pragma once
// The Legend tool: a box of texts (points 0 and 1), one per image, with the
// microscope and camera values of the image that the buffer's mask selects.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <QtCore/QString>

#include <cstdint>

// The legend is held only as a whole (MouseToolPos, Hitplace).
enum TLegendHitPlace : int32_t { hpLegendBox = 9 };

class TCanvas;

void ToolLegendInit();

// The legend's lines for a parameter mask, in bit order, joined by CR LF:
// the image's name, exposure, size in the default unit (both sides by the
// image's own calibration), magnification, high voltage, microscope, energy
// loss, spectrometer magnification, sensor bits, shift, binning, camera,
// firmware, software, author and the comment.
QString ToolLegendText(PImgBuffer Buff, int32_t Index, int32_t Mask);
// Draws the text at point 0 in the buffer's legend font and lays point 1 on
// its far corner at this zoom; a legend that left the image comes back.
void ToolLegendDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// Inside the box of points 0 and 1, edges included: hit place 9.
bool ToolLegendHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
// A drag moves the legend on every image of the buffer.
uint32_t ToolLegendMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolLegendSetCursor(PImgBuffer Buff, tImgToolState &State);
