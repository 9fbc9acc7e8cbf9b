/*
 * Carries view settings between the image buffers, the tools drawn on the images and the rows of
 * the properties form. A typical scale setter first reports the value to its row, then stores it
 * in the buffer, copies it to the tools of the images and, if Refresh is set, posts redraws. Other
 * setters keep program-wide options, or act on the buffer that ImgToolsViewBuff gives and drop the
 * change when it gives none. The way back is ImgToolsPropsFill, which reads the settings, with
 * fallbacks when no image is there, and writes them into the rows. The form is reached only
 * through the ImgToolsRows pointer, so the settings work without it.
 */
#include "tools/ImgTools_U.h"

#include "core/ProgOptions_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

// Null means no form is listening: Row and ImgToolsPropsFill then do nothing, while the setters
// still change the settings.
TImgToolsRows *ImgToolsRows = nullptr;

// WndImgBuff may name a buffer whose images were freed, or one no window was
// ever activated for.
PImgBuffer ImgToolsViewBuff() { return WndImgBuff && !WndImgBuff->ImgArr.empty() ? WndImgBuff : nullptr; }

// Gives -1 when there is no view buffer or its active index is out of range. A result of 0 or more
// therefore also means that ImgToolsViewBuff is not null, and callers here rely on that to use the
// buffer without a second test.
int32_t ImgToolsViewImage()
{
    const PImgBuffer B = ImgToolsViewBuff();
    if (!B)
        return -1;
    const int32_t N = ImgBuffGetActive(B);
    return ImgIndexValid(B, N) ? N : -1;
}

namespace {

bool HasImages(PImgBuffer Buff) { return Buff && !Buff->ImgArr.empty(); }

// Set is called with the rows object and the ident, and only when a form is registered, so callers
// need no null test of their own.
void Row(const char *Ident, auto Set)
{
    if (ImgToolsRows)
        Set(*ImgToolsRows, QString::fromLatin1(Ident));
}

// Each image slot of the buffer; the accessors skip images without the tool.
template <typename F> void EachImage(PImgBuffer Buff, F &&Fn)
{
    // Buff is used without a test, so callers must have returned on null before they get here.
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        Fn(I);
}

// The last step of a setter, to be called once the values are stored. With Refresh false a caller
// can change several settings and ask for one redraw at the end.
void Done(PImgBuffer Buff, bool Refresh)
{
    if (Refresh)
        ImgToolsPostRedrawAll(Buff);
}

// Sizes below 4 become 9, not the nearest limit, so an unset 0 gives a readable font. For example
// 3 gives 9, 4 stays 4 and 60 gives 48.
int32_t FontSizeRule(int32_t V) { return V < 4 ? 9 : std::clamp(V, 4, 48); }

// The first buffer whose name matches, whatever the case of the letters; null when there is none,
// so the result must be tested before use.
PImgBuffer BufferNamed(const char *Name)
{
    for (PImgBuffer B : ImgBuffAll)
        if (B && B->NameBuff.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0)
            return B;
    return nullptr;
}

// The drawing options are shared by every buffer: the program-wide buffers
// that show tools draw them again.
void RedrawProgramBuffers()
{
    // The named buffers are looked up again on each call, because they may not exist yet;
    // HasImages filters out the null and the empty ones.
    for (PImgBuffer B : {BufferNamed("SEARCH"), BufferNamed("ROI"), ActImgBuff, BufferNamed("FFT")})
        if (HasImages(B))
            ImgToolsPostRedrawAll(B);
}

// Posts a repaint of the active image only, unlike ImgToolsPostRedrawAll, which asks for the tools
// to be redrawn. A null or empty buffer is skipped.
void RepaintActive(PImgBuffer Buff)
{
    if (HasImages(Buff))
        ImgWndPostRepaintAll(Buff, ImgBuffGetActive(Buff));
}

// Ties a stored position code to the bar position that goes with it, X and Y each being 0 or 10000
// here.
struct TCorner {
    int32_t Code, X, Y;
};
// The order is that of the choices in the Scale.Position row, so moving an entry changes what each
// choice means. Choice 2, for example, is code 7 with X 10000 and Y 0.
constexpr TCorner Corners[] = {{1, 0, 0}, {3, 0, 10000}, {7, 10000, 0}, {5, 10000, 10000}};

} // namespace

// ---------------------------------------------------------------------------
// Redraws

