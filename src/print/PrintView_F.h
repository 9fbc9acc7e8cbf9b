#pragma once
// The print preview window: the page as it will print, the comment editors
// of the objects, the object size slider and the buttons that print, save
// and set up. It keeps no print data; every change goes to the print object
// through its events.
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSplitter;

// The paint area: its painting is the print object's.
class TPrintPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter &Painter, const QRect &Clip)> OnPaint;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

class TPrintViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintViewForm(QWidget *Parent = nullptr);
    ~TPrintViewForm() override;

    QGroupBox *grbxComments;
    std::array<QPlainTextEdit *, 6> arrCommentsMemo{};
    QWidget *panCommentsBottom;
    QCheckBox *chbxWrapComment;
    QPushButton *btnClear, *btnApply;
    QSplitter *Splitter;
    TPrintPaintBox *PreviewPaintBox;
    QPushButton *btnSettings;
    QSlider *tbarObjSize;
    QPushButton *PrintSetupBtn, *PrintBtn, *btnSave, *CancelBtn;
    // The editor that last had the focus.
    int32_t ActCommentsMem = 0;
    bool IsModalState = false;
    int32_t HelpContext = 12800;

    std::function<void()> OnFormResize, OnCommentApply, OnSplitterMove, OnSettingsClick, OnPrinterSetupExecute,
        OnPrintClick, OnSavePreview, OnFormHide, OnObjSizeChange;

    // Shows editors 1..ObjNum, each of the others' height, the first filling
    // what is left at the top of the comments group.
    void RealignCommentsMemo(int32_t MaxObjNum, int32_t ObjNum);
    bool WrapComments() const;
    void SetWrapComments(bool Value);
    // The slider's maximum for the number of objects; the thumb at maximum.
    void UpdateObjSizeBar(int32_t ObjNum);
    // The thumb at maximum minus the decrement.
    void SetObjDecCoeff(int32_t Value);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int32_t FMaxObjNum = 6, FObjNum = 1;
};
