#include "posix/Tls.h"

#include "posix/OpenSsl.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace posix {

namespace {

struct ContextFree {
    void operator()(SSL_CTX* context) const { openSsl()->SSL_CTX_free(context); }
};

// The system's trusted authorities, where OpenSSL keeps them (SSL_CERT_FILE
// and SSL_CERT_DIR say otherwise). From the folder of one file per authority
// (named by the hash of its name) each is read when a chain needs it: the
// whole bundle read into memory up front is 4 MB of the service's memory.
void loadTrustedAuthorities(const OpenSsl& lib, SSL_CTX* c) {
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* dirs = std::getenv("SSL_CERT_DIR");
    const bool fileGiven = file != nullptr && *file != '\0';
    if (fileGiven) {
        (void)lib.SSL_CTX_load_verify_file(c, file);
    }
    if (dirs != nullptr && *dirs != '\0') {
        (void)lib.SSL_CTX_load_verify_dir(c, dirs); // may be a list, as OpenSSL takes it
        return;
    }
    const char* dir = lib.X509_get_default_cert_dir();
    std::error_code ec;
    if (dir != nullptr && std::filesystem::is_directory(dir, ec) &&
        !std::filesystem::is_empty(dir, ec)) {
        (void)lib.SSL_CTX_load_verify_dir(c, dir);
    } else if (!fileGiven) {
        (void)lib.SSL_CTX_load_verify_file(c, lib.X509_get_default_cert_file());
    }
}

std::unique_ptr<SSL_CTX, ContextFree> makeClientContext() {
    const OpenSsl* lib = openSsl();
    if (lib == nullptr) {
        return nullptr;
    }
    // OpenSSL writes to the socket with write(), not send(MSG_NOSIGNAL): a
    // server that has gone must be a failed write, not SIGPIPE ending the
    // program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);

    std::unique_ptr<SSL_CTX, ContextFree> made(lib->SSL_CTX_new(lib->TLS_client_method()));
    if (made) {
        SSL_CTX* c = made.get();
        lib->SSL_CTX_ctrl(c, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
        loadTrustedAuthorities(*lib, c);
        // The handshake goes through; the connection checks the result.
        lib->SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        lib->SSL_CTX_ctrl(c, SSL_CTRL_MODE,
                          SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                          nullptr);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
        // A peer that closes without close_notify has closed, as in plain text.
        lib->SSL_CTX_set_options(c, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
    }
    return made;
}

} // namespace

SSL_CTX* clientContext() {
    static const std::unique_ptr<SSL_CTX, ContextFree> context = makeClientContext();
    return context.get();
}

std::string fingerprintOf(X509* certificate) {
    const OpenSsl* lib = openSsl();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (lib == nullptr || certificate == nullptr ||
        lib->X509_digest(certificate, lib->EVP_sha256(), digest, &size) != 1) {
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
    const OpenSsl* lib = openSsl();
    if (lib == nullptr) {
        return fallback;
    }
    std::string reason;
    while (const unsigned long code = lib->ERR_get_error()) {
        if (reason.empty()) {
            if (const char* r = lib->ERR_reason_error_string(code)) {
                reason = r;
            } else {
                char text[256];
                lib->ERR_error_string_n(code, text, sizeof text);
                reason = text;
            }
        }
    }
    return reason.empty() ? fallback : fallback + ": " + reason;
}

} // namespace posix
