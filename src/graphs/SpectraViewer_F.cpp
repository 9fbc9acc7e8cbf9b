/*
 * Builds the window around one graph viewer: tool bars on top, the chart area with a graph list in
 * the middle, marker and smoothing controls below. The form's actions pass the viewer's handle to
 * GraphViewer functions, and the UpdateForm methods read the viewer's state back into the
 * controls. FFilling marks such a refresh, so that signals from the slider and the list do not
 * write back into the viewer. The viewer must exist first: GraphViewerOpenForm makes a form for a
 * valid handle, and the functions after it find that form again through the same handle.
 */
#include "graphs/SpectraViewer_F.h"

#include "core/Events_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewerSettings_F.h"
#include "graphs/CustomGraphViewer_View.h"
#include "render/Palette_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace {

// Upper end of the smoothing slider and the total named in its hint.
constexpr int32_t SpectraSmoothMax = 100;

// The list is loaded on the first call and kept for the rest of the program, so the returned
// reference stays valid between calls.
const TImageList &SpectraGlyphs()
{
    static TImageList L = [] {
        TImageList List;
        List.Width = List.Height = 24;
        GlyphListLoad("ilSpectraViewer24", List);
        return List;
    }();
    return L;
}

// An index outside the list, negative ones included, gives an empty icon, so a list with too few
// pictures leaves a button blank instead of reading past the end.
QIcon SpectraIcon(int32_t I)
{
    const TImageList &L = SpectraGlyphs();
    return I >= 0 && size_t(I) < L.Images.size() ? QIcon(QPixmap::fromImage(L.Images[size_t(I)])) : QIcon();
}

QToolBar *SpectraBar(QWidget *Parent, const char *Name)
{
    auto *T = new QToolBar(Parent);
    T->setObjectName(QLatin1String(Name));
    T->setIconSize(QSize(24, 24));
    return T;
}

// Hint is a translation key and serves as both the action's text and its tool tip. A checkable
// action flips its own check before it emits triggered, so handlers run with the new check already
// set.
QAction *SpectraButton(QToolBar *Bar, const char *Name, const char *Hint, int32_t Glyph, bool Checkable = false)
{
    QAction *A = Bar->addAction(SpectraIcon(Glyph), LngTranslate(QString::fromLatin1(Hint)));
    A->setObjectName(QLatin1String(Name));
    A->setToolTip(LngTranslate(QString::fromLatin1(Hint)));
    A->setCheckable(Checkable);
    return A;
}

