// The list of all servers end to end: the main window on the Qt backend asks
// the lab's master server (secure greeting, validate checked) for its list
// over TCP, pings every server listed over UDP and shows the answers in the
// table of all servers.

#include "Lab.h"
#include "MasterOptions.h"
#include "ServerOptions.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "query/Records.h"
#include "query/ReplyText.h"
#include "support/qt/BackendTestSupport.h"

#include <QApplication>
#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A settings file in folder for a program that asks the lab's master at
// masterPort, or the masters of the list `masters` when there are any, and
// sweeps at pingInterval; its path, empty on failure.
std::string writeSettings(const QTemporaryDir& folder, std::uint16_t masterPort, int pingInterval,
                          const std::string& masters = {}) {
    const std::uint16_t ports = backendtest::freeLocalPorts();
    if (!folder.isValid() || ports == 0) {
        return {};
    }
    std::string ini = "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nAutoPingFavs=0\r\n";
    ini += "qryMasterOnStartup=0\r\nLoadListOnStartup=0\r\n";
    ini += "PingInterval=" + std::to_string(pingInterval) + "\r\n";
    ini += "Ports=" + std::to_string(ports) + "\r\n";
    ini += "MasterserverURI=127.0.0.1:" + std::to_string(masterPort) + "\r\n";
    ini += "Masterservers=" + masters + "\r\n";
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary) << ini;
    return path;
}

using backendtest::column;
using backendtest::freeLocalPorts;
using backendtest::number;

TEST(ServerListTest, TheMasterListsTheLabsServersAndTheTableShowsTheirAnswers) {
    const std::vector<std::string> names = {"Lab Alpha", "Lab Bravo", "Lab Charlie"};
    utlab::LabConfig config;
    for (const std::string& name : names) {
        utlab::ServerOptions server;
        server.name = name;
        config.servers.push_back(server);
    }
    utlab::MasterOptions master;
    master.greeting = utlab::Greeting::Secure;
    master.checkValidate = true;
    config.master = master;
    utlab::Lab lab(std::move(config));
    lab.start();
    ASSERT_TRUE(lab.masterPort().has_value());

    QTemporaryDir folder;
    const std::string path = writeSettings(folder, *lab.masterPort(), 20);
    ASSERT_FALSE(path.empty());

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    ASSERT_TRUE(main.actQueryMaster.enabled());
    main.actQueryMaster.execute();

    const tk::StringGrid& table = main.servertable;
    const int server = column(table, "Server");
    const int ping = column(table, "Ping");
    // All three answered: three rows, each with a name and a ping.
    const auto shown = [&] {
        if (table.rowCount() != 4 || main.records.serverRows != 3) {
            return false;
        }
        for (int row = 1; row < table.rowCount(); ++row) {
            if (table.cell(server, row).empty() || number(table.cell(ping, row)) < 0) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 15000))
        << "rows " << table.rowCount() << ", answers " << main.records.serverRows << ", "
        << main.lblNumServers.caption();

    std::vector<std::string> shownNames;
    for (int row = 1; row < table.rowCount(); ++row) {
        shownNames.push_back(table.cell(server, row));
    }
    std::sort(shownNames.begin(), shownNames.end());
    EXPECT_EQ(shownNames, names);
    // The sweep ends: a full bar, and the count says so.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return main.lblNumServers.caption() == "Servers: 3 of 3 \xE2\x80\x94 done"; }, 5000))
        << main.lblNumServers.caption();
    EXPECT_EQ(main.progPing.position(), main.progPing.max());

    // A row of the table watches its server.
    main.servertable.select(server, 2);
    EXPECT_EQ(main.records.watchSource, query::WatchSource::ServerList);
    EXPECT_EQ(main.records.watchSlot, main.servertable.dataRow(2));
    lab.stop();
}

