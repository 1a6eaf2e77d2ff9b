/*
 * Measures and draws the graphs' text with FreeType. FontRasterizer builds its Engine on first
 * use. The Engine loads the regular and bold faces at once, and the fallback faces only when the
 * primary face lacks a character. layout turns UTF-32 text into glyphs at pen positions, kerning
 * within one face. textWidth uses only the pen's end, while render merges the placed glyphs'
 * coverage into one mask. Glyphs and line metrics are cached by face, size and boldness, and a
 * failed start leaves every call empty.
 */
#include "war/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace war {

namespace {

// Sizes are clamped to 1 through this value, which also keeps the size within the 11 low bits of
// the glyph key.
constexpr int kLargestPixelSize = 1000;
// Rendered glyphs kept; beyond this the store starts afresh.
constexpr std::size_t kMaxKeptGlyphs = 8192;
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;
// 26.6 fixed point: 64 units per pixel.
constexpr std::int64_t kUnit = 64;
// Glyphs that would start further right than this are measured, not drawn,
// which keeps the coverage of an absurdly long text bounded.
constexpr std::int64_t kFarthestPen = 1 << 16;

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A glyph rendered at one size: its coverage, where it stands from the
// pen's position on the base line, and how far it moves the pen.
struct Glyph {
    int left = 0; // from the pen to the first column
    int top = 0;  // from the base line up to the first row
    int width = 0;
    int rows = 0;
    std::int64_t advance = 0; // 26.6
    std::vector<std::uint8_t> coverage;
};

// FreeType's message for one of its error codes, from its own list.
std::string reasonOf(FT_Error error) {
    switch (error) {
// clang-format off
#undef FTERRORS_H_
#define FT_ERROR_START_LIST
// FreeType's error header expands into one case per error code with its message. Undefining its
// include guard lets it be included again here.
#define FT_ERRORDEF(e, v, s) case e: return s;
#define FT_ERROR_END_LIST
#include FT_ERRORS_H
    // clang-format on
    default:
        return "FreeType error " + std::to_string(error);
    }
}

// 26.6 to whole pixels, to the nearest (halves upwards) and upwards.
std::int64_t roundedPixels(std::int64_t value) {
    const std::int64_t shifted = value + kUnit / 2;
    // Adding half a unit and then flooring rounds to the nearest pixel, halves upwards: 96 (1.5
    // px) gives 2, -96 gives -1, and -100 gives -2. The negative branch floors explicitly, because
    // integer division rounds toward zero.
    return shifted >= 0 ? shifted / kUnit : -((-shifted + kUnit - 1) / kUnit);
}

int ceilPixels(std::int64_t value) {
    // Ceiling in both directions: 65 gives 2, and -65 gives -1.
    return static_cast<int>(value >= 0 ? (value + kUnit - 1) / kUnit : -(-value / kUnit));
}

bool isControl(char32_t c) {
    // C0 controls, DEL and C1 controls; layout skips them, so they take no room.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The rendered bitmap of the glyph slot as 8-bit coverage.
void copyBitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<std::size_t>(bitmap.width) * bitmap.rows, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            std::uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Gray levels are scaled to 0–255 by the bitmap's own count of grays. The max
                // keeps a one-level bitmap from dividing by zero.
                value =
                    static_cast<std::uint8_t>(line[col] * 255 / std::max(bitmap.num_grays - 1, 1));
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // A monochrome bitmap packs eight pixels into a byte, most significant bit first,
                // and a set bit is full coverage.
                value = (line[col / 8] & (0x80 >> (col % 8))) != 0 ? 255 : 0;
            }
            glyph.coverage[static_cast<std::size_t>(row) * bitmap.width + col] = value;
        }
    }
}

} // namespace

struct FontRasterizer::Engine {
    // One font file, loaded at most once.
    struct Face {
        std::string path;
        FaceHandle handle;
        // Set on the first attempt to open, so a file that fails is not tried again.
        bool tried = false;
        int pixelSize = 0; // the size it is set to
    };
    struct Metrics {
        int ascent = 0;
        int descent = 0;
    };
    // A character's glyph: the face it comes from, its index there, and
    // whether it is made bold.
    struct Source {
        std::size_t face = 0;
        FT_UInt index = 0;
        bool embolden = false;
    };
    struct Placed {
        const Glyph* glyph;
        int pen; // pixels from the origin
    };

