/*
 * Encodes a course series, or a map's six scale values with its two team series, as a version byte
 * followed by variable-length integers, and decodes them back with bounds checks. Each point is
 * stored as its difference from the point before, starting from a default-constructed WarSample.
 * Reader walks the bytes with one cursor that every read advances. Both decoders finish by
 * requiring that cursor to sit at the end, so trailing bytes fail the blob.
 */
#include "season/SeriesBlob.h"

#include <cstdint>
#include <limits>

namespace season {

namespace {

// Written as the first byte of every blob and checked by readVersion; a blob with any other value
// decodes to nothing.
constexpr std::uint8_t kBlobVersion = 1;
// More points than any course keeps is no course.
constexpr std::uint64_t kMaxPoints = war::kWarSamples;

void putUnsigned(std::string& out, std::uint64_t v) {
    // Seven bits per byte, low bits first, top bit set while more follow: 300 (0b1_0010_1100)
    // gives (300 & 0x7F) | 0x80 = 0xAC, then 2 gives 0x02, so AC 02.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void putSigned(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    // Zig-zag maps 0, -1, 1, -2, 2 to 0, 1, 2, 3, 4, so a step of -1 costs one byte rather than
    // ten.
    putUnsigned(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::uint64_t> unsignedValue() {
        std::uint64_t v = 0;
        // Shifts 0, 7, ..., 63 allow at most ten bytes; an eleventh continuation byte, like
        // running out of bytes mid-value, gives nullopt.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at >= m_bytes.size()) {
                return std::nullopt;
            }
            const auto byte = static_cast<std::uint8_t>(m_bytes[m_at++]);
            v |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                return v;
            }
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> signedValue() {
        const auto u = unsignedValue();
        if (!u) {
            return std::nullopt;
        }
        // Undoes the zig-zag: ~(u & 1) + 1 is all-ones for odd u and zero for even, so 3 gives 1
        // XOR all-ones = -2, and 4 gives 2.
        return static_cast<std::int64_t>((*u >> 1) ^ (~(*u & 1) + 1));
    }
    // A signed value that fits an int32.
    std::optional<std::int32_t> int32() {
        const auto v = signedValue();
        if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
            *v > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*v);
    }
    [[nodiscard]] bool atEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

void appendSeries(std::string& out, const war::CourseSeries& series) {
    putSigned(out, series.stride);
    putSigned(out, series.taken);
    out.push_back(series.latestIsExtra ? 1 : 0);
    putUnsigned(out, series.points.size());
    war::WarSample last;
    for (const war::WarSample& p : series.points) {
        // Widened to int64 before subtracting, so the difference of two int32 values cannot
        // overflow; times 0, 500, 1000 are written as 0, 500, 500.
        putSigned(out, std::int64_t{p.time} - last.time);
        putSigned(out, std::int64_t{p.frags} - last.frags);
        putSigned(out, std::int64_t{p.departed} - last.departed);
        last = p;
    }
}

std::optional<war::CourseSeries> readSeries(Reader& in) {
    war::CourseSeries series;
    const auto stride = in.int32();
    const auto taken = in.signedValue();
    const auto extra = in.unsignedValue();
    const auto count = in.unsignedValue();
    // The count is capped before reserve, so a corrupt count cannot ask for a huge allocation;
    // extra must be exactly 0 or 1.
    if (!stride || !taken || !extra || *extra > 1 || !count || *count > kMaxPoints) {
        return std::nullopt;
    }
    series.stride = *stride;
    series.taken = *taken;
    series.latestIsExtra = *extra == 1;
    series.points.reserve(static_cast<std::size_t>(*count));
    // Running sums in int64 add each int32 delta and are checked against the int32 range after
    // every point; a chain that leaves that range rejects the whole series.
    std::int64_t time = 0;
    std::int64_t frags = 0;
    std::int64_t departed = 0;
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto dt = in.int32();
        const auto df = in.int32();
        const auto dd = in.int32();
        if (!dt || !df || !dd) {
            return std::nullopt;
        }
        time += *dt;
        frags += *df;
        departed += *dd;
        if (time < kLow || time > kHigh || frags < kLow || frags > kHigh || departed < kLow ||
            departed > kHigh) {
            return std::nullopt;
        }
        series.points.push_back({static_cast<std::int32_t>(departed),
                                 static_cast<std::int32_t>(frags),
                                 static_cast<std::int32_t>(time)});
    }
    return series;
}

bool readVersion(Reader& in) {
    const auto version = in.unsignedValue();
    return version && *version == kBlobVersion;
}

} // namespace

std::string seriesBlob(const war::CourseSeries& series) {
    std::string out;
    out.reserve(8 + series.points.size() * 3);
    out.push_back(static_cast<char>(kBlobVersion));
    appendSeries(out, series);
    return out;
}

std::optional<war::CourseSeries> seriesOfBlob(std::string_view bytes) {
    Reader in(bytes);
    if (!readVersion(in)) {
        return std::nullopt;
    }
    auto series = readSeries(in);
    if (!series || !in.atEnd()) {
        return std::nullopt;
    }
    return series;
}

// The scale values go out in a fixed order, which readTeamCourseBlob reads back through the same
// order of field pointers.
std::string teamCourseBlob(const war::MapCourse& course) {
    std::string out;
    out.push_back(static_cast<char>(kBlobVersion));
    for (std::int32_t v : {course.maxTeamTotal, course.maxPlayerFrags, course.redCount,
                           course.blueCount, course.redDeparted, course.blueDeparted}) {
        putSigned(out, v);
    }
    appendSeries(out, course.teamA);
    appendSeries(out, course.teamB);
    return out;
}

bool readTeamCourseBlob(std::string_view bytes, war::MapCourse& course) {
    Reader in(bytes);
    if (!readVersion(in)) {
        return false;
    }
    // On false, the scale fields read so far stay written into course; read() in the store then
    // drops that course.
    std::int32_t* fields[] = {&course.maxTeamTotal, &course.maxPlayerFrags, &course.redCount,
                              &course.blueCount,    &course.redDeparted,    &course.blueDeparted};
    for (std::int32_t* field : fields) {
        const auto v = in.int32();
        if (!v) {
            return false;
        }
        *field = *v;
    }
    auto a = readSeries(in);
    // The second series is read only when the first decoded, since the cursor position means
    // nothing after a failed read.
    auto b = a ? readSeries(in) : std::nullopt;
    if (!a || !b || !in.atEnd()) {
        return false;
    }
    course.teamA = std::move(*a);
    course.teamB = std::move(*b);
    return true;
}

} // namespace season
