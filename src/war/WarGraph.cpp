#include "war/WarGraph.h"

#include "settings/SettingsBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

namespace war {

namespace {

// The time axis lies this far above the bottom edge.
constexpr int kBaseLine = 20;
// Pixel coordinates are kept within this distance of the image, so that
// absurd figures from a server draw off the image instead of overflowing.
constexpr double kFarPixel = 1'000'000.0;
constexpr const char* kFontName = "Verdana";
constexpr int kTitleSize = 8;
constexpr int kTickSize = 6;

// A real number of pixels, truncated toward zero.
int toPixel(double value) {
    return static_cast<int>(std::clamp(value, -kFarPixel, kFarPixel));
}

// Pixels per second of level time and per frag: one pixel per second at
// most, two pixels per frag at most.
struct Scales {
    double x = 0.0;
    double y = 0.0;
};

Scales scalesFor(int width, int height, std::int32_t levelSeconds, std::int32_t maxFrags) {
    const double seconds = static_cast<double>(std::max(levelSeconds, 0)) + 1.0;
    const double frags = static_cast<double>(std::max(maxFrags, 0)) + 1.0;
    Scales s;
    s.x = std::clamp(width / seconds, 0.0, 1.0);
    s.y = std::clamp((height - 25) / frags, 0.0, 2.0);
    return s;
}

struct Point {
    int x;
    int y;
};

Point pointOf(int height, const Scales& s, std::int64_t time, std::int64_t frags) {
    const int x = toPixel(static_cast<double>(time) * s.x);
    const int y = toPixel(static_cast<double>(height - kBaseLine) -
                          std::trunc(static_cast<double>(frags) * s.y));
    return {x, y};
}

void segment(tk::Canvas& canvas, Point a, Point b) {
    canvas.moveTo(a.x, a.y);
    canvas.lineTo(b.x, b.y);
}

// The colour value plus 100 as a number: its red component rises, with a
// carry into green past 255.
tk::Color lighter(tk::Color c) {
    return static_cast<tk::Color>(static_cast<std::uint32_t>(c) + 100U);
}

void drawFrame(tk::Canvas& canvas, int width, int height, const GraphColors& colors) {
    canvas.setBrushColor(colors.background);
    canvas.fillRect(tk::Rect{0, 0, width, height});
    canvas.setPen(colors.grid, tk::PenStyle::Solid, 1);
    canvas.moveTo(0, height - kBaseLine);
    canvas.lineTo(width, height - kBaseLine);
    canvas.moveTo(width / 2, 0);
    canvas.lineTo(width / 2, height);
    canvas.setFont(kFontName, kTitleSize, false);
}

// How many ticks of `pixels` apart one label spans: labels of `extent`
// pixels (height or width) go on every such tick, so that no two touch. A
// tick's place is truncated, so two ticks may lie a pixel nearer.
std::int64_t ticksPerLabel(double pixels, int extent) {
    if (pixels <= 0.0) {
        return 1;
    }
    const double ticks = std::ceil((static_cast<double>(extent) + 1.0) / pixels);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(ticks, 1e9)));
}

// A tick every minute of level time, labelled with the minutes. On a level
// so long that minutes lie less than a pixel apart, the ticks step whole
// minutes at least one pixel apart, so their number stays bounded; where
// labels would touch, only every so many ticks is labelled.
void drawTimeTicks(tk::Canvas& canvas, int height, std::int32_t levelSeconds, const Scales& s,
                   const GraphColors& colors) {
    canvas.setPen(colors.grid, tk::PenStyle::Solid, 1);
    canvas.setFontColor(colors.font);
    constexpr std::int64_t kMinute = 60;
    std::int64_t step = kMinute;
    if (kMinute * s.x < 1.0) {
        step = s.x > 0.0 ? kMinute * static_cast<std::int64_t>(std::ceil(1.0 / (kMinute * s.x)))
                         : static_cast<std::int64_t>(std::max(levelSeconds, 0)) + 1;
    }
    // The widest label is the last one's number of digits.
    const int widest = canvas.textWidth(std::to_string(std::max(levelSeconds, 0) / kMinute));
    const std::int64_t labelEvery = ticksPerLabel(static_cast<double>(step) * s.x, widest);
    std::int64_t tick = 0;
    for (std::int64_t t = 0; t <= levelSeconds; t += step, ++tick) {
        const int x = toPixel(static_cast<double>(t) * s.x);
        canvas.moveTo(x, height - 22);
        canvas.lineTo(x, height - 18);
        if (tick % labelEvery == 0) {
            canvas.textOut(x - 5, height - 15, std::to_string(t / kMinute));
        }
    }
}