    LibraryHandle library;
    std::vector<Face> faces; // regular, bold, then the fallbacks
    bool fallbacksLoaded = false;
    bool ready = false;
    // Why the library or the regular face failed; takeProblem hands this out once.
    std::optional<std::string> problem;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<std::uint64_t, Metrics> metrics;

    static constexpr std::size_t kRegular = 0;
    static constexpr std::size_t kBold = 1;
    static constexpr std::size_t kFirstFallback = 2;

    explicit Engine(const FontFiles& files) {
        faces.push_back(Face{files.regular, nullptr, false, 0});
        faces.push_back(Face{files.bold, nullptr, false, 0});
        for (const std::string& path : files.fallbacks) {
            faces.push_back(Face{path, nullptr, false, 0});
        }
        FT_Library raw = nullptr;
        if (const FT_Error error = FT_Init_FreeType(&raw); error != 0) {
            problem = "Cannot start the font engine: " + reasonOf(error);
            return;
        }
        library.reset(raw);
        // Without a regular face the engine stays not ready, and the public calls return 0 or an
        // empty mask.
        const std::optional<std::string> failed = open(faces[kRegular]);
        if (failed) {
            problem = "Cannot load the font " + faces[kRegular].path + ": " + *failed;
            return;
        }
        // A bold face that cannot be loaded is made from the regular one.
        static_cast<void>(open(faces[kBold]));
        ready = true;
    }

    // Loads the face's file once; the reason when it cannot.
    std::optional<std::string> open(Face& face) {
        if (face.tried) {
            // A repeated open only reports that the face is absent; the first call returned the
            // detailed reason.
            return face.handle ? std::nullopt : std::optional<std::string>("not loaded");
        }
        face.tried = true;
        if (face.path.empty()) {
            return "no file";
        }
        std::error_code ec;
        // Checking existence first gives the system's message for a missing file rather than
        // FreeType's.
        if (!std::filesystem::exists(face.path, ec)) {
            return std::make_error_code(std::errc::no_such_file_or_directory).message();
        }
        FT_Face raw = nullptr;
        if (const FT_Error error = FT_New_Face(library.get(), face.path.c_str(), 0, &raw);
            error != 0) {
            return reasonOf(error);
        }
        face.handle.reset(raw);
        // A face without scalable outlines, or without a Unicode map to look up code points, is
        // dropped.
        if (FT_IS_SCALABLE(raw) == 0) {
            face.handle.reset();
            return "not a scalable font";
        }
        if (FT_Select_Charmap(raw, FT_ENCODING_UNICODE) != 0) {
            face.handle.reset();
            return "no Unicode character map";
        }
        return std::nullopt;
    }

