#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;
using Source = PointerEvent::Source;

PointerEvent touch(Kind k, float x, float y, int id = 0) { return {k, {x, y}, id, Source::Touch}; }
PointerEvent mouse(Kind k, float x, float y, int button = 0) { return {k, {x, y}, button, Source::Mouse}; }

// The frame's touches as letters in list order (B began, M moved,
// S stationary, E ended, C cancelled), each followed by its finger id.
std::string touchesOf(const Input& in) {
    std::string s;
    for (int i = 0; i < in.touchCount(); ++i) {
        const char* letters = "BMSEC";
        s += letters[static_cast<int>(in.touch(i).phase)];
        s += std::to_string(in.touch(i).fingerId);
    }
    return s;
}

// Mouse button 0: D went down (and is held), H held, U went up, - nothing.
std::string buttonOf(const Input& in) {
    std::string s;
    if (in.mouseButtonDown(0)) s += 'D';
    else if (in.mouseButton(0)) s += 'H';
    if (in.mouseButtonUp(0)) s += 'U';
    return s.empty() ? "-" : s;
}

struct Frame {
    std::vector<PointerEvent> events;
    std::string touches;
    std::string button;
};
struct SequenceCase {
    const char* name;
    std::vector<Frame> frames;
};

const SequenceCase sequenceCases[] = {
    {"a touch begins, rests, moves, rests and ends",
     {{{touch(Kind::Down, 100, 100)}, "B0", "D"},
      {{}, "S0", "H"},
      {{touch(Kind::Move, 120, 100)}, "M0", "H"},
      {{touch(Kind::Move, 120, 100)}, "S0", "H"},  // a move to where it is is no move
      {{touch(Kind::Up, 120, 100)}, "E0", "U"},
      {{}, "", "-"}}},
    {"down and up in one frame still show a Began and an Ended frame",
     {{{touch(Kind::Down, 5, 5), touch(Kind::Up, 5, 5)}, "B0", "D"},
      {{}, "E0", "U"},
      {{}, "", "-"}}},
    {"a mouse drag is also finger 0",
     {{{mouse(Kind::Move, 50, 50)}, "", "-"},
      {{mouse(Kind::Down, 50, 50)}, "B0", "D"},
      {{mouse(Kind::Move, 60, 50)}, "M0", "H"},
      {{}, "S0", "H"},
      {{mouse(Kind::Up, 60, 50)}, "E0", "U"},
      {{mouse(Kind::Move, 70, 50)}, "", "-"}}},
    {"a click inside one frame is one press over two frames",
     {{{mouse(Kind::Down, 1, 1), mouse(Kind::Up, 1, 1)}, "B0", "D"},
      {{}, "E0", "U"},
      {{}, "", "-"}}},
    {"the first finger drives the mouse; the second does not take over",
     {{{touch(Kind::Down, 10, 10, 0)}, "B0", "D"},
      {{touch(Kind::Down, 20, 20, 1)}, "S0B1", "H"},
      {{touch(Kind::Up, 10, 10, 0)}, "E0S1", "U"},
      {{touch(Kind::Move, 30, 20, 1)}, "M1", "-"},
      {{touch(Kind::Up, 30, 20, 1)}, "E1", "-"},
      {{touch(Kind::Down, 40, 40, 1)}, "B1", "D"}}},
    {"lifted and put down again in one frame: the new touch waits a frame",
     {{{touch(Kind::Down, 0, 0)}, "B0", "D"},
      {{touch(Kind::Up, 0, 0), touch(Kind::Down, 9, 9)}, "E0", "U"},
      {{}, "B0", "D"},
      {{}, "S0", "H"}}},
    {"a cancelled touch releases the mouse",
     {{{touch(Kind::Down, 0, 0)}, "B0", "D"},
      {{touch(Kind::Cancel, 0, 0)}, "C0", "U"},
      {{}, "", "-"}}},
    {"a finger while the real mouse is held is only a touch",
     {{{mouse(Kind::Down, 0, 0)}, "B0", "D"},
      {{touch(Kind::Down, 5, 5, 3)}, "S0B3", "H"},
      {{touch(Kind::Up, 5, 5, 3)}, "S0E3", "H"},
      {{mouse(Kind::Up, 0, 0)}, "E0", "U"}}},
    {"the real mouse is ignored while a finger holds button 0",
     {{{touch(Kind::Down, 0, 0, 2)}, "B2", "D"},
      {{mouse(Kind::Down, 7, 7)}, "S2", "H"},
      {{mouse(Kind::Up, 7, 7)}, "S2", "H"},
      {{touch(Kind::Up, 0, 0, 2)}, "E2", "U"}}},
    {"a finger id held by the mouse's touch is refused without holding up the rest",
     {{{mouse(Kind::Down, 0, 0)}, "B0", "D"},
      {{touch(Kind::Down, 5, 5, 0), touch(Kind::Down, 6, 6, 1)}, "S0B1", "H"},
      {{touch(Kind::Up, 5, 5, 0)}, "S0S1", "H"}}},
    {"moves and ups of fingers that never went down are ignored",
     {{{touch(Kind::Move, 1, 1, 4), touch(Kind::Up, 1, 1, 4)}, "", "-"},
      {{mouse(Kind::Up, 1, 1)}, "", "-"}}},
};