// The red channel sits in the lowest byte of a TColor: 0x0000FF gives a red square and 0xFF0000 a
// blue one.
QIcon ColourSquare(TColor C)
{
    QPixmap P(12, 12);
    P.fill(QColor(int(C & 0xFF), int(C >> 8 & 0xFF), int(C >> 16 & 0xFF)));
    return QIcon(P);
}

} // namespace

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TSpectraForm::TSpectraForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("SpectraForm"));
    resize(784, 361);
    setMinimumSize(700, 300);
    auto *Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);

    pnlMainTool = new QWidget(this);
    pnlMainTool->setObjectName(QStringLiteral("pnlMainTool"));
    auto *Top = new QHBoxLayout(pnlMainTool);
    Top->setContentsMargins(0, 0, 0, 0);
    Top->setSpacing(0);
    tlbFile = SpectraBar(pnlMainTool, "tlbFile");
    btnPrint = SpectraButton(tlbFile, "btnPrint", "<$Print$>", 9);
    btnCopyToClipboard = SpectraButton(tlbFile, "btnCopyToClipboard", "<$Copy To Clipboard$>", 10);
    btnGraphValues = SpectraButton(tlbFile, "btnGraphValues", "<$Show Graph Values$>", 37);
    // UpdateFormControlsVisibility also hides this button and btnCopyToBuffer on each call, so
    // showing either one needs a change there too.
    btnGraphValues->setVisible(false);
    btnPeaks = SpectraButton(tlbFile, "btnPeaks", "<$N Peaks$>", 33);
    btnCopyToBuffer = SpectraButton(tlbFile, "btnCopyToBuffer", "<$Copy graph to Buffer$>", 38);
    btnCopyToBuffer->setVisible(false);
    tlbDragging = SpectraBar(pnlMainTool, "tlbDragging");
    btnDrag = SpectraButton(tlbDragging, "btnDrag", "<$Dragging Graph$>", 11, true);
    tlbRanges = SpectraBar(pnlMainTool, "tlbRanges");
    btnFitGraphToMinY = SpectraButton(tlbRanges, "btnFitGraphToMinY", "<$Fit to Y Minimum$>", 15, true);
    btnFitGraphToMaxY = SpectraButton(tlbRanges, "btnFitGraphToMaxY", "<$Fit to Y Maximum$>", 17, true);
    tlbSynchro = SpectraBar(pnlMainTool, "tlbSynchro");
    btnSynchroX = SpectraButton(tlbSynchro, "btnSynchroX", "<$Synchronize Graphs on X Axis$>", 19, true);
    btnSynchroY = SpectraButton(tlbSynchro, "btnSynchroY", "<$Synchronize Graphs on Y Axis$>", 21, true);
    pnlStripes = new QWidget(pnlMainTool);
    pnlStripes->setObjectName(QStringLiteral("pnlStripes"));
    auto *StripesBox = new QHBoxLayout(pnlStripes);
    StripesBox->setContentsMargins(0, 0, 0, 0);
    tlbStripes = SpectraBar(pnlStripes, "tlbStripes");
    StripesBox->addWidget(tlbStripes);
    btnAddStripe = SpectraButton(tlbStripes, "btnAddStripe", "<$Add Vertical Stripe$>", 2);
    // The form is the menu's parent and deletes it; QAction::setMenu does not take ownership. The
    // same holds for pmMarkers and DeleteMenu.
    auto *StripeMenu = new QMenu(this);
    StripeMenu->setObjectName(QStringLiteral("pmStripeType"));
    connect(StripeMenu->addAction(LngTranslate(QStringLiteral("<$New Vertical$>"))), &QAction::triggered, this,
            [this] { AddStripe(0); });
    connect(StripeMenu->addAction(LngTranslate(QStringLiteral("<$New Horizontal$>"))), &QAction::triggered, this,
            [this] { AddStripe(1); });
    StripeMenu->addSeparator();
    connect(StripeMenu->addAction(LngTranslate(QStringLiteral("<$Delete$>"))), &QAction::triggered, this, [this] {
        GraphViewerDeleteStripe(Handle(), GraphViewerGetActiveStripe(Handle()));
        GraphViewerRepaint(Handle());
        UpdateViewInfo();
    });
    connect(StripeMenu->addAction(LngTranslate(QStringLiteral("<$Delete All$>"))), &QAction::triggered, this, [this] {
        GraphViewerDeleteAllStripes(Handle());
        GraphViewerRepaint(Handle());
        UpdateViewInfo();
    });
    StripeMenu->addSeparator();
    mnuStripesVisible = StripeMenu->addAction(LngTranslate(QStringLiteral("<$Visible$>")));
    mnuStripesVisible->setCheckable(true);
    mnuStripesVisible->setChecked(true);
    // The new state comes from the viewer, not from the action's check. UpdateFormToolBar then
    // sets the check from what the viewer holds.
    connect(mnuStripesVisible, &QAction::triggered, this, [this] {
        GraphViewerSetShowStripes(Handle(), !GraphViewerIsShowStripes(Handle()));
        GraphViewerRepaint(Handle());
        UpdateViewInfo();
        UpdateFormToolBar();
    });
    btnAddStripe->setMenu(StripeMenu);
    // The popup mode belongs to the button that the tool bar made for the action, so it has to be
    // looked up through the bar. In this mode the button's face triggers the action, which adds a
    // vertical stripe, while its arrow opens the menu.
    if (auto *B = qobject_cast<QToolButton *>(tlbStripes->widgetForAction(btnAddStripe)))
        B->setPopupMode(QToolButton::MenuButtonPopup);
    btnStripeStatistic = SpectraButton(tlbStripes, "btnStripeStatistic", "<$Show Stripe Statistic$>", 36);
    tlbOverlay = SpectraBar(pnlMainTool, "tlbOverlay");
    btnSpcOverlay = SpectraButton(tlbOverlay, "btnSpcOverlay", "<$Overlay image with spectrum$>", 39, true);
    tlbView3D = SpectraBar(pnlMainTool, "tlbView3D");
    btnView3D = SpectraButton(tlbView3D, "btnView3D", "<$View 3D$>", 41, true);
    tlbSettings = SpectraBar(pnlMainTool, "tlbSettings");
    btnSettings = SpectraButton(tlbSettings, "btnSettings", "<$Graph Properties$>", 24);
    // tlbSettings is left out of this loop because it goes in after the stretch, which pushes it
    // to the right edge.
    for (QWidget *W : {static_cast<QWidget *>(tlbFile), static_cast<QWidget *>(tlbDragging),
                       static_cast<QWidget *>(tlbRanges), static_cast<QWidget *>(tlbSynchro), pnlStripes,
                       static_cast<QWidget *>(tlbOverlay), static_cast<QWidget *>(tlbView3D)})
        Top->addWidget(W);
    // Hidden until UpdateFormControlsVisibility finds OverlayCtrlVis set.
    tlbOverlay->setVisible(false);
    Top->addStretch(1);
    Top->addWidget(tlbSettings);
    Main->addWidget(pnlMainTool);

    auto *Middle = new QHBoxLayout;
    Middle->setSpacing(10);
    pnlGraph = new QWidget(this);
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    Middle->addWidget(pnlGraph, 1);
    pnlGraphList = new QWidget(this);
    pnlGraphList->setObjectName(QStringLiteral("pnlGraphList"));
    pnlGraphList->setFixedWidth(117);
    auto *ListBox = new QVBoxLayout(pnlGraphList);
    ListBox->setContentsMargins(0, 5, 10, 5);
    chklstGraphList = new QListWidget(pnlGraphList);
    chklstGraphList->setObjectName(QStringLiteral("chklstGraphList"));
    ListBox->addWidget(chklstGraphList);
    Middle->addWidget(pnlGraphList);
    // UpdateFormGraphList shows the panel once the viewer has more than one graph and allows the
    // list.
    pnlGraphList->setVisible(false);
    Main->addLayout(Middle, 1);

    pnlPeaks = new QWidget(this);
    pnlPeaks->setObjectName(QStringLiteral("pnlPeaks"));
    auto *Bottom = new QHBoxLayout(pnlPeaks);
    Bottom->setContentsMargins(5, 0, 5, 5);
    tlbMarkers = SpectraBar(pnlPeaks, "tlbMarkers");
    btnShowMarkers = SpectraButton(tlbMarkers, "btnShowMarkers", "<$Show All Markers$>", 0, true);
    tlbMarkers->addSeparator();
    btnNextLeft = SpectraButton(tlbMarkers, "btnNextLeft", "<$Previous Marker$>", 30);
    btnMarkerType = SpectraButton(tlbMarkers, "btnMarkerType", "<$Search Marker Type$>", 35);
    pmMarkers = new QMenu(this);
    pmMarkers->setObjectName(QStringLiteral("pmMarkers"));
    // Type 0 searches for all kinds; the others equal the SpcMrk flags: 1 peak, 2 marker, 4
    // inscription, 16 edge. The glyphs must agree with the switch in UpdateFormMarkerPanel, which
    // puts the chosen kind's picture on the button.
    const struct {
        const char *Text;
        int32_t Glyph, Type;
    } SearchKinds[] = {{"<$All$>", 35, 0}, {"<$Peak$>", 26, 1}, {"<$Edge$>", 27, 16}, {"<$Circle$>", 28, 2},
                       {"<$Text$>", 34, 4}};
    for (const auto &K : SearchKinds) {
        QAction *A = pmMarkers->addAction(SpectraIcon(K.Glyph), LngTranslate(QString::fromLatin1(K.Text)));
        // The handler needs its own copy of the number, because K and SearchKinds are gone when
        // the constructor returns.
        const int32_t Type = K.Type;
        connect(A, &QAction::triggered, this, [this, Type] { GraphViewerSetSearchMarkerType(Handle(), Type); });
    }
    btnMarkerType->setMenu(pmMarkers);
    // A click on this button opens the menu at once, since it has no action of its own besides
    // choosing a kind.
    if (auto *B = qobject_cast<QToolButton *>(tlbMarkers->widgetForAction(btnMarkerType)))
        B->setPopupMode(QToolButton::InstantPopup);
    btnNextRight = SpectraButton(tlbMarkers, "btnNextRight", "<$Next Marker$>", 31);
    tlbMarkers->addSeparator();
    btnPeak = SpectraButton(tlbMarkers, "btnPeak", "<$Set Peak Marker$>", 26);
    btnEdge = SpectraButton(tlbMarkers, "btnEdge", "<$Set Edge Marker$>", 27);
    btnMarker = SpectraButton(tlbMarkers, "btnMarker", "<$Set Circle Marker$>", 28);
    btnDeleteMarker = SpectraButton(tlbMarkers, "btnDeleteMarker", "<$Delete Marker$>", 29);
    auto *DeleteMenu = new QMenu(this);
    DeleteMenu->setObjectName(QStringLiteral("pmDeleteMarker"));
    connect(DeleteMenu->addAction(LngTranslate(QStringLiteral("<$Active$>"))), &QAction::triggered, this,
            [this] { GraphViewerClearMarker(Handle()); });
    connect(DeleteMenu->addAction(LngTranslate(QStringLiteral("<$All$>"))), &QAction::triggered, this,
            [this] { GraphViewerClearAllMarkers(Handle()); });
    btnDeleteMarker->setMenu(DeleteMenu);
    if (auto *B = qobject_cast<QToolButton *>(tlbMarkers->widgetForAction(btnDeleteMarker)))
        B->setPopupMode(QToolButton::MenuButtonPopup);
    Bottom->addWidget(tlbMarkers);
    edtMarkerText = new QLineEdit(pnlPeaks);
    edtMarkerText->setObjectName(QStringLiteral("edtMarkerText"));
    edtMarkerText->setFixedWidth(120);
    edtMarkerText->setPlaceholderText(LngTranslate(QStringLiteral("<$Marker Text$>")));
    edtMarkerText->setToolTip(edtMarkerText->placeholderText());
    Bottom->addWidget(edtMarkerText);
    btnMarkerSet = new QToolButton(pnlPeaks);
    btnMarkerSet->setObjectName(QStringLiteral("btnMarkerSet"));
    btnMarkerSet->setText(LngTranslate(QStringLiteral("<$Set$>")));
    btnMarkerSet->setToolTip(LngTranslate(QStringLiteral("<$Set Marker Text$>")));
    btnMarkerSet->setAutoRaise(true);
    Bottom->addWidget(btnMarkerSet);
    Bottom->addStretch(1);
    trbSmoothing = new QSlider(Qt::Horizontal, pnlPeaks);
    trbSmoothing->setObjectName(QStringLiteral("trbSmoothing"));
    trbSmoothing->setFixedWidth(230);
    // The range is set before valueChanged is connected, so building the slider sends nothing to
    // the viewer.
    trbSmoothing->setRange(0, SpectraSmoothMax);
    Bottom->addWidget(trbSmoothing);
    Main->addWidget(pnlPeaks);

    // The switches act through the handle and the tool bar is refreshed
    // from the new state, so a button never disagrees with its viewer.
    const auto Toggle = [this](QAction *A, void (*Action)(int32_t)) {
        // The action has already flipped its check by the time this runs. UpdateFormToolBar then
        // overwrites it with the viewer's flag, so a toggle that the viewer did not carry out
        // springs back.
        connect(A, &QAction::triggered, this, [this, Action] {
            Action(Handle());
            UpdateFormToolBar();
        });
    };
    Toggle(btnDrag, GraphViewerToggleGraphDragging);
    Toggle(btnFitGraphToMinY, GraphViewerToggleFittingToMinY);
    Toggle(btnFitGraphToMaxY, GraphViewerToggleFittingToMaxY);
    Toggle(btnSynchroX, GraphViewerToggleSynchronizableByX);
    Toggle(btnSynchroY, GraphViewerToggleSynchronizableByY);
    Toggle(btnView3D, GraphViewerToggleView3D);
    connect(btnPeaks, &QAction::triggered, this, [this] { GraphViewerOpenPeakPicker(Handle()); });
    connect(btnStripeStatistic, &QAction::triggered, this, [this] { GraphViewerShowStripeStatistic(Handle(), true); });
    connect(btnSettings, &QAction::triggered, this, [this] { GraphSettingsShow(Handle()); });
    connect(btnNextLeft, &QAction::triggered, this, [this] { GraphViewerGoToNextMarker(Handle(), 0); });
    connect(btnNextRight, &QAction::triggered, this, [this] { GraphViewerGoToNextMarker(Handle(), 1); });
    // InstantPopup opens the menu without triggering the action; this handler covers a trigger
    // that arrives some other way.
    connect(btnMarkerType, &QAction::triggered, this, [this] {
        if (auto *B = qobject_cast<QToolButton *>(tlbMarkers->widgetForAction(btnMarkerType)))
            B->showMenu();
    });
    // The marker numbers here and in the next two lines are the flags for peak (1), edge (16) and
    // circle (2), as in SearchKinds.
    connect(btnPeak, &QAction::triggered, this, [this] { GraphViewerToggleMarker(Handle(), 1); });
    connect(btnEdge, &QAction::triggered, this, [this] { GraphViewerToggleMarker(Handle(), 16); });
    connect(btnMarker, &QAction::triggered, this, [this] { GraphViewerToggleMarker(Handle(), 2); });
    connect(btnDeleteMarker, &QAction::triggered, this, [this] { GraphViewerClearMarker(Handle()); });
    // Enter in the field and the Set button do the same thing. Typing alone changes nothing in the
    // viewer.
    connect(edtMarkerText, &QLineEdit::returnPressed, this,
            [this] { GraphViewerSetMarkerText(Handle(), edtMarkerText->text()); });
    connect(btnMarkerSet, &QToolButton::clicked, this,
            [this] { GraphViewerSetMarkerText(Handle(), edtMarkerText->text()); });
    // Print and copy run from the main window's command channel.
    connect(btnPrint, &QAction::triggered, this, [this] {
        EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), EvtCmdGraphPrint, 0, Handle());
    });
    connect(btnCopyToClipboard, &QAction::triggered, this, [this] {
        EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), EvtCmdGraphCopyAgain, 0, Handle());
    });
    connect(btnAddStripe, &QAction::triggered, this, [this] { AddStripe(0); });
    // Unlike the switches wired through Toggle, this one hands the wanted state over directly: On
    // is the check after the click.
    connect(btnSpcOverlay, &QAction::triggered, this, [this](bool On) {
        GraphViewerSetOverlaySpcVisible(Handle(), On);
        UpdateFormToolBar();
    });
    connect(btnShowMarkers, &QAction::triggered, this, [this](bool On) {
        GraphViewerSetMarkersVisible(Handle(), On);
        GraphViewerRepaint(Handle());
        UpdateFormMarkerPanel();
    });
    // valueChanged also fires when UpdateFormSmoothing moves the slider. Without the guard that
    // refresh would set the viewer's count again.
    connect(trbSmoothing, &QSlider::valueChanged, this, [this](int Value) {
        if (FFilling)
            return;
        GraphViewerSetSmoothIterationCount(Handle(), Value);
    });
    // itemChanged fires for check box changes but also while UpdateFormGraphList fills the list,
    // so GraphItemChanged tests FFilling first.
    connect(chklstGraphList, &QListWidget::itemChanged, this, [this](QListWidgetItem *I) { GraphItemChanged(I); });
    connect(chklstGraphList, &QListWidget::itemClicked, this, [this](QListWidgetItem *I) { GraphItemClicked(I); });
}