    bool setSize(Face& face, int pixelSize) {
        // Faces are shared by calls of different sizes, so FreeType is asked to resize only when
        // the size differs; after a failure, the size left at 0 makes the next call try again.
        if (face.pixelSize == pixelSize) {
            return true;
        }
        if (FT_Set_Pixel_Sizes(face.handle.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            face.pixelSize = 0;
            return false;
        }
        face.pixelSize = pixelSize;
        return true;
    }

    std::size_t primaryFace(bool bold) const {
        // A bold request uses the bold face if it loaded, else the regular face made bold.
        return bold && faces[kBold].handle ? kBold : kRegular;
    }

    Source sourceOf(char32_t c, bool bold) {
        const std::size_t primary = primaryFace(bold);
        const bool embolden = bold && primary == kRegular;
        if (const FT_UInt index = FT_Get_Char_Index(faces[primary].handle.get(), c); index != 0) {
            return {primary, index, embolden};
        }
        // The fallback files are all opened the first time any character is missing, and never
        // again.
        if (!fallbacksLoaded) {
            fallbacksLoaded = true;
            for (std::size_t i = kFirstFallback; i < faces.size(); ++i) {
                static_cast<void>(open(faces[i]));
            }
        }
        for (std::size_t i = kFirstFallback; i < faces.size(); ++i) {
            if (!faces[i].handle) {
                continue;
            }
            if (const FT_UInt index = FT_Get_Char_Index(faces[i].handle.get(), c); index != 0) {
                // A fallback has no bold face of its own, so a bold request emboldens its glyph.
                return {i, index, bold};
            }
        }
        // Index 0 is the font's glyph for a missing character.
        return {primary, 0, embolden}; // the box for a missing glyph
    }

    static std::uint64_t keyOf(const Source& source, int pixelSize) {
        // The index sits in the high 32 bits, the face from bit 12, embolden at bit 11, and the
        // pixel size (at most 1000) below that. Index 5 of face 2, bold, at 12 px gives 5·2^32 +
        // 8192 + 2048 + 12.
        return (static_cast<std::uint64_t>(source.index) << 32) |
               (static_cast<std::uint64_t>(source.face) << 12) |
               (static_cast<std::uint64_t>(source.embolden ? 1 : 0) << 11) |
               static_cast<std::uint64_t>(pixelSize);
    }

    const Glyph& glyphOf(const Source& source, int pixelSize) {
        const std::uint64_t key = keyOf(source, pixelSize);
        if (const auto it = glyphs.find(key); it != glyphs.end()) {
            return it->second;
        }
        // The entry is made before loading, so a glyph that fails to load stays cached as empty.
        Glyph& glyph = glyphs[key];
        Face& face = faces[source.face];
        if (!setSize(face, pixelSize) ||
            FT_Load_Glyph(face.handle.get(), source.index, kLoadFlags) != 0) {
            return glyph; // nothing to show, no room taken
        }
        FT_GlyphSlot slot = face.handle->glyph;
        if (source.embolden) {
            FT_GlyphSlot_Embolden(slot);
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            return glyph;
        }
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        // The advance stays in 26.6, so the pen can gather fractions across glyphs before it is
        // rounded.
        glyph.advance = slot->advance.x;
        copyBitmap(slot->bitmap, glyph);
        return glyph;
    }

    Metrics metricsOf(bool bold, int pixelSize) {
        const std::size_t primary = primaryFace(bold);
        // Metrics depend only on the primary face and the size, so the key leaves out the glyph
        // index and the embolden bit.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(primary) << 12) | static_cast<std::uint64_t>(pixelSize);
        if (const auto it = metrics.find(key); it != metrics.end()) {
            return it->second;
        }
        Metrics m;
        Face& face = faces[primary];
        if (setSize(face, pixelSize)) {
            const FT_Size_Metrics& size = face.handle->size->metrics;
            m.ascent = ceilPixels(size.ascender);
            m.descent = ceilPixels(-size.descender);
        }
        // A face that cannot take the size caches zero metrics.
        metrics.emplace(key, m);
        return m;
    }

    // The glyphs of the text with their pen positions; the pen's end.
    int layout(const tk::FontSpec& font, std::u32string_view text, std::vector<Placed>* placed) {
        // The store is cleared before any glyph of this call is added, so the pointers this call
        // places stay valid: an unordered_map keeps references to its elements as it grows.
        if (glyphs.size() + text.size() > kMaxKeptGlyphs) {
            glyphs.clear();
        }
        const int pixelSize = std::clamp(font.pixelSize, 1, kLargestPixelSize);
        std::int64_t pen = 0;
        std::optional<Source> previous;
        for (const char32_t c : text) {
            if (isControl(c)) {
                continue;
            }
            const Source source = sourceOf(c, font.bold);
            FT_Face face = faces[source.face].handle.get();
            // Kerning applies only between two glyphs of one face, and setSize first makes the
            // face's kerning values those of this size.
            if (previous && previous->face == source.face && FT_HAS_KERNING(face) &&
                setSize(faces[source.face], pixelSize)) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, previous->index, source.index, FT_KERNING_DEFAULT,
                                   &delta) == 0) {
                    pen += delta.x;
                }
            }
            const Glyph& glyph = glyphOf(source, pixelSize);
            const std::int64_t at = roundedPixels(pen);
            // A glyph starting past kFarthestPen is not placed, but its advance still counts
            // toward the width.
            if (placed != nullptr && at <= kFarthestPen) {
                placed->push_back({&glyph, static_cast<int>(at)});
            }
            pen += glyph.advance;
            previous = source;
        }
        // Negative kerning can pull the pen back, and the width is held at 0 or more.
        return static_cast<int>(std::clamp<std::int64_t>(roundedPixels(pen), 0, INT_MAX));
    }
};

