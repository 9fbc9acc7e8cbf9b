#pragma once
// The processor count the program sees, set for one test and put back after:
// band splits follow it, so a test can run the same work on 1 and on N workers.
#include "core/Service_L.h"

#include <cstdint>

namespace testutil {

class TProcessors {
public:
    explicit TProcessors(uint32_t N) : FSaved(SvcSystemInfo.dwNumberOfProcessors)
    {
        SvcSystemInfo.dwNumberOfProcessors = N;
    }
    ~TProcessors() { SvcSystemInfo.dwNumberOfProcessors = FSaved; }
    TProcessors(const TProcessors &) = delete;
    TProcessors &operator=(const TProcessors &) = delete;
    void Set(uint32_t N) { SvcSystemInfo.dwNumberOfProcessors = N; }

private:
    uint32_t FSaved;
};

} // namespace testutil
