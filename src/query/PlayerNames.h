#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace query {

// Player names as servers send them, and the names or patterns the user looks
// for among them.

// A name without its colour codes: the game colours a name with the
// character 27 followed by three characters that give red, green and blue.
// The name is read as the screen reads it (UTF-8 when it is valid UTF-8,
// Latin-1 otherwise) and comes back as UTF-8.
[[nodiscard]] std::string stripColourCodes(std::string_view name);

// A player name or a pattern of one: `*` stands for any run of characters
// (none included), everything else for itself. Case does not count (ASCII
// and the Latin-1 letters), nor do colour codes, on either side; blanks
// around the pattern are dropped. A pattern without `*` matches the whole
// name only: "Ragnar" finds Ragnar, not Ragnarok. An empty pattern matches
// nothing.
class NamePattern {
public:
    NamePattern() = default;
    explicit NamePattern(std::string_view pattern);

    [[nodiscard]] bool matches(std::string_view name) const;
    [[nodiscard]] bool empty() const { return m_pattern.empty(); }
    // The pattern as typed, without the blanks around it.
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::u32string m_pattern; // folded, colour codes taken out
};

// One player of a `\players\` reply.
struct ListedPlayer {
    std::string name; // without colour codes, UTF-8
    std::int32_t team = 255;
    std::int32_t frags = 0;

    bool operator==(const ListedPlayer&) const = default;
};

// The players of a whole `\players\` (or status) reply: player_i with its
// frags_i and team_i, for i from 0 on, in the reply's order. Entries without
// a name are left out; numbers that are not numbers read as 0 (team: none).
[[nodiscard]] std::vector<ListedPlayer> listedPlayers(std::string_view reply);

} // namespace query
