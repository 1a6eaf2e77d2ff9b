// master.dat through "Open serverlist" and "Save serverlist": whatever the
// file holds, the list opened from a saved file is the list that was opened,
// and saving it again writes the same bytes, however often.

#include "FuzzCheck.h"
#include "MasterClientRig.h"
#include "toolkit/FileRead.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed at its end; in memory where the
// system has such a folder, as every save is synced.
const fs::path& folder() {
    static const fs::path path = [] {
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "skarvell-fuzz-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        return fs::path(name);
    }();
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        }
    } remover;
    return path;
}

struct Rig : fuzzrig::MasterClientRig {
    Rig() : MasterClientRig(folder() / "master.dat") {}

    std::vector<std::string> open() {
        actOpenServers.execute();
        fuzzcheck::check(platform.messages.empty(), "a file that is there opens");
        return entries();
    }
    std::string save() {
        actSaveServers.execute();
        fuzzcheck::check(platform.messages.empty(), "an opened list saves");
        tk::FileContent content = tk::readWholeFile(folder() / "master.dat", 1u << 24);
        fuzzcheck::check(content.bytes.has_value(), "a saved file reads");
        return std::move(*content.bytes);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(folder() / "master.dat", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Rig rig;
    const std::vector<std::string> list = rig.open();
    const std::string saved = rig.save();
    fuzzcheck::check(rig.open() == list, "a saved list opens as the list it was");
    fuzzcheck::check(rig.save() == saved, "Open -> Save writes the same bytes every time");
    return 0;
}
