// The popup menus of the tool-mode bars.
#include "toolkinds/ImgToolModeRes_F.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

#include <initializer_list>

// Becomes null by itself when the application object deletes the module, so the null tests before
// its use stay valid.
QPointer<TImgToolModeResF> ImgToolModeResF;
// These hooks are null until the Marker Settings window's module sets them, so test one before
// calling it.
void (*ToolModeMarkerSettingsProc)() = nullptr;
void (*ToolModeMarkerFollowProc)(bool Marker) = nullptr;
void (*ToolModeMarkerInfoProc)() = nullptr;

namespace {

// One row of a menu. Name becomes the action's object name, by which handlers recognise special
// items. Tag becomes its "Tag" property, whose meaning each menu defines for itself.
struct TMenuItem {
    const char *Name;
    const char *Caption; // untranslated, "-" a separator
    int32_t Tag;
};

// Wraps the caption in the translator's markers, so "Free" is looked up as "<$Free$>" with
// "ImgWnd" as the second argument.
QString Translated(const char *Caption)
{
    return LngTranslate(QStringLiteral("<$%1$>").arg(QLatin1String(Caption)), QStringLiteral("ImgWnd"));
}

// The items of a menu; with Radio they are checkable and exclusive (at most
// one checked).
QMenu *MakeMenu(const char *Name, std::initializer_list<TMenuItem> Items, bool Radio)
{
    // Made without a parent, so the module's destructor has to delete it. The action group belongs
    // to the menu and goes with it.
    auto *M = new QMenu;
    M->setObjectName(QLatin1String(Name));
    QActionGroup *G = nullptr;
    if (Radio) {
        G = new QActionGroup(M);
        // Optional exclusion permits a menu with no check mark, which is what CheckTag leaves when
        // no tag matches.
        G->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (const TMenuItem &I : Items) {
        if (QLatin1String(I.Caption) == QLatin1String("-")) {
            M->addSeparator()->setObjectName(QLatin1String(I.Name));
            // A separator gets no tag, no check box and no place in the group; TagOf would read it
            // as 0.
            continue;
        }
        QAction *A = M->addAction(Translated(I.Caption));
        A->setObjectName(QLatin1String(I.Name));
        A->setProperty("Tag", I.Tag);
        if (G) {
            A->setCheckable(true);
            G->addAction(A);
        }
    }
    return M;
}

// Checks the item whose Tag is Tag (none when no item has it).
void CheckTag(QMenu *M, int32_t Tag)
{
    // Items that are not checkable are passed over, so separators and plain commands keep their
    // state. Checkable items that do not match are unchecked, whatever they stand for.
    for (QAction *A : M->actions())
        if (A->isCheckable())
            A->setChecked(A->property("Tag").toInt() == Tag);
}

// An action without the property gives 0, which is also a valid tag in several menus.
int32_t TagOf(QAction *A) { return A->property("Tag").toInt(); }

// Null when no item has the name. The callers here use the result directly, so a renamed item must
// be renamed in its lookups too.
QAction *Named(QMenu *M, const char *Name)
{
    for (QAction *A : M->actions())
        if (A->objectName() == QLatin1String(Name))
            return A;
    return nullptr;
}

// The active tool of Type on the bar's image, or -1.
int32_t Active(PImgBuffer Buff, int32_t Type)
{
    int32_t A = -1;
    return ImgToolFindActive(Buff, ToolModeImage, Type, -1, A) ? A : -1;
}

// Runs Fn(buffer, image) for an item of Menu, then shows every bar again.
template <class F>
void OnItem(QMenu *Menu, F Fn)
{
    // The target is looked up when the item is chosen, not when the menu opens, as the buffer may
    // have been closed or its images changed in between. Fn is copied into the connection, which
    // ends with the menu.
    QObject::connect(Menu, &QMenu::triggered, Menu, [Fn](QAction *A) {
        const PImgBuffer Buff = ToolModeBuffer();
        if (!Buff || !ImgIndexValid(Buff, ToolModeImage))
            return;
        Fn(Buff, ToolModeImage, TagOf(A), A);
        // Handlers need not refresh the bars themselves. All images are covered, since some items
        // change settings shared by the whole buffer.
        ToolModeUpdateButtons(Buff, -1);
    });
}

// Runs Fn just before the menu appears, so the check marks show the values of that moment. Without
// a live buffer or a valid image, Fn is skipped and the marks stay as they were.
template <class F>
void OnPopup(QMenu *Menu, F Fn)
{
    QObject::connect(Menu, &QMenu::aboutToShow, Menu, [Menu, Fn] {
        const PImgBuffer Buff = ToolModeBuffer();
        if (Buff && ImgIndexValid(Buff, ToolModeImage))
            Fn(Buff, ToolModeImage, Menu);
    });
}

void Redraw(PImgBuffer Buff, int32_t Img) { ImgWndPostRedrawOverlay(Buff, Img); }

// A sub-type menu of new tools: checked by Field, a click stores the Tag.
QMenu *SubTypeMenu(const char *Name, std::initializer_list<TMenuItem> Items, int32_t tImgToolState::*Field)
{
    // Choosing an item just stores the sub-type in the shared tool state; existing tools are not
    // touched, and no creation is started.
    QMenu *M = MakeMenu(Name, Items, true);
    OnPopup(M, [Field](PImgBuffer, int32_t, QMenu *Menu) { CheckTag(Menu, ImgToolStateGet()->*Field); });
    OnItem(M, [Field](PImgBuffer, int32_t, int32_t Tag, QAction *) { ImgToolStateGet()->*Field = Tag; });
    return M;
}

// The colour has red in its lowest byte and blue in the third: 0x0000FF gives a red swatch,
// 0xFF0000 a blue one.
QIcon Swatch(uint32_t Color)
{
    QPixmap P(16, 16);
    P.fill(QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF)));
    // drawRect with width 15 and a one-pixel pen covers pixels 0 to 15, the full edge of the
    // 16-pixel square. The temporary painter ends with this statement, before the pixmap goes into
    // the icon.
    QPainter(&P).drawRect(0, 0, 15, 15);
    return QIcon(P);
}

} // namespace

