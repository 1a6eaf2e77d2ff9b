#pragma once

// utlab as a process beside a benchmark of the real program: a crowd of
// generated servers and a master server on loopback, and free local ports
// for the program. Header only; the programs that use it link Qt and
// utlab_lib already.

#include "MasterOptions.h"

#include <QProcess>
#include <QString>
#include <QUdpSocket>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace benchlab {

[[noreturn]] inline void fail(const char* program, const std::string& why) {
    std::cerr << program << ": " << why << '\n';
    std::exit(1);
}

// The first of three free consecutive local UDP ports at or above `from`.
inline std::uint16_t freePorts(const char* program, std::uint16_t from) {
    for (std::uint16_t first = from; first < from + 10000; first += 7) {
        QUdpSocket a;
        QUdpSocket b;
        QUdpSocket c;
        if (a.bind(QHostAddress::AnyIPv4, first) && b.bind(QHostAddress::AnyIPv4, first + 1) &&
            c.bind(QHostAddress::AnyIPv4, first + 2)) {
            return first;
        }
    }
    fail(program, "no free local UDP ports");
}

struct CrowdLab {
    std::uint16_t masterPort = 0;
    int started = 0; // servers of the crowd that started
};

// Starts `lab` (utlab at utlabPath) with the crowd `many` and a master server
// with the given keys, and waits until it is ready.
inline CrowdLab startCrowdLab(QProcess& lab, const char* program, const std::string& utlabPath,
                              const utlab::ManyOptions& many, const QString& masterKeys) {
    QString manyKeys = QStringLiteral("count=%1,latency=%2-%3,seed=%4")
                           .arg(many.count)
                           .arg(many.latencyLowMs)
                           .arg(many.latencyHighMs)
                           .arg(many.seed);
    if (many.emptyPercent >= 0) {
        manyKeys += QStringLiteral(",empty=%1").arg(many.emptyPercent);
    }
    lab.setProgram(QString::fromStdString(utlabPath));
    lab.setArguments({QStringLiteral("--many"), manyKeys, QStringLiteral("--master"), masterKeys});
    lab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lab.start();
    if (!lab.waitForStarted()) {
        fail(program, "cannot start " + utlabPath + " (use --utlab PATH)");
    }
    CrowdLab started;
    for (;;) {
        if (!lab.canReadLine() && !lab.waitForReadyRead(60'000)) {
            fail(program, "utlab said nothing");
        }
        const std::string line = lab.readLine().trimmed().toStdString();
        if (line.rfind("master ", 0) == 0) {
            started.masterPort = static_cast<std::uint16_t>(std::atoi(line.c_str() + 7));
        } else if (line.rfind("many ", 0) == 0) {
            started.started = std::atoi(line.c_str() + 5);
        } else if (line == "ready") {
            return started;
        }
    }
}

} // namespace benchlab
