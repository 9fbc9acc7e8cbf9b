#pragma once
// The window of a graph viewer: the chart, a tool bar along the top, the list
// of the graphs on the right and a marker and smoothing bar along the bottom.
// It knows nothing of spectra or images: every control acts on its viewer
// through handle operations, the handle being the window's "Tag".
#include <QtWidgets/QWidget>

#include <cstdint>

class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QSlider;
class QToolBar;
class QToolButton;
class QAction;
class QMenu;

class TSpectraForm : public QWidget {
    Q_OBJECT
public:
    explicit TSpectraForm(QWidget *Parent = nullptr);
    int32_t Handle() const;

    // Refresh methods, called through the handle operations by name.
    Q_INVOKABLE void UpdateFormToolBar();
    Q_INVOKABLE void UpdateFormSmoothing();
    Q_INVOKABLE void UpdateFormMarkerPanel();
    Q_INVOKABLE void UpdateFormGraphList();
    Q_INVOKABLE void UpdateFormCaption();
    Q_INVOKABLE void UpdateFormControlsVisibility();
    Q_INVOKABLE void UpdateViewInfo();
    Q_INVOKABLE void UpdateUnitInfo();
    Q_INVOKABLE void UpdateColorRangePanel();

    QWidget *pnlMainTool = nullptr, *pnlStripes = nullptr, *pnlPeaks = nullptr, *pnlGraphList = nullptr,
            *pnlGraph = nullptr;
    QToolBar *tlbFile = nullptr, *tlbDragging = nullptr, *tlbRanges = nullptr, *tlbSynchro = nullptr,
             *tlbStripes = nullptr, *tlbOverlay = nullptr, *tlbView3D = nullptr, *tlbSettings = nullptr,
             *tlbMarkers = nullptr;
    QAction *btnPrint = nullptr, *btnCopyToClipboard = nullptr, *btnGraphValues = nullptr, *btnPeaks = nullptr,
            *btnCopyToBuffer = nullptr, *btnDrag = nullptr, *btnFitGraphToMinY = nullptr,
            *btnFitGraphToMaxY = nullptr, *btnSynchroX = nullptr, *btnSynchroY = nullptr, *btnAddStripe = nullptr,
            *btnStripeStatistic = nullptr, *btnSpcOverlay = nullptr, *btnView3D = nullptr, *btnSettings = nullptr,
            *btnShowMarkers = nullptr, *mnuStripesVisible = nullptr, *btnNextLeft = nullptr,
            *btnMarkerType = nullptr, *btnNextRight = nullptr, *btnPeak = nullptr, *btnEdge = nullptr,
            *btnMarker = nullptr, *btnDeleteMarker = nullptr;
    QMenu *pmMarkers = nullptr;
    QAction *tlbOverlayAction = nullptr, *tlbView3DAction = nullptr;
    QLineEdit *edtMarkerText = nullptr;
    QToolButton *btnMarkerSet = nullptr;
    QSlider *trbSmoothing = nullptr;
    QListWidget *chklstGraphList = nullptr;

protected:
    void changeEvent(QEvent *Event) override;

private:
    void AddStripe(int32_t Orientation);
    void GraphItemChanged(QListWidgetItem *Item);
    void GraphItemClicked(QListWidgetItem *Item);
    bool FFilling = false;
};

// The window made for viewers opened without one; nullptr when none exists.
TSpectraForm *SpectraFormOf(int32_t iWnd);
