#pragma once
#include <cstdio>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/scene/Reflect.h"

// The daily calendar's singleton and clock, shared by any calendar of type
// T: the first one made is the instance and, with isSingleton, survives scene
// loads; a later copy (the menu loaded again) removes its object at once.
// Its clock starts from the device's local time and runs on with the
// frames' unscaled time, so a paused game still counts down.
template <class T>
class DailyRewardsCore : public engine::Component {
public:
    bool isSingleton = true;      // survives scene loads
    std::string errorMessage;     // handed to onInitialize when isErrorConnect is set
    bool isErrorConnect = false;  // initialisation reports an error instead of reading the calendar

    // Not scene fields.
    engine::platform::DateTime now;  // the calendar's clock, local time
    // Raised once, on the calendar's first frame: (error, errorMessage).
    engine::Event<bool, const std::string&> onInitialize;
    bool isInitialized = false;  // `now` has been set

    // The calendar: the one recorded, else the first active T in the scene,
    // else a new T on an object of its own.
    static T* instance() {
        if (T* t = _instance.get()) return t;
        engine::World& w = engine::world();
        T* found = nullptr;
        for (T* t : w.findObjectsOfType<T>())
            // Not yet created is fine: a calendar later in the scene's order.
            if (t->enabled() && !t->destroyPending() && t->object().activeInHierarchy()) {
                found = t;
                break;
            }
        if (!found) found = w.createObject("DailyRewards").template addComponent<T>();
        _instance = found;
        return found;
    }

    // The recorded calendar, or null; never makes one.
    static T* existing() { return _instance.get(); }

    void reflect(engine::Reflector& r) override {
        engine::field(r, "isSingleton", isSingleton);
        engine::field(r, "errorMessage", errorMessage);
        engine::field(r, "isErrorConnect", isErrorConnect);
    }

    void onCreate() override {
        if (T* first = _instance.get(); first && first != this) {
            duplicate = true;
            world().destroy(object());
            return;
        }
        _instance = static_cast<T*>(this);
        if (isSingleton) world().dontDestroyOnLoad(object());
    }

    void InitializeDate() {
        now = engine::platform::clock().now();
        isInitialized = true;
    }
    void RefreshTime() { now = engine::platform::clock().now(); }
    // Once a frame, by the calendar's window.
    virtual void TickTime() {
        if (isInitialized)
            now += engine::platform::TimeSpan::fromSeconds(world().time().unscaledDeltaTime);
    }

    // "hh:mm:ss" of a span shorter than a day; whole days are dropped.
    static std::string GetFormattedTime(engine::platform::TimeSpan span) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", span.hours(), span.minutes(),
                      span.seconds());
        return text;
    }

    // The app went to the background (true) or came back (false): coming
    // back reads the device's clock again, since frames stopped meanwhile.
    virtual void OnApplicationPause(bool paused) {
        if (!paused) RefreshTime();
    }

protected:
    bool isDuplicate() const { return duplicate; }
    // Reads as missing once the calendar's object is destroyed (scene 0
    // removes it), so the next menu's calendar takes over.
    inline static engine::Ref<T> _instance;

private:
    bool duplicate = false;
};
