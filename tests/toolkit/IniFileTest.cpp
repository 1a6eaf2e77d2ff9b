/*
 * Checks that tk::IniFile keeps a settings file's bytes exactly: loading and saving change
 * nothing, and each edit touches only the lines it must. Lookups match section and key names
 * without regard to case, and the first matching key wins across repeated sections. New lines take
 * the file's own line ending and go after the section's last entry. Settings drop trailing
 * comments and surrounding quotes, and writing adds quotes where reading would otherwise change
 * the value. Saving goes through a temporary file from tk::tempPathFor, so a failed save leaves
 * the old file and no temporary file behind.
 */
#include "toolkit/IniFile.h"
#include "toolkit/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#if __has_include(<sys/resource.h>) && __has_include(<sys/stat.h>)
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
// Defined only when both POSIX headers exist; it gates the tests that need mkfifo, resource
// limits, SIGXFSZ, symbolic links or owner-only permissions.
#define SKARVELL_TEST_POSIX 1
#endif

namespace {

namespace fs = std::filesystem;
using fake::readFile;
using fake::writeFile;
using tk::IniFile;

// A file as people and the game leave them: a line before any section, mixed
// line endings, repeated keys, comments, odd spacing, a key line without a
// value, a repeated section, and no final newline.
constexpr std::string_view kMessy = "; written by hand\n"
                                    "orphan=1\r\n"
                                    "[Engine.GameEngine]\r\n"
                                    "ServerPackages=SoldierSkins\r\n"
                                    "ServerPackages=CommandoSkins\r\n"
                                    "  ServerActors = IpDrv.UdpBeacon  \r\n"
                                    "\r\n"
                                    "# another comment\n"
                                    "[ Settings ]\n"
                                    "QueryInterval = 7 \n"
                                    "JustAWord\n"
                                    "\n"
                                    "[engine.gameengine]\n"
                                    "ServerPackages=Third\n"
                                    "Tail=last";

// Concatenates piece times times, with one reservation up front; a count of zero gives an empty
// string.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Byte-exact: the stray line before any header, the mixed LF and CR LF endings, the odd spacing
// and the missing final newline all survive load, bytes() and save unchanged.
TEST(IniFile, KeepsEveryByteThroughLoadAndSave) {
    fake::TempFolder dir;
    const fs::path path = dir.file("game.ini");
    writeFile(path, kMessy);

    IniFile ini;
    ASSERT_EQ(ini.load(path), tk::IniLoadResult::Loaded);
    EXPECT_EQ(ini.bytes(), kMessy);
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readFile(path), kMessy);
}

TEST(IniFile, KeepsBytesThatAreNotText) {
    // The literal holds an embedded NUL, a lone CR before CR LF, and the byte 0xE9 on its own,
    // which is not valid UTF-8.
    const char raw[] = "[A]\r\nk=\0\xff\r\n\r\r\n\xe9t\xe9=1";
    // sizeof raw minus 1 drops only the terminator; building the string from the bare pointer
    // would stop at the embedded NUL.
    const std::string bytes(raw, sizeof raw - 1);
    EXPECT_EQ(IniFile::fromBytes(bytes).bytes(), bytes);
}

