#pragma once

#include "night/Night.h"
#include "reporter/ReporterOptions.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace reporter {

// The reporter without a window: a shell around one night. It reads and
// checks the settings, watches the one server, records its wars (by hand
// from IRC, or automatically), exports and archives them, reports to IRC and
// Discord, and writes each line of the night's log. It never writes the
// settings file.
class ReporterService {
public:
    using Log = std::function<void(std::string_view)>;

    // How long the IRC server has to close the connection after QUIT.
    static constexpr int kQuitWaitMs = 1000;
    // How long the last report to Discord, under way at the stop, may take.
    static constexpr int kLastPostWaitMs = 1500;
    // How long a server that stopped answering rests before it is asked again.
    static constexpr int kRewatchMs = 30000;

    ReporterService(tk::Platform& platform, ReporterOptions options, Log log);
    ReporterService(const ReporterService&) = delete;
    ReporterService& operator=(const ReporterService&) = delete;

    // Reads the settings, checks them and starts. The problem, one line for
    // the user, when they cannot work; empty when it runs.
    [[nodiscard]] std::string start();

    // Ends: the queries stop, a running war is stopped and archived (its
    // graphs and war.html written a last time), QUIT goes to IRC; `done`
    // runs once the IRC server has closed the connection, or after
    // kQuitWaitMs, and once the war's last report to Discord has gone out or
    // kLastPostWaitMs have passed. A second call changes nothing.
    void stop(std::function<void()> done);

    // --once: the report is written (exit code 0) or the server did not
    // answer (exit code 2).
    std::function<void(int exitCode, const std::string& report)> onOnceDone;

    night::Night night;

private:
    [[nodiscard]] std::string readSettings();
    [[nodiscard]] std::string checkSettings();
    void wire();
    void finishStop();
    void log(const std::string& line) const { m_log(line); }

    tk::Platform& m_platform;
    ReporterOptions m_options;
    Log m_log;
    bool m_once = false;
    bool m_started = false;
    bool m_stopping = false;
    bool m_ircQuiet = false; // QUIT sent: the connection's end is not news
    int m_quitPolls = 0;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::optional<season::LeagueConnection> m_league; // [Archive] Database=
    tk::Timer m_rewatch;
    tk::Timer m_quitWait;
    std::function<void()> m_done;
};

} // namespace reporter