// Builds each menu and connects its handlers. Order matters inside a menu's block: items are
// looked up by name, or given icons and keys, after MakeMenu has created them.
TImgToolModeResF::TImgToolModeResF(QObject *Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("ImgToolModeResF"));
    // Sub-types of new lines and line stripes show their keys.
    pmiLineType = SubTypeMenu("pmiLineType",
                              {{"mniLineCreateFree", "Free", -1},
                               {"mniLineCreateHorz", "Horz", 1},
                               {"mniLineCreateVert", "Vert", 2}},
                              &tImgToolState::LineType);
    pmiLineStripeType = SubTypeMenu("pmiLineStripeType",
                                    {{"mniLineStripeCreateFree", "Free", -1},
                                     {"mniLineStripeCreateHorz", "Horz", 1},
                                     {"mniLineStripeCreateVert", "Vert", 2}},
                                    &tImgToolState::LineStripeType);
    // Keys are handed out in item order: Free, Horz, Vert. Both menus have exactly three items; a
    // fourth would read past the end of Keys.
    for (QMenu *M : {pmiLineType, pmiLineStripeType}) {
        const char *Keys[] = {"Shift+F", "Shift+H", "Shift+V"};
        int K = 0;
        for (QAction *A : M->actions()) {
            A->setShortcut(QKeySequence(QLatin1String(Keys[K++])));
            // Context menus may hide shortcuts, depending on the platform, so showing them is
            // requested for each item.
            A->setShortcutVisibleInContextMenu(true);
        }
    }
    pmiPolylineType = SubTypeMenu("pmiPolylineType",
                                  {{"mniPolylineBroken", "Broken", 0}, {"mniPolylineFlexible", "Flexible", 1}},
                                  &tImgToolState::PolylineType);
    // The tags do not follow the order of the items: "Free" comes last but stores 0, and "Broken"
    // stores 1. The tag is what gets stored, so items can be moved but not renumbered.
    pmiPolygoneType = SubTypeMenu("pmiPolygoneType",
                                  {{"mniPolygoneBroken", "Broken", 1},
                                   {"mniPolygoneSmoothIn", "Smooth In", 2},
                                   {"mniPolygoneSmoothOut", "Smooth Out", 3},
                                   {"mniPolygoneFree", "Free", 0}},
                                  &tImgToolState::PolygoneType);

    pmiCursor = MakeMenu("pmiCursor",
                         {{"mnCursorLarge", "Large", 0},
                          {"mnCursorSmall", "Small", 1},
                          {"mnCursorVert", "Vert", 2},
                          {"mnCursorHorz", "Horz", 3}},
                         true);
    OnPopup(pmiCursor, [](PImgBuffer Buff, int32_t Img, QMenu *M) {
        int32_t C = -1;
        // With no Cursor tool on the image F is -1, which matches no tag, so the menu opens
        // without a check mark.
        const int32_t F = ImgToolFindNext(Buff, Img, ttCursor, -1, C) ? ImgToolGetFlags(Buff, Img, C) : -1;
        CheckTag(M, F);
    });
    OnItem(pmiCursor, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) {
        // The choice is kept as the default cursor type and also applied to the clicked image.
        ImgToolStateGet()->DefCursorType = Tag;
        ImgWndSetCursorType(Buff, Img, Tag);
    });

    // Tags 0, 1 and 2 of Size, Area and Sum are positions in the triple of legend values. Visible,
    // Units and Text also carry 0, but just as a filler: the handler recognises them by name.
    pmLegend = MakeMenu("pmLegend",
                        {{"mniLineLegendVisible", "Visible", 0},
                         {"mniN5", "-", 0},
                         {"mniLegendSize", "Size", 0},
                         {"mniLegendArea", "Area", 1},
                         {"mniLegendSum", "Sum", 2},
                         {"mniLegendUnits", "Units", 0},
                         {"mniLegendText", "Text", 0}},
                        false);
    // The marks here are independent switches, so the menu is made without a group and its items
    // are made checkable afterwards.
    for (QAction *A : pmLegend->actions())
        A->setCheckable(!A->isSeparator());
    mniLegendArea = Named(pmLegend, "mniLegendArea");
    mniLegendSum = Named(pmLegend, "mniLegendSum");
    mniLegendText = Named(pmLegend, "mniLegendText");
    OnPopup(pmLegend, [](PImgBuffer Buff, int32_t, QMenu *M) {
        bool Len = false, Area = false, Sum = false;
        ImgBuffGetPaintToolValues(Buff, Len, Area, Sum);
        // Each mark is set from the buffer, because a click has already flipped the item's own
        // mark and the setting may also be changed from the bar.
        Named(M, "mniLineLegendVisible")->setChecked(ImgBuffGetPaintToolLegend(Buff));
        Named(M, "mniLegendSize")->setChecked(Len);
        Named(M, "mniLegendArea")->setChecked(Area);
        Named(M, "mniLegendSum")->setChecked(Sum);
        Named(M, "mniLegendUnits")->setChecked(ImgBuffGetPaintToolLegUns(Buff));
        Named(M, "mniLegendText")->setChecked(ImgBuffGetPaintToolWideParam(Buff));
    });
    OnItem(pmLegend, [](PImgBuffer Buff, int32_t, int32_t Tag, QAction *A) {
        const QString N = A->objectName();
        // The names must be tested before the tag: Visible, Units and Text share tag 0 with Size
        // and would otherwise flip the size.
        if (N == QLatin1String("mniLineLegendVisible")) {
            ImgWndSetLegendVisible(Buff, !ImgBuffGetPaintToolLegend(Buff));
        } else if (N == QLatin1String("mniLegendUnits")) {
            ImgWndSetLegendUnits(Buff, !ImgBuffGetPaintToolLegUns(Buff));
        } else if (N == QLatin1String("mniLegendText")) {
            ImgWndSetLegendWideParam(Buff, !ImgBuffGetPaintToolWideParam(Buff));
        } else {
            // The three values are set together, so the current ones are read first and just one
            // is flipped. With size on and the others off, choosing Area (tag 1) passes true,
            // true, false.
            bool V[3] = {};
            ImgBuffGetPaintToolValues(Buff, V[0], V[1], V[2]);
            if (Tag >= 0 && Tag < 3)
                V[Tag] = !V[Tag];
            ImgWndSetLegendItems(Buff, V[0], V[1], V[2]);
        }
    });

    // Positive tags are the sizes in pixels as captioned, such as 256; the negative ones, -1 to
    // -4, stand for Full, Half, One Third and Quarter. ImgWndRectSetSize receives the tag
    // unchanged and has to tell them apart by sign.
    pmiRectSize = MakeMenu("pmiRectSize",
                           {{"mniFull", "Full", -1},
                            {"mniHalf", "Half", -2},
                            {"mniOneThird", "One Third", -3},
                            {"mniQuarter", "Quarter", -4},
                            {"mniN3", "-", 0},
                            {"N128x1281", "128 pixels", 128},
                            {"N256x2561", "256 pixels", 256},
                            {"N512x5121", "512 pixels", 512},
                            {"N1024x10241", "1024 pixels", 1024}},
                           false);
    OnItem(pmiRectSize,
           [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) { ImgWndRectSetSize(Buff, Img, -1, Tag); });

    pmiForm = MakeMenu("pmiForm",
                       {{"mniFormCircle", "Circle", 1},
                        {"mniFormEllipse", "Ellipse", 2},
                        {"mniFormSquare", "Square", 3},
                        {"mniFormRect", "Rectangle", 4}},
                       false);
    OnItem(pmiForm, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) {
        // Tags 1 and 2 are the round forms, 3 and 4 the rectangular ones. The flag selects the
        // regular form of each pair: 1 gives the circle, 3 the square.
        if (Tag <= 2)
            PolygnSetFormRound(Buff, Img, Tag == 1);
        else
            PolygnSetFormRect(Buff, Img, Tag == 3);
    });

    pmiMarker = MakeMenu("pmiMarker",
                         {{"mnPlgnMarkerVisible", "Visible", 0},
                          {"N1", "-", 0},
                          {"mnPolygnFirstPoint", "First point", 11},
                          {"mnPolygnTop", "Top", 8},
                          {"mnPolygnLeft", "Left", 2},
                          {"mnPolygnCenter", "Center", 9},
                          {"mnPolygnRight", "Right", 6},
                          {"mnPolygnBottom", "Bottom", 4}},
                         false);
    for (QAction *A : pmiMarker->actions())
        A->setCheckable(!A->isSeparator());
    mnPlgnMarkerVisible = Named(pmiMarker, "mnPlgnMarkerVisible");
    OnPopup(pmiMarker, [](PImgBuffer Buff, int32_t Img, QMenu *M) {
        int32_t Pos = 0;
        ImgGetPlgnMarkerPos(Buff, Img, Pos);
        // Any position without an item of its own is shown as 2, the Left item, so one position is
        // checked in any case. The stored value is not changed.
        if (Pos != 4 && Pos != 6 && Pos != 8 && Pos != 9 && Pos != 11)
            Pos = 2;
        CheckTag(M, Pos);
        // Must follow CheckTag, which compares this item's tag 0 with the position and so unchecks
        // it.
        Named(M, "mnPlgnMarkerVisible")->setChecked(ImgIsLabelVisible(Buff, Img, ttPolygon));
    });
    OnItem(pmiMarker, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *A) {
        // Visible is a switch and is told by name; the other items carry the position as their
        // tag. The bar's marker button triggers this same item on a click other than the right
        // button.
        if (A->objectName() == QLatin1String("mnPlgnMarkerVisible")) {
            ImgSetLabelVisible(Buff, Img, ttPolygon, !ImgIsLabelVisible(Buff, Img, ttPolygon));
        } else {
            ImgSetPlgnMarkerParam(Buff, Img, Tag);
            ImgSetPlgnMarkerPos(Buff, Img, Tag);
        }
        Redraw(Buff, Img);
    });

    pmiAfnGridSize = MakeMenu("pmiAfnGridSize",
                              {{"N3x32", "3x3", 2},
                               {"N3x31", "5x5", 3},
                               {"N4x41", "7x7", 4},
                               {"N5x51", "9x9", 5},
                               {"N6x61", "11x11", 6},
                               {"N7x71", "13x13", 7},
                               {"N15x151", "15x15", 8}},
                              false);
    OnItem(pmiAfnGridSize, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) {
        if (const int32_t A = Active(Buff, ttGrid); A >= 0) {
            // The tag less one is passed for both directions. The caption is twice that number
            // plus one: "3x3" has tag 2 and passes 1, "15x15" has tag 8 and passes 7.
            ImgToolGridSetSize(Buff, Img, A, Tag - 1, Tag - 1);
            Redraw(Buff, Img);
        }
    });

    // The tags are indexes into ToolSizeSteps, not sizes. Changing that table means changing these
    // items in step, or a caption would name another size than the one set.
    pmiColorGridSize = MakeMenu("pmiColorGridSize",
                                {{"mniN3x33", "3x3", 0},
                                 {"N4x42", "4x4", 1},
                                 {"N5x52", "5x5", 2},
                                 {"N8x81", "8x8", 3},
                                 {"N10x101", "10x10", 4},
                                 {"N12x121", "12x12", 5},
                                 {"N15x152", "15x15", 6},
                                 {"N16x161", "16x16", 7},
                                 {"N20x201", "20x20", 8},
                                 {"N24x241", "24x24", 9},
                                 {"N25x251", "25x25", 10},
                                 {"N30x301", "30x30", 11},
                                 {"N40x401", "40x40", 12},
                                 {"N50x501", "50x50", 13}},
                                true);
    OnPopup(pmiColorGridSize, [](PImgBuffer Buff, int32_t Img, QMenu *M) {
        int32_t N = 0;
        // Without an active colour grid, or with a size that is not in the table, the check marks
        // are left as they were.
        if (const int32_t A = Active(Buff, ttColorGrid); A >= 0 && ImgToolColorGridGetSize(Buff, Img, A, N))
            for (size_t I = 0; I < ToolSizeSteps.size(); ++I)
                if (ToolSizeSteps[I] == N) {
                    CheckTag(M, int32_t(I));
                    break;
                }
    });
    OnItem(pmiColorGridSize, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) {
        // The tag is checked against the table's length, so an item beyond its end does nothing
        // instead of reading past it.
        if (const int32_t A = Active(Buff, ttColorGrid); A >= 0 && Tag >= 0 && Tag < int32_t(ToolSizeSteps.size())) {
            ImgToolColorGridSetSize(Buff, Img, A, ToolSizeSteps[size_t(Tag)]);
            // Pushed after the new size is set, so the history entry is made from the changed
            // grid.
            ToolHistoryPush(Buff, Img);
            Redraw(Buff, Img);
        }
    });

    pmiColorGridColor = MakeMenu("pmiColorGridColor",
                                 {{"mnClrGridWhite", "White", 0},
                                  {"mnClrGridYellow", "Yellow", 1},
                                  {"mnClrGridLime", "Lime", 2},
                                  {"mnClrGridRed", "Red", 3},
                                  {"mnClrGridBlue", "Blue", 4},
                                  {"mnClrGridFuchsia", "Fuchsia", 5},
                                  {"mnClrGridAqua", "Aqua", 6},
                                  {"mnClrGridYellowRed", "Yellow-Red", 7},
                                  {"mnClrGridLimeAqua", "Lime-Aqua", 8}},
                                 true);
    // The tags 0 to 8 index the colour table, which therefore needs an entry for each item. The
    // two-colour items get one swatch colour as well, the table's entry for their tag.
    for (QAction *A : pmiColorGridColor->actions())
        A->setIcon(Swatch(ToolColorGridIndexColors[size_t(TagOf(A))]));
    OnPopup(pmiColorGridColor, [](PImgBuffer Buff, int32_t Img, QMenu *M) {
        int32_t C = 0;
        // The grid's default colour is compared as an index, the same number the items carry as
        // their tag.
        if (const int32_t A = Active(Buff, ttColorGrid); A >= 0 && ImgToolColorGridGetDefColor(Buff, Img, A, C))
            CheckTag(M, C);
    });
    OnItem(pmiColorGridColor, [](PImgBuffer Buff, int32_t Img, int32_t Tag, QAction *) {
        if (const int32_t A = Active(Buff, ttColorGrid); A >= 0)
            ImgToolColorGridSetDefColor(Buff, Img, A, Tag);
    });
}

// The menus have no parent that would delete them. The QAction members must not be deleted here,
// as they belong to their menus and go with them.
TImgToolModeResF::~TImgToolModeResF()
{
    for (QMenu *M : {pmiLineType, pmiLineStripeType, pmiPolylineType, pmiPolygoneType, pmiCursor, pmLegend,
                     pmiRectSize, pmiForm, pmiMarker, pmiAfnGridSize, pmiColorGridSize, pmiColorGridColor})
        delete M;
}

// May be called again at no cost, and OnToolModeMouseUp does so on each click: the glyphs and the
// module are each made just once. The application object must exist, since it becomes the module's
// owner.
void ToolModeResCreate()
{
    ToolModeResLoadImages();
    if (!ImgToolModeResF)
        ImgToolModeResF = new TImgToolModeResF(qApp);
}

// A null menu is ignored, so callers can pass on a failed lookup. popup() returns at once without
// waiting for a choice: the click's own refresh of the bars runs while the menu is open, and
// OnItem refreshes them again after a choice.
void ToolModeResPopup(QMenu *Menu, const QPoint &P)
{
    if (Menu)
        Menu->popup(P);
}
