/*
 * Turns a war night into JSON text and reads such text back into a WarNight. warJsonText builds an
 * ordered tree map by map through mapJson, teamJson, seriesJson and putTime, passing every text
 * through textOf. Reading first tries warNightDirect and otherwise falls back to
 * warNightFromJsonTree. That function parses the whole tree and walks it through nightOf, mapOf,
 * teamOf and seriesOf, where each check throws a BadField naming the path of the faulty field,
 * such as "maps[2].teamA.total", caught once at the top. readWarFile reads the whole file, bounded
 * by kMaxWarFileSize, and prefixes any error with the file's path.
 */
#include "war/WarJson.h"

#include "toolkit/FileRead.h"
#include "toolkit/LocalTime.h"
#include "toolkit/NativePath.h"
#include "toolkit/Utf8.h"
#include "war/WarJsonReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace war {

namespace {

// Written in the order of its fields, so a person reading the file finds
// them as docs/war-archive.md lists them.
using OutJson = nlohmann::ordered_json;
using InJson = nlohmann::json;

// ---- Writing ----

std::string textOf(std::string_view bytes) {
    // Every text the writer puts into the tree goes through here, so the JSON receives UTF-8 as
    // tk::utf8Of returns it.
    return tk::utf8Of(bytes);
}

// A time of 0 means the time is not known: both keys are written as null. The reader looks only at
// the "Ms" key through timeOf, which turns a null or missing value back into 0, so the round trip
// keeps 0. For name "ended", the keys written are "ended" (local ISO text, for people) and
// "endedMs" (the raw milliseconds).
void putTime(OutJson& object, const std::string& name, std::int64_t epochMs) {
    if (epochMs == 0) {
        object[name] = nullptr;
        object[name + "Ms"] = nullptr;
        return;
    }
    object[name] = tk::isoText(tk::localTimeOf(epochMs));
    object[name + "Ms"] = epochMs;
}

// Each point is a short array rather than an object, to keep large courses compact. Team courses
// carry three numbers (time, frags, departed) and player courses two; seriesOf demands exactly the
// same widths when reading.
OutJson seriesJson(const CourseSeries& series, bool withDeparted) {
    OutJson points = OutJson::array();
    for (const WarSample& p : series.points) {
        points.push_back(withDeparted ? OutJson::array({p.time, p.frags, p.departed})
                                      : OutJson::array({p.time, p.frags}));
    }
    OutJson out = OutJson::object();
    out["stride"] = series.stride;
    out["taken"] = series.taken;
    out["latestExtra"] = series.latestIsExtra;
    out["points"] = std::move(points);
    return out;
}

// The present and departed counts exist only when the map has a course; teamA picks the red
// counts, otherwise the blue ones. The reader treats both keys as optional.
OutJson teamJson(std::string_view name, std::int64_t total, const MapCourse* course, bool teamA) {
    OutJson team = OutJson::object();
    team["name"] = textOf(name);
    team["total"] = total;
    if (course != nullptr) {
        team["present"] = teamA ? course->redCount : course->blueCount;
        team["departed"] = teamA ? course->redDeparted : course->blueDeparted;
    }
    return team;
}

// Draw leaves the switch and falls through to "draw", as does any value the switch does not list.
const char* winnerKey(MapWinner winner) {
    switch (winner) {
    case MapWinner::TeamA:
        return "a";
    case MapWinner::TeamB:
        return "b";
    case MapWinner::Draw:
        break;
    }
    return "draw";
}

// An empty file name becomes null; optionalStringOf reads a null back as an empty text.
OutJson nameOrNull(const std::string& fileName) {
    return fileName.empty() ? OutJson(nullptr) : OutJson(textOf(fileName));
}

OutJson mapJson(const MapResult& m) {
    const MapCourse* course = m.course.get();
    OutJson map = OutJson::object();
    map["map"] = textOf(m.map);
    map["title"] = textOf(m.maptitle);
    map["gameType"] = textOf(m.gametype);
    map["server"] = textOf(m.hostname);
    map["teamA"] = teamJson(m.teamAName, m.teamATotal, course, true);
    map["teamB"] = teamJson(m.teamBName, m.teamBTotal, course, false);
    map["winner"] = winnerKey(m.winner());
    map["levelSeconds"] = m.levelSeconds;
    map["secondsPlayed"] = m.secondsPlayed;
    map["timeLimit"] = m.timelimit;
    map["fragLimit"] = m.fraglimit;
    putTime(map, "ended", m.endedAt);
    map["graphs"] =
        OutJson{{"war", nameOrNull(m.warGraphFile)}, {"players", nameOrNull(m.playerGraphFile)}};
    OutJson players = OutJson::array();
    for (std::size_t i = 0; i < m.players.size(); ++i) {
        const PlayerResult& p = m.players[i];
        OutJson player = OutJson::object();
        player["name"] = textOf(p.name);
        player["team"] = p.team;
        player["frags"] = p.frags;
        player["ping"] = p.ping;
        player["secondsPlayed"] = p.secondsPlayed;
        // Player i's course is course->players[i]; the pairing is by index, and a player beyond
        // the course's list gets no "series" key.
        if (course != nullptr && i < course->players.size()) {
            player["series"] = seriesJson(course->players[i], false);
        }
        players.push_back(std::move(player));
    }
    map["players"] = std::move(players);
    // Without a course the map has no "series" block, and mapOf then builds no course when reading
    // it back.
    if (course != nullptr) {
        OutJson series = OutJson::object();
        series["maxTeamTotal"] = course->maxTeamTotal;
        series["maxPlayerFrags"] = course->maxPlayerFrags;
        series["teamA"] = seriesJson(course->teamA, true);
        series["teamB"] = seriesJson(course->teamB, true);
        map["series"] = std::move(series);
    }
    return map;
}

// ---- Reading ----

// A fault of the file, with the field it was found at; thrown and caught
// inside warNightFromJson only.
struct BadField {
    std::string message;
};

// Builds the dotted path used in error messages: at("", "version") gives "version", and
// at("maps[2]", "teamA") gives "maps[2].teamA".
std::string at(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// An index is put in brackets: at("maps", 2) gives "maps[2]".
std::string at(const std::string& where, std::size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

// An empty path stands for the root, so the message begins "the file: ".
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw BadField{(where.empty() ? std::string("the file") : where) + ": " + what};
}

const InJson& objectAt(const InJson& v, const std::string& where) {
    if (!v.is_object()) {
        fail(where, "is not an object");
    }
    return v;
}

// The bound is checked only after the type, so a non-list gets the clearer message.
const InJson& arrayAt(const InJson& v, const std::string& where, std::size_t maxSize) {
    if (!v.is_array()) {
        fail(where, "is not a list");
    }
    if (v.size() > maxSize) {
        fail(where, "holds more than " + std::to_string(maxSize) + " entries");
    }
    return v;
}

const InJson& member(const InJson& object, std::string_view key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) {
        fail(at(where, key), "is missing");
    }
    return *it;
}

// A missing key and a null value are treated alike, which is how the reader accepts the nulls
// putTime and nameOrNull write.
const InJson* optionalMember(const InJson& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Floats, texts, booleans and null fail as "not a whole number". The bounds are inclusive, and a
// value just past them, such as 2147483648 for a 32-bit field, fails as "out of range".
std::int64_t integerOf(const InJson& v, const std::string& where, std::int64_t low,
                       std::int64_t high) {
    std::int64_t value = 0;
    // Unsigned first: is_number_integer() holds for it too, and 2^63 and
    // above read as int64 would turn negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            fail(where, "is out of range");
        }
        value = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        value = v.get<std::int64_t>();
    } else {
        fail(where, "is not a whole number");
    }
    if (value < low || value > high) {
        fail(where, "is out of range");
    }
    return value;
}

