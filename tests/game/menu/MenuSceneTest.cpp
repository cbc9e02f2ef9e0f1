// The galaxy menu as a player meets it: the real menu scene reached from the
// intro on fresh and prepared saves, driven by pointer input at 60 frames a
// second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateFormat.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/menu/CameraSwipeMovement.h"
#include "game/menu/Menu.h"
#include "game/menu/NumberOfStarsInMenu.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManager.h"
#include "game/state/GameManager.h"
#include "tests/game/screens/ScreenScenes.h"
#include "tests/support/TempFolder.h"

using namespace screentest;

namespace {

// A content folder with the real intro and menu and `levels` level scenes
// (each the first level's file) at indices 2, 3, ...: 70 make every planet
// playable, fewer leave the rest of the map without scenes. Removed when the
// test program ends.
struct MenuContent {
    testsupport::TempFolder folder{"moonwake-menu"};
    const std::filesystem::path& path = folder.path();
    explicit MenuContent(int levels) {
        namespace fs = std::filesystem;
        const fs::path real = MOONWAKE_CONTENT_DIR;
        fs::create_directories(path / "scenes");
        for (const char* shared : {"templates", "animations", "settings.json"})
            fs::create_symlink(real / shared, path / shared);
        std::string list =
            R"({ "format": 1, "scenes": [ { "index": 0, "name": "Intro", "file": ")" +
            (real / "scenes" / "intro.json").string() +
            R"(" }, { "index": 1, "name": "Menu", "file": ")" +
            (real / "scenes" / "menu.json").string() + R"(" })";
        for (int i = 2; i < 2 + levels; ++i)
            list += R"(, { "index": )" + std::to_string(i) + R"(, "name": "Level )" +
                    std::to_string(i - 1) + R"(", "file": ")" +
                    (real / "scenes" / "level_01.json").string() + R"(" })";
        std::ofstream(path / "scenes" / "manifest.json") << list << " ] }";
    }
};
std::string content(int levels) {
    static MenuContent all(70), few(3);
    return (levels == 70 ? all : few).path.string();
}

constexpr float kFrame = 1.0f / 60.0f;

// A game over that content with `prepare` run on its store first, then the
// intro and the menu, as a started game goes on into it. Today's daily
// reward is claimed, so its window stays shut unless a test opens it.
std::unique_ptr<engine::Game> openMenu(const std::function<void(engine::Store&)>& prepare = {},
                                       int levels = 70) {
    engine::GameOptions o;
    o.contentDir = content(levels);
    auto g = makeGame(o);
    engine::Store& s = engine::store();
    s.setInt("LastReward", 1);
    s.setString("LastRewardTime",
                engine::platform::formatRoundTrip(engine::platform::clock().now()));
    if (prepare) prepare(s);
    load(*g, kIntro);
    g->frame();
    if (g->world().sceneIndex() != kMenu) load(*g, kMenu);
    g->frame();
    return g;
}

void completeLevels(engine::Store& s, int from, int to) {
    for (int l = from; l <= to; ++l) s.setInt("planet" + std::to_string(l), 1);
}

SectorManager* sector(engine::World& w, int index) {
    for (SectorManager* s : w.findObjectsOfType<SectorManager>(true))
        if (s->sectorIndex == index) return s;
    return nullptr;
}
PlanetInMenu* marker(engine::World& w, int level) {
    for (PlanetInMenu* p : w.findObjectsOfType<PlanetInMenu>(true))
        if (p->levelIndex == level) return p;
    return nullptr;
}
bool sectorShown(engine::World& w, int index) {
    SectorManager* s = sector(w, index);
    for (const auto& p : s->planets)
        if (!p->activeSelf()) return false;
    return true;
}
// Where a planet is on the screen, for taps.
Point onScreen(engine::World& w, int level) {
    engine::Vec3 p =
        engine::Camera::main()->worldToScreen(marker(w, level)->transform().position());
    return {p.x, p.y};
}
std::string tapAt(Point p, int frame) {
    return std::to_string(frame) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}
int bursts(engine::World& w) {
    int n = 0;
    w.walk(false, [&](engine::Object& o) {
        n += o.name() == "SectorParticles" && o.parent() == nullptr;
        return true;
    });
    return n;
}
engine::Transform& camera() { return engine::Camera::main()->object().transform(); }
Menu& menu() { return *Menu::instance.get(); }
bool shownInScene(engine::World& w, const char* name) {
    engine::Object* o = named(w, name);
    return o && o->activeInHierarchy();
}

