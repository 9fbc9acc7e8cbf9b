/*
 * Keeps one popup window that holds a slider and a number edit, and turns each change of the
 * slider into a call of the current callback. TrackBarShow sets range, position and callback
 * before the window appears. After that a typed number goes through the slider as well, so both
 * ways of choosing meet in tr1Change. The widget under the press that closes the popup is kept in
 * a file-level pointer, which TrackBarTakeClosingPress reads and clears.
 */
#include "toolkinds/TrackBarPanel_F.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include <cmath>

QPointer<TTrackBarForm> TrackBarForm;

namespace {

// A QPointer, so a widget destroyed after the press reads as null here instead of dangling.
QPointer<QWidget> TrackBarClosingPressOn;

} // namespace

TTrackBarForm::TTrackBarForm(QWidget *Parent) : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TrackBarForm"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(40, 227);

    tr1 = new QSlider(Qt::Vertical, this);
    tr1->setObjectName(QStringLiteral("tr1"));
    tr1->setTickPosition(QSlider::NoTicks);
    tr1->setGeometry(0, 0, 25, 191);
    tr1->setFixedWidth(25);

    edtPos = new QLineEdit(QStringLiteral("100"), this);
    edtPos->setObjectName(QStringLiteral("edtPos"));
    // Digits only, so no minus sign can be typed. The range is not checked here; the slider
    // applies it when edtPosEnter sets the value.
    edtPos->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPos));

    connect(tr1, &QSlider::valueChanged, this, [this](int V) { tr1Change(V); });
    connect(edtPos, &QLineEdit::returnPressed, this, [this] { edtPosEnter(); });
}

void TTrackBarForm::PlaceAt(int32_t X, int32_t Y, int32_t Orientation)
{
    move(X, Y);
    const int32_t EditH = edtPos->sizeHint().height();
    constexpr int32_t Margin = 3;
    if (Orientation == 1) {
        tr1->setOrientation(Qt::Vertical);
        tr1->setMinimumWidth(25);
        tr1->setMaximumWidth(25);
        setFixedSize(40, 220);
        edtPos->setGeometry(Margin, height() - Margin - EditH, width() - 2 * Margin, EditH);
        const int32_t SliderW = 25;
        // With 40 and 25 this is 20 - 12 = 8, as nearbyint takes the half in 12.5 to the even
        // number by default.
        const int32_t Left = int32_t(std::nearbyint(width() / 2.0)) - int32_t(std::nearbyint(SliderW / 2.0));
        tr1->setGeometry(Left, 5, SliderW, edtPos->y() - 10);
    } else if (Orientation == 0) {
        tr1->setOrientation(Qt::Horizontal);
        // The vertical setup pins both width limits to 25, which would hold a horizontal slider at
        // that width.
        tr1->setMinimumWidth(0);
        tr1->setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedSize(220, 32);
        edtPos->setGeometry(width() - 32, (height() - EditH) / 2, 32, EditH);
        tr1->setGeometry(5, 0, edtPos->x() - 10, height());
    }
}

void TTrackBarForm::tr1Change(int Value)
{
    edtPos->setText(QString::number(Value));
    if (EventProc)
        EventProc(Value);
}

void TTrackBarForm::edtPosEnter()
{
    bool Ok = false;
    const int V = edtPos->text().toInt(&Ok);
    // The slider clamps the number to its range and reports it through tr1Change. Empty text fails
    // the conversion and changes nothing.
    if (Ok)
        tr1->setValue(V);
}

void TTrackBarForm::mousePressEvent(QMouseEvent *Event)
{
    // A press outside closes the popup; remember on what, for the button
    // that opened it.
    if (!rect().contains(Event->position().toPoint()))
        TrackBarClosingPressOn = QApplication::widgetAt(Event->globalPosition().toPoint());
    QWidget::mousePressEvent(Event);
}

void TrackBarShow(int32_t X, int32_t Y, int32_t Min, int32_t Max, int32_t Position, bool Vertical,
                  TProcChangeParameterEvent Callback)
{
    if (!TrackBarForm)
        TrackBarForm = new TTrackBarForm;
    TTrackBarForm &F = *TrackBarForm;
    // A press kept from an earlier showing must not count for this one.
    TrackBarClosingPressOn = nullptr;
    {
        // Setting up reports to nobody, and the edit shows what the slider does.
        const QSignalBlocker Block(F.tr1);
        // The range goes first, because setValue clamps to the range in force at that moment.
        F.tr1->setRange(Min, Max);
        F.tr1->setValue(Position);
    }
    // Read back from the slider and not taken from Position, which may have been clamped.
    F.edtPos->setText(QString::number(F.tr1->value()));
    F.EventProc = std::move(Callback);
    F.PlaceAt(X, Y, Vertical ? 1 : 0);
    F.show();
}

void TrackBarHide()
{
    if (TrackBarForm)
        TrackBarForm->hide();
}

bool TrackBarIsShown() { return TrackBarForm && TrackBarForm->isVisible(); }

bool TrackBarTakeClosingPress(const QWidget *Widget)
{
    // Without the null test a null Widget would equal the cleared pointer and count as a match.
    const bool R = Widget && TrackBarClosingPressOn == Widget;
    TrackBarClosingPressOn = nullptr;
    return R;
}
