#include "engine/ui/FocusNavigation.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace engine {

namespace {

Vec2 centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// Buttons whose centres lie this close in height share a row.
constexpr float kRowTolerance = 20.0f;

constexpr float kTan30 = 0.57735f;

// Buttons remembered under screens opened over them, one per screen.
constexpr std::size_t kRemembered = 8;

}  // namespace

Button* FocusNavigation::focused() const { return focused_.get(); }
bool FocusNavigation::highlightShown() const { return shown_ && focused_; }

void FocusNavigation::clear() {
    focused_.reset();
    covered_.clear();
    shown_ = false;
    defaulted_ = false;
}

void FocusNavigation::setDefault(const std::vector<Candidate>& candidates) {
    while (!covered_.empty()) {
        Button* b = covered_.back().get();
        if (b && find(candidates, b)) {
            covered_.pop_back();
            moveTo(b);
            return;
        }
        if (b && b->isActiveAndEnabled()) break;  // still covered: the screen over it starts afresh
        covered_.pop_back();
    }
    focused_ = firstOf(candidates);
    defaulted_ = true;
}

void FocusNavigation::moveTo(Button* b) {
    focused_ = b;
    defaulted_ = false;
}

const FocusNavigation::Candidate* FocusNavigation::find(const std::vector<Candidate>& candidates,
                                                        const Button* b) const {
    for (const Candidate& c : candidates)
        if (c.button == b) return &c;
    return nullptr;
}

Button* FocusNavigation::firstOf(const std::vector<Candidate>& candidates) const {
    for (const Candidate& c : candidates)
        if (c.button->focusFirst) return c.button;
    return candidates.empty() ? nullptr : candidates.front().button;
}

// The closest button ahead in that direction: one in the same row (or
// column), overlapping the focused button across the way it moves, or one
// whose centre lies within 30 degrees of straight ahead. One off to the side
// counts twice its sideways distance, so the focus keeps to a row or a
// column when it can. With nothing that way the focus stays: a right move
// past a button that cannot be pressed does not jump a row.
Button* FocusNavigation::nearest(const std::vector<Candidate>& candidates, Direction d) const {
    const Candidate* from = find(candidates, focused_.get());
    if (!from) return nullptr;
    const Vec2 at = centre(from->rect);
    const Vec2 ahead = d == Direction::Up     ? Vec2{0, 1}
                       : d == Direction::Down ? Vec2{0, -1}
                       : d == Direction::Left ? Vec2{-1, 0}
                                              : Vec2{1, 0};
    Button* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : candidates) {
        if (c.button == from->button) continue;
        const Vec2 v = centre(c.rect) - at;
        const float along = v.x * ahead.x + v.y * ahead.y;
        if (along < 1.0f) continue;
        const float aside = std::fabs(v.x * ahead.y - v.y * ahead.x);
        // Half the two buttons' sizes across the move: closer than that, they overlap.
        const float reach = ahead.x != 0 ? (from->rect.h + c.rect.h) * 0.5f
                                         : (from->rect.w + c.rect.w) * 0.5f;
        if (aside >= reach && aside > along * kTan30) continue;
        const float score = along + 2.0f * aside;
        if (!best || score < bestScore) {
            best = c.button;
            bestScore = score;
        }
    }
    return best;
}

// The next (or previous) button in reading order: rows from the top, each
// from the left; round from the last to the first.
Button* FocusNavigation::cycled(const std::vector<Candidate>& candidates, int step) const {
    std::vector<const Candidate*> order;
    for (const Candidate& c : candidates) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
        const Vec2 ca = centre(a->rect), cb = centre(b->rect);
        if (std::fabs(ca.y - cb.y) > kRowTolerance) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    const int n = static_cast<int>(order.size());
    for (int i = 0; i < n; ++i)
        if (order[static_cast<std::size_t>(i)]->button == focused_.get())
            return order[static_cast<std::size_t>(((i + step) % n + n) % n)]->button;
    return n ? order.front()->button : nullptr;
}

void FocusNavigation::step(const std::vector<Candidate>& candidates, const Input& input) {
    if (focused_ && !find(candidates, focused_.get())) {
        // Still there but out of reach: a screen came up over it, and the
        // focus comes back to it when that screen goes.
        if (focused_->isActiveAndEnabled() && focused_->isInteractable()) {
            if (covered_.size() == kRemembered) covered_.erase(covered_.begin());
            covered_.push_back(focused_);
        }
        focused_.reset();
    }

    // A finger or the mouse on the screen: the pointer drives the UI now.
    for (int i = 0; i < input.touchCount(); ++i)
        if (input.touch(i).phase == Touch::Phase::Began) shown_ = false;
    const bool steering = input.steeringClaimed();
    if (steering && !steeringBefore_) shown_ = false;
    steeringBefore_ = steering;
    // Still navigating by keys as a new screen comes up: it starts on its
    // first button. One that names itself first and shows a moment later
    // (PLAY, once the menu reveals it) takes the focus from the button that
    // had it only for want of another, as long as the player has not moved.
    if (shown_ && !focused_) setDefault(candidates);
    if (shown_ && defaulted_ && focused_ && !focused_->focusFirst) {
        Button* first = firstOf(candidates);
        if (first && first->focusFirst) focused_ = first;
    }

    // The first navigating input shows where the focus is; the next ones move it.
    auto reveal = [&] {
        if (shown_ && focused_) return false;
        shown_ = true;
        if (!focused_) setDefault(candidates);
        return true;
    };
    using A = Input::Action;
    const struct {
        A action;
        Direction direction;
    } moves[] = {{A::Up, Direction::Up},
                 {A::Down, Direction::Down},
                 {A::Left, Direction::Left},
                 {A::Right, Direction::Right}};
    for (const auto& m : moves) {
        if (!input.actionDown(m.action) || reveal()) continue;
        if (Button* b = nearest(candidates, m.direction)) moveTo(b);
    }
    if (input.actionDown(A::Next) && !reveal()) moveTo(cycled(candidates, 1));
    if (input.actionDown(A::Previous) && !reveal()) moveTo(cycled(candidates, -1));

    const bool cancel = input.actionDown(A::Cancel), pause = input.actionDown(A::Pause);
    if (cancel || pause) {
        for (const Candidate& c : candidates) {
            if (!((cancel && c.button->cancelShortcut) || (pause && c.button->pauseShortcut)))
                continue;
            // A key user opening a screen goes on with the keys in it.
            shown_ = true;
            c.button->click();
            return;
        }
    }
    if (input.actionDown(A::Submit)) {
        if (shown_ && focused_)
            focused_->click();
        else if (!steering)
            reveal();
    }
}

void FocusNavigation::drawHighlight(Renderer2D& renderer, const Rect& r) {
    // A warm frame just outside the button, over whatever it shows.
    constexpr float kGap = 8.0f, kThickness = 6.0f;
    const Rect outer{r.x - kGap - kThickness, r.y - kGap - kThickness,
                     r.w + 2 * (kGap + kThickness), r.h + 2 * (kGap + kThickness)};
    renderer.drawRectOutline(outer, Color{1.0f, 0.86f, 0.5f, 1.0f}, kThickness);
}

}  // namespace engine