// ---- opening

TEST(MenuScene, FreshProgressOpensSectorOneOnLevelOneAndGreetsOncePerSave) {
    auto g = openMenu();
    engine::World& w = g->world();
    EXPECT_EQ(menu().levelToLoad(), 2);
    EXPECT_TRUE(menu().playButton->interactable);
    EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, 2);
    EXPECT_TRUE(marker(w, 2)->isAutoSelected) << "preselected: no star panel until tapped";
    EXPECT_TRUE(shownInScene(w, "Tutorial Panel")) << "the first visit's welcome";
    EXPECT_EQ(menu().epText->getText(), "0");
    EXPECT_EQ(menu().completedPlanetsText->getText(), "COMPLETED PLANETS: 0/70");
    for (int s = 0; s < 7; ++s) EXPECT_EQ(sectorShown(w, s), s == 0) << "sector " << s;
    // The camera glides in from 8 units to the left of sector 0's first
    // planet and stops on it; height and depth are fixed from the start.
    EXPECT_LT(camera().position().x, -6.0f);
    EXPECT_FLOAT_EQ(camera().position().y, 0.0f);
    EXPECT_FLOAT_EQ(camera().position().z, -2.094f);
    float before = camera().position().x;
    for (int i = 0; i < 40; ++i) {
        g->frame();
        ASSERT_GE(camera().position().x, before) << "a glide to the right";
        before = camera().position().x;
    }
    EXPECT_EQ(camera().position().x, 0.0f) << "arrived, and still";

    // The greeting: a burst on each of sector 0's planets 0.85 s in, once;
    // the save knows it from the menu's second frame on.
    g->frames(5);
    EXPECT_EQ(bursts(w), 0);
    EXPECT_EQ(engine::store().getInt("particlesHasBeenShown0"), 1);
    const auto& sounds = GameManager::get()->sounds;
    auto greeting = std::find_if(sounds.begin(), sounds.end(), [](const GameManager::Sound& s) {
        return s.name == "Sector Completed";
    });
    ASSERT_NE(greeting, sounds.end());
    ASSERT_TRUE(greeting->AS);
    EXPECT_FALSE(greeting->AS->isPlaying());
    g->frames(10);
    EXPECT_EQ(bursts(w), 10);
    EXPECT_EQ(engine::store().getInt("particlesHasBeenShown0"), 1);
    EXPECT_TRUE(greeting->AS->isPlaying()) << "with its sound";
    load(*g, kMenu);
    g->frames(90);
    EXPECT_EQ(bursts(w), 0) << "the next visit shows none";
}

struct OpenCase {
    const char* name;
    std::function<void(engine::Store&)> prepare;
    std::vector<int> shown;  // sectors whose planets show
    int greeted;             // the sector whose planets get the bursts, -1 none
    int preselected;
};

