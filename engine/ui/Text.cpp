/*
 * Draws a string by rendering it once into a texture and reusing that texture until something that
 * shapes the pixels changes. Each draw picks the font, settles the size in pixels, either from
 * fontSize or through the search in fitSize, and turns wrapping, height limit and alignment into
 * plain numbers that are compared with cache_. A mismatch renders again. The search lays the text
 * out several times, so fitSize keeps its last answer in a cache of its own.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {
// In the order of the enumerators in Text.h, so an enumerator added or moved there needs the same
// change here.
constexpr std::array<const char*, 2> kHorizontalNames{"Wrap", "Overflow"};
constexpr std::array<const char*, 2> kVerticalNames{"Truncate", "Overflow"};
long long g_renders = 0;
}  // namespace

std::span<const char* const> enumNames(Text::HorizontalOverflow) { return kHorizontalNames; }
std::span<const char* const> enumNames(Text::VerticalOverflow) { return kVerticalNames; }

// Dark grey, readable on the light panels most screens use.
Text::Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }

void Text::reflect(Reflector& r) {
    field(r, "text", text);
    field(r, "font", font);
    field(r, "fontSize", fontSize);
    reflectGraphic(r);
    field(r, "alignment", alignment);
    field(r, "lineSpacing", lineSpacing);
    field(r, "horizontalOverflow", horizontalOverflow);
    field(r, "verticalOverflow", verticalOverflow);
    field(r, "bestFit", bestFit);
    field(r, "minSize", minSize);
    field(r, "maxSize", maxSize);
}

long long Text::renderCount() { return g_renders; }

// The font is kept alive by codeFont_ and outranks the scene's font in activeFont; passing null
// goes back to the scene's font.
void Text::setFont(std::shared_ptr<Font> f) { codeFont_ = std::move(f); }

const Font* Text::activeFont() const {
    if (codeFont_) return codeFont_.get();
    if (font) return font.get();
    // Font keeps the default alive for the whole run.
    static const Font* fallback = Font::defaultFont().get();
    return fallback;
}

int Text::fitSize(const Font& f, float canvasScale, const Rect& screen) {
    const bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    const int boxW = static_cast<int>(std::floor(screen.w));
    const int boxH = static_cast<int>(std::floor(screen.h));
    if (fit_.font == &f && fit_.text == text && fit_.boxW == boxW && fit_.boxH == boxH &&
        fit_.minSize == minSize && fit_.maxSize == maxSize && fit_.lineSpacing == lineSpacing &&
        fit_.wrap == wrap)
        return fit_.size;
    // Canvas units to pixels, rounded and at least 1: size 25 at scale 0.5 is 12.5 and becomes 13.
    auto px = [&](int size) {
        return std::max(1, static_cast<int>(std::lround(size * canvasScale)));
    };
    auto fits = [&](int size) {
        Font::Block b = f.layout(text, px(size), wrap ? std::max(1, boxW) : 0.0f, lineSpacing);
        return b.width <= boxW && b.height <= boxH;
    };
    // Scene data may hold the two limits in the wrong order, so they are sorted first. With limits
    // 10 and 40 and 27 as the largest size that fits, the search tries 25, 33, 29, 27 and 28 and
    // keeps 27. If nothing fits, best stays at the lower limit.
    int lo = std::min(minSize, maxSize), hi = std::max(minSize, maxSize);
    int best = lo;
    // The fit only gets worse as the size grows, so a binary search finds
    // the largest size that fits.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    fit_ = {&f, text, boxW, boxH, minSize, maxSize, lineSpacing, wrap, px(best)};
    return fit_.size;
}

void Text::draw(Renderer2D& renderer, const Rect& screen, float canvasScale) {
    const Font* f = activeFont();
    if (!f || text.empty()) return;
    const Color tint = drawColor();
    if (tint.a <= 0.0f) return;

    const int pixelSize = bestFit
                              ? fitSize(*f, canvasScale, screen)
                              : std::max(1, static_cast<int>(std::lround(fontSize * canvasScale)));
    // Zero means no wrapping, so a wrapped text in a rectangle narrower than a pixel uses width 1
    // instead of turning into an unwrapped one.
    const int wrap = horizontalOverflow == HorizontalOverflow::Wrap
                         ? std::max(1, static_cast<int>(std::floor(screen.w)))
                         : 0;
    const int maxHeight = verticalOverflow == VerticalOverflow::Truncate
                              ? static_cast<int>(std::floor(screen.h))
                              : -1;
    const Vec2 align = alignmentFactor(alignment);
    // Factors 0, 0.5 and 1 become 0, 1 and 2, which makes the cache comparison one between whole
    // numbers.
    const int hAlign = static_cast<int>(align.x * 2.0f + 0.5f);

    Cache& c = cache_;
    if (c.font != f || c.pixelSize != pixelSize || c.text != text || c.wrap != wrap ||
        c.maxHeight != maxHeight || c.lineSpacing != lineSpacing || c.hAlign != hAlign) {
        Font::Picture pic = f->renderText(text, pixelSize, static_cast<float>(wrap), lineSpacing,
                                          align.x, maxHeight);
        // A failed render still fills in the key below, with size 0, so it is not tried again on
        // every frame; the old texture stays but is not drawn.
        if (pic.rgba.empty())
            pic.lines = 0;  // the size could not be opened: nothing to show
        else if (c.texture)
            c.texture->update(pic.rgba.data(), pic.w, pic.h);
        else
            c.texture = Texture::fromRGBA(pic.rgba.data(), pic.w, pic.h);
        c.font = f;
        c.pixelSize = pixelSize;
        c.text = text;
        c.wrap = wrap;
        c.maxHeight = maxHeight;
        c.lineSpacing = lineSpacing;
        c.hAlign = hAlign;
        c.w = pic.lines ? pic.w : 0;
        c.h = pic.lines ? pic.h : 0;
        ++renders_;
        ++g_renders;
    }
    if (c.w <= 0 || c.h <= 0 || !c.texture) return;
    // Whole pixels keep the glyphs sharp.
    const Rect dst{std::round(screen.x + (screen.w - c.w) * align.x),
                   std::round(screen.y + (screen.h - c.h) * align.y), static_cast<float>(c.w),
                   static_cast<float>(c.h)};
    // The colour is applied here and is not part of the cache key, so fading or recolouring a text
    // renders no new pixels.
    renderer.drawTexture(*c.texture, dst, tint);
}

}  // namespace engine
