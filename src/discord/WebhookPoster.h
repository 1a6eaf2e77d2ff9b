#pragma once

#include "discord/WarEmbed.h"
#include "discord/WebhookAddress.h"
#include "toolkit/HttpClient.h"
#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "toolkit/Timer.h"
#include "war/WarNight.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cfg {
struct SettingsBlock;
}
namespace query {
struct ServerRecords;
}
namespace war {
class War;
}

namespace discord {

// Posts the war reports to a Discord webhook: at the chosen interval while a
// war runs, when a map of the war ends and when the war ends, each with the
// war graph of its latest map as a PNG.
//
// One request at a time, and at most one report waiting behind it: a newer
// report takes the place of a waiting one, and the reports that could not go
// out are counted and named in the next one that does. Discord's answers
// are followed: its rate-limit headers hold the next post back; a 429 waits
// `retry_after` and tries once more; a 401, 403 or 404 means the webhook is
// gone, and nothing more is posted to it until the address changes. Never
// more than kMaxInvalid refusals (4xx answers) come within kInvalidWindow:
// the poster waits instead. A network error or a server error tries again
// after a growing pause, up to kMaxAttempts times.
class WebhookPoster {
public:
    static constexpr int kMaxInvalid = 10;
    static constexpr std::chrono::milliseconds kInvalidWindow = std::chrono::minutes(10);
    static constexpr int kMaxAttempts = 5;
    static constexpr std::chrono::milliseconds kFirstRetry = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds kLongestRetry = std::chrono::minutes(5);
    static constexpr int kRequestTimeoutMs = 30000;

    WebhookPoster(tk::Platform& platform, const cfg::SettingsBlock& settings,
                  const query::ServerRecords& records, const war::War& war);
    WebhookPoster(const WebhookPoster&) = delete;
    WebhookPoster& operator=(const WebhookPoster&) = delete;

    // Installs the handlers of its timers and its HTTP client.
    void wire();
    // Takes the webhook and the interval from the settings. A changed
    // address is used from the next post on, also after a refusal; an
    // address that is none is said once (see onNotice) and nothing is posted.
    void applySettings();

    // The war's events: a map of the running war ended; the war stopped.
    void mapFinished(const war::WarNight& night);
    void warStopped(const war::WarNight& night);
    // The interval's tick: the war so far, while a war runs.
    void intervalTimerTimer();
    // A short message without a war, to see that the webhook works.
    void sendTest();

    // What the user does about a refused webhook, where he changes settings.
    [[nodiscard]] static std::string newAddressHint(tk::SettingsPlace place);

    // The war's record in the season at its end, a line per clan; the war-end
    // report shows them. Unset or empty: the report has no season.
    std::function<std::vector<std::string>(const war::WarNight&)> seasonLines;

    // Problems the user must hear of (a refused webhook, an address that is
    // none), for the history and the tray; every event is also logged.
    std::function<void(const std::string&)> onNotice;
    // Every event, one line each ("Discord: ..."), for the program's log.
    tk::Signal<const std::string&> log;

    [[nodiscard]] bool active() const { return m_address.has_value() && !m_refused; }
    [[nodiscard]] bool refused() const { return m_refused; }
    [[nodiscard]] int missedReports() const { return m_missed; }
    // How often the graph was drawn and packed; a post whose graph did not
    // change since the last one attaches that one again.
    [[nodiscard]] int graphsDrawn() const { return m_graphsDrawn; }

    tk::Timer intervalTimer;
    tk::Timer retryTimer;
    tk::HttpClient http;

private:
    struct Report {
        ReportReason reason = ReportReason::Test;
        war::WarNight night;
        std::vector<std::string> season;
        int networkAttempts = 0;
        bool retriedAfterLimit = false;
    };

    void submit(ReportReason reason, war::WarNight night, std::vector<std::string> season = {});
    void trySend();
    void send();
    void finished(const tk::HttpResponse& response);
    void retryAfter(std::chrono::milliseconds wait, const std::string& why);
    // The current report could not go out: it is counted for the next one.
    void dropCurrent(const std::string& why);
    void next();
    void countInvalid();
    void followRateLimit(const tk::HttpResponse& response);
    // How long sending must wait (rate limit, too many refusals); 0: none.
    [[nodiscard]] std::chrono::milliseconds holdTime();
    void say(const std::string& line);
    void notice(const std::string& line);
    [[nodiscard]] std::string reasonText(ReportReason reason) const;
    // The war graph of the map as a PNG, drawn again only when anything it
    // shows changed since the last one.
    [[nodiscard]] const std::string& graphPng(const war::MapResult& map);

    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    const query::ServerRecords& m_records;
    const war::War& m_war;
    std::optional<WebhookAddress> m_address;
    std::string m_addressText; // as last applied
    bool m_refused = false;
    std::optional<Report> m_current; // being sent, or waiting to be tried again
    std::optional<Report> m_waiting; // behind the current one
    int m_missed = 0;
    int m_missedInRequest = 0;                // of m_missed, those the request under way names
    std::optional<std::uint32_t> m_holdUntil; // the tick count of Discord's rate limit
    std::deque<std::uint32_t> m_invalid;      // tick counts of the refusals
    // The graph posted last, and a fingerprint of what it was drawn from.
    std::optional<std::uint64_t> m_graphFingerprint;
    std::string m_graph;
    int m_graphsDrawn = 0;
};

// The pause before try number `attempt` (2, 3, ...) after a network error:
// kFirstRetry, doubling, at most kLongestRetry.
[[nodiscard]] std::chrono::milliseconds retryPause(int attempt);

// Seconds in Discord's answers ("retry_after": 1.5, "X-RateLimit-Reset-After:
// 0.25") as milliseconds, rounded up; nullopt for text that is none.
[[nodiscard]] std::optional<std::chrono::milliseconds> secondsText(std::string_view text);

} // namespace discord
