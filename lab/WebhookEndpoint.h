#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utlab {

// One HTTP/1.1 request as it arrived.
struct HttpRequestText {
    std::string method;
    std::string target; // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// Cuts the bytes of a connection into requests (Content-Length bodies; no
// chunked transfer). A request that cannot be read makes the reader broken.
class HttpRequestReader {
public:
    static constexpr std::size_t kMaxHeader = 64 * 1024;
    static constexpr std::size_t kMaxBody = 25 * 1024 * 1024;

    void feed(std::string_view bytes) { m_buffer += bytes; }
    // The next whole request, if one is in.
    [[nodiscard]] std::optional<HttpRequestText> next();
    // Why the bytes are no request; empty while they are fine.
    [[nodiscard]] const std::string& broken() const { return m_broken; }
    // The status a broken request is answered with.
    [[nodiscard]] int brokenStatus() const { return m_brokenStatus; }

private:
    std::string m_buffer;
    std::string m_broken;
    int m_brokenStatus = 400;
};

// What the endpoint says to a request.
struct WebhookReply {
    std::string response; // the whole HTTP response
    std::string logLine;  // one JSON line (without its line break)
    int status = 0;
};

// Discord's webhook endpoint as the war reports meet it, without I/O.
// POST /api/webhooks/<id>/<token> with a JSON body or multipart/form-data
// (payload_json and files[n]) is checked against Discord's limits and answered
// 204 (200 and the message with ?wait=true), or 400 with Discord's error
// text. The token names a behaviour: one containing "limited-once" is
// answered 429 the first time, "limited" always; "gone" gets 404 (an unknown
// webhook), "unauthorized" 401.
class WebhookEndpoint {
public:
    explicit WebhookEndpoint(int retryAfterMs = 1000) : m_retryAfterMs(retryAfterMs) {}

    [[nodiscard]] WebhookReply answer(const HttpRequestText& request);
    // The answer to bytes that are no request.
    [[nodiscard]] static WebhookReply broken(int status, const std::string& why);

private:
    int m_retryAfterMs;
    std::map<std::string, int> m_requestsPerToken;
    long m_messageId = 1000;
};

// Discord's checks of a message's JSON; each problem found, none when it is fine.
[[nodiscard]] std::vector<std::string> webhookPayloadProblems(std::string_view json,
                                                              std::size_t files);

} // namespace utlab
