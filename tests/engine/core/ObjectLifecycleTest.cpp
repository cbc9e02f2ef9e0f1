#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Writes every hook it receives to g_log as "<object>:<hook>", and can be
// told to destroy its own object from a given hook.
class Recorder : public Component {
public:
    std::string destroyIn;  // hook name in which to destroy the object
    float destroyDelay = 0.0f;

    void hit(const char* hook) {
        g_log.push_back(object().name() + ":" + hook);
        if (destroyIn == hook) world().destroy(object(), destroyDelay);
    }
    void onCreate() override { hit("create"); }
    void onEnable() override { hit("enable"); }
    void onDisable() override { hit("disable"); }
    void onStart() override { hit("start"); }
    void onFixedUpdate() override { hit("fixed"); }
    void onUpdate() override { hit("update"); }
    void onLateUpdate() override { hit("late"); }
    void onDestroy() override { hit("destroy"); }
    void onSceneLoaded(int) override { hit("loaded"); }
    void onSceneUnloaded(int) override { hit("unloaded"); }
};

using Log = std::vector<std::string>;

// One 0.02 s frame runs exactly one physics step, which keeps the logs short.
constexpr float kStep = 0.02f;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    World w;
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    auto& o = w.createObject("A");
    o.addComponent<Recorder>();
    EXPECT_EQ(g_log, (Log{"A:create", "A:enable"}));
    g_log.clear();
    w.frame(kStep);
    EXPECT_EQ(g_log, (Log{"A:start", "A:fixed", "A:update", "A:late"}));
    g_log.clear();
    w.frame(kStep);
    EXPECT_EQ(g_log, (Log{"A:fixed", "A:update", "A:late"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitUntilActivated) {
    auto& parent = w.createObject("P");
    parent.setActive(false);
    auto& child = w.createObject("C", &parent);
    child.addComponent<Recorder>();
    w.frame(kStep);
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.setActive(true);
    EXPECT_EQ(g_log, (Log{"C:create", "C:enable"}));
    g_log.clear();
    parent.setActive(false);
    EXPECT_EQ(g_log, (Log{"C:disable"}));
    g_log.clear();
    w.frame(kStep);
    EXPECT_TRUE(g_log.empty()) << "no per-frame calls while inactive";
    parent.setActive(true);
    w.frame(kStep);
    // Created and started once only, whatever the toggling.
    EXPECT_EQ(g_log, (Log{"C:enable", "C:start", "C:fixed", "C:update", "C:late"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameCalls) {
    auto& o = w.createObject("A");
    auto* r = o.addComponent<Recorder>();
    r->setEnabled(false);
    g_log.clear();
    w.frame(kStep);
    EXPECT_EQ(g_log, Log{});
    r->setEnabled(true);
    w.frame(kStep);
    EXPECT_EQ(g_log, (Log{"A:enable", "A:start", "A:fixed", "A:update", "A:late"}));
}

struct DestroyCase {
    const char* name;
    const char* hook;
    Log expected;  // the whole log over two frames
};

TEST_F(LifecycleTest, DestroyFromEachHook) {
    const DestroyCase cases[] = {
        {"in create: never enabled or started", "create", {"A:create", "A:destroy"}},
        {"in start: no frame calls",
         "start",
         {"A:create", "A:enable", "A:start", "A:disable", "A:destroy"}},
        {"in update: no late update",
         "update",
         {"A:create", "A:enable", "A:start", "A:fixed", "A:update", "A:disable", "A:destroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        auto& o = w.createObject("A");
        Ref<Object> ref = &o;
        auto* r = new Recorder;
        r->destroyIn = c.hook;
        o.attachComponent(std::unique_ptr<Component>(r));
        w.frame(kStep);
        w.frame(kStep);
        EXPECT_EQ(g_log, c.expected);
        EXPECT_FALSE(ref) << "a handle to a destroyed object reads as missing";
        EXPECT_EQ(w.find("A"), nullptr);
    }
}

TEST_F(LifecycleTest, DelayedDestroyTakesEffectAfterItsTime) {
    auto& o = w.createObject("A");
    Ref<Object> ref = &o;
    o.addComponent<Recorder>();
    w.destroy(o, 0.1f);
    for (int i = 0; i < 4; ++i) w.frame(kStep);  // 0.08 s
    EXPECT_TRUE(ref);
    g_log.clear();
    w.frame(kStep);  // 0.10 s: due
    EXPECT_FALSE(ref);
    // The first sweep of the frame is the one after its physics step.
    EXPECT_EQ(g_log, (Log{"A:fixed", "A:disable", "A:destroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto& o = w.createObject("A");
    auto* r = o.addComponent<Recorder>();
    Ref<Recorder> ref = r;
    w.destroy(*r);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr) << "gone for lookups at once";
    w.frame(kStep);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.componentCount(), 0u);
    EXPECT_EQ(g_log, (Log{"A:create", "A:enable", "A:disable", "A:destroy"}));
}

TEST_F(LifecycleTest, ChildrenGoWithTheirParent) {
    auto& p = w.createObject("P");
    auto& c = w.createObject("C", &p);
    c.addComponent<Recorder>();
    Ref<Object> child = &c;
    w.frame(kStep);
    w.destroyImmediate(p);
    EXPECT_FALSE(child);
    EXPECT_EQ(g_log.back(), "C:destroy");
}

// A scene list made of callbacks, so the lifecycle across loads can be
// watched without scene files.
class CodeScenes : public SceneSource {
public:
    std::vector<std::function<void(World&)>> builders;
    int sceneCount() const override { return static_cast<int>(builders.size()); }
    int indexOf(const std::string&) const override { return -1; }
    std::string nameOf(int i) const override { return "scene" + std::to_string(i); }
    bool build(World& w, int i, std::string&) override {
        builders[static_cast<std::size_t>(i)](w);
        return true;
    }
};

TEST_F(LifecycleTest, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
    CodeScenes scenes;
    scenes.builders.push_back([](World& w) {
        w.createStaged("Keeper").addComponent<Recorder>();
        w.createStaged("Old").addComponent<Recorder>();
    });
    scenes.builders.push_back([](World& w) { w.createStaged("New").addComponent<Recorder>(); });
    w.setSceneSource(&scenes);
    ASSERT_TRUE(w.loadSceneNow(0));
    EXPECT_EQ(g_log, (Log{"Keeper:create", "Keeper:enable", "Old:create", "Old:enable",
                          "Keeper:loaded", "Old:loaded"}));
    w.dontDestroyOnLoad(*w.find("Keeper"));
    w.frame(kStep);
    g_log.clear();

    w.loadScene(1);  // takes effect at the end of the frame
    EXPECT_NE(w.find("Old"), nullptr);
    w.frame(kStep);
    EXPECT_EQ(w.find("Old"), nullptr);
    ASSERT_NE(w.find("Keeper"), nullptr);
    ASSERT_NE(w.find("New"), nullptr);
    Log afterUpdates(g_log.begin() + 6, g_log.end());  // skip this frame's fixed/update/late
    EXPECT_EQ(afterUpdates, (Log{"Old:disable", "Old:destroy", "Keeper:unloaded", "New:create",
                                 "New:enable", "New:loaded", "Keeper:loaded"}));
    EXPECT_EQ(w.sceneIndex(), 1);
}

TEST_F(LifecycleTest, CreationSeesTheWholeSceneAlreadyInPlace) {
    struct Finder : Component {
        Object* found = nullptr;
        void onCreate() override { found = world().find("Later"); }
    };
    w.createStaged("First").addComponent<Finder>();
    Object& later = w.createStaged("Later");
    later.addComponent<Recorder>();
    w.commitStaged();
    EXPECT_EQ(w.find("First")->getComponent<Finder>()->found, &later);
}

TEST_F(LifecycleTest, FindsActiveObjectsInSceneOrder) {
    auto& a = w.createObject("A");
    a.setTag("Star");
    auto& b = w.createObject("B");
    b.setTag("Star");
    auto& hidden = w.createObject("Hidden", &b);
    hidden.setTag("Star");
    hidden.setActive(false);
    a.addComponent<Recorder>();
    b.addComponent<Recorder>();
    hidden.addComponent<Recorder>();

    EXPECT_EQ(w.findWithTag("Star"), &a);
    EXPECT_EQ(w.findAllWithTag("Star").size(), 2u);
    EXPECT_EQ(w.find("Hidden"), nullptr);
    auto all = w.findObjectsOfType<Recorder>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0]->object(), &a);
    EXPECT_EQ(w.findObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(&w.findObjectOfType<Recorder>()->object(), &a);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
    struct Counter : Component {
        int steps = 0;
        void onFixedUpdate() override { ++steps; }
    };
    auto* c = w.createObject("A").addComponent<Counter>();
    for (int i = 0; i < 60; ++i) w.frame(1.0f / 60.0f);
    EXPECT_EQ(c->steps, 50) << "one second of 0.02 s steps";
    w.time().timeScale = 0.0f;
    for (int i = 0; i < 60; ++i) w.frame(1.0f / 60.0f);
    EXPECT_EQ(c->steps, 50) << "time scale 0 stops physics steps";
    w.time().timeScale = 1.0f;
    w.frame(1.0f);  // a long stall
    EXPECT_EQ(c->steps, 50 + w.time().maxStepsPerFrame);
}

}  // namespace
