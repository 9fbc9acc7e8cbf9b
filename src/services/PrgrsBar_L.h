#pragma once
// The shared progress window of long operations on the main thread, and the
// progress shown on the program's taskbar button, as procedures. The form is
// in PrgrsBar_F.h.
#include <cstdint>
#include <functional>
#include <memory>

class QString;

using TFuncCancel = std::function<void()>;

// Creates the window on first use. Left or Top negative centres it on the
// work area of the active window's screen. Without CanCancel the bar runs to
// the right edge of the Cancel button's place. ShowTime shows the seconds
// since this call. Result: that of TaskbarSetState(2).
bool PrgrsShow(int32_t Left, int32_t Top, const QString &Caption, bool CanCancel,
               TFuncCancel OnCancel, bool ShowTime);
// Nothing while the window is hidden. Processes pending window messages when
// ProcessMsgs is set or the Cancel button shows, so that Cancel is seen.
void PrgrsUpdate(int32_t Position, int32_t Max, bool ProcessMsgs);
void PrgrsStep(int32_t Delta);
// Loops with a Cancel button end when this turns false.
bool PrgrsIsShown();
void PrgrsHide();

// The taskbar button's progress. This desktop offers no such service, so no
// list is held unless TaskbarListFactory makes one; without one every call
// answers false and the progress window works alone.
class ITaskbarList {
public:
    virtual ~ITaskbarList() = default;
    virtual bool SetProgressState(uint32_t Flags) = 0;
    virtual bool SetProgressValue(uint64_t Completed, uint64_t Total) = 0;
};
extern std::function<std::unique_ptr<ITaskbarList>()> TaskbarListFactory;

// Progress states of the taskbar button.
enum : uint32_t {
    TBPF_NOPROGRESS = 0,
    TBPF_INDETERMINATE = 1,
    TBPF_NORMAL = 2,
    TBPF_ERROR = 4,
    TBPF_PAUSED = 8,
};
// 0 none, 1 busy, 2 normal, 3 error, 4 paused; any other value none.
uint32_t TaskbarProgressFlags(uint8_t State);

// True when a list is held (made now when there is none and the factory
// gives one).
bool TaskbarInit();
bool TaskbarSetState(uint8_t State);
bool TaskbarSetProgress(uint64_t Completed, uint64_t Total);
// Releases the list; the progress window is closed.
void PrgrsDone();
