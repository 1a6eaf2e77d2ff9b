/*
 * Turns an http(s) address and a core request into the bytes of one HTTP/1.1 request, and reads
 * the answer back as it arrives. parseHttpUrl yields the HttpTarget whose path and Host value
 * requestBytes writes, and whose host, port and TLS flag the caller connects with.
 * HttpResponseReader keeps unread bytes in m_buffer; feed appends to it and runs step, a state
 * machine over m_part that consumes whole lines or counted bytes until it must wait, finishes or
 * fails. closed must be called when the peer hangs up, because an answer with neither a length nor
 * chunks only ends there.
 */
#include "posix/HttpWire.h"

#include "toolkit/Ascii.h"

#include <charconv>

namespace posix {

namespace {

// Longest status or header line taken, and most headers: a peer that sends
// more is broken, not a reason to grow without end.
constexpr std::size_t kMaxLine = 64 * 1024;
constexpr std::size_t kMaxHeaders = 200;

// True for any byte below 0x20 or for DEL. That covers CR, LF and tab, so a value that passes
// cannot end a header line early.
bool hasControl(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return true;
        }
    }
    return false;
}

// A non-empty run of visible ASCII with none of the separator characters. Blanks, colons and line
// breaks all fail, so a method or header name cannot split the request line or a header.
bool isToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' ||
            c == ';' || c == '<' || c == '>' || c == '=' || c == '@' || c == '[' || c == ']' ||
            c == '?' || c == '{' || c == '}' || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Drops only spaces and tabs at both ends, the optional blanks around a header value; other
// whitespace stays.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// ASCII-only lowercasing, independent of the locale, used for the scheme and for
// Transfer-Encoding.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace

std::optional<HttpTarget> parseHttpUrl(std::string_view url) {
    HttpTarget target;
    // The scheme ends at the first "://". A blank or control byte anywhere rejects the address,
    // since the path is copied into the request line as it stands.
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || hasControl(url) || url.find(' ') != url.npos) {
        return std::nullopt;
    }
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme == "https") {
        target.tls = true;
        target.port = 443;
    } else if (scheme == "http") {
        target.port = 80;
    } else {
        return std::nullopt;
    }
    std::string_view rest = url.substr(colon + 3);
    const std::size_t pathAt = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathAt);
    std::string_view path = pathAt == std::string_view::npos ? "" : rest.substr(pathAt);
    // A fragment is never sent to the server, so everything from '#' on is dropped.
    if (const std::size_t hash = path.find('#'); hash != std::string_view::npos) {
        path = path.substr(0, hash);
    }
    if (authority.find('@') != std::string_view::npos) {
        return std::nullopt; // no user information in a webhook's address
    }
    std::string_view portText;
    // A bracketed IPv6 host: "[::1]:8080" gives host "::1" and port text "8080". Anything after
    // ']' other than ':' rejects the address.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        target.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        // Without brackets the last colon separates the port, so "h:8080" gives host "h". A colon
        // with nothing after it leaves the scheme's default port.
        const std::size_t portAt = authority.rfind(':');
        target.host = std::string(authority.substr(0, portAt));
        if (portAt != std::string_view::npos) {
            portText = authority.substr(portAt + 1);
        }
    }
    if (target.host.empty()) {
        return std::nullopt;
    }
    if (!portText.empty()) {
        unsigned port = 0;
        // The whole text must be decimal digits giving 1..65535, so "80x", "0" and "70000" each
        // reject the address.
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || end != portText.data() + portText.size() || port == 0 ||
            port > 65535) {
            return std::nullopt;
        }
        target.port = static_cast<std::uint16_t>(port);
    }
    // A host still holding a colon is IPv6 and gets its brackets back in the Host value. The port
    // is appended only when it is not the scheme's default: https on 8443 gives "h:8443", but on
    // 443 just "h".
    const bool v6 = target.host.find(':') != std::string::npos;
    target.hostField = v6 ? "[" + target.host + "]" : target.host;
    if (target.port != (target.tls ? 443 : 80)) {
        target.hostField += ":" + std::to_string(target.port);
    }
    target.path = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    return target;
}

