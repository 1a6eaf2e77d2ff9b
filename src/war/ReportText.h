#pragma once

#include <string>
#include <string_view>

namespace war {

// Texts from servers and players as the reports show them: UTF-8 (bytes
// that are no valid UTF-8 read as Latin-1), with control characters (C0,
// DEL, C1) turned into blanks, since no report can show them and a line
// break would break a report's lines.
[[nodiscard]] std::string displayText(std::string_view bytes);

// displayText escaped for HTML and XML, for text and for attribute values
// in double or single quotes: & < > " ' become character references.
void appendHtmlText(std::string& out, std::string_view bytes);
[[nodiscard]] std::string htmlText(std::string_view bytes);

// displayText for BBCode: every "[" is followed by a zero-width space
// (U+200B), so no text can open or close a tag on any forum ("[b]" shows as
// itself) while the text reads the same.
[[nodiscard]] std::string bbcodeText(std::string_view bytes);

// displayText for Markdown (forums, chat): the characters that can start
// emphasis, code, links, HTML, tables, strike-through, entities or escapes
// get a backslash: \ ` * _ [ ] < > | ~ & #.
[[nodiscard]] std::string markdownText(std::string_view bytes);

} // namespace war
