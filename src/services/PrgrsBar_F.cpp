/*
 * Drives one shared progress window and, beside it, the progress on the taskbar button. PrgrsShow
 * makes the window on first use and sets it up, PrgrsUpdate and PrgrsStep move it, and
 * HideProgress ends a run but keeps the window for the next one. Visibility is the running state:
 * once the window is hidden, updates do nothing, and a loop can learn of a cancel from
 * PrgrsIsShown. The taskbar calls have an effect only after TaskbarInit has obtained a list;
 * PrgrsShow does not call it.
 */
#include "services/PrgrsBar_F.h"

#include "core/Format_L.h"
#include "core/Service_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

// Turns null by itself when the window is deleted, so the next PrgrsShow makes a new one.
QPointer<TPrgrsBarForm> PrgrsBarForm;
std::function<std::unique_ptr<ITaskbarList>()> TaskbarListFactory;

namespace {

std::unique_ptr<ITaskbarList> g_TaskbarList;
// The bar's width as designed: its width while the Cancel button shows.
int g_BarLoadedWidth = 246;

QLabel *CountField(QWidget *Parent, const char *Name, int Left)
{
    // The text "0" must match the start value of FCurShown and FMaxShown, because ShowCount does
    // not write a number it believes is already there.
    auto *L = new QLabel(QStringLiteral("0"), Parent);
    L->setObjectName(QLatin1String(Name));
    L->setGeometry(Left, 2, 46, 22);
    L->setAlignment(Qt::AlignCenter);
    L->setFrameShape(QFrame::Box);
    return L;
}

// Writes N into a count field only when it differs from what it shows.
void ShowCount(QLabel *Field, int32_t &Shown, int32_t N)
{
    if (Shown == N)
        return;
    Shown = N;
    Field->setText(QString::number(N));
    // setText only schedules the painting, and a long loop may not return to the event loop for a
    // while.
    Field->repaint();
}

} // namespace

TPrgrsBarForm::TPrgrsBarForm(QWidget *Parent)
    : QWidget(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PrgrsBarForm"));
    setWindowTitle(QStringLiteral("ProgressBar"));
    setFixedSize(355, 55);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    ScaleFormSetScaled(this, false);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(3, 29, 246, 20);
    // With minimum and maximum both 0 Qt shows a busy bar, until PrgrsUpdate sets a maximum above
    // 0.
    ProgressBar->setRange(0, 0);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    stCurNum = CountField(this, "stCurNum", 3);
    stMaxNum = CountField(this, "stMaxNum", 303);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(255, 26, 94, 25);
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TPrgrsBarForm::btnCancelClick);
    labProgressText = new QLabel(this);
    labProgressText->setObjectName(QStringLiteral("labProgressText"));
    labProgressText->setGeometry(56, 4, 241, 19);
    labProgressText->setAlignment(Qt::AlignCenter);
    labProgressText->hide();

    // FormCreate
    g_BarLoadedWidth = ProgressBar->width();
    ScaleApplyFontGrowth(this);
    LngTranslateControl(this);
}

void TPrgrsBarForm::btnCancelClick()
{
    // The procedure may start anything; the window goes all the same.
    const TFuncCancel Cancel = funcCancel;
    // A copy is called because the procedure may itself call PrgrsShow, which replaces funcCancel
    // while it still runs.
    if (Cancel)
        Cancel();
    HideProgress();
}

void TPrgrsBarForm::HideProgress()
{
    TaskbarSetState(0);
    // FPosition and the bar must be reset together: PrgrsUpdate compares with FPosition alone to
    // decide whether the bar needs moving.
    FPosition = ProgressBar->minimum();
    ProgressBar->setValue(FPosition);
    labProgressText->hide();
    hide();
}

