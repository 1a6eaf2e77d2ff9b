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
// With --masters it asks four masters at once instead, each listing 4000 of
// the crowd with 75 % overlap (master k lists servers 1000k to 1000k + 3999
// of a crowd of 7000), merges and sweeps at PingInterval 0, then sweeps the
// merged list from the one master whose list came first. For both it prints
// the wall time from the first list to the last answer stored.
//
// On screen (accessibility off unless QT_ACCESSIBILITY says otherwise) it
// prints the time from the first ping until the count saying "done" is
// painted, divided by the largest latency; from the first answer stored to
// the first rows painted in the table; from the last answer stored to the
// final count painted, and to every row shown painted. --runs N sweeps N times per interval and
// prints the medians.
//
//   bench_sweep [--servers N] [--intervals 20,1,0] [--runs N] [--no-quakestat] [--seed S] [--utlab
//   PATH] bench_sweep --masters [--seed S] [--utlab PATH]

#include "CrowdLab.h"
#include "ManyServers.h"
#include "MasterOptions.h"
#include "app/QueryMain.h"
#include "qt/MainWindow.h"
#include "qt/QtPlatform.h"
#include "qt/StatusText.h"
#include "query/Records.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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
    int runs = 1; // sweeps per interval; the figures are their medians
    std::uint64_t seed = 7;
    std::string utlab = SKARVELL_UTLAB_PATH;
    bool masters = false; // four masters at once, against one
    bool quakestat = true;
};

// The four masters of --masters: each lists this many of the crowd, the next
// one starting kMasterStep further on.
constexpr int kMasterCount = 4;
constexpr int kMasterEntries = 4000;
constexpr int kMasterStep = 1000; // 75 % of each list is the next one's too
constexpr int kMastersCrowd = kMasterEntries + (kMasterCount - 1) * kMasterStep;

struct SweepResult {
    double seconds = 0;
    int stored = 0;
    int listed = 0;
    std::optional<int> medianError;
    std::optional<int> p99Error;
    std::vector<std::string> queryAddresses; // host:query port, as listed
    // From the first complete list to the last answer stored.
    double secondsFromList = 0;
    std::string caption;                             // the count at the end
    std::vector<serverlist::MasterOutcome> outcomes; // of several masters
    // What the screen showed, in seconds: from the first ping to the count
    // saying "done", from the first answer stored to the first rows painted,
    // from the last answer stored to the final count painted. Negative when
    // it never showed.
    double donePainted = -1;
    double firstRowsPainted = -1;
    double finalCountPainted = -1;
    double lastRowsPainted = -1; // from the last answer stored to every row shown
    // Memory, MB: resident before "Query masterserver" and with the table
    // full; the heap in use then.
    double rssBefore = 0;
    double rssFull = 0;
    double heapFull = 0;
};

// Calls onPaint before every paint event of a widget.
class PaintWatch final : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void(QEvent*)> onPaint)
        : QObject(widget), m_onPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_onPaint(event);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QEvent*)> m_onPaint;
};

// A field of /proc/self/status in MB ("VmRSS").
double statusMb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
        }
    }
    return 0;
}

double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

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
        } else if (arg == "--runs") {
            options.runs = std::max(std::atoi(next().c_str()), 1);
        } else if (arg == "--no-quakestat") {
            options.quakestat = false;
        } else if (arg == "--masters") {
            options.masters = true;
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
                 " (use --servers N, --intervals 20,1,0, --seed S, --utlab PATH, --masters, --runs "
                 "N)");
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

