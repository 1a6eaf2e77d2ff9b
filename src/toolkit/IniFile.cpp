/*
 * Holds an INI document as its exact text, plus a sorted list of marks: the byte offset and kind
 * of each line that is a section header, a key, or other non-blank, non-comment text. Lookups
 * re-parse the marked lines each time, matching section and key names without regard to ASCII
 * case. Edits go through replaceBytes, which splices the text and drops or shifts the marks after
 * the change; remark then re-classifies the edited line. Everything not touched, including
 * comments, blank lines and line endings, is written back as it was read.
 */
#include "toolkit/IniFile.h"

#include "toolkit/Ascii.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileRead.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <limits>

namespace tk {

namespace {

// Offsets into a document are 32 bits wide.
constexpr std::size_t kMaxDocument = std::numeric_limits<std::uint32_t>::max();

enum class ParsedKind { Blank, Comment, Section, Key, Other };

// Classifies one line; valueStart is relative to the start of the text given to parseLine.
struct ParsedLine {
    ParsedKind kind = ParsedKind::Blank;
    std::string_view name;      // section name or key, trimmed
    std::string_view value;     // value, trimmed
    std::size_t valueStart = 0; // offset just after the '=' of a key line
};

bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoreAsciiCase(a, b);
}

// The trimmed text decides the kind, but a key is split on the untrimmed text, so valueStart
// counts from the real line start.
ParsedLine parseLine(std::string_view text) {
    ParsedLine p;
    const std::string_view t = trimmed(text);
    if (t.empty()) {
        return p;
    }
    if (t.front() == ';' || t.front() == '#') {
        p.kind = ParsedKind::Comment;
        return p;
    }
    if (t.front() == '[') {
        // The last ']' closes the header, so "[a]b]" is section "a]b"; a '[' with no ']' after it
        // falls through to the key or other test.
        const std::size_t close = t.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            p.kind = ParsedKind::Section;
            p.name = trimmed(t.substr(1, close - 1));
            return p;
        }
    }
    // The first '=' splits, so "a=b=c" is key "a" with value "b=c".
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        p.kind = ParsedKind::Other;
        return p;
    }
    p.kind = ParsedKind::Key;
    p.name = trimmed(text.substr(0, eq));
    p.value = trimmed(text.substr(eq + 1));
    p.valueStart = eq + 1;
    return p;
}

