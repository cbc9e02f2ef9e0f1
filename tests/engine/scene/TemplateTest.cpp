#include <gtest/gtest.h>

#include "TestComponents.h"
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestComponents();
        registerTemplateAssets();
        Assets::instance().clearRoots();
        Assets::instance().addRoot(std::string(MOONWAKE_TEST_DATA) + "/data");
    }
    World w;
};

// templates/Moon.json: root "Moon" with a Probe whose target is its child
// "Pointer" and whose partner is the Pointer's Probe.
TEST_F(TemplateTest, CopiesKeepTheirReferencesInside) {
    std::string err;
    auto data = Assets::instance().load("template", "templates/Moon", err);
    ASSERT_TRUE(data) << err;
    Asset<Template> t;
    t.path = "templates/Moon";
    t.data = data;
    Object* a = instantiate(t, {1, 0, 0});
    Object* b = instantiate(t, {5, 0, 0}, 90);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    auto* pa = a->getComponent<Probe>();
    auto* pb = b->getComponent<Probe>();
    EXPECT_EQ(pa->target.get(), a->findChild("Pointer"));
    EXPECT_EQ(pb->target.get(), b->findChild("Pointer"));
    EXPECT_EQ(pb->partner.get(), b->findChild("Pointer")->getComponent<Probe>());
    EXPECT_EQ(b->transform().position(), (Vec3{5, 0, 0}));
    EXPECT_FLOAT_EQ(b->transform().rotation(), 90);
    EXPECT_TRUE(a->getComponent<Probe>()->created()) << "copies go live at once";
}

TEST_F(TemplateTest, CopyingALiveObjectRemapsInsideAndKeepsOutside) {
    auto& outside = w.createObject("Outside");
    auto& root = w.createObject("Root");
    auto& child = w.createObject("Child", &root);
    auto* p = root.addComponent<Probe>();
    p->target = &child;
    p->partner = child.addComponent<Probe>();
    child.getComponent<Probe>()->target = &outside;
    p->radius = 4;

    Object* copy = instantiate(root, {2, 2, 0});
    ASSERT_NE(copy, nullptr);
    auto* cp = copy->getComponent<Probe>();
    Object* copyChild = copy->findChild("Child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(cp->target.get(), copyChild);
    EXPECT_EQ(cp->partner.get(), copyChild->getComponent<Probe>());
    EXPECT_EQ(copyChild->getComponent<Probe>()->target.get(), &outside);
    EXPECT_FLOAT_EQ(cp->radius, 4);
}

// Effects often hold several children of one name ("Spark", "Spark"); a
// copy must point at the same one of them as the original, counted among
// the children that are copied (not those on their way out).
TEST_F(TemplateTest, CopiesTellApartChildrenOfTheSameName) {
    auto& root = w.createObject("Effect");
    auto& leaving = w.createObject("Spark", &root);
    w.createObject("Spark", &root);
    auto& third = w.createObject("Spark", &root);
    auto& deep = w.createObject("Tip", &third);
    auto* p = root.addComponent<Probe>();
    p->target = &third;
    p->partner = deep.addComponent<Probe>();
    auto* gone = third.addComponent<Probe>();
    gone->target = &leaving;
    w.destroy(leaving);

    Object* copy = instantiate(root, {0, 0, 0});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->childCount(), 2u) << "the child being destroyed is not copied";
    Object* copyThird = copy->child(1);
    EXPECT_EQ(copy->getComponent<Probe>()->target.get(), copyThird);
    EXPECT_EQ(copy->getComponent<Probe>()->partner.get(),
              copyThird->child(0)->getComponent<Probe>());
    EXPECT_FALSE(copyThird->getComponent<Probe>()->target)
        << "a reference to what was not copied reads as missing";
}

TEST_F(TemplateTest, InstancesInScenesTakeOverridesResolvedInTheScene) {
    std::string err;
    ASSERT_TRUE(buildSceneText(w, "level.json", R"({ "format": 1, "objects": [
        { "name": "Player" },
        { "template": "templates/Moon", "name": "Moon 1", "position": [3, 0],
          "overrides": { ".": { "Probe": { "radius": 9, "spawn": null } },
                         "Pointer": { "position": [2, 3], "active": false, "Probe": { "target": "Player" } } } },
        { "template": "templates/Moon", "name": "Moon 2" } ] })",
                               err))
        << err;
    w.commitStaged();
    Object* m1 = w.find("Moon 1");
    Object* m2 = w.find("Moon 2");
    ASSERT_TRUE(m1 && m2);
    EXPECT_FLOAT_EQ(m1->getComponent<Probe>()->radius, 9);
    EXPECT_FLOAT_EQ(m2->getComponent<Probe>()->radius, 1);
    EXPECT_EQ(m1->findChild("Pointer")->getComponent<Probe>()->target.get(), w.find("Player"));
    // An override also places the object it names, and may switch it off.
    EXPECT_EQ(m1->findChild("Pointer")->transform().localPosition().xy(), Vec2(2, 3));
    EXPECT_FALSE(m1->findChild("Pointer")->activeSelf());
    EXPECT_TRUE(m2->findChild("Pointer")->activeSelf());
    EXPECT_EQ(m1->getComponent<Probe>()->target.get(), m1->findChild("Pointer"));
    EXPECT_EQ(m2->getComponent<Probe>()->target.get(), m2->findChild("Pointer"));
}