// Blank runs of every kind around entries: a settings file that gathered
// blank lines over the years must come back byte for byte, and edits must
// land where they would in a short file.
TEST(IniFile, KeepsEveryByteOfAFileWithManyBlankLines) {
    std::string text = "; head\r\n";
    // Section A opens after 1000 CR LF lines and then holds 500 LF lines, 100 lines of spaces and
    // tabs, one entry and 300 more CR LF lines; B holds three CR CR LF lines and then j=2 followed
    // by 200 LFs.
    text += repeated("\r\n", 1000) + "[A]\r\n" + repeated("\n", 500) + repeated(" \t \r\n", 100);
    text += "k=1\r\n" + repeated("\r\n", 300) + "; about B\n[B]\n" + repeated("\r\r\n", 3);
    text += "j=2" + repeated("\n", 200);
    fake::TempFolder dir;
    const fs::path path = dir.file("blank.ini");
    writeFile(path, text);

    IniFile ini;
    ASSERT_EQ(ini.load(path), tk::IniLoadResult::Loaded);
    EXPECT_EQ(ini.bytes(), text);
    EXPECT_EQ(ini.value("A", "k"), "1");
    EXPECT_EQ(ini.value("B", "j"), "2");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readFile(path), text);

    // The first line ends in CR LF, so the new line does too.
    ini.writeString("A", "new", "v");
    ini.writeString("B", "j", "3");
    std::string expected = text;
    // The key lands right after "k=1\r\n", which is 5 bytes long, and so before the 300 blank
    // lines rather than after them.
    expected.insert(expected.find("k=1\r\n") + 5, "new=v\r\n");
    expected.replace(expected.find("j=2"), 3, "j=3");
    EXPECT_EQ(ini.bytes(), expected);
    ini.eraseSection("A");
    // Erasing A removes everything from "[A]" through "new=v\r\n" (7 bytes). The 1000 blank lines
    // before the header and the 300 after A's last entry stay in place.
    expected.erase(expected.find("[A]"), expected.find("new=v\r\n") + 7 - expected.find("[A]"));
    EXPECT_EQ(ini.bytes(), expected);
}

// Lookups after edits answer as they do for the same bytes loaded afresh,
// including a write that turns a key line into a section header.
TEST(IniFile, EditsLeaveLookupsAsForTheSameBytesLoadedAfresh) {
    IniFile ini = IniFile::fromBytes(kMessy);
    // "k=x" is checked because the first write below produces the line "[k=x]", which reads as a
    // header. The empty name is checked as well.
    const std::vector<std::string> sections = {"Engine.GameEngine", "Settings", "k=x", "New", ""};
    const auto check = [&](const std::string& step) {
        // Each step re-parses the current bytes from scratch; the edited object must agree with
        // that parse for every name listed above.
        const IniFile fresh = IniFile::fromBytes(ini.bytes());
        for (const std::string& section : sections) {
            EXPECT_EQ(ini.sectionKeys(section), fresh.sectionKeys(section)) << step << section;
            EXPECT_EQ(ini.hasSection(section), fresh.hasSection(section)) << step << section;
        }
    };
    // Key "[k" and value "x]" give the line "[k=x]", so the fresh parse sees a new section where
    // the edit wrote a key.
    ini.writeString("Settings", "[k", "x]");
    check("new key that reads as a header");
    ini.writeString("Settings", "QueryInterval", "9");
    check("value replaced");
    ini.writeString("New", "a", "1");
    check("new section");
    // The line ";b=2" reads as a comment when parsed afresh, so the edited object must not list
    // ";b" as a key either.
    ini.writeString("New", ";b", "2");
    check("new key that reads as a comment");
    ini.eraseSection("Engine.GameEngine");
    check("section erased");
    ini.writeString("Engine.GameEngine", "Again", "1");
    check("section written anew");
}

