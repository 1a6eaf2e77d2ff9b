/*
 * Emulates a Discord webhook endpoint in memory: HttpRequestReader cuts buffered connection bytes
 * into requests, and WebhookEndpoint::answer turns each request into a complete HTTP/1.1 response
 * text and a JSON log line. answer routes by path and method, picks a behaviour from words in the
 * token, and counts requests per token for the one-time rate limit. It then reads a JSON or
 * multipart body and passes the message JSON to webhookPayloadProblems, which checks Discord's
 * length and shape limits. The per-token counter and the last message id persist for the
 * endpoint's lifetime.
 */
#include "WebhookEndpoint.h"

#include "Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace utlab {

namespace {

using Json = nlohmann::json;

// Discord's limits, measured in UTF-16 units by units(). kMaxEmbedTotal bounds the summed text of
// one embed, and kMaxFiles bounds the files[n] parts of one multipart request.
constexpr std::size_t kMaxContent = 2000;
constexpr std::size_t kMaxEmbeds = 10;
constexpr std::size_t kMaxTitle = 256;
constexpr std::size_t kMaxDescription = 4096;
constexpr std::size_t kMaxFields = 25;
constexpr std::size_t kMaxFieldName = 256;
constexpr std::size_t kMaxFieldValue = 1024;
constexpr std::size_t kMaxFooter = 2048;
constexpr std::size_t kMaxAuthor = 256;
constexpr std::size_t kMaxEmbedTotal = 6000;
constexpr std::size_t kMaxFiles = 10;

// Characters as Discord counts them: UTF-16 code units.
std::size_t units(const std::string& utf8) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so each encoded character
    // counts once. A four-byte lead (0xF0 and above) counts twice, as a surrogate pair. Example:
    // "é" (C3 A9) gives 1 and a four-byte emoji gives 2.
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            n += c >= 0xF0 ? 2 : 1;
        }
    }
    return n;
}

// A missing key, a non-string value and a non-object all read as the empty string, so callers
// treat absent and empty text alike.
std::string textOf(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string()
               ? object[key].get<std::string>()
               : std::string();
}

struct Part {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string body;
};

// Returns the text between key=" and the next quote, or empty when the key is absent. When there
// is no closing quote, substr takes the rest of the header.
std::string quotedValue(std::string_view header, std::string_view key) {
    const std::string wanted = std::string(key) + "=\"";
    const std::size_t at = header.find(wanted);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t start = at + wanted.size();
    const std::size_t end = header.find('"', start);
    return std::string(header.substr(start, end - start));
}

// The parts of a multipart/form-data body; nullopt when it is broken.
std::optional<std::vector<Part>> partsOf(const std::string& body, const std::string& boundary) {
    // The body must start exactly with --boundary. Each part runs from the CRLF after a delimiter
    // to the next CRLF--boundary, and --boundary-- ends the list. Example with boundary b:
    // "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nhi\r\n--b--" gives one part named
    // x with body hi.
    const std::string delimiter = "--" + boundary;
    std::vector<Part> parts;
    std::size_t at = body.find(delimiter);
    if (at != 0) {
        return std::nullopt;
    }
    while (true) {
        at += delimiter.size();
        if (body.compare(at, 2, "--") == 0) {
            return parts;
        }
        if (body.compare(at, 2, "\r\n") != 0) {
            return std::nullopt;
        }
        // The header end must come before the next delimiter; otherwise a part without a blank
        // line would borrow a later part's headers.
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        const std::size_t next = body.find("\r\n" + delimiter, at);
        if (headersEnd == std::string::npos || next == std::string::npos || headersEnd > next) {
            return std::nullopt;
        }
        Part part;
        const std::string headers = body.substr(at + 2, headersEnd - at - 2);
        // Header lines without a colon are skipped here, unlike in request heads, where they break
        // the reader.
        for (std::size_t line = 0; line < headers.size();) {
            const std::size_t end = std::min(headers.find("\r\n", line), headers.size());
            const std::string_view text(headers.data() + line, end - line);
            line = end + 2;
            const std::size_t colon = text.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            const std::string_view name = text.substr(0, colon);
            const std::string_view value = trimmed(text.substr(colon + 1));
            if (equalsIgnoreCase(name, "Content-Disposition")) {
                part.name = quotedValue(value, "name");
                part.filename = quotedValue(value, "filename");
            } else if (equalsIgnoreCase(name, "Content-Type")) {
                part.contentType = std::string(value);
            }
        }
        part.body = body.substr(headersEnd + 4, next - headersEnd - 4);
        parts.push_back(std::move(part));
        // Skips only the CRLF, so at lands on the next delimiter and the loop steps over it like
        // the first one.
        at = next + 2;
    }
}

