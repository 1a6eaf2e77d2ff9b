#pragma once

#include "query/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace favourites {

// The refresh pings still waiting for their answer, kept with the favourite
// they were sent for. An answer names the slot the ping went out for; when
// favourites are removed in the meantime, the ping moves with its favourite,
// so that the answer is stored in the favourite that was asked, not in the
// one that has taken over its slot number.
class PendingPings {
public:
    // Pings kept per favourite: answers to older ones are dropped.
    static constexpr std::size_t kKeptPerSlot = 4;

    struct Ping {
        int sentSlot = 0;           // the slot the echo names
        std::uint32_t sendTick = 0; // the tick count the echo carries
        std::string host;           // where the ping went
        std::uint16_t port = 0;
    };
    struct Answered {
        int slot; // where the favourite asked is now
        Ping ping;
    };
    // Whether a datagram's sender is where the ping went.
    using SenderCheck = std::function<bool(const Ping&)>;

    // A ping sent for the favourite in slot.
    void add(int slot, Ping ping);
    // Takes the ping that an answer with this echo (slot and send tick) from
    // this sender answers: each ping is answered once.
    [[nodiscard]] std::optional<Answered> take(int echoSlot, std::uint32_t sendTick,
                                               const SenderCheck& fromThere);
    // The favourite in slot was removed and those after it moved up one.
    void slotRemoved(int slot);
    // Another list took the place of this one.
    void clear();

private:
    struct Kept {
        std::array<std::optional<Ping>, kKeptPerSlot> pings;
        std::size_t next = 0; // the oldest, replaced by the next ping
    };
    std::array<Kept, query::kFavouriteSlots> m_slots;
};

} // namespace favourites
