#pragma once
// The view settings of the tools that decorate a buffer's images: the scale
// bar, the labels of measuring tools, the image legend, the water mark, the
// magnifier read-outs, the rulers, the printing of tools, and the program-wide
// drawing options and image-status items. Each setter keeps the stored
// setting, the matching row of the Tools Properties form (while it exists)
// and the Metric, Legend or WaterMark tool of every image in step, then with
// Refresh asks the buffer's windows to redraw their tool layer.
//
// The setters without a buffer work on WndImgBuff, the buffer of the image
// window activated last; while it holds no image they change nothing, and the
// getters give their fallbacks. Main thread only.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>

class QWidget;

// The rows of the Tools Properties form, as the setters and the fill reach
// them: rows are named by their ident ("Scale.Width"); a row the form does
// not have is left alone. The form registers itself while it exists.
class TImgToolsRows {
public:
    virtual ~TImgToolsRows() = default;
    virtual void RowBoolean(const QString &Ident, bool Value) = 0;
    virtual void RowInteger(const QString &Ident, int32_t Value) = 0;
    virtual void RowColor(const QString &Ident, uint32_t Value) = 0;
    virtual void RowChoice(const QString &Ident, int32_t Index) = 0;
    // A choice row set by its text (the font names).
    virtual void RowChoiceText(const QString &Ident, const QString &Text) = 0;
    virtual void RowText(const QString &Ident, const QString &Value) = 0;
    virtual void RowsBeginUpdate(const QString &Page) = 0;
    virtual void RowsEndUpdate(const QString &Page) = 0;
};
extern TImgToolsRows *ImgToolsRows;

// WndImgBuff while it holds an image, else null; and its active image, -1
// without one.
PImgBuffer ImgToolsViewBuff();
int32_t ImgToolsViewImage();

