/*
 * Builds the palette editor's window and draws the PalEd state on it; the edits themselves happen
 * in the PalEd functions. Mouse events go from the chart view to ChartPressed, ChartMoved and
 * ChartReleased, which turn pixels into axis values, find the point or curve hit and call the
 * PalEd functions. Those change the shared state and call back into the draw methods here. The
 * series array is fixed, but the channel a curve series draws depends on the active channel, so
 * AssignSeries has to run before curves are filled. The window is reached through the
 * PaletteEditForm pointer, which turns null when the window is deleted.
 */
#include "imagewindow/PaletteEdit_F.h"

#include "imagebuffer/Canvas_L.h"
#include "imagewindow/PaletteEdit_U.h"
#include "render/Palette_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtGui/QIntValidator>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

QPointer<TPaletteEditForm> PaletteEditForm;

namespace {

// TColor keeps red in the lowest byte: 255 is full red, 32768 is green at 128, and 16711680 is
// full blue.
const TColor kChannelColors[PalChannelCount] = {255, 32768, 16711680};
const char *const kChannelTitles[PalChannelCount] = {"RED", "GREEN", "BLUE"};

QToolButton *NewButton(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *B = new QToolButton(Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(Text);
    return B;
}

QLineEdit *NewReadout(QWidget *Parent, const char *Name)
{
    auto *E = new QLineEdit(Parent);
    E->setObjectName(QString::fromLatin1(Name));
    E->setValidator(new QIntValidator(0, 255, E));
    E->setMaximumWidth(48);
    return E;
}

// A readout with its up-down pair; Step gets +1 or -1.
std::array<QToolButton *, 2> NewUpDown(QWidget *Parent, QGridLayout *Grid, int Row, const QString &Label,
                                       QLineEdit *Edit, const char *Name, std::function<void(int)> Step)
{
    Grid->addWidget(new QLabel(Label, Parent), Row, 0);
    Grid->addWidget(Edit, Row, 1);
    const QString Base = QString::fromLatin1(Name);
    auto *Up = NewButton(Parent, "", QStringLiteral("\u25B2"));
    auto *Down = NewButton(Parent, "", QStringLiteral("\u25BC"));
    Up->setObjectName(Base + QStringLiteral("Up"));
    Down->setObjectName(Base + QStringLiteral("Down"));
    Grid->addWidget(Up, Row, 2);
    Grid->addWidget(Down, Row, 3);
    // Step is copied into both lambdas because the parameter is gone once this returns. Parent as
    // the context object ends the connections when it is destroyed.
    QObject::connect(Up, &QToolButton::clicked, Parent, [Step] { Step(1); });
    QObject::connect(Down, &QToolButton::clicked, Parent, [Step] { Step(-1); });
    return {Up, Down};
}

// Projects P on the line through A and B and clamps the foot to the segment, so beyond an end the
// distance to that end counts. For A (0,0), B (10,0) and P (13,4), t is 1.3, cut to 1, and the
// result is 5. A segment of length zero gives the distance to A.
double SegmentDistance(const QPointF &P, const QPointF &A, const QPointF &B)
{
    const QPointF D = B - A;
    const double L2 = D.x() * D.x() + D.y() * D.y();
    double t = L2 > 0 ? ((P.x() - A.x()) * D.x() + (P.y() - A.y()) * D.y()) / L2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF Q = A + t * D;
    return std::hypot(P.x() - Q.x(), P.y() - Q.y());
}

} // namespace

// Passes on left presses only, so a right click opens the menu without starting a drag or moving
// the cursor cross. The position goes from view pixels over the scene to chart coordinates, the
// system in which HitPoint and ChartToValue work.
void TPaletteChartView::mousePressEvent(QMouseEvent *Event)
{
    if (PaletteEditForm && Event->button() == Qt::LeftButton)
        PaletteEditForm->ChartPressed(chart()->mapFromScene(mapToScene(Event->position().toPoint())),
                                      Event->button());
    QChartView::mousePressEvent(Event);
}

void TPaletteChartView::mouseMoveEvent(QMouseEvent *Event)
{
    if (PaletteEditForm)
        PaletteEditForm->ChartMoved(chart()->mapFromScene(mapToScene(Event->position().toPoint())));
    QChartView::mouseMoveEvent(Event);
}

// The release of whichever button ends a drag, unlike the press, which is limited to the left one.
void TPaletteChartView::mouseReleaseEvent(QMouseEvent *Event)
{
    if (PaletteEditForm)
        PaletteEditForm->ChartReleased();
    QChartView::mouseReleaseEvent(Event);
}

TPaletteEditForm::TPaletteEditForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("PaletteEditForm"));
    setWindowTitle(QStringLiteral("Palette Editor"));
    resize(640, 520);

    Chart = new QChart;
    Chart->legend()->hide();
    Chart->setTitle(QString());
    AxisX = new QValueAxis(Chart);
    AxisY = new QValueAxis(Chart);
    AxisX->setTitleText(QStringLiteral("Index"));
    AxisY->setTitleText(QStringLiteral("Intensity"));
    for (QValueAxis *A : {AxisX, AxisY}) {
        A->setRange(0, 255);
        A->setTickType(QValueAxis::TicksDynamic);
        A->setTickAnchor(0);
        // Steps of 51 from anchor 0 put the last tick exactly on 255.
        A->setTickInterval(51);
        A->setLabelFormat(QStringLiteral("%d"));
    }
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);
    // Series added later are drawn above earlier ones, so the order of the array is the stacking
    // order: reference curves, cursor cross, edited curves. A series must belong to the chart
    // before an axis can be attached to it.
    for (size_t i = 0; i < Series.size(); ++i) {
        Series[i] = new QLineSeries(Chart);
        Chart->addSeries(Series[i]);
        Series[i]->attachAxis(AxisX);
        Series[i]->attachAxis(AxisY);
        if (i >= 5)
            Series[i]->setPointsVisible(true);
    }
    chtPalette = new TPaletteChartView(Chart, this);
    chtPalette->setObjectName(QStringLiteral("chtPalette"));
    // Without tracking, moves would arrive only while a button is down, and the mouse shape could
    // not change over a point.
    chtPalette->setMouseTracking(true);
    chtPalette->setContextMenuPolicy(Qt::CustomContextMenu);

    pmPoints = new QMenu(this);
    pmPoints->setObjectName(QStringLiteral("pmPoints"));
    mniAddPoint = pmPoints->addAction(QStringLiteral("Add Point"));
    mniAddPoint->setObjectName(QStringLiteral("mniAddPoint"));
    mniDeletePoint = pmPoints->addAction(QStringLiteral("Delete Point"));
    mniDeletePoint->setObjectName(QStringLiteral("mniDeletePoint"));
    pmPoints->addSeparator();
    const char *const MenuNames[3] = {"mniRedChannel", "mniGreenChannel", "mniBlueChannel"};
    const char *const MenuTexts[3] = {"Red Channel", "Green Channel", "Blue Channel"};
    for (int c = 0; c < 3; ++c) {
        mniChannel[size_t(c)] = pmPoints->addAction(QString::fromLatin1(MenuTexts[c]));
        mniChannel[size_t(c)]->setObjectName(QString::fromLatin1(MenuNames[c]));
        mniChannel[size_t(c)]->setCheckable(true);
        connect(mniChannel[size_t(c)], &QAction::triggered, this, [c] { PalEdSelectChannel(c); });
    }
    // Both point actions work at the cursor cross, not at the spot of the right click, which does
    // not move the cross.
    connect(mniAddPoint, &QAction::triggered, this,
            [] { PalEdAddPoint(PalEdChannel, PalEdCursorIndex, PalEdCursorValue); });
    connect(mniDeletePoint, &QAction::triggered, this, [] { PalEdDeletePoint(PalEdChannel, PalEdCursorIndex); });
    connect(chtPalette, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        // The channel can also change through the buttons or a click on a curve, so the check
        // marks are set afresh for each popup. setChecked does not emit triggered, so this selects
        // no channel.
        for (int c = 0; c < 3; ++c)
            mniChannel[size_t(c)]->setChecked(c == PalEdChannel);
        pmPoints->popup(chtPalette->mapToGlobal(P));
    });

    imgEditingPalette = new QLabel(this);
    imgEditingPalette->setObjectName(QStringLiteral("imgEditingPalette"));
    imgEditingPalette->setFixedHeight(24);
    imgEditingPalette->setMinimumWidth(256);
    imgReferencePalette = new QLabel(this);
    imgReferencePalette->setObjectName(QStringLiteral("imgReferencePalette"));
    imgReferencePalette->setFixedHeight(24);
    imgReferencePalette->setMinimumWidth(256);
    // QLabel has no double-click signal, so eventFilter watches for one.
    imgReferencePalette->installEventFilter(this);

    btnRed = NewButton(this, "btnRed", QStringLiteral("R"));
    btnGreen = NewButton(this, "btnGreen", QStringLiteral("G"));
    btnBlue = NewButton(this, "btnBlue", QStringLiteral("B"));
    auto *Group = new QButtonGroup(this);
    Group->setExclusive(true);
    int c = 0;
    for (QToolButton *B : {btnRed, btnGreen, btnBlue}) {
        B->setCheckable(true);
        Group->addButton(B, c);
        // Connected to clicked rather than toggled: Refresh checks the button of the active
        // channel by code, and with toggled that would call PalEdSelectChannel again, which itself
        // calls Refresh.
        connect(B, &QToolButton::clicked, this, [c] { PalEdSelectChannel(c); });
        ++c;
    }

    edtIndex = NewReadout(this, "edtIndex");
    edtR = NewReadout(this, "edtR");
    edtG = NewReadout(this, "edtG");
    edtB = NewReadout(this, "edtB");
    auto *Grid = new QGridLayout;
    udIndex = NewUpDown(this, Grid, 0, QStringLiteral("Index"), edtIndex, "udIndex", [](int d) { PalEdNudgeIndex(d); });
    udR = NewUpDown(this, Grid, 1, QStringLiteral("R"), edtR, "udR", [](int d) { PalEdNudgeValue(0, d); });
    udG = NewUpDown(this, Grid, 2, QStringLiteral("G"), edtG, "udG", [](int d) { PalEdNudgeValue(1, d); });
    udB = NewUpDown(this, Grid, 3, QStringLiteral("B"), edtB, "udB", [](int d) { PalEdNudgeValue(2, d); });

    btnResetPalette2 = new QPushButton(QStringLiteral("Reset"), this);
    btnResetPalette2->setObjectName(QStringLiteral("btnResetPalette2"));
    btnVisRefPalette = new QPushButton(QStringLiteral("Reference"), this);
    btnVisRefPalette->setObjectName(QStringLiteral("btnVisRefPalette"));
    btnVisRefPalette->setCheckable(true);
    btnApply = new QPushButton(QStringLiteral("Save"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnNewPalette = new QPushButton(QStringLiteral("Save as..."), this);
    btnNewPalette->setObjectName(QStringLiteral("btnNewPalette"));
    connect(btnResetPalette2, &QPushButton::clicked, this, [] { PalEdReset(); });
    // The click has already flipped the button; its state is then set from PalEdRefShown, which
    // decides. DrawChart is needed because the reference series are filled only while they are
    // shown and may hold old points.
    connect(btnVisRefPalette, &QPushButton::clicked, this, [this] {
        PalEdSetRefVisible(!PalEdRefShown);
        btnVisRefPalette->setChecked(PalEdRefShown);
        DrawChart();
    });
    connect(btnApply, &QPushButton::clicked, this, [] { PalEdSave(); });
    connect(btnNewPalette, &QPushButton::clicked, this, [] { PalEdSaveAs(); });

    auto *Side = new QVBoxLayout;
    auto *Channels = new QHBoxLayout;
    for (QToolButton *B : {btnRed, btnGreen, btnBlue})
        Channels->addWidget(B);
    Side->addLayout(Channels);
    Side->addLayout(Grid);
    Side->addStretch(1);
    for (QPushButton *B : {btnVisRefPalette, btnResetPalette2, btnApply, btnNewPalette})
        Side->addWidget(B);
    auto *Top = new QHBoxLayout;
    Top->addWidget(chtPalette, 1);
    Top->addLayout(Side);
    auto *Main = new QVBoxLayout(this);
    Main->addLayout(Top, 1);
    Main->addWidget(imgEditingPalette);
    Main->addWidget(imgReferencePalette);

    // The flag lives outside the window, so a new window takes over its present value. All series
    // must exist by now.
    SetReferenceSeriesVisible(PalEdRefShown);
    AssignSeries();
    LngTranslateControl(this);
}

void TPaletteEditForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    Refresh();
}

