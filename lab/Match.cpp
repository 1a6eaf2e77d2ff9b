/*
 * Simulates one emulated server's game in whole seconds. advance() turns elapsed clock time into
 * one-second steps. Each step either restarts the level at the time limit or wanders the pings and
 * rolls for a kill, a join or leave, a dropout, a reconnect, a rename and a team switch. The steps
 * share the roster in m_state (newest pawn first), the list of dropped players in m_away and the
 * count of seconds played. Every draw comes from m_random in a fixed order, so a given seed
 * replays the same match.
 */
#include "Match.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace utlab {
namespace {

// One step is one simulated second; m_played and the Away deadlines count in these steps.
constexpr std::chrono::milliseconds kStep{1000};
constexpr std::chrono::milliseconds kMaxCatchUp = std::chrono::hours(1);
constexpr double kKillChance = 0.35; // about 1.6 frags a minute for each of twelve players
constexpr double kSuicideChance = 0.06;
constexpr double kJoinOrLeaveChance = 1.0 / 45.0;

// The events a war record must cope with come about this often with kEventRoster humans on the
// server, and less often with fewer.
constexpr int kEventRoster = 12;
// eventDue turns these into a chance per second of humans / (12 × seconds). With 12 humans a
// reconnect has a 1/100 chance each second; with 6 humans it is 1/200.
constexpr double kSecondsPerReconnect = 100.0;
constexpr double kSecondsPerRename = 75.0;
constexpr double kSecondsPerTeamSwitch = 85.0;
constexpr int kSoonestBack = 15; // seconds away before reconnecting
constexpr int kLatestBack = 90;
constexpr int kPatience = 300; // how long a reconnecting player keeps trying a full server

// Frags are left alone, so each caller decides whether a respawn costs or resets the score.
void respawn(PlayerState& player) {
    player.spree = 0;
    player.health = 100;
    player.weapon = kSpawnWeapon;
    player.inventory = "None";
}

} // namespace

int MatchState::humans() const {
    return static_cast<int>(std::ranges::count(roster, Role::Human, &PlayerState::role));
}

// k is counted down only on humans. When there are fewer than k + 1 humans, the loop runs out and
// roster.size() comes back as a past-the-end index.
std::size_t MatchState::human(int k) const {
    for (std::size_t i = 0; i < roster.size(); ++i) {
        if (roster[i].role == Role::Human && k-- == 0) {
            return i;
        }
    }
    return roster.size();
}

// m_random is declared before m_roster, so it is built first and the roster may draw from it. A
// time limit of 0 or less means 20 minutes, which is 1200 s.
Match::Match(const ServerOptions& options)
    : m_live(options.live), m_teams(isTeamGame(options.gameType)),
      m_maxHumans(std::max(options.maxPlayers - options.bots, 0)),
      m_levelLength(60.0 * (options.timeLimit > 0 ? options.timeLimit : 20)),
      m_random(options.seed), m_roster(m_random, options.longNames) {
    // Names beyond the player count still join. For example, players = 3 with five names gives
    // five humans.
    const int humans = std::max(options.players, static_cast<int>(options.playerNames.size()));
    std::vector<PlayerState> players;
    for (int i = 0; i < humans; ++i) {
        const int team = m_teams ? i % 2 : kNoTeam;
        players.push_back(i < static_cast<int>(options.playerNames.size())
                              ? m_roster.human(m_random, options.playerNames[i], team)
                              : m_roster.human(m_random, team));
    }
    std::vector<PlayerState> bots;
    for (int i = 0; i < options.bots; ++i) {
        // Bots continue the humans' red/blue alternation. With three humans, the first bot gets
        // team (3 + 0) % 2 = 1.
        bots.push_back(m_roster.bot(m_random, m_teams ? (humans + i) % 2 : kNoTeam));
    }
    for (int i = 0; i < options.spectators; ++i) {
        m_state.roster.push_back(m_roster.spectator(m_random));
    }
    // Newest first: the spectators, the bots, the humans.
    std::ranges::move(bots, std::back_inserter(m_state.roster));
    std::ranges::move(players, std::back_inserter(m_state.roster));
    // The match is found already under way. With a 1200 s level it starts between 30 s and 600 s
    // in, plus a random number of hundredths.
    const double whole = m_random.between(30, static_cast<int>(m_levelLength / 2));
    m_levelTime = whole + m_random.between(0, 99) / 100.0;
    m_state.timeSeconds = m_levelTime;
}