// The sweep at interval of the list of the master at masterPort, or of the
// masters listed in `masters` (Masterservers) when there are any.
SweepResult sweep(int interval, std::uint16_t masterPort, const std::map<std::string, int>& latency,
                  const std::string& masters = {}) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryMasterOnStartup=0\r\n"
        << "LoadListOnStartup=0\r\nqryFavsOnStartup=0\r\nPingInterval=" << interval
        << "\r\nPorts=" << benchlab::freePorts("bench_sweep", 21000)
        << "\r\nMasterserverURI=127.0.0.1:" << masterPort << "\r\nMasterservers=" << masters
        << "\r\n";

    gui::QtPlatform platform(QStringLiteral("bench_sweep"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    // At the size it opens at, as a user first sees it.
    gui::MainWindow window(main);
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
    std::optional<qint64> firstList;
    qint64 lastStored = 0;
    std::optional<qint64> firstStored;
    std::optional<qint64> firstRowsPainted;
    std::vector<std::pair<qint64, QString>> countPaints;
    auto* table = window.findChild<QAbstractItemView*>(QStringLiteral("servertable"));
    auto* count = window.findChild<gui::StatusText*>(QStringLiteral("lblNumServers"));
    if (table == nullptr || count == nullptr) {
        fail("the window has no servertable or lblNumServers");
    }
    std::vector<std::pair<qint64, int>> rowPaints; // when, rows shown
    new PaintWatch(table->viewport(), [&](QEvent* event) {
        const int rows = table->model()->rowCount();
        if (rows == 0) {
            return;
        }
        // The paint must cover the top row: rows drawn, not a cell changed.
        const QRect top(0, table->visualRect(table->model()->index(0, 0)).top(),
                        table->viewport()->width(), 1);
        if (static_cast<QPaintEvent*>(event)->region().intersects(top)) {
            rowPaints.emplace_back(clock.nsecsElapsed(), rows);
            if (firstStored && !firstRowsPainted) {
                firstRowsPainted = clock.nsecsElapsed();
            }
        }
    });
    new PaintWatch(count,
                   [&](QEvent*) { countPaints.emplace_back(clock.nsecsElapsed(), count->text()); });
    bool started = false;
    serverlist::ServerList& list = main.serverList;
    const auto listComplete = list.master->onListComplete;
    list.master->onListComplete = [&] {
        if (!firstList) {
            firstList = clock.nsecsElapsed();
        }
        listComplete();
    };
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
            if (!firstStored) {
                firstStored = lastStored;
            }
        }
    };

    QApplication::processEvents();
    const double rssBefore = statusMb("VmRSS");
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
        // Several masters: the sweep may pause until the last list is in.
        const bool over = started && !list.pingtimer.enabled() && !list.master->querying() &&
                          clock.elapsed() - quietSince > kQuietMs;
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
    result.secondsFromList = static_cast<double>(lastStored - firstList.value_or(lastStored)) / 1e9;
    result.caption = main.lblNumServers.caption();
    result.outcomes = list.master->outcomes();
    result.rssBefore = rssBefore;
    result.rssFull = statusMb("VmRSS");
    result.heapFull = heapInUseMb();
    const QString finalCaption = QString::fromStdString(result.caption);
    for (const auto& [at, text] : countPaints) {
        if (result.donePainted < 0 && firstPing && text.contains(QStringLiteral("done"))) {
            result.donePainted = static_cast<double>(at - *firstPing) / 1e9;
        }
        if (result.finalCountPainted < 0 && at >= lastStored && text == finalCaption) {
            result.finalCountPainted = static_cast<double>(at - lastStored) / 1e9;
        }
    }
    for (const auto& [at, rows] : rowPaints) {
        if (at >= lastStored && rows >= result.stored) {
            result.lastRowsPainted = static_cast<double>(at - lastStored) / 1e9;
            break;
        }
    }
    if (firstStored && firstRowsPainted) {
        result.firstRowsPainted = static_cast<double>(*firstRowsPainted - *firstStored) / 1e9;
    }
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

