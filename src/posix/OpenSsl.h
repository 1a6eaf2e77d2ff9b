/*
 * Names, in one X-macro, every OpenSSL function the TLS code calls, and builds from it a table of
 * function pointers filled at run time instead of linking the library. Each entry is typed by
 * decltype of the declaration in the OpenSSL headers, so a call through the table is checked
 * against the real signature at compile time. The loader expands the same list to look up each
 * name with dlsym and treats any missing one as no library at all, so a non-null openSsl() has
 * every pointer set. Its first result, null or not, is kept for the program's life, and a failed
 * load is not retried. Adding a function takes one X(...) line here; both the struct and the
 * loader follow it.
 */
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace posix {

// The OpenSSL functions the TLS connections call.
#define SKARVELL_OPENSSL_FUNCTIONS(X)                                                              \
    X(TLS_client_method)                                                                           \
    X(SSL_CTX_new)                                                                                 \
    X(SSL_CTX_free)                                                                                \
    X(SSL_CTX_ctrl)                                                                                \
    X(SSL_CTX_set_options)                                                                         \
    X(SSL_CTX_set_verify)                                                                          \
    X(SSL_CTX_load_verify_file)                                                                    \
    X(SSL_CTX_load_verify_dir)                                                                     \
    X(X509_get_default_cert_file)                                                                  \
    X(X509_get_default_cert_dir)                                                                   \
    X(SSL_new)                                                                                     \
    X(SSL_free)                                                                                    \
    X(SSL_ctrl)                                                                                    \
    X(SSL_set_fd)                                                                                  \
    X(SSL_set1_host)                                                                               \
    X(SSL_set_connect_state)                                                                       \
    X(SSL_do_handshake)                                                                            \
    X(SSL_get_error)                                                                               \
    X(SSL_get1_peer_certificate)                                                                   \
    X(SSL_get_verify_result)                                                                       \
    X(SSL_pending)                                                                                 \
    X(SSL_read)                                                                                    \
    X(SSL_write)                                                                                   \
    X(SSL_shutdown)                                                                                \
    X(X509_free)                                                                                   \
    X(X509_digest)                                                                                 \
    X(X509_verify_cert_error_string)                                                               \
    X(EVP_sha256)                                                                                  \
    X(ERR_get_error)                                                                               \
    X(ERR_clear_error)                                                                             \
    X(ERR_reason_error_string)                                                                     \
    X(ERR_error_string_n)

// OpenSSL, loaded at the first TLS connection rather than with the program:
// a service that speaks plain text only (IRC on 6667, an http webhook) never
// maps it (1.7 MB resident once loaded). Only its headers are used at build
// time.
struct OpenSsl {
// Expands to one member per listed name: X(SSL_read) becomes a pointer named SSL_read of type
// decltype(&::SSL_read), null until the loader sets it.
#define SKARVELL_OPENSSL_POINTER(name) decltype(&::name) name = nullptr;
    SKARVELL_OPENSSL_FUNCTIONS(SKARVELL_OPENSSL_POINTER)
#undef SKARVELL_OPENSSL_POINTER
};

// The library, loaded at the first call; nullptr when the system has none
// (or not of the version built for).
[[nodiscard]] const OpenSsl* openSsl();

} // namespace posix
