// The Measurement window's logic over tools of any content: a tools stream
// read into a 64 x 64 image, each tool's rows, region and summary row taken,
// and a value from the bytes (and NaN, infinities, 1e308) typed into every
// editable row. No typed value may move a coordinate beyond ten image sizes.
#include "FuzzEntry.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/Measuring_U.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

PImgBuffer FuzzMeasureImage()
{
    static tImgBuff *B = [] {
        auto *Buff = new tImgBuff;
        ImgBuffCreate(Buff, 1, 64, 64, QStringLiteral("FUZZMEASURE"), itWord, false);
        std::atexit([] {
            ImgBuffDestroy(B);
            delete B;
        });
        return Buff;
    }();
    return B;
}

std::vector<TDoublePoint> Points(PImgBuffer B, int32_t Tool)
{
    TDynDoublePointArr P;
    ImgToolGetDblPoints(B, 0, Tool, P);
    return {P.begin(), P.end()};
}

} // namespace

int FuzzMeasureTool(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    const PImgBuffer B = FuzzMeasureImage();
    ImgToolReadFile(B, 0, {}, false, Dev);
    const PImgBuffer Saved = ActImgBuff;
    ActImgBuff = B;
    double Typed = 5;
    if (Size >= 8)
        std::memcpy(&Typed, Data + Size - 8, 8);
    const double Values[] = {Typed, std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY, 1e308, 0};
    int32_t Count = 0;
    ImgToolCount(B, 0, -1, -1, Count);
    for (int32_t T = 0; T < Count && T < 40; ++T) {
        const int32_t Type = ImgToolGetType(B, 0, T);
        if (Type < 0)
            continue;
        ImgSlot(B, 0).OprHdrImg.CurrTypeTool = Type;
        ImgToolActivate(B, 0, T);
        TMeasureActive A;
        MeasureActiveValues(B, 0, true, A);
        MeasureAddToolRow(B, 0, T, true);
        for (const TMeasureRowDef &R : MeasureRowDefs) {
            if (R.ReadOnly || R.Kind == mrCount)
                continue;
            for (const double V : Values) {
                const std::vector<TDoublePoint> Before = Points(B, T);
                bool Repaint = false;
                MeasureApplyValue(B, 0, QLatin1String(R.Ident), V, Repaint);
                const std::vector<TDoublePoint> After = Points(B, T);
                // Only a coordinate the value changed counts: a Rectangle's
                // edge typed anew leaves its far other edges where they were.
                for (size_t k = 0; k < After.size(); ++k) {
                    const bool New = k >= Before.size();
                    if (((New || After[k].X != Before[k].X) && !MeasureInImageRange(B, 0, After[k].X, 0)) ||
                        ((New || After[k].Y != Before[k].Y) && !MeasureInImageRange(B, 0, 0, After[k].Y)))
                        std::abort();
                }
            }
        }
    }
    MeasureRowList.clear();
    ImgToolListSetLength(B, 0, 0);
    ActImgBuff = Saved;
    return 0;
}
