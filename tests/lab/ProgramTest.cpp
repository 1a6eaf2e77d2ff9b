/*
 * Starts the utlab binary, or a shell that execs it, with stdout and stderr piped back, and checks
 * what it prints before "ready", how it answers on the ports it announces, and how it exits.
 * Program owns the child and the read ends of both pipes. readLine and rest pull bytes through
 * readMore, which polls against one deadline fixed when the Program is built, so all reads in a
 * test share the same ten seconds. Each test reads the announce lines in order, talks to the
 * announced ports with the lab clients, then sends SIGTERM and asks exitCode, which drains both
 * streams before it waits.
 */
#include "LabTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace utlab {
namespace {

using namespace labtest;

// A budget for all reads of one Program together, counted from its construction, not a timeout per
// read.
constexpr auto kDeadline = 10s;

// The utlab program running with piped stdout and stderr; killed if a test leaves it behind.
class Program {
public:
    // Runs utlab, or another program (a shell) with the given arguments.
    explicit Program(std::vector<std::string> arguments, std::string path = UTLAB_BINARY) {
        // The write ends are made close-on-exec, but dup2 in the child gives stdout and stderr
        // copies without that flag, so the child keeps only those two.
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // argv[0] is the path itself, as a shell would pass it.
        arguments.insert(arguments.begin(), path);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            // The pointers point into arguments, which lives until the constructor ends, after
            // posix_spawn has copied them into the child.
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno; nonzero means no child was
        // started.
        const int failed =
            ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        // With no child, m_pid of -1 keeps the destructor from killing and makes exitCode return
        // -1; the pipes have no writer left, so reads end at once with nothing.
        if (failed != 0) {
            m_pid = -1;
        }
    }

    // m_pid is still positive only while the child has not been reaped by exitCode, so a test that
    // fails early does not leave the process running.
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
        ::close(m_err);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next stdout line, or nullopt at end of output or at the deadline.
    std::optional<std::string> readLine() {
        // Bytes after the first newline stay in m_buffer for the next call; if the stream ends or
        // the deadline passes before a newline, the partial text stays there and nullopt is
        // returned.
        while (m_buffer.find('\n') == std::string::npos) {
            if (!readMore(m_out, m_buffer)) {
                return std::nullopt;
            }
        }
        const std::size_t end = m_buffer.find('\n');
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }

    // Everything the program still writes to the given stream until it closes it.
    std::string rest(bool errors) {
        std::string text;
        while (readMore(errors ? m_err : m_out, text)) {
        }
        return text;
    }

    void signal(int number) { ::kill(m_pid, number); }

