/*
 * Tests an emulated webhook endpoint, a reader that cuts HTTP requests out of a byte stream, and
 * parsing of the webhook's settings. The endpoint's answer() takes one parsed request and returns
 * a reply holding the numeric status, the raw response text and a JSON log line. The tests check
 * that log line alongside the status: it carries the problems found, the kind of body, the parsed
 * payload and the files received. The token at the end of the request path selects special replies
 * such as rate limits or an unknown webhook.
 */
#include "WebhookEndpoint.h"
#include "Config.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace utlab {
namespace {

using Json = nlohmann::json;

// Every request goes to webhook 42 with the given token and exactly one header, so a test controls
// the Content-Type and the body.
HttpRequestText post(const std::string& token, const std::string& type, std::string body) {
    return {"POST", "/api/webhooks/42/" + token, {{"Content-Type", type}}, std::move(body)};
}

std::string statusLine(const WebhookReply& reply) {
    // The status line is everything before the first CRLF; with no CRLF, find gives npos and the
    // whole response is returned.
    return reply.response.substr(0, reply.response.find("\r\n"));
}

TEST(WebhookEndpoint, ChecksTheMessageAgainstDiscordsLimits) {
    // One character over 256, which the title case below expects to be refused.
    const std::string longTitle(257, 'x');
    // Six of these fields carry 6000 value characters in all, before counting the names and the
    // title.
    const std::string field = R"({"name":"n","value":")" + std::string(1000, 'v') + R"("})";
    std::string sixFields;
    for (int i = 0; i < 6; ++i) {
        // A comma goes only before the second and later fields, so the list is valid JSON.
        sixFields += (i ? "," : "") + field;
    }
    struct Case {
        std::string json;
        int status;
    };
    // Each case pairs a body with the status expected for it, where 204 means accepted with no
    // reply body. Refused cases include empty content, "parse" given as a string instead of a
    // list, an attachment reference in a plain JSON body that carries no file, and a body that is
    // not JSON at all.
    const Case cases[] = {
        {R"({"content":"hi","allowed_mentions":{"parse":[]}})", 204},
        {R"({"content":")" + std::string(2000, 'c') + "\"}", 204},
        {R"({"content":")" + std::string(2001, 'c') + "\"}", 400},
        // Characters, not bytes: 2000 letters of two bytes each are fine.
        {R"({"content":")" +
             [] {
                 std::string s;
                 for (int i = 0; i < 2000; ++i) {
                     s += "\xC3\xA9";
                 }
                 return s;
             }() +
             "\"}",
         204},
        {R"({"embeds":[{"title":")" + longTitle + "\"}]}", 400},
        {R"({"embeds":[{"title":"t","fields":[)" + sixFields + "]}]}", 400}, // 6000 in all
        {R"({"embeds":[{"title":"t","fields":[{"name":"","value":"v"}]}]})", 400},
        {R"({"content":""})", 400},
        {R"({"content":"x","allowed_mentions":{"parse":"everyone"}})", 400},
        {R"({"embeds":[{"title":"t","image":{"url":"attachment://war.png"}}]})", 400},
        {"not json", 400},
    };
    for (const Case& c : cases) {
        // A fresh endpoint for each case, so no state from one case can change the next.
        WebhookEndpoint endpoint;
        const WebhookReply reply = endpoint.answer(post("tok", "application/json", c.json));
        EXPECT_EQ(reply.status, c.status) << c.json.substr(0, 80) << "\n" << reply.logLine;
        // The log line must parse as JSON even for a refused body, and its problem list is empty
        // exactly when the message was accepted.
        const Json log = Json::parse(reply.logLine);
        EXPECT_EQ(log["status"], c.status);
        EXPECT_EQ(log["problems"].empty(), c.status == 204) << reply.logLine;
    }
}

TEST(WebhookEndpoint, ReadsTheMultipartFormWithItsGraph) {
    // The file part's 12 counted bytes are the 8-byte PNG signature plus "rest". The CRLF before
    // the closing boundary belongs to the delimiter, not to the file.
    const std::string body = "--b0undary\r\n"
                             "Content-Disposition: form-data; name=\"payload_json\"\r\n"
                             "Content-Type: application/json\r\n\r\n"
                             R"({"content":"map","embeds":[{"title":"A 1 : 0 B",)"
                             R"("image":{"url":"attachment://war.png"}}]})"
                             "\r\n--b0undary\r\n"
                             "Content-Disposition: form-data; name=\"files[0]\"; "
                             "filename=\"war.png\"\r\nContent-Type: image/png\r\n\r\n"
                             "\x89PNG\r\n\x1a\nrest"
                             "\r\n--b0undary--\r\n";
    WebhookEndpoint endpoint;
    HttpRequestText request = post("tok", "multipart/form-data; boundary=b0undary", body);
    // With wait=true the endpoint answers 200 OK instead of 204.
    request.target += "?wait=true";
    const WebhookReply reply = endpoint.answer(request);
    EXPECT_EQ(statusLine(reply), "HTTP/1.1 200 OK") << reply.logLine;
    const Json log = Json::parse(reply.logLine);
    EXPECT_EQ(log["kind"], "multipart");
    EXPECT_EQ(log["payload"]["embeds"][0]["title"], "A 1 : 0 B");
    ASSERT_EQ(log["files"].size(), 1u);
    EXPECT_EQ(log["files"][0]["filename"], "war.png");
    EXPECT_EQ(log["files"][0]["png"], true);
    EXPECT_EQ(log["files"][0]["bytes"], 12);
    // A broken form is refused.
    const WebhookReply broken =
        endpoint.answer(post("tok", "multipart/form-data; boundary=other", body));
    EXPECT_EQ(broken.status, 400);
}

