// The reporter's command line, and the reporter service on the fake
// platform: its checks of the settings, what it starts, --once, and the
// orderly end with the war archived and QUIT sent.

#include "reporter/ReporterOptions.h"
#include "reporter/ReporterService.h"

#include "support/FakePlatform.h"
#include "support/ReadmeIni.h"
#include "support/TempFolder.h"
#include "war/WarRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(ReporterOptions, TheCommandLine) {
    struct Case {
        Args args;
        std::string config;
        std::string watch;
        bool once, version, help;
        std::string error;
    };
    const Case cases[] = {
        {{}, "./skarvell.ini", "", false, false, false, ""},
        {{"--config", "/var/lib/r/skarvell.ini", "--watch", "ut.example.net:7777", "--once"},
         "/var/lib/r/skarvell.ini",
         "ut.example.net:7777",
         true,
         false,
         false,
         ""},
        {{"--config=/etc/s.ini", "--watch=1.2.3.4:7777"},
         "/etc/s.ini",
         "1.2.3.4:7777",
         false,
         false,
         false,
         ""},
        {{"--version"}, "./skarvell.ini", "", false, true, false, ""},
        {{"--help"}, "./skarvell.ini", "", false, false, true, ""},
        {{"--config"}, "./skarvell.ini", "", false, false, false, "--config needs a value"},
        {{"--watch="}, "./skarvell.ini", "", false, false, false, "--watch needs a value"},
        {{"--verbose"},
         "./skarvell.ini",
         "",
         false,
         false,
         false,
         "unknown argument \"--verbose\""},
        {{"skarvell.ini"},
         "./skarvell.ini",
         "",
         false,
         false,
         false,
         "unknown argument \"skarvell.ini\""},
    };
    for (const Case& c : cases) {
        const reporter::ParsedArguments parsed = reporter::parseArguments(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(parsed.error, c.error) << what;
        if (c.error.empty()) {
            EXPECT_EQ(parsed.options.config, c.config) << what;
            EXPECT_EQ(parsed.options.watch, c.watch) << what;
            EXPECT_EQ(parsed.options.once, c.once) << what;
            EXPECT_EQ(parsed.options.version, c.version) << what;
            EXPECT_EQ(parsed.options.help, c.help) << what;
        }
    }
    EXPECT_NE(reporter::usageText().find("--watch HOST:PORT"), std::string::npos);
}

TEST(ReporterOptions, TheWatchedAddress) {
    struct Case {
        std::string text;
        std::string host;
        int port; // 0: refused
    };
    const Case cases[] = {
        {"ut.example.net:7777", "ut.example.net", 7777},
        {" 192.0.2.7:7777 ", "192.0.2.7", 7777},
        {"host:65534", "host", 65534},
        {"host:65535", "", 0}, // the query port would not fit
        {"host:0", "", 0},
        {"host:", "", 0},
        {":7777", "", 0},
        {"host", "", 0},
        {"host:77x", "", 0},
        {"my host:7777", "", 0},
        {"a-very-long-host-name-that-does-not-fit.example.net:7777", "", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto address = reporter::parseWatchAddress(c.text, 29, error);
        if (c.port == 0) {
            EXPECT_FALSE(address) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            ASSERT_TRUE(address) << c.text << ": " << error;
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->port, c.port);
        }
    }
}

class ReporterServiceTest : public ::testing::Test {
protected:
    static constexpr const char* kHost = "192.0.2.7";

