// Frame cost of the UI on SDL's software renderer (headless, 1920 x 1080):
// a screen of 200 widgets, 50 of them texts whose content changes every
// frame (timers, counters), as the HUD and the menu rewrite their texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

// Like the UI art: opaque inside, with a soft edge 3 pixels wide, and a
// 16-pixel 9-slice border.
std::shared_ptr<engine::Sprite> panelSprite() {
    const int px = 64;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(px) * px * 4);
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * px + x) * 4];
            const int edge = std::min(std::min(x, y), std::min(px - 1 - x, px - 1 - y));
            p[0] = 40, p[1] = 40, p[2] = static_cast<std::uint8_t>(120 + y);
            p[3] = static_cast<std::uint8_t>(edge >= 3 ? 255 : 60 + edge * 60);
        }
    auto s = engine::Sprite::fromTexture(engine::Texture::fromRGBA(rgba.data(), px, px));
    s->border = {16, 16, 16, 16};
    return s;
}

engine::RectLayout& placed(engine::Object& o, engine::Vec2 at, engine::Vec2 size) {
    auto* r = o.addComponent<engine::RectLayout>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->sizeDelta = size;
    r->anchoredPosition = at;
    return *r;
}

// A menu-like screen: 10 panels of 360 x 240 in a 5 x 2 grid
// (about 43 % of the screen), each with 8 icons, 3 buttons (a sliced image
// and its label) and 5 more texts: 20 widgets a panel, 200 in all, 80 of
// them texts. Every panel's 5 free texts change each frame: 50 texts.
struct Screen {
    engine::World world;
    engine::RenderSystem* rs = nullptr;
    std::vector<engine::Text*> changing;
    int widgets = 0;

    explicit Screen(engine::RenderSystem::Mode mode = engine::RenderSystem::Mode::Headless) {
        world.addSystem<engine::Input>();
        engine::RenderSystem::Options o;
        o.mode = mode;
        o.drawEveryFrame = true;
        rs = &world.addSystem<engine::RenderSystem>(o);
        auto sprite = panelSprite();
        auto& root = world.createObject("Canvas");
        root.addComponent<engine::Canvas>();
        auto makeText = [&](engine::Object& parent, engine::Vec2 at, engine::Vec2 size) {
            auto& t = world.createObject("Text", &parent);
            placed(t, at, size);
            auto* text = t.addComponent<engine::Text>();
            text->fontSize = 24;
            text->color = {1, 1, 1, 1};
            text->alignment = engine::Alignment::MiddleCenter;
            text->setText("Label");
            ++widgets;
            return text;
        };
        for (int p = 0; p < 10; ++p) {
            auto& panel = world.createObject("Panel", &root);
            placed(panel, {20.0f + (p % 5) * 380.0f, 200.0f + (p / 5) * 400.0f}, {360, 240});
            auto* bg = panel.addComponent<engine::Image>();
            bg->setSprite(sprite);
            bg->imageType = engine::Image::ImageType::Sliced;
            ++widgets;
            for (int i = 0; i < 8; ++i) {
                auto& icon = world.createObject("Icon", &panel);
                placed(icon, {12.0f + i * 43.0f, 185.0f}, {40, 40});
                icon.addComponent<engine::Image>()->setSprite(sprite);
                ++widgets;
            }
            for (int b = 0; b < 3; ++b) {
                auto& button = world.createObject("Button", &panel);
                placed(button, {12.0f + b * 115.0f, 10.0f}, {105, 50});
                auto* img = button.addComponent<engine::Image>();
                img->setSprite(sprite);
                img->imageType = engine::Image::ImageType::Sliced;
                button.addComponent<engine::Button>();
                ++widgets;
                makeText(button, {0, 0}, {105, 50})
                    ->setText(b == 0   ? "BUY"
                              : b == 1 ? "SELECT"
                                       : "BACK");
            }
            for (int t = 0; t < 5; ++t)
                changing.push_back(makeText(
                    panel, {12.0f + (t % 2) * 170.0f, 70.0f + (t / 2) * 36.0f}, {160, 32}));
        }
        world.frame(1.0f / 60.0f);
    }

    void change(long long frame) {
        char buf[32];
        for (std::size_t i = 0; i < changing.size(); ++i) {
            const long long v = frame + static_cast<long long>(i) * 37;
            std::snprintf(buf, sizeof buf, "%02lld:%02lld", (v / 60) % 60, v % 60);
            changing[i]->setText(buf);
        }
    }
};

// One World::frame: the UI's layout and pointer pass, the 50 texts set
// anew, and the frame drawn (including the screen clear and flush).
void BM_UiFrame(benchmark::State& state) {
    Screen s;
    long long frame = 0;
    for (auto _ : state) {
        s.change(frame++);
        s.world.frame(1.0f / 60.0f);
    }
    state.counters["widgets"] = s.widgets;
    state.counters["changingTexts"] = static_cast<double>(s.changing.size());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The same frame with texts that do not change: what the cache saves.
void BM_UiFrameSteadyTexts(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.change(7);
        s.world.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_UiFrameSteadyTexts)->Unit(benchmark::kMicrosecond);

// An empty headless frame: the clear and flush that every frame pays
// whatever the UI holds. BM_UiFrame minus this is the UI's share.
void BM_EmptyFrame(benchmark::State& state) {
    engine::World world;
    world.addSystem<engine::Input>();
    engine::RenderSystem::Options o;
    o.drawEveryFrame = true;
    world.addSystem<engine::RenderSystem>(o);
    for (auto _ : state) world.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The UI's own work without the pixels: a frame with no drawing (layout,
// pointer routing), then a draw pass into a renderer that has no target, so
// the 50 texts are laid out and rendered but nothing is blended.
void BM_UiWorkWithoutPixels(benchmark::State& state) {
    Screen s(engine::RenderSystem::Mode::None);
    engine::UiSystem& ui = *s.world.system<engine::UiSystem>();
    engine::Renderer2D detached;
    long long frame = 0;
    for (auto _ : state) {
        s.change(frame++);
        s.world.frame(1.0f / 60.0f);
        ui.draw(detached);
    }
}
BENCHMARK(BM_UiWorkWithoutPixels)->Unit(benchmark::kMicrosecond);

// Layout alone (the pass runs twice a frame: before the pointer and before drawing).
void BM_UiLayout(benchmark::State& state) {
    Screen s(engine::RenderSystem::Mode::None);
    engine::UiSystem& ui = *s.world.system<engine::UiSystem>();
    for (auto _ : state) ui.layout();
}
BENCHMARK(BM_UiLayout)->Unit(benchmark::kMicrosecond);

// A ray cast of the pointer over the 200 widgets (pointerOverUi).
void BM_UiRaycast(benchmark::State& state) {
    Screen s(engine::RenderSystem::Mode::None);
    engine::UiSystem& ui = *s.world.system<engine::UiSystem>();
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.raycast({x, 300}));
        x = x > 1900 ? 0 : x + 7;
    }
}
BENCHMARK(BM_UiRaycast);

}  // namespace

BENCHMARK_MAIN();
