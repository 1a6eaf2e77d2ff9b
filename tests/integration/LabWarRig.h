#pragma once

// The war reporter's set-up for the IRC tests: a live match in the lab, and
// the main window on the Qt backend watching it and recording a war between
// "Alpha" and "Beta", its IRC settings pointing at a server on 127.0.0.1.

#include "Lab.h"
#include "ServerOptions.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "support/qt/BackendTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace irctest {

class LabWar {
public:
    LabWar() : m_lab({liveMatch()}) {}

    // Starts the lab and the main window, and the war; false (with a
    // failure recorded) when one of them does not come up.
    bool start(quint16 ircPort) {
        m_lab.start();
        if (!m_folder.isValid()) {
            ADD_FAILURE() << "no temporary folder";
            return false;
        }
        const std::uint16_t ports = backendtest::freeLocalPorts();
        if (ports == 0) {
            ADD_FAILURE() << "no free local ports";
            return false;
        }
        const std::string ini =
            "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nAutoPingFavs=0\r\nQueryInterval=0\r\n"
            "QueryTimeout=500\r\nMaxTimeout=2\r\nPorts=" +
            std::to_string(ports) + "\r\n" + backendtest::favouritesSection(m_lab.endpoints()) +
            "[IRC]\r\nserver=127.0.0.1\r\nport=" + std::to_string(ircPort) +
            "\r\nchannel=#clan\r\nnickname=SkarBot\r\n";
        const std::string path = m_folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
        std::ofstream(path, std::ios::binary) << ini;
        main = std::make_unique<app::TQueryMain>(m_platform, path);
        main->FormCreate();

        // Watch the lab's server and record a war between two named teams.
        main->favouritestable.select(1, 1);
        main->actQueryServer.execute();
        if (!QTest::qWaitFor([&] { return main->records.currentServer.responded; }, 10000)) {
            ADD_FAILURE() << "the lab's server does not answer";
            return false;
        }
        main->txtTeamA.setText("Alpha");
        main->txtTeamB.setText("Beta");
        main->actWarRecord.execute();
        if (!QTest::qWaitFor([&] { return main->warRecorder.warRecord.samplesTaken() >= 2; },
                             10000)) {
            ADD_FAILURE() << "the war takes no samples";
            return false;
        }
        return true;
    }

    // The game port of the lab's server, for another program to watch it.
    [[nodiscard]] std::uint16_t gamePort() { return m_lab.endpoints()[0].gamePort; }

private:
    static utlab::ServerOptions liveMatch() {
        utlab::ServerOptions match;
        match.name = "Skarvell Lab IRC War";
        match.version = 469;
        match.gameType = "CTFGame";
        match.players = 8;
        match.live = true;
        match.pace = 5;
        match.seed = 31;
        return match;
    }

    utlab::Lab m_lab;
    QTemporaryDir m_folder;
    gui::QtPlatform m_platform{QStringLiteral("Skarvell")};

public:
    // Last, so that it goes first: it uses all of the above.
    std::unique_ptr<app::TQueryMain> main;
};

} // namespace irctest
