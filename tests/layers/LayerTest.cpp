/*
 * Tests the include scanner and the layer check built on it. The first test feeds short source
 * texts to scanIncludes and compares the directives it returns. A fixture writes a small tree into
 * a fresh temporary src folder. It prints each violation that checkLayers returns through
 * operator<<, so the expected lines show both what is found and how it is worded. The last test
 * runs the same check on the real source tree and lists every violation if there are any.
 */
#include "layers/IncludeScanner.h"
#include "layers/LayerCheck.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace layers {
namespace {

namespace fs = std::filesystem;

// The three values of a directive are its line number, the name between the delimiters, and
// whether angle brackets were used, as the "<vector>" case shows.
struct ScanCase {
    std::string text;
    std::vector<IncludeDirective> expected;
};

TEST(IncludeScanner, FindsDirectivesOutsideCommentsAndLiterals) {
    const std::vector<ScanCase> cases = {
        {"#include \"toolkit/A.h\"\n", {{1, "toolkit/A.h", false}}},
        {"#pragma once\n  #  include <vector>\n", {{2, "vector", true}}},
        {"// #include \"app/X.h\"\n", {}},
        {"/* one\n#include \"app/X.h\"\n*/ #include \"toolkit/B.h\"", {{3, "toolkit/B.h", false}}},
        {"const char* glob = \"*.ini/*\";\n#include \"query/C.h\"", {{2, "query/C.h", false}}},
        {"auto raw = R\"x(\n#include \"app/Fake.h\"\n)x\";\n#include \"query/D.h\"\n",
         {{4, "query/D.h", false}}},
        {"// a comment going on \\\n#include \"app/Hidden.h\"\n", {}},
        {"int n = 1'000;\n#include \"query/E.h\"", {{2, "query/E.h", false}}},
        {"#includes \"not/One.h\"\n#include\n#include \"unclosed\n", {}},
    };
    for (const ScanCase& c : cases) {
        // Streaming the text names the failing case in the message.
        EXPECT_EQ(scanIncludes(c.text), c.expected) << c.text;
    }
}

// A small source tree with one file per situation.
class LayerCheckFixture : public ::testing::Test {
protected:
    // Paths are relative to src; parent folders are made first so nested paths can be written.
    void write(const std::string& relative, std::string_view text) const {
        const fs::path path = m_dir.file("src") / relative;
        fs::create_directories(path.parent_path());
        fake::writeFile(path, text);
    }

    [[nodiscard]] std::vector<std::string> found() const {
        std::vector<std::string> lines;
        for (const LayerViolation& violation : checkLayers(m_dir.file("src"))) {
            std::ostringstream line;
            line << violation;
            lines.push_back(line.str());
        }
        return lines;
    }

