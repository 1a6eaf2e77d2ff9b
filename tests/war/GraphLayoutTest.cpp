// The graphs' texts as the real font draws them: a legend of every player
// the war keeps stays inside the image, axis labels never run into each
// other, and the legend reads on the background.

#include "war/FontRasterizer.h"
#include "war/WarGraph.h"

#include "toolkit/RasterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A text drawn, with the box it takes.
struct Drawn {
    // The string as passed to the canvas; legendOf tells legend entries apart from other texts
    // only by how it ends.
    std::string text;
    // Taken from the draw origin with the current font's width and height, so a font change
    // between calls is reflected; for textRect it is cut to the clip.
    tk::Rect box;
    // The font colour in force at the call, which is the colour the text is drawn in and what the
    // contrast test checks.
    tk::Color color;
};

// Draws onto an image with the graphs' font, and notes the box of every text.
class MeasuringCanvas final : public tk::Canvas {
public:
    // The raster image draws with war::graphFont(), so the boxes measured here use the same font
    // the graph code measures with through textWidth and textHeight.
    MeasuringCanvas(int width, int height) : m_image(width, height, &war::graphFont()) {}

    // Each textRect and textOut call appends one entry in call order; the tests pick legend and
    // axis labels out of it.
    std::vector<Drawn> texts;

    void setFontColor(tk::Color c) override { m_image.setFontColor(c); }
    [[nodiscard]] tk::Color fontColor() const override { return m_image.fontColor(); }
    void setFont(std::string_view name, int sizePt, bool bold) override {
        m_image.setFont(name, sizePt, bold);
    }
    void setBrushColor(tk::Color c) override { m_image.setBrushColor(c); }
    [[nodiscard]] tk::Color brushColor() const override { return m_image.brushColor(); }
    void setPen(tk::Color c, tk::PenStyle style, int width) override {
        m_image.setPen(c, style, width);
    }
    void fillRect(const tk::Rect& r) override { m_image.fillRect(r); }
    void textRect(const tk::Rect& clip, int x, int y, std::string_view text) override {
        tk::Rect box = boxOf(x, y, text);
        // Intersection with the clip: a box from x 390 to 420 clipped at right 400 becomes 390 to
        // 400; a text wholly outside the clip leaves right at or below left, which inside()
        // rejects.
        box = {std::max(box.left, clip.left), std::max(box.top, clip.top),
               std::min(box.right, clip.right), std::min(box.bottom, clip.bottom)};
        // Recorded before drawing, with the same colour the drawing then uses.
        texts.push_back({std::string(text), box, m_image.fontColor()});
        m_image.textRect(clip, x, y, text);
    }
    void textOut(int x, int y, std::string_view text) override {
        texts.push_back({std::string(text), boxOf(x, y, text), m_image.fontColor()});
        m_image.textOut(x, y, text);
    }
    [[nodiscard]] int textWidth(std::string_view text) override { return m_image.textWidth(text); }
    [[nodiscard]] int textHeight(std::string_view text) override {
        return m_image.textHeight(text);
    }
    void moveTo(int x, int y) override { m_image.moveTo(x, y); }
    void lineTo(int x, int y) override { m_image.lineTo(x, y); }
    void drawImage(int x, int y, int index) override { m_image.drawImage(x, y, index); }

private:
    // Top-left origin plus the measured extent; no bearing or overhang is added.
    tk::Rect boxOf(int x, int y, std::string_view text) {
        return {x, y, x + m_image.textWidth(text), y + m_image.textHeight(text)};
    }
    tk::RasterCanvas m_image;
};

// Strict comparisons: a box ending at x 50 and one starting at 50 only touch and do not count as
// overlapping.
bool overlap(const tk::Rect& a, const tk::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Also requires a positive width, so a text clipped away entirely counts as outside.
bool inside(const tk::Rect& box, int width, int height) {
    return box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height &&
           box.right > box.left;
}

// An active war with team names and a level of 1199 seconds; each test adds the maxima and
// histories it needs.
war::WarRecord runningRecord() {
    war::WarRecord r;
    r.active = true;
    r.hostname = "Skarvell Test Server";
    r.gametype = "TeamGamePlus";
    r.map = "CTF-Face";
    r.teamAName = "Red";
    r.teamBName = "Blue";
    r.levelSeconds = 1199;
    return r;
}

// Legend lines end in " Frags)", as in "P0 (10 Frags)", and no other text is expected to.
std::vector<Drawn> legendOf(const std::vector<Drawn>& texts) {
    std::vector<Drawn> legend;
    std::ranges::copy_if(texts, std::back_inserter(legend),
                         [](const Drawn& d) { return d.text.ends_with(" Frags)"); });
    return legend;
}

// Compares each pair once, so n texts give n(n-1)/2 checks, and a failure names both texts.
void expectApart(const std::vector<Drawn>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t k = i + 1; k < texts.size(); ++k) {
            EXPECT_FALSE(overlap(texts[i].box, texts[k].box))
                << "\"" << texts[i].text << "\" and \"" << texts[k].text << "\"";
        }
    }
}

