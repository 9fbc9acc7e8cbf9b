// The number of workers the band runners see while the object lives; 0 keeps
// the machine's processors.
#pragma once

#include "core/Service_L.h"

#include <cstdint>

class TBenchWorkers {
public:
    explicit TBenchWorkers(int64_t N) : m_Saved(SvcSystemInfo.dwNumberOfProcessors)
    {
        if (N > 0)
            SvcSystemInfo.dwNumberOfProcessors = uint32_t(N);
    }
    ~TBenchWorkers() { SvcSystemInfo.dwNumberOfProcessors = m_Saved; }
    TBenchWorkers(const TBenchWorkers &) = delete;
    TBenchWorkers &operator=(const TBenchWorkers &) = delete;

private:
    uint32_t m_Saved;
};
