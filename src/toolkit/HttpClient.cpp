/*
 * Sends one HTTP request at a time through a driver made by the platform. m_busy marks a request
 * in flight. The driver answers through notifyFinished, which drops answers that arrive when no
 * request is pending. A platform with no driver answers at once, with a network error.
 */
#include "toolkit/HttpClient.h"

#include "toolkit/Ascii.h"
#include "toolkit/Platform.h"

namespace tk {

// With repeated headers of one name, the value of the first is returned.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const HttpHeader& h : headers) {
        if (equalsIgnoreAsciiCase(h.name, name)) {
            return h.value;
        }
    }
    return std::nullopt;
}

HttpClient::HttpClient(Platform& platform) : m_driver(platform.createHttpDriver(*this)) {}

HttpClient::~HttpClient() = default;

bool HttpClient::send(const HttpRequest& request) {
    if (m_busy) {
        return false;
    }
    m_busy = true;
    // Answered synchronously inside send; onFinished runs before send returns true.
    if (!m_driver) {
        HttpResponse none;
        none.networkError = true;
        none.error = "this program cannot send HTTP requests";
        notifyFinished(std::move(none));
        return true;
    }
    m_driver->send(request);
    return true;
}

// Clearing m_busy means a late notifyFinished for the dropped request is ignored.
void HttpClient::abort() {
    if (m_busy && m_driver) {
        m_driver->abort();
    }
    m_busy = false;
}

void HttpClient::notifyFinished(HttpResponse response) {
    if (!m_busy) {
        return;
    }
    // Cleared before the handler runs, so the handler may send the next request.
    m_busy = false;
    if (onFinished) {
        onFinished(response);
    }
}

} // namespace tk
