// The POSIX backend's TCP client, plain and with TLS (OpenSSL), against
// servers of the test on 127.0.0.1.

#include "PosixTestSupport.h"
#include "TlsTestServer.h"

#include "toolkit/TcpClientSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using posixtest::Listener;
using posixtest::Rig;
using posixtest::runUntil;
using posixtest::TlsServer;

// Every event of a client socket, as a line.
struct Recorder {
    // Callback names in order of arrival; an error carries its message after "error: ".
    std::vector<std::string> events;
    // All bytes from onRead joined together, so however TCP splits the stream, the result compares
    // as one string.
    std::string data;

    // Installs a handler on every callback. A test that later assigns its own onConnect replaces
    // the recorder's handler, so it has to log "connect" itself to keep the sequence. The lambdas
    // capture this, so the Recorder must outlive any callback the socket can still make.
    explicit Recorder(tk::TcpClientSocket& s) {
        s.onLookup = [this] { events.emplace_back("lookup"); };
        s.onConnecting = [this] { events.emplace_back("connecting"); };
        s.onConnect = [this] { events.emplace_back("connect"); };
        s.onRead = [this](std::string_view bytes) {
            // A run of reads becomes one entry: TCP may deliver "got hello\nbye\n" in any number
            // of chunks.
            if (events.empty() || events.back() != "read") {
                events.emplace_back("read");
            }
            data += bytes;
        };
        s.onDisconnect = [this] { events.emplace_back("disconnect"); };
        s.onError = [this](const std::string& m) { events.push_back("error: " + m); };
    }
    // The last event is a terminal one: a disconnect, or any line that starts with "error" (rfind
    // at position 0 is a prefix test).
    [[nodiscard]] bool ended() const {
        return !events.empty() &&
               (events.back() == "disconnect" || events.back().rfind("error", 0) == 0);
    }
};

// Reads one byte at a time so nothing past the newline is taken from the socket. The newline is
// dropped, and whatever was read is returned when recv fails or the peer closes.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

TEST(PosixTcp, ConnectsExchangesAndHearsThePeerClose) {
    Listener listener;
    ASSERT_GE(listener.fd, 0);
    std::thread server([&] {
        const int fd = ::accept(listener.fd, nullptr, nullptr);
        const std::string line = readLine(fd);
        const std::string answer = "got " + line + "\nbye\n";
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(fd); // the answer comes with the close
    });
    Rig rig;
    tk::TcpClientSocket socket(rig.platform);
    Recorder r(socket);
    // Replacing onConnect removes the Recorder's handler, so the event is logged here to keep the
    // expected order.
    socket.onConnect = [&] {
        r.events.emplace_back("connect");
        EXPECT_TRUE(socket.send("hello\n"));
    };
    socket.setHost("localhost"); // a name: looked up off the loop's thread
    socket.setPort(listener.port);
    socket.open();
    // Right after open with a host name the state is LookingUp, before the loop has run once,
    // because the name is resolved asynchronously.
    EXPECT_EQ(socket.state(), tk::TcpClientSocket::State::LookingUp);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    server.join();
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"lookup", "connecting", "connect", "read", "disconnect"}));
    EXPECT_EQ(r.data, "got hello\nbye\n");
    // After the peer's close the socket is inactive, and a send then returns false.
    EXPECT_FALSE(socket.active());
    EXPECT_FALSE(socket.send("late"));
}

TEST(PosixTcp, RefusedAndUnknownHostsAreErrorsWithTheReason) {
    struct Case {
        std::string host;
        std::uint16_t port;
        std::vector<std::string> events;
    };
    // closedPort gives a port with nothing listening, so that case gets as far as connecting and
    // is then refused. An unresolvable name and a host of only spaces both fail right after
    // lookup, without connecting.
    const std::vector<Case> cases = {
        {"127.0.0.1",
         posixtest::closedPort(),
         {"lookup", "connecting", "error: Connection refused"}},
        {"no-such-host.invalid", 7000, {"lookup", "error: Host not found"}},
        {"  ", 7000, {"lookup", "error: Host not found"}},
    };
    for (const Case& c : cases) {
        // A fresh Rig for each case, so no loop state or log carries over between hosts.
        Rig rig;
        tk::TcpClientSocket socket(rig.platform);
        Recorder r(socket);
        socket.setHost(c.host);
        socket.setPort(c.port);
        socket.open();
        ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); })) << c.host;
        EXPECT_EQ(r.events, c.events) << c.host;
        EXPECT_FALSE(socket.active());
    }
}

TEST(PosixTcp, CloseByTheCoreSendsWhatWasWrittenAndReportsNothingMore) {
    Listener listener;
    std::string heard;
    std::thread server([&] {
        const int fd = ::accept(listener.fd, nullptr, nullptr);
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            heard.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    });
    Rig rig;
    tk::TcpClientSocket socket(rig.platform);
    Recorder r(socket);
    // Closes from inside onConnect right after queuing a line. Since the recorder's onConnect is
    // replaced, "connect" is absent from the expected events, which end in a single disconnect
    // with no read or error.
    socket.onConnect = [&] {
        ASSERT_TRUE(socket.send("QUIT :bye\r\n"));
        socket.close();
    };
    socket.setHost("127.0.0.1");
    socket.setPort(listener.port);
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    server.join();
    // The server reads until EOF, so this shows that the queued line was flushed before the close
    // took effect.
    EXPECT_EQ(heard, "QUIT :bye\r\n");
    EXPECT_EQ(r.events, (std::vector<std::string>{"lookup", "connecting", "disconnect"}));
}

