#pragma once

#include "query/Records.h"
#include "serverlist/MasterFile.h"
#include "serverlist/MasterReply.h"
#include "serverlist/ServerListControls.h"
#include "toolkit/Platform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/Timer.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serverlist {

// The master server client: asks the master for its list over TCP, collects
// the reply into the master list, and keeps a reply in the list file.
//
// A query runs from "Query masterserver" to the first end marker of the
// reply, which completes the list and closes the connection, or to a failure
// (refused, lost, closed by the master, silent, too long, too much), which
// is shown with its reason and leaves the list empty.
class MasterClient {
public:
    // How long a connected master may take to complete its greeting before
    // the request goes out without one.
    static constexpr int kGreetingWaitMs = 1000;
    // How long a master may stay silent once the request is out.
    static constexpr int kSilenceMs = 30000;
    // How long a whole query may take, connecting included.
    static constexpr int kDeadlineMs = 60000;
    // The most bytes a reply may hold: a full list of 4000 entries of at most
    // 32 bytes each is about 130 KB.
    static constexpr std::size_t kMaxReplyBytes = 256 * 1024;

    MasterClient(tk::Platform& platform, tk::TcpClientSocket& mastercon,
                 query::ServerRecords& records, ServerListControls controls,
                 std::filesystem::path masterFile = kMasterFile);
    MasterClient(const MasterClient&) = delete;
    MasterClient& operator=(const MasterClient&) = delete;

    // Installs the handlers of the connection, the timers and the actions.
    void wire();

    // "Query masterserver": empties the list and connects, or ends a query
    // under way.
    void actQueryMasterExecute();
    // The connection is made: waits for the master's greeting.
    void masterconConnect();
    void masterconRead(std::string_view chunk);
    // The connection failed; reason is the system's text for it.
    void masterconError(const std::string& reason);
    void masterconDisconnect();
    // The master has not completed its greeting within kGreetingWaitMs.
    void greetingTimerTimer();
    // The master said nothing for kSilenceMs after the request.
    void silenceTimerTimer();
    // The query did not end within kDeadlineMs.
    void deadlineTimerTimer();
    // "Open serverlist" and "Save serverlist": the list file.
    void actOpenServersExecute();
    void actSaveServersExecute();
    // Appends the entries of text to masterList from masterCount on and
    // returns the new count.
    [[nodiscard]] int ParseMasterReply(std::string_view key, std::string_view text);

    // Whether a query is under way: connecting, or waiting for its list.
    [[nodiscard]] bool querying() const { return m_phase != Phase::Idle; }
    // Ends a query under way ("Stop querying"); the list stays empty.
    void cancelQuery();

    [[nodiscard]] const std::filesystem::path& masterFile() const { return m_masterFile; }

    std::vector<MasterEntry> masterList;
    int masterCount = 0;
    // The reply of the query under way, greeting left out; what a failed
    // query received stays here, unread. A complete reply moves on to
    // lastMasterReply, so that it is held once.
    std::string masterReply;
    // The last complete reply or opened file: what "Save serverlist" writes.
    std::optional<std::string> lastMasterReply;
    tk::Timer greetingTimer;
    tk::Timer silenceTimer;
    tk::Timer deadlineTimer;
    // A list is complete (a reply or an opened file): the sweep starts.
    std::function<void()> onListComplete;
    // The list was emptied for a new one: a sweep of the old one ends.
    std::function<void()> onListEmptied;

private:
    enum class Phase { Idle, Connecting, AwaitingGreeting, Receiving };
    enum class Took { More, Complete, TooMuch };

    void emptyList();
    bool sendRequest(std::string_view request);
    void requestSent();
    void collectReply(std::string_view data);
    [[nodiscard]] Took takeReply(std::string_view part);
    void replyComplete();
    void failQuery(std::string_view reason);
    void endConnection();
    void listComplete();

    tk::Platform& m_platform;
    tk::TcpClientSocket& m_mastercon;
    query::ServerRecords& m_records;
    ServerListControls m_controls;
    std::filesystem::path m_masterFile;
    Phase m_phase = Phase::Idle;
    std::string m_greeting; // the first bytes, until they are known
    // After a greeting: its own "\final\" may still come, in pieces; held
    // until it is whole or turns out to be the start of the reply.
    bool m_greetingFinalDue = false;
    std::string m_held;
    bool m_connecting = false;
    std::optional<std::string> m_failedAtOnce; // the reason
};

} // namespace serverlist
