#include "posix/Tls.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <csignal>
#include <memory>

namespace posix {

SSL_CTX* clientContext() {
    static const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context = [] {
        // OpenSSL writes to the socket with write(), not send(MSG_NOSIGNAL): a
        // server that has gone must be a failed write, not SIGPIPE ending the
        // program.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> made(SSL_CTX_new(TLS_client_method()),
                                                               &SSL_CTX_free);
        if (made) {
            SSL_CTX* c = made.get();
            SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
            (void)SSL_CTX_set_default_verify_paths(c);
            // The handshake goes through; the connection checks the result.
            SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
            SSL_CTX_set_mode(c,
                             SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
            // A peer that closes without close_notify has closed, as in plain text.
            SSL_CTX_set_options(c, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
        }
        return made;
    }();
    return context.get();
}

std::string fingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &size) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

std::string takeTlsError(const std::string& fallback) {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        if (reason.empty()) {
            char text[256];
            ERR_error_string_n(code, text, sizeof text);
            if (const char* r = ERR_reason_error_string(code)) {
                reason = r;
            } else {
                reason = text;
            }
        }
    }
    return reason.empty() ? fallback : fallback + ": " + reason;
}

} // namespace posix