TEST(Input, PhasesAndButtonEdgesPerFrame) {
    for (const SequenceCase& c : sequenceCases) {
        SCOPED_TRACE(c.name);
        Input in;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            for (const PointerEvent& e : c.frames[f].events) in.pushPointer(e);
            in.beginFrame();
        in.beforeUpdate();
            EXPECT_EQ(touchesOf(in), c.frames[f].touches);
            EXPECT_EQ(buttonOf(in), c.frames[f].button);
        }
    }
}

TEST(Input, PositionsAndDeltas) {
    Input in;
    in.pushPointer(touch(Kind::Down, 100, 200));
    in.pushPointer(touch(Kind::Move, 110, 200));  // same frame: it begins there
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(in.touch(0).position, Vec2(110, 200));
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0));
    EXPECT_EQ(in.mousePosition(), Vec2(110, 200));

    in.pushPointer(touch(Kind::Move, 130, 190));
    in.pushPointer(touch(Kind::Move, 150, 180));  // moves of one frame add up
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(40, -20));
    EXPECT_EQ(in.pointerPosition(), Vec2(150, 180));

    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0));

    in.pushPointer(touch(Kind::Up, 160, 180));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(in.touch(0).phase, Touch::Phase::Ended);
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(10, 0));
    EXPECT_EQ(in.mousePosition(), Vec2(160, 180));  // the mouse stays where the finger left
}

TEST(Input, OtherMouseButtonsHaveEdgesButNoTouch) {
    Input in;
    in.pushPointer(mouse(Kind::Down, 0, 0, 1));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_TRUE(in.mouseButtonDown(1));
    EXPECT_FALSE(in.mouseButton(0));
    EXPECT_EQ(in.touchCount(), 0);
    in.pushPointer(mouse(Kind::Up, 0, 0, 1));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_TRUE(in.mouseButtonUp(1));
    EXPECT_FALSE(in.mouseButton(1));
    EXPECT_FALSE(in.mouseButtonDown(7));
}

