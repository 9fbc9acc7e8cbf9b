// The Buffers window's image list and count fields: the list's item delegate,
// drawing of its items and the setters of the window's controls. The view
// side of ImgList_L; the rest of that module stays free of widgets.
#include "imagebuffer/ImgList_L.h"

#include "core/Array_L.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// The cast gives nullptr both for a missing list and for a control that is not a QListWidget, so
// callers test the result before using it.
QListWidget *ListOf(PImgBuffer Buff) { return qobject_cast<QListWidget *>(Buff->ImgList.data()); }

// ---------------------------------------------------------------------------
// Controls of the Buffers window.

void SetCtrlNumber(QObject *Ctrl, int32_t Value)
{
    if (!Ctrl)
        return;
    // A spin box clamps the value to its own range. Another control takes the number through its
    // "text" property; an object that declares no such property just keeps it as a dynamic one and
    // shows nothing.
    if (auto *Spin = qobject_cast<QSpinBox *>(Ctrl))
        Spin->setValue(Value);
    else
        Ctrl->setProperty("text", QString::number(Value));
}

// A missing control, or one that is not a button, fails the cast and is passed over silently.
void SetCtrlChecked(QObject *Ctrl, int32_t Value)
{
    if (auto *Btn = qobject_cast<QAbstractButton *>(Ctrl))
        Btn->setChecked(Value != 0);
}

// Updates of the list are off for the bracket's life, whatever happens inside.
class TListUpdateBracket {
public:
    // The earlier state is remembered rather than assumed to be on, so a bracket inside another
    // one, or inside a caller that switched updates off, does not switch them on too early. L must
    // not be null.
    explicit TListUpdateBracket(QListWidget *L) : FList(L), FWas(L->updatesEnabled())
    {
        FList->setUpdatesEnabled(false);
    }
    ~TListUpdateBracket() { FList->setUpdatesEnabled(FWas); }
    // A copy would restore the list a second time, possibly while the first bracket is still at
    // work.
    TListUpdateBracket(const TListUpdateBracket &) = delete;
    TListUpdateBracket &operator=(const TListUpdateBracket &) = delete;

private:
    QListWidget *FList;
    bool FWas;
};

// ---------------------------------------------------------------------------
// List drawing.

constexpr int32_t PictureLeft = 45;
constexpr int32_t NumberLeft = 7;
// Two more than PictureLeft, so text starts 2 pixels right of the picture whatever its width: a
// picture 16 wide covers 45 to 60 and the text begins at 63.
constexpr int32_t TextGap = 47;
constexpr int32_t ExtRightMargin = 5;
constexpr double ScreenDpi = 96.0;

// Height is in pixels at 96 dots per inch and its sign is ignored. A height of 0 counts as -11,
// which gives 11 * 72 / 96 = 8.25, so 8 points.
int32_t FontPoints(const TCanvasFont &F)
{
    const int32_t H = F.Height == 0 ? -11 : F.Height;
    return int32_t(std::lround(std::abs(H) * 72.0 / ScreenDpi));
}

// The inverse of FontPoints, stored as a negative height. Points below 1 count as 1, so the height
// never becomes 0, which FontPoints would read as the default. 6 points give 6 * 96 / 72 = 8,
// stored as -8.
void SetFontPoints(TCanvasFont &F, int32_t Points)
{
    F.Height = -std::max(1, int32_t(std::lround(std::max(Points, 1) * ScreenDpi / 72.0)));
}

// The suffix counts bits for a whole pixel, not for a channel. A type outside the list gives an
// empty text, so the size then stands without a depth.
QString DepthSuffix(int32_t ItemType)
{
    switch (ItemType) {
    case itByte: return QStringLiteral("x8");
    case itWord: return QStringLiteral("x16");
    case itFloat32: return QStringLiteral("x32");
    case itFloat64: return QStringLiteral("x64");
    case itRGB24: return QStringLiteral("x24");
    case itRGB48: return QStringLiteral("x48");
    case itRGBF32: return QStringLiteral("x96");
    default: return QString();
    }
}

