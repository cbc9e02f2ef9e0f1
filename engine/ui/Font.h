#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A typeface the texts name (asset kind "font"). A scene writes a path
// without extension, "fonts/title", found under the content roots as:
//   fonts/title.json   { "file": "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" }
//                      the font file, absolute or relative to the JSON's folder;
//   fonts/title.ttf    (or .otf) the font file itself.
// The build writes fonts/title.json (Comfortaa Bold) and fonts/body.json
// (DejaVu Sans) into its generated folder, naming the system's copies
// (Debian fonts-comfortaa and fonts-dejavu-core). A path that no root has,
// or a mapping that names a missing file, is an error that names both.
//
// Sizes are pixel heights (SDL_ttf point sizes at 72 dpi); each size used is
// opened once and kept.
class Font {
public:
    static constexpr const char* assetKind = "font";

    // A resolved .json mapping or font file. Null with `error` on failure.
    static std::shared_ptr<Font> load(const std::string& file, std::string& error);
    static std::shared_ptr<Font> openFile(const std::string& fontFile, std::string& error);
    // "fonts/body" through the asset roots, else the system's DejaVu Sans;
    // null only when neither can be opened. Texts without a font use it.
    static std::shared_ptr<Font> defaultFont();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& file() const { return file_; }

    // Text broken into lines, measured in pixels at one size.
    struct Line {
        std::string text;
        int width = 0;
    };
    struct Block {
        std::vector<Line> lines;
        int width = 0;     // the widest line
        int height = 0;    // from the first line's top to the last line's bottom
        int lineStep = 0;  // top of one line to the top of the next
    };
    // Breaks at '\n' and, when wrapWidth > 0, between words so that lines fit
    // (a word wider than the width gets a line of its own). lineSpacing
    // multiplies the font's line height.
    Block layout(const std::string& text, int pixelSize, float wrapWidth, float lineSpacing) const;
    // The text as straight-alpha RGBA (white glyphs; the draw tints them),
    // laid out as layout() does, each line placed at `hAlign` (0 left, 0.5
    // centre, 1 right) of the widest line. maxHeight >= 0 keeps only the
    // lines that fit that height. Each paragraph is shaped once unless it
    // has to wrap.
    struct Picture {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;  // at least 1 x 1
        int lines = 0;     // drawn lines (empty ones included)
    };
    Picture renderText(const std::string& text, int pixelSize, float wrapWidth, float lineSpacing,
                       float hAlign, int maxHeight = -1) const;
    // The font's height (ascent + descent) in pixels; 0 if the size cannot be opened.
    int height(int pixelSize) const;

private:
    struct Impl;
    explicit Font(std::string file);
    void* sized(int pixelSize) const;  // TTF_Font*
    std::string file_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
