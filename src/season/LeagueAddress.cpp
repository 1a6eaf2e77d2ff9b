#include "season/LeagueAddress.h"

#include "season/LibPq.h"
#include "toolkit/Ascii.h"

#include <algorithm>
#include <cctype>

namespace season {

namespace {

bool startsWithScheme(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) {
        return;
    }
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Masks the value after every "password" keyword followed by '=': up to
// the end of a quoted value, or up to a blank (or '&' in an address).
void maskKeywordValues(std::string& text, bool inAddress) {
    constexpr std::string_view kKey = "password";
    std::size_t from = 0;
    while (true) {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::size_t at = lower.find(kKey, from);
        if (at == std::string::npos) {
            return;
        }
        std::size_t i = at + kKey.size();
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        if (i >= text.size() || text[i] != '=') {
            from = at + kKey.size();
            continue;
        }
        ++i;
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        std::size_t end = i;
        if (end < text.size() && text[end] == '\'') {
            ++end;
            while (end < text.size() && text[end] != '\'') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
        } else {
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' &&
                   text[end] != '\n' && !(inAddress && text[end] == '&')) {
                ++end;
            }
        }
        if (end > i) {
            text.replace(i, end - i, kMaskedPassword);
        }
        from = i + kMaskedPassword.size();
    }
}

// Masks the password of "scheme://user:password@host" wherever an address
// stands in the text.
void maskAddressPasswords(std::string& text) {
    std::size_t from = 0;
    while (true) {
        const std::size_t scheme = text.find("://", from);
        if (scheme == std::string::npos) {
            return;
        }
        const std::size_t start = scheme + 3;
        std::size_t end = start;
        while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != ' ' &&
               text[end] != '\t' && text[end] != '\n' && text[end] != '"') {
            ++end;
        }
        const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= start && at < end) {
            const std::size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, kMaskedPassword);
                end = colon + 1 + kMaskedPassword.size();
            }
        }
        from = std::max(end, start);
    }
}

} // namespace

std::string maskPasswords(std::string_view text, std::string_view password) {
    std::string out(text);
    replaceAll(out, password, kMaskedPassword);
    maskAddressPasswords(out);
    maskKeywordValues(out, out.find("://") != std::string::npos);
    return out;
}

bool looksLikePostgres(std::string_view database) {
    const std::string_view text = tk::trimmed(database);
    return startsWithScheme(text) || text.find('=') != std::string_view::npos;
}

std::string LeagueConnection::option(std::string_view key) const {
    for (const auto& [k, v] : options) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

std::string LeagueConnection::describe() const {
    std::string user = option("user");
    std::string host = option("host");
    if (host.empty()) {
        host = option("hostaddr");
    }
    std::string text = (user.empty() ? "" : user + "@") + (host.empty() ? "localhost" : host);
    if (const std::string port = option("port"); !port.empty()) {
        text += ":" + port;
    }
    if (const std::string name = option("dbname"); !name.empty()) {
        text += "/" + name;
    }
    return maskPasswords(text, password);
}

std::optional<LeagueConnection> leagueConnectionOf(std::string_view database,
                                                   std::string_view password, std::string& error) {
    error.clear();
    const std::string text(tk::trimmed(database));
    if (text.empty()) {
        return std::nullopt;
    }
    if (!looksLikePostgres(text)) {
        error = "Database in [Archive]: \"" + maskPasswords(text, password) +
                "\" is not a PostgreSQL connection string (postgresql://user@host/dbname or "
                "host=... dbname=...); leave it empty for the local wars.db";
        return std::nullopt;
    }
#ifdef SKARVELL_HAVE_LIBPQ
    const LibPq* pq = libPq();
    if (pq == nullptr) {
        error = "Database in [Archive] names a PostgreSQL database, but libpq (Debian: libpq5) "
                "cannot be loaded";
        return std::nullopt;
    }
    char* why = nullptr;
    PQconninfoOption* parsed = pq->PQconninfoParse(text.c_str(), &why);
    if (parsed == nullptr) {
        std::string reason = why != nullptr ? std::string(tk::trimmed(why)) : "out of memory";
        if (why != nullptr) {
            pq->PQfreemem(why);
        }
        error = "Database in [Archive] is not a usable connection string: " +
                maskPasswords(reason, password);
        return std::nullopt;
    }
    LeagueConnection connection;
    bool passwordInside = false;
    for (const PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) {
            continue;
        }
        if (std::string_view(o->keyword) == "password") {
            passwordInside = true;
            continue;
        }
        connection.options.emplace_back(o->keyword, o->val);
    }
    pq->PQconninfoFree(parsed);
    if (passwordInside) {
        error = "Database in [Archive] holds a password; the password goes into "
                "DatabasePassword= (a secret, kept like the other secrets), never into the "
                "connection string";
        return std::nullopt;
    }
    const auto withDefault = [&](const char* key, std::string value) {
        if (connection.option(key).empty()) {
            connection.options.emplace_back(key, std::move(value));
        }
    };
    withDefault("connect_timeout", std::to_string(kConnectTimeoutS));
    withDefault("application_name", "skarvell");
    withDefault("gssencmode", "disable");
    // Texts go both ways as UTF-8, as the local database keeps them.
    connection.options.erase(
        std::remove_if(connection.options.begin(), connection.options.end(),
                       [](const auto& o) { return o.first == "client_encoding"; }),
        connection.options.end());
    connection.options.emplace_back("client_encoding", "UTF8");
    const std::string secret(tk::trimmed(password));
    if (!secret.empty()) {
        connection.options.emplace_back("password", secret);
        connection.password = secret;
    }
    return connection;
#else
    error = "Database in [Archive] names a PostgreSQL database, but this build has no "
            "PostgreSQL support";
    return std::nullopt;
#endif
}

} // namespace season