FontRasterizer::FontRasterizer(FontFiles files) : m_files(std::move(files)) {}

FontRasterizer::~FontRasterizer() = default;

FontRasterizer::Engine& FontRasterizer::engine() {
    if (!m_engine) {
        m_engine = std::make_unique<Engine>(m_files);
    }
    return *m_engine;
}

int FontRasterizer::textWidth(const tk::FontSpec& font, std::u32string_view text) {
    Engine& e = engine();
    return e.ready ? e.layout(font, text, nullptr) : 0;
}

int FontRasterizer::lineHeight(const tk::FontSpec& font) {
    Engine& e = engine();
    if (!e.ready) {
        return 0;
    }
    const Engine::Metrics m =
        e.metricsOf(font.bold, std::clamp(font.pixelSize, 1, kLargestPixelSize));
    return m.ascent + m.descent;
}

tk::CoverageMask FontRasterizer::render(const tk::FontSpec& font, std::u32string_view text) {
    Engine& e = engine();
    tk::CoverageMask mask;
    if (!e.ready) {
        return mask;
    }
    std::vector<Engine::Placed> placed;
    placed.reserve(text.size());
    static_cast<void>(e.layout(font, text, &placed));
    // The mask's rows are counted from the line's top, ascent pixels above the base line. With
    // ascent 12, a glyph whose top is 9 starts at row 3.
    const int ascent =
        e.metricsOf(font.bold, std::clamp(font.pixelSize, 1, kLargestPixelSize)).ascent;

    // The box around every glyph that shows.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (const Engine::Placed& p : placed) {
        // Glyphs without a bitmap, such as spaces or glyphs that failed to load, do not widen the
        // box.
        if (p.glyph->width == 0 || p.glyph->rows == 0) {
            continue;
        }
        left = std::min(left, p.pen + p.glyph->left);
        right = std::max(right, p.pen + p.glyph->left + p.glyph->width);
        top = std::min(top, ascent - p.glyph->top);
        bottom = std::max(bottom, ascent - p.glyph->top + p.glyph->rows);
    }
    if (left >= right || top >= bottom) {
        return mask;
    }
    // The mask keeps where its first column and row lie, relative to the pen's origin and the
    // line's top; either can be negative.
    mask.left = left;
    mask.top = top;
    mask.width = right - left;
    mask.height = bottom - top;
    mask.coverage.assign(
        static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
    for (const Engine::Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int x0 = p.pen + g.left - left;
        const int y0 = ascent - g.top - top;
        for (int row = 0; row < g.rows; ++row) {
            for (int col = 0; col < g.width; ++col) {
                std::uint8_t& into = mask.coverage[static_cast<std::size_t>(y0 + row) *
                                                       static_cast<std::size_t>(mask.width) +
                                                   static_cast<std::size_t>(x0 + col)];
                // Where glyphs overlap, the higher coverage is kept instead of a sum that could
                // pass 255.
                into = std::max(
                    into,
                    g.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width) +
                               static_cast<std::size_t>(col)]);
            }
        }
    }
    return mask;
}

std::optional<std::string> FontRasterizer::takeProblem() {
    Engine& e = engine();
    // Starting the engine here lets a caller learn of a failure before drawing. The problem is
    // cleared, so it is reported once.
    return std::exchange(e.problem, std::nullopt);
}

FontRasterizer& graphFont() {
    // One rasterizer for the whole program, made from the default files on the first call.
    static FontRasterizer font(defaultFontFiles());
    return font;
}

} // namespace war
