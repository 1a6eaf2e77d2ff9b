#pragma once

// Helpers of the integration tests of the IRC bot: a real ngircd started on
// a free loopback port (in plain text and with TLS), a real ircd-ircu, an IRC
// client of the test's own that watches a channel, and scripted servers for
// the exchanges the real ones cannot be made to show on cue (the ircu
// family's flood rule at its edge, SASL).

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace irctest {

// A TCP port on 127.0.0.1 that nobody listens on now.
inline quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "no free port";
        return 0;
    }
    return probe.serverPort();
}

// Whether something accepts connections on the port.
inline bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = socket.waitForConnected(200);
    socket.abort();
    return ok;
}

inline QString findProgram(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    return found;
}

// A self-signed certificate for "localhost" and 127.0.0.1, made with
// openssl in the folder, and its SHA-256 fingerprint as the bot shows it.
struct Certificate {
    QString certFile;
    QString keyFile;
    std::string fingerprint;
};

inline Certificate makeCertificate(const QString& folder) {
    Certificate c{folder + QStringLiteral("/cert.pem"), folder + QStringLiteral("/key.pem"), {}};
    const QString openssl = findProgram(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        ADD_FAILURE() << "openssl not found: install the Debian package openssl";
        return c;
    }
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                         QStringLiteral("-keyout"), c.keyFile, QStringLiteral("-out"), c.certFile,
                         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    if (!make.waitForFinished(60000) || make.exitCode() != 0) {
        ADD_FAILURE() << "openssl req failed: " << make.readAllStandardError().toStdString();
        return c;
    }
    QProcess print;
    print.start(openssl, {QStringLiteral("x509"), QStringLiteral("-in"), c.certFile,
                          QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                          QStringLiteral("-sha256")});
    print.waitForFinished(10000);
    // "sha256 Fingerprint=AB:CD:..."
    const QByteArray out = print.readAllStandardOutput().trimmed();
    c.fingerprint = out.mid(out.indexOf('=') + 1).toUpper().toStdString();
    // The server may run as nobody: it must be able to read both.
    QFile::setPermissions(c.keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QFile::setPermissions(c.certFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    return c;
}

// A server program in a temporary folder of its own, open to everybody (a
// server started as root may run as nobody); stopped with the object.
class ServerProcess {
public:
    ServerProcess() {
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::WriteOther | QFile::ExeOther);
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] QString folder() const { return m_folder.path(); }

    void stop() {
        if (!m_process) {
            return;
        }
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
        // The port is free again once nothing accepts on it.
        (void)QTest::qWaitFor([&] { return !accepts(m_port); }, 5000);
    }

    [[nodiscard]] QString output() const {
        return m_process ? QString::fromUtf8(m_process->readAll()) : QString();
    }

protected:
    // A file in the folder that the server can read; its path, or "" when
    // it cannot be written.
    QString writeFile(const QString& name, const QString& text) {
        const QString path = m_folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(text.toUtf8());
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        return path;
    }
    // Starts the program; true once it runs. `port`: where it will listen.
    bool launch(const QString& program, const QStringList& arguments, quint16 port) {
        m_port = port;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(program, arguments);
        return m_process->waitForStarted(5000);
    }
    [[nodiscard]] bool running() const {
        return m_process && m_process->state() == QProcess::Running;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// A real ngircd on 127.0.0.1: plain on `port`, TLS on `tlsPort` when a
// certificate is given. Started as the test's own user; as root ngircd
// switches to nobody.
class Ngircd : public ServerProcess {
public:
    // Writes the configuration and starts the server; true once it accepts
    // connections. pingSeconds: how long a quiet client waits for the
    // server's PING.
    bool start(quint16 port, int pingSeconds, const Certificate* tls = nullptr,
               quint16 tlsPort = 0) {
        QString conf = QStringLiteral("[Global]\nName = irc.test.local\nInfo = Skarvell test\n"
                                      "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = t@t\n"
                                      "Listen = 127.0.0.1\nPorts = %1\nPidFile = %2/ngircd.pid\n"
                                      "MotdPhrase = Skarvell test server\n"
                                      "[Limits]\nPingTimeout = %3\nPongTimeout = 20\n"
                                      "MaxNickLength = 30\nMaxConnectionsIP = 0\n"
                                      "[Options]\nDNS = no\nIdent = no\nPAM = no\n")
                           .arg(port)
                           .arg(folder())
                           .arg(pingSeconds);
        if (tls != nullptr) {
            conf += QStringLiteral("[SSL]\nCertFile = %1\nKeyFile = %2\nPorts = %3\n")
                        .arg(tls->certFile, tls->keyFile)
                        .arg(tlsPort);
        }
        const QString path = writeFile(QStringLiteral("ngircd.conf"), conf);
        if (path.isEmpty()) {
            return false;
        }
        const QString program = findProgram(QStringLiteral("ngircd"));
        if (program.isEmpty()) {
            ADD_FAILURE() << "ngircd not found: install the Debian package ngircd";
            return false;
        }
        if (!launch(program, {QStringLiteral("-n"), QStringLiteral("-f"), path}, port)) {
            return false;
        }
        return QTest::qWaitFor(
            [&] { return accepts(port) && (tls == nullptr || accepts(tlsPort)); }, 30000);
    }
};

// Debian's ircd-ircu on 127.0.0.1, as scripts/prepare-ircu.sh makes it
// ready (downloaded once, not installed). It refuses to run as root: under
// root it is started as nobody.
class Ircu : public ServerProcess {
public:
    // Prepares the binary (the first time: a download), writes the
    // configuration and starts the server; true once it accepts
    // connections. pingSeconds: how long a quiet client waits for the
    // server's PING.
    bool start(quint16 port, int pingSeconds) {
        const QString binary = folder() + QStringLiteral("/ircd-ircu");
        if (!QFile::exists(binary) && !prepare(binary)) {
            return false;
        }
        const QString path =
            writeFile(QStringLiteral("ircd.conf"),
                      QStringLiteral(
                          "General { name = \"test.ircu.local\"; description = \"Skarvell test\"; "
                          "numeric = 1; };\n"
                          "Admin { Location = \"test\"; Contact = \"test@localhost\"; };\n"
                          "Class { name = \"Clients\"; pingfreq = %2 seconds; sendq = 160000; "
                          "maxlinks = 100; };\n"
                          "Client { host = \"*@*\"; ip = \"*@*\"; class = \"Clients\"; };\n"
                          "Port { port = %1; vhost = \"127.0.0.1\"; };\n"
                          "features {\n \"PPATH\" = \"%3/ircd.pid\";\n \"NODNS\" = \"TRUE\";\n};\n")
                          .arg(port)
                          .arg(pingSeconds)
                          .arg(folder()));
        if (path.isEmpty()) {
            return false;
        }
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("-d"), folder(),
                              QStringLiteral("-f"), path};
        QString program = binary;
        if (::geteuid() == 0) {
            program = findProgram(QStringLiteral("setpriv"));
            arguments =
                QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), binary} +
                arguments;
        }
        if (!launch(program, arguments, port)) {
            ADD_FAILURE() << "ircd-ircu did not start";
            return false;
        }
        const bool up = QTest::qWaitFor([&] { return running() && accepts(port); }, 30000);
        if (!up) {
            ADD_FAILURE() << "ircd-ircu is not listening: " << output().toStdString();
        }
        return up;
    }

private:
    // The binary from the cache the script fills, copied into the folder:
    // the server wants to find itself in the folder it runs in.
    static bool prepare(const QString& binary) {
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(SKARVELL_PREPARE_IRCU)});
        if (!script.waitForFinished(180000) || script.exitCode() != 0) {
            ADD_FAILURE() << "scripts/prepare-ircu.sh failed: "
                          << script.readAllStandardError().toStdString();
            return false;
        }
        const QString prepared = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        if (!QFile::copy(prepared, binary)) {
            ADD_FAILURE() << "cannot copy " << prepared.toStdString();
            return false;
        }
        return QFile::setPermissions(binary, QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther);
    }
};