// The order of the tests is the priority. A palette index outside -1 to 7 decides before the flags
// are looked at, the FFT flag wins over the centred one, and an empty image that carries either
// flag still shows that flag's icon.
int32_t GlyphOf(PImgBuffer Buff, int32_t Index, bool Empty)
{
    const int32_t Pal = ImgGetPaletteIndex(Buff, Index);
    if (Pal < -1 || Pal > 7)
        return Empty ? BufIconNoData : BufIconColour;
    const int32_t Flags = Buff->ImgArr[size_t(Index)].FileHdrImg.Flags;
    if (Flags & fhiFFT)
        return BufIconFFT;
    if (Flags & fhiFFTCentred)
        return BufIconCentred;
    return Empty ? BufIconNoData : BufIconMono;
}

// The preview side of the list, 0 when the list shows glyphs.
int32_t PreviewSide()
{
    if (!ImgListShowPreview || ImgListPreviewIndex < 0 ||
        ImgListPreviewIndex >= int32_t(ImgPreviewSizes.size()))
        return 0;
    const int32_t P = ImgPreviewSizes[size_t(ImgListPreviewIndex)];
    if (P == 0)
        return 0;
    // A scale of zero or less counts as 1, which keeps the division valid. The result is cut, not
    // rounded: a size of 64 at a scale of 1.5 gives 42.
    const double Scale = ImgListScale > 0 ? ImgListScale : 1.0;
    return std::max(0, int32_t(std::trunc(P / Scale)));
}

void DrawPicture(PImgBuffer Buff, int32_t Index, TCanvas &Canvas, const TRect &R, int32_t D,
                 int32_t ItemH)
{
    // The square starts out black, so an image that has no preview yet still fills its place in
    // the list.
    QImage Bmp(D, D, QImage::Format_RGB32);
    Bmp.fill(Qt::black);
    const QImage *Preview = Buff->ImgArr[size_t(Index)].OprHdrImg.PreviewBmp;
    if (Preview && !Preview->isNull()) {
        QPainter P(&Bmp);
        // The preview is stretched to the full square, so its proportions are not kept.
        P.drawImage(QRect(0, 0, D, D), *Preview);
    }
    Canvas.DrawImage(R.Left + PictureLeft, R.Top + (ItemH - D) / 2, Bmp);
}

// Links the list to ImgBuffDrawListItem: each paint records where the row lies and then has it
// drawn from that record. FBuff is a plain pointer that this class does not own, so paint looks it
// up in ImgBuffAll before following it.
class TImgListDelegate : public QStyledItemDelegate {
public:
    TImgListDelegate(PImgBuffer Buff, QObject *Parent) : QStyledItemDelegate(Parent), FBuff(Buff) {}
    void SetBuff(PImgBuffer Buff) { FBuff = Buff; }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        // The list may outlive the buffer it was last given.
        if (std::find(ImgBuffAll.begin(), ImgBuffAll.end(), FBuff) == ImgBuffAll.end())
            return;
        const int32_t Row = Index.row();
        auto &Rects = FBuff->ImgListItemRects;
        // ImgBuffUpdateListBox sizes this array. A row beyond it has no place for its rectangle
        // and stays unpainted until the two agree again.
        if (Row < 0 || Row >= int32_t(Rects.size()))
            return;
        const QRect &Q = Option.rect;
        // Has to be stored before the drawing call, which reads it back. Right and bottom are
        // computed because QRect::right() is the last pixel itself: left 0 and width 200 would
        // give 199 instead of 200.
        Rects[size_t(Row)] = TRect{Q.left(), Q.top(), Q.left() + Q.width(), Q.top() + Q.height()};
        Painter->save();
        TCanvas Canvas(Painter);
        ImgBuffDrawListItem(FBuff, Row, Canvas);
        Painter->restore();
    }

    // The list is set to uniform item sizes, so Qt applies one row's hint to all rows. A change of
    // height therefore needs a new layout, as ImgBuffInstallListDelegate does.
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &) const override
    {
        return QSize(std::max(Option.rect.width(), 1), ImgBuffListItemHeight());
    }

private:
    PImgBuffer FBuff;
};

} // namespace

