#pragma once
// The "Peaks" window: the peak table of the last search, the level boxes,
// the search mode, the table's precision and the table's exports.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAction;
class QToolButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolBar;
struct TStrGridTable;


class TPeakPickerForm : public QWidget {
    Q_OBJECT
public:
    explicit TPeakPickerForm(QWidget *Parent = nullptr);
    ~TPeakPickerForm() override;

    QToolBar *tlb1 = nullptr;
    QAction *btnSendToPrint = nullptr, *btnCopyToClipBoard = nullptr, *btnSendToTxtEditor = nullptr, *btnCopyToWordPad = nullptr,
            *btnCopyToWord = nullptr, *btnCopyToExcel = nullptr, *btnRefreshMinMax = nullptr,
            *btnFindPeaksAndBuildGraphs = nullptr;
    QLineEdit *MinLevelEdit = nullptr, *MaxLevelEdit = nullptr;
    QComboBox *cbbFindPeaksMode = nullptr;
    QMenu *pmPrecision = nullptr;
    QTableWidget *sgPeakList = nullptr;
    bool bPeakTableUpdating = false;
    // The window has its place: stored, or given beside the graph at its
    // first showing.
    bool bPlaced = false;

    void PeakPickerFillTable();
    void PeakPickerShowLevels();
    void PeakPickerApplyLevels();
    bool PeakPickerMakeTable(TStrGridTable &T) const;
    void PeakPickerTableToExcel();
    // The table below the one graph of the print preview.
    void PeakPickerPrintTable();
    // The level box takes the level stripe's bound, else the cursor's value.
    void PeakPickerSetLevelFromCursor(bool Max);
    // Beside the shown "Graph PEAKS" window rather than over it.
    void PeakPickerPlaceBesideGraph();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern QPointer<TPeakPickerForm> PeakPickerForm;
TPeakPickerForm *PeakPickerFormCreate();
