#pragma once
// The program's file dialogs. TOpenDialog runs a Qt file dialog (never the
// desktop's own, so that the preview pane fits in) with the program's filter
// text "description|masks|description|masks|", the extension a typed name
// without one takes from the chosen filter, a mode in which the user chooses
// folder and type only (CanRename false), and a log line for every accepted
// dialog. TOpenDialogVo and TSaveDialogVo add the preview pane and the save
// options; the module functions reach the pane of whichever of them ran last.
// Everything runs on the main thread; the dialogs are modal.
#include "platform/Messages.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QScrollBar;
class QTextEdit;
class QWidget;
class TFramePreview;
class TToolTipVo;
struct TImageList;

// Options of a file dialog, a bit set.
using TOpenOptions = uint32_t;
enum : TOpenOptions {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
using TOpenOptionsEx = uint32_t;
enum : TOpenOptionsEx { ofExNoPlacesBar = 1u << 0 };

using TDlgNotifyEvent = std::function<void(QObject *Sender)>;
using TOnUserMessage = std::function<void(TWndMessageEvent &Message)>;
using TDlgCanCloseEvent = std::function<void(QObject *Sender, bool &CanClose)>;
// Installed by the image-file code before each execution; results unused.
using tOnFileDlgSelect = std::function<bool(const QString &FileName)>;
using tOnFileTypeChange = std::function<bool(const QString &NewExt)>;
using TOnSizeChanged = std::function<void(int X, int Y, int CX, int CY)>;

// The name of the preview template: a dialog with it shows its preview pane.
inline const char *const FileDlgPreviewTemplate = "DIALOGTEMPLATE";

class TCommonDialog : public QObject {
    Q_OBJECT
public:
    explicit TCommonDialog(QObject *AOwner = nullptr);
    ~TCommonDialog() override;

    // False hides the file-name box and its label at the next showing.
    bool CanRename() const { return FCanRename; }
    void SetCanRename(bool Value) { FCanRename = Value; }
    // The dialog window while it is shown, null otherwise.
    QFileDialog *Handle() const { return FHandle.data(); }
    // The template name; empty for none.
    QString Template() const { return FTemplate; }
    void SetTemplate(const QString &Value) { FTemplate = Value; }

    TDlgNotifyEvent OnClose;
    TDlgNotifyEvent OnShow;
    TOnUserMessage OnUserMessage;

    virtual bool Execute() = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The dialog window's own messages; false passes the event on.
    virtual bool DialogWndProc(QEvent *Event);
    // Runs Dlg modally; the window and focus active before come back after.
    bool RunModalDialog(QDialog *Dlg);

    virtual void DoOnClose();
    virtual void DoOnShow();
    virtual void DoOnUserMessage(TWndMessageEvent &Message);

    bool FCanRename = true;
    QPointer<QFileDialog> FHandle;
    QString FTemplate;
    // The window active when the dialog started: the dialog is centred on
    // its screen.
    QPointer<QWidget> FActiveForm;
    std::function<void()> FOnShowBalloon;
    std::function<void()> FOnHideBalloon;
};

class TOpenDialog : public TCommonDialog {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject *AOwner = nullptr);
    ~TOpenDialog() override;

    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    TOpenOptionsEx OptionsEx() const { return FOptionsEx; }
    void SetOptionsEx(TOpenOptionsEx Value) { FOptionsEx = Value; }

    // Pairs of description and masks (masks separated by ";"), each item
    // ended by "|". When the first mask is "*.*" it is replaced in the stored
    // text by all other masks joined, so that entry means "all formats".
    // FilterIndex becomes 1.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &Value);
    // The mask of every filter entry, in order (the first "*.*" stays).
    const QStringList &MaskList() const { return FMaskList; }
    // 1-based; values outside 1..number of masks are ignored.
    int32_t FilterIndex() const { return FCurrentFilterIndex; }
    void SetFilterIndex(int32_t Value);
    // The mask of the chosen entry, "*.*" when FilterIndex is below 1.
    QString Mask() const;
    // The extension (".JPG") that the chosen entry gives a name without one:
    // the first entry from FilterIndex on that is not "*.*"; empty when that
    // entry holds several masks or no plain extension.
    QString FilterExt() const;

