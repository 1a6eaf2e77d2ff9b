// The files of the program on the system it runs on: UTF-8 names, replacing
// a file in one step, and what keeps a file from being written. These run on
// Linux and, cross-built with MinGW-w64, on Windows (Wine in the test
// command), where names are UTF-16 and a replace is MoveFileExW.
#include "toolkit/AtomicFile.h"
#include "toolkit/FileRead.h"
#include "toolkit/GamePath.h"
#include "toolkit/NativePath.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using fake::readFile;
using fake::TempFolder;
using fake::writeFile;

constexpr std::string_view kOld = "[Settings]\r\nQueryInterval=7\r\n";
constexpr std::string_view kNew = "[Settings]\r\nQueryInterval=2\r\n";

// The names of the folder's entries as UTF-8.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(tk::utf8FromPath(entry.path().filename()));
    }
    return names;
}

struct NameCase {
    const char* utf8;
    const wchar_t* wide; // the name the system keeps on Windows
};

// A file whose name is UTF-8 text in the program is written, found and read
// under that name, and the system shows the same characters.
TEST(NativeFile, Utf8NamesAreTheNamesOnDisk) {
    const NameCase cases[] = {
        {"J\xC3\xB6rg.ini", L"J\u00F6rg.ini"},
        {"\xE2\x82\xAC uro.ini", L"\u20AC uro.ini"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.ini", L"\u65E5\u672C.ini"},
        {"\xF0\x9F\x8E\xAE.json", L"\U0001F3AE.json"},
    };
    for (const NameCase& c : cases) {
        TempFolder dir;
        const std::string name = dir.path() + "/" + c.utf8;
        const fs::path path = tk::pathFromUtf8(name);
        ASSERT_FALSE(tk::writeFileAtomically(path, kNew)) << c.utf8;
        EXPECT_EQ(entriesOf(dir.file("")), std::vector<std::string>{c.utf8});
#ifdef _WIN32
        EXPECT_EQ(path.filename().wstring(), c.wide) << c.utf8;
#else
        (void)c.wide;
#endif
        EXPECT_TRUE(tk::fileExists(name)) << c.utf8;
        EXPECT_EQ(tk::readWholeFile(path, 1024).bytes, std::string(kNew)) << c.utf8;
        EXPECT_EQ(tk::utf8FromPath(path), tk::utf8FromPath(tk::pathFromUtf8(name)));
    }
}

// A name that is not UTF-8 (an old Latin-1 setting) still names one file:
// on Windows by its Latin-1 letters, elsewhere by its bytes.
TEST(NativeFile, ANameThatIsNotUtf8IsReadAsLatin1OnWindows) {
    TempFolder dir;
    const std::string name = dir.path() + "/Ren\xE9.ini";
    ASSERT_FALSE(tk::writeFileAtomically(tk::pathFromUtf8(name), kOld));
    EXPECT_TRUE(tk::fileExists(name));
#ifdef _WIN32
    EXPECT_EQ(entriesOf(dir.file("")), std::vector<std::string>{"Ren\xC3\xA9.ini"});
#else
    EXPECT_EQ(entriesOf(dir.file("")), std::vector<std::string>{"Ren\xE9.ini"});
#endif
}

// The new bytes take the old file's place whole; nothing is left beside it,
// also where an earlier run died and left its temporary file.
TEST(NativeFile, AnAtomicWriteReplacesWhatIsThere) {
    struct Case {
        const char* what;
        bool oldFile;
        bool staleTemp;
    };
    for (const Case c : {Case{"new file", false, false}, Case{"existing file", true, false},
                         Case{"temporary file left", true, true}}) {
        TempFolder dir;
        const fs::path path = dir.file("skarvell.ini");
        if (c.oldFile) {
            writeFile(path, kOld);
        }
        if (c.staleTemp) {
            writeFile(tk::tempPathFor(path), "half a fi");
        }
        EXPECT_FALSE(tk::writeFileAtomically(path, kNew)) << c.what;
        EXPECT_EQ(readFile(path), kNew) << c.what;
        EXPECT_EQ(entriesOf(dir.file("")), std::vector<std::string>{"skarvell.ini"}) << c.what;
    }
}

// What stands in the way is named, and the old file stays as it was: a file
// without its owner's write bit (the read-only attribute on Windows) and a
// folder in the file's place.
TEST(NativeFile, AFileThatMayNotBeReplacedStaysAsItWas) {
    TempFolder dir;
    const fs::path readOnly = dir.file("read-only.ini");
    writeFile(readOnly, kOld);
    fs::permissions(readOnly,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const fs::path folder = dir.file("folder.ini");
    fs::create_directory(folder);

    EXPECT_EQ(tk::writeFileAtomically(readOnly, kNew),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(readFile(readOnly), kOld);
    EXPECT_EQ(tk::writeFileAtomically(folder, kNew),
              std::make_error_code(std::errc::is_a_directory));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(tk::tempPathFor(readOnly)));
    EXPECT_FALSE(fs::exists(tk::tempPathFor(folder)));
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add); // to clean up
}

#ifdef _WIN32
// Windows marks folders read-only for its shell (Documents, a game's folder
// copied from a CD); the files in them are written as in any other.
TEST(NativeFile, AFolderMarkedReadOnlyOnWindowsStillTakesItsFiles) {
    TempFolder dir;
    const fs::path folder = dir.file("UnrealTournament");
    fs::create_directory(folder);
    writeFile(folder / "old.ini", kOld);
    ASSERT_TRUE(::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    if ((::GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_READONLY) == 0) {
        GTEST_SKIP() << "this system keeps no read-only attribute on folders (Wine)";
    }
    EXPECT_FALSE(tk::writeFileAtomically(folder / "old.ini", kNew));
    EXPECT_FALSE(tk::writeFileAtomically(folder / "fresh.ini", kNew));
    EXPECT_EQ(readFile(folder / "old.ini"), kNew);
    EXPECT_EQ(readFile(folder / "fresh.ini"), kNew);
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file another program holds open without letting it be deleted (the game
// while it runs) cannot be replaced: the failure is named, the file keeps its
// bytes and the temporary file goes.
TEST(NativeFile, AFileHeldOpenOnWindowsIsNotReplaced) {
    TempFolder dir;
    const fs::path path = dir.file("UnrealTournament.ini");
    writeFile(path, kOld);
    const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::error_code error = tk::writeFileAtomically(path, kNew);
    ::CloseHandle(held);
    EXPECT_EQ(error, std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(readFile(path), kOld);
    EXPECT_FALSE(fs::exists(tk::tempPathFor(path)));
}
#endif

} // namespace
