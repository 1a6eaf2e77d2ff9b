/*
 * Checks that each source file below a root includes only headers that its layer may use.
 * checkLayers walks the tree and sorts the files it finds. It assigns each file to a layer by the
 * first component of its relative path and scans the file's include directives. targetOf resolves
 * each include to a layer name, to the Qt pseudo-layer, to an outside header, or to nothing. The
 * result is compared with the layer's allowed list and Qt flag, and every mismatch or unresolved
 * include becomes a violation.
 */
#include "layers/LayerCheck.h"

#include "layers/IncludeScanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string_view>

namespace layers {
namespace {

namespace fs = std::filesystem;

// A layer may always include itself, which is checked in checkLayers, so mayInclude lists only
// other layers. qt lets the layer include Qt headers.
struct Layer {
    std::string_view name; // a folder of src, or a file directly in it
    std::span<const std::string_view> mayInclude;
    bool qt = false;
};

// Several layers share these lists. Each layer's span points into one of them, and both live for
// the whole program.
constexpr std::array<std::string_view, 0> kNothing{};
constexpr std::array<std::string_view, 1> kSettings{"toolkit"};
constexpr std::array<std::string_view, 2> kQuery{"toolkit", "settings"};
constexpr std::array<std::string_view, 3> kSubsystem{"toolkit", "settings", "query"};
constexpr std::array<std::string_view, 4> kIrc{"toolkit", "settings", "query", "war"};
constexpr std::array<std::string_view, 9> kNight{
    "toolkit", "settings", "query", "serverlist", "favourites", "war", "irc", "discord", "season"};
constexpr std::array<std::string_view, 10> kApp{"toolkit",    "settings", "query", "serverlist",
                                                "favourites", "war",      "irc",   "discord",
                                                "season",     "night"};
constexpr std::array<std::string_view, 12> kQt{"toolkit",    "settings", "query", "serverlist",
                                               "favourites", "war",      "irc",   "discord",
                                               "season",     "night",    "app",   "qtcore"};
constexpr std::array<std::string_view, 1> kQtCore{"toolkit"};
constexpr std::array<std::string_view, 1> kPosix{"toolkit"};
constexpr std::array<std::string_view, 12> kReporter{
    "toolkit", "settings", "query",  "serverlist", "favourites", "war",
    "irc",     "discord",  "season", "night",      "qtcore",     "posix"};
constexpr std::array<std::string_view, 3> kMain{"app", "qt", "qtcore"};

// findLayer searches this table by name, so each name must appear once. A folder or root file that
// is not listed here is reported as an unknown layer.
constexpr std::array<Layer, 16> kLayers = {{
    {"toolkit", kNothing},
    {"settings", kSettings},
    {"query", kQuery},
    {"serverlist", kSubsystem},
    {"favourites", kSubsystem},
    {"war", kSubsystem},
    {"irc", kIrc},
    {"discord", kIrc},
    {"season", kIrc},
    {"night", kNight},
    {"app", kApp},
    {"qt", kQt, true},
    {"qtcore", kQtCore, true},
    {"posix", kPosix},
    {"reporter", kReporter, true},
    {"main.cpp", kMain, true},
}};

// Qt is a pseudo-layer that does not appear in kLayers, so it is only allowed through the qt flag.
constexpr std::string_view kQtName = "Qt";

// The extension comparison is exact and case-sensitive: ".H" or ".CPP" files are not checked.
constexpr std::array<std::string_view, 9> kSourceExtensions = {".h",   ".hh",  ".hpp", ".c",  ".cc",
                                                               ".cpp", ".cxx", ".inl", ".ipp"};

const Layer* findLayer(std::string_view name) {
    const auto it = std::ranges::find(kLayers, name, &Layer::name);
    return it == kLayers.end() ? nullptr : &*it;
}

bool isSourceFile(const fs::path& path) {
    return std::ranges::find(kSourceExtensions, path.extension().string()) !=
           kSourceExtensions.end();
}

// The layer a path below the source root belongs to: its first folder, or the file's own
// name when it sits directly in the root.
std::string layerOf(const fs::path& relative) {
    return relative.begin()->string();
}

bool isQtHeader(std::string_view path) {
    // The name must be a Q followed by an uppercase letter or by 't': "QWidget" and
    // "QtCore/QString" match, while "Query.h" does not.
    return path.size() > 1 && path.front() == 'Q' &&
           (std::isupper(static_cast<unsigned char>(path[1])) != 0 || path[1] == 't');
}

bool isInside(const fs::path& relative) {
    // A relative path that starts with ".." leaves the root. An empty one means lexically_relative
    // could not relate the two paths.
    return !relative.empty() && *relative.begin() != "..";
}

// Which layer an include reaches: a layer's name, kQtName, "" for an outside header that
// needs no check, or nullopt for a quoted include that names nothing of ours.
std::optional<std::string> targetOf(const fs::path& root, const fs::path& includer,
                                    const std::string& layer, const IncludeDirective& include) {
    const fs::path written(include.path);
    const std::string first = written.empty() ? std::string() : written.begin()->string();
    // Only a path with a folder can name a layer: "query/Records.h" names query, but a bare
    // "query" does not.
    const bool namesLayer = written.has_parent_path() && findLayer(first) != nullptr;
    // An angled include is ours only if it begins with a layer folder. Otherwise it is Qt or an
    // outside header that needs no check.
    if (include.angled) {
        if (namesLayer) {
            return first;
        }
        return isQtHeader(include.path) ? std::string(kQtName) : std::string();
    }
    std::error_code ec;
    // A quoted include is first looked up beside the including file. For example,
    // "../query/Records.h" from war/X.cpp normalizes to query/Records.h and resolves to layer
    // query.
    const fs::path besideIt = (includer.parent_path() / written).lexically_normal();
    const fs::path fromBeside = besideIt.lexically_relative(root);
    if (isInside(fromBeside) && fs::exists(besideIt, ec)) {
        return layerOf(fromBeside);
    }
    // Next the path is tried from the root. The first folder is returned even if it is not a known
    // layer, and the allowed check then refuses it.
    if (namesLayer || (written.has_parent_path() && fs::exists(root / written, ec))) {
        return first;
    }
    if (isQtHeader(include.path)) {
        return std::string(kQtName);
    }
    // A bare name that exists nowhere is counted as the includer's own layer, so it always passes.
    if (!written.has_parent_path()) {
        return layer; // a file generated beside the source (moc, ui)
    }
    return std::nullopt;
}

// For example, query gives "toolkit, settings", main.cpp ends in "qtcore, Qt", and toolkit gives
// "the standard library only".
std::string allowedText(const Layer& layer) {
    std::string text;
    for (const std::string_view name : layer.mayInclude) {
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    if (layer.qt) {
        text += (text.empty() ? "" : ", ") + std::string(kQtName);
    }
    return text.empty() ? "the standard library only" : text;
}

std::string readAll(const fs::path& path) {
    // The file is read in binary so its bytes reach the scanner unchanged. A file that cannot be
    // opened reads as empty and yields no includes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::ostream& operator<<(std::ostream& out, const LayerViolation& violation) {
    out << violation.file;
    if (violation.line > 0) {
        out << ':' << violation.line;
    }
    if (!violation.include.empty()) {
        out << ": #include " << violation.include;
    }
    return out << ": " << violation.reason;
}

std::vector<LayerViolation> checkLayers(const fs::path& sourceRoot) {
    // The root is normalized so that lexically_relative and the paths built from it stay
    // consistent.
    const fs::path root = sourceRoot.lexically_normal();
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && isSourceFile(entry.path())) {
            files.push_back(entry.path());
        }
    }
    // Sorting makes the order of violations repeatable and decides which file reports an unknown
    // layer.
    std::ranges::sort(files);

