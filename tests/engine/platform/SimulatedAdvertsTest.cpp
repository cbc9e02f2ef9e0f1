/*
 * Drives the simulated advert service through show requests, outcomes and presenters, mostly
 * inside a world whose frames run it. show() only accepts or refuses a request; the result comes
 * to the callback in a later update, on the thread that runs the frames. The fixture installs its
 * service as the global one and records what each callback received and in which frame. The last
 * tests need no world and call the service directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/AdvertsSystem.h"
#include "engine/platform/HeadlessAdPresenter.h"
#include "engine/platform/SimulatedAdverts.h"
#include "tests/fakes/LogCapture.h"

using engine::platform::Adverts;
using engine::platform::AdvertsSystem;
using engine::platform::HeadlessAdPresenter;
using engine::platform::SimulatedAdverts;
using Outcome = SimulatedAdverts::Outcome;
using Result = Adverts::Result;

namespace {

// A world whose frames run the service, as in the game; frames of 0.1 s.
class AdvertsInWorld : public testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::platform::setAdverts(&ads);
        world.addSystem<AdvertsSystem>(world);
    }
    // The service is a member of the fixture, so the global pointer has to be put back before the
    // fixture is destroyed, or it would dangle.
    void TearDown() override { engine::platform::setAdverts(previous_); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(0.1f);
    }
    // Records where and when each result came.
    Adverts::Callback recorder() {
        // The callback writes into the fixture through this, which is fine as the service holding
        // it is a member of the same fixture.
        return [this](Result r) {
            results.push_back(r);
            threads.push_back(std::this_thread::get_id());
            frameOfResult = world.time().frameCount;
        };
    }

    fakes::LogCapture log;
    SimulatedAdverts ads;
    engine::World world;
    std::vector<Result> results;
    std::vector<std::thread::id> threads;
    long long frameOfResult = -1;

private:
    Adverts* previous_ = nullptr;
};

}  // namespace

TEST_F(AdvertsInWorld, EachOutcomeReachesItsCallbackAfterAFrame) {
    struct Case {
        Outcome outcome;
        bool ready;
        Result result;
        bool plays;
    };
    // Failed and Unavailable give the same result but differ earlier: with Failed the service
    // still claims to be ready. Neither plays, so neither placement is recorded as shown.
    const Case cases[] = {
        {Outcome::Finished, true, Result::Finished, true},
        {Outcome::Skipped, true, Result::Skipped, true},
        {Outcome::Failed, true, Result::Failed, false},
        {Outcome::Unavailable, false, Result::Failed, false},
    };
    ads.initialize("1234567", false);
    for (const auto& c : cases) {
        SCOPED_TRACE(SimulatedAdverts::outcomeName(c.outcome));
        results.clear();
        threads.clear();
        ads.setOutcome(c.outcome);
        EXPECT_EQ(ads.isReady("rewardedVideo"), c.ready);

        // The list of placements grows across the rows, so each row compares against its own
        // starting size.
        const auto shownBefore = ads.shownPlacements().size();
        EXPECT_TRUE(ads.show("rewardedVideo", recorder()));
        EXPECT_TRUE(results.empty()) << "never from inside show()";
        EXPECT_EQ(ads.isShowing(), c.plays);
        EXPECT_EQ(ads.shownPlacements().size(), shownBefore + (c.plays ? 1 : 0));

        frames(1);
        ASSERT_EQ(results, std::vector<Result>{c.result});
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        EXPECT_FALSE(ads.isShowing());
        // More frames would expose a callback that is kept after delivery and called again.
        frames(3);
        EXPECT_EQ(results.size(), 1u) << "delivered once";
    }
}

TEST_F(AdvertsInWorld, AnAdvertAlreadyShowingRefusesAnotherAndItsCallbackNeverComes) {
    ads.setPresenter(std::make_unique<HeadlessAdPresenter>(1.0f));
    ads.initialize("1234567", false);
    ASSERT_TRUE(ads.show("first", recorder()));
    bool secondCalled = false;
    EXPECT_FALSE(ads.show("second", [&](Result) { secondCalled = true; }));
    // Two seconds of frames against a one-second advert: enough for the second request to surface
    // if it had been queued instead of refused.
    frames(20);
    EXPECT_EQ(results, std::vector<Result>{Result::Finished});
    EXPECT_FALSE(secondCalled);
    EXPECT_EQ(ads.shownPlacements(), std::vector<std::string>{"first"});
}

TEST_F(AdvertsInWorld, ThePresenterRunsOnUnscaledTimeWhileTheGameIsPaused) {
    ads.setPresenter(std::make_unique<HeadlessAdPresenter>(5.0f));
    ads.initialize("1234567", false);
    world.time().timeScale = 0.0f;  // the HUD pauses the game around a skip video
    frames(1);
    // The count is taken before show(), so the difference below is the number of frames the advert
    // lasted.
    const long long shownAt = world.time().frameCount;
    ASSERT_TRUE(ads.show("skipLevel", recorder()));
    frames(45);
    EXPECT_TRUE(results.empty()) << "4.5 s of the 5 s countdown";
    frames(10);
    ASSERT_EQ(results, std::vector<Result>{Result::Finished});
    // 5 s of 0.1 s frames: the result comes in the 50th frame after show(),
    // give or take the one frame in which the system first reads the clock.
    EXPECT_NEAR(static_cast<double>(frameOfResult - shownAt), 50.0, 1.0);
}

TEST_F(AdvertsInWorld, ACallbackMayShowTheNextAdvertWhichCompletesInALaterFrame) {
    ads.initialize("1234567", false);
    long long firstFrame = -1, secondFrame = -1;
    // The service has to clear its showing state and let go of the first callback before calling
    // it. Otherwise show("b") would be refused as a second advert, or would overwrite the function
    // that is still running.
    ASSERT_TRUE(ads.show("a", [&](Result) {
        firstFrame = world.time().frameCount;
        EXPECT_TRUE(ads.show("b", [&](Result) { secondFrame = world.time().frameCount; }));
        // Starting "b" from inside a callback must not complete it on the spot, so nested requests
        // cannot recurse.
        EXPECT_EQ(secondFrame, -1);
    }));
    frames(3);
    ASSERT_GE(firstFrame, 0);
    EXPECT_GT(secondFrame, firstFrame);
}

TEST_F(AdvertsInWorld, ReplacingThePresenterMidAdvertReportsFailed) {
    ads.setPresenter(std::make_unique<HeadlessAdPresenter>(10.0f));
    ads.initialize("1234567", false);
    ASSERT_TRUE(ads.show("a", recorder()));
    frames(2);
    // Only about 0.2 s of the 10 s have played. The advert is cut off here, but its Failed result
    // waits for the next frame rather than arriving inside setPresenter().
    ads.setPresenter(nullptr);
    EXPECT_TRUE(results.empty());
    frames(1);
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
}

TEST(SimulatedAdverts, NothingIsReadyBeforeInitialisationAndLaterCallsKeepTheFirst) {
    fakes::LogCapture log;
    SimulatedAdverts ads(Outcome::Finished);
    EXPECT_FALSE(ads.isReady("video"));
    std::optional<Result> got;
    // The request is accepted even before initialize(); the failure is reported through the
    // callback, so callers have one path for it.
    EXPECT_TRUE(ads.show("video", [&](Result r) { got = r; }));
    EXPECT_FALSE(got);
    // A step of zero seconds is enough, as a result that is already decided does not wait for time
    // to pass.
    ads.update(0.0f);  // driven by hand, as a system would
    EXPECT_EQ(got, Result::Failed);

    ads.initialize("1234567", false);
    ads.initialize("7654321", true);  // the shop initialises both interfaces
    EXPECT_TRUE(ads.isReady("video"));
    EXPECT_EQ(ads.gameId(), "1234567");
    EXPECT_FALSE(ads.testMode());
    // The second call changes neither the game id nor the test mode, but it is still counted.
    EXPECT_EQ(ads.initializeCalls(), 2);
}

TEST(SimulatedAdverts, ReadsTheAdsFlag) {
    struct Case {
        const char* text;
        std::optional<Outcome> outcome;
    };
    // Matching is exact: a capital letter, a trailing space or an empty text gives no outcome.
    const Case cases[] = {
        {"finished", Outcome::Finished}, {"skipped", Outcome::Skipped},
        {"failed", Outcome::Failed},     {"unavailable", Outcome::Unavailable},
        {"Finished", std::nullopt},      {"", std::nullopt},
        {"finished ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SimulatedAdverts::parseOutcome(c.text), c.outcome);
    }
}
