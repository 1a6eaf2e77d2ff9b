// The status reply: whatever a server sends, the parse of a reply is the
// same whether or not another reply was parsed before it (nothing of an
// earlier reply survives), the same when repeated, and stays within the
// player slots; the reply assembly holds no more than its bounds, whatever
// datagrams come.

#include "FuzzCheck.h"
#include "query/Records.h"
#include "query/ReplyAssembly.h"
#include "query/StatusParser.h"

#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kTickNow = 200000;
constexpr query::PlayerProperties kEverything{true, true, true, true};

// A busy reply, parsed before the input in one of the runs.
const std::string& earlierReply() {
    static const std::string reply = [] {
        std::string r = "\\hostname\\Earlier\\hostport\\7777\\gamever\\469\\gametype\\CTFGame"
                        "\\maptitle\\Face\\mapname\\CTF-Face\\numplayers\\8\\maxplayers\\16"
                        "\\timelimit\\20\\fraglimit\\30\\tournament\\false\\TimeSeconds\\12.5"
                        "\\echo\\ping_199000|3";
        for (int i = 0; i < 9; ++i) {
            const std::string n = std::to_string(i);
            const std::string p = std::to_string(i + 2);
            r += "\\player_" + n + "\\Player " + n + "\\frags_" + n + "\\5\\ping_" + n +
                 "\\40\\team_" + n + "\\1\\mesh_" + n + "\\Male Commando\\skin_" + n +
                 "\\Skin\\face_" + n + "\\Face\\ngsecret_" + n + "\\true\\health_" + p +
                 "\\100\\spree_" + p + "\\3\\weapon_" + p + "\\Botpack.ShockRifle\\inventory_" + p +
                 "\\Botpack.UT_Shieldbelt";
        }
        return r + "\\final\\";
    }();
    return reply;
}

std::string describe(const query::ServerEntry& e) {
    std::string s;
    for (const std::string_view text :
         {e.hostname.view(), e.address.view(), e.hostport.view(), e.gamever.view(),
          e.minnetver.view(), e.gametype.view(), e.gamestyle.view(), e.mapname.view(),
          e.maptitle.view(), e.friendlyfire.view(), e.maxteams.view(), e.tournament.view(),
          e.goalteamscore.view(), e.balanceteams.view()}) {
        s.append(text).push_back('|');
    }
    for (const std::int32_t n : {e.numplayers, e.maxplayers, e.ping, e.TimeSeconds, e.timelimit,
                                 e.fraglimit, e.echoSlot, std::int32_t{e.responded}}) {
        s += std::to_string(n) + "|";
    }
    return s;
}

std::string describe(const query::PlayerRecord& p) {
    std::string s;
    for (const std::string_view text :
         {p.name.view(), p.mesh.view(), p.skin.view(), p.face.view(), p.ngsecret.view(),
          p.health.view(), p.weapon.view(), p.inventory.view()}) {
        s.append(text).push_back('|');
    }
    for (const std::int32_t n : {p.ping, p.team, p.frags, p.spree}) {
        s += std::to_string(n) + "|";
    }
    return s;
}

// What a parse leaves for the display: the server and its players.
std::string parsed(const query::ServerRecords& r) {
    fuzzcheck::check(r.playerEnd >= 0 && r.playerEnd <= query::kPlayerSlots,
                     "the players stay within their slots");
    std::string s = describe(r.currentServer) + "#" + std::to_string(r.playerEnd);
    for (int i = 1; i < r.playerEnd; ++i) {
        s += "#" + describe(r.players[static_cast<std::size_t>(i)]);
    }
    return s;
}

// The records as before any reply.
void clearParse(query::ServerRecords& r) {
    r.currentServer = {};
    r.players = {};
    r.playerEnd = 0;
    r.watchSlot = 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzcheck::bytes(data, size);

    // Two sets of records for the whole run (they are large): the parse
    // touches the watched server and its players only.
    static const auto fresh = std::make_unique<query::ServerRecords>();
    static const auto used = std::make_unique<query::ServerRecords>();
    clearParse(*fresh);
    query::ParseStatus(text, kEverything, kTickNow, *fresh);
    const std::string once = parsed(*fresh);
    query::ParseStatus(text, kEverything, kTickNow, *fresh);
    fuzzcheck::check(parsed(*fresh) == once, "parsing the same reply again gives the same");

    clearParse(*used);
    query::ParseStatus(earlierReply(), kEverything, kTickNow, *used);
    query::ParseStatus(text, kEverything, kTickNow, *used);
    fuzzcheck::check(parsed(*used) == once, "nothing of an earlier reply survives a parse");

    // The same bytes as datagrams (split at their zero bytes), with a new
    // query every few of them.
    query::ReplyAssembly assembly;
    std::size_t start = 0;
    for (int n = 1; start <= text.size(); ++n) {
        const std::size_t zero = std::min(text.find('\0', start), text.size());
        if (assembly.add(text.substr(start, zero - start))) {
            fuzzcheck::check(assembly.reply().size() <= query::ReplyAssembly::kMaxBytes,
                             "a whole reply stays within its bound");
        }
        fuzzcheck::check(assembly.heldDatagrams() <= query::ReplyAssembly::kMaxDatagrams,
                         "the datagrams held stay within their bound");
        if (n % 5 == 0) {
            assembly.newQuery();
        }
        start = zero + 1;
    }
    return 0;
}
