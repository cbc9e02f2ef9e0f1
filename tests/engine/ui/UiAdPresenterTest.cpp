/*
 * Plays simulated adverts through the UI presenter and checks what the player sees and what the
 * game is told. AdvertWorld loads a game screen with one button, and its show() stores the
 * callback's answer in `result`. The usual path is to show an advert, step frames until the
 * countdown is over, tap the centre of the close button and step once more before reading
 * `result`. Hits on the probe tell whether a press got through to the game screen.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/platform/AdvertsSystem.h"
#include "engine/platform/SimulatedAdverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiAdPresenter.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::platform::Adverts;
using engine::platform::SimulatedAdverts;

namespace {

// A game screen with a button, and simulated adverts whose panel counts 2
// seconds down. The adverts run at the start of each frame, as in the game.
struct AdvertWorld : UiWorld {
    SimulatedAdverts adverts;
    engine::UiAdPresenter* presenter = nullptr;
    std::optional<Adverts::Result> result;
    Probe* probe = nullptr;

    explicit AdvertWorld(SimulatedAdverts::Outcome outcome) : adverts(outcome) {
        // Installing comes first: presenter() has to hand back the UiAdPresenter, because the
        // static_cast below does not check the type.
        engine::installUiAdPresenter(adverts, 2.0f);
        presenter = static_cast<engine::UiAdPresenter*>(&adverts.presenter());
        world.addSystem<engine::platform::AdvertsSystem>(world, &adverts);
        const std::string b = widget(
            "Button", {300, 300}, {200, 100},
            R"({ "type": "Image" }, { "type": "Button", "onClick": [)" + clickTo("hit") + "] }");
        // Order 100 is what the advert's panel has to beat: a test expects it to take presses
        // aimed at this canvas.
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Screen", 100, b)), "");
        probe = &get<Probe>("Game");
        adverts.initialize("1234567", false);
        step();
    }
    void show() {
        // The callback keeps `this`, so the world must stay where it was built until the result
        // has come.
        ASSERT_TRUE(adverts.show("rewardedVideo", [this](Adverts::Result r) { result = r; }));
    }
    engine::Vec2 closeAt() {
        // Lays the canvases out now, so that the rectangle read next is current without running a
        // frame.
        engine::Canvas::forceUpdateCanvases();
        const engine::Rect& r =
            presenter->closeButton()->object().getComponent<engine::RectLayout>()->screenRect();
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
};

}  // namespace

TEST(UiAdPresenter, CountsDownOnRealTimeThenClosesWithThePlannedOutcome) {
    for (auto outcome : {SimulatedAdverts::Outcome::Finished, SimulatedAdverts::Outcome::Skipped}) {
        SCOPED_TRACE(SimulatedAdverts::outcomeName(outcome));
        AdvertWorld s(outcome);
        s.world.time().timeScale = 0.0f;  // the game pauses around an advert
        s.show();
        s.step();
        ASSERT_NE(s.presenter->panel(), nullptr);
        EXPECT_TRUE(s.presenter->panel()->activeInHierarchy());
        EXPECT_FALSE(s.presenter->closeButton()->object().activeSelf())
            << "no close before the end";

        // Presses on the screen under the panel reach nothing.
        s.tap({300, 300});
        EXPECT_EQ(s.probe->hits, 0);
        EXPECT_TRUE(s.input->pointerOverUi(engine::Input::mousePointer));

        // With the frame after show() and the two of the tap, this makes 123 frames of 1/60 s, or
        // 2.05 s: just past the 2 second countdown.
        s.step(60);  // about two seconds of real time
        s.step(60);
        ASSERT_TRUE(s.presenter->closeButton()->object().activeInHierarchy());
        EXPECT_FALSE(s.result.has_value()) << "it waits for the player";
        s.tap(s.closeAt());
        s.step();
        ASSERT_TRUE(s.result.has_value());
        EXPECT_EQ(*s.result, outcome == SimulatedAdverts::Outcome::Finished
                                 ? Adverts::Result::Finished
                                 : Adverts::Result::Skipped);
        EXPECT_FALSE(s.presenter->panel()->activeSelf());
        EXPECT_FALSE(s.adverts.isShowing());

        // The screen works again.
        s.tap({300, 300});
        EXPECT_EQ(s.probe->hits, 1);
    }
}

TEST(UiAdPresenter, SurvivesASceneLoadAndCanBeShownAgain) {
    AdvertWorld s(SimulatedAdverts::Outcome::Finished);
    s.show();
    s.step();
    engine::Object* panel = s.presenter->panel();
    s.world.destroy(s.object("Screen"));  // the scene goes; the advert stays
    // 131 frames since show(), about 2.18 s, so the close button is up. An unchanged panel pointer
    // then means the panel was kept, not rebuilt.
    s.step(130);
    ASSERT_EQ(s.presenter->panel(), panel);
    s.tap(s.closeAt());
    s.step();
    ASSERT_TRUE(s.result.has_value());

    s.result.reset();
    s.show();
    s.step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(s.presenter->closeButton()->object().activeSelf()) << "a fresh countdown";
}

TEST(UiAdPresenter, CancelHidesWithoutAResult) {
    AdvertWorld s(SimulatedAdverts::Outcome::Finished);
    s.show();
    s.step();
    // The checks after this look the panel up by name in the world, since the presenter may no
    // longer be used.
    s.adverts.setPresenter(nullptr);  // replaced: the playing advert is cancelled
    s.step(2);
    ASSERT_TRUE(s.result.has_value());
    EXPECT_EQ(*s.result, Adverts::Result::Failed) << "the service reports the cancelled advert";
    EXPECT_EQ(s.world.find("Advertisement Overlay"), nullptr)
        << "its panel went with the presenter";
}
