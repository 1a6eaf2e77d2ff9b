#pragma once

#include "PosixTestSupport.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace posixtest {

// A key and its certificate, made for the test: self-signed, or signed by a
// test authority (then with the name in subjectAltName too).
struct Identity {
    // Both members are created by their initializers before the constructor body runs, which then
    // fills in the certificate.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();

    explicit Identity(const char* commonName = "localhost", const Identity* issuer = nullptr,
                      bool authority = false) {
        // Version field 2 means X.509 v3 (the field is zero-based), which is needed for the
        // extensions added below.
        X509_set_version(cert, 2);
        // Serial 1 for an authority and 2 otherwise, so a leaf never shares its issuer's serial.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), authority ? 1 : 2);
        // Valid from an hour ago until a day ahead, which absorbs small clock differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        // With no issuer, the issuer name is the certificate's own subject, which is what makes it
        // self-signed.
        X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer->cert) : name);
        X509V3_CTX ctx;
        X509V3_set_ctx(&ctx, issuer != nullptr ? issuer->cert : cert, cert, nullptr, nullptr, 0);
        // An authority gets CA:TRUE and keyCertSign so it can verify a leaf. A leaf with an issuer
        // gets a subjectAltName. A self-signed non-authority gets neither and carries only its CN.
        if (authority) {
            add(ctx, NID_basic_constraints, "critical,CA:TRUE");
            add(ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else if (issuer != nullptr) {
            add(ctx, NID_subject_alt_name, (std::string("DNS:") + commonName).c_str());
        }
        // Signed with the issuer's key when there is one, otherwise with its own key.
        X509_sign(cert, issuer != nullptr ? issuer->key : key, EVP_sha256());
    }
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;
    ~Identity() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // SHA-256 of the DER form, "AB:CD:...".
    [[nodiscard]] std::string fingerprint() const {
        // With *der null, i2d_X509 allocates the buffer itself; it is released with OPENSSL_free
        // below.
        unsigned char* der = nullptr;
        const int size = i2d_X509(cert, &der);
        unsigned char digest[32];
        unsigned int digestSize = 0;
        EVP_Digest(der, static_cast<std::size_t>(size), digest, &digestSize, EVP_sha256(), nullptr);
        OPENSSL_free(der);
        std::string text;
        for (unsigned int i = 0; i < digestSize; ++i) {
            char hex[4];
            // The first byte prints as "AB" and each later one as ":CD"; hex[4] holds ":XX" plus
            // the terminator.
            std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ":%02X", digest[i]);
            text += hex;
        }
        return text;
    }

private:
    // Builds an extension from its text form. If parsing fails, the extension is silently left
    // out; X509_add_ext copies it, so the local one is freed.
    void add(X509V3_CTX& ctx, int nid, const char* value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (extension != nullptr) {
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
};

// Accepts connections until stopped; with TLS, answers each line "ok <line>".
class TlsServer {
public:
    // tls false: a plain-text server. Without an identity, a self-signed one.
    explicit TlsServer(bool tls, const Identity* identity = nullptr)
        : m_tls(tls), m_identity(identity != nullptr ? identity : &m_selfSigned) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_identity->cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_identity->key);
        // The thread starts last, after the context has its certificate and key; m_listener is
        // already bound because members are built before this body runs.
        m_thread = std::thread([this] { serve(); });
    }
    // The listener is stopped first so the blocked accept returns -1 and serve exits. Only after
    // the join is the context that the thread uses freed.
    ~TlsServer() {
        m_listener.stop();
        m_thread.join();
        SSL_CTX_free(m_ctx);
    }
    [[nodiscard]] std::uint16_t port() const { return m_listener.port; }
    [[nodiscard]] std::string fingerprint() const { return m_identity->fingerprint(); }
    [[nodiscard]] int linesHeard() const { return m_lines; }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept(m_listener.fd, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            // Sends one plain-text line, then drains input until the client closes, so the client
            // sees plain text where a handshake was expected.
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
            // A failed handshake, such as a client refusing the certificate, skips straight to
            // cleanup without counting any line.
            if (SSL_accept(ssl) == 1) {
                std::string line;
                char c = 0;
                // Each newline counts one line and is answered at once; bytes before it build up
                // the line.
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
    Identity m_selfSigned;
    // Points at the caller's Identity, which must outlive the server, or at m_selfSigned when none
    // was given.
    const Identity* m_identity;
    SSL_CTX* m_ctx = nullptr;
    Listener m_listener;
    // Atomic because the test thread reads it while serve increments it.
    std::atomic<int> m_lines{0};
    std::thread m_thread;
};

} // namespace posixtest
