#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The level-completed screen. Enabling it completes the level: the
// completion, the stars (1 EP each) and a better time are stored, the stars
// of the run are shown, the next-level button follows the level model, the
// player's object glides into the finish, and a banner may invite the
// player to the shop or to rate the game. It is enabled by the finish or by
// a finished skip video, once per level.
class LevelCompletedManager : public engine::Component {
public:
    // Scene fields, set by the level-completed template.
    engine::Ref<engine::Text> timeText;        // "12.5s", or "--,--" after a skip
    engine::Ref<engine::Text> infoText;        // "SECTOR COMPLETED!" when no next level
    engine::Ref<engine::Object> inGameCanvas;  // the HUD, hidden here
    engine::Ref<engine::Object> newBestScoreImage;  // shown when the run beats the stored best time
    engine::Ref<engine::Button> nextLevelButton;  // shown while the level model offers a next level
    std::vector<engine::Ref<engine::Object>> stars;  // the first N shown for N stars
    engine::Ref<engine::Object> newSkinsBanner;      // the invitation to the shop's skins
    engine::Ref<engine::Object> rateUsBanner;        // the invitation to rate the game

    // Not a scene field: the placement of the advert after a level, a
    // setting of the build ("adverts.placements.afterLevel").
    std::string adID;
    // True unless GameManager::getNextLevelIndex clears it.
    bool nextLevelIsAvailable = true;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onEnable() override;  // the completion

    // Buttons.
    void loadNextLevel();
    void retry();
    void menu();
    void tryOutNewSkins();  // the menu, with the shop's banner up
    void rateUs();          // the game's store page
    void showAdd();         // now and then, the advert after a level

    int nextLevel() const { return nextLevelIndex; }

private:
    void giveReward();
    engine::Routine pullIntoTheGalaxy();

    int nextLevelIndex = 0;
};
