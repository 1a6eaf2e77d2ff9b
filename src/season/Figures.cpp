/*
 * Turns the stored wars into season figures. The constructor flattens each war into three parallel
 * vectors indexed by war position. m_lines holds the clans, maps won and frag totals; m_maps holds
 * each map's totals; m_players holds per-map player facts under their alias-resolved names. Every
 * query scans these vectors in store order, so "last" and "latest" mean latest in the order the
 * wars were given. Results, maps and frags are counted from the asked clan's side through sideOf.
 */
#include "season/Figures.h"

#include "toolkit/Ascii.h"
#include "war/ClanTag.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace season {

namespace {

// Any result other than 'W' or 'L' counts as a draw.
void count(Record& record, char result) {
    (result == 'W' ? record.won : result == 'L' ? record.lost : record.drawn) += 1;
}

// The side (0, 1) a clan plays in a war; -1 when it is in neither.
int sideOf(const WarLine& war, std::string_view clan) {
    // Names compare exactly, case included; findClan gives the stored spelling.
    return war.clanA == clan ? 0 : war.clanB == clan ? 1 : -1;
}

} // namespace

std::string clanOfSide(const war::WarNight& night, int side) {
    // Each name on the side is taken once, from all maps of the night, as it appeared in the game
    // and without aliases.
    std::vector<std::string> names;
    for (const war::MapResult& map : night.maps) {
        for (const war::PlayerResult& p : map.players) {
            if (p.team == side && std::ranges::find(names, p.name) == names.end()) {
                names.push_back(p.name);
            }
        }
    }
    std::string tag = war::commonClanTag(names);
    if (!tag.empty()) {
        return tag;
    }
    // With no common tag, the night's own team name is used.
    return side == 0 ? night.teamAName() : night.teamBName();
}

char resultOf(int mine, int theirs) {
    // Seen from the first side: 3 maps to 1 is 'W', and 2 to 2 is 'D'.
    return mine > theirs ? 'W' : mine < theirs ? 'L' : 'D';
}

Figures::Figures(const std::vector<StoredWar>& wars, const Aliases& aliases) {
    std::unordered_map<std::string, std::string> players; // name -> player
    // Caches each name's player, so the alias patterns are matched once per distinct name.
    const auto playerOf = [&](const std::string& name) -> const std::string& {
        auto found = players.find(name);
        if (found == players.end()) {
            found = players.emplace(name, aliases.playerOf(name)).first;
        }
        return found->second;
    };
    for (const StoredWar& stored : wars) {
        const war::WarNight& night = stored.night;
        WarLine line;
        line.id = stored.id;
        line.startedAt = night.startedAt;
        line.clanA = clanOfSide(night, 0);
        line.clanB = clanOfSide(night, 1);
        line.mapsA = night.mapsWonByA();
        line.mapsB = night.mapsWonByB();
        std::vector<MapFacts> maps;
        std::vector<PlayerFacts> facts;
        // The war's frag totals are summed over its maps.
        for (std::size_t m = 0; m < night.maps.size(); ++m) {
            const war::MapResult& map = night.maps[m];
            line.fragsA += map.teamATotal;
            line.fragsB += map.teamBTotal;
            maps.push_back({map.map, map.teamATotal, map.teamBTotal});
            // Start of this map's facts, so merging looks only at players of the same map.
            const std::size_t first = facts.size();
            for (const war::PlayerResult& p : map.players) {
                if (p.team != 0 && p.team != 1) {
                    continue; // spectators play for no side
                }
                const std::string& player = playerOf(p.name);
                // One player under two names on one map (he came back
                // renamed) played it once.
                auto same = std::find_if(
                    facts.begin() + static_cast<std::ptrdiff_t>(first), facts.end(),
                    [&](const PlayerFacts& f) { return f.player == player && f.side == p.team; });
                // Example: a player with 10 frags in 300 s who comes back renamed for 5 frags in
                // 200 s stays one fact of 15 frags and 500 s. The same player on the other side
                // stays a separate fact.
                if (same != facts.end()) {
                    same->frags += p.frags;
                    same->seconds += p.secondsPlayed;
                } else {
                    // m is kept so that the fact can find its map's totals later.
                    facts.push_back({player, p.team, p.frags, p.secondsPlayed, m});
                }
            }
        }
        // The three vectors grow together, so index w means the same war in each.
        m_lines.push_back(std::move(line));
        m_maps.push_back(std::move(maps));
        m_players.push_back(std::move(facts));
    }
}