void TPrgrsBarForm::keyPressEvent(QKeyEvent *Event)
{
    // Escape takes the same path as a click, but only while cancelling is offered.
    if (Event->key() == Qt::Key_Escape && btnCancel->isVisible()) {
        btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// Procedures

bool PrgrsShow(int32_t Left, int32_t Top, const QString &Caption, bool CanCancel, TFuncCancel OnCancel,
               bool ShowTime)
{
    if (!PrgrsBarForm)
        PrgrsBarForm = new TPrgrsBarForm();
    TPrgrsBarForm &F = *PrgrsBarForm;
    // On a work area of 1920 x 1040 at 0,0, a window of 355 x 55 goes to 782,492. Without an
    // active window the primary screen is used; without any screen the window is not moved.
    if (Left < 0 || Top < 0) {
        const QWidget *Active = QApplication::activeWindow();
        QScreen *Screen = Active && Active->screen() ? Active->screen() : QGuiApplication::primaryScreen();
        if (Screen) {
            const QRect Work = Screen->availableGeometry();
            F.move(Work.left() + (Work.width() - F.width()) / 2, Work.top() + (Work.height() - F.height()) / 2);
        }
    } else {
        F.move(Left, Top);
    }
    // At the designed sizes the bar is 246 wide beside the button, and 255 + 94 - 3 = 346 without
    // it.
    const int BarWidth = CanCancel ? g_BarLoadedWidth
                                   : F.btnCancel->x() + F.btnCancel->width() - F.ProgressBar->x();
    F.ProgressBar->resize(BarWidth, F.ProgressBar->height());
    F.btnCancel->setVisible(CanCancel);
    F.funcCancel = std::move(OnCancel);
    F.setWindowTitle(Caption);
    F.FShowTime = ShowTime;
    if (ShowTime) {
        F.FStartTime.start();
        F.labProgressText->setText(QStringLiteral("0.0"));
    }
    F.labProgressText->setVisible(ShowTime);
    F.show();
    // Paints the window now, before the caller starts its long work.
    F.repaint();
    // False here says only that the taskbar shows nothing; the window is up all the same.
    return TaskbarSetState(2);
}

void PrgrsUpdate(int32_t Position, int32_t Max, bool ProcessMsgs)
{
    if (!PrgrsIsShown())
        return;
    TPrgrsBarForm &F = *PrgrsBarForm;
    // A negative count from a careless caller shows as 0.
    Position = std::max(Position, 0);
    Max = std::max(Max, 0);
    // The maximum goes first, since the bar refuses a value outside its present range.
    if (F.ProgressBar->maximum() != Max)
        F.ProgressBar->setMaximum(Max);
    // Only the bar is held to the maximum. Position 12 of 10 puts the bar at 10, while the count
    // field shows 12.
    if (F.FPosition != std::min(Position, Max)) {
        F.FPosition = std::min(Position, Max);
        F.ProgressBar->setValue(F.FPosition);
    }
    // Both numbers are at least 0 by now; a -1 would become a huge unsigned value.
    TaskbarSetProgress(uint64_t(Position), uint64_t(Max));
    ShowCount(F.stCurNum, F.FCurShown, Position);
    ShowCount(F.stMaxNum, F.FMaxShown, Max);
    if (F.FShowTime)
        F.labProgressText->setText(Format(QStringLiteral("%.1f"), double(F.FStartTime.elapsed()) / 1000.0));
    // Stays the last step: a Cancel click handled here runs the caller's procedure and hides the
    // window, so F should not be used afterwards.
    if (ProcessMsgs || F.btnCancel->isVisible())
        SvcProcessMessages();
}

void PrgrsStep(int32_t Delta)
{
    // Counts on from the limited position: at 9 of 10 a step of 3 shows 12 but stores 10, and the
    // next step starts from 10.
    if (PrgrsIsShown())
        PrgrsUpdate(PrgrsBarForm->FPosition + Delta, PrgrsBarForm->ProgressBar->maximum(), true);
}

bool PrgrsIsShown() { return PrgrsBarForm && PrgrsBarForm->isVisible(); }

void PrgrsHide()
{
    if (PrgrsIsShown())
        PrgrsBarForm->HideProgress();
}

void PrgrsDone()
{
    // Does nothing if the window was never made.
    delete PrgrsBarForm.data();
    g_TaskbarList.reset();
}

// ---------------------------------------------------------------------------
// Taskbar

uint32_t TaskbarProgressFlags(uint8_t State)
{
    // States are consecutive numbers, flags are separate bits: state 3 gives 4 and state 4 gives
    // 8.
    switch (State) {
    case 1: return TBPF_INDETERMINATE;
    case 2: return TBPF_NORMAL;
    case 3: return TBPF_ERROR;
    case 4: return TBPF_PAUSED;
    default: return TBPF_NOPROGRESS;
    }
}

bool TaskbarInit()
{
    // A list already held is kept. If the factory gives none, the next call asks it again.
    if (!g_TaskbarList && TaskbarListFactory)
        g_TaskbarList = TaskbarListFactory();
    return g_TaskbarList != nullptr;
}

bool TaskbarSetState(uint8_t State)
{
    return g_TaskbarList && g_TaskbarList->SetProgressState(TaskbarProgressFlags(State));
}

bool TaskbarSetProgress(uint64_t Completed, uint64_t Total)
{
    return g_TaskbarList && g_TaskbarList->SetProgressValue(Completed, Total);
}
