// The panorama align engine: a scheme, the overlap, a grid and the tiles'
// pixels (up to 64 x 64) taken from the bytes, then the whole align and the
// gray-level correction of the placed tiles; and the panorama settings file.
#include "FuzzEntry.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_U.h"
#include "panorama/PanormTiles_L.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

int FuzzPanoramaEngine(const uint8_t *Data, size_t Size)
{
    Panorm2Init();
    TPnrmScheme &S = *PnrmCurScheme;
    S.nPnrmZoomLevelNum = FuzzTake<uint8_t>(Data, Size) % 5;
    S.arrPnrmZoomLevelsValue.clear();
    for (int32_t L = 0; L < 4; ++L)
        S.arrPnrmZoomLevelsValue.push_back(int8_t(FuzzTake<uint8_t>(Data, Size)));
    S.arrPnrmZoomLevelsValue.resize(size_t(FuzzTake<uint8_t>(Data, Size) % 5));
    S.arrPredFilterList.assign(size_t(FuzzTake<uint8_t>(Data, Size) % 3), TPnrmFilter(FuzzTake<uint8_t>(Data, Size) % 2));
    S.nPnrmPredFilterNum = int32_t(S.arrPredFilterList.size());
    S.nFilterRaduisAperture = int8_t(FuzzTake<uint8_t>(Data, Size)) % 6;
    const uint8_t Flags = FuzzTake<uint8_t>(Data, Size);
    S.nPnrmZoomType = TPanormZoom(Flags & 1);
    S.bPnrmZeroMean = Flags & 2;
    S.PnrmContrastCalcType = TPnrmContrastCalcType((Flags >> 2) % 3);
    S.PnrmContrastCoeffsType = TPnrmContrastCoeffsType((Flags >> 4) & 1);
    S.bNormalizeContrastCoeffs = Flags & 32;
    S.nLevelForFindContrast = int8_t(FuzzTake<uint8_t>(Data, Size)) % 5;
    PnrmGrayLevelCalcType = TGrayLevelCorrCalcCoeffsType(FuzzTake<uint8_t>(Data, Size) % 4);
    ThreadsCountMax = int32_t(FuzzTake<uint8_t>(Data, Size) % 6) - 1;
    const int32_t SavedOverlap = Overlapping;
    Overlapping = FuzzTake<uint8_t>(Data, Size) % 41;
    const int32_t Nx = 1 + FuzzTake<uint8_t>(Data, Size) % 4, Ny = 1 + FuzzTake<uint8_t>(Data, Size) % 4;
    const int32_t W = 1 + FuzzTake<uint8_t>(Data, Size) % 64, H = 1 + FuzzTake<uint8_t>(Data, Size) % 64;
    constexpr int32_t Types[4] = {itByte, itWord, itFloat32, itFloat64};
    const int32_t Type = Types[FuzzTake<uint8_t>(Data, Size) % 4];

    const PImgBuffer Saved = ActImgBuff;
    auto B = std::make_unique<tImgBuff>();
    if (ImgBuffCreate(B.get(), Nx * Ny, W, H, QStringLiteral("PNRMFUZZ"), Type, false)) {
        ActImgBuff = B.get();
        PanormInit();
        size_t K = 0;
        for (int32_t I = 0; I < Nx * Ny; ++I) {
            const int32_t A = ImgGetDataHandle(B.get(), I);
            const TArrSession Session(A, ArrSessionWrite);
            for (int32_t Y = 0; Y < H; ++Y)
                for (int32_t X = 0; X < W; ++X, ++K)
                    ArrPutDoubleXY(A, X, Y, Size ? Data[K % Size] * 37 % 251 : 0);
        }
        PanormPlace(Nx, Ny, 0, 0);
        try {
            QString Reason;
            PanormAlignRun(nullptr, Reason);
            // As the window lays the tiles out after aligning.
            for (int32_t T = 0; T < PnrmTileCount; ++T)
                PanormSetTileRect(T, false);
            PanormCalcMergeStripes();
            PanormGrayCoeffs(false);
            PanormGrayLeveling(false);
            PanormGrayCoeffs(false);
            PanormGrayLeveling(true);
        } catch (const EPictoraError &) {
        }
        PanormReset();
        PanormInit();
        ActImgBuff = Saved;
        PnrmItems.clear();
    }
    ImgBuffDestroy(B.get());
    Overlapping = SavedOverlap;
    Panorm2Init();
    return 0;
}

// A panorama settings file from the bytes, then a placement of the grid it
// names and the reset of the tile tables: the grid and overlap must come
// back within the tables.
int FuzzPanoramaSettings(const uint8_t *Data, size_t Size)
{
    static QTemporaryDir Dir;
    const QString Name = Dir.filePath(QStringLiteral("Panorama_1.xml"));
    {
        QFile F(Name);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        F.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    PanormConfigDefaults();
    // The reopening of a stored window is posted; nothing here delivers it.
    EvtDisable();
    PanormLoadConfig(Name);
    EvtEnable();
    if (NxPnrm < 1 || NyPnrm < 1 || int64_t(NxPnrm) * NyPnrm > PnrmMaxTiles || Overlapping < 0 || Overlapping > 30 ||
        PnrmPlaceOrder < 0 || PnrmPlaceOrder > 3 || !PanormZoomStored(ZoomPnrm))
        std::abort();
    const int32_t N = std::min(NxPnrm * NyPnrm, 64);
    const PImgBuffer Saved = ActImgBuff;
    auto B = std::make_unique<tImgBuff>();
    if (ImgBuffCreate(B.get(), N, 2, 2, QStringLiteral("PNRMCFG"), itByte, false)) {
        ActImgBuff = B.get();
        PanormInit();
        // A grid of more images than made here only resets the tables.
        if (N == NxPnrm * NyPnrm && PanormCheckPlace(NxPnrm, NyPnrm, false)) {
            PanormPlace(NxPnrm, NyPnrm, 0, PnrmPlaceOrder);
            PanormSetNominalShifts(Overlapping);
        }
        PanormReset();
        PanormInit();
        ActImgBuff = Saved;
    }
    ImgBuffDestroy(B.get());
    PanormConfigDefaults();
    return 0;
}
