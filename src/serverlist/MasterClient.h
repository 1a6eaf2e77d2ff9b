#pragma once

#include "query/Records.h"
#include "serverlist/MasterAddress.h"
#include "serverlist/MasterFile.h"
#include "serverlist/MasterMerge.h"
#include "serverlist/MasterQuery.h"
#include "serverlist/MasterReply.h"
#include "serverlist/ServerListControls.h"
#include "toolkit/Platform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/Timer.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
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
//
// Given several masters (setMasters), it asks all of them at once, each on
// a connection of its own, and merges their lists in the order they arrive,
// every server once. The first list starts the sweep; each later one adds
// the servers it alone knows. A master that fails costs only its line in the
// count's tooltip; only when none sends a list is the failure shown.
class MasterClient {
public:
    static constexpr int kGreetingWaitMs = MasterQuery::kGreetingWaitMs;
    static constexpr int kSilenceMs = MasterQuery::kSilenceMs;
    static constexpr int kDeadlineMs = MasterQuery::kDeadlineMs;
    static constexpr std::size_t kMaxReplyBytes = MasterQuery::kMaxReplyBytes;

    MasterClient(tk::Platform& platform, tk::TcpClientSocket& mastercon,
                 query::ServerRecords& records, ServerListControls controls,
                 std::filesystem::path masterFile = kMasterFile);
    MasterClient(const MasterClient&) = delete;
    MasterClient& operator=(const MasterClient&) = delete;

    // Installs the handlers of the connection, the timers and the actions.
    void wire();

    // The masters asked at once; none: the one master of mastercon. A query
    // under way for another set of masters ends.
    void setMasters(const std::vector<MasterAddress>& masters);
    [[nodiscard]] const std::vector<MasterAddress>& masters() const { return m_masters; }

    // "Query masterserver": empties the list and connects, or ends a query
    // under way.
    void actQueryMasterExecute();
    // The connection to the one master: see MasterQuery.
    void masterconConnect() { m_query.masterconConnect(); }
    void masterconRead(std::string_view chunk) { m_query.masterconRead(chunk); }
    // "Open serverlist" and "Save serverlist": the list file.
    void actOpenServersExecute();
    void actSaveServersExecute();
    // Appends the entries of text to masterList from masterCount on and
    // returns the new count.
    [[nodiscard]] int ParseMasterReply(std::string_view key, std::string_view text);

    // Whether a query is under way: connecting, or waiting for a list.
    [[nodiscard]] bool querying() const;
    // Whether the query under way has no list yet: "Stop querying" ends
    // the query then, and the sweep once there is one.
    [[nodiscard]] bool awaitingFirstList() const { return querying() && !m_listStarted; }
    // Ends a query under way ("Stop querying"); the list keeps what came.
    void cancelQuery();

    // Of the masters asked for the current list, what became of each; empty
    // for a list of the one master or from the file.
    [[nodiscard]] const std::vector<MasterOutcome>& outcomes() const { return m_outcomes; }
    // " from 3 of 4 masters" for a list of several masters, else empty.
    [[nodiscard]] std::string mastersText() const;

    [[nodiscard]] const std::filesystem::path& masterFile() const { return m_masterFile; }

    // The reply of the one master's query under way, greeting left out; what
    // a failed query received stays here, unread. A complete reply moves on
    // to lastMasterReply, so that it is held once.
    [[nodiscard]] std::string& masterReply() { return m_query.reply; }

    std::vector<MasterEntry> masterList;
    int masterCount = 0;
    // The last complete reply or opened file: what "Save serverlist" writes.
    // Of several masters: their merged list, as one reply.
    std::optional<std::string> lastMasterReply;
    // A list is complete (a reply or an opened file): the sweep starts.
    std::function<void()> onListComplete;
    // A later master's list added servers: the sweep takes them too.
    std::function<void()> onListGrew;
    // A master of several answered or failed: the count and its tooltip
    // change.
    std::function<void()> onOutcome;
    // The list was emptied for a new one: a sweep of the old one ends.
    std::function<void()> onListEmptied;

private:
    // One of several masters, with its own connection.
    struct Master {
        Master(tk::Platform& platform, const MasterAddress& address);
        tk::TcpClientSocket socket;
        MasterQuery query;
    };

    void emptyList();
    void startMasters();
    void masterAnswered(std::size_t index, const std::string& reply);
    void masterFailed(std::size_t index, const std::string& text);
    void outcomeChanged();
    void showFailure(const std::string& text);
    void endQueries();
    void listComplete();

    // The query of the one master (mastercon).
    MasterQuery m_query;
    tk::Platform& m_platform;
    query::ServerRecords& m_records;
    ServerListControls m_controls;
    std::filesystem::path m_masterFile;
    std::vector<MasterAddress> m_masters;
    std::vector<std::unique_ptr<Master>> m_connections;
    std::vector<MasterOutcome> m_outcomes;
    MasterMerge m_merge;
    // A list of this query reached the sweep.
    bool m_listStarted = false;
};
} // namespace serverlist
