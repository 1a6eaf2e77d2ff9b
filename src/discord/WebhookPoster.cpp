/*
 * Posts war reports to a Discord webhook one at a time. Reports enter through submit, from map
 * ends, the war's end, the interval timer or a test. At most one report is current and one waits;
 * a newer one replaces the waiting one, and each replaced or dropped report counts as missed.
 * trySend respects holds from rate-limit headers and from repeated 4xx answers, and send builds
 * JSON or a multipart body with a cached PNG graph. finished chooses between success, retry with
 * back-off, dropping the report, and turning posting off for a refused address. wire connects the
 * timer and HTTP callbacks, and applySettings reads the address and interval.
 */
#include "discord/WebhookPoster.h"

#include "discord/Multipart.h"
#include "discord/PngImage.h"
#include "query/Records.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Ascii.h"
#include "toolkit/RasterCanvas.h"
#include "war/FontRasterizer.h"
#include "war/GraphExport.h"
#include "war/War.h"
#include "war/WarGraph.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace discord {

namespace {

using std::chrono::milliseconds;

// The largest minute count whose millisecond value still fits in int for the interval timer.
constexpr std::int32_t kLongestIntervalMinutes = std::numeric_limits<int>::max() / 60000;
// The most of Discord's error text a log line quotes.
constexpr std::size_t kQuotedError = 200;

std::int64_t msOf(milliseconds d) {
    return static_cast<std::int64_t>(d.count());
}

// Timers take a positive int, so zero or negative waits become 1 ms and huge ones the int maximum.
int timerMs(milliseconds d) {
    return static_cast<int>(std::clamp<std::int64_t>(msOf(d), 1, std::numeric_limits<int>::max()));
}

// Discord's "message" in an error answer, or the start of the body.
std::string errorText(const tk::HttpResponse& response) {
    // Parsing without exceptions gives a discarded value for a body that is not JSON, which then
    // falls back to its raw start.
    const auto json = nlohmann::json::parse(response.body, nullptr, false);
    if (json.is_object() && json.contains("message") && json["message"].is_string()) {
        return json["message"].get<std::string>().substr(0, kQuotedError);
    }
    return response.body.substr(0, kQuotedError);
}

// "retry_after" of a 429's body, else its Retry-After header.
std::optional<milliseconds> retryAfterOf(const tk::HttpResponse& response) {
    const auto json = nlohmann::json::parse(response.body, nullptr, false);
    if (json.is_object() && json.contains("retry_after") && json["retry_after"].is_number()) {
        const double seconds = json["retry_after"].get<double>();
        // Negative, non-finite and day-long values are ignored in favour of the header. Seconds
        // round up to whole milliseconds; for example 0.0012 gives 2 ms.
        if (std::isfinite(seconds) && seconds >= 0 && seconds < 86400) {
            return milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
        }
    }
    if (auto header = response.header("Retry-After")) {
        return secondsText(*header);
    }
    return std::nullopt;
}

// FNV-1a over everything a war graph is drawn from.
class Fingerprint {
public:
    // The length goes in first, so "ab" then "c" hashes differently from "a" then "bc".
    void add(std::string_view bytes) {
        addNumber(bytes.size());
        for (const char c : bytes) {
            addByte(static_cast<unsigned char>(c));
        }
    }
    // Adds the low byte first, as many bytes as the type has; a negative value enters by its bits
    // after conversion to uint64.
    template <typename Number> void addNumber(Number n) {
        auto value = static_cast<std::uint64_t>(n);
        for (std::size_t i = 0; i < sizeof(Number); ++i) {
            addByte(static_cast<unsigned char>(value & 0xFF));
            value >>= 8;
        }
    }
    void add(const war::CourseSeries& series) {
        addNumber(series.points.size());
        for (const war::WarSample& p : series.points) {
            addNumber(p.time);
            addNumber(p.frags);
            addNumber(p.departed);
        }
        addNumber(series.stride);
        addNumber(series.taken);
        addNumber(series.latestIsExtra ? 1 : 0);
    }
    [[nodiscard]] std::uint64_t value() const { return m_hash; }

private:
    void addByte(unsigned char b) {
        m_hash ^= b;
        m_hash *= 0x100000001B3ULL;
    }
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};

// Covers the image size, every graph colour, the map's texts and figures, its course and each
// player with their course line. Any change forces a redraw, while an unchanged map reuses the
// last PNG. map.course must be set, and send asks for a graph only then.
std::uint64_t fingerprintOf(const war::MapResult& map, int width, int height,
                            const war::GraphColors& colors) {
    Fingerprint f;
    f.addNumber(width);
    f.addNumber(height);
    for (const tk::Color c :
         {colors.background, colors.grid, colors.font, colors.teamA, colors.teamB}) {
        f.addNumber(c);
    }
    for (const tk::Color c : colors.player) {
        f.addNumber(c);
    }
    for (const std::string* text :
         {&map.map, &map.maptitle, &map.gametype, &map.hostname, &map.teamAName, &map.teamBName}) {
        f.add(*text);
    }
    f.addNumber(map.levelSeconds);
    f.addNumber(map.timelimit);
    f.addNumber(map.fraglimit);
    const war::MapCourse& course = *map.course;
    f.addNumber(course.maxTeamTotal);
    f.addNumber(course.maxPlayerFrags);
    f.addNumber(course.redCount);
    f.addNumber(course.blueCount);
    f.addNumber(course.redDeparted);
    f.addNumber(course.blueDeparted);
    f.add(course.teamA);
    f.add(course.teamB);
    f.addNumber(map.players.size());
    for (std::size_t i = 0; i < map.players.size(); ++i) {
        const war::PlayerResult& p = map.players[i];
        f.add(p.name);
        f.addNumber(p.team);
        f.addNumber(p.frags);
        f.addNumber(p.ping);
        // Players beyond the course's list are hashed without a course line.
        if (i < course.players.size()) {
            f.add(course.players[i]);
        }
    }
    return f.value();
}

} // namespace

