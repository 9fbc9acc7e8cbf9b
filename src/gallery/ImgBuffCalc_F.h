#pragma once
// The calculator panel of the Buffers window: two argument images and a
// result image of the window's buffer picked by number (or a number in place
// of the second image), and one button per operation. The arithmetic is
// ImgBuffCalculate.
#include "core/Img_H.h"

#include <QtWidgets/QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TImgBuffCalcPanel : public QWidget {
    Q_OBJECT
public:
    explicit TImgBuffCalcPanel(PImgBuffer Buff, QWidget *Parent = nullptr);

    // The buffer whose images the panel combines; the fields' upper limit
    // follows its image count.
    void SetBuffer(PImgBuffer Buff);
    PImgBuffer Buffer() const { return FBuff; }
    // After the buffer changed size.
    void UpdateImageCount();
    bool ValueMode() const { return FEnableCalcValues; }

    // The operation buttons' handler: Operation is the button's tag.
    void btnExecClick(int32_t Operation);
    void chbxEnableCalcValuesClick();

    QSpinBox *ledArg1 = nullptr;
    QSpinBox *ledArg2 = nullptr;
    QSpinBox *ledResult = nullptr;
    // The second argument as a number, shown in value mode.
    QLineEdit *ledArg2Value = nullptr;
    QCheckBox *chbxEnableCalcValues = nullptr;
    std::array<QPushButton *, 6> Buttons{};

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateHints();

    PImgBuffer FBuff = nullptr;
    bool FEnableCalcValues = false;
};
