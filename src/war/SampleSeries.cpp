#include "war/WarRecord.h"

#include <limits>

namespace war {

void SampleSeries::add(const WarSample& sample) {
    // The latest sample between two kept ones gives way to the next.
    if (latestIsExtra) {
        --stored;
        latestIsExtra = false;
    }
    if (stored == kWarSamples) {
        // Kept points lie at multiples of the stride; every second one stays.
        for (int i = 0; i < kWarSamples / 2; ++i) {
            points[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(2 * i)];
        }
        stored = kWarSamples / 2;
        if (stride <= std::numeric_limits<std::int32_t>::max() / 2) {
            stride *= 2;
        }
    }
    points[static_cast<std::size_t>(stored++)] = sample;
    latestIsExtra = taken % stride != 0;
    if (taken < std::numeric_limits<std::int64_t>::max()) {
        ++taken;
    }
}

} // namespace war
