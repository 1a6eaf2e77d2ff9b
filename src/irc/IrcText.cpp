/*
 * Prepares text for IRC lines: blanks out line breaks, checks channel and target names, follows
 * colour codes, cuts long text into pieces, builds the command lines for a list of targets and
 * reads a bot command from a message. messageLines sizes its pieces with splitText. splitText cuts
 * at a ", " or a whole UTF-8 character, moves a cut out of a colour code with outsideColour, and
 * carries the colour into the next piece with colourAfter; both read codes through leadingColour.
 * commandOf looks only at the start of a text.
 */
#include "irc/IrcText.h"

#include "toolkit/Ascii.h"
#include "toolkit/IrcCodes.h"
#include "toolkit/Utf8.h"

#include <algorithm>

namespace irc {

namespace {

bool isControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes 0x80 and up pass, so UTF-8 letters are allowed in names; only ASCII controls and DEL
    // are refused.
    return b < 0x20 || b == 0x7F;
}

// The longest start of text that fits maxBytes without cutting a character.
std::size_t characterCut(std::string_view text, std::size_t maxBytes) {
    return tk::cutOnCharacter(text, maxBytes).size();
}

} // namespace

std::string cleanText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return out;
}

bool isValidChannel(std::string_view name) {
    if (name.size() < 2 || name.size() > 50 || (name.front() != '#' && name.front() != '&')) {
        return false;
    }
    for (const char c : name) {
        if (c == ' ' || c == ',' || isControl(c)) {
            return false;
        }
    }
    return true;
}

bool isValidTarget(std::string_view target) {
    if (target.empty() || target.front() == ':') {
        return false;
    }
    if (target.front() == '#' || target.front() == '&') {
        return isValidChannel(target);
    }
    for (const char c : target) {
        if (c == ' ' || c == ',' || isControl(c)) {
            return false;
        }
    }
    return true;
}

std::string_view leadingColour(std::string_view text) {
    return text.substr(0, tk::colourCodeLength(text));
}

std::string cutAtCharacter(std::string_view text, std::size_t maxBytes) {
    return std::string(text.substr(0, characterCut(text, maxBytes)));
}

namespace {

std::string twoDigits(std::string_view digits) {
    // Two digits keep a following digit of the text out of the code: "\x035" before the text "7"
    // would read as colour 57.
    return digits.size() == 1 ? "0" + std::string(digits) : std::string(digits);
}

// A cut inside a colour code moves to the code's start: the byte 3 alone
// at a piece's end would end the colour, and its digits would start the
// next piece as text.
std::size_t outsideColour(std::string_view text, std::size_t cut) {
    // A code is at most six bytes (byte 3, two digits, comma, two digits), so only one starting
    // within the five bytes before the cut can reach over it.
    for (std::size_t i = cut > 5 ? cut - 5 : 0; i < cut; ++i) {
        // With a cut at 10 and "\x0312,04" starting at 7, the code ends at 13, so the cut moves
        // back to 7; "\x0312" at 7 ends at 10 and is left whole.
        if (text[i] == '\x03' && i + leadingColour(text.substr(i)).size() > cut) {
            return i;
        }
    }
    return cut;
}

} // namespace

std::string colourAfter(std::string_view text, std::string_view before) {
    std::string foreground;
    std::string background;
    auto follow = [&](std::string_view part) {
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\x0F') {
                foreground.clear();
                background.clear();
            } else if (part[i] == '\x03') {
                const std::string_view code = leadingColour(part.substr(i));
                i += code.size() - 1;
                if (code.size() == 1) {
                    foreground.clear();
                    background.clear();
                    continue;
                }
                const std::size_t comma = code.find(',');
                // Without a comma the earlier background stays: "\x032,5" followed by "\x037"
                // yields "\x0307,05".
                foreground = twoDigits(code.substr(
                    1, comma == std::string_view::npos ? std::string_view::npos : comma - 1));
                if (comma != std::string_view::npos) {
                    background = twoDigits(code.substr(comma + 1));
                }
            }
        }
    };
    follow(before);
    follow(text);
    if (foreground.empty()) {
        return {};
    }
    return "\x03" + foreground + (background.empty() ? std::string() : "," + background);
}

