#pragma once
// The tools graph of an image buffer: one graph viewer per buffer, shown in a
// spectra window titled "Graph TOOLS", whose graphs are the buffer's tool
// curves. Its window keeps its place per configuration for the buffers
// "BUFFER1", "FFT", "SEARCH" and "ROI". Main thread only.
#include "core/Img_H.h"
#include "graphs/CustomGraphViewer_L.h"

#include <QtCore/QString>

#include <cstdint>

inline constexpr const char *SpcImgGuidFFT = "{B18F1054-196C-4E48-BB8C-6F7D502F8C7E}";
inline constexpr const char *SpcImgGuidBuffer1 = "{F3C7E27F-BAE7-452B-9B33-2F3775B9A2C6}";
inline constexpr const char *SpcImgGuidSearch = "{9B51E7DA-6B39-4425-B911-414ED85EA3C7}";
inline constexpr const char *SpcImgGuidROI = "{E24FDD86-C612-47C5-8AFE-F71347A6CCD3}";

// The settings every tools graph gets at set-up (graph configuration 1 once
// it is known).
extern TGraphViewerConfig SpcImgViewerConfig;

// Defaults, and the window creators of the four GUIDs.
void ImgSpectraViewerInit();
void ImgSpectraViewerDone();

// The GUID of a buffer's tools graph window; empty for buffers whose window
// is not registered.
QString SpcImgViewerGUID(PImgBuffer Buff);
// A configured viewer with its window; the handle.
int32_t SpcImgViewerSetup(int32_t ViewerType, const QString &Caption);
// The buffer's tools graph, unless it has one with a window.
void SpcImgCreateViewer(PImgBuffer Buff);
// That, then the window shown and refreshed.
void SpcImgInitViewer(PImgBuffer Buff);
bool SpcImgViewerVisible(int32_t Handle);
// The buffer of a tools graph; nullptr for another viewer.
PImgBuffer SpcImgViewerBuffer(int32_t Handle);
// Graph cursors from the bound tool of the active graph, and the tool from
// the cursors (a cursor was dragged): true when the tool changed.
void SpcImgCursorsFromTool(int32_t Handle);
bool SpcImgToolFromCursors(int32_t Handle);
