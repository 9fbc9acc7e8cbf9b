#pragma once
// The "Stripe Statistics" window: the active stripe's edges, centre and value
// statistics in a property grid, editable edges, and the table's exports.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QAction;
class QLabel;
class QTableWidget;
class QToolBar;
class TPropEditor;
class TIdentValueChange;

class TBandStatForm : public QWidget {
    Q_OBJECT
public:
    explicit TBandStatForm(QWidget *Parent = nullptr);
    ~TBandStatForm() override;

    QToolBar *tlbReports = nullptr;
    QAction *actCopyToClipbrd = nullptr, *actSendToPrint = nullptr, *actSendToExcel = nullptr,
            *actSendToWord = nullptr, *actSendToWordPad = nullptr, *actSendToTxtEditor = nullptr;
    QLabel *stBandName = nullptr;
    QTableWidget *sgBandStat = nullptr;
    std::unique_ptr<TPropEditor> Props;

    // Every row from the statistics of the shown viewer.
    void Refresh();
    void SendToExcel();

private:
    void AfterValueChange(const QString &Ident);
    std::shared_ptr<TIdentValueChange> FHook;
};

extern QPointer<TBandStatForm> BandStatForm;