std::int32_t int32Of(const InJson& object, std::string_view key, const std::string& where,
                     std::int32_t low = std::numeric_limits<std::int32_t>::min()) {
    return static_cast<std::int32_t>(integerOf(member(object, key, where), at(where, key), low,
                                               std::numeric_limits<std::int32_t>::max()));
}

std::int64_t int64Of(const InJson& object, std::string_view key, const std::string& where) {
    return integerOf(member(object, key, where), at(where, key),
                     std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
}

// Absent or null gives 0, the writer's "unknown" time.
std::int64_t timeOf(const InJson& object, std::string_view key, const std::string& where) {
    const InJson* v = optionalMember(object, key);
    return v == nullptr ? 0
                        : integerOf(*v, at(where, key), std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max());
}

std::string stringOf(const InJson& object, std::string_view key, const std::string& where) {
    const InJson& v = member(object, key, where);
    if (!v.is_string()) {
        fail(at(where, key), "is not a text");
    }
    return archivedText(v.get<std::string>());
}

std::string optionalStringOf(const InJson& object, std::string_view key, const std::string& where) {
    const InJson* v = optionalMember(object, key);
    if (v == nullptr) {
        return {};
    }
    if (!v->is_string()) {
        fail(at(where, key), "is not a text");
    }
    return archivedText(v->get<std::string>());
}

// A point of a course, [time, frags] or [time, frags, departed], each a
// whole number of 32 bits; false for anything else.
bool pointRead(const InJson& p, std::size_t width, WarSample& s) {
    // The fast path: it builds no path strings and only reports success. On false, seriesOf reads
    // the same point again through the checking calls to produce a named message. For width 2,
    // values[2] stays 0, so a player point's departed count is 0.
    if (!p.is_array() || p.size() != width) {
        return false;
    }
    std::int32_t values[3] = {0, 0, 0};
    for (std::size_t k = 0; k < width; ++k) {
        const InJson& v = p[k];
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            const auto n = v.get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() ||
                n > std::numeric_limits<std::int32_t>::max()) {
                return false;
            }
            values[k] = static_cast<std::int32_t>(n);
        } else if (v.is_number_unsigned()) {
            const auto n = v.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                return false;
            }
            values[k] = static_cast<std::int32_t>(n);
        } else {
            return false;
        }
    }
    s.time = values[0];
    s.frags = values[1];
    s.departed = values[2];
    return true;
}

