/*
 * Turns text into measured lines or white RGBA pixels with SDL_ttf. load and openFile only check
 * that a file looks like a font; sized() opens the typeface the first time a pixel size is
 * measured or drawn. layout and renderText follow the same path: split at newlines, wrap what is
 * too wide, then stack the lines by the scaled line skip. The open handles are shared state that
 * const methods fill without a lock, so calls on one Font must not overlap between threads.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/platform/Log.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ContentJson.h"

#ifndef MOONWAKE_UI_BODY_FONT
#define MOONWAKE_UI_BODY_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace engine {

using platform::sdl;

// Open handles by pixel size, owned here and closed by ~Font, and the sizes that could not be
// opened, remembered so that a text drawn every frame does not retry them.
struct Font::Impl {
    std::unordered_map<int, TTF_Font*> sizes;
    std::unordered_map<int, bool> failed;
};

namespace {

bool ensureTtf(std::string& error) {
    std::string why;
    if (!platform::loadSdl(why)) {
        error = "SDL_ttf: " + why;
        return false;
    }
    // Skips the start when SDL_ttf is already running, so each new size can call this without
    // starting the library again.
    if (sdl().TTF_WasInit()) return true;
    if (sdl().TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + sdl().SDL_GetError();
        return false;
    }
    return true;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    // The size test comes first: for a string shorter than the suffix, s.size() - n would wrap
    // around.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int measure(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    // A failed measurement counts as width 0, so callers take such a line as fitting.
    if (sdl().TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// A paragraph too wide for `wrap` pixels, broken between words; a word
// wider than the width gets a line of its own.
std::vector<std::string> wrapParagraph(TTF_Font* f, const std::string& para, int wrap) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    // The bound includes size() so that a trailing space still yields a last, empty word. In "a b"
    // the words start at 0 and 2; then i is 4, past the size of 3, and the loop ends.
    while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        if (sp == std::string::npos) sp = para.size();
        std::string word = para.substr(i, sp - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        // An empty line takes the next word unmeasured, which also drops leading spaces. With
        // words of 40, 30 and 50 pixels, spaces of 5 and a wrap of 80, the first two make 75; the
        // third would make 130 and starts a new line.
        if (line.empty() || measure(f, candidate) <= wrap) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::move(word);
        }
        i = sp + 1;
    }
    lines.push_back(std::move(line));
    return lines;
}

// The paragraphs of a text: split at '\n', a trailing '\r' dropped.
std::vector<std::string> paragraphs(const std::string& text) {
    // The result has at least one entry: an empty text gives one empty paragraph, and "a\n" gives
    // "a" and an empty one after it.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string p =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!p.empty() && p.back() == '\r') p.pop_back();
        out.push_back(std::move(p));
        if (nl == std::string::npos) return out;
        start = nl + 1;
    }
}

int wrapPixels(float wrapWidth) {
    // Rounds down to stay inside the width; the small addition lets 119.9995, a float's 120, count
    // as 120 and not 119. The result 0 means no wrapping.
    return wrapWidth > 0.0f ? static_cast<int>(std::floor(wrapWidth + 0.001f)) : 0;
}

// Whether `file` starts as a TrueType, OpenType or TrueType collection file
// does: a file that is not a font fails when it loads, without opening it
// with SDL_ttf (which a headless run that draws nothing never loads).
bool looksLikeFont(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char tag[4] = {};
    // A file shorter than four bytes fails this read and counts as no font.
    if (!in.read(tag, sizeof tag)) return false;
    const std::string t(tag, sizeof tag);
    // The first tag begins with a zero byte, where a plain C string would end, so its length is
    // given.
    return t == std::string("\0\1\0\0", 4) || t == "OTTO" || t == "true" || t == "ttcf";
}

}  // namespace

Font::Font(std::string file) : file_(std::move(file)), impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    // A Font that opened no size leaves here before it touches SDL, which may not be loaded.
    // Handles are closed only while SDL_ttf is still running.
    if (impl_->sizes.empty() || !sdl().TTF_WasInit()) return;
    for (auto& [size, f] : impl_->sizes)
        if (f) sdl().TTF_CloseFont(f);
}

std::shared_ptr<Font> Font::openFile(const std::string& fontFile, std::string& error) {
    std::error_code ec;
    // With ec this returns false instead of throwing, so a path that cannot be examined gives the
    // same error as a missing file.
    if (!std::filesystem::is_regular_file(fontFile, ec)) {
        error = "no font file " + fontFile;
        return nullptr;
    }
    if (!looksLikeFont(fontFile)) {
        error = "cannot open font " + fontFile + ": not a TrueType or OpenType file";
        return nullptr;
    }
    // The constructor is private, out of reach of make_shared.
    return std::shared_ptr<Font>(new Font(fontFile));
}

std::shared_ptr<Font> Font::load(const std::string& file, std::string& error) {
    if (!endsWith(file, ".json")) return openFile(file, error);
    std::string text, unread;
    nlohmann::json j;
    // The order matters: "file" is looked up only once j has parsed as an object that contains it.
    if (!readTextFile(file, text, unread) || !parseJsonText(file, text, j, unread) ||
        !j.is_object() || !j.contains("file") || !j["file"].is_string()) {
        error = file + ": expected { \"file\": \"<font file>\" }";
        return nullptr;
    }
    std::filesystem::path target = j["file"].get<std::string>();
    // A relative target starts from the mapping's folder: fonts/title.json naming title.ttf opens
    // fonts/title.ttf.
    if (target.is_relative()) target = std::filesystem::path(file).parent_path() / target;
    std::string why;
    auto font = openFile(target.string(), why);
    if (!font) error = file + ": " + why;
    return font;
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::shared_ptr<Font> cached;
    if (cached) return cached;
    std::string error;
    // The cast below is unchecked, so whatever loads under this kind must be a Font. If nothing
    // does, the built-in path is tried, and only that attempt's error is logged.
    if (Assets::instance().hasKind(assetKind)) {
        if (auto data = Assets::instance().load(assetKind, "fonts/body", error))
            return cached = std::static_pointer_cast<Font>(data);
    }
    cached = openFile(MOONWAKE_UI_BODY_FONT, error);
    if (!cached) log::warn("UI: no default font (%s)", error.c_str());
    return cached;
}

// Returns a handle that impl_ owns, so callers must not close it. Sizes below 1 share size 1. Null
// means the size cannot be opened, and the callers then return zero or an empty result.
void* Font::sized(int pixelSize) const {
    pixelSize = std::max(1, pixelSize);
    if (auto it = impl_->sizes.find(pixelSize); it != impl_->sizes.end()) return it->second;
    if (impl_->failed.count(pixelSize)) return nullptr;
    std::string why;
    if (!ensureTtf(why)) {
        log::warn("UI: %s", why.c_str());
        // Marking the size here too keeps the warning to one for each font and size.
        impl_->failed[pixelSize] = true;
        return nullptr;
    }
    TTF_Font* f = sdl().TTF_OpenFont(file_.c_str(), pixelSize);
    if (!f) {
        impl_->failed[pixelSize] = true;
        return nullptr;
    }
    // Hinting belongs to the handle and is set before the handle is stored, so measuring and
    // drawing at this size agree.
    sdl().TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    impl_->sizes[pixelSize] = f;
    return f;
}

int Font::height(int pixelSize) const {
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    return f ? sdl().TTF_FontHeight(f) : 0;
}

Font::Block Font::layout(const std::string& text, int pixelSize, float wrapWidth,
                         float lineSpacing) const {
    Block b;
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    if (!f) return b;
    const int wrap = wrapPixels(wrapWidth);
    auto push = [&](std::string s, int w) {
        b.width = std::max(b.width, w);
        b.lines.push_back({std::move(s), w});
    };
    for (std::string& para : paragraphs(text)) {
        const int w = measure(f, para);
        if (wrap <= 0 || w <= wrap) {
            push(std::move(para), w);
            continue;
        }
        for (std::string& line : wrapParagraph(f, para, wrap)) {
            // Measured before the move, because push takes the string's contents.
            const int lw = measure(f, line);
            push(std::move(line), lw);
        }
    }
    // At least 1, so a lineSpacing of 0 still moves each line down. A line skip of 20 with spacing
    // 1.2 gives a step of 24.
    b.lineStep =
        std::max(1, static_cast<int>(std::lround(sdl().TTF_FontLineSkip(f) * lineSpacing)));
    // The last line counts with the font's height, not a step: three lines with step 24 and height
    // 22 take 2 * 24 + 22 = 70.
    b.height = b.lines.empty()
                   ? 0
                   : static_cast<int>(b.lines.size() - 1) * b.lineStep + sdl().TTF_FontHeight(f);
    return b;
}

Font::Picture Font::renderText(const std::string& text, int pixelSize, float wrapWidth,
                               float lineSpacing, float hAlign, int maxHeight) const {
    Picture pic;
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    if (!f) return pic;
    const int wrap = wrapPixels(wrapWidth);
    const SDL_Color white{255, 255, 255, 255};
    auto draw = [&](const std::string& line) -> SDL_Surface* {
        // Null marks an empty line or a failed render. It stays in the list, so the lines after it
        // keep their places.
        if (line.empty()) return nullptr;
        SDL_Surface* s = sdl().TTF_RenderUTF8_Blended(f, line.c_str(), white);
        // The copy below reads 32-bit words with alpha in the top byte, so other formats are
        // converted first.
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = sdl().SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            sdl().SDL_FreeSurface(s);
            s = c;
        }
        return s;
    };
    // Each paragraph is shaped once; only one too wide for the wrap width is
    // measured again word by word. A short label, the usual case, costs one
    // pass through the shaper.
    std::vector<SDL_Surface*> lines;
    for (const std::string& para : paragraphs(text)) {
        SDL_Surface* s = draw(para);
        if (wrap > 0 && s && s->w > wrap) {
            sdl().SDL_FreeSurface(s);
            for (const std::string& line : wrapParagraph(f, para, wrap))
                lines.push_back(draw(line));
        } else {
            lines.push_back(s);
        }
    }
    const int fontHeight = sdl().TTF_FontHeight(f);
    const int step =
        std::max(1, static_cast<int>(std::lround(sdl().TTF_FontLineSkip(f) * lineSpacing)));
    // Counts lines while the next one's bottom still fits. With step 24 and height 22, a maxHeight
    // of 50 keeps two lines, ending at 46, and drops the third, which would end at 70.
    std::size_t keep = lines.size();
    if (maxHeight >= 0) {
        keep = 0;
        while (keep < lines.size() && static_cast<int>(keep) * step + fontHeight <= maxHeight)
            ++keep;
    }
    int width = 0;
    // Lines cut off by maxHeight do not widen the picture, but their surfaces are still freed at
    // the end.
    for (std::size_t i = 0; i < keep; ++i)
        if (lines[i]) width = std::max(width, lines[i]->w);
    pic.lines = static_cast<int>(keep);
    pic.w = std::max(1, width);
    pic.h = keep ? std::max(1, static_cast<int>(keep - 1) * step + fontHeight) : 1;

    // Pixels as 32-bit words in memory order R, G, B, A. White everywhere,
    // so that filtering at the glyphs' edges blends toward the tint and not
    // toward black; only the alpha byte carries the glyphs.
    static_assert(std::endian::native == std::endian::little, "pixel words assume little-endian");
    pic.rgba.resize(static_cast<std::size_t>(pic.w) * pic.h * 4);
    auto* words = reinterpret_cast<std::uint32_t*>(pic.rgba.data());
    std::fill(words, words + static_cast<std::size_t>(pic.w) * pic.h, 0x00FFFFFFu);
    for (std::size_t li = 0; li < keep; ++li) {
        SDL_Surface* s = lines[li];
        if (!s) continue;
        sdl().SDL_LockSurface(s);
        // In a picture 100 wide, a line of 60 starts at 0, 20 or 40 for hAlign 0, 0.5 or 1.
        const int x0 = static_cast<int>(std::lround((pic.w - s->w) * hAlign));
        const int y0 = static_cast<int>(li) * step;
        // Clips columns when hAlign lies outside 0..1: an x0 of -10 starts reading at source
        // column 10.
        const int xs = std::max(0, -x0), xe = std::min(s->w, pic.w - x0);
        for (int y = 0; y < s->h; ++y) {
            const int dy = y0 + y;
            if (dy < 0 || dy >= pic.h) continue;
            // pitch counts bytes and may include padding, so the row is found through a byte
            // pointer before it is read as words.
            const auto* src = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            std::uint32_t* row = words + static_cast<std::size_t>(dy) * pic.w + x0;
            // Both words keep alpha in their top byte (the surface is ARGB,
            // ours R, G, B, A in memory on a little-endian machine). Lines
            // closer than their height overlap: keep the stronger alpha.
            for (int x = xs; x < xe; ++x) {
                const std::uint32_t a = src[x] & 0xFF000000u, d = row[x] & 0xFF000000u;
                row[x] = (a > d ? a : d) | 0x00FFFFFFu;
            }
        }
        sdl().SDL_UnlockSurface(s);
    }
    for (SDL_Surface* s : lines)
        if (s) sdl().SDL_FreeSurface(s);
    return pic;
}

}  // namespace engine
