// utlab: emulated UT game servers and a master server on 127.0.0.1 for demos and tests. See
// `utlab --help`.
#include "Config.h"
#include "Lab.h"
#include "WebhookServer.h"

#include <csignal>
#include <exception>
#include <optional>
#include <iostream>
#include <pthread.h>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Exit codes: 2 for configuration errors, whether found while parsing or later; 1 for any other
// failure while starting, such as a port that cannot be bound.
constexpr int kExitBind = 1;
constexpr int kExitConfig = 2;

} // namespace

// Parses the command line, starts the webhook server and the lab, prints one line per port and
// then ready, and sleeps until SIGTERM or SIGINT.
int main(int argc, char** argv) {
    utlab::LabConfig config;
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        utlab::CommandLine commandLine = utlab::parseCommandLine(arguments);
        if (commandLine.help) {
            std::cout << utlab::usageText();
            return 0;
        }
        if (commandLine.servers.empty() && commandLine.many.count == 0 && !commandLine.master &&
            !commandLine.webhook) {
            throw utlab::ConfigError(
                "no servers configured (use --config, --server, --many, --master or --webhook)");
        }
        config = std::move(commandLine);
    } catch (const utlab::ConfigError& error) {
        std::cerr << "utlab: " << error.what() << "\nTry 'utlab --help'.\n";
        return kExitConfig;
    }

    // Block the stop signals before the serving thread exists, so only sigwait() sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a reader that went away must not kill the servers

    try {
        // configured, and servers below, are taken before config is moved into the Lab.
        const std::size_t configured = config.servers.size();
        std::optional<utlab::WebhookServer> webhook;
        if (config.webhook) {
            // The webhook server is built before the lab, so it is destroyed after the lab when
            // this scope ends; its destructor stops its thread.
            webhook.emplace(*config.webhook);
            webhook->start();
        }
        const bool servers =
            configured > 0 || config.many.count > 0 || config.master.has_value();
        utlab::Lab lab(std::move(config));
        if (servers) {
            lab.start();
        }
        // Only the first configured endpoints are printed here. Each line gives the game port, the
        // query port and the name.
        for (std::size_t i = 0; i < configured; ++i) {
            const utlab::Endpoint& endpoint = lab.endpoints()[i];
            std::cout << "server " << endpoint.gamePort << ' ' << endpoint.queryPort << ' '
                      << endpoint.name << '\n';
        }
        if (const utlab::ManyReport& many = lab.manyReport(); many.requested > 0) {
            std::cout << "many " << many.started << ' ' << many.requested << '\n';
            if (!many.shortfall.empty()) {
                std::cerr << "utlab: started " << many.started << " of " << many.requested
                          << " generated servers: " << many.shortfall << std::endl;
            }
        }
        for (const std::uint16_t port : lab.masterPorts()) {
            std::cout << "master " << port << '\n';
        }
        if (webhook) {
            std::cout << "webhook " << webhook->port() << '\n';
        }
        // Flushed with endl, so a process reading standard output has seen every port line once
        // ready arrives.
        std::cout << "ready" << std::endl;
        int signal = 0;
        // Returns when one of the blocked signals is pending. Leaving the try block then tears
        // everything down, and main exits with 0.
        sigwait(&stopSignals, &signal);
    } catch (const utlab::ConfigError& error) {
        std::cerr << "utlab: " << error.what() << '\n';
        return kExitConfig;
    } catch (const std::exception& error) {
        std::cerr << "utlab: " << error.what() << '\n';
        return kExitBind;
    }
    return 0;
}