milliseconds retryPause(int attempt) {
    // Attempt 2 or lower waits kFirstRetry, and each later attempt doubles it, up to
    // kLongestRetry; for example attempt 4 waits four times kFirstRetry.
    milliseconds pause = WebhookPoster::kFirstRetry;
    for (int i = 2; i < attempt && pause < WebhookPoster::kLongestRetry; ++i) {
        pause *= 2;
    }
    return std::min(pause, WebhookPoster::kLongestRetry);
}

std::optional<milliseconds> secondsText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    double seconds = 0;
    // from_chars accepts no leading blanks or '+', hence the trimming of spaces, and the whole
    // rest must be the number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds < 0 || seconds > 86400) {
        return std::nullopt;
    }
    return milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

// The timers start at one minute and one second; applySettings sets the real interval and trySend
// or retryAfter the real wait.
WebhookPoster::WebhookPoster(tk::Platform& platform, const cfg::SettingsBlock& settings,
                             const query::ServerRecords& records, const war::War& war)
    : intervalTimer(platform, 60000), retryTimer(platform, 1000), http(platform),
      m_platform(platform), m_settings(settings), m_records(records), m_war(war) {}

void WebhookPoster::wire() {
    intervalTimer.onTimer = [this] { intervalTimerTimer(); };
    // The retry timer fires once: it is turned off before trySend, which may turn it on again with
    // a new wait.
    retryTimer.onTimer = [this] {
        retryTimer.setEnabled(false);
        trySend();
    };
    http.onFinished = [this](const tk::HttpResponse& response) { finished(response); };
}

void WebhookPoster::applySettings() {
    // Only a changed address text resets the state, so a refused address stays refused until the
    // text changes.
    const std::string text(tk::trimmed(m_settings.DiscordWebhook.view()));
    if (text != m_addressText) {
        m_addressText = text;
        m_refused = false;
        std::string why;
        // An empty text turns reports off without a notice.
        m_address = text.empty() ? std::nullopt : parseWebhookAddress(text, &why);
        if (!text.empty() && !m_address) {
            notice("Discord reports are off: " + why);
        }
        if (!m_address) {
            // Nothing more goes to the old address.
            http.abort();
            retryTimer.setEnabled(false);
            m_current.reset();
            m_waiting.reset();
        }
    }
    // Zero minutes turns interval reports off, and the clamp keeps minutes * 60000 within int.
    const std::int32_t minutes = std::clamp(m_settings.DiscordInterval, 0, kLongestIntervalMinutes);
    intervalTimer.setInterval(minutes * 60000);
    intervalTimer.setEnabled(m_address.has_value() && minutes > 0);
}

