/*
 * Tests the master-server client over ServerListRig's fake TCP socket, clock and message list. A
 * master may greet with "\basic\\secure\" and a challenge. The client answers with a validate
 * string followed by the list request, or sends the plain request once no whole greeting has come
 * after one second. The "\ip\" entries up to the "\final\" marker become masterList and the
 * caption, can be saved to master.dat, and start one ping sweep. The tests also check that any
 * cutting of the bytes gives the same result, the bounds on reply size and list length, the
 * silence and deadline timers, and cancelling and failures.
 */
#include "ServerListRig.h"

#include "query/ReplyText.h"
#include "serverlist/MasterHandshake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using serverlist::MasterClient;
using testing_serverlist::ServerListRig;

// The answer expected to the challenge ABCDEF that every greeting here uses; the validate value is
// taken as given.
const std::string kAnswer = "\\gamename\\ut\\location\\0\\validate\\5OOIQ5Ha\\final\\";
const std::string kRequest = "\\list\\\\gamename\\ut\\final\\";
// The plain request lacks the trailing backslash of kRequest, which makes it 24 bytes.
const std::string kPlainRequest = "\\list\\\\gamename\\ut\\final";
const std::string kTwoServers = "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\";
// The failure text the client shows; failed() adds the reason in parentheses.
const std::string kFailed = "Fehler beim Verbinden mit dem Master Server";

std::string failed(const std::string& reason) {
    return kFailed + " (" + reason + ")";
}

// The entries of the list as "host:port".
std::vector<std::string> entries(const MasterClient& master) {
    // Only the first masterCount entries are read, whatever masterList's own size.
    std::vector<std::string> out;
    for (int i = 0; i < master.masterCount; ++i) {
        const auto& e = master.masterList[static_cast<std::size_t>(i)];
        out.push_back(e.host.str() + ":" + e.port.str());
    }
    return out;
}

// However the greeting is cut, the answer and request go out together only once the challenge is
// whole. The one-second fallback then sends nothing more, and the list that follows gives one
// sweep.
TEST(MasterHandshake, AGreetingIsAnsweredAndIsNoPartOfTheList) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {"without final", {"\\basic\\\\secure\\ABCDEF"}},
        {"with final", {"\\basic\\\\secure\\ABCDEF\\final\\"}},
        {"cut before the challenge", {"\\basic\\\\sec", "ure\\ABC", "DEF"}},
        {"cut inside the challenge", {"\\basic\\\\secure\\ABCDE", "F\\final\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerListRig rig;
        rig.connect();
        // Every chunk but the last leaves the challenge incomplete, so nothing may be sent yet.
        for (std::size_t i = 0; i + 1 < c.chunks.size(); ++i) {
            rig.receive(c.chunks[i]);
            EXPECT_EQ(rig.tcp().sent, "") << "answered a greeting whose challenge is not whole";
        }
        rig.receive(c.chunks.back());
        EXPECT_EQ(rig.tcp().sent, kAnswer + kRequest);
        EXPECT_EQ(rig.caption(), "Servers: Receiving...");
        EXPECT_EQ(rig.sweeps, 0);
        // The one-second fallback does not send the request again.
        rig.platform.clock.advance(5000);
        EXPECT_EQ(rig.tcp().sent, kAnswer + kRequest);

        rig.receive(kTwoServers);
        EXPECT_EQ(rig.master().masterCount, 2);
        EXPECT_EQ(rig.master().lastMasterReply, kTwoServers);
        EXPECT_EQ(rig.sweeps, 1);
        EXPECT_TRUE(rig.platform.messages.empty());
    }
}

