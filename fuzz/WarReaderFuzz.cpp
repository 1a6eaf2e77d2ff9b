// The archive's own reader against the full one: whatever it takes, the
// full reader takes too and reads as the same night; whatever the archive
// writes, it takes; and the reader the program uses gives the full
// reader's result, its message included.

#include "FuzzCheck.h"
#include "war/NightDifference.h"
#include "war/WarJson.h"
#include "war/WarJsonReader.h"

#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzcheck::bytes(data, size);
    const std::optional<war::WarNight> direct = war::warNightDirect(text);
    const war::WarFromJson full = war::warNightFromJsonTree(text);
    if (direct) {
        fuzzcheck::check(full.night.has_value(),
                         "the direct reader takes only what the full one takes");
        fuzzcheck::check(testing_war::nightDifference(*direct, *full.night).empty(),
                         "both readers read the same night");
    }
    const war::WarFromJson used = war::warNightFromJson(text);
    fuzzcheck::check(used.night.has_value() == full.night.has_value() && used.error == full.error,
                     "the program's reader gives the full reader's result and message");
    if (full.night) {
        const std::string written = war::warJsonText(*full.night);
        const std::optional<war::WarNight> again = war::warNightDirect(written);
        fuzzcheck::check(again.has_value(), "whatever the archive writes, the direct reader takes");
        const war::WarFromJson reference = war::warNightFromJsonTree(written);
        fuzzcheck::check(reference.night.has_value() &&
                             testing_war::nightDifference(*again, *reference.night).empty(),
                         "a night written reads the same through both readers");
    }
    return 0;
}