void ImgToolsPostRedraw(PImgBuffer Buff, int32_t Index)
{
    // An image without a window has nothing to draw on and is skipped, as is an index outside the
    // buffer. The redraw is posted as a window event, not carried out here.
    if (ImgIndexValid(Buff, Index) && ImgGetWnd(Buff, Index))
        EvtPostWnd(Buff, EvtWndRedrawTools, Index);
}

void ImgToolsPostRedrawAll(PImgBuffer Buff)
{
    if (!Buff)
        return;
    // A single-form buffer gets one redraw, for its active image; otherwise each image that has a
    // window gets its own.
    if (ImgBuffIsSingleForm(Buff)) {
        ImgToolsPostRedraw(Buff, ImgBuffGetActive(Buff));
        return;
    }
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        ImgToolsPostRedraw(Buff, I);
}

// ---------------------------------------------------------------------------
// Scale bar

namespace {

using TToolColourSetter = bool (*)(PImgBuffer, int32_t, int32_t, uint32_t);

// Common body of the three scale colour setters: Field picks the copy kept in the buffer and
// ToolSet the matching colour of the Metric tool. Both must be written, because ImgToolsPropsFill
// shows the tool's colour when an image has that tool and the buffer's copy when it has not.
void SetScaleColour(PImgBuffer Buff, const char *Ident, int32_t TScaleViewProps::*Field, TToolColourSetter ToolSet,
                    uint32_t Value, bool Refresh)
{
    // The row is told before the null test, so it shows the new value even when there is no buffer
    // to store it in. The other scale setters that have a row keep the same order.
    Row(Ident, [&](TImgToolsRows &R, const QString &K) { R.RowColor(K, Value); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.*Field = int32_t(Value);
    // The Metric tool is looked up for each image anew, since its index in one image says nothing
    // about another.
    EachImage(Buff, [&](int32_t I) { ToolSet(Buff, I, ImgToolFindMetric(Buff, I), Value); });
    Done(Buff, Refresh);
}

} // namespace

void ImgToolsSetScaleColor(PImgBuffer Buff, uint32_t Value, bool Refresh)
{
    SetScaleColour(Buff, "Scale.Color", &TScaleViewProps::ScaleColor, ImgToolSetColor, Value, Refresh);
}

void ImgToolsSetScaleFontColor(PImgBuffer Buff, uint32_t Value, bool Refresh)
{
    SetScaleColour(Buff, "Scale.Font.Color", &TScaleViewProps::ScaleFontColor, ImgToolSetFontColor, Value, Refresh);
}

void ImgToolsSetScaleBkgColor(PImgBuffer Buff, uint32_t Value, bool Refresh)
{
    SetScaleColour(Buff, "Scale.Background.Color", &TScaleViewProps::ScaleBkgrColor, ImgToolSetBkgColor, Value,
                   Refresh);
}

// Keeps the width within 1 to 20 and gives the same limited value to the row, the buffer and the
// images: 0 becomes 1 and 50 becomes 20.
void ImgToolsSetScaleWidth(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    // The row shows what is stored, not the value asked for.
    const int32_t W = std::clamp(Value, 1, 20);
    Row("Scale.Width", [&](TImgToolsRows &R, const QString &K) { R.RowInteger(K, W); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleWidth = W;
    EachImage(Buff, [&](int32_t I) { ImgToolSetScaleWidth(Buff, I, W); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleHeight(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    // Limited to 3 to 165 before anything is told or stored, so 1 becomes 3 and 200 becomes 165.
    const int32_t H = std::clamp(Value, 3, 165);
    Row("Scale.Height", [&](TImgToolsRows &R, const QString &K) { R.RowInteger(K, H); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleHeight = H;
    EachImage(Buff, [&](int32_t I) { ImgToolSetScaleHeight(Buff, I, H); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleFontSize(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    // The size goes through FontSizeRule first, so a request for 2 shows and stores 9.
    const int32_t S = FontSizeRule(Value);
    Row("Scale.Font.Size", [&](TImgToolsRows &R, const QString &K) { R.RowInteger(K, S); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleFontSize = S;
    EachImage(Buff, [&](int32_t I) { ImgToolSetFontSize(Buff, I, ImgToolFindMetric(Buff, I), S); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleStyle(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    Row("Scale.Style", [&](TImgToolsRows &R, const QString &K) { R.RowChoice(K, Value); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleStyle = Value;
    EachImage(Buff, [&](int32_t I) { ImgToolSetScaleStyle(Buff, I, Value); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleThick(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    // Value counts from 0 while the row counts from 1, so a thickness of 0 is shown as 1.
    // ImgToolsPropsFill adds the same 1; the two must stay in step, and a caller passing on a
    // row's number has to subtract it.
    Row("Scale.Thick", [&](TImgToolsRows &R, const QString &K) { R.RowInteger(K, Value + 1); });
    if (!Buff)
        return;
    ImgBuffSetScaleThick(Buff, Value);
    Done(Buff, Refresh);
}

// Turns a position code into the index of the row's choice, for example 7 into 2. A code that is
// no corner, such as 0, shows as the first choice.
int32_t ImgToolsScaleChoiceOfCode(int32_t Code)
{
    for (size_t I = 0; I < std::size(Corners); ++I)
        if (Corners[I].Code == Code)
            return int32_t(I);
    return 0;
}

// The reverse of ImgToolsScaleChoiceOfCode for indexes 0 to 3. Any other index, a negative one
// included, gives code 1, the first corner.
int32_t ImgToolsScaleCodeOfChoice(int32_t Index)
{
    return Index >= 0 && size_t(Index) < std::size(Corners) ? Corners[size_t(Index)].Code : 1;
}

void ImgToolsSetScalePosition(PImgBuffer Buff, int32_t Code, bool Refresh)
{
    Row("Scale.Position",
        [&](TImgToolsRows &R, const QString &K) { R.RowChoice(K, ImgToolsScaleChoiceOfCode(Code)); });
    if (!Buff)
        return;
    TScaleViewProps &S = Buff->ScaleViewProps;
    // Cleared first, so a code that matches no corner ends up as 0 and leaves ScalePosX and
    // ScalePosY as they were. Code 5, by contrast, is stored with X and Y both 10000.
    S.ScalePosition = 0;
    for (const TCorner &C : Corners)
        if (C.Code == Code) {
            S.ScalePosition = Code;
            S.ScalePosX = C.X;
            S.ScalePosY = C.Y;
        }
    // The images get the stored position and not Code, so an unknown code reaches them as 0 too.
    EachImage(Buff, [&](int32_t I) { ImgToolSetScalePosition(Buff, I, S.ScalePosition); });
    Done(Buff, Refresh);
}

void ImgToolsSetScalePosXY(PImgBuffer Buff, int32_t X, int32_t Y, bool Refresh)
{
    if (!Buff)
        return;
    // Sets the coordinates directly, leaves ScalePosition as it is and tells no row. The images
    // take the new place from the buffer's properties, so both values must be stored before the
    // loop.
    Buff->ScaleViewProps.ScalePosX = X;
    Buff->ScaleViewProps.ScalePosY = Y;
    EachImage(Buff, [&](int32_t I) { ImgToolApplyScaleProps(Buff, I); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleOrient(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    Row("Scale.Orientation", [&](TImgToolsRows &R, const QString &K) { R.RowChoice(K, Value); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleOrient = Value;
    // The orientation is kept by the images as flags of the Metric tool, hence the differently
    // named setter.
    EachImage(Buff, [&](int32_t I) { ImgToolSetMetricFlags(Buff, I, Value); });
    Done(Buff, Refresh);
}

void ImgToolsSetScaleBarBkgVis(PImgBuffer Buff, bool Value, bool Refresh)
{
    Row("Scale.BarBkgVis", [&](TImgToolsRows &R, const QString &K) { R.RowBoolean(K, Value); });
    if (!Buff)
        return;
    // Stored as -1 or 0 in an integer field, so readers must test for non-zero, as
    // ImgToolsPropsFill does, and not compare with 1.
    Buff->ScaleViewProps.ScaleBarBkgVis = Value ? -1 : 0;
    Done(Buff, Refresh);
}

void ImgToolsSetScaleTxtBkgVis(PImgBuffer Buff, bool Value, bool Refresh)
{
    Row("Scale.TxtBkgVis", [&](TImgToolsRows &R, const QString &K) { R.RowBoolean(K, Value); });
    if (!Buff)
        return;
    Buff->ScaleViewProps.ScaleTxtBkgVis = Value ? -1 : 0;
    Done(Buff, Refresh);
}

void ImgToolsSetScaleFontCoeff(PImgBuffer Buff, int32_t Percent)
{
    // Turns a percentage into a factor: 150 gives 1.5. Zero counts as not set and gives 1.0, so
    // the text is not scaled to nothing. No redraw is posted here.
    if (Buff)
        Buff->ScaleViewProps.ScaleFontCoeff = Percent == 0 ? 1.0 : Percent / 100.0;
}

// ---------------------------------------------------------------------------
// Image legend and water mark

void ImgToolsSetImgLegendBkgColor(PImgBuffer Buff, uint32_t Value, bool Refresh)
{
    // No row is told by the setters of the image legend: the rows named Legend show the labels of
    // the measuring tools, which are kept separately.
    if (!Buff)
        return;
    ImgBuffSetImgLegendBkgColor(Buff, Value);
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendFontName(PImgBuffer Buff, const QString &Value, bool Refresh)
{
    // An empty name leaves the present font in place.
    if (!Buff || Value.isEmpty())
        return;
    ImgBuffSetImgLegendFontName(Buff, Value);
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendFontSize(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    if (!Buff)
        return;
    ImgBuffSetImgLegendFontSize(Buff, FontSizeRule(Value));
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendFontColor(PImgBuffer Buff, uint32_t Value, bool Refresh)
{
    if (!Buff)
        return;
    ImgBuffSetImgLegendFontColor(Buff, Value);
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendFontStyle(PImgBuffer Buff, uint8_t Value, bool Refresh)
{
    if (!Buff)
        return;
    ImgBuffSetImgLegendFontStyle(Buff, Value);
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendPrmsMask(PImgBuffer Buff, int32_t Value, bool Refresh)
{
    if (!Buff)
        return;
    ImgBuffSetImgLegendPrmsMask(Buff, Value);
    Done(Buff, Refresh);
}

void ImgToolsSetImgLegendPosition(PImgBuffer Buff, const TPoint &Value, bool Refresh)
{
    if (!Buff)
        return;
    // The position is kept twice, in the buffer and as point 0 of the legend tool in each image,
    // and both are set so that they agree.
    ImgBuffSetImgLegendPosition(Buff, Value);
    EachImage(Buff, [&](int32_t I) {
        int32_t T = -1;
        // Images without a legend tool are passed over; in the others only the one tool found by
        // this search is moved.
        if (ImgToolFindNext(Buff, I, ttLegend, -1, T))
            ImgToolSetPoint(Buff, I, T, 0, Value);
    });
    Done(Buff, Refresh);
}

void ImgToolsSetWaterMarkAxis(PImgBuffer Buff, const TPoint &P1, const TPoint &P2, double Height, bool Refresh)
{
    if (!Buff)
        return;
    ImgBuffSetWaterMarkAxis(Buff, P1, P2, Height);
    double A = 0, B = 0;
    // The line through the two points is the same for all the images, so its coefficients are
    // worked out once, before the loop.
    GeoLineCoeffs(P1.X, P1.Y, P2.X, P2.Y, A, B);
    EachImage(Buff, [&](int32_t I) {
        int32_t T = -1;
        if (!ImgToolFindNext(Buff, I, ttWaterMark, -1, T))
            return;
        // A water mark read from a file may lack its second point.
        if (ImgToolGetPointCount(Buff, I, T) < 2)
            ImgToolSetPointCount(Buff, I, T, 2);
        // The tool holds its end points and also the coefficients of the line through them. They
        // have to be written together, or the stored line would no longer match its ends.
        ImgToolSetPoint(Buff, I, T, 0, P1);
        ImgToolSetPoint(Buff, I, T, 1, P2);
        ImgToolSetParam(Buff, I, T, 0, Height);
        ImgToolSetLineCoeffA(Buff, I, T, 0, A);
        ImgToolSetLineCoeffB(Buff, I, T, 0, B);
    });
    Done(Buff, Refresh);
}

// ---------------------------------------------------------------------------
// Labels of measuring tools

void ImgToolsSetToolLegendBkgColor(uint32_t Value, bool Refresh)
{
    // The label setters take no buffer and work on the view buffer; without one the value is not
    // kept anywhere.
    if (const PImgBuffer B = ImgToolsViewBuff()) {
        ImgBuffSetToolLegendBkgColor(B, int32_t(Value));
        Done(B, Refresh);
    }
}

uint32_t ImgToolsGetToolLegendBkgColor()
{
    const PImgBuffer B = ImgToolsViewBuff();
    // Without a view buffer the label getters answer with fixed fallbacks, here clNone, so callers
    // need not test for a buffer.
    return B ? uint32_t(ImgBuffGetToolLegendBkgColor(B)) : uint32_t(clNone);
}

void ImgToolsSetToolLegendFontColor(uint32_t Value, bool Refresh)
{
    if (const PImgBuffer B = ImgToolsViewBuff()) {
        ImgBuffSetToolLegendFontColor(B, int32_t(Value));
        Done(B, Refresh);
    }
}

uint32_t ImgToolsGetToolLegendFontColor()
{
    const PImgBuffer B = ImgToolsViewBuff();
    return B ? uint32_t(ImgBuffGetToolLegendFontColor(B)) : 0x00FF00u;
}

void ImgToolsSetToolLegendFontSize(int32_t Value, bool Refresh)
{
    if (const PImgBuffer B = ImgToolsViewBuff()) {
        ImgBuffSetToolLegendFontSize(B, Value);
        Done(B, Refresh);
    }
}

int32_t ImgToolsGetToolLegendFontSize()
{
    const PImgBuffer B = ImgToolsViewBuff();
    return B ? ImgBuffGetToolLegendFontSize(B) : 14;
}

void ImgToolsSetToolLegendFontName(const QString &Value, bool Refresh)
{
    if (const PImgBuffer B = ImgToolsViewBuff()) {
        ImgBuffSetToolLegendFontName(B, Value);
        Done(B, Refresh);
    }
}

QString ImgToolsGetToolLegendFontName()
{
    const PImgBuffer B = ImgToolsViewBuff();
    return B ? ImgBuffGetToolLegendFontName(B) : QString();
}

void ImgToolsSetToolLegendFontStyle(uint8_t Value, bool Refresh)
{
    if (const PImgBuffer B = ImgToolsViewBuff()) {
        ImgBuffSetToolLegendFontStyle(B, Value);
        Done(B, Refresh);
    }
}

uint8_t ImgToolsGetToolLegendFontStyle()
{
    const PImgBuffer B = ImgToolsViewBuff();
    return B ? ImgBuffGetToolLegendFontStyle(B) : 0;
}

void ImgToolsSetLabelTransparency(int32_t Level, bool Refresh)
{
    // The transparency is one value for the whole program, so it is set even when no image is
    // open. The repaint then covers the active image of the view buffer and that of the FFT
    // buffer.
    BufPxlSetLabelTransparency(Level);
    if (!Refresh)
        return;
    RepaintActive(ImgToolsViewBuff());
    RepaintActive(BufferNamed("FFT"));
}

// ---------------------------------------------------------------------------
// Magnifier

void ImgToolsSetMagnCoordCursorVis(bool Value)
{
    // The magnifier setters tell the row in any case but change the setting only if a view buffer
    // exists. They have no Refresh argument and post no redraw themselves.
    Row("Magnifier.Coord.Cursor.Visible", [&](TImgToolsRows &R, const QString &K) { R.RowBoolean(K, Value); });
    if (const PImgBuffer B = ImgToolsViewBuff())
        ImgBuffSetMagnCursorVis(B, Value);
}

void ImgToolsSetMagnCoordRectVis(bool Value)
{
    Row("Magnifier.Coord.Rect.Visible", [&](TImgToolsRows &R, const QString &K) { R.RowBoolean(K, Value); });
    if (const PImgBuffer B = ImgToolsViewBuff())
        ImgBuffSetMagnRectVis(B, Value);
}

void ImgToolsSetMagnWidthVis(bool Value)
{
    Row("Magnifier.Width.Visible", [&](TImgToolsRows &R, const QString &K) { R.RowBoolean(K, Value); });
    if (const PImgBuffer B = ImgToolsViewBuff())
        ImgBuffSetMagnWidthVis(B, Value);
}

// ---------------------------------------------------------------------------
// Rulers and printing

bool ImgToolsGetRulerVisible(PImgBuffer Buff) { return HasImages(Buff) && Buff->RulerViewProps.RulerVisible; }

void ImgToolsSetRulerVisible(PImgBuffer Buff, bool Visible)
{
    if (HasImages(Buff))
        ImgBuffSetRulerVisible(Buff, Visible);
}

uint32_t ImgToolsGetRulerColor(PImgBuffer Buff)
{
    return HasImages(Buff) ? uint32_t(Buff->RulerViewProps.RulerColor) : 0xFFFFFFu;
}

void ImgToolsSetRulerColor(PImgBuffer Buff, uint32_t Color)
{
    if (HasImages(Buff))
        ImgBuffSetRulerColor(Buff, int32_t(Color));
}

int32_t ImgToolsGetPrintToolMode(PImgBuffer Buff)
{
    // Answers -1 when there are no images, and ImgToolsPropsFill hands that on to the row as the
    // choice index.
    return HasImages(Buff) ? Buff->ToolLegendViewProps.nToolPrintMode : -1;
}

void ImgToolsSetPrintToolMode(PImgBuffer Buff, int32_t Mode)
{
    if (HasImages(Buff))
        Buff->ToolLegendViewProps.nToolPrintMode = Mode;
}

bool ImgToolsGetMarkActTool(PImgBuffer Buff) { return HasImages(Buff) && Buff->ToolLegendViewProps.bIsMarkActTool; }

void ImgToolsSetMarkActTool(PImgBuffer Buff, bool Mark)
{
    if (HasImages(Buff))
        Buff->ToolLegendViewProps.bIsMarkActTool = Mark;
}

// ---------------------------------------------------------------------------
// Program-wide drawing options

void ImgToolsSetThickLines(bool On, bool Refresh)
{
    if (IsThickTools != On)
        IsThickTools = On;
    // The redraw follows Refresh alone, so it is posted even if the option already had this value.
    // ImgToolsSetFillTransparency behaves differently and returns early.
    if (Refresh)
        RedrawProgramBuffers();
}

bool ImgToolsGetThickLines() { return IsThickTools; }

void ImgToolsSetFilling(bool On, bool Refresh)
{
    if (BufPxlTranslucentFill != On)
        BufPxlTranslucentFill = On;
    if (Refresh)
        RedrawProgramBuffers();
}

bool ImgToolsGetFilling() { return BufPxlTranslucentFill; }

void ImgToolsSetFillTransparency(int32_t Percent, bool Refresh)
{
    // An unchanged percentage ends the call here, so nothing is redrawn even with Refresh set.
    if (Percent == BufPxlFillTransparency)
        return;
    BufPxlFillTransparency = Percent;
    if (Refresh)
        RedrawProgramBuffers();
}

int32_t ImgToolsGetFillTransparency() { return BufPxlFillTransparency; }

void ImgToolsOnFillTransparency(int32_t Percent)
{
    // The setter tells no row, so the form is filled again afterwards; in the other order it would
    // show the old percentage.
    ImgToolsSetFillTransparency(Percent, true);
    ImgToolsPropsFill();
}

void ImgToolsSetToolsBound(bool On)
{
    // The default is changed even without an image; the view buffer, if there is one, keeps its
    // own flag, and that flag is what the View.BoundMode row shows.
    DefToolsBound = On;
    if (const PImgBuffer B = ImgToolsViewBuff())
        B->bIsToolsBound = On;
}

// ---------------------------------------------------------------------------
// Overlay, microscope information, image status

void ImgToolsSetOverlayColor(uint32_t Color)
{
    // The overlay colour belongs to a single image, so nothing happens unless the view buffer has
    // a valid active one.
    const int32_t N = ImgToolsViewImage();
    if (N < 0)
        return;
    const PImgBuffer B = ImgToolsViewBuff();
    ImgSetOverlayColor(B, N, Color);
    // The overlay is set again with its present visibility and type, so that only the colour
    // differs.
    ImgWndSetOverlay(B, N, false, ImgIsOverlayVisible(B, N), ImgGetOverlayType(B, N));
}

void ImgToolsSetEmInfoVisible(bool Visible)
{
    if (const PImgBuffer B = ImgToolsViewBuff())
        ImgBuffSetEmInfoVisible(B, Visible);
}

namespace {

// Item picks the flag to change. The flags are shared by the whole program, so the change is kept
// even when there is no image to repaint.
void SetStatus(bool TImgStatusView::*Item, bool On)
{
    ImgStatusView.*Item = On;
    RepaintActive(ImgToolsViewBuff());
}

} // namespace

void ImgToolsSetStatusMagn(bool On) { SetStatus(&TImgStatusView::Magn, On); }
void ImgToolsSetStatusHV(bool On) { SetStatus(&TImgStatusView::HighVoltage, On); }
void ImgToolsSetStatusEnergyLoss(bool On) { SetStatus(&TImgStatusView::EnergyLoss, On); }
void ImgToolsSetStatusToolInfo(bool On) { SetStatus(&TImgStatusView::ToolInfo, On); }

// ---------------------------------------------------------------------------
// The form's rows from the settings

void ImgToolsPropsFill()
{
    if (!ImgToolsRows)
        return;
    TImgToolsRows &R = *ImgToolsRows;
    const auto K = [](const char *Ident) { return QString::fromLatin1(Ident); };
    // Without an image the rows take neutral values: the fallbacks.
    const PImgBuffer B = ImgToolsViewBuff();
    const int32_t N = ImgToolsViewImage();
    // The references below are bound to these default objects when there is no buffer, which lets
    // the rows be filled without a null test on each line. They are static so that they are built
    // only once.
    static const TToolLegendViewProps NoLegend;
    static const TScaleViewProps NoScale;
    static const TMagnifierViewProps NoMagn;
    const TToolLegendViewProps &L = B ? B->ToolLegendViewProps : NoLegend;
    const TScaleViewProps &S = B ? B->ScaleViewProps : NoScale;
    const TMagnifierViewProps &M = B ? B->MagnifierViewProps : NoMagn;

    // The test of N comes first and keeps the image functions from being called with a null buffer
    // or an index of -1.
    R.RowBoolean(K("Overlay.Visible"), N >= 0 && ImgIsOverlayVisible(B, N));
    R.RowColor(K("Overlay.Color"), N >= 0 ? ImgGetOverlayColor(B, N) : uint32_t(clNone));

    R.RowBoolean(K("Legend.Show"), L.bIsPaintToolLegend);
    R.RowBoolean(K("Legend.PrmNameVisible"), L.bIsPaintToolPrmName);
    R.RowBoolean(K("Legend.SizeVisible"), L.bIsPaintToolLen);
    R.RowBoolean(K("Legend.AreaVisible"), L.bIsPaintToolArea);
    R.RowBoolean(K("Legend.SumVisible"), L.bIsPaintToolSum);
    R.RowBoolean(K("Legend.Unit.Visible"), L.bIsPaintToolLegUns);
    R.RowColor(K("Legend.Background.Color"), uint32_t(L.ToolLegendBkgColor));
    R.RowInteger(K("Legend.Transparent"), BufPxlLabelTransparency);
    R.RowChoiceText(K("Legend.Font.Name"), L.ToolLegendFontName);
    R.RowInteger(K("Legend.Font.Size"), L.ToolLegendFontSize);
    R.RowColor(K("Legend.Font.Color"), uint32_t(L.ToolLegendFontColor));
    // The style is a set of bits, and each of the four rows shows one of them.
    R.RowBoolean(K("Legend.Font.Style.Bold"), L.ToolLegendFontStyle & fsBold);
    R.RowBoolean(K("Legend.Font.Style.Italic"), L.ToolLegendFontStyle & fsItalic);
    R.RowBoolean(K("Legend.Font.Style.Underline"), L.ToolLegendFontStyle & fsUnderline);
    R.RowBoolean(K("Legend.Font.Style.StrikeOut"), L.ToolLegendFontStyle & fsStrikeOut);

    // The begin and end calls must stay paired and name the same page.
    R.RowsBeginUpdate(K("View"));
    R.RowBoolean(K("View.Thick"), ImgToolsGetThickLines());
    R.RowBoolean(K("View.Filling.OnOff"), ImgToolsGetFilling());
    R.RowInteger(K("View.Filling.Transparent"), ImgToolsGetFillTransparency());
    R.RowBoolean(K("View.BoundMode"), B && B->bIsToolsBound);
    R.RowsEndUpdate(K("View"));

    R.RowBoolean(K("EmInfo.Show"), B && ImgBuffIsActive(B));
    // These values are read without a buffer, so the rows show the real settings even when no
    // image is open.
    R.RowBoolean(K("EmInfo.ShowImgName"), EmInfoGetShowImgName());
    R.RowBoolean(K("EmInfo.ShowMicName"), EmInfoGetShowMicName());
    R.RowBoolean(K("EmInfo.ShowDate"), EmInfoGetShowDate());
    R.RowBoolean(K("EmInfo.ShowMagn"), EmInfoGetShowMagn());
    R.RowBoolean(K("EmInfo.ShowHighVoltage"), EmInfoGetShowHighVoltage());
    R.RowBoolean(K("EmInfo.ShowEnergyLoss"), EmInfoGetShowEnergyLoss());
    R.RowBoolean(K("EmInfo.ShowMetricLine"), EmInfoGetShowMetricLine());
    R.RowBoolean(K("EmInfo.ShowComment"), EmInfoGetShowComment());
    R.RowChoiceText(K("EmInfo.Font.Name"), EmInfoGetFontName());
    R.RowInteger(K("EmInfo.Font.Size"), EmInfoGetFontSize());
    R.RowBoolean(K("EmInfo.ShowLogo"), EmInfoGetShowLogo());
    R.RowText(K("EmInfo.Logo.Picture"), EmInfoGetLogoName());

    R.RowBoolean(K("ImgStatus.Magn"), ImgStatusView.Magn);
    R.RowBoolean(K("ImgStatus.HV"), ImgStatusView.HighVoltage);
    R.RowBoolean(K("ImgStatus.EnergyLoss"), ImgStatusView.EnergyLoss);
    R.RowBoolean(K("ImgStatus.ToolInfo"), ImgStatusView.ToolInfo);

    // The Metric tool's own values, not its look while it is selected.
    const int32_t Mt = N >= 0 ? ImgToolFindMetric(B, N) : -1;
    // Null when there is no image or the image has no Metric tool. The colour and font size rows
    // then take the values kept in the buffer's scale properties, or the defaults if there is no
    // buffer either.
    const PToolImg Metric = Mt >= 0 ? ImgToolGet(B, N, Mt) : nullptr;
    R.RowBoolean(K("Scale.Visible"), S.bIsScaleVis);
    // Without an image the code is taken as 1, which shows as choice 0.
    R.RowChoice(K("Scale.Position"), ImgToolsScaleChoiceOfCode(N >= 0 ? ImgToolGetScalePosition(B, N) : 1));
    R.RowChoice(K("Scale.Orientation"), S.ScaleOrient);
    R.RowChoice(K("Scale.Style"), N >= 0 ? ImgToolGetScaleStyle(B, N) : 0);
    R.RowInteger(K("Scale.Thick"), S.ScaleThick + 1);
    R.RowInteger(K("Scale.Width"), N >= 0 ? ImgToolGetScaleWidth(B, N) : 2);
    R.RowInteger(K("Scale.Height"), S.ScaleHeight);
    R.RowColor(K("Scale.Color"), Metric ? Metric->Color : uint32_t(S.ScaleColor));
    R.RowInteger(K("Scale.Font.Size"), Metric ? Metric->FontSize : S.ScaleFontSize);
    R.RowColor(K("Scale.Font.Color"), Metric ? Metric->FontColor : uint32_t(S.ScaleFontColor));
    R.RowColor(K("Scale.Background.Color"), Metric ? Metric->BkgColor : uint32_t(S.ScaleBkgrColor));
    R.RowBoolean(K("Scale.BarBkgVis"), S.ScaleBarBkgVis != 0);
    R.RowBoolean(K("Scale.TxtBkgVis"), S.ScaleTxtBkgVis != 0);

    R.RowBoolean(K("Magnifier.Width.Visible"), M.MagnWidthVis != 0);
    R.RowBoolean(K("Magnifier.Coord.Rect.Visible"), M.MagnCoordRectVis != 0);
    R.RowBoolean(K("Magnifier.Coord.Cursor.Visible"), M.MagnCoordCursorVis != 0);

    R.RowBoolean(K("Rulers.Visible"), ImgToolsGetRulerVisible(B));
    R.RowColor(K("Rulers.Color"), ImgToolsGetRulerColor(B));

    R.RowBoolean(K("Print.MarkActiveTool"), ImgToolsGetMarkActTool(B));
    R.RowChoice(K("Print.ToolMode"), ImgToolsGetPrintToolMode(B));
}

// Makes a 256 by 256 logo from a picture of any size, keeping its proportions and centring it on
// white. A 512 by 128 picture has a zoom of 0.5, becomes 256 by 64 and is drawn at 0, 96. Smaller
// pictures are enlarged: 64 by 32 becomes 256 by 128.
QImage ImgToolsLogoFit(const QImage &Picture)
{
    constexpr int32_t Side = 256;
    QImage Logo(Side, Side, QImage::Format_RGB32);
    Logo.fill(Qt::white);
    // A null picture gives a plain white logo; leaving here also avoids dividing by a zero size
    // below.
    if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
        return Logo;
    const double Zoom = double(Side) / std::max(Picture.width(), Picture.height());
    // At least one pixel is kept for very narrow or flat pictures. At 2000 by 2 the zoom is 0.128
    // and the height would round to 0, which would leave no image to draw.
    const int32_t W = std::max(1, int32_t(std::lround(Picture.width() * Zoom)));
    const int32_t H = std::max(1, int32_t(std::lround(Picture.height() * Zoom)));
    // W and H already carry the proportions, so Qt is told not to adjust them again; the offsets
    // below count on exactly this size.
    const QImage Small = Picture.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter P(&Logo);
    P.drawImage((Side - W) / 2, (Side - H) / 2, Small);
    return Logo;
}