void WebhookPoster::mapFinished(const war::WarNight& night) {
    // A map that ends with the war is reported with the war's end.
    if (m_records.warRecording) {
        submit(ReportReason::MapEnd, night);
    }
}

void WebhookPoster::warStopped(const war::WarNight& night) {
    if (!night.maps.empty()) {
        // Season lines are fetched only when a callback is set and posting is active.
        submit(ReportReason::WarEnd, night,
               seasonLines && active() ? seasonLines(night) : std::vector<std::string>{});
    }
}

void WebhookPoster::intervalTimerTimer() {
    // Interval reports go out only while a war is recorded and it already has a map.
    if (!m_records.warRecording) {
        return;
    }
    war::WarNight night = m_war.nightSoFar();
    if (!night.maps.empty()) {
        submit(ReportReason::Interval, std::move(night));
    }
}

void WebhookPoster::sendTest() {
    submit(ReportReason::Test, war::WarNight{});
}

void WebhookPoster::submit(ReportReason reason, war::WarNight night,
                           std::vector<std::string> season) {
    // While posting is inactive, reports are dropped without being counted as missed.
    if (!active()) {
        return;
    }
    Report report;
    report.reason = reason;
    report.night = std::move(night);
    report.season = std::move(season);
    // With nothing current, the report goes at once or waits for a hold.
    if (!m_current) {
        m_current = std::move(report);
        trySend();
        return;
    }
    // While a request is in flight, the newer report waits; a report already waiting is replaced
    // and counted as missed.
    if (http.busy()) {
        if (m_waiting) {
            ++m_missed;
            say("Discord: the " + reasonText(m_waiting->reason) +
                " report was replaced by a newer one before it could be sent");
        }
        m_waiting = std::move(report);
        return;
    }
    // The current report waits for its retry: the newer one goes in its
    // place when the wait is over.
    ++m_missed;
    say("Discord: the " + reasonText(m_current->reason) +
        " report was replaced by a newer one before it could be sent");
    m_current = std::move(report);
}

void WebhookPoster::trySend() {
    // Nothing is sent while a request is in flight or a retry is pending; the retry timer calls
    // back here.
    if (!m_current || http.busy() || retryTimer.enabled() || !active()) {
        return;
    }
    const milliseconds hold = holdTime();
    // A hold delays the post through the retry timer instead of dropping it.
    if (hold.count() > 0) {
        retryTimer.setInterval(timerMs(hold));
        retryTimer.setEnabled(true);
        return;
    }
    send();
}

void WebhookPoster::send() {
    EmbedOptions options;
    options.teamA = m_settings.TeamA;
    options.teamB = m_settings.TeamB;
    options.missedReports = m_missed;
    options.season = m_current->season;
    const war::WarNight& night = m_current->night;
    // A static empty string keeps the reference valid when no graph is drawn.
    static const std::string kNoGraph;
    // A graph needs a map with a course, so test reports never get one.
    const std::string& png = m_current->reason != ReportReason::Test && !night.maps.empty() &&
                                     night.maps.back().course != nullptr
                                 ? graphPng(night.maps.back())
                                 : kNoGraph;
    // An empty PNG means plain JSON and no image reference in the embed.
    options.withGraph = !png.empty();
    const std::string payload = warReportPayload(night, m_current->reason, options);

    tk::HttpRequest request;
    request.method = "POST";
    request.url = m_address->url;
    request.timeoutMs = kRequestTimeoutMs;
    request.headers.push_back({"User-Agent", "Skarvell (war reporter)"});
    if (png.empty()) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = payload;
    } else {
        MultipartBody body = multipartBody(payload, png, kGraphFileName);
        request.headers.push_back({"Content-Type", body.contentType});
        request.body = std::move(body.body);
    }
    // Remembers how many missed reports this post announces, so success subtracts only those and
    // keeps any missed during the request.
    m_missedInRequest = m_missed;
    http.send(request);
}

