/*
 * Spells the save-data keys and carries out the wipes that start the game over. Numbered keys are
 * built on each call. The wipes touch the store alone, so what GameManager holds in memory, such
 * as currentSkinIndex, stays until it is changed there.
 */
#include "game/state/FileNames.h"

#include <vector>

#include "engine/scene/Settings.h"
#include "engine/store/Store.h"

const std::string FileNames::currentSector = "cS";
const std::string FileNames::mainVolume = "mV";
const std::string FileNames::currentEP = "cEP";
const std::string FileNames::currentskinIndex = "csI";
const std::string FileNames::gameHasBeenStarted = "gHBS";
const std::string FileNames::skinsBannerHasBeenShown = "sbhbs";
const std::string FileNames::allPlanetsAreUnlocked = "apau";
const std::string FileNames::numberOfMoonShields = "noms";
const std::string FileNames::numberOfAntiObsRockets = "noaobstr";
const std::string FileNames::isGameCompleted = "igc";
const std::string FileNames::newGamePlus = "ngps";
const std::string FileNames::HasRateUsPanelBeenShown = "hasra";
std::string FileNames::googlePlayID() { return engine::settings().text("adverts.gameId"); }

std::string FileNames::planet(int level) { return "planet" + std::to_string(level); }
// The word between the numbers keeps keys apart: (1, 23) gives "planet1star23" and (12, 3) gives
// "planet12star3".
std::string FileNames::planetStar(int level, int star) {
    return planet(level) + "star" + std::to_string(star);
}
std::string FileNames::levelTime(int level) { return "levelTime" + std::to_string(level); }
std::string FileNames::skin(int skinNumber) { return "skin" + std::to_string(skinNumber); }
std::string FileNames::adInSector(int sectorPosition) {
    return "adInSector" + std::to_string(sectorPosition);
}
std::string FileNames::particlesHasBeenShown(int sector) {
    return "particlesHasBeenShown" + std::to_string(sector);
}

// With "gHBS" erased, the next menu load counts as a first visit: GameManager sets both booster
// counts to 2 and shows the tutorial.
void FileNames::eraseForNewGame() {
    engine::Store& s = engine::store();
    float volume = s.getFloat(mainVolume);
    s.deleteAll();
    s.setFloat(mainVolume, volume);
}

void FileNames::eraseForResetProgress() {
    engine::Store& s = engine::store();
    float volume = s.getFloat(mainVolume);
    s.deleteAll();
    s.setFloat(mainVolume, volume);
    s.setInt(currentskinIndex, 0);
}

void FileNames::eraseForNewGamePlus(int skinIndex) {
    engine::Store& s = engine::store();
    float volume = s.getFloat(mainVolume);
    int ep = s.getInt(currentEP);
    int shields = s.getInt(numberOfMoonShields);
    int rockets = s.getInt(numberOfAntiObsRockets);
    // Only a key that reads exactly 1 counts as owned.
    std::vector<int> owned;
    // Skins numbered above 19 are not read here, so the wipe would drop them.
    for (int i = 0; i <= 19; ++i)
        if (s.getInt(skin(i)) == 1) owned.push_back(i);

    s.deleteAll();
    s.setInt(currentEP, ep);
    s.setInt(numberOfMoonShields, shields);
    s.setInt(numberOfAntiObsRockets, rockets);
    // Without this flag the next menu load would take the first-visit branch and overwrite the
    // restored booster counts with 2.
    s.setInt(gameHasBeenStarted, 1);
    for (int i : owned) s.setInt(skin(i), 1);
    s.setInt(currentskinIndex, skinIndex);
    s.setFloat(mainVolume, volume);
}
