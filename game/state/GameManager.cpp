#include "game/state/GameManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManager.h"
#include "game/menu/SectorManagerBaseClass.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/state/FileNames.h"
#include "game/state/Scenes.h"
#include "game/state/SettingsManager.h"

engine::Ref<GameManager> GameManager::instance;

namespace {

// The designer's screens are laid out for this aspect ratio.
constexpr float kForcedAspect = 1.78f;

void forceCameraAspect() {
    if (engine::Camera* cam = engine::Camera::main()) cam->setAspect(kForcedAspect);
}

template <class T>
T* firstActive(engine::World& w) {
    for (T* t : w.findObjectsOfType<T>())
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

void clearNextLevelAvailable(engine::World& w) {
    if (auto* screen = firstActive<LevelCompletedManager>(w)) screen->nextLevelIsAvailable = false;
}

}  // namespace

// ---- records

void GameManager::SectorInfo::sortIndexes() {
    std::sort(planetsIndexes.begin(), planetsIndexes.end());
}

int GameManager::SectorInfo::getMinIndex() const {
    int m = 999999;
    for (int i : planetsIndexes) m = std::min(m, i);
    return m;
}

int GameManager::SectorInfo::getMaxIndex() const {
    int m = -999999;
    for (int i : planetsIndexes) m = std::max(m, i);
    return m;
}

void GameManager::Sound::reflect(engine::Reflector& r) {
    engine::field(r, "name", name, engine::required);
    engine::field(r, "volume", volume);
    engine::field(r, "pitch", pitch);
    engine::field(r, "priority", priority);
    engine::field(r, "mute", mute);
    engine::field(r, "playOnAwake", playOnAwake);
    engine::field(r, "loop", loop);
    engine::field(r, "audioClip", audioClip);
    engine::field(r, "AM", AM);
}

void GameManager::skin::reflect(engine::Reflector& r) {
    engine::field(r, "image", image);
    engine::field(r, "particleEffect", particleEffect);
}

void GameManager::reflect(engine::Reflector& r) {
    engine::field(r, "settings", settings);
    engine::field(r, "sounds", sounds);
    engine::field(r, "skins", skins);
}

// ---- lifecycle

void GameManager::onCreate() {
    // Scene 0 loaded again brings a second copy; the first one keeps the
    // run's state, so the copy leaves at once.
    if (instance && instance.get() != this) {
        duplicate = true;
        world().destroy(object());
        return;
    }
    instance = this;
    // The scene-unloaded handler is the onSceneUnloaded hook below.
    setSoundsSettings();
    SectorManagerBaseClass::resetVariables = true;
    forceCameraAspect();
    world().dontDestroyOnLoad(object());

    engine::Store& s = engine::store();
    currentSkinIndex = s.getInt(FileNames::currentskinIndex);
    theSameLevelWasLoaded = false;
    isGameCompleted = false;
    allPlanetsAreUnlocked = s.getInt(FileNames::allPlanetsAreUnlocked) == 1;

    // Both tracks run together, each at its record's volume.
    playSound("BackgroundMusicInMenu", true);
    playSound("BackgroundMusic", true);
}

void GameManager::setSoundsSettings() {
    for (Sound& sound : sounds) {
        auto* source = object().addComponent<engine::AudioSource>();
        sound.AS = source;
        source->volume = sound.volume;
        source->pitch = sound.pitch;
        source->priority = sound.priority;
        source->mute = sound.mute;
        source->loop = sound.loop;
        source->playOnAwake = sound.playOnAwake;
        source->clip = sound.audioClip;
        if (sound.AM) source->mixer = sound.AM;
        source->group = "Master";
    }
}

void GameManager::onStart() {
    if (duplicate) return;
    // Scene 0's settings object (off, so its own enable never runs) carries
    // the mixer: the stored volume is heard from the first frame on.
    if (settings)
        if (auto* sm = settings->getComponent<SettingsManager>()) sm->setVolume();
    engine::platform::keepScreenOn(true);
    currentSkinIndex = engine::store().getInt(FileNames::currentskinIndex);
    forceCameraAspect();
}

void GameManager::onUpdate() {
    if (duplicate) return;
    // Keeps the tutorial hidden while the daily-reward window is open. The
    // condition cannot hold as the level model stands (currentLevelIndex is
    // never 1), so this only runs if that ever changes.
    if (currentLevelIndex != 1 || !tutorialPanel) return;
    dailyRewards = world().find("Daily Rewards Landscape");
    if (!dailyRewards || dailyRewards->childCount() == 0) return;
    tutorialPanel->setActive(!dailyRewards->child(0)->activeInHierarchy());
}

int GameManager::levelPlayed(const engine::World& world) {
    const GameManager* gm = get();
    return gm ? gm->currentIndex() : world.sceneIndex();
}

void GameManager::onSceneLoaded(int i) {
    if (duplicate) return;
    engine::Store& s = engine::store();
    if (i == kMenuScene) {
        setSectorsInfoSettings();
        numberOfPlanets = getNumberOfPlanets();
        if (s.getInt(FileNames::gameHasBeenStarted) == 0) {
            // First visit: both booster counts are set, not added to.
            s.setInt(FileNames::numberOfMoonShields, 2);
            s.setInt(FileNames::numberOfAntiObsRockets, 2);
            tutorialPanel = world().find("Tutorial");
            if (tutorialPanel && tutorialPanel->childCount() > 0)
                tutorialPanel->child(0)->setActive(true);
            initializePlanets();
        }
    }
    levelWasSkipped = false;
    theSameLevelWasLoaded = i == previousLevelIndex;
    if (i == kMenuScene) {
        initializePlanets();
        world().time().timeScale = 1.0f;
        // Still sees the isGameCompleted of the previous load.
        numberOfCompletedPlanets = getNumberOfCompletedPlanets();
    } else {
        if (i >= kFirstLevel) currentLevelIndex = i;
        world().time().timeScale = 1.0f;
    }
    checkIsGameCompleted();
    gameOverCanvas = world().find("gameOverCanvas");
    // Stars of a run that never reached saveStars are dropped here.
    starNames.clear();
}

void GameManager::onSceneUnloaded(int i) {
    if (duplicate) return;
    previousLevelIndex = i;
}

// ---- services

engine::Asset<engine::Sprite> GameManager::getSkin() const {
    if (skins.empty()) return {};
    std::size_t i =
        currentSkinIndex >= 0 && static_cast<std::size_t>(currentSkinIndex) < skins.size()
            ? static_cast<std::size_t>(currentSkinIndex)
            : 0;
    return skins[i].image;
}

engine::Asset<engine::Template> GameManager::getEffect() const {
    if (skins.empty()) return {};
    std::size_t i =
        currentSkinIndex >= 0 && static_cast<std::size_t>(currentSkinIndex) < skins.size()
            ? static_cast<std::size_t>(currentSkinIndex)
            : 0;
    return skins[i].particleEffect;
}

void GameManager::playSound(const std::string& name, bool play) {
    auto it =
        std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    if (it == sounds.end() || !it->AS) return;
    if (!play || it->AS->isPlaying())
        it->AS->pause();
    else
        it->AS->play();
}

void GameManager::muteSound(const std::string& name, bool mute) {
    auto it =
        std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    if (it == sounds.end() || !it->AS) return;
    it->AS->mute = mute;
}

engine::Asset<engine::Sprite> GameManager::giveRandomPlanet() {
    engine::Store& s = engine::store();
    std::vector<int> candidates;
    for (int i = 1; i <= 18; ++i)
        if (s.getInt(FileNames::skin(i)) == 0) candidates.push_back(i);
    if (candidates.empty()) return {};
    int pick = candidates[static_cast<std::size_t>(
        world().random().range(0, static_cast<int>(candidates.size())))];
    s.setInt(FileNames::skin(pick), 1);
    if (static_cast<std::size_t>(pick) >= skins.size()) return {};
    return skins[static_cast<std::size_t>(pick)].image;
}

void GameManager::addStarToSave(const std::string& name) { starNames.push_back(name); }

void GameManager::saveStars() {
    // Called from one frame of the level-completed screen together with
    // saveLevelCompletion, so the store's end-of-frame flush commits the
    // completion, the stars and their EP as one.
    engine::Store& s = engine::store();
    for (const std::string& key : starNames) {
        s.setInt(key, 1);
        s.setInt(FileNames::currentEP, s.getInt(FileNames::currentEP) + 1);
    }
}

void GameManager::saveLevelCompletion() {
    engine::store().setInt(FileNames::planet(currentLevelIndex), 1);
}

void GameManager::resetVariables() {
    currentSkinIndex = 0;
    allPlanetsAreUnlocked = false;
}

// ---- level and sector model

void GameManager::setSectorsInfoSettings() {
    planetSectors.clear();
    for (SectorManager* s : world().findObjectsOfType<SectorManager>())
        if (s->isActiveAndEnabled()) planetSectors.emplace_back(s);
    if (planetSectors.empty()) return;
    sectorInfos = sectorTableOf(world());
    sectorInfosExist = true;
}

std::vector<std::shared_ptr<GameManager::SectorInfo>> GameManager::sectorTableOf(engine::World& w) {
    std::vector<SectorManager*> found;
    for (SectorManager* s : w.findObjectsOfType<SectorManager>())
        if (s->isActiveAndEnabled()) found.push_back(s);
    // Positions in the table double as sector numbers (the skip key, the
    // last-level test), so the table is kept in ascending sector order
    // whatever order the scene lists the sectors in.
    std::stable_sort(found.begin(), found.end(),
                     [](const SectorManager* a, const SectorManager* b) {
                         return a->sectorIndex < b->sectorIndex;
                     });
    std::vector<std::shared_ptr<SectorInfo>> table;
    for (SectorManager* sector : found) {
        auto info = std::make_shared<SectorInfo>();
        for (const auto& planet : sector->planets)
            if (planet)
                if (auto* marker = planet->getComponent<PlanetInMenu>())
                    info->planetsIndexes.push_back(marker->levelIndex);
        info->sectorIndex = sector->sectorIndex;
        info->sortIndexes();
        table.push_back(std::move(info));
    }
    return table;
}

int GameManager::getNumberOfPlanets() const {
    int n = 0;
    for (const auto& info : sectorInfos) n += static_cast<int>(info->planetsIndexes.size());
    return n;
}

int GameManager::getSectorIndex(int planetIndex) const {
    return sectorInfosExist ? positionOf(sectorInfos, planetIndex) : 0;
}

int GameManager::positionOf(const std::vector<std::shared_ptr<SectorInfo>>& table, int planetIndex) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& list = table[i]->planetsIndexes;
        if (std::find(list.begin(), list.end(), planetIndex) != list.end())
            return static_cast<int>(i);
    }
    return 0;
}

