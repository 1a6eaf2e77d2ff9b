/*
 * Stores, reads and deletes secrets in the desktop keyring through QtKeychain, turning each
 * asynchronous keychain job into a blocking call. runJob starts a job, spins a nested event loop
 * until the job's finished signal or a timeout, and copies the outcome into a JobEnd. available()
 * probes once by reading a fixed key and caches the answer. read, write and remove return a
 * failure without touching the keyring when that probe failed, and otherwise map the job's error
 * onto their own result types.
 */
#include "qt/QtSecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace gui {

namespace {

// A key nobody stores: reading it tells whether a keyring answers.
constexpr const char* kProbeKey = "skarvell-probe";

// How a job ended, copied out of it (the job may outlive the wait).
struct JobEnd {
    // Stays false when the wait ended by timeout; reasonOf and the callers read that as no answer
    // from the keyring.
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QByteArray data;
};

// Starts the job and waits for its end, at most timeoutMs. The job deletes
// itself when it finishes, also after a wait that gave up on it.
template <typename Job>
JobEnd runJob(Job* job, int timeoutMs, const std::function<void(Job&)>& prepare) {
    // Shared with the finished lambda, which holds its own copy, so the lambda never writes into
    // this stack frame.
    auto end = std::make_shared<JobEnd>();
    QEventLoop loop;
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text file instead
    prepare(*job);
    // The connection's context is the loop, so once the loop is destroyed on return, a finish that
    // arrives after a timeout no longer runs this lambda. Only read jobs carry data to copy.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [end, &loop](QKeychain::Job* done) {
        end->finished = true;
        end->error = done->error();
        end->errorText = done->errorString();
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            end->data = reading->binaryData();
        }
        loop.quit();
    });
    // Also tied to the loop, so a timer still pending when the job ended first is dropped along
    // with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already called quit, which a later exec would not
    // see; skipping exec keeps such a call from waiting out the whole timeout.
    if (!end->finished) {
        loop.exec();
    }
    return *end;
}

std::string reasonOf(const JobEnd& end) {
    if (!end.finished) {
        return "the keyring did not answer";
    }
    // With no text from the job, the error enum is shown as a number, such as "error 3".
    const QString text =
        end.errorText.isEmpty() ? QStringLiteral("error %1").arg(end.error) : end.errorText;
    return text.toStdString();
}

} // namespace

bool QtSecretStore::available() {
    if (m_available < 0) {
        const JobEnd end = runJob<QKeychain::ReadPasswordJob>(
            new QKeychain::ReadPasswordJob(m_service), m_probeTimeoutMs,
            [](QKeychain::ReadPasswordJob& job) { job.setKey(QString::fromLatin1(kProbeKey)); });
        // EntryNotFound also means a keyring answered, since the probe key is not stored. A
        // timeout or any other error is cached as 0 too, so a missing keyring costs one probe wait
        // per object, not one per call.
        m_available = end.finished && (end.error == QKeychain::NoError ||
                                       end.error == QKeychain::EntryNotFound)
                          ? 1
                          : 0;
    }
    return m_available == 1;
}

tk::SecretRead QtSecretStore::read(const std::string& key) {
    if (!available()) {
        return {false, false, {}, "no keyring"};
    }
    const JobEnd end = runJob<QKeychain::ReadPasswordJob>(
        new QKeychain::ReadPasswordJob(m_service), m_timeoutMs,
        [&](QKeychain::ReadPasswordJob& job) { job.setKey(QString::fromStdString(key)); });
    // A missing key is a successful read that has no value, distinct from a failure.
    if (end.finished && end.error == QKeychain::EntryNotFound) {
        return {true, false, {}, {}};
    }
    if (!end.finished || end.error != QKeychain::NoError) {
        return {false, false, {}, reasonOf(end)};
    }
    // The bytes are handed over unchanged, not decoded as text.
    return {true, true, end.data.toStdString(), {}};
}

tk::SecretOutcome QtSecretStore::write(const std::string& key, const std::string& value) {
    if (!available()) {
        return {false, "no keyring"};
    }
    const JobEnd end =
        runJob<QKeychain::WritePasswordJob>(new QKeychain::WritePasswordJob(m_service), m_timeoutMs,
                                            [&](QKeychain::WritePasswordJob& job) {
                                                job.setKey(QString::fromStdString(key));
                                                // Stored as binary data, matching the binaryData
                                                // that read takes back.
                                                job.setBinaryData(QByteArray::fromStdString(value));
                                            });
    if (!end.finished || end.error != QKeychain::NoError) {
        return {false, reasonOf(end)};
    }
    return {true, {}};
}

tk::SecretOutcome QtSecretStore::remove(const std::string& key) {
    if (!available()) {
        return {false, "no keyring"};
    }
    const JobEnd end = runJob<QKeychain::DeletePasswordJob>(
        new QKeychain::DeletePasswordJob(m_service), m_timeoutMs,
        [&](QKeychain::DeletePasswordJob& job) { job.setKey(QString::fromStdString(key)); });
    // Deleting a key that is absent counts as success, so removing the same key twice succeeds
    // both times.
    if (end.finished &&
        (end.error == QKeychain::NoError || end.error == QKeychain::EntryNotFound)) {
        return {true, {}};
    }
    return {false, reasonOf(end)};
}

} // namespace gui
