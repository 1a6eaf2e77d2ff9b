/*
 * Builds one night of watching and reporting and wires its parts to each other. Each whole status
 * reply first logs what is new about the watched server, then runs the war's fixed reply steps.
 * Every other link follows the parts' signals: war events reach the bot's record copy, the season
 * database and page, the Discord poster and the log. The log signal gathers lines from every part,
 * each tagged with its Source. The first applySettings also imports the archive into the season,
 * once per Night.
 */
#include "night/Night.h"

#include "irc/HomePage.h"
#include "season/SqliteWarStore.h"
#include "toolkit/HeapTuning.h"
#include "toolkit/HostPort.h"
#include "toolkit/NativePath.h"
#include "war/ReplySteps.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace night {

namespace {

// Fifteen fixed colours that applySettings copies into settings.Player[0..14]; the sixteenth slot
// is filled separately from the platform, so this array holds exactly 15.
constexpr tk::Color kPlayerPalette[15] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0x00FF00,
                                          0x808080, 0x000080, 0x800000, 0x808000, 0x800080,
                                          0xFF00FF, 0xFFFF00, 0xC0C0C0, 0x008080, 0xFFFFFF};

// The who and why of a war change, in parentheses for a log line: by "ann" and why "closing" give
// " (ann: closing)"; with only one of them, " (ann)" or " (closing)" and no colon; with both
// empty, nothing at all.
std::string changeText(const war::WarChange& change) {
    if (change.by.empty() && change.why.empty()) {
        return {};
    }
    return " (" + change.by + (change.by.empty() || change.why.empty() ? "" : ": ") + change.why +
           ")";
}

} // namespace

const tk::Color* playerPalette() {
    return kPlayerPalette;
}

// Members are built in declaration order; records refers to the object that recordsPtr owns, so
// recordsPtr must stay declared ahead of records and of every part that takes it. The season's
// database sits in the parent of the archive folder.
Night::Night(tk::Platform& platform, std::filesystem::path archiveFolder, Wiring wiring)
    : recordsPtr(std::make_unique<query::ServerRecords>()), records(*recordsPtr),
      statusQuery(platform, settings, records), war(platform, settings, records, statusQuery),
      autoWar(war, records), warExport(platform, settings, war, std::move(archiveFolder)),
      bot(platform), reporter(bot), warCommands(war, autoWar),
      poster(platform, settings, records, war),
      season(warExport.archive().folder().parent_path() / season::kWarDatabase,
             warExport.archive().folder()),
      m_platform(platform) {
    wire(wiring);
}

// Fixed links come first. Only the three subscription groups follow the wiring order, and Reversed
// runs them backwards so a test can show that no outcome depends on which subscriber hears an
// event first.
void Night::wire(Wiring wiring) {
    statusQuery.wire();
    poster.wire();
    bot.setReporter(&reporter);
    bot.setWarControl(&warCommands);
    bot.seasonLines = [this](const std::string& clan) { return season.chatLines(clan); };
    poster.seasonLines = [this](const war::WarNight& night) { return season.warLines(night); };

    std::vector<std::function<void()>> subscriptions{
        [this] { warExport.wire(); },
        [this] { subscribeParts(); },
        [this] { subscribeLog(); },
    };
    if (wiring == Wiring::Reversed) {
        std::reverse(subscriptions.begin(), subscriptions.end());
    }
    for (const auto& subscribe : subscriptions) {
        subscribe();
    }
}

