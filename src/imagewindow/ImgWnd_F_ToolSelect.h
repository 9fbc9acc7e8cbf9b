#pragma once
// The tool-button chooser: a drop-down panel of tool-type buttons below an
// image window's "Tools List" button. In multi-button mode it chooses which
// tool-type buttons the image windows show; in single-button mode it picks
// the tool to use and folds away.
#include "core/Img_H.h"
#include "imagewindow/SliderForm_F.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QToolBar;
class QToolButton;

// Called for a click on a panel button: the image the panel was opened for,
// the button's type and whether it is down now; HideWnd true folds the panel.
using tOnToolActionProc =
    std::function<void(PImgBuffer ImgBuff, int32_t hImg, int32_t typeTool, bool bChecked, bool &hideWnd)>;

class TImgWndToolSelect : public TSliderForm {
public:
    explicit TImgWndToolSelect(QWidget *Parent = nullptr);

    QWidget *Panel1 = nullptr;
    QCheckBox *cbxSingleModeButton = nullptr;
    QWidget *tlbrImgPrm = nullptr;
    // The twenty buttons in bar order; each one's type in property "Tag".
    std::vector<QToolButton *> Buttons;

    PImgBuffer FImgBuff = nullptr;
    int32_t hImg = -1;
    tOnToolActionProc FOnClickBtnAction;

    // The first button of the type, nullptr when there is none.
    QToolButton *ButtonOfType(int32_t Type) const;
    // Whether the button is marked: down and not to be released.
    static bool IsMarked(const QToolButton *B);
    // Lays the visible buttons out four per row and sizes the panel.
    void CheckBtnVis();
    void btnObjDetClick(QToolButton *B);
    void cbxSingleModeButtonClick();

protected:
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    void changeEvent(QEvent *E) override;
    void paintEvent(QPaintEvent *E) override;

private:
    void Fold();
    bool FSettingCheck = false;
};

// Panel buttons are this square; the check box strip is this high.
constexpr int32_t ToolSelectBtnSide = 40;
constexpr int32_t ToolSelectCheckHeight = 20;

// The program-wide panel, made on first use; nullptr before.
TImgWndToolSelect *ImgWndToolSelectNeeded();
TImgWndToolSelect *ImgWndToolSelectForm();
void ImgWndToolSelectFree();

// Opens the panel for the image's window, below its "Tools List" button;
// nothing when the image has no window.
void ToolSelectShow(PImgBuffer Buff, int32_t Index);
void ToolSelectSetButton(int32_t ToolType, bool Visible, bool Down, bool Marked);
// Sets every button from the tables of an image kind (Flags) and the types
// a buffer offers (Offered, up to index High).
void ToolSelectSyncButtons(int32_t Flags, const std::array<bool, ToolTypeCount> &Offered, int32_t High);
// Places the panel at the screen point, kept on its monitor, and unfolds it.
void ToolSelectPopup(int32_t X, int32_t Y, tOnToolActionProc Action);
// The action of a panel opened from an image window.
void ToolSelectOnButton(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Checked, bool &Hide);
// The image window's tool bar, nullptr without window.
QToolBar *ToolSelectWndBar(PImgBuffer Buff, int32_t Index);
// Multi-button mode again: every type shown in the ordinary buffers' table.
void ToolSelectShowAllTypes();
// The tool buttons of every window of every buffer follow the tables.
void ToolSelectSyncAllWindows();