std::string Figures::homeClan() const {
    // Wars, and the latest war with the red side before the blue one.
    std::map<std::string, std::pair<int, std::size_t>> seen;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        for (int side = 0; side < 2; ++side) {
            auto& entry = seen[side == 0 ? m_lines[w].clanA : m_lines[w].clanB];
            entry.first += 1;
            // The position rises with the war, side A one above side B, so war 3 gives A 7 and B
            // 6. Example: clan X, in wars 0 (A) and 2 (B), has 2 wars and position 4; clan Y, only
            // in war 3, has 1 war and loses, since wars are compared first.
            entry.second = std::max(entry.second, w * 2 + (side == 0 ? 1 : 0));
        }
    }
    std::string best;
    std::pair<int, std::size_t> bestKey{0, 0};
    for (const auto& [clan, key] : seen) {
        // Keys compare as pairs, wars first and then position; an equal key keeps the clan first
        // in name order.
        if (best.empty() || key > bestKey) {
            best = clan;
            bestKey = key;
        }
    }
    return best;
}

std::optional<std::string> Figures::findClan(std::string_view name) const {
    // Searches from the last war back, so a name spelled two ways gives the most recent spelling;
    // case is ignored only here.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        for (const std::string* clan : {&it->clanA, &it->clanB}) {
            if (tk::equalsIgnoreAsciiCase(*clan, name)) {
                return *clan;
            }
        }
    }
    return std::nullopt;
}

std::vector<ClanStanding> Figures::standings() const {
    std::map<std::string, ClanStanding> clans;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        const WarLine& war = m_lines[w];
        for (int side = 0; side < 2; ++side) {
            const std::string& clan = side == 0 ? war.clanA : war.clanB;
            // One entry per clan name; std::map keeps them in name order.
            ClanStanding& s = clans[clan];
            s.clan = clan;
            const int mine = side == 0 ? war.mapsA : war.mapsB;
            const int theirs = side == 0 ? war.mapsB : war.mapsA;
            // Wars count by maps won; each map counts by its frag totals.
            count(s.wars, resultOf(mine, theirs));
            for (const MapFacts& map : m_maps[w]) {
                const std::int64_t f = side == 0 ? map.totalA : map.totalB;
                const std::int64_t a = side == 0 ? map.totalB : map.totalA;
                count(s.maps, f > a ? 'W' : f < a ? 'L' : 'D');
                s.fragsFor += f;
                s.fragsAgainst += a;
            }
            // Overwritten each time, so it ends as the clan's last war in store order.
            s.last = war;
        }
    }
    std::vector<ClanStanding> out;
    for (auto& [name, standing] : clans) {
        out.push_back(std::move(standing));
    }
    // Most wars won first, then fewest lost; the stable sort leaves equal clans in name order.
    std::ranges::stable_sort(out, [](const ClanStanding& a, const ClanStanding& b) {
        if (a.wars.won != b.wars.won) {
            return a.wars.won > b.wars.won;
        }
        return a.wars.lost < b.wars.lost;
    });
    return out;
}

std::optional<ClanStanding> Figures::standingOf(std::string_view clan) const {
    // Builds the whole table to find one clan; nullopt for a clan never seen.
    for (ClanStanding& s : standings()) {
        if (s.clan == clan) {
            return std::move(s);
        }
    }
    return std::nullopt;
}

HeadToHead Figures::headToHead(std::string_view clan, std::string_view opponent) const {
    HeadToHead out;
    out.clan = clan;
    out.opponent = opponent;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        const WarLine& war = m_lines[w];
        const int side = sideOf(war, clan);
        // Only wars between exactly these two clans count, whichever side the clan played; names
        // compare exactly.
        if (side < 0 || (side == 0 ? war.clanB : war.clanA) != opponent) {
            continue;
        }
        count(out.wars,
              side == 0 ? resultOf(war.mapsA, war.mapsB) : resultOf(war.mapsB, war.mapsA));
        for (const MapFacts& map : m_maps[w]) {
            const std::int64_t f = side == 0 ? map.totalA : map.totalB;
            const std::int64_t a = side == 0 ? map.totalB : map.totalA;
            count(out.maps, f > a ? 'W' : f < a ? 'L' : 'D');
            out.fragsFor += f;
            out.fragsAgainst += a;
        }
        // Meetings are kept in store order.
        out.meetings.push_back(war);
    }
    return out;
}

