/*
 * Declares the layer settings, then registers the rigid body and the collider types by name.
 */
#include "engine/physics/registerPhysics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/LayerSettings.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Registry.h"

namespace engine {

void registerPhysics() {
    declareLayerSettings();
    auto& reg = ComponentRegistry::instance();
    // Scenes refer to these strings, so renaming one breaks the scenes that already use it.
    reg.add<Rigidbody>("Rigidbody");
    reg.add<CircleCollider>("CircleCollider");
    reg.add<BoxCollider>("BoxCollider");
    reg.add<PolygonCollider>("PolygonCollider");
    reg.add<EdgeCollider>("EdgeCollider");
}

}  // namespace engine
