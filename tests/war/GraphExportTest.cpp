// Saving the graphs as GIF files: decoded back and compared pixel by pixel,
// their permissions, and what a failure leaves behind.

#include "war/GraphExport.h"
#include "war/GifWriter.h"
#include "war/WarGraph.h"

#include "DecodedGif.h"
#include "support/TempFolder.h"
#include "toolkit/RasterCanvas.h"
#include "war/FontRasterizer.h"

#include <gtest/gtest.h>

#if !defined(_WIN32) // modes, inodes and file size limits of POSIX
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_war::decode;
using testing_war::DecodedGif;

#ifndef _WIN32
// Returns the permission bits only (setuid, setgid and sticky included), without the file-type
// bits, so the result compares directly with 0644. A failed stat is a test failure and yields 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}
#endif

// Collects the file names in the folder as a set, so order does not matter and any leftover
// temporary file shows up as an extra name.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Builds an active war with six samples, 60 apart, in each team series and in one player's
// history. That is enough for both graphs to draw more than their frame.
war::WarRecord runningWar() {
    war::WarRecord r;
    r.active = true;
    r.hostname = "Skarvell Test Server";
    r.gametype = "TeamGamePlus";
    r.map = "CTF-Face";
    r.teamAName = "Red";
    r.teamBName = "Blue";
    r.levelSeconds = 300;
    r.maxTeamTotal = 30;
    r.maxPlayerFrags = 12;
    for (int i = 0; i < 6; ++i) {
        r.redSeries.add({i >= 3 ? 4 : 0, 5 * i, 60 * i});
        r.blueSeries.add({0, 3 * i, 60 * i});
        r.histories[0].samples.add({0, 2 * i, 60 * i});
    }
    r.histories[0].name = "Bob";
    r.histories[0].frags = 10;
    return r;
}

war::GraphExportOptions optionsFor(const fake::TempFolder& folder, int width, int height) {
    war::GraphExportOptions options;
    options.folder = folder.path();
    options.width = width;
    options.height = height;
    options.colors.player.fill(tk::colors::kSilver);
    options.colors.player[0] = tk::rgb(255, 0, 0);
    return options;
}

TEST(GraphExport, SavesBothGraphsAsSingleFrameGifsOfTheDrawnPixels) {
    fake::TempFolder folder;
    const war::WarRecord record = runningWar();
    // 321 x 97 checks a size that is neither round nor in the proportion of the first.
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{321, 97}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const war::GraphExportOptions options = optionsFor(folder, width, height);
        // nullopt means both files were written; a failure returns a message instead.
        ASSERT_EQ(war::exportGraphs(record, options), std::nullopt);
        EXPECT_EQ(namesIn(folder.path()),
                  (std::set<std::string>{"warstats.gif", "playerstats.gif"}));

        // Draws the same graphs again with the same font and colours, so the decoded files can be
        // compared with them pixel by pixel.
        tk::RasterCanvas warGraph(width, height, &war::graphFont());
        war::DrawWarGraph(warGraph, width, height, record, options.colors);
        tk::RasterCanvas playerGraph(width, height, &war::graphFont());
        war::DrawPlayerGraph(playerGraph, width, height, record, options.colors);

        for (const auto& [name, drawn] :
             {std::pair{"warstats.gif", &warGraph}, std::pair{"playerstats.gif", &playerGraph}}) {
            SCOPED_TRACE(name);
            const DecodedGif gif = decode(folder.file(name));
            EXPECT_EQ(gif.width, width);
            EXPECT_EQ(gif.height, height);
            EXPECT_EQ(gif.frames, 1);
            // The pixels must be exactly equal: the export must keep every drawn colour of these
            // graphs unchanged.
            EXPECT_EQ(gif.pixels, drawn->pixels());
#ifndef _WIN32
            EXPECT_EQ(modeOf(folder.file(name)), 0644);
#endif
        }
        // The graphs differ, and there is more than the background.
        EXPECT_NE(warGraph.pixels(), playerGraph.pixels());
    }
}

// An empty record draws only the frame, and both files must match the war graph's frame. Two
// palette entries mean nothing besides the background and the grid was drawn.
TEST(GraphExport, WithoutAWarTheFilesShowTheEmptyFrame) {
    fake::TempFolder folder;
    const war::GraphExportOptions options = optionsFor(folder, 400, 300);
    ASSERT_EQ(war::exportGraphs(war::WarRecord{}, options), std::nullopt);
    tk::RasterCanvas frame(400, 300);
    war::DrawWarGraph(frame, 400, 300, war::WarRecord{}, options.colors);
    EXPECT_EQ(decode(folder.file("warstats.gif")).pixels, frame.pixels());
    EXPECT_EQ(decode(folder.file("playerstats.gif")).pixels, frame.pixels());
    EXPECT_EQ(decode(folder.file("playerstats.gif")).paletteSize, 2); // background and grid
}

