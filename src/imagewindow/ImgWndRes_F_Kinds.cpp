// The items of the tool menus that belong to one tool kind: their clicks and
// the states their menus show when they open.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/CustomModes_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/PolygnGroup_U.h"
#include "imagewindow/SelectPalette_F.h"
#include "services/EventProc_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include <algorithm>

using namespace imgwndres;

namespace {

// The history entry is pushed whether or not tools are synchronised, and after the update when
// they are.
void SyncAndHistory(const TCur &C)
{
    if (ToolSyncEnabled)
        ImgToolUpdate(C.B, C.I);
    ToolHistoryPush(C.B, C.I);
}

// Gives 0 without a valid image, which the callers read as "not creating".
int32_t ModeOf(const TCur &C)
{
    int32_t M = 0, T = -1, S = -1;
    if (C.Valid())
        ImgGetToolMode(C.B, C.I, M, T, S);
    return M;
}

int32_t CurrType(const TCur &C)
{
    int32_t T = -1;
    if (C.Valid())
        ImgToolGetCurrType(C.B, C.I, T);
    return T;
}

// The buffer-wide averaging switches (Boolean32).
void ToggleAverage(int32_t tImgBuff::*Field)
{
    const TCur C = Current();
    if (!C.B)
        return;
    // A set switch becomes 0 and a cleared one -1. The new value comes from the buffer and not
    // from the item's check mark, so the two cannot drift apart through a click; the mark is
    // refreshed by the state functions when the menu opens.
    C.B->*Field = C.B->*Field ? 0 : -1;
    ToolModeUpdateButtons(C.B, -1);
    EvtPostBuf(C.B, EvtBufToolsChanged, C.I);
}

// Add point and Delete point of Polygon and Polyline: enabled unless an
// active tool exists and the image is creating, another type is current, or
// the tool is of a kind without editable points.
bool PointItemsEnabled(const TCur &C, int32_t Type)
{
    const int32_t A = ActiveTool(C, Type);
    // With no active tool the items stay enabled, but a click then does nothing because the
    // handlers look the tool up again.
    if (A < 0)
        return true;
    const int32_t Sub = ImgToolGetSubType(C.B, C.I, A);
    const TToolKind *K = ToolKindFind(Type);
    // A kind may supply FixedPoints to judge its subtypes. Without that function, subtype 0 alone
    // counts as having editable points.
    const bool NoPoints = K && K->FixedPoints ? K->FixedPoints(Sub) : Sub != 0;
    return !(ModeOf(C) != 0 || CurrType(C) != Type || NoPoints);
}

// Copy and Paste are off while a Polygon or Polyline is being created.
bool CopyPasteEnabled(const TCur &C)
{
    const int32_t T = CurrType(C);
    return !(ModeOf(C) != 0 && ToolKindIs(T, &TToolKind::Grouped));
}

void MarkerFlag(QAction *A, bool (*Set)(PImgBuffer, int32_t, int32_t, bool))
{
    const TCur C = Current();
    if (const int32_t M = ActiveTool(C, ttMarker); M >= 0) {
        // A checkable action flips before it reports the click, so isChecked() is already the
        // wanted new value.
        Set(C.B, C.I, M, A->isChecked());
        PostRender(C);
    }
}

// Moves the rectangle, keeping its size, to a corner, an edge's centre or
// the centre of the image: 1 left top, 2 left centre, 3 left bottom, 4
// bottom centre, 5 right bottom, 6 right centre, 7 right top, 8 top centre,
// 9 centre.
void RectAlign(const TCur &C, int32_t Tool, int32_t Pos)
{
    const PToolImg R = ImgToolGet(C.B, C.I, Tool);
    // Positions outside 1..9 are refused here because the flags below would take them for the
    // centre.
    if (!R || R->TypeTool != ttRectangle || R->DblCoord.size() < 2 || Pos < 1 || Pos > 9)
        return;
    const TToolImgGeo G = ToolImgGeoOf(C.B, C.I);
    const double W = G.W, H = G.H;
    auto &P = R->DblCoord;
    // The two corners may be stored in either order, so the near corner is the smaller value on
    // each axis.
    const double L0 = std::min(P[0].X, P[1].X), T0 = std::min(P[0].Y, P[1].Y);
    // The extents are coordinate differences, one less than the pixel count: corners at 10 and 19
    // give 9 for ten pixels. In an image 100 wide, right alignment then starts at 100 - 1 - 9 = 90
    // and ends on the last column, 99. Centring gives trunc(91 / 2) = 45, so 45 to 54.
    const double RW = std::abs(P[1].X - P[0].X), RH = std::abs(P[1].Y - P[0].Y);
    // A position that sets no flag on an axis is centred on it: 2 is left but neither top nor
    // bottom, 4 is bottom but neither left nor right, and 9 sets none.
    const bool Left = Pos >= 1 && Pos <= 3, Right = Pos >= 5 && Pos <= 7;
    const bool Top = Pos == 1 || Pos == 7 || Pos == 8, Bottom = Pos >= 3 && Pos <= 5;
    // A middle position puts the near corner at (size - extent) div 2.
    const double L = Left ? 0 : Right ? W - 1 - RW : std::trunc((W - RW) / 2);
    const double T = Top ? 0 : Bottom ? H - 1 - RH : std::trunc((H - RH) / 2);
    // Both corners get the same offset, which keeps the size and also the order in which the
    // corners are stored.
    for (TDoublePoint &Q : P) {
        Q.X += L - L0;
        Q.Y += T - T0;
    }
    EvtPostWnd(C.B, EvtWndToolEdited, C.I);
    SyncAndHistory(C);
}

} // namespace

