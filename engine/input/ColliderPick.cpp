/*
 * Turns a screen point into the objects under it: the main camera maps the point to the world, a
 * query lists what lies there, and the answer loses its nulls and repeats before it is ordered by
 * z. colliderPick supplies the physics query and looks up the current world on each call, so a
 * pick is not tied to one world.
 */
#include "engine/input/ColliderPick.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {

Input::PickFunction cameraPick(OverlapQuery overlap) {
    return [overlap = std::move(overlap)](Vec2 screen) -> std::vector<Object*> {
        Camera* camera = Camera::main();
        if (!camera || !overlap) return {};
        Vec2 at = camera->screenToWorld(Vec3(screen.x, screen.y, 0.0f)).xy();
        std::vector<Object*> hits = overlap(at);
        std::vector<Object*> unique;
        // An object with two colliders under the point is listed twice; its first place counts.
        for (Object* o : hits)
            if (o && std::find(unique.begin(), unique.end(), o) == unique.end()) unique.push_back(o);
        std::stable_sort(unique.begin(), unique.end(), [](Object* a, Object* b) {
            return a->transform().position().z < b->transform().position().z;
        });
        return unique;
    };
}

Input::PickFunction colliderPick() {
    return cameraPick([](Vec2 at) {
        std::vector<Object*> objects;
        World* world = World::tryCurrent();
        if (!world) return objects;
        for (Collider* c : physics::overlapPoint(*world, at))
            if (c && c->isActiveAndEnabled()) objects.push_back(&c->object());
        return objects;
    });
}

}  // namespace engine
