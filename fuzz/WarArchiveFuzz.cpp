// The war archive's reader: whatever a war file holds, a night it reads is
// written and read back as the same night, and the record drawn from each
// of its maps gives back every player with his own course.

#include "FuzzCheck.h"
#include "war/WarJson.h"
#include "war/WarNight.h"

#include <memory>
#include <string>

namespace {

bool sameCourse(const war::CourseSeries& a, const war::CourseSeries& b) {
    return a.points == b.points;
}

bool sameMap(const war::MapResult& a, const war::MapResult& b) {
    if (a.map != b.map || a.hostname != b.hostname || a.teamAName != b.teamAName ||
        a.teamBName != b.teamBName || a.teamATotal != b.teamATotal ||
        a.teamBTotal != b.teamBTotal || a.endedAt != b.endedAt ||
        a.players.size() != b.players.size() || (a.course == nullptr) != (b.course == nullptr)) {
        return false;
    }
    for (std::size_t i = 0; i < a.players.size(); ++i) {
        if (a.players[i].name != b.players[i].name || a.players[i].frags != b.players[i].frags) {
            return false;
        }
    }
    if (a.course == nullptr) {
        return true;
    }
    if (a.course->players.size() != b.course->players.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.course->players.size(); ++i) {
        if (!sameCourse(a.course->players[i], b.course->players[i])) {
            return false;
        }
    }
    return sameCourse(a.course->teamA, b.course->teamA) &&
           sameCourse(a.course->teamB, b.course->teamB);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const war::WarFromJson first = war::warNightFromJson(fuzzcheck::bytes(data, size));
    if (!first.night) {
        fuzzcheck::check(!first.error.empty(), "a file that cannot be read says why");
        return 0;
    }
    const war::WarNight& night = *first.night;
    const std::string written = war::warJsonText(night);
    const war::WarFromJson again = war::warNightFromJson(written);
    fuzzcheck::check(again.night.has_value(), "a night written reads again");
    fuzzcheck::check(again.night->maps.size() == night.maps.size() &&
                         again.night->startedAt == night.startedAt &&
                         again.night->hostname == night.hostname,
                     "a night written reads as the night it was");
    for (std::size_t m = 0; m < night.maps.size(); ++m) {
        fuzzcheck::check(sameMap(night.maps[m], again.night->maps[m]),
                         "every map written reads as it was");
    }
    fuzzcheck::check(war::warJsonText(*again.night) == written, "writing it again gives the same");

    // The graphs draw a map from a record built from it: the record gives
    // back every player of the map (up to its slots) with his own course.
    for (const war::MapResult& map : night.maps) {
        const std::unique_ptr<war::WarRecord> record = war::recordOf(map);
        if (!record) {
            continue;
        }
        const war::MapResult back = war::mapResultOf(*record, map.endedAt);
        const std::size_t kept = std::min<std::size_t>(map.players.size(), war::kWarHistories);
        fuzzcheck::check(back.players.size() == kept, "the record keeps every player");
        for (std::size_t i = 0; i < kept; ++i) {
            fuzzcheck::check(back.players[i].frags == map.players[i].frags,
                             "every player keeps his place in the record");
            const war::CourseSeries& course = back.course->players[i];
            const war::CourseSeries& original = map.course->players[i];
            fuzzcheck::check(
                course.points.empty() == original.points.empty() &&
                    (original.points.empty() || course.points.front() == original.points.front()),
                "every player keeps his own course");
        }
    }
    return 0;
}
