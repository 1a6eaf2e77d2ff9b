/*
 * Finds programs on PATH and runs them under timeout(1), with standard output and errors sent to
 * files in a temporary folder. Each run's exit status and both outputs are collected into a
 * Finished. findProgram locates the browser, and runProgram then spawns it, waits for it and reads
 * the two files back. Each run rewrites stdout.txt and stderr.txt in the folder it is given, so a
 * run's result must be taken before the next run in the same folder.
 */
#pragma once

// Programs the browser tests run (Chromium, under timeout(1)) and what they
// left behind.

#include "support/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// posix_spawnp takes the parent's environment through this POSIX global, so the child sees the
// same PATH and display settings.
extern char** environ;

namespace browserrun {

namespace fs = std::filesystem;

// PATH is split on ':' and falls back to "/usr/bin:/bin" when unset. Folder order outranks name
// order: "chromium-browser" in an early folder wins over "chromium" in a later one. An empty
// segment gives a bare name, which is tested relative to the working directory.
inline std::optional<fs::path> findProgram(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        for (const std::string& name : names) {
            const fs::path candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

struct Finished {
    int status = -1; // the exit status, -1 when it did not exit by itself
    std::string output;
    std::string errors;
};

// Runs the program with its output and errors into files, under
// timeout(1), so a browser that hangs is ended.
inline Finished runProgram(const std::vector<std::string>& arguments,
                           const fake::TempFolder& temp) {
    const fs::path out = temp.file("stdout.txt");
    const fs::path err = temp.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child are opened on the files before it starts; O_TRUNC empties
    // what an earlier run left.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // timeout sends TERM after 90 seconds and KILL 5 seconds later if the program is still alive;
    // a timed-out run exits with 124 rather than 0.
    std::vector<std::string> all = {"timeout", "-k", "5", "90"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The argv pointers point into the strings of `all`, so `all` must stay unchanged until the
    // spawn returns.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    Finished finished;
    // posix_spawnp returns an error number instead of setting errno; on failure no child exists,
    // so status stays -1.
    const int spawned = ::posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        finished.errors = "cannot start timeout: " + std::to_string(spawned);
        return finished;
    }
    int status = 0;
    // waitpid is retried only when a signal interrupted it; any other failure leaves status at 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The files are read only after the child is reaped, so they hold all it wrote.
    finished.output = fake::readFile(out);
    finished.errors = fake::readFile(err);
    return finished;
}

} // namespace browserrun
