#pragma once
#include "engine/core/World.h"

namespace engine::platform {

class Adverts;

// Joins the advertising service to the frame loop: at the start of every
// frame, before input, it runs the service, so an advert's result callback
// comes on the main thread, between frames' work, and the frame's updates
// already see its effects. The app adds one to its world:
//     world.addSystem<engine::platform::AdvertsSystem>(world);
class AdvertsSystem : public engine::System {
public:
    // Without `service`, the one returned by adverts() at each frame.
    explicit AdvertsSystem(World& world, Adverts* service = nullptr);
    void beginFrame() override;

private:
    World& world_;
    Adverts* service_;
    double lastUnscaled_ = -1.0;
};

}  // namespace engine::platform