void TImgWndResForm::ConnectKindItems()
{
    TImgWndResForm &F = *this;
    // Several handlers below hold this reference for as long as the menus live, so the state
    // object must outlive them and must not be replaced by another one.
    tImgToolState &S = *ImgToolStateGet();

    // Cursor.
    for (const char *N : {"mnCursorLarge", "mnCursorSmall", "mnCursorHorz", "mnCursorVert"})
        OnClick(F, N, [](QAction *A) {
            // The default is stored even when no image is current; the cursor of the current image
            // changes only if there is one.
            ImgToolStateGet()->DefCursorType = TagOf(A);
            if (const TCur C = Current(); C.Valid())
                ImgWndSetCursorType(C.B, C.I, TagOf(A));
        });
    OnClick(F, "mniColor", [](QAction *) {
        const TCur C = Current();
        const int32_t T = ActiveTool(C, ttCursor);
        uint32_t Col = T >= 0 ? ImgToolGetDrawColor(C.B, C.I, T) : 0;
        // The missing tool is tested first, so the dialog does not open without an active cursor.
        // Col carries the present colour in and the chosen one out.
        if (T < 0 || !ResColorDialogExecute(Col))
            return;
        ImgToolSetColor(C.B, C.I, T, Col);
        // The colour is stored for the cursor type as well as for the tool, unlike a left click on
        // a colour button, which changes just one of the two.
        ImgSetToolTypeColor(C.B, C.I, ttCursor, Col);
        PostRender(C);
    });

    // Line and LineStripe types.
    for (const char *N : {"mnLineFree", "mnLineHorz", "mnLineVert"})
        OnClick(F, N, [&S](QAction *A) { S.LineType = TagOf(A); });
    for (const char *N : {"mniLineStripeFree", "mniLineStripeHorz", "mniLineStripeVert"})
        OnClick(F, N, [&S](QAction *A) { S.LineStripeType = TagOf(A); });
    // The mark is taken from the state each time the submenu opens, so it is also right after the
    // type was changed elsewhere. The click handlers above only store the type.
    connect(Menu(QStringLiteral("mnuLineType")), &QMenu::aboutToShow, this,
            [this, &S] { CheckTag(Menu(QStringLiteral("mnuLineType")), S.LineType); });
    connect(Menu(QStringLiteral("mnuLineStripeType")), &QMenu::aboutToShow, this,
            [this, &S] { CheckTag(Menu(QStringLiteral("mnuLineStripeType")), S.LineStripeType); });
    OnClick(F, "pmiAveraging", [](QAction *) { ToggleAverage(&tImgBuff::AverageInStripe); });
    OnClick(F, "mniSegmentCount", [](QAction *) {
        const TCur C = Current();
        const int32_t T = ActiveTool(C, ttLineStripe);
        if (T < 0)
            return;
        QString V = QString::number(ImgToolGetSegmentCount(C.B, C.I, T));
        if (!MsgDefineValue(V, {LngTranslate(QStringLiteral("<$Set number of segments$>"))}, LngTranslate(QStringLiteral("<$Number of segments$>")), V,
                            QString(), nullptr, true))
            return;
        bool Ok = false;
        const int32_t N = V.trimmed().toInt(&Ok);
        // Text that is not a whole number, such as "5.5" or nothing at all, leaves the segment
        // count as it was. Spaces around the number are accepted.
        if (!Ok)
            return;
        ImgToolSetSegmentCount(C.B, C.I, T, N);
        PostRender(C);
        EvtPostWnd(C.B, EvtWndToolColors, C.I, ttLineStripe);
    });
    OnClick(F, "mniUsePalette", [](QAction *A) {
        const TCur C = Current();
        if (const int32_t T = ActiveTool(C, ttLineStripe); T >= 0) {
            ImgToolSetUseSegmentsPalette(C.B, C.I, T, A->isChecked());
            EvtPostWnd(C.B, EvtWndToolColors, C.I, ttLineStripe);
        }
    });
    OnClick(F, "mniPalette", [](QAction *) {
        const TCur C = Current();
        const int32_t T = ActiveTool(C, ttLineStripe);
        if (T < 0)
            return;
        TToolImg &R = *ImgToolGet(C.B, C.I, T);
        // The dialog works on a copy, so cancelling it, or ending with a negative palette, leaves
        // the tool's palette unchanged.
        int32_t Pal = R.nSegmentsPalette;
        if (SelectPaletteFormGet()->SelectActivePalette(Pal) != QDialog::Accepted || Pal < 0)
            return;
        // A chosen palette is meant to be used.
        R.nSegmentsPalette = Pal;
        ImgToolSetUseSegmentsPalette(C.B, C.I, T, true);
        PostRender(C);
        EvtPostWnd(C.B, EvtWndToolColors, C.I, ttLineStripe);
    });

    // Rectangle sizes and positions.
    for (const char *N : {"mniFull", "mniHalf", "mniOneThird", "mniQuarter", "N128x1281", "N256x2561", "N512x5121",
                          "N1024x10241"})
        OnClick(F, N, [](QAction *A) {
            const TCur C = Current();
            if (!C.Valid())
                return;
            // Only a valid image is required here. Without an active rectangle the tool passed is
            // -1, whereas the position items below do nothing in that case.
            ImgWndRectSetSize(C.B, C.I, ActiveTool(C, ttRectangle), TagOf(A));
            ImgToolStateGet()->MousePressed = false;
        });
    for (const char *N : {"mniRectLeftBottom", "mniRectLeftCenter", "mniRectLeftTop", "mniRectTopCenter",
                          "mniRectRightTop", "mniRectRightCenter", "mniRectRightBottom", "mniRectBottomCenter",
                          "mniRectCenter"})
        OnClick(F, N, [](QAction *A) {
            const TCur C = Current();
            if (const int32_t T = ActiveTool(C, ttRectangle); T >= 0)
                RectAlign(C, T, TagOf(A));
        });
    OnClick(F, "mniAddCustomRect", [](QAction *) {
        const TCur C = Current();
        if (!C.B)
            return;
        // The buffer's active image, not the menu's.
        const int32_t Act = ImgBuffGetActive(C.B);
        int32_t T = -1;
        TCustomModesForm *D = CustomModesFormGet();
        if (ImgIndexValid(C.B, Act) && ImgToolFindActive(C.B, Act, ttRectangle, -1, T)) {
            if (const PToolImg R = ImgToolGet(C.B, Act, T); R && R->DblCoord.size() >= 2) {
                // The corners are inclusive pixel positions, so the width is the difference plus
                // one: X from 10 to 19 gives 10. The sizes are preset before the form is shown.
                CustomModesSetWidth(int32_t(std::lround(R->DblCoord[1].X - R->DblCoord[0].X)) + 1);
                CustomModesSetHeight(int32_t(std::lround(R->DblCoord[1].Y - R->DblCoord[0].Y)) + 1);
            }
        }
        // Only the result 1 adds the size, which is then read back from the form.
        // ImgWndResAddCustomSize itself turns down duplicates and a full list.
        if (ShowCustomModesForm() != 1)
            return;
        ImgWndResAddCustomSize(D->FCustomWidth, D->FCustomHeight);
    });

    // Polygon.
    for (const char *N : {"mniPolygoneBroken", "mniPolygonSmoothIn", "mniPolygonSmoothOut", "mniPolygoneFree"})
        OnClick(F, N, [&S](QAction *A) { S.PolygoneType = TagOf(A); });
    connect(Menu(QStringLiteral("mnPlgnType")), &QMenu::aboutToShow, this,
            [this, &S] { CheckTag(Menu(QStringLiteral("mnPlgnType")), S.PolygoneType); });
    OnClick(F, "mnAddPointPolygon", [](QAction *) {
        const TCur C = Current();
        // The tool is looked up at click time and not when the menu opened, so a tool that has
        // gone since then is simply not found.
        if (const int32_t T = ActiveTool(C, ttPolygon); T >= 0)
            ToolPolygoneAddPoint(C.B, C.I, T);
    });
    OnClick(F, "mnDeletePointPolygon", [](QAction *) {
        const TCur C = Current();
        if (const int32_t T = ActiveTool(C, ttPolygon); T >= 0)
            ToolPolygoneDeletePoint(C.B, C.I, T, true);
    });
    for (const char *N : {"mniPolyBoundRect", "mniPolyBoundCircle", "mniPolyBoundEllipse"})
        OnClick(F, N, [](QAction *A) {
            if (const TCur C = Current(); C.Valid())
                PolygnConvertSelected(C.B, C.I, TagOf(A));
        });
    for (const char *N : {"Circle1", "Elipse1", "Square1", "Rectangle1"})
        OnClick(F, N, [](QAction *A) {
            const TCur C = Current();
            if (!C.Valid())
                return;
            const int32_t K = TagOf(A);
            // Tags up to 2 select the round form, with true for tag 1; higher tags select the
            // rectangular form, with true for tag 3. Renumbering the items in the table would
            // silently change which shape they make.
            if (K <= 2)
                PolygnSetFormRound(C.B, C.I, K == 1);
            else
                PolygnSetFormRect(C.B, C.I, K == 3);
        });
    for (const char *N : {"mnPolygnFirstPoint", "mnPolygnLeft", "mnPolygnTop", "mnPolygnCenter", "mnPolygnRight",
                          "mnPolygnBottom"})
        OnClick(F, N, [](QAction *A) {
            const TCur C = Current();
            if (!C.Valid())
                return;
            // The same tag is stored as parameter and as position. PolygonStates reads the
            // position back to mark the label item.
            ImgSetPlgnMarkerParam(C.B, C.I, TagOf(A));
            ImgSetPlgnMarkerPos(C.B, C.I, TagOf(A));
            PostRender(C);
        });
    OnClick(F, "Load1", [](QAction *) {
        const TCur C = Current();
        if (!C.Valid())
            return;
        PolygnLoadToolsFile(C.B, C.I);
        // The polygon type is made visible and current whatever came of the load, since its
        // outcome is not tested here.
        ImgToolSetTypeVisible(C.B, C.I, ttPolygon, -1, true);
        ImgWndResActivateToolType(C.B, ttPolygon, -1);
    });
    OnClick(F, "Save1", [](QAction *) {
        if (const TCur C = Current(); C.Valid())
            PolygnSaveToolsFile(C.B, C.I);
    });

    // Polyline.
    for (const char *N : {"mniPolylineBroken", "mniPolylineFlexible"})
        OnClick(F, N, [&S](QAction *A) { S.PolylineType = TagOf(A); });
    connect(Menu(QStringLiteral("mnuPolylineType")), &QMenu::aboutToShow, this,
            [this, &S] { CheckTag(Menu(QStringLiteral("mnuPolylineType")), S.PolylineType); });
    OnClick(F, "mnAddPointPolyline", [](QAction *) {
        const TCur C = Current();
        if (const int32_t T = ActiveTool(C, ttPolyline); T >= 0)
            ImgToolPolylineInsertPoint(C.B, C.I, T);
    });
    OnClick(F, "mnDeletePointPolyline", [](QAction *) {
        const TCur C = Current();
        if (const int32_t T = ActiveTool(C, ttPolyline); T >= 0)
            ImgToolDeleteActivePoint(C.B, C.I, T, true);
    });
    OnClick(F, "mnPolylnViewAsStripe", [&S](QAction *A) {
        // The stripe view is one switch in the shared tool state, not a property of a polyline. It
        // changes without an image too; only the history entry needs one.
        S.IsStripePolyline = A->isChecked();
        ImgWndResPostRedraw();
        if (const TCur C = Current(); C.Valid())
            ToolHistoryPush(C.B, C.I);
    });
    OnClick(F, "pmiAverageInPolyline", [](QAction *) { ToggleAverage(&tImgBuff::AverageInPolyline); });
    OnClick(F, "mnPolylnLoad", [](QAction *) { ImgWndResLoadToolsOfType(ttPolyline); });
    OnClick(F, "mnPolylnSave", [](QAction *) { ImgWndResSaveToolsOfType(ttPolyline); });

    // Marker.
    OnClick(F, "mniPointervisible", [](QAction *A) { MarkerFlag(A, ImgToolSetPntrVis); });
    OnClick(F, "mniMarkerPointerFill", [](QAction *A) { MarkerFlag(A, ImgToolSetPntrFill); });
    OnClick(F, "mniBordervisible", [](QAction *A) { MarkerFlag(A, ImgToolSetBorderVis); });
    OnClick(F, "mniMarkerTextVisible", [](QAction *A) { MarkerFlag(A, ImgToolSetTextVis); });
    OnClick(F, "mnMarkerLoad", [](QAction *) { ImgWndResLoadToolsOfType(ttMarker); });
    OnClick(F, "mnMarkerSave", [](QAction *) { ImgWndResSaveToolsOfType(ttMarker); });
    OnClick(F, "Settings1", [](QAction *) {
        // The settings dialog is reached through a hook; while none is set, the item does nothing.
        if (ToolModeMarkerSettingsProc)
            ToolModeMarkerSettingsProc();
    });

    // Blob.
    OnClick(F, "mnBlobCircle", [](QAction *) {
        const TCur C = Current();
        if (!C.B)
            return;
        if (const int32_t T = ActiveTool(C, ttBlob); T >= 0) {
            const PToolImg R = ImgToolGet(C.B, C.I, T);
            R->SubType = 0;
            // A circle needs two equal sizes and takes the larger one: 4 and 7 become 7 and 7. The
            // smaller value is lost, so choosing the ellipse afterwards does not bring the old
            // shape back.
            R->Params[0] = R->Params[1] = std::max(R->Params[0], R->Params[1]);
        }
        ImgWndResPostRedraw();
    });
    OnClick(F, "mnBlobEllipse", [](QAction *) {
        const TCur C = Current();
        if (!C.B)
            return;
        // Only the subtype changes; the two sizes stay as they are until they are edited.
        if (const int32_t T = ActiveTool(C, ttBlob); T >= 0)
            ImgToolSetSubType(C.B, C.I, T, 1);
        ImgWndResPostRedraw();
    });

    // Double Circle.
    for (const char *N : {"mnTypeDblCircle", "mnTypeDblSector"})
        OnClick(F, N, [&S](QAction *A) {
            const TCur C = Current();
            if (!C.Valid())
                return;
            // The type is made current and any creation ended before the active tool is looked up.
            // The chosen subtype is then kept in the shared state even if the image has no double
            // circle.
            ImgWndResActivateToolType(C.B, ttDblCircle, -1);
            const int32_t Sub = TagOf(A);
            S.DblCirType = Sub;
            if (const int32_t T = ActiveTool(C, ttDblCircle); T >= 0) {
                ImgToolSetSubType(C.B, C.I, T, Sub);
                PostRender(C);
                // A click on the item already chosen would flip its mark off, so it is set again.
                A->setChecked(true);
                SyncAndHistory(C);
            }
        });
    OnClick(F, "mniDblCircleAverage", [](QAction *) { ToggleAverage(&tImgBuff::AverageInDblCrl); });
    OnClick(F, "mniDblCircleWideParam", [](QAction *) {
        // The new value is the opposite of the buffer's own flag and does not depend on the item's
        // check mark. The setting belongs to the whole buffer, so no valid image index is needed.
        if (const TCur C = Current(); C.B)
            ImgWndSetLegendWideParam(C.B, !C.B->ToolLegendViewProps.bIsPaintToolWideParam);
    });

    // Circle.
    OnClick(F, "mniCircleAverage", [](QAction *) { ToggleAverage(&tImgBuff::AverageInCircle); });
    OnClick(F, "pmnSetToMassCenter", [](QAction *) {
        const TCur C = Current();
        if (!C.Valid())
            return;
        ImgWndResActivateToolType(C.B, ttCircle, -1);
        if (const int32_t T = ActiveTool(C, ttCircle); T >= 0)
            ImgToolToCenter(C.B, C.I, T);
    });

    // Grid.
    for (QAction *A : Menu(QStringLiteral("ppmColorNewAfineGrid"))->actions())
        connect(A, &QAction::triggered, this, [A] {
            const TCur C = Current();
            if (!C.Valid())
                return;
            // The group is stored on the image before creation starts, so it is already in place
            // when ToolModeCreateTool runs.
            ImgSetAfineGridGroup(C.B, C.I, TagOf(A));
            A->setChecked(true);
            ToolModeCreateTool(C.B, C.I, ttGrid, -1);
        });
    for (QAction *A : Menu(QStringLiteral("ppmColorActAfineGrid"))->actions())
        connect(A, &QAction::triggered, this, [A] {
            const TCur C = Current();
            const int32_t T = ActiveTool(C, ttGrid);
            if (T < 0)
                return;
            ImgToolSetSubType(C.B, C.I, T, TagOf(A));
            // The subtype takes the tag as it is, while the colour index is limited to 0..7: a tag
            // of 9 would use colour 7.
            ImgToolSetColor(C.B, C.I, T, ToolGroupColors[size_t(std::clamp(TagOf(A), 0, 7))]);
            PostRender(C);
            EvtPostWnd(C.B, EvtWndGridColors, C.I, ttGrid);
        });
    for (QAction *A : Menu(QStringLiteral("Size1"))->actions())
        connect(A, &QAction::triggered, this, [A] {
            const TCur C = Current();
            const int32_t T = ActiveTool(C, ttGrid);
            if (T < 0)
                return;
            // Both dimensions are passed as one less than the tag, so the item with tag 3 sets 2
            // by 2.
            ImgToolGridSetSize(C.B, C.I, T, TagOf(A) - 1, TagOf(A) - 1);
            PostRender(C);
            ToolHistoryPush(C.B, C.I);
        });

    // Color Grid.
    for (const char *N : {"mnSetNodeColorGrid", "mnRemoveNodeColorGrid"})
        OnClick(F, N, [](QAction *A) {
            const TCur C = Current();
            if (const int32_t T = ActiveTool(C, ttColorGrid); T >= 0) {
                // Tag 1 turns adding on and any other tag turns it off. ColorGridStates shows the
                // two items as opposites.
                ImgToolColorGridSetAddMode(C.B, C.I, T, TagOf(A) == 1);
                ToolModeUpdateButtons(C.B, C.I);
            }
        });
    for (QAction *A : Menu(QStringLiteral("Color2"))->actions())
        connect(A, &QAction::triggered, this, [A] {
            const TCur C = Current();
            if (const int32_t T = ActiveTool(C, ttColorGrid); T >= 0)
                ImgToolColorGridSetDefColor(C.B, C.I, T, TagOf(A));
        });
    for (QAction *A : Menu(QStringLiteral("pmiColorGridSize"))->actions())
        connect(A, &QAction::triggered, this, [A] {
            const TCur C = Current();
            const int32_t K = TagOf(A);
            const int32_t T = ActiveTool(C, ttColorGrid);
            // The tag is a position in ToolSizeSteps and not a size, so it is checked against the
            // table before it is used. ColorGridStates makes the reverse conversion.
            if (T < 0 || K < 0 || K >= int32_t(ToolSizeSteps.size()))
                return;
            ImgToolColorGridSetSize(C.B, C.I, T, ToolSizeSteps[size_t(K)]);
            ImgWndResPostRedraw();
            EvtPostWnd(C.B, EvtWndCurrToolTypeChanged, C.I, ttColorGrid);
            ToolHistoryPush(C.B, C.I);
        });
    OnClick(F, "Clearnodes1", [](QAction *) {
        const TCur C = Current();
        if (const int32_t T = ActiveTool(C, ttColorGrid); T >= 0) {
            ImgToolColorGridHideNodes(C.B, C.I, T);
            ImgWndResPostRedraw();
        }
    });
}

