// The Discord reports end to end: the main window on the Qt backend posts
// through Qt Network to the lab's webhook endpoint on loopback.

#include "WebhookServer.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "support/qt/BackendTestSupport.h"
#include "war/WarNightRig.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Json = nlohmann::json;
// The longest any test waits on the loopback server or the poster's HTTP client, in milliseconds.
constexpr int kDeadlineMs = 10000;

// The main window with a webhook of the lab's endpoint, whose token names
// the endpoint's behaviour.
struct WebhookRig {
    utlab::WebhookServer server{utlab::WebhookOptions{0, "/dev/null", 300}};
    QTemporaryDir folder;
    gui::QtPlatform platform{QStringLiteral("Skarvell")};
    std::unique_ptr<app::TQueryMain> main;
    std::string webhook;

    // The settings file is written in binary mode so its CRLF lines stay as written. The server is
    // started first, because its port goes into the webhook URL, and the token at the URL's end
    // picks the server's behaviour.
    explicit WebhookRig(const std::string& token) {
        server.start();
        webhook = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/webhooks/77/" + token;
        const std::string ini = "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nAutoPingFavs=0\r\nPorts=" +
                                std::to_string(backendtest::freeLocalPorts()) +
                                "\r\n[Reporter]\r\nDiscordWebhook=" + webhook + "\r\n";
        const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
        std::ofstream(path, std::ios::binary) << ini;
        main = std::make_unique<app::TQueryMain>(platform, path);
        main->FormCreate();
    }

    void report() {
        main->discordPoster.warStopped(testing_war::nightOf(testing_war::threeMaps()));
    }
    // qWaitFor runs the event loop while it waits, which lets Qt Network send the request and read
    // the answer.
    bool waitForLines(std::size_t count) {
        return QTest::qWaitFor([&] { return server.logLines().size() >= count; }, kDeadlineMs);
    }
    // Each log line of the server holds one received request as JSON.
    Json line(std::size_t index) { return Json::parse(server.logLines().at(index)); }
};

// The report goes out as a multipart request with one PNG file, and its embed carries three
// fields. The test waits until the HTTP client is idle before checking that no report was missed.
TEST(DiscordWebhook, AWarReportArrivesWithItsGraph) {
    WebhookRig rig("s3cr3t");
    ASSERT_TRUE(rig.main->discordPoster.active());
    rig.report();
    ASSERT_TRUE(rig.waitForLines(1));
    const Json request = rig.line(0);
    EXPECT_EQ(request["status"], 204) << request.dump();
    EXPECT_EQ(request["kind"], "multipart");
    ASSERT_EQ(request["files"].size(), 1u);
    EXPECT_EQ(request["files"][0]["png"], true);
    EXPECT_EQ(request["payload"]["embeds"][0]["fields"].size(), 3u);
    EXPECT_TRUE(request["payload"]["content"].get<std::string>().starts_with("War ended: "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.main->discordPoster.http.busy(); }, kDeadlineMs));
    EXPECT_EQ(rig.main->discordPoster.missedReports(), 0);

    // The settings file that holds the webhook is the owner's alone.
    ASSERT_TRUE(rig.main->saveSettingsFile());
    const auto permissions = std::filesystem::status(rig.main->settingsPath()).permissions();
    EXPECT_EQ(permissions &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The token makes the server answer 429 once. The poster waits and sends again, and the 204 that
// follows means no report counts as missed.
TEST(DiscordWebhook, ARateLimitIsWaitedOutAndTheReportRetried) {
    WebhookRig rig("x-limited-once");
    rig.report();
    ASSERT_TRUE(rig.waitForLines(2));
    EXPECT_EQ(rig.line(0)["status"], 429);
    EXPECT_EQ(rig.line(1)["status"], 204);
    EXPECT_EQ(rig.main->discordPoster.missedReports(), 0);
}

// After a 404 the poster marks the webhook refused. The history line shows the URL with its token
// masked, and further reports send nothing.
TEST(DiscordWebhook, AGoneWebhookStopsTheReportsAndSaysSo) {
    WebhookRig rig("gone");
    rig.report();
    ASSERT_TRUE(rig.waitForLines(1));
    EXPECT_EQ(rig.line(0)["status"], 404);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.main->discordPoster.refused(); }, kDeadlineMs));
    const auto& history = rig.main->ircform.IRCHistory.lines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find("refused the webhook \u2026/webhooks/77/****"), std::string::npos)
        << history.back();
    rig.report();
    EXPECT_FALSE(rig.main->discordPoster.http.busy()); // nothing more goes out
}

// Only the URL's port changes, to 1, or 2 when the lab server had port 1. After applySettings the
// failed connection arms the retry timer at 5000 ms.
TEST(DiscordWebhook, NoAnswerIsTriedAgainLater) {
    WebhookRig rig("s3cr3t");
    const std::uint16_t closed = rig.server.port();
    rig.server.stop();
    // The listening socket stays bound but is served by nobody: take a port
    // where nothing listens at all.
    rig.main->settings.DiscordWebhook =
        "http://127.0.0.1:" + std::to_string(static_cast<unsigned>(closed == 1 ? 2 : 1)) +
        "/api/webhooks/77/s3cr3t";
    rig.main->discordPoster.applySettings();
    rig.report();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.main->discordPoster.retryTimer.enabled(); }, kDeadlineMs));
    EXPECT_EQ(rig.main->discordPoster.retryTimer.interval(), 5000);
}

} // namespace
