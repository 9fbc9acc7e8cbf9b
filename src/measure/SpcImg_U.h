#pragma once
// Tool profile curves: the profile of the active measuring tool of a buffer's
// active image as curves (one, or intensity, red, green and blue for a colour
// image) in package 0 of the buffer's spectra data buffer. A binding
// (TSpcBuffHdr) ties curve i, spectrum i and graph i of the buffer's tools
// graph to a tool, an image and a colour channel. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstdint>

// The tool types that give a profile: their kinds' ProfileCurve.
bool SpcImgIsProfileTool(int32_t ToolType);
// 4 for a colour image (palette index 8), else 1; 0 for an invalid image.
int32_t SpcImgCurveCount(PImgBuffer Buff, int32_t Image);
// Black, red, green, blue by channel 0..3; black for any other.
int32_t SpcImgChannelColor(const TSpcBuffHdr &Binding);
int32_t SpcImgChannelColorOf(int32_t Channel);

// ---------------------------------------------------------------------------
// Computing one curve. Each routine sizes the binding's spectrum and writes
// its samples (Y) and metric positions (X); the binding's array handles are
// refreshed from the spectrum. A sample count that is not finite or lies far
// beyond the image leaves the curve as it was (false).

bool SpcImgCalcCurve(PImgBuffer Buff, TSpcBuffHdr &Binding);
bool SpcImgProfileCursor(PImgBuffer Buff, int32_t X, int32_t Y, bool Vertical, TSpcBuffHdr &Binding);
bool SpcImgProfileLine(PImgBuffer Buff, const TPoint &P0, const TPoint &P1, TSpcBuffHdr &Binding);
bool SpcImgProfileLineStripe(PImgBuffer Buff, int32_t HalfWidth, const TPoint &P0, const TPoint &P1,
                             TSpcBuffHdr &Binding);
bool SpcImgProfileStripe(PImgBuffer Buff, TSpcBuffHdr &Binding);
// False when the Polyline has fewer than 2 points or no length.
bool SpcImgProfilePolyline(PImgBuffer Buff, TSpcBuffHdr &Binding);
bool SpcImgProfileSector(PImgBuffer Buff, TSpcBuffHdr &Binding);
bool SpcImgProfileCircle(PImgBuffer Buff, TSpcBuffHdr &Binding);
bool SpcImgProfileDblCircle(PImgBuffer Buff, TSpcBuffHdr &Binding);
// The image's microscope data and units into the header of spectrum Spc of
// package 0 of SpcBuff.
void SpcImgCopyHeader(int32_t SpcBuff, int32_t Spc, PImgBuffer Buff, int32_t Image);
// The X unit of an FFT curve by FFTQuantization.
void SpcImgSetFFTUnitX(PImgBuffer Buff, const TSpcBuffHdr &Binding);
// The largest sample count a profile of a W x H image may have.
int64_t SpcImgMaxSamples(int32_t W, int32_t H);

// ---------------------------------------------------------------------------
// Bindings and curves of a buffer.

bool SpcImgBindingValid(PImgBuffer Buff, int32_t Index);
int32_t SpcImgBindingCount(PImgBuffer Buff);
int32_t SpcImgAppendBinding(PImgBuffer Buff, const TSpcBuffHdr &Binding);
// Later bindings move down one place, the spectra stay in their slots and
// the last spectrum is dropped.
bool SpcImgDeleteBinding(PImgBuffer Buff, int32_t Index);
// Tool, colour, channel and image of Source onto Target.
bool SpcImgCopyBinding(PImgBuffer Buff, int32_t Target, int32_t Source);
// A binding and spectrum for the active tool of the active image's current
// type (its last tool of that type when none is active); -1 when that type
// gives no profile or the image has no tool of it.
int32_t SpcImgNewBinding(PImgBuffer Buff);

// A profile tool was created or became current: the curves are made and the
// tools graph opens (empty while the image has no tool of the current type).
void SpcImgAddTool(PImgBuffer Buff, int32_t Image);
// Rebinds and recomputes every curve for the active image.
void SpcImgUpdate(PImgBuffer Buff);
void SpcImgUpdateTool(PImgBuffer Buff, int32_t Image);
// The tool of that id (ToolUID) of the image goes: its curves move to the
// last other tool of its type there, or go. -1: the image loses all its
// tools, and its curves move to a neighbouring image.
void SpcImgRemoveTool(PImgBuffer Buff, int32_t Image, int64_t ToolId);
// The image's name changed: its curves' comments, and the plot title of the
// tools graph, name it anew.
void SpcImgImageRenamed(PImgBuffer Buff, int32_t Image);
// Images A and B exchanged places in the buffer.
void SpcImgSwapTools(PImgBuffer Buff, int32_t A, int32_t B);
// The "SpcTool" document of the curves of that tool; an empty document's
// text when it has none.
QString SpcImgToolsToXml(PImgBuffer Buff, int32_t Image, uint32_t ToolId);

QString SpcImgCurveName(PImgBuffer Buff, const TSpcBuffHdr &Binding);
QString SpcImgCurveComment(PImgBuffer Buff, const TSpcBuffHdr &Binding);
QString SpcImgCurveUnitX(PImgBuffer Buff, const TSpcBuffHdr &Binding);
QString SpcImgCurveUnitY(PImgBuffer Buff, const TSpcBuffHdr &Binding);
