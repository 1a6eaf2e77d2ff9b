#pragma once

#include "toolkit/HttpClient.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace qtcore {

// A core HTTP client on a QNetworkAccessManager. TLS certificates are
// verified (a failed check is a network error, never ignored), a stalled
// exchange ends after the request's timeout, redirects are not followed.
// Needs only QtCore and QtNetwork, so a program without widgets can use it.
class QtHttpDriver final : public tk::HttpDriver {
public:
    explicit QtHttpDriver(tk::HttpClient& client);
    ~QtHttpDriver() override;
    QtHttpDriver(const QtHttpDriver&) = delete;
    QtHttpDriver& operator=(const QtHttpDriver&) = delete;

    void send(const tk::HttpRequest& request) override;
    void abort() override;

private:
    void finished(QNetworkReply* reply);

    tk::HttpClient& m_client;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
};

} // namespace qtcore
