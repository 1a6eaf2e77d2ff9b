/*
 * Draws a map's two SVG charts as text: the war graph (each team's total over level time, plus a
 * dashed line of present players' frags once someone departs) and the player graph (one line per
 * player). Both follow the same order. First an Extent gathers every time and frag value, together
 * with zero and the level's length. frameOf rounds that range to grid steps in a Frame, which maps
 * seconds and frags to drawing units. openSvg writes the frame and title, and appendAxes writes
 * grid, axes and labels. Each series is mapped to GraphPoints and drawn by appendSmoothPath as a
 * monotone curve, then a legend follows, whose row count sets the SVG height through legendHeight.
 * Numbers are written by hand with at most one decimal to keep the markup short.
 */
#include "war/WarSvg.h"

#include "war/ReportText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace war {

namespace {

// The drawing in SVG user units; the page scales it to its width.
constexpr double kWidth = 960.0;
// The plot spans x 64 to 936 and y 44 to 344; the legend starts at y 402, one 20-unit row per line
// of entries.
constexpr double kPlotLeft = 64.0;
constexpr double kPlotRight = kWidth - 24.0;
constexpr double kPlotTop = 44.0;
constexpr double kPlotHeight = 300.0;
constexpr double kPlotBottom = kPlotTop + kPlotHeight;
constexpr double kLegendTop = kPlotBottom + 58.0;
constexpr double kLegendRow = 20.0;
constexpr double kLineWidth = 2.0;

constexpr std::string_view kAxisColor = "#555";
constexpr std::string_view kGridColor = "#ddd";
constexpr std::string_view kTextColor = "#222";
// Its saturation is zero, so playerStroke varies only the lightness of neutral players.
constexpr tk::Color kNeutral = tk::rgb(110, 110, 110); // players of neither team

// A coordinate with one decimal at most: "12", "-3.5"; written into `text`,
// returning the end.
char* formatNumber(char* text, char* end, double v) {
    // Clamping to ±1e9 keeps the tenths within int64 and the buffer. Rounding is half away from
    // zero: -3.46 becomes -35 tenths, written "-3.5"; 12.04 becomes 120 tenths, written "12"; and
    // -0.04 rounds to 0 tenths, written "0" without a sign.
    constexpr double kFar = 1e9;
    const double scaled = std::clamp(v, -kFar, kFar) * 10.0;
    auto tenths = static_cast<std::int64_t>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
    if (tenths < 0) {
        *text++ = '-';
        tenths = -tenths;
    }
    // The integer part. At most 11 digits plus a sign, a point and one decimal fit the callers'
    // buffers.
    text = std::to_chars(text, end, tenths / 10).ptr;
    if (tenths % 10 != 0) {
        *text++ = '.';
        *text++ = static_cast<char>('0' + tenths % 10);
    }
    return text;
}

void appendNumber(std::string& out, double v) {
    std::array<char, 32> text{};
    out.append(text.data(), formatNumber(text.data(), text.data() + text.size(), v));
}

void appendInt(std::string& out, std::int64_t v) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr;
    out.append(digits.data(), end);
}

void appendPoint(std::string& out, double x, double y) {
    // Room for two formatted numbers and the space between them.
    std::array<char, 64> text{};
    char* end = text.data() + text.size();
    char* at = formatNumber(text.data(), end, x);
    *at++ = ' ';
    out.append(text.data(), formatNumber(at, end, y));
}

int signOf(double v) {
    return v > 0.0 ? 1 : v < 0.0 ? -1 : 0;
}

// ---- Colours ----

struct Hsl {
    double h = 0.0; // degrees
    double s = 0.0;
    double l = 0.0;
};

// Standard RGB to HSL with s and l in 0..1. A grey (d of zero) keeps hue and saturation at zero.
// Pure red (255,0,0) gives l 0.5, s 1 and h 0.
Hsl hslOf(tk::Color c) {
    const double r = tk::redOf(c) / 255.0;
    const double g = tk::greenOf(c) / 255.0;
    const double b = tk::blueOf(c) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    Hsl out;
    out.l = (high + low) / 2.0;
    const double d = high - low;
    if (d <= 0.0) {
        return out;
    }
    out.s = d / (1.0 - std::abs(2.0 * out.l - 1.0));
    if (high == r) {
        // Adding 6 before fmod keeps a negative (g − b)/d inside 0..6, so the hue stays within
        // 0..360.
        out.h = 60.0 * std::fmod((g - b) / d + 6.0, 6.0);
    } else if (high == g) {
        out.h = 60.0 * ((b - r) / d + 2.0);
    } else {
        out.h = 60.0 * ((r - g) / d + 4.0);
    }
    return out;
}