// The colour bars are bitmaps made in the labels' size, so a new window size needs new ones.
void TPaletteEditForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Refresh();
}

bool TPaletteEditForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == imgReferencePalette && Event->type() == QEvent::MouseButtonDblClick) {
        PalEdChooseReference();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// Sets only names and pens, dotted and thin for the reference, solid and thicker for the edited
// curve. The points in a series still belong to its former channel until DrawChart refills them,
// so a channel change needs both.
void TPaletteEditForm::AssignSeries()
{
    for (int32_t c = 0; c < PalChannelCount; ++c) {
        for (const bool Ref : {false, true}) {
            QLineSeries *S = Series[size_t(Ref ? PalEdReferenceSeries(c) : PalEdEditedSeries(c))];
            S->setName(QString::fromLatin1(kChannelTitles[c]));
            QPen Pen(TColorToQColor(kChannelColors[c]));
            Pen.setStyle(Ref ? Qt::DotLine : Qt::SolidLine);
            Pen.setWidth(Ref ? 1 : 2);
            S->setPen(Pen);
            S->setColor(TColorToQColor(kChannelColors[c]));
        }
    }
}

// Series 0 to 2 hold the reference curves whichever channel is active; only their order among the
// three changes.
void TPaletteEditForm::SetReferenceSeriesVisible(bool Visible)
{
    for (size_t i = 0; i < 3; ++i)
        Series[i]->setVisible(Visible);
}

// Brings buttons, bars and chart in line with the state. The number fields are not written here;
// ShowReadout does that.
void TPaletteEditForm::Refresh()
{
    QToolButton *Buttons[3] = {btnRed, btnGreen, btnBlue};
    Buttons[std::clamp(PalEdChannel, 0, 2)]->setChecked(true);
    ShowReference();
    ShowEdited();
    DrawChart();
}

void TPaletteEditForm::ShowReference()
{
    if (imgReferencePalette->width() <= 0 || imgReferencePalette->height() <= 0)
        return;
    QImage Bmp(imgReferencePalette->size(), QImage::Format_RGB32);
    // When the list cannot draw this index, the label keeps its former picture.
    if (PalListDrawToBitmap(PalEdRefIndex, Bmp))
        imgReferencePalette->setPixmap(QPixmap::fromImage(Bmp));
}

// The bar is drawn from the colour table, not from the curve points, so after a change of points
// the table has to be rebuilt first.
void TPaletteEditForm::ShowEdited()
{
    if (imgEditingPalette->width() <= 0 || imgEditingPalette->height() <= 0)
        return;
    QImage Bmp(imgEditingPalette->size(), QImage::Format_RGB32);
    PalDrawToBitmap(PalEdPalette.ArrPal, Bmp);
    imgEditingPalette->setPixmap(QPixmap::fromImage(Bmp));
}

void TPaletteEditForm::DrawCurve(int32_t c, bool Reference)
{
    QLineSeries *S = Series[size_t(Reference ? PalEdReferenceSeries(c) : PalEdEditedSeries(c))];
    // Declared outside the branch because P may point to it until the points are copied below.
    tPalette Ref;
    const tPalette *P = &PalEdPalette;
    if (Reference) {
        if (!PalListGet(PalEdRefIndex, Ref)) {
            // Clearing keeps the curve of an earlier reference palette from staying on the chart.
            S->clear();
            return;
        }
        P = &Ref;
    }
    QList<QPointF> Pts;
    for (const tRefPoint &Pt : P->arrRefPoints[size_t(c)].arrPoints)
        Pts << QPointF(Pt.x, Pt.y);
    S->replace(Pts);
}

void TPaletteEditForm::DrawChart()
{
    AssignSeries();
    for (int32_t c = 0; c < PalChannelCount; ++c)
        DrawCurve(c, false);
    if (PalEdRefShown)
        for (int32_t c = 0; c < PalChannelCount; ++c)
            DrawCurve(c, true);
    QPen Pen(TColorToQColor(kChannelColors[std::clamp(PalEdChannel, 0, 2)]));
    Pen.setStyle(Qt::DashDotLine);
    for (size_t i : {size_t(3), size_t(4)})
        Series[i]->setPen(Pen);
    // Series 3 is the horizontal line of the cross and series 4 the vertical one. For index 100
    // and value 40 they run from (0,40) to (255,40) and from (100,0) to (100,255), in the colour
    // of the active channel.
    Series[3]->replace(QList<QPointF>{{0.0, double(PalEdCursorValue)}, {255.0, double(PalEdCursorValue)}});
    Series[4]->replace(QList<QPointF>{{double(PalEdCursorIndex), 0.0}, {double(PalEdCursorIndex), 255.0}});
}

// Shows the values of all three curves at the cursor index, so the fields of the inactive channels
// are filled too.
void TPaletteEditForm::ShowReadout()
{
    edtIndex->setText(QString::number(PalEdCursorIndex));
    edtR->setText(QString::number(PalEdCurveValue(0, PalEdCursorIndex)));
    edtG->setText(QString::number(PalEdCurveValue(1, PalEdCursorIndex)));
    edtB->setText(QString::number(PalEdCurveValue(2, PalEdCursorIndex)));
}

// All series share the same two axes, so any of them would give the same mapping; series 7 stands
// for all.
QPointF TPaletteEditForm::ValueToChart(double X, double Y) const
{
    return Chart->mapToPosition(QPointF(X, Y), Series[7]);
}

QPointF TPaletteEditForm::ChartToValue(const QPointF &P) const { return Chart->mapToValue(P, Series[7]); }

double TPaletteEditForm::MouseAxisX() const
{
    // Before the mouse was ever over the chart the cursor stays where it is.
    if (FLastMouse.x() < 0)
        return PalEdCursorIndex;
    // The result may lie outside 0..255 when the mouse is over the chart's margins; PalEdSetCursor
    // limits it.
    return ChartToValue(FLastMouse).x();
}

// Compares in pixels, so the catch area keeps its size when the window grows. The box includes its
// left and top edge but not the right and bottom: a point drawn at x 100 is hit from 95 up to, but
// not including, 105. Where boxes overlap, the lower index wins.
int32_t TPaletteEditForm::HitPoint(int32_t c, const QPointF &M) const
{
    const std::vector<tRefPoint> &P = PalEdPalette.arrRefPoints[size_t(c)].arrPoints;
    for (size_t i = 0; i < P.size(); ++i) {
        const QPointF S = ValueToChart(P[i].x, P[i].y);
        if (S.x() - 5 <= M.x() && M.x() < S.x() + 5 && S.y() - 5 <= M.y() && M.y() < S.y() + 5)
            return int32_t(i);
    }
    return -1;
}

void TPaletteEditForm::ChartPressed(const QPointF &M, Qt::MouseButton)
{
    FLastMouse = M;
    const double X = ChartToValue(M).x();
    // The curve drawn on top answers first, as its series would be clicked.
    for (const int32_t SeriesIndex : {7, 6, 5}) {
        int32_t c = 0;
        // Finds the channel that the series draws now. Each row of the mapping holds 5, 6 and 7
        // once, so the search ends on a valid channel. With green active, 7 gives green, 6 red and
        // 5 blue.
        while (c < PalChannelCount && PalEdEditedSeries(c) != SeriesIndex)
            ++c;
        const int32_t Hit = HitPoint(c, M);
        bool OnLine = Hit >= 0;
        const std::vector<tRefPoint> &P = PalEdPalette.arrRefPoints[size_t(c)].arrPoints;
        // Without a point hit, a press within 3 pixels of a segment also counts as a click on the
        // curve; Hit is then -1, and the channel is selected without a drag.
        for (size_t i = 1; !OnLine && i < P.size(); ++i)
            OnLine = SegmentDistance(M, ValueToChart(P[i - 1].x, P[i - 1].y), ValueToChart(P[i].x, P[i].y)) <= 3;
        if (OnLine) {
            PalEdSeriesClicked(c, Hit, X);
            // PalEdSeriesClicked may change the active channel and with it the mapping, so the
            // loop must not go on.
            break;
        }
    }
    // Runs for a press on empty chart area too, which moves the cursor along the active curve.
    PalEdMouseDown(X);
    DrawChart();
    ShowReadout();
}

// Called with and without a pressed button; PalEdMouseMove tells the cases apart by its flags. The
// mouse shape reacts to points of every channel, not just the active one, since a press there
// would switch channels.
void TPaletteEditForm::ChartMoved(const QPointF &M)
{
    FLastMouse = M;
    const QPointF V = ChartToValue(M);
    PalEdMouseMove(V.x(), V.y());
    bool OnPoint = false;
    for (int32_t c = 0; c < PalChannelCount && !OnPoint; ++c)
        OnPoint = HitPoint(c, M) >= 0;
    chtPalette->viewport()->setCursor(OnPoint ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void TPaletteEditForm::ChartReleased() { PalEdMouseUp(); }

// Creates the window on first use and again after it was deleted. It has no parent, so it lives
// until it is deleted explicitly, as PalEdDone does.
TPaletteEditForm *PaletteEditFormGet()
{
    if (!PaletteEditForm)
        PaletteEditForm = new TPaletteEditForm;
    return PaletteEditForm;
}
