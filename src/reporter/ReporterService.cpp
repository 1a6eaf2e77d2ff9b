/*
 * Runs one night without a window. start reads and checks the settings, connects the night's
 * signals to the log and to the --once callback, then starts watching the server; unless --once is
 * given, it also starts IRC and the rewatch timer. Two timers share the object's state: m_rewatch
 * asks a silent server again every kRewatchMs, and during a stop m_quitWait polls every
 * kQuitPollMs until IRC and the last Discord post are done or out of time. stop sets m_stopping,
 * which silences the rewatch and the watching handler; finishStop closes the bot and runs the
 * caller's done callback.
 */
#include "reporter/ReporterService.h"

#include "discord/WebhookAddress.h"
#include "irc/IrcText.h"
#include "irc/OperatorMask.h"
#include "irc/WarReportText.h"
#include "season/Aliases.h"
#include "settings/SettingsBlock.h"
#include "settings/SettingsFile.h"
#include "toolkit/Ascii.h"
#include "toolkit/HostPort.h"
#include "toolkit/NativePath.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace reporter {

namespace {

// The stop's wait is checked at this step, so kQuitWaitMs is reached after 20 polls and
// kLastPostWaitMs after 30.
constexpr int kQuitPollMs = 50;

// The archive folder sits beside the settings file; for a bare "skarvell.ini" the parent is empty,
// and the folder is relative to the working directory.
std::filesystem::path archiveBeside(const std::string& config) {
    return std::filesystem::path(config).parent_path() / war::kWarArchiveFolder;
}

} // namespace

ReporterService::ReporterService(tk::Platform& platform, ReporterOptions options, Log log)
    : night(platform, archiveBeside(options.config)), m_platform(platform),
      m_options(std::move(options)), m_log(std::move(log)), m_rewatch(platform, kRewatchMs),
      m_quitWait(platform, kQuitPollMs) {
    // Elapsed time is counted from the polls, not read from a clock. IRC is done when its
    // connection is no longer active or 1000 ms have passed, the post when the HTTP client is idle
    // or 1500 ms have passed; finishStop needs both.
    m_quitWait.onTimer = [this] {
        ++m_quitPolls;
        const int waited = m_quitPolls * kQuitPollMs;
        const bool ircDone = !night.bot.connection.irc.active() || waited >= kQuitWaitMs;
        const bool postDone = !night.poster.http.busy() || waited >= kLastPostWaitMs;
        if (ircDone && postDone) {
            finishStop();
        }
    };
    m_rewatch.onTimer = [this] {
        // Only a server no longer watched is asked again, and never during a stop; a tick while
        // the server still answers does nothing.
        if (!m_stopping && !night.statusQuery.watching()) {
            this->log("Asking " + tk::hostPortKey(m_host, m_port) + " again");
            night.statusQuery.setWatching(true);
        }
    };
}

std::string ReporterService::start() {
    // Taken before the signals are wired, since their handlers read m_once.
    m_once = m_options.once;
    if (std::string problem = readSettings(); !problem.empty()) {
        return problem;
    }
    // Checked before anything starts, so that a refusal is the one line.
    if (std::string problem = checkSettings(); !problem.empty()) {
        return problem;
    }
    // Set only after both checks pass: a stop before this point skips ending the war and finishes
    // at once.
    m_started = true;
    wire();
    // Errors of absolute() are ignored, since the line is only logged.
    std::error_code ec;
    log("Settings " + tk::utf8FromPath(std::filesystem::absolute(m_options.config, ec)) +
        "; the war archive is in " +
        tk::utf8FromPath(std::filesystem::absolute(night.warExport.archive().folder(), ec)));
    // Empty when the settings name no league Database; then the season keeps to wars.db.
    if (m_league) {
        night.season.setLeague(m_platform, m_league,
                               [this](const std::string& line) { log(line); });
        log("The season goes to the league database " + m_league->describe() +
            " (wars.db keeps what it has not got yet)");
        if (auto failed = night.season.open()) {
            log("The war database cannot be opened: " + *failed);
        }
    }
    night.applySettings(cfg::localUdpPorts(night.settings.Ports)[1]);
    night.watch(m_host, m_port);
    // With --once there is no IRC and no retry: a silent server ends the run through
    // watchingChanged with exit code 2.
    if (!m_once) {
        night.connectIrc();
        m_rewatch.setEnabled(true);
    }
    return {};
}

