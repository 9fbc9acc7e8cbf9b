/*
 * Holds the palette editor's state and carries out its edits. PalEdOpen copies a list palette into
 * PalEdPalette; mouse, menu and button actions then change the curve points of that copy, rebuild
 * the channel's colour table and have the window redraw. The list itself changes only through
 * PalEdSave and PalEdSaveAs. Drawing is skipped while there is no window, so the functions also
 * work without one. Curve points have to stay sorted by x, since the lookup and the limits for
 * moving rely on neighbours.
 */
#include "imagewindow/PaletteEdit_U.h"

#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_F.h"
#include "imagewindow/SelectPalette_F.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"

#include <algorithm>
#include <cmath>

tPalette PalEdPalette;
int32_t PalEdRefIndex = 0;
int32_t PalEdChannel = 0;
// One index per channel into its points, -1 for none. It can outlast a change of the points, so
// IsEdActivePoint checks it against the current size before use.
std::array<int32_t, PalChannelCount> PalEdActivePoint{-1, -1, -1};
int32_t PalEdCursorIndex = 0;
int32_t PalEdCursorValue = 0;
bool PalEdDragging = false;
// Pressed makes the cursor follow the mouse; dragging also moves the active point. A press beside
// the points sets only the former.
bool PalEdMousePressed = false;
bool PalEdPointSelected = false;
bool PalEdRefShown = false;

namespace {

std::vector<tRefPoint> &EdPoints(int32_t c) { return PalEdPalette.arrRefPoints[size_t(c)].arrPoints; }
bool IsEdChannel(int32_t c) { return c >= 0 && c < PalChannelCount; }
bool IsEdActivePoint(int32_t c) { return PalEdActivePoint[size_t(c)] >= 0 && PalEdActivePoint[size_t(c)] < int32_t(EdPoints(c).size()); }

void EdRebuild(int32_t c) { PalApplyRefPoints(c, PalEdPalette); }

// Runs Draw on the window when it exists.
template <class TDraw>
void OnForm(TDraw Draw)
{
    if (PaletteEditForm)
        Draw(*PaletteEditForm);
}
void ShowEdited() { OnForm([](TPaletteEditForm &F) { F.ShowEdited(); }); }
void DrawChart() { OnForm([](TPaletteEditForm &F) { F.DrawChart(); }); }
void ShowReadout() { OnForm([](TPaletteEditForm &F) { F.ShowReadout(); }); }
void Refresh() { OnForm([](TPaletteEditForm &F) { F.Refresh(); }); }

// The cursor follows the mouse as it is over the chart now.
void EdCursorFromMouse()
{
    if (PaletteEditForm)
        PalEdSetCursor(PalEdChannel, PaletteEditForm->MouseAxisX());
    DrawChart();
    ShowReadout();
}

// Moves the channel's active point by (dx, dy) within its limits; the cursor
// goes with it and the table follows.
void StepActivePoint(int32_t c, int32_t dx, int32_t dy)
{
    // Callers must have checked IsEdActivePoint, as the index is used unchecked.
    const int32_t i = PalEdActivePoint[size_t(c)];
    int32_t x = EdPoints(c)[size_t(i)].x + dx, y = EdPoints(c)[size_t(i)].y + dy;
    PalEdClampPoint(c, i, x, y);
    // The narrowing to uint8_t relies on the clamping above; an unclamped 256 would wrap to 0.
    EdPoints(c)[size_t(i)] = {uint8_t(x), uint8_t(y)};
    PalEdCursorIndex = x;
    PalEdCursorValue = y;
    EdRebuild(c);
    ShowEdited();
}

} // namespace

// Rows are the active channel, columns the asked one. The active channel gets 7, the topmost
// series: with green active, red is 6, green 7 and blue 5.
int32_t PalEdEditedSeries(int32_t c)
{
    static constexpr int32_t T[3][3] = {{7, 6, 5}, {6, 7, 5}, {5, 6, 7}};
    return IsEdChannel(c) ? T[PalEdChannel][c] : -1;
}