TEST(MenuScene, CompletedSectorsOpenTheNextOnesAndTheNewestGreetsOnce) {
    const OpenCase cases[] = {
        {"sectors 0 and 1 done",
         [](engine::Store& s) { completeLevels(s, 2, 21); },
         {0, 1, 2},
         2,
         22},
        {"sector 0 done, its greeting long shown",
         [](engine::Store& s) {
             completeLevels(s, 2, 11);
             s.setInt("particlesHasBeenShown1", 1);
         },
         {0, 1},
         -1,
         12},
        {"every planet unlocked from the settings",
         [](engine::Store& s) { s.setInt("apau", 1); },
         {0, 1, 2, 3, 4, 5, 6},
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openMenu([&](engine::Store& s) {
            s.setInt("gHBS", 1);
            c.prepare(s);
        });
        engine::World& w = g->world();
        EXPECT_EQ(menu().levelToLoad(), c.preselected);
        for (int s = 0; s < 7; ++s) {
            bool expected = std::find(c.shown.begin(), c.shown.end(), s) != c.shown.end();
            EXPECT_EQ(sectorShown(w, s), expected) << "sector " << s;
        }
        g->frames(60);
        if (c.greeted < 0) {
            EXPECT_EQ(bursts(w), 0);
            continue;
        }
        EXPECT_EQ(bursts(w), 10);
        EXPECT_EQ(engine::store().getInt("particlesHasBeenShown" + std::to_string(c.greeted)), 1);
        // Every burst sits on a planet of the greeted sector.
        w.walk(false, [&](engine::Object& o) {
            if (o.name() != "SectorParticles") return true;
            bool onPlanet = false;
            for (const auto& p : sector(w, c.greeted)->planets)
                onPlanet |= engine::distance(p->transform().position().xy(),
                                             o.transform().position().xy()) < 1e-3f;
            EXPECT_TRUE(onPlanet);
            return true;
        });
    }
}

// A menu started on its own (`moonwake --scene 1`, no game manager) opens on
// the planet and the sector the intro's way into it opens on, so PLAY can
// show, and counts the completed planets from the store as that way does.
TEST(MenuScene, StartedOnItsOwnItChoosesThePlanetAndCountsAsTheIntrosWayDoes) {
    const struct {
        const char* name;
        int completedTo;  // levels 2..completedTo done
        int chosen;
        const char* completed;
    } cases[] = {{"fresh", 1, 2, "COMPLETED PLANETS: 0/70"},
                 {"two sectors and a half done", 26, 27, "COMPLETED PLANETS: 25/70"},
                 {"all done", 71, -1, "COMPLETED PLANETS: 70/70"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prepare = [&](engine::Store& s) {
            s.setInt("gHBS", 1);
            completeLevels(s, 2, c.completedTo);
        };
        float cameraX = 0;
        {
            auto viaIntro = openMenu(prepare);
            ASSERT_NE(GameManager::get(), nullptr);
            EXPECT_EQ(menu().levelToLoad(), c.chosen);
            EXPECT_EQ(menu().completedPlanetsText->getText(), c.completed);
            viaIntro->frames(60);
            cameraX = camera().position().x;
        }
        engine::GameOptions o;
        o.contentDir = content(70);
        auto g = makeGame(o);
        engine::Store& s = engine::store();
        s.setInt("LastReward", 1);
        s.setString("LastRewardTime", engine::platform::formatRoundTrip(engine::platform::clock().now()));
        prepare(s);
        load(*g, kMenu);
        g->frame();
        ASSERT_EQ(GameManager::get(), nullptr);
        EXPECT_EQ(menu().levelToLoad(), c.chosen);
        EXPECT_EQ(menu().completedPlanetsText->getText(), c.completed);
        EXPECT_EQ(menu().playButton->interactable, c.chosen > 0);
        if (c.chosen > 0) {
            EXPECT_TRUE(marker(g->world(), c.chosen)->isAutoSelected);
        }
        g->frames(60);
        EXPECT_FLOAT_EQ(camera().position().x, cameraX);
    }
}

// A progress reset pressed while the newest sector's greeting waits starts
// the save over: its key is not written back behind the reset, no burst
// goes off under the cover, and the fresh save's first menu greets sector 0.
TEST(MenuScene, AResetPressedBeforeTheGreetingStartsTheSaveOverForIt) {
    const struct {
        const char* name;
        std::function<void(engine::Store&)> prepare;
        const char* pending;  // the greeting's key
    } cases[] = {
        {"a fresh save", [](engine::Store&) {}, "particlesHasBeenShown0"},
        {"sector 0 done", [](engine::Store& s) { completeLevels(s, 2, 11); },
         "particlesHasBeenShown1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openMenu([&](engine::Store& s) {
            s.setInt("gHBS", 1);
            c.prepare(s);
        });
        engine::World& w = g->world();
        const double opened = w.time().time;
        auto centre = [&](const char* name) {
            const auto& r = named(w, name)->getComponent<engine::RectLayout>()->screenRect();
            return Point{r.x + r.w / 2, r.y + r.h / 2};
        };
        click(*g, centre("Settings Button"));
        g->frames(3);
        ASSERT_TRUE(shownInScene(w, "Settings Panel"));
        click(*g, centre("Reset Progress"));
        ASSERT_LT(w.time().time - opened, SectorManager::particlesDelay / 2)
            << "pressed well before the greeting";
        int burstsSeen = 0;
        ASSERT_GT(framesUntil(*g, 180,
                              [&] {
                                  burstsSeen = std::max(burstsSeen, bursts(w));
                                  return w.sceneIndex() == kIntro;
                              }),
                  0);
        EXPECT_EQ(burstsSeen, 0) << "no greeting under the reset's cover";
        EXPECT_FALSE(engine::store().has(c.pending));
        EXPECT_FALSE(engine::store().has("particlesHasBeenShown0"));
        load(*g, kMenu);
        g->frames(60);
        EXPECT_EQ(bursts(w), 10) << "the fresh save's first menu greets sector 0";
        EXPECT_EQ(engine::store().getInt("particlesHasBeenShown0"), 1);
    }
}

// ---- taps

TEST(MenuScene, ATapSelectsAPlanetAndShowsHowManyOfItsStarsWereCollected) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 3);
        s.setInt("planet2star0", 1);
        s.setInt("planet2star2", 1);
        s.setInt("planet4star0", 1);  // level 4 is not completed: its stars do not count
    });
    engine::World& w = g->world();
    g->frames(30);  // the glide is over
    auto* panel = w.findWithTag("NumberOfStarsInMenu")->getComponent<NumberOfStarsInMenu>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->panel->activeSelf()) << "nothing tapped yet";

    script(*g, tapAt(onScreen(w, 2), 0));
    g->frames(3);
    EXPECT_EQ(menu().levelToLoad(), 2);
    EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, 2);
    ASSERT_TRUE(panel->panel->activeSelf());
    EXPECT_EQ(engine::distance(panel->panel->transform().position().xy(),
                               marker(w, 2)->transform().position().xy()),
              0.0f);
    // Two of three collected: the last two sprites lit, whichever stars they were.
    ASSERT_EQ(panel->stars.size(), 3u);
    EXPECT_EQ(panel->stars[0]->color, NumberOfStarsInMenu::dim);
    EXPECT_EQ(panel->stars[1]->color, NumberOfStarsInMenu::lit);
    EXPECT_EQ(panel->stars[2]->color, NumberOfStarsInMenu::lit);
    EXPECT_TRUE(marker(w, 2)->greenCircle->activeSelf());
    EXPECT_FALSE(marker(w, 2)->whiteCircle->activeSelf()) << "completed: no blue circle";
    EXPECT_TRUE(shownInScene(w, "Play Button")) << "revealed by the tap";

    script(*g, tapAt(onScreen(w, 4), 40));
    g->frames(45);
    EXPECT_EQ(menu().levelToLoad(), 4);
    EXPECT_TRUE(marker(w, 4)->whiteCircle->activeSelf());
    EXPECT_FALSE(marker(w, 2)->greenCircle->activeSelf());
    for (const auto& star : panel->stars) EXPECT_EQ(star->color, NumberOfStarsInMenu::dim);
    EXPECT_EQ(w.sceneIndex(), kMenu) << "taps far apart start nothing";
}