// Written texts stay on their line.
std::string oneLine(std::string_view text) {
    std::string s(text);
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

constexpr std::string_view kBlanks = " \t";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A ';' or '#' opens a comment only after a blank, so "a;b" is plain text and index 0 never opens
// one.
bool opensComment(std::string_view text, std::size_t at) {
    return (text[at] == ';' || text[at] == '#') && at > 0 && isBlank(text[at - 1]);
}

// The text after a key's '=' without its comment: a ';' or '#' after a
// blank, but not a '#' that opens the value.
std::string_view withoutComment(std::string_view afterEquals) {
    // For " #red ; x", the '#' at the first non-blank is kept, the ';' after a blank cuts, and
    // "#red" results.
    const std::size_t first = afterEquals.find_first_not_of(kBlanks);
    for (std::size_t i = 0; i < afterEquals.size(); ++i) {
        if (opensComment(afterEquals, i) && !(i == first && afterEquals[i] == '#')) {
            return trimmed(afterEquals.substr(0, i));
        }
    }
    return trimmed(afterEquals);
}

// The text after a key's '=' as a hand-edited file means it.
std::string settingText(std::string_view afterEquals) {
    // For "\"a ; b\"" the result is "a ; b", with the ';' kept because it lies inside the quotes.
    const std::string_view whole = trimmed(afterEquals);
    if (whole.size() >= 2 && whole.front() == '"' && whole.back() == '"') {
        // Ahead of any comment, so that every quoted text written reads back
        // as it was, whatever it holds.
        return std::string(whole.substr(1, whole.size() - 2));
    }
    if (!whole.empty() && whole.front() == '"') {
        // A quoted text with a comment after its closing quote.
        for (std::size_t close = 1; close < whole.size(); ++close) {
            if (whole[close] != '"') {
                continue;
            }
            const std::string_view rest = whole.substr(close + 1);
            const std::size_t next = rest.find_first_not_of(kBlanks);
            if (next != std::string_view::npos && opensComment(rest, next)) {
                return std::string(whole.substr(1, close - 1));
            }
        }
    }
    return std::string(withoutComment(afterEquals));
}

// Quotes are needed where reading unquoted would change the text: blanks at an end would be
// trimmed, a leading quote would be taken as quoting, and a comment opener would cut the text.
bool needsQuotes(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (isBlank(text.front()) || isBlank(text.back()) || text.front() == '"') {
        return true;
    }
    // Starts at 1, since index 0 can never open a comment.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (opensComment(text, i)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Bytes beyond the 32-bit offset range give an empty document.
IniFile IniFile::fromBytes(std::string_view bytes) {
    IniFile ini;
    if (bytes.size() <= kMaxDocument) {
        ini.parse(std::string(bytes));
    }
    return ini;
}

// The first line ending decides m_eol for added lines; text with no LF keeps CRLF.
void IniFile::parse(std::string text) {
    m_text = std::move(text);
    m_marks.clear();
    m_eol = "\r\n";
    bool eolKnown = false;
    const std::string_view all(m_text);
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t nl = all.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? all.size() : nl;
        const bool crlf = nl != std::string_view::npos && nl > start && all[nl - 1] == '\r';
        if (!eolKnown && nl != std::string_view::npos) {
            m_eol = crlf ? "\r\n" : "\n";
            eolKnown = true;
        }
        const std::size_t textEnd = crlf ? end - 1 : end;
        if (textEnd > start) { // empty lines, the bulk of a blank file, need no parsing
            if (const auto kind = markKind(all.substr(start, textEnd - start))) {
                // Offsets are stored as 32 bits; each mark records where its line starts, not
                // where its text starts.
                m_marks.push_back({static_cast<std::uint32_t>(start), *kind});
            }
        }
        // Moves past the LF; on a last line without one, end is the text size and the loop stops.
        start = end + 1;
    }
    m_marks.shrink_to_fit();
}

// The document is emptied first, so a failed load leaves an empty document.
IniLoadResult IniFile::load(const std::filesystem::path& path) {
    m_text.clear();
    m_text.shrink_to_fit();
    m_marks.clear();
    m_eol = "\r\n";
    // Only a plain file: a directory cannot be read and a pipe could block
    // the program for good.
    FileContent content = readWholeFile(path, kMaxFileSize);
    // Missing is reported apart from Unreadable, so a caller can treat a missing file as an empty
    // one.
    if (content.missing()) {
        return IniLoadResult::Missing;
    }
    if (!content.bytes) {
        return IniLoadResult::Unreadable;
    }
    try {
        parse(std::move(*content.bytes));
        return IniLoadResult::Loaded;
    } catch (const std::exception&) {
        m_text.clear();
        m_marks.clear();
        return IniLoadResult::Unreadable;
    }
}

std::string IniFile::bytes() const {
    return m_text;
}

// Exceptions thrown while writing count as a failed save.
bool IniFile::save(const std::filesystem::path& path) const {
    try {
        return replaceFileContents(path, m_text);
    } catch (const std::exception&) {
        return false;
    }
}

// The object's size plus the heap capacity of its text, marks and line ending.
std::size_t IniFile::footprint() const {
    return sizeof(*this) + m_text.capacity() + m_marks.capacity() * sizeof(Mark) + m_eol.capacity();
}

// start must be the start of a line; the result excludes the LF and a CR just before it.
std::string_view IniFile::lineText(std::size_t start) const {
    const std::string_view all(m_text);
    const std::size_t nl = all.find('\n', start);
    if (nl == std::string_view::npos) {
        return all.substr(start);
    }
    const bool crlf = nl > start && all[nl - 1] == '\r';
    return all.substr(start, (crlf ? nl - 1 : nl) - start);
}

// The offset just past the LF, or the text size when the last line has none.
std::size_t IniFile::lineEnd(std::size_t start) const {
    const std::size_t nl = m_text.find('\n', start);
    return nl == std::string::npos ? m_text.size() : nl + 1;
}

// Returns an index into m_marks, not a byte offset, for the first header of that name.
std::optional<std::size_t> IniFile::findHeader(std::string_view section) const {
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].kind == LineKind::Section &&
            sameName(parseLine(lineText(m_marks[i].start)).name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// Keys under every header of that name count, so repeated sections act as one; the first matching
// key wins.
std::optional<std::size_t> IniFile::findKey(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        const Mark mark = m_marks[i];
        if (mark.kind == LineKind::Section) {
            inSection = sameName(parseLine(lineText(mark.start)).name, section);
        } else if (inSection && mark.kind == LineKind::Key &&
                   sameName(parseLine(lineText(mark.start)).name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The end, line ending included, of the last marked line before the next header, or of the header
// itself when it has no entries; comments and blank lines after the last entry stay after anything
// inserted here.
std::size_t IniFile::endOfEntries(std::size_t header) const {
    std::size_t last = header;
    for (std::size_t i = header + 1; i < m_marks.size() && m_marks[i].kind != LineKind::Section;
         ++i) {
        last = i; // a key or other text: comments and blank lines are not marked
    }
    return lineEnd(m_marks[last].start);
}

bool IniFile::hasSection(std::string_view section) const {
    return findHeader(section).has_value();
}

// In file order, across repeated headers, with duplicate keys kept.
std::vector<std::string> IniFile::sectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    bool inSection = false;
    for (const Mark& mark : m_marks) {
        if (mark.kind == LineKind::Section) {
            inSection = sameName(parseLine(lineText(mark.start)).name, section);
        } else if (inSection && mark.kind == LineKind::Key) {
            keys.emplace_back(parseLine(lineText(mark.start)).name);
        }
    }
    return keys;
}

// The whole text after '=', trimmed, with any comment or quotes kept; setting strips those.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto at = findKey(section, key);
    if (!at) {
        return std::nullopt;
    }
    // A CR inside a value reads as the blank that writing it would make, so
    // that a value read and written back reads the same.
    const std::string text = oneLine(parseLine(lineText(m_marks[*at].start)).value);
    // Trimmed again, since a CR at the end of the value has become a blank.
    return std::string(trimmed(text));
}

// Comments are dropped and quotes honoured, so text written by writeSetting reads back as it was.
std::optional<std::string> IniFile::setting(std::string_view section, std::string_view key) const {
    const auto at = findKey(section, key);
    if (!at) {
        return std::nullopt;
    }
    const std::string_view line = lineText(m_marks[*at].start);
    return settingText(oneLine(line.substr(parseLine(line).valueStart)));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    auto v = value(section, key);
    return v ? std::move(*v) : std::string(def);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
    const auto v = value(section, key);
    return v ? toIntDefHex(*v, def) : def;
}

// Any nonzero integer reads as true; an absent key gives def.
bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Refuses a change that would take the text beyond 32-bit offsets. Marks of lines starting in
// [from, to) are dropped and later ones shifted; for example, replacing bytes 10 to 15 with 8
// bytes moves a mark at 20 to 23. A mark at exactly from is dropped, so callers remark the edited
// line.
bool IniFile::replaceBytes(std::size_t from, std::size_t to, std::string_view with) {
    if (m_text.size() - (to - from) + with.size() > kMaxDocument) {
        return false;
    }
    m_text.replace(from, to - from, with);
    const auto first = std::ranges::lower_bound(m_marks, from, {}, &Mark::start);
    const auto last = std::ranges::lower_bound(first, m_marks.end(), to, {}, &Mark::start);
    const auto kept = m_marks.erase(first, last);
    for (auto it = kept; it != m_marks.end(); ++it) {
        it->start = static_cast<std::uint32_t>(it->start - (to - from) + with.size());
    }
    return true;
}

// Blank and comment lines get no mark.
std::optional<IniFile::LineKind> IniFile::markKind(std::string_view line) {
    switch (parseLine(line).kind) {
    case ParsedKind::Section:
        return LineKind::Section;
    case ParsedKind::Key:
        return LineKind::Key;
    case ParsedKind::Other:
        return LineKind::Other;
    case ParsedKind::Blank:
    case ParsedKind::Comment:
        break;
    }
    return std::nullopt;
}

// Updates, inserts or drops the mark at start so that m_marks stays sorted by offset.
void IniFile::remark(std::size_t start) {
    const auto at = std::ranges::lower_bound(m_marks, start, {}, &Mark::start);
    const bool marked = at != m_marks.end() && at->start == start;
    const std::optional<LineKind> kind = markKind(lineText(start));
    if (kind && marked) {
        at->kind = *kind;
    } else if (kind) {
        m_marks.insert(at, Mark{static_cast<std::uint32_t>(start), *kind});
    } else if (marked) {
        m_marks.erase(at);
    }
}

// at must be a line start.
void IniFile::insertLine(std::size_t at, std::string_view text) {
    // The line before must end, or the new one would run on from it.
    const bool endPrevious = at == m_text.size() && at > 0 && m_text.back() != '\n';
    std::string bytes = endPrevious ? m_eol : std::string();
    const std::size_t lineStart = at + bytes.size();
    bytes += text;
    bytes += m_eol;
    if (replaceBytes(at, at, bytes)) {
        remark(lineStart);
    }
}

// Line breaks in the value become blanks, so it cannot spill onto further lines.
void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanValue = oneLine(value);
    if (const auto at = findKey(section, key)) {
        const std::size_t start = m_marks[*at].start;
        const std::string_view line = lineText(start);
        // The line stays a key unless its key part makes it a header ("[k=v]").
        if (replaceBytes(start + parseLine(line).valueStart, start + line.size(), cleanValue)) {
            remark(start);
        }
        return;
    }
    // The key is written as given, apart from line breaks, and the value unquoted.
    const std::string entry = oneLine(key) + "=" + cleanValue;
    if (const auto header = findHeader(section)) {
        // The new entry goes after the last entry of the first header with that name.
        insertLine(endOfEntries(*header), entry);
        return;
    }
    // With no such header, the header and then the entry are appended at the end.
    insertLine(m_text.size(), "[" + oneLine(section) + "]");
    insertLine(m_text.size(), entry);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    writeString(section, key, intText(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

// Quoted only when needed, so that setting, not value, reads it back unchanged.
void IniFile::writeSetting(std::string_view section, std::string_view key, std::string_view value) {
    const std::string text = oneLine(value);
    writeString(section, key, needsQuotes(text) ? "\"" + text + "\"" : text);
}

void IniFile::eraseSection(std::string_view section) {
    // Removes every header of that name with its entries; each pass drops one header's mark, and
    // removal never grows the text, so the loop ends.
    while (const auto header = findHeader(section)) {
        replaceBytes(m_marks[*header].start, endOfEntries(*header), {});
    }
}

} // namespace tk
