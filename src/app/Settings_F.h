#pragma once
// The Settings dialog: one non-modal window where the user edits the
// program-wide options, a tree of setting groups on the left and one page per
// node on the right. Which groups show depends on the two node tables below
// and on the service view. Most values act the moment they change; the text
// fields of the Image Buffer, View and Debug pages wait for Apply or OK.
// Main thread only.
#include "core/Img_H.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class IOnValueChange;
class TPropEditor;
class TScaleMonitor;

// One node of the settings tree.
struct tSettingsNode {
    QString ParentName; // empty for a group; the group's NodeName for a sub node
    QString NodeName;   // marked caption; translated it names the node's page
    bool ViewInNormal = false;
    bool ViewInMaster = false; // shown in the service view as well
    intptr_t nTag = 0;
};
inline constexpr int32_t SettingsGroupCount = 14;
inline constexpr int32_t SettingsSubCount = 20;
extern std::array<tSettingsNode, SettingsGroupCount> SettingsGroupNodes;
extern std::array<tSettingsNode, SettingsSubCount> SettingsSubNodes;

inline constexpr char SettingsFormGUID[] = "{5FC22201-9842-4ACD-AD51-BC656ED85641}";

// Values of the FFT page; nothing else in this edition reads them.
struct TSettingsFFT {
    int32_t DefaultSize = -1; // -1 the full image, else a power of two
    int32_t ReduceIndex = 0;
    bool StartOnSearch1 = true;
    bool CloseWndOnStopCalc = true;
    int32_t ToolOnEnter = 2; // tool type code, -1 keeps the current tool
    int32_t ToolOnExit = -1;
    int32_t MTFRemove = 8;
    int32_t MTFSmoothNum = 10;
    int32_t MTFSmoothRad = 1;
    bool MTFZeroX = false;
    bool MTFXPercent = false;
    bool MTFYPercent = false;
    bool CalcLog = true;
};
extern TSettingsFFT SettingsFFT;

// Values of the Debug page; nothing else in this edition reads them.
struct TSettingsDebug {
    bool RetryTriggerSingle = false;
    bool CopyRawBkgFFC = false;
    bool CopyRawSeries = false;
    bool BurnWaterMark = false;
    bool AddConstToRawFFC = false;
    bool AddConstToRawImg = false;
    int32_t ConstToRawImg = 0;
    QString BurnText;
    int32_t BurnLeft = 10;
    int32_t BurnTop = 10;
    int32_t BurnSize = 30;
    bool UseAvrg = false;
    bool UseMinMax = true;
    bool UseZero = false;
};
extern TSettingsDebug SettingsDebug;

// Switches of the Scan page that nothing else in this edition reads.
struct TSettingsScan {
    bool StoreCopyAfterOperation = false;
    bool OneScanAfterPrepareRef = false;
    bool StartSearchWithMode2 = false;
};
extern TSettingsScan SettingsScan;

// The Correction page's choice of correction type; nothing else in this
// edition reads it.
struct TSettingsSensor {
    int32_t PxlCorrType = 0;
};
extern TSettingsSensor SettingsSensor;

// One row of the TEM synonym table: a microscope name and the user's word for it.
struct TTemSynonym {
    QString Name;
    QString Synonym;
};
extern std::vector<TTemSynonym> SettingsTemSynonyms;

// The configuration-panel view procedure (show, lay the panels out again at
// once) that the dialog's "Configurations" item calls: the main window's.
extern std::function<void(bool Visible, bool Relayout)> SettingsConfigPanelViewHook;

// View lists: 0 main window, 1 image window, 2 features.
enum : int32_t { SettingsViewMain = 0, SettingsViewImgWnd = 1, SettingsViewFeatures = 2 };

// The key filters of the numeric fields.
enum class TSettingsKeyFilter { Unsigned, Signed, Time, Decimal, ContrastShift };

class TSettingsForm : public QDialog {
public:
    explicit TSettingsForm(QWidget *Parent = nullptr);
    ~TSettingsForm() override;

    // ---- the frame
    void FillSettingsList(int32_t nSetID);
    // The page's group is nSetID's, or the group of the node last selected.
    bool IsActiveGroup(const QString &GroupName) const;
    // Refreshes the page shown and sets the help context.
    void NotebookSettingsPageChanged();
    void ApplyActiveSettings();
    // The notebook page of that translated caption; -1 when none.
    int32_t FindPage(const QString &Caption) const;
    intptr_t ActiveSettingsTag() const { return FActiveSettingsTag; }
    int32_t HelpContext() const { return FHelpContext; }
    // Installs a key filter on a numeric field.
    static void SetKeyFilter(QLineEdit *Edit, TSettingsKeyFilter Kind);

