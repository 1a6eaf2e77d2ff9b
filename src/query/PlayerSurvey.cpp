/*
 * Asks servers for their players, one request per timer tick, and gathers their replies, keyed by
 * host and port. ask() queues a server. tick() first gives up waiting servers past the timeout and
 * then sends one queued request. schedule() picks the next interval: the pace while anything is
 * queued, the expiry check while only answers are awaited, and off otherwise. Answers arrive only
 * through takeDatagram(), which the socket's owner must call; they are put together per server and
 * reported by onPlayers, while failed sends and timeouts go to onSilent.
 */
#include "query/PlayerSurvey.h"

#include "query/InfoPing.h"
#include "toolkit/HostPort.h"
#include "toolkit/Platform.h"
#include "toolkit/UdpSocket.h"

#include <algorithm>
#include <utility>

namespace query {

namespace {

std::string keyOf(const std::string& host, std::uint16_t port) {
    return tk::hostPortKey(host, port);
}

// Whether a host text is a dotted IPv4 address, which answers come from as
// they are written.
bool isAddress(std::string_view host) {
    return !host.empty() &&
           std::ranges::all_of(host, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

} // namespace

PlayerSurvey::PlayerSurvey(tk::Platform& platform, tk::UdpSocket& socket)
    : timer(platform, kExpiryCheckMs), m_platform(platform), m_socket(socket) {
    timer.onTimer = [this] { tick(); };
}

void PlayerSurvey::setPace(int pingInterval) {
    m_interval = pingInterval;
    if (timer.enabled()) {
        schedule();
    }
}

void PlayerSurvey::ask(SurveyTarget target) {
    std::string key = keyOf(target.host, target.port);
    // insert both tests whether the server is already queued and records it, so a duplicate costs
    // one lookup and is dropped.
    if (m_waiting.contains(key) || !m_queuedKeys.insert(key).second) {
        return;
    }
    m_queue.push_back(std::move(target));
    schedule();
}

void PlayerSurvey::clear() {
    m_queue.clear();
    m_queuedKeys.clear();
    m_waiting.clear();
    m_sent.clear();
    m_namedHosts.clear();
    timer.setEnabled(false);
}

void PlayerSurvey::schedule() {
    if (!m_queue.empty()) {
        // A pace of 0 or below becomes kEveryPass, a tick on every pass of the event loop.
        timer.setInterval(m_interval > 0 ? m_interval : tk::Timer::kEveryPass);
        timer.setEnabled(true);
    } else if (!m_waiting.empty()) {
        timer.setInterval(kExpiryCheckMs);
        timer.setEnabled(true);
    } else {
        timer.setEnabled(false);
    }
}

void PlayerSurvey::tick() {
    const std::uint32_t now = m_platform.tickCount();
    expire(now);
    if (!m_queue.empty()) {
        sendNext(now);
    }
    schedule();
}

void PlayerSurvey::sendNext(std::uint32_t now) {
    SurveyTarget target = std::move(m_queue.front());
    m_queue.pop_front();
    std::string key = keyOf(target.host, target.port);
    m_queuedKeys.erase(key);
    m_socket.setRemote(target.host, target.port);
    // A send that fails never enters m_waiting; it is reported silent at once.
    if (!m_socket.send(kRequest)) {
        if (onSilent) {
            onSilent(target);
        }
        return;
    }
    // An answer to a name comes from the address it resolved to, so findSender must find this key
    // by name rather than by the sender's text.
    if (!isAddress(target.host)) {
        m_namedHosts.insert(key);
    }
    m_sent.emplace_back(key, now);
    m_waiting.insert_or_assign(std::move(key), Waiting{std::move(target), now, {}});
}

void PlayerSurvey::expire(std::uint32_t now) {
    // Unsigned subtraction keeps the age right across the 32-bit tick wrap: sent at 0xFFFFFF00 and
    // checked at 0x00000100, the age is 512 ms.
    while (!m_sent.empty() && now - m_sent.front().second > kAnswerTimeoutMs) {
        const auto [key, sentTick] = std::move(m_sent.front());
        m_sent.pop_front();
        const auto found = m_waiting.find(key);
        // A server asked again has a newer send tick in m_waiting, so an older m_sent entry no
        // longer matches and is dropped without a report.
        if (found == m_waiting.end() || found->second.sentTick != sentTick) {
            continue; // answered, or asked again since
        }
        SurveyTarget target = std::move(found->second.target);
        m_waiting.erase(found);
        m_namedHosts.erase(key);
        if (onSilent) {
            onSilent(target);
        }
    }
}

PlayerSurvey::Waiting* PlayerSurvey::findSender(const std::string& fromHost,
                                                std::uint16_t fromPort) {
    // The key as asked is tried first; only then are named hosts searched one by one with the
    // socket's lookup.
    if (const auto found = m_waiting.find(keyOf(fromHost, fromPort)); found != m_waiting.end()) {
        return &found->second;
    }
    for (const std::string& key : m_namedHosts) {
        const auto found = m_waiting.find(key);
        if (found != m_waiting.end() && found->second.target.port == fromPort &&
            m_socket.sameHost(found->second.target.host, fromHost)) {
            return &found->second;
        }
    }
    return nullptr;
}

bool PlayerSurvey::takeDatagram(std::string_view datagram, const std::string& fromHost,
                                std::uint16_t fromPort) {
    // With nothing waiting, no datagram can be the survey's, and the search is skipped.
    if (m_waiting.empty()) {
        return false;
    }
    const std::string_view text = infoAnswerText(datagram);
    // An "info" answer of the same server goes to the conversation that
    // owns the socket.
    if (text.find("\\hostname\\") != std::string_view::npos) {
        return false;
    }
    Waiting* waiting = findSender(fromHost, fromPort);
    if (waiting == nullptr) {
        return false;
    }
    // add() is false until the reply is whole; the datagram is still the survey's and is taken.
    if (!waiting->assembly.add(text)) {
        return true;
    }
    const std::vector<ListedPlayer> players = listedPlayers(waiting->assembly.reply());
    // The key is read before target is moved out, which empties its host; erase() then leaves
    // waiting dangling, so it is not used after.
    const std::string key = keyOf(waiting->target.host, waiting->target.port);
    SurveyTarget target = std::move(waiting->target);
    m_waiting.erase(key);
    m_namedHosts.erase(key);
    if (onPlayers) {
        onPlayers(target, players);
    }
    // The timer stops at once when the last answer arrives; stale m_sent entries need no expiry
    // check.
    if (m_waiting.empty() && m_queue.empty()) {
        timer.setEnabled(false);
    }
    return true;
}

} // namespace query
