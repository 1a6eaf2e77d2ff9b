/*
 * Merges the server lists of several masters and describes the result. MasterMerge::add keeps a
 * set of seen server keys across calls, so each server enters the shared list once. mergedReply
 * turns the merged list back into one reply text, and mastersCountText and mastersHint summarize
 * the outcomes for the count and its tooltip.
 */
#include "serverlist/MasterMerge.h"

#include "serverlist/PingSweep.h"
#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <cstddef>

namespace serverlist {

namespace {

// Host in lower case plus the port that pingPort derives, written as a number, so different
// spellings of one address and port give one key.
std::string serverKey(const MasterEntry& entry) {
    return tk::asciiLower(entry.host.view()) + ":" + tk::intText(pingPort(entry.port.view()));
}

} // namespace

int MasterMerge::add(const std::vector<MasterEntry>& entries, int entryCount,
                     std::vector<MasterEntry>& list, int count, int& noRoom) {
    const int capacity = static_cast<int>(list.size());
    // entryCount is capped at the entries present, so a count larger than the vector reads nothing
    // past it.
    const int n = std::min(entryCount, static_cast<int>(entries.size()));
    noRoom = 0;
    for (int i = 0; i < n; ++i) {
        const MasterEntry& entry = entries[static_cast<std::size_t>(i)];
        // A count outside 0 to capacity-1 means the list has no room, so new servers are only
        // counted in noRoom.
        if (count < 0 || count >= capacity) {
            // Remembered all the same: a repeat of it in a later list is no
            // new server either.
            noRoom += m_seen.insert(serverKey(entry)).second ? 1 : 0;
        } else if (m_seen.insert(serverKey(entry)).second) {
            list[static_cast<std::size_t>(count++)] = entry;
        }
    }
    return count;
}

std::string mergedReply(const std::vector<MasterEntry>& list, int count) {
    std::string out;
    const int n = std::min(count, static_cast<int>(list.size()));
    // About 26 bytes are reserved per "\ip\host:port" entry; a negative count gives no entries,
    // only the end marker.
    out.reserve(static_cast<std::size_t>(std::max(n, 0)) * 26 + kEndMarker.size());
    for (int i = 0; i < n; ++i) {
        const MasterEntry& entry = list[static_cast<std::size_t>(i)];
        out += "\\ip\\";
        out += entry.host.view();
        out += ':';
        out += entry.port.view();
    }
    out += kEndMarker;
    return out;
}

std::string mastersCountText(const std::vector<MasterOutcome>& outcomes) {
    const auto answered = std::count_if(outcomes.begin(), outcomes.end(), [](const auto& o) {
        return o.state == MasterOutcome::State::Answered;
    });
    return " from " + tk::intText(static_cast<int>(answered)) + " of " +
           tk::intText(static_cast<int>(outcomes.size())) + " masters";
}

std::string mastersHint(const std::vector<MasterOutcome>& outcomes) {
    std::string out;
    for (const MasterOutcome& o : outcomes) {
        if (!out.empty()) {
            out += '\n';
        }
        out += o.name + ": ";
        switch (o.state) {
        case MasterOutcome::State::Asking:
            out += "asking";
            break;
        case MasterOutcome::State::Answered:
            out += tk::intText(o.entries) + (o.entries == 1 ? " server, " : " servers, ") +
                   tk::intText(o.added) + " new";
            if (o.noRoom > 0) {
                out += ", " + tk::intText(o.noRoom) + " more without room in the list";
            }
            break;
        case MasterOutcome::State::Failed:
            out += o.error;
            break;
        }
    }
    return out;
}

} // namespace serverlist