// The handle lives in the dynamic property "Tag" and is read anew on each call, so the handlers
// connected in the constructor work although the form has no handle yet at that point. Without the
// property the result is -1.
int32_t TSpectraForm::Handle() const
{
    const QVariant V = property("Tag");
    return V.isValid() ? V.toInt() : -1;
}

// Orientation is 0 for a vertical stripe and 1 for a horizontal one, as the stripe menu passes it.
// The palette is filled with a single light grey, 192 in each channel.
void TSpectraForm::AddStripe(int32_t Orientation)
{
    tArrPal Pal{};
    PalFillColor(Pal, 0xC0C0C0);
    GraphViewerAddStripe(Handle(), 0, QString(), Pal, Orientation);
    GraphViewerRepaint(Handle());
    UpdateViewInfo();
}

// The list row doubles as the graph index, because UpdateFormGraphList adds the graphs in array
// order. The view is refitted to the graphs still visible before it is updated. The rebuild is
// queued since clear() deletes Item, which the list is still using while it emits the signal. It
// is called by name, so UpdateFormGraphList must stay invokable through the meta-object system,
// and renaming it would fail only at run time.
void TSpectraForm::GraphItemChanged(QListWidgetItem *Item)
{
    const int32_t Row = chklstGraphList->row(Item);
    if (FFilling || !GraphViewerIsValidGraph(Handle(), Row))
        return;
    GraphViewerSetGraphVisible(Handle(), Row, Item->checkState() == Qt::Checked);
    GraphViewerFitVisible(Handle(), true, true);
    GraphViewerUpdate(Handle(), true);
    // The list is rebuilt after the item's own signal has returned.
    QMetaObject::invokeMethod(this, "UpdateFormGraphList", Qt::QueuedConnection);
}

