// A reporter in a league: the [Archive] Database= connection string and
// the masking of its password, and the queue in wars.db that keeps the wars
// the league database has not got yet (offline, back, a write that failed
// half-way, a war sent twice), on a league store of the test's.

#include "season/LeagueAddress.h"
#include "season/LeagueStore.h"
#include "season/Season.h"
#include "season/SqliteWarStore.h"

#include "season/SeasonRig.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

// The password handed to leagueConnectionOf, always apart from the connection string; each check
// below fails if it shows up in describe() or in an error line. Several case strings below hold
// the same text literally, so changing it here alone would stop the leak check at the end of the
// second test from covering those cases.
constexpr std::string_view kSecret = "S3cr3t-pw";

// A build without libpq's header (the Windows cross build) reads no
// connection string: it refuses every PostgreSQL one with one line, without
// the password. True there, after checking that refusal.
bool refusedWithoutLibpq() {
#ifdef SKARVELL_HAVE_LIBPQ
    // With libpq the caller goes on to its own cases; nothing is checked here.
    return false;
#else
    std::string error;
    // The string holds no password and the secret goes in separately, so the exact error below
    // shows the refusal names neither.
    EXPECT_FALSE(season::leagueConnectionOf("postgresql://sk@db/league", kSecret, error));
    EXPECT_EQ(error, "Database in [Archive] names a PostgreSQL database, but this build has no "
                     "PostgreSQL support");
    return true;
#endif
}

// ---- the connection string -----------------------------------------------

TEST(LeagueAddress, ConnectionStringsGiveLibpqOptionsWithTheProgramsDefaults) {
    // A wrong refusal has already failed through the EXPECTs inside the helper, so skipping here
    // hides nothing.
    if (refusedWithoutLibpq()) {
        GTEST_SKIP() << "this build reads no PostgreSQL connection string";
    }
    struct Case {
        std::string database;
        // Only the listed keys are checked; any other option is covered only by the once-each and
        // password checks below.
        std::map<std::string, std::string> expected; // options that must be there
        std::string describe;
    };
    // Worked cases: the first gets connect_timeout 3, UTF8, the application name and gssencmode
    // disable filled in; in the second the query's connect_timeout=10 wins over the default 3; the
    // third keeps its own gssencmode=require; the fourth is trimmed and its LATIN1 is overridden
    // to UTF8; the fifth has no host, so describe() says localhost.
    const Case cases[] = {
        {"postgresql://skarvell@db.example.org:5433/league",
         {{"user", "skarvell"},
          {"host", "db.example.org"},
          {"port", "5433"},
          {"dbname", "league"},
          {"connect_timeout", "3"},
          {"client_encoding", "UTF8"},
          {"application_name", "skarvell"},
          {"gssencmode", "disable"}},
         "skarvell@db.example.org:5433/league"},
        {"postgres://db.example.org/league?sslmode=require&connect_timeout=10",
         {{"host", "db.example.org"},
          {"dbname", "league"},
          {"sslmode", "require"},
          {"connect_timeout", "10"}},
         "db.example.org/league"},
        {"host=kdc.example.org dbname=league gssencmode=require",
         {{"gssencmode", "require"}},
         "kdc.example.org/league"},
        {"  host=10.0.0.9 port=5432 dbname=league user=sk client_encoding=LATIN1  ",
         {{"host", "10.0.0.9"}, {"user", "sk"}, {"client_encoding", "UTF8"}},
         "sk@10.0.0.9:5432/league"},
        {"dbname=league", {{"dbname", "league"}}, "localhost/league"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        std::string error;
        // An empty secret, so the password option must come out empty (checked below).
        const auto connection = season::leagueConnectionOf(c.database, "", error);
        ASSERT_TRUE(connection.has_value()) << error;
        EXPECT_EQ(error, "");
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(connection->option(key), value) << key;
        }
        // Each keyword once: libpq takes the last, the message would not.
        std::map<std::string, int> seen;
        for (const auto& option : connection->options) {
            // A keyword appearing twice (a default and the user's value) would make ++seen reach
            // 2.
            EXPECT_EQ(++seen[option.first], 1) << option.first;
        }
        EXPECT_EQ(connection->option("password"), "");
        // describe() gives user@host:port/dbname and leaves out the user and port when the string
        // has none, as the second, third and fifth cases show.
        EXPECT_EQ(connection->describe(), c.describe);
    }
}

