#include "game/screens/registerScreens.h"

#include "engine/scene/Registry.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/LevelCompletedManager.h"

void registerScreens() {
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<LevelCompletedManager>("LevelCompletedManager");
    reg.add<InGameCanvas>("InGameCanvas");
}
