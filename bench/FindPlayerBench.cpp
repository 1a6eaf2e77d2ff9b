// bench_findplayer: "Find player" across a long server list through the real
// program's Qt backend, headless (offscreen unless QT_QPA_PLATFORM says
// otherwise).
//
// It starts utlab with a crowd of generated servers, half of them with
// players (each server with a latency of its own), and a master server. It
// builds the main window and the Find player window around a fresh
// TQueryMain at the given PingInterval, sweeps the master's list, then
// searches for "*" (everybody) and prints the wall time from "Find" to the
// last answer, the servers asked and silent, and the players found against
// the players the lab has. It fails when a lab player is missing.
//
//   bench_findplayer [--servers N] [--interval MS] [--seed S] [--utlab PATH]

#include "ManyServers.h"
#include "MasterOptions.h"
#include "app/QueryMain.h"
#include "qt/FindPlayerWindow.h"
#include "qt/MainWindow.h"
#include "qt/QtPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#ifndef SKARVELL_UTLAB_PATH
#define SKARVELL_UTLAB_PATH "utlab"
#endif

namespace {

struct Options {
    int servers = 4000;
    int interval = 0;
    std::uint64_t seed = 7;
    std::string utlab = SKARVELL_UTLAB_PATH;
};

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench_findplayer: " << why << '\n';
    std::exit(1);
}

Options parseOptions(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(arg + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--servers") {
            options.servers = std::atoi(next().c_str());
        } else if (arg == "--interval") {
            options.interval = std::atoi(next().c_str());
        } else if (arg == "--seed") {
            options.seed = std::strtoull(next().c_str(), nullptr, 10);
        } else if (arg == "--utlab") {
            options.utlab = next();
        } else {
            fail("unknown argument " + arg +
                 " (use --servers N, --interval MS, --seed S, --utlab PATH)");
        }
    }
    if (options.servers < 1 || options.servers > utlab::kMaxMany) {
        fail("--servers must lie in 1.." + std::to_string(utlab::kMaxMany));
    }
    return options;
}

// The first of three free consecutive local UDP ports.
std::uint16_t freePorts() {
    for (std::uint16_t first = 22000; first < 32000; first += 7) {
        QUdpSocket a;
        QUdpSocket b;
        QUdpSocket c;
        if (a.bind(QHostAddress::AnyIPv4, first) && b.bind(QHostAddress::AnyIPv4, first + 1) &&
            c.bind(QHostAddress::AnyIPv4, first + 2)) {
            return first;
        }
    }
    fail("no free local UDP ports");
}

// Runs the event loop until done() or the deadline; false on the deadline.
template <typename Done> bool waitFor(Done done, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > deadlineMs) {
            loop.quit();
        }
    });
    check.start(5);
    loop.exec();
    return done();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const Options options = parseOptions(argc, argv);

    utlab::ManyOptions many;
    many.count = options.servers;
    many.seed = options.seed;
    many.emptyPercent = 50;
    std::map<std::string, int> playersOf; // by server name
    int labPlayers = 0;
    for (const utlab::ServerOptions& server : utlab::manyServers(many, many.count)) {
        playersOf[server.name] = server.players;
        labPlayers += server.players;
    }

    QProcess lab;
    lab.setProgram(QString::fromStdString(options.utlab));
    lab.setArguments({QStringLiteral("--many"),
                      QStringLiteral("count=%1,latency=%2-%3,seed=%4,empty=50")
                          .arg(many.count)
                          .arg(many.latencyLowMs)
                          .arg(many.latencyHighMs)
                          .arg(options.seed),
                      QStringLiteral("--master"), QStringLiteral("port=0")});
    lab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lab.start();
    if (!lab.waitForStarted()) {
        fail("cannot start " + options.utlab + " (use --utlab PATH)");
    }
    std::uint16_t masterPort = 0;
    int crowd = 0;
    for (;;) {
        if (!lab.canReadLine() && !lab.waitForReadyRead(60'000)) {
            fail("utlab said nothing");
        }
        const std::string line = lab.readLine().trimmed().toStdString();
        if (line.rfind("master ", 0) == 0) {
            masterPort = static_cast<std::uint16_t>(std::atoi(line.c_str() + 7));
        } else if (line.rfind("many ", 0) == 0) {
            crowd = std::atoi(line.c_str() + 5);
        } else if (line == "ready") {
            break;
        }
    }
    std::printf("lab: %d of %d generated servers (half of them with %d players in all), "
                "latency %d-%d ms\n",
                crowd, options.servers, labPlayers, many.latencyLowMs, many.latencyHighMs);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryMasterOnStartup=0\r\n"
        << "LoadListOnStartup=0\r\nqryFavsOnStartup=0\r\nPingInterval=" << options.interval
        << "\r\nPorts=" << freePorts() << "\r\nMasterserverURI=127.0.0.1:" << masterPort << "\r\n";

    gui::QtPlatform platform(QStringLiteral("bench_findplayer"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    gui::MainWindow window(main);
    window.resize(1024, 768);
    window.show();
    serverlist::TFindPlayer& find = *main.serverList.findPlayer;
    gui::FindPlayerWindow findWindow(find, window.images(), &window);
    platform.registerDialog(find.form, &findWindow);

    main.actQueryMaster.execute();
    // The sweep: done once its timer is off and no answer came for a while.
    int rows = -1;
    QElapsedTimer quiet;
    quiet.start();
    waitFor(
        [&] {
            if (main.records.serverRows != rows) {
                rows = main.records.serverRows;
                quiet.restart();
            }
            return rows > 0 && !main.serverList.pingtimer.enabled() && quiet.elapsed() > 1000;
        },
        600'000);
    std::printf("swept: %d servers stored of %d listed\n", main.records.serverRows,
                main.serverList.master->masterCount);

    main.actFindPlayer.execute();
    find.txtPlayerName.setText("*");
    QElapsedTimer clock;
    clock.start();
    find.cmdFind.click();
    const bool done = waitFor([&] { return !find.searching(); }, 60'000);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!done) {
        fail("the search did not end: " + find.lblResult.caption());
    }

    // Every lab player found, each on his own server.
    std::map<std::string, int> found;
    for (int row = 1; row < find.gridPlayers.rowCount(); ++row) {
        ++found[find.gridPlayers.cell(1, row)];
    }
    int expected = 0;
    int missing = 0;
    for (int slot = 1; slot <= main.records.serverRows; ++slot) {
        const std::string name =
            main.records.serverList[static_cast<std::size_t>(slot)].hostname.str();
        const auto lab = playersOf.find(name);
        if (lab != playersOf.end()) {
            expected += lab->second;
            missing += std::max(0, lab->second - found[name]);
        }
    }
    std::printf("PingInterval %d: find \"*\" %.3f s wall, %s\n", options.interval, seconds,
                find.lblResult.caption().c_str());
    std::printf("players found %d of %d on the stored servers, %d missing\n",
                find.gridPlayers.rowCount() - 1, expected, missing);
    lab.terminate();
    lab.waitForFinished(5000);
    return missing == 0 && find.gridPlayers.rowCount() - 1 == expected ? 0 : 1;
}