// A line-based IRC peer on a socket: a client of the test's own, or one
// connection accepted by a scripted server. It keeps every line received.
class LinePeer {
public:
    explicit LinePeer(QTcpSocket* socket) : m_socket(socket) {
        QObject::connect(m_socket, &QIODevice::readyRead, m_socket, [this] { read(); });
        m_clock.start();
    }

    void send(const std::string& line) {
        m_socket->write(QByteArray::fromStdString(line + "\r\n"));
        m_socket->flush();
    }
    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    // When each line arrived: milliseconds since the peer was made.
    [[nodiscard]] const std::vector<qint64>& times() const { return m_times; }
    [[nodiscard]] QTcpSocket& socket() { return *m_socket; }
    // Waits until a received line contains the text; false at the deadline.
    bool waitFor(const std::string& text, int ms) {
        return QTest::qWaitFor([&] { return has(text); }, ms);
    }
    [[nodiscard]] bool has(const std::string& text) const {
        for (const std::string& line : m_lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Runs for every line as it arrives.
    std::function<void(const std::string&)> onLine;

private:
    void read() {
        m_buffer += m_socket->readAll().toStdString();
        for (std::size_t end = m_buffer.find('\n'); end != std::string::npos;
             end = m_buffer.find('\n')) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            m_lines.push_back(line);
            m_times.push_back(m_clock.elapsed());
            if (onLine) {
                onLine(line);
            }
        }
    }

    QTcpSocket* m_socket;
    std::string m_buffer;
    std::vector<std::string> m_lines;
    std::vector<qint64> m_times;
    QElapsedTimer m_clock;
};

// A client of the test's own that registers, answers PING and joins a
// channel, to see what the channel receives and to speak in it.
class Watcher {
public:
    explicit Watcher(std::string nick) : m_nick(std::move(nick)), m_peer(&m_socket) {
        m_peer.onLine = [this](const std::string& line) {
            if (line.rfind("PING ", 0) == 0) {
                m_peer.send("PONG " + line.substr(5));
            }
        };
    }

