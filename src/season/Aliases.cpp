/*
 * Builds the alias table from the [Aliases] section and finds the player behind a seen name.
 * fromSettings splits each line into trimmed patterns and hands them to add, which merges repeated
 * names. playerOf tries the players in the order they were added.
 */
#include "season/Aliases.h"

#include "toolkit/Ascii.h"
#include "toolkit/IniFile.h"
#include "toolkit/Wildcard.h"

namespace season {

Aliases Aliases::fromSettings(const tk::IniFile& ini) {
    Aliases aliases;
    for (const std::string& key : ini.sectionKeys(kAliasesSection)) {
        const auto value = ini.setting(kAliasesSection, key);
        if (!value) {
            continue;
        }
        std::vector<std::string> patterns;
        std::string_view rest = *value;
        // Splits on commas, so "a, ,b" gives "a" and "b" with the empty middle part dropped; after
        // the last comma the rest becomes empty and ends the loop.
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view part = tk::trimmed(rest.substr(0, comma));
            if (!part.empty()) {
                patterns.emplace_back(part);
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        aliases.add(std::string(tk::trimmed(key)), std::move(patterns));
    }
    return aliases;
}

void Aliases::add(std::string name, std::vector<std::string> patterns) {
    if (name.empty() || patterns.empty()) {
        return;
    }
    // A repeated line adds its patterns to the first.
    for (Player& player : m_players) {
        // The merged player keeps its first place, so its added patterns are tried as early as the
        // first line.
        if (player.name == name) {
            player.patterns.insert(player.patterns.end(), patterns.begin(), patterns.end());
            return;
        }
    }
    m_players.push_back({std::move(name), std::move(patterns)});
}

std::string Aliases::playerOf(std::string_view name) const {
    const auto same = [](char a, char b) { return tk::asciiLower(a) == tk::asciiLower(b); };
    for (const Player& player : m_players) {
        for (const std::string& pattern : player.patterns) {
            // Letters compare by ASCII case only; the first matching pattern of the earliest
            // player wins, so "r4gn4r" gives "Ragnar".
            if (tk::wildcardMatches<char>(pattern, name, same, true)) {
                return player.name;
            }
        }
    }
    // An unmatched name is its own player and is returned as given.
    return std::string(name);
}

} // namespace season
