// The IRC window in the main window: "IRC Reporting" fills it with the
// settings and the war and shows it, war updates reach its reporter, what it
// stores lands in the settings file, and the SASL password is kept in the
// desktop's keyring where one runs, else in the file made private.

#include "MainWindowRig.h"

#include "irc/HomePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts the war records handed to it. Every other call does nothing, so the test sees only how
// often the war reaches the reporter.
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
    main.ircBot.setReporter(&reporter);
    // Both signals append to one list, which shows whether the fields are filled before the window
    // is asked to show.
    std::vector<std::string> order;
    main.ircform.form.showRequested.connect([&] { order.push_back("show"); });
    main.ircform.txtIRCHost.changed.connect([&] { order.push_back("settings"); });
    // The design texts are replaced, empty settings included.
    main.ircform.txtIRCHost.setText("typed before");
    // Cleared so that only the action's own change is recorded.
    order.clear();

    ASSERT_TRUE(main.actIRC.enabled());
    main.actIRC.execute();
    // One settings entry, then one show: the host field changes once, and the window shows after
    // that.
    EXPECT_EQ(order, (std::vector<std::string>{"settings", "show"}));
    EXPECT_EQ(main.ircform.txtIRCHost.text(), "irc.example.org");
    EXPECT_EQ(main.ircform.txtIRCPort.text(), "7000");
    EXPECT_EQ(main.ircform.txtChannel.text(), "#clan");
    EXPECT_EQ(main.ircform.txtNick.text(), "Reporter");
    EXPECT_TRUE(main.ircform.chkUseTLS.checked());
    // Running the action handed the war to the reporter once.
    EXPECT_EQ(reporter.records, 1);

    // An empty server in the settings clears the field as well, rather than leaving
    // irc.example.org in it.
    main.settings.server = "";
    main.actIRC.execute();
    EXPECT_EQ(main.ircform.txtIRCHost.text(), "");
}

TEST(IrcWiring, WhatTheWindowStoresIsWrittenAndAPasswordKeepsTheFilePrivate) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nSaslAccount=clan\r\nSaslPassword=pw\r\n");
    app::TQueryMain& main = w.start();
    const fs::path file = w.folder.file("skarvell.ini");
    // All permissions are set first, so the check below shows that the save narrowed the file to
    // owner read and write.
    fs::permissions(file, fs::perms::all);
    main.actIRC.execute();
    // Ticking TLS in the window stores the window's settings and writes the file at once; the test
    // reads the file without closing anything.
    main.ircform.chkUseTLS.setChecked(true);
    EXPECT_TRUE(main.settings.UseTLS);
    EXPECT_NE(w.ini().find("UseTLS=1\r\n"), std::string::npos) << w.ini();
    EXPECT_NE(w.ini().find("SaslPassword=pw\r\n"), std::string::npos);
#ifndef _WIN32 // modes of POSIX: Windows keeps none
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // No file with .tmp added to its name is left beside the settings file after the write.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
}

TEST(IrcWiring, WithAKeyringThePasswordOfAnOlderFileMovesThereOnTheNextSave) {
    testing_app::MainWindow w;
    fake::FakeSecretStore keyring;
    // The fake keyring is handed to the platform before the start, so the saves below can use it.
    w.platform.keyring = &keyring;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nSaslAccount=clan\r\nSaslPassword=pw\r\n");
    app::TQueryMain& main = w.start();
    main.actIRC.execute();
    main.ircform.chkUseTLS.setChecked(true); // the window stores its settings
    // With a keyring, the saved file keeps the key with an empty value and has no line ending in
    // pw. The keyring holds the password under IRC/SaslPassword, and the settings keep it in
    // memory.
    EXPECT_NE(w.ini().find("SaslPassword=\r\n"), std::string::npos) << w.ini();
    EXPECT_EQ(w.ini().find("pw\r\n"), std::string::npos) << w.ini();
    EXPECT_EQ(keyring.values.at("IRC/SaslPassword"), "pw");
    EXPECT_EQ(main.settings.SaslPassword.str(), "pw");
    EXPECT_TRUE(main.FormCloseQuery());
    // Closing saves again, yet the keyring counts only one write in all.
    EXPECT_EQ(keyring.writes, 1);
    EXPECT_TRUE(w.platform.messages.empty());

    // The next start takes it from the keyring, and so does the IRC window.
    testing_app::MainWindow again;
    again.platform.keyring = &keyring;
    again.prepare(w.ini());
    app::TQueryMain& next = again.start();
    // The file holds an empty value, so pw here can only come from the keyring.
    EXPECT_EQ(next.settings.SaslPassword.str(), "pw");
}

TEST(IrcWiring, AKeyringThatRefusesThePasswordLeavesItInThePrivateFileWithAMessage) {
    testing_app::MainWindow w;
    fake::FakeSecretStore keyring;
    // Every write to this keyring fails with this text, which the message quotes in brackets.
    keyring.refuseWith = "The collection is locked";
    w.platform.keyring = &keyring;
    w.prepare("[IRC]\r\nSaslAccount=clan\r\nSaslPassword=pw\r\n");
    app::TQueryMain& main = w.start();
    const fs::path file = w.folder.file("skarvell.ini");
    fs::permissions(file, fs::perms::all);
    EXPECT_TRUE(main.FormCloseQuery());
    // The password stays in the file, and the file is narrowed to owner read and write, as it is
    // without a keyring.
    EXPECT_NE(w.ini().find("SaslPassword=pw\r\n"), std::string::npos) << w.ini();
#ifndef _WIN32 // modes of POSIX: Windows keeps none
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_EQ(w.platform.messages,
              std::vector<std::string>{
                  "The SASL password could not be stored in the desktop's keyring (The "
                  "collection is locked). It is kept in skarvell.ini, which is made readable by "
                  "you only."});
}

