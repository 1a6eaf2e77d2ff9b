#include "war/WarNight.h"

#include <algorithm>

namespace war {

int WarNight::mapsWonByA() const {
    return static_cast<int>(std::ranges::count(maps, MapWinner::TeamA, &MapResult::winner));
}

int WarNight::mapsWonByB() const {
    return static_cast<int>(std::ranges::count(maps, MapWinner::TeamB, &MapResult::winner));
}

std::string WarNight::scoreText() const {
    return teamAName() + " " + std::to_string(mapsWonByA()) + " : " + std::to_string(mapsWonByB()) +
           " " + teamBName();
}

bool hasPlayed(const WarRecord& record) {
    return record.samplesTaken() > 0;
}

MapResult mapResultOf(const WarRecord& record, std::int64_t endedAt) {
    MapResult m;
    m.map = record.map.str();
    m.maptitle = record.maptitle.str();
    m.gametype = record.gametype.str();
    m.hostname = record.hostname.str();
    m.teamAName = record.teamAName.str();
    m.teamBName = record.teamBName.str();
    m.teamATotal = record.redSeries.latest().total();
    m.teamBTotal = record.blueSeries.latest().total();
    m.levelSeconds = record.levelSeconds;
    if (!record.redSeries.empty()) {
        m.secondsPlayed =
            std::max(0, record.redSeries.latest().time - record.redSeries.points[0].time);
    }
    m.timelimit = record.timelimit;
    m.fraglimit = record.fraglimit;
    m.endedAt = endedAt;
    for (const PlayerHistory& h : record.histories) {
        if (h.name.empty()) {
            continue;
        }
        PlayerResult p;
        p.name = h.name.str();
        p.team = h.team;
        p.frags = h.frags;
        p.ping = h.ping;
        if (!h.samples.empty()) {
            p.secondsPlayed = std::max(0, h.samples.latest().time - h.samples.points[0].time);
        }
        m.players.push_back(std::move(p));
    }
    m.record = std::make_shared<const WarRecord>(record);
    return m;
}

} // namespace war