std::string ReporterService::readSettings() {
    const std::string& config = m_options.config;
    std::error_code ec;
    // A missing file is refused here rather than read as empty settings.
    if (!std::filesystem::is_regular_file(config, ec)) {
        return "the settings file " + config + " does not exist";
    }
    // The file alone: this program has no keyring.
    cfg::SettingsFile file(config);
    // The ifstream check tells an unreadable file apart from a missing one before the settings
    // parser sees it.
    if (!std::ifstream(config, std::ios::binary) || !file.load()) {
        return "the settings file " + config + " cannot be read";
    }
    std::string reporterProblems;
    std::vector<cfg::SettingsProblem> others;
    for (cfg::SettingsProblem& problem : cfg::readSettings(file.document(), night.settings)) {
        // Problems of [Reporter] stop the start, joined with "; " into one line; problems of other
        // sections are kept for the message below.
        if (problem.section == "Reporter") {
            reporterProblems += (reporterProblems.empty() ? "" : "; ") + problem.what();
        } else {
            others.push_back(std::move(problem));
        }
    }
    if (!reporterProblems.empty()) {
        return reporterProblems;
    }
    // Set only once the [Reporter] section is usable.
    night.season.setAliases(season::Aliases::fromSettings(file.document()));
    // Unusable values of the other sections are named, and their defaults
    // used.
    if (!others.empty()) {
        m_platform.showMessage(cfg::settingsProblemsMessage(file.path(), others));
    }
    return {};
}

std::string ReporterService::checkSettings() {
    const cfg::SettingsBlock& s = night.settings;
    const std::string_view webhook = tk::trimmed(s.DiscordWebhook.view());
    // An empty webhook turns Discord off and is not checked.
    if (std::string why; !webhook.empty() && !discord::parseWebhookAddress(webhook, &why)) {
        // The address itself is a secret: only the reason.
        return "DiscordWebhook in [Reporter] is not a Discord webhook address: " + why;
    }
    std::string leagueProblem;
    // This may leave an empty optional and no problem; then no league is used.
    m_league =
        season::leagueConnectionOf(s.Database.view(), s.DatabasePassword.view(), leagueProblem);
    if (!leagueProblem.empty()) {
        return leagueProblem;
    }
    // --watch wins over the settings, and where names the one the error is about.
    const std::string watchText = m_options.watch.empty() ? s.Watch.str() : m_options.watch;
    const std::string where = m_options.watch.empty() ? "Watch= in [Reporter]" : "--watch";
    if (watchText.empty()) {
        return "no server to watch: give --watch HOST:PORT or Watch=HOST:PORT in [Reporter]";
    }
    std::string error;
    const auto address =
        parseWatchAddress(watchText, decltype(query::ServerEntry::address)::kCapacity, error);
    if (!address) {
        return where + ": " + error;
    }
    m_host = address->host;
    m_port = address->port;
    for (const std::string& mask : irc::operatorMasks(s.Operators.view())) {
        const std::size_t bang = mask.find('!');
        // A mask needs a '!' that is not first and an '@' after it: "nick!user@host" passes, while
        // "!user@host" and "nick@host" are refused.
        if (bang == 0 || bang == std::string::npos || mask.find('@', bang) == std::string::npos) {
            return "Operators in [Reporter]: \"" + mask + "\" is not a mask nick!user@host";
        }
    }
    // Channel and nickname are checked only when an IRC server is set.
    if (!s.server.empty()) {
        if (!irc::isValidChannel(s.channel.view())) {
            return "channel in [IRC]: \"" + s.channel.str() + "\" is not a channel";
        }
        if (s.nickname.empty()) {
            return "nickname in [IRC] is empty";
        }
    }
    // AutoSaveStats needs an existing folder; the setting's UTF-8 text is turned into a native
    // path first.
    if (s.AutoSaveStats) {
        const std::filesystem::path web = tk::pathFromUtf8(s.SaveTo.view());
        std::error_code ec;
        if (web.empty() || !std::filesystem::is_directory(web, ec)) {
            return "SaveTo in [Web-Server]: \"" + s.SaveTo.str() +
                   "\" is not a folder (AutoSaveStats=1 writes the graphs and war.html there)";
        }
    }
    return {};
}

