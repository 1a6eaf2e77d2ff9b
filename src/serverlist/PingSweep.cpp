#include "serverlist/PingSweep.h"

#include "query/InfoPing.h"
#include "query/ReceivedBytes.h"
#include "query/ReplyIndex.h"
#include "query/ReplyText.h"
#include "query/ServerTables.h"
#include "toolkit/HeapTuning.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace serverlist {

std::uint16_t pingPort(std::string_view portText) {
    const auto port = tk::parseInt(portText);
    if (!port || *port < 1 || *port > 65535) {
        return PingSweep::kDefaultPort;
    }
    return static_cast<std::uint16_t>(*port);
}

namespace {

// The key of a ping awaited: the host text its echo names and the port it
// went to. Servers that share an address (a lab, a hoster's machine) are
// told apart by the port without going through all of them.
std::string awaitKey(std::string_view host, std::uint16_t port) {
    std::string key(host);
    key += ':';
    key += tk::intText(port);
    return key;
}

} // namespace

PingSweep::PingSweep(tk::Platform& platform, tk::Timer& pingtimer, tk::UdpSocket& udpping,
                     MasterClient& master, query::ServerRecords& records,
                     const ServerListControls& controls, SweepControls sweepControls)
    : m_platform(platform), m_pingtimer(pingtimer), m_udpping(udpping), m_master(master),
      m_records(records), m_controls(controls), m_sweepControls(sweepControls),
      m_answerDeadline(platform, 0) {}

void PingSweep::wire() {
    m_pingtimer.onTimer = [this] { pingtimerTimer(); };
    m_udpping.onDataReceived = [this](std::string_view bytes, const std::string& fromHost,
                                      std::uint16_t fromPort) {
        udppingDataReceived(bytes, fromHost, fromPort);
    };
    m_sweepControls.actStopMaster.onExecute = [this] { actStopMasterExecute(); };
    m_answerDeadline.onTimer = [this] { answerTimeUp(); };
    m_controls.servertable.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
    m_controls.servertable.onSelectCell = [this](int, int row) { servertableSelectCell(row); };
    m_controls.servertable.onDblClickCell = [this](int col, int row) {
        servertableDblClickCell(row, col);
    };
}

void PingSweep::start() {
    pingCursor = 0;
    m_awaiting.clear();
    m_finished = false;
    m_done = false;
    m_answerDeadline.setEnabled(false);
    m_pingtimer.setEnabled(true);
}

void PingSweep::stop() {
    m_pingtimer.setEnabled(false);
    pingCursor = 0;
    m_awaiting.clear();
    m_finished = false;
    m_done = false;
    m_answerDeadline.setEnabled(false);
}

void PingSweep::more() {
    if (m_finished) {
        m_finished = false;
        m_done = false;
        m_answerDeadline.setEnabled(false);
        m_pingtimer.setEnabled(true);
    }
    showCount();
}

void PingSweep::showCount() {
    m_controls.lblNumServers.setCaption(countCaption());
}

void PingSweep::pingtimerTimer() {
    const int count = std::min(m_master.masterCount, static_cast<int>(m_master.masterList.size()));
    m_sweepControls.progPing.setMax(m_master.masterCount);
    // At the fastest pace every ping is due at once: a burst per pass of the
    // loop, bounded in number and time so the answers and the screen get
    // their turn between bursts. A paced sweep sends one per tick.
    const bool burst = m_pingtimer.interval() == tk::Timer::kEveryPass;
    const int most = burst ? kMaxBurst : 1;
    const std::uint32_t began = m_platform.tickCount();
    for (int sent = 0; sent < most; ++sent) {
        if (pingCursor < 0 || pingCursor >= count) {
            m_pingtimer.setEnabled(false);
            finish();
            return;
        }
        if (sent > 0 && m_platform.tickCount() - began >= kMaxBurstMs) {
            break;
        }
        pingNext();
    }
    m_sweepControls.progPing.setPosition(pingCursor - 1);
}

void PingSweep::pingNext() {
    const MasterEntry& entry = m_master.masterList[static_cast<std::size_t>(pingCursor)];
    std::string host = entry.host.str();
    const std::uint16_t port = pingPort(entry.port.view());
    m_udpping.setRemote(host, port);
    // Each datagram carries the time it is handed to the system, so that
    // its ping is the round trip on the wire, also late in a burst.
    const std::uint32_t now = m_platform.tickCount();
    if (m_udpping.send(query::infoPing(now, host))) {
        m_awaiting.emplace(awaitKey(host, port), pingCursor);
        m_lastSendTick = now;
    }
    ++pingCursor;
}

void PingSweep::finish() {
    m_finished = true;
    // A full bar, also for an empty list: every ping is out.
    tk::ProgressBar& bar = m_sweepControls.progPing;
    bar.setMax(std::max(m_master.masterCount, 1));
    bar.setPosition(bar.max());
    if (!m_awaiting.empty()) {
        // Done once the answers are in, or when the latest ping's answer
        // would come too late to count.
        const std::uint32_t waited = m_platform.tickCount() - m_lastSendTick;
        const std::uint32_t left =
            waited > query::kMaxRoundTrip ? 0 : query::kMaxRoundTrip - waited;
        m_answerDeadline.setInterval(static_cast<int>(left) + 1);
        m_answerDeadline.setEnabled(true);
    }
    settleIfAnswered();
}