// The result tells whether the list may be touched, not whether the row changed: an Index past the
// last row is skipped and still gives true. A negative Index passes the test and leaves the list
// without a current row.
bool ImgBuffSetListRow(PImgBuffer Buff, int32_t Index)
{
    QListWidget *L = ListOf(Buff);
    if (!L || !Buff->ImgListDrawPermit)
        return false;
    if (Index < L->count()) {
        // Set by code, as the user's click handlers expect it not to fire.
        const QSignalBlocker Block(L);
        L->setCurrentRow(Index);
    }
    return true;
}

// No signals are blocked here, so a value that differs from the one shown fires the handlers
// connected to that control.
void ImgBuffUpdateCountEdit(PImgBuffer Buff)
{
    SetCtrlNumber(Buff->edNumImg.data(), ImgListCount(Buff));
    SetCtrlNumber(Buff->edNumCheckedImg.data(), ImgBuffCountLocked(Buff, 0));
    SetCtrlChecked(Buff->chbxClearAllImg.data(), Buff->ClearAllImgOnResizeBuff);
    SetCtrlChecked(Buff->chbxSetSizeAsCCD.data(), Buff->SetSizeAllImgAsCCD);
    SetCtrlChecked(Buff->chbxRestoreScanPos.data(), Buff->RestoreScanPosOnChangeCfg);
    // A default type that is not in the table gives -1, which leaves the combo box without a
    // selection.
    if (auto *Combo = qobject_cast<QComboBox *>(Buff->cmbxDataType.data()))
        Combo->setCurrentIndex(ImgDataTypeIndex(DefImgDataType));
}

// The steps build on each other: rows first, then their rectangles, then the active index, which
// is put right before the current row is taken from it, and the repaint last.
void ImgBuffUpdateListBox(PImgBuffer Buff)
{
    QListWidget *L = ListOf(Buff);
    if (!L || !Buff->ImgListDrawPermit)
        return;
    const int32_t N = ImgListCount(Buff);
    if (L->count() != N) {
        // Removing or adding rows can move the current row, so both the painting and the list's
        // signals are held back until the count is right.
        const TListUpdateBracket Bracket(L);
        const QSignalBlocker Block(L);
        // Rows go from the end, so those that stay keep their index. takeItem hands the item over
        // to the caller, hence the delete. New rows need no text because the delegate paints
        // everything.
        while (L->count() > N)
            delete L->takeItem(L->count() - 1);
        while (L->count() < N)
            L->addItem(QString());
    }
    Buff->ImgListItemRects.resize(size_t(N));
    // With 3 images left and an active index of 5, image 2 becomes active. An empty buffer keeps
    // its old index, and the range test below then skips the current row.
    if (N > 0 && Buff->iActImg >= N)
        ImgBuffActivate(Buff, N - 1, 0);
    if (Buff->iActImg >= 0 && Buff->iActImg < N) {
        // The earlier blocker ended with its block, so this change of row needs one of its own.
        const QSignalBlocker Block(L);
        L->setCurrentRow(Buff->iActImg);
    }
    ImgBuffUpdateCountEdit(Buff);
    L->viewport()->update();
}

void ImgBuffInvalidateListItem(PImgBuffer Buff, int32_t Index)
{
    QListWidget *L = ListOf(Buff);
    // The rectangles and the rows are tested separately, because the two counts can differ until
    // ImgBuffUpdateListBox has run.
    if (!L || Index < 0 || Index >= int32_t(Buff->ImgListItemRects.size()) || Index >= L->count())
        return;
    const QRect R = L->visualItemRect(L->item(Index));
    if (R.isEmpty() || !R.intersects(L->viewport()->rect()))
        return;
    L->viewport()->update(R);
}

