#pragma once

#include "toolkit/Color.h"
#include "war/WarGraph.h"
#include "war/WarNight.h"

#include <span>
#include <string>
#include <string_view>

namespace war {

// The graphs of a map for the war report, as inline SVG elements: a title,
// the time axis in minutes at the bottom and the frag axis at the left, both
// from where the figures start, grid lines, smooth lines and a legend below.
// Texts are escaped. A map without its record, or without samples, shows
// the axes and says so.
//
// The war graph: one line per team in its colour (the total with the frags
// of players who left) and, from a team's first departure on, a dashed line
// of what its present players hold; the legend gives the team names and
// final totals, the title the map and the final score.
[[nodiscard]] std::string warGraphSvg(const MapResult& map, const GraphColors& colors);
// The player graph: one line per player in a shade of his team's colour.
[[nodiscard]] std::string playerGraphSvg(const MapResult& map, const GraphColors& colors);
// Both appended to a page being written.
void appendWarGraphSvg(std::string& out, const MapResult& map, const GraphColors& colors);
void appendPlayerGraphSvg(std::string& out, const MapResult& map, const GraphColors& colors);

// How a player's line is told from his team mates': a colour of the team's
// family (its hue turned a little, lighter or darker) and a dash pattern
// ("" for a solid line) once the shades of one team run short.
struct PlayerStroke {
    tk::Color color = 0;
    std::string_view dashes;
};

// The stroke of the index-th of count players of a team drawn in teamColor.
[[nodiscard]] PlayerStroke playerStroke(tk::Color teamColor, int index, int count);

// "#RRGGBB"
[[nodiscard]] std::string cssColor(tk::Color c);

struct GraphPoint {
    double x = 0.0;
    double y = 0.0;
};

// An SVG path through the points ("M x y C x1 y1 x2 y2 x y ..."), smoothed
// by monotone cubic interpolation along x, so the curve never swings above
// or below its two neighbouring points. Points that do not move right are
// joined by straight segments. One point gives a dot; none, an empty text.
void appendSmoothPath(std::string& out, std::span<const GraphPoint> points);

} // namespace war