TEST(PosixTls, ASelfSignedCertificateIsRefusedWithItsFingerprintUntilAccepted) {
    TlsServer server(true);
    Rig rig;
    tk::TcpClientSocket socket(rig.platform);
    Recorder r(socket);
    socket.setHost("localhost");
    socket.setPort(server.port());
    // The first field turns TLS on; the second is the accepted fingerprint (empty means none), as
    // filled in below.
    socket.setTls({true, ""});
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    ASSERT_EQ(r.events.size(), 3U);
    EXPECT_EQ(r.events[2].rfind("error: ", 0), 0U);
    EXPECT_NE(r.events[2].find("self-signed"), std::string::npos) << r.events[2];
    EXPECT_EQ(socket.rejectedFingerprint(), server.fingerprint());
    EXPECT_EQ(r.data, "");

    // Another fingerprint accepted: still refused.
    r.events.clear();
    // 95 characters is the length of a SHA-256 fingerprint in "AB:CD:..." form: 32 bytes × 2 hex
    // digits + 31 colons. So this has the right shape but the wrong value.
    socket.setTls({true, std::string(95, 'A')});
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    EXPECT_EQ(r.events.back().rfind("error: ", 0), 0U);
    EXPECT_EQ(socket.rejectedFingerprint(), server.fingerprint());

    // The user accepts this certificate: the connection stands, encrypted.
    r.events.clear();
    // Accepting exactly the fingerprint the socket reported lets the self-signed certificate
    // through.
    socket.setTls({true, socket.rejectedFingerprint()});
    socket.onConnect = [&] {
        r.events.emplace_back("connect");
        EXPECT_TRUE(socket.send("NICK Skarvell\n"));
    };
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.data == "ok NICK Skarvell\n"; }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"lookup", "connecting", "connect", "read"}));
    // A successful handshake clears the rejected fingerprint.
    EXPECT_EQ(socket.rejectedFingerprint(), "");
    // Only the accepted connection carried a line; the two refused handshakes never got to
    // application data.
    EXPECT_EQ(server.linesHeard(), 1);
    socket.close();
}

TEST(PosixTls, APlainTextServerIsAnErrorNeverAPlainConnection) {
    TlsServer plain(false);
    Rig rig;
    tk::TcpClientSocket socket(rig.platform);
    Recorder r(socket);
    socket.setHost("127.0.0.1");
    socket.setPort(plain.port());
    socket.setTls({true, ""});
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    EXPECT_EQ(r.events.back().rfind("error: ", 0), 0U) << r.events.back();
    // No "connect" entry at all: the plain-text greeting must fail the handshake rather than fall
    // back to an unencrypted connection.
    EXPECT_EQ(std::ranges::count(r.events, "connect"), 0);
    EXPECT_EQ(r.data, "");
    // A plain server offers no certificate, so there is no fingerprint to report.
    EXPECT_EQ(socket.rejectedFingerprint(), "");
}

// Against an authority the system trusts: ctest runs it with SSL_CERT_DIR on
// a folder of its own (posix_tls_trusted), where the test puts its authority
// under its name's hash, as the system's folder keeps them.
TEST(PosixTlsTrusted, ATrustedChainForTheNameConnectsAndAnotherNameIsRefused) {
    const char* dir = std::getenv("SSL_CERT_DIR");
    // Skips unless SSL_CERT_DIR names the marked test folder, so the test never writes into a real
    // system certificate folder.
    if (dir == nullptr || std::string(dir).find("posix-trusted-cas") == std::string::npos) {
        GTEST_SKIP() << "runs as the ctest posix_tls_trusted";
    }
    std::filesystem::create_directories(dir);
    const posixtest::Identity authority("Skarvell Test Authority", nullptr, true);
    // The leaf is signed by the authority and gets "DNS:localhost" as its subjectAltName.
    const posixtest::Identity leaf("localhost", &authority);
    // OpenSSL's hashed-directory lookup expects "<8 hex digits>.0". X509_subject_name_hash returns
    // an unsigned long, hence %08lx; 32 bytes is more than the name needs.
    char hashName[32];
    std::snprintf(hashName, sizeof hashName, "%08lx.0", X509_subject_name_hash(authority.cert));
    {
        // The inner scope closes the file before the server starts, so the certificate is fully
        // written when the client looks it up.
        FILE* out = std::fopen((std::string(dir) + "/" + hashName).c_str(), "w");
        ASSERT_NE(out, nullptr);
        PEM_write_X509(out, authority.cert);
        std::fclose(out);
    }
    TlsServer server(true, &leaf);
    Rig rig;
    tk::TcpClientSocket socket(rig.platform);
    Recorder r(socket);
    socket.setPort(server.port());
    socket.setTls({true, ""});
    socket.onConnect = [&] {
        r.events.emplace_back("connect");
        EXPECT_TRUE(socket.send("JOIN #clan\n"));
    };
    socket.setHost("localhost");
    socket.open();
    // Also stops on ended, so that a refusal shows up in the events check instead of as a timeout.
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.data == "ok JOIN #clan\n" || r.ended(); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"lookup", "connecting", "connect", "read"}));
    socket.close();

    // The same chain for another name: refused, with the certificate offered.
    r.events.clear();
    socket.setHost("127.0.0.1");
    socket.open();
    ASSERT_TRUE(runUntil(rig.loop, [&] { return r.ended(); }));
    EXPECT_EQ(r.events.back().rfind("error: ", 0), 0U);
    EXPECT_NE(r.events.back().find("mismatch"), std::string::npos) << r.events.back();
    // The offered fingerprint is the leaf's, not the authority's.
    EXPECT_EQ(socket.rejectedFingerprint(), leaf.fingerprint());
}

} // namespace
