#include "query/PlayerNames.h"

#include "query/ReplyIndex.h"
#include "toolkit/Ascii.h"
#include "toolkit/Number.h"
#include "toolkit/Utf8.h"
#include "toolkit/Wildcard.h"

#include <algorithm>
#include <array>

namespace query {

namespace {

constexpr char32_t kColourCode = 27;
// The colour code's red, green and blue.
constexpr std::size_t kColourLength = 3;
constexpr std::int32_t kNoTeam = 255;
// No server lists more players than this (64 players and their spectators);
// a hostile player_999999999 costs nothing.
constexpr std::uint32_t kHighestIndex = 255;

std::u32string withoutColours(std::string_view bytes) {
    const std::u32string text = tk::codePointsOf(bytes);
    std::u32string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kColourCode) {
            i += kColourLength;
            continue;
        }
        kept.push_back(text[i]);
    }
    return kept;
}

// Upper and lower case as one: ASCII and the letters of Latin-1 (not the
// multiplication and division signs, nor ß and ÿ, which have no partner
// there).
char32_t folded(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    return c;
}

std::u32string foldedText(std::u32string text) {
    for (char32_t& c : text) {
        c = folded(c);
    }
    return text;
}

} // namespace

std::string stripColourCodes(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char32_t c : withoutColours(name)) {
        tk::appendUtf8(out, c);
    }
    return out;
}

NamePattern::NamePattern(std::string_view pattern)
    : m_text(tk::trimmed(pattern)), m_pattern(foldedText(withoutColours(m_text))) {}

bool NamePattern::matches(std::string_view name) const {
    if (m_pattern.empty()) {
        return false;
    }
    const std::u32string text = foldedText(withoutColours(name));
    return tk::wildcardMatches(std::u32string_view(m_pattern), std::u32string_view(text),
                               [](char32_t a, char32_t b) { return a == b; });
}

std::vector<ListedPlayer> listedPlayers(std::string_view reply) {
    const ReplyIndex index(reply);
    constexpr std::array<std::string_view, 1> kStems = {"player_"};
    std::array<std::uint32_t, 1> highest{};
    index.highestNumbers(kStems, highest);
    std::vector<ListedPlayer> players;
    // A reply without player_0 has highest 0 too: the name decides.
    for (std::uint32_t i = 0; i <= std::min(highest[0], kHighestIndex); ++i) {
        const std::string_view name = index.value("player_", i);
        if (name.empty()) {
            continue;
        }
        ListedPlayer player;
        player.name = stripColourCodes(name);
        player.frags = tk::toIntDef(tk::trimmed(index.value("frags_", i)), 0);
        player.team = tk::toIntDef(tk::trimmed(index.value("team_", i)), kNoTeam);
        players.push_back(std::move(player));
    }
    return players;
}

} // namespace query
