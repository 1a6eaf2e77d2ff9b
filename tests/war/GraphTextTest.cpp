// The text of the saved graphs: drawn with a real font, so that names in any
// script read back from the GIF are the font's glyphs and not boxes; where
// the font files are found; and an export without its font.

#include "war/FontFiles.h"
#include "war/FontRasterizer.h"
#include "war/GraphExport.h"
#include "war/WarGraph.h"

#include "DecodedGif.h"
#include "support/TempFolder.h"
#include "toolkit/RasterCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using testing_war::decode;

// U+10FFFD, a private character no font has: it shows as the face's box.
constexpr std::string_view kNoGlyph = "\xF4\x8F\xBF\xBD";
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr tk::Color kNameColor = tk::rgb(200, 0, 40);

tk::FontSpec fontOf(int points, bool bold) {
    return {"Verdana", tk::RasterCanvas::pixelsOfPoints(points), bold};
}

bool sameMask(const tk::CoverageMask& a, const tk::CoverageMask& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.coverage == b.coverage;
}

TEST(GraphFont, DrawsLatinAndCyrillicLettersAndChineseFromAFallbackFaceNotAsBoxes) {
    war::FontRasterizer& font = war::graphFont();
    EXPECT_EQ(font.takeProblem(), std::nullopt);
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "normal");
        const tk::FontSpec fontSpec = fontOf(8, bold);
        const tk::CoverageMask box = font.render(fontSpec, U"\U0010FFFD");
        EXPECT_GT(box.width, 0) << "a character without a glyph shows as a box";
        std::vector<std::u32string> letters = {U"\u00F6", U"\u00DF", U"\u00C9",
                                               U"\u0141", U"\u0418", U"\u0436"};
#ifndef _WIN32 // Windows lends Chinese from its own faces (msyh.ttc ...), which Wine has not
        letters.push_back(U"\u738B");
#endif
        for (const std::u32string& letter : letters) {
            SCOPED_TRACE(static_cast<int>(letter[0]));
            const tk::CoverageMask glyph = font.render(fontSpec, letter);
            EXPECT_GT(glyph.width, 0);
            EXPECT_FALSE(sameMask(glyph, box));
        }
    }
}

TEST(GraphFont, MeasuresLinesAsTheScreenDoes) {
    war::FontRasterizer& font = war::graphFont();
    const tk::FontSpec names = fontOf(8, false);
    // Verdana 8 pt on screen is 13 pixels high; DejaVu Sans is close to it.
    EXPECT_GE(font.lineHeight(names), 12);
    EXPECT_LE(font.lineHeight(names), 14);
    EXPECT_LT(font.lineHeight(fontOf(6, false)), font.lineHeight(names));

    const int width = font.textWidth(names, U"Bj\u00F6rn");
    EXPECT_GT(width, font.textWidth(names, U"Bj"));
    EXPECT_LT(font.textWidth(fontOf(6, false), U"Bj\u00F6rn"), width);
    EXPECT_GT(font.textWidth(fontOf(8, true), U"Bj\u00F6rn"), width);
    // Control characters take no room.
    EXPECT_EQ(font.textWidth(names, U"Bj\t\u0085\u00F6rn"), width);
    EXPECT_EQ(font.textWidth(names, U""), 0);
    EXPECT_EQ(font.render(names, U"\t").width, 0);

    // The glyphs stand in the line's cell, whose top-left is the origin.
    const tk::CoverageMask hg = font.render(names, U"Hg");
    EXPECT_GE(hg.left, 0);
    EXPECT_GE(hg.top, 0);
    EXPECT_LE(hg.top + hg.height, font.lineHeight(names));
    EXPECT_LE(hg.left + hg.width, font.textWidth(names, U"Hg") + 1);
}

war::WarRecord warWithOnePlayer(std::string_view name) {
    war::WarRecord r;
    r.active = true;
    r.levelSeconds = 300;
    r.maxTeamTotal = 30;
    r.maxPlayerFrags = 12;
    for (int i = 0; i < 6; ++i) {
        r.histories[0].samples.add({0, 2 * i, 60 * i});
    }
    r.histories[0].name = name;
    r.histories[0].frags = 10;
    return r;
}

