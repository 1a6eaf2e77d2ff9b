// The league's store on a real PostgreSQL of the test's own: the schema, a
// war read back whole, the same war from two writers at once, a wrong
// password, a server that goes away and comes back, one that says nothing;
// and on a port where no server listens, the messages without the password.

#include "season/LeagueAddress.h"
#include "season/PgWarStore.h"
#include "season/Season.h"
#include "season/SqliteWarStore.h"

#include "season/PgServer.h"
#include "season/SeasonRig.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

// One PostgreSQL server serves the whole suite and is started once. Each test skips when missing()
// names something, and fails when start() reported an error.
class PgStore : public ::testing::Test {
protected:
    // The server object is always created, so SetUp and TearDownTestSuite can use s_server. When
    // missing() reports something, start() is not tried and s_started stays empty; SetUp then
    // skips on that same text.
    static void SetUpTestSuite() {
        s_server = new pgtest::PgServer;
        if (!s_server->missing().empty()) {
            return;
        }
        // start() returns an empty string on success, and any other text is its failure, which
        // SetUp's ASSERT_EQ prints.
        s_started = s_server->start();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        // This is checked again for each test, so every test reports the skip with the reason
        // rather than failing.
        if (const std::string missing = s_server->missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(s_started, "");
    }

    // Turns the server's database and a password into a LeagueConnection. A failure is recorded as
    // a nonfatal expectation with the error text, and a default LeagueConnection is returned so
    // the test still reaches its first store call.
    static season::LeagueConnection connection(std::string_view password = pgtest::kPassword) {
        std::string error;
        auto connection = season::leagueConnectionOf(s_server->database(), password, error);
        EXPECT_TRUE(connection.has_value()) << error;
        return connection.value_or(season::LeagueConnection{});
    }

    static pgtest::PgServer* s_server;
    static std::string s_started;
};

pgtest::PgServer* PgStore::s_server = nullptr;
std::string PgStore::s_started;

// Builds a war night on the given day between [SK] and =DoA= over three maps, with courses added
// and a graph file on the first map. The second map has a third player, "Spectator" on team 255,
// and the name "=DoA=Nöx" carries a non-ASCII letter, so both go through every round trip. The
// server parameter lets a test pick out its own wars by address.
war::WarNight threeMapWar(int day, const std::string& server = "10.0.0.5:7777") {
    war::WarNight night =
        warOf(day, "[SK]", "=DoA=",
              {Map{"CTF-Face", {{"[SK]Ragnar", 0, 30}, {"=DoA=Nox", 1, 12}}},
               Map{"CTF-Coret", {{"[SK]Ragnar", 0, 5}, {"=DoA=Nöx", 1, 9}, {"Spectator", 255, 0}}},
               Map{"DM-Deck16][", {{"[SK]Ragnar", 0, 7}, {"=DoA=Nox", 1, 7}}}},
              server);
    // Courses are added so the round trip can compare them, and so wars(false) can show that they
    // are left out.
    seasonrig::addCourses(night);
    night.maps[0].warGraphFile = "war1.gif";
    return night;
}

// The league store and the local SQLite store each take the same night. Their read-backs must
// agree map by map and player by player, in order. A second write with the same id replaces the
// war rather than adding another.
TEST_F(PgStore, AWarIsReadBackAsTheLocalStoreReadsItAndWrittenAgainReplacesIt) {
    season::PgWarStore league(connection());
    fake::TempFolder dir;
    std::string error;
    auto local = season::SqliteWarStore::open(dir.file("wars.db"), error);
    ASSERT_NE(local, nullptr) << error;

    // League and local results are compared with each other rather than with the night, so the
    // league must read a war back exactly as the local store does.
    war::WarNight night = threeMapWar(40);
    ASSERT_EQ(league.putWar(night), std::nullopt);
    ASSERT_EQ(local->putWar(night), std::nullopt);
    const auto fromLeague = league.war(season::warIdOf(night), &error);
    ASSERT_TRUE(fromLeague.has_value()) << error;
    const auto fromLocal = local->war(season::warIdOf(night));
    ASSERT_TRUE(fromLocal.has_value());
    ASSERT_EQ(fromLeague->maps.size(), 3U);
    EXPECT_EQ(fromLeague->startedAt, fromLocal->startedAt);
    EXPECT_EQ(fromLeague->stoppedAt, fromLocal->stoppedAt);
    for (std::size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        const war::MapResult& a = fromLeague->maps[m];
        const war::MapResult& b = fromLocal->maps[m];
        EXPECT_EQ(a.map, b.map);
        EXPECT_EQ(a.teamATotal, b.teamATotal);
        EXPECT_EQ(a.warGraphFile, b.warGraphFile);
        ASSERT_EQ(a.players.size(), b.players.size());
        for (std::size_t p = 0; p < a.players.size(); ++p) {
            EXPECT_EQ(a.players[p].name, b.players[p].name);
            EXPECT_EQ(a.players[p].frags, b.players[p].frags);
        }
        // These are ASSERTs, so the course dereferences below are never reached on a null course.
        ASSERT_NE(a.course, nullptr) << "the course comes back";
        ASSERT_NE(b.course, nullptr);
        EXPECT_EQ(a.course->players.size(), b.course->players.size());
        EXPECT_EQ(a.course->teamA.points.size(), b.course->teamA.points.size());
        EXPECT_EQ(a.course->maxTeamTotal, b.course->maxTeamTotal);
    }
    // Without courses for the figures.
    const season::StoredWars all = league.wars(false);
    // An empty error string is success; wars() reports failure through StoredWars::error, not by
    // return.
    ASSERT_EQ(all.error, "");
    ASSERT_EQ(all.wars.size(), 1U);
    // A course was written for this map, but the listing without courses leaves it null.
    EXPECT_EQ(all.wars[0].night.maps[1].course, nullptr);

    // Written again with a map less: replaced, not added to.
    night.maps.pop_back();
    // After pop_back the night has two maps but the same warIdOf. The count stays at 1, and
    // reading it back gives 2 maps, not 3.
    ASSERT_EQ(league.putWar(night), std::nullopt);
    EXPECT_EQ(league.warCount(), 1);
    EXPECT_EQ(league.war(season::warIdOf(night))->maps.size(), 2U);
    // Day 41 gives a different war id, so the count rises to 2.
    ASSERT_EQ(league.putWar(threeMapWar(41)), std::nullopt);
    EXPECT_EQ(league.warCount(), 2);
}

// Two threads, each with its own connection, write the same 12 wars three rounds each, 72 writes
// in all. No write may fail, and each war must be stored once, whole.
TEST_F(PgStore, TwoReportersSendingTheSameWarsAtOnceLeaveEachWarOnce) {
    constexpr int kWars = 12;
    // Both threads increment this counter. Only the increment that finds 0 writes firstFailure, so
    // that string is written by one thread at most once.
    std::atomic<int> failures{0};
    std::string firstFailure;
    const auto writer = [&] {
        season::PgWarStore league(connection());
        for (int round = 0; round < 3; ++round) {
            for (int w = 0; w < kWars; ++w) {
                if (auto failed = league.putWar(threeMapWar(100 + w, "10.0.0.7:7777"))) {
                    if (failures++ == 0) {
                        firstFailure = *failed;
                    }
                }
            }
        }
    };
    std::thread a(writer);
    std::thread b(writer);
    // Both threads are joined before reading, so every write has finished.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0) << firstFailure;
    season::PgWarStore league(connection());
    const season::StoredWars all = league.wars(true);
    ASSERT_EQ(all.error, "");
    int found = 0;
    for (const season::StoredWar& war : all.wars) {
        if (war.night.serverAddress == "10.0.0.7:7777") {
            ++found;
            EXPECT_EQ(war.night.maps.size(), 3U) << war.id;
            // The second map must hold exactly its three players, not a doubled or partial set
            // from the two writers.
            EXPECT_EQ(war.night.maps[1].players.size(), 3U) << war.id;
        }
    }
    // Twelve matching wars means each one was stored once despite the 72 writes.
    EXPECT_EQ(found, kWars);
}

TEST_F(PgStore, AWrongPasswordIsRefusedWithoutShowingEitherPassword) {
    // The connection builds even with a wrong password; the refusal only shows at the first call.
    season::PgWarStore league(connection("Wr0ng-Passw0rd"));
    const auto failed = league.putWar(threeMapWar(50));
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("password authentication failed"), std::string::npos) << *failed;
    EXPECT_EQ(failed->find("Wr0ng-Passw0rd"), std::string::npos) << *failed;
    // kPassword is the server's real password. The message must contain neither password, whatever
    // its source.
    EXPECT_EQ(failed->find(pgtest::kPassword), std::string::npos) << *failed;
    EXPECT_FALSE(league.reachable());
}