// The same order as for the edited curves, each entry less 5.
int32_t PalEdReferenceSeries(int32_t c)
{
    static constexpr int32_t T[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 1, 2}};
    return IsEdChannel(c) ? T[PalEdChannel][c] : -1;
}

void PalEdOpen(int32_t Index)
{
    PaletteEditFormGet();
    // When the list has no such palette, the reference index and active points stay, and the
    // window still comes up.
    if (PalListGet(Index, PalEdPalette)) {
        PalEdRefIndex = Index;
        PalEdActivePoint.fill(-1);
    }
    SvcBringUpForm(PaletteEditForm);
    Refresh();
}

void PalEdSetRefVisible(bool Visible)
{
    PalEdRefShown = Visible;
    if (PaletteEditForm)
        PaletteEditForm->SetReferenceSeriesVisible(Visible);
}

// Reloads from the reference index, so after another reference was chosen, Reset loads that
// palette. The active points are dropped because they index the replaced curves.
void PalEdReset()
{
    if (PalListGet(PalEdRefIndex, PalEdPalette))
        PalEdActivePoint.fill(-1);
    ShowEdited();
    EdCursorFromMouse();
    DrawChart();
}

void PalEdSave()
{
    if (PalEdRefIndex < 0 || PalEdRefIndex >= PalListCount())
        return;
    const QString Q = LngTranslateFmt(QStringLiteral("<$Do you want replace palette %s by editing palette?$>"),
                                      {PalListGetName(PalEdRefIndex)});
    if (!MsgConfirm({Q}))
        return;
    // The palette in memory is replaced before the file is written; if writing fails, the list
    // keeps the edited version and the user sees the error.
    PalCopy(PalEdPalette, PalList[size_t(PalEdRefIndex)]);
    LutShowPreview();
    LutSelectPalette(PalEdRefIndex);
    if (!PalListSave(PalEdRefIndex))
        MsgError({LngTranslate(QStringLiteral("<$Can not replace palette to file.$>"))}, {}, PalLastError);
}

void PalEdSaveAs()
{
    QString Name = PalEdPalette.stName;
    if (!PalAskNewName(Name, QStringLiteral("<$Enter name of new palette$>"), QString()))
        return;
    PalEdPalette.stName = Name;
    PalListAppend(PalEdPalette, true);
    PalListBuild();
    // The list was rebuilt, so the new palette's position is looked up by its name.
    const int32_t i = PalListFindName(Name);
    if (i >= 0) {
        LutSetSelIndex(i);
        LutFillList();
    }
}

void PalEdChooseReference()
{
    // The dialog works on a local index, and only one that the list holds is taken over. The
    // edited palette stays as it is, but Save and Reset now refer to the new reference.
    int32_t i = PalEdRefIndex;
    SelectPaletteFormGet()->SelectActivePalette(i);
    if (i >= 0 && i < PalListCount()) {
        PalEdRefIndex = i;
        if (PaletteEditForm)
            PaletteEditForm->ShowReference();
    }
}

int32_t PalEdCurveValue(int32_t c, int32_t x)
{
    if (!IsEdChannel(c))
        return 0;
    const std::vector<tRefPoint> &P = EdPoints(c);
    // A channel without points (a hand-written file) shows its table.
    if (P.empty())
        return PalEntryChannel(PalEdPalette.ArrPal[size_t(std::clamp(x, 0, 255))], c);
    if (const int32_t i = PalEdPointAt(c, x); i >= 0)
        return P[size_t(i)].y;
    // R becomes the first point right of x and L the last one left of it. For points at 0, 100 and
    // 255 and x 120, these are 255 and 100. Before the first or after the last point, both end on
    // that same end point.
    const tRefPoint *R = &P.back();
    for (const tRefPoint &Pt : P)
        if (Pt.x > x) {
            R = &Pt;
            break;
        }
    const tRefPoint *L = &P.front();
    for (const tRefPoint &Pt : P)
        if (Pt.x < x)
            L = &Pt;
    return PalSegmentValue(L->x, L->y, R->x, R->y, x);
}

