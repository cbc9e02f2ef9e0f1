#include "game/flight/Teleport.h"

#include "engine/physics/Collider.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"

void Teleport::reflect(engine::Reflector& r) {
    engine::field(r, "newPos", newPos, engine::required);
    engine::field(r, "ps", ps, engine::required);
    engine::field(r, "Pos", Pos, engine::required);
}

void Teleport::onTriggerEnter(engine::Collider& other) {
    // Only the planet's own collider: a moon's carries "Moon" and passes.
    engine::Object& player = other.object();
    if (!player.compareTag("Player") || !newPos) return;
    const engine::Vec2 dest = newPos->transform().position().xy();
    // The smooth-damp velocity is kept on purpose: the object drifts on a
    // little past the exit and settles back on it.
    if (PlayerMovement* pm = player.getComponent<PlayerMovement>()) pm->setNewPos(dest);
    player.transform().setPosition(engine::Vec3(dest.x, dest.y, 0.0f));
    // The effect lies flat on the screen plane, which is all a 2D copy can
    // show of the upright ring the effect is drawn as.
    const float z = player.transform().position().z;
    if (ps) {
        engine::instantiate(ps, engine::Vec3(dest.x, dest.y, z), 0.0f);
        if (Pos) {
            const engine::Vec3 entry = Pos->transform().position();
            engine::instantiate(ps, engine::Vec3(entry.x, entry.y, z), 0.0f);
        }
    }
    if (CameraMovement* cam = CameraMovement::instance.get()) cam->setBorder(false);
}