// The recorder hears what took effect, in the frame it took effect: the left
// mouse button's drag as finger 0 (the hover before it and the right button
// left out), touches as they come, a down and up of one frame split over two;
// keys and pad events likewise (a stick a hair past full as full), and app
// events in the frame they come before.
TEST(Input, TheRecorderWritesWhatTookEffectAsAScript) {
    Input in;
    std::vector<std::string> lines;
    in.beginFrame();  // before the recorder: not heard
    in.setRecorder([&](long long frame, const Input::RecordedEvent& e) {
        lines.push_back(ScriptedInput::line(frame, e));
    });
    in.pushPointer(mouse(Kind::Move, 5, 5));
    in.pushPointer(mouse(Kind::Down, 10, 20));
    in.pushPointer(mouse(Kind::Down, 10, 20, 1));
    in.beginFrame();
    in.pushPointer(mouse(Kind::Move, 30.25f, 20));
    in.beginFrame();
    in.pushPointer(mouse(Kind::Up, 30.25f, 20));
    in.pushPointer(mouse(Kind::Move, 50, 50));
    in.pushPointer(touch(Kind::Down, 7, 8, 2));
    in.pushPointer(touch(Kind::Up, 7, 8, 2));
    for (int f = 0; f < 3; ++f) in.beginFrame();
    EXPECT_EQ(lines, (std::vector<std::string>{"0 down 10.0 20.0 0", "1 move 30.25 20.0 0", "2 up 30.25 20.0 0",
                                               "3 down 7.0 8.0 2", "4 up 7.0 8.0 2"}));

    lines.clear();
    in.pushKey({Key::Right, true});
    in.pushKey({Key::Right, false});
    PadEvent pad;
    pad.kind = PadEvent::Kind::Connected;
    pad.pad = 1;
    in.pushPad(pad);
    pad.kind = PadEvent::Kind::ButtonDown;
    pad.button = PadButton::Start;
    in.pushPad(pad);
    pad.kind = PadEvent::Kind::Stick;
    pad.stick = {1.00003f, -0.25f};
    in.pushPad(pad);
    in.pushAppEvent(platform::AppEvent::FocusLost);  // between frames 5 and 6
    in.beginFrame();
    in.beginFrame();
    pad.kind = PadEvent::Kind::ButtonUp;
    in.pushPad(pad);
    pad.kind = PadEvent::Kind::Disconnected;
    in.pushPad(pad);
    in.beginFrame();
    // The key's up waits a frame, and the pad's events queued behind it with it.
    EXPECT_EQ(lines, (std::vector<std::string>{"5 app focus-lost", "5 keydown right", "6 keyup right",
                                               "6 connect 1", "6 buttondown start 1", "6 stick 1.0 -0.25 1",
                                               "7 buttonup start 1", "7 disconnect 1"}));
}

TEST(Input, QuickTapsOnOneSpotCountUp) {
    World w;
    Input in;
    auto tap = [&](float x) {
        in.pushPointer(touch(Kind::Down, x, 0));
        in.pushPointer(touch(Kind::Up, x, 0));
        w.frame(0.1f);
        in.beginFrame();
        in.beforeUpdate();
        int count = in.touch(0).tapCount;
        w.frame(0.1f);
        in.beginFrame();
        in.beforeUpdate();
        return count;
    };
    EXPECT_EQ(tap(0), 1);
    EXPECT_EQ(tap(10), 2);   // 0.2 s later, 10 px away
    EXPECT_EQ(tap(500), 1);  // too far
    w.frame(1.0f);
    EXPECT_EQ(tap(500), 1);  // too late
}

TEST(Input, CurrentFallsBackToAnIdleInput) {
    {
        Input in;
        EXPECT_EQ(&input(), &in);
        in.pushPointer(touch(Kind::Down, 0, 0));
        in.beginFrame();
        in.beforeUpdate();
    }
    Input& idle = input();
    EXPECT_EQ(idle.touchCount(), 0);
    EXPECT_FALSE(idle.mouseButton(0));
    Input a;
    Input::setCurrent(nullptr);
    EXPECT_NE(&input(), &a);
    Input::setCurrent(&a);
    EXPECT_EQ(&input(), &a);
}

// ---------------------------------------------------------------- SDL events

SDL_Event fingerEvent(Uint32 type, float x, float y, SDL_TouchID touchId, SDL_FingerID finger) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touchId;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event buttonEvent(Uint32 type, int x, int y, Uint32 which, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = 0;  // no window: positions are taken as drawable pixels
    return e;
}
SDL_Event motionEvent(int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

struct Counter : Component {
    int presses = 0;
    void onPressed() override { ++presses; }
};

// A world with one pressable object under every point, and the Input.
struct PressFixture : ::testing::Test {
    World world;
    Input in;
    Counter* counter = nullptr;
    int picks = 0;
    void SetUp() override {
        counter = world.createObject("target").addComponent<Counter>();
        world.frame(0.02f);  // starts it
        in.setPickFunction([this](Vec2) {
            ++picks;
            return std::vector<Object*>{&counter->object()};
        });
    }
    void send(const SDL_Event& e, const Letterbox& lb = {}) { in.handleSdlEvent(&e, lb); }
};

TEST_F(PressFixture, TouchWithItsSyntheticMouseIsOnePress) {
    send(fingerEvent(SDL_FINGERDOWN, 0.5f, 0.5f, 7, 42));
    send(buttonEvent(SDL_MOUSEBUTTONDOWN, 960, 540, SDL_TOUCH_MOUSEID));
    send(motionEvent(970, 540, SDL_TOUCH_MOUSEID));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "B0");
    EXPECT_EQ(buttonOf(in), "D");
    EXPECT_EQ(counter->presses, 1);

    send(fingerEvent(SDL_FINGERUP, 0.5f, 0.5f, 7, 42));
    send(buttonEvent(SDL_MOUSEBUTTONUP, 960, 540, SDL_TOUCH_MOUSEID));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "E0");
    EXPECT_EQ(buttonOf(in), "U");
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(picks, 1);
}

