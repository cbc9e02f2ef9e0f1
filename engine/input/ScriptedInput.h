#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Pointer, key, game-controller and app events read from a text file, for
// headless runs and scene tests.
//
// Format, one entry per line:
//
//     # a comment runs from '#' to the end of the line; blank lines are skipped
//     <frame> down <x> <y> [id]    a finger goes down
//     <frame> move <x> <y> [id]    it moves
//     <frame> up   <x> <y> [id]    it lifts
//     <frame> tap  <x> <y> [id]    down at <frame>, up at <frame> + 1
//     <frame> drag <frames> <x0> <y0> <x1> <y1> [id]
//                                  down at (x0, y0) at <frame>, then one move
//                                  per frame for <frames> frames, evenly
//                                  spaced and ending on (x1, y1), then up
//                                  there in the frame after the last move
//     <frame> key <key> [frames]   a key held from <frame> for [frames]
//                                  frames (1 when left out)
//     <frame> keydown <key>        a key goes down
//     <frame> keyup <key>          and up
//     <frame> button <button> [frames] [pad]
//                                  a game controller's button held from
//                                  <frame> for [frames] frames (1), on pad
//                                  [pad] (0)
//     <frame> buttondown <button> [pad]
//     <frame> buttonup <button> [pad]
//     <frame> stick <x> <y> [pad]  the left stick's deflection from <frame>
//                                  on, -1 to 1 on each axis, y up; 0 0 lets go
//     <frame> connect [pad]        a pad is plugged in (a pad's first button
//     <frame> disconnect [pad]     or stick line plugs it in too); unplugged
//     <frame> app <event>          the platform tells the app: focus-lost,
//                                  focus-gained, minimized, restored, hidden,
//                                  shown, background, foreground or back
//
// Keys: left, right, up, down, w, a, s, d, p, escape, enter, space, tab,
// shift. Buttons: a, b, x, y, back, start, leftshoulder, rightshoulder,
// dpup, dpdown, dpleft, dpright.
//
// The keyword may also come first ("drag 10 30 400 540 1500 540").
// <frame> counts the frames from the moment the script is handed to Input
// (Input::setScript); frame 0 is the first frame after that. Positions are
// logical pixels of the 1920 x 1080 screen, origin at the bottom-left, y up.
// [id] is the finger, 0 when left out; [pad] a pad from 0 to 7. Entries of
// one frame are applied in file order; a finger's, key's or button's down
// and up never share a frame (an up in the frame of its down takes effect
// one frame later). An app event reaches the app at the start of its frame,
// before the frame's input.
//
// Bounds: frames run from 0 to 10000000, a drag or a held key lasts 1 to
// 100000 frames and ends by frame 10000000, positions lie from -100000 to
// 100000, a script makes at most 1000000 events and is at most 16 MB. A
// value outside them is an error naming the line. A file of many bad lines
// reports its first ten and how many there are.
//
// Scripted fingers are touches, and the first of them also drives mouse
// button 0 and the mouse position, as on a phone, so game code that reads
// either sees the same input.
class ScriptedInput {
public:
    struct Entry {
        enum class Kind { Pointer, Key, Pad, App };
        long long frame = 0;
        Kind kind = Kind::Pointer;
        PointerEvent event;  // Kind::Pointer
        KeyEvent key;        // Kind::Key
        PadEvent pad;        // Kind::Pad
        platform::AppEvent app = platform::AppEvent::FocusLost;  // Kind::App
        int line = 0;  // source line, for messages
    };

    // nullptr on failure, with every malformed line in `error` as
    // "file:line: error: ...", one per line.
    static std::shared_ptr<ScriptedInput> load(const std::string& path, std::string& error);
    static std::shared_ptr<ScriptedInput> parse(std::string_view text, const std::string& name,
                                                std::string& error);

    // One event as a line of this format ("12 move 930.5 540 0"), as
    // `moonwake --record` writes them; a cancel is written as an up.
    static std::string line(long long frame, const PointerEvent& e);
    // Any event the recorder hears: "12 keydown right", "30 buttonup a 1",
    // "40 stick 0.5 -1 0", "50 connect 0", "90 app focus-lost".
    static std::string line(long long frame, const Input::RecordedEvent& e);

    const std::vector<Entry>& entries() const { return entries_; }
    // The last frame with an event; -1 for an empty script.
    long long lastFrame() const { return entries_.empty() ? -1 : entries_.back().frame; }
    long long nextFrame() const { return frame_; }
    bool finished() const { return next_ >= entries_.size(); }

    // Called by Input once per frame: queues the events of the current frame,
    // then moves on to the next one.
    void feed(Input& input);
    void rewind() {
        frame_ = 0;
        next_ = 0;
    }

private:
    std::vector<Entry> entries_;  // sorted by frame, file order within a frame
    long long frame_ = 0;
    std::size_t next_ = 0;
};

}  // namespace engine
