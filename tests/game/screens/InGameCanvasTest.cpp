// The HUD: the timer in the player's number format, the level number, the
// booster counts and buttons, and the skip offer with each advert outcome.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/Collider.h"
#include "engine/platform/SimulatedAdverts.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/screens/PauseManager.h"
#include "game/state/GameManager.h"
#include "tests/fakes/ScopedEnv.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

// The HUD on its own, its timer running from the first frame.
const char* kHudOnly = R"({ "format": 1, "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [ { "type": "Camera" } ] },
  { "name": "HUD", "template": "templates/InGameCanvas",
    "overrides": { ".": { "InGameCanvas": { "countTime": true } } } } ] })";

// Every key of the save with its value.
std::map<std::string, engine::Store::Value> saved() {
    std::map<std::string, engine::Store::Value> out;
    for (const auto& e : engine::store().list()) out[e.key] = e.value;
    return out;
}

std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->getText() : "(none)"; }

engine::platform::SimulatedAdverts& ads() {
    return dynamic_cast<engine::platform::SimulatedAdverts&>(engine::platform::adverts());
}

// Where the skip offer and its banner put their buttons.
constexpr Point kSkip{195, 95};
constexpr Point kWatch{730, 365};

}  // namespace

// Hundredths at most, rounded half to even, no trailing zeros, and the
// culture's decimal separator.
TEST(InGameCanvas, TheTimerShowsTheLevelTimeTheWayThePlayersCultureWritesIt) {
    struct Case {
        int frames;  // of 0.125 s
        const char* point;
        const char* comma;
    };
    const Case cases[] = {
        {1, "0.12", "0,12"}, {3, "0.38", "0,38"}, {100, "12.5", "12,5"}, {200, "25", "25"}};
    for (const char* culture : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(culture);
        fakes::ScopedEnv lcAll("LC_ALL", culture);
        engine::GameOptions o;
        o.frameDt = 0.125f;
        auto g = makeGame(o);
        const int hud = g->addSceneText("HUD only", kHudOnly);
        load(*g, hud);
        int done = 0;
        for (const Case& c : cases) {
            g->frames(c.frames - done);
            done = c.frames;
            InGameCanvas* canvas = InGameCanvas::firstActive();
            ASSERT_NE(canvas, nullptr);
            EXPECT_EQ(textOf(canvas->timeText), std::string(culture)[0] == 'd' ? c.comma : c.point)
                << "after " << canvas->levelCompletionTime() << " s";
        }
    }
}

TEST(InGameCanvas, ShowsTheLevelNumberAndTheBoostersTheStoreHolds) {
    auto g = openLevelOfGame(5);
    engine::World& w = g->world();
    InGameCanvas* hud = InGameCanvas::firstActive();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->levelNumber->getComponent<engine::Text>()->getText(), "4");
    EXPECT_TRUE(hud->shieldIcon->activeSelf());
    EXPECT_TRUE(hud->rocketIcon->activeSelf());

    struct Case {
        const char* name;
        int shields, rockets, placed;
        bool shieldButton, rocketButton;
    };
    const Case cases[] = {
        {"none of either", 0, 0, 0, false, false},
        {"shields, none placed yet", 2, 0, 0, true, false},
        {"a shield on each of the two moons", 2, 1, 2, false, true},
        {"one moon still bare", 1, 3, 1, true, true},
        {"none left, one placed", 0, 1, 1, false, true},
    };
    std::vector<engine::Object*> placed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::store().setInt("noms", c.shields);
        engine::store().setInt("noaobstr", c.rockets);
        for (engine::Object* o : placed) w.destroy(*o);
        placed.clear();
        for (int i = 0; i < c.placed; ++i) {
            placed.push_back(&w.createObject("Shield"));
            placed.back()->setTag("Shield");
        }
        g->frames(2);
        EXPECT_EQ(hud->activateShieldButton->interactable, c.shieldButton);
        EXPECT_EQ(hud->activateRocketsButton->interactable, c.rocketButton);
        EXPECT_EQ(textOf(hud->numberOfShieldsText), "You have: " + std::to_string(c.shields));
        EXPECT_EQ(textOf(hud->numberofShieldsText2), std::to_string(c.shields));
        EXPECT_EQ(textOf(hud->numberOfRocketsText), "You have: " + std::to_string(c.rockets));
        EXPECT_EQ(textOf(hud->numberOfRocketsText2), std::to_string(c.rockets));
    }

    // The boosters come in their own module; without a BoostersManager in
    // the level a press on either button does nothing.
    engine::store().setInt("noms", 2);
    for (engine::Object* o : placed) w.destroy(*o);
    g->frame();
    ASSERT_TRUE(hud->activateShieldButton->isInteractable());
    click(*g, {1520, 199});
    g->frame();
    EXPECT_EQ(engine::store().getInt("noms"), 2);
    EXPECT_EQ(w.sceneIndex(), 5);
}

