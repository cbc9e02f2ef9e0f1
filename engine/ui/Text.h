#pragma once
#include <memory>
#include <span>
#include <string>

#include "engine/scene/Reflect.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Texture;

// A line or a paragraph of text in its rectangle, drawn with SDL_ttf.
// Screens rewrite their texts every frame, so the rendered pixels are kept:
// they are made again only when the font, the size in pixels, the text, the
// wrap width, the line spacing or the alignment changes. Setting the same
// text again costs a string comparison.
//
// horizontalOverflow Wrap breaks lines at the rectangle's width; Overflow
// keeps each line whole. verticalOverflow Truncate drops the lines that do
// not fit the rectangle's height; Overflow draws them past it. With bestFit
// the size is the largest in [minSize, maxSize] at which the text fits
// (minSize if none does), and fontSize is not used. `color` starts dark grey
// (0.196, 0.196, 0.196), readable on light panels.
class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    // Scene fields (plus color and raycastTarget).
    std::string text;   // what is shown
    Asset<Font> font;   // empty: Font::defaultFont()
    int fontSize = 32;  // canvas units (logical pixels at canvas scale 1)
    Alignment alignment = Alignment::UpperLeft;  // where the lines sit in the rectangle
    float lineSpacing = 1.0f;                    // times the font's line height
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;  // Wrap: break at the width
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;    // Truncate: cut what spills
    bool bestFit = false;  // picks the largest size in [minSize, maxSize] that fits
    int minSize = 10;      // bestFit: the smallest size, canvas units
    int maxSize = 40;      // bestFit: the largest size, canvas units

    Text();
    void reflect(Reflector& r) override;

    const std::string& getText() const { return text; }
    void setText(std::string t) { text = std::move(t); }
    void setFont(std::shared_ptr<Font> f);

    void draw(Renderer2D& renderer, const Rect& screen, float canvasScale) override;

    // The size in pixels the last draw used (bestFit's choice).
    int resolvedFontSize() const { return cache_.pixelSize; }
    // The last rendered pixels, null before the first draw of a non-empty text.
    const Texture* texture() const { return cache_.texture.get(); }
    int renders() const { return renders_; }
    // Renders by every text since the start of the run.
    static long long renderCount();

    // The font drawn with: the scene's, else the default.
    const Font* activeFont() const;

private:
    struct Cache {
        const Font* font = nullptr;
        int pixelSize = 0;
        std::string text;
        int wrap = -1;
        int maxHeight = -1;
        float lineSpacing = 1.0f;
        int hAlign = -1;
        std::shared_ptr<Texture> texture;
        int w = 0, h = 0;
    };
    struct FitCache {
        const Font* font = nullptr;
        std::string text;
        int boxW = -1, boxH = -1, minSize = 0, maxSize = 0;
        float lineSpacing = 0.0f;
        bool wrap = false;
        int size = 0;
    };
    int fitSize(const Font& f, float canvasScale, const Rect& screen);

    Cache cache_;
    FitCache fit_;
    std::shared_ptr<Font> codeFont_;
    int renders_ = 0;
};

std::span<const char* const> enumNames(Text::HorizontalOverflow);
std::span<const char* const> enumNames(Text::VerticalOverflow);

}  // namespace engine
