#include "query/StatusQuery.h"

#include "query/QueryPort.h"
#include "query/ReplyText.h"
#include "query/StatusParser.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace query {

namespace {

// The echo a reply to the stamp brings back: "ping_" + tick + "|" + slot.
[[nodiscard]] std::string echoOf(std::uint32_t tickCount, int slot) {
    return "ping_" + std::to_string(tickCount) + "|" + std::to_string(slot);
}

} // namespace

StatusQuery::StatusQuery(tk::Platform& platform, const cfg::SettingsBlock& settings,
                         ServerRecords& records)
    : qrytimer(platform, 1000), timeout(platform, 990), udpsock(platform), m_platform(platform),
      m_settings(settings), m_records(records) {}

void StatusQuery::wire() {
    qrytimer.onTimer = [this] { qrytimerTimer(); };
    timeout.onTimer = [this] { timeoutTimer(); };
    udpsock.onDataReceived = [this](std::string_view bytes, const std::string& fromHost,
                                    std::uint16_t fromPort) {
        udpsockDataReceived(bytes, fromHost, fromPort);
    };
}

void StatusQuery::applySettings(std::uint16_t localPort) {
    (void)udpsock.setLocalPort(localPort);
}

void StatusQuery::toggle() {
    m_fireTicks = 0;
    ticked.notify(0);
    m_timeoutCount = 0;
    const bool on = !qrytimer.enabled();
    qrytimer.setEnabled(on);
    watchingChanged.notify(on);
}

void StatusQuery::setWatching(bool on) {
    if (on != watching()) {
        toggle();
    }
}

std::string StatusQuery::queryText(std::uint32_t tickCount) const {
    std::string text = "\\status\\\\level_property\\TimeSeconds\\";
    if (m_settings.Health) {
        text += "\\player_property\\health\\";
    }
    if (m_settings.Weapon) {
        text += "\\player_property\\weapon\\";
    }
    if (m_settings.Spree) {
        text += "\\player_property\\spree\\";
    }
    if (m_settings.Inventory) {
        text += "\\player_property\\inventory\\";
    }
    text += PingStamp(tickCount);
    text += tk::intText(m_records.watchSlot);
    return text;
}

void StatusQuery::qrytimerTimer() {
    if (m_fireTicks < m_settings.QueryInterval) {
        ++m_fireTicks;
        ticked.notify(m_fireTicks);
        return;
    }
    m_fireTicks = 0;
    ticked.notify(0);
    const std::uint32_t tick = m_platform.tickCount();
    const std::string text = queryText(tick);

    m_replyBytes = 0;
    sent.notify();

    // Text, a zero byte, zeros up to the datagram size.
    std::string datagram = text.substr(0, kDatagramSize - 1);
    datagram.resize(kDatagramSize, '\0');
    send(datagram, tick);
}

std::optional<StatusQuery::Target> StatusQuery::watchedTarget() const {
    const ServerEntry* entry = m_records.entry(m_records.watchSource, m_records.watchSlot);
    if (entry == nullptr) {
        return std::nullopt;
    }
    if (m_records.watchSource == WatchSource::Favourites &&
        m_records.watchSlot >= m_records.favouriteEnd) {
        // The watched favourite was removed and none took its place: there
        // is nobody to ask, and no row to mark as not responding.
        return std::nullopt;
    }
    return Target{m_records.watchSource, m_records.watchSlot, entry->address.str(),
                  queryPort(entry->hostport)};
}

void StatusQuery::send(std::string_view datagram, std::uint32_t tickCount) {
    const std::optional<Target> target = watchedTarget();
    if (!target) {
        return; // nothing to address: like a failed send, no timeout
    }
    if (target != m_target) {
        // Another server: nothing that was asked of the last one may show.
        m_assembly.clear();
        m_echoes.clear();
        m_target = target;
    }
    m_assembly.newQuery();
    m_echoes.push_back(echoOf(tickCount, target->slot));
    if (m_echoes.size() > kRememberedQueries) {
        m_echoes.pop_front();
    }
    udpsock.setRemote(target->host, target->port);
    // A send that fails (a host name that does not resolve) is a query
    // without an answer: the timeout counts it, so such a server is given
    // up like a silent one instead of being asked for ever.
    (void)udpsock.send(datagram);
    // A timeout still running from an earlier query goes on counting.
    timeout.setInterval(m_settings.QueryTimeout);
    timeout.setEnabled(true);
}

void StatusQuery::udpsockDataReceived(std::string_view datagram, const std::string& fromHost,
                                      std::uint16_t fromPort) {
    // Only the server the queries went to may answer them.
    if (!m_target || fromPort != m_target->port || !udpsock.sameHost(m_target->host, fromHost)) {
        return;
    }
    datagram = datagram.substr(0, tk::UdpSocket::kMaxDatagram);
    const std::string_view text = datagram.substr(0, datagram.find('\0'));

    m_replyBytes += static_cast<std::int64_t>(datagram.size());
    m_records.totalBytes += static_cast<std::int64_t>(datagram.size());
    received.notify(datagram.size());

    if (m_assembly.add(text) && answersOurQuery(m_assembly.reply())) {
        StatusReply();
    }
}

bool StatusQuery::answersOurQuery(std::string_view reply) const {
    // The watched slot may have changed since the query went out.
    if (watchedTarget() != m_target) {
        return false;
    }
    const std::string_view echo = echoValue(reply);
    // A server that sends no echo cannot tell; its sender was checked.
    return echo.empty() || std::find(m_echoes.begin(), m_echoes.end(), echo) != m_echoes.end();
}

void StatusQuery::StatusReply() {
    m_timeoutCount = 0;
    timeout.setEnabled(false);
    const PlayerProperties properties{m_settings.Health, m_settings.Spree, m_settings.Weapon,
                                      m_settings.Inventory};
    // The ping is measured to the arrival of the datagram that completed the reply.
    ParseStatus(m_assembly.reply(), properties, udpsock.arrivalTick(), m_records);
    // The details show the address and port the queries go to, not the game
    // port the server reports (behind port forwarding that is its inner one).
    if (const ServerEntry* slot = m_records.entry(m_records.watchSource, m_records.watchSlot)) {
        m_records.currentServer.address = slot->address;
        m_records.currentServer.hostport = slot->hostport;
    }
    m_records.watchAnswered = true;
    replied.notify();
}

void StatusQuery::timeoutTimer() {
    timeout.setEnabled(false);
    timedOut.notify();
    ++m_timeoutCount;
    if (m_timeoutCount > m_settings.MaxTimeout) {
        giveUp();
    }
    m_fireTicks = m_settings.QueryInterval;
}

void StatusQuery::giveUp() {
    qrytimer.setEnabled(false);
    m_timeoutCount = 0;
    watchingChanged.notify(false);
    const int slot = m_records.watchSlot;
    ServerEntry* entry = m_records.entry(m_records.watchSource, slot);
    if (entry == nullptr) {
        return;
    }
    entry->responded = false;
    gaveUp.notify(m_records.watchSource, slot);
}

std::string StatusQuery::ReplyValue(std::string_view key) const {
    return std::string(PacketValue(key, m_assembly.reply()));
}

} // namespace query
