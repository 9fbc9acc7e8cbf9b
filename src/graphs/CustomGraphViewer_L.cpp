#include "graphs/CustomGraphViewer_L.h"

#include <array>

#include <QtCore/QVariant>

namespace {

std::vector<TCustomGraphWnd> g_wnds;
bool g_started = false;

TCustomGraphWnd *Slot(int32_t iWnd) { return GraphViewerIsValid(iWnd) ? &g_wnds[size_t(iWnd)] : nullptr; }

void ResetForm(TCustomGraphForm &F)
{
    F.Caption.clear();
    F.bMarkersCtrlVis = true;
    F.bCopyToBufferCtrlVis = true;
    F.PeaksCtrlVis = true;
    F.StripesCtrlVis = true;
    F.OverlayCtrlVis = true;
}

} // namespace

bool GraphViewerIsValid(int32_t iWnd) { return iWnd >= 0 && iWnd < GraphViewerCount(); }

int32_t GraphViewerCount() { return static_cast<int32_t>(g_wnds.size()); }

int32_t GraphViewerAlloc()
{
    for (size_t i = 0; i < g_wnds.size(); ++i)
        if (!g_wnds[i].bUsed) {
            g_wnds[i].bUsed = true;
            return static_cast<int32_t>(i);
        }
    g_wnds.emplace_back();
    g_wnds.back().bUsed = true;
    return GraphViewerCount() - 1;
}

void GraphViewerClose(int32_t iWnd)
{
    if (TCustomGraphWnd *W = Slot(iWnd)) {
        GraphViewerDetachForm(iWnd);
        W->bUsed = false;
    }
}

void GraphViewerAttachForm(int32_t iWnd, QObject *Form)
{
    TCustomGraphWnd *W = Slot(iWnd);
    if (!W)
        return;
    ResetForm(W->GraphForm);
    W->GraphForm.Form = Form;
    // The window finds its viewer through this tag.
    if (Form)
        Form->setProperty("Tag", iWnd);
}

void GraphViewerDetachForm(int32_t iWnd)
{
    if (TCustomGraphWnd *W = Slot(iWnd)) {
        W->GraphForm.Form = nullptr;
        ResetForm(W->GraphForm);
    }
}

bool GraphViewerHasForm(int32_t iWnd)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && W->GraphForm.Form;
}

bool GraphViewerIsFormVisible(int32_t iWnd)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && W->GraphForm.Form && W->GraphForm.Form->property("visible").toBool();
}

void GraphViewerSetCursorCount(int32_t iWnd, int32_t Count)
{
    if (TCustomGraphWnd *W = Slot(iWnd); W && Count >= 0)
        W->CursorVisible.resize(size_t(Count), false);
}

void GraphViewerSetCursorVisible(int32_t iWnd, int32_t iCursor, bool Visible)
{
    TCustomGraphWnd *W = Slot(iWnd);
    if (W && iCursor >= 0 && size_t(iCursor) < W->CursorVisible.size())
        W->CursorVisible[size_t(iCursor)] = Visible;
}

bool GraphViewerIsCursorVisible(int32_t iWnd, int32_t iCursor)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && iCursor >= 0 && size_t(iCursor) < W->CursorVisible.size() && W->CursorVisible[size_t(iCursor)];
}

bool SpcWndIsCursorVisible(int32_t Viewer, int32_t CursorIndex)
{
    return GraphViewerIsCursorVisible(Viewer, CursorIndex);
}

namespace {
std::array<TGraphViewerConfig, GraphViewerConfigCount> g_graphConfigs;
} // namespace

TGraphViewerConfig GraphViewerGetConfig(int32_t Index)
{
    if (Index < 0 || Index >= GraphViewerConfigCount)
        return TGraphViewerConfig();
    return g_graphConfigs[size_t(Index)];
}

void GraphViewerSetConfig(int32_t Index, const TGraphViewerConfig &Config)
{
    if (Index >= 0 && Index < GraphViewerConfigCount)
        g_graphConfigs[size_t(Index)] = Config;
}

void GraphViewerInit()
{
    if (g_started)
        return;
    g_started = true;
    g_wnds.clear();
}

void GraphViewerDone()
{
    g_started = false;
    g_wnds.clear();
    g_wnds.shrink_to_fit();
    g_graphConfigs = {};
}