    // ---- Image Buffer page and its grids
    void ChangeBuffer();
    void ShowBuffType();
    void ShowDefImgName();
    void ApplyImageBufferPage();
    void ApplyBufferLength(PImgBuffer Buff);
    void RefreshToolsSettings();
    // The check box that follows a panel event (1030..1034, 1059, 1070);
    // nullptr for another event.
    QCheckBox *PanelCheckBox(int32_t EventID) const;

    // ---- View page and its lists
    void ShowViewSettings();
    void ApplyViewPage();
    void AddViewHandler(int32_t nViewID, const QString &stCaption, std::function<void(bool)> Proc);
    void AddViewHandler(int32_t nViewID, const QString &stCaption, std::function<void(int32_t, bool)> Proc,
                        int32_t nTag);
    int32_t FindViewItem(int32_t nViewID, const QString &Caption) const;
    void SetMainViewChecked(const QString &stCaption, bool flgVisible);
    void SetMainViewEnabled(const QString &stCaption, bool flgEnable);
    void SetImgWndViewChecked(const QString &stCaption, bool flgVisible);
    void ClearViewHandlers();
    QListWidget *ViewList(int32_t nViewID) const;

    // ---- Panorama, FFT and Debug pages
    void RefreshPanoramaSettings();
    void RefreshFFTSet();
    void RefreshGraphBufferSet();
    void LoadDebugPage();
    void ApplyDebugPage();
    // Scan and sensor pages.
    void StepCycleLimit(int32_t Step);
    // Loads the Scan page from the scan settings; the cycle limit is editable
    // only while "Limited" is chosen.
    void LoadScanPage();
    void UpdateDefScanMode();
    void SetCurrHardMode(int32_t Mode);
    int32_t CurrHardMode() const { return FCurrHardMode; }
    void ShowBadPixelsAmount();
    // Writes the mean of the active image into the threshold field.
    void ShowActiveImageMean();
    // TEM pages: the current goniometer position and the synonym table.
    void LoadTemPages();
    // Whether the last edit of a synonym ended with Enter.
    bool SynonymConfirmed() const { return FSynonymConfirmed; }

    // ---- controls (named as the form has them; tests reach them here)
    QTreeWidget *tvSettings = nullptr;
    QStackedWidget *NotebookSettings = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnApply = nullptr;

    PImgBuffer pImgBuff = nullptr;
    QLineEdit *edNumImg = nullptr;
    QToolButton *UpDnNumImgUp = nullptr;
    QToolButton *UpDnNumImgDown = nullptr;
    QCheckBox *chbxClearAllImg = nullptr;
    QCheckBox *chbxSetSizeAsCCD = nullptr;
    QPushButton *btnClearAllImg = nullptr;
    QPushButton *btnSizeAsCCD = nullptr;
    QComboBox *cboxDataType = nullptr;
    QCheckBox *chbxPreView = nullptr;
    QCheckBox *chbxName = nullptr;
    QCheckBox *chbxCalculator = nullptr;
    QCheckBox *chbxHistog = nullptr;
    QGroupBox *gbxHistogram = nullptr;
    QCheckBox *chbxPercents = nullptr;
    QCheckBox *chbxMinMax = nullptr;
    QCheckBox *chbxMinMaxCtrl = nullptr;
    QLineEdit *ledDefImgName = nullptr;
    QCheckBox *chbxCachedImg = nullptr;
    QLineEdit *edNumCheckedImg = nullptr;
    QCheckBox *chbxRestoreScanPos = nullptr;

    QLineEdit *edZeroMaxShiftZero = nullptr;
    QLineEdit *edZeroMaxShiftMax = nullptr;
    QLineEdit *edMinMaxShiftMin = nullptr;
    QLineEdit *edMinMaxShiftMax = nullptr;
    QCheckBox *chbxAutoShowMeasure = nullptr;
    QLineEdit *ledDigitsPrec = nullptr;
    QLineEdit *ledMaxImgWndNum = nullptr;
    QCheckBox *chbxScreenOffByESC = nullptr;
    QGroupBox *gbxFontSize = nullptr;
    QPushButton *btnFontGrow = nullptr;
    QPushButton *btnFontShrink = nullptr;
    QLabel *lblFontSize = nullptr;
    QListWidget *chlbMainWndView = nullptr;
    QListWidget *chlbImageWndView = nullptr;
    QListWidget *chlbFeaturesMatrix = nullptr;
    QPushButton *btnMainSelectAll = nullptr;
    QPushButton *btnMainUnselectAll = nullptr;
    QPushButton *btnImgSelectAll = nullptr;
    QPushButton *btnImgUnselectAll = nullptr;

