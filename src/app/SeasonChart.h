#pragma once

#include "app/SeasonRows.h"
#include "toolkit/Canvas.h"

namespace app {

// Draws the chart on a surface of width x height pixels: its title, a line
// through its points (oldest war on the left, each war one step to the
// right) with a mark on each, the zero line dotted, the highest and lowest
// value on the left and the first and last war's day below. Without points
// it says so.
void drawChart(tk::Canvas& canvas, int width, int height, const Chart& chart);

} // namespace app