TEST(LeagueAddress, ThePasswordComesFromItsOwnSecretAndNeverShows) {
    if (refusedWithoutLibpq()) {
        GTEST_SKIP() << "this build reads no PostgreSQL connection string";
    }
    std::string error;
    // The secret is padded with blanks on both sides; the option must come out trimmed.
    const auto connection = season::leagueConnectionOf(
        "postgresql://sk@db/league", std::string(" ") + std::string(kSecret) + " ", error);
    ASSERT_TRUE(connection.has_value()) << error;
    EXPECT_EQ(connection->option("password"), kSecret);
    EXPECT_EQ(connection->describe().find(kSecret), std::string::npos);

    // Empty: the local file, no error; unusable ones: a line, no password.
    struct Case {
        std::string database;
        std::string expected; // in the error
    };
    // A path is not a connection string; a password inside the string, in the URI userinfo or as a
    // keyword (quoted or not), is refused and pointed to DatabasePassword=; an unclosed quote or
    // an unknown option is unusable. One unknown option carries the secret as its value, so an
    // echoed bad option would trip the leak check.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"/var/lib/skarvell/wars.db", "is not a PostgreSQL connection string"},
        {"postgresql://sk:S3cr3t-pw@db/league", "goes into DatabasePassword="},
        {"host=db password=S3cr3t-pw dbname=league", "goes into DatabasePassword="},
        {"host=db password='S3cr3t-pw' dbname=league", "goes into DatabasePassword="},
        {"host=db dbname='league", "is not a usable connection string"},
        {"postgresql://db/league?nosuchoption=S3cr3t-pw", "is not a usable connection string"},
        {"host=db nosuchoption=1", "is not a usable connection string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        std::string problem;
        // Every case gives no connection, the blank ones included.
        EXPECT_FALSE(season::leagueConnectionOf(c.database, kSecret, problem).has_value());
        if (c.expected.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
            // rfind with position 0 is a starts-with test: every error begins with the setting's
            // name.
            EXPECT_EQ(problem.rfind("Database in [Archive]", 0), 0U) << problem;
        }
        EXPECT_EQ(problem.find(kSecret), std::string::npos) << problem;
    }
}

