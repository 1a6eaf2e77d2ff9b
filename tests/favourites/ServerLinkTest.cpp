#include "favourites/ServerLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace favourites {
// Readable failures.
void PrintTo(const ServerLink& link, std::ostream* os) {
    *os << "{" << link.address << ", " << link.port << ", \"" << link.name << "\"}";
}
// All three fields must match, so a name that was cut or trimmed wrongly fails the compare.
bool operator==(const ServerLink& a, const ServerLink& b) {
    return a.address == b.address && a.port == b.port && a.name == b.name;
}
} // namespace favourites

namespace {

using favourites::parseServerLink;
using favourites::ServerLink;

TEST(ServerLink, AddressesOnTheClipboard) {
    struct Case {
        const char* text;
        ServerLink link;
    };
    // A port that is no number or lies outside 1..65535 falls back to 7777, and leading zeros are
    // dropped. The scheme is read without regard to case, and a path or query after the host is
    // ignored. Only the first line counts. The name is trimmed at its ends but keeps its inner
    // spaces.
    const Case cases[] = {
        {"192.0.2.1:7777", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1:abc", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1:0", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1:65536", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1:-5", {"192.0.2.1", "7777", ""}},
        {"192.0.2.1:07790", {"192.0.2.1", "7790", ""}},
        // What "Copy to clipboard" writes comes back whole.
        {"unreal://192.0.2.1:7777 My server", {"192.0.2.1", "7777", "My server"}},
        {"UNREAL://ut.example.net:7790/?password=x  Clan  war ",
         {"ut.example.net", "7790", "Clan  war"}},
        {"unreal://ut.example.net/", {"ut.example.net", "7777", ""}},
        {"  localhost:7777\r\nanother line", {"localhost", "7777", ""}},
        {"\n\t203.0.113.155:2250 Fast Download Server\n",
         {"203.0.113.155", "2250", "Fast Download Server"}},
        // A LAN's host of one label, as the editor takes it, with a port or
        // as a link.
        {"utserver:7777", {"utserver", "7777", ""}},
        {"unreal://lan-box2:7790 LAN party", {"lan-box2", "7790", "LAN party"}},
        {"unreal://utserver", {"utserver", "7777", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseServerLink(c.text), std::optional<ServerLink>(c.link));
    }
}

// Refused are other schemes, dotted quads that are short, long or above 255, a last label of
// digits, and hyphens at a label's end. Underscores, non-ASCII letters and a single word without
// port or link are refused too.
TEST(ServerLink, TextsThatAreNoAddressAreRefused) {
    const char* cases[] = {
        "",
        "   \r\n",
        "Hello world",
        "see you at 8:30",
        "unreal://",
        ":7777",
        "http://192.0.2.1:7777",
        "192.0.2",
        "192.0.2.1.5",
        "256.0.2.1:7777",
        "1234.0.2.1",
        "server.123",
        "-bad.example.net",
        "bad-.example.net:7777",
        "under_score.example.net",
        "a-host-name-too-long.example.net", // 32 characters: no room in the field
        "\xC3\xA9t\xC3\xA9.example.net",
        "utserver", // a word alone
        "12345:7777",
        "Note: bring snacks",
        "-lan:7777",
    };
    for (const char* text : cases) {
        EXPECT_EQ(parseServerLink(text), std::nullopt) << text;
    }
}

TEST(ServerLink, CopyWritesAnUnrealLink) {
    query::ServerEntry entry;
    entry.hostname = "My server";
    entry.address = "192.0.2.1";
    entry.hostport = "7777";
    EXPECT_EQ(favourites::serverLinkText(entry), "unreal://192.0.2.1:7777 My server");
}

} // namespace
