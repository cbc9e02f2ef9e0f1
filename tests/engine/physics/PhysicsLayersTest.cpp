/*
 * Checks that a layer matrix read from settings decides which colliders meet, by watching the
 * contacts that a world reports. The fixture registers the component types, loads settings and a
 * scene from text, and points the Recorder of each named object at one log; its tests then run
 * frames and compare what single receivers were told. Settings have to be loaded before the scene,
 * whose layer names are looked up in them. They also outlive a test, so the fixture's teardown and
 * the last test clear them. The two tests at the end need no world and ask the layer table
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"
#include "engine/core/Layers.h"
#include "engine/physics/registerPhysics.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

using namespace engine;
using namespace physics_test;
using Lines = std::vector<std::string>;

namespace {

// Takes its list by value, so sorting leaves the caller's untouched. It is used where the order in
// which contacts are told does not matter.
Lines sorted(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The game's own matrix: hazards do not meet one another, and only the
// default layer keeps triggers on still bodies seeing still colliders.
const char* kSettings = R"({ "format": 1, "physics": {
  "layers": ["Default", "Player", "Hazards"],
  "meet": { "Default": { "Default": "always" }, "Hazards": { "Hazards": "never" } } } })";

// The player in the middle of a storm: two kinematic trigger fireballs that
// overlap each other and the player, a static solid mine and a static
// trigger star, everything touching everything.
const char* kStorm = R"({ "format": 1, "objects": [
  { "name": "Player", "tag": "Player", "layer": "Player", "components": [
      { "type": "Rigidbody", "gravityScale": 0 },
      { "type": "CircleCollider", "radius": 1 },
      { "type": "ContactRecorder" } ] },
  { "name": "Fireball A", "tag": "Obstacle", "layer": "Hazards", "position": [0.5, 0], "components": [
      { "type": "Rigidbody", "bodyType": "Kinematic" },
      { "type": "CircleCollider", "radius": 0.5, "isTrigger": true },
      { "type": "ContactRecorder" } ] },
  { "name": "Fireball B", "tag": "Obstacle", "layer": "Hazards", "position": [0.5, 0.3], "components": [
      { "type": "Rigidbody", "bodyType": "Kinematic" },
      { "type": "CircleCollider", "radius": 0.5, "isTrigger": true },
      { "type": "ContactRecorder" } ] },
  { "name": "Mine", "tag": "Obstacle", "layer": "Hazards", "position": [1.2, 0], "components": [
      { "type": "CircleCollider", "radius": 0.5 },
      { "type": "ContactRecorder" } ] },
  { "name": "Star", "tag": "Star", "position": [0.8, 0], "components": [
      { "type": "CircleCollider", "radius": 0.5, "isTrigger": true },
      { "type": "ContactRecorder" } ] } ] })";

// A new fixture object is made for each test, and with it a new world and an empty log; only the
// registry and the settings carry over.
class PhysicsLayersTest : public ::testing::Test, public PhysicsFixture {
protected:
    void SetUp() override {
        // Scene texts name components by type, so the types must be registered before one is
        // built. This runs before every test of the fixture, and the registrations have to bear
        // being repeated.
        registerPhysics();
        ComponentRegistry::instance().add<Recorder>("ContactRecorder");
    }
    // Settings left in place would give the next test this matrix, and one test here depends on
    // starting without any.
    void TearDown() override { settings().clear(); }
    void useSettings(const char* text) {
        std::string error;
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(settings().loadText("settings.json", text, error)) << error;
    }
    // Returns an empty string on success and the error text otherwise. The scene is built as
    // staged objects, which are committed together when the whole text was good and discarded when
    // it was not, so a failed load leaves no half-made scene.
    std::string load(const std::string& text) {
        std::string error;
        if (!buildSceneText(world, "level.json", text, error)) {
            world.discardStaged();
            return error;
        }
        world.commitStaged();
        // A Recorder without a log writes no lines, so the logs are set before the first frame.
        // Names that the scene does not have are passed over, but an object that is found must
        // carry a Recorder.
        for (const char* name : {"Player", "Fireball A", "Fireball B", "Mine", "Star"})
            if (Object* o = world.find(name)) o->getComponent<Recorder>()->log = &log;
        return {};
    }
    // The name must exist in the scene, because the result of find is dereferenced unchecked.
    Object& named(const char* name) { return *world.find(name); }
};

TEST_F(PhysicsLayersTest, HazardsDoNotMeetEachOtherWhileThePlayerMeetsEveryHazard) {
    useSettings(kSettings);
    ASSERT_EQ(load(kStorm), "");
    frames(2);
    EXPECT_EQ(sorted(linesOf("Player")),
              sorted({"Player trigger+ Fireball A#Obstacle", "Player trigger+ Fireball B#Obstacle",
                      "Player collision+ Mine#Obstacle", "Player trigger+ Star#Star"}));
    // The fireballs lie 0.3 apart and the mine 0.7 from this one, all with radius 0.5, so the
    // three hazards do overlap. The "never" in the matrix is what leaves the player as the only
    // contact.
    EXPECT_EQ(linesOf("Fireball A"), (Lines{"Fireball A trigger+ Player#Player"}));
    EXPECT_EQ(linesOf("Fireball B"), (Lines{"Fireball B trigger+ Player#Player"}));
    EXPECT_EQ(linesOf("Mine"), (Lines{"Mine collision+ Player#Player"}));
    // The star (default layer) meets hazards only as the solver pairs
    // bodies, and no hazard here is dynamic.
    EXPECT_EQ(linesOf("Star"), (Lines{"Star trigger+ Player#Player"}));
    // Counts pairs, not log lines: the player with each of the four others makes 4, while the log
    // holds eight lines, one for each side.
    EXPECT_EQ(physics().touchingContactCount(), 4);
}

TEST_F(PhysicsLayersTest, WithoutSettingsEveryColliderIsInOneLayerThatMeetsItselfAlways) {
    std::string storm = kStorm;
    // Takes the layer words out of the scene, since without settings the names Player and Hazards
    // are unknown and would stop the load. Each erase shortens the text, so the search ends once
    // none is left.
    for (const char* layer : {R"("layer": "Player", )", R"("layer": "Hazards", )"})
        for (auto at = storm.find(layer); at != std::string::npos; at = storm.find(layer))
            storm.erase(at, std::string(layer).size());
    ASSERT_EQ(load(storm), "");
    frames(2);
    // With all five objects in one layer, this fireball meets each of the other four.
    EXPECT_EQ(sorted(linesOf("Fireball A")),
              sorted({"Fireball A trigger+ Player#Player", "Fireball A trigger+ Fireball B#Obstacle",
                      "Fireball A trigger+ Mine#Obstacle", "Fireball A trigger+ Star#Star"}));
}

TEST_F(PhysicsLayersTest, ChangingAnObjectsLayerEndsAndBeginsItsContacts) {
    useSettings(kSettings);
    ASSERT_EQ(load(kStorm), "");
    frames(2);
    // Drops the contacts that began with the scene, so the lists below hold only what the layer
    // change caused.
    log.clear();
    Object& a = named("Fireball A");
    Object& b = named("Fireball B");
    // A layer's number comes from its place in the loaded list, so it is looked up by name after
    // the settings are in.
    const int defaultLayer = Layers::current().find("Default");
    const int hazards = Layers::current().find("Hazards");
    a.setLayer(defaultLayer);
    b.setLayer(defaultLayer);
    frames(2);
    // In the default layer they meet each other, the star and the mine too.
    EXPECT_EQ(sorted(linesOf("Fireball A")),
              sorted({"Fireball A trigger+ Fireball B#Obstacle", "Fireball A trigger+ Star#Star"}));
    EXPECT_EQ(sorted(linesOf("Star")),
              sorted({"Star trigger+ Fireball A#Obstacle", "Star trigger+ Fireball B#Obstacle"}));
    log.clear();
    b.setLayer(hazards);
    frames(2);
    // Only the contacts of the object that moved back come to an end; the one between this
    // fireball and the star goes on without a new line.
    EXPECT_EQ(sorted(linesOf("Fireball A")), sorted({"Fireball A trigger- Fireball B#Obstacle"}));
    EXPECT_EQ(sorted(linesOf("Star")), sorted({"Star trigger- Fireball B#Obstacle"}));
    // A copy keeps the layer.
    Object* copy = instantiate(b, {0.5f, 0.3f, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layer(), hazards);
}

TEST_F(PhysicsLayersTest, UnknownLayerOnAnObjectIsAnErrorNamingFileObjectAndField) {
    useSettings(kSettings);
    // The unknown name is on a child, so the message has to give the path from the root,
    // Rock/Shard, and not just the object's own name.
    const std::string err = load(R"({ "format": 1, "objects": [
      { "name": "Rock", "children": [ { "name": "Shard", "layer": "Hazard" } ] } ] })");
    EXPECT_NE(err.find(R"(level.json: error: object "Rock/Shard": "layer" is "Hazard", which is not a layer)"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Default, Player, Hazards"), std::string::npos) << err;
}

TEST(PhysicsLayerSettings, BadMatricesAreErrorsNamingTheValue) {
    registerPhysics();
    struct Case {
        const char* physics;
        const char* message;
    };
    // Each message gives the path to the value at fault, with list places counted from 0. In the
    // case with layers A and B the same pair is written from both sides with different words,
    // which is refused because a pair has one rule.
    const Case cases[] = {
        {R"({ "layers": [] })", R"("physics.layers": must be a list of layer names)"},
        {R"({ "layers": ["Default", "Default"] })", R"("physics.layers[1]": "Default" is named twice)"},
        {R"({ "layers": ["Default"], "meet": { "Hazards": {} } })",
         R"("physics.meet.Hazards": unknown layer "Hazards" (layers: Default))"},
        {R"({ "layers": ["Default", "Hazards"], "meet": { "Hazards": { "Hazard": "never" } } })",
         R"("physics.meet.Hazards.Hazard": unknown layer "Hazard")"},
        {R"({ "layers": ["Default"], "meet": { "Default": { "Default": "sometimes" } } })",
         R"("physics.meet.Default.Default": must be "never", "dynamic" or "always")"},
        {R"({ "layers": ["A", "B"], "meet": { "A": { "B": "never" }, "B": { "A": "always" } } })",
         R"("physics.meet.B.A": says "always" but "physics.meet.A.B" says "never")"},
        {R"({ "layers": ["A"], "matrix": {} })", R"("physics.matrix": unknown key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.physics);
        std::string error;
        // Puts the fragment of the case into an otherwise valid settings text, so that the
        // fragment is the only source of errors.
        const std::string text = std::string(R"({ "format": 1, "physics": )") + c.physics + "}";
        EXPECT_FALSE(settings().loadText("settings.json", text, error));
        EXPECT_NE(error.find(std::string("settings.json: error: ") + c.message), std::string::npos)
            << error;
        // Nothing is taken from a file with errors.
        EXPECT_EQ(Layers::current().list(), "Default");
    }
}

TEST(PhysicsLayerSettings, TheGamesSettingsGiveTheHazardsALayerThatDoesNotMeetItself) {
    registerPhysics();
    std::string error;
    // The macro must expand to a string literal, because the compiler joins it to the file name
    // next to it.
    ASSERT_TRUE(settings().load(MOONWAKE_CONTENT_DIR "/settings.json", error)) << error;
    const Layers& l = Layers::current();
    const int hazards = l.find("Hazards"), player = l.find("Player"), def = l.find("Default");
    // Stops the test on a missing name, before a negative number could be passed to meet.
    ASSERT_GE(hazards, 0);
    ASSERT_GE(player, 0);
    EXPECT_EQ(def, 0);
    EXPECT_EQ(l.meet(hazards, hazards), LayerMeet::Never);
    EXPECT_EQ(l.meet(player, hazards), LayerMeet::Dynamic);
    EXPECT_EQ(l.meet(def, def), LayerMeet::Always);
    // There is no fixture to tidy up here, so the test clears the shared settings itself; the
    // table then falls back to its single layer.
    settings().clear();
    EXPECT_EQ(Layers::current().list(), "Default");
}

}  // namespace