// A master that greets with a trailing \final\, cuts its reply of 300
// entries into 40 pieces (one cut inside the end marker) and lists mostly
// servers that never answer: the list arrives whole, the servers that answer
// fill the table, and master.dat saved and opened again gives the same list.
TEST(ServerListTest, AListCutIntoPiecesArrivesWholeAndSurvivesMasterDat) {
    utlab::LabConfig config;
    for (const char* name : {"Piece One", "Piece Two"}) {
        utlab::ServerOptions server;
        server.name = name;
        config.servers.push_back(server);
    }
    utlab::MasterOptions master;
    master.greeting = utlab::Greeting::SecureFinal;
    master.chunks = 40;
    master.gapMs = 2;
    master.entries = 300;
    config.master = master;
    utlab::Lab lab(std::move(config));
    lab.start();
    ASSERT_TRUE(lab.masterPort().has_value());

    QTemporaryDir folder;
    const std::string path = writeSettings(folder, *lab.masterPort(), 0);
    ASSERT_FALSE(path.empty());

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    main.actQueryMaster.execute();
    serverlist::MasterClient& client = *main.serverList.master;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.masterCount == 300; }, 15000))
        << main.lblNumServers.caption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows == 2; }, 15000))
        << main.lblNumServers.caption();
    const auto entries = [](const serverlist::MasterClient& c) {
        std::vector<std::string> list;
        for (int i = 0; i < c.masterCount; ++i) {
            list.push_back(c.masterList[static_cast<std::size_t>(i)].host.str() + ":" +
                           c.masterList[static_cast<std::size_t>(i)].port.str());
        }
        return list;
    };
    const std::vector<std::string> fetched = entries(client);
    EXPECT_EQ(fetched.front().rfind("127.0.0.1:", 0), 0U);

    main.actSaveServers.execute();
    main.actOpenServers.execute();
    EXPECT_EQ(entries(client), fetched);
    EXPECT_EQ(main.lblNumServers.caption(), "Servers: 300");
    // The opened list is swept again and its servers answer again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows == 2; }, 15000))
        << main.records.serverRows << " answers, " << main.lblNumServers.caption();
    lab.stop();
}

// Closes every message box that shows up and keeps its text.
class MessageCatcher {
public:
    MessageCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts.push_back(box->text().toStdString());
                box->close();
            }
        });
        m_timer.start(20);
    }
    [[nodiscard]] const std::vector<std::string>& texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<std::string> m_texts;
};

// The program with its settings in a folder of its own, asking the master
// at masterPort; the messages it shows are caught.
struct Program {
    QTemporaryDir folder;
    gui::QtPlatform platform{QStringLiteral("Skarvell test")};
    std::unique_ptr<app::TQueryMain> main;
    MessageCatcher messages;

    // False when its settings could not be written.
    bool start(std::uint16_t masterPort, const std::string& masters = {}) {
        const std::string path = writeSettings(folder, masterPort, 20, masters);
        if (path.empty()) {
            return false;
        }
        main = std::make_unique<app::TQueryMain>(platform, path);
        main->FormCreate();
        return true;
    }
    [[nodiscard]] std::string caption() const { return main->lblNumServers.caption(); }
    [[nodiscard]] bool messageShown() const { return !messages.texts().empty(); }
};

// A master that refuses connections: the message gives the system's reason.
TEST(ServerListTest, ARefusedConnectionIsReportedWithTheSystemsReason) {
    utlab::LabConfig config;
    utlab::MasterOptions refusing;
    refusing.behaviour = utlab::MasterBehaviour::Refuse;
    config.master = refusing;
    utlab::Lab lab(std::move(config));
    lab.start();
    ASSERT_TRUE(lab.masterPort().has_value());
    Program program;
    ASSERT_TRUE(program.start(*lab.masterPort()));

    program.main->actQueryMaster.execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.messageShown(); }, 10000))
        << program.caption();
    const std::string text = "Fehler beim Verbinden mit dem Master Server (Connection refused)";
    EXPECT_EQ(program.messages.texts(), std::vector<std::string>{text});
    EXPECT_EQ(program.caption(), text);
    EXPECT_FALSE(program.main->serverList.master->querying());
    lab.stop();
}

// A master of our own on the real sockets: it greets with the challenge and
// its end marker in two pieces, and answers the request with the given
// bytes, then keeps the connection open or closes it.
class ScriptedMaster {
public:
    ScriptedMaster(QByteArray answer, bool closeAfter)
        : m_answer(std::move(answer)), m_closeAfter(closeAfter) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_client = m_server.nextPendingConnection();
            QObject::connect(m_client, &QTcpSocket::disconnected, [this] { m_closed = true; });
            QObject::connect(m_client, &QTcpSocket::readyRead, [this] { request(); });
            m_client->write("\\basic\\\\secure\\ABCDEF");
            m_client->flush();
            QTimer::singleShot(50, m_client, [this] {
                m_client->write("\\final\\");
                m_client->flush();
            });
        });
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] bool listening() const { return m_listening; }
    [[nodiscard]] std::uint16_t port() const { return m_server.serverPort(); }
    // The client closed the connection.
    [[nodiscard]] bool closedByClient() const { return m_closed; }