TEST_F(PressFixture, MouseWithItsSyntheticTouchIsOnePress) {
    send(buttonEvent(SDL_MOUSEBUTTONDOWN, 100, 100, 0));
    send(fingerEvent(SDL_FINGERDOWN, 0.05f, 0.1f, SDL_MOUSE_TOUCHID, 0));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "B0");
    EXPECT_EQ(buttonOf(in), "D");
    EXPECT_EQ(counter->presses, 1);
    send(fingerEvent(SDL_FINGERUP, 0.05f, 0.1f, SDL_MOUSE_TOUCHID, 0));
    send(buttonEvent(SDL_MOUSEBUTTONUP, 100, 100, 0));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "E0");
    EXPECT_EQ(counter->presses, 1);
}

TEST_F(PressFixture, SdlFingersGetSmallReusedIds) {
    send(fingerEvent(SDL_FINGERDOWN, 0.1f, 0.1f, 7, 1001));
    send(fingerEvent(SDL_FINGERDOWN, 0.2f, 0.2f, 7, 1002));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "B0B1");
    send(fingerEvent(SDL_FINGERUP, 0.1f, 0.1f, 7, 1001));
    in.beginFrame();
        in.beforeUpdate();
    send(fingerEvent(SDL_FINGERDOWN, 0.3f, 0.3f, 7, 1003));
    send(fingerEvent(SDL_FINGERMOTION, 0.9f, 0.9f, 7, 5555));  // never went down
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "S1B0");
    EXPECT_EQ(counter->presses, 3);  // every finger that goes down presses
}

TEST_F(PressFixture, FocusLossEndsWhatIsHeld) {
    send(fingerEvent(SDL_FINGERDOWN, 0.1f, 0.1f, 7, 1));
    in.beginFrame();
        in.beforeUpdate();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(e);
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "C0");
    EXPECT_EQ(buttonOf(in), "U");
    send(fingerEvent(SDL_FINGERUP, 0.1f, 0.1f, 7, 1));  // the late up is ignored
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_EQ(touchesOf(in), "");
}

// Where one window point lands on the logical screen (bottom-left origin).
struct MapCase {
    const char* name;
    int width, height;  // drawable pixels
    Vec2 window;        // window pixels, top-left origin
    Vec2 logical;
};
const MapCase mapCases[] = {
    {"exact fit, top-left corner", 1920, 1080, {0, 0}, {0, 1080}},
    {"exact fit, centre", 1920, 1080, {960, 540}, {960, 540}},
    {"wide window: bars at the sides", 2560, 1080, {320, 1080}, {0, 0}},
    {"wide window: right edge of the picture", 2560, 1080, {2240, 0}, {1920, 1080}},
    {"wide window: in the left bar", 2560, 1080, {160, 540}, {-160, 540}},
    {"wide HiDPI window, scaled", 3840, 1620, {1920, 810}, {960, 540}},
    {"tall window: bars above and below", 1080, 1920, {0, 656.25f}, {0, 1080}},
    {"tall window: bottom-right of the picture", 1080, 1920, {1080, 1263.75f}, {1920, 0}},
    {"tall window: centre", 1080, 1920, {540, 960}, {960, 540}},
};

