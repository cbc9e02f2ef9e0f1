#include "engine/ui/FocusNavigation.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

Vec2 centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// Buttons whose centres lie this close in height share a row.
constexpr float kRowTolerance = 20.0f;

constexpr float kTan30 = 0.57735f;

// Buttons remembered under screens opened over them, one per screen.
constexpr std::size_t kRemembered = 8;

// A focused slider moves by this share of its range a press.
constexpr float kSlideStep = 0.1f;

bool usable(const Component* c) {
    if (const auto* b = dynamic_cast<const Button*>(c)) return b->isInteractable();
    if (const auto* s = dynamic_cast<const Slider*>(c)) return s->isInteractable();
    return false;
}

bool namesItselfFirst(const Component* c) {
    const auto* b = dynamic_cast<const Button*>(c);
    return b && b->focusFirst;
}

}  // namespace

Component* FocusNavigation::Candidate::target() const {
    return button ? static_cast<Component*>(button) : slider;
}

Component* FocusNavigation::focused() const { return focused_.get(); }
Button* FocusNavigation::focusedButton() const { return dynamic_cast<Button*>(focused_.get()); }
bool FocusNavigation::highlightShown() const { return shown_ && focused_; }

const Graphic* FocusNavigation::graphicOf(const Component* target) {
    if (const auto* b = dynamic_cast<const Button*>(target)) return b->targetGraphic.get();
    return target ? target->object().getComponent<Graphic>() : nullptr;
}

void FocusNavigation::clear() {
    focused_.reset();
    covered_.clear();
    shown_ = false;
    defaulted_ = false;
}

