/*
 * Declares the window class with its child widgets public, because the BC functions write to the
 * fields and sliders directly.
 */
#pragma once
// The Brightness & Contrast window: the histogram panel, range buttons,
// limit fields and the two sliders. Logic: BrightnessAndContrast_U.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLineEdit;
class QSlider;
class QToolBar;
class QToolButton;

class TBCForm : public QWidget {
    Q_OBJECT
public:
    explicit TBCForm(QWidget *Parent = nullptr);
    ~TBCForm() override;

    // Host of the graph: BCInitViewer opens the viewer's form inside it. Like the other widgets
    // here it belongs to its Qt parent and is not deleted by hand.
    QWidget *pnlSpcView;
    QToolBar *tlb1;
    QToolButton *btnMinMaxRange;
    QToolButton *btnFullRange;
    QToolButton *btnWindowToRange;
    QToolButton *btnRangeToWindow;
    QToolButton *btnCopyToGraph;
    QWidget *pnlHistRange;
    QLineEdit *edContrastMin;
    QLineEdit *edContrastMid;
    QLineEdit *edContarstMax;
    QWidget *pnlBrightContrast;
    QSlider *trbBrightness;
    QSlider *trbContrast;

protected:
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern QPointer<TBCForm> BCForm;
