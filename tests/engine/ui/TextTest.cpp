/*
 * Checks text at three levels: the font's line layout, the text component's choice of size and its
 * redraws, and the pixels that reach a headless screen. Rendering a text into its texture is the
 * costly part, so one test counts those renders and separates the changes that need new pixels
 * from those applied while drawing. Expected sizes are measured with the same font instead of
 * being written down, so the checks don't depend on exact glyph widths. A field set on the text or
 * its box takes effect at the next step.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/ColorTarget.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempFolder.h"

using namespace ui_test;
using engine::Font;
using engine::Text;

namespace {

// One white text in a 600 x 200 box from (660, 440) to (1260, 640), drawn
// headless over a black screen.
struct OneText : UiWorld {
    Text* text = nullptr;
    // The extra fields come after the fixture's own keys and must begin with a comma. Tests repeat
    // keys such as text or fontSize there and rely on the later one taking effect. The first frame
    // is drawn before the constructor returns, so the text has been rendered once already.
    explicit OneText(const std::string& fields = "")
        : UiWorld(engine::RenderSystem::Mode::Headless) {
        const std::string t = widget("Label", {960, 540}, {600, 200},
                                     R"({ "type": "Text", "text": "Moonwake", "color": [1, 1, 1, 1],
                                          "fontSize": 48)" +
                                         fields + " }");
        EXPECT_EQ(load(canvas("Canvas", 0, t)), "");
        text = &get<Text>("Label");
        step();
    }
    // The box around the lit pixels of the last frame (x0, y0, x1, y1).
    std::array<int, 4> litBox() {
        Frame f = capture(*rs);
        // Starts inside out, so that any lit pixel replaces all four sides. If nothing is lit, the
        // right side stays -1, and that is how callers test for an empty screen.
        std::array<int, 4> b{f.w, f.h, -1, -1};
        // Only the red channel is looked at, so green text counts as unlit, and so do the faint
        // pixels at the glyphs' edges. Rows count from the bottom of the screen.
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (f.at(x, y).r > 128) {
                    b[0] = std::min(b[0], x);
                    b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x);
                    b[3] = std::max(b[3], y);
                }
        return b;
    }
};

// The font is read from a fixed system path. If it can't be opened, the failure is recorded but
// null is still returned, so the caller has to ASSERT on the result before using it.
std::shared_ptr<Font> bodyFont() {
    std::string error;
    auto f = Font::openFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    EXPECT_NE(f, nullptr) << error;
    return f;
}

}  // namespace

TEST(Text, RendersOnlyWhenWhatItShowsChanges) {
    OneText s;
    EXPECT_EQ(s.text->renders(), 1);
    // The counter shared by all texts is watched next to the text's own, so a render done on
    // behalf of any other text would show up too.
    const long long before = Text::renderCount();
    for (int i = 0; i < 10; ++i) {
        s.text->setText("Moonwake");  // screens rewrite their texts every frame
        s.step();
    }
    EXPECT_EQ(s.text->renders(), 1);
    EXPECT_EQ(Text::renderCount(), before);

    struct Change {
        const char* name;
        std::function<void(OneText&)> apply;
    };
    // These run in order on one text and build up: the later ones see the new font size, alignment
    // and width. Each must differ from the state the one before it left, or no render would be
    // due.
    const Change changes[] = {
        {"new text", [](OneText& w) { w.text->setText("12.5"); }},
        {"font size", [](OneText& w) { w.text->fontSize = 30; }},
        {"alignment across", [](OneText& w) { w.text->alignment = engine::Alignment::UpperRight; }},
        {"wrap width", [](OneText& w) { w.get<engine::RectLayout>("Label").sizeDelta.x = 500; }},
        {"back to the first text", [](OneText& w) { w.text->setText("Moonwake"); }},
    };
    int expected = 1;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(s);
        // Several frames, so that a text which stays marked as changed and renders again on each
        // one is caught.
        s.step(5);
        EXPECT_EQ(s.text->renders(), ++expected) << "once, not once per frame";
    }
    // Colour and position are applied when drawing.
    s.text->color = {1, 0, 0, 1};
    s.get<engine::RectLayout>("Label").anchoredPosition = {500, 500};
    s.step(3);
    EXPECT_EQ(s.text->renders(), expected);
    // An alignment that only moves the block up or down needs no new pixels.
    s.text->alignment = engine::Alignment::LowerRight;
    // The table left the alignment at UpperRight, so only the vertical half of it differs now and
    // the lines keep their places within the texture.
    s.step();
    EXPECT_EQ(s.text->renders(), expected);
}

// The box runs from (660, 440) to (1260, 640). A text counts as being at a side if its pixels come
// within 100 px of the left or right edge, or 30 px of the bottom or top. Both edges are checked
// on each axis, so a text that fills the whole width fails too. The left and bottom flags are not
// read for the centred case.
TEST(Text, TheTextLandsWhereItsAlignmentPutsIt) {
    struct Case {
        const char* alignment;
        bool left, bottom, centreX;
    };
    const Case cases[] = {
        {"UpperLeft", true, false, false},
        {"LowerRight", false, true, false},
        {"MiddleCenter", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        OneText s(std::string(R"(, "alignment": ")") + c.alignment + "\"");
        auto b = s.litBox();
        ASSERT_GE(b[2], 0) << "something was drawn";
        // Everything inside the box.
        EXPECT_GE(b[0], 660);
        EXPECT_LE(b[2], 1260);
        EXPECT_GE(b[1], 440);
        EXPECT_LE(b[3], 640);
        if (c.centreX) {
            EXPECT_NEAR((b[0] + b[2]) / 2.0, 960, 4);
            // The tolerance is wider than across because the line's full height is what gets
            // centred, and this word has no letters that reach below the baseline, so its lit
            // pixels sit off the middle.
            EXPECT_NEAR((b[1] + b[3]) / 2.0, 540, 12);
        } else {
            EXPECT_EQ(b[0] < 760, c.left);
            EXPECT_EQ(b[2] > 1160, !c.left);
            EXPECT_EQ(b[1] < 470, c.bottom);
            EXPECT_EQ(b[3] > 610, !c.bottom);
        }
    }
}

TEST(Text, TakesItsColourFromAnAnimation) {
    OneText s(R"(, "alignment": "MiddleCenter")");
    // Colour is set through the interface and not through Text, the way code that only knows about
    // colour targets would do it.
    engine::ColorTarget& target = *s.text;
    target.setColor({0, 1, 0, 1});
    s.step();
    auto b = s.litBox();
    EXPECT_EQ(b[2], -1) << "no red left";
    // The empty red box alone would also pass if the text had vanished, so the middle row of the
    // box is searched for green.
    Frame f = capture(*s.rs);
    int green = 0;
    for (int x = 660; x < 1260; ++x)
        if (f.at(x, 540).g > 128) ++green;
    EXPECT_GT(green, 0);
}

TEST(Text, WrapsBetweenWordsAtTheWidth) {
    auto font = bodyFont();
    ASSERT_TRUE(font);
    // Measuring the words first puts the wrap widths exactly on the limit: at the width of the two
    // words they share a line, and one pixel less parts them.
    const int one = font->layout("one", 32, 0, 1).width;
    const int oneTwo = font->layout("one two", 32, 0, 1).width;
    struct Case {
        const char* name;
        std::string text;
        float wrap;
        std::vector<std::string> lines;
    };
    // A wrap width of 0 turns wrapping off, but line breaks in the text still count. A word wider
    // than the limit is not split and sticks out of it instead.
    const Case cases[] = {
        {"no wrap width keeps one line", "one two three", 0, {"one two three"}},
        {"two words fit", "one two three", float(oneTwo), {"one two", "three"}},
        {"one pixel short", "one two three", float(oneTwo - 1), {"one", "two", "three"}},
        {"a long word gets its own line", "one unbreakable", float(one), {"one", "unbreakable"}},
        {"explicit breaks are kept", "one\ntwo", 0, {"one", "two"}},
        {"an empty line stays", "one\n\ntwo", 0, {"one", "", "two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Font::Block b = font->layout(c.text, 32, c.wrap, 1.0f);
        std::vector<std::string> lines;
        for (auto& l : b.lines) lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines);
        // The step is counted between lines only, so a single line is just the font's height and
        // each further line adds one lineStep.
        EXPECT_EQ(b.height, (int(c.lines.size()) - 1) * b.lineStep + font->height(32));
    }
    EXPECT_GT(font->layout("a\nb", 32, 0, 1.5f).lineStep,
              font->layout("a\nb", 32, 0, 1.0f).lineStep);
}

TEST(Text, BestFitPicksTheLargestSizeThatFits) {
    OneText s(R"(, "bestFit": true, "minSize": 10, "maxSize": 120,
                 "text": "The quick brown fox jumps over the lazy dog")");
    const int inBigBox = s.text->resolvedFontSize();
    EXPECT_GT(inBigBox, 10);
    EXPECT_LT(inBigBox, 120);
    const Font& f = *s.text->activeFont();
    // The wrap width is passed as the limit, yet the width still has to be checked, because a
    // single long word can be wider than it.
    auto fits = [&](int size, float w, float h) {
        Font::Block b = f.layout(s.text->text, size, w, 1.0f);
        return b.width <= w && b.height <= h;
    };
    EXPECT_TRUE(fits(inBigBox, 600, 200));
    // Failing at one size larger is what proves that the chosen size is the largest and not merely
    // one that fits.
    EXPECT_FALSE(fits(inBigBox + 1, 600, 200));

    s.get<engine::RectLayout>("Label").sizeDelta = {300, 60};
    s.step();
    EXPECT_LT(s.text->resolvedFontSize(), inBigBox);
    // Even the minimum size is too tall for a box 5 px high. The search then stops at minSize and
    // does not go below it.
    s.get<engine::RectLayout>("Label").sizeDelta = {30, 5};
    s.step();
    EXPECT_EQ(s.text->resolvedFontSize(), 10) << "nothing fits: the smallest size";
}

TEST(Text, TruncateDropsTheLinesThatDoNotFit) {
    OneText s(R"(, "text": "one\ntwo\nthree", "fontSize": 40, "verticalOverflow": "Truncate")");
    const Font& f = *s.text->activeFont();
    const Font::Block all = f.layout("one\ntwo\nthree", 40, 600, 1.0f);
    auto& box = s.get<engine::RectLayout>("Label");
    // One lineStep plus one font height is exactly two lines, so the third has no room. The
    // texture must be that tall too, which shows that the dropped line takes no space.
    box.sizeDelta = {600, float(all.lineStep + f.height(40))};  // room for two lines
    s.step();
    ASSERT_NE(s.text->texture(), nullptr);
    EXPECT_EQ(s.text->texture()->height(), all.lineStep + f.height(40));
    // Less than the height of one line, so even the first is dropped and no pixel is lit.
    box.sizeDelta = {600, 10};
    s.step();
    EXPECT_EQ(s.litBox()[2], -1) << "no line fits";
}

// A font name leads either to a JSON mapping that names a font file, or to the font file itself.
// Every way this can fail has to come back as text from load.
TEST(Text, FontsComeFromMappingsOrFilesAndAMissingOneIsAClearError) {
    UiWorld s;
    // The build's mappings.
    for (const char* name : {"fonts/title", "fonts/body"}) {
        std::string error;
        auto data = engine::Assets::instance().load("font", name, error);
        ASSERT_NE(data, nullptr) << error;
        EXPECT_FALSE(static_cast<Font*>(data.get())->file().empty());
    }
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder("moonwake-ui-fonts");
    const fs::path& root = folder.path();
    fs::create_directories(root / "fonts");
    // Each stream is a temporary that is closed at the end of its statement, so the files are
    // complete before any font is loaded. The three fail at different stages: a mapping to an
    // absent file, a mapping that does not parse, and a file that is found but is no font.
    std::ofstream(root / "fonts" / "gone.json") << R"({ "file": "no-such-font.ttf" })";
    std::ofstream(root / "fonts" / "garbled.json") << "{ not json";
    std::ofstream(root / "fonts" / "fake.ttf") << "not a font";
    engine::Assets::instance().addRoot(root.string());

    // The message is matched by parts. It has to name the widget as well as the font or file at
    // fault, so that a scene's author can find both.
    struct Case {
        const char* font;
        std::vector<std::string> inMessage;
    };
    const Case cases[] = {
        {"fonts/nope", {"Label", "missing font \"fonts/nope\""}},
        {"fonts/gone", {"Label", "fonts/gone", "no-such-font.ttf"}},
        {"fonts/garbled", {"Label", "garbled.json", "expected"}},
        {"fonts/fake", {"Label", "fake.ttf", "cannot open font"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string error =
            s.load(canvas("Canvas", 0,
                          widget("Label", {0, 0}, {10, 10},
                                 std::string(R"({ "type": "Text", "font": ")") + c.font + "\" }")));
        for (const auto& part : c.inMessage)
            EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    // The same world is used after four failed loads, so a failed load must not keep a good one
    // from working.
    EXPECT_EQ(s.load(canvas("Canvas", 0,
                            widget("Label", {0, 0}, {10, 10},
                                   R"({ "type": "Text", "font": "fonts/title" })"))),
              "");
}
