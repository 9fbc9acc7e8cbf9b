/*
 * Shows the configuration icons in a list and lets the user add or remove icons. A chosen file
 * runs through CfgIconReadImage, which decodes it within limits, and CfgIconMake, which resamples
 * it in a scratch image buffer and renders it to a small bitmap. The result goes to the end of two
 * lists, the resource module's 24-pixel list that is displayed and CfgUserGlyphs with the user's
 * icons alone. The two must change together, because a user icon's place in the second list is its
 * place in the first less FInitCfgImgNum. The owner learns of a selection and of Apply through the
 * two callbacks.
 */
#include "app/SelectIcon_F.h"

#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Img_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgResize_L.h"
#include "render/DrawImg_L.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cstring>

// A cancelled dialog gives an empty name, which AddIconFromFile refuses without a message.
std::function<QString()> SelectIconFileHook = [] {
    return QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QString(), QString(),
        QStringLiteral("Images (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif *.ico);;All files (*)"), nullptr,
        QFileDialog::DontUseNativeDialog);
};

// Image is written only on success, so a caller's picture survives a refused file.
bool CfgIconReadImage(const QByteArray &Bytes, QImage &Image)
{
    QByteArray Data = Bytes;
    QBuffer Dev(&Data);
    if (!Dev.open(QIODevice::ReadOnly))
        return false;
    QImageReader R(&Dev);
    // A reader that cannot tell the size gives an invalid one, and the file is refused. Both sides
    // and the product count: 16384 x 16384 passes the side limits, but its 268435456 pixels exceed
    // the 67108864 allowed.
    const QSize S = R.size();
    // The size the header claims is checked before anything is decoded.
    if (!S.isValid() || S.width() < 1 || S.height() < 1 || S.width() > CfgIconSourceSideMax ||
        S.height() > CfgIconSourceSideMax || int64_t(S.width()) * S.height() > CfgIconSourcePixelsMax)
        return false;
    // The limit is in megabytes and allows eight bytes for a pixel, enough for four 16-bit
    // channels: 64 * 1024 * 1024 * 8 / (1024 * 1024) is 512.
    R.setAllocationLimit(int(CfgIconSourcePixelsMax * 8 / (1024 * 1024)));
    QImage Img;
    // The sides are checked again on the decoded image, since the first check knew only what the
    // header claimed.
    if (!R.read(&Img) || Img.isNull() || Img.width() > CfgIconSourceSideMax ||
        Img.height() > CfgIconSourceSideMax)
        return false;
    Image = Img;
    return true;
}

// The source is copied into image 0, resampled into image 1, given its visible range and rendered
// to a bitmap. Icon is written only when each step has succeeded.
bool CfgIconMake(const QImage &Source, int32_t W, int32_t H, QImage &Icon)
{
    if (Source.isNull() || W < 1 || H < 1)
        return false;
    const QImage Src = Source.convertToFormat(QImage::Format_BGR888); // the bytes of RGB24 items
    // A scratch buffer of two RGB24 images: the picture and the icon.
    tImgBuff B;
    // Releases the buffer on every way out, a failed creation included. It is declared after B, so
    // it is destroyed while B still exists.
    struct TFree {
        tImgBuff &B;
        ~TFree() { ImgBuffDestroy(&B); }
    } Free{B};
    if (!ImgBuffCreate(&B, 2, Src.width(), Src.height(), QStringLiteral("ICON"), itRGB24, false))
        return false;
    const int32_t H0 = B.ImgArr[0].hImgZ, H1 = B.ImgArr[1].hImgZ;
    {
        // The block ends the write session before the resampling reads the image, and a session
        // that does not close properly counts as a failure.
        TArrSession S(H0, ArrSessionWrite);
        if (!S.Opened())
            return false;
        // Only the pixel bytes are copied. Qt pads each line to a multiple of four bytes: a width
        // of 5 has 15 bytes of pixels in a line of 16.
        const size_t Row = size_t(Src.width()) * 3;
        for (int32_t Y = 0; Y < Src.height(); ++Y) {
            void *L = ArrGetLine(H0, Y);
            if (!L)
                return false;
            std::memcpy(L, Src.constScanLine(Y), Row);
        }
        if (!S.Close())
            return false;
    }
    // Each direction has its own factor, so the proportions are not kept: a 240 x 120 source for a
    // 24 x 24 icon is scaled by 0.1 across and 0.2 down.
    if (!ImgZoomResample(H1, H0, double(W) / Src.width(), double(H) / Src.height(), ZoomModeSumming))
        return false;
    // Marked as undefined first, so that the update does not take statistics from before the
    // resampling as valid.
    ImgSetStatDefined(&B, 1, false);
    ImgUpdateStat(&B, 1);
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(&B, 1, Min, Max, Mean);
    ImgSetVisRange(&B, 1, Min, Max);
    TBitmap Bmp;
    Bmp.SetSize(W, H);
    int32_t Zoom = 1;
    // The rectangle includes its last column and row: a width of 24 covers 0 to 23.
    if (!ImgRenderToBitmap(&B, 1, &Bmp, TRect{0, 0, W - 1, H - 1}, Zoom, false, false, 255, false))
        return false;
    Icon = Bmp.Image().convertToFormat(QImage::Format_ARGB32);
    return true;
}