private:
    void request() {
        m_received += m_client->readAll();
        if (m_answered || !m_received.contains("\\list\\")) {
            return;
        }
        m_answered = true;
        m_client->write(m_answer);
        m_client->flush();
        if (m_closeAfter) {
            m_client->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_answer;
    QByteArray m_received;
    bool m_closeAfter;
    bool m_listening = false;
    bool m_answered = false;
    bool m_closed = false;
};

TEST(ServerListTest, TheFirstEndMarkerEndsTheListAndTheConnection) {
    ScriptedMaster master("\\ip\\127.0.0.1:9\\ip\\127.0.0.1:10\\final\\"
                          "\\ip\\127.0.0.1:11\\final\\",
                          false);
    ASSERT_TRUE(master.listening());
    Program program;
    ASSERT_TRUE(program.start(master.port()));

    program.main->actQueryMaster.execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return master.closedByClient(); }, 10000))
        << program.caption();
    const serverlist::MasterClient& client = *program.main->serverList.master;
    EXPECT_EQ(client.masterCount, 2);
    EXPECT_EQ(client.lastMasterReply, "\\ip\\127.0.0.1:9\\ip\\127.0.0.1:10\\final\\");
    // Two silent servers: the sweep is done once no answer can come in time.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return program.caption() == "Servers: 0 of 2 \xE2\x80\x94 done"; },
                        static_cast<int>(query::kMaxRoundTrip) + 5000))
        << program.caption();
    EXPECT_TRUE(program.messages.texts().empty());
}

TEST(ServerListTest, AMasterThatClosesBeforeItsListSaysWhy) {
    ScriptedMaster master("\\ip\\127.0.0.1:9\\ip\\127.0.0.1:10", true);
    ASSERT_TRUE(master.listening());
    Program program;
    ASSERT_TRUE(program.start(master.port()));

    program.main->actQueryMaster.execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.messageShown(); }, 10000))
        << program.caption();
    EXPECT_EQ(program.messages.texts(),
              std::vector<std::string>{"Fehler beim Verbinden mit dem Master Server (the master "
                                       "closed the connection before sending its list)"});
    EXPECT_EQ(program.main->serverList.master->masterCount, 0);
    EXPECT_FALSE(program.main->serverList.master->lastMasterReply.has_value());
}

// Four masters asked at once: two list overlapping parts of the lab (one
// greeting with its end marker and sending its list in pieces), one accepts
// and never says a word, one refuses. Every server of the lab is listed and
// pinged once, no message is shown, and the tooltip of the count says what
// became of each master.
TEST(ServerListTest, SeveralMastersAreAskedAtOnceAndTheirListsMerged) {
    utlab::LabConfig config;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        utlab::ServerOptions server;
        server.name = "Merged " + std::to_string(i);
        names.push_back(server.name);
        config.servers.push_back(server);
    }
    utlab::MasterOptions first; // servers 0 to 3
    first.entries = 4;
    utlab::MasterOptions second; // servers 2 to 5
    second.greeting = utlab::Greeting::SecureFinal;
    second.skip = 2;
    second.entries = 4;
    second.chunks = 5;
    utlab::MasterOptions silent;
    silent.behaviour = utlab::MasterBehaviour::Silent;
    utlab::MasterOptions refusing;
    refusing.behaviour = utlab::MasterBehaviour::Refuse;
    config.master = first;
    config.moreMasters = {second, silent, refusing};
    utlab::Lab lab(std::move(config));
    lab.start();
    const std::vector<std::uint16_t>& ports = lab.masterPorts();
    ASSERT_EQ(ports.size(), 4U);
    std::string masters;
    for (const std::uint16_t port : ports) {
        masters += (masters.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(port);
    }

    Program program;
    ASSERT_TRUE(program.start(ports[0], masters));
    program.main->actQueryMaster.execute();
    const std::string done = "Servers: 6 of 6 from 2 of 4 masters \xE2\x80\x94 done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.caption() == done; }, 15000))
        << program.caption() << "\n"
        << program.main->lblNumServers.hint();

    const serverlist::MasterClient& client = *program.main->serverList.master;
    EXPECT_EQ(client.masterCount, 6);
    const tk::StringGrid& table = program.main->servertable;
    const int server = column(table, "Server");
    std::vector<std::string> shown;
    for (int row = 1; row <= program.main->records.serverRows; ++row) {
        shown.push_back(table.cell(server, row));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, names) << "each server once";
    EXPECT_TRUE(program.messages.texts().empty());

    // The silent master is still being asked; it holds nothing up.
    EXPECT_TRUE(client.querying());
    const std::string hint = program.main->lblNumServers.hint();
    const auto line = [&](int i) {
        return std::string("127.0.0.1:") + std::to_string(ports[static_cast<std::size_t>(i)]) +
               ": ";
    };
    EXPECT_NE(hint.find(line(0) + "4 servers, "), std::string::npos) << hint;
    EXPECT_NE(hint.find(line(1) + "4 servers, "), std::string::npos) << hint;
    EXPECT_NE(hint.find(line(2) + "asking"), std::string::npos) << hint;
    EXPECT_NE(hint.find(line(3) + "Fehler beim Verbinden mit dem Master Server (Connection "
                                  "refused)"),
              std::string::npos)
        << hint;

    // master.dat keeps the merged list.
    program.main->actSaveServers.execute();
    program.main->actOpenServers.execute();
    EXPECT_EQ(client.masterCount, 6);
    EXPECT_FALSE(client.querying()) << "the opened list ends the query";
    lab.stop();
}

} // namespace