war::GraphExportOptions optionsFor(const fake::TempFolder& folder) {
    war::GraphExportOptions options;
    options.folder = folder.path();
    options.width = kWidth;
    options.height = kHeight;
    options.colors.player.fill(tk::colors::kSilver);
    options.colors.player[0] = kNameColor;
    return options;
}

// The top left of the player graph, where the first player's name stands
// and nothing else is drawn: left of the frag axis, above the lines.
struct Area {
    int right = kWidth / 2;
    int bottom = 20;
};

std::vector<tk::Color> areaOf(const std::vector<tk::Color>& pixels) {
    const Area area;
    std::vector<tk::Color> out;
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            out.push_back(pixels[static_cast<std::size_t>(y * kWidth + x)]);
        }
    }
    return out;
}

// The first player's line of the legend as the font draws it, at (10, 0) in
// the names' font (size 6, normal): its coverage in quarters of the name's
// colour over the background.
std::vector<tk::Color> legendDrawnByTheFont(std::u32string_view name) {
    const tk::CoverageMask mask =
        war::graphFont().render(fontOf(6, false), std::u32string(name) + U" (10 Frags)");
    const Area area;
    std::vector<tk::Color> out;
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            const int quarters = (mask.at(x - 10, y) * 4 + 127) / 255;
            const auto mix = [&](int under, int over) {
                return (under * (4 - quarters) + over * quarters + 2) / 4;
            };
            out.push_back(tk::rgb(mix(255, tk::redOf(kNameColor)),
                                  mix(255, tk::greenOf(kNameColor)),
                                  mix(255, tk::blueOf(kNameColor))));
        }
    }
    return out;
}

