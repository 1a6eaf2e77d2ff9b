#pragma once

#include "posix/EventLoop.h"

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace posix {

// A socket address of either family.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;

    [[nodiscard]] const sockaddr* get() const {
        return reinterpret_cast<const sockaddr*>(&storage);
    }
    [[nodiscard]] int family() const { return storage.ss_family; }
    [[nodiscard]] std::uint16_t port() const;
    void setPort(std::uint16_t port);
    // The IPv4 address in network order, also of an IPv4-mapped IPv6 one.
    [[nodiscard]] std::optional<std::uint32_t> ipv4() const;
    // The same host: IPv4 equal to its mapped IPv6 form; ports do not count.
    [[nodiscard]] bool sameHost(const Address& other) const;
};

[[nodiscard]] Address addressOf(const sockaddr* address, socklen_t length);

// A literal IPv4/IPv6 address given as text (spaces around it allowed);
// empty for anything else.
[[nodiscard]] std::optional<Address> literalAddress(const std::string& host);

// An address as the core shows it: IPv4-mapped IPv6 addresses (what a
// dual-stack socket reports for IPv4 peers) in plain dotted form.
[[nodiscard]] std::string addressText(const Address& address);

// What a host-name lookup found: its addresses in the resolver's order, or
// why there are none.
struct LookupResult {
    std::vector<Address> addresses;
    std::string error;
};

// Looks the name up on a thread of its own (the resolver blocks), and hands
// the answer to `done` on the loop's thread. When the loop has gone by then,
// the answer is dropped. `done` must check on its own whether whoever asked
// still wants it.
void lookUpInBackground(EventLoop& loop, const std::string& host, int socketType,
                        std::function<void(LookupResult)> done);

// The address to use from a lookup's answer: the first IPv4 one, else the
// first; empty when there is none.
[[nodiscard]] std::optional<Address> preferredAddress(const LookupResult& found);

// Host names looked up without blocking, for datagrams. A watched server named
// by its host name is queried every few seconds; its name is looked up once a
// while, in the background, rather than for every query:
// - a literal address is ready at once;
// - an answer is kept for kKeepAnswer, so a changed address is seen within
//   a minute;
// - a failed lookup is kept for kKeepFailure, so that a name that does not
//   resolve is not asked again for every query;
// - anything else starts a lookup (one per name at a time) and is pending
//   until it reports through onDone.
class HostLookups {
public:
    static constexpr std::chrono::seconds kKeepAnswer{60};
    static constexpr std::chrono::seconds kKeepFailure{30};
    static constexpr std::size_t kMaxEntries = 256;

    enum class State { Ready, Pending, Failed };
    struct Result {
        State state;
        Address address; // when Ready
    };

    // onDone(host, address) runs on the loop when a lookup started here has
    // finished; the address is empty when it failed.
    HostLookups(EventLoop& loop,
                std::function<void(const std::string&, const std::optional<Address>&)> onDone);

    [[nodiscard]] Result find(const std::string& host);
    // Whether a datagram from `address` (as addressText shows it) comes from
    // `host`: the same address, or the last answer for the name.
    [[nodiscard]] bool sameHost(const std::string& host, const std::string& address) const;

private:
    struct Entry {
        State state = State::Pending;
        std::optional<Address> address; // the last answer, also while a new lookup runs
        std::chrono::steady_clock::time_point until;
    };

    void startLookup(const std::string& host, const std::string& name, Entry& entry);
    void finished(const std::string& host, const LookupResult& found);
    void makeRoom();

    EventLoop& m_loop;
    std::function<void(const std::string&, const std::optional<Address>&)> m_onDone;
    std::map<std::string, Entry> m_entries;
    // Answers for an object that has gone are dropped.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// The text without the blanks around it.
[[nodiscard]] std::string trimmed(const std::string& text);

} // namespace posix
