/*
 * Runs discord::WebhookPoster against a fake HTTP driver and a fake clock from
 * testing_war::WarRig. PosterRig wires the poster to the war's mapFinished and stopped signals,
 * collects its notices and log lines and sets the address through settings followed by
 * applySettings. Each test drives the war or calls warStopped, then answers the pending request by
 * hand with a status, headers and body, and advances the clock to see when the next request
 * leaves. Together they pin down map, war-end and interval reports, graph reuse, rate limits,
 * refusals, network retries, the one-waiting-report rule and that the token never shows.
 */
#include "discord/WebhookPoster.h"

#include "war/WarNightRig.h"
#include "war/WarRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using testing_war::Player;
using testing_war::Reply;

// The token part "s3cr3t-token" is what the tests search the log and notices for.
constexpr const char* kWebhook = "https://discord.com/api/webhooks/4242/s3cr3t-token";

// The war of the war tests with a poster beside it, wired as the main window
// wires it.
struct PosterRig : testing_war::WarRig {
    // Built from the rig watch's platform, settings and records and the war, all of which outlive
    // it as members of the base.
    discord::WebhookPoster poster{watch.platform, watch.settings, watch.records, war};
    std::vector<std::string> notices;
    std::vector<std::string> logLines;

    // The webhook is set last, after onNotice and log are connected, so anything applySettings
    // reports is caught.
    PosterRig() {
        poster.wire();
        war.mapFinished.connect([this](const war::WarNight& night, const war::MapResult&) {
            poster.mapFinished(night);
        });
        war.stopped.connect([this](const war::WarNight& night, const war::WarChange&) {
            poster.warStopped(night);
        });
        poster.onNotice = [this](const std::string& line) { notices.push_back(line); };
        poster.log.connect([this](const std::string& line) { logLines.push_back(line); });
        useWebhook(kWebhook);
    }

    // Settings are written first and then read by applySettings; an interval of 0 leaves no
    // interval reports in these tests.
    void useWebhook(const std::string& address, int interval = 0) {
        watch.settings.DiscordWebhook = address;
        watch.settings.DiscordInterval = interval;
        poster.applySettings();
    }

    // The fake driver is looked up by the poster's HTTP client; at throws if the poster has none
    // registered.
    fake::FakeHttpDriver& http() { return *watch.platform.http.at(&poster.http); }
    [[nodiscard]] std::size_t sent() { return http().requests.size(); }
    // The JSON of a request: the body, or its payload_json part.
    Json payload(std::size_t index) {
        const tk::HttpRequest& r = http().requests.at(index);
        std::string body = r.body;
        if (const auto at = body.find("name=\"payload_json\""); at != std::string::npos) {
            // The +4 skips the "\r\n\r\n" itself.
            const std::size_t start = body.find("\r\n\r\n", at) + 4;
            body = body.substr(start, body.find("\r\n--", start) - start);
        }
        return Json::parse(body);
    }
    std::string content(std::size_t index) { return payload(index)["content"]; }

    // A war of one map with some frags.
    void playAMap(int seconds = 200) {
        // Starts recording a war; with the default 200 seconds the loop replies at t = 100, 150
        // and 200.
        actWarRecord.execute();
        for (int t = 100; t <= seconds; t += 50) {
            reply({{{"Ragnar", 0, t / 10, 40}, {"Viper", 1, t / 20, 60}}, t});
        }
    }
    void advance(std::chrono::milliseconds ms) {
        // The fake clock counts milliseconds.
        watch.platform.clock.advance(static_cast<std::uint64_t>(ms.count()));
    }
    // A report straight to the poster, as at a war's end.
    void report() { poster.warStopped(testing_war::nightOf({testing_war::threeMaps()[0]})); }
};

