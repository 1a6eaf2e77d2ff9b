/*
 * Checks tk::readWholeFile, which reads a file up to a byte limit and returns either all its bytes
 * or an error code. Binary content must come back unchanged: an embedded NUL, 0xff, CRLF and no
 * final newline. A file exactly at the limit must be accepted. Each failure maps to a system error
 * code, and missing() reports only the not-found ones.
 */
#include "toolkit/FileRead.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#if !defined(_WIN32) // modes, FIFOs and inodes of POSIX
#include <sys/stat.h>
// The failure test adds its FIFO case only when this is defined.
#define SKARVELL_TEST_POSIX 1
#endif

namespace {

namespace fs = std::filesystem;

TEST(FileRead, ReadsEveryByte) {
    fake::TempFolder dir;
    const char raw[] = "[A]\r\nk=\0\xff\r\nlast";
    // sizeof raw - 1 drops the terminator the literal adds but keeps the embedded NUL, where
    // construction from a plain char pointer would stop.
    const std::string bytes(raw, sizeof raw - 1);
    fake::writeFile(dir.file("game.ini"), bytes);

    const tk::FileContent content = tk::readWholeFile(dir.file("game.ini"), 1024);
    ASSERT_TRUE(content.bytes);
    EXPECT_EQ(*content.bytes, bytes);
    EXPECT_FALSE(content.error);
    EXPECT_EQ(tk::readWholeFile(dir.file("game.ini"), bytes.size()).bytes, bytes)
        << "a file of exactly the limit";
}

// What cannot be read says why, in the system's words.
TEST(FileRead, SaysWhyAFileCannotBeRead) {
    fake::TempFolder dir;
    fake::writeFile(dir.file("big.ini"), std::string(2048, 'x'));
    struct Case {
        fs::path path;
        std::errc reason;
        bool missing;
    };
    std::vector<Case> cases = {
        {dir.file("none.ini"), std::errc::no_such_file_or_directory, true},
        {dir.file("none/game.ini"), std::errc::no_such_file_or_directory, true},
        {dir.file(""), std::errc::is_a_directory, false},
        {dir.file("big.ini"), std::errc::file_too_large, false}};
#ifdef SKARVELL_TEST_POSIX
    // A pipe would block the reader until someone writes to it.
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    // The FIFO is refused with invalid_argument instead of being read.
    cases.push_back({dir.file("fifo.ini"), std::errc::invalid_argument, false});
#endif
    for (const Case& c : cases) {
        const tk::FileContent content = tk::readWholeFile(c.path, 1024);
        EXPECT_FALSE(content.bytes) << c.path;
        EXPECT_EQ(content.error, std::make_error_code(c.reason)) << c.path;
        // missing() holds for both not-found cases, including a missing parent folder, and for no
        // other reason.
        EXPECT_EQ(content.missing(), c.missing) << c.path;
    }
}

} // namespace