// An override changes only the fields it writes: a required field the
// template gave need not be written again. A record written in an override
// is new and needs its own required fields; a template that leaves a
// required field out is refused where it is named.
TEST_F(TemplateTest, OverridesNeedNotRepeatWhatTheTemplateRequiredAndGave) {
    std::string err;
    ASSERT_TRUE(buildSceneText(w, "level.json", R"({ "format": 1, "objects": [
        { "template": "templates/Well", "name": "Well 1", "overrides": { ".": { "Needy": { "spare": 5 } } } } ] })",
                               err))
        << err;
    w.commitStaged();
    auto* needy = w.find("Well 1")->getComponent<Needy>();
    EXPECT_FLOAT_EQ(needy->speed, 3);
    EXPECT_FLOAT_EQ(needy->spare, 5);

    EXPECT_FALSE(buildSceneText(w, "records.json", R"({ "format": 1, "objects": [
        { "template": "templates/Well", "overrides": { ".": { "Needy": { "entries": [ { "volume": 2 } ] } } } } ] })",
                                err));
    EXPECT_NE(err.find("records.json: error: Needy on \"Well\": missing required field \"entries[0].name\""),
              std::string::npos)
        << err;
    EXPECT_FALSE(buildSceneText(w, "half.json", R"({ "format": 1, "objects": [
        { "template": "templates/HalfWell", "overrides": { ".": { "Needy": { "spare": 5 } } } } ] })",
                                err));
    EXPECT_NE(err.find("missing required field \"speed\""), std::string::npos) << err;
}

// Copies are made from the template's compiled form, not from its JSON; a
// copy must be what building the JSON makes, field for field, with its
// references inside itself. templates/Everything.json holds every kind of
// field, a disabled component, an inactive child and a nested template
// with an override that points back at the root.
TEST_F(TemplateTest, CompiledCopiesAreWhatTheFileBuilds) {
    std::string err;
    auto data = Assets::instance().load("template", "templates/Everything", err);
    ASSERT_TRUE(data) << err;
    auto* t = static_cast<Template*>(data.get());
    ASSERT_NE(t->compiled(), nullptr) << "copied from JSON";
    // The same file, without its compiled form: copies come from the JSON.
    Template fromJson(t->file(), std::shared_ptr<const void>(std::shared_ptr<const void>(),
                                                            t->rootEntry()));

    auto dumpOf = [](Object* (*copy)(const Template&), const Template& tmpl) {
        World world;
        Object* o = copy(tmpl);
        EXPECT_NE(o, nullptr);
        return nlohmann::json::parse(dumpWorld(world));
    };
    auto copyAt = [](const Template& tmpl) { return instantiate(tmpl, {-1, 5, 0}, 45); };
    EXPECT_EQ(dumpOf(copyAt, *t), dumpOf(copyAt, fromJson));

    Object* a = instantiate(*t, {0, 0, 0});
    Object* b = instantiate(*t, {9, 0, 0});
    ASSERT_TRUE(a && b);
    for (Object* copy : {a, b}) {
        auto probes = copy->getComponents<Probe>();
        ASSERT_EQ(probes.size(), 2u);
        Object* spark = copy->child(0);
        Object* moon = spark->child(0);
        EXPECT_EQ(probes[0]->target.get(), spark);
        EXPECT_EQ(probes[0]->partner.get(), spark->getComponent<Probe>());
        EXPECT_EQ(probes[0]->onClick.target.get(), spark->getComponent<Probe>());
        EXPECT_FALSE(probes[1]->enabled());
        EXPECT_EQ(std::get<Ref<Object>>(probes[1]->onClick.argument).get(), moon);
        EXPECT_EQ(spark->getComponent<Probe>()->target.get(), copy) << "\".\" is the root";
        EXPECT_EQ(moon->findChild("Pointer")->getComponent<Probe>()->target.get(), copy);
        EXPECT_FLOAT_EQ(moon->findChild("Pointer")->getComponent<Probe>()->radius, 6);
        EXPECT_FALSE(spark->activeSelf());
    }
    EXPECT_NE(a->getComponent<Probe>()->target.get(), b->getComponent<Probe>()->target.get());
    EXPECT_EQ(a->getComponent<Probe>()->spawn.data, b->getComponent<Probe>()->spawn.data)
        << "assets are shared, not loaded again";
}

// A template whose fields do not replay is found by its first copy, which
// is made from the JSON instead, as every later copy is.
TEST_F(TemplateTest, ATemplateThatDoesNotReplayIsCopiedFromItsJson) {
    std::string err;
    auto data = Assets::instance().load("template", "templates/Fickle", err);
    ASSERT_TRUE(data) << err;
    auto* t = static_cast<Template*>(data.get());
    ASSERT_NE(t->compiled(), nullptr);
    for (int i = 0; i < 2; ++i) {
        Object* copy = instantiate(*t, {0, 0, 0});
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getComponent<Fickle>()->count, 2);
        EXPECT_EQ(w.findObjectsOfType<Fickle>().size(), static_cast<std::size_t>(i + 1))
            << "the replay that failed left nothing behind";
        EXPECT_EQ(t->compiled(), nullptr);
    }
}

}  // namespace