    // The settings file: the common [Settings] with the test's own keys,
    // then the test's sections.
    void prepare(const std::string& sections, const std::string& settingsKeys = {}) {
        fake::writeFile(folder.file("skarvell.ini"),
                        "[Settings]\r\nFirstRun=0\r\nQueryInterval=1\r\nAutoPingFavs=1\r\n" +
                            settingsKeys + sections);
    }
    std::string start(reporter::ReporterOptions options = {}) {
        options.config = folder.file("skarvell.ini").string();
        service.reset();
        service = std::make_unique<reporter::ReporterService>(
            platform, options, [this](std::string_view line) { log.emplace_back(line); });
        service->onOnceDone = [this](int code, const std::string& report) {
            onceCode = code;
            onceReport = report;
        };
        return service->start();
    }
    night::Night& night() { return service->night; }
    [[nodiscard]] bool logged(std::string_view text) const {
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // One whole reply of the watched server, after the query went out.
    void reply(const testing_war::Reply& r) {
        platform.clock.advance(2000); // QueryInterval 1: a query every 2 s
        for (const std::string& datagram : testing_war::replyDatagrams(r, ++m_replyId)) {
            night().statusQuery.udpsock.deliver(datagram, kHost, 7778);
        }
    }
    fake::FakeTcpDriver& irc() { return *platform.tcp.at(&night().bot.connection.irc); }
    // Started with IRC, and the IRC server's connection made.
    void startConnected() {
        prepare(std::string("[Reporter]\r\nWatch=") + kHost +
                ":7777\r\n[IRC]\r\nserver=irc.example.net\r\nchannel=#clan\r\nnickname=Bot\r\n");
        ASSERT_EQ(start(), "");
        night().bot.connection.irc.notifyLookup();
        night().bot.connection.irc.notifyConnecting();
        night().bot.connection.irc.notifyConnected();
    }

    fake::TempFolder folder;
    fake::FakePlatform platform;
    std::unique_ptr<reporter::ReporterService> service;
    std::vector<std::string> log;
    std::optional<int> onceCode;
    std::string onceReport;

private:
    int m_replyId = 0;
};

TEST_F(ReporterServiceTest, ABadSettingIsNamedAndNothingStarts) {
    struct Case {
        std::string lines;
        std::string watch;
        std::string problem;
    };
    const Case cases[] = {
        {"", "", "no server to watch"},
        {"[Reporter]\r\nWatch=ut.example.net\r\n", "", "Watch= in [Reporter]: "},
        {"", "host:99999", "--watch: \"99999\" is not a game port"},
        {"[Reporter]\r\nWatch=h:7777\r\nAutoWarMinPlayers=0\r\n", "", "AutoWarMinPlayers"},
        {"[Reporter]\r\nWatch=h:7777\r\nReportInterval=5\r\n", "", "ReportInterval"},
        {"[Reporter]\r\nWatch=h:7777\r\nOperators=Ragnar\r\n", "",
         "Operators in [Reporter]: \"Ragnar\" is not a mask"},
        {"[Reporter]\r\nWatch=h:7777\r\n[IRC]\r\nserver=irc.example.net\r\nchannel=clan\r\n"
         "nickname=Bot\r\n",
         "", "channel in [IRC]"},
        {"[Reporter]\r\nWatch=h:7777\r\n[Web-Server]\r\nAutoSaveStats=1\r\nSaveTo=/nowhere/x\r\n",
         "", "SaveTo in [Web-Server]"},
    };
    for (const Case& c : cases) {
        prepare(c.lines);
        reporter::ReporterOptions options;
        options.watch = c.watch;
        const std::string problem = start(options);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.problem << " / " << problem;
        EXPECT_FALSE(night().statusQuery.watching()) << c.problem;
    }
    std::filesystem::remove(folder.file("skarvell.ini"));
    EXPECT_NE(start().find("does not exist"), std::string::npos);
}

TEST_F(ReporterServiceTest, EachUnusableReporterValueEndsItWithOneLine) {
    struct Case {
        std::string line;
        std::string problem;
    };
    const Case cases[] = {
        {"AutoWar=yes", "AutoWar in [Reporter]: \"yes\" is not 0 or 1"},
        {"AutoWar=   ; off, I think", "AutoWar in [Reporter]: \"\" is not 0 or 1"},
        {"AllowKidnap=maybe", "AllowKidnap in [Reporter]: \"maybe\" is not 0 or 1"},
        {"AutoWarMinPlayers=two", "AutoWarMinPlayers in [Reporter]: \"two\" is not a whole number"},
        {"AutoWarMinPlayers=0", "AutoWarMinPlayers in [Reporter]: \"0\" is not from 1 to 32"},
        {"ReportInterval=5  ; too often",
         "ReportInterval in [Reporter]: \"5\" is not from 10 to 500"},
        {"DiscordInterval=-1", "DiscordInterval in [Reporter]: \"-1\" is not from 0 to 1440"},
        {"DiscordWebhook=https://example.com/api/webhooks/12/Tok3n_secret",
         "DiscordWebhook in [Reporter] is not a Discord webhook address: The webhook address is "
         "not one of Discord's"},
        {"DiscordWebhook=discord.com/api/webhooks/12/Tok3n_secret",
         "DiscordWebhook in [Reporter] is not a Discord webhook address: The webhook address must "
         "start with https://"},
        {"DiscordWebhook=https://discord.com/api/webhooks/<id>/<token>",
         "DiscordWebhook in [Reporter] is not a Discord webhook address: The webhook address has "
         "no "
         "webhook number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        prepare(std::string("[Reporter]\r\nWatch=") + kHost + ":7777\r\n" + c.line + "\r\n");
        log.clear();
        const std::string problem = start();
        EXPECT_EQ(problem.rfind(c.problem, 0), 0U) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_EQ(problem.find("Tok3n_secret"), std::string::npos) << problem;
        // Nothing else is said, and nothing starts.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_FALSE(night().statusQuery.watching());
    }
    // Several at once: all in the one line.
    prepare(std::string("[Reporter]\r\nWatch=") + kHost +
            ":7777\r\nAutoWar=yes\r\nReportInterval=1\r\n");
    EXPECT_EQ(start(), "AutoWar in [Reporter]: \"yes\" is not 0 or 1; ReportInterval in "
                       "[Reporter]: \"1\" is not from 10 to 500");
}

TEST_F(ReporterServiceTest, ALeagueDatabaseItCannotUseEndsItWithOneLineWithoutThePassword) {
    struct Case {
        std::string database;
        std::string problem;
    };
    const Case cases[] = {
        {"wars.db", "Database in [Archive]: \"wars.db\" is not a PostgreSQL connection string"},
        {"postgresql://sk:Tok3n_secret@db.example.org/league",
         "Database in [Archive] holds a password; the password goes into DatabasePassword="},
        {"host=db.example.org password=Tok3n_secret",
         "Database in [Archive] holds a password; the password goes into DatabasePassword="},
        {"host=db.example.org nosuchkey=1",
         "Database in [Archive] is not a usable connection string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        prepare(std::string("[Reporter]\r\nWatch=") + kHost + ":7777\r\n[Archive]\r\nDatabase=" +
                c.database + "\r\nDatabasePassword=Tok3n_secret\r\n");
        log.clear();
        const std::string problem = start();
        EXPECT_EQ(problem.rfind(c.problem, 0), 0U) << problem;
        EXPECT_EQ(problem.find("Tok3n_secret"), std::string::npos) << problem;
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_FALSE(night().statusQuery.watching());
    }
    // A usable one: the log names the league without its password.
    prepare(std::string("[Reporter]\r\nWatch=") + kHost +
            ":7777\r\n[Archive]\r\nDatabase=postgresql://sk@127.0.0.1:1/league\r\n"
            "DatabasePassword=Tok3n_secret\r\n");
    log.clear();
    ASSERT_EQ(start(), "");
    std::string all;
    for (const std::string& line : log) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("The season goes to the league database sk@127.0.0.1:1/league"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("Tok3n_secret"), std::string::npos) << all;
    EXPECT_TRUE(night().season.hasLeague());
}

TEST_F(ReporterServiceTest, AnUnusableValueElsewhereIsNamedAndItsDefaultUsed) {
    prepare(std::string("[Reporter]\r\nWatch=") + kHost +
                ":7777\r\nDiscordWebhook=https://discord.com/api/webhooks/12/Tok3n\r\n"
                "[IRC]\r\nserver=irc.example.net\r\nchannel=#clan\r\nnickname=Bot\r\n"
                "port=99999\r\n[Colors]\r\nGrid=grey\r\n",
            "QueryTimeout=soon\r\n");
    ASSERT_EQ(start(), "");
    ASSERT_EQ(platform.messages.size(), 1U);
    const std::string& message = platform.messages[0];
    // One line for each (the service logs each line of a message).
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 3) << message;
    EXPECT_NE(message.find("QueryTimeout in [Settings]: \"soon\" is not a whole number; the "
                           "default 2000 is used"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Grid in [Colors]: \"grey\""), std::string::npos) << message;
    EXPECT_NE(message.find("port in [IRC]: \"99999\" is not from 1 to 65535; the default 6667"),
              std::string::npos)
        << message;
    EXPECT_EQ(night().settings.QueryTimeout, 2000);
    EXPECT_EQ(night().settings.Port, 6667);
    EXPECT_TRUE(night().statusQuery.watching());
    EXPECT_EQ(irc().openedPort, 6667);
}

TEST_F(ReporterServiceTest, StartsWithTheReadmesExample) {
    std::string example = fake::readmeReporterIni();
    ASSERT_FALSE(example.empty()) << "no ini block in the README's reporter section";
    // The web folder of this machine.
    const std::size_t saveTo = example.find("\nSaveTo=");
    ASSERT_NE(saveTo, std::string::npos);
    example.replace(saveTo + 1, example.find('\n', saveTo + 1) - saveTo - 1,
                    "SaveTo=" + folder.path());
    fake::writeFile(folder.file("skarvell.ini"), example);
    reporter::ReporterOptions options;
    options.watch = std::string(kHost) + ":7777";
    ASSERT_EQ(start(options), "");
    EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
    EXPECT_TRUE(night().statusQuery.watching());
    EXPECT_TRUE(night().settings.AutoWar);
    EXPECT_EQ(irc().openedHost, "irc.example.net");
    EXPECT_EQ(night().bot.reporttimer.interval(), 60000);
}

TEST_F(ReporterServiceTest, WatchesTheServerConnectsToIrcAndKeepsTheDesktopsHabitsAway) {
    prepare(std::string("[Reporter]\r\nWatch=") + kHost +
            ":7777\r\nReportInterval=30\r\n"
            "[IRC]\r\nserver=irc.example.net\r\nport=6667\r\nchannel=#clan\r\nnickname=Bot\r\n"
            "SaslAccount=bot\r\nSaslPassword=s3cret\r\n");
    ASSERT_EQ(start(), "");
    EXPECT_TRUE(night().statusQuery.watching());
    platform.clock.advance(2000);
    const auto sent = platform.sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().host, kHost);
    EXPECT_EQ(sent.back().port, 7778);
    EXPECT_EQ(irc().openedHost, "irc.example.net");
    EXPECT_EQ(night().bot.reporttimer.interval(), 30000);
    EXPECT_TRUE(logged("Watching 192.0.2.7:7777"));
    EXPECT_TRUE(logged("SASL account bot"));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
    // A server that stops answering is asked again after a rest.
    platform.clock.advance(60000);
    EXPECT_TRUE(logged("did not answer"));
    platform.clock.advance(reporter::ReporterService::kRewatchMs);
    EXPECT_TRUE(logged("Asking 192.0.2.7:7777 again"));
    EXPECT_TRUE(platform.messages.empty());
}

