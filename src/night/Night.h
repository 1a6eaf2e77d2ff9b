#pragma once

#include "discord/WebhookPoster.h"
#include "irc/Bot.h"
#include "irc/WarReporter.h"
#include "night/WarCommands.h"
#include "query/Records.h"
#include "query/StatusQuery.h"
#include "season/Season.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "war/AutoWar.h"
#include "war/War.h"
#include "war/WarExport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace night {

// Where a line of the night's log comes from.
enum class Source { Watch, War, AutoWar, Irc, Discord };

// The order in which the night subscribes its parts to each other's events.
// Nothing may depend on it: a test runs the same night both ways.
enum class Wiring { AsWritten, Reversed };

// A night of watching and reporting: the settings and the server records,
// the status query of the watched server, the war with its archive, export
// and automatic start, the IRC bot with its war reporter and the Discord
// poster, wired to each other. No window control: the desktop and the
// reporter service are each a shell around one Night.
//
// Every whole reply runs one fixed sequence of war steps (the automatic
// war's level check, the war's level restart, the automatic stop, the fold
// of the reply, the automatic start); everything else follows the parts'
// events, which any number of subscribers may follow in any order.
class Night {
public:
    // archiveFolder: where each war is kept (wars/ beside the settings file).
    Night(tk::Platform& platform, std::filesystem::path archiveFolder,
          Wiring wiring = Wiring::AsWritten);
    Night(const Night&) = delete;
    Night& operator=(const Night&) = delete;

    // Puts the settings into effect: the query's timers and local port, the
    // war's export interval, the automatic war, the graphs' colours, the
    // report interval and kidnapping of the bot, the Discord poster.
    void applySettings(std::uint16_t statusQueryPort);

    // Watches host:port from now on (the first row of the server list holds
    // it) and starts the status query.
    void watch(const std::string& host, std::uint16_t port);
    // Connects the bot to the IRC server of the settings; false (and a log
    // line) without one.
    bool connectIrc();

    // What every end of the night does: endWar, then quitIrc.
    void end(const std::string& by);
    // The queries stop; a running war ends and is archived (its graphs and
    // war.html written a last time). by: who ends it.
    void endWar(const std::string& by);
    // The bot says goodbye (QUIT, ahead of anything queued) and leaves the
    // server to close the connection.
    void quitIrc();
    // Reads the archive's war files that the season has not imported yet
    // (the first applySettings does it once), with log lines of what it
    // did; what it did.
    season::ImportReport importWars();

    // One line of what happens, from every part: the desktop's history and
    // the service's log both follow it.
    tk::Signal<Source, const std::string&> log;

    cfg::SettingsBlock settings;
    std::unique_ptr<query::ServerRecords> recordsPtr;
    query::ServerRecords& records;

    query::StatusQuery statusQuery;
    war::War war;
    war::AutoWar autoWar;
    war::WarExport warExport;
    irc::Bot bot;
    irc::WarReporter reporter;
    WarCommands warCommands;
    discord::WebhookPoster poster;
    // Every war of every night: wars.db beside the archive folder. Each war
    // is written into it at each map's end and at the stop; with "save
    // automatically" the web folder gets season.html after each write. Its
    // aliases come from the settings file's [Aliases] (the shells set them).
    season::Season season;

private:
    void wire(Wiring wiring);
    void subscribeParts();
    void subscribeLog();
    // The first answer and each new level, for the log.
    void noteReply();
    void say(Source source, const std::string& line) { log.notify(source, line); }
    // Writes the war into the season and the season page; a failure is a
    // log line.
    void recordSeason(const war::WarNight& night);
    // The watched server as host:port.
    [[nodiscard]] std::string watchedText() const;

    tk::Platform& m_platform;
    std::string m_answered; // host:port of the server whose first answer was logged
    std::string m_level;    // the map of the latest reply
    bool m_seasonImported = false;
};

// The first 15 colours of the player graph; the 16th is the tooltip colour.
[[nodiscard]] const tk::Color* playerPalette();

} // namespace night
