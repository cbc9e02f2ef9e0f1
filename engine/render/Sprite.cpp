/*
 * Turns an image path, with an optional "#name", into a sprite: a texture plus the rectangle,
 * scale, pivot and border to draw it with. Loading fetches the texture first, then lays the JSON
 * found beside the image over built-in defaults. A name is looked up among the listed sprites
 * before it is tried as a numbered grid cell. A failed load returns null and leaves the reason in
 * the error string. Sprites can also be made from a ready texture, which is how the shared soft
 * dot is built.
 */
#include "engine/render/Sprite.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"

#include "engine/render/Texture.h"

namespace engine {
namespace {

// The look a sprite gets when its JSON is silent. Loading overlays the file's keys on one of
// these, then a listed sprite's keys on a copy of it.
struct SheetDefaults {
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};
    Border border;
};

// Sidecar numbers go through the content checks: finite, of a sane size,
// whole where they count pixels.
bool readFloats(const nlohmann::json& j, float* out, std::size_t n) {
    // The reason is dropped because callers report their own message naming the key.
    std::string why;
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!readNumber(j[i], out[i], why)) return false;
    return true;
}

bool readVec2(const nlohmann::json& j, Vec2& out) {
    float v[2];
    if (!readFloats(j, v, 2)) return false;
    // Written only once both numbers are read, so a failure leaves the previous value whole.
    out = {v[0], v[1]};
    return true;
}