TEST(Input, TouchAndMouseMapThroughTheLetterbox) {
    for (const MapCase& c : mapCases) {
        SCOPED_TRACE(c.name);
        Letterbox lb;
        lb.windowWidth = c.width;
        lb.windowHeight = c.height;

        Input byTouch;
        SDL_Event f = fingerEvent(SDL_FINGERDOWN, c.window.x / c.width, c.window.y / c.height, 3, 9);
        byTouch.handleSdlEvent(&f, lb);
        byTouch.beginFrame();
        ASSERT_EQ(byTouch.touchCount(), 1);
        EXPECT_NEAR(byTouch.touch(0).position.x, c.logical.x, 0.01f);
        EXPECT_NEAR(byTouch.touch(0).position.y, c.logical.y, 0.01f);

        // Mouse positions are whole window pixels; the cases keep to those
        // where they can.
        if (c.window.x != static_cast<int>(c.window.x) || c.window.y != static_cast<int>(c.window.y))
            continue;
        Input byMouse;
        SDL_Event m = motionEvent(static_cast<int>(c.window.x), static_cast<int>(c.window.y), 0);
        byMouse.handleSdlEvent(&m, lb);
        byMouse.beginFrame();
        EXPECT_NEAR(byMouse.mousePosition().x, c.logical.x, 0.01f);
        EXPECT_NEAR(byMouse.mousePosition().y, c.logical.y, 0.01f);
    }
}

