#pragma once
// The "Peaks" window: the peak table of the last search, the level boxes,
// the search mode, the table's precision and the table's exports.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolBar;
struct TStrGridTable;

inline constexpr const char *PeakPickerGUID = "{2D677CA6-2B05-4EB1-BA01-B399E7EF7135}";
inline constexpr const char *PeakViewerGUID = "{79270121-6702-4652-9C6B-041851525FA8}";

class TPeakPickerForm : public QWidget {
    Q_OBJECT
public:
    explicit TPeakPickerForm(QWidget *Parent = nullptr);
    ~TPeakPickerForm() override;

    QToolBar *tlb1 = nullptr;
    QAction *btnCopyToClipBoard = nullptr, *btnSendToTxtEditor = nullptr, *btnCopyToWordPad = nullptr,
            *btnCopyToWord = nullptr, *btnCopyToExcel = nullptr, *btnRefreshMinMax = nullptr,
            *btnFindPeaksAndBuildGraphs = nullptr;
    QLineEdit *MinLevelEdit = nullptr, *MaxLevelEdit = nullptr;
    QComboBox *cbbFindPeaksMode = nullptr;
    QMenu *pmPrecision = nullptr;
    QTableWidget *sgPeakList = nullptr;
    bool bPeakTableUpdating = false;

    void PeakPickerFillTable();
    void PeakPickerShowLevels();
    void PeakPickerApplyLevels();
    bool PeakPickerMakeTable(TStrGridTable &T) const;
    void PeakPickerTableToExcel();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern QPointer<TPeakPickerForm> PeakPickerForm;
TPeakPickerForm *PeakPickerFormCreate();