    QCheckBox *chbxRetryTriggerSingle = nullptr;
    QCheckBox *chbxCopyRawBkgFFC = nullptr;
    QCheckBox *chbxCopyRawSeries = nullptr;
    QCheckBox *chbxBurnWaterMark = nullptr;
    QCheckBox *chbxAddConstantToRAWFFC = nullptr;
    QCheckBox *chbxAddConstToRAWImg = nullptr;
    QLineEdit *edConstToRawImg = nullptr;
    QRadioButton *rbtnUseAvrg = nullptr;
    QRadioButton *rbtnUseMinMax = nullptr;
    QRadioButton *rbtnUseZero = nullptr;
    QLineEdit *edBurnText = nullptr;
    QLineEdit *ledBurnLeft = nullptr;
    QLineEdit *ledBurnTop = nullptr;
    QLineEdit *ledBurnSize = nullptr;
    QCheckBox *chbxCalcLog = nullptr;

    QRadioButton *rbtnScanNonstop = nullptr;
    QRadioButton *rbtnScanLimited = nullptr;
    QLineEdit *edCycleLimit = nullptr;
    QToolButton *UpDnCycleLimitUp = nullptr;
    QToolButton *UpDnCycleLimitDown = nullptr;
    QCheckBox *chbxStoreCopy = nullptr;
    QCheckBox *chbxOneScanAfterPrepare = nullptr;
    QCheckBox *chbxStartSearchMode2 = nullptr;
    QLineEdit *edCCDbits = nullptr;
    QToolButton *UpDnCCDbitsUp = nullptr;
    QToolButton *UpDnCCDbitsDown = nullptr;
    QLineEdit *edShiftBitsNum = nullptr;
    QToolButton *UpDnShiftUp = nullptr;
    QToolButton *UpDnShiftDown = nullptr;
    QCheckBox *chbxSeparateExp = nullptr;
    QCheckBox *chbxBinFactor = nullptr;
    QCheckBox *chkDoPixelCorrection = nullptr;
    QCheckBox *cbF2C = nullptr;
    QComboBox *cbFlipCorr = nullptr;
    QComboBox *cbRotateCorr = nullptr;
    QComboBox *cbPxlCorrType = nullptr;
    QComboBox *cbTiming = nullptr;
    QLineEdit *edBadPxlThreshold = nullptr;
    QPushButton *btnMean = nullptr;
    QListWidget *lbBadPixels = nullptr;
    QLabel *lblBadPixelsAmount = nullptr;
    QListWidget *chlbConfigurations = nullptr;

    // Goniometer: current positions T, X, Y, Z and the new ones.
    std::array<QLabel *, 4> lblGonCur{};
    std::array<QLineEdit *, 4> edGonNew{};
    QToolButton *UpDnGonNewXUp = nullptr;
    QToolButton *UpDnGonNewXDown = nullptr;
    QToolButton *UpDnGonNewYUp = nullptr;
    QToolButton *UpDnGonNewYDown = nullptr;
    QLineEdit *edGonStep = nullptr;
    QPushButton *btnGonCopyTilt = nullptr;
    QPushButton *btnGonCopyXYZ = nullptr;
    QTableWidget *sgSynonyms = nullptr;
    QPushButton *btnSynonymsDefault = nullptr;

    // The grids, by page.
    std::unique_ptr<TPropEditor> sgImageList;
    std::unique_ptr<TPropEditor> sgTools;
    std::unique_ptr<TPropEditor> sgFileSettings;
    std::unique_ptr<TPropEditor> sgDatabase;
    std::unique_ptr<TPropEditor> sgPanorama;
    std::unique_ptr<TPropEditor> sgFFT;
    std::unique_ptr<TPropEditor> sgGraphBuffer;
    std::unique_ptr<TPropEditor> sgDriftCorrection;
    std::unique_ptr<TPropEditor> sgDelay;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    struct TViewItem {
        QString Caption;
        std::function<void(bool)> Plain;
        std::function<void(int32_t, bool)> Indexed;
        int32_t Tag = -1;
        bool Visible = true;
        bool HasProc() const { return Plain || Indexed; }
    };

