/*
 * Carries one core HTTP request at a time over a QNetworkAccessManager. send builds the request
 * and remembers its reply, and finished turns that reply into a tk::HttpResponse for the client.
 * abort and the destructor cut the reply loose, so it reports nothing. A reply that is no longer
 * the current one is deleted without a report.
 */
#include "qtcore/QtHttpDriver.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

namespace qtcore {

namespace {

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string stringOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QtHttpDriver::QtHttpDriver(tk::HttpClient& client) : m_client(client) {
    // Set on the manager and again on each request, so a 3xx answer reaches the client instead of
    // being followed.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpDriver::~QtHttpDriver() {
    // Nothing may reach the core client that is being destroyed.
    if (m_reply) {
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void QtHttpDriver::send(const tk::HttpRequest& request) {
    QNetworkRequest out(QUrl(QString::fromUtf8(bytesOf(request.url)), QUrl::StrictMode));
    out.setTransferTimeout(request.timeoutMs);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    for (const tk::HttpHeader& header : request.headers) {
        out.setRawHeader(bytesOf(header.name), bytesOf(header.value));
    }
    QNetworkReply* reply =
        m_manager.sendCustomRequest(out, bytesOf(request.method), bytesOf(request.body));
    // A new send replaces the remembered reply, and the earlier reply is then dropped unreported
    // in finished.
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finished(reply); });
}

void QtHttpDriver::abort() {
    if (m_reply) {
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void QtHttpDriver::finished(QNetworkReply* reply) {
    reply->deleteLater();
    // A reply replaced by a later send is only deleted.
    if (reply != m_reply) {
        return;
    }
    m_reply = nullptr;
    tk::HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Example: a 404 gives status 404 with its headers and body and networkError false. A refused
    // connection has no status, so it gives networkError with Qt's error text.
    if (status.isValid()) {
        // An HTTP error status is an answer, not a network error.
        response.status = status.toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            response.headers.push_back({stringOf(name), stringOf(value)});
        }
        response.body = stringOf(reply->readAll());
    } else {
        response.networkError = true;
        response.error = reply->errorString().toStdString();
        if (response.error.empty()) {
            response.error = "no answer";
        }
    }
    m_client.notifyFinished(std::move(response));
}

} // namespace qtcore
