// The IRC text of the bot: the line splitter cuts a connection's bytes into
// the same lines however the reads cut them, each without its LF (or CR LF)
// and within its bound; a cleaned text is one line of the same length; a text
// split for the server gives pieces within the bound that make up the text
// again (each after the first with the colour in effect where the piece
// before ended in front), and cuts a UTF-8 text only between characters.

#include "FuzzCheck.h"
#include "irc/IrcText.h"
#include "irc/LineSplitter.h"
#include "toolkit/Utf8.h"

#include <string>
#include <vector>

namespace {

irc::LineSplitter::Lines splitAll(std::string_view bytes, fuzzcheck::Cuts* cuts) {
    irc::LineSplitter splitter;
    irc::LineSplitter::Lines all;
    while (!bytes.empty()) {
        const std::size_t n = cuts == nullptr ? bytes.size() : cuts->next(bytes.size());
        irc::LineSplitter::Lines some = splitter.feed(bytes.substr(0, n));
        all.lines.insert(all.lines.end(), some.lines.begin(), some.lines.end());
        all.dropped += some.dropped;
        bytes.remove_prefix(n);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzcheck::bytes(data, size);

    const irc::LineSplitter::Lines whole = splitAll(input, nullptr);
    fuzzcheck::Cuts cuts(input);
    const irc::LineSplitter::Lines pieces = splitAll(input, &cuts);
    fuzzcheck::check(whole.lines == pieces.lines && whole.dropped == pieces.dropped,
                     "every way of cutting the reads gives the same lines");
    for (const std::string& line : whole.lines) {
        fuzzcheck::check(!line.empty() && line.size() <= irc::LineSplitter::kMaxLine &&
                             line.find('\n') == std::string::npos,
                         "a line is within its bound and without its line end");
    }

    const std::string clean = irc::cleanText(input);
    fuzzcheck::check(clean.size() == input.size() &&
                         clean.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
                     "a cleaned text is one line of the same length");

    if (input.empty()) {
        return 0;
    }
    // The first byte chooses the bound, the rest is the text.
    const std::size_t maxBytes = 16 + static_cast<unsigned char>(input[0]) * 2;
    const std::string_view text = input.substr(1);
    const std::vector<std::string> split = irc::splitText(text, maxBytes);
    fuzzcheck::check(!split.empty(), "a text gives at least one piece");
    std::string joined;
    const bool utf8 = tk::isValidUtf8(text);
    for (std::size_t i = 0; i < split.size(); ++i) {
        const std::string& piece = split[i];
        fuzzcheck::check(piece.size() <= maxBytes || split.size() == 1,
                         "every piece is within the bound");
        std::string_view own = piece;
        if (i > 0) {
            const std::string colour = irc::colourAfter(joined, {});
            fuzzcheck::check(own.starts_with(colour),
                             "a later piece starts in the colour the text so far left in effect");
            own.remove_prefix(colour.size());
        }
        if (utf8) {
            fuzzcheck::check(tk::isValidUtf8(own), "UTF-8 is cut between characters");
        }
        joined += own;
    }
    fuzzcheck::check(joined == text, "the pieces make up the text");
    return 0;
}