void TSpectraForm::GraphItemClicked(QListWidgetItem *Item)
{
    // The row is taken first, because UpdateFormGraphList below deletes the items and Item must
    // not be used after that.
    const int32_t Row = chklstGraphList->row(Item);
    GraphViewerSetActiveGraph(Handle(), Row);
    GraphViewerUpdate(Handle(), true);
    UpdateViewInfo();
    UpdateFormGraphList();
    UpdateFormCaption();
    // The rebuild restores the row that was current before it; this makes the clicked row current,
    // provided the new list is long enough.
    if (Row < chklstGraphList->count())
        chklstGraphList->setCurrentRow(Row);
}

void TSpectraForm::UpdateFormToolBar()
{
    const TCustomGraphViewer *V = GraphViewerGet(Handle());
    if (!V)
        return;
    // The blockers last until the function returns, so refreshing the checks and pictures emits no
    // signals from these actions.
    const QSignalBlocker B1(btnDrag), B2(btnFitGraphToMinY), B3(btnFitGraphToMaxY), B4(btnSynchroX),
        B5(btnSynchroY), B6(btnView3D), B7(btnSpcOverlay), B8(mnuStripesVisible);
    mnuStripesVisible->setChecked(V->bVisibleStripes);
    btnDrag->setChecked(V->bGraphDragging);
    btnFitGraphToMinY->setChecked(V->bGraphFittingToMinY);
    btnFitGraphToMaxY->setChecked(V->bGraphFittingToMaxY);
    btnSynchroX->setChecked(V->bGraphSynchronizableByX);
    btnSynchroY->setChecked(V->bGraphSynchronizableByY);
    btnView3D->setChecked(V->bView3D);
    btnSpcOverlay->setChecked(GraphViewerGetOverlaySpcVisible(Handle()));
    // A switch shows its "on" picture, the one after its own, while on.
    const struct {
        QAction *A;
        int32_t Glyph;
    } Switches[] = {{btnDrag, 11},     {btnFitGraphToMinY, 15}, {btnFitGraphToMaxY, 17}, {btnSynchroX, 19},
                    {btnSynchroY, 21}, {btnSpcOverlay, 39},     {btnView3D, 41}};
    // The pictures depend on isChecked, so this must follow the setChecked calls. btnDrag shows
    // glyph 11 while off and 12 while on, which means each switch needs its two pictures side by
    // side in the list.
    for (const auto &S : Switches)
        S.A->setIcon(SpectraIcon(S.Glyph + (S.A->isChecked() ? 1 : 0)));
}

