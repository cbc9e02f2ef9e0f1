#pragma once
#include <string>

// The keys of the game's save data. Fixed keys are the static texts below;
// composed keys are a prefix followed by a number in plain decimal with no
// separator ("planet" + 12 is "planet12"). Every reader and writer goes to
// the store (engine::store()) at the moment of use and keeps no copy.
//
// A missing key reads 0, 0.0 or "" and always means "not done yet".
class FileNames {
public:
    FileNames() = delete;

    // Never used as a key through this field: "cS" is also the shop's
    // rewarded-video time of day, which anything stored here would overwrite.
    static const std::string currentSector;            // "cS"
    static const std::string mainVolume;               // "mV", float, linear slider value
    static const std::string currentEP;                // "cEP", int, the EP balance
    static const std::string currentskinIndex;         // "csI", int, selected skin number
    static const std::string gameHasBeenStarted;       // "gHBS", int flag
    static const std::string skinsBannerHasBeenShown;  // "sbhbs", int, 0..2 showings
    static const std::string allPlanetsAreUnlocked;    // "apau", int flag
    static const std::string numberOfMoonShields;      // "noms", int count
    static const std::string numberOfAntiObsRockets;   // "noaobstr", int count
    static const std::string isGameCompleted;          // "igc", int flag
    static const std::string newGamePlus;              // "ngps", int; nothing writes it
    static const std::string HasRateUsPanelBeenShown;  // "hasra", int flag
    // Not a store key: the advertising service's game identifier, a setting
    // of the build ("adverts.gameId" in content/settings.json).
    static std::string googlePlayID();

    // Composed keys. L is a level's scene index (2..71), K a star's position
    // in its level's star list, S a skin number, P a position in the game
    // manager's sector table, N a sector's own number.
    static std::string planet(int level);                  // int flag: level completed
    static std::string planetStar(int level, int star);    // int flag: star collected
    static std::string levelTime(int level);               // float: best time, 0 = none
    static std::string skin(int skinNumber);               // int flag: skin owned
    static std::string adInSector(int sectorPosition);     // int flag: skip video used
    static std::string particlesHasBeenShown(int sector);  // int flag

    // The three operations that erase the store. Each reads what it keeps,
    // erases every key, then writes the kept values back.
    // Start a new game from the intro screen: keeps the volume only.
    static void eraseForNewGame();
    // Reset progress: keeps the volume, selects skin 0.
    static void eraseForResetProgress();
    // New game plus: keeps the volume, EP, both booster counts and every owned
    // skin (0..19); marks the game started and selects `skinIndex`, the game
    // manager's in-memory skin (not the stored one).
    static void eraseForNewGamePlus(int skinIndex);
};
