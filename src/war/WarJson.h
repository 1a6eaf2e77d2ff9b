#pragma once

#include "war/WarNight.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace war {

// The archive's file format: a JSON object with these two fields first.
// docs/war-archive.md describes every field.
inline constexpr std::string_view kWarFormat = "skarvell-war";
inline constexpr int kWarFormatVersion = 1;
// An archive file larger than this is not read.
inline constexpr std::uintmax_t kMaxWarFileSize = 64U * 1024U * 1024U;

// The night as the archive keeps it: one line of JSON and a line break.
// Texts from the server are written as UTF-8 (bytes that are no valid UTF-8
// are read as Latin-1); each map's graph files are its warGraphFile and
// playerGraphFile.
[[nodiscard]] std::string warJsonText(const WarNight& night);

// A night read back, or why it could not be.
struct WarFromJson {
    std::optional<WarNight> night;
    std::string error; // set exactly when night is empty
};

// Reads the text of an archive file. Anything but a whole, well-formed file
// of a known version gives a message naming the field at fault; nothing in
// the text can crash the reader. Maps that carry their sampled series get
// their course again; a night may hold any number of maps, each series at
// most kWarSamples points, and a file read from disk at most
// kMaxWarFileSize bytes.
//
// A file as the archive writes it is read by the archive's own reader
// (warNightDirect, WarJsonReader.h); anything that one declines, by the
// full reader below, which names the fault.
[[nodiscard]] WarFromJson warNightFromJson(std::string_view text);

// The full reader: parses the whole JSON tree of the text, then takes the
// night from it. It reads every well-formed file the archive could hold and
// gives the message of a broken one; warNightDirect takes what it takes and
// gives the same night.
[[nodiscard]] WarFromJson warNightFromJsonTree(std::string_view text);

// warNightFromJson of the file at path; the message names the path.
[[nodiscard]] WarFromJson readWarFile(const std::filesystem::path& path);

} // namespace war
