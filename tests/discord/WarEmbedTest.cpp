/*
 * Drives discord::warReportPayload and checks the JSON it builds for Discord. expectWithinLimits
 * holds a payload to the length limits in DiscordText, counted with discordLength, and to an empty
 * allowed_mentions list. crowdedNight builds three copies of one map from testing_war rigs with 40
 * players whose names carry mentions, Markdown and two-byte letters. The tests then check, for
 * each report reason, that limits hold, that every '@' is defused, that names are escaped and cut,
 * and what title, colour, description, fields and footer a plain night gets.
 */
#include "discord/WarEmbed.h"
#include "discord/DiscordText.h"

#include "toolkit/Utf8.h"
#include "war/WarNightRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using Json = nlohmann::json;
using testing_war::RigMap;
using testing_war::RigPlayer;

// Lengths are counted as discordLength counts them, so a letter outside the BMP costs two.
std::size_t lengthOf(const Json& text) {
    return discord::discordLength(text.get<std::string>());
}

// Every limit Discord checks on a message with embeds.
void expectWithinLimits(const Json& payload) {
    EXPECT_LE(lengthOf(payload["content"]), discord::kMaxContent);
    // An empty parse list tells Discord to turn none of the text into a ping, whatever the
    // escaping lets through.
    EXPECT_EQ(payload["allowed_mentions"], Json({{"parse", Json::array()}}));
    for (const Json& embed : payload.value("embeds", Json::array())) {
        // The running total takes title, description, every field's name and value and the footer,
        // and is checked against kMaxEmbedTotal once the embed is summed.
        std::size_t total = lengthOf(embed["title"]) + lengthOf(embed["description"]);
        EXPECT_LE(lengthOf(embed["title"]), discord::kMaxTitle);
        EXPECT_LE(lengthOf(embed["description"]), discord::kMaxDescription);
        EXPECT_LE(embed["fields"].size(), discord::kMaxFields);
        for (const Json& field : embed["fields"]) {
            EXPECT_LE(lengthOf(field["name"]), discord::kMaxFieldName);
            EXPECT_LE(lengthOf(field["value"]), discord::kMaxFieldValue);
            EXPECT_FALSE(field["value"].get<std::string>().empty());
            total += lengthOf(field["name"]) + lengthOf(field["value"]);
        }
        if (embed.contains("footer")) {
            EXPECT_LE(lengthOf(embed["footer"]["text"]), discord::kMaxFooter);
            total += lengthOf(embed["footer"]["text"]);
        }
        EXPECT_LE(total, discord::kMaxEmbedTotal);
    }
}

// 40 players, 20 a team, with the longest names a server sends: clan tags,
// Markdown, mentions, letters of two bytes where a name is cut.
war::WarNight crowdedNight() {
    RigMap map;
    map.teamA = "@everyone";
    map.teamB = "**Bold** [SK]";
    map.hostname = "Server \xC3\xA9l\xC3\xA9gant | @here";
    for (int i = 0; i < 40; ++i) {
        // The first two names are a mass mention and a user mention; the others are "[SK]", 16
        // letters, two é of two bytes each, "_*_" and the index, 28 bytes for i below 10 and 29
        // above.
        std::string name = i == 0   ? std::string("@everyone")
                           : i == 1 ? std::string("<@123456789> ping")
                                    : "[SK]ABCDEFGHIJKLMNOP\xC3\xA9\xC3\xA9_*_" + std::to_string(i);
        // All these names are under the 31 given to cutOnCharacter, so the shortening under test
        // is the embed's own.
        name = std::string(tk::cutOnCharacter(name, 31));
        map.players.push_back({name, i % 2, 2 + i % 5, 40 + i});
    }
    // Three copies of the same map give the war-end report two finished maps plus one more, and
    // the footer takes the hostname set below.
    war::WarNight night = testing_war::nightOf({map, map, map});
    night.hostname = map.hostname;
    return night;
}

TEST(WarEmbed, ACrowdedNightStaysWithinDiscordsLimits) {
    // Every reason except Test is checked, since Test carries no embed.
    for (auto reason : {discord::ReportReason::Interval, discord::ReportReason::MapEnd,
                        discord::ReportReason::WarEnd}) {
        discord::EmbedOptions options;
        // Three missed reports must show up as the sentence checked in the content.
        options.missedReports = 3;
        options.withGraph = true;
        // The season's lines as long as a clan's name makes them; shown at
        // the war's end alone.
        options.season = {"@everyone this season: wars 5-1-2 " + std::string(300, '*'),
                          "**Bold** [SK] this season: wars 2-1-5"};
        const std::string text = discord::warReportPayload(crowdedNight(), reason, options);
        ASSERT_TRUE(tk::isValidUtf8(text));
        const Json payload = Json::parse(text);
        expectWithinLimits(payload);
        // No text can mention anyone: every '@' is followed by a zero-width space.
        for (std::size_t at = text.find('@'); at != std::string::npos;
             at = text.find('@', at + 1)) {
            // U+200B is three bytes in UTF-8, which is why three bytes are taken after each '@'.
            EXPECT_EQ(text.substr(at + 1, 3), "\u200B") << text.substr(at, 20);
        }
        EXPECT_NE(payload["content"].get<std::string>().find("3 earlier reports could not be sent"),
                  std::string::npos);
        const Json& embed = payload["embeds"][0];
        EXPECT_EQ(embed["image"]["url"], "attachment://war.png");
        EXPECT_EQ(payload["attachments"][0]["filename"], "war.png");
        // 20 players a team, each named, by frags; none lost without a word.
        const std::string red = embed["fields"][0]["value"];
        EXPECT_NE(red.find("\\[SK\\]"), std::string::npos) << red; // Markdown escaped
        // Each shown player line carries " ms", so counting it counts players shown.
        const std::size_t shown = testing_war::countOf(red, " ms");
        // Players that do not fit must be summed up as "and N more", N being 20 less those shown.
        if (shown < 20) {
            EXPECT_NE(red.find("and " + std::to_string(20 - shown) + " more"), std::string::npos);
        }
        EXPECT_NE(red.find("\u2026"), std::string::npos); // long names are cut
        if (reason == discord::ReportReason::WarEnd) {
            // Two teams, the maps and the season.
            ASSERT_EQ(embed["fields"].size(), 4u);
            const std::string season = embed["fields"][3]["value"];
            EXPECT_EQ(embed["fields"][3]["name"], "Season");
            EXPECT_TRUE(season.ends_with("\n\\*\\*Bold\\*\\* \\[SK\\] this season: wars 2-1-5"))
                << season;
        } else {
            EXPECT_EQ(embed["fields"].size(), 3u); // two teams and the maps
        }
        // The hostname's "@here" is defused the same way as the names, and the address from the
        // rig follows after a middle dot.
        EXPECT_EQ(embed["footer"]["text"],
                  "Server \xC3\xA9l\xC3\xA9gant | @\u200Bhere \u00B7 192.0.2.7:7777");
    }
}

