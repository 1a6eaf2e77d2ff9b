#pragma once

#include <string>

using SSL_CTX = struct ssl_ctx_st;
using X509 = struct x509_st;

namespace posix {

// The client context of every TLS connection: the system's trusted
// authorities, TLS 1.2 at least. The certificate check is made by the
// connection itself after the handshake (see Stream), so that a refused
// certificate can be offered by its fingerprint. nullptr when OpenSSL could
// not make one.
[[nodiscard]] SSL_CTX* clientContext();

// The fingerprint as the core keeps it: SHA-256 of the certificate,
// upper-case hexadecimal bytes joined by colons.
[[nodiscard]] std::string fingerprintOf(X509* certificate);

// OpenSSL's reason for the last failure of this thread (its error queue is
// emptied), or `fallback` when it gave none.
[[nodiscard]] std::string takeTlsError(const std::string& fallback);

} // namespace posix
