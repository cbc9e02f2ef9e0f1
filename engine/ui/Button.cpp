/*
 * Runs a button's clicks and keeps its graphic in step with its state. A click passes the
 * isInteractable() gate, then runs the onClick calls and after them the code listeners. The look
 * is derived in updateVisuals() from pressed_, interactable and transition. setPressed() refreshes
 * it, but writing a public field such as interactable does not: that takes a call of
 * updateVisuals().
 */
#include "engine/ui/Button.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLog.h"

namespace engine {

namespace {
// Kept in the order of Transition's enumerators, so entry 1 names ColorTint.
constexpr std::array<const char*, 3> kTransitionNames{"None", "ColorTint", "SpriteSwap"};
}  // namespace

std::span<const char* const> enumNames(Button::Transition) { return kTransitionNames; }

void Button::reflect(Reflector& r) {
    field(r, "interactable", interactable);
    field(r, "transition", transition);
    field(r, "targetGraphic", targetGraphic);
    field(r, "normalColor", normalColor);
    field(r, "pressedColor", pressedColor);
    field(r, "disabledColor", disabledColor);
    field(r, "pressedSprite", pressedSprite);
    field(r, "disabledSprite", disabledSprite);
    field(r, "onClick", onClick);
    field(r, "focusFirst", focusFirst);
    field(r, "cancelShortcut", cancelShortcut);
    field(r, "pauseShortcut", pauseShortcut);
}

void Button::onCreate() {
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

// Drops a press in progress, so the button comes back unpressed; the graphic is not touched until
// updateVisuals() runs.
void Button::onDisable() { pressed_ = false; }

int Button::addListener(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Button::removeListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::removeAllListeners() { listeners_.clear(); }

bool Button::click() {
    if (!isInteractable()) return false;
    // A handler may destroy this button or change the lists: work on copies
    // and stop touching members once the button is gone.
    Ref<Button> self = this;
    const std::vector<MethodCall> calls = onClick;
    const std::vector<Listener> listeners = listeners_;
    for (const MethodCall& call : calls) {
        std::string error;
        if (!invoke(call, &error)) ui_log::warnOnce("button \"" + object().name() + "\": " + error);
        if (!self) return true;
    }
    // Reads only the local copy, so a listener may destroy the button; one removed during this
    // click still runs.
    for (const Listener& l : listeners)
        if (l.fn) l.fn();
    return true;
}

void Button::updateVisuals() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Only the field counts here: an inactive button with interactable set keeps its normal tint.
    // Disabled outranks pressed.
    const bool disabled = !interactable;
    if (transition == Transition::ColorTint) {
        g->setStateTint(disabled ? disabledColor : pressed_ ? pressedColor : normalColor);
    } else {
        g->setStateTint({});
    }
    if (auto* image = dynamic_cast<Image*>(g)) {
        std::shared_ptr<Sprite> swap;
        if (transition == Transition::SpriteSwap) {
            if (disabled && disabledSprite)
                swap = std::static_pointer_cast<Sprite>(disabledSprite.data);
            else if (!disabled && pressed_ && pressedSprite)
                swap = std::static_pointer_cast<Sprite>(pressedSprite.data);
        }
        // Passed on even when null, so a sprite set for an earlier state is replaced.
        image->setOverrideSprite(std::move(swap));
    }
}

}  // namespace engine
