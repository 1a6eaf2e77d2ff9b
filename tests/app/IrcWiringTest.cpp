// The IRC window in the main window: "IRC Reporting" fills it with the
// settings and the war and shows it, war updates reach its reporter, what it
// stores lands in the settings file, and a file holding a password is kept
// private.

#include "MainWindowRig.h"

#include "irc/HomePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CountingReporter final : public irc::Reporter {
public:
    int records = 0;
    void TakeWarRecord(const war::WarRecord&) override { ++records; }
    void reporttimerTimer() override {}
    void AnswerNameQuery(const std::string&, const std::string&) override {}
    void SendHelp(const std::string&) override {}
    void ReportWarTo(const std::string&) override {}
    void Kidnap(const std::string&, const std::string&) override {}
    void SendPlayerDetails(const std::string&) override {}
};

TEST(IrcWiring, IrcReportingTakesTheSettingsAndTheWarThenShowsTheWindow) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nport=7000\r\nchannel=#clan\r\n"
              "nickname=Reporter\r\nUseTLS=1\r\n");
    app::TQueryMain& main = w.start();
    CountingReporter reporter;
    main.ircform.setReporter(&reporter);
    std::vector<std::string> order;
    main.ircform.form.showRequested.connect([&] { order.push_back("show"); });
    main.ircform.txtIRCHost.changed.connect([&] { order.push_back("settings"); });
    // The design texts are replaced, empty settings included.
    main.ircform.txtIRCHost.setText("typed before");
    order.clear();

    ASSERT_TRUE(main.actIRC.enabled());
    main.actIRC.execute();
    EXPECT_EQ(order, (std::vector<std::string>{"settings", "show"}));
    EXPECT_EQ(main.ircform.txtIRCHost.text(), "irc.example.org");
    EXPECT_EQ(main.ircform.txtIRCPort.text(), "7000");
    EXPECT_EQ(main.ircform.txtChannel.text(), "#clan");
    EXPECT_EQ(main.ircform.txtNick.text(), "Reporter");
    EXPECT_TRUE(main.ircform.chkUseTLS.checked());
    EXPECT_EQ(reporter.records, 1);

    main.settings.server = "";
    main.actIRC.execute();
    EXPECT_EQ(main.ircform.txtIRCHost.text(), "");
}

TEST(IrcWiring, WhatTheWindowStoresIsWrittenAndAPasswordKeepsTheFilePrivate) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nSaslAccount=clan\r\nSaslPassword=pw\r\n");
    app::TQueryMain& main = w.start();
    const fs::path file = w.folder.file("skarvell.ini");
    fs::permissions(file, fs::perms::all);
    main.actIRC.execute();
    main.ircform.chkUseTLS.setChecked(true);
    EXPECT_TRUE(main.settings.UseTLS);
    EXPECT_NE(w.ini().find("UseTLS=1\r\n"), std::string::npos) << w.ini();
    EXPECT_NE(w.ini().find("SaslPassword=pw\r\n"), std::string::npos);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
}

TEST(IrcWiring, TheAboutBoxNamesTheHomePageWhenTheBuildHasOne) {
    testing_app::MainWindow w;
    app::TQueryMain& main = w.start();
    EXPECT_EQ(main.aboutBox.contact, std::string(irc::homePageAddress()));
    EXPECT_EQ(irc::farewellText(), "I'm off. That's all. Get me @ " + irc::homePageText());
    if (irc::homePageAddress().empty()) {
        EXPECT_EQ(irc::homePageText(), "Skarvell 0.4b");
    }
}

TEST(IrcWiring, ClosingTheProgramSaysGoodbyeOnIrc) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nchannel=#clan\r\nnickname=Bot\r\n");
    app::TQueryMain& main = w.start();
    main.actIRC.execute();
    main.ircform.cmdConnectClick();
    main.ircform.connection.irc.notifyConnected();
    auto& driver = *w.platform.tcp.at(&main.ircform.connection.irc);
    driver.sent.clear();
    EXPECT_TRUE(main.FormCloseQuery());
    EXPECT_EQ(driver.sent, "QUIT :" + irc::farewellText() + "\n");
}

} // namespace