// Pins the first point to x 0 and the last to 255 and keeps inner ones strictly between their
// neighbours: between 40 and 60, x can be 41 to 59. The max keeps the upper bound from falling
// below the lower, which std::clamp does not allow.
void PalEdClampPoint(int32_t c, int32_t i, int32_t &x, int32_t &y)
{
    const std::vector<tRefPoint> &P = EdPoints(c);
    const int32_t n = int32_t(P.size());
    if (i == 0)
        x = 0;
    else if (i == n - 1)
        x = 255;
    else if (i > 0 && i < n - 1)
        x = std::clamp(x, P[size_t(i - 1)].x + 1, std::max(P[size_t(i - 1)].x + 1, P[size_t(i + 1)].x - 1));
    y = std::clamp(y, 0, 255);
}

int32_t PalEdPointAt(int32_t c, int32_t x)
{
    if (!IsEdChannel(c))
        return -1;
    const std::vector<tRefPoint> &P = EdPoints(c);
    for (size_t i = 0; i < P.size(); ++i)
        if (P[i].x == x)
            return int32_t(i);
    return -1;
}

void PalEdSetChannel(int32_t c)
{
    if (!IsEdChannel(c))
        return;
    PalEdChannel = c;
    if (PaletteEditForm)
        PaletteEditForm->AssignSeries();
}

void PalEdSetCursor(int32_t c, double AxisX)
{
    // Limited before the conversion, since turning an infinite or huge double into an int is
    // undefined. The margin of one on each side is removed by the clamp after rounding.
    const double X = std::isfinite(AxisX) ? std::clamp(AxisX, -1.0, 256.0) : 0.0;
    PalEdCursorIndex = std::clamp(int32_t(std::nearbyint(X)), 0, 255);
    PalEdCursorValue = std::clamp(PalEdCurveValue(c, PalEdCursorIndex), 0, 255);
}

void PalEdSeriesClicked(int32_t c, int32_t HitPoint, double AxisX)
{
    // Must come first: the cursor value and the active point below belong to the channel selected
    // here.
    PalEdSetChannel(c);
    DrawChart();
    PalEdMousePressed = true;
    PalEdSetCursor(PalEdChannel, AxisX);
    PalEdPointSelected = false;
    if (HitPoint >= 0 && HitPoint < int32_t(EdPoints(PalEdChannel).size())) {
        PalEdPointSelected = true;
        PalEdDragging = true;
        PalEdActivePoint[size_t(PalEdChannel)] = HitPoint;
    }
    ShowReadout();
    Refresh();
}

// Also follows PalEdSeriesClicked within the same press, so it must leave the dragging and
// selected flags alone.
void PalEdMouseDown(double AxisX)
{
    PalEdMousePressed = true;
    PalEdSetCursor(PalEdChannel, AxisX);
}

void PalEdMouseMove(double AxisX, double AxisY)
{
    const int32_t c = PalEdChannel;
    if (PalEdDragging) {
        if (IsEdActivePoint(c)) {
            const int32_t i = PalEdActivePoint[size_t(c)];
            int32_t x = int32_t(std::nearbyint(std::clamp(AxisX, -1000.0, 1000.0)));
            int32_t y = int32_t(std::nearbyint(std::clamp(AxisY, -1000.0, 1000.0)));
            // For an inner point with neighbours at 40 and 60, a mouse at 75.3 is rounded to 75
            // and then held at 59. The cursor below still follows the mouse itself.
            PalEdClampPoint(c, i, x, y);
            EdPoints(c)[size_t(i)] = {uint8_t(x), uint8_t(y)};
        }
        EdRebuild(c);
    }
    if (PalEdMousePressed)
        PalEdSetCursor(c, AxisX);
    DrawChart();
    ShowReadout();
    ShowEdited();
}

// The active point stays, so the up-downs can go on moving it after the drag.
void PalEdMouseUp()
{
    PalEdDragging = false;
    PalEdMousePressed = false;
}

