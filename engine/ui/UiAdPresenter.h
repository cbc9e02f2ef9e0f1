#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/AdPresenter.h"

namespace engine {

class Button;
class Object;
class Text;
class World;

namespace platform {
class SimulatedAdverts;
}

// The simulated advert as the player sees it in a windowed run: a dark
// panel over every canvas (sortingOrder 30000) that catches every press,
// with "Advertisement", the placement's name and a countdown of unscaled
// seconds; when it reaches zero a Close button appears, and pressing it
// hides the panel and reports the outcome the simulation planned.
//
// The panel is built in the running world when the first advert begins and
// survives scene loads, so a scene change under an advert does not end it.
class UiAdPresenter : public platform::AdPresenter {
public:
    static constexpr int sortingOrder = 30000;

    explicit UiAdPresenter(float seconds = 5.0f) : seconds_(seconds) {}
    ~UiAdPresenter() override;

    void begin(const std::string& placement, platform::Adverts::Result planned,
               Closed closed) override;
    void update(float unscaledSeconds) override;
    void cancel() override;

    bool showing() const { return static_cast<bool>(closed_); }
    float remaining() const { return remaining_; }
    // The panel's root and its close button while they exist (tests press it).
    Object* panel() const;
    Button* closeButton() const;

private:
    void build(World& world);
    void close();
    void hide();

    float seconds_;
    float remaining_ = 0.0f;
    platform::Adverts::Result planned_ = platform::Adverts::Result::Finished;
    Closed closed_;
    Ref<Object> root_;
    Ref<Text> placementText_;
    Ref<Text> countdownText_;
    Ref<Object> closeObject_;
    Ref<Button> closeButton_;
};

// Makes the simulated adverts play through a UiAdPresenter (a windowed run;
// headless runs keep the presenter that closes at once). The app calls it
// after PlatformServices::start:
//     engine::installUiAdPresenter(services.adverts());
void installUiAdPresenter(platform::SimulatedAdverts& adverts, float seconds = 5.0f);

}  // namespace engine