    std::vector<LayerViolation> violations;
    std::set<std::string> unknownLayers;
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(root);
        // The shown path begins with the root's own folder name and uses forward slashes, for
        // example "src/war/Map.cpp".
        const std::string shown = (root.filename() / relative).generic_string();
        const std::string layerName = layerOf(relative);
        const Layer* layer = findLayer(layerName);
        if (layer == nullptr) {
            // insert succeeds only the first time a name is seen, so each unknown layer is
            // reported once and all its files are skipped.
            if (unknownLayers.insert(layerName).second) {
                violations.push_back({shown,
                                      0,
                                      {},
                                      "\"" + layerName +
                                          "\" is not a known layer; add it to the table of "
                                          "layers on purpose"});
            }
            continue;
        }
        for (const IncludeDirective& include : scanIncludes(readAll(file))) {
            const std::string written =
                include.angled ? "<" + include.path + ">" : "\"" + include.path + "\"";
            const std::optional<std::string> target = targetOf(root, file, layerName, include);
            if (!target) {
                violations.push_back({shown, include.line, written,
                                      "no such file of ours; outside headers use <...>"});
                continue;
            }
            // An include passes if it is an outside header, targets the includer's own layer, is
            // Qt in a layer with the qt flag, or targets a layer in the allowed list.
            const bool allowed =
                target->empty() || *target == layerName ||
                (*target == kQtName
                     ? layer->qt
                     : std::ranges::find(layer->mayInclude, *target) != layer->mayInclude.end());
            if (!allowed) {
                violations.push_back({shown, include.line, written,
                                      layerName + " may not include " + *target +
                                          " (it may include: " + allowedText(*layer) + ")"});
            }
        }
    }
    return violations;
}

} // namespace layers