// 10 MB of blank lines, or of short entries, loads in one pass and takes
// memory near the file's size instead of an object per line.
TEST(IniFile, LargeFileLoadsCompactly) {
    struct Case {
        std::string_view line;
        double maxFootprintPerByte;
    };
    // 10 MiB of repeated lines, e.g. 2,621,440 lines of "k=1\n" or 5,242,880 of "\r\n".
    constexpr std::size_t kSize = 10u * 1024u * 1024u;
    for (const Case& c : {Case{"\n", 1.5}, Case{"\r\n", 1.5}, Case{" \t\r\n", 1.5},
                          Case{"; note\n", 1.5}, Case{"k=1\n", 4.0}}) {
        // Blank and comment lines may cost at most 1.5 bytes of footprint per file byte, while
        // short entries may cost 4.
        std::string text = "[Top]\r\n" + repeated(c.line, kSize / c.line.size());
        text += "[End]\r\nkey=last\r\n";
        fake::TempFolder dir;
        const fs::path path = dir.file("large.ini");
        writeFile(path, text);

        IniFile ini;
        ASSERT_EQ(ini.load(path), tk::IniLoadResult::Loaded);
        EXPECT_TRUE(ini.bytes() == text) << "not the same bytes";
        EXPECT_LE(static_cast<double>(ini.footprint()),
                  c.maxFootprintPerByte * static_cast<double>(text.size()))
            << ini.footprint() << " bytes for a file of " << text.size();
        EXPECT_EQ(ini.readString("End", "key", ""), "last");
        ini.writeString("End", "key", "saved");
        ASSERT_TRUE(ini.save(path));
        // rfind finds the "last" of the final key=last line; no earlier line in this text contains
        // it.
        text.replace(text.rfind("last"), 4, "saved");
        EXPECT_TRUE(readFile(path) == text) << "not the same bytes";
    }
}

struct ReadCase {
    const char* section;
    const char* key;
    // std::nullopt means value() must report the key as absent.
    std::optional<std::string> expected;
};

class IniFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, FindsValue) {
    const IniFile ini = IniFile::fromBytes(kMessy);
    EXPECT_EQ(ini.value(GetParam().section, GetParam().key), GetParam().expected);
}

// The cases cover several rules. The first ServerPackages wins over later ones. Names match in any
// case, and "[ Settings ]" matches "Settings". Tail is found in the section's second occurrence.
// orphan sits before any header, so it belongs to no section, and JustAWord has no '=', so it is
// no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileRead,
    ::testing::Values(ReadCase{"Engine.GameEngine", "ServerPackages", "SoldierSkins"}, // first wins
                      ReadCase{"ENGINE.gameengine", "serverpackages", "SoldierSkins"},
                      ReadCase{"Engine.GameEngine", "ServerActors", "IpDrv.UdpBeacon"},
                      ReadCase{"Settings", "QueryInterval", "7"},
                      ReadCase{"engine.gameengine", "Tail", "last"}, // second occurrence
                      ReadCase{"Engine.GameEngine", "orphan", std::nullopt},
                      ReadCase{"Settings", "JustAWord", std::nullopt},
                      ReadCase{"Settings", "ServerPackages", std::nullopt},
                      ReadCase{"Nowhere", "QueryInterval", std::nullopt}));

struct NumberCase {
    const char* value;
    std::int32_t integer; // read with the default 42
    bool flag;            // read with the default on
};

class IniFileNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IniFileNumber, ReadsIntegerAndBool) {
    const IniFile ini = IniFile::fromBytes(std::string("[S]\r\nk=") + GetParam().value + "\r\n");
    EXPECT_EQ(ini.readInteger("S", "k", 42), GetParam().integer);
    EXPECT_EQ(ini.readBool("S", "k", true), GetParam().flag);
}

// A 0x prefix reads as hex and surrounding blanks are ignored. Trailing junk, a bare "0x" and
// values too large for 32 bits give the default 42. "0xFFFFFFFF" fits in 32 bits and reads as -1.
// Only a value that reads as zero makes readBool false; unreadable text keeps the default, true.
INSTANTIATE_TEST_SUITE_P(Cases, IniFileNumber,
                         ::testing::Values(NumberCase{"0x10", 16, true}, NumberCase{"16", 16, true},
                                           NumberCase{" -5 ", -5, true}, NumberCase{"0", 0, false},
                                           NumberCase{"0x0", 0, false}, NumberCase{"2", 2, true},
                                           NumberCase{"abc", 42, true}, NumberCase{"", 42, true},
                                           NumberCase{"12abc", 42, true},
                                           NumberCase{"0x", 42, true},
                                           NumberCase{"99999999999", 42, true},
                                           NumberCase{"0xFFFFFFFF", -1, true}));

