#pragma once

// A PostgreSQL server of a test's own: initdb in a temporary folder, started
// with pg_ctl on a free port of 127.0.0.1 as an unprivileged user (initdb
// refuses root: under root the programs run as nobody), with a password
// (scram-sha-256), stopped and removed with the object.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace pgtest {

inline constexpr const char* kUser = "skarvell";
inline constexpr const char* kPassword = "Le4gue-S3cret";
inline constexpr const char* kDatabase = "league";

// The folder of initdb and pg_ctl: on the PATH, else Debian's
// /usr/lib/postgresql/<version>/bin (the newest); empty when there is none.
inline std::filesystem::path postgresBin() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (!folder.empty() && fs::exists(fs::path(folder) / "initdb", ec) &&
                fs::exists(fs::path(folder) / "pg_ctl", ec)) {
                return fs::canonical(fs::path(folder) / "initdb", ec).parent_path();
            }
        }
    }
    std::vector<fs::path> versions;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "initdb", ec) &&
            fs::exists(entry.path() / "bin" / "pg_ctl", ec)) {
            versions.push_back(entry.path() / "bin");
        }
    }
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) <
               std::atoi(b.parent_path().filename().c_str());
    });
    return versions.empty() ? fs::path() : versions.back();
}

// A TCP port of 127.0.0.1 that nothing listens on just now.
inline std::uint16_t freeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class PgServer {
public:
    PgServer() : m_bin(postgresBin()) {}
    ~PgServer() {
        stop();
        std::error_code ec;
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder, ec);
        }
    }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when initdb and pg_ctl are there; the reason to skip otherwise.
    [[nodiscard]] std::string missing() const {
        return m_bin.empty() ? "initdb and pg_ctl were not found (on the PATH or in "
                               "/usr/lib/postgresql/*/bin): install Debian's postgresql"
                             : std::string();
    }

    // Makes the cluster and the league's database and starts the server;
    // the failure's output otherwise.
    [[nodiscard]] std::string start() {
        char name[] = "/tmp/skarvell-pg-XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            return "no temporary folder";
        }
        m_folder = name;
        std::ofstream(m_folder / "pw") << kPassword << "\n";
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) {
                return "running as root, and there is no user nobody to run PostgreSQL as";
            }
            for (const auto& path : {m_folder, m_folder / "pw"}) {
                if (::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                    return "cannot give " + path.string() + " to nobody";
                }
            }
            m_as = "runuser -u nobody -- ";
        }
        m_port = freeTcpPort();
        if (std::string failed = run("initdb -D " + quoted((m_folder / "data").string()) + " -U " +
                                         kUser + " --auth=scram-sha-256 --pwfile=" +
                                         quoted((m_folder / "pw").string()) + " -N -E UTF8",
                                     "initdb.log");
            !failed.empty()) {
            return failed;
        }
        if (std::string failed = resume(); !failed.empty()) {
            return failed;
        }
        return run("createdb -h 127.0.0.1 -p " + std::to_string(m_port) + " -U " + kUser + " " +
                       kDatabase,
                   "createdb.log", true);
    }

    // Stops the server (it can be resumed on the same port).
    void stop() {
        if (m_running) {
            (void)run("pg_ctl -D " + quoted((m_folder / "data").string()) + " -m immediate -w stop",
                      "stop.log");
            m_running = false;
        }
    }
    [[nodiscard]] std::string resume() {
        std::string failed =
            run("pg_ctl -D " + quoted((m_folder / "data").string()) + " -o " +
                    quoted("-p " + std::to_string(m_port) + " -k " + m_folder.string() +
                           " -c listen_addresses=127.0.0.1 -c fsync=off") +
                    " -l " + quoted((m_folder / "server.log").string()) + " -w -t 30 start",
                "start.log");
        m_running = failed.empty();
        return failed;
    }

    // Stops (SIGSTOP) or continues (SIGCONT) the server and every process
    // of it: a server that takes what it is sent and says nothing.
    void freeze(bool on) {
        std::ifstream pidFile(m_folder / "data" / "postmaster.pid");
        pid_t postmaster = 0;
        if (!(pidFile >> postmaster) || postmaster <= 0) {
            return;
        }
        const int signal = on ? SIGSTOP : SIGCONT;
        ::kill(postmaster, signal);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) {
                continue;
            }
            // pid (name) state ppid ...: the name may hold blanks.
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == postmaster) {
                ::kill(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())), signal);
            }
        }
    }

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    // [Archive] Database= of a reporter in this league (the password apart).
    [[nodiscard]] std::string database() const {
        return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(m_port) + "/" +
               kDatabase;
    }

private:
    // Runs a program of the server's folder; its output when it fails.
    [[nodiscard]] std::string run(const std::string& command, const std::string& log,
                                  bool withPassword = false) {
        const std::filesystem::path out = m_folder / log;
        const std::string line =
            (withPassword ? std::string("PGPASSWORD=") + kPassword + " " : "") + m_as +
            quoted((m_bin / "").string()) + command + " >" + quoted(out.string()) + " 2>&1";
        const int code = std::system(("cd / && " + line).c_str());
        if (code == 0) {
            return {};
        }
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return command + " failed (" + std::to_string(code) + "): " + text.str();
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_folder;
    std::string m_as;
    std::uint16_t m_port = 0;
    bool m_running = false;
};

} // namespace pgtest