TSelectIconForm::TSelectIconForm(QWidget *Parent) : QWidget(Parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SelectIconForm"));
    setWindowTitle(QStringLiteral("Select an Icon"));
    resize(240, 235);
    btnAddIcon = new QToolButton(this);
    btnAddIcon->setObjectName(QStringLiteral("btnAddIcon"));
    btnAddIcon->setToolTip(QStringLiteral("Add new icon"));
    btnAddIcon->setText(QStringLiteral("+"));
    btnAddIcon->setGeometry(4, 4, 28, 28);
    btnDeleteIcon = new QToolButton(this);
    btnDeleteIcon->setObjectName(QStringLiteral("btnDeleteIcon"));
    btnDeleteIcon->setToolTip(QStringLiteral("Remove icon"));
    btnDeleteIcon->setText(QStringLiteral("-"));
    btnDeleteIcon->setGeometry(36, 4, 28, 28);
    // Stays hidden until IconChooserSelect reports an icon the user added.
    btnDeleteIcon->hide();
    grpIcons = new QGroupBox(QStringLiteral("Icons"), this);
    grpIcons->setObjectName(QStringLiteral("grpIcons"));
    grpIcons->setGeometry(4, 36, 232, 160);
    lvIcons = new QListWidget(grpIcons);
    lvIcons->setObjectName(QStringLiteral("lvIcons"));
    lvIcons->setGeometry(6, 18, 220, 136);
    lvIcons->setViewMode(QListView::ListMode);
    lvIcons->setFlow(QListView::LeftToRight);
    lvIcons->setWrapping(true);
    lvIcons->setIconSize(QSize(24, 24));
    btnOk = new QPushButton(QStringLiteral("Apply"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(80, 202, 76, 28);
    btnClose = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(160, 202, 76, 28);
    btnClose->hide();
    // Row -1 means that the list has no current item. It is passed over, so FImageIndex keeps the
    // last icon chosen.
    connect(lvIcons, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row >= 0)
            IconChooserSelect(Row);
    });
    // The form does not close itself. The callback is looked up at each click, so the owner can
    // set it after construction.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (FOnOkClose)
            FOnOkClose(this);
    });
    connect(btnAddIcon, &QToolButton::clicked, this, [this] { btnAddIconClick(); });
    connect(btnDeleteIcon, &QToolButton::clicked, this, [this] { btnDeleteIconClick(); });
    ScaleApplyFontGrowth(this);
    IconChooserFill();
}

void TSelectIconForm::IconChooserFill()
{
    // Clearing and filling can move the current row. With signals on, that would be reported to
    // the owner as a selection by the user.
    const QSignalBlocker Block(lvIcons);
    lvIcons->setUpdatesEnabled(false);
    lvIcons->clear();
    const TImageList &L = ResourceModuleNeeded()->GlyphListCfg24;
    for (size_t I = 0; I < L.Images.size(); ++I)
        lvIcons->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(L.Images[I])), QString::number(I)));
    lvIcons->setUpdatesEnabled(true);
}

// Reached from a click in the list and from IconChooserSetIndex. Only icons from FInitCfgImgNum on
// can be removed: if that is 30, icon 29 hides the remove button and icon 30 shows it.
void TSelectIconForm::IconChooserSelect(int32_t Value)
{
    FImageIndex = Value;
    btnDeleteIcon->setVisible(Value >= ResourceModuleNeeded()->FInitCfgImgNum);
    if (FOnImageSelect)
        FOnImageSelect();
}