// Stopping the server makes calls fail and reachable() false. After resume(), the same store
// object writes and reads again without being rebuilt.
TEST_F(PgStore, AServerThatGoesAwayFailsTheCallsAndIsUsedAgainWhenBack) {
    season::PgWarStore league(connection());
    ASSERT_EQ(league.putWar(threeMapWar(60)), std::nullopt);
    EXPECT_TRUE(league.reachable());
    s_server->stop();
    const auto failed = league.putWar(threeMapWar(61));
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(league.reachable());
    // Reads fail too, and report it only through the error field.
    EXPECT_NE(league.wars(false).error, "");
    ASSERT_EQ(s_server->resume(), "");
    // The same day-61 war that failed is written again and now succeeds. It is then read back by
    // the id of a freshly built night.
    ASSERT_EQ(league.putWar(threeMapWar(61)), std::nullopt);
    EXPECT_TRUE(league.reachable());
    std::string error;
    EXPECT_TRUE(league.war(season::warIdOf(threeMapWar(61)), &error).has_value()) << error;
}

// While the server is frozen, a write gives up with a message naming the 7-second limit instead of
// blocking. The following call connects anew.
TEST_F(PgStore, AServerThatTakesAStatementAndSaysNothingIsGivenUpNotWaitedForForever) {
    season::PgWarStore league(connection());
    ASSERT_EQ(league.putWar(threeMapWar(70)), std::nullopt);
    // The server is unfrozen right after the call, so the retry below, and the tests after this
    // one, are not held up. The write itself takes about 7 s.
    s_server->freeze(true);
    const auto failed = league.putWar(threeMapWar(71));
    s_server->freeze(false);
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("cannot be written: no answer within 7 s"), std::string::npos)
        << *failed;
    EXPECT_FALSE(league.reachable());
    // Connected anew at the next call.
    ASSERT_EQ(league.putWar(threeMapWar(71)), std::nullopt);
    EXPECT_TRUE(league.reachable());
}

