// A league: two skarvell-reporter processes, each watching a live lab match
// of its own, write their wars into one real PostgreSQL at the same time.
// One of them is cut off from the database for a while (its way there
// refuses and drops its connection), keeps its wars in its wars.db, and
// catches up when the way is back. At the end the league holds every map
// of both wars once, and the season read from it (the chat's answer,
// season.html) has both.

#include "Lab.h"
#include "ServerOptions.h"
#include "season/LeagueAddress.h"
#include "season/PgServer.h"
#include "season/PgWarStore.h"
#include "season/Season.h"
#include "season/SqliteWarStore.h"
#include "support/qt/BackendTestSupport.h"
#include "war/WarJson.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef SKARVELL_REPORTER_BINARY

namespace {

namespace fs = std::filesystem;

// The way from a reporter to the database: a TCP relay on a port of its
// own, which can be cut (its connections dropped, new ones refused) and
// opened again on the same port.
class Relay {
public:
    explicit Relay(quint16 target) : m_target(target) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    bool open(quint16 port = 0) {
        if (!m_server.listen(QHostAddress::LocalHost, port != 0 ? port : m_port)) {
            return false;
        }
        m_port = m_server.serverPort();
        return true;
    }
    void cut() {
        m_server.close();
        for (auto& [inside, outside] : m_pairs) {
            inside->abort();
            outside->abort();
        }
        m_pairs.clear();
    }
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    void accept() {
        while (QTcpSocket* inside = m_server.nextPendingConnection()) {
            auto outside = std::make_unique<QTcpSocket>();
            QTcpSocket* out = outside.get();
            QObject::connect(inside, &QTcpSocket::readyRead,
                             [inside, out] { out->write(inside->readAll()); });
            QObject::connect(out, &QTcpSocket::readyRead,
                             [inside, out] { inside->write(out->readAll()); });
            QObject::connect(out, &QTcpSocket::disconnected, inside,
                             &QTcpSocket::disconnectFromHost);
            QObject::connect(inside, &QTcpSocket::disconnected, out,
                             &QTcpSocket::disconnectFromHost);
            out->connectToHost(QHostAddress::LocalHost, m_target);
            m_pairs.emplace_back(std::unique_ptr<QTcpSocket>(inside), std::move(outside));
        }
    }

    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer m_server;
    std::vector<std::pair<std::unique_ptr<QTcpSocket>, std::unique_ptr<QTcpSocket>>> m_pairs;
};

QProcessEnvironment headlessEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// One reporter with its folder, settings and log.
struct Reporter {
    QTemporaryDir folder;
    QProcess process;
    std::string log;

    std::string readLog() {
        log += process.readAllStandardError().toStdString();
        return log;
    }
    bool logHas(const std::string& text) { return readLog().find(text) != std::string::npos; }
    [[nodiscard]] fs::path file(const char* name) const {
        return fs::path(folder.path().toStdString()) / name;
    }

    bool start(std::uint16_t gamePort, const std::string& database) {
        const std::uint16_t ports = backendtest::freeLocalPorts();
        const fs::path web = file("www");
        fs::create_directories(web);
        const std::string ini =
            "[Settings]\r\nFirstRun=0\r\nQueryInterval=0\r\nQueryTimeout=500\r\nMaxTimeout=5\r\n"
            "Ports=" +
            std::to_string(ports) +
            "\r\n[Web-Server]\r\nAutoSaveStats=1\r\nSaveTo=" + web.string() +
            "\r\n[Reporter]\r\nWatch=127.0.0.1:" + std::to_string(gamePort) +
            "\r\nAutoWar=1\r\n[Archive]\r\nDatabase=" + database +
            "\r\nDatabasePassword=" + pgtest::kPassword + "\r\n";
        const fs::path config = file("skarvell.ini");
        std::ofstream(config, std::ios::binary) << ini;
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
        process.setProcessEnvironment(headlessEnvironment());
        process.start(QStringLiteral(SKARVELL_REPORTER_BINARY),
                      {QStringLiteral("--config"), QString::fromStdString(config.string())});
        return process.waitForStarted(10000);
    }

    void stop() {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        // Waited for with the loop running: the relay forwards meanwhile.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
            ADD_FAILURE() << "the reporter did not end";
            process.kill();
            process.waitForFinished(5000);
        }
        readLog();
    }

    // The war of the archive, as the reporter wrote it at the stop.
    [[nodiscard]] std::optional<war::WarNight> archivedWar() const {
        std::optional<war::WarNight> found;
        for (const auto& entry : fs::directory_iterator(file("wars"))) {
            if (entry.path().extension() == ".json") {
                EXPECT_FALSE(found.has_value()) << "one war each";
                found = war::readWarFile(entry.path()).night;
            }
        }
        return found;
    }
};

utlab::ServerOptions liveMatch(const std::string& name, std::vector<std::string> players,
                               std::uint64_t seed) {
    // One-minute levels ten times faster: a map ends every 6 s.
    utlab::ServerOptions match;
    match.name = name;
    match.version = 469;
    match.gameType = "CTFGame";
    match.players = static_cast<int>(players.size());
    match.playerNames = std::move(players);
    match.live = true;
    match.timeLimit = 1;
    match.pace = 10;
    match.seed = seed;
    return match;
}