// The inverse of hslOf. Hues of any sign are first brought into 0..360, so the −14 degree shift in
// playerStroke turns a hue of 0 into 346.
tk::Color colorOf(const Hsl& c) {
    const double chroma = (1.0 - std::abs(2.0 * c.l - 1.0)) * c.s;
    const double h = std::fmod(std::fmod(c.h, 360.0) + 360.0, 360.0) / 60.0;
    const double x = chroma * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    if (h < 1.0) {
        r = chroma, g = x;
    } else if (h < 2.0) {
        r = x, g = chroma;
    } else if (h < 3.0) {
        g = chroma, b = x;
    } else if (h < 4.0) {
        g = x, b = chroma;
    } else if (h < 5.0) {
        r = x, b = chroma;
    } else {
        r = chroma, b = x;
    }
    const double m = c.l - chroma / 2.0;
    // Each channel is clamped to 0..1 before scaling, so out-of-range HSL input still yields valid
    // bytes.
    const auto channel = [&](double v) {
        return static_cast<int>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255.0));
    };
    return tk::rgb(channel(r), channel(g), channel(b));
}

// ---- Scales ----

// Level time in seconds and frags onto the plot.
struct Frame {
    // Filled by frameOf, which keeps timeHigh above timeLow and fragHigh above fragLow, so x() and
    // y() never divide by zero.
    double timeLow = 0.0; // seconds
    double timeHigh = 60.0;
    double minuteStep = 1.0; // minutes between grid lines
    double fragLow = 0.0;
    double fragHigh = 10.0;
    double fragStep = 1.0;

    // Linear map of seconds to x. With times 0 to 1200, 600 s lands at 64 + 0.5 × 872 = 500.
    [[nodiscard]] double x(double seconds) const {
        return kPlotLeft + (seconds - timeLow) / (timeHigh - timeLow) * (kPlotRight - kPlotLeft);
    }
    // The lowest multiple of the step on the axis.
    [[nodiscard]] double firstFragTick() const { return std::ceil(fragLow / fragStep) * fragStep; }
    // More frags give a smaller y, so values rise upward on the page.
    [[nodiscard]] double y(double frags) const {
        return kPlotBottom - (frags - fragLow) / (fragHigh - fragLow) * kPlotHeight;
    }
};

// A step of 1, 2 or 5 times a power of ten that covers `range` in at most
// `ticks` steps.
double niceStep(double range, double ticks) {
    // Raw is at least 1, so the step is never below 1. Range 37 over 8 ticks: raw 4.625, magnitude
    // 1, step 5. Range 130: raw 16.25, magnitude 10, step 20.
    const double raw = std::max(range / ticks, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

// Minutes between time grid lines: at most about a dozen lines.
double minuteStepFor(double minutes) {
    // 45 minutes: 45/1 and 45/2 exceed 12, 45/5 is 9, so the step is 5. Beyond 1440 minutes
    // niceStep takes over.
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 20.0, 30.0, 60.0, 120.0}) {
        if (minutes / step <= 12.0) {
            return step;
        }
    }
    return niceStep(minutes, 12.0);
}

// The extent of the figures drawn.
struct Extent {
    // All bounds start at zero, so both axes always include time 0 and frag 0.
    double timeLow = 0.0;
    double timeHigh = 0.0;
    double fragLow = 0.0;
    double fragHigh = 0.0;

    void time(double t) {
        timeLow = std::min(timeLow, t);
        timeHigh = std::max(timeHigh, t);
    }
    void frags(double f) {
        fragLow = std::min(fragLow, f);
        fragHigh = std::max(fragHigh, f);
    }
};