TEST(IniFile, AValueReadsAsWritingItWouldLeaveIt) {
    // A CR inside a value (only LF and CR LF end a line) reads as the blank
    // that writing the value makes of it.
    const std::pair<std::string, std::string> cases[] = {
        {"a\rb", "a b"}, {"a\r\rb", "a  b"}, {"\ra", "a"}, {"a\r \t", "a"}, {" a b ", "a b"},
    };
    // For example, "a\r \t" reads as "a": the CR becomes a blank and the trailing blanks are
    // trimmed.
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        IniFile ini = IniFile::fromBytes("[S]\nk=" + stored + "\n");
        EXPECT_EQ(ini.readString("S", "k", ""), read);
        // Writing back what value() returns and re-parsing the bytes must give the same read as
        // before the write.
        ini.writeString("S", "k", *ini.value("S", "k"));
        EXPECT_EQ(IniFile::fromBytes(ini.bytes()).readString("S", "k", ""), read);
    }
}

// How a hand-edited file's line reads as a setting: its comment after a
// blank dropped, its quotes taken off, and everything else kept as before.
struct SettingCase {
    const char* line; // after "[S]"
    std::optional<std::string> setting;
};

class IniFileSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(IniFileSetting, ReadsAsMeant) {
    const IniFile ini = IniFile::fromBytes(std::string("[S]\r\n") + GetParam().line + "\r\n");
    EXPECT_EQ(ini.setting("S", "k"), GetParam().setting) << GetParam().line;
}

