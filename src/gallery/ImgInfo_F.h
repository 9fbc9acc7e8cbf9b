#pragma once
// The image information window: a property grid of one image's values, its
// comment below, a tool bar that sends the grid as a report and switches the
// image legend. The rows and rules live in ImgInfo_L, the edits in ImgInfo_U.
#include "core/Img_H.h"
#include "gallery/ImgInfo_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTextEdit;
class QToolBar;
class TPropEditor;
class TIdentValueChange;
class TImgInfoGroupHook;

inline constexpr char ImgInfoFormGUID[] = "{88F3555D-22C6-429B-A856-23136380B533}";

class TImgInfoForm : public QWidget {
    Q_OBJECT
public:
    explicit TImgInfoForm(QWidget *Parent = nullptr);
    ~TImgInfoForm() override;

    QToolBar *ToolBar1 = nullptr;
    QAction *actCopyToClipbrd = nullptr, *actSendToPrint = nullptr, *actSendToExcel = nullptr,
            *actSendToWord = nullptr, *actSendToWordPad = nullptr, *actSendToTxtEditor = nullptr,
            *actShowColumnsSetings = nullptr, *actShowLegend = nullptr, *actShowToolBar = nullptr,
            *actHideToolBar = nullptr;
    QWidget *pnlImgInfo = nullptr, *pnlInfo = nullptr, *pnlComment = nullptr;
    QSplitter *Splitter = nullptr;
    QTableWidget *sgImgInfo = nullptr;
    QLabel *lblComment = nullptr;
    QPushButton *btnCommentApply = nullptr;
    QTextEdit *reComment = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
    QAction *Showtoolbar1 = nullptr, *Hideinfo1 = nullptr, *ShowToolbar2 = nullptr, *Hideinfo2 = nullptr;
    std::unique_ptr<TPropEditor> FImgInfoPropEditor;

    bool FOnTop = false;
    bool FShowToolBar = true;
    bool FShowInfoPnl = true;
    int32_t FHeightComment = 115;
    bool FShowHiddenInfo = false;
    bool FShowComputerInfo = false;
    PImgBuffer ActImgBuff = nullptr;
    int32_t nActImg = 0;
    // Set while the rows are a file's that another window read, not the
    // image above's.
    bool FShowsFile = false;

    void AddItemsToPropEditor(TPropEditor *PropEditor);
    // Writes a fill into the rows; Metric converts Width and Height.
    void FillProps(const QString &FileName, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr, bool Metric);
    // The editability table for ImgInfoEditable and the service view.
    void ApplyEditable();
    void ApplyServiceView();
    void OnStoreToConfig();
    void OnRestoreFromConfig();
    // The dispatch of an edited row.
    void AfterValueChange(const QString &Ident);
    void btnCommentApplyClick();
    void ResetShiftClick();
    void Showtoolbar1Click();
    void Hideinfo1Click();
    // The press on the "Comment" label: Ctrl+Alt+left flips the hidden
    // information, with I held also the computer information.
    void CommentLabelPress(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, bool IKeyDown);
    void actShowLegendExecute();
    void actShowColumnsSetingsExecute();
    // Whether the group shown by the report is open.
    bool GroupOpen(const char *Ident) const;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SetRow(const TImgInfoValue &V);
    std::shared_ptr<TIdentValueChange> FValueHook;
    std::shared_ptr<TImgInfoGroupHook> FGroupHook;
    bool FIKeyDown = false;
};

extern QPointer<TImgInfoForm> ImgInfoForm;
// Creates the window when it does not exist (the window registry's creator).
TImgInfoForm *ImgInfoCreateForm();
