#pragma once

#include "PosixTestSupport.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace posixtest {

// A self-signed certificate for "localhost", made for the test.
struct SelfSigned {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();

    SelfSigned() {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // SHA-256 of the DER form, "AB:CD:...".
    [[nodiscard]] std::string fingerprint() const {
        unsigned char* der = nullptr;
        const int size = i2d_X509(cert, &der);
        unsigned char digest[32];
        unsigned int digestSize = 0;
        EVP_Digest(der, static_cast<std::size_t>(size), digest, &digestSize, EVP_sha256(), nullptr);
        OPENSSL_free(der);
        std::string text;
        for (unsigned int i = 0; i < digestSize; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ":%02X", digest[i]);
            text += hex;
        }
        return text;
    }
};

// Accepts connections until stopped; with TLS, answers each line "ok <line>".
class TlsServer {
public:
    explicit TlsServer(bool tls) : m_tls(tls) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_identity.cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_identity.key);
        m_thread = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        m_listener.stop();
        m_thread.join();
        SSL_CTX_free(m_ctx);
    }
    [[nodiscard]] std::uint16_t port() const { return m_listener.port; }
    [[nodiscard]] std::string fingerprint() const { return m_identity.fingerprint(); }
    [[nodiscard]] int linesHeard() const { return m_lines; }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept(m_listener.fd, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            if (!m_tls) {
                // Plain text where TLS was expected.
                const std::string hello = ":irc.plain NOTICE * :hello in plain text\r\n";
                ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
                char buffer[512];
                while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                ::close(fd);
                continue;
            }
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                std::string line;
                char c = 0;
                while (SSL_read(ssl, &c, 1) == 1) {
                    if (c == '\n') {
                        ++m_lines;
                        const std::string answer = "ok " + line + "\n";
                        SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
                        line.clear();
                    } else {
                        line += c;
                    }
                }
            }
            SSL_free(ssl);
            ::close(fd);
        }
    }

    bool m_tls;
    SelfSigned m_identity;
    SSL_CTX* m_ctx = nullptr;
    Listener m_listener;
    std::atomic<int> m_lines{0};
    std::thread m_thread;
};

} // namespace posixtest