    // Exit status once the program has closed its output; -1 when it did not end normally.
    int exitCode() {
        // Draining both streams first means the child is not stuck writing into a full pipe while
        // the parent waits for it; each drain stops at end of output or at the deadline.
        rest(false);
        rest(true);
        int status = 0;
        // Clearing m_pid here means the destructor neither kills nor waits for a child that has
        // already been reaped.
        const pid_t pid = std::exchange(m_pid, -1);
        // -1 covers a failed spawn, a failed wait and an end by signal, so a program killed by
        // SIGTERM does not pass as exit code 0.
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

private:
    // Returns false at the deadline, when poll reports nothing or an error, at end of file, or on
    // a read error; true means at least one byte was appended.
    bool readMore(int fd, std::string& into) {
        pollfd entry{fd, POLLIN, 0};
        // Rounded up so a remainder below a millisecond still waits: 2.3 ms left gives a 3 ms
        // poll, not a 2 ms one.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(length));
        return true;
    }

    // -1 means no live child: never started, or already reaped.
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_buffer;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + kDeadline;
};

// Each configured server is announced as "server <game port> <query port> <name>", file sections
// before --server flags, and the first other line must be "ready".
TEST(Program, PrintsServersThenReadyAndStopsOnSigterm) {
    const std::string ini =
        ::testing::TempDir() + "utlab_program_test_" + std::to_string(::getpid()) + ".ini";
    // The section header is the server's name.
    std::ofstream(ini) << "[From File]\nplayers = 2\ngametype = CTFGame\n";
    Program program({"--config", ini, "--server", "name=From Flag,version=436"});

    std::vector<std::string> names;
    std::optional<std::string> line;
    std::uint16_t queryPort = 0;
    // The loop ends at the first line not starting with "server ", which is then checked to be
    // "ready".
    while ((line = program.readLine()) && line->starts_with("server ")) {
        unsigned game = 0;
        unsigned query = 0;
        int consumed = 0;
        // %n is not counted in sscanf's result, so 2 means both ports were read; consumed then
        // points past the space after the query port, at the name.
        ASSERT_EQ(std::sscanf(line->c_str(), "server %u %u %n", &game, &query, &consumed), 2)
            << *line;
        EXPECT_EQ(query, game + 1);
        names.push_back(line->substr(static_cast<std::size_t>(consumed)));
        // Only the last server's query port is kept; the echo below goes to the server from the
        // flag.
        queryPort = static_cast<std::uint16_t>(query);
    }
    // Every "server " line has been read by this point, so the program has already parsed the
    // file.
    std::remove(ini.c_str()); // read by now, or never
    EXPECT_EQ(names, (std::vector<std::string>{"From File", "From Flag"}));
    ASSERT_EQ(line, "ready");

    UdpClient client;
    // This is the first query this server sees, hence queryid 1.1.
    client.send(queryPort, padded("\\echo\\hi"));
    EXPECT_EQ(client.receive(2000ms), "\\echo\\hi\\queryid\\1.1\\final\\");

    program.signal(SIGTERM);
    EXPECT_EQ(program.exitCode(), 0);
}

// "many 3 3" reads as started and requested; the master's port comes on its own line before
// "ready".
TEST(Program, ReportsTheCrowdAndTheMasterBeforeReady) {
    Program program({"--many", "3", "--master", "greeting=none"});
    EXPECT_EQ(program.readLine(), "many 3 3");
    const std::optional<std::string> master = program.readLine();
    ASSERT_TRUE(master.has_value());
    unsigned port = 0;
    ASSERT_EQ(std::sscanf(master->c_str(), "master %u", &port), 1) << *master;
    ASSERT_EQ(program.readLine(), "ready");

    TcpClient client;
    ASSERT_EQ(client.connect(static_cast<std::uint16_t>(port)), 0);
    client.send("\\list\\\\gamename\\ut\\final");
    const std::string list = joined(client.readToEnd(2000ms));
    // The list holds three colons, one for each of the three started servers.
    EXPECT_EQ(std::ranges::count(list, ':'), 3) << list;
    EXPECT_TRUE(list.ends_with("\\final\\")) << list;
    program.signal(SIGTERM);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Program, AnswersAndLogsWebhookPostsAlone) {
    // Port 0 lets the program choose a port, which it announces on the "webhook" line.
    Program program({"--webhook", "0"});
    const std::optional<std::string> webhook = program.readLine();
    ASSERT_TRUE(webhook.has_value());
    unsigned port = 0;
    ASSERT_EQ(std::sscanf(webhook->c_str(), "webhook %u", &port), 1) << *webhook;
    ASSERT_EQ(program.readLine(), "ready");

    const std::string body = R"({"content":"War ended","allowed_mentions":{"parse":[]}})";
    // Both posts use the same body and each writes exactly one stdout line; the "demo" token is
    // answered 204 and the "gone" token 404.
    for (const char* token : {"demo", "gone"}) {
        TcpClient client;
        ASSERT_EQ(client.connect(static_cast<std::uint16_t>(port)), 0);
        // Connection: close lets readToEnd stop when the program closes the socket.
        client.send("POST /api/webhooks/1/" + std::string(token) +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Connection: close\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
        const std::string answer = joined(client.readToEnd(2000ms));
        const std::optional<std::string> logged = program.readLine();
        ASSERT_TRUE(logged.has_value());
        if (std::string(token) == "demo") {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 204 No Content\r\n")) << answer;
            EXPECT_NE(logged->find(R"("content":"War ended")"), std::string::npos) << *logged;
            EXPECT_NE(logged->find(R"("status":204)"), std::string::npos) << *logged;
        } else {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 404 Not Found\r\n")) << answer;
            EXPECT_NE(logged->find(R"("status":404)"), std::string::npos) << *logged;
        }
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.exitCode(), 0);
}

// Under a low limit of open files (the hard limit too, so it cannot be raised) the crowd is cut
// to what fits, and the program says how many it started.
TEST(Program, StartsWhatTheOpenFileLimitAllowsAndSaysSo) {
    // In sh -c the first argument after the script becomes $0, so the shell execs utlab itself,
    // inheriting the lowered limit.
    Program program(
        {"-c", "ulimit -n 300 && exec \"$0\" --many 4000 --master greeting=none", UTLAB_BINARY},
        "/bin/sh");
    const std::optional<std::string> many = program.readLine();
    ASSERT_TRUE(many.has_value());
    int started = 0;
    int requested = 0;
    ASSERT_EQ(std::sscanf(many->c_str(), "many %d %d", &started, &requested), 2) << *many;
    EXPECT_EQ(requested, 4000);
    // Started must lie between 11 and 149 of the 4000 asked for.
    EXPECT_GT(started, 10);
    EXPECT_LT(started, 150);
    ASSERT_TRUE(program.readLine().value_or("").starts_with("master "));
    ASSERT_EQ(program.readLine(), "ready");
    program.signal(SIGTERM);
    // stderr is read until the program closes it, so the "started N of 4000" note must appear by
    // the time it has exited.
    const std::string errors = program.rest(true);
    EXPECT_NE(errors.find("started " + std::to_string(started) + " of 4000"), std::string::npos)
        << errors;
    EXPECT_EQ(program.exitCode(), 0);
}

// An unparsable player count, no arguments at all, an unknown greeting and an unknown game type
// must each end with a "utlab: " message on stderr and exit code 2.
TEST(Program, BadConfigurationExitsWithTwo) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--server", "players=lots"}, std::vector<std::string>{},
          std::vector<std::string>{"--master", "greeting=loud"},
          std::vector<std::string>{"--server", "gametype=Football"}}) {
        Program program(arguments);
        // Reading stderr to its end waits for the program to finish, before exitCode is asked.
        const std::string errors = program.rest(true);
        EXPECT_TRUE(errors.starts_with("utlab: ")) << errors;
        EXPECT_EQ(program.exitCode(), 2);
    }
}

} // namespace
} // namespace utlab
