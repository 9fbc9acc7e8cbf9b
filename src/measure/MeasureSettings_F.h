#pragma once
// The Measurement settings window: the parameters of the tool type being
// measured as a list of check marks, and the report options.
#include "measure/MeasureSettings_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class TScaleMonitor;

class TMeasureSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit TMeasureSettingsForm(QWidget *Parent = nullptr);
    ~TMeasureSettingsForm() override;

    // Lays the list out in columns as wide as the widest caption + 20.
    void LayoutColumns();

    QWidget *pnlMeasureSettList;
    QListWidget *clbMeasureSettingsList;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QMenu *PopupMenu1;
    QAction *mniCheckAll;
    QAction *mniUncheckAll;
    QAction *mniInvertAll;
    QGroupBox *grpReport;
    QCheckBox *cbCopyCaption;
    QCheckBox *chkShowStatistic;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    TScaleMonitor *FScaleMonitor = nullptr;
};

extern QPointer<TMeasureSettingsForm> MeasureSettingsForm;
