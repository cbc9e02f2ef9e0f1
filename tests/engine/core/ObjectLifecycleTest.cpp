#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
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

// Rearranges the tree from inside a hook: `action` runs when `hook` fires.
class Rearranger : public Component {
public:
    std::string hook;
    std::function<void(Object&)> action;
    void fire(const char* h) {
        if (hook == h && action) action(object());
    }
    void onCreate() override { fire("create"); }
    void onDisable() override { fire("disable"); }
    void onUpdate() override { fire("update"); }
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
        {"in enable: never started", "enable", {"A:create", "A:enable", "A:disable", "A:destroy"}},
        {"in a physics step: no update",
         "fixed",
         {"A:create", "A:enable", "A:start", "A:fixed", "A:disable", "A:destroy"}},
        {"in update: no late update",
         "update",
         {"A:create", "A:enable", "A:start", "A:fixed", "A:update", "A:disable", "A:destroy"}},
        {"in late update: gone before the next frame",
         "late",
         {"A:create", "A:enable", "A:start", "A:fixed", "A:update", "A:late", "A:disable",
          "A:destroy"}},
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

TEST_F(LifecycleTest, DelayedDestroyWaitsOnGameTime) {
    auto& o = w.createObject("A");
    Ref<Object> ref = &o;
    w.destroy(o, 0.05f);
    w.time().timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) w.frame(kStep);
    EXPECT_TRUE(ref) << "no game time passes at time scale 0";
    w.time().timeScale = 1.0f;
    for (int i = 0; i < 3; ++i) w.frame(kStep);
    EXPECT_FALSE(ref);
}

// One component destroys another object while the frame walks the
// components: the victim, later in scene order, takes no further part in
// that walk, and the ones after it still run.
TEST_F(LifecycleTest, DestroyWhileTheFrameWalksTheComponents) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "destroyImmediate" : "destroy");
        World world;
        g_log.clear();
        auto& killer = world.createObject("K");
        auto& victim = world.createObject("V");
        victim.addComponent<Recorder>();
        world.createObject("C").addComponent<Recorder>();
        auto* r = killer.addComponent<Rearranger>();
        Ref<Object> v = &victim;
        r->hook = "update";
        r->action = [&world, v, immediate](Object&) {
            if (!v) return;
            if (immediate)
                world.destroyImmediate(*v);
            else
                world.destroy(*v);
        };
        world.frame(kStep);
        EXPECT_FALSE(v);
        Log expected{"V:create", "V:enable", "C:create", "C:enable", "V:start",
                     "C:start",  "V:fixed",  "C:fixed",  "C:update", "C:late"};
        // At once, or at the sweep that ends the update walk.
        expected.insert(expected.begin() + (immediate ? 8 : 9), {"V:disable", "V:destroy"});
        EXPECT_EQ(g_log, expected);
    }
}

// Hooks that move or destroy objects while a tree is being activated or
// deactivated must not make the walk skip the siblings that come after.
struct RearrangeCase {
    const char* name;
    const char* hook;                     // on "P/A"
    std::function<void(Object&)> action;  // run on "P/A" from that hook
    bool deactivateParent;                // then switch "P" off
    Log expected;                         // hooks of "P/B" over one frame
    bool bActive;
};