void Match::advance(std::chrono::milliseconds now) {
    // Static matches never move. A clock that has not advanced leaves even the reported time
    // unchanged.
    if (!m_live || now <= m_clock) {
        return;
    }
    // After a 3 h jump the clock is moved to an hour before now, so only 3600 steps run.
    if (now - m_clock > kMaxCatchUp) {
        m_clock = now - kMaxCatchUp;
    }
    while (now - m_clock >= kStep) {
        m_clock += kStep;
        step();
    }
    // The leftover under one second is added, so the reported time moves smoothly. For example,
    // level time 100 with 400 ms left over reports 100.4.
    m_state.timeSeconds = m_levelTime + std::chrono::duration<double>(now - m_clock).count();
}

void Match::step() {
    ++m_played;
    m_levelTime += 1.0;
    if (m_levelTime >= m_levelLength) {
        restartLevel();
        return;
    }
    for (PlayerState& player : m_state.roster) {
        if (player.role != Role::Bot) {
            // Ping is pulled back toward its home line by an eighth of the gap, plus noise of up
            // to ±4. With home 60 and ping 100, the drift is −5 plus the noise. The result is
            // clamped to between home − 30 and home + 80, never below 5.
            const int drift = m_random.between(-4, 4) + (player.homePing - player.ping) / 8;
            player.ping = std::clamp(player.ping + drift, std::max(5, player.homePing - 30),
                                     std::max(5, player.homePing + 80));
        }
    }
    if (m_random.chance(kKillChance)) {
        fight();
    }
    if (m_random.chance(kJoinOrLeaveChance)) {
        joinOrLeave();
    }
    if (eventDue(kSecondsPerReconnect)) {
        dropOut();
    }
    // Runs every second, so a waiting player gets in as soon as he is due and a slot is free.
    comeBack();
    if (eventDue(kSecondsPerRename)) {
        rename();
    }
    if (m_teams && eventDue(kSecondsPerTeamSwitch)) {
        switchTeam();
    }
}

std::size_t Match::randomHuman() {
    // below(0) is never reached here because every caller first checks that a human exists.
    return m_state.human(static_cast<int>(m_random.below(m_state.humans())));
}

bool Match::eventDue(double secondsPerEvent) {
    return m_random.chance(m_state.humans() / (kEventRoster * secondsPerEvent));
}

std::vector<std::size_t> Match::fighters() const {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < m_state.roster.size(); ++i) {
        if (m_state.roster[i].role != Role::Spectator) {
            indices.push_back(i);
        }
    }
    return indices;
}

void Match::fight() {
    const std::vector<std::size_t> candidates = fighters();
    if (candidates.size() < 2) {
        return;
    }
    const std::size_t victimIndex = candidates[m_random.below(candidates.size())];
    PlayerState& victim = m_state.roster[victimIndex];
    // A suicide costs the victim a frag and has no killer.
    if (m_random.chance(kSuicideChance)) {
        victim.frags -= 1;
        respawn(victim);
        return;
    }
    std::vector<std::size_t> enemies;
    for (const std::size_t i : candidates) {
        // In a team game only the other team can score the kill; in free-for-all anyone else can.
        if (i != victimIndex && (!m_teams || m_state.roster[i].team != victim.team)) {
            enemies.push_back(i);
        }
    }
    if (enemies.empty()) {
        return; // everybody on one team: nobody to shoot at
    }
    PlayerState& killer = m_state.roster[enemies[m_random.below(enemies.size())]];
    killer.frags += 1;
    killer.spree += 1;
    // The killer takes 0 to 60 damage but is left with at least 1 health.
    killer.health = std::max(1, killer.health - m_random.between(0, 60));
    if (m_random.chance(0.3)) {
        killer.weapon = Roster::randomWeapon(m_random);
    }
    if (m_random.chance(0.1)) {
        killer.inventory = Roster::randomItem(m_random);
    }
    respawn(victim);
}

int Match::teamForNewcomer() const {
    if (!m_teams) {
        return kNoTeam;
    }
    int red = 0;
    int blue = 0;
    for (const PlayerState& player : m_state.roster) {
        red += player.role != Role::Spectator && player.team == 0;
        blue += player.role != Role::Spectator && player.team == 1;
    }
    // Ties go to red (team 0).
    return red <= blue ? 0 : 1;
}

