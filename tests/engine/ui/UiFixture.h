#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/registerUi.h"
#include "tests/engine/render/RenderFixtures.h"

namespace ui_test {

// The scenes' stand-in for a game component: counts the calls that buttons
// and sliders make and keeps their arguments.
class Probe : public engine::Component {
public:
    int hits = 0;
    std::vector<float> values;
    std::vector<int> numbers;
    void hit() { ++hits; }
    void volume(float v) { values.push_back(v); }
    void number(int n) { numbers.push_back(n); }
    // A click that removes the clicked button's object.
    void destroyCaller() {
        ++hits;
        if (engine::Object* o = world().find("Button")) world().destroy(*o);
    }
};

inline void registerProbe() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::instance()
        .add<Probe>("Probe")
        .method("hit", &Probe::hit)
        .method("volume", &Probe::volume)
        .method("number", &Probe::number)
        .method("destroyCaller", &Probe::destroyCaller);
}

// A world that draws headless at the logical size, with its own Input, in
// which scenes are built from inline JSON and fed pointer events.
struct UiWorld {
    engine::World world;
    engine::Input* input = nullptr;
    engine::RenderSystem* rs = nullptr;

    explicit UiWorld(engine::RenderSystem::Mode mode = engine::RenderSystem::Mode::None) {
        engine::registerRender();
        engine::registerUi();
        registerProbe();
        engine::Assets& a = engine::Assets::instance();
        a.addRoot(MOONWAKE_CONTENT_DIR);
        a.addRoot(MOONWAKE_GENERATED_DIR);
        input = &world.addSystem<engine::Input>();
        // Headless UI tests look at frame after frame: all are drawn.
        engine::RenderSystem::Options o = render_test::everyFrame();
        o.mode = mode;
        rs = &world.addSystem<engine::RenderSystem>(o);
    }

    // Builds `objects` (the JSON array's inside) as the scene; "" or the
    // loader's message.
    std::string load(const std::string& objects) {
        std::string error;
        const std::string text = R"({ "format": 1, "objects": [)" + objects + "] }";
        if (!engine::buildSceneText(world, "ui.json", text, error)) {
            world.discardStaged();
            return error;
        }
        world.commitStaged();
        return {};
    }

    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }

    engine::UiSystem& ui() { return *world.system<engine::UiSystem>(); }
    engine::Object& object(const std::string& name) {
        engine::Object* o = world.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T>
    T& get(const std::string& name) {
        T* t = object(name).getComponent<T>();
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }

    void push(engine::PointerEvent::Kind k, engine::Vec2 at, int id = 0,
              engine::PointerEvent::Source s = engine::PointerEvent::Source::Touch) {
        input->pushPointer({k, at, id, s});
    }
    // Down in one frame, up in the next.
    void tap(engine::Vec2 at, int id = 0) {
        push(engine::PointerEvent::Kind::Down, at, id);
        step();
        push(engine::PointerEvent::Kind::Up, at, id);
        step();
    }
    // Down at `from`, `moves` frames of even moves to `to`, up at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves, int id = 0) {
        push(engine::PointerEvent::Kind::Down, from, id);
        step();
        for (int i = 1; i <= moves; ++i) {
            push(engine::PointerEvent::Kind::Move, from + (to - from) * (float(i) / moves), id);
            step();
        }
        push(engine::PointerEvent::Kind::Up, to, id);
        step();
    }
};

// A rectangle widget of `size` centred at `at` on the screen (canvas at
// scale 1), with extra components.
inline std::string widget(const std::string& name, engine::Vec2 at, engine::Vec2 size,
                          const std::string& components, const std::string& children = "") {
    auto num = [](float v) {
        std::string s = std::to_string(v);
        return s;
    };
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "sizeDelta": [)" +
           num(size.x) + ", " + num(size.y) + R"(],
          "anchoredPosition": [)" +
           num(at.x) + ", " + num(at.y) + "] }" + (components.empty() ? "" : ", " + components) +
           R"(],
      "children": [)" +
           children + "] }";
}

inline std::string canvas(const std::string& name, int order, const std::string& children) {
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "Canvas", "sortingOrder": )" +
           std::to_string(order) + R"( } ],
      "children": [)" +
           children + "] }";
}

inline std::string clickTo(const std::string& method) {
    return R"({ "target": "Game", "component": "Probe", "method": ")" + method + R"(" })";
}

inline const char* kGame = R"({ "name": "Game", "components": [ { "type": "Probe" } ] })";

// Frames are read the way the render tests read them.
using render_test::Rgba;
using render_test::Frame;
using render_test::capture;

}  // namespace ui_test