// A greeting's "\final\" split across reads still belongs to the greeting. It must not end an
// empty list or start a sweep.
TEST(MasterHandshake, TheGreetingsOwnFinalBelongsToItWhereverTheCutFalls) {
    // The greeting's "\final\" in reads of its own: no empty list, no second
    // sweep, and nothing to save until the list has come.
    const std::vector<std::vector<std::string>> cuts = {
        {"\\basic\\\\secure\\ABCDEF", "\\final\\"},
        {"\\basic\\\\secure\\ABCDEF\\", "final\\"},
        {"\\basic\\\\secure\\ABCDEF\\fi", "nal\\"},
        {"\\basic\\\\secure\\ABCDEF", "\\fin", "al", "\\"},
    };
    for (const auto& chunks : cuts) {
        SCOPED_TRACE(chunks.front() + " | " + chunks[1]);
        ServerListRig rig;
        rig.connect();
        for (const std::string& chunk : chunks) {
            rig.receive(chunk);
        }
        EXPECT_EQ(rig.tcp().sent, kAnswer + kRequest);
        EXPECT_EQ(rig.sweeps, 0);
        EXPECT_EQ(rig.caption(), "Servers: Receiving...");
        // Saving before any list has come writes no master.dat. Any message the save shows is
        // cleared, so the later check sees only the list's.
        rig.actSaveServers.execute();
        EXPECT_FALSE(std::filesystem::exists(rig.folder.file("master.dat")));
        rig.platform.messages.clear();

        rig.receive(kTwoServers);
        EXPECT_EQ(rig.sweeps, 1);
        EXPECT_EQ(rig.caption(), "Servers: 2");
        EXPECT_EQ(rig.master().lastMasterReply, kTwoServers);
        EXPECT_TRUE(rig.platform.messages.empty());
    }

    // A greeting without a final of its own, and the list right behind it.
    ServerListRig rig;
    rig.connect();
    rig.receive("\\basic\\\\secure\\ABCDEF");
    rig.receive("\\i");
    rig.receive("p\\192.0.2.1:7778\\final\\");
    EXPECT_EQ(entries(rig.master()), std::vector<std::string>{"192.0.2.1:7778"});
    EXPECT_EQ(rig.sweeps, 1);
}

TEST(MasterHandshake, AMasterThatDoesNotCompleteItsGreetingInOneSecondGetsThePlainRequest) {
    // Nothing at all, the start of a greeting, or a challenge cut short.
    for (const char* start : {"", "\\", "\\basic\\\\", "\\basic\\\\secure\\AB"}) {
        SCOPED_TRACE(start);
        ServerListRig rig;
        rig.connect();
        if (*start != '\0') {
            rig.receive(start);
        }
        // The fallback fires at exactly 1000 ms: nothing at 999, the plain request at 1000.
        rig.platform.clock.advance(999);
        EXPECT_EQ(rig.tcp().sent, "");
        rig.platform.clock.advance(1);
        EXPECT_EQ(rig.tcp().sent, kPlainRequest);
        EXPECT_EQ(rig.tcp().sent.size(), 24U);
        rig.platform.clock.advance(5000);
        EXPECT_EQ(rig.tcp().sent.size(), 24U) << "the request goes out once";

        rig.receive("\\ip\\192.0.2.1:7778\\final\\");
        EXPECT_EQ(entries(rig.master()), std::vector<std::string>{"192.0.2.1:7778"});
        EXPECT_EQ(rig.caption(), "Servers: 1");
        EXPECT_TRUE(rig.platform.messages.empty());
    }
}

TEST(MasterHandshake, AMasterThatSpeaksFirstWithoutAGreetingGetsThePlainRequest) {
    ServerListRig rig;
    rig.connect();
    rig.receive("\\"); // could still be a greeting
    // "ip\" after "\" shows this is no greeting, so the plain request goes out at once rather than
    // after a second.
    rig.receive("ip\\192.0.2.1:7778\\final\\");
    EXPECT_EQ(rig.tcp().sent, kPlainRequest);
    EXPECT_EQ(entries(rig.master()), std::vector<std::string>{"192.0.2.1:7778"});
    rig.platform.clock.advance(5000);
    EXPECT_EQ(rig.tcp().sent.size(), 24U);
}