std::string statusText(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    default:
        return "Error";
    }
}

// Content-Type is sent only with a body, and Content-Length is left out only for 204. Every other
// status states a length, 0 for an empty body, so a kept-alive client knows where the response
// ends.
std::string response(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                     const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n";
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
    }
    if (!body.empty()) {
        out += "Content-Type: application/json\r\n";
    }
    if (status != 204) {
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    out += "\r\n" + body;
    return out;
}

// Shortest decimal form of the seconds: 1500 gives "1.5" and 1000 gives "1". A conversion error
// falls back to "1".
std::string secondsText(int ms) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, ms / 1000.0);
    return error == std::errc() ? std::string(text, end) : std::string("1");
}

} // namespace

std::optional<std::string> HttpRequestText::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<HttpRequestText> HttpRequestReader::next() {
    if (!m_broken.empty()) {
        return std::nullopt;
    }
    const std::size_t headersEnd = m_buffer.find("\r\n\r\n");
    // No complete head yet: wait for more bytes, unless the buffer already exceeds kMaxHeader
    // without a blank line.
    if (headersEnd == std::string::npos) {
        if (m_buffer.size() > kMaxHeader) {
            m_broken = "request header too long";
        }
        return std::nullopt;
    }
    HttpRequestText request;
    const std::string head = m_buffer.substr(0, headersEnd);
    const std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string requestLine = head.substr(0, lineEnd);
    // The method is before the first space and the version after the last, so a target containing
    // spaces stays whole. A line with one space, or a version not starting with HTTP/1., breaks
    // the reader.
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = requestLine.rfind(' ');
    if (space1 == std::string::npos || space2 == space1 ||
        !requestLine.substr(space2 + 1).starts_with("HTTP/1.")) {
        m_broken = "not an HTTP/1.x request line";
        return std::nullopt;
    }
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        const std::size_t end = std::min(head.find("\r\n", at), head.size());
        const std::string_view line(head.data() + at, end - at);
        at = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            m_broken = "header line without a colon";
            return std::nullopt;
        }
        request.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                     std::string(trimmed(line.substr(colon + 1))));
    }
    // Any Transfer-Encoding, whatever its value, is refused with 411, because bodies are framed
    // only by Content-Length.
    if (request.header("Transfer-Encoding")) {
        m_broken = "chunked bodies are not taken";
        m_brokenStatus = 411;
        return std::nullopt;
    }
    std::size_t length = 0;
    if (auto text = request.header("Content-Length")) {
        // from_chars must consume the whole trimmed value, so "12abc" breaks the reader. No
        // Content-Length means an empty body.
        const auto [end, error] =
            std::from_chars(text->data(), text->data() + text->size(), length);
        if (error != std::errc() || end != text->data() + text->size()) {
            m_broken = "bad Content-Length";
            return std::nullopt;
        }
    }
    if (length > kMaxBody) {
        m_broken = "request entity too large";
        m_brokenStatus = 413;
        return std::nullopt;
    }
    // The body is not all in yet, so the head is parsed again on the next call.
    if (m_buffer.size() < headersEnd + 4 + length) {
        return std::nullopt;
    }
    request.body = m_buffer.substr(headersEnd + 4, length);
    // Erasing exactly this request's bytes leaves any pipelined request at the start of the buffer
    // for the next call.
    m_buffer.erase(0, headersEnd + 4 + length);
    return request;
}