// Works only from the recorded rectangle and the buffer's state, and leaves the canvas font, pen
// and brush as it found them. The background is filled first, since text and pictures go on top of
// it.
void ImgBuffDrawListItem(PImgBuffer Buff, int32_t Index, TCanvas &Canvas)
{
    QListWidget *L = ListOf(Buff);
    if (!L || !Buff->ImgListDrawPermit || Index < 0 ||
        Index >= int32_t(Buff->ImgListItemRects.size()))
        return;
    const TResourceModule *Res = ResourceModuleNeeded();
    const TRect R = Buff->ImgListItemRects[size_t(Index)];
    // An all-zero rectangle counts as not recorded, so there is nowhere to draw.
    if (R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0)
        return;

    const TCanvasFont SavedFont = Canvas.Font;
    const TColor SavedPen = Canvas.Pen.Color;
    const TColor SavedBrush = Canvas.Brush.Color;
    const int32_t SavedBrushStyle = Canvas.Brush.Style;

    const int32_t ItemW = R.Right - R.Left;
    const int32_t ItemH = R.Bottom - R.Top;
    // The rectangles can outnumber the images for a while after the buffer has shrunk. Such a row
    // gets its background only, and no image slot is read.
    const bool Valid = ImgIndexValid(Buff, Index);
    const bool Current = L->currentRow() == Index;
    const bool IsLocked = Valid && ImgListIsLocked(Buff, Index);
    const bool IsSelected = Valid && ImgListIsSelected(Buff, Index);

    Canvas.Pen.Color = clWhite;
    Canvas.Brush.Style = bsSolid;
    // Being current hides the selection: a row that is both shows the highlight or the lock
    // colour, never silver. On other rows a lock shows only in the text colour.
    if (Current)
        Canvas.Brush.Color = IsLocked ? ImgListLockedColor : clHighlight;
    else
        Canvas.Brush.Color = IsSelected ? clSilver : clWhite;
    Canvas.FillRect(R);

    if (Valid) {
        const bool Empty = ImgIsEmpty(Buff, Index);
        const TColor Fore = Current ? clWhite : IsLocked ? ImgListLockedColor : Empty ? clGray : clBlack;
        Canvas.Pen.Color = Fore;
        Canvas.Font.Color = Fore;

        int32_t TextCol = 0;
        const int32_t D = PreviewSide();
        const TImageList &Icons = Res->ilBufferIconsList16;
        if (D > 0) {
            DrawPicture(Buff, Index, Canvas, R, D, ItemH);
            TextCol = D + TextGap;
        } else {
            const int32_t G = GlyphOf(Buff, Index, Empty);
            if (G < int32_t(Icons.Images.size()))
                Canvas.DrawImage(R.Left + PictureLeft, R.Top + 1, Icons.Images[size_t(G)]);
            const tOprHdrImg &O = Buff->ImgArr[size_t(Index)].OprHdrImg;
            // This icon sits at the bottom edge, below the state glyph, so it is drawn only with
            // the details, when the row is two text lines high.
            if (ImgListShowDetails && int32_t(O.ToolImgArr.size()) > O.nPermanentToolsCount &&
                BufIconOwnTools < int32_t(Icons.Images.size()))
                Canvas.DrawImage(R.Left + PictureLeft, R.Top + ItemH - Icons.Height - 1,
                                 Icons.Images[BufIconOwnTools]);
            TextCol = Icons.Width + TextGap;
        }

        Canvas.Font.Style = uint8_t(SavedFont.Style & ~fsBold);
        // Centred on the whole row: a row of 40 with a text height of 16 puts the number 12 pixels
        // down.
        Canvas.TextOut(R.Left + NumberLeft,
                       R.Top + int32_t(std::trunc((ItemH - ImgListTextHeight) / 2.0)),
                       QString::number(Index + 1));
        Canvas.Font.Style = uint8_t(Canvas.Font.Style | fsBold);
        Canvas.TextOut(R.Left + TextCol, R.Top + 1, ImgGetName(Buff, Index));
        Canvas.Font.Style = uint8_t(Canvas.Font.Style & ~fsBold);

        if (ImgListShowDetails) {
            QString Detail;
            if (Empty) {
                Detail = LngTranslate(QStringLiteral("<$<empty>$>"));
            } else {
                int32_t W = 0, H = 0;
                ImgGetSize(Buff, Index, W, H);
                // Unit -1 asks for the default unit, but an image without calibration answers in
                // pixels.
                Detail = StrFloatToText(ImgPixelToMetricX(Buff, Index, W, -1), FloatPrecision,
                                        DigitsPrecision, true) +
                         QLatin1Char('x') +
                         StrFloatToText(ImgPixelToMetricY(Buff, Index, H, -1), FloatPrecision,
                                        DigitsPrecision, true) +
                         DepthSuffix(ArrGetItemType(Buff->ImgArr[size_t(Index)].hImgZ));
            }
            // Two points below the list's font: a height of -11 reads as 8 points, becomes 6 and
            // is stored as -8.
            SetFontPoints(Canvas.Font, FontPoints(SavedFont) - 2);
            const int32_t Y = R.Top + ImgListTextHeight + 2;
            Canvas.TextOut(R.Left + TextCol, Y, Detail);
            const QString &FileExt = Buff->ImgArr[size_t(Index)].OprHdrImg.FileExt;
            if (!FileExt.isEmpty()) {
                // mid(1) drops the first character, taken to be the dot, and a new dot goes in
                // front: ".tif" shows as ".TIF".
                const QString Ext = QLatin1Char('.') + FileExt.mid(1).toUpper();
                // The width is measured after the font was made smaller; measured earlier, the
                // text would end too far left.
                Canvas.TextOut(R.Left + ItemW - Canvas.TextWidth(Ext) - ExtRightMargin, Y, Ext);
            }
        }
    }

    Canvas.Font = SavedFont;
    Canvas.Pen.Color = SavedPen;
    Canvas.Brush.Color = SavedBrush;
    Canvas.Brush.Style = SavedBrushStyle;
}

