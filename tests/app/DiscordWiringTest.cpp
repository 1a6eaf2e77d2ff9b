// The Discord poster inside the main window: the webhook from the
// preferences, the war's maps after the archive, the user told of a refusal.

#include "MainWindowRig.h"

#include "discord/WebhookAddress.h"
#include "war/WarNightRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_app::MainWindow;

constexpr const char* kWebhook = "https://discord.com/api/webhooks/99/s3cr3t";

fake::FakeHttpDriver& httpOf(MainWindow& w) {
    return *w.platform.http.at(&w.main->discordPoster.http);
}

TEST(DiscordWiring, ThePreferencesTakeACheckedWebhookAndKeepTheFileToTheOwner) {
    MainWindow w;
    auto& m = w.start();
    std::vector<std::string> typed;
    w.platform.modalAnswers = {tk::ModalResult::Ok, tk::ModalResult::Ok};
    w.platform.onModal = [&](tk::Form&) {
        typed.push_back(m.frmPref.pref_DiscordWebhook.text());
        m.frmPref.pref_DiscordWebhook.setText(typed.size() == 1
                                                  ? "https://discord.example/api/webhooks/99/s3cr3t"
                                                  : std::string(" ") + kWebhook + " ");
        m.frmPref.pref_DiscordInterval.setText("abc");
    };
    m.actPreferences.execute();
    // The first address is refused with the reason, the second one taken.
    ASSERT_EQ(w.platform.messages.size(), 1u);
    EXPECT_NE(w.platform.messages[0].find(discord::kWebhookAddressHelp), std::string::npos);
    EXPECT_EQ(m.settings.DiscordWebhook.str(), kWebhook);
    EXPECT_EQ(m.settings.DiscordInterval, 0);
    EXPECT_NE(w.ini().find("\r\nDiscordWebhook=" + std::string(kWebhook) + "\r\n"),
              std::string::npos);
#ifndef _WIN32 // modes of POSIX: Windows keeps none
    const auto permissions = std::filesystem::status(w.folder.file("skarvell.ini")).permissions();
    EXPECT_EQ(permissions &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
#endif
    // A new webhook is greeted at once.
    ASSERT_EQ(httpOf(w).requests.size(), 1u);
    EXPECT_NE(httpOf(w).requests[0].body.find("test message"), std::string::npos);
}

TEST(DiscordWiring, TheWarsMapsGoToTheArchiveAndToDiscord) {
    MainWindow w;
    w.prepare("[Reporter]\r\nDiscordWebhook=" + std::string(kWebhook) + "\r\n");
    auto& m = w.start();
    std::vector<std::string> tray;
    m.trayicon.messageShown.connect(
        [&] { tray.push_back(m.trayicon.messageTitle() + ": " + m.trayicon.messageText()); });
    const war::WarNight night = testing_war::nightOf({testing_war::threeMaps()[0]});
    m.warRecorder.stopped.notify(night, war::WarChange{"you", "by hand"});
    EXPECT_EQ(m.warExport.archive().saved().maps.size(), 1u); // archived
    ASSERT_EQ(httpOf(w).requests.size(), 1u);                 // and posted
    // With both clans' records in the season, this war counted.
    const std::string& body = httpOf(w).requests[0].body;
    EXPECT_NE(body.find(R"("name":"Season","value":"Alpha this season: wars 1-0-0, maps 1-0-0 )"
                        R"((won-drawn-lost), frags 199 for, 189 against\nBeta this season: wars )"
                        R"(0-0-1, maps 0-0-1 (won-drawn-lost), frags 189 for, 199 against")"),
              std::string::npos)
        << body;
    httpOf(w).answer(404, {}, R"({"message": "Unknown Webhook", "code": 10015})");
    // The user hears of it in the history and the tray, never the token.
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_NE(tray[0].find("\u2026/webhooks/99/****"), std::string::npos) << tray[0];
    ASSERT_FALSE(m.ircform.IRCHistory.lines().empty());
    EXPECT_EQ(m.ircform.IRCHistory.lines().back(), tray[0].substr(17));
    for (const std::string& line : w.platform.logLines) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
}

} // namespace
