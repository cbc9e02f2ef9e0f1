#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/scene/Assets.h"

#ifndef MOONWAKE_UI_BODY_FONT
#define MOONWAKE_UI_BODY_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace engine {

struct Font::Impl {
    std::unordered_map<int, TTF_Font*> sizes;
    std::unordered_map<int, bool> failed;
};

namespace {

bool ensureTtf(std::string& error) {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    return true;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int measure(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

Font::Font(std::string file) : file_(std::move(file)), impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    if (!TTF_WasInit()) return;
    for (auto& [size, f] : impl_->sizes)
        if (f) TTF_CloseFont(f);
}

std::shared_ptr<Font> Font::openFile(const std::string& fontFile, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontFile, ec)) {
        error = "no font file " + fontFile;
        return nullptr;
    }
    if (!ensureTtf(error)) return nullptr;
    auto font = std::shared_ptr<Font>(new Font(fontFile));
    // Open one size now so that a file that is not a font fails here, at
    // load time, and not on the first draw.
    if (!font->sized(16)) {
        error = "cannot open font " + fontFile + ": " + TTF_GetError();
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::load(const std::string& file, std::string& error) {
    if (!endsWith(file, ".json")) return openFile(file, error);
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("file") || !j["file"].is_string()) {
        error = file + ": expected { \"file\": \"<font file>\" }";
        return nullptr;
    }
    std::filesystem::path target = j["file"].get<std::string>();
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
    if (Assets::instance().hasKind(assetKind)) {
        if (auto data = Assets::instance().load(assetKind, "fonts/body", error))
            return cached = std::static_pointer_cast<Font>(data);
    }
    cached = openFile(MOONWAKE_UI_BODY_FONT, error);
    if (!cached) SDL_Log("UI: no default font (%s)", error.c_str());
    return cached;
}

void* Font::sized(int pixelSize) const {
    pixelSize = std::max(1, pixelSize);
    if (auto it = impl_->sizes.find(pixelSize); it != impl_->sizes.end()) return it->second;
    if (impl_->failed.count(pixelSize)) return nullptr;
    TTF_Font* f = TTF_OpenFont(file_.c_str(), pixelSize);
    if (!f) {
        impl_->failed[pixelSize] = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    impl_->sizes[pixelSize] = f;
    return f;
}

int Font::height(int pixelSize) const {
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    return f ? TTF_FontHeight(f) : 0;
}

Font::Block Font::layout(const std::string& text, int pixelSize, float wrapWidth,
                         float lineSpacing) const {
    Block b;
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    if (!f) return b;
    const int wrap = wrapWidth > 0.0f ? static_cast<int>(std::floor(wrapWidth + 0.001f)) : 0;
    auto push = [&](std::string s) {
        int w = measure(f, s);
        b.width = std::max(b.width, w);
        b.lines.push_back({std::move(s), w});
    };
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrap <= 0 || measure(f, para) <= wrap) {
            push(std::move(para));
        } else {
            std::string line;
            std::size_t i = 0;
            while (i <= para.size()) {
                std::size_t sp = para.find(' ', i);
                if (sp == std::string::npos) sp = para.size();
                std::string word = para.substr(i, sp - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (line.empty() || measure(f, candidate) <= wrap) {
                    line = std::move(candidate);
                } else {
                    push(std::move(line));
                    line = std::move(word);
                }
                i = sp + 1;
            }
            push(std::move(line));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const int fontHeight = TTF_FontHeight(f);
    b.lineStep = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing)));
    b.height = b.lines.empty() ? 0
                               : static_cast<int>(b.lines.size() - 1) * b.lineStep + fontHeight;
    return b;
}

std::vector<std::uint8_t> Font::render(const Block& block, int pixelSize, float hAlign, int& w,
                                       int& h) const {
    w = std::max(1, block.width);
    h = std::max(1, block.height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // White everywhere, so that filtering at the glyphs' edges blends toward
    // the tint and not toward black.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255, rgba[i + 3] = 0;
    auto* f = static_cast<TTF_Font*>(sized(pixelSize));
    if (!f) return rgba;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t li = 0; li < block.lines.size(); ++li) {
        const Line& line = block.lines[li];
        if (line.text.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.text.c_str(), white);
        if (!s) continue;
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
            if (!s) continue;
        }
        SDL_LockSurface(s);
        const int x0 = static_cast<int>(std::lround((w - s->w) * hAlign));
        const int y0 = static_cast<int>(li) * block.lineStep;
        for (int y = 0; y < s->h; ++y) {
            const int dy = y0 + y;
            if (dy < 0 || dy >= h) continue;
            const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            std::uint8_t* dst = &rgba[(static_cast<std::size_t>(dy) * w) * 4];
            for (int x = 0; x < s->w; ++x) {
                const int dx = x0 + x;
                if (dx < 0 || dx >= w) continue;
                const std::uint8_t a = static_cast<std::uint8_t>(src[x] >> 24);
                std::uint8_t& out = dst[dx * 4 + 3];
                if (a > out) out = a;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return rgba;
}

}  // namespace engine