void PingSweep::settleIfAnswered() {
    if (m_finished && !m_done && m_awaiting.empty()) {
        m_done = true;
        m_answerDeadline.setEnabled(false);
        // Thousands of answers were parsed into the table: what the parsing
        // freed goes back to the system.
        tk::giveBackFreeHeap();
    }
    m_controls.lblNumServers.setCaption(countCaption());
}

void PingSweep::answerTimeUp() {
    m_answerDeadline.setEnabled(false);
    if (!m_finished) {
        return;
    }
    // Answers that come now are out of time: their pings are given up.
    m_awaiting.clear();
    settleIfAnswered();
}

std::string PingSweep::countCaption() const {
    std::string caption = "Servers: " + tk::intText(m_records.serverRows) + " of " +
                          tk::intText(m_master.masterCount) + m_master.mastersText();
    if (m_done) {
        caption += " \xE2\x80\x94 done"; // an em dash
    }
    return caption;
}

bool PingSweep::answersOurPing(std::string_view target, const std::string& fromHost,
                               std::uint16_t fromPort) {
    if (target.empty()) {
        return false;
    }
    const auto [first, last] = m_awaiting.equal_range(awaitKey(target, fromPort));
    for (auto it = first; it != last; ++it) {
        const int index = it->second;
        if (index < 0 || index >= m_master.masterCount ||
            static_cast<std::size_t>(index) >= m_master.masterList.size()) {
            continue;
        }
        const MasterEntry& entry = m_master.masterList[static_cast<std::size_t>(index)];
        if (pingPort(entry.port.view()) == fromPort &&
            m_udpping.sameHost(std::string(target), fromHost)) {
            m_awaiting.erase(it);
            return true;
        }
    }
    return false;
}

void PingSweep::udppingDataReceived(std::string_view datagram, const std::string& fromHost,
                                    std::uint16_t fromPort) {
    const std::string_view text = query::infoAnswerText(datagram);
    query::countReceived(m_records, m_controls.statusBar, text.size());

    const query::EchoParts echo = query::splitEcho(query::echoValue(text));
    const std::uint32_t sendTick = echo.sendTick.value_or(query::kEchoDefaultTick);
    const std::uint32_t now = m_udpping.arrivalTick();
    if (query::answerInTime(now, sendTick) && answersOurPing(echo.target, fromHost, fromPort)) {
        // A full list has no slot left for this answer; the sweep goes on, as
        // the table stays usable and the user may stop it.
        if (m_records.serverRows + 1 < query::kServerListSlots) {
            storeAnswer(text, echo.target, query::echoPing(now, sendTick));
        }
        if (m_finished && !m_done) {
            settleIfAnswered();
        }
    }
    m_controls.servertable.setRowCount(std::max(m_master.masterCount, m_records.serverRows) + 1);
}

void PingSweep::storeAnswer(std::string_view text, std::string_view address, std::int32_t ping) {
    const int slot = ++m_records.serverRows;
    m_controls.lblNumServers.setCaption(countCaption());

    const query::ReplyIndex reply(text);
    query::ServerEntry& entry = m_records.serverList[static_cast<std::size_t>(slot)];
    entry.hostname = reply.value("hostname");
    entry.hostport = reply.value("hostport");
    query::readInfoAnswer(reply, entry);
    entry.address = address;
    entry.responded = true;
    entry.ping = ping;

    tk::StringGrid& table = m_controls.servertable;
    table.setRowCount(std::max({table.rowCount(), m_master.masterCount + 1, slot + 1}));
    const int row = table.displayRow(slot);
    if (row >= table.fixedRows()) {
        table.setRow(row, query::serverRowCells(entry));
    }
    if (onStored) {
        onStored(slot);
    }
}

void PingSweep::actStopMasterExecute() {
    if (m_master.awaitingFirstList()) {
        m_master.cancelQuery();
        return;
    }
    pingCursor = 0;
    m_finished = false;
    m_done = false;
    m_answerDeadline.setEnabled(false);
    m_pingtimer.setEnabled(!m_pingtimer.enabled());
    tk::Action& action = m_sweepControls.actStopMaster;
    action.setCaption(action.caption() == kStopCaption ? kContinueCaption : kStopCaption);
}

void PingSweep::servertableSelectCell(int row) {
    // The row shows the slot through the table's order: only the slot says
    // whether it holds an answer.
    const int rows = m_records.serverRows;
    if (m_records.warRecording || row < m_controls.servertable.fixedRows()) {
        return;
    }
    const int slot = m_controls.servertable.dataRow(row);
    if (slot < 1 || slot > rows || slot >= query::kServerListSlots) {
        return; // a row that shows no answer
    }
    if (onWatch) {
        onWatch(slot);
    }
}

void PingSweep::servertableDblClickCell(int row, int col) {
    if (row == 0 && col >= 1 && !m_records.warRecording) {
        m_controls.servertable.toggleSort(col);
    }
}

} // namespace serverlist
