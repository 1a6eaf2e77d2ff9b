// The war database after a kill -9 of the program while it writes: a helper
// writes wars in a loop and names each one whose write returned; it is killed
// at some moment of a write, six times over on the same file. The database
// then opens, is whole, and holds every war that was named.

#include "season/SqliteWarStore.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct WriterRun {
    std::vector<std::string> ids; // named by the helper before it died
    std::string problem;
};

// Starts the helper, waits (with a deadline) until it has named `wanted`
// wars, kills it and reads what it named up to its death.
WriterRun writeAndKill(const std::string& database, int first, std::size_t wanted) {
    WriterRun run;
    int out[2];
    if (::pipe(out) != 0) {
        run.problem = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = SEASON_WRITER;
    std::string firstText = std::to_string(first);
    std::string db = database;
    char* argv[] = {program.data(), db.data(), firstText.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        run.problem = "cannot start " + program;
        return run;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool killed = false;
    char buffer[4096];
    for (;;) {
        if (!killed) {
            std::size_t lines = 0;
            for (char c : text) {
                lines += c == '\n' ? 1 : 0;
            }
            if (lines >= wanted || std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, killed ? 5000 : 100);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (killed) {
                break;
            }
            continue;
        }
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            break; // the helper is gone
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        run.problem = "the helper ended by itself";
    }
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        run.ids.push_back(text.substr(start, end - start));
    }
    return run;
}

TEST(WarStoreKill, EveryWarWrittenBeforeAKillIsThereAndTheFileIsWhole) {
    fake::TempFolder temp;
    const std::string database = temp.file("wars.db").string();
    std::set<std::string> named;
    int next = 0;
    for (std::size_t wanted : {5U, 13U, 29U, 3U, 17U, 41U}) {
        SCOPED_TRACE(wanted);
        const WriterRun run = writeAndKill(database, next, wanted);
        ASSERT_EQ(run.problem, "");
        ASSERT_GE(run.ids.size(), wanted);
        named.insert(run.ids.begin(), run.ids.end());
        next += static_cast<int>(run.ids.size()) + 1;

        std::string error;
        auto store = season::SqliteWarStore::open(database, error);
        ASSERT_NE(store, nullptr) << error;
        season::sql::Statement check(store->connection(), "PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        const season::StoredWars wars = store->wars(true);
        ASSERT_EQ(wars.error, "");
        std::set<std::string> stored;
        for (const season::StoredWar& w : wars.wars) {
            stored.insert(w.id);
            // Each war whole: its three maps, each with sixteen players
            // and their courses.
            ASSERT_EQ(w.night.maps.size(), 3U) << w.id;
            for (const war::MapResult& map : w.night.maps) {
                ASSERT_EQ(map.players.size(), 16U) << w.id;
                ASSERT_NE(map.course, nullptr) << w.id;
            }
        }
        for (const std::string& id : named) {
            EXPECT_TRUE(stored.count(id) == 1) << id << " was written and is gone";
        }
        // At most the war whose write was under way came in besides.
        EXPECT_LE(stored.size(), named.size() + 3);
    }
}

} // namespace
