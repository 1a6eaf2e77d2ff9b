#include "reporter/ReporterService.h"

#include "discord/WebhookAddress.h"
#include "irc/HomePage.h"
#include "irc/IrcText.h"
#include "irc/OperatorMask.h"
#include "settings/SettingsBlock.h"
#include "settings/SettingsFile.h"
#include "toolkit/Ascii.h"
#include "toolkit/HostPort.h"
#include "toolkit/IrcCodes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace reporter {

namespace {

constexpr int kQuitPollMs = 50;

} // namespace

std::string plainReport(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += tk::withoutControlCodes(line) + '\n';
    }
    return out;
}

ReporterService::ReporterService(app::TQueryMain& main, tk::Platform& platform, Log log)
    : m_main(main), m_log(std::move(log)), m_rewatch(platform, kRewatchMs),
      m_quitWait(platform, kQuitPollMs) {
    m_quitWait.onTimer = [this] {
        ++m_quitPolls;
        const int waited = m_quitPolls * kQuitPollMs;
        const bool ircDone = !m_main.ircBot.socketOpen() || waited >= kQuitWaitMs;
        const bool postDone = !m_main.discordPoster.http.busy() || waited >= kLastPostWaitMs;
        if (ircDone && postDone) {
            finishStop();
        }
    };
    m_rewatch.onTimer = [this] {
        if (!m_stopping && !m_main.watch.statusQuery.qrytimer.enabled()) {
            this->log("Asking " + tk::hostPortKey(m_host, m_port) + " again");
            m_main.actQueryServer.execute();
        }
    };
}

std::string ReporterService::start(const ReporterOptions& options) {
    m_once = options.once;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.config, ec)) {
        return "the settings file " + options.config + " does not exist";
    }
    if (!std::ifstream(options.config, std::ios::binary)) {
        return "the settings file " + options.config + " cannot be read";
    }
    // Checked before anything starts, so that a refusal is the one line.
    if (std::string problem = checkSettings(options); !problem.empty()) {
        return problem;
    }
    // Unusable values of the other sections are named here, and their
    // defaults used.
    m_main.FormCreate();
    keepDesktopHabitsAway();
    wireLog();
    log("Settings " + std::filesystem::absolute(options.config, ec).string() +
        "; the war archive is in " +
        std::filesystem::absolute(m_main.warGraphs.archive().folder(), ec).string());
    watchServer();
    if (!m_once) {
        connectIrc();
        m_rewatch.setEnabled(true);
    }
    return {};
}

void ReporterService::keepDesktopHabitsAway() {
    // What the desktop does at start for its tables has no one to look at
    // it here: no master server query, no favourites refresh.
    cfg::SettingsBlock& s = m_main.settings;
    if (s.qryMasterOnStartup || s.qryFavsOnStartup) {
        log("The master query and the favourites refresh are the desktop's: not done here");
    }
    s.qryMasterOnStartup = false;
    s.qryFavsOnStartup = false;
    s.AutoPingFavs = false;
    s.DoHTTP = false;
    if (m_main.serverList.master) {
        m_main.serverList.master->cancelQuery();
    }
    m_main.favouriteServers.favouriteTimer.setEnabled(false);
}

std::string ReporterService::checkSettings(const ReporterOptions& options) {
    // The file as FormCreate will read it (this program has no keyring).
    cfg::SettingsFile file(options.config);
    if (!file.load()) {
        return "the settings file " + options.config + " cannot be read";
    }
    cfg::SettingsBlock s;
    std::string reporterProblems;
    for (const cfg::SettingsProblem& problem : cfg::readSettings(file.document(), s)) {
        if (problem.section == "Reporter") {
            reporterProblems += (reporterProblems.empty() ? "" : "; ") + problem.what();
        }
    }
    if (!reporterProblems.empty()) {
        return reporterProblems;
    }
    const std::string_view webhook = tk::trimmed(s.DiscordWebhook.view());
    if (std::string why; !webhook.empty() && !discord::parseWebhookAddress(webhook, &why)) {
        // The address itself is a secret: only the reason.
        return "DiscordWebhook in [Reporter] is not a Discord webhook address: " + why;
    }
    const std::string watchText = options.watch.empty() ? s.Watch.str() : options.watch;
    const std::string where = options.watch.empty() ? "Watch= in [Reporter]" : "--watch";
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
        if (bang == 0 || bang == std::string::npos || mask.find('@', bang) == std::string::npos) {
            return "Operators in [Reporter]: \"" + mask + "\" is not a mask nick!user@host";
        }
    }
    if (!s.server.empty()) {
        if (!irc::isValidChannel(s.channel.view())) {
            return "channel in [IRC]: \"" + s.channel.str() + "\" is not a channel";
        }
        if (s.nickname.empty()) {
            return "nickname in [IRC] is empty";
        }
    }
    if (s.AutoSaveStats) {
        const std::filesystem::path web(s.SaveTo.str());
        std::error_code ec;
        if (web.empty() || !std::filesystem::is_directory(web, ec)) {
            return "SaveTo in [Web-Server]: \"" + s.SaveTo.str() +
                   "\" is not a folder (AutoSaveStats=1 writes the graphs and war.html there)";
        }
    }
    return {};
}

