#pragma once
// The Measurement window: the values of the active tool as a property grid
// (Active page) and the tools of the report images as a list (Summary page),
// with a tool bar and a popup menu that copy, print or send either table.
#include "measure/Measuring_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class TPropEditor;
class TScaleMonitor;
struct TStrGridTable;

class TMeasuringForm : public QWidget {
    Q_OBJECT
public:
    explicit TMeasuringForm(QWidget *Parent = nullptr);
    ~TMeasuringForm() override;

    TPropEditor *Grid() const { return FMeasurePropEditor.get(); }
    bool OnTop() const { return FOnTop; }
    bool ShowsActive() const;
    bool ShowsSummary() const;

    // Rows of the Active page.
    void AddPropertyToEditorNew();
    void HideAllPropertyAtEditor();
    void ShowPropertyAtEditor(const QString &PropID, bool bVisProperty);
    void ShowGroup(TMeasureGroup G);
    void SetToolTitle(const QString &Text);
    // The grid's text as the report reads it.
    QString GridText();

    // Notifications of the grid.
    void BeforeValueChange(const QString &Ident);
    void AfterValueChange(const QString &Ident, const QVariant &Value);
    void GroupOpened(const QString &GroupIdent);

    // The action of the page shown (0 clipboard, 1 printer, 2 spreadsheet,
    // 3 word processor, 4 WordPad, 5 text window).
    void RunAction(int32_t Which);
    // Set while the page writes its own items: selections then activate no tool.
    bool &FSelectingFlag() { return FSelecting; }

    QToolBar *ToolBar1;
    QAction *actCopyToClipbrd;
    QAction *actSendToPrint;
    QAction *actSendToExcel;
    QAction *actSendToWord;
    QAction *actSendToWordPad;
    QAction *actSendToTxtEditor;
    QAction *actShowColumnsSetings;
    QTabWidget *pgMeasure;
    QWidget *tsActive;
    QWidget *tsSummary;
    QFrame *pnlNameTool;
    QLabel *stNameTool;
    QWidget *panToolMeasure;
    QTableWidget *sgMeasure;
    QWidget *pnlSummaryCtrl;
    QCheckBox *chbxSummaryByColor;
    QTreeWidget *lvSummary;
    QMenu *ToolListMenu;
    QAction *Showtoolbar1;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void CreateGrid();
    void SummarySelected();

    bool FOnTop = false;
    bool FShowToolBar = true;
    TScaleMonitor *FScaleMonitor = nullptr;
    std::unique_ptr<TPropEditor> FMeasurePropEditor;
    std::shared_ptr<class IOnValueChange> FValueClient;
    std::shared_ptr<class IOnGroupStateChange> FGroupClient;
    bool FSelecting = false;
};

extern QPointer<TMeasuringForm> MeasuringForm;
// The tool the value-change notification pair is about.
extern int32_t MeasureEditToolType;
// Whether the Statistics group is open: -1 open, 0 closed.
extern int32_t MeasureStatOpen;
// The creator the window registry calls.
QWidget *MeasureFormCreator();

// The Active page as a report table: false without the window.
bool MeasureBuildActiveTable(TStrGridTable &Table);
void MeasureActiveToClipboard();
void MeasureActiveToPrinter();
void MeasureActiveToWord();
void MeasureActiveToWordPad();
void MeasureActiveToTextWindow();
void MeasureActiveToExcel();
// The Summary page's list: the row of item N activates its tool.
bool MeasureSelectRowTool(int32_t N);
