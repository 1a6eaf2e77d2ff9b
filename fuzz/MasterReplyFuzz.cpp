// The master client on the fake backend, fed a master's bytes whole, one
// byte at a time and cut at random places: every way of cutting the same
// bytes gives the same list, the same requests and the same outcome, and the
// reply held never passes its bound.

#include "FuzzCheck.h"
#include "MasterClientRig.h"
#include "serverlist/MasterClient.h"
#include "serverlist/MasterReply.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using serverlist::MasterClient;

// The client, connected to a master.
struct Rig : fuzzrig::MasterClientRig {
    // Counts the calls of onListComplete, so a run can tell how many lists one query completed.
    int lists = 0;

    // Every rig starts in the same state: the query has been started and the socket reports a
    // connection before any byte arrives. Only this makes the outcomes of different cuts
    // comparable.
    Rig() : MasterClientRig("/nonexistent/master.dat") {
        master.onListComplete = [this] { ++lists; };
        socket.setHost("master.example.net");
        socket.setPort(28900);
        actQueryMaster.execute();
        socket.notifyConnected();
    }
    // The bound on the held reply is checked after every chunk, so a reply that passes it only
    // partway through a stream is caught too.
    void receive(std::string_view chunk) {
        socket.notifyRead(chunk);
        fuzzcheck::check(master.masterReply().size() <= MasterClient::kMaxReplyBytes,
                         "the reply held stays within its bound");
    }
};

// These are all the observable results of one stream. The defaulted == compares them member by
// member.
struct Outcome {
    std::vector<std::string> list;
    std::optional<std::string> reply;
    std::string sent;
    int lists = 0;
    bool querying = false;
    std::string caption;
    std::vector<std::string> messages;

    bool operator==(const Outcome&) const = default;
};

Outcome outcome(Rig& rig) {
    Outcome out;
    const MasterClient& m = rig.master;
    fuzzcheck::check(m.masterCount >= 0 && m.masterCount <= serverlist::kMasterListSize,
                     "the count stays within the list");
    out.list = rig.entries();
    out.reply = m.lastMasterReply;
    // The bytes the client wrote to its socket: the requests it sent.
    out.sent = rig.platform.tcp.at(&rig.socket)->sent;
    out.lists = rig.lists;
    out.querying = m.querying();
    out.caption = rig.count.caption();
    out.messages = rig.platform.messages;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream = fuzzcheck::bytes(data, size);

    Rig whole;
    whole.receive(stream);
    const Outcome expected = outcome(whole);
    // These properties are checked once, on the whole-stream run. The cut runs must then match it
    // exactly.
    fuzzcheck::check(expected.lists <= 1, "a query completes one list at most");
    if (expected.reply) {
        const std::string_view marker = serverlist::kEndMarker;
        // find returns the first marker. That it starts exactly marker.size() bytes before the end
        // means the reply has no earlier marker and nothing after its last one.
        fuzzcheck::check(expected.reply->size() >= marker.size() &&
                             expected.reply->find(marker) == expected.reply->size() - marker.size(),
                         "a list ends at its first end marker");
        fuzzcheck::check(!expected.querying, "a complete list ends the query");
    }

    Rig cut;
    fuzzcheck::Cuts cuts(stream);
    for (std::size_t at = 0; at < stream.size();) {
        // Chunks are 1 to 16 bytes, and the last one is clipped. For example, 20 bytes with draws
        // of 16 and 9 arrive as 16 bytes, then 4.
        const std::size_t n = std::min(stream.size() - at, cuts.next(16));
        cut.receive(stream.substr(at, n));
        at += n;
    }
    fuzzcheck::check(outcome(cut) == expected, "random cuts give what the whole stream gives");

    // The byte-at-a-time run is limited to streams of at most 512 bytes, so it stays within 512
    // receives.
    if (stream.size() <= 512) {
        Rig bytewise;
        for (std::size_t at = 0; at < stream.size(); ++at) {
            bytewise.receive(stream.substr(at, 1));
        }
        fuzzcheck::check(outcome(bytewise) == expected,
                         "one byte at a time gives what the whole stream gives");
    }
    return 0;
}