// Ticks on the frag axis every 10 x y-scale frags (fraction dropped), as
// long as they do not pass the maximum plus 10 x y-scale. Below a scale of
// 0.1 that step would be 0 and never advance: it is raised to the frags of
// ten pixels, and the ticks go on to the maximum plus that step, so the
// labels keep advancing, reach the maximum and stay few. Where the ticks
// lie closer than a label is high (from a total of about 250 in a
// 300-pixel image), only every so many ticks is labelled, up to the first
// label at the maximum or above.
void drawFragTicks(tk::Canvas& canvas, int width, int height, std::int32_t maxFrags,
                   const Scales& s, const GraphColors& colors) {
    canvas.setPen(colors.grid, tk::PenStyle::Solid, 1);
    canvas.setFontColor(colors.font);
    const std::int64_t top = std::max(maxFrags, 0);
    auto step = static_cast<std::int64_t>(10.0 * s.y);
    if (step < 1) {
        step = s.y > 0.0 ? static_cast<std::int64_t>(std::ceil(10.0 / s.y)) : top + 1;
    }
    const double limit = static_cast<double>(top) + std::max(10.0 * s.y, static_cast<double>(step));
    const int axis = width / 2;
    const std::int64_t labelEvery =
        ticksPerLabel(static_cast<double>(step) * s.y, canvas.textHeight("0"));
    // Ticks go on past the limit to the first label at the maximum or above.
    std::int64_t tick = 0;
    std::int64_t lastLabel = -1;
    for (std::int64_t v = 0; static_cast<double>(v) <= limit || lastLabel < top;
         v += step, ++tick) {
        const int y = pointOf(height, s, 0, v).y;
        canvas.moveTo(axis - 2, y);
        canvas.lineTo(axis + 2, y);
        if (tick % labelEvery == 0) {
            canvas.textOut(axis + 2, y - 5, std::to_string(v));
            lastLabel = v;
        }
    }
}

// A team's course: its total, and where players had left, the present
// players' frags dotted.
void drawTeamLine(tk::Canvas& canvas, int height, const Scales& s, const SampleSeries& series,
                  tk::Color color) {
    const std::span<const WarSample> points = series.view();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const WarSample& a = points[i - 1];
        const WarSample& b = points[i];
        canvas.setPen(color, tk::PenStyle::Solid, 1);
        segment(canvas, pointOf(height, s, a.time, a.total()),
                pointOf(height, s, b.time, b.total()));
        if (a.departed > 0) {
            canvas.setPen(lighter(color), tk::PenStyle::Dot, 1);
            segment(canvas, pointOf(height, s, a.time, a.frags),
                    pointOf(height, s, b.time, b.frags));
        }
    }
}

// A player's course, in the order the samples were taken.
void drawPlayerLine(tk::Canvas& canvas, int height, const Scales& s, const PlayerHistory& history) {
    const std::span<const WarSample> points = history.samples.view();
    for (std::size_t i = 1; i < points.size(); ++i) {
        segment(canvas, pointOf(height, s, points[i - 1].time, points[i - 1].total()),
                pointOf(height, s, points[i].time, points[i].total()));
    }
}

