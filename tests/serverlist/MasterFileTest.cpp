/*
 * Checks how master.dat is read and written. readMasterFile turns the raw bytes into one
 * CRLF-joined text without trailing empty lines. Opening the file through the ServerListRig
 * replaces the current list and starts a new sweep, and saving writes the last complete list
 * followed by one CRLF. A failed read or write leaves both the list and the file as they were, and
 * shows one message that names the path in UTF-8 and gives the system's reason. The rig's actions
 * run in sequence, so steps such as connectSecure and receive set up the list that later saves and
 * openings compare against.
 */
#include "ServerListRig.h"

#include "serverlist/MasterFile.h"
#include "toolkit/NativePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_serverlist::ServerListRig;

// Two entries and the end marker, in the form a master sends them; saving this list appends
// exactly one CRLF.
const std::string kTwoServers = "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\";

// Each case gives the raw bytes and the text read back. A lone LF or a lone CR becomes CRLF, empty
// lines inside the text stay, and trailing lines that are empty or hold only blanks are dropped.
// For "a\nb\rc\r\n\r\nd" that gives a, b, c, an empty line and d, joined by CRLF.
TEST(MasterFile, ReadsLinesJoinedByCrLfWithoutWhatTrailsTheList) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"no line end", "\\ip\\a:1", "\\ip\\a:1"},
        {"CR LF", "\\ip\\a:1\r\n", "\\ip\\a:1"},
        {"line ends of an older save", "\\ip\\a:1\r\n\r\n\r\n", "\\ip\\a:1"},
        {"LF and CR alone", "a\nb\rc\r\n\r\nd", "a\r\nb\r\nc\r\n\r\nd"},
        {"blanks after the list", "a\n \t\n", "a"},
        {"only line ends", "\r\n\n", ""},
        {"8-bit bytes and zero bytes stay", std::string("\xE9\0x", 3), std::string("\xE9\0x", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so no file from an earlier case is read.
        fake::TempFolder folder;
        fake::writeFile(folder.file("master.dat"), c.bytes);
        const auto read = serverlist::readMasterFile(folder.file("master.dat"));
        // A readable file always yields text, even an empty one; error is only streamed out if the
        // read fails.
        ASSERT_TRUE(read.text.has_value()) << read.error;
        EXPECT_EQ(*read.text, c.text);
    }
}

TEST(MasterFile, EntriesWithLineEndsAndBlanksKeepTheirPorts) {
    // One entry per line, as written by hand or by other tools, and the
    // line ends an older save appended: every port is read as a number.
    const std::string files[] = {
        "\\ip\\192.0.2.10:28902\r\n\\ip\\192.0.2.11:7778\r\n\\final\\\r\n",
        "\\ip\\192.0.2.10:28902\n\\ip\\192.0.2.11:7778\n",
        "\\ip\\ 192.0.2.10 : 28902 \t\r\n\\ip\\192.0.2.11:7778\\final\\\r\n\r\n",
    };
    // The third file puts blanks and a tab around host and port, and a second CRLF after the end
    // marker; the expected entries show that these are trimmed and ignored.
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        // Each file gets a new rig, so the count of 2 comes from that file alone.
        ServerListRig rig;
        fake::writeFile(rig.folder.file("master.dat"), bytes);
        rig.actOpenServers.execute();
        ASSERT_EQ(rig.master().masterCount, 2);
        EXPECT_EQ(rig.master().masterList[0].host.view(), "192.0.2.10");
        EXPECT_EQ(rig.master().masterList[0].port.view(), "28902");
        EXPECT_EQ(rig.master().masterList[1].host.view(), "192.0.2.11");
        EXPECT_EQ(rig.master().masterList[1].port.view(), "7778");
        // The sweep pings the port the file gives.
        rig.platform.clock.advance(20);
        // After 20 ms on the fake clock the sweep has sent its first ping, which goes to the first
        // entry's port.
        ASSERT_FALSE(rig.platform.sent.empty());
        EXPECT_EQ(rig.platform.sent.front().port, 28902);
    }
}

TEST(MasterFile, SaveAndOpenKeepTheListAndTheBytes) {
    ServerListRig rig;
    // Connecting and receiving kTwoServers starts the first sweep and makes that reply the last
    // complete list, which the first save writes.
    rig.connectSecure();
    rig.receive(kTwoServers);
    rig.actSaveServers.execute();
    EXPECT_EQ(rig.masterDat(), kTwoServers + "\r\n");

    // Opening twice gives the same list and count both times, and every save
    // after an opening writes the same bytes.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Stale rows and a filled cell are planted before each opening, so the checks below show
        // that opening clears them.
        rig.records.serverRows = 7;
        rig.servertable.setCell(1, 1, "old row");
        rig.actOpenServers.execute();
        EXPECT_EQ(rig.master().masterCount, 2);
        EXPECT_EQ(rig.master().masterList[1].host.view(), "192.0.2.11");
        EXPECT_EQ(rig.caption(), "Servers: 2");
        EXPECT_EQ(rig.records.serverRows, 0);
        EXPECT_EQ(rig.servertable.cell(1, 1), "");
        // There is one sweep from the received reply plus one per opening: round 1 expects 2 and
        // round 3 expects 4.
        EXPECT_EQ(rig.sweeps, 1 + round);
        // The reply kept after opening is the file's text without its trailing CRLF, which is why
        // every later save writes the same bytes.
        EXPECT_EQ(rig.master().lastMasterReply, kTwoServers);
        rig.actSaveServers.execute();
        EXPECT_EQ(rig.masterDat(), kTwoServers + "\r\n");
    }

    // A file of one entry per line is saved once in the form it was read.
    fake::writeFile(rig.folder.file("master.dat"), "\\ip\\192.0.2.1:7778\n\\ip\\192.0.2.2:7778\n");
    rig.actOpenServers.execute();
    rig.actSaveServers.execute();
    const std::string saved = rig.masterDat();
    // The LF endings become CRLF, and the last entry, which has no end marker, is followed by one
    // CRLF.
    EXPECT_EQ(saved, "\\ip\\192.0.2.1:7778\r\n\\ip\\192.0.2.2:7778\r\n");
    rig.actOpenServers.execute();
    rig.actSaveServers.execute();
    EXPECT_EQ(rig.masterDat(), saved);
    EXPECT_EQ(rig.master().masterCount, 2);
    // None of the openings or saves above showed a message.
    EXPECT_TRUE(rig.platform.messages.empty());
}

