// bench_sweep: the sweep of a long master list through the real program's
// Qt backend, headless (offscreen unless QT_QPA_PLATFORM says otherwise).
//
// It starts utlab with a crowd of generated servers (each with a latency of
// its own) and a master server that checks the validate, then, for each
// PingInterval asked for, builds the main window around a fresh TQueryMain,
// shows the page of all servers, runs "Query masterserver" and waits for the
// sweep's last answer. Per interval it prints the wall time from the first
// ping to the last answer stored, the answers stored, and the median and 99th
// percentile of (measured ping - (latency - 20 ms)). With quakestat installed
// it then times `quakestat -uns` on the same servers.
//
//   bench_sweep [--servers N] [--intervals 20,1,0] [--seed S] [--utlab PATH]

#include "CrowdLab.h"
#include "ManyServers.h"
#include "MasterOptions.h"
#include "app/QueryMain.h"
#include "qt/MainWindow.h"
#include "qt/QtPlatform.h"
#include "query/Records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifndef SKARVELL_UTLAB_PATH
#define SKARVELL_UTLAB_PATH "utlab"
#endif

namespace {

struct Options {
    int servers = 4000;
    std::vector<int> intervals = {20, 1, 0};
    std::uint64_t seed = 7;
    std::string utlab = SKARVELL_UTLAB_PATH;
};

struct SweepResult {
    double seconds = 0;
    int stored = 0;
    int listed = 0;
    std::optional<int> medianError;
    std::optional<int> p99Error;
    std::vector<std::string> queryAddresses; // host:query port, as listed
};

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench_sweep: " << why << '\n';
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
        } else if (arg == "--seed") {
            options.seed = std::strtoull(next().c_str(), nullptr, 10);
        } else if (arg == "--utlab") {
            options.utlab = next();
        } else if (arg == "--intervals") {
            options.intervals.clear();
            std::string list = next();
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.intervals.push_back(std::atoi(list.substr(start, comma - start).c_str()));
                start = comma + 1;
            }
        } else {
            fail("unknown argument " + arg +
                 " (use --servers N, --intervals 20,1,0, --seed S, --utlab PATH)");
        }
    }
    if (options.servers < 1 || options.servers > utlab::kMaxMany) {
        fail("--servers must lie in 1.." + std::to_string(utlab::kMaxMany));
    }
    return options;
}

int percentile(std::vector<int> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

SweepResult sweep(int interval, std::uint16_t masterPort,
                  const std::map<std::string, int>& latency) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryMasterOnStartup=0\r\n"
        << "LoadListOnStartup=0\r\nqryFavsOnStartup=0\r\nPingInterval=" << interval
        << "\r\nPorts=" << benchlab::freePorts("bench_sweep", 21000)
        << "\r\nMasterserverURI=127.0.0.1:" << masterPort << "\r\n";

    gui::QtPlatform platform(QStringLiteral("bench_sweep"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    gui::MainWindow window(main);
    window.resize(1024, 768);
    window.show();
    // Show the table being filled, so that its drawing is part of the cost.
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QStringLiteral("All Servers")) {
                tabs->setCurrentIndex(i);
            }
        }
    }

    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> firstPing;
    qint64 lastStored = 0;
    bool started = false;
    serverlist::ServerList& list = main.serverList;
    const auto tick = list.pingtimer.onTimer;
    list.pingtimer.onTimer = [&] {
        if (!firstPing) {
            firstPing = clock.nsecsElapsed();
        }
        started = true;
        tick();
    };
    const auto receive = list.udpping.onDataReceived;
    list.udpping.onDataReceived = [&](std::string_view bytes, const std::string& host,
                                      std::uint16_t port) {
        const int before = main.records.serverRows;
        receive(bytes, host, port);
        if (main.records.serverRows != before) {
            lastStored = clock.nsecsElapsed();
        }
    };

    main.actQueryMaster.execute();
    // The sweep ends with its timer; the slowest answer follows within the
    // largest latency. Wait a while longer for stragglers. A real event loop
    // runs meanwhile (QTest::qWait would sleep between its passes and delay
    // every answer).
    constexpr int kQuietMs = 1500;
    constexpr qint64 kDeadlineMs = 600'000;
    qint64 quietSince = 0;
    int seenRows = -1;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (main.records.serverRows != seenRows) {
            seenRows = main.records.serverRows;
            quietSince = clock.elapsed();
        }
        const bool over =
            started && !list.pingtimer.enabled() && clock.elapsed() - quietSince > kQuietMs;
        if (over || clock.elapsed() > kDeadlineMs) {
            loop.quit();
        }
    });
    check.start(100);
    loop.exec();
    if (!started) {
        fail("the sweep never started: " + main.lblNumServers.caption());
    }

    SweepResult result;
    result.listed = list.master->masterCount;
    result.stored = main.records.serverRows;
    result.seconds = static_cast<double>(lastStored - firstPing.value_or(lastStored)) / 1e9;
    std::vector<int> errors;
    for (int slot = 1; slot <= result.stored; ++slot) {
        const query::ServerEntry& entry = main.records.serverList[static_cast<std::size_t>(slot)];
        const auto found = latency.find(entry.hostname.str());
        if (found != latency.end()) {
            errors.push_back(entry.ping - (found->second - 20));
        }
    }
    if (!errors.empty()) {
        result.medianError = percentile(errors, 0.5);
        result.p99Error = percentile(errors, 0.99);
    }
    for (int i = 0; i < result.listed; ++i) {
        const serverlist::MasterEntry& entry = list.master->masterList[static_cast<std::size_t>(i)];
        result.queryAddresses.push_back(entry.host.str() + ":" + entry.port.str());
    }
    window.close();
    return result;
}