TEST(MenuScene, TwoTapsOnOnePlanetWithinHalfASecondStartIt) {
    struct Case {
        const char* name;
        int secondLevel;  // the planet the second tap lands on
        int gapFrames;
        bool starts;
    };
    const Case cases[] = {
        {"0.3 s apart", 3, 18, true},
        {"0.6 s apart: a new first tap", 3, 36, false},
        {"on another planet", 4, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openMenu([](engine::Store& s) { s.setInt("gHBS", 1); });
        engine::World& w = g->world();
        g->frames(30);
        script(*g, tapAt(onScreen(w, 3), 0) + tapAt(onScreen(w, c.secondLevel), c.gapFrames));
        const int n = framesUntil(*g, c.gapFrames + 90, [&] { return w.sceneIndex() != kMenu; });
        if (c.starts) {
            EXPECT_GT(n, 0);
            EXPECT_EQ(w.sceneIndex(), 3);
        } else {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(menu().levelToLoad(), c.secondLevel);
        }
    }
}

TEST(MenuScene, PlanetsWhoseLevelsAreNotInTheBuildShowLockedAndCannotBeStarted) {
    // Levels 2, 3 and 4 exist; the rest of sector 0 does not yet.
    auto g = openMenu(
        [](engine::Store& s) {
            s.setInt("gHBS", 1);
            completeLevels(s, 2, 4);
        },
        3);
    engine::World& w = g->world();
    EXPECT_EQ(w.lastSceneError(), "");
    // The model preselects level 5, which has no scene: play stays off.
    EXPECT_EQ(menu().levelToLoad(), 5);
    EXPECT_FALSE(menu().playButton->interactable);
    EXPECT_FALSE(marker(w, 4)->lockedLook->activeSelf());
    EXPECT_TRUE(marker(w, 5)->lockedLook->activeSelf());
    EXPECT_FALSE(marker(w, 5)->whiteCircle->activeSelf()) << "locked, not open";
    g->frames(30);
    script(*g, tapAt(onScreen(w, 6), 0) + tapAt(onScreen(w, 6), 6));
    g->frames(100);
    EXPECT_EQ(w.sceneIndex(), kMenu);
    EXPECT_EQ(menu().levelToLoad(), 5) << "a locked planet is not chosen";
    menu().playGame();
    g->frames(100);
    EXPECT_EQ(w.sceneIndex(), kMenu);
    // An existing planet is still chosen and started.
    script(*g, tapAt(onScreen(w, 3), 0) + tapAt(onScreen(w, 3), 6));
    EXPECT_GT(framesUntil(*g, 100, [&] { return w.sceneIndex() == 3; }), 0);
}

// ---- the camera

TEST(MenuScene, DraggingMovesTheMapBetweenItsBordersUnlessAPanelIsOpen) {
    auto g = openMenu();  // a first visit: the welcome panel is open
    engine::World& w = g->world();
    auto* swipe = w.findObjectOfType<CameraSwipeMovement>();
    ASSERT_TRUE(shownInScene(w, "Tutorial Panel"));
    g->frames(40);  // the opening glide
    script(*g, "0 drag 20 1500 540 300 540\n");
    g->frames(40);
    EXPECT_EQ(camera().position().x, 0.0f) << "the welcome panel keeps the map still";
    click(*g, kTutorialOk);
    ASSERT_FALSE(shownInScene(w, "Tutorial Panel"));

    // Each drag 1200 pixels to the left carries the camera about as far to
    // the right (the menu's speed and smooth time make the map follow the
    // finger), at most up to the right border.
    std::string drags;
    for (int k = 0; k < 12; ++k) drags += std::to_string(30 * k) + " drag 20 1500 540 300 540\n";
    script(*g, drags);
    float last = 0.0f;
    for (int i = 0; i < 12 * 30 + 30; ++i) {
        g->frame();
        last = camera().position().x;
        ASSERT_GE(last, swipe->xLeftBorder);
        ASSERT_LE(last, swipe->xRightBorder);
        ASSERT_FLOAT_EQ(camera().position().y, 0.0f);
        if (i == 30) {
            EXPECT_GT(last, 5.0f) << "the first drag carried the map";
        }
    }
    EXPECT_FLOAT_EQ(last, swipe->xRightBorder);
    // Turning back moves it left at once.
    script(*g, "0 drag 20 300 540 1500 540\n");
    g->frames(10);
    EXPECT_LT(camera().position().x, swipe->xRightBorder - 1.0f);
}

TEST(MenuScene, TheDailyRewardWindowEndsADrag) {
    auto g = openMenu([](engine::Store& s) { s.setInt("gHBS", 1); });
    engine::World& w = g->world();
    auto* swipe = w.findObjectOfType<CameraSwipeMovement>();
    g->frames(30);
    script(*g, "0 down 1500 540\n5 move 1400 540\n");
    g->frames(8);
    ASSERT_TRUE(swipe->dragging());
    menu().setDailyRewardPanelActive();
    g->frames(2);
    EXPECT_FALSE(swipe->dragging());
}

// ---- the ending

TEST(MenuScene, EveryPlanetCompletedPlaysTheEndingOncePerSave) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 71);
    });
    engine::World& w = g->world();
    // Nothing preselected: play stays off.
    EXPECT_EQ(menu().levelToLoad(), -1);
    EXPECT_FALSE(menu().playButton->interactable);
    EXPECT_EQ(menu().completedPlanetsText->getText(), "COMPLETED PLANETS: 70/70");
    EXPECT_EQ(named(w, "Path"), nullptr) << "destroyed on start";
    // openMenu played the menu's first frame, in which the routine started;
    // it waits two frames' time.
    EXPECT_FALSE(shownInScene(w, "Final Destination"));
    EXPECT_EQ(engine::store().getInt("igc"), 0);
    // (the game clock's sum of frame lengths may fall a hair short of two
    // frames' time, which costs a third frame).
    const int shown = framesUntil(*g, 10, [&] { return shownInScene(w, "Final Destination"); });
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 3);
    EXPECT_EQ(engine::store().getInt("igc"), 1) << "written as it shows";
    // 0.85 s later, fifteen bursts on fifteen frames, none more than 9
    // units from the camera.
    const int first = framesUntil(*g, 60, [&] { return bursts(w) > 0; });
    EXPECT_NEAR(first * kFrame, 0.85f, 2 * kFrame);
    for (int k = 2; k <= 15; ++k) {
        g->frame();
        EXPECT_EQ(bursts(w), k);
    }
    g->frames(5);
    EXPECT_EQ(bursts(w), 15);
    const engine::Vec3 cam = camera().position();
    w.walk(false, [&](engine::Object& o) {
        if (o.name() != "SectorParticles") return true;
        EXPECT_LE(std::fabs(o.transform().position().x - cam.x), 9.0f);
        EXPECT_LE(std::fabs(o.transform().position().y - cam.y), 9.0f);
        EXPECT_EQ(o.transform().position().z, 0.0f);
        return true;
    });
    // 4 s after the last burst: the end panel and the congratulations.
    const int end = framesUntil(*g, 300, [&] { return shownInScene(w, "Game Ending Canvas"); });
    EXPECT_NEAR((end + 5) * kFrame, 4.0f, 2 * kFrame);
    g->frames(2);
    EXPECT_TRUE(shownInScene(w, "End Panel"));
    EXPECT_FALSE(shownInScene(w, "Play Button"));

    // The next visit: only the path goes.
    load(*g, kMenu);
    g->frames(400);
    EXPECT_FALSE(shownInScene(w, "Final Destination"));
    EXPECT_FALSE(shownInScene(w, "Game Ending Canvas"));
    EXPECT_EQ(bursts(w), 0);
}