TEST_F(LifecycleTest, HooksThatRearrangeTheTreeLeaveNoSiblingBehind) {
    const RearrangeCase cases[] = {
        {"a child moves itself to the root on create",
         "create",
         [](Object& a) { a.setParent(nullptr); },
         false,
         {"B:create", "B:enable", "B:start", "B:fixed", "B:update", "B:late"},
         true},
        {"a child destroys itself at once on create",
         "create",
         [](Object& a) { a.world().destroyImmediate(a); },
         false,
         {"B:create", "B:enable", "B:start", "B:fixed", "B:update", "B:late"},
         true},
        {"a child moves itself to the root as its parent goes inactive",
         "disable",
         [](Object& a) { a.setParent(nullptr); },
         true,
         {"B:create", "B:enable", "B:disable"},
         false},
        {"a child destroys itself at once as its parent goes inactive",
         "disable",
         [](Object& a) { a.world().destroyImmediate(a); },
         true,
         {"B:create", "B:enable", "B:disable"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        g_log.clear();
        auto& p = world.createStaged("P");
        auto& a = world.createStaged("A", &p);
        auto* r = a.addComponent<Rearranger>();
        r->hook = c.hook;
        r->action = c.action;
        auto& b = world.createStaged("B", &p);
        b.addComponent<Recorder>();
        world.commitStaged();
        if (c.deactivateParent) p.setActive(false);
        world.frame(kStep);
        EXPECT_EQ(g_log, c.expected);
        EXPECT_EQ(b.activeInHierarchy(), c.bActive);
    }
}

TEST_F(LifecycleTest, AHandleNeverReachesTheObjectThatReusesItsSlot) {
    auto& old = w.createObject("Old");
    Ref<Object> stale = &old;
    Ref<Recorder> staleComponent = old.addComponent<Recorder>();
    w.destroyImmediate(old);
    w.frame(kStep);  // frees it, so its slots go back to the table
    std::vector<Object*> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(&w.createObject("New"));
    for (Object* o : fresh) o->addComponent<Recorder>();
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_FALSE(staleComponent);
    Ref<Object> now = fresh.front();
    EXPECT_EQ(now.get(), fresh.front());
    EXPECT_FALSE(stale == now);
}

// Two more worlds alive at once, the older dropped first (a test making its
// next game before letting go of the last): the older one's components are
// torn down in their own world, and once both are gone the world current
// before them is current again, not a freed one.
TEST_F(LifecycleTest, WorldsDroppedOutOfOrderLeaveNoFreedWorldCurrent) {
    auto older = std::make_unique<World>();
    World* const olderWorld = older.get();
    World* seenInTeardown = nullptr;
    auto* r = older->createObject("Old").addComponent<Rearranger>();
    r->hook = "disable";
    r->action = [&](Object&) { seenInTeardown = World::tryCurrent(); };
    auto newer = std::make_unique<World>();
    EXPECT_EQ(World::tryCurrent(), newer.get());
    older.reset();
    EXPECT_EQ(seenInTeardown, olderWorld);
    EXPECT_EQ(World::tryCurrent(), newer.get());
    newer.reset();
    EXPECT_EQ(World::tryCurrent(), &w);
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

// The game manager's rule: the first copy survives scene loads; a copy made
// when its scene loads again removes itself on creation and takes no part.
struct Single : Recorder {
    static inline Single* instance = nullptr;
    void onCreate() override {
        Recorder::onCreate();
        if (instance && instance != this) {
            world().destroy(object());
            return;
        }
        instance = this;
        world().dontDestroyOnLoad(object());
    }
    void onDestroy() override {
        Recorder::onDestroy();
        if (instance == this) instance = nullptr;
    }
};

TEST_F(LifecycleTest, ASecondCopyOfASurvivorRemovesItselfOnCreation) {
    CodeScenes scenes;
    scenes.builders.push_back([](World& w) { w.createStaged("GM").addComponent<Single>(); });
    scenes.builders.push_back([](World& w) { w.createStaged("Menu"); });
    w.setSceneSource(&scenes);
    ASSERT_TRUE(w.loadSceneNow(0));
    Single* first = Single::instance;
    w.loadScene(1);
    w.frame(kStep);
    g_log.clear();
    w.loadScene(0);
    w.frame(kStep);
    EXPECT_EQ(Single::instance, first);
    EXPECT_EQ(w.findObjectsOfType<Single>().size(), 1u);
    EXPECT_EQ(w.persistentRoots().size(), 1u);
    // This frame's own calls of the survivor, then the load.
    EXPECT_EQ(g_log, (Log{"GM:fixed", "GM:update", "GM:late", "GM:unloaded", "GM:create",
                          "GM:loaded", "GM:destroy"}));
    w.frame(kStep);
    EXPECT_EQ(w.find("GM")->getComponent<Single>(), first);
    Single::instance = nullptr;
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

TEST_F(LifecycleTest, RootsKeepSceneOrderWhateverOrderTheyGoIn) {
    // Roots leave gaps behind when they go, closed up now and then: the
    // order of the rest, and of roots added later, must come through.
    std::vector<std::string> expected, survivors;
    std::vector<Object*> roots;
    for (int i = 0; i < 100; ++i) {
        expected.push_back("R" + std::to_string(i));
        roots.push_back(&w.createObject(expected.back()));
    }
    auto names = [&] {
        std::vector<std::string> out;
        w.walk(false, [&](Object& o) {
            out.push_back(o.name());
            return true;
        });
        return out;
    };
    auto listed = [&] {
        std::vector<std::string> out;
        for (const auto& r : w.sceneRoots()) out.push_back(r->name());
        return out;
    };
    auto gone = [&](int i) {
        expected.erase(std::find(expected.begin(), expected.end(), "R" + std::to_string(i)));
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"every third, at the next sweep",
         [&] {
             for (int i = 0; i < 100; i += 3) {
                 w.destroy(*roots[i]);
                 gone(i);
             }
             w.frame(0.0f);
         }},
        {"now, from the front",
         [&] {
             for (int i = 1; i < 60; ++i) {
                 if (i % 3 == 0) continue;
                 w.destroyImmediate(*roots[i]);
                 gone(i);
             }
         }},
        {"the last one (R99 went with every third)",
         [&] {
             w.destroyImmediate(*roots[98]);
             gone(98);
         }},
        {"new roots go last",
         [&] {
             for (const char* n : {"New 1", "New 2"}) {
                 w.createObject(n);
                 expected.push_back(n);
             }
         }},
        {"a root made a child and a root again goes last",
         [&] {
             roots[61]->setParent(roots[62]);
             roots[61]->setParent(nullptr);
             gone(61);
             expected.push_back("R61");
         }},
        {"one from the middle survives scene loads",
         [&] {
             w.dontDestroyOnLoad(*roots[70]);
             gone(70);
             survivors.push_back("R70");
         }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        std::vector<std::string> all = expected;
        all.insert(all.end(), survivors.begin(), survivors.end());
        EXPECT_EQ(names(), all) << "the scene's roots, then the survivors";
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(w.sceneRoots().size(), expected.size());
        EXPECT_EQ(w.sceneRoots().back()->name(), expected.back());
    }
    EXPECT_EQ(w.find("R0"), nullptr);
    EXPECT_EQ(w.find("R97"), roots[97]);
}

// Copies added as roots and trees that go are followed in the list of
// components without walking the scene again; whatever the mix, the frame's
// passes must call the components in scene order, and the list must be the
// one a walk of the scene gives.
TEST_F(LifecycleTest, PassesFollowSceneOrderThroughCopiesAndDestroys) {
    // What a frame's updates should be: every enabled Recorder of an active
    // object, in scene order as the frame begins, less those whose object
    // a sweep removed before the updates.
    auto beforeTheFrame = [&] {
        std::vector<Ref<Object>> out;
        w.walk(false, [&](Object& o) {
            for (std::size_t i = 0; i < o.componentCount(); ++i)
                if (auto* r = dynamic_cast<Recorder*>(o.component(i)); r && r->isActiveAndEnabled())
                    out.emplace_back(&o);
            return true;
        });
        return out;
    };
    auto listedInSceneOrder = [&] {
        std::vector<Component*> walked, listed;
        w.walk(true, [&](Object& o) {
            for (std::size_t i = 0; i < o.componentCount(); ++i) walked.push_back(o.component(i));
            return true;
        });
        for (Component* c : w.componentsInSceneOrder())
            if (c) listed.push_back(c);
        return listed == walked;
    };
    int copies = 0;
    // A staged root with a child, committed as a template copy is; an idle
    // component (no per-frame hooks) beside the recorders.
    auto copy = [&] {
        const std::string name = "Copy" + std::to_string(copies++);
        Object& root = w.createStaged(name);
        root.addComponent<Component>();
        root.addComponent<Recorder>();
        w.createStaged(name + "/Child", &root).addComponent<Recorder>();
        w.commitStaged();
        return &root;
    };
    auto& keeper = w.createObject("Keeper");
    keeper.addComponent<Recorder>();
    w.dontDestroyOnLoad(keeper);
    std::vector<Object*> roots;
    for (int i = 0; i < 6; ++i) roots.push_back(copy());
    // A copy whose creation copies another and destroys an older root.
    auto& maker = w.createStaged("Maker");
    auto* r = maker.addComponent<Rearranger>();
    r->hook = "create";
    r->action = [&](Object&) {
        copy();
        w.destroy(*roots[1]);
    };
    maker.addComponent<Recorder>();
    w.commitStaged();

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"copies and a copy made while committing", [] {}},
        {"destroyed at the next sweep, now, and later",
         [&] {
             w.destroy(*roots[0]);
             w.destroyImmediate(*roots[2]);
             w.destroy(*roots[3], 0.03f);
             roots[4]->child(0)->setActive(false);
         }},
        {"one component and one child destroyed",
         [&] {
             w.destroy(*roots[5]->component(1));
             w.destroyImmediate(*roots[4]->child(0));
         }},
        {"many copies come and go (the list closes up)",
         [&] {
             std::vector<Object*> made;
             for (int i = 0; i < 40; ++i) made.push_back(copy());
             for (int i = 0; i < 40; ++i)
                 if (i % 5 != 2) w.destroy(*made[static_cast<std::size_t>(i)]);
         }},
        {"a copy made and a root destroyed from inside the updates",
         [&] {
             auto& hook = w.createStaged("Hook");
             auto* h = hook.addComponent<Rearranger>();
             h->hook = "update";
             h->action = [&](Object& self) {
                 copy();
                 w.destroyImmediate(self);
             };
             w.commitStaged();
         }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        for (int f = 0; f < 3; ++f) {
            const std::vector<Ref<Object>> before = beforeTheFrame();
            g_log.clear();
            w.frame(kStep);
            Log updates, expected;
            for (const std::string& e : g_log)
                if (e.ends_with(":update")) updates.push_back(e);
            // The frame's own changes (the hook's copy) take part from the next one.
            for (const Ref<Object>& o : before)
                if (o) expected.push_back(o->name() + ":update");
            EXPECT_EQ(updates, expected) << "frame " << f;
            EXPECT_TRUE(listedInSceneOrder()) << "frame " << f;
        }
    }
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

// A scene's physics steps fall on the same frames however it was reached:
// what the scene before it left of a step is not carried into it. (With
// 1/60 s frames and 0.02 s steps, carried time moves every step a frame.)
TEST_F(LifecycleTest, ASceneStepsTheSameAfterAnotherSceneAsOnItsOwn) {
    struct Counter : Component {
        std::vector<int>* steps = nullptr;
        void onFixedUpdate() override { ++steps->back(); }
        void onLateUpdate() override { steps->push_back(0); }
    };
    auto stepsOfLevel = [](int framesBefore) {
        std::vector<int> steps{0};
        CodeScenes scenes;
        scenes.builders.push_back([](World&) {});
        scenes.builders.push_back([&steps](World& w) { w.createStaged("L").addComponent<Counter>()->steps = &steps; });
        World world;
        world.setSceneSource(&scenes);
        EXPECT_TRUE(world.loadSceneNow(framesBefore ? 0 : 1));
        for (int i = 0; i < framesBefore; ++i) world.frame(1.0f / 60.0f);
        if (framesBefore) {
            world.loadScene(1);
            world.frame(1.0f / 60.0f);
        }
        steps.assign(1, 0);
        for (int i = 0; i < 12; ++i) world.frame(1.0f / 60.0f);
        steps.pop_back();
        return steps;
    };
    const std::vector<int> alone = stepsOfLevel(0);
    EXPECT_EQ(std::accumulate(alone.begin(), alone.end(), 0), 10) << "0.2 s of 0.02 s steps";
    for (int before : {1, 2, 3, 4}) EXPECT_EQ(stepsOfLevel(before), alone) << before << " frames before";
}

}  // namespace
