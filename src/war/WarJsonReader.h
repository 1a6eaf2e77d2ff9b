#pragma once

#include "war/WarNight.h"

#include <optional>
#include <string>
#include <string_view>

namespace war {

// The archive's own reader: reads the text of a war file as the archive
// writes it (any version of it) straight into the night, without building
// the file's JSON tree first, several times faster than the full reader.
//
// It takes only what the full reader (warNightFromJsonTree, WarJson.h)
// takes, and gives the same night for it. It declines, with nullopt and no
// reason, every file at fault and a few rare well-formed ones: a byte order
// mark before the object, a field given twice, a key with an escape or a
// byte beyond ASCII, numbers with a fraction or an exponent or of more than
// 19 digits, nesting deeper than 32 in a field it does not know.
// warNightFromJson then reads the file with the full reader, which reads
// those or names the fault.
[[nodiscard]] std::optional<WarNight> warNightDirect(std::string_view text);

// A text of the file as the night keeps it. A zero byte ends a text in a
// record, so it is no character of a name: it is left out (a name that
// began with one would otherwise read as a free slot and move the courses
// of the players after it). A name that an earlier version cut inside a
// UTF-8 character was written as Latin-1 ("Ð Ñ Ñ Ð¶..."): it reads as the
// UTF-8 it was, without the cut character. Both readers read every text
// through this.
[[nodiscard]] std::string archivedText(std::string text);

} // namespace war