    bool connectTo(quint16 port, const std::string& channel) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000)) {
            return false;
        }
        m_peer.send("NICK " + m_nick);
        m_peer.send("USER watcher 0 * :Skarvell test watcher");
        if (!m_peer.waitFor(" 001 ", 10000)) {
            return false;
        }
        m_peer.send("JOIN " + channel);
        return m_peer.waitFor(" 366 ", 10000);
    }
    void say(const std::string& target, const std::string& text) {
        m_peer.send("PRIVMSG " + target + " :" + text);
    }
    // The texts of the PRIVMSGs from `from` to `target`, in order.
    [[nodiscard]] std::vector<std::string> messages(const std::string& from,
                                                    const std::string& target) const {
        return received("PRIVMSG", from, target);
    }
    // The texts of the NOTICEs (the answers to commands) from `from` to
    // `target`, in order.
    [[nodiscard]] std::vector<std::string> notices(const std::string& from,
                                                   const std::string& target) const {
        return received("NOTICE", from, target);
    }
    [[nodiscard]] std::vector<std::string>
    received(const std::string& command, const std::string& from, const std::string& target) const {
        std::vector<std::string> out;
        const std::string head = ":" + from + "!";
        const std::string middle = " " + command + " " + target + " :";
        for (const std::string& line : m_peer.lines()) {
            const std::size_t at = line.find(middle);
            if (line.rfind(head, 0) == 0 && at != std::string::npos) {
                out.push_back(line.substr(at + middle.size()));
            }
        }
        return out;
    }
    LinePeer& peer() { return m_peer; }

private:
    std::string m_nick;
    QTcpSocket m_socket;
    LinePeer m_peer;
};

// A server of the test's own: listens on 127.0.0.1, and hands each line a
// client sends to the script, with the connection to answer on.
class ScriptedServer {
public:
    using Script = std::function<void(LinePeer&, const std::string&)>;

    explicit ScriptedServer(Script script) : m_script(std::move(script)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto peer = std::make_unique<LinePeer>(socket);
                LinePeer* raw = peer.get();
                peer->onLine = [this, raw](const std::string& line) { m_script(*raw, line); };
                m_peers.push_back(std::move(peer));
            }
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] std::vector<std::unique_ptr<LinePeer>>& peers() { return m_peers; }

private:
    QTcpServer m_server;
    Script m_script;
    std::vector<std::unique_ptr<LinePeer>> m_peers;
};

// A server that behaves as those of the ircu family do, for what the real
// one (Ircu) cannot be made to show on cue: a PING with a cookie before the
// welcome, which comes only after "PONG :cookie"; and the flood rule with
// every line the client sent on record.
// Every line parsed adds 2 s plus 1 s per 120 bytes to the client's clock;
// no line is parsed while that clock runs 10 s or more ahead of now; more
// than 1024 bytes waiting unparsed close the connection with "Excess Flood".
// It keeps every line it parsed, and sends a PING of its own every
// pingSeconds.
class IrcuLikeServer {
public:
    explicit IrcuLikeServer(int pingSeconds) : m_pingMs(pingSeconds * 1000) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_client = socket;
                m_unparsed.clear();
                m_registered = false;
                m_clockMs = m_time.elapsed();
                m_lastPingMs = m_time.elapsed();
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                    m_unparsed += socket->readAll().toStdString();
                    if (m_unparsed.size() > 1024) {
                        excessFlood = true;
                        reply("ERROR :Closing Link: bot[127.0.0.1] (Excess Flood)");
                        socket->disconnectFromHost();
                        return;
                    }
                    parse();
                });
            }
        });
        m_time.start();
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            parse();
            if (m_registered && m_time.elapsed() - m_lastPingMs >= m_pingMs) {
                m_lastPingMs = m_time.elapsed();
                reply("PING :test.ircu.local");
                ++pingsSent;
            }
        });
        m_tick.start(50);
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    std::vector<std::string> parsed; // in the order parsed
    bool excessFlood = false;
    bool joinedBeforeWelcome = false;
    int pingsSent = 0;
    int pongsForPings = 0;