// ---------------------------------------------------------------------------
// Redraw requests: window event 2101 for an image that has a window; for a
// buffer, its active image when it shows its images in one window, else
// every image.
void ImgToolsPostRedraw(PImgBuffer Buff, int32_t Index);
void ImgToolsPostRedrawAll(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Scale bar of a buffer (the form's Scale page rows and every image's Metric
// tool follow).
void ImgToolsSetScaleColor(PImgBuffer Buff, uint32_t Value, bool Refresh);
void ImgToolsSetScaleFontColor(PImgBuffer Buff, uint32_t Value, bool Refresh);
void ImgToolsSetScaleBkgColor(PImgBuffer Buff, uint32_t Value, bool Refresh);
// Stored clamped to 1..20, and the row shows it so.
void ImgToolsSetScaleWidth(PImgBuffer Buff, int32_t Value, bool Refresh);
// Clamped to 3..165.
void ImgToolsSetScaleHeight(PImgBuffer Buff, int32_t Value, bool Refresh);
// Below 4 becomes 9, else clamped to 4..48.
void ImgToolsSetScaleFontSize(PImgBuffer Buff, int32_t Value, bool Refresh);
void ImgToolsSetScaleStyle(PImgBuffer Buff, int32_t Value, bool Refresh);
// 0-based; the row shows Value + 1.
void ImgToolsSetScaleThick(PImgBuffer Buff, int32_t Value, bool Refresh);
// A corner code 1, 3, 7, 5 (left-top, left-bottom, right-top, right-bottom)
// with its anchor 0 or 10000 per axis; any other code is stored as 0 and
// keeps the anchor.
void ImgToolsSetScalePosition(PImgBuffer Buff, int32_t Code, bool Refresh);
void ImgToolsSetScalePosXY(PImgBuffer Buff, int32_t X, int32_t Y, bool Refresh);
void ImgToolsSetScaleOrient(PImgBuffer Buff, int32_t Value, bool Refresh);
void ImgToolsSetScaleBarBkgVis(PImgBuffer Buff, bool Value, bool Refresh);
void ImgToolsSetScaleTxtBkgVis(PImgBuffer Buff, bool Value, bool Refresh);
// Percent / 100; 0 counts as 100. No redraw.
void ImgToolsSetScaleFontCoeff(PImgBuffer Buff, int32_t Percent);
// The Scale.Position choice of a corner code (unknown codes: 0), and back
// (an index outside 0..3 gives 1).
int32_t ImgToolsScaleChoiceOfCode(int32_t Code);
int32_t ImgToolsScaleCodeOfChoice(int32_t Index);

// ---------------------------------------------------------------------------
// Image legend and water mark of a buffer.
void ImgToolsSetImgLegendBkgColor(PImgBuffer Buff, uint32_t Value, bool Refresh);
// An empty name changes nothing.
void ImgToolsSetImgLegendFontName(PImgBuffer Buff, const QString &Value, bool Refresh);
void ImgToolsSetImgLegendFontSize(PImgBuffer Buff, int32_t Value, bool Refresh);
void ImgToolsSetImgLegendFontColor(PImgBuffer Buff, uint32_t Value, bool Refresh);
void ImgToolsSetImgLegendFontStyle(PImgBuffer Buff, uint8_t Value, bool Refresh);
void ImgToolsSetImgLegendPrmsMask(PImgBuffer Buff, int32_t Value, bool Refresh);
// Every image's first Legend tool gets its first point there.
void ImgToolsSetImgLegendPosition(PImgBuffer Buff, const TPoint &Value, bool Refresh);
// Every image's first WaterMark tool gets the axis, the height and the line
// through the axis.
void ImgToolsSetWaterMarkAxis(PImgBuffer Buff, const TPoint &P1, const TPoint &P2, double Height, bool Refresh);

// ---------------------------------------------------------------------------
// Labels of measuring tools of WndImgBuff (fallbacks without an image: clNone,
// 0x00FF00, 14, "", 0).
void ImgToolsSetToolLegendBkgColor(uint32_t Value, bool Refresh);
uint32_t ImgToolsGetToolLegendBkgColor();
void ImgToolsSetToolLegendFontColor(uint32_t Value, bool Refresh);
uint32_t ImgToolsGetToolLegendFontColor();
void ImgToolsSetToolLegendFontSize(int32_t Value, bool Refresh);
int32_t ImgToolsGetToolLegendFontSize();
void ImgToolsSetToolLegendFontName(const QString &Value, bool Refresh);
QString ImgToolsGetToolLegendFontName();
void ImgToolsSetToolLegendFontStyle(uint8_t Value, bool Refresh);
uint8_t ImgToolsGetToolLegendFontStyle();
// ToolsLabelTransparency clamped to 0..3; with Refresh a full repaint of the
// active images of WndImgBuff and of the FFT buffer.
void ImgToolsSetLabelTransparency(int32_t Level, bool Refresh);

// Magnifier read-outs of WndImgBuff; the form's row follows even without one.
void ImgToolsSetMagnCoordCursorVis(bool Value);
void ImgToolsSetMagnCoordRectVis(bool Value);
void ImgToolsSetMagnWidthVis(bool Value);

// Rulers and printing of a buffer; nothing (or the fallback: false, 0xFFFFFF,
// -1, false) for a buffer without images.
bool ImgToolsGetRulerVisible(PImgBuffer Buff);
void ImgToolsSetRulerVisible(PImgBuffer Buff, bool Visible);
uint32_t ImgToolsGetRulerColor(PImgBuffer Buff);
void ImgToolsSetRulerColor(PImgBuffer Buff, uint32_t Color);
int32_t ImgToolsGetPrintToolMode(PImgBuffer Buff);
void ImgToolsSetPrintToolMode(PImgBuffer Buff, int32_t Mode);
bool ImgToolsGetMarkActTool(PImgBuffer Buff);
void ImgToolsSetMarkActTool(PImgBuffer Buff, bool Mark);

// ---------------------------------------------------------------------------
// Program-wide drawing options: with Refresh the tool layers of the SEARCH,
// ROI, current and FFT buffers are redrawn, in that order.
void ImgToolsSetThickLines(bool On, bool Refresh);
bool ImgToolsGetThickLines();
void ImgToolsSetFilling(bool On, bool Refresh);
bool ImgToolsGetFilling();
// An unchanged percentage does nothing at all.
void ImgToolsSetFillTransparency(int32_t Percent, bool Refresh);
int32_t ImgToolsGetFillTransparency();
// The tool-mode bar's transparency slider: stores with a redraw, refills the
// form.
void ImgToolsOnFillTransparency(int32_t Percent);
// The default bound mode of new buffers and that of WndImgBuff.
void ImgToolsSetToolsBound(bool On);

// Overlay, microscope information and image status of WndImgBuff's active
// image.
void ImgToolsSetOverlayColor(uint32_t Color);
void ImgToolsSetEmInfoVisible(bool Visible);
void ImgToolsSetStatusMagn(bool On);
void ImgToolsSetStatusHV(bool On);
void ImgToolsSetStatusEnergyLoss(bool On);
void ImgToolsSetStatusToolInfo(bool On);

// Refreshes the form's rows from the current settings, shown or hidden;
// nothing while the form does not exist.
void ImgToolsPropsFill();
// Shows the Tools Properties form (made first when needed) and fills it.
void ImgToolsShowForm();
// Makes the form, hidden, when there is none (the window registry's creator;
// the deferred start-up makes it so that the setters find their rows); the
// form.
QWidget *ImgToolsCreateForm();
// Registers that creator; frees the form.
void ImgToolsFormInit();
void ImgToolsFormDone();

// The logo of the microscope-information panel made of a picture: 256 x 256,
// white, the picture reduced (or grown) to fit 256 on its longer side and
// centred; a picture without pixels gives the white square.
QImage ImgToolsLogoFit(const QImage &Picture);