TEST(MasterHandshake, ARequestThatCannotBeSentIsReportedAndEndsTheQuery) {
    // The connection is gone by the time the request would go out.
    const std::string cannotSend = "Query konnte nicht an Master Server gesendet werden!";
    ServerListRig silent;
    silent.actQueryMaster.execute();
    // masterconConnect runs on a socket that never connected, so the fallback's send at 1000 ms
    // fails. That ends the query with a message that also becomes the caption.
    silent.master().masterconConnect(); // the socket never got connected
    silent.platform.clock.advance(1000);
    EXPECT_EQ(silent.platform.messages, std::vector<std::string>{cannotSend});
    EXPECT_FALSE(silent.master().querying());
    EXPECT_EQ(silent.caption(), cannotSend);

    ServerListRig greeted;
    greeted.actQueryMaster.execute();
    greeted.master().masterconConnect();
    // Here the greeting's answer is what fails to send. 120 s later there is still one message, so
    // no later timer reports again.
    greeted.master().masterconRead("\\basic\\\\secure\\ABCDEF\\final\\");
    EXPECT_EQ(greeted.platform.messages, std::vector<std::string>{cannotSend});
    greeted.platform.clock.advance(120000);
    EXPECT_EQ(greeted.platform.messages.size(), 1U);
}

// Runs one query on a fresh rig with the stream cut into the given chunks.
struct Outcome {
    std::vector<std::string> list;
    std::optional<std::string> reply;
    std::string sent;
    int sweeps = 0;
    int closes = 0;
    std::string caption;
    std::vector<std::string> messages;

    bool operator==(const Outcome&) const = default;
};

// Feeds the stream to a fresh rig in chunks of the given sizes. Callers pass sizes summing to the
// stream's length.
Outcome run(const std::string& stream, const std::vector<std::size_t>& sizes) {
    ServerListRig rig;
    rig.connect();
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        rig.receive(std::string_view(stream).substr(at, size));
        at += size;
    }
    return {entries(rig.master()), rig.master().lastMasterReply,
            rig.tcp().sent,        rig.sweeps,
            rig.tcp().closes,      rig.caption(),
            rig.platform.messages};
}

// Every stream is fed whole, then one byte at a time, then in 40 random cuttings, and each must
// give the same Outcome. The reply is kept up to its first "\final\" after any greeting, and later
// bytes are ignored.
TEST(MasterReply, TheSameBytesGiveTheSameListForEveryCut) {
    const std::string list = "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\";
    const std::string after = "\\ip\\192.0.2.99:7778\\final\\"; // past the end marker
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"greeting with final",
         "\\basic\\\\secure\\ABCDEF\\final\\" + list + after,
         {"192.0.2.10:7778", "192.0.2.11:7778"}},
        {"greeting without final",
         "\\basic\\\\secure\\ABCDEF" + list + after,
         {"192.0.2.10:7778", "192.0.2.11:7778"}},
        {"no greeting", list + after, {"192.0.2.10:7778", "192.0.2.11:7778"}},
        {"two lists in a row",
         "\\ip\\1.2.3.4:7778\\final\\\\ip\\5.6.7.8:7778\\final\\",
         {"1.2.3.4:7778"}},
        {"an empty list", "\\basic\\\\secure\\ABCDEF\\final\\\\final\\" + after, {}},
    };
    // The fixed seed makes the random cuttings the same on every run.
    std::mt19937 random(18);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome whole = run(c.stream, {c.stream.size()});
        EXPECT_EQ(whole.list, c.entries);
        EXPECT_EQ(whole.sweeps, 1);
        EXPECT_EQ(whole.closes, 1) << "the end marker ends the connection";
        EXPECT_TRUE(whole.messages.empty());
        ASSERT_TRUE(whole.reply.has_value());
        EXPECT_TRUE(whole.reply->ends_with("\\final\\"));
        EXPECT_EQ(whole.reply->find("192.0.2.99"), std::string::npos) << "kept past its end";

        EXPECT_EQ(run(c.stream, std::vector<std::size_t>(c.stream.size(), 1)), whole)
            << "one byte at a time";
        for (int round = 0; round < 40; ++round) {
            std::vector<std::size_t> sizes;
            for (std::size_t left = c.stream.size(); left > 0;) {
                // Chunks of 1 to 12 bytes, the last clipped to what is left.
                const std::size_t size = std::min<std::size_t>(left, random() % 12 + 1);
                sizes.push_back(size);
                left -= size;
            }
            ASSERT_EQ(run(c.stream, sizes), whole) << "round " << round;
        }
    }
}