void FocusNavigation::setDefault(const std::vector<Candidate>& candidates) {
    while (!covered_.empty()) {
        Component* b = covered_.back().get();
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

void FocusNavigation::moveTo(Component* c) {
    focused_ = c;
    defaulted_ = false;
}

const FocusNavigation::Candidate* FocusNavigation::find(const std::vector<Candidate>& candidates,
                                                        const Component* target) const {
    for (const Candidate& c : candidates)
        if (c.target() == target) return &c;
    return nullptr;
}

Component* FocusNavigation::firstOf(const std::vector<Candidate>& candidates) const {
    for (const Candidate& c : candidates)
        if (c.button && c.button->focusFirst) return c.button;
    return candidates.empty() ? nullptr : candidates.front().target();
}

// The closest button ahead in that direction: one in the same row (or
// column), overlapping the focused button across the way it moves, or one
// whose centre lies within 30 degrees of straight ahead. One off to the side
// counts twice the sideways gap between the two (none while they overlap,
// so a wide slider is as near as a button straight ahead), so the focus
// keeps to a row or a column when it can. With nothing that way the focus stays: a right move
// past a button that cannot be pressed does not jump a row.
Component* FocusNavigation::nearest(const std::vector<Candidate>& candidates, Direction d) const {
    const Candidate* from = find(candidates, focused_.get());
    if (!from) return nullptr;
    const Vec2 at = centre(from->rect);
    const Vec2 ahead = d == Direction::Up     ? Vec2{0, 1}
                       : d == Direction::Down ? Vec2{0, -1}
                       : d == Direction::Left ? Vec2{-1, 0}
                                              : Vec2{1, 0};
    Component* best = nullptr;
    float bestScore = 0, bestAside = 0;
    for (const Candidate& c : candidates) {
        if (&c == from) continue;
        const Vec2 v = centre(c.rect) - at;
        const float along = v.x * ahead.x + v.y * ahead.y;
        if (along < 1.0f) continue;
        const float aside = std::fabs(v.x * ahead.y - v.y * ahead.x);
        // Half the two buttons' sizes across the move: closer than that, they overlap.
        const float reach = ahead.x != 0 ? (from->rect.h + c.rect.h) * 0.5f
                                         : (from->rect.w + c.rect.w) * 0.5f;
        if (aside >= reach && aside > along * kTan30) continue;
        const float score = along + 2.0f * std::max(0.0f, aside - reach);
        // Between two as near, the one more nearly straight ahead (PLAY's
        // up: SETTINGS above its middle rather than SHOP by its edge).
        if (!best || score < bestScore - 0.5f || (score < bestScore + 0.5f && aside < bestAside)) {
            best = c.target();
            bestScore = score;
            bestAside = aside;
        }
    }
    return best;
}

// The next (or previous) button in reading order: rows from the top, each
// from the left; round from the last to the first.
Component* FocusNavigation::cycled(const std::vector<Candidate>& candidates, int step) const {
    std::vector<const Candidate*> order;
    for (const Candidate& c : candidates) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
        const Vec2 ca = centre(a->rect), cb = centre(b->rect);
        if (std::fabs(ca.y - cb.y) > kRowTolerance) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    const int n = static_cast<int>(order.size());
    for (int i = 0; i < n; ++i)
        if (order[static_cast<std::size_t>(i)]->target() == focused_.get())
            return order[static_cast<std::size_t>(((i + step) % n + n) % n)]->target();
    return n ? order.front()->target() : nullptr;
}

bool FocusNavigation::wantsCandidates(const Input& input) const {
    if (focused_ || shown_) return true;
    using A = Input::Action;
    for (A a : {A::Up, A::Down, A::Left, A::Right, A::Next, A::Previous, A::Cancel, A::Pause, A::Submit})
        if (input.actionDown(a)) return true;
    return false;
}

void FocusNavigation::step(const std::vector<Candidate>& candidates, const Input& input) {
    if (focused_ && !find(candidates, focused_.get())) {
        // Still there but out of reach: a screen came up over it, and the
        // focus comes back to it when that screen goes.
        if (focused_->isActiveAndEnabled() && usable(focused_.get())) {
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
    if (shown_ && defaulted_ && focused_ && !namesItselfFirst(focused_.get())) {
        Component* first = firstOf(candidates);
        if (namesItselfFirst(first)) focused_ = first;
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
        if (!input.actionDown(m.action) || reveal() || slide(m.direction)) continue;
        if (Component* c = nearest(candidates, m.direction)) moveTo(c);
    }
    if (input.actionDown(A::Next) && !reveal()) moveTo(cycled(candidates, 1));
    if (input.actionDown(A::Previous) && !reveal()) moveTo(cycled(candidates, -1));

    const bool cancel = input.actionDown(A::Cancel), pause = input.actionDown(A::Pause);
    if (cancel || pause) {
        for (const Candidate& c : candidates) {
            if (!c.button ||
                !((cancel && c.button->cancelShortcut) || (pause && c.button->pauseShortcut)))
                continue;
            // A key user opening a screen goes on with the keys in it.
            shown_ = true;
            c.button->click();
            return;
        }
    }
    if (input.actionDown(A::Submit)) {
        if (shown_ && focused_) {
            if (Button* b = focusedButton()) b->click();
        } else if (!steering) {
            reveal();
        }
    }
}

// A direction along a focused slider moves its value a tenth of the way
// (towards the end that way); across it, the focus moves on.
bool FocusNavigation::slide(Direction d) {
    auto* s = dynamic_cast<Slider*>(focused_.get());
    if (!s) return false;
    using D = Slider::Direction;
    const bool horizontal = s->direction == D::LeftToRight || s->direction == D::RightToLeft;
    const bool along = horizontal == (d == Direction::Left || d == Direction::Right);
    if (!along) return false;
    const bool towardsEnd = d == Direction::Right || d == Direction::Up;
    const bool reversed = s->direction == D::RightToLeft || s->direction == D::TopToBottom;
    s->setNormalizedValue(s->normalizedValue() + (towardsEnd != reversed ? kSlideStep : -kSlideStep));
    return true;
}

void FocusNavigation::drawHighlight(Renderer2D& renderer, const Rect& r) {
    // A warm frame just outside the button, over whatever it shows.
    constexpr float kGap = 8.0f, kThickness = 6.0f;
    const Rect outer{r.x - kGap - kThickness, r.y - kGap - kThickness,
                     r.w + 2 * (kGap + kThickness), r.h + 2 * (kGap + kThickness)};
    renderer.drawRectOutline(outer, Color{1.0f, 0.86f, 0.5f, 1.0f}, kThickness);
}

}  // namespace engine