std::vector<std::string> webhookPayloadProblems(std::string_view json, std::size_t files) {
    std::vector<std::string> problems;
    // Parsing without exceptions yields a discarded value for invalid JSON, which then fails the
    // object test.
    const Json payload = Json::parse(json, nullptr, false);
    if (!payload.is_object()) {
        return {"the body is no JSON object"};
    }
    const auto over = [&](const std::string& what, std::size_t length, std::size_t limit) {
        if (length > limit) {
            problems.push_back(what + " has " + std::to_string(length) + " characters, more than " +
                               std::to_string(limit));
        }
    };
    const std::string content = textOf(payload, "content");
    over("content", units(content), kMaxContent);
    // Absent embeds default to an empty list. A present value that is not a list is reported and
    // skips the per-embed checks below.
    const Json embeds = payload.value("embeds", Json::array());
    if (!embeds.is_array() || embeds.size() > kMaxEmbeds) {
        problems.push_back("embeds must be a list of at most 10");
    }
    // A message needs content, at least one embed or at least one file. An embeds value that is
    // not a list counts as none.
    if (content.empty() && (!embeds.is_array() || embeds.empty()) && files == 0) {
        problems.push_back("cannot send an empty message");
    }
    if (payload.contains("allowed_mentions")) {
        const Json& mentions = payload["allowed_mentions"];
        if (!mentions.is_object() ||
            (mentions.contains("parse") && !mentions["parse"].is_array())) {
            problems.push_back("allowed_mentions.parse must be a list");
        }
    }
    if (embeds.is_array()) {
        for (std::size_t i = 0; i < embeds.size(); ++i) {
            const Json& embed = embeds[i];
            const std::string where = "embeds." + std::to_string(i) + ".";
            if (!embed.is_object()) {
                problems.push_back(where + " is no object");
                continue;
            }
            // total sums the units of each counted text in this embed, field names and values
            // included. Example: a 4096-unit description plus a 2000-unit footer gives 6096, which
            // is one problem, though neither text is over its own limit.
            std::size_t total = 0;
            const auto count = [&](const std::string& what, const std::string& text,
                                   std::size_t limit) {
                over(where + what, units(text), limit);
                total += units(text);
            };
            count("title", textOf(embed, "title"), kMaxTitle);
            count("description", textOf(embed, "description"), kMaxDescription);
            count("footer.text", textOf(embed.value("footer", Json::object()), "text"), kMaxFooter);
            count("author.name", textOf(embed.value("author", Json::object()), "name"), kMaxAuthor);
            const Json fields = embed.value("fields", Json::array());
            if (!fields.is_array() || fields.size() > kMaxFields) {
                problems.push_back(where + "fields must be a list of at most 25");
            } else {
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    const std::string field = "fields." + std::to_string(f) + ".";
                    const std::string name = textOf(fields[f], "name");
                    const std::string value = textOf(fields[f], "value");
                    // An empty or a missing name or value is reported. A field that is not an
                    // object reads as both missing.
                    if (name.empty() || value.empty()) {
                        problems.push_back(where + field + "name and value must not be empty");
                    }
                    count(field + "name", name, kMaxFieldName);
                    count(field + "value", value, kMaxFieldValue);
                }
            }
            over(where + "total", total, kMaxEmbedTotal);
            if (embed.contains("color") &&
                (!embed["color"].is_number_integer() || embed["color"].get<long long>() < 0 ||
                 embed["color"].get<long long>() > 0xFFFFFF)) {
                problems.push_back(where + "color must be 0 to 16777215");
            }
        }
    }
    return problems;
}

WebhookReply WebhookEndpoint::broken(int status, const std::string& why) {
    WebhookReply reply;
    reply.status = status;
    reply.response =
        response(status, {{"Connection", "close"}}, Json{{"message", why}, {"code", 0}}.dump());
    reply.logLine = Json{{"status", status}, {"problems", Json::array({why})}}.dump();
    return reply;
}