// The team names in their colours: team B's at x 50 as ever when team A's
// leaves room for it, otherwise right after team A's; when both do not fit
// on the line, team B's goes onto a line of its own and the texts below move
// down. Returns how far the texts below move.
int drawTeamNames(tk::Canvas& canvas, int width, const WarRecord& record,
                  const GraphColors& colors) {
    constexpr int kLeft = 10;
    constexpr int kTeamBLeft = 50;
    constexpr int kGap = 10;
    constexpr int kLine = 15;
    canvas.setFontColor(colors.teamA);
    canvas.textOut(kLeft, 10, record.teamAName.view());
    const int widthA = record.teamAName.empty() ? 0 : canvas.textWidth(record.teamAName.view());
    const int widthB = canvas.textWidth(record.teamBName.view());
    int xB = std::max(kTeamBLeft, kLeft + widthA + kGap);
    int yB = 10;
    if (widthA > 0 && xB + widthB > width && kLeft + widthA + kGap > kTeamBLeft) {
        xB = kLeft;
        yB = 10 + kLine;
    }
    canvas.setFontColor(colors.teamB);
    canvas.textOut(xB, yB, record.teamBName.view());
    return yB - 10;
}

// The relative luminance of a colour (sRGB), 0 for black to 1 for white.
double luminance(tk::Color c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(tk::redOf(c)) + 0.7152 * channel(tk::greenOf(c)) +
           0.0722 * channel(tk::blueOf(c));
}

double contrast(tk::Color a, tk::Color b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A player's colour for his legend text: as it is where it reads on the
// background (a contrast of 3 to 1), otherwise the nearest shade of it,
// towards black on a light background and towards white on a dark one,
// that does. Yellow or light green on white become olive or green.
tk::Color readableOn(tk::Color color, tk::Color background) {
    constexpr double kReadable = 3.0;
    if (contrast(color, background) >= kReadable) {
        return color;
    }
    const int target = luminance(background) > 0.18 ? 0 : 255;
    tk::Color shade = color;
    for (int step = 1; step <= 20 && contrast(shade, background) < kReadable; ++step) {
        const auto mix = [&](int channel) { return channel + (target - channel) * step / 20; };
        shade = tk::rgb(mix(tk::redOf(color)), mix(tk::greenOf(color)), mix(tk::blueOf(color)));
    }
    return shade;
}

std::string legendText(const PlayerHistory& history) {
    return history.name.str() + " (" + std::to_string(history.frags) + " Frags)";
}

// Where the legend's lines go: one below the other 10 pixels apart from the
// top, as long as they fit above the time axis, then in columns side by
// side; where the columns are too wide for the image, in a smaller font,
// and at the smallest, each text cut to its column.
struct LegendLayout {
    int sizePt = kTickSize;
    int row = 10;     // pixels from one line to the next
    int rows = 1;     // lines per column
    int column = 0;   // pixels from one column to the next
    bool cut = false; // texts are clipped to their column
};

LegendLayout legendLayout(tk::Canvas& canvas, int width, int height, const WarRecord& record) {
    constexpr int kLeft = 10;
    constexpr int kGap = 10;
    constexpr int kSmallestPt = 4;
    std::size_t entries = 0; // up to the last slot in use: a slot's place stays its own
    for (std::size_t slot = 0; slot < record.histories.size(); ++slot) {
        if (!record.histories[slot].name.empty()) {
            entries = slot + 1;
        }
    }
    LegendLayout layout;
    for (int sizePt = kTickSize; sizePt >= kSmallestPt; --sizePt) {
        canvas.setFont(kFontName, sizePt, false);
        const int line = std::max(1, canvas.textHeight("Frags"));
        layout.sizePt = sizePt;
        layout.row = sizePt == kTickSize ? std::max(10, line) : line;
        layout.rows = std::max(1, (height - kBaseLine - line) / layout.row + 1);
        const auto columns =
            static_cast<int>((entries + static_cast<std::size_t>(layout.rows) - 1) /
                             static_cast<std::size_t>(layout.rows));
        int widest = 0;
        for (const PlayerHistory& history : record.histories) {
            if (!history.name.empty()) {
                widest = std::max(widest, canvas.textWidth(legendText(history)));
            }
        }
        layout.column = widest + kGap;
        if (columns <= 1 || kLeft + columns * layout.column - kGap <= width) {
            layout.cut = false;
            return layout;
        }
        layout.column = std::max(1, (width - kLeft) / columns);
        layout.cut = true;
    }
    return layout;
}

void drawLegend(tk::Canvas& canvas, int width, int height, const WarRecord& record,
                const GraphColors& colors) {
    constexpr int kLeft = 10;
    constexpr int kGap = 10;
    const LegendLayout layout = legendLayout(canvas, width, height, record);
    canvas.setFont(kFontName, layout.sizePt, false);
    for (std::size_t slot = 0; slot < record.histories.size(); ++slot) {
        const PlayerHistory& history = record.histories[slot];
        if (history.name.empty()) {
            continue;
        }
        const int index = static_cast<int>(slot);
        const int x = kLeft + index / layout.rows * layout.column;
        const int y = index % layout.rows * layout.row;
        canvas.setFontColor(
            readableOn(colors.player[slot % colors.player.size()], colors.background));
        if (layout.cut) {
            const int right = std::min(width, x + layout.column - kGap / 2);
            canvas.textRect(tk::Rect{x, y, right, y + layout.row}, x, y, legendText(history));
        } else {
            canvas.textOut(x, y, legendText(history));
        }
    }
}

} // namespace