#ifndef _WIN32 // modes and inodes of POSIX
TEST(GraphExport, ReplacesOldFilesWholeAndMakesThemReadableByEveryone) {
    fake::TempFolder folder;
    fake::writeFile(folder.file("warstats.gif"), "old");
    // The old file has an owner-only mode; the 0644 checked afterwards shows that the new file
    // does not inherit it.
    fs::permissions(folder.file("warstats.gif"), fs::perms::owner_read | fs::perms::owner_write);
    // A temporary file left by a crash is not in the way, and is gone after.
    fake::writeFile(folder.file("warstats.gif.tmp"), "half");
    struct stat before {};
    // The old inode is kept to show afterwards that the name now points at a different file.
    ASSERT_EQ(::stat(folder.file("warstats.gif").c_str(), &before), 0);

    ASSERT_EQ(war::exportGraphs(runningWar(), optionsFor(folder, 400, 300)), std::nullopt);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"warstats.gif", "playerstats.gif"}));
    EXPECT_EQ(modeOf(folder.file("warstats.gif")), 0644);
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("warstats.gif").c_str(), &info), 0);
    EXPECT_NE(info.st_ino, before.st_ino) << "renamed over, not written in place";
    EXPECT_EQ(decode(folder.file("warstats.gif")).width, 400);
}
#endif

// Each case starts from a fresh folder. The error message must contain the full path that
// graphFilePath gives for the failing file, and the system's reason text; namesAfter lists what
// the folder holds afterwards.
TEST(GraphExport, AFailureNamesThePathAndTheReasonAndLeavesNothingHalfWritten) {
    struct Case {
        const char* what;
        // Prepares the folder; returns the folder to save into.
        fs::path (*prepare)(const fake::TempFolder&);
        const char* failingFile;
        const char* reason;
        std::set<std::string> namesAfter;
    };
    const Case cases[] = {
        {"a folder that does not exist",
         [](const fake::TempFolder& f) { return f.file("missing"); },
         "warstats.gif",
         "No such file or directory",
         {}},
#ifndef _WIN32 // Windows keeps no read-only folders
        {"a read-only folder (refused also for root)",
         [](const fake::TempFolder& f) {
             fake::writeFile(f.file("warstats.gif"), "old");
             // The owner may list and enter the folder but not write to it, so no new file can be
             // created there and the old file stays.
             fs::permissions(f.file(""), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::others_read);
             return f.file("");
         },
         "warstats.gif",
         "Permission denied",
         {"warstats.gif"}},
#endif
        {"a read-only file",
         [](const fake::TempFolder& f) {
             fake::writeFile(f.file("warstats.gif"), "old");
             // The folder stays writable, yet the case expects a refusal and the old content kept:
             // the export must not replace a file that its owner cannot write.
             fs::permissions(f.file("warstats.gif"), fs::perms::owner_read);
             return f.file("");
         },
         "warstats.gif",
         "Permission denied",
         {"warstats.gif"}},
        {"a folder in the place of the second file: the first is saved",
         [](const fake::TempFolder& f) {
             // A folder named like the second file lets the first save succeed before the second
             // one fails.
             fs::create_directory(f.file("playerstats.gif"));
             return f.file("");
         },
         "playerstats.gif",
         "Is a directory",
         {"warstats.gif", "playerstats.gif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::TempFolder temp;
        const fs::path folder = c.prepare(temp);
        war::GraphExportOptions options = optionsFor(temp, 400, 300);
        options.folder = folder.string();
        const auto failed = war::exportGraphs(runningWar(), options);
        // Write access is restored before any ASSERT can return early; otherwise a read-only
        // folder would block removal of the temporary folder.
        fs::permissions(temp.file(""), fs::perms::owner_all); // let the test clean up
        ASSERT_TRUE(failed.has_value());
        EXPECT_NE(failed->find(war::graphFilePath(options.folder, c.failingFile)),
                  std::string::npos)
            << *failed;
        EXPECT_NE(failed->find(c.reason), std::string::npos) << *failed;
        EXPECT_EQ(namesIn(temp.path()), c.namesAfter);
        // The old content is checked only when the second file is not expected, that is, when the
        // failure came before the first file was replaced.
        if (fs::is_regular_file(temp.file("warstats.gif")) &&
            c.namesAfter.count("playerstats.gif") == 0) {
            EXPECT_EQ(fake::readFile(temp.file("warstats.gif")), "old");
        }
    }
}

#ifndef _WIN32 // a file size limit (setrlimit) of POSIX
// The disk fills in the middle of the image: the file size limit stands in
// for it. The old file stays, the temporary file goes.
TEST(GraphExport, AWriteFailingHalfwayKeepsTheOldFile) {
    fake::TempFolder folder;
    fake::writeFile(folder.file("warstats.gif"), "old");
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG, reported as "File too large",
    // instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The 200-byte limit is too small for the 400 by 300 image, so the write fails partway.
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failed = war::exportGraphs(runningWar(), optionsFor(folder, 400, 300));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find(folder.file("warstats.gif").string()), std::string::npos) << *failed;
    EXPECT_NE(failed->find("File too large"), std::string::npos) << *failed;
    // Only the old file remains; the temporary file written partway is removed.
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"warstats.gif"});
    EXPECT_EQ(fake::readFile(folder.file("warstats.gif")), "old");
}
#endif