TEST(MasterReply, WhatComesAfterTheListChangesNothing) {
    // Five servers, then one more entry and an end marker seconds later.
    std::string five;
    for (int i = 1; i <= 5; ++i) {
        five += "\\ip\\192.0.2." + std::to_string(i) + ":7778";
    }
    five += "\\final\\";
    ServerListRig rig;
    rig.connectSecure();
    rig.receive(five);
    // The end marker closes the connection, so an entry and marker arriving 3 s later change
    // neither the list nor the saved reply.
    EXPECT_EQ(rig.tcp().closes, 1);
    EXPECT_FALSE(rig.list.mastercon.active());
    rig.platform.clock.advance(3000);
    rig.receive("\\ip\\192.0.2.6:7778\\final\\");
    EXPECT_EQ(rig.master().masterCount, 5);
    EXPECT_EQ(rig.sweeps, 1);
    EXPECT_EQ(rig.master().lastMasterReply, five);
    rig.actSaveServers.execute();
    // The saved file is the kept reply plus CRLF.
    EXPECT_EQ(rig.masterDat(), five + "\r\n");
    // The sweep of the five is done once their pings are out of time.
    rig.platform.clock.advance(1000);
    // A second on, none of the five has answered its ping.
    EXPECT_EQ(rig.caption(), "Servers: 0 of 5");
    rig.platform.clock.advance(query::kMaxRoundTrip);
    EXPECT_EQ(rig.caption(), "Servers: 0 of 5 \xE2\x80\x94 done");
    EXPECT_TRUE(rig.platform.messages.empty());
}

// totalBytes counts every byte received, the greeting included: 100 + 28 + 19 = 147, shown in
// status panel 2. masterReply holds only the list part so far.
TEST(MasterReply, ChunksCountTheBytesAndShowReceivingUntilTheEnd) {
    ServerListRig rig;
    rig.records.totalBytes = 100;
    rig.connect();
    rig.receive("\\basic\\\\secure\\ABCDEF\\final\\"); // 28 bytes
    rig.receive("\\ip\\192.0.2.10:7778");
    EXPECT_EQ(rig.caption(), "Servers: Receiving...");
    EXPECT_EQ(rig.master().masterCount, 0);
    EXPECT_FALSE(rig.master().lastMasterReply.has_value());
    EXPECT_EQ(rig.records.totalBytes, 100 + 28 + 19);
    EXPECT_EQ(rig.statusBar.panel(2).text, "147");
    EXPECT_EQ(rig.master().masterReply(), "\\ip\\192.0.2.10:7778");
}

// "\final\" alone gives 0 servers and still one sweep. One entry past kMasterListSize is cut,
// leaving 4000 entries. The last one kept is index 3999, that is 15 * 256 + 159, so 10.1.15.159.
// lastMasterReply keeps the whole text, and the working buffer is emptied.
TEST(MasterReply, EmptyAndOverfullListsAndOneCopyOfTheReply) {
    ServerListRig rig;
    rig.connectSecure();
    rig.receive("\\final\\");
    EXPECT_EQ(rig.caption(), "Servers: 0");
    EXPECT_EQ(rig.sweeps, 1);

    std::string big;
    for (int i = 0; i < serverlist::kMasterListSize + 1; ++i) {
        big += "\\ip\\10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ":7778";
    }
    big += "\\final\\";
    ServerListRig full;
    full.connectSecure();
    full.receive(big);
    EXPECT_EQ(full.master().masterCount, serverlist::kMasterListSize);
    EXPECT_EQ(full.caption(), "Servers: 4000");
    EXPECT_EQ(full.master().masterList.back().host.view(), "10.1.15.159");
    EXPECT_EQ(full.master().lastMasterReply, big);
    EXPECT_TRUE(full.master().masterReply().empty()) << "the reply is held once";
}