// For times 0 to 1190 s and frags −2 to 37: 20 minutes give step 2, time 0 to 1200 s; niceStep(39,
// 8) gives 5, so frags run from −2 to 40.
Frame frameOf(const Extent& e) {
    Frame f;
    constexpr double kMinute = 60.0;
    const double lowMinutes = std::floor(e.timeLow / kMinute);
    const double minutes = std::max(std::ceil(e.timeHigh / kMinute) - lowMinutes, 1.0);
    f.minuteStep = minuteStepFor(minutes);
    f.timeLow = std::floor(lowMinutes / f.minuteStep) * f.minuteStep * kMinute;
    // The time axis is at least one step wide even when nothing was recorded.
    f.timeHigh = std::max(std::ceil(e.timeHigh / kMinute / f.minuteStep) * f.minuteStep * kMinute,
                          f.timeLow + f.minuteStep * kMinute);
    f.fragStep = niceStep(std::max(e.fragHigh - e.fragLow, 1.0), 8.0);
    // Below zero (suicides at the start) the axis reaches a fifth of a step
    // further at a time: a frag or two below zero take little room.
    const double below = std::max(f.fragStep / 5.0, 1.0);
    // With fragStep 20, below is 4, and a lowest value of −2 gives a floor of −4 instead of −20.
    f.fragLow = std::floor(e.fragLow / below) * below;
    f.fragHigh = std::max(std::ceil(e.fragHigh / f.fragStep) * f.fragStep, f.fragStep);
    return f;
}

// ---- Drawing ----

// ` name="number"`
void appendAttribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendNumber(out, value);
    out += '"';
}

void appendText(std::string& out, double x, double y, std::string_view attributes,
                std::string_view escapedText) {
    out += "<text";
    appendAttribute(out, "x", x);
    appendAttribute(out, "y", y);
    if (!attributes.empty()) {
        out += ' ';
        out += attributes;
    }
    out += '>';
    out += escapedText;
    out += "</text>";
}

void appendLine(std::string& out, double x1, double y1, double x2, double y2,
                std::string_view stroke) {
    out += "<line";
    appendAttribute(out, "x1", x1);
    appendAttribute(out, "y1", y1);
    appendAttribute(out, "x2", x2);
    appendAttribute(out, "y2", y2);
    out += " stroke=\"";
    out += stroke;
    out += "\"/>";
}

// The viewBox and the width and height attributes use the same size. The title serves as the SVG's
// accessible name and is also drawn in bold at y 26.
void openSvg(std::string& out, std::string_view cssClass, double height,
             const std::string& escapedTitle) {
    out += "<svg class=\"graph ";
    out += cssClass;
    out += "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 ";
    appendPoint(out, kWidth, height);
    out += '"';
    appendAttribute(out, "width", kWidth);
    appendAttribute(out, "height", height);
    out += " font-family=\"system-ui, sans-serif\" font-size=\"12\" fill=\"";
    out += kTextColor;
    out += "\"><title>";
    out += escapedTitle;
    out += "</title>";
    appendText(out, kPlotLeft, 26.0, "font-size=\"16\" font-weight=\"bold\"", escapedTitle);
}

// The values of the grid lines: from `first` up to `last`, `step` apart;
// never more than a few dozen, whatever the figures.
std::vector<double> ticks(double first, double last, double step) {
    constexpr double kMostTicks = 40.0;
    // The epsilon keeps the last tick when float error puts the quotient just below a whole
    // number. The clamp limits output to 41 values; if first lies above last, only first is
    // returned.
    const double count = std::clamp(std::floor((last - first) / step + 1e-9), 0.0, kMostTicks);
    std::vector<double> out;
    for (int i = 0; i <= static_cast<int>(count); ++i) {
        out.push_back(first + step * i);
    }
    return out;
}

