/*
 * Converts socket addresses to and from text, compares hosts across IPv4 and IPv4-mapped IPv6
 * forms, and resolves names without blocking the event loop. lookUpInBackground runs getaddrinfo
 * on a detached thread and posts the answer back through the loop's Inbox. HostLookups builds a
 * per-name cache on it, where each entry is Pending, Ready or Failed with an expiry time. Its map
 * is shared with the completion callback without a lock, so find and sameHost belong on the loop's
 * thread. A weak_ptr to m_alive drops answers that arrive after the HostLookups is destroyed.
 */
#include "posix/Address.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <system_error>
#include <thread>

namespace posix {

namespace {

// True when the first 12 bytes hold the mapped prefix; the last four bytes are then the IPv4
// address in network order.
bool isMappedV4(const in6_addr& a) {
    static constexpr unsigned char kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(a.s6_addr, kPrefix, sizeof kPrefix) == 0;
}

// The codes that mean the name has no usable address share one message; every other code keeps the
// resolver's own text.
std::string lookupError(int code) {
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAIL:
    case EAI_FAMILY:
        return "Host not found";
    default:
        return gai_strerror(code);
    }
}

} // namespace

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

Address addressOf(const sockaddr* address, socklen_t length) {
    Address a;
    // Clamped to sockaddr_storage so a long length cannot copy past it; bytes beyond a short
    // length stay zero from storage's initializer.
    a.length = std::min<socklen_t>(length, sizeof a.storage);
    std::memcpy(&a.storage, address, a.length);
    return a;
}

std::uint16_t Address::port() const {
    if (family() == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    }
    if (family() == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    }
    // Other families have no port and report 0; setPort leaves them unchanged.
    return 0;
}

void Address::setPort(std::uint16_t port) {
    if (family() == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
    } else if (family() == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    }
}

std::optional<std::uint32_t> Address::ipv4() const {
    if (family() == AF_INET) {
        // Left in network order, so callers can compare and copy it without swapping bytes.
        return reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr.s_addr;
    }
    if (family() == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr;
        if (isMappedV4(a)) {
            std::uint32_t v4 = 0;
            // Bytes 12 to 15 are copied as they are, which keeps network order and matches the
            // AF_INET case.
            std::memcpy(&v4, &a.s6_addr[12], sizeof v4);
            return v4;
        }
    }
    return std::nullopt;
}

bool Address::sameHost(const Address& other) const {
    const std::optional<std::uint32_t> mine = ipv4();
    const std::optional<std::uint32_t> theirs = other.ipv4();
    if (mine || theirs) {
        return mine == theirs;
    }
    if (family() != AF_INET6 || other.family() != AF_INET6) {
        return false;
    }
    const auto& a = *reinterpret_cast<const sockaddr_in6*>(&storage);
    const auto& b = *reinterpret_cast<const sockaddr_in6*>(&other.storage);
    // The scope id counts, so fe80::1%2 and fe80::1%3 are different hosts.
    return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0 &&
           a.sin6_scope_id == b.sin6_scope_id;
}

std::optional<Address> literalAddress(const std::string& host) {
    const std::string text = trimmed(host);
    if (text.empty()) {
        return std::nullopt;
    }
    Address a;
    sockaddr_in v4{};
    // IPv4 is tried first, with inet_pton.
    if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        return addressOf(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
    }
    // Text without a colon cannot be IPv6, so host names never reach getaddrinfo here.
    if (text.find(':') == std::string::npos) {
        return std::nullopt;
    }
    // IPv6, with a scope (fe80::1%eth0) where there is one.
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    // AI_NUMERICHOST makes getaddrinfo only parse the text, with no DNS query; unlike inet_pton,
    // it also fills sin6_scope_id from a %zone suffix.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Only the first result is taken; addressOf copies its bytes, so the list can be freed next.
    a = addressOf(found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    return a;
}

std::string addressText(const Address& address) {
    // INET6_ADDRSTRLEN covers the longest IPv6 text with its terminator; the zeroed buffer yields
    // "" if inet_ntop fails.
    char text[INET6_ADDRSTRLEN + 1] = {};
    if (const std::optional<std::uint32_t> v4 = address.ipv4()) {
        in_addr a{};
        a.s_addr = *v4;
        ::inet_ntop(AF_INET, &a, text, sizeof text);
        return text;
    }
    if (address.family() == AF_INET6) {
        const auto& a = *reinterpret_cast<const sockaddr_in6*>(&address.storage);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        std::string shown = text;
        // The scope is shown as its numeric interface index, e.g. fe80::1%2, not as an interface
        // name.
        if (a.sin6_scope_id != 0) {
            shown += '%' + std::to_string(a.sin6_scope_id);
        }
        return shown;
    }
    return {};
}

void lookUpInBackground(EventLoop& loop, const std::string& host, int socketType,
                        std::function<void(LookupResult)> done) {
    // The inbox is captured rather than the loop because it outlives the loop; an answer posted
    // after the loop has gone is dropped.
    std::shared_ptr<EventLoop::Inbox> inbox = loop.inbox();
    // The shared_ptr lets the worker's posted job and the fallback below reach the same callback.
    auto report = std::make_shared<std::function<void(LookupResult)>>(std::move(done));
    auto work = [inbox, host, socketType, report] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = socketType;
        // AI_ADDRCONFIG leaves out families that the machine has no address configured for.
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        LookupResult result;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (rc == 0) {
            for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
                if (a->ai_family == AF_INET || a->ai_family == AF_INET6) {
                    result.addresses.push_back(addressOf(a->ai_addr, a->ai_addrlen));
                }
            }
            ::freeaddrinfo(found);
        }
        if (result.addresses.empty()) {
            // A successful call that yields no IPv4 or IPv6 address also counts as not found, so
            // every result carries either addresses or an error.
            result.error = rc == 0 ? "Host not found" : lookupError(rc);
        }
        inbox->post(
            [report, result = std::move(result)]() mutable { (*report)(std::move(result)); });
    };
    try {
        // Detached and never joined; its captured copies keep everything it uses alive on their
        // own.
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread to be had (a system at its limits): the lookup fails.
        loop.post([report] {
            (*report)(LookupResult{{}, "Host lookup failed: no thread for it"});
        });
    }
}