void TSpectraForm::UpdateFormSmoothing()
{
    const int32_t N = GraphViewerGetSmoothIterationCount(Handle());
    // setValue emits valueChanged before it returns, so the flag has to be set around the call.
    FFilling = true;
    trbSmoothing->setValue(N);
    FFilling = false;
    // The hint reads the count back from the slider, which clamps it to its range: a count of 150
    // would show as 100 of 100.
    trbSmoothing->setToolTip(LngTranslateFmt(QStringLiteral("<$Smooth iteration count : %d of %d$>"),
                                             {trbSmoothing->value(), SpectraSmoothMax}));
}

void TSpectraForm::UpdateFormMarkerPanel()
{
    const TCustomGraphViewer *V = GraphViewerGet(Handle());
    if (!V)
        return;
    const QSignalBlocker B(btnShowMarkers);
    btnShowMarkers->setChecked(V->bVisibleMarkers);
    // This switch has its own pair, glyph 1 while the markers are shown and 0 while they are
    // hidden.
    btnShowMarkers->setIcon(SpectraIcon(V->bVisibleMarkers ? 1 : 0));
    int32_t Glyph = -1;
    // Picks the same picture that the chosen kind has in pmMarkers. A number not listed, such as
    // 3, leaves Glyph at -1 and the button keeps its present picture.
    switch (GraphViewerGetSearchMarkerType(Handle())) {
    case 0:
        Glyph = 35;
        break;
    case 1:
        Glyph = 26;
        break;
    case 2:
        Glyph = 28;
        break;
    case 4:
        Glyph = 34;
        break;
    case 16:
        Glyph = 27;
        break;
    default:
        break;
    }
    if (Glyph >= 0) {
        btnMarkerType->setIcon(SpectraIcon(Glyph));
        // A QIcon does not tell which glyph it was made from, so the number is kept beside it as a
        // property.
        btnMarkerType->setProperty("Glyph", Glyph);
    }
    // This replaces whatever is in the field, including text typed but not yet set. It does not
    // emit returnPressed, so nothing goes back to the viewer.
    edtMarkerText->setText(GraphViewerGetMarkerText(Handle()));
}