// The app measures its letterbox in window points, but a letterbox in
// drawable pixels (twice as many on a HiDPI screen) must land the mouse on the
// same spot: the mouse position is a fraction of the window either way.
TEST(Input, MouseInAWindowMapsTheSameWhateverUnitsTheLetterboxUses) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 960, 540, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    struct Case {
        const char* name;
        int width, height;  // the letterbox
        int x, y;           // the mouse, window points
        Vec2 logical;
    };
    const Case cases[] = {
        {"letterbox in points, centre", 960, 540, 480, 270, {960, 540}},
        {"letterbox in 2x pixels, centre", 1920, 1080, 480, 270, {960, 540}},
        {"letterbox in 2x pixels, near the top-left", 1920, 1080, 96, 54, {192, 972}},
        {"letterbox in points, near the top-left", 960, 540, 96, 54, {192, 972}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Letterbox lb;
        lb.windowWidth = c.width;
        lb.windowHeight = c.height;
        Input in;
        SDL_Event m{};
        m.type = SDL_MOUSEBUTTONDOWN;
        m.button.windowID = SDL_GetWindowID(win);
        m.button.button = SDL_BUTTON_LEFT;
        m.button.x = c.x;
        m.button.y = c.y;
        in.handleSdlEvent(&m, lb);
        in.beginFrame();
        EXPECT_NEAR(in.mousePosition().x, c.logical.x, 0.01f);
        EXPECT_NEAR(in.mousePosition().y, c.logical.y, 0.01f);
        ASSERT_EQ(in.touchCount(), 1);  // the click's stand-in touch is there too
        EXPECT_NEAR(in.touch(0).position.x, c.logical.x, 0.01f);
    }
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A platform that reports one tap both as a touch and as a click, neither
// marked as made from the other: still one press, whichever comes first.
TEST(Input, OneTapReportedAsBothTouchAndClickIsOnePress) {
    for (bool touchFirst : {true, false}) {
        SCOPED_TRACE(touchFirst ? "touch first" : "click first");
        World world;
        Input in;
        Counter* counter = world.createObject("target").addComponent<Counter>();
        world.frame(0.02f);
        in.setPickFunction([&](Vec2) { return std::vector<Object*>{&counter->object()}; });
        for (int tap = 0; tap < 2; ++tap) {
            if (touchFirst) {
                in.pushPointer(touch(Kind::Down, 500, 300, 0));
                in.pushPointer(mouse(Kind::Down, 500, 300));
            } else {
                in.pushPointer(mouse(Kind::Down, 500, 300));
                in.pushPointer(touch(Kind::Down, 500, 300, 0));
            }
            in.beginFrame();
            in.beforeUpdate();
            EXPECT_EQ(in.touchCount(), 1);
            EXPECT_TRUE(in.mouseButtonDown(0));
            in.pushPointer(touch(Kind::Up, 500, 300, 0));
            in.pushPointer(mouse(Kind::Up, 500, 300));
            in.beginFrame();
            in.beforeUpdate();
            EXPECT_TRUE(in.mouseButtonUp(0));
            in.beginFrame();
            in.beforeUpdate();
            EXPECT_EQ(in.touchCount(), 0);
            EXPECT_FALSE(in.mouseButton(0));
        }
        EXPECT_EQ(counter->presses, 2);
    }
}

// ---------------------------------------------------------------- presses

// A fake camera for the pick seam: a screen point becomes a world point
// through the camera's position (100 logical pixels per world unit, the
// screen centre on the camera); objects are unit squares around their
// position, topmost = smallest z.
struct FakeScene : ::testing::Test {
    World world;
    Input in;
    Vec2 camera;
    std::vector<Object*> pickable;

    Counter* add(const char* name, Vec3 at) {
        Object& o = world.createObject(name);
        o.transform().setPosition(at);
        pickable.push_back(&o);
        return o.addComponent<Counter>();
    }
    void SetUp() override {
        in.setPickFunction([this](Vec2 screen) {
            Vec2 p = camera + (screen - Vec2(960, 540)) / 100.0f;
            std::vector<Object*> hits;
            for (Object* o : pickable) {
                Vec3 c = o->transform().position();
                if (std::abs(p.x - c.x) <= 0.5f && std::abs(p.y - c.y) <= 0.5f) hits.push_back(o);
            }
            std::stable_sort(hits.begin(), hits.end(), [](Object* a, Object* b) {
                return a->transform().position().z < b->transform().position().z;
            });
            return hits;
        });
    }
    void tap(Vec2 at) {
        in.pushPointer(touch(Kind::Down, at.x, at.y));
        in.pushPointer(touch(Kind::Up, at.x, at.y));
        in.beginFrame();
        in.beforeUpdate();
        in.beginFrame();
        in.beforeUpdate();
    }
};

TEST_F(FakeScene, APressFollowsTheCamera) {
    Counter* a = add("A", {0, 0, 0});
    Counter* b = add("B", {5, 0, 0});
    world.frame(0.02f);
    tap({960, 540});
    EXPECT_EQ(a->presses, 1);
    EXPECT_EQ(b->presses, 0);
    camera = {5, 0};  // the same screen point now shows B
    tap({960, 540});
    EXPECT_EQ(a->presses, 1);
    EXPECT_EQ(b->presses, 1);
    tap({960 - 500, 540});  // and A lies 5 units to the left
    EXPECT_EQ(a->presses, 2);
}

TEST_F(FakeScene, OnlyTheTopmostObjectIsPressed) {
    Counter* back = add("back", {0, 0, 1});
    Counter* front = add("front", {0, 0, -1});
    world.frame(0.02f);
    tap({960, 540});
    EXPECT_EQ(front->presses, 1);
    EXPECT_EQ(back->presses, 0);
}

TEST_F(FakeScene, EveryEnabledStartedComponentOfTheObjectIsPressed) {
    Counter* first = add("A", {0, 0, 0});
    Counter* second = first->object().addComponent<Counter>();
    Counter* off = first->object().addComponent<Counter>();
    off->setEnabled(false);
    world.frame(0.02f);
    Counter* late = first->object().addComponent<Counter>();  // not started yet
    tap({960, 540});
    EXPECT_EQ(first->presses, 1);
    EXPECT_EQ(second->presses, 1);
    EXPECT_EQ(off->presses, 0);
    EXPECT_EQ(late->presses, 0);
    first->object().setActive(false);
    tap({960, 540});
    EXPECT_EQ(second->presses, 1);
}

TEST_F(FakeScene, UiOverThePointer) {
    Counter* a = add("A", {0, 0, 0});
    world.frame(0.02f);
    in.setUiHitTest([](Vec2 p) { return p.y < 600; });  // a bar across the lower screen
    tap({960, 540});
    EXPECT_EQ(a->presses, 1);  // presses do not look at the UI unless asked
    in.setUiBlocksPresses(true);
    tap({960, 540});
    EXPECT_EQ(a->presses, 1);
    // A panel's hold blocks as well, and outlasts the setting switched off
    // under it; a release too many changes nothing.
    in.holdUiPressBlock();
    in.setUiBlocksPresses(false);
    tap({960, 540});
    EXPECT_EQ(a->presses, 1);
    in.releaseUiPressBlock();
    in.releaseUiPressBlock();
    EXPECT_EQ(in.uiPressBlockHolds(), 0);
    tap({960, 540});
    EXPECT_EQ(a->presses, 2);
    // A panel's hold is taken and given back once, however often it is set.
    UiPressBlockHold panel;
    panel.set(true);
    panel.set(true);
    EXPECT_EQ(in.uiPressBlockHolds(), 1);
    panel.set(false);
    panel.set(false);
    EXPECT_EQ(in.uiPressBlockHolds(), 0);
    in.setUiBlocksPresses(true);

    in.pushPointer(touch(Kind::Down, 960, 700, 0));
    in.pushPointer(touch(Kind::Down, 960, 100, 1));
    in.beginFrame();
        in.beforeUpdate();
    EXPECT_FALSE(in.pointerOverUi());  // the mouse follows finger 0
    EXPECT_FALSE(in.pointerOverUi(0));
    EXPECT_TRUE(in.pointerOverUi(1));
    EXPECT_FALSE(in.pointerOverUi(5));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Everything SDL has queued, as the windowed loop hands it over.
void pumpSdl(Input& in) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) in.handleSdlEvent(&ev, Letterbox{});
}