TEST(LeagueProgram, TwoReportersFillOneLeagueAndTheOneCutOffCatchesUp) {
    pgtest::PgServer postgres;
    if (const std::string missing = postgres.missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    ASSERT_EQ(postgres.start(), "");

    utlab::Lab lab({liveMatch("Skarvell Lab North",
                              {"[SK]Ragnar", "=DoA=Viper", "[SK]Freya", "=DoA=Nox", "[SK]Bjorn",
                               "=DoA=Ghost", "[SK]Ivar", "=DoA=Flint"},
                              16),
                    liveMatch("Skarvell Lab South",
                              {"[XX]Kara", "=YY=Odin", "[XX]Tyr", "=YY=Loki", "[XX]Sif", "=YY=Hel",
                               "[XX]Ull", "=YY=Vali"},
                              17)});
    lab.start();

    // North goes straight to the database; South through a way that is cut.
    Relay way(postgres.port());
    ASSERT_TRUE(way.open());
    const std::string southDatabase = "host=127.0.0.1 port=" + std::to_string(way.port()) +
                                      " dbname=" + pgtest::kDatabase + " user=" + pgtest::kUser +
                                      " connect_timeout=2";
    Reporter north;
    Reporter south;
    ASSERT_TRUE(north.folder.isValid() && south.folder.isValid());
    ASSERT_TRUE(north.start(lab.endpoints()[0].gamePort, postgres.database()));
    ASSERT_TRUE(south.start(lab.endpoints()[1].gamePort, southDatabase));

    for (Reporter* r : {&north, &south}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return r->logHas("War started automatically"); }, 20000))
            << r->readLog();
        EXPECT_TRUE(r->logHas("The season goes to the league database")) << r->log;
    }
    // Both write their first map into the league as it ends.
    for (Reporter* r : {&north, &south}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return r->logHas("Map finished: "); }, 20000))
            << r->readLog();
    }
    // libpq is loaded for the league.
    {
        std::ifstream maps("/proc/" + std::to_string(north.process.processId()) + "/maps");
        const std::string mapped((std::istreambuf_iterator<char>(maps)),
                                 std::istreambuf_iterator<char>());
        EXPECT_NE(mapped.find("libpq.so"), std::string::npos);
    }

    // South is cut off: its next map waits in its wars.db; North goes on.
    way.cut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return south.logHas("cannot be reached"); }, 20000))
        << south.readLog();
    EXPECT_TRUE(south.logHas("1 war waits in ")) << south.log;
    EXPECT_FALSE(north.logHas("cannot be reached")) << north.log;

    // The way back: South's next try sends what waited.
    ASSERT_TRUE(way.open(way.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return south.logHas("sent to the league database"); }, 20000))
        << south.readLog();

    north.stop();
    south.stop();
    for (Reporter* r : {&north, &south}) {
        EXPECT_EQ(r->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r->process.exitCode(), 0) << r->log;
        EXPECT_TRUE(r->logHas("War stopped: ")) << r->log;
        EXPECT_EQ(r->log.find(pgtest::kPassword), std::string::npos) << "the password, logged";
        // Nothing waits any more.
        std::string error;
        auto local = season::SqliteWarStore::open(r->file("wars.db"), error);
        ASSERT_NE(local, nullptr) << error;
        EXPECT_EQ(local->queuedCount(), 0);
    }

    // The league: each war once, with every map its archive has.
    std::string error;
    auto connection = season::leagueConnectionOf(postgres.database(), pgtest::kPassword, error);
    ASSERT_TRUE(connection.has_value()) << error;
    season::PgWarStore league(*connection);
    const season::StoredWars stored = league.wars(false);
    ASSERT_EQ(stored.error, "");
    ASSERT_EQ(stored.wars.size(), 2U);
    for (Reporter* r : {&north, &south}) {
        const auto archived = r->archivedWar();
        ASSERT_TRUE(archived.has_value());
        const auto inLeague = league.war(season::warIdOf(*archived), &error);
        ASSERT_TRUE(inLeague.has_value()) << error;
        EXPECT_GE(archived->maps.size(), 3U);
        ASSERT_EQ(inLeague->maps.size(), archived->maps.size());
        EXPECT_EQ(inLeague->stoppedAt, archived->stoppedAt);
        for (std::size_t m = 0; m < archived->maps.size(); ++m) {
            EXPECT_EQ(inLeague->maps[m].teamATotal, archived->maps[m].teamATotal) << m;
            EXPECT_EQ(inLeague->maps[m].players.size(), archived->maps[m].players.size()) << m;
        }
    }

    // The season from the league: the chat and the page have both wars.
    season::Season seasonOfLeague(std::make_unique<season::PgWarStore>(*connection), {});
    for (const char* clan : {"[SK]", "[XX]"}) {
        const std::vector<std::string> lines = seasonOfLeague.chatLines(clan);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(clan), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("cannot be read"), std::string::npos) << lines[0];
    }
    // South wrote its page at its stop, from the league.
    QFile page(QString::fromStdString((south.file("www") / "season.html").string()));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("=DoA=")) << "North's war";
    EXPECT_TRUE(html.contains("=YY=")) << "South's own";
}

} // namespace

#endif // SKARVELL_REPORTER_BINARY
