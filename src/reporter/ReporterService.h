#pragma once

#include "app/QueryMain.h"
#include "reporter/ReporterOptions.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reporter {

// The reporter without a window: it checks the settings, watches the one
// server, records its wars (by hand from IRC, or automatically), exports and
// archives them and reports to IRC, all through the main window's models,
// and logs each event as one line. It never writes the settings file.
class ReporterService {
public:
    using Log = std::function<void(std::string_view)>;

    // How long the IRC server has to close the connection after QUIT.
    static constexpr int kQuitWaitMs = 1000;
    // How long the last report to Discord, under way at the stop, may take.
    static constexpr int kLastPostWaitMs = 1500;
    // How long a server that stopped answering rests before it is asked again.
    static constexpr int kRewatchMs = 30000;

    // main: created, FormCreate not yet run.
    ReporterService(app::TQueryMain& main, tk::Platform& platform, Log log);
    ReporterService(const ReporterService&) = delete;
    ReporterService& operator=(const ReporterService&) = delete;

    // Reads the settings, checks them and starts. The problem, one line for
    // the user, when they cannot work; empty when it runs.
    [[nodiscard]] std::string start(const ReporterOptions& options);

    // Ends: the queries stop, a running war is stopped and archived (its
    // graphs and war.html written a last time), QUIT goes to IRC; `done`
    // runs once the IRC server has closed the connection, or after
    // kQuitWaitMs, and once the war's last report to Discord has gone out or
    // kLastPostWaitMs have passed. A second call changes nothing.
    void stop(std::function<void()> done);

    // --once: the report is written (exit code 0) or the server did not
    // answer (exit code 2).
    std::function<void(int exitCode, const std::string& report)> onOnceDone;

private:
    [[nodiscard]] std::string checkSettings(const ReporterOptions& options);
    void keepDesktopHabitsAway();
    void watchServer();
    void connectIrc();
    void wireLog();
    void replied();
    void finishStop();
    void log(const std::string& line) const { m_log(line); }

    app::TQueryMain& m_main;
    Log m_log;
    bool m_once = false;
    bool m_stopping = false;
    bool m_answered = false;
    bool m_insideUnknown = false; // between the "???" of a line not understood
    bool m_ircQuiet = false;      // QUIT sent: the connection's end is not news
    int m_quitPolls = 0;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_level; // the map of the latest reply
    tk::Timer m_rewatch;
    tk::Timer m_quitWait;
    std::function<void()> m_done;
};

// The war report as text lines without IRC colour codes: for --once.
[[nodiscard]] std::string plainReport(const std::vector<std::string>& lines);

} // namespace reporter