std::vector<int>* GameManager::getIndexesInSector(int planetIndexInSector) {
    if (!sectorInfosExist || sectorInfos.empty()) return nullptr;
    return &sectorInfos[static_cast<std::size_t>(getSectorIndex(planetIndexInSector))]
                ->planetsIndexes;
}

int GameManager::getMaxSectorIndex() const {
    if (sectorInfos.empty()) return -1;
    int m = sectorInfos.front()->sectorIndex;
    for (const auto& info : sectorInfos) m = std::max(m, info->sectorIndex);
    return m;
}

bool GameManager::isPlanetCompleted(int index) {
    return engine::store().getInt(FileNames::planet(index)) == 1;
}

const GameManager::SectorInfo& GameManager::current() const {
    // Before the first menu load there is no current sector; the queries then
    // see an empty one instead of failing.
    static const SectorInfo none;
    return currentSector ? *currentSector : none;
}

bool GameManager::isCurrentSectorCompleted() const {
    const auto& list = current().planetsIndexes;
    return std::all_of(list.begin(), list.end(), [&](int l) { return isPlanetCompleted(l); });
}

bool GameManager::isThisLastLevel() const {
    return currentSectorIndexInSectorInfos == getMaxSectorIndex() &&
           current().getMaxIndex() == currentLevelIndex;
}