TEST(MenuScene, WithAPlanetLeftTheEndingDoesNotPlay) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 70);
        s.setInt("particlesHasBeenShown6", 1);
    });
    engine::World& w = g->world();
    EXPECT_EQ(menu().levelToLoad(), 71);
    g->frames(400);
    EXPECT_FALSE(shownInScene(w, "Final Destination"));
    EXPECT_FALSE(shownInScene(w, "Game Ending Canvas"));
    EXPECT_EQ(engine::store().getInt("igc"), 0);
}

// ---- texts

TEST(MenuScene, TheTextsFollowTheStore) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 13);
    });
    EXPECT_EQ(menu().completedPlanetsText->getText(), "COMPLETED PLANETS: 12/70");
    engine::store().setInt("cEP", 1234567);
    g->frame();
    EXPECT_EQ(menu().epText->getText(), "1234567") << "plain decimal, no grouping";
}

// The keys' hint for Q and E takes the tap hint's place while the keys lead,
// and not while a panel covers the map (Q and E do nothing then) or once a
// finger takes over.
TEST(MenuScene, TheKeysHintShowsWhileTheKeysLeadOnTheMap) {
    auto g = openMenu([](engine::Store& s) { s.setInt("gHBS", 1); });
    g->frames(30);
    auto shown = [&] { return menu().keyHint->object().activeInHierarchy(); };
    EXPECT_FALSE(shown()) << "for a finger: the tap hint";
    press(*g, "key tab");
    EXPECT_TRUE(shown());
    EXPECT_EQ(menu().keyHint->getText(), "Q / E: PREVIOUS / NEXT PLANET");
    press(*g, "key up");
    press(*g, "key enter");
    ASSERT_TRUE(shownInScene(g->world(), "Settings Panel"));
    EXPECT_FALSE(shown()) << "under the settings";
    press(*g, "key escape");
    ASSERT_FALSE(shownInScene(g->world(), "Settings Panel"));
    EXPECT_TRUE(shown());
    click(*g, {960, 800});
    EXPECT_FALSE(shown()) << "a finger took over";
}

