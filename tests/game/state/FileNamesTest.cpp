/*
 * Pins the store keys that FileNames hands out and what each of its three erases leaves in a save.
 * Every test runs on its own in-memory store, installed as the global one. One table of keys
 * serves two purposes: the fresh-store test reads each entry and checks that it is unique, and
 * fillEverything writes each entry so that an erase has something to remove. The erase test then
 * compares the whole remaining store with a written-out list, so a key wrongly kept fails as
 * surely as one wrongly lost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "game/state/FileNames.h"
#include "game/state/registerState.h"

namespace {

using Type = engine::Store::Type;

// Each test gets its own store as engine::store().
class FileNamesTest : public ::testing::Test {
protected:
    // The fixture owns the store and the global only borrows the pointer, so setStore has to
    // follow each new openInMemory; assigning the member destroys the store before it.
    void SetUp() override {
        store = engine::Store::openInMemory();
        engine::setStore(store.get());
    }
    // Detaches the global before the member can be destroyed, so engine::store() is not left
    // pointing at a dead store between tests.
    void TearDown() override { engine::setStore(nullptr); }
    std::unique_ptr<engine::Store> store;
};

// The type picks the getter or setter used for the key, so it must match how the game stores the
// value.
struct KeyCase {
    std::string field;  // what the code calls it
    std::string key;    // the text in the store
    Type type;
};

// Every key FileNames gives the game: the fixed ones, and the composed ones
// over every level (2..71) with three stars each, every skin (0..19) and ten
// sectors.
const std::vector<KeyCase>& fileNamesKeys() {
    // Built once, on the first call, and shared by reference; callers that need more entries copy
    // it.
    static const std::vector<KeyCase> keys = [] {
        std::vector<KeyCase> k = {
            {"currentSector", FileNames::currentSector, Type::Int},
            {"mainVolume", FileNames::mainVolume, Type::Float},
            {"currentEP", FileNames::currentEP, Type::Int},
            {"currentskinIndex", FileNames::currentskinIndex, Type::Int},
            {"gameHasBeenStarted", FileNames::gameHasBeenStarted, Type::Int},
            {"skinsBannerHasBeenShown", FileNames::skinsBannerHasBeenShown, Type::Int},
            {"allPlanetsAreUnlocked", FileNames::allPlanetsAreUnlocked, Type::Int},
            {"numberOfMoonShields", FileNames::numberOfMoonShields, Type::Int},
            {"numberOfAntiObsRockets", FileNames::numberOfAntiObsRockets, Type::Int},
            {"isGameCompleted", FileNames::isGameCompleted, Type::Int},
            {"newGamePlus", FileNames::newGamePlus, Type::Int},
            {"HasRateUsPanelBeenShown", FileNames::HasRateUsPanelBeenShown, Type::Int},
        };
        // Builds the label shown when a check fails, such as "planet(12)"; the key itself comes
        // from FileNames.
        auto n = [](const char* f, int a) {
            return std::string(f) + "(" + std::to_string(a) + ")";
        };
        // Each level adds five keys: completion, time and three stars, which makes 350 for the 70
        // levels.
        for (int level = 2; level <= 71; ++level) {
            k.push_back({n("planet", level), FileNames::planet(level), Type::Int});
            k.push_back({n("levelTime", level), FileNames::levelTime(level), Type::Float});
            for (int star = 0; star < 3; ++star)
                k.push_back({n("planetStar", level) + " star " + std::to_string(star),
                             FileNames::planetStar(level, star), Type::Int});
        }
        for (int skin = 0; skin <= 19; ++skin)
            k.push_back({n("skin", skin), FileNames::skin(skin), Type::Int});
        for (int sector = 0; sector < 10; ++sector) {
            k.push_back({n("adInSector", sector), FileNames::adInSector(sector), Type::Int});
            k.push_back({n("particlesHasBeenShown", sector),
                         FileNames::particlesHasBeenShown(sector), Type::Int});
        }
        return k;
    }();
    return keys;
}

// Keys the shop and the daily rewards keep outside FileNames; the erases
// must take them too.
const std::vector<KeyCase>& otherKeys() {
    // The keys are spelled out here and stay out of the FileNames table, so they don't enter its
    // count. None of them is in any erase's list of survivors.
    static const std::vector<KeyCase> keys = {
        {"shop day", "cD", Type::String},
        {"last reward time", "LastRewardTime", Type::String},
        {"last reward", "LastReward", Type::Int},
        {"debug time", "DebugTime", Type::Int},
        {"reward total", "MY_REWARD_KEY", Type::Int},
    };
    return keys;
}

// Existing saves are found by these exact texts, so changing one would make stored progress read
// as if it had never been written. The first of each pair is a std::string, so the comparison is
// by characters and not by pointer.
TEST_F(FileNamesTest, KeysAreTheShortFixedTexts) {
    const std::pair<std::string, const char*> expected[] = {
        {FileNames::currentSector, "cS"},
        {FileNames::mainVolume, "mV"},
        {FileNames::currentEP, "cEP"},
        {FileNames::currentskinIndex, "csI"},
        {FileNames::gameHasBeenStarted, "gHBS"},
        {FileNames::skinsBannerHasBeenShown, "sbhbs"},
        {FileNames::allPlanetsAreUnlocked, "apau"},
        {FileNames::numberOfMoonShields, "noms"},
        {FileNames::numberOfAntiObsRockets, "noaobstr"},
        {FileNames::isGameCompleted, "igc"},
        {FileNames::newGamePlus, "ngps"},
        {FileNames::HasRateUsPanelBeenShown, "hasra"},
        // Plain decimal, no separator, no leading zeros.
        {FileNames::planet(12), "planet12"},
        {FileNames::planet(2), "planet2"},
        {FileNames::planetStar(12, 0), "planet12star0"},
        {FileNames::planetStar(71, 2), "planet71star2"},
        {FileNames::levelTime(5), "levelTime5"},
        {FileNames::skin(0), "skin0"},
        {FileNames::skin(19), "skin19"},
        {FileNames::adInSector(6), "adInSector6"},
        {FileNames::particlesHasBeenShown(0), "particlesHasBeenShown0"},
    };
    for (const auto& [key, text] : expected) EXPECT_EQ(key, text);
}

// The advertising game identifier is a setting of the build: seven decimal
// digits in the shipped content/settings.json.
TEST_F(FileNamesTest, TheAdvertisingGameIdentifierComesFromTheShippedSettings) {
    registerState();
    std::string err;
    ASSERT_TRUE(engine::settings().load(std::string(MOONWAKE_CONTENT_DIR) + "/settings.json", err))
        << err;
    const std::string id = FileNames::googlePlayID();
    EXPECT_EQ(id.size(), 7u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    // The answer has to change once the settings are emptied, which shows the identifier is looked
    // up at the call and not kept from an earlier one.
    engine::settings().clear();
    EXPECT_EQ(FileNames::googlePlayID(), "");
}

// A fresh install reads "not done yet" under every key the game composes,
// and no two of them are the same text (one would overwrite the other).
TEST_F(FileNamesTest, EveryKeyReadsItsZeroValueInAFreshStore) {
    std::set<std::string> seen;
    for (const auto& k : fileNamesKeys()) {
        SCOPED_TRACE(k.field);
        EXPECT_TRUE(seen.insert(k.key).second) << "\"" << k.key << "\" is composed twice";
        // Shows that the zero read next comes from the getter's default and not from a stored
        // zero.
        EXPECT_FALSE(store->has(k.key));
        switch (k.type) {
            case Type::Int:
                EXPECT_EQ(engine::store().getInt(k.key), 0);
                break;
            case Type::Float:
                EXPECT_EQ(engine::store().getFloat(k.key), 0.0f);
                break;
            case Type::String:
                EXPECT_EQ(engine::store().getString(k.key), "");
                break;
        }
    }
    // 12 fixed keys, 350 for levels, 20 for skins and 20 for sectors: 402 distinct texts. A key
    // added to the table needs this sum changed too.
    EXPECT_EQ(seen.size(), 12u + 70u * 5u + 20u + 2u * 10u);
}

// A save with every key set (skins 0..19 owned in part, one key at 2), the
// shop timer stored under "cS".
void fillEverything() {
    engine::Store& s = engine::store();
    // A copy, because the shared table must not gain the other keys.
    std::vector<KeyCase> all = fileNamesKeys();
    all.insert(all.end(), otherKeys().begin(), otherKeys().end());
    for (const auto& k : all) {
        switch (k.type) {
            case Type::Int:
                s.setInt(k.key, 1);
                break;
            case Type::Float:
                s.setFloat(k.key, 12.5f);
                break;
            case Type::String:
                s.setString(k.key, "17");
                break;
        }
    }
    // These writes must come after the loop, which would overwrite them with its uniform values.
    s.setFloat(FileNames::mainVolume, 0.3f);
    s.setInt(FileNames::currentEP, 120);
    s.setInt(FileNames::numberOfMoonShields, 3);
    s.setInt(FileNames::numberOfAntiObsRockets, 1);
    s.setInt(FileNames::currentskinIndex, 4);
    // Starts at 0 so that the 1 expected after new game plus can only have been written by the
    // erase.
    s.setInt(FileNames::gameHasBeenStarted, 0);
    s.setInt(FileNames::currentSector, 43200);  // the shop timer's seconds
    // The loop above marked every skin owned; clearing them leaves just 0, 4 and 19 at exactly 1.
    for (int i = 0; i <= 19; ++i) s.setInt(FileNames::skin(i), 0);
    s.setInt(FileNames::skin(0), 1);
    s.setInt(FileNames::skin(4), 1);
    s.setInt(FileNames::skin(19), 1);
    s.setInt(FileNames::skin(7), 2);   // not exactly 1: not owned
    s.setInt(FileNames::skin(25), 1);  // beyond the skins the erase looks at
}

struct EraseCase {
    const char* name;
    std::function<void()> erase;
    std::vector<engine::Store::Entry> after;  // the whole store, sorted by key
};

TEST_F(FileNamesTest, EachEraseKeepsExactlyWhatItKeeps) {
    // The stored skin index is 4 before each erase, so the 0 after a reset and the 9 after new
    // game plus are both written by the erase. Skins 7 and 25 are missing from the last list, as
    // is "ngps", which was filled with 1.
    const EraseCase cases[] = {
        {"start new game", [] { FileNames::eraseForNewGame(); }, {{"mV", 0.3f}}},
        {"reset progress", [] { FileNames::eraseForResetProgress(); }, {{"csI", 0}, {"mV", 0.3f}}},
        {"new game plus",
         // The manager's in-memory skin, not the stored 4.
         [] { FileNames::eraseForNewGamePlus(9); },
         {{"cEP", 120},
          {"csI", 9},
          {"gHBS", 1},
          {"mV", 0.3f},
          {"noaobstr", 1},
          {"noms", 3},
          {"skin0", 1},
          {"skin19", 1},
          {"skin4", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand so each case starts from an empty store; the framework's own SetUp has
        // already run once, and its TearDown after the loop merely sets the null pointer again.
        SetUp();
        fillEverything();
        c.erase();
        auto list = store->list();
        // Stops the test on a mismatch, since the loop below indexes both lists by the same
        // position. That order is by character, so "cEP" precedes "csI" and "skin19" precedes
        // "skin4".
        ASSERT_EQ(list.size(), c.after.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].key, c.after[i].key);
            EXPECT_EQ(list[i].value, c.after[i].value) << list[i].key;
        }
        TearDown();
    }
}

// Writes through the literal key and reads through the field to prove they share one entry. An
// erase that drops "cS" therefore drops the shop timer with it.
TEST_F(FileNamesTest, TheSectorFieldReadsTheShopTimer) {
    engine::store().setInt("cS", 3725);
    EXPECT_EQ(engine::store().getInt(FileNames::currentSector), 3725);
}

}  // namespace