void TSpectraForm::UpdateFormGraphList()
{
    const TCustomGraphViewer *V = GraphViewerGet(Handle());
    if (!V)
        return;
    pnlGraphList->setVisible(V->bVisibleGraphList && V->GetNumGraph() > 1);
    // Must be read before clear(), which leaves the list without a current row.
    const int32_t Selected = chklstGraphList->currentRow();
    // Setting a check state on an item already in the list emits itemChanged. With the flag set
    // GraphItemChanged ignores it; otherwise each rebuild would refit the view and queue another
    // rebuild.
    FFilling = true;
    chklstGraphList->clear();
    int32_t Widest = 0;
    const QFontMetrics M(chklstGraphList->font());
    for (int32_t i = 0; i < V->GetNumGraph(); ++i) {
        const TViewerGraph &G = V->GraphArr[size_t(i)];
        // Giving the list as parent appends the item, so row i stands for graph i.
        // GraphItemChanged and GraphItemClicked rely on this.
        auto *Item = new QListWidgetItem(ColourSquare(V->GetGraphDrawColor(i)), G.stName, chklstGraphList);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(G.bVisible ? Qt::Checked : Qt::Unchecked);
        Widest = std::max(Widest, int32_t(M.horizontalAdvance(G.stName)));
    }
    // The panel grows with the longest name but never goes below 117: a widest name of 100 pixels
    // gives 170, while one of 40 gives 110 and so stays at 117.
    pnlGraphList->setFixedWidth(std::max(117, Widest + 40 + 20 + 10));
    // Graphs may have been removed since the row was read, in which case no row is selected again.
    if (Selected >= 0 && Selected < chklstGraphList->count())
        chklstGraphList->setCurrentRow(Selected);
    FFilling = false;
}