TEST(MasterFile, SaveBeforeAnyListWritesNothing) {
    ServerListRig rig;
    // No list has been received or opened yet, so the save creates no file and reports this
    // instead.
    rig.actSaveServers.execute();
    EXPECT_FALSE(fs::exists(rig.folder.file("master.dat")));
    ASSERT_EQ(rig.platform.messages.size(), 1U);
    EXPECT_NE(rig.platform.messages[0].find("no server list to save"), std::string::npos);

    // An aborted query leaves the last complete list to be saved.
    rig.connectSecure();
    rig.receive(kTwoServers);
    rig.actQueryMaster.execute();
    rig.actSaveServers.execute();
    EXPECT_EQ(rig.masterDat(), kTwoServers + "\r\n");
}

TEST(MasterFile, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    struct Case {
        const char* name;
        // Prepares the folder before the opening: it does nothing for the missing case and creates
        // a folder named master.dat for the other.
        void (*prepare)(const fake::TempFolder&);
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const fake::TempFolder&) {}, "No such file or directory"},
        {"a folder", [](const fake::TempFolder& f) { f.addFolder("master.dat"); },
         "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerListRig rig;
        rig.connectSecure();
        rig.receive(kTwoServers);
        c.prepare(rig.folder);
        rig.actOpenServers.execute();
        ASSERT_EQ(rig.platform.messages.size(), 1U);
        const std::string& message = rig.platform.messages[0];
        EXPECT_NE(message.find(rig.folder.file("master.dat").string()), std::string::npos)
            << message;
        // reason is the system's error text, matched as a substring of the message.
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(rig.master().masterCount, 2);
        EXPECT_EQ(rig.master().lastMasterReply, kTwoServers);
        EXPECT_EQ(rig.caption(), "Servers: 2");
        // Only the sweep started by the received reply is counted, because the failed opening
        // started none.
        EXPECT_EQ(rig.sweeps, 1);
    }
}

// Messages are UTF-8 whatever the system's own encoding of file names.
TEST(MasterFile, AMessageNamesTheFileInUtf8) {
    fake::TempFolder folder;
    // The folder name holds bytes beyond ASCII. It is turned into a native path, and that folder
    // does not exist, so both reading and writing fail.
    const std::string name = "Spiele J\xC3\xB6rg \xE2\x82\xAC \xE6\x88\x98";
    const fs::path file =
        folder.file("master.dat").parent_path() / tk::pathFromUtf8(name) / "master.dat";
    const auto read = serverlist::readMasterFile(file);
    ASSERT_FALSE(read.text.has_value());
    // The match includes the separator after the name, so the name must appear within the path in
    // the message, not on its own.
    EXPECT_NE(
        read.error.find(name + std::string(1, static_cast<char>(fs::path::preferred_separator))),
        std::string::npos)
        << read.error;
    // writeMasterFile returns an error string only on failure, and here the missing folder makes
    // it fail.
    const auto written = serverlist::writeMasterFile(file, kTwoServers);
    ASSERT_TRUE(written.has_value());
    EXPECT_NE(written->find(name), std::string::npos) << *written;
}

TEST(MasterFile, AFileThatCannotBeWrittenStaysAsItWas) {
    fake::TempFolder folder;
    const fs::path readOnly = folder.file("master.dat");
    fake::writeFile(readOnly, "old\r\n");
    // Without write rights the write fails with Permission denied, while the old bytes stay
    // readable for the check after the loop.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const fs::path noFolder = folder.file("missing/master.dat");
    const fs::path isFolder = folder.file("folder");
    folder.addFolder("folder");

    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {
        {readOnly, "Permission denied"},
        {noFolder, "No such file or directory"},
        {isFolder, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto error = serverlist::writeMasterFile(c.path, kTwoServers);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.path.string()), std::string::npos) << *error;
        EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
    }
    // Each failed write left what was there: the old bytes, no new folder or file, and the folder
    // still a folder.
    EXPECT_EQ(fake::readFile(readOnly), "old\r\n");
    EXPECT_FALSE(fs::exists(noFolder));
    EXPECT_TRUE(fs::is_directory(isFolder));
    // Gives the owner full rights back once the checks are done.
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST(MasterFile, SaveServersReportsAnUnwritableFile) {
    ServerListRig rig;
    rig.connectSecure();
    rig.receive(kTwoServers);
    // A folder where master.dat belongs makes the save fail after a list exists, so the message
    // comes from the write and not from an empty list.
    rig.folder.addFolder("master.dat");
    rig.actSaveServers.execute();
    ASSERT_EQ(rig.platform.messages.size(), 1U);
    EXPECT_NE(rig.platform.messages[0].find("master.dat"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(rig.folder.file("master.dat")));
}

} // namespace
