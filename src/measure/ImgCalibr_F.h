#pragma once
// The "Calibration" dialog: the user enters the true length of the
// calibration tool drawn on the active image; the procedures are in
// ImgCalibr_U.h.
#include "measure/ImgCalibr_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TScaleMonitor;

class TImgCalibrForm : public QDialog {
    Q_OBJECT
public:
    explicit TImgCalibrForm(QWidget *Parent = nullptr);
    ~TImgCalibrForm() override;

    void SetTable(TMagnTable &Table);
    TMagnTable *Table() const { return FMagnTable; }
    // The active image's calibration tool becomes its active tool (created
    // when it has none): LineStripe or Circle on the Metric page, Cursor on
    // the Intensity page.
    void CalibrSelectTool();
    // Shows the active image's calibration: the length of its tool in the
    // unit the list shows, which is the image's own (pixels until it is
    // calibrated) until the user picks another for this image.
    void UpdateForm();
    // The unit the list shows for image I of B.
    int32_t ShownUnit(PImgBuffer B, int32_t I) const;
    void ForgetUnitPick() { FUnitPick = -1; }
    void CalibrShowImageDistance();
    // Writes a length into the distance field, shown from its start.
    void ShowDistance(double L);
    void CalibrApply();

    QTabWidget *pctrlCalibrType;
    QWidget *tsMetric;
    QWidget *tsIntensityCalibr;
    QLineEdit *edCurMetricDist;
    QComboBox *cmbxUnits;
    QCheckBox *chbxInverseUnits;
    QGroupBox *grbxMagnification;
    QComboBox *cmbxCurrMagn;
    QLabel *labMagn;
    QLabel *labCurrImgMagn;
    QPushButton *btnImgMagn;
    QPushButton *btnMagnTable;
    QPushButton *btnMetrCalibr;
    QCheckBox *chbxPromptSave;
    QLineEdit *ledIntensityValue;
    QComboBox *cmbxIntensUnits;
    QPushButton *btnSetIntensUnitsName;
    QPushButton *btnCalibrateIntensity;
    QPushButton *btnResetIntensity;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    TMagnTable *FMagnTable = nullptr;
    int32_t FPrevToolType = -1;
    TScaleMonitor *FScaleMonitor = nullptr;
    bool FFilling = false;
    // The unit the user picked in the list, and for which image.
    int32_t FUnitPick = -1;
    PImgBuffer FPickBuff = nullptr;
    int32_t FPickImg = -1;
};

// The single dialog; null until CalibrShowForm.
extern QPointer<TImgCalibrForm> ImgCalibrForm;
