#pragma once
// The docked Buffers window: a tall window at the left of the work area that
// lists the images of the main buffer and drives them through its tool bar,
// menus, image list, name group, histogram and calculator panels. The rules
// it applies live in ImgBuff_U; this form turns events into their calls.
#include "core/Img_H.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QToolBar;
class QToolButton;
class TDropTarget;
class TImgBuffCalcPanel;
class TToolTipVo;
class tRecentFilesList;

inline constexpr char ImgBuffFormGUID[] = "31107055-8A90-49AB-86D6-BF45D1A5BF42";

class TImgBuffForm : public QWidget {
    Q_OBJECT
public:
    explicit TImgBuffForm(QWidget *Parent = nullptr);
    ~TImgBuffForm() override;

    // Refreshes the image-list popup before it opens (also for the main
    // window's Buffer menu, which copies its items' state).
    void OnPopMenuBuffImgPopup();
    // Shows or hides the panels after the program's switches.
    void ApplyPanels();
    // The window at the left of its screen's work area, as high as it.
    void PlaceAtLeft();
    // After the buffer changed size: the calculator's fields follow.
    void UpdateImageCount();
    // The window-mode button and the layout buttons follow the buffer's mode.
    void ShowWindowMode();

    // In-place renaming.
    void ShowRenameEditor();
    void StartRename(); // F2, Ctrl+R: mode 1 with marks, else 2
    void ClearImgNames(int32_t RenameMode);
    void ApplyDefaultName();
    void EndInplaceEdit(bool FocusList);
    void ShowDefImageName();

    // The drop target of the image list, registered anew.
    void RegisterDragNDropImgList();

    // Menu actions that tests and the main window reach.
    void SelectAll();
    void ClearActiveOrSelected();
    void ArrangeWindows(bool Tile, bool All);
    void ResizeBufferDialog();
    void ConvertImages(int32_t ItemType);
    void FrameRateDialog();

    PImgBuffer pImgBuff = nullptr;
    int32_t FRenameMode = 0;
    int32_t FPrevItem = -1;
    // The list's hint: the one of the item it was set for last (empty off
    // the items), shown in the program's hint window.
    QString FListHint;
    int32_t FRanameActionType = 0;
    TToolTipVo *FBalloon = nullptr;

    // Caption bar.
    QWidget *pnlImgBuffCaption = nullptr;
    QLabel *labImgBuffCaption = nullptr;
    QToolButton *imgPreviewVis = nullptr;
    QToolButton *imgVis = nullptr;
    // Tool bar.
    QToolBar *tlbImg = nullptr;
    QToolButton *btnOpenImg = nullptr, *btnSaveImg = nullptr, *btnExchange = nullptr, *btnPrintImg = nullptr,
                *btnClearImg = nullptr, *btnLockImg = nullptr, *btnFilmMode = nullptr;
    // Preview panel.
    QWidget *pnlPreview = nullptr;
    QWidget *pbGlyphImgBox = nullptr; // the preview navigator
    QComboBox *cmbxContrastImg = nullptr;
    QToolButton *btnSingleImgWnd = nullptr, *btnShowAllCascade = nullptr, *btnShowAllTile = nullptr;
    // Histogram panel.
    QWidget *pnlHistog = nullptr;
    QWidget *pnlPercentHistog = nullptr;
    QLabel *PntBoxHstImg = nullptr;
    QWidget *panMinMaxHistogEdits = nullptr;
    QLineEdit *edHistogImgMin = nullptr, *stHistogImgCenter = nullptr, *edHistogImgMax = nullptr;
    QLineEdit *edMinProcHist = nullptr, *edRangeProcHist = nullptr, *edMaxProcHist = nullptr;
    QWidget *panMinMaxCtrl = nullptr;
    // "Dec. MIN", "Inc. MIN", "Lighten", "Set MIN/MAX", "Darken", "Dec. MAX", "Inc. MAX".
    std::array<QToolButton *, 7> HistogButtons{};
    // Name group.
    QGroupBox *grpDefImageName = nullptr;
    QLineEdit *edDefImageName = nullptr;
    QToolButton *btnRename = nullptr;
    QMenu *cmbxRename = nullptr;
    // Image list, rename editor, calculator.
    QListWidget *ImgList = nullptr;
    QLineEdit *edInplaceRename = nullptr;
    TImgBuffCalcPanel *pnlCalc = nullptr;
    // Menus.
    QMenu *PopMenuBuffImg = nullptr, *pmSaveSelImg = nullptr, *pmClear = nullptr, *pmOpenRecent = nullptr,
          *pmImgBuffListItem = nullptr, *pmImgPanelsVis = nullptr, *pmExchange = nullptr;