    QString InitialDir() const { return FInitialDir; }
    // One trailing separator is dropped, except from a root ("/", "C:\").
    void SetInitialDir(const QString &Value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }
    // Without the dot.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &Value) { FDefaultExt = Value; }

    // While the dialog is shown: the path it shows now; else the stored name.
    QString FileName() const;
    // Also writes the name into the dialog's file-name box while it is shown.
    void SetFileName(const QString &Value);
    // The chosen names of the last accepted execution.
    const QStringList &Files() const { return FFiles; }

    // Per execution: back to true after every one.
    bool NeedShowPreview() const { return FNeedShowPreview; }
    void SetNeedShowPreview(bool Value) { FNeedShowPreview = Value; }

    // The dialog area without the preview pane, in dialog coordinates; empty
    // while no dialog is shown.
    QRect StandardControlsRect() const;

    TDlgNotifyEvent OnSelectionChange;
    TDlgNotifyEvent OnFolderChange;
    TDlgNotifyEvent OnTypeChange;
    TDlgCanCloseEvent OnCanClose;
    tOnFileDlgSelect OnFileSelect;
    tOnFileTypeChange OnFileTypeChange;
    TOnSizeChanged OnSizeChanged;

    // Runs an open dialog; true when the user accepted.
    bool Execute() override;

    // The preview pane (shown by the dialogs that add it).
    TFramePreview *FFrame;

protected:
    // Runs the dialog as a save dialog when Save is true.
    bool DoExecute(bool Save);
    bool DialogWndProc(QEvent *Event) override;
    void DoOnShow() override;
    virtual bool DoOnCanClose();
    virtual void DoOnSelectionChange();
    virtual void DoOnFolderChange();
    virtual void DoOnTypeChange();
    // Places the preview pane into the dialog window (dialogs with a template).
    virtual void PlaceTemplate(QFileDialog *Dlg);

private:
    friend class TFileDlgWindow;
    // The dialog window's accept: false keeps it open.
    bool FileOk();
    void TypeChanged(int32_t NewIndex);
    // The dialog's filter entries in Qt's form.
    QStringList QtNameFilters() const;

    TOpenOptions FOptions;
    TOpenOptionsEx FOptionsEx = 0;
    QString FFilter;
    QStringList FMaskList;
    int32_t FCurrentFilterIndex = 1;
    QString FInitialDir;
    QString FTitle;
    QString FDefaultExt;
    QString FFileName;
    QStringList FFiles;
    bool FNeedShowPreview = true;
    bool FCentred = false;
};

class TOpenDialogVo : public TOpenDialog {
    Q_OBJECT
public:
    explicit TOpenDialogVo(QObject *AOwner = nullptr);
    ~TOpenDialogVo() override;

    bool Execute() override;
    // After the open dialog ran: "Load one image" of its pane; else false.
    bool IsLoadOneImage() const;
    // After the open dialog ran: the 0-based image shown in its pane; else 0.
    int32_t SelImgIndex() const;

    // Holds the pane; laid into the dialog window at every showing.
    QWidget *FPicturePanel;

protected:
    TOpenDialogVo(QObject *AOwner, bool SaveKind);
    void DoOnShow() override;
    void DoOnSelectionChange() override;
    void DoOnTypeChange() override;
    void DoOnClose() override;
    void PlaceTemplate(QFileDialog *Dlg) override;
    // The template (preview pane) when it is wanted and possible.
    void ChooseTemplate();

    QString FSavedFilename;
};

class TSaveDialogVo : public TOpenDialogVo {
    Q_OBJECT
public:
    explicit TSaveDialogVo(QObject *AOwner = nullptr);
    ~TSaveDialogVo() override;

    // Runs the save dialog with the program's own overwrite question.
    bool Execute() override;

    int32_t JpgQuality() const { return FJpgQuality; }
    void SetJpgQuality(int32_t Value);
    bool IsAviCompress() const { return FIsAviCompress; }
    void SetIsAviCompress(bool Value) { FIsAviCompress = Value; }
    double AviFramesPerSec() const { return FAviFramesPerSec; }
    // The absolute value; 18 for zero (below 1.5E-45) or a value that is not
    // a number.
    void SetAviFramesPerSec(double Value);

