#pragma once

#include "posix/HttpWire.h"
#include "posix/Stream.h"

#include "toolkit/HttpClient.h"

#include <memory>
#include <string>

namespace posix {

// A core HTTP client: HTTP/1.1 on a Stream, one request per connection. TLS
// certificates are verified (a failed check is a network error, never
// ignored), an exchange that stalls for the request's timeout ends as a
// network error, redirects are not followed (a 3xx is the answer). The
// answer always comes from the loop, never from within send().
class PosixHttpDriver final : public tk::HttpDriver {
public:
    PosixHttpDriver(EventLoop& loop, tk::HttpClient& client);
    ~PosixHttpDriver() override;
    PosixHttpDriver(const PosixHttpDriver&) = delete;
    PosixHttpDriver& operator=(const PosixHttpDriver&) = delete;

    void send(const tk::HttpRequest& request) override;
    void abort() override;

private:
    void connected();
    void received(std::string_view bytes);
    void closedByPeer();
    void stalled();
    void finish(tk::HttpResponse response);
    void failWith(const std::string& message);
    void progressed();

    EventLoop& m_loop;
    tk::HttpClient& m_client;
    Stream m_stream;
    EventLoop::Id m_stallTimer;
    bool m_busy = false;
    int m_timeoutMs = 0;
    std::string m_request;
    std::unique_ptr<HttpResponseReader> m_reader;
    std::uint64_t m_generation = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace posix