TEST(MasterReply, AMasterThatSendsMoreThanAListIsGivenUp) {
    // A stream without an end marker, in reads of 4 KB.
    ServerListRig rig;
    rig.connectSecure();
    const std::string entry = "\\ip\\192.0.2.10:7778";
    std::string block;
    // Each entry is 19 bytes, so 216 of them make a 4104-byte block, the first size of at least
    // 4096.
    while (block.size() < 4096) {
        block += entry;
    }
    for (int i = 0; i < 100; ++i) {
        rig.receive(block);
        // The working buffer never grows past kMaxReplyBytes while the reads keep coming.
        EXPECT_LE(rig.master().masterReply().size(), MasterClient::kMaxReplyBytes);
    }
    EXPECT_EQ(rig.platform.messages,
              std::vector<std::string>{failed("the master sent more than a server list")});
    EXPECT_EQ(rig.caption(), failed("the master sent more than a server list"));
    EXPECT_EQ(rig.tcp().closes, 1);
    EXPECT_EQ(rig.master().masterCount, 0);
    EXPECT_EQ(rig.sweeps, 0);
    EXPECT_FALSE(rig.master().lastMasterReply.has_value());

    // A list whose end marker lies within the bound is taken, in any cut.
    std::string fits;
    // Entries are added while the list plus the 7-byte "\final\" stays within kMaxReplyBytes.
    while (fits.size() + entry.size() + 7 <= MasterClient::kMaxReplyBytes) {
        fits += entry;
    }
    fits += "\\final\\";
    ServerListRig edge;
    edge.connectSecure();
    // The cut falls inside "\final\". The bytes after the marker come in the same read and do not
    // count against the bound. The list holds more entries than fit, so it is cut to
    // kMasterListSize.
    edge.receive(fits.substr(0, fits.size() - 3));
    edge.receive(fits.substr(fits.size() - 3) + "trailing bytes");
    EXPECT_EQ(edge.sweeps, 1);
    EXPECT_EQ(edge.master().masterCount, serverlist::kMasterListSize);
    EXPECT_TRUE(edge.platform.messages.empty());
}

TEST(MasterReply, AMasterThatClosesBeforeItsListSaysWhy) {
    // A wrong validate (closed after the greeting), and a list cut off.
    for (const char* received : {"", "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:77"}) {
        SCOPED_TRACE(received);
        ServerListRig rig;
        rig.connectSecure();
        rig.receive(received);
        // A disconnect before the end marker fails the query with its reason. 120 s later still
        // only one message appears, so no timer reports again.
        rig.list.mastercon.notifyDisconnected();
        const std::string text = failed("the master closed the connection before sending its list");
        EXPECT_EQ(rig.platform.messages, std::vector<std::string>{text});
        EXPECT_EQ(rig.caption(), text);
        EXPECT_EQ(rig.master().masterCount, 0);
        EXPECT_EQ(rig.sweeps, 0);
        EXPECT_FALSE(rig.master().lastMasterReply.has_value());
        EXPECT_FALSE(rig.master().querying());
        rig.platform.clock.advance(120000);
        EXPECT_EQ(rig.platform.messages.size(), 1U);
    }
}

