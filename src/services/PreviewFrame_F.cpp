/*
 * Builds the preview pane and keeps its picture, index label and text in step with the scroll bar.
 * Images and texts are parallel lists that callers reach by reference, and the scroll bar's value
 * is the index into both. A move of the bar and ClearPreview both end in UpdateDlgState, which
 * decides whether picture and text show. The option controls work the other way: their handlers
 * pack the new value into 64 bits, and SendOption passes it to the window in ParentHandle.
 */
#include "services/PreviewFrame_F.h"

#include "core/Format_L.h"
#include "core/String_L.h"
#include "platform/Messages.h"
#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <bit>

namespace {

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel heights
// of the rows.
QFont ArialPx(int Px, bool Bold = false)
{
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(Px);
    F.setBold(Bold);
    return F;
}

// A row of the option column: a fixed-height panel, hidden until a caller
// asks for it.
QWidget *OptionRow(QWidget *Parent, const char *Name, int Height, QHBoxLayout *&Row)
{
    auto *P = new QWidget(Parent);
    P->setObjectName(QString::fromLatin1(Name));
    P->setFixedHeight(Height);
    // Row hands the new layout back to the caller, who fills it; the panel owns it. The
    // constructor reuses one variable for all its rows, so each row must be filled before the next
    // is made.
    Row = new QHBoxLayout(P);
    Row->setContentsMargins(4, 0, 4, 0);
    // Qt shows a child together with its parent unless the child was hidden explicitly, as here.
    P->hide();
    return P;
}

// A null Hint leaves the box without a tool tip.
QCheckBox *Box(QWidget *Parent, const char *Name, const char *Caption, const char *Hint = nullptr)
{
    auto *B = new QCheckBox(QString::fromUtf8(Caption), Parent);
    B->setObjectName(QString::fromLatin1(Name));
    if (Hint)
        B->setToolTip(QString::fromUtf8(Hint));
    return B;
}

QLabel *Label(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *L = new QLabel(QString::fromUtf8(Caption), Parent);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
}

} // namespace

