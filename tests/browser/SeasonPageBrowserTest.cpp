// The season page in a real browser: Debian's Chromium, headless, renders it
// to a PNG; its DOM holds the tables and the trend chart, and a click on a
// header sorts a table.

#include "season/SeasonPage.h"

#include "browser/BrowserRun.h"
#include "season/SeasonRig.h"
#include "support/TempFolder.h"
#include "war/WarNightRig.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;
using browserrun::Finished;
using seasonrig::Map;
using seasonrig::warOf;
using testing_war::countOf;

class SeasonPageBrowserTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body too, so the tests never run without a browser.
    void SetUp() override {
        testing_war::useCentralEuropeanTime();
        m_chromium = browserrun::findProgram({"chromium", "chromium-browser"});
        if (!m_chromium) {
            GTEST_SKIP() << "chromium is not installed";
        }
        // Three wars, the first carrying a player whose name is markup, so escaping can be checked
        // in the rendered DOM.
        std::vector<war::WarNight> nights = {
            warOf(0, "A", "B",
                  {Map{"CTF-Face",
                       {{"[SK]<script>alert(1)</script>", 0, 9},
                        {"[SK]Bjorn", 0, 30},
                        {"=X=Nox", 1, 4},
                        {"=X=Vex", 1, 12}}}}),
            warOf(
                1, "A", "B",
                {Map{
                    "CTF-Coret",
                    {{"[SK]Ulf", 0, 2}, {"[SK]Bjorn", 0, 5}, {"-Y-Ace", 1, 20}, {"-Y-Bo", 1, 1}}}}),
            warOf(2, "A", "B", {Map{"CTF-Face", {{"[SK]Ulf", 0, 7}, {"[SK]Bjorn", 0, 3}}}}),
        };
        std::vector<season::StoredWar> wars;
        for (war::WarNight& night : nights) {
            // Braced initializers are evaluated left to right, so warIdOf reads the night before
            // std::move hands it over.
            wars.push_back({season::warIdOf(night), std::move(night)});
        }
        m_html = season::seasonPageHtml(season::Figures(wars, {}));
    }

    Finished chromium(const std::vector<std::string>& arguments, const std::string& html) {
        const fs::path page = m_temp.file("season.html");
        // The temporary stream flushes and closes at the end of the statement, before Chromium
        // opens the file; each call overwrites season.html.
        std::ofstream(page, std::ios::binary) << html;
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
        // The page URL goes last, after any arguments the test adds.
        all.push_back("file://" + page.string());
        return browserrun::runProgram(all, m_temp);
    }

    fake::TempFolder m_temp;
    std::optional<fs::path> m_chromium;
    std::string m_html;
};

TEST_F(SeasonPageBrowserTest, RendersToAPng) {
    const fs::path shot = m_temp.file("season.png");
    const Finished run = chromium({"--screenshot=" + shot.string()}, m_html);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string png = fake::readFile(shot);
    // More than 10,000 bytes rules out a near-empty image; the next check compares the eight-byte
    // PNG signature.
    ASSERT_GT(png.size(), 10'000U) << run.errors;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
}

TEST_F(SeasonPageBrowserTest, TheDomHoldsTheTablesAndTheChartAndNoForeignScript) {
    const Finished run = chromium({"--dump-dom"}, m_html);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& dom = run.output;
    // Five tables have to carry the sortable class.
    EXPECT_EQ(countOf(dom, " sortable\">"), 5U) << dom.substr(0, 2000);
    EXPECT_EQ(countOf(dom, "<svg class=\"trend\""), 1U);
    // One circle per stored war: three.
    EXPECT_EQ(countOf(dom, "<circle class=\"war\""), 3U);
    // Only the page's own script may exist; the hostile name must appear escaped.
    EXPECT_EQ(countOf(dom, "<script"), 1U);
    EXPECT_GE(countOf(dom, "&lt;script&gt;alert(1)&lt;/script&gt;"), 1U);
    // The sort script ran: every header is reachable by keyboard.
    EXPECT_EQ(countOf(dom, "tabindex=\"0\""), 11U + 12U + 7U + 9U + 5U);
}

// The probe checks the sort order: the first click on a header sorts descending, and the second
// sorts ascending.
TEST_F(SeasonPageBrowserTest, ClickingAHeaderSortsThePlayers) {
    // A script after the page's own clicks headers of the players' table
    // and notes the order of a column after each click.
    const std::string probe = R"(<script>
      var table = document.querySelector('table.careers');
      var headers = table.tHead.rows[0].cells;
      function column(index) {
        return Array.prototype.map.call(table.tBodies[0].rows, function (row) {
          return row.cells[index].textContent;
        }).join(',');
      }
      headers[4].click();
      document.body.setAttribute('data-frags-down', column(4));
      headers[4].click();
      document.body.setAttribute('data-frags-up', column(4));
      headers[0].click();
      document.body.setAttribute('data-names', column(0));
    </script>)";
    std::string html = m_html;
    // Inserted before the last </body>, the probe runs after the page's own script has wired up
    // the headers.
    html.insert(html.rfind("</body>"), probe);
    const Finished run = chromium({"--dump-dom"}, html);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The first match in the dumped DOM is taken; a missing attribute gives an empty string, which
    // fails the comparisons below.
    const auto attribute = [&](const std::string& name) {
        std::smatch match;
        const std::regex pattern(name + "=\"([^\"]*)\"");
        return std::regex_search(run.output, match, pattern) ? match[1].str() : std::string();
    };
    // Totals over all wars: Bjorn 30+5+3=38, Ace 20, Vex 12, the markup name 9, Ulf 2+7=9, Nox 4,
    // Bo 1.
    EXPECT_EQ(attribute("data-frags-down"), "38,20,12,9,9,4,1");
    EXPECT_EQ(attribute("data-frags-up"), "1,4,9,9,12,20,38");
    // Sorting works on textContent by code unit: '-' (0x2D) < '=' (0x3D) < '[' (0x5B), and '<'
    // (0x3C) sorts before 'B'. The dump escapes the name again.
    EXPECT_EQ(attribute("data-names"),
              "-Y-Ace,-Y-Bo,=X=Nox,=X=Vex,[SK]&lt;script&gt;alert(1)&lt;/script&gt;,[SK]Bjorn,"
              "[SK]Ulf");
}

} // namespace