void WebhookPoster::finished(const tk::HttpResponse& response) {
    if (!m_current) {
        return;
    }
    const std::string where = m_address ? m_address->masked() : std::string("the webhook");
    const std::string what = reasonText(m_current->reason);
    // Network errors and 5xx answers retry with growing pauses up to kMaxAttempts; for example,
    // after the first failure the wait is retryPause(2), which is kFirstRetry.
    if (response.networkError || response.status >= 500) {
        const std::string why = response.networkError
                                    ? response.error
                                    : "Discord answered " + std::to_string(response.status);
        ++m_current->networkAttempts;
        if (m_current->networkAttempts >= kMaxAttempts) {
            dropCurrent("the " + what + " report could not be sent to " + where + " (" + why +
                        ") after " + std::to_string(kMaxAttempts) + " tries");
            return;
        }
        retryAfter(retryPause(m_current->networkAttempts + 1),
                   "the " + what + " report could not be sent to " + where + " (" + why + ")");
        return;
    }
    // Rate-limit headers are read from every answer that arrives, whether it succeeded or not.
    followRateLimit(response);
    if (response.status >= 200 && response.status < 300) {
        say("Discord: " + what + " report sent to " + where);
        // The max keeps the count from going below zero.
        m_missed = std::max(0, m_missed - m_missedInRequest);
        m_current.reset();
        next();
        return;
    }
    if (response.status >= 400 && response.status < 500) {
        // Every 4xx answer, 429 included, counts toward the refusals that holdTime weighs.
        countInvalid();
    }
    if (response.status == 429) {
        const milliseconds wait = retryAfterOf(response).value_or(std::chrono::seconds(1));
        // A 429 is retried once, after Discord's wait or 1 s. A second 429 drops the report but
        // holds later posts for that wait.
        if (!m_current->retriedAfterLimit) {
            m_current->retriedAfterLimit = true;
            retryAfter(wait, "Discord limits the rate of " + where);
            return;
        }
        // Held back until Discord takes posts again.
        m_holdUntil = m_platform.tickCount() + static_cast<std::uint32_t>(msOf(wait));
        dropCurrent("the " + what + " report was refused twice for the rate limit of " + where);
        return;
    }
    // An address that Discord refuses outright stops posting; m_refused is cleared only when
    // applySettings sees a different address text.
    if (response.status == 401 || response.status == 403 || response.status == 404) {
        m_refused = true;
        intervalTimer.setEnabled(false);
        retryTimer.setEnabled(false);
        m_current.reset();
        m_waiting.reset();
        notice("Discord refused the webhook " + where + " (" + std::to_string(response.status) +
               " " + errorText(response) + "): no more reports go to it. " +
               newAddressHint(m_platform.settingsPlace()));
        return;
    }
    // Any other answer, such as a 400 or a 3xx, drops the report without a retry.
    dropCurrent("Discord refused the " + what + " report (" + std::to_string(response.status) +
                " " + errorText(response) + ")");
}

std::string WebhookPoster::newAddressHint(tk::SettingsPlace place) {
    return place == tk::SettingsPlace::File
               ? "Put a new webhook address into the settings file (DiscordWebhook= under "
                 "[Reporter]) and start the service again."
               : "Enter a new webhook address under Preferences.";
}

void WebhookPoster::retryAfter(milliseconds wait, const std::string& why) {
    // The log rounds the wait up to whole seconds; for example 1500 ms shows as 2 s.
    say("Discord: " + why + "; trying again in " + std::to_string((msOf(wait) + 999) / 1000) +
        " s");
    retryTimer.setInterval(timerMs(wait));
    retryTimer.setEnabled(true);
}

void WebhookPoster::dropCurrent(const std::string& why) {
    // A dropped report counts as missed, so the next report that is sent mentions it.
    ++m_missed;
    say("Discord: " + why + "; the next report says so");
    m_current.reset();
    next();
}