std::optional<Address> preferredAddress(const LookupResult& found) {
    for (const Address& a : found.addresses) {
        if (a.family() == AF_INET) {
            return a;
        }
    }
    if (found.addresses.empty()) {
        return std::nullopt;
    }
    return found.addresses.front();
}

HostLookups::HostLookups(
    EventLoop& loop, std::function<void(const std::string&, const std::optional<Address>&)> onDone)
    : m_loop(loop), m_onDone(std::move(onDone)) {}

HostLookups::Result HostLookups::find(const std::string& host) {
    // Literal addresses never enter the cache and are Ready at once.
    if (std::optional<Address> literal = literalAddress(host)) {
        return {State::Ready, *literal};
    }
    const std::string name = trimmed(host);
    if (name.empty()) {
        return {State::Failed, {}};
    }
    const auto now = std::chrono::steady_clock::now();
    // Keyed by the host text as given, untrimmed, while the lookup itself uses the trimmed name.
    auto it = m_entries.find(host);
    if (it != m_entries.end()) {
        Entry& entry = it->second;
        if (entry.state == State::Pending) {
            return {State::Pending, {}};
        }
        // A fresh answer is served from the cache until `until`; a Failed entry returns an empty
        // address.
        if (now < entry.until) {
            return {entry.state, entry.state == State::Ready ? *entry.address : Address{}};
        }
        // Expired: the same entry starts a new lookup and keeps its old address, so sameHost still
        // matches while the lookup runs.
        startLookup(host, name, entry);
        return {State::Pending, {}};
    }
    // Room is made before the insert, so the new Pending entry cannot be swept.
    makeRoom();
    startLookup(host, name, m_entries[host]);
    return {State::Pending, {}};
}

void HostLookups::startLookup(const std::string& host, const std::string& name, Entry& entry) {
    entry.state = State::Pending;
    // Whether the object still exists is decided by this weak_ptr, and `this` is used only after
    // that check.
    std::weak_ptr<char> alive = m_alive;
    lookUpInBackground(m_loop, name, SOCK_DGRAM, [this, alive, host](const LookupResult& found) {
        if (!alive.expired()) {
            finished(host, found);
        }
    });
}

void HostLookups::finished(const std::string& host, const LookupResult& found) {
    const std::optional<Address> address = preferredAddress(found);
    // makeRoom never sweeps Pending entries, so this finds the entry that startLookup marked.
    Entry& entry = m_entries[host];
    const auto now = std::chrono::steady_clock::now();
    if (address) {
        entry.state = State::Ready;
        entry.address = *address;
        // With kKeepAnswer at 60 s, an answer got at t=0 is served until t=60; the first find
        // after that starts a new lookup.
        entry.until = now + kKeepAnswer;
    } else {
        entry.state = State::Failed;
        // The earlier address stays in entry.address, and sameHost still uses it; find reports
        // Failed without it.
        entry.until = now + kKeepFailure;
    }
    if (m_onDone) {
        m_onDone(host, address);
    }
}

void HostLookups::makeRoom() {
    // Below kMaxEntries nothing is dropped; at 256, every finished entry goes at once, not only
    // the oldest.
    if (m_entries.size() < kMaxEntries) {
        return;
    }
    // A sweep over many names: forget what is no longer waited for. A lookup
    // under way keeps its entry, so its report still finds it.
    std::erase_if(m_entries, [](const auto& item) { return item.second.state != State::Pending; });
}

bool HostLookups::sameHost(const std::string& host, const std::string& address) const {
    const std::optional<Address> from = literalAddress(address);
    if (!from) {
        // When the address is not a literal, the two strings are compared as plain text.
        return host == address;
    }
    if (const std::optional<Address> literal = literalAddress(host)) {
        return literal->sameHost(*from);
    }
    const auto it = m_entries.find(host);
    // A name matches the last address its lookup returned, even during a newer lookup or after a
    // later failure; a name that was never resolved matches nothing.
    return it != m_entries.end() && it->second.address && it->second.address->sameHost(*from);
}

} // namespace posix
