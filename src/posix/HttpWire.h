#pragma once

#include "toolkit/HttpClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace posix {

// An http or https address taken apart. Empty for anything else (another
// scheme, no host, a bad port, blanks or control characters).
struct HttpTarget {
    bool tls = false;
    std::string host; // without the brackets of an IPv6 address
    std::uint16_t port = 0;
    std::string hostField; // the Host header's value
    std::string path;      // with the query, "/" at least
};
[[nodiscard]] std::optional<HttpTarget> parseHttpUrl(std::string_view url);

// The request as it goes on the wire (HTTP/1.1, one request per connection);
// empty when a method, header name or value could break the framing (a line
// break in a value).
[[nodiscard]] std::optional<std::string> requestBytes(const tk::HttpRequest& request,
                                                      const HttpTarget& target);

// Reads one answer as it comes: the status line, the headers, then the body
// by Content-Length, in chunks, or up to the close. Interim answers (1xx)
// are skipped.
class HttpResponseReader {
public:
    enum class Progress { More, Done, Broken };

    explicit HttpResponseReader(bool headRequest = false) : m_head(headRequest) {}

    Progress feed(std::string_view bytes);
    // The peer closed: Done when the answer is whole, else Broken.
    Progress closed();
    [[nodiscard]] const tk::HttpResponse& response() const { return m_response; }
    [[nodiscard]] const std::string& problem() const { return m_problem; }

private:
    enum class Part { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    Progress step();
    Progress broken(std::string why);
    bool headersEnded();
    // The next line without its line break; false while it is not whole.
    bool takeLine(std::string& line);

    bool m_head;
    Part m_part = Part::Status;
    std::string m_buffer;
    tk::HttpResponse m_response;
    std::optional<std::uint64_t> m_left; // of the body or the chunk
    bool m_chunked = false;
    bool m_untilClose = false;
    std::string m_problem;
};

} // namespace posix
