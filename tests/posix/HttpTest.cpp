// The POSIX backend's HTTP client against a scripted server of the test on
// 127.0.0.1: what goes on the wire, the ways an answer may be framed, a
// stalled server, a broken answer, abort.

#include "PosixTestSupport.h"
#include "TlsTestServer.h"

#include "toolkit/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using posixtest::Listener;
using posixtest::Rig;
using posixtest::runUntil;

// Answers each connection with the next scripted bytes; then closes, or
// (keepOpen) waits for the client to close first.
class ScriptedServer {
public:
    // The bytes are sent once, after the request has been read. keepOpen then waits for the client
    // to close before the server closes.
    struct Answer {
        std::string bytes;
        bool keepOpen = false;
    };

    explicit ScriptedServer(std::vector<Answer> answers) : m_answers(std::move(answers)) {
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        // The listener is stopped before the join so that serve, which may still wait in accept,
        // can end.
        m_listener.stop();
        m_thread.join();
    }
    [[nodiscard]] std::uint16_t port() const { return m_listener.port; }
    [[nodiscard]] std::vector<std::string> requests() const {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    [[nodiscard]] int clientCloses() const { return m_clientCloses; }

private:
    // The request's head and its Content-Length's worth of body.
    static std::string readRequest(int fd) {
        std::string in;
        char buffer[4096];
        for (;;) {
            const std::size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::size_t length = 0;
                // The header is matched exactly as written, and 16 is the length of
                // "Content-Length: ". Checking "at < head" also rejects npos and a match inside
                // the body.
                if (const std::size_t at = in.find("Content-Length: "); at < head) {
                    length = std::stoul(in.substr(at + 16));
                }
                if (in.size() >= head + 4 + length) {
                    return in;
                }
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return in;
            }
            in.append(buffer, static_cast<std::size_t>(n));
        }
    }

