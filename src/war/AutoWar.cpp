/*
 * Starts and stops the war of the watched server from the player counts in the shared records. For
 * each reply, noteLevel runs before the war's level check, checkLevelEnd after it, and checkStart
 * after the war's update. noticeHandsOn, run by the first and the last of these, compares the
 * records' war state with the one kept here, to tell a start or stop made elsewhere from its own.
 * checkStart keeps its counts in m_last, so checkLevelEnd judges the level that ended by the
 * previous reply's counts.
 */
#include "war/AutoWar.h"

#include "settings/SettingsBlock.h"
#include "war/ClanTag.h"
#include "war/WarUpdate.h"

#include <algorithm>
#include <vector>

namespace war {

AutoWar::AutoWar(War& war, const query::ServerRecords& records) : m_war(war), m_records(records) {}

void AutoWar::applySettings(const cfg::SettingsBlock& settings) {
    m_enabled = settings.AutoWar;
    // A setting of 0 or less still needs one player per team.
    m_minPlayers = std::max<std::int32_t>(1, settings.AutoWarMinPlayers);
    m_nameA = settings.AutoWarTeamA.str();
    m_nameB = settings.AutoWarTeamB.str();
}

AutoWar::Counts AutoWar::countPlayers() const {
    Counts counts;
    const int stored = storedPlayers(m_records);
    // Slots 1 to stored are read, and an unnamed slot is not counted. Team 0 counts as red, team 1
    // as blue, and any other team as neither.
    for (int i = 1; i <= stored; ++i) {
        const query::PlayerRecord& player = m_records.players[static_cast<std::size_t>(i)];
        if (player.name.empty()) {
            continue;
        }
        if (player.team == 0) {
            ++counts.red;
        } else if (player.team == 1) {
            ++counts.blue;
        }
    }
    return counts;
}

std::pair<std::string, std::string> AutoWar::teamNames() const {
    std::vector<std::string> red;
    std::vector<std::string> blue;
    const int stored = storedPlayers(m_records);
    for (int i = 1; i <= stored; ++i) {
        const query::PlayerRecord& player = m_records.players[static_cast<std::size_t>(i)];
        if (player.team == 0) {
            red.push_back(player.name.str());
        } else if (player.team == 1) {
            blue.push_back(player.name.str());
        }
    }
    const auto pick = [](const std::string& configured, const std::vector<std::string>& names,
                         const char* colour) {
        if (!configured.empty()) {
            return configured;
        }
        const std::string tag = commonClanTag(names);
        return tag.empty() ? std::string(colour) : tag;
    };
    std::string a = pick(m_nameA, red, "Red");
    std::string b = pick(m_nameB, blue, "Blue");
    if (a == b) {
        // Two teams of one name would read as one: the colours tell them apart.
        a += " (Red)";
        b += " (Blue)";
    }
    return {std::move(a), std::move(b)};
}

void AutoWar::noticeHandsOn() {
    if (m_records.warRecording == m_recording) {
        return;
    }
    // Started or stopped by somebody else since the last look.
    m_recording = m_records.warRecording;
    if (!m_recording) {
        // A stop made elsewhere holds back automatic starts until checkLevelEnd sees the level
        // end.
        m_heldBack = true;
    }
    // Either way, a war running now was not started here, so a start made elsewhere is left to be
    // stopped by hand.
    m_startedIt = false;
}

void AutoWar::noteLevel() {
    noticeHandsOn();
    // The level time went back: a new level. Watched here rather than in the
    // war record, which rests while no war runs.
    const std::int32_t levelSeconds = m_records.currentServer.TimeSeconds;
    // The first reply only records the time. With 300 seconds seen before and 12 now, the level
    // ended; with nothing seen before, it did not.
    m_levelEnded = m_seenLevel && levelSeconds < m_levelSeconds;
    m_seenLevel = true;
    m_levelSeconds = levelSeconds;
}

void AutoWar::checkLevelEnd() {
    // The war's level check has run: the map that ended is archived.
    if (!m_levelEnded) {
        return;
    }
    m_levelEnded = false;
    // The hold on starting ends with the level, even while automatic wars are off.
    m_heldBack = false;
    if (!m_enabled || !m_startedIt || !m_records.warRecording) {
        return;
    }
    // The counts of the reply before this one: the level as it ended.
    if (m_last.red >= m_minPlayers && m_last.blue >= m_minPlayers) {
        return;
    }
    const std::string counts =
        std::to_string(m_last.red) + " against " + std::to_string(m_last.blue) + " players";
    m_war.stopWar({"automatic war", "the level ended with " + counts});
    // Taking the new state keeps the next noticeHandsOn from reading this stop as one made by
    // hand.
    m_recording = m_records.warRecording;
    m_startedIt = false;
    event.notify("War stopped automatically: the level ended with " + counts);
}

void AutoWar::checkStart() {
    noticeHandsOn();
    m_last = countPlayers();
    // With 2 players needed, 3 against 2 starts a war; 3 against 1 does not.
    if (!m_enabled || m_heldBack || m_records.warRecording || m_last.red < m_minPlayers ||
        m_last.blue < m_minPlayers) {
        return;
    }
    auto [a, b] = teamNames();
    m_war.setTeamNames(std::move(a), std::move(b));
    const std::string counts =
        std::to_string(m_last.red) + " against " + std::to_string(m_last.blue) + " players";
    m_war.startWar(
        {"automatic war", m_last.red == m_last.blue
                              ? "both teams have " + std::to_string(m_last.red) + " players"
                              : "the teams have " + std::to_string(m_last.red) + " and " +
                                    std::to_string(m_last.blue) + " players"});
    m_recording = m_records.warRecording;
    // The war counts as started here only if the records show one running after the call, and only
    // then is it announced.
    m_startedIt = m_recording;
    if (m_startedIt) {
        event.notify("War started automatically: " + m_war.teamA() + " against " + m_war.teamB() +
                     " (" + counts + ")");
    }
}

} // namespace war