    // Google Test builds a new fixture for each test, so each test starts with an empty folder.
    fake::TempFolder m_dir;
};

TEST_F(LayerCheckFixture, ReportsForbiddenIncludesOnly) {
    // Files with no line in the expected list are the checks that must stay silent: the settings
    // includes hidden in comments, favourites including query, qt including app and Qt, and an
    // allowed include in extras/Thing.cpp.
    write("toolkit/Base.h", "#pragma once\n#include <string>\n#include \"settings/Block.h\"\n");
    write("settings/Block.h", "#pragma once\n"
                              "#include \"toolkit/Base.h\"\n"
                              "// #include \"app/Root.h\"\n"
                              "/* #include \"qt/View.h\"\n"
                              "   #include \"query/Record.h\" */\n");
    write("query/Record.cpp", "#include \"query/Record.h\"\n  #  include \"favourites/List.h\"\n");
    write("query/Record.h", "#pragma once\n");
    write("favourites/List.h", "#pragma once\n#include \"query/Record.h\"\n");
    write("irc/Channel.h", "#include \"war/War.h\"\n#include \"missing/Nowhere.h\"\n");
    // The relative path is resolved to the irc layer and judged like any other include.
    write("war/War.h", "#include \"../irc/Channel.h\"\n");
    write("app/Root.cpp", "#include \"irc/Channel.h\"\n#include <QString>\n");
    // "View.moc" names no written file but does not appear among the expected lines.
    write("qt/View.cpp", "#include \"app/Root.h\"\n#include <QWidget>\n#include \"View.moc\"\n");
    write("main.cpp", "#include \"qt/View.h\"\n#include <QApplication>\n"
                      "#include \"settings/Block.h\"\n");
    write("qtcore/Platform.h", "#pragma once\n#include \"toolkit/Base.h\"\n"
                               "#include <QTimer>\n#include \"app/Root.h\"\n");
    write("reporter/Main.cpp", "#include \"qtcore/Platform.h\"\n#include \"app/Root.h\"\n"
                               "#include <QCoreApplication>\n#include \"qt/View.h\"\n");
    // The system headers <poll.h> and <openssl/ssl.h> pass. Only the Qt header and the night
    // include are reported.
    write("posix/Loop.cpp", "#include \"toolkit/Base.h\"\n#include <poll.h>\n"
                            "#include <openssl/ssl.h>\n#include <QSocketNotifier>\n"
                            "#include \"night/Night.h\"\n");
    // The unknown folder gets one line, on Other.cpp, not one per file.
    write("extras/Thing.cpp", "#include \"toolkit/Base.h\"\n");
    write("extras/Other.cpp", "\n");
    // Not a C++ file, so its directive is never read.
    write("CMakeLists.txt", "#include \"qt/View.h\"\n");

    const std::vector<std::string> expected = {
        "src/app/Root.cpp:2: #include <QString>: app may not include Qt (it may include: "
        "toolkit, settings, query, serverlist, favourites, war, irc, discord, season, night)",
        "src/extras/Other.cpp: \"extras\" is not a known layer; add it to the table of layers on "
        "purpose",
        "src/irc/Channel.h:2: #include \"missing/Nowhere.h\": no such file of ours; outside "
        "headers use <...>",
        "src/main.cpp:3: #include \"settings/Block.h\": main.cpp may not include settings (it may "
        "include: app, qt, qtcore, Qt)",
        "src/posix/Loop.cpp:4: #include <QSocketNotifier>: posix may not include Qt (it may "
        "include: toolkit)",
        "src/posix/Loop.cpp:5: #include \"night/Night.h\": posix may not include night (it may "
        "include: toolkit)",
        "src/qtcore/Platform.h:4: #include \"app/Root.h\": qtcore may not include app (it may "
        "include: toolkit, Qt)",
        "src/query/Record.cpp:2: #include \"favourites/List.h\": query may not include "
        "favourites (it may include: toolkit, settings)",
        "src/reporter/Main.cpp:2: #include \"app/Root.h\": reporter may not include app (it may "
        "include: toolkit, settings, query, serverlist, favourites, war, irc, discord, season, "
        "night, qtcore, posix, Qt)",
        "src/reporter/Main.cpp:4: #include \"qt/View.h\": reporter may not include qt (it may "
        "include: toolkit, settings, query, serverlist, favourites, war, irc, discord, season, "
        "night, qtcore, posix, Qt)",
        "src/toolkit/Base.h:3: #include \"settings/Block.h\": toolkit may not include settings "
        "(it may include: the standard library only)",
        "src/war/War.h:1: #include \"../irc/Channel.h\": war may not include irc (it may "
        "include: toolkit, settings, query)",
    };
    // The whole vector is compared, so a reordered, missing or extra line each fails the test.
    EXPECT_EQ(found(), expected);
}

TEST(LayerCheck, SourceTreeKeepsTheDirectionOfTheLayers) {
    const fs::path source = SKARVELL_SOURCE_DIR;
    // Without this guard, a wrong path could give a check that finds no files and passes while
    // checking nothing.
    ASSERT_TRUE(fs::exists(source / "toolkit")) << source;
    std::ostringstream report;
    const std::vector<LayerViolation> violations = checkLayers(source);
    for (const LayerViolation& violation : violations) {
        report << violation << '\n';
    }
    EXPECT_TRUE(violations.empty()) << report.str();
}

} // namespace
} // namespace layers
