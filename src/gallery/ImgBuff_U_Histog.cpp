/*
 * Serves the contrast and histogram controls: it switches the contrast mode, words the visible
 * range, applies a range to images and draws the histogram. The buffer's ContrastMode is the
 * shared state; ImgBuffChangeContrastMode sets it through ImgBuffSetContrastMode, while
 * ImgBuffHistogAction only borrows it and puts the old value back. Windows learn of a new range
 * through posted events. The last functions keep a list of mode captions in step with that mode,
 * using the mode number as the row.
 */
#include "gallery/ImgBuff_U.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

// Called with the buffer and its active image when the magnifier mode is chosen; it may stay
// empty.
std::function<void(PImgBuffer, int32_t)> ImgBuffMagnShowHook;

namespace {

// Set while ImgBuffHistogAction runs, so that a nested call returns at once. It is one flag for
// all buffers.
bool HistogActionBusy = false;

// Rounded (halves to even) and saturated at about the 64-bit limits.
int64_t SatInt(double V) { return int64_t(std::clamp(std::nearbyint(V), -9.2e18, 9.2e18)); }

// NaN stays NaN.
QString RoundedText(double V) { return std::isnan(V) ? QStringLiteral("NaN") : QString::number(SatInt(V)); }

// The share of Full in whole percent: 1024 of 4096 gives 25. NaN passes through, so it must be
// tested for before a conversion to an integer.
double RoundedPercent(double V, double Full) { return std::nearbyint(MathSafeMul(MathSafeDiv(V, Full), 100)); }

} // namespace

void ImgBuffChangeContrastMode(PImgBuffer Buff, int32_t Mode)
{
    const int32_t A = Buff ? ImgBuffGetActive(Buff) : -1;
    if (!Buff || !ImgIndexValid(Buff, A))
        return;
    const tImgToolState *State = ImgToolStateGet();
    // A negative cursor type means that the mode leaves the window's cursor as it is.
    const int32_t Cursor = ImgBuffContrastCursorType(Mode, State ? State->LastCursorType : 0);
    if (Cursor >= 0)
        ImgWndSetCursorType(Buff, A, Cursor);
    // The mode is set before the range is updated, so that the update works with the new mode.
    ImgBuffSetContrastMode(Buff, Mode, -1);
    ImgUpdateDisplayRange(Buff, A, Mode == cmCursor || Mode == cmColumn || Mode == cmLine || Mode == cmTool);
    if (Mode == cmMagnifier && ImgBuffMagnShowHook)
        ImgBuffMagnShowHook(Buff, A);
}

bool ImgBuffRangeTexts(PImgBuffer Buff, TImgBuffRangeTexts &Texts)
{
    // Cleared first, so a false return leaves no texts of an earlier image behind.
    Texts = TImgBuffRangeTexts();
    const int32_t A = Buff ? ImgBuffGetActive(Buff) : -1;
    if (!Buff || !ImgIndexValid(Buff, A))
        return false;
    double Min = 0, Max = 0;
    ImgGetVisRange(Buff, A, Min, Max);
    // Whole numbers for whole-number pixels; floats keep their fractions,
    // which rounding would turn -2.5 .. 4.5 into -2 .. 4.
    const int32_t Type = ArrGetItemType(ImgGetDataHandle(Buff, A));
    // The unary plus turns the lambda into a plain function pointer, which gives both branches the
    // same type.
    QString (*const Text)(double) = Type == itFloat32 || Type == itFloat64 || Type == itRGBF32
                                        ? +[](double V) { return FloatToStrF(V, ffGeneral, 7, 0); }
                                        : RoundedText;
    Texts.Min = Text(ImgCalibrateIntens(Buff, A, Min));
    // The midpoint is taken from the raw values and calibrated afterwards.
    Texts.Centre = Text(ImgCalibrateIntens(Buff, A, (Min + Max) / 2));
    Texts.Max = Text(ImgCalibrateIntens(Buff, A, Max));
    // 2^bits as a double: any bit count gives a finite or infinite divisor.
    const double Full = std::ldexp(1.0, std::clamp(ImgGetNumBits(Buff, A), -2000, 2000));
    // Percentages use the raw range, not the calibrated one. With 12 bits Full is 4096, so 1024 to
    // 2048 gives 25 and 50, and the centre is 75 / 2 = 37. That sum is formed in 128 bits because
    // two saturated values would overflow 64.
    const double PMin = RoundedPercent(Min, Full), PMax = RoundedPercent(Max, Full);
    Texts.PercentMin = RoundedText(PMin);
    Texts.PercentMax = RoundedText(PMax);
    // (pmin + pmax) div 2 of the saturated integers.
    Texts.PercentCentre = std::isnan(PMin) || std::isnan(PMax)
                              ? QStringLiteral("NaN")
                              : QString::number(int64_t((__int128(SatInt(PMin)) + SatInt(PMax)) / 2));
    return true;
}