// A pad plugged in while the game runs, through SDL's game-controller layer
// with one of SDL's virtual joysticks standing in for the hardware: its
// buttons and stick are heard, unplugging it lets go of them, and a pad
// plugged in again takes the number it had.
TEST(Input, PadsPluggedInAndOutWhileTheGameRuns) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    Input in;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    auto plug = [&] {
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        pumpSdl(in);
        in.beginFrame();
        return std::make_pair(index, j);
    };
    EXPECT_EQ(in.padCount(), 0);
    auto [index, pad] = plug();
    ASSERT_EQ(in.padCount(), 1) << "SDL_CONTROLLERDEVICEADDED was heard";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickUpdate();
    pumpSdl(in);
    in.beginFrame();
    EXPECT_TRUE(in.padButtonDown(PadButton::Start));
    EXPECT_TRUE(in.actionDown(Input::Action::Pause));
    EXPECT_NEAR(in.leftStick().x, 1.0f, 1e-3f);
    EXPECT_NEAR(in.steering().x, 1.0f, 1e-3f);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pumpSdl(in);
    in.beginFrame();
    EXPECT_EQ(in.padCount(), 0);
    EXPECT_FALSE(in.padButton(PadButton::Start)) << "an unplugged pad holds nothing";
    EXPECT_EQ(in.steering(), Vec2{});

    auto [again, pad2] = plug();
    EXPECT_EQ(in.padCount(), 1);
    SDL_JoystickSetVirtualButton(pad2, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    pumpSdl(in);
    in.beginFrame();
    EXPECT_TRUE(in.actionDown(Input::Action::Submit));
    SDL_JoystickClose(pad2);
    SDL_JoystickDetachVirtual(again);
    pumpSdl(in);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Keys from SDL: by their place on the board, repeats ignored; focus lost
// lets go of every key and button held.
TEST(Input, KeysFromSdlAndFocusLossLetsGoOfThem) {
    Input in;
    auto key = [&](Uint32 type, SDL_Scancode sc, int repeat = 0) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.scancode = sc;
        ev.key.repeat = static_cast<Uint8>(repeat);
        in.handleSdlEvent(&ev, Letterbox{});
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    in.beginFrame();
    EXPECT_TRUE(in.keyDown(Key::W));
    EXPECT_NEAR(in.steering().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(in.steering().y, 0.7071f, 1e-3f);
    key(SDL_KEYDOWN, SDL_SCANCODE_W, 1);  // the system's repeat
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(Key::W));
    EXPECT_TRUE(in.key(Key::W));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.handleSdlEvent(&lost, Letterbox{});
    in.beginFrame();
    EXPECT_FALSE(in.key(Key::W));
    EXPECT_FALSE(in.key(Key::Right));
    EXPECT_EQ(in.steering(), Vec2{});
}

}  // namespace
}  // namespace engine