TEST(InGameCanvas, TheFirstLevelHidesTheBoosters) {
    auto g = openLevelOfGame(kLevel);
    InGameCanvas* hud = InGameCanvas::firstActive();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->levelNumber->getComponent<engine::Text>()->getText(), "1");
    EXPECT_FALSE(hud->shieldIcon->activeSelf());
    EXPECT_FALSE(hud->rocketIcon->activeSelf());
}

// However the level was chosen, the HUD and the pause screen name the one
// being played: started on its own as `moonwake --scene N` starts it (no
// game manager: the scene that runs), or from the menu (the manager's record).
TEST(InGameCanvas, TheHudAndThePauseScreenNameTheLevelBeingPlayed) {
    struct Case {
        int scene;
        bool fromMenu;
        const char* number;
    };
    const Case cases[] = {{2, false, "1"}, {12, false, "11"}, {71, false, "70"}, {23, true, "22"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + (c.fromMenu ? " from the menu" : " on its own"));
        std::unique_ptr<engine::Game> g;
        if (c.fromMenu) {
            g = openLevelOfGame(c.scene);
        } else {
            g = makeGame();
            load(*g, c.scene);
            g->frame();
        }
        EXPECT_EQ(GameManager::get() != nullptr, c.fromMenu);
        InGameCanvas* hud = InGameCanvas::firstActive();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->levelNumber->getComponent<engine::Text>()->getText(), c.number);
        click(*g, kPauseButton);
        engine::Object* pause = named(g->world(), "pauseCanvas");
        ASSERT_TRUE(pause && pause->activeSelf());
        EXPECT_EQ(pause->getComponent<PauseManager>()->currentLevelText->getText(), std::string("LEVEL: ") + c.number);
    }
}

// The skip is decided when the level starts; whether its controls show
// follows the video's readiness frame by frame.
TEST(InGameCanvas, OffersTheSkipOncePerSectorOnLevelsThatAllowIt) {
    struct Case {
        const char* name;
        int level;
        std::vector<std::string> flags;
        bool offered;
    };
    const Case cases[] = {
        {"the first level", 2, {}, false},
        {"the second", 3, {}, false},
        {"the third", 4, {}, false},
        {"the fourth", 5, {}, true},
        {"the fourth, completed before", 5, {"planet5"}, false},
        {"the fourth, the sector's skip used", 5, {"adInSector0"}, false},
        {"another sector's skip used", 5, {"adInSector1"}, true},
        {"the last level", 71, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openLevelOfGame(c.level, c.flags);
        InGameCanvas* hud = InGameCanvas::firstActive();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->skipOffered(), c.offered);
        EXPECT_EQ(hud->skipButtons->activeSelf(), c.offered);
    }

    // No video ready: the offer hides, and comes back with one.
    engine::GameOptions o;
    o.ads = "unavailable";
    auto g = openLevelOfGame(5, {}, o);
    InGameCanvas* hud = InGameCanvas::firstActive();
    EXPECT_TRUE(hud->skipOffered());
    EXPECT_FALSE(hud->skipButtons->activeSelf());
    ads().setOutcome(engine::platform::SimulatedAdverts::Outcome::Finished);
    g->frame();
    EXPECT_TRUE(hud->skipButtons->activeSelf());
}