void ImgBuffHistogAction(PImgBuffer Buff, int32_t Mode, bool Set, double Min, double Max)
{
    if (!Buff || HistogActionBusy || ImgBuffGetCount(Buff) < 1)
        return;
    HistogActionBusy = true;
    const int32_t Saved = Buff->ContrastMode;
    // Puts the mode back and clears the busy flag on every way out of the function.
    struct TRestore {
        PImgBuffer B;
        int32_t Mode;
        ~TRestore()
        {
            B->ContrastMode = Mode;
            HistogActionBusy = false;
        }
    } Restore{Buff, Saved};
    Buff->ContrastMode = Mode;
    const int32_t A = ImgBuffGetActive(Buff);
    if (ImgBCFormShowing() != 0 && ImgIndexValid(Buff, A))
        ImgSetHistDefined(Buff, A, false);
    // Collected before the loop, so the set stays fixed while ranges change; without a selection
    // the active image stands in.
    std::vector<int32_t> Targets;
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I)
        if (ImgIsSelected(Buff, I))
            Targets.push_back(I);
    if (Targets.empty() && ImgIndexValid(Buff, A))
        Targets.push_back(A);
    for (const int32_t I : Targets) {
        // Min and Max count only with Set; otherwise the range is worked out under the borrowed
        // mode.
        if (Set)
            ImgSetVisRange(Buff, I, Min, Max);
        else
            ImgUpdateDisplayRange(Buff, I, false);
        ImgBuffInvalidateListItem(Buff, I);
        EvtPostWnd(Buff, EvtWndRender, I);
        EvtPostBuf(Buff, EvtBufMagnifierRefresh, I);
        EvtPostBuf(Buff, EvtBufRangeChanged, I);
    }
    // Still runs under the borrowed mode, which is restored only when the function ends.
    ImgBuffRepaintHistogram();
}

QImage ImgBuffHistogramImage(PImgBuffer Buff, int32_t Height, const std::function<int32_t(int32_t)> &Scale,
                             uint32_t Face)
{
    const int32_t A = Buff ? ImgBuffGetActive(Buff) : -1;
    if (!Buff || !ImgIndexValid(Buff, A) || Height < 1)
        return QImage();
    // Posted after the early return, so each begin is followed by its end event.
    EvtPostBuf(Buff, EvtBufHistogPaintBegin, 0);
    const auto &Bins = ImgSlot(Buff, A).OprHdrImg.HistogVis;
    // The fullest inner bin reaches the top: the end bins hold the clipped
    // values, which would flatten everything else, and are not drawn.
    double Peak = 1;
    // Peak starts at 1, so an empty histogram does not divide by zero.
    for (size_t b = 1; b <= 254 && b < Bins.size(); ++b)
        Peak = std::max<double>(Peak, Bins[b]);
    const auto X = [&](int32_t B) { return Scale ? Scale(B) : B; };
    QImage Bmp(256, Height, QImage::Format_RGB32);
    // Face keeps red in its lowest byte, then green, then blue: 0x0000FF is pure red.
    Bmp.fill(QColor(Face & 0xFF, (Face >> 8) & 0xFF, (Face >> 16) & 0xFF));
    {
        // The enclosing block ends the painter before the image is returned.
        QPainter P(&Bmp);
        P.setPen(Qt::black);
        P.drawRect(0, -1, Bmp.width() + 1, Height + 1);
        for (int32_t b = 1; b <= 254; ++b) {
            // With Height 101 and Peak 200, a bin of 50 rises 25 pixels, from row 100 up to row
            // 75.
            const int32_t Y = (Height - 1) - int32_t(std::trunc(std::max<double>(Bins[size_t(b)], 0) / Peak * (Height - 1)));
            P.drawLine(X(b), Y, X(b), Height - 1);
        }
        P.setPen(Qt::red);
        // Red marks at the top and bottom show the middle of the range; the loop fills the gap
        // when Scale spreads the two bins apart.
        for (int32_t x = X(127); x <= X(128); ++x) {
            P.drawLine(x, 0, x, X(8));
            P.drawLine(x, Height, x, Height - X(8));
        }
    }
    EvtPostBuf(Buff, EvtBufHistogPaintEnd, 0);
    return Bmp;
}

QStringList ImgBuffContrastItems()
{
    QStringList Items;
    for (int32_t Mode = cmNone; Mode <= cmTool; ++Mode)
        Items << ImgContrastModeCaption(Mode);
    return Items;
}

bool ImgBuffShowContrastMode(PImgBuffer Buff, int32_t Count, int32_t &Index)
{
    if (!Buff || !ActImgBuff || Buff->NameBuff.compare(ActImgBuff->NameBuff, Qt::CaseInsensitive) != 0)
        return false;
    // A mode without a row falls back to cmCursor, for example mode 8 in a list of 8.
    Index = Buff->ContrastMode >= cmNone && Buff->ContrastMode < Count ? Buff->ContrastMode : cmCursor;
    return true;
}

void ImgBuffSetHandyEntry(QStringList &Items, int32_t &Current, bool Show)
{
    // The extra entry is the ninth, at index 8. Testing for exactly 8 or 9 items makes a repeated
    // call harmless.
    if (Show && Items.size() == 8) {
        Items << LngTranslate(QStringLiteral("<$Handy$>"));
    } else if (!Show && Items.size() == 9) {
        Items.removeAt(8);
        Current = cmCursor;
    }
}
