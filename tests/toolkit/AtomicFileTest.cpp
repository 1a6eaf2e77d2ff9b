/*
 * Checks on POSIX that tk::replaceFileContents and tk::writeFileAtomically either put the new
 * bytes in place or leave the old file exactly as it was, and that neither leaves the temporary
 * file named by tk::tempPathFor behind. stateOf takes a FileState snapshot of a file's inode,
 * permission bits, bytes and modification time. Comparing two snapshots shows that nothing was
 * renamed over the file or rewritten. The cases cover read-only files and folders, the error codes
 * returned and an explicitly given mode.
 */
#include "toolkit/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#if !defined(_WIN32) // modes, FIFOs and inodes of POSIX
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using fake::readFile;
using fake::writeFile;

// kOld and kNew differ only in the value, so readFile shows which of the two is on disk.
constexpr std::string_view kOld = "[Settings]\r\nQueryInterval=7\r\n";
constexpr std::string_view kNew = "[Settings]\r\nQueryInterval=2\r\n";

// What shows that a file was left alone: the same inode (no rename over
// it), the same bytes, mode and modification time.
struct FileState {
    // A rename over the path gives it a new inode even when the bytes end up equal, so this field
    // catches a replacement that wrote identical content.
    ino_t inode = 0;
    mode_t mode = 0;
    std::string bytes;
    fs::file_time_type modified;

    // The defaulted comparison takes in every field, so EXPECT_EQ on two states fails if any one
    // of them changed.
    bool operator==(const FileState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileState& state) {
    // The mode is printed in octal so that a failure reads like 0644, and std::dec switches back
    // to decimal for the time count that follows.
    return out << "inode " << state.inode << ", mode " << std::oct << state.mode << std::dec
               << ", modified " << state.modified.time_since_epoch().count() << ", bytes \""
               << state.bytes << '"';
}

FileState stateOf(const fs::path& path) {
    struct stat info {};
    // A failing stat is reported, but a state is still returned, with the zeroed fields of info.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Only the low twelve bits of st_mode are kept, dropping the file-type bits, so a regular file
    // at 0644 compares equal to 0644 and not to 0100644.
    return {info.st_ino, static_cast<mode_t>(info.st_mode & 07777), readFile(path),
            fs::last_write_time(path)};
}

struct ModeCase {
    mode_t mode;
    bool replaced;
};

// Tests and CI run as root, which the system lets write anything: the
// owner's write bit is what makes a file read-only for the program.
TEST(AtomicFile, ReadOnlyFileStaysAsItWasAndAWritableOneKeepsItsMode) {
    // The first four modes lack the owner's write bit 0200 and must be refused, even 0044, which
    // others may read. The last four have that bit and must be replaced, whatever the group and
    // other bits are.
    for (const ModeCase c : {ModeCase{0444, false}, ModeCase{0400, false}, ModeCase{0555, false},
                             ModeCase{0044, false}, ModeCase{0644, true}, ModeCase{0600, true},
                             ModeCase{0640, true}, ModeCase{0664, true}}) {
        fake::TempFolder dir;
        const fs::path path = dir.file("skarvell.ini");
        writeFile(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const FileState before = stateOf(path);

        EXPECT_EQ(tk::replaceFileContents(path, kNew), c.replaced) << std::oct << c.mode;
        if (c.replaced) {
            EXPECT_EQ(readFile(path), kNew) << std::oct << c.mode;
            // The replacement keeps the old mode: 0640 stays 0640 and does not fall back to a
            // default.
            EXPECT_EQ(stateOf(path).mode, c.mode) << std::oct << c.mode;
        } else {
            EXPECT_EQ(stateOf(path), before) << std::oct << c.mode;
        }
        // Whether the file was replaced or refused, no temporary file may be left beside it.
        EXPECT_FALSE(fs::exists(tk::tempPathFor(path))) << std::oct << c.mode;
    }
}

TEST(AtomicFile, ReadOnlyFolderKeepsItsFilesAndTakesNoNewOnes) {
    fake::TempFolder dir;
    const fs::path folder = dir.file("locked");
    fs::create_directory(folder);
    const fs::path path = folder / "skarvell.ini";
    writeFile(path, kOld);
    const FileState before = stateOf(path);
    // At 0555 no entry can be created in the folder or renamed into it, although the file itself
    // stays writable.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    EXPECT_FALSE(tk::replaceFileContents(path, kNew));
    EXPECT_FALSE(tk::replaceFileContents(folder / "fresh.ini", kNew));

    EXPECT_EQ(stateOf(path), before);
    EXPECT_FALSE(fs::exists(folder / "fresh.ini"));
    EXPECT_FALSE(fs::exists(tk::tempPathFor(path)));
    ::chmod(folder.c_str(), 0755); // so the folder can be cleaned up
}

// The reason a file was not replaced is the system's: the messages built
// from it name what stands in the way.
TEST(AtomicFile, SaysWhyAFileWasNotReplaced) {
    fake::TempFolder dir;
    const fs::path readOnly = dir.file("read-only.ini");
    writeFile(readOnly, kOld);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const fs::path folder = dir.file("taken");
    fs::create_directory(folder);
    writeFile(folder / "inside", "x");
    struct Case {
        fs::path path;
        std::errc reason;
    };
    // Each case pairs a path with the error code the system gives for it: a read-only file, a
    // missing parent folder, and a path that is a folder.
    for (const Case& c : {Case{readOnly, std::errc::permission_denied},
                          Case{dir.file("gone/skarvell.ini"), std::errc::no_such_file_or_directory},
                          Case{folder, std::errc::is_a_directory}}) {
        // An empty error_code means success, so comparing it with make_error_code checks both that
        // the write failed and why.
        EXPECT_EQ(tk::writeFileAtomically(c.path, kNew), std::make_error_code(c.reason)) << c.path;
        EXPECT_FALSE(fs::exists(tk::tempPathFor(c.path))) << c.path;
    }
    EXPECT_EQ(readFile(readOnly), kOld);
    // A fresh file in a writable folder gives an empty error_code, which tests as false.
    EXPECT_FALSE(tk::writeFileAtomically(dir.file("fresh.ini"), kNew));
    EXPECT_EQ(readFile(dir.file("fresh.ini")), kNew);
}

TEST(AtomicFile, AGivenModeIsTheNewFilesWhateverTheUmaskOrTheOldFile) {
    fake::TempFolder dir;
    const fs::path kept = dir.file("private.json");
    writeFile(kept, kOld);
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    // A umask of 077 would strip the group and other bits from a newly created file. umask returns
    // the previous mask, which is put back right after both writes.
    const mode_t oldMask = ::umask(077);
    const auto published = fs::perms(0644);
    const std::error_code fresh = tk::writeFileAtomically(dir.file("fresh.json"), kNew, published);
    // The existing file was 0600, yet it must end at the given 0644 and not at its old mode.
    const std::error_code rewritten = tk::writeFileAtomically(kept, kNew, published);
    ::umask(oldMask);
    ASSERT_FALSE(fresh);
    ASSERT_FALSE(rewritten);
    for (const fs::path& path : {dir.file("fresh.json"), kept}) {
        EXPECT_EQ(stateOf(path).mode & 0777, 0644U) << path;
        EXPECT_EQ(readFile(path), kNew) << path;
    }
    // A read-only file is still refused, as without a mode.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    EXPECT_EQ(tk::writeFileAtomically(kept, kOld, published),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(readFile(kept), kNew);
}

} // namespace
#endif