// ---- out and back

// From the menu into level 1, flown to its finish, and back through the
// level-completed screen's menu button: level 1 shows completed and the menu
// has moved on to level 2.
TEST(MenuScene, PlayingLevelOneAndComingBackShowsItCompletedAndLevelTwoChosen) {
    auto g = openMenu([](engine::Store& s) { s.setInt("gHBS", 1); });
    engine::World& w = g->world();
    g->frames(30);
    doubleTapFirstPlanet(*g);
    ASSERT_EQ(framesUntil(*g, 100, [&] { return w.sceneIndex() == kLevel; }),
              kFramesFromDoubleTapToLevel);
    ASSERT_GT(flyToTheFinish(*g), 0) << "the finish was not reached";
    EXPECT_EQ(engine::store().getInt("planet2"), 1);
    g->frames(40);          // the panel's pop
    click(*g, {665, 355});  // the level-completed screen's menu button
    ASSERT_GT(framesUntil(*g, 100, [&] { return w.sceneIndex() == kMenu; }), 0);
    g->frame();

    EXPECT_FALSE(marker(w, 2)->whiteCircle->activeSelf()) << "level 1 completed";
    EXPECT_TRUE(marker(w, 3)->whiteCircle->activeSelf());
    EXPECT_EQ(menu().levelToLoad(), 3) << "level 2 chosen";
    EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, 3);
    EXPECT_TRUE(marker(w, 3)->greenCircle->activeSelf());
    EXPECT_FALSE(marker(w, 2)->greenCircle->activeSelf());
    EXPECT_EQ(menu().completedPlanetsText->getText(), "COMPLETED PLANETS: 1/70");
    EXPECT_EQ(menu().epText->getText(), "3") << "its three stars";
}

}  // namespace