WebhookReply WebhookEndpoint::answer(const HttpRequestText& request) {
    Json log{{"method", request.method}, {"path", request.target}};
    WebhookReply reply;
    // finish writes the status into both the reply and the log, then returns the reply. A null
    // body becomes an empty body, so no Content-Type is sent. The replace handler keeps invalid
    // UTF-8 in the request from making the log dump throw.
    const auto finish = [&](int status, std::vector<std::pair<std::string, std::string>> headers,
                            const Json& body) {
        reply.status = status;
        log["status"] = status;
        reply.response = response(status, headers, body.is_null() ? std::string() : body.dump());
        reply.logLine = log.dump(-1, ' ', false, Json::error_handler_t::replace);
        return reply;
    };
    // The query is cut off for routing, but wait=true is searched in the whole target, so it
    // matches anywhere in it.
    const std::string path = request.target.substr(0, request.target.find('?'));
    const bool wait = request.target.find("wait=true") != std::string::npos;
    const std::string prefix = "/api/webhooks/";
    // The id is the segment after the prefix, and the token is everything after the next slash.
    // /api/webhooks/123 alone has no such slash and gets 404.
    const std::size_t slash = path.find('/', prefix.size());
    if (!path.starts_with(prefix) || slash == std::string::npos) {
        return finish(404, {}, Json{{"message", "404: Not Found"}, {"code", 0}});
    }
    const std::string token = path.substr(slash + 1);
    log["webhook"] = path.substr(prefix.size(), slash - prefix.size());
    // Checks run in this order: path, method, then token words. So a GET to a "gone" webhook still
    // gets 405.
    if (request.method != "POST") {
        return finish(405, {}, Json{{"message", "405: Method Not Allowed"}, {"code", 0}});
    }
    const std::vector<std::pair<std::string, std::string>> rateHeaders = {
        {"X-RateLimit-Limit", "5"},
        {"X-RateLimit-Remaining", "4"},
        {"X-RateLimit-Reset-After", "2"},
        {"X-RateLimit-Bucket", "lab"}};
    if (token.find("gone") != std::string::npos) {
        return finish(404, {}, Json{{"message", "Unknown Webhook"}, {"code", 10015}});
    }
    if (token.find("unauthorized") != std::string::npos) {
        return finish(401, {}, Json{{"message", "Invalid Webhook Token"}, {"code", 50027}});
    }
    // seen is the number of earlier requests for this token that got this far. limited-once is
    // tested first because such a token also contains limited; it is refused only when seen is 0.
    const int seen = m_requestsPerToken[token]++;
    const bool limited = token.find("limited-once") != std::string::npos
                             ? seen == 0
                             : token.find("limited") != std::string::npos;
    if (limited) {
        const std::string seconds = secondsText(m_retryAfterMs);
        // Retry-After is whole seconds rounded up, while the reset header and the JSON give the
        // exact value. For 1500 ms this sends Retry-After 2, X-RateLimit-Reset-After 1.5 and
        // retry_after 1.5.
        return finish(429,
                      {{"Retry-After", std::to_string((m_retryAfterMs + 999) / 1000)},
                       {"X-RateLimit-Limit", "5"},
                       {"X-RateLimit-Remaining", "0"},
                       {"X-RateLimit-Reset-After", seconds},
                       {"X-RateLimit-Scope", "user"}},
                      Json{{"message", "You are being rate limited."},
                           {"retry_after", m_retryAfterMs / 1000.0},
                           {"global", false}});
    }

    // The body: JSON, or multipart with payload_json and files[n].
    const std::string type = request.header("Content-Type").value_or("");
    std::string payload;
    Json files = Json::array();
    std::vector<std::string> problems;
    if (type.starts_with("application/json")) {
        log["kind"] = "json";
        payload = request.body;
    } else if (type.starts_with("multipart/form-data")) {
        log["kind"] = "multipart";
        // The boundary is everything after boundary= up to the end of the header, with one pair of
        // surrounding quotes removed.
        const std::string boundary = [&] {
            const std::size_t at = type.find("boundary=");
            std::string b = at == std::string::npos ? std::string() : type.substr(at + 9);
            if (b.size() >= 2 && b.front() == '"' && b.back() == '"') {
                b = b.substr(1, b.size() - 2);
            }
            return b;
        }();
        const auto parts = boundary.empty() ? std::nullopt : partsOf(request.body, boundary);
        if (!parts) {
            problems.push_back("the multipart body cannot be read");
        } else {
            for (const Part& part : *parts) {
                if (part.name == "payload_json") {
                    payload = part.body;
                } else if (part.name.starts_with("files[") && part.name.ends_with("]")) {
                    // Files are only described in the log, not kept: field, filename, type, size,
                    // and whether the body starts with the PNG file signature.
                    files.push_back(Json{{"field", part.name},
                                         {"filename", part.filename},
                                         {"type", part.contentType},
                                         {"bytes", part.body.size()},
                                         {"png", part.body.starts_with("\x89PNG\r\n\x1a\n")}});
                } else {
                    problems.push_back("unknown form field \"" + part.name + "\"");
                }
            }
            if (files.size() > kMaxFiles) {
                problems.push_back("more than 10 files");
            }
        }
    } else {
        problems.push_back("the body must be application/json or multipart/form-data");
    }
    log["files"] = files;
    // The payload is checked only when the body was read cleanly; otherwise an empty payload would
    // add a further not-JSON problem.
    if (problems.empty()) {
        problems = webhookPayloadProblems(payload, files.size());
    }
    // Parsed again for the log and the attachment check, which both run even when problems were
    // found. Invalid JSON is logged as null.
    const Json message = Json::parse(payload, nullptr, false);
    log["payload"] = message.is_discarded() ? Json(nullptr) : message;
    if (!message.is_discarded() && message.is_object()) {
        // Every attachment the embeds show must be a file of the request.
        for (const Json& embed : message.value("embeds", Json::array())) {
            const std::string url = textOf(embed.value("image", Json::object()), "url");
            if (url.starts_with("attachment://")) {
                const std::string name = url.substr(13);
                const bool present = std::ranges::any_of(
                    files, [&](const Json& f) { return f["filename"] == name; });
                if (!present) {
                    problems.push_back("the embed shows " + url +
                                       ", which is no file of the message");
                }
            }
        }
    }
    log["problems"] = problems;
    if (!problems.empty()) {
        return finish(
            400, rateHeaders,
            Json{{"message", "Invalid Form Body"}, {"code", 50035}, {"errors", problems}});
    }
    // Ids count up from 1000 per endpoint, so the first ?wait=true message gets id "1001".
    if (wait) {
        return finish(200, rateHeaders,
                      Json{{"id", std::to_string(++m_messageId)},
                           {"content", message.value("content", "")},
                           {"webhook_id", log["webhook"]}});
    }
    return finish(204, rateHeaders, Json(nullptr));
}

} // namespace utlab
