/*
 * Checks how a list of scenes is read from a manifest and how a world then switches between them.
 * Each test writes its files into a temporary folder and has a SceneManager read the manifest
 * there; the world takes its scenes from that manager. A switch asked for with loadScene waits for
 * the end of the frame, while loadSceneNow acts at once, so the first test calls frame before it
 * looks for a change. The second test sends faulty manifests through the same reader and looks for
 * the entry each error names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestComponents.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    // Probe must be registered before broken.json is built; otherwise the error would be about an
    // unknown type and not about its radius.
    void SetUp() override {
        registerTestComponents();
        registerTemplateAssets();
        Assets::instance().clearRoots();
        Assets::instance().addRoot(std::string(MOONWAKE_TEST_DATA) + "/data");
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read straight away. Writing the same name again replaces the old
        // content.
        std::ofstream(dir + "/" + name) << text;
    }
    // Must stay above dir: members are initialised in the order they are declared, and dir reads
    // its path from folder.
    testsupport::TempFolder folder{"moonwake-scenes"};
    const std::string dir = folder.path().string();
};

const char* kIntro = R"({ "format": 1, "objects": [ { "name": "Intro" } ] })";
const char* kMenu = R"({ "format": 1, "objects": [ { "name": "Menu" } ] })";
// Valid JSON with a wrong field type, so the fault shows when the scene is built and not when the
// manifest is read.
const char* kBroken = R"({ "format": 1, "objects": [ { "name": "Rock",
    "components": [ { "type": "Probe", "radius": "fast" } ] } ] })";

TEST_F(SceneManagerTest, LoadsByIndexOrNameAtTheEndOfTheFrame) {
    write("manifest.json", R"({ "format": 1, "scenes": [
        { "index": 0, "name": "Intro", "file": "intro.json" },
        { "index": 1, "name": "Menu", "file": "menu.json" },
        { "index": 2, "file": "broken.json" } ] })");
    write("intro.json", kIntro);
    write("menu.json", kMenu);
    write("broken.json", kBroken);
    SceneManager scenes;
    std::string error;
    // The list is accepted although one of its scenes is broken, as a scene's content is judged
    // when that scene is loaded.
    ASSERT_TRUE(scenes.loadManifest(dir + "/manifest.json", error)) << error;
    EXPECT_EQ(scenes.indexOf("broken"), 2) << "the name defaults to the file's stem";
    World w;
    w.setSceneSource(&scenes);
    ASSERT_TRUE(w.loadSceneNow(0, &error)) << error;

    w.loadScene("Menu");
    EXPECT_NE(w.find("Intro"), nullptr) << "nothing changes before the frame ends";
    w.frame(0.02f);
    EXPECT_EQ(w.find("Intro"), nullptr);
    EXPECT_NE(w.find("Menu"), nullptr);
    EXPECT_EQ(w.sceneName(), "Menu");

    // A reload by name builds the scene afresh.
    Ref<Object> first = w.find("Menu");
    w.loadScene(w.sceneName());
    w.frame(0.02f);
    EXPECT_FALSE(first);
    EXPECT_NE(w.find("Menu"), nullptr);

    // A broken file is refused and the running scene stays as it was.
    Ref<Object> menu = w.find("Menu");
    // The call only asks for the switch. The failure comes up during the frame and is read from
    // lastSceneError afterwards.
    w.loadScene(2);
    w.frame(0.02f);
    EXPECT_TRUE(menu);
    EXPECT_EQ(w.sceneIndex(), 1);
    EXPECT_EQ(w.find("Rock"), nullptr);
    EXPECT_NE(w.lastSceneError().find("broken.json: error: Probe on \"Rock\": \"radius\""),
              std::string::npos)
        << w.lastSceneError();

    // Out of range, and a name the build does not have: nothing happens.
    EXPECT_FALSE(w.loadSceneNow(3, &error));
    EXPECT_NE(error.find("not in the build"), std::string::npos) << error;
    w.loadScene("Nowhere");
    w.frame(0.02f);
    EXPECT_TRUE(menu);
}

struct ManifestCase {
    const char* name;
    const char* text;
    const char* expected;
};

TEST_F(SceneManagerTest, ABrokenSceneListSaysWhichEntry) {
    // An entry is named by its place in the list, counted from 0, so the gap is reported for entry
    // 1 although its index says 2. The index 4294967296 is 2 to the power of 32: cut down to 32
    // bits it would become 0 and pass as a correct first index, so the range has to be checked
    // before the value is narrowed.
    const ManifestCase cases[] = {
        {"not JSON", R"({ "format": 1, "scenes": [ )", "not valid JSON"},
        {"no list", R"({ "format": 1 })", "the scene list: missing required field \"scenes\""},
        {"a list that is not one", R"({ "format": 1, "scenes": 3 })",
         "the scene list: \"scenes\" must be an array, got 3"},
        {"gap in the indices", R"({ "format": 1, "scenes": [ { "index": 0, "file": "a.json" },
            { "index": 2, "file": "b.json" } ] })",
         "scene entry 1: \"index\" is 2; indices must run 0, 1, 2"},
        {"no file", R"({ "format": 1, "scenes": [ { "index": 0 } ] })",
         "scene entry 0: missing required field \"file\""},
        {"a name that is not a text", R"({ "format": 1, "scenes": [
            { "index": 0, "name": 7, "file": "a.json" } ] })",
         "scene entry 0: \"name\" must be a text, got 7"},
        {"a file that is not a text", R"({ "format": 1, "scenes": [ { "index": 0, "file": [1] } ] })",
         "scene entry 0: \"file\" must be a text, got [1]"},
        {"an index past int", R"({ "format": 1, "scenes": [ { "index": 4294967296, "file": "a.json" } ] })",
         "scene entry 0: \"index\" must be a whole number from 0 to 2147483647, got 4294967296"},
        {"an entry that is not an object", R"({ "format": 1, "scenes": [ "a.json" ] })",
         "scene entry 0: must be an object, got \"a.json\""},
        {"a typo in an entry", R"({ "format": 1, "scenes": [ { "index": 0, "file": "a.json", "nmae": "A" } ] })",
         "scene entry 0: unknown field \"nmae\""},
        {"nested too deep", R"({ "format": 1, "scenes": [ { "index": 0, "file": "a.json", "x":
            [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ )",
         "nested more than 64 deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("manifest.json", c.text);
        // A new manager for each row, so the count of 0 below speaks for this manifest alone.
        SceneManager scenes;
        std::string error;
        EXPECT_FALSE(scenes.loadManifest(dir + "/manifest.json", error));
        EXPECT_NE(error.find("manifest.json"), std::string::npos) << error;
        EXPECT_NE(error.find(" error: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(scenes.sceneCount(), 0) << "a refused list keeps no entries";
    }
    SceneManager scenes;
    std::string error;
    EXPECT_FALSE(scenes.loadManifest(dir + "/none.json", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