std::optional<std::string> requestBytes(const tk::HttpRequest& request, const HttpTarget& target) {
    // The method is written verbatim into the request line, so anything but a token would break
    // the line.
    if (!isToken(request.method)) {
        return std::nullopt;
    }
    std::string out =
        request.method + " " + target.path + " HTTP/1.1\r\nHost: " + target.hostField + "\r\n";
    for (const tk::HttpHeader& h : request.headers) {
        // One bad header rejects the whole request rather than being dropped.
        if (!isToken(h.name) || hasControl(h.value)) {
            return std::nullopt;
        }
        // The framing is this client's own.
        if (tk::equalsIgnoreAsciiCase(h.name, "Host") ||
            tk::equalsIgnoreAsciiCase(h.name, "Content-Length") ||
            tk::equalsIgnoreAsciiCase(h.name, "Connection") ||
            tk::equalsIgnoreAsciiCase(h.name, "Transfer-Encoding")) {
            continue;
        }
        out += h.name + ": " + h.value + "\r\n";
    }
    // Content-Length is written whenever there is a body. An empty POST, PUT or PATCH still gets
    // "Content-Length: 0", while other methods without a body send none.
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT" ||
        request.method == "PATCH") {
        out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    }
    // Asks the server to end the connection after its answer, which matches one request per
    // connection and lets a body without a length end at the close.
    out += "Connection: close\r\n\r\n";
    out += request.body;
    return out;
}

HttpResponseReader::Progress HttpResponseReader::broken(std::string why) {
    m_problem = std::move(why);
    return Progress::Broken;
}

// Accepts a bare LF as well as CRLF, dropping only one CR before the LF. The consumed line and its
// break leave m_buffer.
bool HttpResponseReader::takeLine(std::string& line) {
    const std::size_t end = m_buffer.find('\n');
    if (end == std::string::npos) {
        return false;
    }
    line = m_buffer.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    m_buffer.erase(0, end + 1);
    return true;
}

HttpResponseReader::Progress HttpResponseReader::feed(std::string_view bytes) {
    if (m_part == Part::Done) {
        return Progress::Done; // anything after the answer is not read
    }
    // Bytes are appended before parsing, so a line split across two reads is completed by the
    // later feed.
    m_buffer.append(bytes);
    return step();
}

// Picks how the body is framed, in this order: no body for a HEAD request, 204 or 304; chunks when
// Transfer-Encoding names chunked; then Content-Length; otherwise everything up to the close.
// Returns false only for a Content-Length that is not a plain unsigned decimal once trimmed, such
// as "12abc" or "-1".
bool HttpResponseReader::headersEnded() {
    const int status = m_response.status;
    const auto length = m_response.header("Content-Length");
    const auto coding = m_response.header("Transfer-Encoding");
    // Any mention of chunked counts, case-insensitively, and it takes precedence over a
    // Content-Length.
    m_chunked = coding && lower(*coding).find("chunked") != std::string::npos;
    if (m_head || status == 204 || status == 304) {
        m_part = Part::Done;
        return true;
    }
    if (m_chunked) {
        m_part = Part::ChunkSize;
        return true;
    }
    if (length) {
        const std::string_view text = trim(*length);
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            return false;
        }
        m_left = n;
        // A length of 0 finishes at once, without waiting for any body bytes.
        m_part = n == 0 ? Part::Done : Part::Body;
        return true;
    }
    m_untilClose = true;
    m_part = Part::Body;
    return true;
}

