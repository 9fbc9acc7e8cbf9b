#pragma once
// A data array owned by a test: created in the constructor, freed with the
// object. Items are set and read through the core's item conversions, apart
// from the code under test.
#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "TestUtil.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace testutil {

// Row 0 of an array as doubles, and set from doubles (as far as both reach).
inline std::vector<double> ArrRowDoubles(int32_t hArr)
{
    std::vector<double> R;
    if (!ArrIsValid(hArr))
        return R;
    const TArrSession S(hArr, ArrSessionRead);
    for (int32_t i = 0; i < ArrGetWidth(hArr); ++i) {
        double V = 0;
        ArrGetDouble(hArr, i, V);
        R.push_back(V);
    }
    return R;
}
inline void ArrSetRowDoubles(int32_t hArr, const std::vector<double> &V)
{
    if (!ArrIsValid(hArr))
        return;
    const TArrSession S(hArr, ArrSessionWrite);
    for (size_t i = 0; i < V.size() && int32_t(i) < ArrGetWidth(hArr); ++i)
        ArrPutDouble(hArr, int32_t(i), V[i]);
}

// How many arrays of the table are valid: what a test leaves behind shows.
inline int32_t ArraysInUse()
{
    int32_t N = 0;
    for (int32_t H = 0; H < ArrTableLength; ++H)
        N += ArrIsValid(H) ? 1 : 0;
    return N;
}

using TValueFill = std::function<double(int32_t X, int32_t Y)>;

class TTestArray {
public:
    // No data until something is written: the array reads as empty.
    TTestArray(int32_t W, int32_t H, int32_t Type, int32_t Z = 1) { Create(W, H, Type, Z); }
    // Every item of the first plane from F through the item conversion; Int16,
    // which the conversions lack, stored as it is.
    TTestArray(int32_t W, int32_t H, int32_t Type, const TValueFill &F)
    {
        Create(W, H, Type, 1);
        if (F)
            FillValues(F);
    }
    TTestArray(const TTestArray &) = delete;
    TTestArray &operator=(const TTestArray &) = delete;

    int32_t Handle = -1;