// quakestat's wall time for a full status query of every listed server, and
// how many answered; nullopt when it is not installed.
std::optional<std::pair<double, int>> quakestat(const std::vector<std::string>& queryAddresses) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QTemporaryDir folder;
    const QString listPath = folder.filePath(QStringLiteral("servers.txt"));
    {
        std::ofstream out(listPath.toStdString());
        for (const std::string& address : queryAddresses) {
            // quakestat takes the game port and adds one.
            const std::size_t colon = address.rfind(':');
            const int queryPort = std::atoi(address.c_str() + colon + 1);
            out << "UNS " << address.substr(0, colon) << ':' << queryPort - 1 << '\n';
        }
    }
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program,
                  {QStringLiteral("-f"), listPath, QStringLiteral("-raw"), QStringLiteral(",")});
    process.waitForFinished(-1);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    int answered = 0;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        // Answered lines carry the server's name; the others read DOWN,
        // TIMEOUT or ERROR.
        if (fields.size() > 3 && !line.contains("TIMEOUT") && !line.contains("DOWN")) {
            ++answered;
        }
    }
    return std::pair{seconds, answered};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const Options options = parseOptions(argc, argv);

    // The crowd's latencies, by the names its servers report.
    utlab::ManyOptions many;
    many.count = options.servers;
    many.seed = options.seed;
    std::map<std::string, int> latency;
    for (const utlab::ServerOptions& server : utlab::manyServers(many, many.count)) {
        latency[server.name] = server.latencyMs;
    }

    QProcess lab;
    const benchlab::CrowdLab started = benchlab::startCrowdLab(
        lab, "bench_sweep", options.utlab, many, QStringLiteral("port=0,check=true"));
    const std::uint16_t masterPort = started.masterPort;
    const int crowd = started.started;
    std::printf("lab: %d of %d generated servers, latency %d-%d ms, master on port %u\n", crowd,
                options.servers, many.latencyLowMs, many.latencyHighMs, masterPort);
    std::printf("%-12s %10s %14s %14s %12s\n", "PingInterval", "wall s", "stored", "median err ms",
                "p99 err ms");

    std::vector<std::string> addresses;
    for (const int interval : options.intervals) {
        const SweepResult result = sweep(interval, masterPort, latency);
        std::printf("%-12d %10.3f %8d/%-5d %14s %12s\n", interval, result.seconds, result.stored,
                    result.listed,
                    result.medianError ? std::to_string(*result.medianError).c_str() : "-",
                    result.p99Error ? std::to_string(*result.p99Error).c_str() : "-");
        std::fflush(stdout);
        addresses = result.queryAddresses;
    }

    if (const auto stat = quakestat(addresses)) {
        std::printf("quakestat -uns (defaults) on the same %zu servers: %.3f s, %d answered\n",
                    addresses.size(), stat->first, stat->second);
    } else {
        std::printf("quakestat not found (Debian package qstat): no comparison\n");
    }
    lab.terminate();
    lab.waitForFinished(5000);
    return 0;
}