void ReporterService::watchServer() {
    query::ServerRecords& records = m_main.records;
    // The watched server is the first row of the server list, where the
    // desktop would have it after a click.
    query::ServerEntry& entry = records.serverList[1];
    entry = query::ServerEntry{};
    entry.address = m_host;
    entry.hostport = std::to_string(m_port);
    entry.hostname = tk::hostPortKey(m_host, m_port);
    records.serverRows = std::max(records.serverRows, 1);
    m_main.watch.tables.WatchEntry(query::WatchSource::ServerList, 1);
    if (!m_main.watch.statusQuery.qrytimer.enabled()) {
        m_main.actQueryServer.execute();
    }
    log("Watching " + tk::hostPortKey(m_host, m_port) + ", a query every " +
        std::to_string(m_main.settings.QueryInterval + 1) + " s");
}

void ReporterService::connectIrc() {
    const cfg::SettingsBlock& s = m_main.settings;
    if (s.server.empty()) {
        log("No IRC server in [IRC]: no IRC reports");
        return;
    }
    // Nobody here looks after the channels a kidnapping brings the bot to:
    // only when the settings allow it (AllowKidnap).
    m_main.ircBot.configure(irc::botSettingsOf(s));
    log("IRC: " + s.server.str() + ":" + std::to_string(s.Port) + (s.UseTLS ? " with TLS" : "") +
        ", channel " + s.channel.str() + ", nick " + s.nickname.str() + ", a report every " +
        std::to_string(s.ReportInterval) + " s" +
        (s.SaslAccount.empty() ? std::string() : ", SASL account " + s.SaslAccount.str()) +
        (s.AllowKidnap ? ", kidnapping allowed" : ", no kidnapping"));
    m_main.ircBot.connect();
}

void ReporterService::wireLog() {
    // The IRC window's history, but not the lines it did not understand
    // (every chat line of the channel, between two "???").
    m_main.ircform.IRCHistory.added.connect([this](const std::string& line) {
        if (line == "???") {
            m_insideUnknown = !m_insideUnknown;
            return;
        }
        if (!m_insideUnknown && !m_ircQuiet) {
            log("IRC: " + line);
        }
    });
    war::War& war = m_main.warRecorder;
    auto mapFinished = war.onMapFinished;
    war.onMapFinished = [this, mapFinished](const war::WarNight& night, const war::MapResult& map) {
        if (mapFinished) {
            mapFinished(night, map);
        }
        log("Map finished: " + map.map + ": " + map.teamAName + " " +
            std::to_string(map.teamATotal) + " : " + std::to_string(map.teamBTotal) + " " +
            map.teamBName + "; archived");
    };
    auto warStopped = war.onWarStopped;
    war.onWarStopped = [this, warStopped](const war::WarNight& night) {
        if (warStopped) {
            warStopped(night);
        }
        log("War stopped: " + night.scoreText() + " in " + std::to_string(night.maps.size()) +
            " maps; archive " + m_main.warGraphs.archive().warFile().string());
    };
    auto autoEvent = m_main.autoWar.onEvent;
    m_main.autoWar.onEvent = [this, autoEvent](const std::string& line) {
        if (autoEvent) {
            autoEvent(line);
        }
        log(line);
    };
    query::StatusQuery& query = m_main.watch.statusQuery;
    auto updated = query.onUpdateWar;
    query.onUpdateWar = [this, updated] {
        if (updated) {
            updated();
        }
        replied();
    };
    m_main.actQueryServer.changed.connect([this] {
        if (m_stopping || m_main.actQueryServer.checked() ||
            m_main.watch.statusQuery.qrytimer.enabled()) {
            return;
        }
        if (m_once) {
            log("The server " + tk::hostPortKey(m_host, m_port) + " did not answer");
            if (onOnceDone) {
                onOnceDone(2, {});
            }
            return;
        }
        log("The server " + tk::hostPortKey(m_host, m_port) + " did not answer " +
            std::to_string(m_main.settings.MaxTimeout + 1) + " queries in a row; asking again in " +
            std::to_string(kRewatchMs / 1000) + " s");
    });
}

void ReporterService::replied() {
    const query::ServerEntry& server = m_main.records.currentServer;
    const std::string level = server.mapname.str();
    if (!m_answered) {
        m_answered = true;
        log("The server answers: " + server.hostname.str() + ", " + server.gametype.str() + " on " +
            level + ", " + std::to_string(server.numplayers) + " players");
    } else if (level != m_level) {
        log("New level: " + level);
    }
    m_level = level;
    if (m_once && onOnceDone) {
        m_once = false; // one report
        onOnceDone(0, plainReport(m_main.ircReporter.BuildWarReport()));
    }
}

void ReporterService::stop(std::function<void()> done) {
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_done = std::move(done);
    m_rewatch.setEnabled(false);
    log("Stopping");
    if (m_main.watch.statusQuery.qrytimer.enabled()) {
        m_main.actQueryServer.execute();
    }
    // The war first: archived, its graphs and war.html written a last time.
    if (m_main.records.warRecording) {
        m_main.warRecorder.actWarRecordExecute();
    }
    irc::IrcConnection& irc = m_main.ircBot.connection;
    if (!irc.connected()) {
        if (m_main.discordPoster.http.busy()) {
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
    (void)irc.irc.send("QUIT :" + irc::farewellText() + "\r\n");
    m_quitPolls = 0;
    m_quitWait.setEnabled(true);
}

void ReporterService::finishStop() {
    m_quitWait.setEnabled(false);
    irc::IrcConnection& irc = m_main.ircBot.connection;
    if (m_ircQuiet) {
        log(irc.irc.active() ? "IRC: no goodbye from the server in time; connection closed"
                             : "IRC: goodbye said, connection closed");
    }
    m_ircQuiet = true;
    irc.close(); // no attempt to connect again
    // Whatever else the end of the program does.
    m_main.endSession();
    log("Stopped");
    if (auto done = std::move(m_done)) {
        m_done = nullptr;
        done();
    }
}

} // namespace reporter
