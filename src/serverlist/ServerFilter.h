#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace serverlist {

// What a filter bar asks of a table's rows. The defaults let every row pass.
struct FilterCriteria {
    // Words, all of which must occur in the server's name, game type or map
    // (in any case); a word with a leading "-" must occur in none of them.
    std::string text;
    // Only this game type (as the table shows it); empty for every type.
    std::string gameType;
    bool hideEmpty = false;
    bool hideFull = false;
    // Only servers whose ping is at most this; 0 or less for any ping.
    std::int32_t maxPing = 0;
    // Only servers whose version is known to be 469 or later.
    bool only469 = false;

    friend bool operator==(const FilterCriteria&, const FilterCriteria&) = default;
};

// One row of a table as a filter sees it: the texts the row shows and what
// the server reported. A server that did not answer has no players, no
// version and no ping.
struct FilterRow {
    std::string_view name;
    std::string_view gameType; // as shown
    std::string_view map;      // the map's title, as shown
    std::string_view mapFile;  // the map's file name ("CTF-Face")
    std::string_view version;  // "469", empty when not known
    std::int32_t players = 0;
    std::int32_t maxPlayers = 0;
    std::int32_t ping = 0;
    bool answered = true;
};

// The oldest version "469 and later only" lets pass.
inline constexpr std::int32_t kFilterVersion = 469;

// The criteria made ready for many rows: the words split and lowered once.
class ServerFilter {
public:
    ServerFilter() = default;
    explicit ServerFilter(const FilterCriteria& criteria);

    [[nodiscard]] const FilterCriteria& criteria() const { return m_criteria; }
    // Whether any criterion would hide a row at all.
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] bool passes(const FilterRow& row) const;

private:
    [[nodiscard]] bool textPasses(const FilterRow& row) const;

    FilterCriteria m_criteria;
    std::vector<std::string> m_words;    // lower case
    std::vector<std::string> m_excluded; // lower case, without the "-"
    bool m_active = false;
};

} // namespace serverlist
