#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk {

class Platform;

struct HttpHeader {
    std::string name;
    std::string value;
};

// One HTTP request. https addresses are checked against the system's trusted
// authorities and the host name; there is no way to accept a certificate
// that fails the check.
struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    // How long the exchange may stall before it fails as a network error.
    int timeoutMs = 30000;
};

// The answer to a request, or why there is none.
struct HttpResponse {
    // No HTTP answer came (no connection, TLS refused, timeout): status is 0
    // and error says why.
    bool networkError = false;
    std::string error;
    int status = 0;
    std::vector<HttpHeader> headers;
    std::string body;

    // The value of a header, its name compared without regard to case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

class HttpDriver {
public:
    virtual ~HttpDriver() = default;
    // Starts the request; the answer comes back through the client's
    // notifyFinished, never from within send.
    virtual void send(const HttpRequest& request) = 0;
    // Drops the request under way: no answer comes for it.
    virtual void abort() = 0;
};

// An HTTP client for one request at a time, answered through onFinished on
// the user-interface thread.
class HttpClient {
public:
    explicit HttpClient(Platform& platform);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] bool busy() const { return m_busy; }
    // Starts a request; false (and nothing sent) while one is under way.
    // A platform without HTTP answers at once, with a network error.
    bool send(const HttpRequest& request);
    void abort();

    std::function<void(const HttpResponse&)> onFinished;

    // Called by the driver.
    void notifyFinished(HttpResponse response);

private:
    std::unique_ptr<HttpDriver> m_driver;
    bool m_busy = false;
};

} // namespace tk
