/*
 * Runs one HTTP exchange at a time. send parses and serializes the request and opens the Stream;
 * once connected the bytes are written, and every chunk received goes to an HttpResponseReader
 * until it reports an answer or a break. Every outcome goes through finish: success, a stream
 * error, a peer close, a stall or a bad request. finish reports only while m_busy and resets
 * everything through abort first.
 */
#include "posix/PosixHttpDriver.h"

namespace posix {

PosixHttpDriver::PosixHttpDriver(EventLoop& loop, tk::HttpClient& client)
    : m_loop(loop), m_client(client),
      m_stream(loop,
               Stream::Handlers{
                   {},
                   {},
                   [this] { connected(); },
                   [this](std::string_view bytes) { received(bytes); },
                   [this] { closedByPeer(); },
                   [this](const std::string& message) { failWith(message); },
                   [this](const std::string& reason, const std::string&) { failWith(reason); },
               }),
      m_stallTimer(loop.addTimer([this] { stalled(); })) {}

PosixHttpDriver::~PosixHttpDriver() {
    m_loop.removeTimer(m_stallTimer);
}

void PosixHttpDriver::send(const tk::HttpRequest& request) {
    // A new send ends any exchange still running before it starts.
    abort();
    m_busy = true;
    const std::uint64_t generation = ++m_generation;
    const std::optional<HttpTarget> target = parseHttpUrl(request.url);
    std::optional<std::string> bytes;
    if (target) {
        bytes = requestBytes(request, *target);
    }
    if (!target || !bytes) {
        const std::string why = !target ? "\"" + request.url + "\" is not an http(s) address"
                                        : "the request has a line break in a header";
        // A bad request still fails from the loop, never inside send. alive stops the callback
        // once the driver is destroyed, and the generation stops it after a later send or abort.
        const std::weak_ptr<char> alive = m_alive;
        m_loop.post([this, alive, generation, why] {
            if (!alive.expired() && generation == m_generation) {
                failWith(why);
            }
        });
        return;
    }
    m_request = std::move(*bytes);
    m_reader = std::make_unique<HttpResponseReader>(request.method == "HEAD");
    m_timeoutMs = request.timeoutMs;
    progressed();
    m_stream.open(target->host, target->port, Stream::Options{target->tls, {}});
}

void PosixHttpDriver::abort() {
    ++m_generation;
    m_busy = false;
    m_loop.stopTimer(m_stallTimer);
    m_stream.close();
    m_reader.reset();
    m_request.clear();
}

// Each sign of life restarts the stall timer. A timeout of 0 or less starts no timer, so the
// exchange can wait indefinitely.
void PosixHttpDriver::progressed() {
    if (m_timeoutMs > 0) {
        m_loop.startTimer(m_stallTimer, m_timeoutMs);
    }
}

void PosixHttpDriver::connected() {
    progressed();
    (void)m_stream.send(m_request);
    m_request.clear();
}

void PosixHttpDriver::received(std::string_view bytes) {
    if (!m_reader) {
        return;
    }
    progressed();
    switch (m_reader->feed(bytes)) {
    case HttpResponseReader::Progress::More:
        return;
    case HttpResponseReader::Progress::Done:
        finish(m_reader->response());
        return;
    case HttpResponseReader::Progress::Broken:
        failWith("The server's answer is broken: " + m_reader->problem());
        return;
    }
}

void PosixHttpDriver::closedByPeer() {
    if (!m_reader) {
        return;
    }
    if (m_reader->closed() == HttpResponseReader::Progress::Done) {
        finish(m_reader->response());
    } else {
        failWith(m_reader->problem());
    }
}

void PosixHttpDriver::stalled() {
    failWith("Timed out: the server sent nothing for " + std::to_string(m_timeoutMs) + " ms");
}

void PosixHttpDriver::failWith(const std::string& message) {
    tk::HttpResponse response;
    response.networkError = true;
    response.error = message.empty() ? "no answer" : message;
    finish(std::move(response));
}

void PosixHttpDriver::finish(tk::HttpResponse response) {
    // Only the first outcome of an exchange is reported. abort runs before notifyFinished, so a
    // new send made from within the notification starts from a cleared state.
    if (!m_busy) {
        return;
    }
    abort();
    m_client.notifyFinished(std::move(response));
}

} // namespace posix