TEST(WebhookEndpoint, TheTokenNamesTheBehaviour) {
    // The argument is the retry delay in milliseconds: 1500 shows up as 1.5 seconds in both the
    // headers and the JSON body.
    WebhookEndpoint endpoint(1500);
    const std::string ok = R"({"content":"x"})";
    const WebhookReply limited = endpoint.answer(post("t-limited-once", "application/json", ok));
    EXPECT_EQ(limited.status, 429);
    EXPECT_NE(limited.response.find("X-RateLimit-Remaining: 0\r\n"), std::string::npos);
    EXPECT_NE(limited.response.find("X-RateLimit-Reset-After: 1.5\r\n"), std::string::npos);
    // The reply body starts after the blank line, four bytes past the first CRLFCRLF.
    const std::string body = limited.response.substr(limited.response.find("\r\n\r\n") + 4);
    EXPECT_EQ(Json::parse(body)["retry_after"], 1.5);
    // The same endpoint remembers the token: "t-limited-once" is limited only on its first
    // request, while "t-limited" stays limited.
    EXPECT_EQ(endpoint.answer(post("t-limited-once", "application/json", ok)).status, 204);
    EXPECT_EQ(endpoint.answer(post("t-limited", "application/json", ok)).status, 429);
    EXPECT_EQ(endpoint.answer(post("t-limited", "application/json", ok)).status, 429);
    const WebhookReply gone = endpoint.answer(post("gone", "application/json", ok));
    EXPECT_EQ(statusLine(gone), "HTTP/1.1 404 Not Found");
    EXPECT_NE(gone.response.find("Unknown Webhook"), std::string::npos);
    EXPECT_EQ(endpoint.answer(post("unauthorized", "application/json", ok)).status, 401);
    // A target outside the webhook path gets 404 whatever the body is.
    EXPECT_EQ(endpoint.answer({"POST", "/elsewhere", {}, ok}).status, 404);
}

TEST(HttpRequestReader, CutsRequestsOnAConnection) {
    HttpRequestReader reader;
    // Two requests arrive in one feed. The first body is cut at exactly Content-Length bytes and
    // the rest stays buffered for the next request. Header lookup ignores case, because "host"
    // finds "Host".
    reader.feed("POST /a HTTP/1.1\r\nContent-Length: 3\r\nHost: x\r\n\r\nabcPOST /b HTTP/1.1\r\n");
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->target, "/a");
    EXPECT_EQ(first->body, "abc");
    EXPECT_EQ(first->header("host"), "x");
    EXPECT_FALSE(reader.next()); // the second is not whole yet
    // The second request's head is now complete, but only 1 of its 2 body bytes has arrived.
    reader.feed("Content-Length: 2\r\n\r\nz");
    EXPECT_FALSE(reader.next());
    reader.feed("z");
    auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "zz");

    HttpRequestReader chunked;
    // A chunked body without a length yields no request, and the reader reports 411.
    chunked.feed("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    EXPECT_FALSE(chunked.next());
    EXPECT_EQ(chunked.brokenStatus(), 411);
    HttpRequestReader garbage;
    // Bytes that do not form an HTTP request line give no request, and broken() describes why.
    garbage.feed("\x16\x03\x01 hello\r\n\r\n");
    EXPECT_FALSE(garbage.next());
    EXPECT_FALSE(garbage.broken().empty());
}

TEST(WebhookConfig, FromTheCommandLineAndTheFile) {
    // The port can follow a bare --webhook flag, or be given inside a key=value list. Port 0 is
    // accepted, while 70000, beyond the 16-bit range, throws ConfigError.
    const std::string_view plain[] = {"--webhook", "28950"};
    EXPECT_EQ(parseCommandLine(plain).webhook->port, 28950);
    const std::string_view keys[] = {"--webhook=port=0,log=/tmp/w.log,retry_after_ms=250"};
    const CommandLine line = parseCommandLine(keys);
    ASSERT_TRUE(line.webhook);
    EXPECT_EQ(line.webhook->log, "/tmp/w.log");
    EXPECT_EQ(line.webhook->retryAfterMs, 250);
    EXPECT_EQ(parseIni("[Webhook]\nport = 28951\n").webhook->port, 28951);
    const std::string_view bad[] = {"--webhook", "port=70000"};
    EXPECT_THROW((void)parseCommandLine(bad), ConfigError);
}

} // namespace
} // namespace utlab
