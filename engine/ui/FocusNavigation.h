#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Button;
class Component;
class Graphic;
class Input;
class Slider;

// The keyboard's and the pads' way through the UI: one button (or slider)
// has the focus and shows it with a highlight, the directions move the
// focus to the nearest one that way, Tab and Shift+Tab go round them in
// reading order, Enter, Space or pad A click a focused button. On a focused
// slider the directions along it move its value by a tenth instead. Escape
// or pad B click the first button that takes the cancel shortcut, Escape, P
// or pad Start the first that takes the pause shortcut
// (Button::cancelShortcut, pauseShortcut).
//
// Only buttons and sliders a pointer could press take part: interactable,
// on a shown canvas, and the first thing a press at their centre meets, so
// a screen's backdrop keeps the focus off those under it; and buttons a row
// has scrolled out of their mask's window while that window is in front
// (the row's owner scrolls the focused one in). When the focused one goes
// (its screen closed), the focus goes back to the one it was on before that
// screen came up, else to the first button of what is in front
// (Button::focusFirst, else the first of the topmost canvas, until a
// focusFirst button shows there).
//
// The highlight appears with the first key or pad input that navigates and
// goes when a finger or the mouse presses, and while the player steers with
// the same keys (Input::steeringClaimed), until Tab brings it back.
class FocusNavigation {
public:
    struct Candidate {
        Button* button = nullptr;  // one of the two
        Slider* slider = nullptr;
        Rect rect;  // logical pixels, where it was laid out
        Component* target() const;
    };

    // One frame's keys and pads; `candidates` are those that may take the
    // focus, topmost canvas first, each canvas's in scene order.
    void step(const std::vector<Candidate>& candidates, const Input& input);
    // Whether this frame's step would look at the candidates at all: not
    // while nothing has the focus, no highlight shows and no navigating key
    // is down (a level played by pointer, every frame), so the ray casts
    // that find them can wait.
    bool wantsCandidates(const Input& input) const;

    Component* focused() const;      // a button or a slider
    Button* focusedButton() const;   // null on a slider
    bool highlightShown() const;
    void clear();

    // What the highlight frames: a button's target graphic, a slider's own.
    static const Graphic* graphicOf(const Component* target);
    // How the highlight is drawn around the focused one's rectangle.
    static void drawHighlight(Renderer2D& renderer, const Rect& rect);

private:
    enum class Direction { Up, Down, Left, Right };
    Component* firstOf(const std::vector<Candidate>& candidates) const;
    Component* nearest(const std::vector<Candidate>& candidates, Direction d) const;
    Component* cycled(const std::vector<Candidate>& candidates, int step) const;
    const Candidate* find(const std::vector<Candidate>& candidates, const Component* c) const;
    void setDefault(const std::vector<Candidate>& candidates);
    void moveTo(Component* c);
    bool slide(Direction d);

    Ref<Component> focused_;
    bool shown_ = false;
    bool steeringBefore_ = false;
    std::vector<Ref<Component>> covered_;  // had the focus when a screen came over them, oldest first
    bool defaulted_ = false;  // the focus came with its screen; the player has not moved it
};

}  // namespace engine
