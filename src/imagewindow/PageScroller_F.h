#pragma once
// A strip that shows a wider control through a window and scrolls it
// sideways with two arrow buttons, shown only while the control does not fit.
#include <QtWidgets/QWidget>

#include <cstdint>

class QToolButton;

class TPageScroller : public QWidget {
public:
    explicit TPageScroller(QWidget *Parent = nullptr);

    // The control shown; it keeps its own size and follows it.
    void SetControl(QWidget *Control);
    QWidget *Control() const { return FControl; }
    // How far the control is scrolled to the left, 0 .. its width less the
    // room between the arrows.
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value);
    // Pixels one arrow click scrolls.
    int32_t Step = 32;
    QToolButton *LeftButton() const { return FLeft; }
    QToolButton *RightButton() const { return FRight; }

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Arrange();

    QWidget *FControl = nullptr;
    QToolButton *FLeft = nullptr;
    QToolButton *FRight = nullptr;
    int32_t FPosition = 0;
};