// Nobody looks after the channels a kidnapping brings the service to: it
// follows only with AllowKidnap=1. A SASL login over plain TCP is left out,
// and the log says why.
TEST_F(ReporterServiceTest, KidnappingOnlyWhenAllowedAndNoPasswordWithoutTls) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        log.clear();
        prepare(std::string("[Reporter]\r\nWatch=") + kHost + ":7777\r\n" +
                (allowed ? "AllowKidnap=1\r\n" : "") +
                "[IRC]\r\nserver=irc.example.net\r\nchannel=#clan\r\nnickname=Bot\r\n"
                "SaslAccount=bot\r\nSaslPassword=s3cret\r\n");
        ASSERT_EQ(start(), "");
        EXPECT_TRUE(logged(allowed ? ", kidnapping allowed" : ", no kidnapping"));
        EXPECT_TRUE(logged("IRC: No SASL login: the connection is without TLS"));
        night().bot.connection.irc.notifyConnected();
        EXPECT_EQ(irc().sent.find("CAP LS"), std::string::npos) << irc().sent;
        night().bot.connection.irc.notifyRead(":srv 001 Bot :Welcome\r\n");
        irc().sent.clear();
        night().bot.connection.irc.notifyRead(":Ragnar!r@host PRIVMSG #clan :!unap #elsewhere\r\n");
        platform.clock.advance(20000); // the greetings go first
        EXPECT_EQ(irc().sent.find("join #elsewhere") != std::string::npos, allowed) << irc().sent;
        EXPECT_EQ(irc().sent.find("kidnapping is disabled") != std::string::npos, !allowed)
            << irc().sent;
    }
}

