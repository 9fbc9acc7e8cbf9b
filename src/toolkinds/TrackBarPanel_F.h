#pragma once
// A small borderless slider window that pops up at a screen point to pick an
// integer in a range, reporting every new value at once to its caller. One
// instance, made on first use and kept.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QSlider;

using TProcChangeParameterEvent = std::function<void(int32_t nValue)>;

class TTrackBarForm : public QWidget {
public:
    explicit TTrackBarForm(QWidget *Parent = nullptr);

    QSlider *tr1 = nullptr;
    QLineEdit *edtPos = nullptr;
    TProcChangeParameterEvent EventProc;

    // Orientation 0 horizontal, 1 vertical; any other value only moves.
    void PlaceAt(int32_t X, int32_t Y, int32_t Orientation);

protected:
    void mousePressEvent(QMouseEvent *Event) override;

private:
    void tr1Change(int Value);
    void edtPosEnter();
};

extern QPointer<TTrackBarForm> TrackBarForm;

// Shows the slider at (X, Y) with the range and position given; Callback
// receives the positions the user picks from now on (setting up the showing
// reports nothing, to this caller or the last).
void TrackBarShow(int32_t X, int32_t Y, int32_t Min, int32_t Max, int32_t Position, bool Vertical,
                  TProcChangeParameterEvent Callback);
void TrackBarHide();
bool TrackBarIsShown();
// Whether the last hiding came from a press on Widget outside the slider (a
// popup takes that press to close itself); asking clears it. A button that
// toggles the slider asks so that its own second click closes it for good.
bool TrackBarTakeClosingPress(const QWidget *Widget);