void Night::subscribeParts() {
    // A whole reply: what it says of the server, then the war's steps, in
    // their one order.
    statusQuery.replied.connect([this] {
        noteReply();
        war::followReply(war, &autoWar);
    });
    // The reporter's copy of the record follows every change, a stop's too.
    war.recordChanged.connect([this](const war::WarRecord& record) { bot.TakeWarRecord(record); });
    // The season gets each war as the archive does, before Discord hears
    // of it: the war's end reports the season with the war in it.
    war.mapFinished.connect(
        [this](const war::WarNight& night, const war::MapResult&) { recordSeason(night); });
    war.stopped.connect(
        [this](const war::WarNight& night, const war::WarChange&) { recordSeason(night); });
    // Discord hears of each map and of the war's end.
    war.mapFinished.connect(
        [this](const war::WarNight& night, const war::MapResult&) { poster.mapFinished(night); });
    war.stopped.connect(
        [this](const war::WarNight& night, const war::WarChange&) { poster.warStopped(night); });
}

// A war with no finished map writes nothing. A failed season write is logged and skips the page,
// so season.html is written only after the war went in.
void Night::recordSeason(const war::WarNight& night) {
    if (night.maps.empty()) {
        return;
    }
    if (auto failed = season.record(night)) {
        say(Source::War, "The war could not be written into the season: " + *failed);
        return;
    }
    // The page is written only when automatic saving is on and SaveTo names a folder; a failed
    // page is logged, and the heap is still given back.
    if (settings.AutoSaveStats && !settings.SaveTo.empty()) {
        if (auto failed = season.writePage(tk::pathFromUtf8(settings.SaveTo.view()))) {
            say(Source::War, *failed);
        }
    }
    // The page reads every war of the season: what that took goes back to
    // the system instead of staying with a service that runs all season.
    tk::giveBackFreeHeap();
}

// Broken files are logged one by one. Then comes either the error or a count with its plural: 1
// gives "1 war", 3 gives "3 wars". With no error and nothing imported, no count line is logged.
season::ImportReport Night::importWars() {
    season::ImportReport report = season.importArchive();
    for (const std::string& broken : report.broken) {
        say(Source::War, "Not in the season: " + broken);
    }
    if (!report.error.empty()) {
        say(Source::War, "The archive could not be read into the season: " + report.error);
    } else if (report.imported > 0) {
        say(Source::War, "The season: " + std::to_string(report.imported) +
                             (report.imported == 1 ? " war" : " wars") + " read from the archive");
    }
    return report;
}

void Night::subscribeLog() {
    war.mapFinished.connect([this](const war::WarNight&, const war::MapResult& map) {
        say(Source::War, "Map finished: " + map.map + ": " + map.teamAName + " " +
                             std::to_string(map.teamATotal) + " : " +
                             std::to_string(map.teamBTotal) + " " + map.teamBName + "; archived");
    });
    war.started.connect([this](const war::WarChange& change) {
        say(Source::War,
            "War started: " + war.teamA() + " against " + war.teamB() + changeText(change));
    });
    war.stopped.connect([this](const war::WarNight& night, const war::WarChange& change) {
        say(Source::War, "War stopped: " + night.scoreText() + " in " +
                             std::to_string(night.maps.size()) + " maps" + changeText(change) +
                             "; archive " + tk::utf8FromPath(warExport.archive().warFile()));
    });
    autoWar.event.connect([this](const std::string& line) { say(Source::AutoWar, line); });
    warExport.problem.connect([this](const std::string& line) { say(Source::War, line); });
    bot.log.connect([this](const std::string& line) { say(Source::Irc, line); });
    poster.log.connect([this](const std::string& line) { say(Source::Discord, line); });

    // The line names MaxTimeout + 1 as the number of unanswered queries: with MaxTimeout 2 it says
    // 3.
    statusQuery.gaveUp.connect([this](query::WatchSource, int) {
        say(Source::Watch, "The server " + watchedText() + " did not answer " +
                               std::to_string(settings.MaxTimeout + 1) + " queries in a row");
    });
}