TEST_F(ReporterServiceTest, OnceWritesOneReportWithoutColourCodes) {
    prepare("");
    reporter::ReporterOptions options;
    options.once = true;
    options.watch = std::string(kHost) + ":7777";
    ASSERT_EQ(start(options), "");
    EXPECT_EQ(irc().opens, 0) << "no IRC with --once";
    testing_war::Reply r;
    r.players = {{"[SK]Ragnar", 0, 12}, {"=DoA=Nox", 1, 7}};
    reply(r);
    ASSERT_EQ(onceCode, 0);
    EXPECT_NE(onceReport.find("Red (12 Frags"), std::string::npos) << onceReport;
    EXPECT_NE(onceReport.find("[SK]Ragnar (Frags: 12"), std::string::npos) << onceReport;
    for (const char c : onceReport) {
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
}

TEST_F(ReporterServiceTest, OnceWithASilentServerEndsWithExitCodeTwo) {
    prepare("", "MaxTimeout=1\r\nQueryTimeout=500\r\n");
    reporter::ReporterOptions options;
    options.once = true;
    options.watch = std::string(kHost) + ":7777";
    ASSERT_EQ(start(options), "");
    platform.clock.advance(20000);
    EXPECT_EQ(onceCode, 2);
}

TEST_F(ReporterServiceTest, StopArchivesTheWarAndSaysGoodbye) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    night().bot.connection.irc.notifyRead(":srv 001 Bot :Welcome\r\n");
    testing_war::Reply r;
    r.players = {{"[SK]Ragnar", 0, 3}, {"=DoA=Nox", 1, 2}};
    reply(r);
    EXPECT_EQ(night().warCommands.startWar("Vikings", "Danes", "Ragnar"), "Vikings against Danes");
    r.timeSeconds = 200;
    r.players[0].frags = 9;
    reply(r);
    r.timeSeconds = 300;
    reply(r);
    ASSERT_TRUE(night().war.running());

    irc().sent.clear();
    bool done = false;
    service->stop([&done] { done = true; });
    // The war is stopped and archived at once.
    EXPECT_FALSE(night().war.running());
    EXPECT_FALSE(night().statusQuery.watching());
    EXPECT_TRUE(logged("War stopped: Vikings 1 : 0 Danes"));
    const auto archive = night().warExport.archive().warFile();
    EXPECT_TRUE(std::filesystem::exists(archive)) << archive;
    // QUIT goes out ahead of the queued greetings, and the server is left to
    // close the connection.
    EXPECT_EQ(irc().sent.rfind("QUIT :", 0), 0U) << irc().sent;
    EXPECT_EQ(irc().closes, 0);
    platform.clock.advance(200);
    EXPECT_FALSE(done);
    night().bot.connection.irc.notifyDisconnected();
    platform.clock.advance(100);
    EXPECT_TRUE(done);
    EXPECT_FALSE(night().bot.connection.active()) << "no attempt to connect again";
    EXPECT_TRUE(logged("IRC: goodbye said, connection closed"));
    EXPECT_FALSE(logged("Connecting again"));
    EXPECT_TRUE(logged("Stopped"));
    service->stop([] { FAIL() << "a second stop does nothing"; });
}

TEST_F(ReporterServiceTest, AServerThatDoesNotCloseIsLeftAfterTheWait) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    bool done = false;
    service->stop([&done] { done = true; });
    platform.clock.advance(reporter::ReporterService::kQuitWaitMs - 100);
    EXPECT_FALSE(done);
    platform.clock.advance(200);
    EXPECT_TRUE(done);
    EXPECT_EQ(irc().closes, 1);
    EXPECT_TRUE(logged("IRC: no goodbye from the server in time; connection closed"));
}

TEST_F(ReporterServiceTest, WithoutIrcTheStopIsImmediate) {
    prepare(std::string("[Reporter]\r\nWatch=") + kHost + ":7777\r\n");
    ASSERT_EQ(start(), "");
    bool done = false;
    service->stop([&done] { done = true; });
    EXPECT_TRUE(done);
}

} // namespace
