#pragma once

// An IRC bot and its window on the fake platform, with a reporter that
// records the calls the bot hands it, and helpers to play the server's side.

#include "irc/IrcWindow.h"

#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ircrig {

// Records every call, and lets a test make the reporter say something.
class RecordingReporter final : public irc::Reporter {
public:
    std::vector<std::string> calls;
    int records = 0;
    int ticks = 0;

    void TakeWarRecord(const war::WarRecord&) override { ++records; }
    void reporttimerTimer() override { ++ticks; }
    void AnswerNameQuery(const std::string& sender, const std::string& block) override {
        calls.push_back("name " + sender + " " + block);
    }
    void SendHelp(const std::string& sender) override { calls.push_back("help " + sender); }
    void ReportWarTo(const std::string& sender) override { calls.push_back("war " + sender); }
    void Kidnap(const std::string& sender, const std::string& block) override {
        calls.push_back("nap " + sender + " " + block);
    }
    void SendPlayerDetails(const std::string& sender) override {
        calls.push_back("player " + sender);
    }
};

class IrcRig : public ::testing::Test {
protected:
    IrcRig() {
        bot.setReporter(&reporter);
        bot.onStoreSettings = [this](const std::function<void(cfg::SettingsBlock&)>& change) {
            change(stored);
            ++stores;
        };
        window.TakeSettings(settings());
    }

    // The settings the window starts with.
    [[nodiscard]] static cfg::SettingsBlock settings() {
        cfg::SettingsBlock s;
        s.server = "irc.example.net";
        s.channel = "#main";
        s.nickname = "Bot";
        return s;
    }

    fake::FakeTcpDriver& driver() { return *platform.tcp.at(&bot.connection.irc); }
    tk::TcpClientSocket& socket() { return bot.connection.irc; }

    // Everything sent since the last call.
    std::string takeSent() {
        std::string out = driver().sent;
        driver().sent.clear();
        return out;
    }

    // Presses Connect and lets the socket connect.
    void connect() {
        window.cmdConnectClick();
        socket().notifyLookup();
        socket().notifyConnecting();
        socket().notifyConnected();
    }
    void receive(std::string_view bytes) { socket().notifyRead(bytes); }
    // Connects and registers; forgets what was sent on the way.
    void connectAndRegister() {
        connect();
        receive(":srv 001 Bot :Welcome\r\n");
        platform.clock.advance(60000); // the greetings leave at their pace
        takeSent();
    }
    [[nodiscard]] std::string panel(int i) const { return window.statusbar.panel(i).text; }
    [[nodiscard]] bool historyHas(std::string_view text) const {
        for (const std::string& line : window.IRCHistory.lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fake::FakePlatform platform;
    irc::Bot bot{platform};
    irc::Tircform window{platform, bot};
    RecordingReporter reporter;
    cfg::SettingsBlock stored;
    int stores = 0;
};

// The lines of a text sent with LF line ends.
inline std::vector<std::string> linesOf(const std::string& sent) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = sent.find('\n'); end != std::string::npos;
         end = sent.find('\n', start)) {
        lines.push_back(sent.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, sent.size()) << "a line without its line end";
    return lines;
}

} // namespace ircrig
