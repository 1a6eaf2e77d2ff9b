#include "season/ArchiveImport.h"

#include "war/WarJson.h"

#include <algorithm>
#include <system_error>

namespace season {

ImportReport importArchive(WarStore& store, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    ImportReport report;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return report;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code typeError;
        if (path.extension() == ".json" && it->is_regular_file(typeError)) {
            files.push_back(path);
        }
    }
    if (ec) {
        report.broken.push_back(folder.string() + ": " + ec.message());
    }
    std::ranges::sort(files);
    std::vector<std::pair<war::WarNight, FileStamp>> wars;
    for (const fs::path& path : files) {
        std::error_code statError;
        FileStamp stamp;
        stamp.name = path.filename().string();
        const auto size = fs::file_size(path, statError);
        const auto modified = fs::last_write_time(path, statError);
        if (statError) {
            report.broken.push_back(path.string() + ": " + statError.message());
            continue;
        }
        stamp.size = static_cast<std::int64_t>(size);
        stamp.modified = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                .count());
        if (store.wasImported(stamp)) {
            ++report.unchanged;
            continue;
        }
        war::WarFromJson read = war::readWarFile(path);
        if (!read.night) {
            report.broken.push_back(read.error);
            continue;
        }
        wars.emplace_back(std::move(*read.night), std::move(stamp));
    }
    if (wars.empty()) {
        return report;
    }
    if (auto failed = store.putImported(wars)) {
        report.error = *failed;
        return report;
    }
    report.imported = static_cast<int>(wars.size());
    return report;
}

} // namespace season