// The cases show how settings read. A ';' after a blank ends the value, even straight after '='. A
// '#' does so only after some value text, so "#clan" survives. Without a blank before them, ';'
// and '#' are plain text. A value wholly in quotes loses the quotes and keeps what they enclose.
// An unclosed quote stays as text, and quotes in the middle of a value are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileSetting,
    ::testing::Values(
        SettingCase{"k=1   ; start a war when both teams are there", "1"},
        SettingCase{"k=1\t# a comment after a tab", "1"},
        SettingCase{"k=ut.example.net:7777  ; the game port", "ut.example.net:7777"},
        SettingCase{"k=              ; empty: each team's clan tag", ""},
        SettingCase{"k= # opens the value", "# opens the value"}, SettingCase{"k=", ""},
        SettingCase{"k = 7 ", "7"}, SettingCase{"k=with;odd", "with;odd"},
        SettingCase{"k=a#b;c", "a#b;c"}, SettingCase{"k=;starts", ";starts"},
        SettingCase{"k = ;only a comment", ""}, SettingCase{"k=#clan", "#clan"},
        SettingCase{"k = #clan", "#clan"}, SettingCase{"k=#clan ; the channel", "#clan"},
        SettingCase{"k=#clan #other", "#clan"},
        SettingCase{"k=Ragnar!*@*.example.net, *!freya@home",
                    "Ragnar!*@*.example.net, *!freya@home"},
        SettingCase{"k=\"quoted\"", "quoted"}, SettingCase{"k = \"  a ;b #c  \"  ", "  a ;b #c  "},
        SettingCase{"k=\"a b\"   ; a comment", "a b"},
        SettingCase{"k=\"x ;y\" # a comment", "x ;y"}, SettingCase{"k=\"\"", ""},
        SettingCase{"k=\"", "\""}, SettingCase{"k=\"open ; not closed", "\"open"},
        SettingCase{"k=say \"hi\"", "say \"hi\""}, SettingCase{"; k=commented out", std::nullopt},
        SettingCase{"# k=commented out", std::nullopt}, SettingCase{"other=1", std::nullopt}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(IniFile, ASettingWrittenReadsBackAsItWas) {
    const std::string awkward[] = {
        "s3cret ;with a comment sign",
        "pass #word",
        " leading",
        "trailing\t",
        "  ",
        "\"quoted\"",
        "\"half",
        "a\" ;b\"",
        "with;odd",
        "#clan",
        ";starts",
        "plain text",
        "",
        "x\" ; y",
        "tab\t;semi",
        "end ;",
    };
    for (const std::string& value : awkward) {
        SCOPED_TRACE(value);
        // Each value is written twice: once over a line that already carries a trailing comment,
        // and once into an empty document.
        IniFile ini = IniFile::fromBytes("[S]\r\nk = old ; a comment\r\n");
        ini.writeSetting("S", "k", value);
        EXPECT_EQ(IniFile::fromBytes(ini.bytes()).setting("S", "k"), value);
        IniFile fresh;
        fresh.writeSetting("S", "k", value);
        EXPECT_EQ(IniFile::fromBytes(fresh.bytes()).setting("S", "k"), value);
    }
    // What needs no quotes is written as it stands, as before.
    IniFile ini;
    ini.writeSetting("S", "pw", "with;odd");
    ini.writeSetting("S", "channel", "#clan");
    ini.writeSetting("S", "name", "a b");
    ini.writeSetting("S", "odd", " a");
    // Only " a" gets quotes, since reading would trim its leading blank; the other values read
    // back unchanged without them.
    EXPECT_EQ(ini.bytes(), "[S]\r\npw=with;odd\r\nchannel=#clan\r\nname=a b\r\nodd=\" a\"\r\n");
}

TEST(IniFile, MissingKeyGivesDefault) {
    const IniFile ini = IniFile::fromBytes("[S]\r\n");
    EXPECT_EQ(ini.readString("S", "k", "def"), "def");
    EXPECT_EQ(ini.readInteger("S", "k", -1), -1);
    // With the key missing, readBool returns its default of false.
    EXPECT_FALSE(ini.readBool("S", "k", false));
}

// Both names are matched without regard to case. Only the value text after '=' is replaced,
// together with the blanks around it: " IpDrv.UdpBeacon  " (18 bytes) becomes "3", while "
// ServerActors =" and the CR LF stay.
TEST(IniFile, WriteReplacesFirstMatchInPlace) {
    IniFile ini = IniFile::fromBytes(kMessy);
    ini.writeString("engine.gameengine", "SERVERPACKAGES", "Replaced");
    ini.writeInteger("Engine.GameEngine", "ServerActors", 3);
    std::string expected(kMessy);
    expected.replace(expected.find("SoldierSkins"), 12, "Replaced");
    expected.replace(expected.find(" IpDrv.UdpBeacon  "), 18, "3");
    EXPECT_EQ(ini.bytes(), expected);
}

TEST(IniFile, NewKeyGoesAfterLastEntryOfItsSection) {
    IniFile ini = IniFile::fromBytes(kMessy);
    ini.writeString("Engine.GameEngine", "New", "a");
    ini.writeBool("settings", "Flag", true);
    std::string expected(kMessy);
    // The file's first line ends in LF, so new lines do too.
    expected.insert(expected.find("\r\n\r\n# another") + 2, "New=a\n");
    // "settings" matches "[ Settings ]". The new line follows the JustAWord line, and writeBool
    // writes true as 1.
    expected.insert(expected.find("JustAWord\n") + 10, "Flag=1\n");
    EXPECT_EQ(ini.bytes(), expected);
}

TEST(IniFile, NewKeyInSectionWithoutEntriesFollowsHeader) {
    // A section with no entries takes its first key right after its header, ahead of the blank
    // line.
    IniFile ini = IniFile::fromBytes("[A]\r\n\r\n[B]\r\nx=1\r\n");
    ini.writeString("A", "k", "v");
    EXPECT_EQ(ini.bytes(), "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
}

TEST(IniFile, NewSectionGoesToTheEndAndEndsTheLastLine) {
    IniFile ini = IniFile::fromBytes(kMessy);
    // kMessy has no final newline, so one is added before the new header; everything uses LF, as
    // the first line does.
    ini.writeString("Fresh", "k", "v");
    EXPECT_EQ(ini.bytes(), std::string(kMessy) + "\n[Fresh]\nk=v\n");

    // Here the first line ends in CR LF, so "x=1" is ended with CR LF before "y=2" goes in.
    IniFile crlf = IniFile::fromBytes("[A]\r\nx=1");
    crlf.writeString("A", "y", "2");
    EXPECT_EQ(crlf.bytes(), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST(IniFile, NewDocumentUsesCrLf) {
    IniFile ini;
    ini.writeString("A", "k", "v");
    ini.writeString("B", "k", "w");
    ini.writeString("A", "l", "x");
    // Without a first line to follow, every line ends in CR LF. The third write joins the existing
    // A, even though B now follows it.
    EXPECT_EQ(ini.bytes(), "[A]\r\nk=v\r\nl=x\r\n[B]\r\nk=w\r\n");
}

TEST(IniFile, WrittenTextCannotAddLines) {
    IniFile ini;
    ini.writeString("A", "k", "evil\r\n[B]\nk=injected");
    // The CR and the LF of "\r\n" each become one blank, and the lone "\n" another, so everything
    // stays on one line.
    EXPECT_EQ(ini.bytes(), "[A]\r\nk=evil  [B] k=injected\r\n");
    EXPECT_FALSE(ini.hasSection("B"));
}

TEST(IniFile, EraseSectionRemovesEveryOccurrenceAndKeepsTheRest) {
    IniFile ini = IniFile::fromBytes(kMessy);
    ini.eraseSection("ENGINE.GAMEENGINE");
    // Both occurrences are removed, the second one through its final line. The blank line and the
    // comment after the first occurrence's last entry stay, as does the blank line before the
    // second header.
    EXPECT_EQ(ini.bytes(), "; written by hand\n"
                           "orphan=1\r\n"
                           "\r\n"
                           "# another comment\n"
                           "[ Settings ]\n"
                           "QueryInterval = 7 \n"
                           "JustAWord\n"
                           "\n");
    EXPECT_FALSE(ini.hasSection("Engine.GameEngine"));
    EXPECT_TRUE(ini.sectionKeys("Engine.GameEngine").empty());
}

TEST(IniFile, ListsKeysInFileOrderWithRepeats) {
    const IniFile ini = IniFile::fromBytes(kMessy);
    // Keys from both occurrences come back in file order, repeats included.
    EXPECT_EQ(ini.sectionKeys("engine.gameengine"),
              (std::vector<std::string>{"ServerPackages", "ServerPackages", "ServerActors",
                                        "ServerPackages", "Tail"}));
}

TEST(IniFile, LoadTellsMissingFromUnreadable) {
    fake::TempFolder dir;
    IniFile ini = IniFile::fromBytes("[A]\r\nk=v\r\n");
    EXPECT_EQ(ini.load(dir.file("none.ini")), tk::IniLoadResult::Missing);
    // A Missing result also empties the document loaded earlier.
    EXPECT_EQ(ini.bytes(), "");
    // A directory exists but is Unreadable, not Missing.
    EXPECT_EQ(ini.load(dir.path()), tk::IniLoadResult::Unreadable);
#ifdef SKARVELL_TEST_POSIX
    // A pipe would block a reader until someone writes to it.
    const fs::path fifo = dir.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ini.load(fifo), tk::IniLoadResult::Unreadable);
#endif
}

class IniFileSave : public ::testing::Test {
protected:
    // The file's bytes before each test; a failed save must leave exactly these.
    static constexpr std::string_view kOld = "[Favorites]\r\nFavHost[1]=Mine\r\nFavCount=2\r\n";

    void SetUp() override { writeFile(m_path, kOld); }

    // The new content is large enough not to fit any small limit.
    [[nodiscard]] static IniFile bigDocument() {
        std::string text = "[Big]\r\n";
        for (int i = 0; i < 2000; ++i) {
            text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        }
        return IniFile::fromBytes(text);
    }

    fake::TempFolder m_dir;
    // m_dir is declared first, so it is constructed before this initializer uses it.
    fs::path m_path = m_dir.file("skarvell.ini");
};

TEST_F(IniFileSave, ReplacesFileAndLeavesNoTemporaryFile) {
    const IniFile ini = bigDocument();
    ASSERT_TRUE(ini.save(m_path));
    EXPECT_EQ(readFile(m_path), ini.bytes());
    // After a successful save, no temporary file is left beside the target.
    EXPECT_FALSE(fs::exists(tk::tempPathFor(m_path)));
}

TEST_F(IniFileSave, ReplacesTemporaryFileLeftByACrash) {
    writeFile(tk::tempPathFor(m_path), "half a fi");
    // A stale temporary file from an earlier run is overwritten, not treated as an obstacle.
    ASSERT_TRUE(bigDocument().save(m_path));
    EXPECT_EQ(readFile(m_path), bigDocument().bytes());
    EXPECT_FALSE(fs::exists(tk::tempPathFor(m_path)));
}

TEST_F(IniFileSave, KeepsOldFileWhenTemporaryFileCannotBeMade) {
    const fs::path blocker = tk::tempPathFor(m_path);
    fs::create_directory(blocker);
    writeFile(blocker / "inside", "x");
    // A directory at the temporary path makes the save fail; the old file keeps its bytes and the
    // directory keeps its contents.
    EXPECT_FALSE(bigDocument().save(m_path));
    EXPECT_EQ(readFile(m_path), kOld);
    EXPECT_TRUE(fs::exists(blocker / "inside"));
}

TEST_F(IniFileSave, RemovesTemporaryFileWhenRenameFails) {
    const fs::path target = m_dir.file("taken");
    fs::create_directory(target);
    writeFile(target / "inside", "x");
    // A directory at the target makes the final rename fail; the save returns false, removes its
    // temporary file and leaves the directory's contents alone.
    EXPECT_FALSE(bigDocument().save(target));
    EXPECT_FALSE(fs::exists(tk::tempPathFor(target)));
    EXPECT_EQ(readFile(target / "inside"), "x");
}

TEST_F(IniFileSave, FailsWhenFolderIsGone) {
    const fs::path gone = m_dir.file("gone");
    // A missing parent folder makes the save fail, and the folder is not created.
    EXPECT_FALSE(bigDocument().save(gone / "skarvell.ini"));
    EXPECT_FALSE(fs::exists(gone));
}

#ifdef SKARVELL_TEST_POSIX
// The disk fills in the middle of the write: a file-size limit makes the
// write fail the way a full disk does (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the
        // signal ignored, the write fails with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        // If the limit cannot be lowered, active() stays false and the test fails on it, rather
        // than passing on a write that was never limited.
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Not copyable: each copy's destructor would restore the saved limit and handler again.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    [[nodiscard]] bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

TEST_F(IniFileSave, KeepsOldFileWhenDiskFillsMidWrite) {
    const IniFile ini = bigDocument();
    ASSERT_GT(ini.bytes().size(), 8192u);
    bool saved = true;
    bool limited = false;
    {
        // Nothing may print while the limit holds: the output may be a file.
        FileSizeLimit limit(4096);
        limited = limit.active();
        saved = ini.save(m_path);
    }
    // The assertions run only after the scope ends, so gtest writes its output with the limit
    // lifted.
    ASSERT_TRUE(limited);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(m_path), kOld);
    EXPECT_FALSE(fs::exists(tk::tempPathFor(m_path)));
}

TEST_F(IniFileSave, WritesThroughSymbolicLinkAndKeepsPermissions) {
    const fs::path real = m_dir.file("real.ini");
    fs::rename(m_path, real);
    fs::create_symlink(real, m_path);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);

    // Saving through the link must replace the file it points to. The link stays a link, and the
    // target keeps its owner-only read and write permissions.
    ASSERT_TRUE(bigDocument().save(m_path));
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(readFile(real), bigDocument().bytes());
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

} // namespace
