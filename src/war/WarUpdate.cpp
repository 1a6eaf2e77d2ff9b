#include "war/WarUpdate.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace war {

namespace {

// Sums of figures a server sent may leave the 32-bit range of the record;
// they are kept at its ends instead of wrapping.
[[nodiscard]] std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

[[nodiscard]] std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

using HistoryName = decltype(PlayerHistory::name);

// The history of a player: the slot that already carries his name, or the
// first free one. Slots are taken in order and never given back, so the
// first free slot comes after every used one. The name is compared as the
// slot stores it, cut to its width, so a long name finds its own slot again.
// The record's slots, not the server's, bound them: on a full server, players
// who come and go or rename themselves each still get a line. nullptr when
// every slot is taken by others.
[[nodiscard]] PlayerHistory* historyOf(WarRecord& record, const HistoryName& name, int& hint) {
    // Replies list the players in the same order from one to the next, so
    // the slot after the previous player's is nearly always his. A name
    // lives in one slot only, so a match there is the match.
    if (hint >= 0 && hint < kWarHistories) {
        PlayerHistory& guess = record.histories[at(hint)];
        if (guess.count() > 0 && guess.name == name) {
            ++hint;
            return &guess;
        }
    }
    for (int slot = 0; slot < kWarHistories; ++slot) {
        PlayerHistory& history = record.histories[at(slot)];
        if (history.count() == 0 || history.name == name) {
            hint = slot + 1;
            return &history;
        }
    }
    return nullptr;
}

void addToHistory(PlayerHistory& history, const query::PlayerRecord& player,
                  const HistoryName& name, std::int32_t time) {
    history.name = name;
    history.team = player.team;
    history.ping = player.ping;
    history.frags = player.frags;
    history.samples.add(WarSample{0, player.frags, time});
}

// Frags that vanished with players who left: the team has fewer players than
// at the last update and fewer frags than its last sample.
void addDeparted(std::int32_t& departed, std::int32_t playersBefore, const WarSample& before,
                 const TeamFigures& now) {
    if (playersBefore > now.players && before.frags > now.frags) {
        departed = saturate(std::int64_t{departed} + (before.frags - now.frags));
    }
}

} // namespace

void NewWarRecord(WarRecord& record, std::string_view teamAName, std::string_view teamBName,
                  std::string_view map, std::string_view gametype, std::string_view hostname) {
    const std::int64_t serial = record.serial + 1;
    record = WarRecord{};
    record.serial = serial;
    record.active = true;
    record.hostname = hostname;
    record.map = map;
    record.maptitle = map;
    record.gametype = gametype;
    record.teamAName = teamAName;
    record.teamBName = teamBName;
}

bool IsLevelRestart(const WarRecord& record, const query::ServerEntry& server) {
    return server.TimeSeconds < record.levelSeconds;
}

int storedPlayers(const query::ServerRecords& records) {
    // Slot 0 is unused and the parser's trailing empty record follows the
    // last player.
    return std::clamp(std::min(records.currentServer.numplayers, records.playerEnd - 2), 0,
                      query::kMaxPlayers);
}

WarFigures FoldReply(WarRecord& record, const query::ServerRecords& records,
                     std::string_view teamAName, std::string_view teamBName) {
    const query::ServerEntry& server = records.currentServer;
    WarFigures now;

    const int n = storedPlayers(records);
    int hint = 0;
    for (int slot = 1; slot <= n; ++slot) {
        const query::PlayerRecord& player = records.players[at(slot)];
        // A server that counts more players than it lists leaves their
        // records empty: no one to count, no history to give.
        if (player.name.empty()) {
            continue;
        }
        record.maxPlayerFrags = std::max(record.maxPlayerFrags, player.frags);
        const HistoryName name(player.name.view());
        if (PlayerHistory* history = historyOf(record, name, hint)) {
            addToHistory(*history, player, name, server.TimeSeconds);
        }
        // Other teams (spectators are 255) count for neither.
        TeamFigures* team = player.team == 0 ? &now.red : player.team == 1 ? &now.blue : nullptr;
        if (team != nullptr) {
            ++team->players;
            team->frags += player.frags;
            team->pingSum += player.ping;
        }
    }

    addDeparted(record.redDeparted, record.redCount, record.redSeries.latest(), now.red);
    addDeparted(record.blueDeparted, record.blueCount, record.blueSeries.latest(), now.blue);
    now.red.departed = record.redDeparted;
    now.blue.departed = record.blueDeparted;

    if (!teamAName.empty() && !teamBName.empty()) {
        record.teamAName = teamAName;
        record.teamBName = teamBName;
    }

    record.gametype = server.gametype.view();
    record.timelimit = server.timelimit;
    record.fraglimit = server.fraglimit;
    record.levelSeconds = server.TimeSeconds;
    record.map = server.mapname.view();
    if (!server.maptitle.empty()) {
        record.maptitle = server.maptitle.view();
    }
    record.hostname = server.hostname.view();
    record.redCount = now.red.players;
    record.blueCount = now.blue.players;

    record.redSeries.add(
        WarSample{record.redDeparted, saturate(now.red.frags), record.levelSeconds});
    record.blueSeries.add(
        WarSample{record.blueDeparted, saturate(now.blue.frags), record.levelSeconds});
    record.maxTeamTotal =
        std::max({record.maxTeamTotal, saturate(now.red.total()), saturate(now.blue.total())});
    return now;
}

} // namespace war