// The legend's area of the player graph saved for a player of this name.
std::vector<tk::Color> savedLegend(std::string_view name) {
    fake::TempFolder folder;
    EXPECT_EQ(war::exportGraphs(warWithOnePlayer(name), optionsFor(folder)), std::nullopt);
    const testing_war::DecodedGif gif = decode(folder.file("playerstats.gif"));
    EXPECT_EQ(gif.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    if (gif.pixels.size() != static_cast<std::size_t>(kWidth * kHeight)) {
        return {};
    }
    return areaOf(gif.pixels);
}

TEST(GraphExport, NamesInUtf8OrLatin1AreReadBackFromTheGifAsTheFontDrawsThem) {
    struct Case {
        const char* what;
        std::string bytes;    // the name as the server sent it
        std::u32string shown; // its characters
        std::u32string boxed; // with boxes for its letters beyond ASCII
    };
    std::vector<Case> cases = {
        {"Bjoern in UTF-8", "Bj\xC3\xB6rn", U"Bj\u00F6rn", U"Bj\U0010FFFDrn"},
        {"Bjoern in Latin-1", "Bj\xF6rn", U"Bj\u00F6rn", U"Bj\U0010FFFDrn"},
        {"Strauss in UTF-8", "Strau\xC3\x9F", U"Strau\u00DF", U"Strau\U0010FFFD"},
        {"Strauss in Latin-1", "Strau\xDF", U"Strau\u00DF", U"Strau\U0010FFFD"},
        {"Ivan in Cyrillic", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", U"\u0418\u0432\u0430\u043D",
         U"\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"},
    };
#ifndef _WIN32 // Windows lends Chinese from its own faces (msyh.ttc ...), which Wine has not
    cases.push_back({"Chinese", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", U"\u738B\u5C0F\u660E",
                     U"\U0010FFFD\U0010FFFD\U0010FFFD"});
#endif
    const std::vector<tk::Color> blank(static_cast<std::size_t>(Area{}.right * Area{}.bottom),
                                       tk::colors::kWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<tk::Color> saved = savedLegend(c.bytes);
        const std::vector<tk::Color> drawn = legendDrawnByTheFont(c.shown);
        EXPECT_NE(drawn, blank);
        EXPECT_TRUE(saved == drawn) << "the saved name is not the font's drawing of it";
        EXPECT_FALSE(saved == legendDrawnByTheFont(c.boxed)) << "the name shows as boxes";
    }
}

TEST(GraphExport, ANameOfCharactersNoFontHasIsToldApartFromLetters) {
    // The comparison above sees boxes: four characters without a glyph are
    // saved as four boxes, which are not four Cyrillic letters.
    const std::string noGlyphs = std::string(kNoGlyph) + std::string(kNoGlyph) +
                                 std::string(kNoGlyph) + std::string(kNoGlyph);
    const std::vector<tk::Color> saved = savedLegend(noGlyphs);
    EXPECT_TRUE(saved == legendDrawnByTheFont(U"\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"));
    EXPECT_FALSE(saved == legendDrawnByTheFont(U"\u0418\u0432\u0430\u043D"));
}

TEST(GraphExport, WithoutItsFontTheGraphsAreSavedWithoutTextAndTheProblemIsToldOnce) {
    struct Case {
        const char* what;
        std::string fontFile; // in the test's folder
        std::string content;  // empty: no file
        const char* reason;
    };
    const Case cases[] = {
        {"no font file", "DejaVuSans.ttf", "", "No such file or directory"},
        {"a file that is no font", "Broken.ttf", "not a font at all", "unknown file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::TempFolder folder;
        const std::string path = folder.file(c.fontFile).string();
        if (!c.content.empty()) {
            fake::writeFile(path, c.content);
        }
        war::FontRasterizer font(war::FontFiles{path, "", {}});
        war::GraphExportOptions options = optionsFor(folder);
        options.font = &font;
        const war::WarRecord record = warWithOnePlayer("Bj\xC3\xB6rn");

        const auto told = war::exportGraphs(record, options);
        ASSERT_TRUE(told.has_value());
        EXPECT_NE(told->find(path), std::string::npos) << *told;
        EXPECT_NE(told->find(c.reason), std::string::npos) << *told;
        EXPECT_NE(told->find("without"), std::string::npos) << *told;

        // Both graphs are there, with their lines and without text.
        tk::RasterCanvas lines(kWidth, kHeight);
        war::DrawPlayerGraph(lines, kWidth, kHeight, record, options.colors);
        tk::RasterCanvas withText(kWidth, kHeight, &war::graphFont());
        war::DrawPlayerGraph(withText, kWidth, kHeight, record, options.colors);
        const testing_war::DecodedGif gif = decode(folder.file("playerstats.gif"));
        EXPECT_EQ(gif.pixels, lines.pixels());
        EXPECT_NE(gif.pixels, withText.pixels());
        EXPECT_EQ(decode(folder.file("warstats.gif")).width, kWidth);

        // The next export saves them the same way and says nothing.
        EXPECT_EQ(war::exportGraphs(record, options), std::nullopt);
        EXPECT_EQ(decode(folder.file("playerstats.gif")).pixels, lines.pixels());
    }
}

TEST(FontFiles, TakesTheFirstFamilyThatIsThereAndTheFallbacksThatAre) {
    fake::TempFolder folder;
    const auto at = [&](const char* name) { return folder.file(name).string(); };
    fake::writeFile(at("a.ttf"), "a");
    fake::writeFile(at("b.ttf"), "b");
    fake::writeFile(at("b-bold.ttf"), "b");
    fake::writeFile(at("cjk.ttc"), "c");
    const war::FontFamilyFiles missing{at("none.ttf"), at("none-bold.ttf")};
    const war::FontFamilyFiles onlyRegular{at("a.ttf"), at("a-bold.ttf")};
    const war::FontFamilyFiles both{at("b.ttf"), at("b-bold.ttf")};
    const std::vector<std::string> fallbacks{at("gone.ttc"), at("cjk.ttc")};

    struct Case {
        const char* what;
        std::vector<war::FontFamilyFiles> families;
        std::string regular;
        std::string bold;
    };
    const Case cases[] = {
        {"the first one there, without its bold face",
         {missing, onlyRegular, both},
         at("a.ttf"),
         ""},
        {"with its bold face", {missing, both, onlyRegular}, at("b.ttf"), at("b-bold.ttf")},
        {"none there: the first is named", {missing}, at("none.ttf"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const war::FontFiles files = war::findFontFiles(c.families, fallbacks);
        EXPECT_EQ(files.regular, c.regular);
        EXPECT_EQ(files.bold, c.bold);
        EXPECT_EQ(files.fallbacks, std::vector<std::string>{at("cjk.ttc")});
    }
}

} // namespace