int GameManager::getNextLevelIndex() {
    const int L = currentLevelIndex;
    if (allPlanetsAreUnlocked) return L + 1;
    const std::vector<int>& list = current().planetsIndexes;

    // An earlier open level of this sector comes first.
    std::size_t completed = 0;
    for (int e : list) {
        if (isPlanetCompleted(e))
            ++completed;
        else if (e < L)
            return e;
    }
    // Then the lowest open level above this one.
    if (completed < list.size())
        for (int e : list)
            if (engine::store().getInt(FileNames::planet(e)) == 0 && e > L) return e;

    // The sector is done: the sector after it decides.
    int s = getSectorIndex(current().getMaxIndex() + 1);
    // s + 1, not s: when the following sector is the table's last record the
    // second branch is taken, as the screens expect.
    if (static_cast<std::size_t>(s) + 1 < sectorInfos.size()) {
        int m = sectorInfos[static_cast<std::size_t>(s)]->getMinIndex();
        if (engine::store().getInt(FileNames::planet(m)) == 0) {
            clearNextLevelAvailable(world());
            return m;
        }
        return L + 1;
    }
    clearNextLevelAvailable(world());
    return L + 1;
}

void GameManager::checkIsGameCompleted() {
    if (!currentSector) {
        isGameCompleted = false;
        return;
    }
    isGameCompleted =
        currentSector->sectorIndex == getMaxSectorIndex() && isCurrentSectorCompleted();
}

