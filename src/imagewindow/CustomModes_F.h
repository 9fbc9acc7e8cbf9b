#pragma once
// The small modal dialog "Custom Size": a width and a height in pixels, in
// edits that take digits only. One program-wide instance, made on first use.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

class TCustomModesForm : public QDialog {
public:
    explicit TCustomModesForm(QWidget *Parent = nullptr);

    QLineEdit *ledWidth, *ledHeight;
    QPushButton *btnOk, *btnCancel;
    // The values typed; valid after the dialog ended with OK.
    int32_t FCustomWidth = 0;
    int32_t FCustomHeight = 0;

private:
    // OK ends the dialog only when both texts are whole numbers.
    void OkClick();
};

extern QPointer<TCustomModesForm> CustomModesForm;
TCustomModesForm *CustomModesFormGet();
// Shows the dialog modally: 1 OK, 2 cancelled.
int32_t ShowCustomModesForm();
void CustomModesSetWidth(int32_t Value);
void CustomModesSetHeight(int32_t Value);