// Each break below leaves only the switch, so the loop goes on to the next part with the bytes
// already buffered. It returns More only when a part needs bytes that have not come yet, so one
// feed may parse the status, the headers and the body together.
HttpResponseReader::Progress HttpResponseReader::step() {
    std::string line;
    for (;;) {
        switch (m_part) {
        case Part::Status: {
            if (!takeLine(line)) {
                // With no line break yet, the buffer holds only the partial line, so more than
                // kMaxLine bytes means an overlong line.
                return m_buffer.size() > kMaxLine ? broken("the status line is too long")
                                                  : Progress::More;
            }
            // HTTP/1.x NNN reason
            if (line.rfind("HTTP/1.", 0) != 0 || line.size() < 12 || line[8] != ' ') {
                return broken("not an HTTP answer");
            }
            // The status is read from the three digits at offset 9, as in "HTTP/1.1 200 OK"; the
            // reason phrase after them is not checked.
            int status = 0;
            const auto [end, ec] = std::from_chars(line.data() + 9, line.data() + 12, status);
            if (ec != std::errc() || end != line.data() + 12 || status < 100) {
                return broken("not an HTTP answer");
            }
            // Each status line starts a fresh response, so headers from an interim 1xx answer are
            // discarded.
            m_response = tk::HttpResponse{};
            m_response.status = status;
            m_part = Part::Headers;
            break;
        }
        case Part::Headers: {
            if (!takeLine(line)) {
                return m_buffer.size() > kMaxLine ? broken("a header is too long") : Progress::More;
            }
            if (line.empty()) {
                if (m_response.status < 200) {
                    m_part = Part::Status; // 100 Continue and the like
                    break;
                }
                if (!headersEnded()) {
                    return broken("the Content-Length is not a number");
                }
                break;
            }
            const std::size_t colon = line.find(':');
            // A line without a colon fails the whole answer, as does one with an empty name or one
            // past the limit: with kMaxHeaders at 200, the 201st header fails.
            if (colon == std::string::npos || colon == 0 ||
                m_response.headers.size() >= kMaxHeaders) {
                return broken("a broken header");
            }
            // Name and value are stored trimmed of blanks. Repeated names are kept as separate
            // entries.
            m_response.headers.push_back(
                {std::string(trim(std::string_view(line).substr(0, colon))),
                 std::string(trim(std::string_view(line).substr(colon + 1)))});
            break;
        }
        case Part::Body: {
            // Without a length every byte is body, and only closed() can end this part.
            if (m_untilClose) {
                m_response.body += m_buffer;
                m_buffer.clear();
                return Progress::More;
            }
            // Takes no more than is still owed. With 10 bytes left and 4 buffered, 4 are taken, 6
            // remain and the reader waits; bytes past the end stay in the buffer.
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(*m_left, m_buffer.size()));
            m_response.body.append(m_buffer, 0, take);
            m_buffer.erase(0, take);
            *m_left -= take;
            if (*m_left > 0) {
                return Progress::More;
            }
            m_part = Part::Done;
            break;
        }
        case Part::ChunkSize: {
            if (!takeLine(line)) {
                return m_buffer.size() > kMaxLine ? broken("a broken chunk") : Progress::More;
            }
            // Chunk extensions after ';' are ignored and the size is hex, so "1a;x=y" gives 26. A
            // size of zero leads on to the trailers.
            const std::string_view size = trim(std::string_view(line).substr(0, line.find(';')));
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), n, 16);
            if (size.empty() || ec != std::errc() || end != size.data() + size.size()) {
                return broken("a broken chunk");
            }
            m_left = n;
            m_part = n == 0 ? Part::Trailers : Part::ChunkData;
            break;
        }
        case Part::ChunkData: {
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(*m_left, m_buffer.size()));
            m_response.body.append(m_buffer, 0, take);
            m_buffer.erase(0, take);
            *m_left -= take;
            if (*m_left > 0) {
                return Progress::More;
            }
            m_part = Part::ChunkEnd;
            break;
        }
        case Part::ChunkEnd:
            if (!takeLine(line)) {
                // The chunk's data must be followed by an empty line. If more than two bytes are
                // waiting without a line break, they cannot be that CRLF.
                return m_buffer.size() > 2 ? broken("a broken chunk") : Progress::More;
            }
            if (!line.empty()) {
                return broken("a broken chunk");
            }
            m_part = Part::ChunkSize;
            break;
        case Part::Trailers:
            // Trailer lines are read and discarded until the empty line that ends the answer.
            if (!takeLine(line)) {
                return m_buffer.size() > kMaxLine ? broken("a broken trailer") : Progress::More;
            }
            if (line.empty()) {
                m_part = Part::Done;
            }
            break;
        case Part::Done:
            // Bytes after the answer stay in the buffer and are never read.
            return Progress::Done;
        }
    }
}

// A close completes the answer only when it was already whole or when its body runs to the close.
// In any other part the answer is Broken, and the message tells a peer that sent nothing before
// its status line from one that stopped partway.
HttpResponseReader::Progress HttpResponseReader::closed() {
    if (m_part == Part::Done || (m_part == Part::Body && m_untilClose)) {
        m_part = Part::Done;
        return Progress::Done;
    }
    return broken(m_part == Part::Status && m_buffer.empty()
                      ? "the server closed the connection without an answer"
                      : "the server closed the connection before the whole answer came");
}

} // namespace posix
