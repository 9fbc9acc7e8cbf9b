#pragma once
// The base of the program's drop-down panels: borderless windows that unfold
// downwards from a few pixels to their full height and fold back up, in small
// timed steps.
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QTimer;

// Called at the end of an animation: CurrentState 1 after a fold, 0 after an
// unfold.
using TOnStateChange = std::function<void(QObject *Sender, int32_t CurrentState)>;

class TSliderForm : public QWidget {
public:
    explicit TSliderForm(QWidget *Parent = nullptr, Qt::WindowFlags Flags = {});
    ~TSliderForm() override;

    int32_t FWidthStep = 0;
    int32_t FHeightStep = 0;
    int32_t FWidthNeed = 0;
    int32_t FHeightNeed = 0;
    int32_t FGrowInterval = 10;
    int32_t FGrowDir = 0; // 3: the last unfold went downwards
    int32_t FAnchor = 0;
    bool FUseTimer = true; // false: steps run in a loop with sleeps
    TOnStateChange FOnStateChange;
    QTimer *tmrGrow = nullptr;

    // Shows the form and unfolds it from nHeightFrom (-1: 10) to nHeightTo
    // over about nTime ms (0 keeps the last interval); returns at the end.
    void ExpandDown(int32_t nHeightFrom, int32_t nHeightTo, int32_t nTime);
    // Folds the form to nToHeight (-1: 10, and then hides it); a form that
    // was not unfolded downwards is hidden at once. Returns at the end.
    void CollapsDown(int32_t nToHeight, int32_t nTime);
    // The same fold, returning at once in timer mode.
    void CollapsDownNoWait(int32_t nToHeight, int32_t nTime);
    // True while an animation runs on the timer.
    bool IsGrowing() const;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    // One step; true while the animation goes on.
    bool GrowStep();
    void Run();
    void WaitForTimer();
    void TimerTick();
    void DoStateChange();
    void SetFormHeight(int32_t H);

    bool FShrinking = false;
};