void WebhookPoster::next() {
    if (m_waiting) {
        // Moving out of an optional leaves it engaged, so m_waiting is reset explicitly.
        m_current = std::move(m_waiting);
        m_waiting.reset();
        trySend();
    }
}

void WebhookPoster::countInvalid() {
    // Tick times are appended in order, so holdTime can drop the expired ones from the front.
    m_invalid.push_back(m_platform.tickCount());
}

void WebhookPoster::followRateLimit(const tk::HttpResponse& response) {
    const auto remaining = response.header("X-RateLimit-Remaining");
    const auto resetAfter = response.header("X-RateLimit-Reset-After");
    // A hold is set only when no posts remain and Discord says when the count resets.
    if (!remaining || !resetAfter || tk::trimmed(*remaining) != "0") {
        return;
    }
    if (auto wait = secondsText(*resetAfter)) {
        m_holdUntil = m_platform.tickCount() + static_cast<std::uint32_t>(msOf(*wait));
    }
}

milliseconds WebhookPoster::holdTime() {
    const std::uint32_t now = m_platform.tickCount();
    std::int64_t wait = 0;
    if (m_holdUntil) {
        // Tick counts wrap: the difference tells before from after.
        const auto left = static_cast<std::int32_t>(*m_holdUntil - now);
        if (left > 0) {
            wait = left;
        } else {
            // A passed hold is cleared so that later calls skip it.
            m_holdUntil.reset();
        }
    }
    const auto window = static_cast<std::uint32_t>(msOf(kInvalidWindow));
    // Refusals older than the window are forgotten; the unsigned subtraction stays right across a
    // wrap.
    while (!m_invalid.empty() && now - m_invalid.front() >= window) {
        m_invalid.pop_front();
    }
    // With kMaxInvalid refusals inside the window, posting waits until the oldest leaves it; the
    // log line appears only when this wait is the longer one.
    if (static_cast<int>(m_invalid.size()) >= kMaxInvalid) {
        const std::int64_t left = window - (now - m_invalid.front());
        if (left > wait) {
            say("Discord: " + std::to_string(kMaxInvalid) +
                " refusals in 10 minutes; the next post waits " + std::to_string(left / 1000) +
                " s");
        }
        wait = std::max(wait, left);
    }
    return milliseconds(wait);
}

const std::string& WebhookPoster::graphPng(const war::MapResult& map) {
    // Sizes are clamped so that any setting still gives a drawable canvas.
    const int width = std::clamp(m_settings.StatsWidth, 1, war::kMaxGraphSide);
    const int height = std::clamp(m_settings.StatsHeight, 1, war::kMaxGraphSide);
    const war::GraphColors colors = war::graphColorsOf(m_settings);
    const std::uint64_t fingerprint = fingerprintOf(map, width, height, colors);
    // An unchanged fingerprint returns the last PNG without drawing; the returned reference stays
    // valid until the next redraw.
    if (m_graphFingerprint == fingerprint) {
        return m_graph;
    }
    // The graph is drawn from a record built for the moment.
    const std::unique_ptr<war::WarRecord> record = war::recordOf(map);
    war::FontRasterizer& font = war::graphFont();
    tk::RasterCanvas image(width, height, &font);
    war::DrawWarGraph(image, width, height, *record, colors);
    (void)font.takeProblem(); // a graph without its texts is still worth showing
    // If encoding fails, m_graph is empty and the report goes without a graph; the stored
    // fingerprint still keeps the same map from being redrawn.
    m_graph = encodePng(image);
    m_graphFingerprint = fingerprint;
    ++m_graphsDrawn;
    return m_graph;
}

void WebhookPoster::say(const std::string& line) {
    log.notify(line);
}

void WebhookPoster::notice(const std::string& line) {
    say("Discord: " + line);
    // Notices also go to onNotice when it is set, without the "Discord: " prefix.
    if (onNotice) {
        onNotice(line);
    }
}

std::string WebhookPoster::reasonText(ReportReason reason) const {
    switch (reason) {
    case ReportReason::Interval:
        return "interval";
    case ReportReason::MapEnd:
        return "map end";
    case ReportReason::WarEnd:
        return "war end";
    case ReportReason::Test:
        return "test";
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace discord