std::vector<std::string> splitText(std::string_view text, std::size_t maxBytes) {
    std::vector<std::string> pieces;
    std::string_view rest = text;
    std::string head; // the colour in effect where the piece before ended
    while (head.size() + rest.size() > maxBytes) {
        if (head.size() >= maxBytes) {
            head.clear(); // no room even for the colour: never so for a real line
        }
        const std::size_t room = maxBytes - head.size();
        // After the last ", " that fits; a cut at the very start gains nothing.
        std::size_t cut = rest.substr(0, room).rfind(", ");
        // The ", " stays at the piece's end: with room 20, "alpha, beta, gamma, delta" gives
        // "alpha, beta, gamma, " first.
        cut = cut == std::string_view::npos || cut + 2 > room ? 0 : cut + 2;
        if (cut == 0) {
            cut = characterCut(rest, room);
        }
        // A colour code at the very start of the rest moves the cut to 0, and the next step
        // replaces that with the character cut.
        cut = outsideColour(rest, cut);
        if (cut == 0) {
            cut = characterCut(rest, room);
        }
        if (cut == 0) {
            cut = room; // nothing fits whole: cut the bytes as they come
        }
        pieces.push_back(head + std::string(rest.substr(0, cut)));
        // The new head is the colour at this piece's end, counting the colour the piece began
        // with.
        head = colourAfter(rest.substr(0, cut), head);
        rest.remove_prefix(cut);
    }
    // An empty text still gives one empty piece; a rest used up exactly adds none.
    if (!rest.empty() || pieces.empty()) {
        pieces.push_back(head + std::string(rest));
    }
    return pieces;
}

std::vector<std::string> messageLines(std::string_view command,
                                      const std::vector<std::string>& targets,
                                      std::string_view separator, std::string_view text,
                                      int maxTargets) {
    std::vector<std::string> lines;
    if (targets.empty()) {
        return lines;
    }
    std::size_t longest = 0;
    for (const std::string& target : targets) {
        longest = std::max(longest, target.size());
    }
    // "COMMAND " and the separator; the server relays the text to each
    // target on its own, behind the sender's prefix.
    const std::size_t fixed = command.size() + 1 + separator.size();
    const std::size_t relayRoom = kMaxLineBytes - kRelayReserve;
    // With "PRIVMSG" and " :", fixed is 10, so a target longer than 340 bytes leaves no room and
    // no lines.
    if (fixed + longest + kMinTextBytes > relayRoom) {
        return lines;
    }
    // Pieces are sized for the longest target, so each fits the relayed line whichever target it
    // goes to.
    const std::vector<std::string> pieces = splitText(text, relayRoom - fixed - longest);
    std::size_t widest = 0;
    for (const std::string& piece : pieces) {
        widest = std::max(widest, piece.size());
    }
    const auto perLine = static_cast<std::size_t>(std::max(1, maxTargets));
    for (std::size_t first = 0; first < targets.size();) {
        std::string joined = targets[first];
        std::size_t next = first + 1;
        // A target joins the group only while the whole line with the widest piece stays within
        // 510 bytes.
        while (next < targets.size() && next - first < perLine &&
               fixed + joined.size() + 1 + targets[next].size() + widest <= kMaxLineBytes) {
            joined += "," + targets[next];
            ++next;
        }
        const std::string head = std::string(command) + " " + joined + std::string(separator);
        for (const std::string& piece : pieces) {
            lines.push_back(head + piece);
        }
        first = next;
    }
    return lines;
}

Command commandOf(std::string_view text, std::string_view nick) {
    auto skipBlanks = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        return s;
    };
    std::string_view rest = skipBlanks(text);
    // The size check keeps rest[nick.size()] inside the text; with nick "Bot", "Bot, !uwar x"
    // drops to "!uwar x".
    if (!nick.empty() && rest.size() > nick.size() &&
        tk::equalsIgnoreAsciiCase(rest.substr(0, nick.size()), nick) &&
        (rest[nick.size()] == ':' || rest[nick.size()] == ',')) {
        rest = skipBlanks(rest.substr(nick.size() + 1));
    }
    // With "Bot, !UWar  Foo", the word is "!uwar" and the argument "Foo"; a text without blanks
    // gives no argument.
    const std::size_t end = rest.find_first_of(" \t");
    Command command;
    command.word = tk::asciiLower(rest.substr(0, end));
    if (end != std::string_view::npos) {
        command.argument = std::string(tk::trimmed(skipBlanks(rest.substr(end))));
    }
    return command;
}

} // namespace irc
