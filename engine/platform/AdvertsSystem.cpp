#include "engine/platform/AdvertsSystem.h"

#include "engine/platform/Adverts.h"

namespace engine::platform {

AdvertsSystem::AdvertsSystem(World& world, Adverts* service) : world_(world), service_(service) {}

void AdvertsSystem::beginFrame() {
    // Real time since the previous frame, from the world's unscaled clock:
    // the time scale may be 0 while an advert plays.
    const double now = world_.time().unscaledTime;
    const double dt = lastUnscaled_ < 0.0 ? world_.time().unscaledDeltaTime : now - lastUnscaled_;
    lastUnscaled_ = now;
    Adverts& service = service_ ? *service_ : adverts();
    service.update(dt > 0.0 ? static_cast<float>(dt) : 0.0f);
}

}  // namespace engine::platform