// Without a server: a port of this machine where nothing listens.

constexpr std::string_view kSecret = "S3cr3t-pw";

// A one-map war whose first player's frags are 30 plus the day, so each day makes a different
// night.
war::WarNight warOnDay(int day) {
    return warOf(day, "[SK]",
                 "=DoA=", {Map{"CTF-Face", {{"[SK]Ragnar", 0, 30 + day}, {"=DoA=Nox", 1, 12}}}});
}

TEST(NoLeagueServer, AServerThatRefusesGivesAMaskedMessageWithinTheConnectTimeout) {
    // A port on this machine where nothing listens: refused at once.
    std::string error;
    // Port 1 on the loopback refuses at once, and connect_timeout=2 bounds the wait. The
    // connection string holds no password; kSecret is passed separately.
    auto connection = season::leagueConnectionOf(
        "host=127.0.0.1 port=1 dbname=league user=sk connect_timeout=2", kSecret, error);
    ASSERT_TRUE(connection.has_value()) << error;
    season::PgWarStore store(*connection);
    // A map without players is enough, since the write fails before its data matters.
    const auto failed = store.putWar(warOf(0, "[SK]", "=DoA=", {Map{"CTF-Face", {}}}));
    ASSERT_TRUE(failed.has_value());
    // The text names the target as user@host:port/dbname, all taken from the connection string.
    EXPECT_NE(failed->find("The league database sk@127.0.0.1:1/league cannot be reached"),
              std::string::npos)
        << *failed;
    EXPECT_EQ(failed->find(kSecret), std::string::npos) << *failed;
    EXPECT_FALSE(store.reachable());
    // A read fails the same way, and gives back an empty list rather than partial wars.
    const season::StoredWars read = store.wars(false);
    EXPECT_NE(read.error.find("cannot be reached"), std::string::npos) << read.error;
    EXPECT_TRUE(read.wars.empty());
}

// A Season whose league cannot be reached still records a war, by queuing it in the local wars.db.
// The chat gets one short notice, and the log gets two lines with the reasons and without the
// password.
TEST(NoLeagueServer, ChatFailuresAreLoggedWithTheReasonAndThePasswordMasked) {
    fake::TempFolder dir;
    fake::FakePlatform platform;
    season::Season seasonOf(dir.file("wars.db"), dir.file("wars"));
    std::string error;
    auto connection = season::leagueConnectionOf(
        "host=127.0.0.1 port=1 dbname=league user=sk connect_timeout=2", kSecret, error);
    ASSERT_TRUE(connection.has_value()) << error;
    std::vector<std::string> log;
    seasonOf.setLeague(platform, connection, [&](const std::string& line) { log.push_back(line); });
    // The war is kept in wars.db, queued for the league.
    EXPECT_EQ(seasonOf.record(warOnDay(0)), std::nullopt);
    // The chat line carries no reason; the reason goes only to the log.
    EXPECT_EQ(seasonOf.chatLines("[SK]"),
              std::vector<std::string>{"The season cannot be read just now."});
    // The first line comes from record() and reports the unreachable league and one waiting war.
    // The second comes from the chat read; rfind at 0 checks that it starts with the prefix.
    ASSERT_EQ(log.size(), 2U);
    EXPECT_NE(log[0].find("cannot be reached"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("1 war waits in"), std::string::npos) << log[0];
    EXPECT_EQ(log[1].rfind("The season cannot be read: ", 0), 0U) << log[1];
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
    std::string openError;
    // wars.db is opened separately to count its queue: the one recorded war waits for the league.
    auto local = season::SqliteWarStore::open(dir.file("wars.db"), openError);
    ASSERT_NE(local, nullptr) << openError;
    EXPECT_EQ(local->queuedCount(), 1);
}

} // namespace
