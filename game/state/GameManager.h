#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

namespace engine {
class AudioSource;
class Object;
class World;
}  // namespace engine

class SectorManager;

// The one game-state component that lives for the whole run. It sits in scene
// 0, keeps its object across scene loads, rebuilds the sector table each time
// the menu loads and answers the screens' progress questions (which level is
// next, is this the last one, is the game completed). It also owns the named
// sounds, the player's skins, the stars collected in the current run and the
// first-visit gifts. Progress itself lives only in the store (FileNames).
//
// Other components reach it through `GameManager::instance` (a weak handle:
// it reads as missing once the manager's object is destroyed, so it never
// dangles across worlds) or the shorthand `GameManager::get()` (null when
// there is none).
class GameManager : public engine::Component {
public:
    // One sector of the galaxy map: the level scene indices of its planets.
    struct SectorInfo {
        std::vector<int> planetsIndexes;  // ascending once sortIndexes() ran
        int sectorIndex = 0;              // the sector's own number, from 0

        void sortIndexes();
        int getMinIndex() const;  // 999999 for an empty list
        int getMaxIndex() const;  // -999999 for an empty list
    };

    // A named sound; the scene sets everything but `AS`, which the manager
    // creates at start-up on its own object.
    struct Sound {
        std::string name;  // the lookup key of playSound, compared exactly
        float volume = 0.0f;  // linear, 0..1; only pitch and priority have defaults of their own
        float pitch = 1.0f;   // 1 = as recorded
        int priority = 128;   // 0 = most important; the least important voice is taken first
        bool mute = false;    // plays silently
        bool playOnAwake = false;  // starts as soon as the manager has made its source
        bool loop = false;         // starts over at the end
        engine::Asset<engine::AudioClip> audioClip;  // the sound played
        engine::Asset<engine::AudioMixer> AM;  // routed to its group "Master"
        engine::Ref<engine::AudioSource> AS;

        void reflect(engine::Reflector& r);
    };

    // A player skin, indexed by skin number (0 is the default skin).
    struct skin {
        engine::Asset<engine::Sprite> image;             // the player's planet in this skin
        engine::Asset<engine::Template> particleEffect;  // made when the player is destroyed

        void reflect(engine::Reflector& r);
    };

    // ---- scene fields and public state
    engine::Ref<engine::Object> settings;  // the object with the SettingsManager
    int currentSkinIndex = 0;              // loaded from "csI"
    int currentSectorIndexInSectorInfos = 0;
    std::vector<engine::Ref<SectorManager>> planetSectors;  // as found at the last menu load
    bool theSameLevelWasLoaded = false;
    bool allPlanetsAreUnlocked = false;  // loaded from "apau"
    bool isGameCompleted = false;
    bool levelWasSkipped = false;  // set by the HUD's skip video, cleared on every load
    int numberOfCompletedPlanets = 0;
    int previousLevelIndex = 0;  // index of the last scene unloaded
    int numberOfPlanets = 0;
    std::vector<Sound> sounds;  // the game's sounds, played by name
    std::vector<skin> skins;    // the player skins, by skin number

    static engine::Ref<GameManager> instance;
    static GameManager* get() { return instance.get(); }

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // instance rule, audio sources, music
    void onStart() override;   // volume, skin index, camera aspect
    void onUpdate() override;  // tutorial versus daily-reward panel
    void onSceneLoaded(int sceneIndex) override;
    void onSceneUnloaded(int sceneIndex) override;

    // ---- services
    // The selected skin's sprite and destruction effect; an index outside
    // `skins` gives skin 0, and an empty table gives empty assets.
    engine::Asset<engine::Sprite> getSkin() const;
    engine::Asset<engine::Template> getEffect() const;
    // Starts the named sound, or pauses it when `play` is false or it is
    // already playing (so a second play while it runs pauses it). Unknown
    // names do nothing.
    void playSound(const std::string& name, bool play);
    void muteSound(const std::string& name, bool mute);
    // Gives an unowned skin among 1..18 at random and marks it owned; an
    // empty asset when all are owned.
    engine::Asset<engine::Sprite> giveRandomPlanet();
    // Stars collected in this run (store keys), saved by saveStars at the
    // level's completion and dropped by any scene load.
    void addStarToSave(const std::string& name);
    void saveStars();
    void saveLevelCompletion();
    void resetVariables();  // reset progress: skin 0, planets locked again

    // ---- level and sector model
    // The sector list holding `planetIndexInSector` (the sector table's own
    // list, not a copy); null before the first menu load.
    std::vector<int>* getIndexesInSector(int planetIndexInSector);
    int getMaxSectorIndex() const;  // -1 with no sectors
    bool isCurrentSectorCompleted() const;
    bool isThisLastLevel() const;
    // Called by the level-completed screen after the current level has been
    // stored as completed; may clear its nextLevelIsAvailable.
    int getNextLevelIndex();
    void checkIsGameCompleted();
    int getNumberOfCompletedPlanets() const;
    bool isThisFirstGame() const { return currentLevelIndex == 2; }
    int currentIndex() const { return currentLevelIndex; }
    // The scene index of the level being played in `world`: the manager's
    // record, or, in a level started on its own (`moonwake --scene N`, no
    // manager), the scene that is running.
    static int levelPlayed(const engine::World& world);
    // Its number as the screens show it: scene 2 is level 1.
    static int levelNumber(const engine::World& world) { return levelPlayed(world) - 1; }

    // The sector table as built at the last menu load (empty before it), and
    // whether it has been built; for tests and the debug overlay.
    const std::vector<std::shared_ptr<SectorInfo>>& sectorTable() const { return sectorInfos; }
    bool hasSectorTable() const { return sectorInfosExist; }

    // The sector table of the menu in `world`, as a menu load builds it:
    // its active sectors in ascending sector order, each with its planets'
    // levels in ascending order.
    static std::vector<std::shared_ptr<SectorInfo>> sectorTableOf(engine::World& world);
    // Where a menu visit opens: the table position of the sector to show and
    // the planet chosen there, the first level not completed (walking the
    // sectors from the first level's); with every level completed, the last
    // level's sector and -1. Position -1 for an empty table.
    struct Opening {
        int position = -1;
        int level = -1;
    };
    static Opening openingOf(const std::vector<std::shared_ptr<SectorInfo>>& table);
    // The completed planets the menu shows for that table, from the store:
    // every planet of the sectors before the one a visit opens on and those
    // completed in it; all of them once every level is completed.
    static int completedPlanetsOf(const std::vector<std::shared_ptr<SectorInfo>>& table);

private:
    void setSoundsSettings();
    void setSectorsInfoSettings();
    int getNumberOfPlanets() const;
    int getSectorIndex(int planetIndex) const;
    static int positionOf(const std::vector<std::shared_ptr<SectorInfo>>& table, int planetIndex);
    static bool isPlanetCompleted(int index);
    void initializePlanets();
    const SectorInfo& current() const;

    int currentLevelIndex = 0;
    std::vector<std::shared_ptr<SectorInfo>> sectorInfos;
    bool sectorInfosExist = false;
    std::shared_ptr<SectorInfo> currentSector;
    engine::Ref<engine::Object> gameOverCanvas;
    std::vector<std::string> starNames;
    engine::Ref<engine::Object> tutorialPanel;
    int selectedLevelIndex = 0;
    engine::Ref<engine::Object> dailyRewards;
    bool duplicate = false;  // a second copy: destroys itself, hears nothing
};
