#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace render_test {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// A sprite of one flat colour, `px` pixels square.
inline std::shared_ptr<engine::Sprite> solidSprite(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                   int px = 100, float pixelsPerUnit = 100.0f) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(px) * px * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return engine::Sprite::fromTexture(engine::Texture::fromRGBA(rgba.data(), px, px),
                                       pixelsPerUnit);
}

// A captured frame, read at logical-style coordinates of its own pixels:
// origin bottom-left, y up.
struct Frame {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    Rgba at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline Frame capture(engine::RenderSystem& rs) {
    Frame f;
    EXPECT_TRUE(rs.readPixels(f.rgba, f.w, f.h));
    return f;
}

// Headless options for tests that look at frame after frame: every frame
// is drawn, not only the ones asked for.
inline engine::RenderSystem::Options everyFrame() {
    engine::RenderSystem::Options o;
    o.drawEveryFrame = true;
    return o;
}

// A world with a headless renderer and a main camera at the origin
// (orthographic size 5: 108 logical pixels per world unit).
struct RenderWorld {
    engine::World world;
    engine::RenderSystem* rs = nullptr;
    engine::Camera* camera = nullptr;

    explicit RenderWorld(engine::RenderSystem::Options o = everyFrame()) {
        rs = &world.addSystem<engine::RenderSystem>(o);
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        camera = cam.addComponent<engine::Camera>();
    }
    engine::SpriteRenderer* sprite(const char* name, std::shared_ptr<engine::Sprite> s,
                                   engine::Vec3 at, int order = 0) {
        auto& o = world.createObject(name);
        o.transform().setPosition(at);
        auto* sr = o.addComponent<engine::SpriteRenderer>();
        sr->setSprite(std::move(s));
        sr->sortingOrder = order;
        return sr;
    }
    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
};

}  // namespace render_test
