#pragma once
#include <span>
#include <string_view>

#include "engine/core/Vec.h"

namespace engine {

// The keys the game listens to, by their place on the keyboard (WASD are
// where they are on a QWERTY board, whatever the layout prints on them).
// Their names, as scripted input writes them, are enumNames(Key): "left",
// "right", "up", "down", "w", "a", "s", "d", "p", "escape", "enter",
// "space", "tab", "shift", "q", "e".
enum class Key { Left, Right, Up, Down, W, A, S, D, P, Escape, Enter, Space, Tab, Shift, Q, E, Count };
std::span<const char* const> enumNames(Key);

// A game controller's buttons in SDL's layout (A at the bottom of the four,
// B on the right). Names: "a", "b", "x", "y", "back", "start", "leftshoulder",
// "rightshoulder", "dpup", "dpdown", "dpleft", "dpright".
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
std::span<const char* const> enumNames(PadButton);

// False when `name` is not one of the names above.
bool keyFromName(std::string_view name, Key& out);
bool padButtonFromName(std::string_view name, PadButton& out);

struct KeyEvent {
    Key key = Key::Escape;
    bool down = true;
};

// One game controller's event. Pads are numbered from 0 in the order they
// were connected; a number is used again once its pad is gone.
struct PadEvent {
    enum class Kind { Connected, Disconnected, ButtonDown, ButtonUp, Stick };
    Kind kind = Kind::ButtonDown;
    int pad = 0;
    PadButton button = PadButton::A;
    Vec2 stick;  // the left stick, -1..1 on each axis, y up, dead zone not yet applied
};

// Deflection of a stick after its dead zone: nothing within `deadZone` of
// the centre, then rising smoothly to full deflection at the rim, in the
// same direction; never longer than 1.
Vec2 applyDeadZone(Vec2 raw, float deadZone);

}  // namespace engine
