/*
 * Computes one image of a buffer from one or two others: a copy, pixel-by-pixel arithmetic with an
 * image or a number, or an inverted range. ImgBuffCalculate checks the request, chooses the item
 * type and passes a lambda with the arithmetic to CalcInto, which prepares the result's array and
 * runs it. Header data then follows the pixels, statistics are rebuilt, and events go out last,
 * when the result is complete. A refused request leaves before the result is touched.
 */
#include "gallery/ImgBuff_U.h"

#include "core/Array_L.h"
#include "core/Extension_L.h"
#include "core/MatFun_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ArrPixel_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Shows the translated text and yields false, so that a check can report and leave in one return
// statement.
bool CalcRefuse(const char *Text)
{
    MsgError({LngTranslate(QString::fromLatin1(Text))});
    return false;
}

// A null result is no error: ImgBuffCalculate reads it as "no two-operand function" and takes the
// copy or inversion path.
TMathFunc2 CalcFunction(int32_t Operation)
{
    switch (Operation) {
    case icoAdd:
        return &MathSafeAdd;
    case icoSub:
        return &MathSafeSub;
    case icoMul:
        return &MathSafeMul;
    case icoDiv:
        return &MathSafeDiv;
    default:
        return nullptr;
    }
}

// The result's pixels become what Compute writes into an array of Type at
// Img1's size. A result that is also an operand and changes its type is
// computed aside first, so that no operand is converted before it is read.
template <class F>
bool CalcInto(PImgBuffer B, int32_t Img1, int32_t Result, int32_t Type,
              std::initializer_list<int32_t> Operands, F &&Compute)
{
    int32_t W = 0, H = 0;
    ImgGetSize(B, Img1, W, H);
    tImg &R = ImgSlot(B, Result);
    const bool Retype = ArrGetItemType(R.hImgZ) != Type;
    // Operands holds array handles, not image indexes, so they are compared with the result's own
    // handle.
    const bool Aliased = std::find(Operands.begin(), Operands.end(), R.hImgZ) != Operands.end();
    if (Retype && Aliased) {
        TArrOwner Scratch;
        // Compute runs before the result is resized, so a failure here leaves its pixels alone.
        // The size is raised to at least 1 x 1 for an image without pixels.
        if (!Scratch.Create(std::max(W, 1), std::max(H, 1), 1, Type) || !Compute(Scratch.Handle()))
            return false;
        return ImgSetSize(B, Result, W, H, Type) && ArrCopySameCount(R.hImgZ, Scratch.Handle());
    }
    // An operand that is also the result already has the wanted type here, and the caller has
    // matched the sizes, so this relies on ImgSetSize keeping its pixels.
    return ImgSetSize(B, Result, W, H, Type) && Compute(R.hImgZ);
}

// A result of operands that agree on their pixel size measures as they do;
// otherwise it keeps its own.
void CalcKeepPixelSize(PImgBuffer B, int32_t Result, std::initializer_list<int32_t> Operands)
{
    // The list must not be empty; the callers pass one or two images.
    const int32_t First = *Operands.begin();
    const double Sx = ImgGetPixelSizeX(B, First), Sy = ImgGetPixelSizeY(B, First);
    for (const int32_t I : Operands)
        if (ImgGetPixelSizeX(B, I) != Sx || ImgGetPixelSizeY(B, I) != Sy)
            return;
    // Read before the setters run, because the result may itself be the first operand.
    const int32_t Ux = ImgSlot(B, First).DataHdrImg.UnitX, Uy = ImgSlot(B, First).DataHdrImg.UnitY;
    ImgSetPixelSizeX(B, Result, Sx);
    ImgSetPixelSizeY(B, Result, Sy);
    ImgSetUnitX(B, Result, Ux);
    ImgSetUnitY(B, Result, Uy);
}

} // namespace

// The larger type code wins, so the order in which the item types are numbered decides the
// outcome.
int32_t ImgCalcResultType(int32_t Type1, int32_t Type2) { return std::max(Type1, Type2); }

