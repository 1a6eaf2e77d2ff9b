// A player's name from the server to every place it is shown: kept in the
// records on a character boundary of its encoding, and read by one rule in
// the IRC report, the web page, the archive and the Discord embed.

#include "irc/IrcRig.h"

#include "discord/WarEmbed.h"
#include "irc/WarReporter.h"
#include "query/Records.h"
#include "toolkit/Utf8.h"
#include "war/WarGraph.h"
#include "war/WarJson.h"
#include "war/WarNight.h"
#include "war/WarReport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kDruzhina = "\xD0\x94\xD1\x80\xD1\x83\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0"; // 14
const std::string kYaroslav =
    "\xD0\xAF\xD1\x80\xD0\xBE\xD1\x81\xD0\xBB\xD0\xB0\xD0\xB2"; // 14 bytes
const std::string kSenshi = "\xE6\x88\xA6\xE5\xA3\xAB";         // two CJK letters

std::string times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += text;
    }
    return out;
}

struct Name {
    const char* what;
    std::string sent;  // as the server sends it
    std::string kept;  // the bytes the records keep
    std::string shown; // as every report shows it, UTF-8
};

std::vector<Name> names() {
    const std::string long70 =
        kDruzhina + "_00_" + kYaroslav + "_" + kDruzhina + "_00_" + kYaroslav;
    const std::string cut = kDruzhina + "_00_" + kYaroslav.substr(0, 12);
    return {
        {"Cyrillic of 32 bytes, once cut inside its last letter", kDruzhina + "_00_" + kYaroslav,
         kDruzhina + "_00_" + kYaroslav, kDruzhina + "_00_" + kYaroslav},
        {"Cyrillic of 65 bytes: the last letter does not fit", long70, long70.substr(0, 63),
         long70.substr(0, 63)},
        {"CJK of 33 bytes", "[" + times(kSenshi, 5) + "]]", "[" + times(kSenshi, 5) + "]]",
         "[" + times(kSenshi, 5) + "]]"},
        {"CJK of 66 bytes", times(kSenshi, 11), times(kSenshi, 10) + kSenshi.substr(0, 3),
         times(kSenshi, 10) + kSenshi.substr(0, 3)},
        {"a combining accent across the end", std::string(61, 'a') + "e\xCC\x81",
         std::string(61, 'a'), std::string(61, 'a')},
        {"Latin-1", "Bj\xF6rn", "Bj\xF6rn", "Bj\xC3\xB6rn"},
        {"Latin-1 of 70 bytes", std::string(70, '\xE9'), std::string(63, '\xE9'),
         times("\xC3\xA9", 63)},
        {"ASCII of 31 bytes", std::string(31, 'n'), std::string(31, 'n'), std::string(31, 'n')},
        {"ASCII of 32 bytes", std::string(32, 'n'), std::string(32, 'n'), std::string(32, 'n')},
        {"ASCII of 33 bytes", std::string(33, 'n'), std::string(33, 'n'), std::string(33, 'n')},
        {"UTF-8 a server cut inside a letter", cut + "\xD0", cut + "\xD0", cut},
    };
}

// A name as the embed lists it: at most 24 characters, a longer one cut
// after 23 with "…", and Markdown escaped (only '_', '[' and ']' occur here).
std::string inEmbed(const std::string& shown) {
    std::u32string characters = tk::codePointsOf(shown);
    const bool cut = characters.size() > 24;
    if (cut) {
        characters.resize(23);
    }
    std::string out;
    for (const char32_t c : characters) {
        if (c == U'_' || c == U'[' || c == U']') {
            out += '\\';
        }
        tk::appendUtf8(out, c);
    }
    return cut ? out + "\u2026" : out;
}

class NameRuleTest : public ircrig::IrcRig {
protected:
    NameRuleTest() { bot.setReporter(&warReporter); }
    irc::WarReporter warReporter{bot};
};

TEST_F(NameRuleTest, ANameIsKeptOnACharacterAndShownAlikeEverywhere) {
    for (const Name& n : names()) {
        SCOPED_TRACE(n.what);
        // The watch's record, and the war's history taken from it.
        query::PlayerRecord player;
        player.name = n.sent;
        auto record = std::make_unique<war::WarRecord>();
        record->active = true;
        record->serial = 1;
        record->map = "CTF-Face";
        record->levelSeconds = 60;
        war::PlayerHistory& h = record->histories[0];
        h.name = player.name.view();
        h.team = 0;
        h.frags = 5;
        h.ping = 40;
        h.samples.add({0, 5, 60});
        record->redSeries.add({0, 5, 60});
        record->blueSeries.add({0, 0, 60});
        EXPECT_EQ(player.name.view(), n.kept);
        EXPECT_EQ(h.name.view(), n.kept);

        // The IRC report.
        window.TakeWarRecord(*record);
        std::string irc;
        for (const std::string& line : warReporter.BuildWarReport()) {
            irc += line + "\n";
        }
        EXPECT_NE(irc.find(n.shown + " "), std::string::npos) << irc;

        // The night's result: the web page, the archive, the Discord embed.
        war::WarNight night;
        night.serverAddress = "192.0.2.7:7777";
        night.hostname = "War Server";
        night.startedAt = 1797102845000;
        night.maps.push_back(war::mapResultOf(*record, night.startedAt + 60000));
        const std::string page = war::warReportHtml(night, war::GraphColors{});
        EXPECT_NE(page.find(">" + n.shown + "<"), std::string::npos);

        const war::WarFromJson read = war::warNightFromJson(war::warJsonText(night));
        ASSERT_TRUE(read.night) << read.error;
        EXPECT_EQ(read.night->maps[0].players[0].name, n.shown);

        const nlohmann::json payload = nlohmann::json::parse(discord::warReportPayload(
            night, discord::ReportReason::MapEnd, discord::EmbedOptions{}));
        std::string fields;
        for (const auto& field : payload["embeds"][0]["fields"]) {
            fields += field["value"].get<std::string>() + "\n";
        }
        EXPECT_NE(fields.find("**5** " + inEmbed(n.shown) + " \u00B7"), std::string::npos)
            << fields;
    }
}

} // namespace