// Grid lines, axes with their labels and units.
void appendAxes(std::string& out, const Frame& f) {
    constexpr double kMinute = 60.0;
    // Ticks are computed in minutes so that labels are whole minute counts.
    const std::vector<double> minutes =
        ticks(f.timeLow / kMinute, f.timeHigh / kMinute, f.minuteStep);
    const std::vector<double> frags = ticks(f.firstFragTick(), f.fragHigh, f.fragStep);
    out += "<g class=\"grid\">";
    for (const double m : minutes) {
        const double x = f.x(m * kMinute);
        appendLine(out, x, kPlotTop, x, kPlotBottom, kGridColor);
    }
    for (const double v : frags) {
        const double y = f.y(v);
        appendLine(out, kPlotLeft, y, kPlotRight, y, kGridColor);
    }
    out += "</g><g class=\"axes\">";
    appendLine(out, kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, kAxisColor);
    appendLine(out, kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom, kAxisColor);
    // When the axis reaches below zero, the zero line is drawn in the axis colour so negative
    // frags stand apart.
    if (f.fragLow < 0.0) {
        appendLine(out, kPlotLeft, f.y(0.0), kPlotRight, f.y(0.0), kAxisColor);
    }
    std::string label;
    for (const double m : minutes) {
        label.clear();
        appendInt(label, std::llround(m));
        appendText(out, f.x(m * kMinute), kPlotBottom + 18.0, "text-anchor=\"middle\"", label);
    }
    for (const double v : frags) {
        label.clear();
        appendInt(label, std::llround(v));
        appendText(out, kPlotLeft - 6.0, f.y(v) + 4.0, "text-anchor=\"end\"", label);
    }
    appendText(out, (kPlotLeft + kPlotRight) / 2.0, kPlotBottom + 38.0,
               "text-anchor=\"middle\" class=\"unit\"", "minutes");
    // The frags unit label is rotated to run up the left edge.
    out += "<text class=\"unit\" text-anchor=\"middle\" transform=\"translate(16 ";
    appendNumber(out, (kPlotTop + kPlotBottom) / 2.0);
    out += ") rotate(-90)\">frags</text></g>";
}

// The d attribute is left open: the caller writes the path data next and must finish with
// closePath.
void openPath(std::string& out, tk::Color color, std::string_view dashes, double width) {
    out += "<path fill=\"none\" stroke=\"";
    out += cssColor(color);
    out += "\" stroke-width=\"";
    appendNumber(out, width);
    out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    if (!dashes.empty()) {
        out += " stroke-dasharray=\"";
        out += dashes;
        out += '"';
    }
    out += " d=\"";
}

// Closes the d attribute, and the escaped name becomes the line's tooltip.
void closePath(std::string& out, const std::string& escapedName) {
    out += "\"><title>";
    out += escapedName;
    out += "</title></path>";
}

// One entry of the legend below the plot: a stroke sample and its text.
void appendLegend(std::string& out, double x, double y, tk::Color color, std::string_view dashes,
                  const std::string& escapedText) {
    // A 24-unit stroke sample sits 4 units above the text baseline, and the text starts 30 units
    // to its right.
    out += "<path fill=\"none\" stroke=\"";
    out += cssColor(color);
    out += "\" stroke-width=\"3\"";
    if (!dashes.empty()) {
        out += " stroke-dasharray=\"";
        out += dashes;
        out += '"';
    }
    out += " d=\"M";
    appendPoint(out, x, y - 4.0);
    out += "h24\"/>";
    appendText(out, x + 30.0, y, {}, escapedText);
}

void appendNoSamples(std::string& out) {
    appendText(out, (kPlotLeft + kPlotRight) / 2.0, (kPlotTop + kPlotBottom) / 2.0,
               "text-anchor=\"middle\" class=\"empty\"", "no samples recorded");
}

// Names are HTML-escaped, so the result can go into both title and text elements.
std::string scoreTitle(const MapResult& map) {
    std::string title;
    appendHtmlText(title, map.map);
    title += " \xE2\x80\x94 "; // an em dash
    appendHtmlText(title, map.teamAName);
    title += ' ';
    appendInt(title, map.teamATotal);
    title += " : ";
    appendInt(title, map.teamBTotal);
    title += ' ';
    appendHtmlText(title, map.teamBName);
    return title;
}

double legendHeight(std::size_t entries, std::size_t columns) {
    // Rows are the entries divided by columns, rounded up, with at least one. 7 entries in 3
    // columns give 3 rows and a height of 402 + 60 = 462; zero entries give 422.
    const std::size_t rows = (entries + columns - 1) / columns;
    return kLegendTop + static_cast<double>(std::max<std::size_t>(rows, 1)) * kLegendRow;
}

} // namespace