// Each of the 64 x 64 pixels gets its own pair of red and green values, 4096 colours in all. The
// writer must reduce them to at most 256, and every channel may then be off by up to 26.
TEST(GraphExport, ImagesOfManyColoursAreReducedToAPaletteOfNearColours) {
    tk::RasterCanvas image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.setBrushColor(tk::rgb(x * 4, y * 4, (x + y) * 2));
            image.fillRect({x, y, x + 1, y + 1});
        }
    }
    fake::TempFolder folder;
    ASSERT_EQ(war::writeGifFile(image, folder.file("many.gif")), std::nullopt);
    const DecodedGif gif = decode(folder.file("many.gif"));
    ASSERT_EQ(gif.pixels.size(), image.pixels().size());
    EXPECT_LE(gif.paletteSize, 256);
    for (std::size_t i = 0; i < gif.pixels.size(); ++i) {
        const tk::Color want = image.pixels()[i];
        const tk::Color got = gif.pixels[i];
        ASSERT_LE(std::abs(tk::redOf(want) - tk::redOf(got)), 26) << i;
        ASSERT_LE(std::abs(tk::greenOf(want) - tk::greenOf(got)), 26) << i;
        ASSERT_LE(std::abs(tk::blueOf(want) - tk::blueOf(got)), 26) << i;
    }
}

// Width and height are clamped to the range 1 to 4096: 0 and -5 become 1, and 100000 becomes 4096.
// Each case overwrites the files of the one before.
TEST(GraphExport, ImageSizesOutsideTheRangeAreKeptWithinIt) {
    fake::TempFolder folder;
    struct Case {
        int width, height;
        int savedWidth, savedHeight;
    };
    for (const Case c : {Case{0, 300, 1, 300}, Case{-5, -5, 1, 1}, Case{100000, 2, 4096, 2}}) {
        ASSERT_EQ(war::exportGraphs(runningWar(), optionsFor(folder, c.width, c.height)),
                  std::nullopt);
        const DecodedGif gif = decode(folder.file("warstats.gif"));
        EXPECT_EQ(gif.width, c.savedWidth);
        EXPECT_EQ(gif.height, c.savedHeight);
    }
}

// A separator is added only when the folder does not already end in one; on Windows a trailing
// forward slash counts too. An empty folder gives a path at the root.
TEST(GraphExport, FilePathsJoinTheFolderWithOneSeparator) {
    struct Case {
        const char* folder;
        const char* path;
    };
#ifdef _WIN32
    const Case cases[] = {{"C:\\www\\stats", "C:\\www\\stats\\warstats.gif"},
                          {"C:\\www\\stats\\", "C:\\www\\stats\\warstats.gif"},
                          {"C:/www/stats/", "C:/www/stats/warstats.gif"},
                          {"", "\\warstats.gif"}};
#else
    const Case cases[] = {{"/srv/www/stats", "/srv/www/stats/warstats.gif"},
                          {"/srv/www/stats/", "/srv/www/stats/warstats.gif"},
                          {"", "/warstats.gif"}};
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(war::graphFilePath(c.folder, war::kWarGraphFile), c.path);
    }
}

} // namespace