// SKIP opens the offer with time stopped; WATCH plays the video. Finished,
// it completes the level with no time, uses up the sector's skip and clears
// any best time; the next level of the sector offers no skip.
TEST(InGameCanvas, AFinishedSkipVideoCompletesTheLevelAndUsesUpTheSectorsSkip) {
    auto g = openLevelOfGame(5);
    engine::World& w = g->world();
    engine::store().setFloat("levelTime5", 7.5f);
    const int ep = engine::store().getInt("cEP");
    InGameCanvas* hud = InGameCanvas::firstActive();
    ASSERT_TRUE(hud->skipButtons->activeSelf());

    click(*g, kSkip);
    ASSERT_TRUE(hud->skipBanner->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0.0f);
    click(*g, kWatch);
    EXPECT_EQ(w.time().timeScale, 1.0f);
    engine::Object* player = w.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getComponent<PlayerMovement>(), nullptr);
    EXPECT_TRUE(player->getComponents<engine::Collider>().empty());
    EXPECT_EQ(ads().shownPlacements(), std::vector<std::string>{"rewardedVideo"});

    engine::Object* done = named(w, "levelCompletedCanvas");
    ASSERT_GT(framesUntil(*g, 10, [&] { return done->activeSelf(); }), 0) << "no completion";
    EXPECT_TRUE(hud->completedWithAd);
    EXPECT_FALSE(hud->skipBanner->activeSelf());
    EXPECT_TRUE(GameManager::get()->levelWasSkipped);
    auto* screen = done->getComponent<LevelCompletedManager>();
    EXPECT_EQ(screen->timeText->getText(), "--,--");
    EXPECT_FALSE(screen->newBestScoreImage->activeSelf());
    engine::Store& s = engine::store();
    EXPECT_EQ(s.getInt("planet5"), 1);
    EXPECT_EQ(s.getInt("adInSector0"), 1);
    EXPECT_TRUE(s.has("levelTime5"));
    EXPECT_EQ(s.getFloat("levelTime5"), 0.0f);
    EXPECT_EQ(s.getInt("cEP"), ep) << "no stars were collected";

    load(*g, 6);
    g->frame();
    EXPECT_FALSE(InGameCanvas::firstActive()->skipOffered()) << "one skip per sector";
}

// A video that is skipped, fails or is not there leaves the save as it
// was; the player's object stays without its controller (the pause screen
// is the way out).
TEST(InGameCanvas, ASkippedFailedOrMissingVideoChangesNothing) {
    for (const char* outcome : {"skipped", "failed", "unavailable"}) {
        SCOPED_TRACE(outcome);
        engine::GameOptions o;
        o.ads = outcome;
        auto g = openLevelOfGame(5, {}, o);
        engine::World& w = g->world();
        const auto before = saved();
        InGameCanvas* hud = InGameCanvas::firstActive();
        if (std::string(outcome) == "unavailable") {
            EXPECT_FALSE(hud->skipButtons->activeSelf());
            hud->watchAd();  // as a button bound straight to it would
        } else {
            click(*g, kSkip);
            ASSERT_TRUE(hud->skipBanner->activeSelf());
            click(*g, kWatch);
        }
        g->frames(10);
        EXPECT_FALSE(named(w, "levelCompletedCanvas")->activeSelf());
        EXPECT_FALSE(hud->completedWithAd);
        EXPECT_FALSE(GameManager::get()->levelWasSkipped);
        EXPECT_TRUE(saved() == before);
        EXPECT_EQ(w.findObjectOfType<PlayerMovement>(), nullptr);
    }
}
