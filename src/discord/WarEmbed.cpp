/*
 * Turns a war night into the JSON of a webhook message. firstLine picks the content's opening by
 * report reason. embedOf builds the embed from the night's last map, with playerLines and
 * mapsLines filling its fields. warReportPayload adds the note on missed reports and an empty
 * mention list. Server and player texts pass through nameOf, and every field and embed text is cut
 * to Discord's limits.
 */
#include "discord/WarEmbed.h"

#include "discord/DiscordText.h"
#include "query/Vocabulary.h"
#include "war/ReportText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace discord {

namespace {

using Json = nlohmann::json;

// A player's name in a team's list: long enough for any clan tag and name.
constexpr std::size_t kNameLength = 24;
// Limit for team and map names, also used for the gametype.
constexpr std::size_t kTeamNameLength = 40;
// What the description and the footer may take: with the title, three full
// fields and the season's the embed stays within Discord's total.
constexpr std::size_t kDescriptionLength = 1024;
constexpr std::size_t kFooterLength = 256;
// A clan's record in the season: its name and a dozen figures.
constexpr std::size_t kSeasonLineLength = 200;
// Grey is the same in either byte order, and embedColor converts it like any team colour.
constexpr tk::Color kDrawColor = 0x808080;

// "2026-12-12T20:00:00.000Z"
std::string isoTime(std::int64_t epochMs) {
    using namespace std::chrono;
    // sys_time counts from the Unix epoch, so epochMs is read as UTC milliseconds; flooring to
    // days keeps times before 1970 on the right date.
    const sys_time<milliseconds> t{milliseconds(epochMs)};
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    // hh_mm_ss splits the time since midnight, and with a milliseconds duration its subseconds are
    // whole milliseconds; for example epochMs 1500 gives 1970-01-01T00:00:01.500Z.
    const hh_mm_ss time{t - day};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::string nameOf(std::string_view bytes, std::size_t length) {
    // The text is made displayable and shortened to `length` first, so `length` bounds the text
    // before embedText handles it.
    return embedText(shortenedText(war::displayText(bytes), length));
}

std::string firstLine(const war::WarNight& night, ReportReason reason) {
    switch (reason) {
    case ReportReason::Interval:
        return "War report: the match so far";
    case ReportReason::MapEnd:
        // A map-end report with no maps falls back to the bare words.
        return night.maps.empty() ? "Map ended"
                                  : "Map ended: " + nameOf(night.maps.back().map, kTeamNameLength);
    case ReportReason::WarEnd:
        // The war's end opens with the night's maps-won score, cut to the title limit.
        return "War ended: " + nameOf(night.scoreText(), kMaxTitle);
    case ReportReason::Test:
        return "Skarvell test message: war reports will arrive here.";
    }
    // Reached only for a value outside the enum.
    return {};
}

// A team's players by frags, one line each, as many as the field holds.
std::string playerLines(const war::MapResult& map, std::int32_t team) {
    std::vector<const war::PlayerResult*> players;
    for (const war::PlayerResult& p : map.players) {
        if (p.team == team) {
            players.push_back(&p);
        }
    }
    // stable_sort keeps players with equal frags in the map's order, and sorting pointers leaves
    // map.players untouched.
    std::stable_sort(players.begin(), players.end(),
                     [](const auto* a, const auto* b) { return a->frags > b->frags; });
    if (players.empty()) {
        return "no players";
    }
    // Room for the line that counts the players left out.
    constexpr std::size_t kRoom = kMaxFieldValue - 32;
    std::string value;
    std::size_t shown = 0;
    for (const war::PlayerResult* p : players) {
        const std::string line = "**" + std::to_string(p->frags) + "** " +
                                 nameOf(p->name, kNameLength) + " \u00B7 " +
                                 std::to_string(p->ping) + " ms\n";
        // Lengths are measured the way Discord counts them. The loop stops at the first line that
        // does not fit, so later, shorter lines are not squeezed in.
        if (discordLength(value) + discordLength(line) > kRoom) {
            break;
        }
        value += line;
        ++shown;
    }
    if (shown < players.size()) {
        value += "\u2026 and " + std::to_string(players.size() - shown) + " more\n";
    }
    // `players` is not empty here, so `value` always ends in a line break: from a player line or
    // from the "more" line.
    value.pop_back(); // the last line break
    return value;
}

Json field(std::string name, std::string value, bool inlined) {
    // Name and value are each cut to Discord's field limits; this also bounds the season field as
    // a whole.
    return Json{{"name", shortenedText(name, kMaxFieldName)},
                {"value", shortenedText(value, kMaxFieldValue)},
                {"inline", inlined}};
}

// Uses the same fitting rule as playerLines, with one line per map. Unlike playerLines, a night
// without maps gives an empty string, so the last break is removed only when there is one.
std::string mapsLines(const war::WarNight& night) {
    std::string value;
    std::size_t shown = 0;
    for (const war::MapResult& m : night.maps) {
        const std::string line = nameOf(m.map, kTeamNameLength) + ": " +
                                 std::to_string(m.teamATotal) + " : " +
                                 std::to_string(m.teamBTotal) + "\n";
        if (discordLength(value) + discordLength(line) > kMaxFieldValue - 32) {
            break;
        }
        value += line;
        ++shown;
    }
    if (shown < night.maps.size()) {
        value += "\u2026 and " + std::to_string(night.maps.size() - shown) + " more\n";
    }
    if (!value.empty()) {
        value.pop_back();
    }
    return value;
}

Json embedOf(const war::WarNight& night, ReportReason reason, const EmbedOptions& options) {
    // Callers build an embed only when night.maps is not empty.
    const war::MapResult& map = night.maps.back();
    const std::string teamA = nameOf(map.teamAName, kTeamNameLength);
    const std::string teamB = nameOf(map.teamBName, kTeamNameLength);
    const std::string title = teamA + " " + std::to_string(map.teamATotal) + " : " +
                              std::to_string(map.teamBTotal) + " " + teamB;

    std::string description = "**Map:** " + nameOf(map.map, kMaxTitle);
    if (!map.maptitle.empty() && map.maptitle != map.map) {
        description += " (" + nameOf(map.maptitle, kMaxTitle) + ")";
    }
    if (!map.gametype.empty()) {
        description += " \u00B7 " + nameOf(map.gametype, kTeamNameLength);
    }
    description += "\n**Time:** " + query::ClockText(map.levelSeconds, map.timelimit) +
                   (map.timelimit > 0 ? " remaining" : " elapsed");
    // Maps won appears at the war's end or once a second map has begun.
    if (reason == ReportReason::WarEnd || night.maps.size() > 1) {
        // The map being played is nobody's yet.
        war::WarNight decided = night;
        // Only interval reports drop the map in play. For example, with two finished maps and a
        // third in play, an interval report scores two maps, and the war's end scores all three.
        if (reason == ReportReason::Interval) {
            decided.maps.pop_back();
        }
        description += "\n**Maps won:** " + nameOf(decided.scoreText(), kMaxTitle);
    }

    // A map that neither team won takes grey. Team colours stay in the settings' byte order until
    // embedColor converts them.
    const tk::Color colour = map.winner() == war::MapWinner::TeamA   ? options.teamA
                             : map.winner() == war::MapWinner::TeamB ? options.teamB
                                                                     : kDrawColor;
    Json fields = Json::array();
    // Team numbers 0 and 1 pick team A's and team B's players.
    fields.push_back(
        field(teamA + " \u2014 " + std::to_string(map.teamATotal), playerLines(map, 0), true));
    fields.push_back(
        field(teamB + " \u2014 " + std::to_string(map.teamBTotal), playerLines(map, 1), true));
    if (night.maps.size() > 1) {
        fields.push_back(field("Maps", mapsLines(night), false));
    }
    if (reason == ReportReason::WarEnd && !options.season.empty()) {
        std::string lines;
        for (const std::string& line : options.season) {
            // Lines are joined with line breaks, each one made displayable and cut to
            // kSeasonLineLength before the field cuts the whole.
            lines += (lines.empty() ? "" : "\n") + nameOf(line, kSeasonLineLength);
        }
        fields.push_back(field("Season", lines, false));
    }

    // The night's hostname is preferred over the map's, and mentions are removed from each part
    // before joining.
    std::string footer =
        withoutMentions(war::displayText(night.hostname.empty() ? map.hostname : night.hostname));
    if (!night.serverAddress.empty()) {
        // As typed or read from a war file: UTF-8 that mentions nobody too.
        footer += (footer.empty() ? "" : " \u00B7 ") +
                  withoutMentions(war::displayText(night.serverAddress));
    }
    Json embed{{"title", shortenedText(title, kMaxTitle)},
               {"description", shortenedText(description, kDescriptionLength)},
               {"color", embedColor(colour)},
               {"fields", std::move(fields)}};
    if (!footer.empty()) {
        // The footer shows no Markdown: the names stand as they are.
        embed["footer"] = Json{{"text", shortenedText(footer, kFooterLength)}};
    }
    // An endedAt of zero or less means no known end, so the embed gets no timestamp.
    if (map.endedAt > 0) {
        embed["timestamp"] = isoTime(map.endedAt);
    }
    // The image refers to the attachment by its file name, which must match the name in the
    // multipart body and in the attachments list.
    if (options.withGraph) {
        embed["image"] = Json{{"url", "attachment://" + std::string(kGraphFileName)}};
    }
    return embed;
}

} // namespace

std::int32_t embedColor(tk::Color color) {
    const auto c = static_cast<std::uint32_t>(color);
    // Swaps the red and blue bytes; for example 0x000080 from the settings becomes 0x800000 for
    // Discord.
    return static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

std::string warReportPayload(const war::WarNight& night, ReportReason reason,
                             const EmbedOptions& options) {
    std::string content = firstLine(night, reason);
    // The count of lost reports is added under the first line, in the singular for one.
    if (options.missedReports == 1) {
        content += "\n1 earlier report could not be sent.";
    } else if (options.missedReports > 1) {
        content +=
            "\n" + std::to_string(options.missedReports) + " earlier reports could not be sent.";
    }
    Json payload{{"content", shortenedText(content, kMaxContent)},
                 {"allowed_mentions", Json{{"parse", Json::array()}}}};
    // A test message and a night without maps go as content only.
    const bool withEmbed = reason != ReportReason::Test && !night.maps.empty();
    if (withEmbed) {
        payload["embeds"] = Json::array({embedOf(night, reason, options)});
        if (options.withGraph) {
            // Attachment id 0 matches the form field files[0] of the multipart body.
            payload["attachments"] =
                Json::array({Json{{"id", 0}, {"filename", std::string(kGraphFileName)}}});
        }
    }
    // Texts are UTF-8 by now; anything else would be replaced, not thrown.
    return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace discord
