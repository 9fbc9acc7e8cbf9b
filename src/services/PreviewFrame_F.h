#pragma once
// The pane that the program's file dialogs show below their standard
// controls: a text and an image preview of the selected file (with a scroll
// bar through the images of a multi-image file) and, in the save dialog, the
// save options. Option changes are sent to the dialog window as message
// WM_FILEDLG_OPTION, so that the dialog keeps them after the pane is gone.
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class QTextEdit;

// Sent by the pane to its dialog window: WParam the option, LParam its value.
constexpr int32_t WM_FILEDLG_OPTION = 1579;
// Posted to the dialog window to show the burn-scale balloon once it is visible.
constexpr int32_t WM_FILEDLG_SHOWBALLOON = 1580;

// The options of WM_FILEDLG_OPTION.
enum : int64_t {
    FileDlgOptJpegQuality = 0, // LParam 1..100
    FileDlgOptAviCompress = 1, // LParam 1 compressed, 0 not
    FileDlgOptFramesPerSec = 2, // LParam the 64 bits of a double
};

// Side of a preview picture.
constexpr int32_t FilePreviewSize = 128;

class TFramePreview : public QWidget {
    Q_OBJECT
public:
    explicit TFramePreview(QWidget *AOwner = nullptr);
    ~TFramePreview() override;

    // Shows image and text number ScrollBar1->value() when both exist, with the
    // scroll bar and the index label; otherwise clears the picture and the
    // text and hides both.
    void UpdateDlgState();
    // Empties the preview: picture, text, images and their texts.
    void ClearPreview();

    TImageList &ImgListPreview() { return ilPreview; }
    QScrollBar *ImgListScrollBar() const { return ScrollBar1; }
    QLabel *ImgIndexLabel() const { return lbImgIndex; }
    QStringList &ImgInfoPreview() { return FImgInfo; }
    QCheckBox *LoadCurrCheckBox() const { return chbxLoadCurrent; }

    QWidget *pnlImagePreview;
    QLabel *ImagePreview;
    QScrollBar *ScrollBar1;
    QLabel *lbImgIndex;
    QWidget *Panel1;
    QCheckBox *chbxLoadCurrent;
    QTextEdit *memPreview;
    QWidget *pnlSaveJpegOptions;
    QLabel *labJPEGQuality;
    QLabel *Label4;
    QLabel *Label5;
    QSlider *tbQuality;
    QLabel *lQuality;
    QWidget *pnlSaveAviOptions;
    QLabel *Label2;
    QLineEdit *edFramesPerSecond;
    QCheckBox *chbxAviCompress;
    QWidget *pnlGalleryMode;
    QCheckBox *chbxSaveRelative;
    QWidget *pnlBurnTools;
    QCheckBox *chbxBurnTool;
    QCheckBox *chbxBurnScale;
    QCheckBox *chkBurnMicroscopeInfo;
    // One preview picture per image of the selected file.
    TImageList ilPreview;

    // One information text per image of the selected file.
    QStringList FImgInfo;
    // The dialog window that receives the pane's messages.
    QPointer<QObject> ParentHandle;

private slots:
    void tbQualityChange(int Position);
    void chbxAviCompressMouseUp();
    void edFramesPerSecondChange();
    void ScrollBar1Change(int Position);

private:
    void SendOption(int64_t Which, int64_t Value);
};
