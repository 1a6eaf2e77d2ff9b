/*
 * Splits a filter bar's text once into required and excluded lower-case words, then tests each
 * table row against the criteria. When nothing is asked, a flag lets every row pass at once;
 * otherwise the player, ping, version and game-type checks run before the word search.
 */
#include "serverlist/ServerFilter.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <array>

namespace serverlist {

namespace {

// Whether the lower-case word occurs in the text, A-Z matching a-z.
bool containsWord(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) {
        return false;
    }
    // Only the text's characters are lowered before comparing, so the word must already be lower
    // case; the constructor lowers every word for this.
    const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](char t, char w) { return tk::asciiLower(t) == w; });
    return at != text.end();
}

// The version's leading number ("469" of "469"; none of "" or "abc").
std::int32_t versionNumber(std::string_view version) {
    std::size_t end = 0;
    while (end < version.size() && tk::isAsciiDigit(version[end])) {
        ++end;
    }
    // "469b" gives 469, while "" or "v469" give 0, which fails the 469 check in passes.
    return end == 0 ? 0 : tk::toIntDef(version.substr(0, end), 0);
}

} // namespace

ServerFilter::ServerFilter(const FilterCriteria& criteria) : m_criteria(criteria) {
    // The text "ctf -face  -" gives the word "ctf" and the excluded word "face"; the lone "-" is
    // skipped.
    std::string_view rest = criteria.text;
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        // min turns npos into the rest's size, so the last word runs to the end of the text.
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        const bool excluded = word.starts_with('-');
        if (excluded) {
            word.remove_prefix(1);
        }
        if (word.empty()) {
            continue; // a lone "-" asks for nothing
        }
        (excluded ? m_excluded : m_words).push_back(tk::asciiLower(word));
    }
    // A text of blanks and lone dashes with default criteria leaves the filter inactive.
    m_active = !m_words.empty() || !m_excluded.empty() || !criteria.gameType.empty() ||
               criteria.hideEmpty || criteria.hideFull || criteria.maxPing > 0 || criteria.only469;
}

bool ServerFilter::textPasses(const FilterRow& row) const {
    const std::array<std::string_view, 4> texts{row.name, row.gameType, row.map, row.mapFile};
    const auto anywhere = [&texts](const std::string& word) {
        return std::any_of(texts.begin(), texts.end(),
                           [&word](std::string_view text) { return containsWord(text, word); });
    };
    // Empty word lists make both tests true, so the row passes.
    return std::all_of(m_words.begin(), m_words.end(), anywhere) &&
           std::none_of(m_excluded.begin(), m_excluded.end(), anywhere);
}

bool ServerFilter::passes(const FilterRow& row) const {
    if (!m_active) {
        return true;
    }
    const FilterCriteria& c = m_criteria;
    // A row that did not answer counts as having no players, so hideEmpty hides it; hideFull acts
    // only on answered rows with a known maximum.
    const std::int32_t players = row.answered ? row.players : 0;
    if (c.hideEmpty && players <= 0) {
        return false;
    }
    if (c.hideFull && row.answered && row.maxPlayers > 0 && players >= row.maxPlayers) {
        return false;
    }
    // With maxPing 100, an answered row at 120 and any unanswered row are hidden.
    if (c.maxPing > 0 && (!row.answered || row.ping > c.maxPing)) {
        return false;
    }
    if (c.only469 && versionNumber(row.version) < kFilterVersion) {
        return false;
    }
    if (!c.gameType.empty() && row.gameType != c.gameType) {
        return false;
    }
    return textPasses(row);
}

} // namespace serverlist