void TSpectraForm::UpdateFormCaption()
{
    const TCustomGraphViewer *V = GraphViewerGet(Handle());
    if (!V)
        return;
    QString Name;
    // With no valid active graph the name stays empty and the title ends after the separator.
    if (V->IsValidGraph(V->nActGraph))
        Name = V->GraphArr[size_t(V->nActGraph)].stName;
    setWindowTitle(V->stCaption + QStringLiteral(" : ") + Name);
}

// The flags come from two places: the form part decides on the marker, peak, stripe and overlay
// controls, the viewer on smoothing and the 3D switch. If either is missing, nothing is changed.
void TSpectraForm::UpdateFormControlsVisibility()
{
    const TCustomGraphForm *F = GraphViewerGetFormPart(Handle());
    const TCustomGraphViewer *V = GraphViewerGet(Handle());
    if (!F || !V)
        return;
    pnlPeaks->setVisible(F->bMarkersCtrlVis);
    btnCopyToBuffer->setVisible(false);
    btnPeaks->setVisible(F->PeaksCtrlVis);
    pnlStripes->setVisible(F->StripesCtrlVis);
    tlbOverlay->setVisible(F->OverlayCtrlVis);
    trbSmoothing->setVisible(V->bVisibleSmoothingPanel);
    tlbView3D->setVisible(V->bVisibleView3D);
    btnGraphValues->setVisible(false);
}