bool ImgBuffCalculate(PImgBuffer Buff, int32_t Img1, int32_t Img2, int32_t Result, int32_t Operation,
                      bool SecondIsImage, double Value)
{
    // Img2 is not tested here, because it matters only when an image is the second operand.
    if (!Buff || !ImgIndexValid(Buff, Img1) || !ImgIndexValid(Buff, Result) || Operation < icoCopy ||
        Operation > icoNeg)
        return false;
    if (Operation == icoCopy && Img1 == Result) {
        MouseSetDefault();
        return CalcRefuse("<$Can not copy image to itself.$>");
    }
    // Tested before anything is written, and for the copy as well.
    if (ImgIsLocked(Buff, Result))
        return CalcRefuse("<$Locked image can not be modified.$>");
    const TMathFunc2 Fn = CalcFunction(Operation);
    const bool WithImage = Fn && SecondIsImage;
    const int32_t A = ImgGetDataHandle(Buff, Img1);
    int32_t B = -1;
    if (WithImage) {
        if (!ImgIndexValid(Buff, Img2))
            return false;
        B = ImgGetDataHandle(Buff, Img2);
        if (!ArrSameDims(A, B))
            return CalcRefuse("<$Sizes of arguments are not equal!$>");
    }

    const auto Cursor = MouseHourGlass();
    // A copy ends here and skips the header, statistics and event steps below.
    if (Operation == icoCopy)
        return ImgCopyFrom(Buff, Buff, Result, Img1);

    const int32_t Type1 = ArrGetItemType(A);
    bool Done = false;
    if (WithImage) {
        const int32_t T = ImgCalcResultType(Type1, ArrGetItemType(B));
        Done = CalcInto(Buff, Img1, Result, T, {A, B},
                        [&](int32_t Dst) { return ArrCombine(Dst, A, B, Fn); });
        if (Done) {
            CalcKeepPixelSize(Buff, Result, {Img1, Img2});
            ImgSetNumBits(Buff, Result, ImgGetNumBits(Buff, Img2));
            // Only the pixel-width bits: a diffraction or Fourier image stays one.
            if (const int32_t Width = ImgPixelFormatFlag(T))
                ImgSetFileFlags(Buff, Result, (ImgGetFileFlags(Buff, Result) & ~fhiDataBits) | Width);
        }
    } else if (Fn) {
        // A fractional operand needs a floating result: 2.5 gives itFloat64, while 2.0 keeps the
        // type of Img1. NaN differs from itself and so gives itFloat64 too.
        const int32_t T = Value != std::trunc(Value) ? int32_t(itFloat64) : Type1;
        Done = CalcInto(Buff, Img1, Result, T, {A},
                        [&](int32_t Dst) { return ArrCombineScalar(Dst, A, Value, Fn); });
        if (Done) {
            CalcKeepPixelSize(Buff, Result, {Img1});
            ImgCopyNameInBuff(Buff, Result, Img1);
        }
    } else {
        Done = CalcInto(Buff, Img1, Result, Type1, {A}, [&](int32_t Dst) { return ArrInvertRange(Dst, A); });
        // An inversion in place already has its own header, extension and name.
        if (Done && Result != Img1) {
            tImg &R = ImgSlot(Buff, Result);
            const tImg &S = ImgSlot(Buff, Img1);
            ImgCopyHeader(Buff, Result, Buff, Img1);
            if (!R.DataHdrImg.Extension && S.DataHdrImg.Extension)
                ExtContainerCreate(R.DataHdrImg.Extension);
            ExtContainerCopy(R.DataHdrImg.Extension, S.DataHdrImg.Extension, tCopyParams());
            ImgSetNumBits(Buff, Result, ImgGetNumBits(Buff, Img1));
            ImgCopyFileHdr(Buff, Result, Buff, Img1);
        }
    }
    // Done even after a failure, since CalcInto may have resized or partly written the result by
    // then.
    ImgSetStatDefined(Buff, Result, false);
    ImgSetHistDefined(Buff, Result, false);
    if (!Done)
        return false;

    if (Result != Img1)
        ImgSetPaletteIndex(Buff, Result, ImgSlot(Buff, Img1).DataHdrImg.IndexPalette);
    ImgSetDriftShift(Buff, Result, 0, 0);
    // The statistics come before the preview, which is built from them.
    ImgUpdateStat(Buff, Result);
    bool Moved = false;
    ImgToolResetOutside(Buff, Result, -1, -1, Moved);
    ImgBuffActivate(Buff, Result, 0);
    if (ImgListShowPreview)
        ImgPreviewFromStat(Buff, Result);
    ImgBuffUpdateListBox(Buff);
    EvtPostBuf(Buff, EvtBufImgResized, Result);
    EvtPostBuf(Buff, EvtBufHistRefresh, Result);
    EvtPostBuf(Buff, EvtBufImgCleared, Result);
    return true;
}