// ---- keys and pads

// The focused button with its parent's name, "Shield Offer/Button".
std::string focusedPath(engine::Game& g) {
    const std::string name = focusedButton(g);
    if (name == "-") return name;
    const engine::Object* parent = g.world().system<engine::UiSystem>()->focus().focused()->object().parent();
    return (parent ? parent->name() + "/" : "") + name;
}

// A player on the keys alone reaches the shop and every offer in its row
// (the row glides round to the focused one), the settings (and moves the
// volume) and the daily
// rewards from the menu's buttons, comes back from each to the button that
// opened it, and leaves for the title with Escape.
TEST(MenuScene, KeysOpenEveryPanelAndComeBackToTheButtonThatOpenedIt) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        s.setInt("cEP", 500);
        s.setFloat("mV", 0.5f);
    });
    engine::World& w = g->world();
    g->frames(40);
    press(*g, "key tab");
    g->frames(3);
    EXPECT_EQ(focusedButton(*g), "Play Button") << "a key player is shown PLAY at once";
    g->frames(30);  // its reveal over
    press(*g, "key up");
    EXPECT_EQ(focusedButton(*g), "Settings Button") << "over PLAY's middle, as near as SHOP over its edge";
    press(*g, "key right");
    EXPECT_EQ(focusedButton(*g), "Shop Button");

    press(*g, "key enter");
    ASSERT_TRUE(shownInScene(w, "Shop Panel"));
    g->frame();
    EXPECT_EQ(focusedPath(*g), "Shield Offer/Button");
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        press(*g, "key right");
        g->frames(30);
        const std::string at = focusedPath(*g);
        if (!seen.empty() && seen.back() == at) break;
        seen.push_back(at);
        const engine::Rect window = named(w, "Viewport")->getComponent<engine::RectLayout>()->screenRect();
        const engine::Rect r = w.system<engine::UiSystem>()->focus().focusedButton()->targetGraphic->screenRect();
        EXPECT_GE(r.x, window.x) << at << " is in the window";
        EXPECT_LE(r.x + r.w, window.x + window.w) << at;
    }
    EXPECT_GE(seen.size(), 20u) << "the boosters and the skins, one after another";
    press(*g, "key escape");
    EXPECT_FALSE(shownInScene(w, "Shop Panel"));
    EXPECT_EQ(focusedButton(*g), "Shop Button");

    press(*g, "key left");
    press(*g, "key enter");
    ASSERT_TRUE(shownInScene(w, "Settings Panel"));
    // The volume slider takes the focus too; along it, the keys move it.
    std::vector<std::string> path;
    for (int i = 0; i < 4 && focusedButton(*g) != "Volume"; ++i) {
        press(*g, "key down");
        path.push_back(focusedButton(*g));
    }
    ASSERT_EQ(focusedButton(*g), "Volume") << testing::PrintToString(path);
    auto* volume = named(w, "Volume")->getComponent<engine::Slider>();
    const float before = volume->getValue();
    ASSERT_NEAR(before, 0.5f, 1e-4f);
    press(*g, "key right");
    EXPECT_NEAR(volume->getValue(), before + 0.1f, 1e-4f);
    press(*g, "button dpleft");
    press(*g, "button dpleft");
    EXPECT_NEAR(volume->getValue(), before - 0.1f, 1e-4f);
    EXPECT_NEAR(engine::store().getFloat("mV"), before - 0.1f, 1e-4f) << "the settings keep it";
    press(*g, "button b");
    EXPECT_FALSE(shownInScene(w, "Settings Panel"));
    EXPECT_EQ(focusedButton(*g), "Settings Button");

    press(*g, "key left");
    EXPECT_EQ(focusedButton(*g), "Daily Rewards Button");
    press(*g, "key enter");
    g->frame();
    EXPECT_EQ(focusedPath(*g), "Panel/Close") << "today's reward is claimed: OK";
    press(*g, "key enter");
    EXPECT_EQ(focusedButton(*g), "Daily Rewards Button");

    press(*g, "key escape");
    EXPECT_GT(framesUntil(*g, 60, [&] { return w.sceneIndex() == kIntro; }), 0);
}