TFramePreview::TFramePreview(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FramePreview"));
    resize(562, 304);
    setFont(ArialPx(13));
    // The same side as the ImagePreview label, because UpdateDlgState sets the picture without
    // scaling it.
    ilPreview.Width = FilePreviewSize;
    ilPreview.Height = FilePreviewSize;

    auto *Main = new QHBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);

    // Left: the option rows above the text preview.
    auto *Left = new QVBoxLayout;
    Left->setContentsMargins(0, 0, 0, 0);
    Left->setSpacing(0);
    // The stretch gives this column all the width that the fixed image column leaves: 562 - 132 =
    // 430 pixels at the starting size.
    Main->addLayout(Left, 1);

    QHBoxLayout *Row = nullptr;
    pnlSaveJpegOptions = OptionRow(this, "pnlSaveJpegOptions", 33, Row);
    labJPEGQuality = Label(pnlSaveJpegOptions, "labJPEGQuality", "JPEG image quality:");
    Label4 = Label(pnlSaveJpegOptions, "Label4", "Lowest");
    tbQuality = new QSlider(Qt::Horizontal, pnlSaveJpegOptions);
    tbQuality->setObjectName(QStringLiteral("tbQuality"));
    tbQuality->setRange(1, 100);
    // Set before the signals are connected, so building the pane sends no option. For the same
    // reason lQuality must start with the matching text "100"; nothing else would fill it before
    // the first move.
    tbQuality->setValue(100);
    tbQuality->setTickInterval(10);
    tbQuality->setTickPosition(QSlider::TicksBelow);
    Label5 = Label(pnlSaveJpegOptions, "Label5", "Best");
    lQuality = Label(pnlSaveJpegOptions, "lQuality", "100");
    lQuality->setMinimumWidth(24);
    Row->addWidget(labJPEGQuality);
    Row->addWidget(Label4);
    Row->addWidget(tbQuality, 1);
    Row->addWidget(Label5);
    Row->addWidget(lQuality);
    Left->addWidget(pnlSaveJpegOptions);

    pnlSaveAviOptions = OptionRow(this, "pnlSaveAviOptions", 28, Row);
    Label2 = Label(pnlSaveAviOptions, "Label2", "Frames per sec:");
    // This start text is not sent either: the dialog window hears of a frame rate only after a
    // change.
    edFramesPerSecond = new QLineEdit(QStringLiteral("18"), pnlSaveAviOptions);
    edFramesPerSecond->setObjectName(QStringLiteral("edFramesPerSecond"));
    edFramesPerSecond->setMaximumWidth(60);
    chbxAviCompress = Box(pnlSaveAviOptions, "chbxAviCompress", "Compressed");
    chbxAviCompress->setChecked(true);
    Row->addWidget(Label2);
    Row->addWidget(edFramesPerSecond);
    Row->addWidget(chbxAviCompress);
    Row->addStretch(1);
    Left->addWidget(pnlSaveAviOptions);

    pnlGalleryMode = OptionRow(this, "pnlGalleryMode", 24, Row);
    chbxSaveRelative = Box(pnlGalleryMode, "chbxSaveRelative", "Save with realtive paths to images",
                           "Gallery file location-dependent ");
    Row->addWidget(chbxSaveRelative);
    Row->addStretch(1);
    Left->addWidget(pnlGalleryMode);

    pnlBurnTools = OptionRow(this, "pnlBurnTools", 24, Row);
    chbxBurnTool = Box(pnlBurnTools, "chbxBurnTool", "Burn tools", "Burning of tools to image");
    chbxBurnScale = Box(pnlBurnTools, "chbxBurnScale", "Burn scale", "Burning of scale to image");
    chkBurnMicroscopeInfo = Box(pnlBurnTools, "chkBurnMicroscopeInfo", "Burn EM info",
                                "Burning of microscope info to image");
    Row->addWidget(chbxBurnTool);
    Row->addWidget(chbxBurnScale);
    Row->addWidget(chkBurnMicroscopeInfo);
    Row->addStretch(1);
    Left->addWidget(pnlBurnTools);

    memPreview = new QTextEdit(this);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QTextEdit::NoWrap);
    memPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memPreview->setFont(ArialPx(13));
    Left->addWidget(memPreview, 1);

    // Right: the image column. The index label sits between the picture and
    // the scroll bar.
    pnlImagePreview = new QWidget(this);
    pnlImagePreview->setObjectName(QStringLiteral("pnlImagePreview"));
    // The picture's 128 pixels plus a margin of 2 on each side.
    pnlImagePreview->setFixedWidth(132);
    auto *Col = new QVBoxLayout(pnlImagePreview);
    Col->setContentsMargins(2, 2, 2, 2);
    Col->setSpacing(0);
    ImagePreview = new QLabel(pnlImagePreview);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setFixedSize(FilePreviewSize, FilePreviewSize);
    ImagePreview->setAlignment(Qt::AlignCenter);
    lbImgIndex = Label(pnlImagePreview, "lbImgIndex", "  1");
    lbImgIndex->setAlignment(Qt::AlignCenter);
    lbImgIndex->setFont(ArialPx(15, true));
    ScrollBar1 = new QScrollBar(Qt::Horizontal, pnlImagePreview);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFixedHeight(16);
    // The range must run from 0 to the number of images less one, since UpdateDlgState takes the
    // total from maximum() + 1.
    ScrollBar1->setRange(0, 0);
    ScrollBar1->setPageStep(0);
    // Using the bar leaves the keyboard focus where it was.
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    ScrollBar1->hide();
    Panel1 = new QWidget(pnlImagePreview);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(29);
    auto *P1 = new QVBoxLayout(Panel1);
    P1->setContentsMargins(0, 0, 0, 0);
    chbxLoadCurrent = Box(Panel1, "chbxLoadCurrent", "Load one image");
    chbxLoadCurrent->hide();
    P1->addWidget(chbxLoadCurrent);
    P1->addStretch(1);
    Col->addWidget(ImagePreview);
    Col->addWidget(lbImgIndex);
    Col->addWidget(ScrollBar1);
    Col->addWidget(Panel1, 1);
    Main->addWidget(pnlImagePreview);

    connect(tbQuality, &QSlider::valueChanged, this, &TFramePreview::tbQualityChange);
    // clicked comes from the user's action and not from setChecked, so a state set by code is not
    // sent back to the dialog.
    connect(chbxAviCompress, &QCheckBox::clicked, this, &TFramePreview::chbxAviCompressMouseUp);
    // The rate is sent at each change of the text, so it arrives even if the dialog closes while
    // the field still has the focus; editingFinished sends it once more.
    connect(edFramesPerSecond, &QLineEdit::textChanged, this,
            &TFramePreview::edFramesPerSecondChange);
    connect(edFramesPerSecond, &QLineEdit::editingFinished, this,
            &TFramePreview::edFramesPerSecondChange);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TFramePreview::ScrollBar1Change);

    // Comes last, when all the child controls and their captions exist.
    LngTranslateControl(this);
}