    void serve() {
        // Each answer serves exactly one connection, in order. A failed accept ends serving early.
        for (const Answer& answer : m_answers) {
            const int fd = ::accept(m_listener.fd, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            const std::string request = readRequest(fd);
            {
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            ::send(fd, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
            if (answer.keepOpen) {
                char c = 0;
                // Read until the client closes or fails, then count one close.
                while (::recv(fd, &c, 1, 0) > 0) {
                }
                ++m_clientCloses;
            }
            ::close(fd);
        }
    }

    std::vector<Answer> m_answers;
    Listener m_listener;
    // Mutable so that the const requests() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::atomic<int> m_clientCloses{0};
    std::thread m_thread;
};

struct Client {
    Rig rig;
    tk::HttpClient http{rig.platform};
    std::optional<tk::HttpResponse> answer;
    int answers = 0;

    Client() {
        http.onFinished = [this](const tk::HttpResponse& r) {
            answer = r;
            ++answers;
        };
    }
    // Every post sends the same two headers and the 16-byte JSON body. answer is cleared first so
    // the wait below ends only on this request's answer.
    tk::HttpResponse post(const std::string& url, int timeoutMs = 5000) {
        tk::HttpRequest request;
        request.url = url;
        request.headers = {{"User-Agent", "Skarvell (war reporter)"},
                           {"Content-Type", "application/json"}};
        request.body = R"({"content":"ok"})";
        request.timeoutMs = timeoutMs;
        answer.reset();
        EXPECT_TRUE(http.send(request));
        EXPECT_FALSE(answer.has_value()); // never from within send
        EXPECT_TRUE(runUntil(rig.loop, [&] { return answer.has_value(); })) << url;
        // An empty response when no answer came lets the caller's checks fail instead of throwing.
        return answer.value_or(tk::HttpResponse{});
    }
};

TEST(PosixHttp, PostsAndReadsEveryFramingOfTheAnswer) {
    struct Case {
        std::string name;
        ScriptedServer::Answer answer;
        int status;
        std::string body;
    };
    // Every case keeps the connection open except the HTTP/1.0 one, so the client must stop at the
    // length, the zero chunk or an empty 204 body. It must also skip a chunk extension and
    // trailer, skip the interim 100, and return the 302 as it is.
    const std::vector<Case> cases = {
        // Read up to its length, with the connection still open.
        {"length",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-RateLimit-Remaining: 4\r\n\r\nhello", true},
         200,
         "hello"},
        {"chunked",
         {"HTTP/1.1 429 Too Many Requests\r\nTransfer-Encoding: chunked\r\nRetry-After: 2\r\n\r\n"
          "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n",
          true},
         429,
         "hello world"},
        {"until close",
         {"HTTP/1.0 200 OK\r\nServer: old\r\n\r\nto the end", false},
         200,
         "to the end"},
        {"no content", {"HTTP/1.1 204 No Content\r\n\r\n", true}, 204, ""},
        {"interim",
         {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true},
         200,
         "ok"},
        // Not followed.
        {"redirect",
         {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: "
          "0\r\n\r\n",
          true},
         302,
         ""},
    };
    std::vector<ScriptedServer::Answer> answers;
    for (const Case& c : cases) {
        answers.push_back(c.answer);
    }
    // One server answers the posts in case order, one connection each.
    ScriptedServer server(answers);
    Client client;
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/webhooks/1/abc?wait=true";
    for (const Case& c : cases) {
        const tk::HttpResponse r = client.post(url);
        EXPECT_FALSE(r.networkError) << c.name << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
    }
    EXPECT_EQ(client.answers, static_cast<int>(cases.size()));
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), cases.size());
    // The request line holds only the path and query. The headers keep the order they were given,
    // with Host, Content-Length and Connection added.
    EXPECT_EQ(requests[0], "POST /api/webhooks/1/abc?wait=true HTTP/1.1\r\nHost: 127.0.0.1:" +
                               std::to_string(server.port()) +
                               "\r\nUser-Agent: Skarvell (war reporter)\r\nContent-Type: "
                               "application/json\r\nContent-Length: 16\r\nConnection: "
                               "close\r\n\r\n{\"content\":\"ok\"}");
    // The headers as they came, found without regard to case.
    ASSERT_TRUE(client.answer.has_value());
    // client.answer still holds the last answer, the redirect, and its header is found by a
    // lowercase name.
    EXPECT_EQ(client.answer->header("location"), "http://127.0.0.1:1/elsewhere");
}

TEST(PosixHttp, HeadersOfTheAnswerAreKept) {
    ScriptedServer server({{"HTTP/1.1 429 Too Many Requests\r\nRetry-After:  1.5 \r\n"
                            "X-RateLimit-Reset-After: 3\r\nContent-Length: 2\r\n\r\n{}",
                            true}});
    Client client;
    const tk::HttpResponse r =
        client.post("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_EQ(r.status, 429);
    // The value comes back without the spaces around it.
    EXPECT_EQ(r.header("retry-after"), "1.5");
    EXPECT_EQ(r.header("X-RateLimit-Reset-After"), "3");
}

TEST(PosixHttp, NoAnswerIsANetworkErrorWithTheReason) {
    struct Case {
        std::string name;
        std::optional<ScriptedServer::Answer> answer; // none: nothing listens
        std::string url;                              // instead of the server's
        std::string error;                            // a part of it
    };
    // The stalled answer sends 4 of 9 body bytes and stays open, so only the 300 ms timeout ends
    // it. The cut-short answer sends 3 of 10 bytes and closes. The last three cases fail before
    // any connection.
    const std::vector<Case> cases = {
        {"stalled",
         ScriptedServer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", true}, "",
         "Timed out"},
        {"cut short",
         ScriptedServer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false}, "",
         "before the whole answer"},
        {"silent close", ScriptedServer::Answer{"", false}, "", "without an answer"},
        {"not http", ScriptedServer::Answer{"SSH-2.0-OpenSSH\r\n", true}, "", "not an HTTP answer"},
        {"broken chunk",
         ScriptedServer::Answer{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                                true},
         "", "broken chunk"},
        {"refused", std::nullopt,
         "http://127.0.0.1:" + std::to_string(posixtest::closedPort()) + "/", "Connection refused"},
        {"no scheme", std::nullopt, "ftp://127.0.0.1/x", "not an http(s) address"},
        {"no host", std::nullopt, "https:///api", "not an http(s) address"},
    };
    for (const Case& c : cases) {
        // Only cases with an answer start a server. It ends with each pass of the loop, before the
        // next case.
        std::optional<ScriptedServer> server;
        std::string url = c.url;
        if (c.answer) {
            server.emplace(std::vector<ScriptedServer::Answer>{*c.answer});
            url = "http://127.0.0.1:" + std::to_string(server->port()) + "/x";
        }
        Client client;
        const tk::HttpResponse r = client.post(url, 300);
        EXPECT_TRUE(r.networkError) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        // After a failure the client is free for another request.
        EXPECT_FALSE(client.http.busy()) << c.name;
    }
}

TEST(PosixHttp, AnHttpsCertificateThatFailsTheCheckIsANetworkErrorNeverIgnored) {
    posixtest::TlsServer server(true);
    Client client;
    const tk::HttpResponse r =
        client.post("https://localhost:" + std::to_string(server.port()) + "/api/webhooks/1/x");
    EXPECT_TRUE(r.networkError);
    EXPECT_NE(r.error.find("self-signed"), std::string::npos) << r.error;
    // The check fails during the handshake, so the server reads no line of the request.
    EXPECT_EQ(server.linesHeard(), 0); // nothing of the request went out
}

TEST(PosixHttp, AHeaderWithALineBreakIsRefusedAndNothingIsSent) {
    ScriptedServer server({});
    Client client;
    tk::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    request.headers = {{"X-Note", "a\r\nX-Injected: 1"}};
    // send still accepts the request. The refusal arrives later through onFinished as a network
    // error.
    ASSERT_TRUE(client.http.send(request));
    ASSERT_TRUE(runUntil(client.rig.loop, [&] { return client.answer.has_value(); }));
    EXPECT_TRUE(client.answer->networkError);
    EXPECT_TRUE(server.requests().empty());
}

TEST(PosixHttp, AnAbortedRequestIsNeverAnsweredAndTheClientGoesOn) {
    // The first answer sends nothing and stays open, so the request hangs until the client goes.
    // The second answer serves the post after the abort.
    ScriptedServer server({{"", true}, {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext", true}});
    Client client;
    tk::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    request.body = "first";
    ASSERT_TRUE(client.http.send(request));
    ASSERT_TRUE(runUntil(client.rig.loop, [&] { return server.requests().size() == 1; }));
    client.http.abort();
    // abort frees the client at once, without waiting for the loop.
    EXPECT_FALSE(client.http.busy());
    // The server sees the connection go; no answer reaches the client.
    ASSERT_TRUE(runUntil(client.rig.loop, [&] { return server.clientCloses() == 1; }));
    // One more pass gives any late answer a chance to arrive before the count is checked.
    client.rig.loop.runOnce(0);
    EXPECT_EQ(client.answers, 0);

    const tk::HttpResponse r =
        client.post("http://127.0.0.1:" + std::to_string(server.port()) + "/again");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "next");
    EXPECT_EQ(client.answers, 1);
}

} // namespace