private:
    void reply(const std::string& line) {
        if (m_client) {
            m_client->write(QByteArray::fromStdString(line + "\r\n"));
        }
    }

    void parse() {
        for (;;) {
            const qint64 now = m_time.elapsed();
            const std::size_t end = m_unparsed.find('\n');
            if (end == std::string::npos || m_clockMs - now >= 10000) {
                return;
            }
            std::string line = m_unparsed.substr(0, end);
            m_unparsed.erase(0, end + 1);
            m_clockMs =
                std::max(m_clockMs, now) + (2 + static_cast<qint64>(line.size() + 1) / 120) * 1000;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            parsed.push_back(line);
            take(line);
        }
    }

    void take(const std::string& line) {
        const std::string command = line.substr(0, line.find(' '));
        if (command == "NICK") {
            m_nick = line.substr(5);
            if (!m_registered) {
                reply("PING :" + m_cookie);
            }
        } else if (command == "PONG") {
            if (!m_registered && line == "PONG :" + m_cookie) {
                m_registered = true;
                reply(":test.ircu.local 001 " + m_nick + " :Welcome to the ircu test network");
                reply(":test.ircu.local 005 " + m_nick +
                      " MAXCHANNELS=20 NICKLEN=15 :are supported by this server");
            } else if (m_registered && line == "PONG :test.ircu.local") {
                ++pongsForPings;
            }
        } else if (!m_registered && command != "USER") {
            if (command == "JOIN" || command == "join") {
                joinedBeforeWelcome = true;
            }
            reply(":test.ircu.local 451 * :Register first.");
        } else if (command == "JOIN" || command == "join") {
            reply(":" + m_nick + "!bot@127.0.0.1 JOIN " + line.substr(5));
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QElapsedTimer m_time;
    QTimer m_tick;
    qint64 m_pingMs;
    qint64 m_clockMs = 0;
    qint64 m_lastPingMs = 0;
    std::string m_unparsed;
    std::string m_nick;
    std::string m_cookie = "4F2B9A1C";
    bool m_registered = false;
};

// Stands between clients and a real server on 127.0.0.1 and passes every
// byte on both ways, keeping every line each client sent: what a bot says
// in private too, which no other client can see.
class RecordingProxy {
public:
    explicit RecordingProxy(quint16 serverPort) : m_serverPort(serverPort) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto link = std::make_unique<Link>();
                link->client = client;
                link->upstream = std::make_unique<QTcpSocket>();
                link->upstream->connectToHost(QHostAddress::LocalHost, m_serverPort);
                Link* raw = link.get();
                QObject::connect(client, &QIODevice::readyRead, client, [raw] {
                    const QByteArray bytes = raw->client->readAll();
                    raw->upstream->write(bytes);
                    raw->buffer += bytes.toStdString();
                    for (std::size_t end = raw->buffer.find('\n'); end != std::string::npos;
                         end = raw->buffer.find('\n')) {
                        std::string line = raw->buffer.substr(0, end);
                        raw->buffer.erase(0, end + 1);
                        if (!line.empty() && line.back() == '\r') {
                            line.pop_back();
                        }
                        raw->lines.push_back(line);
                    }
                });
                QObject::connect(raw->upstream.get(), &QIODevice::readyRead, client,
                                 [raw] { raw->client->write(raw->upstream->readAll()); });
                QObject::connect(raw->upstream.get(), &QAbstractSocket::disconnected, client,
                                 [raw] { raw->client->disconnectFromHost(); });
                QObject::connect(client, &QAbstractSocket::disconnected, client,
                                 [raw] { raw->upstream->disconnectFromHost(); });
                m_links.push_back(std::move(link));
            }
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // Every line sent by the clients that registered as `nick` (first NICK).
    [[nodiscard]] std::vector<std::string> sentBy(const std::string& nick) const {
        std::vector<std::string> out;
        for (const auto& link : m_links) {
            if (!link->lines.empty() && link->lines.front() == "NICK " + nick) {
                out.insert(out.end(), link->lines.begin(), link->lines.end());
            }
        }
        return out;
    }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> upstream;
        std::string buffer;
        std::vector<std::string> lines;
    };
    // Before the server: its client sockets (its children) go first, while
    // the links they use still stand.
    std::vector<std::unique_ptr<Link>> m_links;
    quint16 m_serverPort;
    QTcpServer m_server;
};

} // namespace irctest
