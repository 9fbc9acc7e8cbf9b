// The fixture of the tool-profile tests: buffers that own a spectra buffer,
// metric readings in pixels, every posted event delivered at the end.
#pragma once

#include "EventRecorder.h"
#include "TestBuffers.h"

#include "core/Metric_H.h"
#include "imagebuffer/ImgBuff_L.h"

#include <gtest/gtest.h>

namespace testutil {

class SpcImgFixture : public ::testing::Test {
protected:
    // A buffer on the channels with its spectra buffer.
    PImgBuffer Spectra(const QString &Name, int32_t Count, int32_t W, int32_t H, int32_t Type)
    {
        PImgBuffer B = Buffers.New();
        ImgBuffCreate(B, Count, W, H, Name, Type, true);
        return B;
    }
    void SetUp() override
    {
        Events.Attach();
        SavedUnit = DefMetricUnit;
        DefMetricUnit = 0;
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        Events.Delivered();
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    int32_t SavedUnit = 0;
};

} // namespace testutil
