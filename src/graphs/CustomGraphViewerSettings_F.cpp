/*
 * Runs the dialog that edits the stored settings of one kind of graph viewer. The constructor
 * builds a property grid for each page, and RefreshPage then fills the page on show from the
 * viewer whose handle is in FWnd. An edit goes the other way: the grid's hook calls
 * AfterValueChange, which picks a configuration slot by the viewer's kind, alters a copy, stores
 * it, applies it to the open viewers of that kind and refreshes the page. A single dialog serves
 * all viewers; GraphSettingsShow makes it on demand, while GraphSettingsSelectWnd just redirects
 * one that is already visible.
 */
#include "graphs/CustomGraphViewerSettings_F.h"

#include "graphs/CustomGraphViewer_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/VariableMain.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// A QPointer falls back to null when the dialog is destroyed, so the null tests below stay right
// after GraphSettingsFree and a later GraphSettingsShow builds a new dialog.
QPointer<TGraphViewerSettingsForm> g_graphSettings;

const QString GsSection = QStringLiteral("GraphViewerSettingsForm");

QString GsTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text), GsSection); }
// Looks the text up without the dialog's section. Page titles are always translated this way,
// because SelectPage and RefreshPage compare the tree's text with the result of this same call.
QString GsTrBare(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

// The order is shared by the tree nodes, the pages of nbSettings and the grid indexes in the
// constructor: 0 View, 1 Color, 2 Precision, 3 Overlay. Moving an entry means changing all of
// them.
const char *const GsPages[] = {"<$View$>", "<$Color$>", "<$Precision$>", "<$Overlay$>"};

QString GsPaletteRow(int32_t i) { return QStringLiteral("Color.Graph.PaletteColor") + QString::number(i); }
// Cursor rows count from 1 while the viewer's cursors count from 0, so the row of cursor 0 is
// "Color.Cursor 1". Palette rows above count from 0 in both places.
QString GsCursorRow(int32_t i) { return QStringLiteral("Color.Cursor ") + QString::number(i); }

} // namespace

// A kind without a slot gives -1, which GraphViewerConfigGet refuses; AfterValueChange then
// returns before it stores anything.
int32_t GraphSettingsReadSlot(int32_t Kind)
{
    switch (Kind) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 7:
        return 2;
    default:
        return -1;
    }
}

// Kinds 1 and 7 read different slots, 0 and 2, but a change from either is written to both. As the
// whole configuration is written, the two slots are equal afterwards in every field, not just in
// the edited one.
std::vector<int32_t> GraphSettingsWriteSlots(int32_t Kind)
{
    switch (Kind) {
    case 0:
        return {1};
    case 1:
    case 7:
        return {0, 2};
    case 2:
        return {3};
    default:
        return {};
    }
}

// Builds the tree, the stacked pages and their grids before any page is refreshed. FWnd is still
// -1 throughout, so the first values shown come from what the getters return for an invalid
// handle, until SelectWnd names a viewer.
TGraphViewerSettingsForm::TGraphViewerSettingsForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("GraphViewerSettingsForm"));
    setWindowTitle(GsTr("<$Graph Properties$>"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setProperty("HelpContext", 10503);
    resize(584, 271);
    auto *L = new QHBoxLayout(this);
    L->setContentsMargins(5, 5, 5, 5);
    tvSettings = new QTreeWidget(this);
    tvSettings->setObjectName(QStringLiteral("tvSettings"));
    tvSettings->setHeaderHidden(true);
    tvSettings->setFixedWidth(150);
    tvSettings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    L->addWidget(tvSettings);
    nbSettings = new QStackedWidget(this);
    nbSettings->setObjectName(QStringLiteral("nbSettings"));
    L->addWidget(nbSettings, 1);
    for (const char *Page : GsPages) {
        auto *Node = new QTreeWidgetItem(tvSettings, {GsTrBare(Page)});
        Node->setData(0, Qt::UserRole, QString::fromLatin1(Page));
        auto *P = new QWidget(nbSettings);
        // Cuts the two-character marks off both ends, so "<$Color$>" gives the object name
        // "Color". SelectPage cuts its names in the same way.
        P->setObjectName(QString::fromLatin1(Page).mid(2).chopped(2));
        auto *PL = new QVBoxLayout(P);
        PL->setContentsMargins(0, 0, 0, 0);
        auto *Grid = new QTableWidget(P);
        PL->addWidget(Grid);
        nbSettings->addWidget(P);
    }
    // Finds the grid by type, which works because each page holds exactly one QTableWidget.
    const auto Grid = [this](int i) { return nbSettings->widget(i)->findChild<QTableWidget *>(); };
    // The Color page first: its fitted name column is given to the others.
    FColorProperties = NewGrid(Grid(1));
    BuildColorPage();
    FViewProperties = NewGrid(Grid(0));
    BuildViewPage();
    FPrecisionProperties = NewGrid(Grid(2));
    BuildPrecisionPage();
    FOverlayProperties = NewGrid(Grid(3));
    BuildOverlayPage();
    // Connected only after the four grids exist, since the handler runs RefreshPage and that
    // dereferences them. Selecting the first node below fires it for the first time.
    connect(tvSettings, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        if (Item)
            nbSettings->setCurrentIndex(tvSettings->indexOfTopLevelItem(Item));
        RefreshPage();
    });
    tvSettings->setCurrentItem(tvSettings->topLevelItem(0));
    ScaleApplyFontGrowth(this);
}