TEST(WebhookPoster, PostsEachMapAndTheWarsEndWithTheGraph) {
    PosterRig rig;
    rig.playAMap();
    // The level restarts: the map ended.
    rig.reply({{{"Ragnar", 0, 0, 40}, {"Viper", 1, 0, 60}}, 5, 0, 0, 16, -1, "CTF-Coret"});
    ASSERT_EQ(rig.sent(), 1u);
    const tk::HttpRequest& first = rig.http().requests[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.url, kWebhook);
    // The content type is read as the second header, guarded so a request with fewer headers fails
    // on the check and does not crash.
    const auto type = first.headers.size() > 1 ? first.headers[1].value : "";
    EXPECT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    EXPECT_NE(first.body.find("name=\"files[0]\"; filename=\"war.png\"\r\nContent-Type: "
                              "image/png\r\n\r\n\x89PNG"),
              std::string::npos);
    EXPECT_EQ(rig.content(0), "Map ended: CTF-Face");
    // Answering completes the request; until then the poster sends nothing else.
    rig.http().answer(204);

    rig.reply({{{"Ragnar", 0, 3, 40}, {"Viper", 1, 1, 60}}, 60, 0, 0, 16, -1, "CTF-Coret"});
    // Stopping the war must give a war-end report only, not a second map-end report as well.
    rig.actWarRecord.execute(); // stop: one report of the war's end, not a map's too
    ASSERT_EQ(rig.sent(), 2u);
    EXPECT_TRUE(rig.content(1).starts_with("War ended: "));
    EXPECT_EQ(rig.payload(1)["embeds"][0]["fields"].size(), 3u); // two teams, two maps
    rig.http().answer(204);
    // After the answer to the war-end report nothing else is queued.
    EXPECT_EQ(rig.sent(), 2u);
    // The token never shows in the log.
    ASSERT_FALSE(rig.logLines.empty());
    for (const std::string& line : rig.logLines) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
    // The last log line names the webhook only in its masked form.
    EXPECT_NE(rig.logLines.back().find("\u2026/webhooks/4242/****"), std::string::npos);
}

TEST(WebhookPoster, ReportsAtTheIntervalOnlyWhileAWarRuns) {
    PosterRig rig;
    rig.useWebhook(kWebhook, 2);
    rig.advance(std::chrono::minutes(5));
    // Five minutes with an interval of 2 send nothing while no war is recorded.
    EXPECT_EQ(rig.sent(), 0u); // no war
    rig.playAMap();
    rig.advance(std::chrono::minutes(2));
    ASSERT_EQ(rig.sent(), 1u);
    EXPECT_EQ(rig.content(0), "War report: the match so far");
    rig.http().answer(204);
    rig.advance(std::chrono::minutes(2));
    // The next interval, after the answer, sends again.
    EXPECT_EQ(rig.sent(), 2u);
}

// The attached PNG of a request.
std::string graphOf(const tk::HttpRequest& request) {
    const std::size_t at = request.body.find("\x89PNG");
    if (at == std::string::npos) {
        return {};
    }
    return request.body.substr(at, request.body.find("\r\n--", at) - at);
}

TEST(WebhookPoster, TheGraphIsDrawnAgainOnlyWhenItChanged) {
    PosterRig rig;
    rig.useWebhook(kWebhook, 2);
    rig.playAMap();
    rig.advance(std::chrono::minutes(2));
    ASSERT_EQ(rig.sent(), 1u);
    // graphsDrawn counts renderings, not sends.
    EXPECT_EQ(rig.poster.graphsDrawn(), 1);
    rig.http().answer(204);
    // Nothing new from the server: the same graph goes again, not drawn.
    rig.advance(std::chrono::minutes(2));
    ASSERT_EQ(rig.sent(), 2u);
    rig.http().answer(204);
    EXPECT_EQ(rig.poster.graphsDrawn(), 1);
    const std::string first = graphOf(rig.http().requests[0]);
    ASSERT_FALSE(first.empty());
    // The second request carries byte for byte the image of the first.
    EXPECT_EQ(graphOf(rig.http().requests[1]), first);

    // A frag: drawn again, and it shows.
    rig.reply({{{"Ragnar", 0, 40, 40}, {"Viper", 1, 10, 60}}, 260});
    rig.advance(std::chrono::minutes(2));
    ASSERT_EQ(rig.sent(), 3u);
    rig.http().answer(204);
    EXPECT_EQ(rig.poster.graphsDrawn(), 2);
    EXPECT_NE(graphOf(rig.http().requests[2]), first);
    // Another size in the settings is another graph.
    rig.watch.settings.StatsWidth = 300;
    rig.advance(std::chrono::minutes(2));
    ASSERT_EQ(rig.sent(), 4u);
    EXPECT_EQ(rig.poster.graphsDrawn(), 3);
}