TEST(MasterReply, ASilentOrSlowMasterIsGivenUp) {
    // Accepts, says nothing, and stays silent after the plain request.
    ServerListRig silent;
    silent.connect();
    silent.platform.clock.advance(1000);
    ASSERT_EQ(silent.tcp().sent, kPlainRequest);
    // Silence counts from the plain request sent at 1000 ms: still waiting at kSilenceMs - 1,
    // failed one millisecond later.
    silent.platform.clock.advance(MasterClient::kSilenceMs - 1);
    EXPECT_TRUE(silent.platform.messages.empty());
    EXPECT_TRUE(silent.master().querying());
    silent.platform.clock.advance(1);
    EXPECT_EQ(silent.platform.messages,
              std::vector<std::string>{failed("the master sent nothing for 30 seconds")});
    EXPECT_EQ(silent.tcp().closes, 1);
    EXPECT_FALSE(silent.master().querying());

    // Sends a little every 20 seconds, never its whole list.
    ServerListRig slow;
    slow.connectSecure();
    // Bytes at 20 s and 40 s keep the silence timer from firing. The overall deadline still ends
    // the query at kDeadlineMs, and nothing of the partial list is kept.
    for (int i = 0; i < 2; ++i) {
        slow.platform.clock.advance(20000);
        slow.receive("\\ip\\192.0.2.1:7778");
    }
    EXPECT_TRUE(slow.platform.messages.empty());
    slow.platform.clock.advance(MasterClient::kDeadlineMs - 40000);
    EXPECT_EQ(slow.platform.messages,
              std::vector<std::string>{
                  failed("the master did not send its whole list within 60 seconds")});
    EXPECT_EQ(slow.master().masterCount, 0);

    // Never accepts the connection.
    ServerListRig unreachable;
    unreachable.actQueryMaster.execute();
    // A connection that is never accepted is given up at the same deadline and closed once.
    unreachable.platform.clock.advance(MasterClient::kDeadlineMs);
    EXPECT_EQ(unreachable.platform.messages,
              std::vector<std::string>{failed("no connection within 60 seconds")});
    EXPECT_EQ(unreachable.tcp().closes, 1);
}

// A new query opens the connection to the rig's master on 28900. It empties the count, the working
// reply and the server table, keeping only the header row, and it keeps lastMasterReply.
TEST(QueryMaster, EmptiesTheListAndShowsTheConnection) {
    ServerListRig rig;
    rig.master().masterCount = 5;
    rig.master().masterReply() = "old";
    rig.master().lastMasterReply = "kept";
    rig.records.serverRows = 3;
    rig.servertable.setRow(1, {"", "A server", "CTF", "Face", "1/8", "50"});
    // A cell at row 3999 is set although serverRows is 3; the query must clear it too.
    rig.servertable.setCell(1, 3999, "last");
    rig.servertable.setCell(1, 0, "Server");

    rig.actQueryMaster.execute();
    EXPECT_EQ(rig.tcp().opens, 1);
    EXPECT_EQ(rig.tcp().openedHost, "master.example.net");
    EXPECT_EQ(rig.tcp().openedPort, 28900);
    EXPECT_EQ(rig.caption(), "Connecting to master.example.net:28900\xE2\x80\xA6");
    EXPECT_TRUE(rig.master().querying());
    EXPECT_EQ(rig.master().masterCount, 0);
    EXPECT_EQ(rig.master().masterReply(), "");
    EXPECT_EQ(rig.master().lastMasterReply, "kept");
    EXPECT_EQ(rig.records.serverRows, 0);
    EXPECT_EQ(rig.servertable.cell(1, 1), "");
    EXPECT_EQ(rig.servertable.cell(4, 1), "");
    EXPECT_EQ(rig.servertable.cell(1, 3999), "");
    EXPECT_EQ(rig.servertable.cell(1, 0), "Server") << "the header stays";
    EXPECT_TRUE(rig.platform.messages.empty());

    rig.list.mastercon.notifyConnected();
    EXPECT_EQ(rig.caption(), "Servers: Receiving...");
}