namespace {

// The states of a kind's own items when its menu opens; A is its active
// tool on the current image (-1 when none).
using TKindStatesFn = void (*)(TImgWndResForm &F, const TCur &C, int32_t A);

void CursorStates(TImgWndResForm &F, const TCur &C, int32_t)
{
    int32_t T = -1;
    int32_t Kind = -1;
    // The mark comes from the image's first cursor tool, not the active one, which is why the
    // third argument is unused. Its FlagsTool is compared with the item tags; without a cursor, -1
    // is passed.
    if (C.Valid() && ImgToolFindNth(C.B, C.I, ttCursor, -1, 0, T))
        if (const PToolImg R = ImgToolGet(C.B, C.I, T))
            Kind = R->FlagsTool;
    CheckTag(F.ToolTypeMenus[ttCursor], Kind);
}

void LineStripeStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    // Needs a current buffer, since the averaging switch is read straight from it. The palette
    // mark also needs an active stripe and is cleared without one.
    Check(F, "pmiAveraging", C.B->AverageInStripe != 0);
    Check(F, "mniUsePalette", A >= 0 && ImgToolGet(C.B, C.I, A)->bUseSegmentsPalette);
}

void RectangleStates(TImgWndResForm &F, const TCur &C, int32_t)
{
    Enable(F, "pmiSizeRect", C.Valid() && ImgIsSizeRectEnable(C.B, C.I));
}

