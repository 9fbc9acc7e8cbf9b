#pragma once
// What the tests of the own image files share: a buffer of images on a
// recorder's channels, a fresh folder, and the pixel bytes of an image.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Array_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QByteArray>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace testutil {

// The pixel array's bytes as they stand in memory.
inline QByteArray ImgTestPixels(PImgBuffer B, int32_t I)
{
    const int32_t h = B->ImgArr[size_t(I)].hImgZ;
    if (!ArrOpenSession(h, ArrSessionRead))
        return QByteArray();
    const QByteArray R(static_cast<const char *>(ArrGetData(h)), qsizetype(ArrGetDataSize(h)));
    ArrCloseSession(h, ArrSessionRead);
    return R;
}

// A byte pattern of Seed; every fourth byte 0x3F, so that floats stay finite.
inline void ImgTestFill(PImgBuffer B, int32_t I, int Seed)
{
    const int32_t h = B->ImgArr[size_t(I)].hImgZ;
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    auto *P = static_cast<uint8_t *>(ArrGetData(h));
    const int64_t N = ArrGetDataSize(h);
    for (int64_t k = 0; k < N; ++k)
        P[k] = uint8_t((k % 4 == 3) ? 0x3F : (k * 11 + Seed));
    ArrCloseSession(h, ArrSessionWrite);
}

// Runs Write while no file may grow past Limit bytes: writes beyond it fail
// as on a full disk. Nothing, and Write not run, when the limit cannot be
// set: the test should then skip.
template <class Fn> std::optional<bool> ImgTestWithin(int64_t Limit, Fn &&Write)
{
    rlimit Old{};
    if (getrlimit(RLIMIT_FSIZE, &Old) != 0)
        return std::nullopt;
    rlimit Small = Old;
    Small.rlim_cur = rlim_t(Limit);
    if (setrlimit(RLIMIT_FSIZE, &Small) != 0)
        return std::nullopt;
    struct TRestore {
        rlimit Limit;
        void (*Signal)(int);
        ~TRestore()
        {
            setrlimit(RLIMIT_FSIZE, &Limit);
            std::signal(SIGXFSZ, Signal);
        }
    } Restore{Old, std::signal(SIGXFSZ, SIG_IGN)};
    return Write();
}

// A buffer of eight 7 x 5 Word images and a folder of its own.
class TImgFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        Dir = MakeTempFolder("imgfile") + "/";
        Buff = FBuffs.New("IMGF", 8, 7, 5, itWord);
    }
    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
    PImgBuffer Buff = nullptr;
    QString Dir;
};

} // namespace testutil
