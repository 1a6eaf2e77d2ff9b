#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace season {

// What stands in for a password in every message.
inline constexpr std::string_view kMaskedPassword = "****";

// The league database as the settings give it: [Archive] Database= (a
// PostgreSQL connection string, "postgresql://user@host:5432/league" or
// "host=db.example.org dbname=league user=skarvell") and the password,
// which is a secret of its own (DatabasePassword=, kept like the other
// secrets) and never part of the connection string.
struct LeagueConnection {
    // libpq's keywords and values, the password among them when there is
    // one, with this program's defaults for those the string leaves out:
    // connect_timeout (kConnectTimeoutS), application_name, client_encoding
    // (always UTF8), gssencmode=disable (no Kerberos set-up at each connect:
    // a league that uses it says gssencmode=prefer).
    std::vector<std::pair<std::string, std::string>> options;
    std::string password;

    // "skarvell@db.example.org:5432/league": for messages, without the
    // password.
    [[nodiscard]] std::string describe() const;
    [[nodiscard]] std::string option(std::string_view key) const;
};

// How long connecting may take per address of the server, in seconds,
// unless the string says otherwise.
inline constexpr int kConnectTimeoutS = 3;

// Whether the text names a PostgreSQL database rather than the local file:
// a postgresql:// or postgres:// address, or keyword=value pairs.
[[nodiscard]] bool looksLikePostgres(std::string_view database);

// The league of [Archive] Database=: nullopt without error for an empty one
// (the local wars.db); nullopt with the reason, the password masked, for
// one that cannot be used (not a connection string, a password written into
// it, no libpq on this system).
[[nodiscard]] std::optional<LeagueConnection>
leagueConnectionOf(std::string_view database, std::string_view password, std::string& error);

// The text with every password in it masked: the password itself wherever
// it occurs, the one of an address's "user:password@", and the value of
// password= (keyword form or an address's parameter).
[[nodiscard]] std::string maskPasswords(std::string_view text, std::string_view password = {});

} // namespace season