TEST(QueryMaster, AQueryUnderWayIsCancelledByQueryOrStop) {
    struct Case {
        const char* name;
        void (*before)(ServerListRig&);
        // A member pointer to the action that is run once the case's before step has set the rig
        // up.
        tk::Action ServerListRig::*command;
    };
    const auto connecting = [](ServerListRig& rig) { rig.actQueryMaster.execute(); };
    const auto receiving = [](ServerListRig& rig) {
        rig.connectSecure();
        rig.receive("\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\fi");
    };
    const Case cases[] = {
        {"connecting, query again", connecting, &ServerListRig::actQueryMaster},
        {"connecting, stop querying", connecting, &ServerListRig::actStopMaster},
        {"receiving, query again", receiving, &ServerListRig::actQueryMaster},
        {"receiving, stop querying", receiving, &ServerListRig::actStopMaster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerListRig rig;
        c.before(rig);
        (rig.*c.command).execute();
        EXPECT_EQ(rig.tcp().closes, 1);
        // Running Query again while a query is under way opens nothing new; it cancels, just as
        // Stop does.
        EXPECT_EQ(rig.tcp().opens, 1);
        EXPECT_FALSE(rig.list.mastercon.active());
        EXPECT_FALSE(rig.master().querying());
        EXPECT_EQ(rig.master().masterCount, 0);
        EXPECT_EQ(rig.caption(), "Servers: 0 \xE2\x80\x94 query cancelled");
        EXPECT_EQ(rig.actStopMaster.caption(), "Stop querying");
        EXPECT_FALSE(rig.list.pingtimer.enabled());
        rig.platform.clock.advance(120000);
        EXPECT_EQ(rig.sweeps, 0);
        EXPECT_TRUE(rig.platform.messages.empty());

        // The next use starts a new query, which waits for its own greeting.
        rig.connect();
        EXPECT_EQ(rig.tcp().opens, 2);
        // In the receiving cases "nal\" would complete the old "\fi". The new query must not take
        // it as the end of a list.
        rig.receive("nal\\");
        EXPECT_EQ(rig.sweeps, 0) << "the rest of the old reply is no greeting's answer";
    }
}

TEST(QueryMaster, AFailedConnectionIsReportedWithTheSystemsReason) {
    ServerListRig noHost;
    // With no host, nothing is opened, and the message has no reason in parentheses.
    noHost.list.mastercon.setHost("");
    noHost.actQueryMaster.execute();
    EXPECT_EQ(noHost.tcp().opens, 0);
    EXPECT_EQ(noHost.platform.messages,
              std::vector<std::string>{"Fehler beim Verbinden mit Masterserver"});

    ServerListRig atOnce;
    // An open that fails at once reports the system's reason under its own wording, which differs
    // from the one for later errors.
    atOnce.tcp().failOpen = "Host not found";
    atOnce.actQueryMaster.execute();
    EXPECT_EQ(atOnce.platform.messages,
              std::vector<std::string>{"Fehler beim Verbinden mit Masterserver (Host not found)"});
    EXPECT_FALSE(atOnce.master().querying());
    EXPECT_EQ(atOnce.caption(), atOnce.platform.messages[0]);

    // An error while connecting, and one in the middle of a reply: the
    // message with the reason, and what came so far is kept but never read.
    ServerListRig refused;
    refused.actQueryMaster.execute();
    refused.list.mastercon.notifyError("Connection refused");
    EXPECT_EQ(refused.platform.messages,
              std::vector<std::string>{
                  "Fehler beim Verbinden mit dem Master Server (Connection refused)"});
    EXPECT_EQ(refused.caption(), refused.platform.messages[0]);

    ServerListRig lost;
    lost.connectSecure();
    lost.receive("\\ip\\192.0.2.10:7778");
    lost.list.mastercon.notifyError("Connection reset by peer");
    EXPECT_EQ(lost.platform.messages, std::vector<std::string>{failed("Connection reset by peer")});
    // The bytes received so far stay in masterReply, but no list is made from them and no sweep
    // starts.
    EXPECT_EQ(lost.master().masterReply(), "\\ip\\192.0.2.10:7778");
    EXPECT_EQ(lost.master().masterCount, 0);
    EXPECT_EQ(lost.sweeps, 0);

    // An error before the master spoke stops the wait for its greeting.
    ServerListRig silent;
    // An error before any greeting stops the one-second fallback, so no plain request goes out
    // afterwards.
    silent.connect();
    silent.list.mastercon.notifyError("Connection reset by peer");
    silent.platform.clock.advance(120000);
    EXPECT_EQ(silent.platform.messages.size(), 1U);
    EXPECT_EQ(silent.tcp().sent, "");
}

} // namespace