// Defined here and not in the header, where TPropEditor is only declared: destroying the
// unique_ptr members needs the complete type.
TGraphViewerSettingsForm::~TGraphViewerSettingsForm() = default;

// Makes one grid with the common captions and colours and routes its changes to AfterValueChange.
// FColumnWidth is read at the time of the call, so a grid made before BuildColorPage has run gets
// the initial 200 and later ones get the fitted width.
std::unique_ptr<TPropEditor> TGraphViewerSettingsForm::NewGrid(QTableWidget *Base)
{
    auto PE = std::make_unique<TPropEditor>(Base);
    PE->SetCaptions(GsTr("<$Name$>"), GsTr("<$Value$>"), GsTr("<$Units$>"));
    const QFont F = Base->font();
    PE->SetVisualOptions(FColumnWidth, 100, &F);
    PE->SetColorsReadOnlyField(0xF0FBFF, clBlack, clWindow, clWindowText, clWindow, clWindowText);
    PE->SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    PE->SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    PE->SetColorsFieldInGroup(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    auto Hook = std::make_shared<TIdentValueChange>([this](const QString &Ident) { AfterValueChange(Ident); });
    // The form keeps its own reference to each hook, so the hooks exist as long as the form whose
    // pointer they capture.
    FHooks.push_back(Hook);
    PE->InitChangeValueEvents(Hook);
    return PE;
}

// Adds the rows of the Color page with placeholder values. The eight palette rows are made once,
// without names, and RefreshPaletteColors renames, hides or locks them to suit the colour mode
// instead of building new ones.
void TGraphViewerSettingsForm::BuildColorPage()
{
    TPropEditor &P = *FColorProperties;
    const QString G = QStringLiteral("Color.Graph"), GN = GsTr("<$Graph$>");
    P.AddCustomEnum(QStringLiteral("Color.Graph.PaletteMode"), GsTr("<$Color Mode$>"), 1,
                    {GsTrBare("<$Two Colors$>"), GsTrBare("<$Multi Colors$>")}, G, GN);
    QStringList Palettes;
    for (int32_t i = 0; i < GraphPaletteCount(); ++i) {
        QString Name;
        GraphPaletteGetName(i, Name);
        Palettes << Name;
    }
    P.AddCustomEnum(QStringLiteral("Color.Graph.PaletteName"), GsTr("<$Palette Name$>"), 0, Palettes, G, GN);
    // Eight rows match the eight colours of palette 0; RefreshPaletteColors loops over the same
    // count.
    for (int32_t i = 0; i < 8; ++i)
        P.AddCustomColor(GsPaletteRow(i), QString(), QStringLiteral("Black"), clBlack, G, GN);
    const TGraphColors System = GraphPaletteGetSystemColors();
    const auto AddSystem = [&P, &System](const QString &Ident, const QString &Name, const QString &Group,
                                         const QString &GroupName) {
        // The first system colour creates the row and is its default, so the loop adds the others
        // from index 1. This needs a list that is not empty, which GraphPaletteGetSystemColors
        // provides.
        P.AddCustomColor(Ident, Name, System.front().stName, System.front().Color, Group, GroupName);
        for (size_t k = 1; k < System.size(); ++k)
            P.AddColorToCustomColor(Ident, System[k].stName, System[k].Color);
    };
    for (int32_t i = 1; i <= 2; ++i)
        AddSystem(GsCursorRow(i), GsTrBare("<$Cursor$>") + QLatin1Char(' ') + QString::number(i),
                  QStringLiteral("Color.Cursor"), GsTr("<$Cursor$>"));
    AddSystem(QStringLiteral("Color.Marker.TextColor"), GsTrBare("<$Text Color$>"), QStringLiteral("Color.Marker"),
              GsTr("<$Marker$>"));
    // The palette rows must have their names before the column is fitted. With no viewer yet, mode
    // 1 is assumed and the colour names of the palette are filled in.
    RefreshPaletteColors();
    FColumnWidth = P.SetNameColumnWidth(-1);
}

// The positions in the Type and Style lists are the stored values themselves: choosing "Vertical"
// stores 2 as the cursor style. Reordering a list would change the meaning of settings already
// stored.
void TGraphViewerSettingsForm::BuildViewPage()
{
    TPropEditor &P = *FViewProperties;
    const QString C = QStringLiteral("View.Cursor"), CN = GsTr("<$Cursor$>");
    P.AddCustomEnum(QStringLiteral("View.Cursor.Type"), GsTr("<$Type$>"), 0,
                    {GsTr("<$None$>"), GsTr("<$Horizontal$>"), GsTr("<$Vertical$>"), GsTr("<$Cross (large)$>"),
                     GsTr("<$Cross (small)$>")},
                    C, CN);
    P.AddCustomEnum(QStringLiteral("View.Cursor.Style"), GsTr("<$Style$>"), 0,
                    {GsTr("<$Solid$>"), GsTr("<$Dash$>"), GsTr("<$Dot$>")}, C, CN);
    const QString M = QStringLiteral("View.Marker"), MN = GsTr("<$Text Marker$>");
    P.AddInteger(QStringLiteral("View.Marker.TextSize"), GsTr("<$Size$>"), 9, M, MN);
    P.AddInteger(QStringLiteral("View.Marker.TextAngle"), GsTr("<$Angle$>"), 90, M, MN);
    // Unlike the two lists above, the font is stored by its name, so it does not depend on the
    // order or number of installed fonts.
    QStringList Fonts;
    SvcListFonts(Fonts);
    P.AddCustomEnum(QStringLiteral("View.Marker.TextFont"), GsTr("<$Font$>"), 0, Fonts, M, MN);
}

// The value 3 only fills the rows until RefreshPage reads the viewer. GraphViewerSetConfig brings
// an entry outside the allowed precision back into range, and the grid then shows the corrected
// number.
void TGraphViewerSettingsForm::BuildPrecisionPage()
{
    TPropEditor &P = *FPrecisionProperties;
    const QString A = QStringLiteral("Precision.Axis"), AN = GsTr("<$Axis$>");
    const QString C = QStringLiteral("Precision.Cursor"), CN = GsTr("<$Cursor$>");
    P.AddInteger(QStringLiteral("Precision.Axis.X"), GsTr("<$X$>"), 3, A, AN);
    P.AddInteger(QStringLiteral("Precision.Axis.Y"), GsTr("<$Y$>"), 3, A, AN);
    P.AddInteger(QStringLiteral("Precision.Cursor.X"), GsTr("<$X$>"), 3, C, CN);
    P.AddInteger(QStringLiteral("Precision.Cursor.Y"), GsTr("<$Y$>"), 3, C, CN);
}

void TGraphViewerSettingsForm::BuildOverlayPage()
{
    FOverlayProperties->AddInteger(QStringLiteral("Overlay.Font.Size"), GsTr("<$Size$>"), 20,
                                   QStringLiteral("Overlay.Font"), GsTr("<$Font$>"));
}

// Sets the eight palette rows for the viewer's colour mode. In mode 0 row 0 is the passive colour,
// row 1 the active one, both editable, and rows 2 to 7 are hidden. In mode 1 all eight show the
// palette's colours read-only. Any other mode leaves the rows as they were.
void TGraphViewerSettingsForm::RefreshPaletteColors()
{
    TPropEditor &P = *FColorProperties;
    const int32_t h = FWnd, Pal = GraphViewerGetActivePalette(h);
    const int32_t Mode = GraphViewerIsValid(h) ? GraphViewerGetGraphColorMode(h) : 1;
    TGraphColors Colors;
    GraphPaletteGetColors(Pal, Colors);
    if (Mode == 0) {
        for (int32_t i = 0; i < 8; ++i) {
            const QString Row = GsPaletteRow(i);
            P.SetReadOnlyMode(Row, false);
            P.SetHideMode(Row, i >= 2);
            // This runs on every refresh, so the choices are emptied before the palette's colours
            // are added again.
            P.ClearCustomColor(Row);
            for (const TGraphColor &C : Colors)
                P.AddColorToCustomColor(Row, C.stName, C.Color);
            TColor C = clBlack;
            if (i < 2) {
                if (!GraphPaletteGetColor(Pal, i == 0 ? GraphViewerGetPassiveGraphColorIndex(h)
                                                      : GraphViewerGetActiveGraphColorIndex(h),
                                          C))
                    C = clBlack;
                P.ChangeFieldName(Row, GsTrBare(i == 0 ? "<$Passive Graph Color$>" : "<$Active Graph Color$>"));
            } else {
                P.ChangeFieldName(Row, QString());
            }
            P.SetColor(Row, C);
        }
    } else if (Mode == 1) {
        for (int32_t i = 0; i < 8; ++i) {
            const QString Row = GsPaletteRow(i);
            QString Name;
            if (!GraphPaletteGetColorName(Pal, i, Name))
                Name = QString::number(i + 1);
            TColor C = clBlack;
            if (!GraphPaletteGetColor(Pal, i, C))
                C = clBlack;
            P.SetReadOnlyMode(Row, true);
            P.SetHideMode(Row, false);
            P.ChangeFieldName(Row, Name);
            P.SetColor(Row, C);
        }
    }
}

// Changes the page by selecting its node, which makes the tree's handler switch the stack and
// refresh the page. The name is matched exactly and untranslated; an unknown one leaves the
// current page in place.
void TGraphViewerSettingsForm::SelectPage(const QString &Name)
{
    for (int i = 0; i < tvSettings->topLevelItemCount(); ++i)
        if (tvSettings->topLevelItem(i)->text(0) == GsTrBare(GsPages[i]) &&
            QString::fromLatin1(GsPages[i]).mid(2).chopped(2) == Name)
            tvSettings->setCurrentItem(tvSettings->topLevelItem(i));
}

// Fills just the page on show; the others are read when they are selected. It runs after a page
// change, a change of viewer, an edit and each time the dialog is shown.
void TGraphViewerSettingsForm::RefreshPage()
{
    const QTreeWidgetItem *Node = tvSettings->currentItem();
    if (!Node)
        return;
    const QString Page = Node->text(0);
    const int32_t h = FWnd;
    if (Page == GsTrBare("<$View$>")) {
        // The cursor rows describe the viewer's active cursor, and a type or style outside the
        // list is shown as entry 0.
        const int32_t c = GraphViewerGetActiveCursor(h);
        const int32_t Type = GraphViewerGetCursorStyle(h, c), Style = GraphViewerGetCursorLineStyle(h, c);
        TPropEditor &P = *FViewProperties;
        P.SetCustomEnumValue(QStringLiteral("View.Cursor.Type"), Type >= 1 && Type <= 4 ? Type : 0);
        P.SetCustomEnumValue(QStringLiteral("View.Cursor.Style"), Style >= 0 && Style <= 2 ? Style : 0);
        P.SetInteger(QStringLiteral("View.Marker.TextSize"), GraphViewerGetMarkerTextSize(h));
        P.SetInteger(QStringLiteral("View.Marker.TextAngle"), GraphViewerGetMarkerTextAngle(h));
        P.SetCustomEnumValue(QStringLiteral("View.Marker.TextFont"), GraphViewerGetMarkerTextFont(h));
    } else if (Page == GsTrBare("<$Color$>")) {
        TPropEditor &P = *FColorProperties;
        // Viewers of kind 2 have no palette settings here: the whole group is hidden and its rows
        // are not read.
        const bool Peaks = GraphViewerGetViewerType(h) == 2;
        P.SetHideGroupMode(QStringLiteral("Color.Graph"), Peaks);
        if (!Peaks) {
            P.SetCustomEnumValue(QStringLiteral("Color.Graph.PaletteMode"), GraphViewerGetGraphColorMode(h));
            P.SetCustomEnumValue(QStringLiteral("Color.Graph.PaletteName"), GraphViewerGetActivePalette(h));
            RefreshPaletteColors();
        }
        for (int32_t c = 0; c < 2; ++c) {
            const QString Row = GsCursorRow(c + 1);
            // The row of a cursor the viewer lacks is hidden, so a viewer with one cursor shows
            // "Color.Cursor 1" alone.
            const bool Has = GraphViewerIsValidCursor(h, c);
            P.SetHideMode(Row, !Has);
            if (Has)
                P.SetColor(Row, GraphViewerGetCursorColor(h, c));
        }
        P.SetColor(QStringLiteral("Color.Marker.TextColor"), GraphViewerGetMarkerTextColor(h));
    } else if (Page == GsTrBare("<$Precision$>")) {
        TPropEditor &P = *FPrecisionProperties;
        P.SetInteger(QStringLiteral("Precision.Axis.X"), GraphViewerGetPrecisionAxisX(h));
        P.SetInteger(QStringLiteral("Precision.Axis.Y"), GraphViewerGetPrecisionAxisY(h));
        P.SetInteger(QStringLiteral("Precision.Cursor.X"), GraphViewerGetPrecisionCursorX(h));
        P.SetInteger(QStringLiteral("Precision.Cursor.Y"), GraphViewerGetPrecisionCursorY(h));
    } else if (Page == GsTrBare("<$Overlay$>")) {
        FOverlayProperties->SetInteger(QStringLiteral("Overlay.Font.Size"), GraphViewerGetOverlayFontSize(h));
    }
}

// Any handle is accepted, even a closed one. The viewer's kind is then read as -1 and edits are
// dropped.
void TGraphViewerSettingsForm::SelectWnd(int32_t iWnd)
{
    FWnd = iWnd;
    RefreshPage();
}

// Starts from the stored configuration, not from the viewer's present look, and replaces the field
// that belongs to the row. Storing therefore carries all the other fields along, and applying it
// resets them in the open viewers too.
void TGraphViewerSettingsForm::AfterValueChange(const QString &Ident)
{
    const int32_t Kind = GraphViewerGetViewerType(FWnd);
    TGraphViewerConfig C;
    if (!GraphViewerConfigGet(GraphSettingsReadSlot(Kind), C))
        return;
    TPropEditor &V = *FViewProperties, &Co = *FColorProperties, &Pr = *FPrecisionProperties;
    if (Ident == QLatin1String("View.Cursor.Type")) {
        // The default -1 stands for no choice and is refused together with any index outside the
        // list, before anything is stored.
        const int32_t i = V.GetCustomEnumInd(Ident, -1);
        if (i < 0 || i > 4)
            return;
        C.nCursorStyle = i;
    } else if (Ident == QLatin1String("View.Cursor.Style")) {
        const int32_t i = V.GetCustomEnumInd(Ident, -1);
        if (i < 0 || i > 2)
            return;
        C.nCursorLineStyle = i;
    } else if (Ident == QLatin1String("View.Marker.TextSize")) {
        C.nMarkerTextSize = V.GetInteger(Ident, 9);
    } else if (Ident == QLatin1String("View.Marker.TextAngle")) {
        // Limited here because GraphViewerConfigClamp does not cover the angle: an entry of 120 is
        // stored as 90, one of -5 as 0.
        C.nMarkerTextAngle = std::clamp(V.GetInteger(Ident, 90), 0, 90);
    } else if (Ident == QLatin1String("View.Marker.TextFont")) {
        C.stMarkerTextFont = V.GetCustomEnum(Ident, C.stMarkerTextFont);
    } else if (Ident == QLatin1String("Precision.Axis.X")) {
        C.nPrecisionAxisX = Pr.GetInteger(Ident, 3);
    } else if (Ident == QLatin1String("Precision.Axis.Y")) {
        C.nPrecisionAxisY = Pr.GetInteger(Ident, 3);
    } else if (Ident == QLatin1String("Precision.Cursor.X")) {
        C.nPrecisionCursorX = Pr.GetInteger(Ident, 3);
    } else if (Ident == QLatin1String("Precision.Cursor.Y")) {
        C.nPrecisionCursorY = Pr.GetInteger(Ident, 3);
    } else if (Ident == QLatin1String("Color.Graph.PaletteName")) {
        C.nActivePalette = Co.GetCustomEnumInd(Ident, 1);
    } else if (Ident == QLatin1String("Color.Graph.PaletteMode")) {
        C.nGraphColorMode = Co.GetCustomEnumInd(Ident, 1);
    } else if (Ident == GsCursorRow(1)) {
        C.nCursor1Color = int32_t(Co.GetColor(Ident, clBlack));
    } else if (Ident == GsCursorRow(2)) {
        C.nCursor2Color = int32_t(Co.GetColor(Ident, clBlack));
    } else if (Ident == QLatin1String("Color.Marker.TextColor")) {
        C.nMarkerTextColor = int32_t(Co.GetColor(Ident, clBlack));
    } else if (Ident == QLatin1String("Overlay.Font.Size")) {
        C.nOverlayFontSize = FOverlayProperties->GetInteger(Ident, 20);
    } else if ((Ident == GsPaletteRow(0) || Ident == GsPaletteRow(1)) && GraphViewerGetGraphColorMode(FWnd) == 0) {
        (Ident == GsPaletteRow(0) ? C.nPassiveGraphColorIndex : C.nActiveGraphColorIndex) =
            int32_t(Co.GetColor(Ident, clBlack));
    }
    for (int32_t Slot : GraphSettingsWriteSlots(Kind))
        GraphViewerSetConfig(Slot, C);
    // Read back: the store keeps values in their ranges.
    GraphViewerConfigGet(GraphSettingsReadSlot(Kind), C);
    // Viewers are matched by kind, not by slot. A change made from kind 1 also fills slot 2, yet
    // viewers of kind 7 that are open keep their look.
    for (int32_t i = 0; i < GraphViewerCount(); ++i)
        if (GraphViewerIsValid(i) && GraphViewerGetViewerType(i) == Kind)
            GraphViewerApplyConfig(i, C);
    // Shows the value as it was finally stored, which may differ from the one typed in.
    RefreshPage();
}

// Opens the groups at each show and reads the viewer again, since its settings may have changed
// while the dialog was hidden.
void TGraphViewerSettingsForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    for (TPropEditor *P : {FViewProperties.get(), FColorProperties.get(), FPrecisionProperties.get(),
                           FOverlayProperties.get()})
        P->OpenAllGroup();
    RefreshPage();
}

