#pragma once
// The Brightness & Contrast window's logic: the histogram of the image it is
// bound to in a graph viewer, the display range as a band over it, and the
// commands that change display ranges (3028, 3029 posted, 3032 sent on the
// command channel). Main thread only.
#include "core/Img_H.h"

#include <cstdint>

inline constexpr const char *BCFormGUID = "{7EA1AC2D-A1E9-459A-8FED-1B8B1C151E99}";
inline constexpr int32_t BCViewerType = 5;
inline constexpr TColor BCGraphColor = 16685954;
inline constexpr TColor BCStripeColor = 65535;

extern int32_t BCViewer;
extern PImgBuffer BCBoundBuff;
extern int32_t BCBoundImg;
extern bool BCMouseBusy;
extern int32_t BCSavedContrastMode;

// Command 3109: shows the window on the active image of the active buffer.
void BCShowForm();
// The window registry brings back a window left shown as BCShowForm shows it.
void BCRegisterCreator();
// Command 3036.
void BCCloseForm();
bool BCFormIsShowing();
// Whether the window follows image I of B: it shows, and I is B's active
// image (the window shows the active image only).
bool BCFollowsImage(PImgBuffer Buffer, int32_t Image);
void BCBind(PImgBuffer Buffer, int32_t Image);
// Buffer events 1011 and 1018, and the window events.
void BCUpdateForImage(PImgBuffer Buffer, int32_t Image);
void BCUpdateHistogram(PImgBuffer Buffer, int32_t Image);
void BCUpdateRange();
void BCUpdateTexts();
// Sends command 3032 with the range for the bound buffer's images.
void BCSetDisplayRange(double Lo, double Hi);
// Mode 1 full, 2 minimum to maximum, 8 the band's range.
bool BCSetDataRange(int32_t Mode);
void BCFitRangeToWindow();
// The limit fields: Enter in the lower (Upper false) or upper field.
void BCLimitEntered(bool Upper);
// The histogram into the graph buffer as "Histogram".
bool BCCopyToGraph();
// The buffer's contrast mode from before the window was opened.
void BCRestoreContrastMode();

// Frees the window and resets the state (program end, tests).
void BCDone();
