/*
 * Implements the fake platform's behaviour: the virtual clock runs timers, and the UDP, TCP and
 * HTTP drivers record what the code under test does. Timers are keyed by pointer in the clock;
 * advance() fires those that fall due, earliest first, with equal times going to the one armed
 * first. UDP sends append to the platform's sent list and charge send time to the clock while a
 * handler runs. TCP and HTTP drivers register themselves in the platform's maps so a test can
 * reach them. Dialogs record each request and answer from the front of their queue, giving No,
 * Cancel or nullopt when the queue is empty.
 */
#include "support/FakePlatform.h"

#include "toolkit/Form.h"

#include <limits>

namespace fake {

void VirtualClock::arm(tk::Timer* timer, int intervalMs) {
    // An interval of 0 or less becomes kPassMs (1 ms), so a timer that runs on every pass still
    // advances. The rising m_order puts a later arming after earlier ones due at the same time.
    // Re-arming overwrites the entry, which restarts its countdown from now.
    intervalMs = intervalMs > 0 ? intervalMs : kPassMs;
    m_due[timer] = Due{m_now + static_cast<std::uint64_t>(intervalMs), intervalMs, m_order++};
    // The const-keyed map gives back the mutable pointer that advance() needs to call fire().
    m_timers[timer] = timer;
}

void VirtualClock::disarm(tk::Timer* timer) {
    m_due.erase(timer);
    m_timers.erase(timer);
}

// Each loop scans for the earliest due timer. Example: A and B are both armed at 10 ms with now 0;
// advance(25) fires A at 10, B at 10, A at 20 and B at 20, stops at 30, and leaves now at 25.
void VirtualClock::advance(std::uint64_t ms) {
    const std::uint64_t target = m_now + ms;
    for (;;) {
        const tk::Timer* next = nullptr;
        Due best{std::numeric_limits<std::uint64_t>::max(), 0, 0};
        for (const auto& [timer, due] : m_due) {
            if (due.at < best.at || (due.at == best.at && due.order < best.order)) {
                best = due;
                next = timer;
            }
        }
        // Stops when no timer is armed or the next one is after target; a timer due exactly at
        // target still fires.
        if (next == nullptr || best.at > target) {
            break;
        }
        m_now = best.at;
        // Periodic: the next tick is one interval later, unless the handler
        // stops or re-arms the timer.
        m_due[next] =
            Due{best.at + static_cast<std::uint64_t>(best.interval), best.interval, m_order++};
        // During the handler, the clock reads the tick time plus the handler duration, and each
        // send adds its send duration. The old firing flag is saved in case a handler calls
        // advance itself.
        m_now = best.at + m_handlerDuration;
        const bool was = m_firing;
        m_firing = true;
        m_timers[next]->fire();
        m_firing = was;
        // Time is reset to the tick, so the handler's duration does not push back other timers due
        // at the same moment.
        m_now = best.at;
    }
    m_now = target;
}

namespace {

class FakeTimerDriver : public tk::TimerDriver {
public:
    FakeTimerDriver(VirtualClock& clock, tk::Timer& timer) : m_clock(clock), m_timer(timer) {}
    // Disarming on destruction means the clock holds no entry for a timer whose driver is gone.
    ~FakeTimerDriver() override { m_clock.disarm(&m_timer); }
    void start(int intervalMs) override { m_clock.arm(&m_timer, intervalMs); }
    void stop() override { m_clock.disarm(&m_timer); }

private:
    VirtualClock& m_clock;
    tk::Timer& m_timer;
};

class FakeUdpDriverImpl : public tk::UdpDriver {
public:
    explicit FakeUdpDriverImpl(FakePlatform& p) : m_platform(p) {}
    [[nodiscard]] bool bind(std::uint16_t port) override {
        // The port is remembered even when binding fails, and sent datagrams are tagged with it;
        // it stays 0 if bind was never called.
        m_port = port;
        return m_platform.takenPorts.count(port) == 0;
    }
    [[nodiscard]] bool sendTo(const std::string& host, std::uint16_t port,
                              std::string_view bytes) override {
        if (m_platform.unreachableHosts.count(host) != 0) {
            // A send to an unreachable host records nothing and costs no virtual time.
            return false;
        }
        m_platform.sent.push_back({m_port, host, port, std::string(bytes)});
        m_platform.clock.sent();
        return true;
    }

private:
    FakePlatform& m_platform;
    std::uint16_t m_port = 0;
};

} // namespace

std::unique_ptr<tk::TimerDriver> FakePlatform::createTimerDriver(tk::Timer& t) {
    return std::make_unique<FakeTimerDriver>(clock, t);
}

std::unique_ptr<tk::UdpDriver> FakePlatform::createUdpDriver(tk::UdpSocket&) {
    return std::make_unique<FakeUdpDriverImpl>(*this);
}

std::unique_ptr<tk::TcpDriver> FakePlatform::createTcpDriver(tk::TcpClientSocket& s) {
    auto driver = std::make_unique<FakeTcpDriver>(*this, s);
    // The maps hold raw pointers; each driver's destructor erases its own entry.
    tcp[&s] = driver.get();
    return driver;
}

std::unique_ptr<tk::HttpDriver> FakePlatform::createHttpDriver(tk::HttpClient& c) {
    auto driver = std::make_unique<FakeHttpDriver>(*this, c);
    http[&c] = driver.get();
    return driver;
}

bool FakePlatform::confirm(std::string_view text) {
    confirmations.emplace_back(text);
    // The text is recorded before answering, so confirmations lists every question, even those
    // answered No by default.
    if (confirmAnswers.empty()) {
        return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

tk::ModalResult FakePlatform::showModal(tk::Form& form) {
    modalForms.push_back(form.caption());
    // onModal runs before the answer is taken, so a test can fill in the form's controls while it
    // is "open".
    if (onModal) {
        onModal(form);
    }
    if (modalAnswers.empty()) {
        return tk::ModalResult::Cancel;
    }
    const auto answer = modalAnswers.front();
    modalAnswers.pop_front();
    return answer;
}

void FakePlatform::showForm(tk::Form& form) {
    shownForms.push_back(form.caption());
    if (onShowForm) {
        onShowForm(form);
    }
}

std::optional<tk::Color> FakePlatform::chooseColor(tk::Color initial) {
    colorDialogStarts.push_back(initial);
    if (colorAnswers.empty()) {
        return std::nullopt;
    }
    const auto answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakePlatform::inputQuery(std::string_view title, std::string_view prompt,
                                                    std::string_view preset) {
    inputQueries.push_back({std::string(title), std::string(prompt), std::string(preset)});
    if (inputAnswers.empty()) {
        return std::nullopt;
    }
    auto answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakePlatform::readRegistryString(const std::string& key,
                                                            const std::string& name) {
    // nullopt only when the key itself is absent; an existing key with a missing name gives an
    // empty string.
    if (registryKeys.count(key) == 0) {
        return std::nullopt;
    }
    auto it = registry.find(key + "|" + name);
    return it == registry.end() ? std::string() : it->second;
}

tk::Color FakePlatform::systemColor(tk::SystemColor which) {
    switch (which) {
    case tk::SystemColor::Highlight:
        return 0x6A2400; // a dark blue
    case tk::SystemColor::HighlightText:
        return 0xFFFFFF;
    case tk::SystemColor::InfoBackground:
        return 0xE1FFFF;
    case tk::SystemColor::Window:
        return 0xFFFFFF;
    case tk::SystemColor::WindowText:
        return 0x000000;
    }
    return 0;
}

std::vector<SentDatagram> FakePlatform::sentFrom(std::uint16_t localPort) const {
    // Returns copies in send order of the datagrams whose socket was last bound to localPort.
    std::vector<SentDatagram> out;
    for (const auto& d : sent) {
        if (d.localPort == localPort) {
            out.push_back(d);
        }
    }
    return out;
}

} // namespace fake