    QWidget *AddPage(const QString &NodeName);
    QWidget *PageOf(const QString &NodeName) const;
    void BuildImageBufferPage();
    void BuildImageListRows();
    void BuildToolsRows();
    void BuildViewPage();
    void BuildViewListPage(const QString &NodeName, int32_t nViewID);
    void FillViewHandlers();
    void BuildFileRows();
    void BuildDatabaseRows();
    void BuildPanoramaRows();
    void BuildFFTRows();
    void BuildGraphBufferRows();
    void BuildDebugPage();
    void BuildScanPage();
    void BuildSensorPages();
    void BuildConfigurationsPage();
    void LoadSensorPages();
    void BuildTemPages();
    void CopyGonPosition(int32_t Axis);
    void BuildDelayRows();
    std::unique_ptr<TPropEditor> NewGrid(const QString &NodeName, int32_t ColName, int32_t ColUnit);
    void SetGridColors(TPropEditor &PE);
    void AttachChanges(TPropEditor &PE, std::function<void(const QString &Ident)> Handler);
    void OnTreeChange(QTreeWidgetItem *Item);
    void OnTreeCtrlDoubleClick();
    void OnViewItemChanged(int32_t nViewID, QListWidgetItem *Entry);
    void CallViewProc(int32_t nViewID, int32_t Index, bool State);
    void SelectAllView(int32_t nViewID, bool State);
    void SendPanelEvent(int32_t EventID, bool State);
    void ImageListChanged(const QString &Ident);
    void ToolsChanged(const QString &Ident);
    void FileChanged(const QString &Ident);
    void DatabaseChanged(const QString &Ident);
    void PanoramaChanged(const QString &Ident);
    void FFTChanged(const QString &Ident);
    void GraphBufferChanged(const QString &Ident);
    void ApplyIntField(QLineEdit *Edit, int32_t &Value);
    void UpdateFontSizeText();
    void SetViewItemChecked(int32_t nViewID, const QString &Caption, bool flgVisible);

    intptr_t FActiveSettingsTag = 0;
    bool FSettingsTreeUpdate = false;
    int32_t FHelpContext = 20200;
    int32_t FCurrHardMode = 0;
    bool FSynonymConfirmed = false;
    TScaleMonitor *FScaleMonitor = nullptr;
    // Positions of Panorama, DriftCorrection and Debug in the group table.
    int32_t FPanoramaPos = -1, FDriftPos = -1, FDebugPos = -1;
    std::array<std::vector<TViewItem>, 3> FViewItems;
    // While the dialog itself sets check marks, the lists' change handlers wait.
    bool FViewUpdate = false;
    std::vector<std::shared_ptr<IOnValueChange>> FOnValueChanges;
};

extern QPointer<TSettingsForm> SettingsForm;

// Creates the dialog when it does not exist and returns it.
TSettingsForm *SettingsEnsureForm();
// nSetID -1: all groups; 0..13 one group. Creates the dialog when needed,
// fills its tree and shows it.
void ShowSettings(int32_t nSetID);
// The group node of that name (any case); nothing when there is none.
void ShowSettings(const QString &SetName);
void ShowTemSettings();
void ShowCCDSettings();
void ShowScanSettings();
// Raise EPictoraError "Invalid SubSettings NodeName (%s)!" for a name no sub
// node has; the tree changes at its next fill.
void SetSubSettingsViewInMaster(const QString &SubSettingsName, bool bViewInMaster);
void SetSubSettingsViewInNormal(const QString &SubSettingsName, bool bViewInNormal);

// For the event handlers and the main window; each does nothing while the
// dialog does not exist.
void SettingsShowBuffType();
void SettingsShowDefImgName();
// The Image Buffer page's check box of a panel event (1030..1034, 1059,
// 1070) takes State; 1031 also enables or disables the histogram group.
void SettingsShowPanelSwitch(int32_t EventID, bool State);
void SetMainViewChecked(const QString &stCaption, bool flgVisible);
void SetMainViewEnabled(const QString &stCaption, bool flgEnable);
void SetImgWndViewChecked(const QString &stCaption, bool flgVisible);
// The image window's button switches of the view page, in list order: the
// caption key and the button's code (a tool type, or the centring and
// magnifier codes).
struct TSettingsToolButton {
    const char *Caption;
    int32_t Type;
};
extern const std::array<TSettingsToolButton, 14> SettingsToolButtons;

// Registers SettingsEnsureForm with the window registry; the node tables and
// page values take their start values. Done closes the dialog.
void SettingsFormInit();
void SettingsFormDone();
