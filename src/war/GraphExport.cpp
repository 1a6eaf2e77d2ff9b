/*
 * Turns the settings into export options, builds the two image paths in the export folder, and
 * draws and saves the war graph, then the player graph, on one shared canvas. exportGraphs only
 * builds the paths and hands them to exportGraphFiles. exportGraphFiles clamps the size, picks the
 * font, draws and writes each image in turn, and reports a font problem last.
 */
#include "war/GraphExport.h"

#include "settings/SettingsBlock.h"
#include "toolkit/NativePath.h"
#include "toolkit/RasterCanvas.h"
#include "war/FontRasterizer.h"
#include "war/GifWriter.h"

#include <algorithm>
#include <filesystem>

namespace war {

GraphExportOptions graphExportOptionsOf(const cfg::SettingsBlock& settings) {
    GraphExportOptions options;
    options.folder = settings.SaveTo.str();
    options.width = settings.StatsWidth;
    options.height = settings.StatsHeight;
    options.colors = graphColorsOf(settings);
    return options;
}

// With '/' as the separator, folder "out" gives "out/warstats.gif", "out/" is kept as it is, and
// an empty folder gives "/warstats.gif".
std::string graphFilePath(std::string_view folder, std::string_view fileName) {
    constexpr auto kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    std::string path(folder);
    if (path.empty() || (path.back() != kSeparator && path.back() != '/')) {
        path += kSeparator;
    }
    path += fileName;
    return path;
}

std::optional<std::string> exportGraphs(const WarRecord& record,
                                        const GraphExportOptions& options) {
    return exportGraphFiles(record, options,
                            tk::pathFromUtf8(graphFilePath(options.folder, kWarGraphFile)),
                            tk::pathFromUtf8(graphFilePath(options.folder, kPlayerGraphFile)));
}

std::optional<std::string> exportGraphFiles(const WarRecord& record,
                                            const GraphExportOptions& options,
                                            const std::filesystem::path& warPath,
                                            const std::filesystem::path& playerPath) {
    // A width of 0 becomes 1 and 5000 becomes kMaxGraphSide (4096), so the canvas always has a
    // usable size.
    const int width = std::clamp(options.width, 1, kMaxGraphSide);
    const int height = std::clamp(options.height, 1, kMaxGraphSide);
    FontRasterizer& font = options.font != nullptr ? *options.font : graphFont();
    tk::RasterCanvas image(width, height, &font);

    // The one canvas is reused, so the war image has to be written before the player graph is
    // drawn over it.
    DrawWarGraph(image, width, height, record, options.colors);
    if (auto failed = writeGifFile(image, warPath)) {
        return failed;
    }
    DrawPlayerGraph(image, width, height, record, options.colors);
    if (auto failed = writeGifFile(image, playerPath)) {
        return failed;
    }
    // This is asked only after both files are saved, because takeProblem reports a problem just
    // once. An export that fails earlier leaves the problem for a later one.
    if (auto problem = font.takeProblem()) {
        return "The graphs were saved without their texts. " + *problem;
    }
    return std::nullopt;
}

} // namespace war