// Lowercase #rrggbb, two hex digits per channel; rgb(110,110,110) gives "#6e6e6e".
std::string cssColor(tk::Color c) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string out = "#";
    for (const int v : {tk::redOf(c), tk::greenOf(c), tk::blueOf(c)}) {
        out += kHex[static_cast<std::size_t>(v >> 4)];
        out += kHex[static_cast<std::size_t>(v & 15)];
    }
    return out;
}

PlayerStroke playerStroke(tk::Color teamColor, int index, int count) {
    // Eight shades a team: lightness from dark to light, every other one a
    // little apart in hue. Past them the dash patterns take over.
    constexpr int kShades = 8;
    constexpr std::array<std::string_view, 4> kDashes = {"", "8 4", "2 4", "10 4 2 4"};
    const int shades = std::clamp(count, 1, kShades);
    // Players beyond count wrap around the shades, and a negative index still maps to a shade in
    // range.
    const int shade = ((index % shades) + shades) % shades;
    const Hsl base = hslOf(teamColor);
    Hsl c = base;
    // Spread the lightness from 0.25 to 0.70; neighbours in the legend are
    // taken from both halves of that range, so they differ the most.
    const int order = shade % 2 == 0 ? shade / 2 : (shades + 1) / 2 + shade / 2;
    c.l = shades == 1 ? std::clamp(base.l, 0.25, 0.60)
                      : 0.25 + 0.45 * static_cast<double>(order) / static_cast<double>(shades - 1);
    // Near-grey colours keep their hue and saturation and vary only in lightness; others are made
    // at least 0.55 saturated and shifted by −14, 0 or +14 degrees.
    if (base.s > 0.05) {
        c.s = std::max(base.s, 0.55);
        c.h = base.h + static_cast<double>(shade % 3 - 1) * 14.0;
    }
    // The dash pattern depends on the index: indexes 0–7 are solid, 8–15 use "8 4", and so on,
    // cycling after four rounds.
    const auto round = static_cast<std::size_t>(std::max(index, 0) / kShades) % kDashes.size();
    return {colorOf(c), kDashes[round]};
}

// Expects points in drawing units with x not decreasing. Pieces whose x does not advance, or whose
// ends have equal y, are drawn straight.
void appendSmoothPath(std::string& out, std::span<const GraphPoint> points) {
    const std::size_t n = points.size();
    if (n == 0) {
        return;
    }
    out += 'M';
    appendPoint(out, points[0].x, points[0].y);
    if (n == 1) {
        out += "h0.1"; // a dot, with a round line cap
        return;
    }
    // Secant slopes, then tangents that keep every piece within its two
    // points (Steffen's monotone interpolation).
    std::vector<double> secant(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double h = points[k + 1].x - points[k].x;
        // A piece of zero or negative width gets a zero slope instead of a division by zero.
        secant[k] = h > 0.0 ? (points[k + 1].y - points[k].y) / h : 0.0;
    }
    std::vector<double> tangent(n);
    // The end tangents equal the end secants.
    tangent[0] = secant[0];
    tangent[n - 1] = secant[n - 2];
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double h0 = points[k].x - points[k - 1].x;
        const double h1 = points[k + 1].x - points[k].x;
        if (h0 <= 0.0 || h1 <= 0.0) {
            tangent[k] = 0.0;
            continue;
        }
        const double s0 = secant[k - 1];
        const double s1 = secant[k];
        const double p = (s0 * h1 + s1 * h0) / (h0 + h1);
        // If the two secants differ in sign, the sign sum is 0 and the tangent is flat, so a peak
        // does not overshoot. For points (0,0), (1,1), (2,1), the secants 1 and 0 give tangent 0
        // at the middle point.
        tangent[k] = static_cast<double>(signOf(s0) + signOf(s1)) *
                     std::min({std::abs(s0), std::abs(s1), 0.5 * std::abs(p)});
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const GraphPoint& a = points[k];
        const GraphPoint& b = points[k + 1];
        const double h = b.x - a.x;
        if (h <= 0.0 || a.y == b.y) {
            out += 'L';
            appendPoint(out, b.x, b.y);
            continue;
        }
        out += 'C';
        // Hermite tangents become Bézier control points at a third of the piece width from each
        // end.
        appendPoint(out, a.x + h / 3.0, a.y + tangent[k] * h / 3.0);
        out += ' ';
        appendPoint(out, b.x - h / 3.0, b.y - tangent[k + 1] * h / 3.0);
        out += ' ';
        appendPoint(out, b.x, b.y);
    }
}

