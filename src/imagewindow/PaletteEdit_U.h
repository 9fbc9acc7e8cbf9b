#pragma once
// The palette editor's logic: one edited copy of a list palette, edited by
// the reference points of its channels; every change rebuilds the channel's
// table from its points. The window (PaletteEdit_F) draws this state and
// passes the mouse on in chart values. Main thread only.
#include "render/Palette_L.h"

#include <array>
#include <cstdint>

extern tPalette PalEdPalette;       // the edited palette
extern int32_t PalEdRefIndex;       // list index of the reference palette
extern int32_t PalEdChannel;        // active channel 0 R, 1 G, 2 B
extern std::array<int32_t, PalChannelCount> PalEdActivePoint; // per channel, -1 none
extern int32_t PalEdCursorIndex;    // cursor: index and curve value
extern int32_t PalEdCursorValue;
extern bool PalEdDragging;
extern bool PalEdMousePressed;
extern bool PalEdPointSelected;
extern bool PalEdRefShown;

// Chart series of a channel's edited and reference curves: the active
// channel's curves are always 7 and 2.
int32_t PalEdEditedSeries(int32_t Channel);
int32_t PalEdReferenceSeries(int32_t Channel);

// Creates the window once; a valid Index becomes the reference and the edited
// palette a copy of it; the window shows.
void PalEdOpen(int32_t Index);
void PalEdSetRefVisible(bool Visible);
void PalEdReset();
void PalEdSave();
void PalEdSaveAs();
void PalEdChooseReference();

// The channel's value at x: a point's own value, else the straight line
// between the neighbouring points; a channel without points gives its table
// entry.
int32_t PalEdCurveValue(int32_t Channel, int32_t x);
// Holds point i: the end points at index 0 and 255, an inner point strictly
// between its neighbours, the value in 0..255.
void PalEdClampPoint(int32_t Channel, int32_t i, int32_t &x, int32_t &y);
// The index of channel c's point at x, -1 when none.
int32_t PalEdPointAt(int32_t Channel, int32_t x);
void PalEdSetChannel(int32_t Channel);
// Cursor from the bottom-axis value under the mouse.
void PalEdSetCursor(int32_t Channel, double AxisX);

// Mouse, in chart values. SeriesClicked: the channel of the clicked edited
// curve and the index of its point under the mouse (-1 none).
void PalEdSeriesClicked(int32_t Channel, int32_t HitPoint, double AxisX);
void PalEdMouseDown(double AxisX);
void PalEdMouseMove(double AxisX, double AxisY);
void PalEdMouseUp();

void PalEdAddPoint(int32_t Channel, int32_t x, int32_t y);
void PalEdDeletePoint(int32_t Channel, int32_t x);
void PalEdNudgeIndex(int32_t Delta);
void PalEdNudgeValue(int32_t Channel, int32_t Delta);
void PalEdSelectChannel(int32_t Channel);

// Frees the window and resets the state (program end, tests).
void PalEdDone();