void Match::joinOrLeave() {
    const int humans = m_state.humans();
    // A full server forces a leave, and an empty one forces a join if there is room.
    const bool leave = humans > 0 && (humans >= m_maxHumans || m_random.chance(0.5));
    if (leave) {
        m_state.roster.erase(m_state.roster.begin() + static_cast<std::ptrdiff_t>(randomHuman()));
    } else if (humans < m_maxHumans) {
        PlayerState newcomer = m_roster.human(m_random, teamForNewcomer());
        newcomer.frags = 0;
        respawn(newcomer);
        m_state.roster.insert(m_state.roster.begin(), std::move(newcomer)); // the newest pawn
    }
}

void Match::dropOut() {
    if (m_state.humans() == 0) {
        return;
    }
    const auto leaving = m_state.roster.begin() + static_cast<std::ptrdiff_t>(randomHuman());
    // For example, with m_played at 1000 and a draw of 40, the player tries again at 1040 and
    // gives up at 1340.
    const long backAt = m_played + m_random.between(kSoonestBack, kLatestBack);
    m_away.push_back({std::move(*leaving), backAt, backAt + kPatience});
    m_state.roster.erase(leaving);
}

void Match::comeBack() {
    // Players past their patience are dropped first. At most one player reconnects per second: the
    // first due one, in order of leaving.
    std::erase_if(m_away, [this](const Away& away) { return away.giveUp <= m_played; });
    const auto due =
        std::ranges::find_if(m_away, [this](const Away& away) { return away.backAt <= m_played; });
    const int humans = m_state.humans();
    if (due == m_away.end() || humans >= m_maxHumans) {
        return;
    }
    PlayerState player = std::move(due->player);
    m_away.erase(due);
    // A new connection: a new score, and the team the game or the player picks this time.
    player.frags = 0;
    respawn(player);
    // A reconnecting player's ping starts 0 to 20 above his home line.
    player.ping = player.homePing + m_random.between(0, 20);
    if (m_teams && m_random.chance(0.5)) {
        player.team = player.team == 0 ? 1 : 0;
    }
    m_state.roster.insert(m_state.roster.begin(), std::move(player)); // the newest pawn
}

bool Match::nameTaken(const std::string& name) const {
    // Away players count too, so a rename cannot take the name of someone who will reconnect.
    return std::ranges::find(m_state.roster, name, &PlayerState::name) != m_state.roster.end() ||
           std::ranges::any_of(m_away,
                               [&name](const Away& away) { return away.player.name == name; });
}

void Match::rename() {
    if (m_state.humans() == 0) {
        return;
    }
    PlayerState& player = m_state.roster[randomHuman()];
    std::string name = Roster::renamed(m_random, player.name);
    if (!name.empty() && !nameTaken(name)) {
        player.name = std::move(name);
    }
}

void Match::switchTeam() {
    const int humans = m_state.humans();
    int red = 0;
    int blue = 0;
    for (const PlayerState& player : m_state.roster) {
        red += player.role != Role::Spectator && player.team == 0;
        blue += player.role != Role::Spectator && player.team == 1;
    }
    // A player evens out lopsided teams; otherwise anyone may go over.
    const int from = red - blue >= 2 ? 0 : blue - red >= 2 ? 1 : kNoTeam;
    std::vector<std::size_t> movers;
    for (int k = 0; k < humans; ++k) {
        const std::size_t i = m_state.human(k);
        const int team = m_state.roster[i].team;
        // Humans without a team (kNoTeam) are never moved.
        if ((team == 0 || team == 1) && (from == kNoTeam || team == from)) {
            movers.push_back(i);
        }
    }
    if (!movers.empty()) {
        PlayerState& player = m_state.roster[movers[m_random.below(movers.size())]];
        player.team = player.team == 0 ? 1 : 0;
    }
}

void Match::restartLevel() {
    ++m_restarts;
    // The new level reports a time 1 to 4 s in, plus a random number of hundredths.
    m_levelTime = m_random.between(1, 4) + m_random.between(0, 99) / 100.0;
    for (PlayerState& player : m_state.roster) {
        player.frags = 0;
        // Everyone's frags are zeroed. Spectators keep their weapon and inventory and only get
        // spree and health reset.
        if (player.role != Role::Spectator) {
            respawn(player);
        } else {
            player.spree = 0;
            player.health = 100;
        }
    }
}

} // namespace utlab
