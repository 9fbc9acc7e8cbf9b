#pragma once
// Tiles cut from one smooth random texture at known places on a grid, with
// 10 % overlap, a known jitter and a little noise of their own, placed on
// the panorama grid of a test buffer.
#include "PanoramaTestBuffer.h"

#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormTiles_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace testutil {

inline uint32_t NoiseHash(uint32_t X)
{
    X ^= X >> 16;
    X *= 0x7feb352dU;
    X ^= X >> 15;
    X *= 0x846ca68bU;
    X ^= X >> 16;
    return X;
}

inline double NoiseUnit(int32_t I, int32_t J, uint32_t Seed)
{
    return NoiseHash(uint32_t(I) * 73856093U ^ uint32_t(J) * 19349663U ^ Seed) / 4294967296.0;
}

// Smooth random texture: value noise of four octaves, 0 .. about 1.
inline double SmoothTexture(int32_t X, int32_t Y)
{
    double V = 0, Amp = 0.5;
    for (const int32_t Cell : {32, 16, 8, 4}) {
        const int32_t I = int32_t(std::floor(double(X) / Cell)), J = int32_t(std::floor(double(Y) / Cell));
        const double FX = double(X) / Cell - I, FY = double(Y) / Cell - J;
        const double SX = FX * FX * (3 - 2 * FX), SY = FY * FY * (3 - 2 * FY);
        const auto L = [&](int32_t A, int32_t B) { return NoiseUnit(I + A, J + B, uint32_t(Cell)); };
        V += Amp * ((L(0, 0) * (1 - SX) + L(1, 0) * SX) * (1 - SY) + (L(0, 1) * (1 - SX) + L(1, 1) * SX) * SY);
        Amp /= 2;
    }
    return V;
}

// A 16-bit value of the texture, the source that tiles are cut from exactly.
inline double SourceValue(int32_t X, int32_t Y)
{
    return std::round(1000 + 3000 * SmoothTexture(X, Y));
}

// Nx x Ny tiles of 256 x 256 cut from the texture at the grid's places with
// 10 % overlap, each moved by a known jitter of up to 4 pixels and carrying
// 2 % noise of its own.
class TKnownPanorama {
public:
    static constexpr int32_t Side = 256, Step = Side - 26;
    TKnownPanorama(int32_t Nx, int32_t Ny, int32_t Type = itWord)
        : P(Nx * Ny, Side, Side, {}, Type)
    {
        for (int32_t T = 0; T < Nx * Ny; ++T) {
            const int32_t JX = int32_t(NoiseHash(uint32_t(T) * 2 + 1) % 9) - 4, JY = int32_t(NoiseHash(uint32_t(T) * 2 + 2) % 9) - 4;
            Cuts.push_back({(T % Nx) * Step + JX + 8, (T / Nx) * Step + JY + 8});
            const TPoint O = Cuts.back();
            P.FillImage(T, [&](int32_t X, int32_t Y) {
                const double Noise = (NoiseUnit(X, Y, 977U + uint32_t(T)) - 0.5) * 0.04;
                return std::round(1000 + 3000 * (SmoothTexture(O.X + X, O.Y + Y) + Noise));
            });
        }
        PanormPlace(Nx, Ny, 0, 0);
        Overlapping = 10;
    }
    // Every tile's mount shift against tile 0's is the cut's, within Slack.
    void ExpectFound(const char *What, int32_t Slack = 0) const
    {
        int32_t RX = 0, RY = 0;
        ImgGetMountShift(P.Buff, 0, RX, RY);
        for (int32_t T = 1; T < int32_t(Cuts.size()); ++T) {
            int32_t X = 0, Y = 0, CX = 0, CY = 0;
            ImgGetMountShift(P.Buff, T, X, Y);
            PanormCellOrigin(T % NxPnrm, T / NxPnrm, CX, CY);
            EXPECT_LE(std::abs(X - RX - (Cuts[size_t(T)].X - Cuts[0].X - CX)), Slack) << What << ", tile " << T;
            EXPECT_LE(std::abs(Y - RY - (Cuts[size_t(T)].Y - Cuts[0].Y - CY)), Slack) << What << ", tile " << T;
        }
    }
    std::vector<TPoint> Shifts() const
    {
        std::vector<TPoint> R;
        for (size_t T = 0; T < Cuts.size(); ++T) {
            TPoint S;
            ImgGetMountShift(P.Buff, int32_t(T), S.X, S.Y);
            R.push_back(S);
        }
        return R;
    }
    std::vector<TPoint> Cuts;
    TPanoramaBuffer P;
};

// A zoom-level buffer of the align is still there.
inline bool LevelBufferLeft()
{
    for (PImgBuffer B : ImgBuffList)
        if (B && B->NameBuff.startsWith(QStringLiteral("PNRMBUFF")))
            return true;
    return !PnrmLevelImages.empty();
}

} // namespace testutil
