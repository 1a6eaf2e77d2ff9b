/*
 * Keeps each favourite slot's last four refresh pings in a ring, so add overwrites the oldest;
 * take searches the echoed slot and every lower one for the matching ping, and slotRemoved shifts
 * the rings up one so that pings stay with their favourites.
 */
#include "favourites/PendingPings.h"

#include <utility>

namespace favourites {

namespace {

bool inList(int slot) {
    // Slot 0 and slots past the list are refused, so add, take and slotRemoved ignore them.
    return slot >= 1 && slot < query::kFavouriteSlots;
}

} // namespace

void PendingPings::add(int slot, Ping ping) {
    if (!inList(slot)) {
        return;
    }
    Kept& kept = m_slots[static_cast<std::size_t>(slot)];
    kept.pings[kept.next] = std::move(ping);
    // With four kept, next runs 0, 1, 2, 3, 0: the fifth ping replaces the first.
    kept.next = (kept.next + 1) % kKeptPerSlot;
}

std::optional<PendingPings::Answered> PendingPings::take(int echoSlot, std::uint32_t sendTick,
                                                         const SenderCheck& fromThere) {
    // A favourite only ever moves towards the top of the list.
    if (!inList(echoSlot)) {
        return std::nullopt;
    }
    for (int slot = echoSlot; slot >= 1; --slot) {
        for (std::optional<Ping>& ping : m_slots[static_cast<std::size_t>(slot)].pings) {
            if (ping && ping->sentSlot == echoSlot && ping->sendTick == sendTick &&
                fromThere(*ping)) {
                Answered answered{slot, std::move(*ping)};
                ping.reset();
                return answered;
            }
        }
    }
    return std::nullopt;
}

void PendingPings::slotRemoved(int slot) {
    if (!inList(slot)) {
        return;
    }
    for (auto i = static_cast<std::size_t>(slot); i + 1 < m_slots.size(); ++i) {
        m_slots[i] = std::move(m_slots[i + 1]);
    }
    m_slots.back() = Kept{};
}

void PendingPings::clear() {
    m_slots.fill(Kept{});
}

} // namespace favourites