// Returns the graph as its own string, using the same drawing as the append form.
std::string warGraphSvg(const MapResult& map, const GraphColors& colors) {
    std::string out;
    appendWarGraphSvg(out, map, colors);
    return out;
}

std::string playerGraphSvg(const MapResult& map, const GraphColors& colors) {
    std::string out;
    appendPlayerGraphSvg(out, map, colors);
    return out;
}

void appendWarGraphSvg(std::string& out, const MapResult& map, const GraphColors& colors) {
    // Without a course or samples, series stays two null pointers, and the loops below skip them.
    const MapCourse* course = map.course.get();
    const bool hasSamples = course != nullptr && (!course->teamA.empty() || !course->teamB.empty());
    std::array<const CourseSeries*, 2> series{};
    if (hasSamples) {
        series = {&course->teamA, &course->teamB};
    }

    Extent extent;
    // The level's length is included, so the time axis reaches it even when sampling stopped
    // earlier.
    extent.time(map.levelSeconds);
    bool departures = false;
    for (const CourseSeries* s : series) {
        if (s == nullptr) {
            continue;
        }
        for (const WarSample& p : s->points) {
            extent.time(p.time);
            extent.frags(static_cast<double>(p.total()));
            extent.frags(p.frags);
            departures = departures || p.departed > 0;
        }
    }
    if (course != nullptr) {
        extent.frags(course->maxTeamTotal);
    }
    const Frame f = frameOf(extent);

    const std::string title = scoreTitle(map);
    // Three legend entries when someone departed, otherwise two; both fit in one row of three
    // columns.
    const double height = legendHeight(departures ? 3 : 2, 3);
    out.reserve(out.size() + (hasSamples ? 64 * 1024 : 4 * 1024));
    openSvg(out, "war-graph", height, title);
    appendAxes(out, f);

    const std::array<tk::Color, 2> teamColors = {colors.teamA, colors.teamB};
    const std::array<std::string, 2> names = {htmlText(map.teamAName), htmlText(map.teamBName)};
    std::vector<GraphPoint> points;
    out += "<g class=\"lines\">";
    for (std::size_t team = 0; team < series.size(); ++team) {
        const CourseSeries* s = series[team];
        if (s == nullptr || s->empty()) {
            continue;
        }
        const std::span<const WarSample> samples = s->points;
        points.clear();
        for (const WarSample& p : samples) {
            points.push_back({f.x(p.time), f.y(static_cast<double>(p.total()))});
        }
        // Team totals are drawn half a unit thicker than normal lines, and the present-player
        // lines half a unit thinner.
        openPath(out, teamColors[team], {}, kLineWidth + 0.5);
        appendSmoothPath(out, points);
        closePath(out, names[team]);
        // What the present players hold, from the point before the first
        // departure on.
        const auto first =
            std::ranges::find_if(samples, [](const WarSample& p) { return p.departed > 0; });
        if (first != samples.end()) {
            // The dashed line starts one sample before the first sample with departures, unless
            // that is the first sample.
            const auto from = first == samples.begin() ? first : first - 1;
            points.clear();
            for (auto it = from; it != samples.end(); ++it) {
                points.push_back({f.x(it->time), f.y(it->frags)});
            }
            openPath(out, teamColors[team], "6 4", kLineWidth - 0.5);
            appendSmoothPath(out, points);
            closePath(out, names[team] + " (present players)");
        }
    }
    out += "</g>";
    // Drawn over the empty plot, so the axes and legend still show the final totals.
    if (!hasSamples) {
        appendNoSamples(out);
    }

    out += "<g class=\"legend\">";
    const std::array<std::int64_t, 2> totals = {map.teamATotal, map.teamBTotal};
    // Team entries stand at x 64 and 364; the present-players entry stands at 664.
    for (std::size_t team = 0; team < 2; ++team) {
        std::string text = names[team] + " ";
        appendInt(text, totals[team]);
        appendLegend(out, kPlotLeft + 300.0 * static_cast<double>(team), kLegendTop,
                     teamColors[team], {}, text);
    }
    if (departures) {
        appendLegend(out, kPlotLeft + 600.0, kLegendTop, kNeutral, "6 4",
                     "frags of the present players");
    }
    out += "</g></svg>";
}