TEST(WarEmbed, TitleScoreMapAndTheLeadersColour) {
    RigMap map;
    map.players = testing_war::fiveOnFive();
    // With a higher rate for the second player, Beta holds the lead and its colour is the one
    // used.
    map.players[1].fragsPerMinute = 20; // Beta leads
    const war::WarNight night = testing_war::nightOf({map});
    const war::MapResult& result = night.maps.back();
    discord::EmbedOptions options;
    // Options take colours as 0x00BBGGRR; Discord wants 0xRRGGBB. Navy 0x800000 has blue 0x80,
    // which comes out as 0x000080 below.
    options.teamA = 0x000080; // maroon as 0x00BBGGRR
    options.teamB = 0x800000; // navy
    const Json payload =
        Json::parse(discord::warReportPayload(night, discord::ReportReason::MapEnd, options));
    const Json& embed = payload["embeds"][0];
    EXPECT_EQ(payload["content"], "Map ended: CTF-Face");
    EXPECT_EQ(embed["title"], "Alpha " + std::to_string(result.teamATotal) + " : " +
                                  std::to_string(result.teamBTotal) + " Beta");
    EXPECT_EQ(embed["color"], 0x000080); // navy as 0xRRGGBB
    const std::string description = embed["description"];
    EXPECT_NE(description.find("**Map:** CTF-Face"), std::string::npos);
    EXPECT_NE(description.find("**Time:** 10:00 remaining"), std::string::npos) << description;
    // withGraph is left false, so neither an image nor an attachment may appear.
    EXPECT_FALSE(embed.contains("image"));
    EXPECT_FALSE(payload.contains("attachments"));
    EXPECT_EQ(embed["fields"].size(), 2u);
    // The best of Beta first.
    const std::string blue = embed["fields"][1]["value"];
    // Only the first line of Beta's field is searched: its best player must come first.
    EXPECT_NE(blue.substr(0, blue.find('\n')).find("Blue1"), std::string::npos) << blue;
}

// The address comes as typed or from a war file: it mentions nobody and is
// UTF-8 in the footer, like the server's name.
TEST(WarEmbed, TheServersAddressInTheFooterMentionsNobody) {
    war::WarNight night = testing_war::nightOf({RigMap{}});
    // The trailing byte 0xE9 is Latin-1 and must come out as U+00E9 in the footer.
    night.serverAddress = "@everyone:7777 \xE9";
    const Json payload =
        Json::parse(discord::warReportPayload(night, discord::ReportReason::MapEnd, {}));
    EXPECT_EQ(payload["embeds"][0]["footer"]["text"],
              "War Server \u00B7 @\u200Beveryone:7777 \u00E9");
}

TEST(WarEmbed, TheMapBeingPlayedCountsForNobodyYet) {
    // Only maps 0 and 2 are played, so Alpha has won one and Beta one, the second being the map
    // still running.
    const auto maps = testing_war::threeMaps(); // Alpha wins the first, Beta the third
    const war::WarNight night = testing_war::nightOf({maps[0], maps[2]});
    const auto description = [&](discord::ReportReason reason) {
        return Json::parse(discord::warReportPayload(night, reason, {}))["embeds"][0]["description"]
            .get<std::string>();
    };
    // During the war the last map still counts for nobody: 1 : 0; at its end it is counted: 1 : 1.
    EXPECT_NE(description(discord::ReportReason::Interval).find("**Maps won:** Alpha 1 : 0 Beta"),
              std::string::npos);
    EXPECT_NE(description(discord::ReportReason::WarEnd).find("**Maps won:** Alpha 1 : 1 Beta"),
              std::string::npos);
}

TEST(WarEmbed, ATestMessageHasNoEmbed) {
    const Json payload =
        Json::parse(discord::warReportPayload(war::WarNight{}, discord::ReportReason::Test, {}));
    EXPECT_FALSE(payload.contains("embeds"));
    EXPECT_EQ(payload["allowed_mentions"]["parse"], Json::array());
    EXPECT_NE(payload["content"].get<std::string>().find("test message"), std::string::npos);
}

} // namespace