void PalEdAddPoint(int32_t c, int32_t x, int32_t y)
{
    if (!IsEdChannel(c) || x < 0 || x > 255 || PalEdPointAt(c, x) >= 0)
        return;
    std::vector<tRefPoint> &P = EdPoints(c);
    const tRefPoint New{uint8_t(x), uint8_t(std::clamp(y, 0, 255))};
    const auto It = std::find_if(P.begin(), P.end(), [x](const tRefPoint &Pt) { return Pt.x > x; });
    if (It != P.end()) {
        // The position is taken before the insert, which may invalidate the iterator. For points
        // at 0, 100 and 255, a new one at 50 goes in at index 1.
        const auto At = It - P.begin();
        P.insert(It, New);
        PalEdActivePoint[size_t(c)] = int32_t(At);
    } else if (P.empty()) {
        // A channel without points starts its curve here.
        P.push_back(New);
        PalEdActivePoint[size_t(c)] = 0;
    } else
        PalEdActivePoint[size_t(c)] = -1;
    EdRebuild(c);
    ShowEdited();
    DrawChart();
}

void PalEdDeletePoint(int32_t c, int32_t x)
{
    const int32_t i = PalEdPointAt(c, x);
    // Points at 0 and 255 are kept, so that the curve goes on spanning the whole range.
    if (i < 0 || x == 0 || x == 255)
        return;
    EdPoints(c).erase(EdPoints(c).begin() + i);
    if (PalEdActivePoint[size_t(c)] >= int32_t(EdPoints(c).size()))
        PalEdActivePoint[size_t(c)] = -1;
    EdRebuild(c);
    ShowEdited();
    EdCursorFromMouse();
    DrawChart();
}

void PalEdNudgeIndex(int32_t d)
{
    const int32_t c = PalEdChannel;
    // Without a selected point under the cursor only the cursor moves; otherwise the active point
    // is shifted and takes the cursor along.
    if (PalEdPointAt(c, PalEdCursorIndex) < 0 || !PalEdPointSelected) {
        PalEdCursorIndex = std::clamp(PalEdCursorIndex + d, 0, 255);
        PalEdCursorValue = PalEdCurveValue(c, PalEdCursorIndex);
        DrawChart();
        ShowReadout();
        return;
    }
    if (IsEdActivePoint(c))
        StepActivePoint(c, d, 0);
    DrawChart();
    ShowReadout();
}

void PalEdNudgeValue(int32_t c, int32_t d)
{
    if (!IsEdChannel(c))
        return;
    if (PalEdPointAt(c, PalEdCursorIndex) >= 0) {
        if (IsEdActivePoint(c)) {
            StepActivePoint(c, 0, d);
            DrawChart();
            ShowReadout();
        }
        return;
    }
    // With no point at the cursor, this step only adds one on the curve at its present value; d is
    // not applied. The new point is active and selected, so the next step can move it.
    PalEdSetChannel(c);
    PalEdCursorValue = PalEdCurveValue(c, PalEdCursorIndex);
    PalEdAddPoint(c, PalEdCursorIndex, PalEdCursorValue);
    PalEdPointSelected = true;
}

void PalEdSelectChannel(int32_t c)
{
    PalEdSetChannel(c);
    // Reads PalEdChannel instead of c, because a c out of range leaves the former channel active.
    PalEdCursorValue = PalEdCurveValue(PalEdChannel, PalEdCursorIndex);
    Refresh();
}

void PalEdDone()
{
    // Deleting the window also nulls the pointer, so PaletteEditFormGet can create a new one
    // later.
    delete PaletteEditForm.data();
    PalEdPalette = tPalette();
    PalEdRefIndex = 0;
    PalEdChannel = 0;
    PalEdActivePoint.fill(-1);
    PalEdCursorIndex = PalEdCursorValue = 0;
    PalEdDragging = PalEdMousePressed = PalEdPointSelected = PalEdRefShown = false;
}