void PolygonStates(TImgWndResForm &F, const TCur &C, int32_t)
{
    int32_t Pos = 0;
    if (C.Valid())
        ImgGetPlgnMarkerPos(C.B, C.I, Pos);
    // Only 4, 6, 8, 9 and 11 are kept; any other position is shown as 2. So 7 marks the item with
    // tag 2, as does the starting 0 when there is no image.
    if (Pos != 4 && Pos != 6 && Pos != 8 && Pos != 9 && Pos != 11)
        Pos = 2;
    CheckTag(F.Menu(QStringLiteral("mnuPlgnLabel")), Pos);
    Check(F, "mniPolygnLabel", C.Valid() && ImgIsLabelVisible(C.B, C.I, ttPolygon));
    const bool Points = PointItemsEnabled(C, ttPolygon);
    Enable(F, "mnAddPointPolygon", Points);
    Enable(F, "mnDeletePointPolygon", Points);
    // Copy and Paste are judged apart from the point items: they depend on the image's mode and
    // current type, not on the active polygon.
    Enable(F, "mnCopyPlgn", CopyPasteEnabled(C));
    Enable(F, "mnPastePlgn", CopyPasteEnabled(C));
}

void PolylineStates(TImgWndResForm &F, const TCur &C, int32_t)
{
    const tImgToolState &S = *ImgToolStateGet();
    // The stripe mark comes from the shared tool state and the averaging mark from the buffer, the
    // same places their click handlers write to.
    Check(F, "mnPolylnViewAsStripe", S.IsStripePolyline);
    Check(F, "pmiAverageInPolyline", C.B->AverageInPolyline != 0);
    const bool Points = PointItemsEnabled(C, ttPolyline);
    Enable(F, "mnAddPointPolyline", Points);
    Enable(F, "mnDeletePointPolyline", Points);
    Enable(F, "mnCopyPln", CopyPasteEnabled(C));
    Enable(F, "mnPastePln", CopyPasteEnabled(C));
}

void MarkerStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    // Without an active marker the marks keep the values of the last marker shown.
    if (A < 0)
        return;
    Check(F, "mniPointervisible", ImgToolGetPntrVis(C.B, C.I, A));
    Check(F, "mniMarkerPointerFill", ImgToolGetPntrFill(C.B, C.I, A));
    Check(F, "mniBordervisible", ImgToolGetBorderVis(C.B, C.I, A));
    Check(F, "mniMarkerTextVisible", ImgToolGetTextVis(C.B, C.I, A));
}

void BlobStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    const int32_t Sub = A >= 0 ? ImgToolGetSubType(C.B, C.I, A) : 0;
    // With no blob at all, Circle is the one shown as checked. A blob whose subtype is neither 0
    // nor 1 checks neither item.
    Check(F, "mnBlobCircle", A < 0 || Sub == 0);
    Check(F, "mnBlobEllipse", A >= 0 && Sub == 1);
}

void DblCircleStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    // Subtype -1 is the circle and 1 the sector. Without an active tool both marks stay as they
    // were, so they still show the last choice.
    if (A >= 0) {
        const int32_t Sub = ImgToolGetSubType(C.B, C.I, A);
        Check(F, "mnTypeDblCircle", Sub == -1);
        Check(F, "mnTypeDblSector", Sub == 1);
    }
    Check(F, "mniDblCircleAverage", C.B->AverageInDblCrl != 0);
    const PToolImg R = A >= 0 ? ImgToolGet(C.B, C.I, A) : nullptr;
    // The item appears only when the active double circle carries a non-empty WideParam; its mark
    // comes from the buffer's legend setting either way.
    Show(F, "mniDblCircleWideParam", R && !R->WideParam.isEmpty());
    Check(F, "mniDblCircleWideParam", C.B->ToolLegendViewProps.bIsPaintToolWideParam);
}

