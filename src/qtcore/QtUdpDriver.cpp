#include "qtcore/QtUdpDriver.h"

#include <QNetworkDatagram>
#include <QVariant>

namespace qtcore {

namespace {

#if !defined(__linux__)
// A sweep of thousands of servers brings their answers in bursts; a receive
// buffer of the system's default size (a few hundred answers) overflows
// while the program is busy drawing, and the system drops the rest. Ask for
// room for every answer of a full list.
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
#endif

} // namespace

QtUdpDriver::QtUdpDriver(tk::UdpSocket& socket)
    : m_owner(socket),
#if defined(__linux__)
      m_native(tk::UdpSocket::kMaxDatagram,
               [this](std::string_view bytes, const QHostAddress& from, std::uint16_t port,
                      std::chrono::microseconds waited) {
                   m_owner.deliver(bytes, addressText(from), port, waited);
               }),
#endif
      m_hosts([this](const std::string& host, const std::optional<QHostAddress>& address) {
          lookedUp(host, address);
      }) {
#if !defined(__linux__)
    QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { readPending(); });
#endif
}

QtUdpDriver::~QtUdpDriver() {
#if !defined(__linux__)
    // Nothing may reach the core object that is being destroyed.
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
#endif
    closeSocket();
}

bool QtUdpDriver::isBound() const {
#if defined(__linux__)
    return m_native.bound();
#else
    return m_socket.state() == QAbstractSocket::BoundState;
#endif
}

void QtUdpDriver::closeSocket() {
#if defined(__linux__)
    m_native.close();
#else
    // abort() keeps the object: bind() may be called from inside readPending().
    m_socket.abort();
#endif
}

bool QtUdpDriver::bindTo(std::uint16_t port) {
#if defined(__linux__)
    // Without SO_REUSEADDR: a port already used by another program must fail
    // here rather than be shared silently (the replies would be split).
    return m_native.bind(port) == NativeDatagramSocket::Bind::Bound;
#else
    // DontShareAddress: as above.
    constexpr auto kMode = QAbstractSocket::DontShareAddress;
    bool bound = m_socket.bind(QHostAddress::Any, port, kMode);
    if (!bound) {
        if (m_socket.error() == QAbstractSocket::AddressInUseError) {
            return false;
        }
        // A system without IPv6: bind IPv4 only.
        m_socket.abort();
        bound = m_socket.bind(QHostAddress::AnyIPv4, port, kMode);
    }
    if (bound) {
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                 kReceiveBufferBytes);
    }
    return bound;
#endif
}

bool QtUdpDriver::bind(std::uint16_t port) {
    if (port != 0 && m_boundPort == port) {
        return true;
    }
    m_boundPort.reset();
    closeSocket();
    if (bindTo(port)) {
        m_boundPort = port;
        return true;
    }
    closeSocket();
    if (port != 0) {
        // The port is taken: stay able to send from a port of the system's choice.
        (void)bindTo(0);
    }
    return false;
}

bool QtUdpDriver::sendTo(const std::string& host, std::uint16_t port, std::string_view bytes) {
    const HostLookups::Result found = m_hosts.find(host);
    switch (found.state) {
    case HostLookups::State::Ready:
        return writeTo(found.address, port, bytes);
    case HostLookups::State::Failed:
        return false;
    case HostLookups::State::Pending:
        break;
    }
    std::deque<Waiting>& waiting = m_waiting[host];
    if (waiting.size() >= kMaxWaiting) {
        waiting.pop_front();
    }
    waiting.push_back(Waiting{port, std::string(bytes)});
    return true;
}

void QtUdpDriver::lookedUp(const std::string& host, const std::optional<QHostAddress>& address) {
    const auto it = m_waiting.find(host);
    if (it == m_waiting.end()) {
        return;
    }
    const std::deque<Waiting> waiting = std::move(it->second);
    m_waiting.erase(it);
    if (!address) {
        return; // dropped: the core sees no reply, as for a lost datagram
    }
    for (const Waiting& w : waiting) {
        (void)writeTo(*address, w.port, w.bytes);
    }
}

bool QtUdpDriver::writeTo(const QHostAddress& address, std::uint16_t port, std::string_view bytes) {
    if (!isBound() && !bindTo(0)) {
        return false;
    }
#if defined(__linux__)
    return m_native.writeTo(address, port, bytes);
#else
    const qint64 sent =
        m_socket.writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()), address, port);
    return sent == static_cast<qint64>(bytes.size());
#endif
}

void QtUdpDriver::readPending() {
#if !defined(__linux__)
    while (m_socket.state() == QAbstractSocket::BoundState && m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram =
            m_socket.receiveDatagram(static_cast<qint64>(tk::UdpSocket::kMaxDatagram));
        if (!datagram.isValid()) {
            break;
        }
        const QByteArray data = datagram.data();
        m_owner.deliver(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                        addressText(datagram.senderAddress()),
                        static_cast<std::uint16_t>(datagram.senderPort()));
    }
#endif
}

} // namespace qtcore
