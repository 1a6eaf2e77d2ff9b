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

#include "CrowdLab.h"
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
    benchlab::fail("bench_findplayer", why);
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
    const benchlab::CrowdLab started = benchlab::startCrowdLab(
        lab, "bench_findplayer", options.utlab, many, QStringLiteral("port=0"));
    const std::uint16_t masterPort = started.masterPort;
    const int crowd = started.started;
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
        << "\r\nPorts=" << benchlab::freePorts("bench_findplayer", 22000)
        << "\r\nMasterserverURI=127.0.0.1:" << masterPort
        // The lab's master alone: never a master on the internet.
        << "\r\nMasterservers=\r\n";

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
