/*
 * Feeds scene texts to the loader and checks what a good text builds and what a bad one reports.
 * The fixture's load function stages a text in the world, then commits it if it built or discards
 * it if it did not, and hands back the error text. Two tables pair refused texts with fragments of
 * the errors they must give, and two loops send them through load. The remaining tests look at
 * field values, the nesting cap, the count of errors and the dump of a loaded world.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneFile.h"

using namespace engine;

namespace {

class SceneFileTest : public ::testing::Test {
protected:
    // Component types and the template asset kind must be known before a text that names them is
    // built. Assets is one instance shared by the whole process, so roots left by an earlier test
    // are cleared before the test data is added; names such as "templates/Moon" are looked up
    // below that root.
    void SetUp() override {
        registerTestComponents();
        registerTemplateAssets();
        Assets::instance().clearRoots();
        Assets::instance().addRoot(std::string(MOONWAKE_TEST_DATA) + "/data");
    }
    // Builds and commits; returns the error text ("" on success).
    std::string load(const std::string& text) {
        std::string error;
        // Building only stages the objects. A refused text may leave some of them staged, so they
        // are discarded here; otherwise they could still be waiting when the next text is loaded
        // into the same world.
        if (!buildSceneText(w, "level.json", text, error)) {
            w.discardStaged();
            return error;
        }
        w.commitStaged();
        return {};
    }
    // Each test gets a world of its own, since gtest makes a new fixture for each one. Within a
    // test, all calls of load share it, so a scene committed by one call is still there for the
    // next.
    World w;
};

TEST_F(SceneFileTest, ReadsEveryFieldKind) {
    // References are written in both forms here: "Moon" is a bare name that finds a child object,
    // and "Planet/Moon" is a path from the root. Both point at an object that comes later in the
    // text, so they can't be resolved while Planet's own components are being read.
    std::string err = load(R"({ "format": 1, "objects": [
      { "name": "Planet", "tag": "Obstacle", "position": [1, 2], "rotation": 30, "scale": 2,
        "components": [ { "type": "Probe", "radius": 1.5, "count": 7, "flag": true,
          "label": "hi", "offset": [0.5, -1], "tint": "#ff000080", "mode": "InverseSquare",
          "entries": [ { "name": "Star", "volume": 0.5 }, { "name": "Boom" } ],
          "numbers": [4, 5], "target": "Moon", "partner": "Planet/Moon",
          "onClick": { "target": "Planet/Moon", "method": "pokeWith", "argument": 9 } } ],
        "children": [ { "name": "Moon", "position": [1, 0],
          "components": [ { "type": "Probe", "enabled": false } ] } ] } ] })");
    ASSERT_EQ(err, "");
    Object* planet = w.find("Planet");
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(planet->tag(), "Obstacle");
    EXPECT_FLOAT_EQ(planet->transform().localRotation(), 30);
    // A single number for the scale applies to all three axes.
    EXPECT_EQ(planet->transform().localScale(), (Vec3{2, 2, 2}));
    auto* p = planet->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->radius, 1.5f);
    EXPECT_EQ(p->count, 7);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, (Vec2{0.5f, -1}));
    // The last two digits of the colour are its alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->mode, Mode::InverseSquare);
    ASSERT_EQ(p->entries.size(), 2u);
    EXPECT_EQ(p->entries[1].name, "Boom");
    EXPECT_FLOAT_EQ(p->entries[1].volume, 1.0f) << "an optional field keeps its default";
    EXPECT_EQ(p->numbers, (std::vector<int>{4, 5}));
    Object* moon = w.find("Moon");
    EXPECT_EQ(p->target.get(), moon);
    // The text names an object, but the field refers to a Probe, so the reference ends at the
    // Probe that object holds.
    EXPECT_EQ(p->partner.get(), moon->getComponent<Probe>());
    // A disabled component is still built and still found by getComponent; only its flag differs.
    EXPECT_FALSE(moon->getComponent<Probe>()->enabled());
    // Moon's local [1, 0] is doubled by the parent's scale to (2, 0), turned by 30 degrees to
    // about (1.732, 1), then moved by the parent's (1, 2), which gives about (2.732, 3, 0).
    EXPECT_EQ(moon->transform().position(), (Vec3{1 + 2 * 0.8660254f, 2 + 2 * 0.5f, 0}));
    // The call names an object and a method, and it arrives at Moon's Probe with the argument from
    // the file, although that Probe is disabled.
    ASSERT_TRUE(invoke(p->onClick));
    EXPECT_EQ(moon->getComponent<Probe>()->lastArg, 9);
}

// One refused text. The name goes into the test trace, so a failure tells which row it came from.
struct BrokenCase {
    const char* name;
    const char* text;
    // All fragments must occur, in any order and anywhere in the text. Give a new row at least
    // one, as the loop over brokenCases relies on them to show that an error came back.
    std::vector<const char*> expected;  // substrings of the error
};

// Mistakes an author of content could make. Positions count from 1: the truncated text has 42
// characters, so its error is at column 43, just past the end. Objects are named by their path,
// such as "A/B" for a child. Rows that name a template need it in the test data, except
// "templates/Nowhere", which must stay absent. Where templates contain each other, the error
// carries the whole chain: the object in the scene, the object inside Pong, and the file that
// closes the circle.
const BrokenCase brokenCases[] = {
    {"truncated JSON", R"({ "format": 1, "objects": [ { "name": "A" )",
     {"level.json:1:43: error: not valid JSON: syntax error while parsing object - unexpected end "
      "of input"}},
    {"no format", R"({ "objects": [] })", {"level.json", "\"format\""}},
    {"unknown component", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Wobble" } ] } ] })",
     {"level.json: error: object \"A\": unknown component type \"Wobble\""}},
    {"unknown field", R"({ "format": 1, "objects": [ { "name": "A", "children": [ { "name": "B",
       "components": [ { "type": "Probe", "radious": 2 } ] } ] } ] })",
     {"Probe on \"A/B\": unknown field \"radious\""}},
    {"wrong type", R"({ "format": 1, "objects": [ { "name": "Rock",
       "components": [ { "type": "Probe", "radius": "fast" } ] } ] })",
     {"Probe on \"Rock\": \"radius\" must be a number, got \"fast\""}},
    {"wrong type inside a record", R"({ "format": 1, "objects": [ { "name": "GM",
       "components": [ { "type": "Probe", "entries": [ { "name": "a" }, { "name": 3 } ] } ] } ] })",
     {"Probe on \"GM\": \"entries[1].name\" must be a text"}},
    {"missing required field", R"({ "format": 1, "objects": [ { "name": "Rock",
       "components": [ { "type": "Needy" } ] } ] })",
     {"Needy on \"Rock\": missing required field \"speed\""}},
    {"dangling reference", R"({ "format": 1, "objects": [ { "name": "Rock",
       "components": [ { "type": "Probe", "target": "Rock 2 End A" } ] } ] })",
     {"Probe on \"Rock\": \"target\" names \"Rock 2 End A\"; no such object"}},
    {"reference of the wrong type", R"({ "format": 1, "objects": [ { "name": "Rock",
       "components": [ { "type": "Probe", "partner": "Empty" } ] }, { "name": "Empty" } ] })",
     {"\"partner\" names \"Empty\", which has no component"}},
    {"ambiguous name", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "target": "Twin" } ] },
       { "name": "Twin" }, { "name": "Twin" } ] })",
     {"which 2 objects are called"}},
    {"ambiguous path below a root", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "target": "P/Twin" } ] },
       { "name": "P", "children": [ { "name": "Twin" }, { "name": "Twin" } ] } ] })",
     {"Probe on \"A\": \"target\" names \"P/Twin\", which 2 objects are called"}},
    {"missing asset", R"({ "format": 1, "objects": [ { "name": "Launcher",
       "components": [ { "type": "Probe", "spawn": "templates/Nowhere" } ] } ] })",
     {"Probe on \"Launcher\": \"spawn\" missing template \"templates/Nowhere\""}},
    {"template that contains itself", R"({ "format": 1, "objects": [
       { "name": "Loop", "template": "templates/Loop" } ] })",
     {"object \"Loop\": \"template\"", "Loop.json: error: the template contains itself"}},
    {"templates that contain each other", R"({ "format": 1, "objects": [
       { "name": "Holder", "children": [ { "name": "Ping 1", "template": "templates/Ping" } ] } ] })",
     {"object \"Holder/Ping 1\": \"template\"", "object \"Pong/ToPing\"",
      "Ping.json: error: the template contains itself"}},
    {"a field that names a template that contains itself", R"({ "format": 1, "objects": [
       { "name": "Spawner", "components": [ { "type": "Probe", "spawn": "templates/Ping" } ] } ] })",
     {"Probe on \"Spawner\": \"spawn\"", "contains itself"}},
    {"missing template for an object", R"({ "format": 1, "objects": [ { "name": "P",
       "children": [ { "name": "Q", "template": "templates/Nowhere" } ] } ] })",
     {"object \"P/Q\": \"template\": missing template \"templates/Nowhere\""}},
    {"wrong type of a transform key", R"({ "format": 1, "objects": [ { "name": "P",
       "children": [ { "name": "Q", "position": "up" } ] } ] })",
     {"object \"P/Q\": \"position\" must be [x, y] or [x, y, z], got \"up\""}},
    {"unknown field inside a record", R"({ "format": 1, "objects": [ { "name": "GM",
       "components": [ { "type": "Probe", "entries": [ { "name": "a", "volumee": 1 } ] } ] } ] })",
     {"Probe on \"GM\": unknown field \"entries[0].volumee\""}},
    {"dangling reference in an override", R"({ "format": 1, "objects": [
       { "name": "Moon 1", "template": "templates/Moon",
         "overrides": { "Pointer": { "Probe": { "target": "Nobody" } } } } ] })",
     {"Probe on \"Moon 1/Pointer\": \"target\" names \"Nobody\"; no such object"}},
    {"unknown enum name", R"({ "format": 1, "objects": [ { "name": "W",
       "components": [ { "type": "Probe", "mode": "Cubic" } ] } ] })",
     {"\"mode\" must be one of Constant, InverseSquare; got \"Cubic\""}},
    {"method that does not exist", R"({ "format": 1, "objects": [ { "name": "Button",
       "components": [ { "type": "Probe", "onClick": { "target": "Button", "method": "explode" } } ] } ] })",
     {"which has no component with a method \"explode\""}},
};

// Values that once crashed the loader or reached physics and drawing: each
// is a content error naming the file, the object and the field.
std::string deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Two stages refuse numbers. The parser rejects 1e400, which no double can hold, and gives the
// column where the number starts, 60. A value such as 1e30 parses, and is then refused by the
// range of its field: -1000000 to 1000000 for radius, -1000 to 1000 for scale, and 0 to 100 for
// Needy's speed, which has a range of its own. A format of 1e30 is reported as missing. The row
// with three wrong flags and tags also checks that all three are counted.
const BrokenCase hostileCases[] = {
    {"a position of -1e308", R"({ "format": 1, "objects": [ { "name": "P", "position": [-1e308, 0] } ] })",
     {"level.json: error: object \"P\": \"position\"[0] must be a number from -1000000 to 1000000, "
      "got -1e+308"}},
    {"a scale of 1e20", R"({ "format": 1, "objects": [ { "name": "P", "scale": 1e20 } ] })",
     {"object \"P\": \"scale\" must be a number from -1000 to 1000, got 1e+20"}},
    {"a scale vector beyond the range", R"({ "format": 1, "objects": [ { "name": "P", "scale": [1, 5000] } ] })",
     {"object \"P\": \"scale\"[1] must be a number from -1000 to 1000"}},
    {"a number too large for a double", R"({ "format": 1, "objects": [ { "name": "P", "position": [0, 1e400] } ] })",
     {"level.json:1:60: error: not valid JSON: number overflow parsing '1e400'"}},
    {"a rotation of 1e30", R"({ "format": 1, "objects": [ { "name": "P", "rotation": 1e30 } ] })",
     {"object \"P\": \"rotation\" must be a number from"}},
    {"a float field of 1e300", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "radius": 1e300 } ] } ] })",
     {"Probe on \"A\": \"radius\" must be a number from -1000000 to 1000000, got 1e+300"}},
    {"an infinity written as text", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "radius": "inf" } ] } ] })",
     {"Probe on \"A\": \"radius\" must be a number, got \"inf\""}},
    {"a vector beyond float", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "offset": [1e39, 0] } ] } ] })",
     {"Probe on \"A\": \"offset\" must be a number from"}},
    {"a colour beyond the range", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "tint": [1e30, 0, 0] } ] } ] })",
     {"Probe on \"A\": \"tint\" must be a number from"}},
    {"a whole number past int", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "count": 1e30 } ] } ] })",
     {"Probe on \"A\": \"count\" must be a whole number from -1000000 to 1000000"}},
    {"an unsigned number past int", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "numbers": [18446744073709551615] } ] } ] })",
     {"Probe on \"A\": \"numbers[0]\" must be a whole number from"}},
    {"a call argument past int", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "onClick": { "target": "A", "method": "poke",
         "argument": 99999999999 } } ] } ] })",
     {"Probe on \"A\": \"onClick\" argument must be a whole number from"}},
    {"a name that is not a text", R"({ "format": 1, "objects": [ { "name": 7 } ] })",
     {"object at /objects/0: \"name\" must be a text, got 7"}},
    {"a tag, an active flag and an enabled flag of the wrong type", R"({ "format": 1, "objects": [
       { "name": "A", "tag": 3, "active": "yes", "components": [ { "type": "Probe", "enabled": 1 } ] } ] })",
     {"object \"A\": \"tag\" must be a text, got 3", "object \"A\": \"active\" must be true or false",
      "Probe on \"A\": \"enabled\" must be true or false, got 1", "3 errors"}},
    {"a component type that is not a text", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": 5 } ] } ] })",
     {"object \"A\": component 0 needs a \"type\""}},
    {"a handle of texts", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "target": { "$handle": ["a", 1] } } ] } ] })",
     {"Probe on \"A\": \"target\" must name an object by its path"}},
    {"a component reference naming its type with a number", R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "partner": { "object": "A", "component": 4 } } ] } ] })",
     {"Probe on \"A\": \"partner\" must be a text, got 4"}},
    {"a template root whose name is not a text", R"({ "format": 1, "objects": [
       { "name": "X", "template": "templates/NamedSeven" } ] })",
     {"NamedSeven.json: error: object at #: \"name\" must be a text, got 7"}},
    {"a number outside its field's own range", R"({ "format": 1, "objects": [ { "name": "Rock",
       "components": [ { "type": "Needy", "speed": 1e5 } ] } ] })",
     {"Needy on \"Rock\": \"speed\" must be a number from 0 to 100, got 100000"}},
    {"a format past int", R"({ "format": 1e30, "objects": [] })", {"level.json: error: missing \"format\""}},
};

TEST_F(SceneFileTest, HostileValuesAreContentErrorsNotCrashes) {
    // The rows share one world. As each text is refused and discarded, the next starts with no
    // objects, and a row that did load would also upset the rows after it.
    for (const auto& c : hostileCases) {
        SCOPED_TRACE(c.name);
        std::string err = load(c.text);
        // An empty error means the scene was committed. That ends the whole test at once, because
        // the checks below would say nothing useful about this row or the ones after it.
        ASSERT_FALSE(err.empty());
        for (const char* e : c.expected) EXPECT_NE(err.find(e), std::string::npos) << err;
        // Nothing was committed earlier in this test, so a root found here can only come from a
        // refused text.
        EXPECT_TRUE(w.sceneRoots().empty()) << "nothing of a refused scene is kept";
    }
}

TEST_F(SceneFileTest, NestingIsCappedAndMessagesStayShort) {
    // Deep enough to exhaust the stack of any recursive walk, were it parsed.
    std::string err = load(R"({ "format": 1, "objects": [ { "name": "A", "components": [
       { "type": "Probe", "label": )" + deep(100000) + " } ] } ] }");
    EXPECT_NE(err.find("level.json:2:"), std::string::npos) << err;
    EXPECT_NE(err.find("arrays and objects nested more than 64 deep"), std::string::npos) << err;

    // Within the cap, a wrong value nested deep or very long is described
    // in a few dozen characters.
    err = load(R"({ "format": 1, "objects": [ { "name": "A", "components": [
       { "type": "Probe", "label": )" + deep(50) + R"(, "numbers": ")" + std::string(100000, 'x') +
               "\" } ] } ] }");
    // The label sits inside five open levels: the file, its objects, the object, its components
    // and the component. With 50 brackets that makes 55, under the cap of 64, so the text parses
    // and the error comes from the field check instead.
    EXPECT_NE(err.find("\"label\" must be a text, got [[[[[[[[[["), std::string::npos) << err;
    // Reading goes on after the bad label, so one call reports both fields.
    EXPECT_NE(err.find("\"numbers\" must be an array"), std::string::npos) << err;
    // The text for numbers alone is 100000 characters long, so staying below 400 proves that both
    // values were cut short.
    EXPECT_LT(err.size(), 400u) << err;
}

TEST_F(SceneFileTest, BrokenFilesAreRefusedWithOneClearError) {
    for (const auto& c : brokenCases) {
        SCOPED_TRACE(c.name);
        std::string err = load(c.text);
        // A missing fragment does not stop the loop, so one run shows all rows and fragments that
        // no longer match, each with the full error.
        for (const char* e : c.expected) EXPECT_NE(err.find(e), std::string::npos) << err;
        EXPECT_TRUE(w.sceneRoots().empty()) << "nothing of a refused scene is kept";
    }
}

TEST_F(SceneFileTest, EveryProblemInTheFileIsListed) {
    std::string err = load(R"({ "format": 1, "objects": [ { "name": "A",
       "components": [ { "type": "Probe", "radius": true, "count": 1.5 }, { "type": "Nope" } ] } ] })");
    // The three are a radius of true where a number is needed, a count of 1.5 where a whole number
    // is needed, and the unknown type "Nope". Neither a bad field nor a bad component ends the
    // reading early.
    EXPECT_NE(err.find("3 errors, scene not loaded"), std::string::npos) << err;
}

TEST_F(SceneFileTest, DumpShowsObjectsAndFields) {
    // The object refers to itself, which gives the dump a reference to print without a second
    // object. The load must succeed first, or the dump would show an empty world.
    ASSERT_EQ(load(R"({ "format": 1, "objects": [ { "name": "A", "tag": "Star", "position": [3, 4],
       "components": [ { "type": "Probe", "radius": 2, "target": "A" } ] } ] })"),
              "");
    std::string dump = dumpWorld(w);
    // Fragments are looked for one by one, so the order of the fields is free, but the space after
    // each colon is not. The radius is written as 2 and dumped as 2.0, and activeInHierarchy
    // appears although the text never sets it.
    for (const char* s : {"\"name\": \"A\"", "\"tag\": \"Star\"", "\"radius\": 2.0",
                          "\"target\": \"A\"", "\"activeInHierarchy\": true", "\"type\": \"Probe\""})
        EXPECT_NE(dump.find(s), std::string::npos) << s << "\n" << dump;
}

}  // namespace
