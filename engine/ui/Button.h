#pragma once
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

namespace engine {

class Graphic;

// A pressable widget. A click is a press and a release inside the button
// (on it or on its child widgets) by the same pointer, not broken by a drag
// of a scroll view around it. A click calls the scene's onClick list in
// order, then the code listeners in the order they were added. A button
// that is not interactable, disabled or inactive ignores clicks, but still
// keeps the pointer from the widgets under it.
//
// Its look follows its state: targetGraphic (by default the Graphic on its
// own object) is tinted normalColor, pressedColor or disabledColor, or, with
// SpriteSwap, shows pressedSprite or disabledSprite instead of its sprite.
//
// Keys and pads reach it too (see UiSystem): the focus moves between the
// buttons a pointer could press, Enter, Space or pad A clicks the focused
// one, and the shortcut keys click the first button that takes them.
class Button : public Component {
public:
    enum class Transition { None, ColorTint, SpriteSwap };

    // Scene fields.
    bool interactable = true;  // false: ignores clicks and shows disabledColor / disabledSprite
    Transition transition = Transition::ColorTint;  // how the look follows the state
    Ref<Graphic> targetGraphic;     // the graphic that changes look; empty: the one on this object
    Color normalColor{1, 1, 1, 1};  // ColorTint: the tint at rest
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};      // ColorTint: the tint while pressed
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // ColorTint: the tint while not interactable
    Asset<Sprite> pressedSprite;                     // SpriteSwap: shown while pressed
    Asset<Sprite> disabledSprite;                    // SpriteSwap: shown while not interactable
    std::vector<MethodCall> onClick;                 // called in order on each click
    bool focusFirst = false;      // keys and pads start on this button when its screen comes up
    bool cancelShortcut = false;  // Escape and pad B click it (a screen's back or close button)
    bool pauseShortcut = false;   // Escape, P and pad Start click it (opening or closing a pause)

    void reflect(Reflector& r) override;
    void onCreate() override;
    void onDisable() override;

    // Code listeners; addListener returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    void removeAllListeners();

    // Runs the click as the pointer would: nothing unless interactable and
    // active. Returns whether it ran.
    bool click();

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressed_; }

    // Engine-internal (the UI system).
    void setPressed(bool p) {
        pressed_ = p;
        updateVisuals();
    }
    void updateVisuals();

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    bool pressed_ = false;
};

std::span<const char* const> enumNames(Button::Transition);

}  // namespace engine
