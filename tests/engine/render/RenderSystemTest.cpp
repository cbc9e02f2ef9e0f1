/*
 * Checks what a stepped world leaves in the renderer's pixels: which sprite is in front, how
 * overlays and video stack, where bars fall, and when a headless run draws at all. Tests mostly
 * build a RenderWorld, or TwoSprites on top of it, change something, step at least one frame and
 * then read single pixels back, since a change shows only once a frame has been drawn. Frames are
 * 1920 x 1080 unless the options give another size, so a logical position is also a pixel
 * position. The pointer and scene tests build their own World instead.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/render/RenderFixtures.h"
#include "tests/support/TempFolder.h"

using namespace render_test;
using engine::Color;
using engine::Rect;
using engine::Renderer2D;
using engine::RenderSystem;

namespace {

// The bytes of the TwoSprites background: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
const Rgba kBackground{51, 102, 153, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255};

// Camera at the origin, 108 px per unit: the red square covers x 906..1014,
// the green one (half a unit to the right) 960..1068; they overlap on 960..1014.
struct TwoSprites : RenderWorld {
    // Both pointers refer to components held by the world's objects; the fixture does not own or
    // free them.
    engine::SpriteRenderer* red;
    engine::SpriteRenderer* green;
    // Red gets order 0 and green order 1, so green is in front at the start. The closing step
    // draws a first frame, so a test can capture or save without stepping.
    TwoSprites() {
        camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
        red = sprite("Red", solidSprite(255, 0, 0), {0, 0, 0}, 0);
        green = sprite("Green", solidSprite(0, 255, 0), {0.5f, 0, 0}, 1);
        step();
    }
};

}  // namespace

// Goes through the PNG on disk rather than readPixels, so it also covers row order, channel order
// and size of the written file. The decoded rows are put into a Frame, whose at() turns y-up
// coordinates into rows stored top first.
TEST(RenderSystem, ScreenshotShowsBackgroundAndSpritesInSortingOrder) {
    TwoSprites s;
    const testsupport::TempFolder folder("moonwake-render-shot");
    const std::string path = folder.file("shot.png");
    std::string error;
    ASSERT_TRUE(s.rs->saveScreenshot(path, &error)) << error;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded PNG may come in another pixel layout. RGBA32 means the bytes r, g, b, a in memory
    // order on either endianness, which is how Frame::at reads them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 1920);
    EXPECT_EQ(rgba->h, 1080);
    Frame f;
    f.w = rgba->w;
    f.h = rgba->h;
    auto* px = static_cast<std::uint8_t*>(rgba->pixels);
    // Rows are copied one at a time because a surface's pitch may be larger than width times 4;
    // one block copy would then carry padding into the frame and shift later rows.
    for (int y = 0; y < f.h; ++y)
        f.rgba.insert(f.rgba.end(), px + y * rgba->pitch, px + y * rgba->pitch + f.w * 4);
    SDL_FreeSurface(rgba);

    struct Probe { const char* what; int x, y; Rgba expected; };
    // Both squares span y 486..594 (540 plus or minus 54). So y 620 is above them, and (920, 487)
    // is one pixel above red's lowest row, left of where green starts at x 960.
    const Probe probes[] = {
        {"background far from both", 100, 100, kBackground},
        {"red alone", 930, 540, kRed},
        {"overlap: green has the higher order", 990, 540, kGreen},
        {"green alone", 1050, 540, kGreen},
        {"above both squares", 960, 620, kBackground},
        {"just inside red's bottom edge", 920, 487, kRed},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(f.at(p.x, p.y), p.expected);
    }
}

// Red goes to order 2 against green's 1 and wins the overlap. Moved to the Background layer it
// keeps order 2 and still loses, so the layer has to be compared before the order.
TEST(RenderSystem, RaisingTheOrderBringsASpriteToTheFront) {
    TwoSprites s;
    s.red->sortingOrder = 2;
    s.step();
    EXPECT_EQ(capture(*s.rs).at(990, 540), kRed);
    // The layer outranks the order.
    s.red->sortingLayer = engine::SortingLayer::Background;
    s.step();
    EXPECT_EQ(capture(*s.rs).at(990, 540), kGreen);
}

TEST(RenderSystem, DrawOrderFollowsChangesFromFrameToFrame) {
    // The order is kept from frame to frame while nothing changes; each kind
    // of change must still show in the very next frame.
    TwoSprites s;
    // One step of a running story: the changes add up on the same fixture, so a row's expected
    // colour depends on the rows before it. Inserting or moving a row can change what later ones
    // should show.
    struct Step {
        const char* what;
        std::function<void(TwoSprites&)> change;
        Rgba front;
    };
    // Filled in by the step that makes the blue sprite and read by the step after it, so those two
    // must stay in that order. It lives outside the table because both lambdas capture it by
    // reference.
    engine::SpriteRenderer* extra = nullptr;
    const Step steps[] = {
        {"green's order is higher", [](TwoSprites&) {}, kGreen},
        {"unchanged", [](TwoSprites&) {}, kGreen},
        {"red's order raised", [](TwoSprites& t) { t.red->sortingOrder = 2; }, kRed},
        {"unchanged again", [](TwoSprites&) {}, kRed},
        {"green's raised past it", [](TwoSprites& t) { t.green->sortingOrder = 3; }, kGreen},
        {"green disabled", [](TwoSprites& t) { t.green->setEnabled(false); }, kRed},
        {"green back", [](TwoSprites& t) { t.green->setEnabled(true); }, kGreen},
        {"a blue one of the same order, made later",
         [&](TwoSprites& t) {
             // At 0.3 units the blue square is centred on x 992.4 and covers about 938..1046, so
             // it includes the probe at 990. Its order 3 equals green's by now, which leaves scene
             // order to decide.
             extra = t.sprite("Blue", solidSprite(0, 0, 255), {0.3f, 0, 0}, 3);
         },
         Rgba{0, 0, 255, 255}},
        {"green moved under the blue one's object: after it in scene order",
         [&](TwoSprites& t) { t.green->object().setParent(&extra->object()); }, kGreen},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change(s);
        s.step();
        // x 990 lies where the squares overlap, so the colour there names the sprite drawn last.
        EXPECT_EQ(capture(*s.rs).at(990, 540), st.front);
    }
}

// All eight sprites share position, layer and order, so the last one made, shade 80, must end on
// top. A sort that does not keep equal keys in place could pass one frame and fail another, hence
// the five frames.
TEST(RenderSystem, EqualKeysDrawInSceneOrderEveryFrame) {
    RenderWorld w;
    const std::uint8_t shades[] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (std::uint8_t v : shades) w.sprite("Same", solidSprite(v, v, v), {0, 0, 0}, 3);
    for (int frame = 0; frame < 5; ++frame) {
        w.step();
        EXPECT_EQ(capture(*w.rs).at(960, 540), (Rgba{80, 80, 80, 255})) << "frame " << frame;
    }
    // Being hidden behind other sprites does not take a sprite out of this count: the seven
    // covered ones are included.
    EXPECT_EQ(w.rs->lastDrawnDrawables(), 8);
}

// The view reaches 960 / 108, about 8.9 units, to each side. Far is at 50 units, well outside.
// Near is centred at x 1910.4 and spans about 1856..1964, so part of it is on screen and it must
// count.
TEST(RenderSystem, DrawsNothingOutsideTheView) {
    RenderWorld w;
    w.sprite("Far", solidSprite(255, 0, 0), {50, 0, 0});
    w.sprite("Near", solidSprite(255, 0, 0), {8.8f, 0, 0});  // straddles the right edge
    w.step();
    EXPECT_EQ(w.rs->lastDrawnDrawables(), 1);
}

TEST(RenderSystem, OverlaysDrawOverTheWorldByKeyAndCanBeRemoved) {
    TwoSprites s;
    auto fill = [](Color c) {
        return [c](Renderer2D& r) { r.fillRect({900, 500, 200, 100}, c); };
    };
    // The key 10 overlay is added before the key 5 one, so blue on top of white can only come from
    // the key, not from the order of adding. The returned id is what removeOverlay needs later.
    int blue = s.rs->addOverlay(10, fill({0, 0, 1, 1}));
    s.rs->addOverlay(5, fill({1, 1, 1, 1}));
    s.rs->addOverlay(10, [](Renderer2D& r) { r.fillRect({900, 500, 20, 20}, {1, 1, 0, 1}); });
    s.step();
    Frame f = capture(*s.rs);
    EXPECT_EQ(f.at(990, 540), (Rgba{0, 0, 255, 255})) << "key 10 over key 5 over the world";
    EXPECT_EQ(f.at(905, 505), (Rgba{255, 255, 0, 255})) << "equal keys keep the order added";
    s.rs->removeOverlay(blue);
    s.step();
    // White is the key 5 fill that blue was hiding. The yellow overlay stays, but ends at x 920
    // and does not reach this pixel.
    EXPECT_EQ(capture(*s.rs).at(990, 540), (Rgba{255, 255, 255, 255}));
}

TEST(RenderSystem, VideoFrameCoversTheScreenWithBars) {
    TwoSprites s;
    std::vector<std::uint8_t> white(4 * 3 * 4, 255);  // 4:3
    // The frame is 4 x 3 pixels of opaque white, four bytes each. It stays on screen until
    // clearFullscreenFrame and takes part in the same sorting as the overlays, at videoSortKey.
    s.rs->submitFullscreenFrame(white.data(), 4, 3);
    s.rs->addOverlay(RenderSystem::videoSortKey + 1,
                     [](Renderer2D& r) { r.fillRect({0, 0, 50, 50}, {1, 0, 0, 1}); });
    s.step();
    Frame f = capture(*s.rs);
    // 4:3 at full height is 1440 wide: bars on 0..240 and 1680..1920.
    EXPECT_EQ(f.at(100, 540), kBlack);
    EXPECT_EQ(f.at(1800, 540), kBlack);
    // Ten pixels inside the left edge of the picture, so a bar that is too wide fails here.
    EXPECT_EQ(f.at(250, 540), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(f.at(960, 540), (Rgba{255, 255, 255, 255})) << "over the sprites";
    // The point lies in the left bar, so the overlay must be above the black bars as well as the
    // picture.
    EXPECT_EQ(f.at(10, 10), kRed) << "an overlay keyed above the video";
    s.rs->clearFullscreenFrame();
    s.step();
    // The point is above both squares but inside the area the picture had. Background here means
    // the video is gone and has not left its last pixels behind.
    EXPECT_EQ(capture(*s.rs).at(960, 620), kBackground);
}

// The surface is square while the logical screen is 16:9, so the picture keeps its shape and the
// rest is black. The white camera background makes the picture's area easy to tell from the bars.
TEST(RenderSystem, HeadlessSurfaceOfAnotherShapeGetsBars) {
    RenderSystem::Options o = everyFrame();
    o.width = 1000;
    o.height = 1000;
    RenderWorld w(o);
    w.camera->backgroundColor = {1, 1, 1, 1};
    w.step();
    Frame f = capture(*w.rs);
    ASSERT_EQ(f.w, 1000);
    // 1920x1080 scaled by 1000/1920: 562.5 high, centred; bars of ~219.
    EXPECT_EQ(f.at(500, 100), kBlack);
    EXPECT_EQ(f.at(500, 900), kBlack);
    EXPECT_EQ(f.at(500, 500), (Rgba{255, 255, 255, 255}));
}

TEST(RenderSystem, HeadlessDrawsOnlyTheFramesAskedFor) {
    // Passes plain options in place of the fixture's everyFrame(), so drawEveryFrame keeps its
    // default and a frame is drawn on request.
    RenderWorld w(RenderSystem::Options{});  // as the game runs headless
    w.camera->backgroundColor = {1, 1, 1, 1};
    w.sprite("Red", solidSprite(255, 0, 0), {0, 0, 0});
    std::vector<std::uint8_t> px;
    int pw = 0, ph = 0;
    w.step(3);
    EXPECT_FALSE(w.rs->drawsNextFrame());
    EXPECT_FALSE(w.rs->readPixels(px, pw, ph)) << "no frame asked for";
    EXPECT_EQ(w.rs->lastDrawnDrawables(), 0);
    std::string error;
    EXPECT_FALSE(w.rs->saveScreenshot("/nonexistent/x.png", &error));
    // The path could not be written either. The text shows that the missing frame is reported as
    // the reason, not the folder.
    EXPECT_NE(error.find("not drawn"), std::string::npos) << error;

    w.rs->requestFrame();
    w.rs->requestFrame();  // asking twice is one frame
    EXPECT_TRUE(w.rs->drawsNextFrame());
    w.step();
    EXPECT_EQ(capture(*w.rs).at(960, 540), kRed);
    EXPECT_EQ(w.rs->lastDrawnDrawables(), 1);
    w.step();
    // A request is used up by one frame, and the pixels of that frame are no longer readable after
    // the next undrawn one.
    EXPECT_FALSE(w.rs->readPixels(px, pw, ph)) << "the frame after it is not drawn";
}

// With no renderer behind it, the system must still let the world step with a sprite in it, and a
// failed screenshot must fill in the error.
TEST(RenderSystem, NoneModeDrawsNothingAndScreenshotsFail) {
    RenderSystem::Options o;
    o.mode = RenderSystem::Mode::None;
    RenderWorld w(o);
    w.sprite("S", solidSprite(1, 2, 3), {0, 0, 0});
    w.step();
    std::string error;
    EXPECT_FALSE(w.rs->saveScreenshot("/nonexistent/x.png", &error));
    EXPECT_FALSE(error.empty());
}

// Window points start at the top left with y down; screen points start at the bottom left with y
// up. At 3840 x 1080 the scale is 1 and each bar is 960 wide, so window x 480 becomes -480: a
// point in a bar is not clamped to the screen. No frame is stepped, so the mapping must work from
// the options alone.
TEST(RenderSystem, PointerPositionsMapThroughTheLetterbox) {
    // Headless, the "window" is the surface: points are pixels.
    struct Case { const char* what; int w, h; engine::Vec2 window, screen; };
    const Case cases[] = {
        {"exact size: corners flip to y up", 1920, 1080, {0, 1080}, {0, 0}},
        {"exact size: top-left", 1920, 1080, {0, 0}, {0, 1080}},
        {"half size scales by 2", 960, 540, {480, 270}, {960, 540}},
        {"wider: bars left and right", 3840, 1080, {960, 0}, {0, 1080}},
        {"wider: inside the left bar", 3840, 1080, {480, 540}, {-480, 540}},
        {"taller: bars top and bottom", 1920, 2160, {0, 540}, {0, 1080}},
        {"taller: bottom of the screen", 1920, 2160, {1920, 1620}, {1920, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        RenderSystem::Options o;
        o.width = c.w;
        o.height = c.h;
        auto& rs = world.addSystem<RenderSystem>(o);
        engine::Vec2 s = rs.windowToScreen(c.window);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        // The same point as a fraction of the surface, such as 960 / 3840 = 0.25, must land on the
        // same screen position.
        engine::Vec2 n = rs.normalizedToScreen({c.window.x / c.w, c.window.y / c.h});
        EXPECT_NEAR(n.x, c.screen.x, 1e-3);
        EXPECT_NEAR(n.y, c.screen.y, 1e-3);
    }
}

TEST(RenderSystem, DrawsASceneReadFromItsFile) {
    // A 20 x 20 yellow image as the scene's sprite "art/dot".
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder("moonwake-render-scene");
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "art");
    SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(img, nullptr, SDL_MapRGBA(img->format, 255, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(img, (dir / "art/dot.png").string().c_str()), 0);
    SDL_FreeSurface(img);
    engine::registerRender();
    engine::Assets& assets = engine::Assets::instance();
    // Assets is one instance shared by the whole process, so its roots are copied here and put
    // back at the end.
    const std::vector<std::string> savedRoots = assets.roots();
    assets.addRoot(dir.string());

    engine::SceneManager scenes;
    // The scene's three objects cover camera, sprite and particles. The sprite is named "art/dot",
    // without the .png, and is looked up under the temporary root added above.
    int index = scenes.addSceneText("render-test", R"({ "format": 1, "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
          "components": [ { "type": "Camera", "orthographicSize": 2.5,
                            "backgroundColor": [0, 0, 1, 1] } ] },
        { "name": "Dot", "position": [1, 0, 0],
          "components": [ { "type": "SpriteRenderer", "sprite": "art/dot",
                            "sortingLayer": "Foreground", "color": [1, 1, 1, 1] } ] },
        { "name": "Sparks", "position": [-1, 0, 0],
          "components": [ { "type": "ParticleSystem", "looping": false, "duration": 0.2,
                            "rateOverTime": 0, "bursts": [ { "time": 0, "count": 12 } ],
                            "startLifetime": { "min": 0.5, "max": 1.0 },
                            "startColor": { "min": [1, 0, 0, 1], "max": [1, 0.5, 0, 1] },
                            "shape": "Circle", "simulationSpace": "World",
                            "stopAction": "Destroy", "sortingLayer": "Effects" } ] } ] })");
    engine::World world;
    world.setSceneSource(&scenes);
    auto& rs = world.addSystem<RenderSystem>();
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(index, &error)) << error;
    // The system was added without options, so this frame has to be asked for before stepping.
    rs.requestFrame();
    world.frame(1.0f / 60);

    // Orthographic size 2.5: 216 px per unit, so the 0.2-unit dot is 43 px
    // across, centred 216 px right of the screen's centre.
    Frame f = capture(rs);
    EXPECT_EQ(f.at(960 + 216, 540), (Rgba{255, 255, 0, 255}));
    // 30 px from the dot's centre is past its half width of about 22 px, so the camera's blue
    // shows.
    EXPECT_EQ(f.at(960 + 216 + 30, 540), (Rgba{0, 0, 255, 255}));
    auto* sparks = world.find("Sparks")->getComponent<engine::ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->particleCount(), 12);
    // The burst comes at time 0 and no particle lives longer than 1 second, so 90 frames (1.5
    // seconds) are enough. The loop ends as soon as the object is gone.
    for (int i = 0; i < 90 && world.find("Sparks"); ++i) world.frame(1.0f / 60);
    EXPECT_EQ(world.find("Sparks"), nullptr) << "destroyed once its particles died";

    assets.clearRoots();
    for (auto& r : savedRoots) assets.addRoot(r);
    // Drops what was loaded from the temporary folder, so a later test cannot be handed this
    // "art/dot".
    assets.clearCache();
}