int GameManager::getNumberOfCompletedPlanets() const {
    if (isGameCompleted) return numberOfPlanets;
    if (!currentSector) return 0;
    int n = 0;
    for (int e : currentSector->planetsIndexes)
        if (isPlanetCompleted(e)) ++n;
    // Every level below the current sector counts as completed without its
    // key being read.
    int p = currentSector->getMinIndex() - 1;
    while (p >= kFirstLevel && !sectorInfos.empty()) {
        int len = static_cast<int>(
            sectorInfos[static_cast<std::size_t>(getSectorIndex(p))]->planetsIndexes.size());
        if (len == 0) break;  // an empty sector would never move p
        n += len;
        p -= len;
    }
    return n;
}

void GameManager::initializePlanets() {
    const Opening o = openingOf(sectorInfos);
    if (o.position < 0) return;
    currentSector = sectorInfos[static_cast<std::size_t>(o.position)];
    SectorManagerBaseClass::setCamPos(currentSector->sectorIndex, o.level);
    currentSectorIndexInSectorInfos = o.position;
    if (o.level >= 0)
        currentLevelIndex = o.level;
    else if (!currentSector->planetsIndexes.empty())
        currentLevelIndex = currentSector->planetsIndexes.front();
}

int GameManager::completedPlanetsOf(const std::vector<std::shared_ptr<SectorInfo>>& table) {
    const Opening o = openingOf(table);
    if (o.position < 0) return 0;
    const auto opened = static_cast<std::size_t>(o.position);
    int n = 0;
    for (std::size_t p = 0; p < table.size(); ++p) {
        const auto& list = table[p]->planetsIndexes;
        if (o.level < 0 || p < opened)  // every level completed, or a sector before
            n += static_cast<int>(list.size());
        else if (p == opened)
            n += static_cast<int>(std::count_if(list.begin(), list.end(), isPlanetCompleted));
    }
    return n;
}

GameManager::Opening GameManager::openingOf(const std::vector<std::shared_ptr<SectorInfo>>& table) {
    // The menu must hold at least one sector; without one there is nothing
    // to open on.
    if (table.empty()) return {};
    int p = kFirstLevel;
    while (true) {
        const int s = positionOf(table, p);
        const auto& record = table[static_cast<std::size_t>(s)];
        for (int e : record->planetsIndexes)
            if (!isPlanetCompleted(e)) return {s, e};
        if (record->planetsIndexes.empty()) break;  // would never advance
        p += static_cast<int>(record->planetsIndexes.size());
        if (p >= kLastLevel + 1) break;
    }
    // Every level is completed: open on the sector of the last level with
    // nothing preselected.
    return {positionOf(table, kLastLevel), -1};
}
