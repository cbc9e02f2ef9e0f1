#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationClip.h"

// An animation state machine, read from a JSON file (asset kind "animation";
// a scene writes "animations/Cover" for content/animations/Cover.anim.json).
// A complete example (a test parses it, so it stays valid):
//
// {
//   "format": 1,
//   "parameters": [
//     { "name": "cover", "type": "trigger" },
//     { "name": "open", "type": "bool", "default": false },
//     { "name": "stars", "type": "int", "default": 0 },
//     { "name": "blend", "type": "float", "default": 0.5 }
//   ],
//   "clips": {
//     "CoverIn": {
//       "length": 1.0,
//       "loop": false,
//       "curves": [
//         { "property": "position",
//           "keys": [ { "time": 0, "value": [-20, 0] }, { "time": 1, "value": [0, 0] } ] },
//         { "path": "Shade", "property": "alpha", "interpolation": "smooth",
//           "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] },
//         { "path": "Shade/Spinner", "property": "active",
//           "keys": [ { "time": 0, "value": false }, { "time": 0.5, "value": true } ] },
//         { "path": "Shade/Spinner", "property": "sprite",
//           "keys": [ { "time": 0, "value": "ui/spin_0" }, { "time": 0.1, "value": "ui/spin_1" } ] }
//       ],
//       "events": [
//         { "time": 0.5, "method": "playSound", "argument": "Whoosh" },
//         { "time": 1.0, "method": "loadLevel" }
//       ]
//     }
//   },
//   "layers": [
//     { "name": "Base",
//       "defaultState": "Idle",
//       "states": [
//         { "name": "Idle" },
//         { "name": "Cover", "clip": "CoverIn", "speed": 1 },
//         { "name": "Pulse", "clip": { "length": 0.5, "loop": true, "curves": [
//           { "property": "scale", "interpolation": "smooth",
//             "keys": [ { "time": 0, "value": [1, 1] }, { "time": 0.25, "value": [1.1, 1.1] },
//                       { "time": 0.5, "value": [1, 1] } ] } ] } }
//       ],
//       "transitions": [
//         { "from": "Idle", "to": "Cover", "conditions": [ { "parameter": "cover" } ] },
//         { "from": "Cover", "to": "Pulse", "exitTime": 1.0 },
//         { "from": "Any State", "to": "Idle", "duration": 0.25,
//           "conditions": [ { "parameter": "open", "equals": false },
//                           { "parameter": "stars", "greater": 2 } ] }
//       ] },
//     { "name": "Glow", "weight": 0.5,
//       "states": [ { "name": "Off" } ] }
//   ]
// }
//
// The file. "format" (required) is 1. "parameters" (optional) declares
// each parameter's "name", "type" (trigger, bool, int or float) and
// "default" (false / 0 when left out; triggers have none). "clips"
// (optional) names clips that states share. "layers" (required, at least
// one) are run in order; each has a "name", its "states" (at least one),
// its "transitions", a "defaultState" (default: the first state) and a
// "weight" in 0..1 (default 1) with which it blends over the layers before
// it (the first layer always counts fully). A state has a "name", an
// optional "clip" (a name from "clips" or a clip object; without one the
// state holds still) and a "speed" (default 1, not negative). Unknown
// fields are refused, so a typo does not go unnoticed.
//
// Clips. "length" in seconds (default: the time of the last key or event),
// "loop" (default false), "curves" and "events". Past its end a clip that
// does not loop holds its last values.
//
// Curves. "path" (default "") names a child of the animator's object, "A/B"
// for a grandchild. "property" is one of position, scale (values [x, y] or
// [x, y, z]; only the axes given are animated), position.x/.y/.z,
// scale.x/.y/.z, rotation (degrees), color ([r, g, b] or [r, g, b, a], of
// the target's SpriteRenderer or ColorTarget component), color.r/.g/.b/.a,
// alpha (same as color.a), active (true/false, a step) and sprite (sprite
// paths, a flip-book). Positions, scales and rotation are local to the
// parent. "interpolation" is linear (default), constant or smooth. Keys are
// given in time order.
//
// Events call a method by name on every component of the animator's object
// that has it (methods registered with ComponentRegistry), with the optional
// "argument" (true/false, a number or a text). An event fires once each time
// the clip's time passes it: on every pass of a looping clip, once for a
// non-looping one; an event at time 0 fires when the state is entered.
//
// Transitions. "from" is a state or "Any State" (checked first, in file
// order, then the current state's own, in file order); the first whose
// conditions all hold is taken, one per layer per frame. Conditions:
//   trigger:     { "parameter": "cover" }                    set
//   bool:        { "parameter": "open", "equals": true }     ("equals" defaults to true)
//   int / float: { "parameter": "stars", "greater": 2 }      or "less", "equals", "notEquals"
// A trigger stays set until a transition that tests it is taken (which
// clears it) or until it is reset. "exitTime" (normalised: 1 = the end of
// the clip's first pass) also makes the transition wait for that time; for
// a looping clip an exit time below 1 is met once per pass, when the pass
// crosses it. A state without a clip meets any exit time at once.
// "hasExitTime" may be given as false to keep an "exitTime" written but
// unused. "duration" (seconds, default 0 = instant) crossfades positions,
// scales, rotations and colours from the old state to the new one; no other
// transition is taken during the fade. "offset" is the normalised time the
// new state starts at (default 0). A transition from "Any State" does not
// restart the state it leads to unless "canTransitionToSelf" is true.
namespace engine {

class AnimatorController {
public:
    static constexpr const char* assetKind = "animation";

    struct Parameter {
        enum class Type { Trigger, Bool, Int, Float };
        std::string name;
        Type type = Type::Trigger;
        bool defaultBool = false;
        int defaultInt = 0;
        float defaultFloat = 0.0f;
    };

    struct Condition {
        enum class Mode { Set, Equals, NotEquals, Greater, Less };
        int parameter = -1;  // index into parameters
        Mode mode = Mode::Set;
        float threshold = 0.0f;  // bools as 0 or 1
    };

    struct Transition {
        int from = -1;  // state index; -1 for "Any State"
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;  // normalised
        float duration = 0.0f;  // seconds
        float offset = 0.0f;    // normalised start time in `to`
        bool canTransitionToSelf = false;
    };

    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;  // may be null
        float speed = 1.0f;
        std::vector<Transition> transitions;  // leaving this state, in file order
    };

    struct Layer {
        std::string name;
        float weight = 1.0f;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyState;

        int stateIndex(const std::string& stateName) const;  // -1 if none
    };

    std::string file;  // where it was read from, for messages
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;

    int parameterIndex(const std::string& name) const;  // -1 if none

    // Reads a controller. On failure returns null and sets `error` to one
    // line per problem, "file: error: where: what", naming the field and
    // what was found; every problem in the file is reported.
    static std::shared_ptr<AnimatorController> fromJson(const std::string& text,
                                                        const std::string& file,
                                                        std::string& error);
    static std::shared_ptr<AnimatorController> fromFile(const std::string& file,
                                                        std::string& error);
};

}  // namespace engine
