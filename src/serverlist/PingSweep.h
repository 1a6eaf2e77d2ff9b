#pragma once

#include "query/InfoPing.h"
#include "query/Records.h"
#include "serverlist/MasterClient.h"
#include "serverlist/ServerListControls.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace serverlist {

// The ping sweep: sends every server of the master list a stamped "info"
// query, one per tick of pingtimer (a burst per pass at the fastest pace),
// and stores every answer that comes back in time in the next free slot of
// serverList and its row of servertable.
class PingSweep {
public:
    // The size of a ping datagram: the text, then zero bytes.
    static constexpr std::size_t kDatagramSize = query::kInfoPingSize;
    // The port used for a master entry whose port is not a number.
    static constexpr std::uint16_t kDefaultPort = 7778;
    static constexpr const char* kStopCaption = "Stop querying";
    static constexpr const char* kContinueCaption = "Continue querying";
    // At PingInterval 0: the pings sent in one pass of the loop at most, and
    // the milliseconds a burst may take before the rest waits a pass.
    static constexpr int kMaxBurst = 256;
    static constexpr std::uint32_t kMaxBurstMs = 4;

    PingSweep(tk::Platform& platform, tk::Timer& pingtimer, tk::UdpSocket& udpping,
              MasterClient& master, query::ServerRecords& records,
              const ServerListControls& controls, SweepControls sweepControls);
    PingSweep(const PingSweep&) = delete;
    PingSweep& operator=(const PingSweep&) = delete;

    // Installs the handlers of the timer, the socket, the table and
    // "Stop querying".
    void wire();

    // A new list is complete: sweeps it from its first entry.
    void start();
    // The list was emptied: the sweep of the old one ends, its pings
    // unanswered.
    void stop();
    // The list grew (a later master's list): the sweep goes on into the new
    // entries, also one that had reached the end; one stopped by the user
    // stays stopped. No entry is pinged twice.
    void more();
    // Shows how many servers answered of how many listed.
    void showCount();
    // One tick: pings the next listed server (at PingInterval 0 a burst of
    // the next ones), or ends the sweep.
    void pingtimerTimer();
    // One datagram on the ping socket.
    void udppingDataReceived(std::string_view datagram, const std::string& fromHost,
                             std::uint16_t fromPort);
    // "Stop querying" / "Continue querying": switches the sweep off or on,
    // from the first entry either way. While the master is being asked for
    // a list, "Stop querying" ends that query instead.
    void actStopMasterExecute();
    // A row of the table was selected (display row): watches its server.
    void servertableSelectCell(int row);
    // A double click on a cell: a header sorts by its column.
    void servertableDblClickCell(int row, int col);

    // The index into the master list of the next server to ping.
    int pingCursor = 0;
    // Makes serverList[slot] the watched server; set by the main window.
    std::function<void(int slot)> onWatch;
    // Runs after an answer has been stored in serverList[slot] and its row.
    std::function<void(int slot)> onStored;

private:
    // Pings the server at pingCursor and moves on.
    void pingNext();
    [[nodiscard]] bool answersOurPing(std::string_view target, const std::string& fromHost,
                                      std::uint16_t fromPort);
    void storeAnswer(std::string_view text, std::string_view address, std::int32_t ping);
    // The sweep reached the end of the list.
    void finish();
    // The last ping's answer or its time-out is in: the sweep is done.
    void settleIfAnswered();
    // The time of the last ping is up: pings still unanswered never will be.
    void answerTimeUp();
    // "Servers: k of n", and that the sweep is done once it is.
    [[nodiscard]] std::string countCaption() const;

    tk::Platform& m_platform;
    tk::Timer& m_pingtimer;
    tk::UdpSocket& m_udpping;
    MasterClient& m_master;
    query::ServerRecords& m_records;
    ServerListControls m_controls;
    SweepControls m_sweepControls;
    // Entries of the master list pinged and not yet answered, by the host text
    // their ping named in its echo and the port it went to ("host:port"): one
    // answer per ping is taken, and finding it grows neither with the list
    // nor with the servers on one address.
    std::unordered_multimap<std::string, int> m_awaiting;
    // The sweep went through the whole list; answers may still come.
    bool m_finished = false;
    // Every ping of the list is answered or out of time: the count says done.
    bool m_done = false;
    // The tick count of the latest ping sent.
    std::uint32_t m_lastSendTick = 0;
    // Ends the wait for the latest ping's answer once no answer can count.
    tk::Timer m_answerDeadline;
};

// The port of a master entry: its text read as a decimal number, the
// default port when that is not a port number.
[[nodiscard]] std::uint16_t pingPort(std::string_view portText);

} // namespace serverlist