TEST(LeagueAddress, MaskingCatchesEveryFormOfThePassword) {
    struct Case {
        std::string text;
        std::string password;
        std::string masked;
    };
    // Structural forms are masked even with no password given: URI userinfo (percent-encoded too),
    // a password= query parameter, and the keyword form with blanks around = or a quoted value
    // holding an escaped quote, in any letter case. passwordless= is left alone. With a password
    // given, each literal occurrence in free text is masked, and the word "password" on its own is
    // not.
    const Case cases[] = {
        {"postgresql://sk:S3cr3t@db:5432/league", "", "postgresql://sk:****@db:5432/league"},
        {"postgres://sk:p%40ss@db", "", "postgres://sk:****@db"},
        {"failed for \"postgresql://sk:pw@db/x\" twice", "",
         "failed for \"postgresql://sk:****@db/x\" twice"},
        {"postgresql://sk@db/league", "", "postgresql://sk@db/league"},
        {"postgresql://db/league?user=sk&password=S3cr3t&sslmode=require", "",
         "postgresql://db/league?user=sk&password=****&sslmode=require"},
        {"host=db password=S3cr3t dbname=league", "", "host=db password=**** dbname=league"},
        {"host=db password = 'S3 cr\\'3t' dbname=league", "",
         "host=db password = **** dbname=league"},
        {"host=db PASSWORD=S3cr3t", "", "host=db PASSWORD=****"},
        {"host=db passwordless=yes", "", "host=db passwordless=yes"},
        {"FATAL: no pg_hba.conf entry for S3cr3t and S3cr3t", "S3cr3t",
         "FATAL: no pg_hba.conf entry for **** and ****"},
        {"password authentication failed for user \"sk\"", "S3cr3t",
         "password authentication failed for user \"sk\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(season::maskPasswords(c.text, c.password), c.masked) << c.text;
    }
}

// ---- the queue -------------------------------------------------------------

// A league database in memory: a war by its id (written again, replaced),
// every write it was sent in order, and switches for its failures.
class FakeLeague final : public season::WarStore {
public:
    // Kept by the fixture and held by reference, so the test can flip the switches and inspect the
    // writes while the store owns the FakeLeague, and across several stores in one test.
    struct State {
        std::map<std::string, war::WarNight> wars;
        // Counts every try, failed ones included, which the retry-timing tests measure.
        std::vector<std::string> sent; // the id of every putWar, in order
        bool down = false;
        // The next write is committed, but its answer is lost with the
        // connection.
        bool loseNextAnswer = false;
        // The next write breaks off half-way: nothing is committed.
        bool breakNextWrite = false;
        // Wars of these ids are refused while the league is up.
        std::set<std::string> refuse;
        // What reachable() reports; each putWar and wars() call sets it from its outcome.
        bool reachable = true;
    };

    // Only a reference is kept: the State must outlive this object, which the fixture member does.
    explicit FakeLeague(State& state) : m_state(state) {}

    // Order of checks: down first, then a broken write, then a refusal, then the store. The id is
    // recorded before any failure, and a lost answer stores the war before returning its error,
    // the way a commit whose reply was lost would.
    std::optional<std::string> putWar(const war::WarNight& night) override {
        const std::string id = season::warIdOf(night);
        m_state.sent.push_back(id);
        if (m_state.down) {
            m_state.reachable = false;
            return "The league database cannot be reached: Connection refused";
        }
        if (m_state.breakNextWrite) {
            // The one-shot switches clear themselves, so only the next write is affected.
            m_state.breakNextWrite = false;
            m_state.reachable = false;
            return "The league database cannot be written: server closed the connection";
        }
        if (m_state.refuse.contains(id)) {
            // A refusal is an answer, so the league stays reachable; the refused-war test expects
            // offline() to stay false.
            m_state.reachable = true;
            return "The league database cannot be written: value too long";
        }
        // Keyed by id, so sending a war again replaces it and leaves one entry.
        m_state.wars[id] = night;
        m_state.reachable = true;
        if (m_state.loseNextAnswer) {
            m_state.loseNextAnswer = false;
            m_state.reachable = false;
            return "The league database cannot be written: server closed the connection";
        }
        return std::nullopt;
    }
    std::optional<std::string>
    putImported(const std::vector<std::pair<war::WarNight, season::FileStamp>>&) override {
        // Every batch fails with a fixed message; the queue tests do not get their imports to the
        // league through this method.
        return "not used";
    }
    bool wasImported(const season::FileStamp&) override { return false; }
    // The flag is ignored. Down gives an empty list with an error; otherwise the wars come oldest
    // start first, since the map iterates by id.
    season::StoredWars wars(bool) override {
        if (m_state.down) {
            m_state.reachable = false;
            return {{}, "The league database cannot be read: Connection refused"};
        }
        season::StoredWars out;
        for (const auto& [id, night] : m_state.wars) {
            out.wars.push_back({id, night});
        }
        std::sort(out.wars.begin(), out.wars.end(), [](const auto& a, const auto& b) {
            return a.night.startedAt < b.night.startedAt;
        });
        return out;
    }
    std::optional<war::WarNight> war(const std::string& id, std::string*) override {
        const auto found = m_state.wars.find(id);
        return found == m_state.wars.end() ? std::nullopt : std::optional(found->second);
    }
    std::int64_t warCount() override { return static_cast<std::int64_t>(m_state.wars.size()); }
    bool reachable() const override { return m_state.reachable; }
    // Makes the fake a database other reporters write to as well, which the season test imitates
    // by writing into the map directly.
    bool sharedWithOthers() const override { return true; }

private:
    State& m_state;
};

// The log callback captures this, so each store must die before the fixture; the tests keep stores
// as locals.
class LeagueQueue : public ::testing::Test {
protected:
    fake::TempFolder m_dir;
    fake::FakePlatform m_platform;
    FakeLeague::State m_league;
    std::vector<std::string> m_log;

    // Each call opens the same wars.db, so a later store finds the queue an earlier one left; the
    // new FakeLeague shares the same State.
    std::unique_ptr<season::LeagueStore> openStore() {
        std::string error;
        auto local = season::SqliteWarStore::open(m_dir.file("wars.db"), error);
        EXPECT_NE(local, nullptr) << error;
        return std::make_unique<season::LeagueStore>(
            m_platform, std::move(local), std::make_unique<FakeLeague>(m_league),
            [this](const std::string& line) { m_log.push_back(line); });
    }

    // Counts log lines that contain the text, not occurrences, so "said once" means one line.
    [[nodiscard]] std::size_t logged(std::string_view text) const {
        return static_cast<std::size_t>(
            std::count_if(m_log.begin(), m_log.end(),
                          [&](const auto& l) { return l.find(text) != std::string::npos; }));
    }
};

// Different days or teams give different war ids, which the queue tests use to tell wars apart.
war::WarNight warOnDay(int day, const std::string& teamB = "=DoA=") {
    return warOf(day, "[SK]", teamB,
                 {Map{"CTF-Face", {{"[SK]Ragnar", 0, 30 + day}, {"=DoA=Nox", 1, 12}}}});
}

TEST_F(LeagueQueue, CutOffTheWarsWaitAndGoOldestFirstOnceWhenItIsBack) {
    auto store = openStore();
    ASSERT_EQ(store->putWar(warOnDay(0)), std::nullopt);
    EXPECT_EQ(m_league.wars.size(), 1U);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_TRUE(m_log.empty()) << "a war that goes at once is no news";

    // Down: the wars are safe in wars.db; one line says so.
    m_league.down = true;
    // While down, putWar keeps the war in wars.db and queues it; the caller sees success.
    ASSERT_EQ(store->putWar(warOnDay(3)), std::nullopt) << "kept locally, not a failure";
    ASSERT_EQ(store->putWar(warOnDay(1)), std::nullopt);
    ASSERT_EQ(store->putWar(warOnDay(2)), std::nullopt);
    EXPECT_TRUE(store->offline());
    EXPECT_EQ(store->waiting(), 3);
    // Four: the war sent at once is kept locally too.
    EXPECT_EQ(store->local().warCount(), 4);
    EXPECT_EQ(logged("cannot be reached"), 1U) << "one line when it goes offline";
    EXPECT_EQ(logged("3 wars wait"), 0U);
    // The offline line was written when the first war failed, with one war queued; the two later
    // failures add no line.
    EXPECT_EQ(logged("1 war waits in " + m_dir.file("wars.db").string()), 1U);

    // Back: the timer's next round sends them, the earliest war first.
    m_league.down = false;
    // Cleared so that sent shows only the retries.
    m_league.sent.clear();
    m_platform.clock.advance(season::LeagueStore::kFirstRetryMs);
    EXPECT_FALSE(store->offline());
    EXPECT_EQ(store->waiting(), 0);
    const std::vector<std::string> expected = {
        season::warIdOf(warOnDay(1)), season::warIdOf(warOnDay(2)), season::warIdOf(warOnDay(3))};
    // Queued as days 3, 1, 2 but sent as 1, 2, 3: the earliest war goes first, not the first
    // queued.
    EXPECT_EQ(m_league.sent, expected);
    EXPECT_EQ(m_league.wars.size(), 4U);
    EXPECT_EQ(logged("3 wars sent to the league database"), 1U);
    // Nothing more goes out later.
    m_platform.clock.advance(season::LeagueStore::kLastRetryMs * 2);
    // An empty queue sends nothing more, however long the clock runs.
    EXPECT_EQ(m_league.sent.size(), 3U);
}

TEST_F(LeagueQueue, WhileCutOffTheWaitBetweenTriesDoublesUpToItsLimit) {
    auto store = openStore();
    m_league.down = true;
    ASSERT_EQ(store->putWar(warOnDay(0)), std::nullopt);
    std::vector<std::uint64_t> tries;
    std::size_t seen = m_league.sent.size();
    // Twenty minutes in one-second steps, noting the second at which another try was made.
    for (int s = 0; s < 20 * 60; ++s) {
        m_platform.clock.advance(1000);
        if (m_league.sent.size() != seen) {
            seen = m_league.sent.size();
            tries.push_back(m_platform.clock.now() / 1000);
        }
    }
    // 5, 10, 20, 40, 80, 160 s apart, then every 300 s.
    const std::vector<std::uint64_t> expected = {5, 15, 35, 75, 155, 315, 615, 915};
    EXPECT_EQ(tries, expected);
    EXPECT_EQ(logged("cannot be reached"), 1U);
    // The next war is tried at once, whatever the timer says.
    m_league.down = false;
    // A new war is tried at once and drains the queue too: the waiting war and this one make the
    // two sent.
    ASSERT_EQ(store->putWar(warOnDay(1)), std::nullopt);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_EQ(logged("2 wars sent to the league database"), 1U);
}

TEST_F(LeagueQueue, AWriteThatBreaksOffOrLosesItsAnswerIsSentAgainAndStaysOneWar) {
    auto store = openStore();
    const war::WarNight first = warOnDay(0);
    // Broken off half-way: nothing committed, still waiting.
    m_league.breakNextWrite = true;
    // The league committed nothing, yet the caller sees success and the war waits.
    ASSERT_EQ(store->putWar(first), std::nullopt);
    EXPECT_EQ(store->waiting(), 1);
    EXPECT_TRUE(m_league.wars.empty());
    m_platform.clock.advance(season::LeagueStore::kFirstRetryMs);
    EXPECT_EQ(store->waiting(), 0);
    ASSERT_EQ(m_league.wars.size(), 1U);

    // Committed, but the answer is lost: sent again, one war all the same.
    m_league.loseNextAnswer = true;
    war::WarNight second = warOnDay(1);
    ASSERT_EQ(store->putWar(second), std::nullopt);
    EXPECT_EQ(store->waiting(), 1);
    m_platform.clock.advance(season::LeagueStore::kFirstRetryMs);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_EQ(m_league.wars.size(), 2U);
    EXPECT_EQ(std::count(m_league.sent.begin(), m_league.sent.end(), season::warIdOf(second)), 2);
}

TEST_F(LeagueQueue, AWarWrittenAgainWhileCutOffWaitsOnceInItsLatestVersion) {
    auto store = openStore();
    m_league.down = true;
    war::WarNight night = warOnDay(0);
    ASSERT_EQ(store->putWar(night), std::nullopt);
    // Same id, more maps: the queue keeps one entry, and the retry sends the latest version only.
    night.maps.push_back(night.maps.front());
    night.maps.back().map = "CTF-Coret";
    ASSERT_EQ(store->putWar(night), std::nullopt);
    EXPECT_EQ(store->waiting(), 1);

    m_league.down = false;
    m_league.sent.clear();
    m_platform.clock.advance(season::LeagueStore::kFirstRetryMs);
    ASSERT_EQ(m_league.sent.size(), 1U);
    ASSERT_EQ(m_league.wars.size(), 1U);
    EXPECT_EQ(m_league.wars.begin()->second.maps.size(), 2U);
    EXPECT_EQ(m_league.wars.begin()->second.maps.back().map, "CTF-Coret");

    // A version queued after the one being sent is not taken off the queue
    // by the older one's success.
    auto queued = store->local().queued(10);
    // The round that sent the war also emptied the queue.
    EXPECT_TRUE(queued.empty());
    m_league.down = true;
    ASSERT_EQ(store->putWar(night), std::nullopt);
    queued = store->local().queued(10);
    ASSERT_EQ(queued.size(), 1U);
    ASSERT_EQ(store->putWar(night), std::nullopt); // written again
    // The entry read before the second write stands for the older version; unqueuing it succeeds
    // yet must leave the newer write queued.
    ASSERT_EQ(store->local().unqueue(queued.front()), std::nullopt);
    EXPECT_EQ(store->waiting(), 1) << "the newer write still waits";
}

TEST_F(LeagueQueue, TheQueueOutlivesTheProgramAndGoesAtTheNextStart) {
    {
        auto store = openStore();
        m_league.down = true;
        ASSERT_EQ(store->putWar(warOnDay(0)), std::nullopt);
        ASSERT_EQ(store->putWar(warOnDay(1)), std::nullopt);
    }
    m_league.down = false;
    m_league.sent.clear();
    m_log.clear();
    auto store = openStore();
    // A fresh store counts the file's queue at once, before any send.
    EXPECT_EQ(store->waiting(), 2);
    // After a start the first round comes at kSoonMs, not after a retry delay.
    m_platform.clock.advance(season::LeagueStore::kSoonMs);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_EQ(m_league.sent.size(), 2U);
    EXPECT_EQ(logged("2 wars sent to the league database"), 1U);
}

TEST_F(LeagueQueue, WarsWrittenBeforeThereWasALeagueGoWhenOneIsSetUp) {
    {
        // The season without a league, the command line's import among it.
        std::string error;
        // A local store with no league: its putWar and putImported write wars.db alone.
        auto local = season::SqliteWarStore::open(m_dir.file("wars.db"), error);
        ASSERT_NE(local, nullptr) << error;
        ASSERT_EQ(local->putWar(warOnDay(2)), std::nullopt);
        ASSERT_EQ(
            local->putImported({{warOnDay(0), {"a.json", 1, 1}}, {warOnDay(1), {"b.json", 1, 1}}}),
            std::nullopt);
    }
    auto store = openStore();
    // Wars written with no league configured are all waiting for one.
    EXPECT_EQ(store->waiting(), 3);
    m_platform.clock.advance(season::LeagueStore::kSoonMs);
    const std::vector<std::string> expected = {
        season::warIdOf(warOnDay(0)), season::warIdOf(warOnDay(1)), season::warIdOf(warOnDay(2))};
    // Day 2 was written first, yet the order is 0, 1, 2: by war, not by when it was written.
    EXPECT_EQ(m_league.sent, expected);
    EXPECT_EQ(store->waiting(), 0);
}

TEST_F(LeagueQueue, ARefusedWarWaitsWithoutHoldingUpTheOthers) {
    auto store = openStore();
    m_league.refuse.insert(season::warIdOf(warOnDay(0)));
    // A refused war still counts as kept for the caller; it waits in wars.db.
    ASSERT_EQ(store->putWar(warOnDay(0)), std::nullopt);
    ASSERT_EQ(store->putWar(warOnDay(1)), std::nullopt);
    EXPECT_FALSE(store->offline());
    EXPECT_EQ(m_league.wars.size(), 1U);
    EXPECT_EQ(store->waiting(), 1);
    EXPECT_EQ(logged("value too long; the war " + season::warIdOf(warOnDay(0)) + " stays in"), 1U);
    // Tried all day, and said once.
    const auto tries = [&] {
        return std::count(m_league.sent.begin(), m_league.sent.end(), season::warIdOf(warOnDay(0)));
    };
    const auto triedBefore = tries();
    // A day of retries at the 300 s limit is about 86400 / 300 = 288 rounds, hence more than 200
    // tries.
    m_platform.clock.advance(24 * 3600 * 1000);
    EXPECT_GT(tries(), triedBefore + 200);
    EXPECT_EQ(logged("value too long"), 1U);
    // Taken at a later round once the league takes it.
    m_league.refuse.clear();
    // One more round at the longest wait sends it once the refusal is lifted.
    m_platform.clock.advance(season::LeagueStore::kLastRetryMs);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_EQ(m_league.wars.size(), 2U);
    // The war sent at once logged nothing, so this is the refused war's send: one line in the
    // whole test.
    EXPECT_EQ(logged("wars sent to the league database"), 1U);
}

TEST_F(LeagueQueue, ImportedWarsGoInRoundsBetweenPassesOfTheLoop) {
    auto store = openStore();
    std::vector<std::pair<war::WarNight, season::FileStamp>> wars;
    // Two full rounds plus 5, so three rounds: kRoundWars, kRoundWars, then 5.
    const std::size_t count = season::LeagueStore::kRoundWars * 2 + 5;
    for (std::size_t i = 0; i < count; ++i) {
        wars.push_back(
            {warOnDay(static_cast<int>(i)), {"war" + std::to_string(i) + ".json", 1, 1}});
    }
    // putImported only stores and queues; sending waits for the timer.
    ASSERT_EQ(store->putImported(wars), std::nullopt);
    EXPECT_TRUE(m_league.sent.empty()) << "nothing is sent inside the import";
    m_platform.clock.advance(season::LeagueStore::kSoonMs);
    // The first round takes exactly kRoundWars, leaving the rest for later rounds.
    EXPECT_EQ(m_league.sent.size(), season::LeagueStore::kRoundWars);
    m_platform.clock.advance(season::LeagueStore::kSoonMs * 2);
    EXPECT_EQ(store->waiting(), 0);
    EXPECT_EQ(m_league.wars.size(), count);
    // One summary line with the total, not one per round.
    EXPECT_EQ(logged(std::to_string(count) + " wars sent to the league database"), 1U);
}

TEST_F(LeagueQueue, TheSeasonReadsTheLeaguesWarsAndSaysWhenItCannot) {
    season::Season seasonOf(openStore(), {});
    // Another reporter's war, in the league only.
    m_league.wars[season::warIdOf(warOnDay(5, "-=XX=-"))] = warOnDay(5, "-=XX=-");
    ASSERT_EQ(seasonOf.record(warOnDay(0)), std::nullopt);
    std::string error;
    const season::Figures* figures = seasonOf.figures(&error);
    ASSERT_NE(figures, nullptr) << error;
    std::string lines;
    for (const std::string& line : seasonOf.chatLines("-=XX=-")) {
        lines += line + "\n";
    }
    EXPECT_NE(lines.find("-=XX=-"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cannot be read"), std::string::npos) << lines;

    // A war the other reporter writes later is seen at the next read.
    m_league.wars[season::warIdOf(warOnDay(6, "-=XX=-"))] = warOnDay(6, "-=XX=-");
    figures = seasonOf.figures(&error);
    ASSERT_NE(figures, nullptr) << error;
    // Three: the two league-only wars and the one recorded here.
    EXPECT_EQ(seasonOf.store()->wars(false).wars.size(), 3U);

    // Down: the chat's line, and no answer from a stale copy.
    m_league.down = true;
    // Down: one fixed chat line, and figures() fails with the read error instead of giving earlier
    // figures.
    EXPECT_EQ(seasonOf.chatLines("[SK]"),
              std::vector<std::string>{"The season cannot be read just now."});
    EXPECT_EQ(seasonOf.figures(&error), nullptr);
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

} // namespace
