#pragma once
// Measurement labels of the tools: the text of a tool's measured values in
// the image's units, the box it is drawn in beside the tool, and the
// dispatchers that draw the labels of one tool or of every tool of an image.
//
// A kind with a label registers a DrawLabel in its record; most are one call
// of ToolDrawKindLabel with the kind's two anchors and the value switches
// that make its label wanted. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstdint>

class TCanvas;

// Value switches of the buffer a kind's label depends on.
enum : uint32_t { tlvLength = 1, tlvArea = 2, tlvSum = 4 };

// The see-through level of a label box (BufPxlLabelTransparency 0..3) as the
// transparency of ToolDrawText: 0, 84, 170, 255.
int32_t ToolLabelTransparency(int32_t Level);
// The decimals of the label numbers of an image: DigitsPrecision when its x
// axis has a length unit, else PixelDigits.
int32_t ToolLabelDigits(PImgBuffer Buff, int32_t Index);
// The translated length unit of the labels, with "1/" in front on an FFT
// image or one with the centre flag.
QString ToolLabelLengthUnit(PImgBuffer Buff, int32_t Index);

// Rebuilds TxtLegend, TxtLegLen, TxtLegArea and TxtLegSum of the tool from
// its measured values and the buffer's label switches; nothing while the
// buffer shows no labels.
void ToolMeasureText(PImgBuffer Buff, int32_t Index, int32_t Tool);

// The placed box of a label, in canvas pixels.
struct TToolLabelBox {
    int32_t FontSize = 0;
    int32_t TextAngle = 0;
    TPoint TopLeft, TopRight, BottomRight, BottomLeft;
    TPoint FirstCorner, SecondCorner;
};
// Sets the legend font on Canvas (the tool's FontSize over the zoom, 5..46,
// with ScaleFont), measures TxtLegend and puts its box at A on the side away
// from B (above A with Above), shifted by the offset and kept inside the
// zoomed image. False, nothing set, for an invalid tool.
bool ToolDrawLabelBox(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, bool ScaleFont,
                      const TPoint &A, const TPoint &B, int32_t OffsetX, int32_t OffsetY, TToolLabelBox &Box,
                      bool Above);
// Draws Text in the legend font of size FontSize with its box's top left at
// TopLeft, through the tool's drawing context, with the box as see-through as
// the label level says; the canvas's brush is left clear.
void ToolDrawLabelText(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text, TCanvas *Canvas,
                       int32_t FontSize, int32_t TextAngle, const TPoint &TopLeft);

// The label of a kind: wanted when the buffer shows labels with one of the
// Values switches on; then text, box at the anchors and text drawn, and the
// canvas set back to the tool's colours. False when nothing was drawn.
bool ToolDrawKindLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas *Canvas, bool ScaleFont, uint32_t Values, const TPoint &A, const TPoint &B,
                       bool Above);
// An image point as a label anchor at Zoom on the canvas of the drawing.
TPoint ToolLabelAnchor(double Zoom, const TDoublePoint &P);
// ToolDrawKindLabel anchored at the tool's first point, away from its second
// (a line's start and end).
bool ToolDrawTwoPointLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                           int32_t OffsetY, TCanvas &Canvas, bool ScaleFont, uint32_t Values);

// The DrawLabel of the tool's kind (the polyline's for polygons as well);
// nothing for a missing tool or a kind without a label.
void ToolKindDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas *Canvas, bool ScaleFont);
// Prepares the canvas as the tool is drawn (handle size over the zoom for the
// call) and draws its label alone.
void ToolKindDrawLabelAt(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom,
                         int32_t OffsetX, int32_t OffsetY, bool ScaleFont);
// The labels of every tool of the image: first the hidden tools shown in the
// background, then the visible ones, never the scale bar's.
void ImgToolsDrawLabels(PImgBuffer Buff, int32_t Index, int32_t OffsetX, int32_t OffsetY, double Zoom,
                        TCanvas *Canvas, bool ScaleFont);
