/*
 * Finds clan tags at the start or end of player names and picks the tag that most of a team share.
 * A tag is bracketed either by a pair of brackets or by a mark repeated on both sides. leadingTag
 * and trailingTag each look for one tag from their end of the name. commonClanTag counts, for each
 * tag, the names that carry it and chooses among tags carried by two or more.
 */
#include "war/ClanTag.h"

#include <algorithm>
#include <cstddef>

namespace war {

namespace {

// The longest tag looked for, marks included: clan tags are short, and a
// longer bracketed run is part of a name.
constexpr std::size_t kMaxTagLength = 12;

// The mark that closes a tag opened by `open`; '\0' when `open` opens none.
char closingMark(char open) {
    // Brackets close with their partner. The other marks listed close with themselves, as in
    // "=DoA=" or "|XYZ|".
    switch (open) {
    case '[':
        return ']';
    case '(':
        return ')';
    case '{':
        return '}';
    case '<':
        return '>';
    case '=':
    case '|':
    case '-':
    case '~':
    case '*':
    case '.':
    case ':':
    case '#':
    case '^':
    case '+':
    case '_':
    case '!':
        return open;
    default:
        return '\0';
    }
}

char openingMark(char close) {
    switch (close) {
    case ']':
        return '[';
    case ')':
        return '(';
    case '}':
        return '{';
    case '>':
        return '<';
    default:
        // A mark that closes itself also opens itself; any other character opens nothing.
        return closingMark(close) == close ? close : '\0';
    }
}

} // namespace

std::string leadingTag(std::string_view name) {
    if (name.size() < 3) {
        return {};
    }
    const char close = closingMark(name.front());
    if (close == '\0') {
        return {};
    }
    // Searching from index 2 keeps at least one character inside: "[SK]Ragnar" finds ']' at 3 and
    // gives "[SK]". Some name must follow the tag, and the tag may be at most 12 characters, marks
    // included.
    const std::size_t end = name.find(close, 2); // at least one character inside
    if (end == std::string_view::npos || end + 1 > kMaxTagLength || end + 1 >= name.size()) {
        return {};
    }
    return std::string(name.substr(0, end + 1));
}

std::string trailingTag(std::string_view name) {
    if (name.size() < 3) {
        return {};
    }
    const char open = openingMark(name.back());
    if (open == '\0') {
        return {};
    }
    // Searching back from three before the end keeps at least one character inside: "Nox|XYZ|"
    // finds '|' at 3 and gives "|XYZ|". A tag starting at index 0 would be the whole name.
    const std::size_t start = name.rfind(open, name.size() - 3);
    if (start == std::string_view::npos || start == 0 || name.size() - start > kMaxTagLength) {
        return {};
    }
    return std::string(name.substr(start));
}

std::string commonClanTag(const std::vector<std::string>& names) {
    struct Count {
        std::string tag;
        int players = 0;
    };
    std::vector<Count> counts; // in the order first met
    auto count = [&counts](const std::string& tag) {
        const auto known = std::ranges::find(counts, tag, &Count::tag);
        if (known == counts.end()) {
            counts.push_back({tag, 1});
        } else {
            ++known->players;
        }
    };
    for (const std::string& name : names) {
        const std::string lead = leadingTag(name);
        const std::string trail = trailingTag(name);
        if (!lead.empty()) {
            count(lead);
        }
        if (!trail.empty() && trail != lead) { // a name counts once for a tag
            count(trail);
        }
    }
    const Count* best = nullptr;
    for (const Count& c : counts) {
        if (c.players < 2) {
            continue;
        }
        // A later tag replaces the best only if it has more players, or equal players and more
        // characters, so in a full tie the tag met first wins.
        if (best == nullptr || c.players > best->players ||
            (c.players == best->players && c.tag.size() > best->tag.size())) {
            best = &c;
        }
    }
    return best == nullptr ? std::string() : best->tag;
}

} // namespace war