// As many players as the war keeps, with short names and with the longest
// a record holds, in the exported size, a small one and a large one.
TEST(GraphLayout, TheLegendOfEveryPlayerLiesInsideTheImageWithoutOverlapping) {
    const std::string cyrillic = "\xD0\x94\xD1\x80\xD1\x83\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0";
    for (const bool longNames : {false, true}) {
        for (const auto& [width, height] : {std::pair{400, 300}, {300, 200}, {800, 600}}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                         (longNames ? ", long names" : ""));
            war::WarRecord record = runningRecord();
            // The frag maximum that the players' totals of 100 plus their slot are drawn against.
            record.maxPlayerFrags = 120;
            for (int slot = 0; slot < war::kWarHistories; ++slot) {
                war::PlayerHistory& h = record.histories[static_cast<std::size_t>(slot)];
                // Long names are four copies of the multi-byte string plus "_" and the slot, so
                // every name differs and each is wide.
                h.name = longNames ? cyrillic + cyrillic + cyrillic + cyrillic + "_" +
                                         std::to_string(slot)
                                   : "Player" + std::to_string(slot);
                h.frags = 100 + slot;
                // Two samples per player, at time 0 and at the level's last second 1199, so each
                // line spans the whole level.
                h.samples.add({0, slot, 0});
                h.samples.add({0, 100 + slot, 1199});
            }
            MeasuringCanvas canvas(width, height);
            war::DrawPlayerGraph(canvas, width, height, record, war::GraphColors{});
            const std::vector<Drawn> legend = legendOf(canvas.texts);
            // One entry per history slot is required first; with fewer, the loops below would pass
            // on a partial legend.
            ASSERT_EQ(legend.size(), static_cast<std::size_t>(war::kWarHistories));
            for (const Drawn& entry : legend) {
                EXPECT_TRUE(inside(entry.box, width, height))
                    << entry.text << " at " << entry.box.left << "," << entry.box.top << " to "
                    << entry.box.right << "," << entry.box.bottom;
            }
            expectApart(legend);
        }
    }
}

// A label every 9 frags with totals past 250 ("279 270 261 ..." ran into
// each other), every 5 frags past 500, and minutes of a long level.
TEST(GraphLayout, AxisLabelsNeverRunIntoEachOther) {
    // Totals on both sides of the label step changes, up to one whose labels have six digits.
    for (const int total : {49, 250, 279, 300, 549, 1000, 2749, 100000}) {
        for (const int seconds : {599, 3599, 4 * 3600}) {
            SCOPED_TRACE(std::to_string(total) + " frags, " + std::to_string(seconds) + " s");
            war::WarRecord record = runningRecord();
            record.maxTeamTotal = total;
            record.levelSeconds = seconds;
            MeasuringCanvas canvas(400, 300);
            war::DrawWarGraph(canvas, 400, 300, record, war::GraphColors{});
            std::vector<Drawn> fragLabels;
            std::vector<Drawn> timeLabels;
            for (const Drawn& d : canvas.texts) {
                // In the 400 x 300 image frag labels are told by a left edge at x 202 and time
                // labels by a top at y 285; a layout change in DrawWarGraph moves them and empties
                // these lists.
                if (d.box.left == 202) {
                    fragLabels.push_back(d);
                } else if (d.box.top == 285) {
                    timeLabels.push_back(d);
                }
            }
            // At least two frag labels and one time label, so that the front, back and overlap
            // checks have something to compare.
            ASSERT_GE(fragLabels.size(), 2U);
            ASSERT_GE(timeLabels.size(), 1U);
            EXPECT_EQ(fragLabels.front().text, "0");
            // stoll parses the last label, which for a total of 100000 is at least six digits.
            EXPECT_GE(std::stoll(fragLabels.back().text), total) << "the labels reach the top";
            expectApart(fragLabels);
            expectApart(timeLabels);
        }
    }
}

// WCAG's contrast of two colours, 1 to 21.
double contrast(tk::Color a, tk::Color b) {
    // Relative luminance: each channel is linearised and then weighted, giving 0 for black and 1
    // for white.
    const auto luminance = [](tk::Color c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(tk::redOf(c)) + 0.7152 * channel(tk::greenOf(c)) +
               0.0722 * channel(tk::blueOf(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 terms keep a black colour from dividing by zero; white on black gives 1.05 / 0.05 =
    // 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The player palette's yellow, lime, aqua, silver and white on the white
// background: the legend takes a shade of each that reads; the lines keep
// the configured colours, and colours that read stay as they are.
TEST(GraphLayout, TheLegendReadsOnTheBackground) {
    // Eight colours for the first eight slots; white, for one, can never reach 3:1 on the white
    // background, so its legend must take another shade.
    const tk::Color palette[] = {0x0000FF, 0x008000, 0x00FFFF, 0x00FF00,
                                 0xFFFF00, 0xC0C0C0, 0xFFFFFF, 0xE1FFFF};
    for (const tk::Color background : {tk::colors::kWhite, tk::colors::kBlack}) {
        SCOPED_TRACE(background == tk::colors::kWhite ? "white" : "black");
        war::GraphColors colors;
        colors.background = background;
        war::WarRecord record = runningRecord();
        // Every player ends at 10 frags, equal to this maximum.
        record.maxPlayerFrags = 10;
        for (std::size_t slot = 0; slot < std::size(palette); ++slot) {
            colors.player[slot] = palette[slot];
            record.histories[slot].name = "P" + std::to_string(slot);
            record.histories[slot].samples.add({0, 0, 0});
            record.histories[slot].samples.add({0, 10, 1199});
        }
        MeasuringCanvas canvas(400, 300);
        war::DrawPlayerGraph(canvas, 400, 300, record, colors);
        const std::vector<Drawn> legend = legendOf(canvas.texts);
        // The legend is expected to be drawn in slot order, so entry i pairs with palette colour
        // i.
        ASSERT_EQ(legend.size(), std::size(palette));
        for (std::size_t slot = 0; slot < legend.size(); ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_GE(contrast(legend[slot].color, background), 3.0);
            // Only colours that already reach 3:1 must be kept unchanged; any other may take
            // whatever shade reaches the threshold.
            if (contrast(palette[slot], background) >= 3.0) {
                EXPECT_EQ(legend[slot].color, palette[slot]);
            }
        }
    }
}

} // namespace
