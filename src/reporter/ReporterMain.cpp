// skarvell-reporter: the war reporter without a window. The night core runs
// on the POSIX backend's event loop (on Windows a QtCore one); what would be
// a dialog becomes log lines.

#include "irc/HomePage.h"
#include "reporter/ReporterImport.h"
#include "reporter/ReporterOptions.h"
#include "reporter/ReporterService.h"
#include "toolkit/HeapTuning.h"

#if defined(SKARVELL_REPORTER_POSIX)
#include "posix/EventLoop.h"
#include "posix/LogLine.h"
#include "posix/ServicePlatform.h"
#include "posix/TerminationSignals.h"
#else
#include "qtcore/HeadlessPlatform.h"
#include "qtcore/LogLine.h"
#include "qtcore/TerminationSignals.h"

#include <QCoreApplication>
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    using reporter::kProgramName;
    const reporter::ParsedArguments parsed =
        reporter::parseArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << kProgramName << ": " << parsed.error << "\nTry " << kProgramName
                  << " --help\n";
        return 1;
    }
    if (parsed.options.help) {
        std::cout << reporter::usageText();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << kProgramName << " (" << irc::kProductVersion << ")\n";
        return 0;
    }
    if (parsed.options.importWars) {
        const reporter::ImportRun run = reporter::importWars(parsed.options.config);
        std::cout << run.report << std::flush;
        if (!run.problem.empty()) {
            std::cerr << kProgramName << ": " << run.problem << "\n";
        }
        return run.exitCode;
    }
    // Weeks of maps without the heap growing between their results.
    tk::restartWithoutHeapCache(argv);

#if defined(SKARVELL_REPORTER_POSIX)
    posix::EventLoop loop;
    const auto log = [](std::string_view text) { posix::logLine(text); };
    posix::ServicePlatform platform(loop, log);
    reporter::ReporterService service(platform, parsed.options, log);
    service.onOnceDone = [&loop](int exitCode, const std::string& report) {
        std::cout << report << std::flush;
        loop.quit(exitCode);
    };
    // SIGTERM and Ctrl+C are caught from here on: one that comes while the
    // service starts is handled as soon as the event loop runs, with the
    // orderly stop, never by the default that ends the process at once.
    posix::TerminationSignals termination(
        loop, [&service, &loop] { service.stop([&loop] { loop.quit(0); }); });
    const std::string problem = service.start();
    if (!problem.empty()) {
        posix::logLine(std::string(kProgramName) + ": " + problem);
        return 1;
    }
    posix::logLine(std::string(kProgramName) + " started (" + irc::kProductVersion + ")");
    return loop.run();
#else
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(kProgramName));
    const auto log = [](std::string_view text) { qtcore::logLine(text); };
    qtcore::HeadlessPlatform platform(log);
    reporter::ReporterService service(platform, parsed.options, log);
    service.onOnceDone = [](int exitCode, const std::string& report) {
        std::cout << report << std::flush;
        QCoreApplication::exit(exitCode);
    };
    // SIGTERM and Ctrl+C are caught from here on: one that comes while the
    // service starts is handled as soon as the event loop runs, with the
    // orderly stop, never by the default that ends the process at once.
    qtcore::TerminationSignals termination;
    QObject::connect(&termination, &qtcore::TerminationSignals::terminationRequested, &application,
                     [&service] { service.stop([] { QCoreApplication::quit(); }); });
    const std::string problem = service.start();
    if (!problem.empty()) {
        qtcore::logLine(std::string(kProgramName) + ": " + problem);
        return 1;
    }
    qtcore::logLine(std::string(kProgramName) + " started (" + irc::kProductVersion + ")");
    return QCoreApplication::exec();
#endif
}