bool readBorder(const nlohmann::json& j, Border& out) {
    float v[4];
    if (!readFloats(j, v, 4)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool readRect(const nlohmann::json& j, ImageRect& out) {
    std::string why;
    int v[4];
    if (!j.is_array() || j.size() != 4) return false;
    // The bound of 16777216 either way keeps a later x + w within 33554432, far inside an int.
    for (std::size_t i = 0; i < 4; ++i)
        if (!readWhole(j[i], v[i], why, -(1 << 24), 1 << 24)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Reads the pixelsPerUnit, pivot and border keys of `j` over `d`.
bool readLook(const nlohmann::json& j, SheetDefaults& d, std::string& what) {
    // An absent key leaves its value in `d` alone, which is how a listed sprite inherits from its
    // file. After a failure `d` may be partly updated, so callers give up the load.
    if (j.contains("pixelsPerUnit")) {
        float ppu = 0.0f;
        std::string why;
        // Zero must be refused because the world size is a division by this number.
        if (!readNumber(j["pixelsPerUnit"], ppu, why) || !(ppu > 0.0f)) {
            what = "\"pixelsPerUnit\" must be a positive number";
            return false;
        }
        d.pixelsPerUnit = ppu;
    }
    if (j.contains("pivot") && !readVec2(j["pivot"], d.pivot)) {
        what = "\"pivot\" must be [x, y]";
        return false;
    }
    if (j.contains("border") && !readBorder(j["border"], d.border)) {
        what = "\"border\" must be [left, bottom, right, top]";
        return false;
    }
    return true;
}

std::shared_ptr<Sprite> makeSprite(std::string name, std::shared_ptr<Texture> tex, ImageRect rect,
                                   const SheetDefaults& d) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = std::move(tex);
    s->rect = rect;
    s->pixelsPerUnit = d.pixelsPerUnit;
    s->pivot = d.pivot;
    s->border = d.border;
    return s;
}

// Sub-sprites of one atlas share its texture while any of them is alive.
std::shared_ptr<Texture> loadShared(const std::string& file, std::string& error) {
    // Weak pointers let a texture go with its last user; the next request then loads it again. A
    // failed load stores no texture, so it is retried too.
    static std::map<std::string, std::weak_ptr<Texture>> cache;
    if (auto t = cache[file].lock()) return t;
    auto t = Texture::load(file, error);
    if (t) cache[file] = t;
    return t;
}

// "art/lava.png" -> "art/lava.sprite.json" if there is one, else
// "art/lava.json" (what the art generator writes), else "", with its text
// read: trying to read each is one open, where looking first was two.
std::string readSidecarOf(const std::string& image, std::string& text) {
    auto dot = image.find_last_of('.');
    auto slash = image.find_last_of('/');
    // A dot counts as an extension only after the last slash: "art.v2/lava" keeps its whole name
    // as the stem.
    std::string stem =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? image.substr(0, dot)
                                                                                 : image;
    std::string unread;
    for (const char* ext : {".sprite.json", ".json"})
        if (readTextFile(stem + ext, text, unread)) return stem + ext;
    return {};
}

}  // namespace

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture) return nullptr;
    SheetDefaults d;
    d.pixelsPerUnit = pixelsPerUnit;
    // Measured before the call below, which moves the texture away.
    ImageRect r{0, 0, texture->width(), texture->height()};
    return makeSprite("", std::move(texture), r, d);
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path, std::string& error) {
    std::string file = path, sub;
    // The first '#' splits the path. With nothing after it, the name is empty and the whole image
    // is loaded.
    if (auto hash = path.find('#'); hash != std::string::npos) {
        file = path.substr(0, hash);
        sub = path.substr(hash + 1);
    }
    auto tex = sub.empty() ? Texture::load(file, error) : loadShared(file, error);
    if (!tex) return nullptr;

    SheetDefaults d;
    nlohmann::json meta = nlohmann::json::object();
    std::string text;
    const std::string sidecar = readSidecarOf(file, text);
    // Having no sidecar is fine: `meta` stays an empty object and every lookup below misses. One
    // that is read but malformed fails the load.
    if (!sidecar.empty()) {
        if (!parseJsonText(sidecar, text, meta, error)) return nullptr;
        std::string what;
        if (!meta.is_object()) {
            error = sidecar + ": expected an object";
            return nullptr;
        }
        if (!readLook(meta, d, what)) {
            error = sidecar + ": " + what;
            return nullptr;
        }
        // A value that is not a boolean is ignored. For an atlas the texture is shared, so the
        // setting reaches its other live sub-sprites as well.
        if (meta.contains("smooth") && meta["smooth"].is_boolean())
            tex->smooth = meta["smooth"].get<bool>();
    }

    ImageRect whole{0, 0, tex->width(), tex->height()};
    if (sub.empty()) return makeSprite(path, tex, whole, d);

    // A listed name wins over a grid cell of the same name, and a faulty entry is an error, with
    // no fall back to the grid.
    if (meta.contains("sprites") && meta["sprites"].is_object() && meta["sprites"].contains(sub)) {
        const auto& j = meta["sprites"][sub];
        SheetDefaults own = d;
        ImageRect rect;
        std::string what;
        if (!j.is_object() || !j.contains("rect") || !readRect(j["rect"], rect)) {
            error = sidecar + ": sprite \"" + sub + "\" needs \"rect\": [x, y, w, h]";
            return nullptr;
        }
        if (!readLook(j, own, what)) {
            error = sidecar + ": sprite \"" + sub + "\": " + what;
            return nullptr;
        }
        if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 ||
            rect.x + rect.w > tex->width() || rect.y + rect.h > tex->height()) {
            error = sidecar + ": sprite \"" + sub + "\": rect lies outside the " +
                    std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " image";
            return nullptr;
        }
        return makeSprite(sub, tex, rect, own);
    }
    if (meta.contains("grid") && meta["grid"].is_object()) {
        ContentErrors problems(sidecar);
        JsonFields g(meta["grid"], "\"grid\"", problems);
        int cw = 0, ch = 0;
        std::string prefix = "frame";
        g.whole("width", cw, 0, 1 << 24);
        g.whole("height", ch, 0, 1 << 24);
        g.text("prefix", prefix);
        int count = -1;  // every cell of the grid
        g.whole("count", count, 0, INT_MAX);
        if (!problems.empty()) {
            error = problems.report("sprite not loaded");
            return nullptr;
        }
        // The name must be longer than the prefix, so "frame" alone matches no cell.
        if (cw > 0 && ch > 0 && sub.rfind(prefix, 0) == 0 && sub.size() > prefix.size()) {
            // Whole cells only: a 200 pixel wide image with 64 pixel cells has 3 columns, and the
            // last 8 pixels belong to none.
            int cols = tex->width() / cw, rows = tex->height() / ch;
            if (count < 0) count = cols * rows;
            // The frame number from the path a scene wrote: digits only, and
            // a number too long for an int names no frame.
            std::string digits = sub.substr(prefix.size());
            int index = -1;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // Parsing must consume the whole text: "3b" stops at the b and is refused. A minus
            // sign does parse, but the range check below turns negatives away.
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) index = -1;
            // The last test matters when the file's count exceeds the cells the image really
            // holds.
            if (cols > 0 && index >= 0 && index < count && index < cols * rows) {
                // In a 256x128 image with 64 pixel cells there are 4 columns, so frame 5 is column
                // 1, row 1, at (64, 64).
                ImageRect rect{(index % cols) * cw, (index / cols) * ch, cw, ch};
                return makeSprite(sub, tex, rect, d);
            }
        }
    }
    error = file + ": no sprite \"" + sub + "\" in its atlas (" +
            (sidecar.empty() ? std::string("it has no sidecar") : sidecar) + ")";
    return nullptr;
}

std::shared_ptr<Sprite> Sprite::softDot() {
    static std::shared_ptr<Sprite> dot;
    static std::once_flag once;
    // Built on the first call, while other threads asking at that moment wait. Every caller gets
    // the same object, so a change to it shows everywhere.
    std::call_once(once, [] {
        const int n = 64;
        std::vector<std::uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Pixel centres mapped to -1..1 across the image: column 0 gives about -0.984 and
                // column 63 about 0.984.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // Full in the middle, fading smoothly to nothing at the rim.
                float a = r >= 1 ? 0.0f : 1.0f - r * r;
                // Squaring flattens the fade at the rim. Halfway out, 1 - 0.25 = 0.75 becomes
                // 0.5625, an alpha of 143.
                a = a * a;
                std::uint8_t* p = &px[(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
            }
        }
        dot = fromTexture(Texture::fromRGBA(px.data(), n, n), static_cast<float>(n));
        dot->name = "softDot";
    });
    return dot;
}

}  // namespace engine