// A new watched host:port logs its first answer, which already names the map, so the new-level
// line is only for the same server. m_level is set either way, so the next reply compares against
// this one.
void Night::noteReply() {
    const query::ServerEntry& server = records.currentServer;
    const std::string level = server.mapname.str();
    // Another server (the desktop's user chose one) answers for the first time.
    if (const std::string watched = watchedText(); watched != m_answered) {
        m_answered = watched;
        say(Source::Watch, "The server answers: " + server.hostname.str() + ", " +
                               server.gametype.str() + " on " + level + ", " +
                               std::to_string(server.numplayers) + " players");
    } else if (level != m_level) {
        say(Source::Watch, "New level: " + level);
    }
    m_level = level;
}

std::string Night::watchedText() const {
    const query::ServerEntry& s = records.currentServer;
    return std::string(s.address.view()) + ":" + std::string(s.hostport.view());
}

void Night::applySettings(std::uint16_t statusQueryPort) {
    statusQuery.applySettings(statusQueryPort);
    war.applySettings(settings);
    autoWar.applySettings(settings);
    poster.applySettings();
    // The player graph's colours.
    std::copy(std::begin(kPlayerPalette), std::end(kPlayerPalette), settings.Player.begin());
    // Index 15 is the sixteenth colour, the tooltip background: settings.Player must hold at least
    // 16 entries.
    settings.Player[15] = m_platform.systemColor(tk::SystemColor::InfoBackground);
    // The first start of the night brings the archive's wars into the season.
    if (!m_seasonImported) {
        // The flag is set before the import, so a later applySettings never imports again, even
        // after an import that reported an error.
        m_seasonImported = true;
        (void)importWars();
    }
}

void Night::watch(const std::string& host, std::uint16_t port) {
    // The first row of the server list holds the watched server.
    query::ServerEntry& entry = records.serverList[1];
    // Row 1 is reset to a fresh entry so nothing of an earlier server stays in it. serverRows is
    // raised to at least 1 so that row counts.
    entry = query::ServerEntry{};
    entry.address = host;
    entry.hostport = std::to_string(port);
    entry.hostname = tk::hostPortKey(host, port);
    records.serverRows = std::max(records.serverRows, 1);
    records.watchSource = query::WatchSource::ServerList;
    records.watchSlot = 1;
    records.watchAnswered = false;
    records.currentServer = entry;
    // Clearing m_answered makes the next reply log as a first answer, even when the same host:port
    // is watched again.
    m_answered.clear();
    statusQuery.setWatching(true);
    // The interval is logged as QueryInterval + 1 seconds: with QueryInterval 4 the line reads "a
    // query every 5 s".
    say(Source::Watch, "Watching " + tk::hostPortKey(host, port) + ", a query every " +
                           std::to_string(settings.QueryInterval + 1) + " s");
}

bool Night::connectIrc() {
    const cfg::SettingsBlock& s = settings;
    // Without a server the bot is neither configured nor connected, and the caller gets false.
    if (s.server.empty()) {
        say(Source::Irc, "No IRC server in [IRC]: no IRC reports");
        return false;
    }
    bot.configure(irc::botSettingsOf(s));
    say(Source::Irc,
        s.server.str() + ":" + std::to_string(s.Port) + (s.UseTLS ? " with TLS" : "") +
            ", channel " + s.channel.str() + ", nick " + s.nickname.str() + ", a report every " +
            std::to_string(s.ReportInterval) + " s" +
            (s.SaslAccount.empty() ? std::string() : ", SASL account " + s.SaslAccount.str()) +
            (s.AllowKidnap ? ", kidnapping allowed" : ", no kidnapping"));
    bot.connect();
    return true;
}

void Night::end(const std::string& by) {
    endWar(by);
    quitIrc();
}

void Night::endWar(const std::string& by) {
    // The watching stops whether or not a war runs; stopWar is called only for a running war, with
    // "closing" as its reason.
    statusQuery.setWatching(false);
    if (war.running()) {
        war.stopWar({by, "closing"});
    }
}

void Night::quitIrc() {
    // Goodbye is sent only over a live connection; otherwise quitIrc does nothing.
    if (bot.connected()) {
        bot.leave(irc::farewellText());
    }
}

} // namespace night