// A course of at most kWarSamples points, as the writer gives them.
CourseSeries seriesOf(const InJson& v, const std::string& where, bool withDeparted) {
    objectAt(v, where);
    CourseSeries series;
    series.stride = int32Of(v, "stride", where, 1);
    series.taken = integerOf(member(v, "taken", where), at(where, "taken"), 0,
                             std::numeric_limits<std::int64_t>::max());
    const InJson& extra = member(v, "latestExtra", where);
    if (!extra.is_boolean()) {
        fail(at(where, "latestExtra"), "is not true or false");
    }
    const std::string pointsAt = at(where, "points");
    const InJson& points = arrayAt(member(v, "points", where), pointsAt, kWarSamples);
    const std::size_t width = withDeparted ? 3 : 2;
    // Sized up front so that pointRead writes each point in place.
    series.points.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A course holds hundreds of points: a whole one is read without
        // naming where it is; only a point at fault is named.
        if (pointRead(points[i], width, series.points[i])) {
            continue;
        }
        const std::string pointAt = at(pointsAt, i);
        // Passing width as the bound reports a longer point as holding too many entries. A shorter
        // one passes arrayAt and is caught by the size check below.
        const InJson& p = arrayAt(points[i], pointAt, width);
        if (p.size() != width) {
            fail(pointAt, "does not hold " + std::to_string(width) + " numbers");
        }
        WarSample& s = series.points[i];
        constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
        s.time = static_cast<std::int32_t>(integerOf(p[0], at(pointAt, 0), kLow, kHigh));
        s.frags = static_cast<std::int32_t>(integerOf(p[1], at(pointAt, 1), kLow, kHigh));
        if (withDeparted) {
            s.departed = static_cast<std::int32_t>(integerOf(p[2], at(pointAt, 2), kLow, kHigh));
        }
    }
    // taken counts every sample ever taken, so it cannot be below the number kept; for example,
    // 300 points with taken 200 fail here.
    if (series.taken < static_cast<std::int64_t>(series.points.size())) {
        fail(at(where, "taken"), "is less than the points");
    }
    series.latestIsExtra = extra.get<bool>();
    // The latest point can be marked extra only if there is a point to mark.
    if (series.latestIsExtra && series.points.empty()) {
        fail(at(where, "latestExtra"), "is true without points");
    }
    return series;
}

struct TeamRead {
    std::string name;
    std::int64_t total = 0;
    std::int32_t present = 0;
    std::int32_t departed = 0;
};