std::vector<std::string> Figures::opponentsOf(std::string_view clan) const {
    std::vector<std::pair<std::string, int>> met;
    for (const WarLine& war : m_lines) {
        const int side = sideOf(war, clan);
        if (side < 0) {
            continue;
        }
        const std::string& other = side == 0 ? war.clanB : war.clanA;
        auto found = std::ranges::find(met, other, &std::pair<std::string, int>::first);
        if (found == met.end()) {
            met.emplace_back(other, 1);
        } else {
            ++found->second;
        }
    }
    // Most met first; equal counts keep the order of first meeting.
    std::ranges::stable_sort(met, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    for (auto& [name, times] : met) {
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<MapStanding> Figures::mapResults(std::string_view clan) const {
    std::vector<MapStanding> out;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        const int side = sideOf(m_lines[w], clan);
        if (side < 0) {
            continue;
        }
        for (const MapFacts& map : m_maps[w]) {
            // Maps are grouped by name across all the clan's wars.
            auto found = std::ranges::find(out, map.map, &MapStanding::map);
            if (found == out.end()) {
                out.push_back({map.map, {}, 0, 0});
                found = out.end() - 1;
            }
            const std::int64_t f = side == 0 ? map.totalA : map.totalB;
            const std::int64_t a = side == 0 ? map.totalB : map.totalA;
            count(found->result, f > a ? 'W' : f < a ? 'L' : 'D');
            found->fragsFor += f;
            found->fragsAgainst += a;
        }
    }
    std::ranges::stable_sort(out, [](const MapStanding& a, const MapStanding& b) {
        // Most played first; ties keep the order of first play.
        return a.result.played() > b.result.played();
    });
    return out;
}

std::vector<Career> Figures::careers() const {
    std::vector<Career> out;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        const WarLine& war = m_lines[w];
        for (const PlayerFacts& p : m_players[w]) {
            // index maps each player to its place in out, so a player gets one career across all
            // wars.
            auto [found, added] = index.emplace(p.player, out.size());
            if (added) {
                out.push_back({});
                out.back().player = p.player;
            }
            Career& c = out[found->second];
            // The clans list grows in the order the player first played for them.
            const std::string& clan = p.side == 0 ? war.clanA : war.clanB;
            if (std::ranges::find(c.clans, clan) == c.clans.end()) {
                c.clans.push_back(clan);
            }
            const MapFacts& map = m_maps[w][p.map];
            c.maps += 1;
            c.seconds += p.seconds;
            c.frags += p.frags;
            const std::int64_t mine = p.side == 0 ? map.totalA : map.totalB;
            const std::int64_t theirs = p.side == 0 ? map.totalB : map.totalA;
            // A drawn map counts as played but not as won.
            c.wins += mine > theirs ? 1 : 0;
            // Only strictly more frags replace the best map, so of equal scores the first played
            // stays.
            if (c.bestMap.empty() || p.frags > c.bestMapFrags) {
                c.bestMap = map.map;
                c.bestMapFrags = p.frags;
            }
        }
    }
    // Sorted by total frags, most first; ties keep the order of first appearance.
    std::ranges::stable_sort(out,
                             [](const Career& a, const Career& b) { return a.frags > b.frags; });
    return out;
}

std::vector<Career> Figures::ranking(double minMinutes) const {
    std::vector<Career> out;
    for (Career& c : careers()) {
        // Players below minMinutes are left out before the sort by frags per hour.
        if (c.minutes() >= minMinutes) {
            out.push_back(std::move(c));
        }
    }
    std::ranges::stable_sort(
        out, [](const Career& a, const Career& b) { return a.fragsPerHour() > b.fragsPerHour(); });
    return out;
}

std::vector<TrendPoint> Figures::trend(std::string_view clan) const {
    std::vector<TrendPoint> out;
    int balance = 0;
    for (const WarLine& war : m_lines) {
        const int side = sideOf(war, clan);
        if (side < 0) {
            continue;
        }
        const char result =
            side == 0 ? resultOf(war.mapsA, war.mapsB) : resultOf(war.mapsB, war.mapsA);
        // Running balance: a win adds 1, a loss takes 1, a draw leaves it, so W, W, L, D gives 1,
        // 2, 1, 1.
        balance += result == 'W' ? 1 : result == 'L' ? -1 : 0;
        out.push_back({war, result, balance});
    }
    return out;
}

std::optional<WarLine> Figures::lastWar() const {
    if (m_lines.empty()) {
        return std::nullopt;
    }
    // The last war in store order.
    return m_lines.back();
}

std::vector<WarLine> Figures::recentWars(std::size_t count) const {
    std::vector<WarLine> out;
    // Newest in store order first, at most count wars; a count of 0 gives none.
    for (auto it = m_lines.rbegin(); it != m_lines.rend() && out.size() < count; ++it) {
        out.push_back(*it);
    }
    return out;
}

std::optional<MapRecord> Figures::highestScoringMap() const {
    std::optional<MapRecord> best;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        for (const MapFacts& map : m_maps[w]) {
            // Compares the summed totals of both sides; a later map must beat the record strictly,
            // so ties keep the earliest.
            if (!best || map.totalA + map.totalB > best->totalA + best->totalB) {
                best = MapRecord{m_lines[w], map.map, map.totalA, map.totalB};
            }
        }
    }
    return best;
}

std::optional<PlayerMapRecord> Figures::mostFragsInOneMap() const {
    std::optional<PlayerMapRecord> best;
    for (std::size_t w = 0; w < m_lines.size(); ++w) {
        for (const PlayerFacts& p : m_players[w]) {
            // Works per merged fact, so the frags of one player under two names on a map count
            // together.
            if (!best || p.frags > best->frags) {
                best = PlayerMapRecord{p.player, m_maps[w][p.map].map, p.frags, m_lines[w]};
            }
        }
    }
    return best;
}

} // namespace season
