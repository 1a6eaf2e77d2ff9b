#pragma once

// War records for the reporter's tests: a running war whose team series are
// built from totals, and players with their latest frags.

#include "war/WarRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ircrig {

// A running war with team series built from totals (the departed part kept
// separately where a case needs it).
struct WarBuilder {
    std::unique_ptr<war::WarRecord> record = std::make_unique<war::WarRecord>();

    WarBuilder() {
        record->active = true;
        record->serial = 1;
        record->map = "CTF-Face";
    }
    WarBuilder& sample(std::int32_t red, std::int32_t blue, std::int32_t redDeparted = 0) {
        record->redSeries.add({redDeparted, red - redDeparted, 0});
        record->blueSeries.add({0, blue, 0});
        return *this;
    }
    WarBuilder& player(const std::string& name, int team, int frags, int ping,
                       int latestFrags = -1) {
        for (war::PlayerHistory& h : record->histories) {
            if (h.name.empty()) {
                h.name = name;
                h.team = team;
                h.frags = frags;
                h.ping = ping;
                h.samples.add({0, latestFrags < 0 ? frags : latestFrags, 0});
                return *this;
            }
        }
        ADD_FAILURE() << "no free history";
        return *this;
    }
};

} // namespace ircrig