TFramePreview::~TFramePreview() = default;

void TFramePreview::UpdateDlgState()
{
    const int P = ScrollBar1->value();
    // Both lists must reach P. With three images but two texts, P = 2 fails the last test and the
    // pane shows nothing rather than a picture without its text.
    if (P >= 0 && P < int(ilPreview.Images.size()) && P < FImgInfo.size()) {
        ImagePreview->setPixmap(QPixmap::fromImage(ilPreview.Images[size_t(P)]));
        // The first of five images has P = 0 and maximum 4 and shows as "1 (5)". A single image
        // also gets the bar and the label, as "1 (1)".
        lbImgIndex->setText(QStringLiteral("%1 (%2)").arg(P + 1).arg(ScrollBar1->maximum() + 1));
        memPreview->setPlainText(FImgInfo[P]);
        ScrollBar1->show();
        lbImgIndex->show();
    } else {
        ImagePreview->clear();
        memPreview->clear();
        ScrollBar1->hide();
        lbImgIndex->hide();
    }
}

void TFramePreview::ClearPreview()
{
    ilPreview.Images.clear();
    FImgInfo.clear();
    {
        // Shrinking the range moves the value to 0, which would run UpdateDlgState through
        // ScrollBar1Change. With the signals blocked, the display is renewed just once, by the
        // call below.
        const QSignalBlocker B(ScrollBar1);
        ScrollBar1->setRange(0, 0);
        ScrollBar1->setValue(0);
    }
    UpdateDlgState();
}

void TFramePreview::SendOption(int64_t Which, int64_t Value)
{
    // ParentHandle turns null by itself when the dialog window is destroyed; a change made after
    // that is dropped.
    if (ParentHandle)
        PlatSendMessage(ParentHandle, WM_FILEDLG_OPTION, Which, Value);
}

void TFramePreview::tbQualityChange(int Position)
{
    lQuality->setText(QString::number(Position));
    SendOption(FileDlgOptJpegQuality, Position);
}

void TFramePreview::chbxAviCompressMouseUp()
{
    SendOption(FileDlgOptAviCompress, chbxAviCompress->isChecked() ? 1 : 0);
}

void TFramePreview::edFramesPerSecondChange()
{
    QString S = edFramesPerSecond->text();
    // Lets a number typed with the other decimal separator be read; only the local copy is
    // changed, not the field.
    StrFixDecimalSeparator(S);
    double V = 0;
    // Text that is no number, such as an empty field during typing, sends nothing, so the last
    // valid rate stands. The double travels as its bits: 18.0 goes out as 0x4032000000000000, and
    // the receiver must turn it back the same way. A plain conversion to int64_t would lose the
    // fraction of 12.5.
    if (TryStrToFloat(S, V))
        SendOption(FileDlgOptFramesPerSec, std::bit_cast<int64_t>(V));
}

// The position passed in is not needed: UpdateDlgState reads it from the bar.
void TFramePreview::ScrollBar1Change(int) { UpdateDlgState(); }