// Q and E (the pad's shoulders) choose the planet before and after the
// chosen one among those shown, and the map glides to it; past the last
// shown planet, or the last level in the build, they do nothing.
TEST(MenuScene, KeysChooseThePlanetsAndTheMapFollows) {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 11);
    });
    engine::World& w = g->world();
    g->frames(60);
    ASSERT_EQ(menu().levelToLoad(), 12) << "sector 2's first planet";
    for (int i = 0; i < 12; ++i) press(*g, i % 2 ? "key q" : "button leftshoulder");
    EXPECT_EQ(menu().levelToLoad(), 2);
    EXPECT_TRUE(named(w, "Play Button")->activeSelf());
    g->frames(60);
    EXPECT_NEAR(camera().position().x, marker(w, 2)->transform().position().x, 0.5f)
        << "the map follows back into sector 1";
    for (int i = 0; i < 25; ++i) press(*g, i % 2 ? "key e" : "button rightshoulder");
    EXPECT_EQ(menu().levelToLoad(), 21) << "sector 3 is not shown yet";
    g->frames(60);
    EXPECT_NEAR(camera().position().x, marker(w, 21)->transform().position().x, 0.5f);

    auto few = openMenu([](engine::Store& s) { s.setInt("gHBS", 1); }, 3);
    few->frames(40);
    for (int i = 0; i < 5; ++i) press(*few, "key e");
    EXPECT_EQ(menu().levelToLoad(), 4) << "levels 2 to 4 are in that build";
}

// A finished game's menu once the ending has played and its
// congratulations were closed with Escape.
std::unique_ptr<engine::Game> menuAfterTheEnding() {
    auto g = openMenu([](engine::Store& s) {
        s.setInt("gHBS", 1);
        completeLevels(s, 2, 71);
    });
    engine::World& w = g->world();
    EXPECT_GT(framesUntil(*g, 400, [&] { return shownInScene(w, "Game Ending Canvas"); }), 0);
    g->frames(40);
    press(*g, "key escape");
    EXPECT_FALSE(shownInScene(w, "Game Ending Canvas"));
    EXPECT_EQ(w.sceneIndex(), kMenu) << "the congratulations took the back key, not the menu";
    return g;
}

// Every planet completed: with no planet chosen any more, E chooses the
// first again and shows PLAY.
TEST(MenuScene, KeysCloseTheEndingAndChooseAPlanetAgain) {
    auto g = menuAfterTheEnding();
    engine::World& w = g->world();
    ASSERT_EQ(menu().levelToLoad(), -1);
    press(*g, "key e");
    EXPECT_EQ(menu().levelToLoad(), 2);
    g->frames(30);
    EXPECT_TRUE(named(w, "Play Button")->activeSelf());
    EXPECT_EQ(focusedButton(*g), "Play Button");
}

// The same for a tap: a tapped planet shows PLAY (the ending no longer
// holds it hidden).
TEST(MenuScene, ATapAfterTheEndingShowsPlay) {
    auto g = menuAfterTheEnding();
    engine::World& w = g->world();
    script(*g, tapAt(onScreen(w, 3), 0));
    g->frames(30);
    EXPECT_EQ(menu().levelToLoad(), 3);
    EXPECT_TRUE(named(w, "Play Button")->activeSelf());
}