void TSpectraForm::UpdateViewInfo()
{
    // A viewer without a chart view is skipped.
    if (TGraphChartView *C = GraphViewerGetChartView(Handle()))
        C->UpdateFromViewer();
}

// The form has no unit controls of its own, so a change of units is a refresh of the chart view.
void TSpectraForm::UpdateUnitInfo() { UpdateViewInfo(); }

// There is no colour range panel on this form; repainting the graph is all that is needed here.
void TSpectraForm::UpdateColorRangePanel() { GraphViewerRepaint(Handle()); }

void TSpectraForm::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Qt sends ActivationChange both when a window gains activation and when it loses it;
    // isActiveWindow keeps only the gain. The settings window is pointed at this viewer first,
    // then the owner is told, if it supplied an ActivateForm callback.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
        GraphSettingsSelectWnd(Handle());
        if (const TGraphOwnerProcs *P = GraphViewerOwnerProcs(Handle()); P && P->ActivateForm)
            P->ActivateForm(Handle());
    }
}

// Gives null when the handle has no form part, when there is no form, or when the form is of
// another class.
TSpectraForm *SpectraFormOf(int32_t iWnd)
{
    const TCustomGraphForm *F = GraphViewerGetFormPart(iWnd);
    return F ? qobject_cast<TSpectraForm *>(F->Form.data()) : nullptr;
}

bool GraphViewerOpenForm(int32_t iWnd)
{
    // A viewer that already has a form is refused, so a second call does not open a second window.
    if (!GraphViewerIsValid(iWnd) || GraphViewerHasForm(iWnd))
        return false;
    auto *Form = new TSpectraForm;
    // This is the overload with three arguments, which ties the form and its pnlGraph area to the
    // viewer. The form was made without a parent, so if the call fails nobody else would delete
    // it.
    if (!GraphViewerOpenForm(iWnd, Form, Form->pnlGraph)) {
        delete Form;
        return false;
    }
    return true;
}

// Accepts any widget as the form, where SpectraFormOf accepts only a TSpectraForm.
QWidget *GraphViewerGetForm(int32_t iWnd)
{
    const TCustomGraphForm *F = GraphViewerGetFormPart(iWnd);
    return F ? qobject_cast<QWidget *>(F->Form.data()) : nullptr;
}

// Does nothing for a viewer without a form; it does not create one.
void GraphViewerShowForm(int32_t iWnd)
{
    if (QWidget *F = GraphViewerGetForm(iWnd)) {
        SvcBringUpForm(F);
    }
}
