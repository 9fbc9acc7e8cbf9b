#pragma once
// A hidden window that hears when the machine's device list changes
// (message 537 with wParam 7) and calls HookDeviceChangeProc. Here the
// device folder /dev is watched and each change of it posts that message.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QFileSystemWatcher;

constexpr int32_t WM_DEVICECHANGE = 537;
constexpr int64_t DBT_DEVNODES_CHANGED = 7;

// Set by the deferred start-up; called with 0.
extern std::function<void(int32_t)> HookDeviceChangeProc;

class THookSysMsgForm : public QWidget {
    Q_OBJECT
public:
    // Watches DevFolder ("" watches nothing).
    explicit THookSysMsgForm(const QString &DevFolder = QStringLiteral("/dev"));
    void OnDeviceChange(int64_t WParam);

protected:
    bool event(QEvent *Event) override;

private:
    QFileSystemWatcher *FWatcher = nullptr;
};

extern QPointer<THookSysMsgForm> HookSysMsgForm;
void HookSysMsgInit();
void HookSysMsgDone();