// present must be 0 or more, while departed may be any 32-bit value. Either one, when absent or
// null, stays 0.
TeamRead teamOf(const InJson& map, std::string_view key, const std::string& where) {
    const std::string teamAt = at(where, key);
    const InJson& v = objectAt(member(map, key, where), teamAt);
    TeamRead team;
    team.name = stringOf(v, "name", teamAt);
    team.total = int64Of(v, "total", teamAt);
    if (const InJson* present = optionalMember(v, "present")) {
        team.present = static_cast<std::int32_t>(integerOf(
            *present, at(teamAt, "present"), 0, std::numeric_limits<std::int32_t>::max()));
    }
    if (const InJson* departed = optionalMember(v, "departed")) {
        team.departed = static_cast<std::int32_t>(
            integerOf(*departed, at(teamAt, "departed"), std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max()));
    }
    return team;
}

// Only "map" is required among the texts; title, game type and server may be missing or null. Of
// the end time, only "endedMs" is read, and the text form "ended" is ignored.
MapResult mapOf(const InJson& v, const std::string& where) {
    objectAt(v, where);
    MapResult m;
    m.map = stringOf(v, "map", where);
    m.maptitle = optionalStringOf(v, "title", where);
    m.gametype = optionalStringOf(v, "gameType", where);
    m.hostname = optionalStringOf(v, "server", where);
    const TeamRead a = teamOf(v, "teamA", where);
    const TeamRead b = teamOf(v, "teamB", where);
    m.teamAName = a.name;
    m.teamBName = b.name;
    m.teamATotal = a.total;
    m.teamBTotal = b.total;
    m.levelSeconds = int32Of(v, "levelSeconds", where);
    m.secondsPlayed = int32Of(v, "secondsPlayed", where);
    m.timelimit = int32Of(v, "timeLimit", where);
    m.fraglimit = int32Of(v, "fragLimit", where);
    m.endedAt = timeOf(v, "endedMs", where);
    if (const InJson* graphs = optionalMember(v, "graphs")) {
        const std::string graphsAt = at(where, "graphs");
        objectAt(*graphs, graphsAt);
        m.warGraphFile = optionalStringOf(*graphs, "war", graphsAt);
        m.playerGraphFile = optionalStringOf(*graphs, "players", graphsAt);
    }

    const InJson* series = optionalMember(v, "series");
    std::shared_ptr<MapCourse> course;
    // A course exists only when "series" is present. The team objects' present and departed
    // counts, read before it, are then copied into it.
    if (series != nullptr) {
        const std::string seriesAt = at(where, "series");
        objectAt(*series, seriesAt);
        course = std::make_shared<MapCourse>();
        course->redCount = a.present;
        course->blueCount = b.present;
        course->redDeparted = a.departed;
        course->blueDeparted = b.departed;
        course->maxTeamTotal = int32Of(*series, "maxTeamTotal", seriesAt);
        course->maxPlayerFrags = int32Of(*series, "maxPlayerFrags", seriesAt);
        course->teamA = seriesOf(member(*series, "teamA", seriesAt), at(seriesAt, "teamA"), true);
        course->teamB = seriesOf(member(*series, "teamB", seriesAt), at(seriesAt, "teamB"), true);
    }

    const std::string playersAt = at(where, "players");
    const InJson& players = arrayAt(member(v, "players", where), playersAt, kWarHistories);
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::string playerAt = at(playersAt, i);
        const InJson& pv = objectAt(players[i], playerAt);
        PlayerResult p;
        p.name = stringOf(pv, "name", playerAt);
        p.team = int32Of(pv, "team", playerAt);
        p.frags = int32Of(pv, "frags", playerAt);
        p.ping = int32Of(pv, "ping", playerAt);
        p.secondsPlayed = int32Of(pv, "secondsPlayed", playerAt);
        // With a course, every player gets an entry in course->players, empty when the player has
        // no "series", so indices stay paired with m.players as mapJson wrote them.
        if (course) {
            if (p.name.empty()) {
                fail(at(playerAt, "name"), "is empty"); // an empty name marks a free slot
            }
            CourseSeries samples;
            if (const InJson* sv = optionalMember(pv, "series")) {
                samples = seriesOf(*sv, at(playerAt, "series"), false);
            }
            course->players.push_back(std::move(samples));
        }
        m.players.push_back(std::move(p));
    }
    m.course = std::move(course);
    return m;
}