TEST(WebhookPoster, ARateLimitWaitsRetryAfterAndTriesOnce) {
    PosterRig rig;
    rig.report();
    ASSERT_EQ(rig.sent(), 1u);
    // The body's retry_after of 2.5 seconds means a wait of 2500 ms before the one retry.
    rig.http().answer(429, {{"X-RateLimit-Remaining", "0"}, {"X-RateLimit-Reset-After", "2.5"}},
                      R"({"message": "You are being rate limited.", "retry_after": 2.5,
                          "global": false})");
    // At 2499 ms nothing has gone; at 2500 ms the retry leaves.
    rig.advance(std::chrono::milliseconds(2499));
    EXPECT_EQ(rig.sent(), 1u);
    rig.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(rig.sent(), 2u);
    // Limited again: the report is given up, and the next one says so.
    rig.http().answer(429, {}, R"({"retry_after": 1})");
    EXPECT_EQ(rig.poster.missedReports(), 1);
    rig.report();
    // The new report waits out the retry_after of 1 second from the refusal.
    EXPECT_EQ(rig.sent(), 2u); // held back by the rate limit
    rig.advance(std::chrono::seconds(1));
    ASSERT_EQ(rig.sent(), 3u);
    // One missed report is worded in the singular.
    EXPECT_NE(rig.content(2).find("\n1 earlier report could not be sent."), std::string::npos);
    rig.http().answer(204);
    // The count goes back to 0 only once a report carrying it is accepted.
    EXPECT_EQ(rig.poster.missedReports(), 0);
}