// "Send the password without TLS" on the Preferences' IRC page: stored in
// the settings file and taken by the IRC window, which then logs in with
// SASL over plain TCP too.
TEST(IrcWiring, ThePasswordGoesWithoutTlsOnlyWhenThePreferencesSaySo) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nchannel=#clan\r\nnickname=Bot\r\n"
              "SaslAccount=clan\r\nSaslPassword=pw\r\n");
    app::TQueryMain& main = w.start();
    // Opens the IRC window, connects, and makes the fake connection report success. It then takes
    // everything sent so far from the fake TCP driver and disconnects, so it can run twice on one
    // window.
    auto connectAndTakeSent = [&] {
        main.actIRC.execute();
        main.ircform.cmdConnectClick();
        main.ircBot.connection.irc.notifyConnected();
        auto& driver = *w.platform.tcp.at(&main.ircBot.connection.irc);
        const std::string sent = driver.sent;
        driver.sent.clear();
        main.ircform.cmdConnectClick(); // off again
        return sent;
    };
    EXPECT_EQ(main.frmPref.pref_IRCSaslWithoutTls.caption(), "Send the password without TLS");
    // Without TLS and without the option, nothing starts a capability negotiation.
    EXPECT_EQ(connectAndTakeSent().find("CAP LS"), std::string::npos);

    // The preferences are shown modally. This hook ticks the box while they are open, and the
    // queued Ok accepts them, which stores and saves the option.
    w.platform.onModal = [&](tk::Form&) { main.frmPref.pref_IRCSaslWithoutTls.setChecked(true); };
    w.platform.modalAnswers = {tk::ModalResult::Ok};
    main.actPreferences.execute();
    EXPECT_TRUE(main.settings.SaslWithoutTls);
    EXPECT_NE(w.ini().find("SaslWithoutTls=1\r\n"), std::string::npos) << w.ini();
    // rfind at position 0 checks that the sent text starts with CAP LS 302, the IRCv3 capability
    // negotiation that SASL login goes through.
    EXPECT_EQ(connectAndTakeSent().rfind("CAP LS 302\n", 0), 0U);
}

TEST(IrcWiring, ThePreferencesSayWhereThePasswordIsKept) {
    // Without a secret nobody asks the keyring and the note names both
    // places; with one, the keyring is asked and the note names the place.
    for (const bool running : {true, false}) {
        for (const bool secret : {false, true}) {
            SCOPED_TRACE(std::string(running ? "keyring" : "no keyring") +
                         (secret ? ", a password set" : ", no password"));
            testing_app::MainWindow w;
            if (secret) {
                w.prepare("[IRC]\r\nSaslAccount=clan\r\nSaslPassword=pw\r\n");
            }
            fake::FakeSecretStore keyring;
            keyring.running = running;
            w.platform.keyring = &keyring;
            app::TQueryMain& main = w.start();
            // Cancel closes the preferences; the note is already filled when they open.
            w.platform.modalAnswers = {tk::ModalResult::Cancel};
            main.actPreferences.execute();
            // The keyring is probed once when a password is set, and not at all without one.
            EXPECT_EQ(keyring.probes, secret ? 1 : 0);
            EXPECT_EQ(main.frmPref.lblIRCSaslNote.caption(),
                      !secret   ? app::kSaslNoteEither
                      : running ? "Leave the account empty to log in without SASL. The password "
                                  "is kept in the desktop's keyring."
                                : "Leave the account empty to log in without SASL. The password "
                                  "is kept in skarvell.ini, which is then made readable by you "
                                  "only.");
        }
    }
}

TEST(IrcWiring, TheAboutBoxNamesTheHomePageWhenTheBuildHasOne) {
    testing_app::MainWindow w;
    app::TQueryMain& main = w.start();
    // The contact is whatever address the build holds, possibly empty. The farewell ends with the
    // home page text in either case.
    EXPECT_EQ(main.aboutBox.contact, std::string(irc::homePageAddress()));
    EXPECT_EQ(irc::farewellText(), "I'm off. That's all. Get me @ " + irc::homePageText());
    if (irc::homePageAddress().empty()) {
        // With no address, the home page text falls back to the same name the status bar shows.
        EXPECT_EQ(irc::homePageText(), "Skarvell 0.4b");
    }
}

TEST(IrcWiring, ClosingTheProgramSaysGoodbyeOnIrc) {
    testing_app::MainWindow w;
    w.prepare("[IRC]\r\nserver=irc.example.org\r\nchannel=#clan\r\nnickname=Bot\r\n");
    app::TQueryMain& main = w.start();
    main.actIRC.execute();
    main.ircform.cmdConnectClick();
    main.ircBot.connection.irc.notifyConnected();
    auto& driver = *w.platform.tcp.at(&main.ircBot.connection.irc);
    // Cleared so that only what closing sends is compared: one QUIT line with the farewell as its
    // message.
    driver.sent.clear();
    EXPECT_TRUE(main.FormCloseQuery());
    EXPECT_EQ(driver.sent, "QUIT :" + irc::farewellText() + "\n");
}

} // namespace