    void FillValues(const TValueFill &F)
    {
        const TArrSession S(Handle, ArrSessionWrite);
        for (int32_t Y = 0; Y < ArrGetHeight(Handle); ++Y)
            for (int32_t X = 0; X < ArrGetWidth(Handle); ++X) {
                if (ArrGetItemType(Handle) == itInt16)
                    static_cast<int16_t *>(ArrGetLine(Handle, Y))[X] = int16_t(F(X, Y));
                else
                    ArrPutDoubleXY(Handle, X, Y, F(X, Y));
            }
    }
    // Every byte of every plane Fill, or with Fill below 0 the pattern i * 37 + 11.
    TTestArray &FillBytes(int Fill = -1)
    {
        const TArrSession S(Handle, ArrSessionWrite);
        auto *P = static_cast<uint8_t *>(ArrGetData(Handle));
        for (int64_t i = 0; i < ArrGetDataSize(Handle); ++i)
            P[i] = Fill >= 0 ? uint8_t(Fill) : uint8_t(i * 37 + 11);
        return *this;
    }
    // Row-major grey values.
    void Set(const std::vector<double> &V)
    {
        const TArrSession S(Handle, ArrSessionWrite);
        const int32_t W = ArrGetWidth(Handle);
        for (size_t i = 0; i < V.size(); ++i)
            ArrPutDoubleXY(Handle, int32_t(i) % W, int32_t(i) / W, V[i]);
    }
    // Row-major colours, converted into the item type.
    void SetRGB(const std::vector<TRGBF32> &V)
    {
        const TArrSession S(Handle, ArrSessionWrite);
        const int32_t W = ArrGetWidth(Handle);
        for (size_t i = 0; i < V.size(); ++i) {
            uint8_t Item[16];
            EXPECT_TRUE(CnvItem(Item, &V[i], ArrGetItemType(Handle), itRGBF32));
            ArrPutItemXY(Handle, int32_t(i) % W, int32_t(i) / W, Item);
        }
    }
    void PutRGB(int32_t X, int32_t Y, const TRGB24 &C)
    {
        const TArrSession S(Handle, ArrSessionWrite);
        ArrPutItemXY(Handle, X, Y, &C);
    }
    // A session held until the array is freed, as a measurement holds one.
    TTestArray &Hold(uint8_t Flags = ArrSessionRead)
    {
        FHeld.emplace(Handle, Flags);
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        const TArrSession S(Handle, ArrSessionRead);
        const auto *P = static_cast<const uint8_t *>(ArrGetData(Handle));
        return std::vector<uint8_t>(P, P + ArrGetDataSize(Handle));
    }
    template <class T> T At(int32_t X, int32_t Y) const
    {
        const TArrSession S(Handle, ArrSessionRead);
        T V;
        std::memcpy(&V, static_cast<const uint8_t *>(ArrGetLine(Handle, Y)) + X * sizeof(T), sizeof(T));
        return V;
    }
    uint8_t Byte(int32_t X, int32_t Y) const { return At<uint8_t>(X, Y); }
    // Row-major grey values.
    std::vector<double> Grey() const
    {
        std::vector<double> R;
        const TArrSession S(Handle, ArrSessionRead);
        for (int32_t y = 0; y < ArrGetHeight(Handle); ++y)
            for (int32_t x = 0; x < ArrGetWidth(Handle); ++x) {
                double V = 0;
                ArrGetDoubleXY(Handle, x, y, V);
                R.push_back(V);
            }
        return R;
    }
    // Each channel in turn (b, g, r) of every pixel.
    std::vector<double> Channels() const
    {
        std::vector<double> R;
        const TArrSession S(Handle, ArrSessionRead);
        for (int32_t y = 0; y < ArrGetHeight(Handle); ++y)
            for (int32_t x = 0; x < ArrGetWidth(Handle); ++x) {
                TRGBF32 C{};
                ArrGetRGBF32XY(Handle, x, y, C);
                R.insert(R.end(), {C.b, C.g, C.r});
            }
        return R;
    }
    // Grey values; for colour arrays the common value of the three channels
    // (NaN where they differ).
    std::vector<double> Values() const
    {
        if (!ArrIsRGB(Handle))
            return Grey();
        const std::vector<double> C = Channels();
        std::vector<double> R;
        for (size_t i = 0; i + 2 < C.size(); i += 3)
            R.push_back(C[i] == C[i + 1] && C[i] == C[i + 2] ? C[i] : std::nan(""));
        return R;
    }

private:
    void Create(int32_t W, int32_t H, int32_t Type, int32_t Z)
    {
        EXPECT_TRUE(FOwner.Create(W, H, Z, Type));
        Handle = FOwner.Handle();
    }
    TArrOwner FOwner;
    // Closed before the owner frees the array.
    std::optional<TArrSession> FHeld;
};

// Makes the last write close of an array fail the way a swap disk without room
// makes it fail: the array writes its data through on that close, into a swap
// file that cannot be made (a folder stands where the file would be). The swap
// folder is a fresh one for the object's life.
class TBlockedSwap {
public:
    TBlockedSwap() : FSaved(ArrSwapFolder) { EXPECT_TRUE(ArrSetSwapFolder(MakeTempFolder("blocked-swap"))); }
    ~TBlockedSwap() { ArrSwapFolder = FSaved; }
    TBlockedSwap(const TBlockedSwap &) = delete;
    TBlockedSwap &operator=(const TBlockedSwap &) = delete;
    void Block(int32_t Handle)
    {
        const QString Name = QStringLiteral("Blocked%1").arg(++FCount);
        EXPECT_TRUE(QDir().mkpath(ArrSwapFolder + Name + QLatin1String(ArrSwapExt)));
        ArrSetSwapType(Handle, 0);
        ArrSetSwapFileName(Handle, Name);
    }

private:
    QString FSaved;
    int FCount = 0;
};

// Body with the item loops built for wider vectors and with the baseline ones.
inline void ForBothVectorWidths(const std::function<void()> &Body)
{
    for (const bool Wide : {true, false}) {
        SCOPED_TRACE(Wide ? "wide vectors" : "baseline vectors");
        const bool Old = ArrAllowWideVectors(Wide);
        Body();
        ArrAllowWideVectors(Old);
    }
}

} // namespace testutil