TEST(WebhookPoster, FollowsTheRateLimitHeadersOfASuccess) {
    PosterRig rig;
    rig.report();
    // Lower-case header names must be read as well; no requests remaining and 3 seconds to reset
    // mean the next send waits 3000 ms.
    rig.http().answer(204, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset-after", "3"}});
    rig.report();
    EXPECT_EQ(rig.sent(), 1u);
    rig.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(rig.sent(), 1u);
    rig.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(rig.sent(), 2u);
}

TEST(WebhookPoster, AGoneWebhookStopsTheReportsAndTellsTheUser) {
    // Each of these statuses counts as the webhook being gone.
    for (int status : {401, 403, 404}) {
        PosterRig rig;
        rig.useWebhook(kWebhook, 1);
        rig.playAMap();
        rig.report();
        rig.http().answer(status, {}, R"({"message": "Unknown Webhook", "code": 10015})");
        EXPECT_TRUE(rig.poster.refused());
        ASSERT_EQ(rig.notices.size(), 1u);
        // The notice gives the masked address, the status and Discord's message, never the token.
        EXPECT_NE(rig.notices[0].find("\u2026/webhooks/4242/**** (" + std::to_string(status) +
                                      " Unknown Webhook)"),
                  std::string::npos)
            << rig.notices[0];
        EXPECT_EQ(rig.notices[0].find("s3cr3t"), std::string::npos);
        EXPECT_NE(rig.notices[0].find("under Preferences"), std::string::npos) << rig.notices[0];
        // Nothing more goes to it: not at the interval, not at the war's end.
        rig.advance(std::chrono::minutes(30));
        rig.actWarRecord.execute();
        EXPECT_EQ(rig.sent(), 1u) << status;
        // A new address is used.
        rig.useWebhook("https://discord.com/api/webhooks/4243/other");
        rig.report();
        EXPECT_EQ(rig.sent(), 2u);
    }
}

// The service has no Preferences: it names the key of its settings file.
TEST(WebhookPoster, TheServiceTellsWhereInItsSettingsFileTheAddressGoes) {
    PosterRig rig;
    // Settings kept in a file make the notice name the key and section instead of Preferences.
    rig.watch.platform.place = tk::SettingsPlace::File;
    rig.useWebhook(kWebhook, 1);
    rig.playAMap();
    rig.report();
    rig.http().answer(404, {}, R"({"message": "Unknown Webhook", "code": 10015})");
    ASSERT_EQ(rig.notices.size(), 1u);
    EXPECT_NE(rig.notices[0].find("DiscordWebhook= under [Reporter]"), std::string::npos)
        << rig.notices[0];
    EXPECT_EQ(rig.notices[0].find("Preferences"), std::string::npos) << rig.notices[0];
}

TEST(WebhookPoster, NeverMoreThanTenRefusalsInTenMinutes) {
    PosterRig rig;
    std::vector<std::uint64_t> refusedAt;
    // Every report is refused as invalid; a new one comes every 10 seconds.
    for (int i = 0; i < 120; ++i) {
        rig.report();
        // Every request that goes out in this step is refused at once, so all sends are recorded.
        while (rig.http().waiting) {
            refusedAt.push_back(rig.watch.platform.clock.now());
            rig.http().answer(400, {}, R"({"message": "Invalid Form Body", "code": 50035})");
        }
        rig.advance(std::chrono::seconds(10));
    }
    ASSERT_GT(refusedAt.size(), 10u);
    // Any eleven refusals in a row must span at least 600000 ms, so no ten-minute window holds
    // more than ten.
    for (std::size_t i = 10; i < refusedAt.size(); ++i) {
        EXPECT_GE(refusedAt[i] - refusedAt[i - 10], 600000u) << i;
    }
    // Each waiting report took the place of the one before.
    EXPECT_GT(rig.poster.missedReports(), 100);
}

TEST(WebhookPoster, ANetworkErrorTriesAgainWithAGrowingPauseThenGivesUp) {
    PosterRig rig;
    rig.report();
    std::vector<std::uint64_t> tries{rig.watch.platform.clock.now()};
    while (tries.size() < 10) {
        ASSERT_TRUE(rig.http().waiting);
        rig.http().failNetwork("Host discord.com not found");
        const std::size_t before = rig.sent();
        // Up to 600 seconds are waited for each retry, one second at a time; none in that span
        // means the poster gave up.
        for (int s = 0; s < 600 && rig.sent() == before; ++s) {
            rig.advance(std::chrono::seconds(1));
        }
        if (rig.sent() == before) {
            break;
        }
        tries.push_back(rig.watch.platform.clock.now());
    }
    // The pause doubles from 5 seconds: 5, 10, 20 and 40 seconds, five tries in all before the
    // report is given up and counted as missed.
    const std::vector<std::uint64_t> pauses = {5000, 10000, 20000, 40000};
    ASSERT_EQ(tries.size(), pauses.size() + 1);
    for (std::size_t i = 0; i < pauses.size(); ++i) {
        EXPECT_EQ(tries[i + 1] - tries[i], pauses[i]) << i;
    }
    EXPECT_EQ(rig.poster.missedReports(), 1);
    // A large try number gives kLongestRetry, not an ever longer pause.
    EXPECT_EQ(discord::retryPause(20), discord::WebhookPoster::kLongestRetry);
}

TEST(WebhookPoster, KeepsOneReportWaitingAndCountsTheOthers) {
    PosterRig rig;
    // With one request under way, three more come: the second takes the waiting place, the third
    // and fourth each push out the one before.
    rig.report(); // under way
    for (int i = 0; i < 3; ++i) {
        rig.report(); // each takes the waiting one's place
    }
    rig.http().answer(204);
    ASSERT_EQ(rig.sent(), 2u);
    // Two pushed out means "2 earlier reports" in the one that is sent.
    EXPECT_NE(rig.content(1).find("\n2 earlier reports could not be sent."), std::string::npos);
    rig.http().answer(204);
    EXPECT_EQ(rig.sent(), 2u);
    EXPECT_EQ(rig.poster.missedReports(), 0);
}

TEST(WebhookPoster, AnAddressThatIsNoneIsSaidAndNothingIsPosted) {
    PosterRig rig;
    // A host other than Discord's makes the address invalid: the poster stays inactive and says so
    // once, without the token.
    rig.useWebhook("https://discord.example/api/webhooks/1/s3cr3t");
    EXPECT_FALSE(rig.poster.active());
    ASSERT_EQ(rig.notices.size(), 1u);
    EXPECT_EQ(rig.notices[0].find("s3cr3t"), std::string::npos);
    rig.report();
    EXPECT_EQ(rig.sent(), 0u);
    rig.useWebhook("");
    // Clearing the address adds no notice.
    EXPECT_EQ(rig.notices.size(), 1u); // no webhook is no problem
}

} // namespace
