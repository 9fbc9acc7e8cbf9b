#pragma once
// The 'Tool visibility' pop-up: a check list of the tool types of a buffer
// that may stay visible beside each image's current type. A row applies to
// every image of the buffer, "Check all" and "Uncheck all" to the selected
// images. It closes when it loses the focus.
#include "core/Img_H.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class TImgWndToolVisForm : public QWidget {
public:
    explicit TImgWndToolVisForm(QWidget *Parent = nullptr);

    QListWidget *clbToolVisList = nullptr;
    QPushButton *btnCheckAll = nullptr;
    QPushButton *btnUncheckAll = nullptr;
    int32_t HelpContext = 10400;

    // As wide as the longest type name + 30 (at least the two buttons + 40),
    // as high as the rows and the buttons.
    void FitToList();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void ItemChanged(QListWidgetItem *Item);
    bool FFilling = false;
    friend void ToolVisFillList(PImgBuffer Buff);
    friend bool ToolVisApplyAll(bool Checked);
};

extern QPointer<TImgWndToolVisForm> ImgWndToolVisForm;

void ToolVisCreateForm();
bool ToolVisFormExists();
// Shows the form when it exists.
bool ToolVisShowForm();
// Fills the list with the buffer's types (ToolVisBuff := Buff even without
// the form), checked as image Buff's active image lets them stay visible.
void ToolVisFillList(PImgBuffer Buff);
// Every row checked or not, applied to the buffer's selected images (its
// active image when none is selected); false without the form.
bool ToolVisApplyAll(bool Checked);
// Opens the pop-up at the screen point (X, Y), kept on the screen.
bool ToolVisShowAt(PImgBuffer Buff, int32_t X, int32_t Y);
