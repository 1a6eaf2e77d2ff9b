// skarvell-reporter as an admin runs it: a process of its own without a
// display or a Qt platform plugin, against a live lab match and a real
// ngircd. It starts the war by itself, reports to the channel, archives a
// map at the level restart, and on SIGTERM archives the running war, says
// goodbye and ends within two seconds.

#include "IrcTestSupport.h"

#include "Lab.h"
#include "ServerOptions.h"
#include "irc/HomePage.h"
#include "season/SqliteWarStore.h"
#include "support/ReadmeIni.h"
#include "support/qt/BackendTestSupport.h"
#include "war/WarJson.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef SKARVELL_REPORTER_BINARY

namespace {

namespace fs = std::filesystem;

// The environment of a machine without a desktop.
QProcessEnvironment headlessEnvironment() {
    // Starts from the test's own environment and removes only the variables that point a process
    // at a display or a Qt platform, so PATH and everything else stay as they are.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// The reporter with its arguments; the exit code, and what it wrote.
struct ReporterRun {
    // -1 stays when the run timed out or crashed, so a crash never passes for exit code 0 or 1.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Blocks for up to 20 s while the reporter runs headless, then collects both output streams. On a
// timeout it records a failure, kills the child and returns exit code -1 with empty output.
ReporterRun runReporter(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment());
    process.start(QStringLiteral(SKARVELL_REPORTER_BINARY), arguments);
    ReporterRun run;
    if (!process.waitForFinished(20000)) {
        ADD_FAILURE() << "the reporter did not end";
        // Killing the child and waiting for it keeps the QProcess from being destroyed while the
        // child still runs.
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // exitCode() means nothing after a crash, so a crash is recorded as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(ReporterProgram, LinksNeitherWidgetsNorTheGuiLibrary) {
    QProcess ldd;
    // ldd prints the shared libraries the binary loads; the checks below search its standard
    // output as plain text.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(SKARVELL_REPORTER_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const std::string libraries = ldd.readAllStandardOutput().toStdString();
#if defined(SKARVELL_REPORTER_POSIX)
    // On its own backend the service links no Qt library at all.
    EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;
#else
    // On the Qt backend, Core must be linked, but Gui and Widgets must not, so the reporter needs
    // no platform plugin.
    EXPECT_NE(libraries.find("libQt6Core"), std::string::npos) << libraries;
#endif
    EXPECT_EQ(libraries.find("libQt6Gui"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
}

TEST(ReporterProgram, BadArgumentsAndSettingsEndWithAMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath(QStringLiteral("skarvell.ini"));
    // Binary mode keeps the CRLF endings byte for byte. Operators=Bob is the value the badMask run
    // must reject.
    std::ofstream(ini.toStdString(), std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\n[Reporter]\r\nWatch=127.0.0.1:7777\r\nOperators=Bob\r\n";

    const ReporterRun version = runReporter({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // rfind(text, 0) == 0 is a prefix test: the version line must start with the program's name.
    EXPECT_EQ(version.out.rfind("skarvell-reporter (Skarvell ", 0), 0U) << version.out;

    const ReporterRun help = runReporter({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--config FILE"), std::string::npos) << help.out;

    const ReporterRun unknown = runReporter({QStringLiteral("--bogus")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("unknown argument \"--bogus\""), std::string::npos) << unknown.err;

    const ReporterRun missing =
        runReporter({QStringLiteral("--config"), folder.filePath(QStringLiteral("no.ini"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;

    // This reuses the file written above, whose only bad value is Operators=Bob.
    const ReporterRun badMask = runReporter({QStringLiteral("--config"), ini});
    EXPECT_EQ(badMask.exitCode, 1);
    EXPECT_NE(badMask.err.find("\"Bob\" is not a mask"), std::string::npos) << badMask.err;

    const ReporterRun badWatch = runReporter(
        {QStringLiteral("--config"), ini, QStringLiteral("--watch"), QStringLiteral("nowhere")});
    EXPECT_EQ(badWatch.exitCode, 1);
    EXPECT_NE(badWatch.err.find("--watch: \"nowhere\" is not HOST:PORT"), std::string::npos)
        << badWatch.err;

    // An unusable [Reporter] value: exit code 1 and the one line naming it.
    const auto oneLine = [&](const std::string& reporterLine) {
        // The file is rewritten with a valid Watch line plus the one line under test, so any error
        // can only come from that line.
        std::ofstream(ini.toStdString(), std::ios::binary)
            << "[Settings]\r\nFirstRun=0\r\n[Reporter]\r\nWatch=127.0.0.1:7777\r\n"
            << reporterLine << "\r\n";
        return runReporter({QStringLiteral("--config"), ini});
    };
    const ReporterRun badWebhook = oneLine("DiscordWebhook=https://example.com/hook/S3cretToken");
    EXPECT_EQ(badWebhook.exitCode, 1);
    // Exactly one newline on standard error means the whole complaint is a single line.
    EXPECT_EQ(std::count(badWebhook.err.begin(), badWebhook.err.end(), '\n'), 1) << badWebhook.err;
    EXPECT_NE(
        badWebhook.err.find(
            "skarvell-reporter: DiscordWebhook in [Reporter] is not a Discord webhook address"),
        std::string::npos)
        << badWebhook.err;
    // The path part of the rejected address must never be echoed to standard error.
    EXPECT_EQ(badWebhook.err.find("S3cretToken"), std::string::npos) << badWebhook.err;
    // The value is followed by spaces and a ';' comment. The error must quote "yes" alone, so both
    // are stripped before the value is checked.
    const ReporterRun badFlag = oneLine("AutoWar=yes   ; start a war by itself");
    EXPECT_EQ(badFlag.exitCode, 1);
    EXPECT_EQ(std::count(badFlag.err.begin(), badFlag.err.end(), '\n'), 1) << badFlag.err;
    EXPECT_NE(badFlag.err.find("skarvell-reporter: AutoWar in [Reporter]: \"yes\" is not 0 or 1"),
              std::string::npos)
        << badFlag.err;
}

// --import-wars as an admin runs it: the report on standard output and exit
// code 0, broken files named; a database that cannot be written gives exit
// code 1 and one line on standard error.
TEST(ReporterProgram, ImportWarsReportsAndExitsWithoutWatching) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path base = folder.path().toStdString();
    const QString ini = QString::fromStdString((base / "skarvell.ini").string());
    std::ofstream(ini.toStdString(), std::ios::binary) << "[Settings]\r\nFirstRun=0\r\n";
    // The wars folder sits beside the settings file; --import-wars reads its .json files from
    // there.
    fs::create_directories(base / "wars");
    war::WarNight night;
    night.serverAddress = "192.0.2.7:7777";
    night.startedAt = 1797102845000;
    // A minimal war with one map, written by the project's own serializer so the import can parse
    // it.
    night.maps.emplace_back().map = "CTF-Face";
    std::ofstream(base / "wars" / "2026-12-12_2014.json", std::ios::binary)
        << war::warJsonText(night);
    // A truncated JSON file that the import must name in its report and skip.
    std::ofstream(base / "wars" / "cut.json", std::ios::binary) << "{\"format\":";

    const ReporterRun run =
        runReporter({QStringLiteral("--config"), ini, QStringLiteral("--import-wars")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(": 1 war imported from "), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("Not in the season: The war file " + (base / "wars" / "cut.json").string()),
        std::string::npos)
        << run.out;
    // The broken file is reported on standard output only; standard error stays empty when the
    // exit code is 0.
    EXPECT_EQ(run.err, "");
    std::string error;
    // wars.db is created beside the settings file and holds only the one valid war.
    EXPECT_EQ(season::SqliteWarStore::open(base / "wars.db", error)->warCount(), 1) << error;

    // Removing the database together with its WAL and shared-memory side files leaves nothing of
    // the first run for the next open.
    fs::remove(base / "wars.db");
    fs::remove(base / "wars.db-wal");
    fs::remove(base / "wars.db-shm");
    // 4096 bytes of 'x' make wars.db a file that is not a SQLite database, so the import cannot
    // write to it.
    std::ofstream(base / "wars.db", std::ios::binary) << std::string(4096, 'x');
    const ReporterRun refused =
        runReporter({QStringLiteral("--config"), ini, QStringLiteral("--import-wars")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind("skarvell-reporter: nothing imported: The war database ", 0), 0U)
        << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

// Runs the reporter on the settings file until it has started, then stops
// it with SIGTERM; what it logged.
std::string startAndStop(const QString& config) {
    QProcess reporter;
    reporter.setProcessEnvironment(headlessEnvironment());
    std::string log;
    // Appends whatever standard error holds right now before searching, so text that arrives
    // across several reads is still found.
    const auto logHas = [&](const std::string& text) {
        log += reporter.readAllStandardError().toStdString();
        return log.find(text) != std::string::npos;
    };
    // --watch gets a free local port with nothing behind it; only start-up and shutdown are tested
    // here.
    reporter.start(QStringLiteral(SKARVELL_REPORTER_BINARY),
                   {QStringLiteral("--config"), config, QStringLiteral("--watch"),
                    QStringLiteral("127.0.0.1:%1").arg(irctest::freePort())});
    if (!reporter.waitForStarted(10000)) {
        ADD_FAILURE() << "the reporter did not start";
        return log;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("skarvell-reporter started"); }, 10000)) << log;
    // Its SIGTERM handler is set just after that line.
    const std::string status = "/proc/" + std::to_string(reporter.processId()) + "/status";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("SigCgt:", 0) == 0) {
                    return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1U) != 0;
                }
            }
            return false;
        },
        5000));
#if defined(__GLIBC__)
    // It started itself again with glibc's per-thread heap cache off.
    std::ifstream environ("/proc/" + std::to_string(reporter.processId()) + "/environ");
    const std::string variables((std::istreambuf_iterator<char>(environ)),
                                std::istreambuf_iterator<char>());
    // /proc/PID/environ separates its entries with NUL bytes. Appending '\0' makes this match the
    // whole value rather than the prefix of a longer one.
    EXPECT_NE(variables.find(std::string("GLIBC_TUNABLES=glibc.malloc.tcache_count=0") + '\0'),
              std::string::npos);
#endif
    EXPECT_EQ(::kill(static_cast<pid_t>(reporter.processId()), SIGTERM), 0);
    EXPECT_TRUE(reporter.waitForFinished(5000));
    // Reads once more after the exit so the last lines of the shutdown are in the log.
    log += reporter.readAllStandardError().toStdString();
    EXPECT_EQ(reporter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reporter.exitCode(), 0) << log;
    return log;
}

TEST(ReporterProgram, StartsWithTheReadmesExample) {
    std::string example = fake::readmeReporterIni();
    ASSERT_FALSE(example.empty()) << "no ini block in the README's reporter section";
    // This machine's web folder and free local ports; the server to watch
    // from the command line, as the README offers.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Searching for "\nSaveTo=" matches only at the start of a line. The replace then runs from
    // just after that newline to the next one. For example, "SaveTo=/srv/www" becomes "SaveTo="
    // plus the temporary folder, and nothing else on the line changes.
    const std::size_t saveTo = example.find("\nSaveTo=");
    ASSERT_NE(saveTo, std::string::npos);
    example.replace(saveTo + 1, example.find('\n', saveTo + 1) - saveTo - 1,
                    "SaveTo=" + folder.path().toStdString());
    const std::uint16_t ports = backendtest::freeLocalPorts();
    // freeLocalPorts returns 0 when it finds no free range.
    ASSERT_NE(ports, 0);
    const std::size_t settings = example.find("[Settings]\n");
    ASSERT_NE(settings, std::string::npos);
    // 11 is the length of "[Settings]\n", so the Ports line becomes the first line of that
    // section.
    example.insert(settings + 11, "Ports=" + std::to_string(ports) + "\n");
    const QString path = folder.filePath(QStringLiteral("skarvell.ini"));
    std::ofstream(path.toStdString(), std::ios::binary) << example;

    const std::string log = startAndStop(path);
    // "cannot be used" is the phrase this test treats as a rejected value; the README's example
    // must start without one.
    EXPECT_EQ(log.find("cannot be used"), std::string::npos) << log;
}

TEST(ReporterProgram, UnusableValuesOutsideReporterAreLoggedALineEachAndItRuns) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::uint16_t ports = backendtest::freeLocalPorts();
    ASSERT_NE(ports, 0);
    const QString path = folder.filePath(QStringLiteral("skarvell.ini"));
    // Both bad values lie outside [Reporter], where, unlike the cases above, they must be logged
    // and the program must keep running.
    std::ofstream(path.toStdString(), std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nPorts=" << ports
        << "\r\nQueryTimeout=fast\r\n[Colors]\r\nGrid=grey   ; a colour?\r\n";

    const std::string log = startAndStop(path);
    const auto lineWith = [&](const std::string& text) {
        const std::size_t at = log.find(text);
        if (at == std::string::npos) {
            return std::string();
        }
        // When the match is on the first line, rfind returns npos and npos + 1 wraps to 0. When it
        // is on the last line, find returns npos and substr runs to the end of the log.
        const std::size_t begin = log.rfind('\n', at) + 1; // npos + 1 is 0
        return log.substr(begin, log.find('\n', at) - begin);
    };
    EXPECT_NE(lineWith("QueryTimeout in [Settings]: \"fast\" is not a whole number; the default "
                       "2000 is used"),
              "")
        << log;
    const std::string grid = lineWith("Grid in [Colors]: \"grey\"");
    EXPECT_NE(grid, "") << log;
    // The Grid message must be a line of its own, not joined to the QueryTimeout message.
    EXPECT_EQ(grid.find("QueryTimeout"), std::string::npos) << grid;
}

TEST(ReporterProgram, ReportsALiveWarOverALevelRestartAndEndsOnSigterm) {
    irctest::Ngircd server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 30));
    // The watcher joins #clan to see the reporter's reports and its QUIT.
    irctest::Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(ircPort, "#clan"));

    // One-minute levels ten times faster: a level restart every 6 s. The
    // players alternate between the teams: red are [SK], blue =DoA=.
    utlab::ServerOptions match;
    match.name = "Skarvell Lab Reporter";
    match.version = 469;
    match.gameType = "CTFGame";
    match.players = 8;
    match.playerNames = {"[SK]Ragnar", "=DoA=Viper", "[SK]Freya", "=DoA=Nox",
                         "[SK]Bjorn",  "=DoA=Ghost", "[SK]Ivar",  "=DoA=Flint"};
    match.live = true;
    match.timeLimit = 1;
    match.pace = 10;
    match.seed = 16;
    utlab::Lab lab({match});
    lab.start();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString web = folder.filePath(QStringLiteral("www"));
    ASSERT_TRUE(QDir().mkpath(web));
    const std::uint16_t ports = backendtest::freeLocalPorts();
    ASSERT_NE(ports, 0);
    // Watch points at the lab's game port, and AutoWar=1 lets the reporter start the war itself.
    // The operator mask matches the watcher's nickname with any user and host. The settings file's
    // folder is where the war archive and wars.db are looked for at the end.
    const std::string ini =
        "[Settings]\r\nFirstRun=0\r\nQueryInterval=0\r\nQueryTimeout=500\r\nMaxTimeout=5\r\n"
        "Ports=" +
        std::to_string(ports) +
        "\r\n[Web-Server]\r\nAutoSaveStats=1\r\nSaveStatsInterval=2\r\nSaveTo=" +
        web.toStdString() + "\r\n[IRC]\r\nserver=127.0.0.1\r\nport=" + std::to_string(ircPort) +
        "\r\nchannel=#clan\r\nnickname=SkarBot\r\n[Reporter]\r\nWatch=127.0.0.1:" +
        std::to_string(lab.endpoints()[0].gamePort) +
        "\r\nAutoWar=1\r\nReportInterval=10\r\nOperators=Watcher!*@*\r\n";
    const QString path = folder.filePath(QStringLiteral("skarvell.ini"));
    std::ofstream(path.toStdString(), std::ios::binary) << ini;

    QProcess reporter;
    reporter.setProcessEnvironment(headlessEnvironment());
    std::string log;
    // Appends new standard error output and returns the whole log, so every search covers
    // everything read so far.
    const auto readLog = [&] {
        log += reporter.readAllStandardError().toStdString();
        return log;
    };
    const auto logHas = [&](const std::string& text) {
        return readLog().find(text) != std::string::npos;
    };
    reporter.start(QStringLiteral(SKARVELL_REPORTER_BINARY), {QStringLiteral("--config"), path});
    ASSERT_TRUE(reporter.waitForStarted(10000));

    // The war starts by itself, named by the clan tags; a map ends at the
    // level restart and is archived; a report reaches the channel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logHas("War started automatically"); }, 20000))
        << readLog();
    EXPECT_TRUE(logHas("[SK] against =DoA=")) << log;
    // The first map can only end at a level restart; 30 s allows for several of the 6 s levels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logHas("Map finished: "); }, 30000)) << readLog();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Only SkarBot's messages to #clan are scanned; " Frags [" is the mark of a report.
            for (const std::string& text : watcher.messages("SkarBot", "#clan")) {
                if (text.find(" Frags [") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        40000))
        << readLog();
    // Registration happened before the report reached the channel, so the line is already there
    // and 1 s is plenty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logHas("Registered as SkarBot"); }, 1000)) << log;
    // Over plain text neither the TLS backend nor OpenSSL is loaded.
    {
        // /proc/PID/maps lists every file mapped into the running process, so libraries loaded at
        // run time show up too, unlike with ldd.
        std::ifstream maps("/proc/" + std::to_string(reporter.processId()) + "/maps");
        const std::string mapped((std::istreambuf_iterator<char>(maps)),
                                 std::istreambuf_iterator<char>());
#if defined(SKARVELL_REPORTER_POSIX)
        // Proves the maps file was really read, so the absence checks below cannot pass on an
        // empty read.
        ASSERT_NE(mapped.find("skarvell-reporter"), std::string::npos);
#else
        ASSERT_NE(mapped.find("libQt6Network"), std::string::npos);
#endif
        EXPECT_EQ(mapped.find("libssl"), std::string::npos);
        EXPECT_EQ(mapped.find("libcrypto"), std::string::npos);
        EXPECT_EQ(mapped.find("opensslbackend"), std::string::npos);
        // Without a league, libpq neither.
        EXPECT_EQ(mapped.find("libpq"), std::string::npos);
    }

    // SIGTERM in the middle of a map.
    QElapsedTimer clock;
    // Started just before the signal, so the elapsed time covers only the shutdown.
    clock.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(reporter.processId()), SIGTERM), 0);
    ASSERT_TRUE(reporter.waitForFinished(5000));
    EXPECT_LE(clock.elapsed(), 2000);
    EXPECT_EQ(reporter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reporter.exitCode(), 0) << readLog();
    // The << readLog() above runs only when that check fails, so this call is what brings in the
    // shutdown lines.
    readLog();
    EXPECT_NE(log.find("War stopped: "), std::string::npos) << log;
    EXPECT_NE(log.find("Stopped"), std::string::npos) << log;
    // This line would mean the server never acknowledged the QUIT.
    EXPECT_EQ(log.find("no goodbye from the server"), std::string::npos) << log;
    // The goodbye reached the channel, with the reporter's own words (which
    // ngircd passes on in quotes).
    EXPECT_TRUE(watcher.peer().waitFor(irc::farewellText(), 5000));
    for (const std::string& line : watcher.peer().lines()) {
        if (line.find(irc::farewellText()) != std::string::npos) {
            // The farewell must come from SkarBot's own prefix and be carried by a QUIT.
            EXPECT_EQ(line.rfind(":SkarBot!", 0), 0U) << line;
            EXPECT_NE(line.find(" QUIT :"), std::string::npos) << line;
        }
    }
    EXPECT_NE(log.find("IRC: goodbye said, connection closed"), std::string::npos) << log;

    // The archive holds every map, the one cut short by the stop included.
    std::vector<fs::path> wars;
    for (const auto& entry :
         fs::directory_iterator(folder.filePath(QStringLiteral("wars")).toStdString())) {
        if (entry.path().extension() == ".json") {
            wars.push_back(entry.path());
        }
    }
    // The whole night lives in one war file.
    ASSERT_EQ(wars.size(), 1U);
    const war::WarFromJson back = war::readWarFile(wars[0]);
    ASSERT_TRUE(back.night.has_value()) << back.error;
    // At least two maps: one finished at a level restart and the one cut short by SIGTERM.
    ASSERT_GE(back.night->maps.size(), 2U);
    EXPECT_EQ(back.night->maps[0].teamAName, "[SK]");
    EXPECT_EQ(back.night->maps[0].teamBName, "=DoA=");
    // stoppedAt is set by the stop, so a value above 0 shows the running war was closed, not
    // abandoned.
    EXPECT_GT(back.night->stoppedAt, 0);
    // war.html in the web folder, whole.
    QFile page(QDir(web).filePath(QStringLiteral("war.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("<svg"));
    // The page must end in </html> after trimming, which shows it was written whole and not cut
    // off.
    EXPECT_TRUE(html.trimmed().endsWith("</html>"));
    // The season beside the settings file holds the war as the archive
    // does, and its page is in the web folder.
    std::string error;
    // wars.db is opened from the settings folder, where the reporter keeps its season.
    auto store = season::SqliteWarStore::open(
        folder.filePath(QStringLiteral("wars.db")).toStdString(), error);
    ASSERT_NE(store, nullptr) << error;
    const season::StoredWars stored = store->wars(false);
    ASSERT_EQ(stored.wars.size(), 1U) << stored.error;
    // The id is derived from the archived night, so a match shows the file and the database hold
    // the same war.
    EXPECT_EQ(stored.wars[0].id, season::warIdOf(*back.night));
    EXPECT_EQ(stored.wars[0].night.maps.size(), back.night->maps.size());
    EXPECT_EQ(stored.wars[0].night.stoppedAt, back.night->stoppedAt);
    QFile seasonPage(QDir(web).filePath(QStringLiteral("season.html")));
    ASSERT_TRUE(seasonPage.open(QIODevice::ReadOnly));
    EXPECT_TRUE(seasonPage.readAll().contains("The season of [SK]"));
}

} // namespace

#endif // SKARVELL_REPORTER_BINARY
