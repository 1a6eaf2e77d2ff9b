/*
 * Paints a season chart onto a canvas: a white background and the title, then either a note that
 * there are no points or a plotted line. The vertical range is taken from the points and always
 * includes zero. The horizontal position is each point's index, not its time. The chart text
 * depends on oneDecimal and season::dateOf for the axis labels.
 */
#include "app/SeasonChart.h"

#include "season/SeasonText.h"
#include "toolkit/Color.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr tk::Color kLine = tk::colors::kNavy;
constexpr tk::Color kAxis = tk::colors::kSilver;
// Pixel gap kept around the chart's edges and between the labels and the plot.
constexpr int kMargin = 6;
// Half-size of each point's mark, so each mark is a square of 2 * kMark + 1 pixels.
constexpr int kMark = 2;

} // namespace

void drawChart(tk::Canvas& canvas, int width, int height, const Chart& chart) {
    canvas.setBrushColor(tk::colors::kWhite);
    canvas.fillRect({0, 0, width, height});
    canvas.setFont("Sans", 8, false);
    canvas.setFontColor(tk::colors::kBlack);
    const tk::Rect all{0, 0, width, height};
    // The height of one text line, used to place the plot below the title and to keep room for the
    // dates under it.
    const int line = canvas.textHeight("Ag");
    canvas.textRect(all, kMargin, kMargin, chart.title);
    if (chart.points.empty()) {
        canvas.textRect(all, kMargin, kMargin + line + 4, "No wars to show.");
        return;
    }

    // Both bounds start at zero, so zero is always in range: values 3 and 5 give a scale from 0 to
    // 5.
    double low = 0;
    double high = 0;
    for (const ChartPoint& p : chart.points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // A flat range would divide by zero in yOf; all points at 0 give the scale 0 to 1.
    if (high - low < 1e-9) {
        high = low + 1;
    }
    const std::string highText = oneDecimal(high);
    const std::string lowText = oneDecimal(low);
    // The wider of the two value labels sets how far right the plot starts.
    const int labels = std::max(canvas.textWidth(highText), canvas.textWidth(lowText));
    const tk::Rect plot{kMargin + labels + 4, kMargin + line + 6, width - kMargin,
                        height - kMargin - line - 4};
    if (plot.width() < 8 || plot.height() < 8) {
        return; // too small to draw a line in
    }
    // The lowest value maps to the plot's bottom and the highest to one plot height above it. With
    // 0 to 5 over 100 pixels, the value 3 lands 60 pixels above the bottom.
    const auto yOf = [&](double v) {
        return plot.bottom -
               static_cast<int>(std::lround((v - low) / (high - low) * plot.height()));
    };
    const std::size_t n = chart.points.size();
    // A single point sits in the middle. Otherwise the points spread evenly from edge to edge: 3
    // points over 100 pixels fall at 0, 50 and 100 from the left.
    const auto xOf = [&](std::size_t i) {
        return n == 1 ? plot.left + plot.width() / 2
                      : plot.left +
                            static_cast<int>(i * static_cast<std::size_t>(plot.width()) / (n - 1));
    };

    canvas.setPen(kAxis, tk::PenStyle::Solid, 1);
    canvas.moveTo(plot.left, plot.top);
    canvas.lineTo(plot.left, plot.bottom);
    canvas.lineTo(plot.right, plot.bottom);
    // The zero line is only drawn for negative values, since otherwise zero is the bottom axis.
    if (low < 0) {
        canvas.setPen(kAxis, tk::PenStyle::Dot, 1);
        canvas.moveTo(plot.left, yOf(0));
        canvas.lineTo(plot.right, yOf(0));
    }
    canvas.textRect(all, kMargin, plot.top - line / 2, highText);
    canvas.textRect(all, kMargin, plot.bottom - line / 2, lowText);
    const std::string first = season::dateOf(chart.points.front().at);
    const std::string last = season::dateOf(chart.points.back().at);
    canvas.textRect(all, plot.left, plot.bottom + 2, first);
    // A single point has only one day, already shown at the left.
    if (n > 1) {
        canvas.textRect(all, plot.right - canvas.textWidth(last), plot.bottom + 2, last);
    }

    canvas.setPen(kLine, tk::PenStyle::Solid, 2);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = xOf(i);
        const int y = yOf(chart.points[i].value);
        if (i == 0) {
            canvas.moveTo(x, y);
        } else {
            canvas.lineTo(x, y);
        }
    }
    canvas.setBrushColor(kLine);
    // The marks are drawn in a second pass so that they sit on top of the line.
    for (std::size_t i = 0; i < n; ++i) {
        const int x = xOf(i);
        const int y = yOf(chart.points[i].value);
        canvas.fillRect({x - kMark, y - kMark, x + kMark + 1, y + kMark + 1});
    }
}

} // namespace app
