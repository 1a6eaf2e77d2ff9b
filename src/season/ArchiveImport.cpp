/*
 * Imports the war archive into a WarStore. importArchive lists the folder's .json files in sorted
 * order and skips those whose stamp the store already holds. It reads the rest through readAll,
 * then writes every readable war with its stamp in one putImported call. Reading runs on worker
 * threads, but the store is touched only before and after readAll, from the calling thread.
 */
#include "season/ArchiveImport.h"

#include "toolkit/NativePath.h"
#include "war/WarJson.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace season {

namespace {

namespace fs = std::filesystem;

// Threads that read war files at once: the files are read and parsed in
// parallel, the store is written by this thread alone.
constexpr std::size_t kReadThreads = 2;

// A file to read, with the stamp it will be noted under once imported.
struct ToRead {
    fs::path path;
    FileStamp stamp;
};

// Every file read, in the order given, on up to kReadThreads threads (this
// one among them).
std::vector<war::WarFromJson> readAll(const std::vector<ToRead>& files) {
    // Sized up front, so each thread writes only the slots it claimed and the results keep the
    // input order.
    std::vector<war::WarFromJson> reads(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // next++ hands out each index exactly once across the threads; a thread stops once its
        // index passes the end.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            try {
                reads[i] = war::readWarFile(files[i].path);
            } catch (const std::exception& e) {
                // A thrown read leaves no war, only the reason, which the caller moves to broken.
                reads[i].night.reset();
                reads[i].error = "The war file " + tk::utf8FromPath(files[i].path) +
                                 " cannot be read: " + e.what();
            }
        }
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(kReadThreads);
    // No helper starts for fewer than two files; with kReadThreads at 2, at most one helper is
    // started.
    for (std::size_t t = 1; t < kReadThreads && t < files.size(); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: this one reads them all
        }
    }
    // The calling thread reads too, so the work goes on even with no helper.
    work();
    helpers.clear(); // each joined: every file is read
    return reads;
}

} // namespace

ImportReport importArchive(WarStore& store, const fs::path& folder) {
    ImportReport report;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return report;
    }
    std::vector<fs::path> files;
    // An iteration error stops the listing; files found before it are still imported, and the
    // error is named in broken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code typeError;
        if (path.extension() == ".json" && it->is_regular_file(typeError)) {
            files.push_back(path);
        }
    }
    if (ec) {
        report.broken.push_back(tk::utf8FromPath(folder) + ": " + ec.message());
    }
    // Sorted, so files are read and stored in the same order on every run.
    std::ranges::sort(files);
    std::vector<ToRead> toRead;
    for (const fs::path& path : files) {
        std::error_code statError;
        FileStamp stamp;
        // The stamp is the bare file name, the size and the write time in nanoseconds of the file
        // clock; a change in any of them makes the file new to the store.
        stamp.name = tk::utf8FromPath(path.filename());
        const auto size = fs::file_size(path, statError);
        const auto modified = fs::last_write_time(path, statError);
        if (statError) {
            report.broken.push_back(tk::utf8FromPath(path) + ": " + statError.message());
            continue;
        }
        stamp.size = static_cast<std::int64_t>(size);
        stamp.modified = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                .count());
        // Already imported as it is now, so it is counted and not read.
        if (store.wasImported(stamp)) {
            ++report.unchanged;
            continue;
        }
        toRead.push_back({path, std::move(stamp)});
    }
    std::vector<war::WarFromJson> reads = readAll(toRead);
    std::vector<std::pair<war::WarNight, FileStamp>> wars;
    for (std::size_t i = 0; i < toRead.size(); ++i) {
        // A failed read is not stamped, so the next import tries it again.
        if (!reads[i].night) {
            report.broken.push_back(std::move(reads[i].error));
            continue;
        }
        wars.emplace_back(std::move(*reads[i].night), std::move(toRead[i].stamp));
    }
    // The reads are no longer needed, since their wars were moved out.
    reads.clear();
    // Nothing was readable, so the store is not written.
    if (wars.empty()) {
        return report;
    }
    // On a refusal no war counts as imported: imported stays 0 and the error is reported.
    if (auto failed = store.putImported(wars)) {
        report.error = *failed;
        return report;
    }
    report.imported = static_cast<int>(wars.size());
    return report;
}

} // namespace season