    // The stored flags when the save dialog ran last, else false. Setting
    // one also sets its box when the box is enabled (else unchecks it).
    bool IsBurningTools() const;
    bool IsBurningScale() const;
    bool IsBurningMicroscopeInfo() const;
    void SetIsBurningTools(bool Value);
    void SetIsBurningScale(bool Value);
    void SetIsBurningMicroscopeInfo(bool Value);
    // "Save with relative paths" of the pane when the save dialog ran last.
    bool IsRelativePath() const;

    // The note shown at "Burn scale" while it is checked; no title, no note.
    // Image: 0 none, 1 information, 2 warning, 3 error.
    void SetBurnScaleBalloonText(const QString &stTitle, const QString &stDesc, int32_t nImage);
    // The balloon, once it was needed.
    TToolTipVo *BurnScaleBalloon() const { return FBurnScaleBalloon.get(); }

protected:
    void DoOnUserMessage(TWndMessageEvent &Message) override;
    void DoOnClose() override;

private:
    void ShowBurnScaleBalloon();
    void HideBurnScaleBalloon();
    void ApplyBurnBox(QCheckBox *Box, bool Value);

    int32_t FJpgQuality = 100;
    bool FIsAviCompress = true;
    double FAviFramesPerSec = 18.0;
    bool FIsBurningTools = false;
    bool FIsBurningScale = false;
    bool FIsBurningMicroscopeInfo = false;
    std::unique_ptr<TToolTipVo> FBurnScaleBalloon;
    QString FBurnScaleBalloonTitle;
    QString FBurnScaleBalloonDesc;
    int32_t FBurnScaleBalloonImage = 0;
};

// ---- module state ----

// 0 when the open dialog ran last, 1 when the save dialog did.
extern int32_t FileDlgCurrent;
// The files the image-open code loads: the names chosen in the open dialog,
// or a list other code fills before passing FileDlgFilesListReady.
extern QStringList FileDlgFiles;
inline const char *const FileDlgFilesListReady = "FILES_LIST_IS_READY";
// The program's open and save dialog: the latest of each to be created or
// executed. The module functions work on their panes.
extern QPointer<TOpenDialogVo> FileDlgOpenDialog;
extern QPointer<TSaveDialogVo> FileDlgSaveDialog;

// Preview kinds: 1 image preview, 5 gallery, 0 and 2..4 none.
enum : int32_t { FilePreviewNone = 0, FilePreviewImage = 1, FilePreviewGallery = 5 };

// Which panels the panes show; false, and nothing changed, for a kind out
// of 0..5.
bool FileDlgSetPreviewKind(int32_t Kind);
// Which 0: the JPEG row of the save pane, 1: the AVI row; others do nothing.
bool FileDlgShowSaveOptions(int32_t Which, bool Visible);
bool FileDlgIsSaveCurrent();
// The controls of the current pane (of the dialog that ran last); false and
// null when there is no such dialog.
bool FileDlgGetPreviewImage(QLabel *&Out);
bool FileDlgGetPreviewMemo(QTextEdit *&Out);
bool FileDlgGetPreviewImageList(TImageList *&Out);
bool FileDlgGetPreviewScrollBar(QScrollBar *&Out);
bool FileDlgGetPreviewInfoList(QStringList *&Out);
bool FileDlgGetPreviewIndexLabel(QLabel *&Out);
bool FileDlgGetBurnToolsBox(QCheckBox *&Out);
bool FileDlgGetBurnScaleBox(QCheckBox *&Out);
bool FileDlgGetBurnInfoBox(QCheckBox *&Out);
// "Load one image" of the open dialog's pane.
bool FileDlgGetLoadOneBox(QCheckBox *&Out);
// The frame-rate box of the open (0) or save (1) pane, or of the current
// one (-1).
bool FileDlgGetFramesEdit(QLineEdit *&Out, int32_t Which);
bool FileDlgUpdatePreview();
tOnFileTypeChange FileDlgGetTypeChangeHook();

// The filter of every picture format Qt can read: all of them first, then one
// entry each.
QString FileDlgPictureFilter();

// The most images of one file the preview reads.
constexpr int32_t FilePreviewMaxImages = 100;
// The preview of a selected file until the image-file code installs its own
// file-select hook: what Qt's image readers can tell, one picture and one
// text per image, into the current pane. False when nothing could be read.
// The open and save dialogs start with it as their OnFileSelect.
bool FileDlgQtImagePreview(const QString &FileName);