// The format text must match kWarFormat exactly, and the version must be from 1 up to
// kWarFormatVersion, so older versions are accepted and newer ones refused. The "teams", "date"
// and "score" keys the writer adds are not read back.
WarNight nightOf(const InJson& root) {
    objectAt(root, "");
    const InJson* format = optionalMember(root, "format");
    if (format == nullptr || !format->is_string() || format->get<std::string>() != kWarFormat) {
        fail("format", "is not \"" + std::string(kWarFormat) + "\"");
    }
    const std::int64_t version =
        integerOf(member(root, "version", ""), "version", 1, std::numeric_limits<int>::max());
    if (version > kWarFormatVersion) {
        fail("version", std::to_string(version) + " is newer than this program reads (" +
                            std::to_string(kWarFormatVersion) + ")");
    }
    WarNight night;
    const InJson& server = objectAt(member(root, "server", ""), "server");
    night.serverAddress = optionalStringOf(server, "address", "server");
    night.hostname = optionalStringOf(server, "name", "server");
    night.startedAt = timeOf(root, "startedMs", "");
    night.stoppedAt = timeOf(root, "stoppedMs", "");
    // Any number of maps: the size of the file is the bound.
    const InJson& maps =
        arrayAt(member(root, "maps", ""), "maps", std::numeric_limits<std::size_t>::max());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        night.maps.push_back(mapOf(maps[i], at("maps", i)));
    }
    return night;
}

// The parser's message without its internal prefix "[json.exception...] ".
std::string parseMessage(const std::exception& e) {
    std::string text = e.what();
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("] ");
        if (close != std::string::npos) {
            text.erase(0, close + 2);
        }
    }
    return text;
}

} // namespace

// The root is written in field order with a trailing newline. The team names and score come from
// the night's own methods, not from stored fields.
std::string warJsonText(const WarNight& night) {
    OutJson root = OutJson::object();
    root["format"] = kWarFormat;
    root["version"] = kWarFormatVersion;
    root["server"] =
        OutJson{{"address", textOf(night.serverAddress)}, {"name", textOf(night.hostname)}};
    root["teams"] = OutJson{{"a", textOf(night.teamAName())}, {"b", textOf(night.teamBName())}};
    root["date"] = tk::dateText(tk::localTimeOf(night.startedAt));
    putTime(root, "started", night.startedAt);
    putTime(root, "stopped", night.stoppedAt);
    root["score"] = OutJson{{"a", night.mapsWonByA()}, {"b", night.mapsWonByB()}};
    OutJson maps = OutJson::array();
    for (const MapResult& m : night.maps) {
        maps.push_back(mapJson(m));
    }
    root["maps"] = std::move(maps);
    return root.dump() + "\n";
}

// When warNightDirect returns nothing, the tree reader parses the text again, and its result
// carries either the night or the error message.
WarFromJson warNightFromJson(std::string_view text) {
    if (std::optional<WarNight> night = warNightDirect(text)) {
        return {std::move(night), {}};
    }
    return warNightFromJsonTree(text);
}

// BadField is caught first for the reader's own messages, then the parser's exceptions with their
// prefix stripped, then any other std::exception. On any error, out.night stays empty.
WarFromJson warNightFromJsonTree(std::string_view text) {
    WarFromJson out;
    try {
        const InJson root = InJson::parse(text);
        out.night = nightOf(root);
    } catch (const BadField& bad) {
        out.error = bad.message;
    } catch (const InJson::exception& e) {
        out.error = parseMessage(e);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

WarFromJson readWarFile(const std::filesystem::path& path) {
    const tk::FileContent content = tk::readWholeFile(path, kMaxWarFileSize);
    WarFromJson out;
    // A file that cannot be read, or is larger than kMaxWarFileSize, yields no bytes; the message
    // then carries the path and the system's reason.
    if (!content.bytes) {
        out.error =
            "Cannot read the war file " + tk::utf8FromPath(path) + ": " + content.error.message();
        return out;
    }
    out = warNightFromJson(*content.bytes);
    // Only a failed parse gets the path prefix; a successful read keeps the error text that
    // warNightFromJson returned.
    if (!out.night) {
        out.error = "The war file " + tk::utf8FromPath(path) + " cannot be read: " + out.error;
    }
    return out;
}

} // namespace war