// Four masters at once against the merged list from one master, both at
// PingInterval 0: the wall time from the first list to the last answer.
int fourMasters(const std::vector<std::uint16_t>& ports,
                const std::map<std::string, int>& latency) {
    if (ports.size() != static_cast<std::size_t>(kMasterCount)) {
        fail("utlab started " + std::to_string(ports.size()) + " masters, not " +
             std::to_string(kMasterCount));
    }
    std::string masters;
    for (const std::uint16_t port : ports) {
        masters += (masters.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(port);
    }
    const SweepResult merged = sweep(0, ports.front(), latency, masters);
    // The merged list is the first list that came (the list holds 4000
    // entries): that master alone gives the same list.
    std::size_t first = 0;
    for (std::size_t k = 0; k < merged.outcomes.size(); ++k) {
        if (merged.outcomes[k].added > merged.outcomes[first].added) {
            first = k;
        }
    }
    const SweepResult single = sweep(0, ports[first], latency);
    std::printf("%-26s %10s %12s  %s\n", "PingInterval 0", "wall s", "stored", "count");
    std::printf("%-26s %10.3f %6d/%-5d  %s\n", "4 masters, merged", merged.secondsFromList,
                merged.stored, merged.listed, merged.caption.c_str());
    for (const serverlist::MasterOutcome& outcome : merged.outcomes) {
        std::printf("    %s: %d entries, %d new, %d more without room\n", outcome.name.c_str(),
                    outcome.entries, outcome.added, outcome.noRoom);
    }
    std::printf("%-26s %10.3f %6d/%-5d  %s\n", "1 master, the merged list", single.secondsFromList,
                single.stored, single.listed, single.caption.c_str());
    const double ratio =
        single.secondsFromList > 0 ? merged.secondsFromList / single.secondsFromList : 0;
    std::printf("ratio %.3f (at most 1.2 wanted)\n", ratio);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // As a user without a screen reader has it; QT_ACCESSIBILITY=1 measures
    // with the accessibility bridge.
    if (!qEnvironmentVariableIsSet("QT_ACCESSIBILITY")) {
        qputenv("QT_ACCESSIBILITY", "0");
    }
    QApplication application(argc, argv);
    const Options options = parseOptions(argc, argv);

    // The crowd's latencies, by the names its servers report.
    utlab::ManyOptions many;
    many.count = options.masters ? kMastersCrowd : options.servers;
    many.seed = options.seed;
    std::map<std::string, int> latency;
    for (const utlab::ServerOptions& server : utlab::manyServers(many, many.count)) {
        latency[server.name] = server.latencyMs;
    }

    QProcess lab;
    lab.setProgram(QString::fromStdString(options.utlab));
    QStringList arguments = {QStringLiteral("--many"),
                             QStringLiteral("count=%1,latency=%2-%3,seed=%4")
                                 .arg(many.count)
                                 .arg(many.latencyLowMs)
                                 .arg(many.latencyHighMs)
                                 .arg(options.seed),
                             QStringLiteral("--master"), QStringLiteral("port=0,check=true")};
    if (options.masters) {
        arguments.last() += QStringLiteral(",entries=%1").arg(kMasterEntries);
        for (int k = 1; k < kMasterCount; ++k) {
            arguments << QStringLiteral("--more-master")
                      << QStringLiteral("port=0,check=true,entries=%1,skip=%2")
                             .arg(kMasterEntries)
                             .arg(k * kMasterStep);
        }
    }
    lab.setArguments(arguments);
    lab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lab.start();
    if (!lab.waitForStarted()) {
        fail("cannot start " + options.utlab + " (use --utlab PATH)");
    }
    std::vector<std::uint16_t> masterPorts;
    int crowd = 0;
    for (;;) {
        if (!lab.canReadLine() && !lab.waitForReadyRead(60'000)) {
            fail("utlab said nothing");
        }
        const std::string line = lab.readLine().trimmed().toStdString();
        if (line.rfind("master ", 0) == 0) {
            masterPorts.push_back(static_cast<std::uint16_t>(std::atoi(line.c_str() + 7)));
        } else if (line.rfind("many ", 0) == 0) {
            crowd = std::atoi(line.c_str() + 5);
        } else if (line == "ready") {
            break;
        }
    }
    if (masterPorts.empty()) {
        fail("utlab started no master");
    }
    const std::uint16_t masterPort = masterPorts.front();
    std::printf("lab: %d of %d generated servers, latency %d-%d ms, %zu master(s), the first on "
                "port %u\n",
                crowd, many.count, many.latencyLowMs, many.latencyHighMs, masterPorts.size(),
                masterPort);
    if (options.masters) {
        const int code = fourMasters(masterPorts, latency);
        lab.terminate();
        lab.waitForFinished(5000);
        return code;
    }
    int largestLatency = 0;
    for (const auto& [name, ms] : latency) {
        largestLatency = std::max(largestLatency, ms);
    }
    std::printf("largest latency %d ms; on screen: done = first ping -> \"done\" painted / largest "
                "latency, rows = first answer -> first rows painted, count = last answer -> final "
                "count painted\n",
                largestLatency);
    std::printf("%-12s %10s %12s %8s %8s %8s %8s %10s %10s\n", "PingInterval", "wall s", "stored",
                "done", "rows ms", "count ms", "last ms", "median err", "p99 err");
    const auto text = [](double seconds, double scale, const char* format) {
        char buffer[32];
        if (seconds < 0) {
            return std::string("never");
        }
        std::snprintf(buffer, sizeof buffer, format, seconds * scale);
        return std::string(buffer);
    };
    const auto medianOf = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1.0 : values[values.size() / 2];
    };
    std::vector<std::string> addresses;
    for (const int interval : options.intervals) {
        std::vector<double> walls, dones, rows, counts, lasts, medians, p99s;
        for (int run = 0; run < options.runs; ++run) {
            const SweepResult result = sweep(interval, masterPort, latency);
            const double done =
                result.donePainted < 0 ? -1 : result.donePainted * 1000.0 / largestLatency;
            std::printf("%-12d %10.3f %6d/%-5d %8s %8s %8s %8s %10s %10s\n", interval,
                        result.seconds, result.stored, result.listed, text(done, 1, "%.3f").c_str(),
                        text(result.firstRowsPainted, 1000, "%.0f").c_str(),
                        text(result.finalCountPainted, 1000, "%.0f").c_str(),
                        text(result.lastRowsPainted, 1000, "%.0f").c_str(),
                        result.medianError ? std::to_string(*result.medianError).c_str() : "-",
                        result.p99Error ? std::to_string(*result.p99Error).c_str() : "-");
            std::printf("             memory: %.1f MB resident before the query, %.1f MB with the "
                        "table full, %.1f MB of heap in use\n",
                        result.rssBefore, result.rssFull, result.heapFull);
            std::fflush(stdout);
            walls.push_back(result.seconds);
            // A figure never shown counts as the worst.
            dones.push_back(done < 0 ? 1e9 : done);
            rows.push_back(result.firstRowsPainted < 0 ? 1e9 : result.firstRowsPainted);
            counts.push_back(result.finalCountPainted < 0 ? 1e9 : result.finalCountPainted);
            lasts.push_back(result.lastRowsPainted < 0 ? 1e9 : result.lastRowsPainted);
            medians.push_back(result.medianError.value_or(0));
            p99s.push_back(result.p99Error.value_or(0));
            addresses = result.queryAddresses;
        }
        if (options.runs > 1) {
            std::printf("%-12s %10.3f %12s %8.3f %8.0f %8.0f %8.0f %10.0f %10.0f\n", "  median",
                        medianOf(walls), "", medianOf(dones), medianOf(rows) * 1000,
                        medianOf(counts) * 1000, medianOf(lasts) * 1000, medianOf(medians),
                        medianOf(p99s));
        }
    }

    if (!options.quakestat) {
        // asked to leave it out
    } else if (const auto stat = quakestat(addresses)) {
        std::printf("quakestat -uns (defaults) on the same %zu servers: %.3f s, %d answered\n",
                    addresses.size(), stat->first, stat->second);
    } else {
        std::printf("quakestat not found (Debian package qstat): no comparison\n");
    }
    lab.terminate();
    lab.waitForFinished(5000);
    return 0;
}
