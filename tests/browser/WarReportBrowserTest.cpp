// The war report in a real browser: Debian's Chromium, headless, renders a
// report of three maps to a PNG, and its DOM holds the graphs and tables,
// whose headers sort the rows when clicked.

#include "war/WarReport.h"

#include "browser/BrowserRun.h"
#include "support/TempFolder.h"
#include "war/WarNightRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace testing_war;
using browserrun::findProgram;
using browserrun::Finished;
using browserrun::runProgram;

class WarReportBrowserTest : public ::testing::Test {
protected:
    // Each test gets the same three-map night, with the first player of the first map renamed to
    // markup.
    void SetUp() override {
        useCentralEuropeanTime();
        m_chromium = findProgram({"chromium", "chromium-browser"});
        if (!m_chromium) {
            GTEST_SKIP() << "chromium is not installed";
        }
        std::vector<RigMap> maps = threeMaps();
        maps[0].players[0].name = "<script>alert(1)</script>";
        war::WarNight night = nightOf(maps);
        // A stop 80 minutes after the war's start makes a finished night for the report.
        night.stoppedAt = kWarStart + 80 * kMinuteMs;
        war::GraphColors colors;
        // The report is built with default graph colors.
        m_html = war::warReportHtml(night, colors);
    }

    // Chromium, headless, on its own profile, with the given arguments and
    // the page at last.
    Finished chromium(const std::vector<std::string>& arguments, const fs::path& page) {
        // The flags keep headless Chromium from syncing, updating or opening network side
        // channels, so a run depends only on the page.
        std::vector<std::string> all = {m_chromium->string(),
                                        "--headless",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + m_temp.file("profile").string(),
                                        "--window-size=1200,2000"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.push_back("file://" + page.string());
        return runProgram(all, m_temp);
    }

    // The page goes through writeWarReport, the same writer the program uses; a returned error
    // fails the test without stopping it.
    fs::path writePage(const std::string& name, const std::string& html) {
        const fs::path page = m_temp.file(name);
        EXPECT_EQ(war::writeWarReport(page, html), std::nullopt);
        return page;
    }

    fake::TempFolder m_temp;
    std::optional<fs::path> m_chromium;
    std::string m_html;
};

// The width and height in a PNG's header.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    // Reads four bytes at `at` as a big-endian unsigned number, as PNG stores its integers.
    const auto big = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        }
        return v;
    };
    // By the PNG format, the 8-byte signature is followed by the IHDR chunk's length and type, so
    // width and height sit at offsets 16 and 20. A file shorter than 24 bytes gives {0, 0}.
    return png.size() >= 24 ? std::pair{big(16), big(20)} : std::pair{0U, 0U};
}

TEST_F(WarReportBrowserTest, RendersAReportOfThreeMapsToAPng) {
    const fs::path page = writePage("war.html", m_html);
    const fs::path shot = m_temp.file("war.png");
    const Finished run = chromium({"--screenshot=" + shot.string()}, page);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string png = fake::readFile(shot);
    ASSERT_GT(png.size(), 10'000U) << run.errors;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // The shot must match --window-size=1200,2000.
    EXPECT_EQ(pngSize(png), (std::pair{1200U, 2000U}));
}

TEST_F(WarReportBrowserTest, TheDomHoldsTwoGraphsAndATableForEveryMap) {
    const Finished run = chromium({"--dump-dom"}, writePage("war.html", m_html));
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& dom = run.output;
    // Two graphs for each of the three maps make six SVGs.
    EXPECT_EQ(countOf(dom, "<svg "), 6U) << dom.substr(0, 2000);
    EXPECT_EQ(countOf(dom, "class=\"graph war-graph\""), 3U);
    EXPECT_EQ(countOf(dom, "class=\"graph player-graph\""), 3U);
    EXPECT_EQ(countOf(dom, "<table class=\"players sortable\">"), 3U);
    // The maps overview table has no sortable class, unlike the three players tables.
    EXPECT_EQ(countOf(dom, "<table class=\"maps\">"), 1U);
    // The hostile name stayed text: no script but the page's own.
    EXPECT_EQ(countOf(dom, "<script"), 1U);
    // The escaped name appears at least three times.
    EXPECT_GE(countOf(dom, "&lt;script&gt;alert(1)&lt;/script&gt;"), 3U);
    // The sort script ran: it made the headers reachable by keyboard.
    EXPECT_EQ(countOf(dom, "tabindex=\"0\""), 4U * 3U);
}

TEST_F(WarReportBrowserTest, ClickingAHeaderSortsTheTable) {
    // A script after the page's own clicks headers of the first players
    // table and notes the rows' order after each click.
    const std::string probe = R"(<script>
      var table = document.querySelector('table.players');
      var headers = table.tHead.rows[0].cells;
      function column(index) {
        return Array.prototype.map.call(table.tBodies[0].rows, function (row) {
          return row.cells[index].textContent;
        }).join(',');
      }
      headers[3].click();
      document.body.setAttribute('data-ping-down', column(3));
      headers[3].click();
      document.body.setAttribute('data-ping-up', column(3));
      headers[0].click();
      document.body.setAttribute('data-names', column(0));
    </script>)";
    std::string html = m_html;
    // The probe sits just before the last </body>, after the report's own script.
    html.insert(html.rfind("</body>"), probe);
    const Finished run = chromium({"--dump-dom"}, writePage("probe.html", html));
    ASSERT_EQ(run.status, 0) << run.errors;

    const auto attribute = [&](const std::string& name) {
        std::smatch match;
        const std::regex pattern(name + "=\"([^\"]*)\"");
        return std::regex_search(run.output, match, pattern) ? match[1].str() : std::string();
    };
    // Parses a comma list into ints; std::stoi throws on a non-number, which fails the test, and
    // an empty list gives an empty vector.
    const auto numbers = [](const std::string& list) {
        std::vector<int> out;
        std::istringstream in(list);
        std::string item;
        while (std::getline(in, item, ',')) {
            out.push_back(std::stoi(item));
        }
        return out;
    };
    const std::vector<int> down = numbers(attribute("data-ping-down"));
    const std::vector<int> up = numbers(attribute("data-ping-up"));
    // An empty or short list (attribute missing) is caught here before the order checks.
    ASSERT_EQ(down.size(), 10U) << run.output.substr(0, 500);
    // Sorted read backwards means the first click left the ping column non-increasing.
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    // '<' (0x3C) sorts before 'B', so the markup name comes first, then Blue before Red.
    EXPECT_EQ(attribute("data-names"),
              "&lt;script&gt;alert(1)&lt;/script&gt;,Blue1,Blue2,Blue3,Blue4,Blue5,Red2,Red3,"
              "Red4,Red5");
}

} // namespace