GraphColors graphColorsOf(const cfg::SettingsBlock& settings) {
    GraphColors c;
    c.background = settings.Background;
    c.grid = settings.Grid;
    c.font = settings.Font;
    c.teamA = settings.TeamA;
    c.teamB = settings.TeamB;
    c.player = settings.Player;
    return c;
}

bool graphShows(const WarRecord& record) {
    return record.active || record.finished;
}

void DrawWarGraph(tk::Canvas& canvas, int width, int height, const WarRecord& record,
                  const GraphColors& colors) {
    drawFrame(canvas, width, height, colors);
    if (!graphShows(record)) {
        return;
    }
    const Scales s = scalesFor(width, height, record.levelSeconds, record.maxTeamTotal);

    canvas.setFont(kFontName, kTitleSize, true);
    const int down = drawTeamNames(canvas, width, record, colors);
    canvas.setFontColor(colors.font);
    canvas.textOut(10, 25 + down, record.hostname.view());
    canvas.textOut(10, 40 + down, record.gametype.view());
    canvas.textOut(10, 55 + down, record.map.view());

    canvas.setFont(kFontName, kTickSize, false);
    drawTimeTicks(canvas, height, record.levelSeconds, s, colors);
    drawFragTicks(canvas, width, height, record.maxTeamTotal, s, colors);

    drawTeamLine(canvas, height, s, record.redSeries, colors.teamA);
    drawTeamLine(canvas, height, s, record.blueSeries, colors.teamB);
}

void DrawPlayerGraph(tk::Canvas& canvas, int width, int height, const WarRecord& record,
                     const GraphColors& colors) {
    drawFrame(canvas, width, height, colors);
    if (!graphShows(record)) {
        return;
    }
    const Scales s = scalesFor(width, height, record.levelSeconds, record.maxPlayerFrags);

    canvas.setFont(kFontName, kTickSize, false);
    drawTimeTicks(canvas, height, record.levelSeconds, s, colors);
    drawFragTicks(canvas, width, height, record.maxPlayerFrags, s, colors);

    for (std::size_t slot = 0; slot < record.histories.size(); ++slot) {
        const PlayerHistory& history = record.histories[slot];
        if (history.name.empty()) {
            continue;
        }
        canvas.setPen(colors.player[slot % colors.player.size()], tk::PenStyle::Solid, 1);
        drawPlayerLine(canvas, height, s, history);
    }
    // Over the lines, so that every name reads.
    drawLegend(canvas, width, height, record, colors);
}

} // namespace war
