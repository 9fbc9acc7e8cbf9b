#pragma once
// The "Graph BUFFER" viewer: the graph window of the graph buffer, drawing
// its checked spectra and always its active one. The peaks viewer of the
// peak picker is made by the same routine with its own switches.
#include "graphs/CustomGraphViewer_L.h"

#include <QtCore/QString>

#include <cstdint>

// The switches in which the program's graph viewers differ.
struct TSpcViewerKind {
    int32_t nViewerType = 1;
    bool bGraphList = false;
    bool bMarkersCtrl = true;
    bool bCopyToBuffer = false;
    bool bPeaks = true;
    bool bOverlay = false;
    bool bSmoothing = true;
    bool bView3D = true;
    int32_t nCursors = 1; // the first one visible
    int32_t nConfigSlot = 0;
};

// The module copy of the graph settings the viewers are made with.
extern TGraphViewerConfig SpcBuffViewerConfig;

// A new viewer in a new spectra window, set up as Kind says from the
// settings C; no callbacks.
int32_t GraphViewerMakeOfKind(const TSpcViewerKind &Kind, const QString &Caption, const TGraphViewerConfig &C);
// Shows the viewer's window and refreshes its panels.
void SpcBuffViewerShowForm(int32_t h);
// One spectrum as a fast-line graph of its colour (bAdd false: the graphs
// before are removed); its X values become the graph's break points.
bool SpcBuffViewerPutSpcTo(int32_t h, int32_t hBuff, int32_t nPkg, int32_t nSpc, bool bAdd);
// The view refresh both viewers install.
void SpcBuffViewerUpdateView(int32_t h, bool FitX, bool FitY, bool UpdateCursor);

int32_t SpcBuffViewerCreate(int32_t nViewerType, const QString &stCaption);
void SpcBuffViewerShow();
int32_t SpcBuffViewerGetHandle();
void SpcBuffViewerPutSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool bAdd);

void SpcBuffViewerInit();
void SpcBuffViewerDone();
