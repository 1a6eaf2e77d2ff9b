#pragma once

#include "toolkit/Color.h"
#include "toolkit/FixedText.h"

#include <array>
#include <cstdint>

namespace cfg {

// The default master server: a list server that is in service today.
inline constexpr const char* kDefaultMasterServer = "master.333networks.com:28900";
// The masters asked at once, separated by commas: those that keep their
// lists in sync with each other today. Empty: MasterserverURI alone.
inline constexpr const char* kDefaultMasterServers =
    "master.333networks.com:28900,master.errorist.eu:28900,"
    "master.newbiesplayground.net:28900,master.gonespy.com:28900";
// The first of the three local UDP ports.
inline constexpr std::int32_t kDefaultLocalPort = 54321;

// Every user setting. Each field is named after its key in skarvell.ini;
// the defaults are the values used when a key is missing. Text fields hold
// at most the number of characters named in their type's comment.
struct SettingsBlock {
    // [Settings]
    bool FirstRun = true;
    std::int32_t QueryInterval = 2;   // seconds between two status queries
    std::int32_t QueryTimeout = 2000; // ms to wait for a status reply
    std::int32_t MaxTimeout = 5;      // unanswered queries in a row before giving up
    bool qryFavsOnStartup = false;
    bool qryMasterOnStartup = false;
    bool LoadListOnStartup = false;
    std::int32_t PingInterval = 20; // ms between two pings
    bool usePlayerColor = true;
    tk::FixedText<255> UTDir; // 254 characters, no trailing separator
    bool DoHTTP = true;
    bool UTINIBackup = true;
    tk::FixedText<100> MasterserverURI{kDefaultMasterServer}; // 99 characters
    tk::FixedText<400> Masterservers{kDefaultMasterServers};  // 399 characters
    bool AutoPingFavs = true;
    std::int32_t AutoInterval = 5; // seconds between two favourites refresh passes
    // [Colors]
    tk::Color Background = 0xFFFFFF;
    tk::Color Grid = 0xC0C0C0;
    tk::Color Font = 0xC0C0C0;
    tk::Color TeamA = 0x000080;
    tk::Color TeamB = 0x800000;
    std::array<tk::Color, 32> Player = filledPlayerColors();
    // [Web-Server]
    bool AutoSaveStats = false;
    std::int32_t SaveStatsInterval = 60;
    std::int32_t StatsWidth = 400;
    std::int32_t StatsHeight = 300;
    tk::FixedText<255> SaveTo; // 254 characters
    // [IRC]
    tk::FixedText<101> server; // 100 characters
    std::int32_t Port = 6667;
    tk::FixedText<30> channel;  // 29 characters
    tk::FixedText<30> nickname; // 29 characters
    bool UseTLS = false;
    // The SHA-256 fingerprint of a server certificate the user accepted
    // although it failed the check ("AB:CD:..."); empty for none.
    tk::FixedText<96> AcceptedCertificate; // 95 characters
    // SASL PLAIN login; none while the account is empty.
    tk::FixedText<65> SaslAccount;   // 64 characters
    tk::FixedText<101> SaslPassword; // 100 characters
    // SASL sends the password as it stands: only over TLS, unless this is set.
    bool SaslWithoutTls = false;
    // [Settings]
    bool HostAutoUpdate = true;
    bool Spree = false;
    bool Health = true;
    bool Weapon = false;
    bool Inventory = false;
    std::int32_t Ports = kDefaultLocalPort; // first of three local UDP ports
    // [Reporter]: the reporter service, and the automatic war of both programs
    tk::FixedText<101> Watch;           // "host:port" of the server to watch; 100 characters
    bool AutoWar = false;               // a war starts and stops with the players
    std::int32_t AutoWarMinPlayers = 2; // players each team needs for an automatic war
    // The teams' names of an automatic war; empty: their players' clan tags.
    tk::FixedText<20> AutoWarTeamA; // 19 characters, as a war record keeps them
    tk::FixedText<20> AutoWarTeamB; // 19 characters
    // Who may start and stop a war from IRC: masks "nick!user@host" with *
    // and ?, separated by spaces or commas.
    tk::FixedText<256> Operators;     // 255 characters
    std::int32_t ReportInterval = 60; // seconds between two IRC reports of the reporter service
    // Whether anybody may take the reporter service into another channel
    // with !unap (the desktop has its own check box for it).
    bool AllowKidnap = false;
    // The Discord webhook the war reports go to; empty for none. A secret,
    // kept like the SASL password.
    tk::FixedText<256> DiscordWebhook; // 255 characters
    // Minutes between two reports while a war runs; 0: only when a map
    // ends and when the war ends.
    std::int32_t DiscordInterval = 0;
    // [Archive]: where the season's wars are kept. Empty: wars.db beside the
    // settings file. A PostgreSQL connection string ("postgresql://user@host/
    // dbname" or "host=... dbname=...", without a password): a league's
    // database, which several reporters write into (wars.db then holds the
    // wars it has not got yet).
    tk::FixedText<401> Database; // 400 characters
    // The league database's password. A secret, kept like the SASL password.
    tk::FixedText<101> DatabasePassword; // 100 characters
    // [Filters]: the filter bars of the table of all servers (Server...) and
    // of the favourites (Fav...). MaxPing 0: any ping.
    tk::FixedText<101> ServerFilterText;    // 100 characters
    tk::FixedText<40> ServerFilterGameType; // 39 characters
    bool ServerFilterHideEmpty = false;
    bool ServerFilterHideFull = false;
    std::int32_t ServerFilterMaxPing = 0;
    bool ServerFilter469 = false;
    tk::FixedText<101> FavFilterText;    // 100 characters
    tk::FixedText<40> FavFilterGameType; // 39 characters
    bool FavFilterHideEmpty = false;
    bool FavFilterHideFull = false;
    std::int32_t FavFilterMaxPing = 0;
    bool FavFilter469 = false;

private:
    static constexpr std::array<tk::Color, 32> filledPlayerColors() {
        std::array<tk::Color, 32> a{};
        for (auto& c : a) {
            c = 0xC0C0C0;
        }
        return a;
    }
};

// The three local UDP ports (refresh, status query, ping sweep) from the
// first one. Three consecutive ports must fit; anything else takes the
// default.
[[nodiscard]] constexpr std::array<std::uint16_t, 3> localUdpPorts(std::int32_t first) {
    if (first < 1 || first > 65533) {
        first = kDefaultLocalPort;
    }
    const auto p = static_cast<std::uint16_t>(first);
    return {p, static_cast<std::uint16_t>(p + 1), static_cast<std::uint16_t>(p + 2)};
}

} // namespace cfg