void TSelectIconForm::IconChooserSetIndex(int32_t Value)
{
    const int32_t N = int32_t(ResourceModuleNeeded()->GlyphListCfg24.Images.size());
    // The list is rebuilt only when the number of icons differs; an exchanged picture with the
    // same count is not noticed here.
    if (lvIcons->count() != N)
        IconChooserFill();
    // IconChooserSelect is called directly below. With signals on, setting the row would call it,
    // and the owner's callback, a second time.
    const QSignalBlocker Block(lvIcons);
    if (Value >= 0 && Value <= N - 1) {
        IconChooserSelect(Value);
        lvIcons->setCurrentRow(Value);
    } else {
        // An index outside the list clears the highlight only; FImageIndex stays and the owner is
        // not told.
        lvIcons->setCurrentRow(-1);
    }
}

bool TSelectIconForm::AddIconFromFile(const QString &FileName)
{
    QFile F(FileName);
    if (FileName.isEmpty() || !F.open(QIODevice::ReadOnly))
        return false;
    QImage Source;
    if (!CfgIconReadImage(F.readAll(), Source))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the normal cursor back on every return below.
    struct TCursor {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } Restore;
    TResourceModule *R = ResourceModuleNeeded();
    if (!CfgUserGlyphs)
        return false;
    QImage Icon;
    if (!CfgIconMake(Source, CfgUserGlyphs->Width, CfgUserGlyphs->Height, Icon))
        return false;
    // Nothing is added before this point, so a failed step leaves both lists as they were. Both
    // grow at the end, which keeps their order the same.
    TImageList &L = R->GlyphListCfg24;
    L.Images.push_back(Icon.size() == QSize(L.Width, L.Height)
                           ? Icon
                           : Icon.scaled(L.Width, L.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    CfgUserGlyphs->Images.push_back(Icon);
    IconChooserFill();
    return true;
}

void TSelectIconForm::btnAddIconClick()
{
    AddIconFromFile(SelectIconFileHook ? SelectIconFileHook() : QString());
}

// Removes the icon from both lists: with FInitCfgImgNum 30, icon 32 is entry 2 of CfgUserGlyphs. A
// built-in icon or an index past the end is left alone.
void TSelectIconForm::btnDeleteIconClick()
{
    TResourceModule *R = ResourceModuleNeeded();
    const int32_t First = R->FInitCfgImgNum;
    const int32_t I = FImageIndex;
    if (I < First || I >= int32_t(R->GlyphListCfg24.Images.size()))
        return;
    R->GlyphListCfg24.Images.erase(R->GlyphListCfg24.Images.begin() + I);
    if (CfgUserGlyphs && size_t(I - First) < CfgUserGlyphs->Images.size())
        CfgUserGlyphs->Images.erase(CfgUserGlyphs->Images.begin() + (I - First));
    // The icons after it moved down one place: the configurations follow them,
    // and one that showed the removed icon shows none.
    for (tConfigProg &C : CfgArr) {
        // When icon 32 is removed, a configuration with 32 gets 0, one with 35 gets 34 and one
        // with 31 keeps its number.
        if (C.nIconInd == I)
            C.nIconInd = 0;
        else if (C.nIconInd > I)
            --C.nIconInd;
    }
    IconChooserFill();
    // Selects the icon before the removed one, which also sets FImageIndex and the remove button
    // anew. If that is a built-in icon, the button disappears.
    IconChooserSetIndex(I - 1);
}

void TSelectIconForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    lvIcons->setFocus();
    // Tested at each showing, because the owner sets the callback after the constructor has run.
    btnOk->setEnabled(bool(FOnOkClose));
}

// Has to be called from the panel's own paint event, as Qt lets a widget be painted only then. For
// a width of 240 the black line is at column 239 and the grey one at 238.
void PanelPaintFrame(QWidget *Panel)
{
    QPainter P(Panel);
    const int32_t W = Panel->width(), H = Panel->height();
    P.setPen(Qt::black);
    P.drawLine(0, H - 1, W - 1, H - 1);
    P.drawLine(W - 1, 0, W - 1, H - 1);
    P.setPen(QColor(0x80, 0x80, 0x80));
    P.drawLine(1, H - 2, W - 2, H - 2);
    P.drawLine(W - 2, 1, W - 2, H - 2);
}

void TSelectIconForm::paintEvent(QPaintEvent *Event)
{
    QWidget::paintEvent(Event);
    PanelPaintFrame(this);
}