void appendPlayerGraphSvg(std::string& out, const MapResult& map, const GraphColors& colors) {
    const MapCourse* course = map.course.get();

    // The players team by team (A, B, neither), the best first, each with
    // its stroke: the first shades go to the players that matter most.
    struct Line {
        const PlayerResult* player;
        const CourseSeries* samples;
        std::size_t team;
        PlayerStroke stroke;
    };
    std::vector<Line> lines;
    Extent extent;
    extent.time(map.levelSeconds);
    if (course != nullptr) {
        // Map players and course series are paired by index, and only up to the shorter count;
        // players without a name are skipped.
        const std::size_t players = std::min(map.players.size(), course->players.size());
        for (std::size_t i = 0; i < players; ++i) {
            const PlayerResult& p = map.players[i];
            if (p.name.empty()) {
                continue;
            }
            lines.push_back({&p,
                             &course->players[i],
                             p.team == 0 || p.team == 1 ? static_cast<std::size_t>(p.team) : 2,
                             {}});
            extent.frags(p.frags);
            for (const WarSample& s : course->players[i].points) {
                extent.time(s.time);
                extent.frags(s.frags);
            }
        }
        extent.frags(course->maxPlayerFrags);
        // Sorts by group first, then by final frags, best first, so the first and most distinct
        // shades go to each team's leaders.
        std::ranges::stable_sort(lines, [](const Line& a, const Line& b) {
            return a.team != b.team ? a.team < b.team : a.player->frags > b.player->frags;
        });
        // Each group's size is the count passed to playerStroke, so a team's shades spread over
        // its own players; seen gives each player's index within the group.
        std::array<int, 3> perTeam{};
        for (const Line& line : lines) {
            ++perTeam[line.team];
        }
        std::array<int, 3> seen{};
        const std::array<tk::Color, 3> bases = {colors.teamA, colors.teamB, kNeutral};
        for (Line& line : lines) {
            line.stroke = playerStroke(bases[line.team], seen[line.team]++, perTeam[line.team]);
        }
    }
    const Frame f = frameOf(extent);

    constexpr std::size_t kColumns = 3;
    constexpr double kColumnWidth = (kPlotRight - kPlotLeft) / static_cast<double>(kColumns);
    std::string title;
    appendHtmlText(title, map.map);
    title += " \xE2\x80\x94 players";
    out.reserve(out.size() + 4 * 1024 + lines.size() * 12 * 1024);
    openSvg(out, "player-graph", legendHeight(lines.size(), kColumns), title);
    appendAxes(out, f);

    std::vector<GraphPoint> points;
    std::vector<std::string> names;
    names.reserve(lines.size());
    out += "<g class=\"lines\">";
    bool anySample = false;
    for (const Line& line : lines) {
        // A name is added for every line, even one without samples, so names[i] stays aligned with
        // lines[i] for the legend.
        names.push_back(htmlText(line.player->name));
        const std::span<const WarSample> samples = line.samples->points;
        if (samples.empty()) {
            continue;
        }
        anySample = true;
        points.clear();
        for (const WarSample& p : samples) {
            points.push_back({f.x(p.time), f.y(p.frags)});
        }
        openPath(out, line.stroke.color, line.stroke.dashes, kLineWidth);
        appendSmoothPath(out, points);
        closePath(out, names.back());
    }
    out += "</g>";
    if (!anySample) {
        appendNoSamples(out);
    }

    out += "<g class=\"legend\">";
    const std::size_t rows = std::max<std::size_t>((lines.size() + kColumns - 1) / kColumns, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = names[i] + " (";
        appendInt(text, lines[i].player->frags);
        text += ")";
        // Column by column, so a team's players stand together.
        const double x = kPlotLeft + kColumnWidth * static_cast<double>(i / rows);
        const double y = kLegendTop + kLegendRow * static_cast<double>(i % rows);
        appendLegend(out, x, y, lines[i].stroke.color, lines[i].stroke.dashes, text);
    }
    out += "</g></svg>";
}

} // namespace war
