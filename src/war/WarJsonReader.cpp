/*
 * A single pass over an archive file's text that fills a WarNight straight from the bytes, without
 * building a JSON tree. DirectReader keeps one cursor between m_at and m_end; each reader consumes
 * its value and returns false at the first thing it does not take, and that false carries up
 * through object and list to fail the whole read. Every object keeps a Given bitset, which
 * declines a key given twice and checks the required keys at the end. Texts are decoded and then
 * passed through archivedText. warNightDirect turns a declined read or a thrown exception into
 * nullopt.
 */
#include "war/WarJsonReader.h"

#include "toolkit/Utf8.h"
#include "war/WarJson.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace war {

namespace {

// Ranges handed to integer(): int32 fields use the first pair, and times and totals use the 64-bit
// pair.
constexpr std::int64_t kInt32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Low = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64High = std::numeric_limits<std::int64_t>::max();
// Nesting a field this reader does not know may have.
constexpr int kMaxDepth = 32;
// Digits of the longest whole number read: 19 hold every int64.
constexpr std::ptrdiff_t kMaxDigits = 19;

// The fields an object has given so far, each a bit: a field given twice
// is declined (the full reader would keep the last one).
class Given {
public:
    // False when the field was given before.
    [[nodiscard]] bool take(int field) {
        // Fields are enum indices, and the shift needs them below 32; the largest enum here,
        // map's, runs 0 to 13.
        const std::uint32_t bit = std::uint32_t{1} << field;
        if ((m_bits & bit) != 0) {
            return false;
        }
        m_bits |= bit;
        return true;
    }
    [[nodiscard]] bool has(int field) const { return (m_bits & (std::uint32_t{1} << field)) != 0; }

private:
    // One bit per enum index of the object being read; each object reader makes its own Given.
    std::uint32_t m_bits = 0;
};

// The length of the UTF-8 character at `at` as the full reader's parser
// takes it (no overlong forms, no surrogates, nothing beyond U+10FFFF);
// 0 when there is none.
std::size_t utf8Length(const unsigned char* at, const unsigned char* end) {
    // tail(i) and within(i, …) first check that byte i lies before end, so a sequence cut off by
    // the end of the text gives 0 instead of reading past it.
    const auto left = end - at;
    const auto tail = [&](std::ptrdiff_t i) { return i < left && (at[i] & 0xC0) == 0x80; };
    const auto within = [&](std::ptrdiff_t i, unsigned char low, unsigned char high) {
        return i < left && at[i] >= low && at[i] <= high;
    };
    const unsigned char lead = at[0];
    // C0 and C1 would be overlong two-byte forms, so the two-byte range starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return tail(1) ? 2 : 0;
    }
    // After E0 the second byte must be at least A0, which excludes overlong three-byte forms.
    if (lead == 0xE0) {
        return within(1, 0xA0, 0xBF) && tail(2) ? 3 : 0;
    }
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        return tail(1) && tail(2) ? 3 : 0;
    }
    // After ED the second byte is capped at 9F, which excludes the surrogates U+D800 to U+DFFF. E2
    // 82 AC, for example, takes the E1–EC branch with two continuation bytes and gives 3.
    if (lead == 0xED) {
        return within(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    }
    // F0 needs 90 or more to exclude overlong forms, and F4 is capped at 8F so nothing goes beyond
    // U+10FFFF.
    if (lead == 0xF0) {
        return within(1, 0x90, 0xBF) && tail(2) && tail(3) ? 4 : 0;
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    if (lead == 0xF4) {
        return within(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// Gives -1 for anything that is not a hex digit; hex4 declines on that.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A team as a map gives it; present and departed belong to the course.
struct TeamRead {
    std::string name;
    std::int64_t total = 0;
    // These stay 0 when absent or null, and they are copied into the map's course only when the
    // map has a series.
    std::int32_t present = 0;
    std::int32_t departed = 0;
};

// Reads one file's text front to back. Every function returns false at the
// first thing it does not take, and the whole read is declined.
class DirectReader {
public:
    // The bytes are unsigned, so tests such as < 0x80 see bytes above 0x7F as large values rather
    // than negative ones.
    explicit DirectReader(std::string_view text)
        : m_at(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_at + text.size()) {}

    // Format, version, server and maps are required; startedMs and stoppedMs may be absent or
    // null, which leaves their fields as they are. Any other key is checked and skipped.
    bool night(WarNight& out) {
        enum { kFormat, kVersion, kServer, kStarted, kStopped, kMaps };
        Given given;
        std::int64_t version = 0;
        const bool read = object([&](std::string_view key) {
            if (key == "format") {
                // The format is compared as rawText decoded it, without archivedText.
                std::string format; // compared as it is, zero bytes and all
                return given.take(kFormat) && rawText(format) && format == kWarFormat;
            }
            if (key == "version") {
                // Only versions 1 to kWarFormatVersion are taken; any other version declines this
                // read.
                return given.take(kVersion) && integer(version, 1, kWarFormatVersion);
            }
            if (key == "server") {
                return given.take(kServer) && server(out);
            }
            if (key == "startedMs") {
                return given.take(kStarted) &&
                       optionalInteger(out.startedAt, kInt64Low, kInt64High);
            }
            if (key == "stoppedMs") {
                return given.take(kStopped) &&
                       optionalInteger(out.stoppedAt, kInt64Low, kInt64High);
            }
            if (key == "maps") {
                // The map is added before it is read. On failure it stays half-filled, but the
                // whole night is then discarded.
                return given.take(kMaps) && list([&] {
                           out.maps.emplace_back();
                           return map(out.maps.back());
                       });
            }
            return skipValue(0);
        });
        // Only whitespace may follow the night's object; anything after it declines the read.
        skipSpace();
        return read && m_at == m_end && given.has(kFormat) && given.has(kVersion) &&
               given.has(kServer) && given.has(kMaps);
    }

private:
    // ---- The JSON itself ----

    void skipSpace() {
        // Exactly the four characters that JSON counts as whitespace.
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // Leading whitespace is skipped first, so every token reader built on take allows space before
    // its token.
    bool take(char c) {
        skipSpace();
        if (m_at < m_end && *m_at == static_cast<unsigned char>(c)) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Only the word's bytes are compared. A letter that follows, as in "truex", is left for the
    // next take, which then declines it.
    bool literal(std::string_view word) {
        skipSpace();
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            !std::equal(word.begin(), word.end(), m_at)) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    // A null, taken when it is next.
    bool null() {
        skipSpace();
        // When the next value is not null, the cursor has passed only whitespace, so the caller
        // can still read the value itself.
        return m_at < m_end && *m_at == 'n' && literal("null");
    }

    // An object's fields, each handed to `field` with its key.
    template <typename Field> bool object(Field field) {
        // An empty object is taken. A trailing comma, as in {"a":1,}, declines because key needs a
        // quote.
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        do {
            std::string_view name;
            // The field callback must consume the value; returning true without reading it leaves
            // the cursor on the value, and the next take then fails.
            if (!key(name) || !take(':') || !field(name)) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    // A list's items, each read by `item`.
    template <typename Item> bool list(Item item) {
        // As in object: [] is taken, but [1,] declines because the item reader finds ']'.
        if (!take('[')) {
            return false;
        }
        if (take(']')) {
            return true;
        }
        do {
            if (!item()) {
                return false;
            }
        } while (take(','));
        return take(']');
    }

    // A key of printable ASCII without escapes, as the archive writes them.
    bool key(std::string_view& name) {
        // A key with an escape, a control byte or a byte above 0x7F declines the whole read. The
        // name is a view into the text, so it lives only as long as the text.
        if (!take('"')) {
            return false;
        }
        const unsigned char* start = m_at;
        while (m_at < m_end && *m_at >= 0x20 && *m_at < 0x80 && *m_at != '\\') {
            if (*m_at == '"') {
                name = {reinterpret_cast<const char*>(start),
                        static_cast<std::size_t>(m_at - start)};
                ++m_at;
                return true;
            }
            ++m_at;
        }
        return false;
    }

    // A whole number without fraction or exponent in [low, high].
    bool integer(std::int64_t& out, std::int64_t low, std::int64_t high) {
        // The cursor moves only on success (m_at = p at the end). On failure only whitespace has
        // been passed.
        skipSpace();
        const unsigned char* p = m_at;
        const bool negative = p < m_end && *p == '-';
        if (negative) {
            ++p;
        }
        const unsigned char* digits = p;
        std::uint64_t value = 0;
        // A leading 0 ends the number, so "01" leaves '1' behind and the following take declines
        // it.
        if (p < m_end && *p == '0') {
            ++p;
        } else {
            while (p < m_end && *p >= '0' && *p <= '9') {
                value = value * 10 + (*p - '0');
                ++p;
            }
        }
        // At most 19 digits cannot overflow uint64. A 20-digit number declines here even when it
        // is valid JSON.
        if (p == digits || p - digits > kMaxDigits ||
            (p < m_end && (*p == '.' || *p == 'e' || *p == 'E'))) {
            return false;
        }
        constexpr auto kHighest = static_cast<std::uint64_t>(kInt64High);
        // Negative numbers may reach 2^63: "-9223372036854775808" gives value 2^63, and ~value + 1
        // is int64's lowest value. "-0" gives 0.
        if (value > kHighest + (negative ? 1 : 0)) {
            return false;
        }
        const std::int64_t n =
            negative ? static_cast<std::int64_t>(~value + 1) : static_cast<std::int64_t>(value);
        if (n < low || n > high) {
            return false;
        }
        out = n;
        m_at = p;
        return true;
    }

    // Stride passes 1 as low; every other int32 field takes the whole int32 range.
    bool int32(std::int32_t& out, std::int64_t low = kInt32Low) {
        std::int64_t n = 0;
        if (!integer(n, low, kInt32High)) {
            return false;
        }
        out = static_cast<std::int32_t>(n);
        return true;
    }

    // Null, which leaves `out` as it is, or a whole number in [low, high].
    template <typename Number>
    bool optionalInteger(Number& out, std::int64_t low, std::int64_t high) {
        // A null leaves out holding the default it already had.
        if (null()) {
            return true;
        }
        std::int64_t n = 0;
        if (!integer(n, low, high)) {
            return false;
        }
        out = static_cast<Number>(n);
        return true;
    }

    // Anything that does not start with 't' is tried as "false" and declines if it is not.
    bool boolean(bool& out) {
        skipSpace();
        if (m_at < m_end && *m_at == 't') {
            out = true;
            return literal("true");
        }
        out = false;
        return literal("false");
    }

    // A JSON text with its escapes decoded, as the full reader's parser
    // decodes it.
    bool rawText(std::string& out) {
        // The first loop copies a leading run of plain ASCII in one step. The second loop handles
        // escapes, control bytes, which decline, and multibyte UTF-8 checked by utf8Length.
        if (!take('"')) {
            return false;
        }
        const unsigned char* start = m_at;
        while (m_at < m_end && *m_at >= 0x20 && *m_at < 0x80 && *m_at != '\\' && *m_at != '"') {
            ++m_at;
        }
        // Assigning overwrites out, so a text is never appended to whatever out held before.
        out.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(m_at - start));
        while (m_at < m_end) {
            const unsigned char c = *m_at;
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape(out)) {
                    return false;
                }
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++m_at;
            } else {
                const std::size_t length = utf8Length(m_at, m_end);
                if (length == 0) {
                    return false;
                }
                out.append(reinterpret_cast<const char*>(m_at), length);
                m_at += length;
            }
        }
        // The text ran to the end without a closing quote.
        return false;
    }

    // Four hex digits after "\u".
    bool hex4(std::uint32_t& out) {
        // Four bytes must remain; otherwise it declines without reading past the end.
        if (m_end - m_at < 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(static_cast<char>(m_at[i]));
            if (digit < 0) {
                return false;
            }
            out = out * 16 + static_cast<std::uint32_t>(digit);
        }
        m_at += 4;
        return true;
    }

    // An escape at the backslash, appended as its character.
    bool escape(std::string& out) {
        // The backslash and the escape letter are both passed before the switch, so hex4 starts at
        // the first hex digit.
        if (m_end - m_at < 2) {
            return false;
        }
        const unsigned char c = m_at[1];
        m_at += 2;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += static_cast<char>(c);
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t code = 0;
        if (!hex4(code)) {
            return false;
        }
        // A lone low surrogate declines.
        if (code >= 0xDC00 && code <= 0xDFFF) {
            return false; // a second half without its first
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                return false;
            }
            m_at += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        tk::appendUtf8(out, static_cast<char32_t>(code));
        return true;
    }

    // Stored texts are decoded and then passed through archivedText, so the night holds them as
    // archivedText returns them.
    bool text(std::string& out) {
        if (!rawText(out)) {
            return false;
        }
        out = archivedText(std::move(out));
        return true;
    }

    // Null, which leaves the text empty, or a text.
    bool optionalText(std::string& out) { return null() || text(out); }

    // Any value of a field this reader does not know, checked as the full
    // reader's parser checks it.
    bool skipValue(int depth) {
        // Each nesting step adds 1 to depth, and past kMaxDepth the read declines, which bounds
        // recursion on deep input. Only whole numbers are taken, so a fraction or exponent in an
        // unknown field declines the whole read.
        skipSpace();
        if (m_at == m_end) {
            return false;
        }
        switch (*m_at) {
        case '{':
            return depth < kMaxDepth &&
                   object([&](std::string_view) { return skipValue(depth + 1); });
        case '[':
            return depth < kMaxDepth && list([&] { return skipValue(depth + 1); });
        case '"':
            // Skipped texts are decoded into one reused buffer, so their escapes and UTF-8 are
            // still checked.
            return rawText(m_skipped);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        // Any other first character, including '-' and digits, goes to integer, which declines
        // anything that is not a number.
        default: {
            std::int64_t unused = 0;
            return integer(unused, kInt64Low, kInt64High);
        }
        }
    }

    // ---- The archive's fields ----

    bool server(WarNight& out) {
        // Both fields may be absent or null, but night requires the server object itself.
        enum { kAddress, kName };
        Given given;
        return object([&](std::string_view key) {
            if (key == "address") {
                return given.take(kAddress) && optionalText(out.serverAddress);
            }
            if (key == "name") {
                return given.take(kName) && optionalText(out.hostname);
            }
            return skipValue(0);
        });
    }

    // A point [time, frags] or [time, frags, departed] of whole numbers of
    // 32 bits.
    bool point(WarSample& s, bool withDeparted) {
        // Team series carry a third number, departed; player series do not.
        return take('[') && int32(s.time) && take(',') && int32(s.frags) &&
               (!withDeparted || (take(',') && int32(s.departed))) && take(']');
    }

    bool series(CourseSeries& out, bool withDeparted) {
        enum { kStride, kTaken, kExtra, kPoints };
        Given given;
        const bool read = object([&](std::string_view key) {
            if (key == "stride") {
                // A stride below 1 declines.
                return given.take(kStride) && int32(out.stride, 1);
            }
            if (key == "taken") {
                return given.take(kTaken) && integer(out.taken, 0, kInt64High);
            }
            if (key == "latestExtra") {
                return given.take(kExtra) && boolean(out.latestIsExtra);
            }
            if (key == "points") {
                // Points are gathered in the reused m_points. The cap is tested after each new
                // point, so a list of kWarSamples points is taken and one more declines.
                m_points.clear();
                const bool listed =
                    given.take(kPoints) && list([&] {
                        WarSample& s = m_points.emplace_back();
                        return m_points.size() <= kWarSamples && point(s, withDeparted);
                    });
                // Copied even when the list failed; a failed list fails the whole read.
                out.points.assign(m_points.begin(), m_points.end());
                return listed;
            }
            return skipValue(0);
        });
        // All four keys are required. taken may not be smaller than the number of points, and
        // latestExtra true needs at least one point.
        return read && given.has(kStride) && given.has(kTaken) && given.has(kExtra) &&
               given.has(kPoints) && out.taken >= static_cast<std::int64_t>(out.points.size()) &&
               !(out.latestIsExtra && out.points.empty());
    }

    // Name and total are required. present must be 0 or more, while departed may be any int32.
    bool team(TeamRead& out) {
        enum { kName, kTotal, kPresent, kDeparted };
        Given given;
        const bool read = object([&](std::string_view key) {
            if (key == "name") {
                return given.take(kName) && text(out.name);
            }
            if (key == "total") {
                return given.take(kTotal) && integer(out.total, kInt64Low, kInt64High);
            }
            if (key == "present") {
                return given.take(kPresent) && optionalInteger(out.present, 0, kInt32High);
            }
            if (key == "departed") {
                return given.take(kDeparted) &&
                       optionalInteger(out.departed, kInt32Low, kInt32High);
            }
            return skipValue(0);
        });
        return read && given.has(kName) && given.has(kTotal);
    }

    bool graphs(MapResult& out) {
        // A null leaves both graph files as they were, and so does an object that gives neither
        // key.
        if (null()) {
            return true;
        }
        enum { kWar, kPlayers };
        Given given;
        return object([&](std::string_view key) {
            if (key == "war") {
                return given.take(kWar) && optionalText(out.warGraphFile);
            }
            if (key == "players") {
                return given.take(kPlayers) && optionalText(out.playerGraphFile);
            }
            return skipValue(0);
        });
    }

    // A player and his course, which counts only when the map has its own.
    bool player(PlayerResult& out, CourseSeries& course) {
        enum { kName, kTeam, kFrags, kPing, kSeconds, kSeries };
        Given given;
        const bool read = object([&](std::string_view key) {
            if (key == "name") {
                return given.take(kName) && text(out.name);
            }
            if (key == "team") {
                return given.take(kTeam) && int32(out.team);
            }
            if (key == "frags") {
                return given.take(kFrags) && int32(out.frags);
            }
            if (key == "ping") {
                return given.take(kPing) && int32(out.ping);
            }
            if (key == "secondsPlayed") {
                return given.take(kSeconds) && int32(out.secondsPlayed);
            }
            if (key == "series") {
                // null() is tried before series, so "series": null is taken and leaves the slot
                // empty.
                return given.take(kSeries) && (null() || series(course, false));
            }
            return skipValue(0);
        });
        return read && given.has(kName) && given.has(kTeam) && given.has(kFrags) &&
               given.has(kPing) && given.has(kSeconds);
    }

    // The map's series: the teams' courses and the graphs' scales.
    bool mapSeries(MapCourse& out) {
        enum { kMaxTeam, kMaxPlayer, kTeamA, kTeamB };
        Given given;
        const bool read = object([&](std::string_view key) {
            if (key == "maxTeamTotal") {
                return given.take(kMaxTeam) && int32(out.maxTeamTotal);
            }
            if (key == "maxPlayerFrags") {
                return given.take(kMaxPlayer) && int32(out.maxPlayerFrags);
            }
            if (key == "teamA") {
                return given.take(kTeamA) && series(out.teamA, true);
            }
            if (key == "teamB") {
                return given.take(kTeamB) && series(out.teamB, true);
            }
            return skipValue(0);
        });
        return read && given.has(kMaxTeam) && given.has(kMaxPlayer) && given.has(kTeamA) &&
               given.has(kTeamB);
    }

    // Plain fields go straight into out. Teams and the course are gathered locally and moved into
    // out only after every required key has been seen.
    bool map(MapResult& out) {
        enum {
            kMap,
            kTitle,
            kGameType,
            kServer,
            kTeamA,
            kTeamB,
            kLevelSeconds,
            kSecondsPlayed,
            kTimeLimit,
            kFragLimit,
            kEnded,
            kGraphs,
            kSeries,
            kPlayers
        };
        Given given;
        TeamRead a;
        TeamRead b;
        // Made only by a non-null "series"; its being set decides whether the map gets a course.
        std::shared_ptr<MapCourse> course;
        // Kept parallel to out.players: each player adds one slot, in the same order.
        std::vector<CourseSeries> playerCourses;
        const bool read = object([&](std::string_view key) {
            if (key == "map") {
                return given.take(kMap) && text(out.map);
            }
            if (key == "title") {
                return given.take(kTitle) && optionalText(out.maptitle);
            }
            if (key == "gameType") {
                return given.take(kGameType) && optionalText(out.gametype);
            }
            if (key == "server") {
                return given.take(kServer) && optionalText(out.hostname);
            }
            if (key == "teamA") {
                return given.take(kTeamA) && team(a);
            }
            if (key == "teamB") {
                return given.take(kTeamB) && team(b);
            }
            if (key == "levelSeconds") {
                return given.take(kLevelSeconds) && int32(out.levelSeconds);
            }
            if (key == "secondsPlayed") {
                return given.take(kSecondsPlayed) && int32(out.secondsPlayed);
            }
            if (key == "timeLimit") {
                return given.take(kTimeLimit) && int32(out.timelimit);
            }
            if (key == "fragLimit") {
                return given.take(kFragLimit) && int32(out.fraglimit);
            }
            if (key == "endedMs") {
                return given.take(kEnded) && optionalInteger(out.endedAt, kInt64Low, kInt64High);
            }
            if (key == "graphs") {
                return given.take(kGraphs) && graphs(out);
            }
            if (key == "series") {
                if (!given.take(kSeries)) {
                    return false;
                }
                if (null()) {
                    return true;
                }
                course = std::make_shared<MapCourse>();
                return mapSeries(*course);
            }
            if (key == "players") {
                return given.take(kPlayers) && list([&] {
                           // Tested before adding, so kWarHistories players are taken and one more
                           // declines.
                           if (out.players.size() >= static_cast<std::size_t>(kWarHistories)) {
                               return false;
                           }
                           return player(out.players.emplace_back(), playerCourses.emplace_back());
                       });
            }
            return skipValue(0);
        });
        if (!read || !given.has(kMap) || !given.has(kTeamA) || !given.has(kTeamB) ||
            !given.has(kLevelSeconds) || !given.has(kSecondsPlayed) || !given.has(kTimeLimit) ||
            !given.has(kFragLimit) || !given.has(kPlayers)) {
            return false;
        }
        // The team names and totals are copied whether or not the map has a course.
        out.teamAName = std::move(a.name);
        out.teamBName = std::move(b.name);
        out.teamATotal = a.total;
        out.teamBTotal = b.total;
        // Once a course exists, a player with an empty name declines the whole map.
        if (course) {
            // An empty name marks a free slot of the record the graphs draw.
            if (std::ranges::any_of(out.players,
                                    [](const PlayerResult& p) { return p.name.empty(); })) {
                return false;
            }
            // present and departed are used only here, so without a course they are dropped.
            course->redCount = a.present;
            course->blueCount = b.present;
            course->redDeparted = a.departed;
            course->blueDeparted = b.departed;
            // Player i's course is slot i, matching out.players[i].
            course->players = std::move(playerCourses);
            out.course = std::move(course);
        }
        return true;
    }

    // The read position and the end of the text; every reader checks m_at < m_end before reading a
    // byte.
    const unsigned char* m_at;
    const unsigned char* m_end;
    std::vector<WarSample> m_points; // a course being read
    std::string m_skipped;           // a text of a field not kept
};

} // namespace

// Returns text unchanged unless every character in it fits in one byte and at least one takes more
// than one byte. Then the characters are taken as single bytes and read again, and that reading is
// kept only when it gives a character beyond U+00FF.
std::string archivedText(std::string text) {
    // Zero bytes are removed first, whatever the rest of the text holds.
    std::erase(text, '\0');
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return text; // ASCII is one character a byte in every reading
    }
    const std::u32string characters = tk::codePointsOf(text);
    const bool latin1Range = std::ranges::all_of(characters, [](char32_t c) { return c <= 0xFF; });
    // The text is kept when a character lies beyond U+00FF, or when no character takes more than
    // one byte.
    if (!latin1Range || text.size() == characters.size()) {
        return text;
    }
    // Each character becomes the one byte of its value.
    std::string bytes;
    bytes.reserve(characters.size());
    for (const char32_t c : characters) {
        bytes += static_cast<char>(c);
    }
    // Only a name that reads as letters beyond Latin-1 is such a name; read
    // again, it stays as it is.
    if (!tk::isValidUtf8(bytes) && tk::encodingOf(bytes) == tk::TextEncoding::Utf8) {
        // Read again, the bytes must give a character beyond U+00FF; otherwise the text as read is
        // kept.
        const std::u32string mended = tk::codePointsOf(bytes);
        if (std::ranges::any_of(mended, [](char32_t c) { return c > 0xFF; })) {
            return tk::utf8Of(bytes);
        }
    }
    return text;
}

std::optional<WarNight> warNightDirect(std::string_view text) {
    try {
        // The night is local, so a declined read leaves nothing half-filled for the caller.
        WarNight night;
        if (DirectReader(text).night(night)) {
            return night;
        }
    } catch (const std::exception&) {
        // Out of memory: the full reader says so.
    }
    // Both a declined read and a caught exception come back as nullopt.
    return std::nullopt;
}

} // namespace war