void ReporterService::wire() {
    // IRC lines are prefixed, and muted once QUIT is sent so that the closing exchange stays out
    // of the log.
    night.log.connect([this](night::Source source, const std::string& line) {
        if (source == night::Source::Irc) {
            if (!m_ircQuiet) {
                log("IRC: " + line);
            }
            return;
        }
        log(line);
    });
    // The report of --once: the record as the first whole reply left it.
    night.war.recordChanged.connect([this](const war::WarRecord& record) {
        // m_once is cleared before the callback, so only the first record change reports, and a
        // later loss of the server no longer gives exit code 2.
        if (m_once && onOnceDone) {
            m_once = false;
            onOnceDone(0, irc::plainWarReport(record));
        }
    });
    night.statusQuery.watchingChanged.connect([this](bool watching) {
        // Only a server lost outside a stop matters here; the retry itself is left to m_rewatch.
        if (watching || m_stopping) {
            return;
        }
        // In --once, a server that stops answering before any record ends the run with code 2 and
        // no report.
        if (m_once) {
            if (onOnceDone) {
                m_once = false;
                onOnceDone(2, {});
            }
            return;
        }
        log("Asking " + tk::hostPortKey(m_host, m_port) + " again in " +
            std::to_string(kRewatchMs / 1000) + " s");
    });
}

void ReporterService::stop(std::function<void()> done) {
    // A second call returns at once and keeps the first done.
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_done = std::move(done);
    // Disabled first, so no new query starts while the night is ended.
    m_rewatch.setEnabled(false);
    log("Stopping");
    // Nothing was wired or started, so there is nothing to wait for.
    if (!m_started) {
        finishStop();
        return;
    }
    night.endWar("the service's stop");
    // Without an IRC connection only the Discord post can be waited for; m_ircQuiet stays false,
    // so finishStop logs no goodbye.
    if (!night.bot.connected()) {
        if (night.poster.http.busy()) {
            m_quitPolls = 0; // the war's last report to Discord is under way
            m_quitWait.setEnabled(true);
        } else {
            finishStop();
        }
        return;
    }
    // QUIT ahead of anything still queued, and then the server is left to
    // close the connection: closed from here at once, the QUIT would be
    // thrown away with the connection by the server.
    m_ircQuiet = true;
    night.quitIrc();
    m_quitPolls = 0;
    m_quitWait.setEnabled(true);
}

void ReporterService::finishStop() {
    // Disabled first, so the poll does not call this again.
    m_quitWait.setEnabled(false);
    if (m_ircQuiet) {
        log(night.bot.connection.irc.active() ? "IRC: no goodbye from the server in time; "
                                                "connection closed"
                                              : "IRC: goodbye said, connection closed");
    }
    // Set so that closing the bot adds no IRC lines to the log.
    m_ircQuiet = true;
    night.bot.close(); // no attempt to connect again
    log("Stopped");
    // The callback is taken out and m_done cleared before it runs, so it runs at most once.
    if (auto done = std::move(m_done)) {
        m_done = nullptr;
        done();
    }
}

} // namespace reporter
