#pragma once

#include <QElapsedTimer>

#include <cstdint>

namespace qtcore {

// The tick count of a started clock: milliseconds on the monotonic clock
// since its reference point (boot time on most systems), cut to 32 bits, so
// it wraps like the system's tick count does and every reader sees the same
// counter.
[[nodiscard]] inline std::uint32_t tickCountOf(const QElapsedTimer& clock) {
    const qint64 ms = clock.msecsSinceReference() + clock.elapsed();
    return static_cast<std::uint32_t>(static_cast<quint64>(ms));
}

} // namespace qtcore