    // The image list's gestures (tests drive them through real events).
    bool ImgListMouseIsDown = false;
    bool ImgListDragging = false;
    QPoint ImgListDownPos;
    int32_t ImgListDownItem = -1;
    int32_t ImgListAnchor = 0;
    bool ImgListKeySelecting = false;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void BuildCaption();
    void BuildToolBar();
    void BuildPreview();
    void BuildHistogram();
    void BuildNameGroup();
    void BuildMenus();
    void BuildList();
    void ApplyServiceView();
    void UpdateHistogram();
    void HistogEditEnter(bool IsMin);

    // Image list handlers.
    bool ListMouseDown(QMouseEvent *E);
    bool ListDblClick(QMouseEvent *E);
    bool ListMouseMove(QMouseEvent *E);
    bool ListMouseUp(QMouseEvent *E);
    bool ListKeyDown(QKeyEvent *E);
    bool ListKeyUp(QKeyEvent *E);
    void ListHover(const QPoint &Pos);
    void ShowListHint(int32_t Item);
    void ClearListHint();
    void RefreshListHint();
    void StartImageDrag();
    int32_t ItemAt(const QPoint &Pos) const;
    void DropImages(const QString &Text);
    void DropFiles(const QStringList &Files);
    bool RenameEditorKey(QKeyEvent *E);
    void ShowBalloon(QWidget *At, const QString &Title, const QString &Text, int32_t Position, int32_t DelayMs);
    void DropOnCalcField(QWidget *Field, const QString &Text);
    // The preview navigator: the active image's preview with its window's
    // visible part framed; the mouse pans and zooms that window.
    void GlyphBoxPaint();
    bool GlyphBoxMouse(QEvent *Event);

    std::unique_ptr<TDropTarget> FDropImage;
    std::array<std::unique_ptr<TDropTarget>, 3> FDropCalc;
    std::unique_ptr<tRecentFilesList> FRecentFiles;
    QPoint FDropPos{-1, -1};
    QRect FPlace;
    int32_t FPlacedFrame = 0; // frame height beyond the client at the last placing
    bool FPlacing = false;
    bool FDropAlt = false;
};

// The one Buffers window; null before ImgBuffCreateForm and after it is gone.
extern QPointer<TImgBuffForm> ImgBuffForm;
// Makes the window, hidden, when there is none; the window.
TImgBuffForm *ImgBuffCreateForm();
// Shows the window, then the window of the current buffer's active image.
void ImgBuffShowForm();
// Shows the window and raises it; with TakeKeys it also gets the focus.
void ImgBuffFocusForm(bool TakeKeys = true);
// Places the shown window again at the left, below the image windows'
// default top (the main window's bottom).
void ImgBuffFormPlace();
// Hides the balloon and the rename editor; the list takes the focus when
// asked. Nothing without the window.
void ImgBuffEndInplaceEdit(bool FocusList);
// The image-list popup as a right click opens it, the window shown first;
// the main window's Buffer menu copies its items.
QMenu *ImgBuffListPopup();
// Steps of the program's event handlers in the window, each nothing
// without it: the calculator's fields follow Buff's image count (Buff the
// window's buffer); the contrast box shows Buff's mode; the name field shows
// the default name; the window takes the focus back from an open rename
// editor; the contrast box gains or loses its "Handy" item.
void ImgBuffFormImageCount(PImgBuffer Buff);
void ImgBuffFormShowContrastMode(PImgBuffer Buff);
void ImgBuffFormShowDefImageName();
void ImgBuffFormTakeBackFocus();
void ImgBuffFormHandyEntry(bool Show);
// The window-mode button shows Buff's mode (Buff the window's buffer).
void ImgBuffFormShowWindowMode(PImgBuffer Buff);
// Frees the window (program end, tests).
void ImgBuffFormDone();