int32_t ImgBuffListItemHeight()
{
    // One text line, two with the details; a larger preview sets the height.
    const int32_t Line = std::max(ImgListTextHeight, 1);
    const int32_t H = ImgListShowDetails ? 2 * Line : Line;
    const int32_t D = PreviewSide();
    // With a line height of 16 and details on, a preview of 64 gives 66, one free pixel above and
    // below. A preview of exactly 32 does not exceed the text and leaves the height at 32.
    return D > H ? D + 2 : H;
}

int32_t ImgBuffListLineHeight(const QFont &Font)
{
    // Measured at 96 dots per inch, whatever the screen.
    QFont F = Font;
    // A font set in pixels reports a point size of -1 and is measured as it is. One of 9 points
    // becomes 12 pixels.
    if (F.pointSizeF() > 0)
        F.setPixelSize(std::max(1, int32_t(std::lround(F.pointSizeF() * 96.0 / 72.0))));
    return QFontMetrics(F).boundingRect(QStringLiteral("IMAGE")).height() + 1;
}

void ImgBuffInstallListDelegate(PImgBuffer Buff)
{
    QListWidget *L = ListOf(Buff);
    if (!L)
        return;
    // Calling this again only points the existing delegate at another buffer, so delegates do not
    // pile up on the list.
    if (auto *Mine = dynamic_cast<TImgListDelegate *>(L->itemDelegate())) {
        Mine->SetBuff(Buff);
    } else {
        // setItemDelegate does not take ownership; the list frees the delegate because it is
        // passed as the parent.
        L->setItemDelegate(new TImgListDelegate(Buff, L));
    }
    L->setUniformItemSizes(true);
    L->doItemsLayout();
    L->viewport()->update();
}

void ImgBuffShowGlyph(PImgBuffer Buff)
{
    QObject *Glyph = Buff->ImgListGlyph.data();
    if (!Glyph)
        return;
    QImage Img;
    // When no bitmap can be had, the picture shown before stays, while the panel below is still
    // repainted.
    if (GraphResAssignToPicture(Img, Buff->hGlyphImg)) {
        if (auto *Label = qobject_cast<QLabel *>(Glyph))
            Label->setPixmap(QPixmap::fromImage(Img));
        else
            Glyph->setProperty("pixmap", QPixmap::fromImage(Img));
    }
    if (auto *Panel = qobject_cast<QWidget *>(Buff->ImgGlyphPanel.data()))
        Panel->update();
}