// Closes the in-place editors of all four grids when the dialog loses activation, so that none
// stays open while the user works in another window.
void TGraphViewerSettingsForm::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        for (TPropEditor *P : {FViewProperties.get(), FColorProperties.get(), FPrecisionProperties.get(),
                               FOverlayProperties.get()})
            P->HidePrevEditor();
}

// Translation is done once, right after the dialog is made. The viewer is selected before the
// window comes up, so it does not appear with the values of the previous one.
void GraphSettingsShow(int32_t iWnd)
{
    if (!g_graphSettings) {
        g_graphSettings = new TGraphViewerSettingsForm;
        LngTranslateControl(g_graphSettings);
    }
    g_graphSettings->SelectWnd(iWnd);
    SvcBringUpForm(g_graphSettings);
}

// A hidden dialog is not told of the change, which loses nothing: GraphSettingsShow passes a
// viewer every time.
void GraphSettingsSelectWnd(int32_t iWnd)
{
    if (g_graphSettings && g_graphSettings->isVisible())
        g_graphSettings->SelectWnd(iWnd);
}

TGraphViewerSettingsForm *GraphSettingsForm() { return g_graphSettings; }

// Does nothing when no dialog exists, as deleting a null pointer has no effect.
void GraphSettingsFree() { delete g_graphSettings.data(); }
