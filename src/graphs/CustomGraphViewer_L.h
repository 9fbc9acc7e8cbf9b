#pragma once
// Graph viewer handles: every graph window of the program is a graph viewer
// addressed by its slot index in one program-wide table. A handle is valid
// while it lies inside the table; callers never keep a pointer to a viewer.
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

class QObject;

// The window part of a slot.
struct TCustomGraphForm {
    // Not owned; null when none. Held as an object so that this table stays
    // free of widgets; the window's "visible" property tells whether it shows.
    QPointer<QObject> Form;
    QString Caption;
    bool bMarkersCtrlVis = false;
    bool bCopyToBufferCtrlVis = false;
    bool PeaksCtrlVis = false;
    bool StripesCtrlVis = false;
    bool OverlayCtrlVis = false;
};

// One graph viewer slot: the parts this step needs.
struct TCustomGraphWnd {
    TCustomGraphForm GraphForm;
    std::vector<bool> CursorVisible; // one entry per cursor of the viewer
    int32_t nSearchMarkerType = 0;
    bool bUsed = false;
    void *pBuff = nullptr; // the owner's data; never dereferenced here
};

bool GraphViewerIsValid(int32_t iWnd);
int32_t GraphViewerCount();
// A handle for a new viewer: the first unused slot, else a new one.
int32_t GraphViewerAlloc();
// Releases the slot (the window is not freed).
void GraphViewerClose(int32_t iWnd);
// Attaches or detaches the viewer's window; the window part is reset.
void GraphViewerAttachForm(int32_t iWnd, QObject *Form);
void GraphViewerDetachForm(int32_t iWnd);
bool GraphViewerHasForm(int32_t iWnd);
// Whether the viewer's window is showing; false for an invalid handle.
bool GraphViewerIsFormVisible(int32_t iWnd);
// Sets the viewer's cursor count (cursors start hidden) and one cursor's
// visibility; nothing for an invalid handle or cursor.
void GraphViewerSetCursorCount(int32_t iWnd, int32_t Count);
void GraphViewerSetCursorVisible(int32_t iWnd, int32_t iCursor, bool Visible);
// Whether the handle is valid, the viewer has that cursor and it is visible.
bool GraphViewerIsCursorVisible(int32_t iWnd, int32_t iCursor);
// The same for the spectrum window of an image buffer (tImgBuff.nSpcWnd).
bool SpcWndIsCursorVisible(int32_t Viewer, int32_t CursorIndex);

// The display settings of one kind of graph viewer.
struct TGraphViewerConfig {
    int32_t nCursorStyle = 0;
    int32_t nCursorLineStyle = 0;
    int32_t nPrecisionAxisX = 2;
    int32_t nPrecisionAxisY = 2;
    int32_t nPrecisionCursorX = 2;
    int32_t nPrecisionCursorY = 2;
    int32_t nGraphColorMode = 0;
    int32_t nCursor1Color = 0x0000FF;
    int32_t nCursor2Color = 0x00FF00;
    int32_t nActivePalette = 0;
    int32_t nPassiveGraphColorIndex = 0;
    int32_t nActiveGraphColorIndex = 0;
    int32_t nMarkerTextSize = 8;
    int32_t nMarkerTextColor = 0;
    int32_t nMarkerTextAngle = 0;
    QString stMarkerTextFont = QStringLiteral("Arial");
    int32_t nOverlayFontSize = 8;
};
// The four kinds: buffer, tools, EFTEM, peaks.
inline constexpr int32_t GraphViewerConfigCount = 4;
// Kind Index's settings; the defaults outside 0..3, where setting does nothing.
TGraphViewerConfig GraphViewerGetConfig(int32_t Index);
void GraphViewerSetConfig(int32_t Index, const TGraphViewerConfig &Config);

// Module start and end: GraphViewerDone empties the table.
void GraphViewerInit();
void GraphViewerDone();
