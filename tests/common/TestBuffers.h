#pragma once
// Image buffers made for one test on the channels of an event recorder, and
// destroyed with it.
#include "EventRecorder.h"
#include "imagebuffer/ImgBuff_L.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace testutil {

class TTestBuffers {
public:
    explicit TTestBuffers(const TEventRecorder &Channels) : FChannels(Channels) {}
    TTestBuffers(const TTestBuffers &) = delete;
    TTestBuffers &operator=(const TTestBuffers &) = delete;
    ~TTestBuffers() { Clear(); }

    // An empty buffer on the channels.
    PImgBuffer New()
    {
        FBuffs.push_back(std::make_unique<tImgBuff>());
        PImgBuffer B = FBuffs.back().get();
        FChannels.Connect(*B);
        return B;
    }
    // A buffer of Count images of W x H and Type (ImgBuffCreate); false
    // results are the test's to check through the buffer.
    PImgBuffer New(const QString &Name, int32_t Count, int32_t W, int32_t H, int32_t Type)
    {
        PImgBuffer B = New();
        ImgBuffCreate(B, Count, W, H, Name, Type, false);
        return B;
    }

    // Destroys every buffer in the order made; Before runs first for each.
    void Clear(const std::function<void(PImgBuffer)> &Before = {})
    {
        for (auto &B : FBuffs) {
            if (Before)
                Before(B.get());
            ImgBuffDestroy(B.get());
        }
        FBuffs.clear();
    }
    size_t Count() const { return FBuffs.size(); }

private:
    const TEventRecorder &FChannels;
    std::vector<std::unique_ptr<tImgBuff>> FBuffs;
};

} // namespace testutil