void CircleStates(TImgWndResForm &F, const TCur &C, int32_t)
{
    Check(F, "mniCircleAverage", C.B->AverageInCircle != 0);
    // The buffer name is compared without regard to case, so "fft" counts too. Both items are set
    // on every opening because the same menu serves all images, and one hidden for an FFT buffer
    // must come back for the next.
    const bool FFT = C.B->NameBuff.compare(QLatin1String("FFT"), Qt::CaseInsensitive) == 0;
    Show(F, "mnNewCircle", !FFT);
    Show(F, "CopyPasteImages2", !FFT);
}

void GridStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    int32_t G = 0;
    // Without a valid image G stays 0, so the item of group 0 is marked.
    if (C.Valid())
        ImgGetAfineGridGroup(C.B, C.I, G);
    CheckTag(F.Menu(QStringLiteral("ppmColorNewAfineGrid")), G);
    const int32_t Sub = A >= 0 ? ImgToolGetSubType(C.B, C.I, A) : -1;
    // A missing grid and a negative subtype both mark the item with tag 0.
    CheckTag(F.Menu(QStringLiteral("ppmColorActAfineGrid")), Sub < 0 ? 0 : Sub);
}

void ColorGridStates(TImgWndResForm &F, const TCur &C, int32_t A)
{
    // Without an active colour grid the marks stay as the last opening left them, since everything
    // below is read from the tool.
    if (A < 0)
        return;
    bool Add = false;
    ImgToolColorGridGetAddMode(C.B, C.I, A, Add);
    Check(F, "mnSetNodeColorGrid", Add);
    Check(F, "mnRemoveNodeColorGrid", !Add);
    int32_t Def = 0;
    ImgToolColorGridGetDefColor(C.B, C.I, A, Def);
    CheckTag(F.Menu(QStringLiteral("Color2")), Def);
    int32_t Steps = 0;
    ImgToolColorGridGetSize(C.B, C.I, A, Steps);
    // Turns the grid's size back into its position in ToolSizeSteps: a size equal to the third
    // entry marks tag 2. A size not in the table gives -1 instead of a position past the end.
    const auto It = std::find(ToolSizeSteps.begin(), ToolSizeSteps.end(), Steps);
    CheckTag(F.Menu(QStringLiteral("pmiColorGridSize")),
             It == ToolSizeSteps.end() ? -1 : int32_t(It - ToolSizeSteps.begin()));
}

// The menus with items of their kind alone.
constexpr struct {
    // A kind whose menu needs states of its own gets a line here; types not listed are passed over
    // by KindStates. The line type submenu needs none, as it refreshes itself when it opens.
    int32_t Type;
    TKindStatesFn States;
} KindStateTable[] = {
    {ttCursor, CursorStates},   {ttLineStripe, LineStripeStates}, {ttRectangle, RectangleStates},
    {ttPolygon, PolygonStates}, {ttPolyline, PolylineStates},     {ttMarker, MarkerStates},
    {ttBlob, BlobStates},       {ttDblCircle, DblCircleStates},   {ttCircle, CircleStates},
    {ttGrid, GridStates},       {ttColorGrid, ColorGridStates},
};

} // namespace

void TImgWndResForm::KindStates(int32_t ToolType)
{
    // The image and its active tool are looked up once per opening and handed to the state
    // function. The tool may be -1 and the image may be missing, so each function must deal with
    // what it reads.
    const TCur C = Current();
    const int32_t A = ActiveTool(C, ToolType);
    for (const auto &K : KindStateTable)
        if (K.Type == ToolType)
            K.States(*this, C, A);
}
