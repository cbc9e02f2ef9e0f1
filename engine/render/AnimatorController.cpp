/*
 * Turns the JSON text of an animation controller into an AnimatorController, or into one report of
 * the problems found. fromFile() reads the text and fromJson() parses it and hands the root to a
 * Parser, which takes parameters, then named clips, then layers, because layers refer to the other
 * two by name. Within a layer, states come before transitions for the same reason. These names
 * become indices and shared clip pointers here, so playback does not search for them. Problems
 * collect in errors_ while reading goes on, and a single one makes the result null.
 */
#include "engine/render/AnimatorController.h"

#include <algorithm>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"

namespace engine {

namespace {

using json = nlohmann::json;
using Type = AnimatorController::Parameter::Type;
using Mode = AnimatorController::Condition::Mode;

std::string describe(const json& v) { return describeJson(v); }

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Reads one controller file, collecting every problem rather than stopping
// at the first, so that one run of the checker shows them all. Every value
// goes through the checked reads of engine/scene/ContentJson.h.
class Parser {
public:
    explicit Parser(const std::string& file) : errors_(file) {}

    std::shared_ptr<AnimatorController> parse(const json& root);
    const ContentErrors& errors() const { return errors_; }

private:
    // Records the problem and returns, so the caller decides whether it can read on. One record is
    // enough for parse() to give no controller in the end.
    void fail(const std::string& where, const std::string& what) { errors_.add(where, what); }

    // Reports fields that no reader knows (usually a typo, which would
    // otherwise be silently ignored).
    void checkKeys(const json& obj, const std::string& where,
                   std::initializer_list<const char*> known) {
        // A value that is not an object has no keys to check; object() reports that case
        // separately.
        if (obj.is_object()) JsonFields(obj, where, errors_).refuseUnknown(known);
    }

    bool object(const json& v, const std::string& where) {
        if (v.is_object()) return true;
        fail(where, "must be an object, got " + describe(v));
        return false;
    }

    // Optional fields keep `out` when absent; each returns false when the
    // field is present but unusable (already reported). Numbers must be
    // finite and of a sane size; callers check their own narrower ranges.
    bool number(const json& obj, const char* key, float& out, const std::string& where,
                bool isRequired = false) {
        return JsonFields(obj, where, errors_).number(key, out, anyNumber, need(isRequired));
    }
    bool boolean(const json& obj, const char* key, bool& out, const std::string& where) {
        return JsonFields(obj, where, errors_).boolean(key, out);
    }
    bool text(const json& obj, const char* key, std::string& out, const std::string& where,
              bool isRequired = false) {
        return JsonFields(obj, where, errors_).text(key, out, need(isRequired));
    }
    const json* array(const json& obj, const char* key, const std::string& where,
                      bool isRequired = false) {
        return JsonFields(obj, where, errors_).array(key, need(isRequired));
    }
    static Need need(bool isRequired) { return isRequired ? Need::required : Need::optional; }
    // A field already read, for messages.
    static std::string valueOf(const json& obj, const char* key) {
        // Looks the field up without assuming it is there, so a message about a value that came
        // from a default reads "nothing".
        auto it = obj.find(key);
        return it == obj.end() ? std::string("nothing") : describe(*it);
    }

    std::shared_ptr<AnimationClip> parseClip(const json& j, const std::string& name,
                                             const std::string& where);
    void parseCurve(const json& j, AnimationClip& clip, const std::string& where);
    void parseEvent(const json& j, AnimationClip& clip, const std::string& where);
    void parseParameter(const json& j, AnimatorController& c, const std::string& where);
    void parseLayer(const json& j, AnimatorController& c, const std::string& where);
    void parseTransition(const json& j, const AnimatorController& c,
                         AnimatorController::Layer& layer, const std::string& where);
    bool parseCondition(const json& j, const AnimatorController& c,
                        AnimatorController::Condition& out, const std::string& where);

    ContentErrors errors_;
    // Filled from "clips" before the layers are read. States that name the same entry share one
    // clip object, including the sprites it loads while playing.
    std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> namedClips_;
};

// The properties a curve's "property" may name: the first of `props` for a
// scalar, or up to `maxComponents` of them for a vector value.
struct PropertyName {
    const char* name;
    // Entries beyond maxComponents are filler and must not be read; a scalar row uses the first
    // one alone.
    AnimatedProperty props[4];
    int minComponents;  // 0: a scalar (or bool / sprite) value
    int maxComponents;
};
// The two numbers are the fewest and the most components a key may give: position takes 2 or 3,
// color takes 3 or 4. "alpha" and "color.a" name the same property.
const PropertyName propertyNames[] = {
    {"position", {AnimatedProperty::PositionX, AnimatedProperty::PositionY,
                  AnimatedProperty::PositionZ}, 2, 3},
    {"scale", {AnimatedProperty::ScaleX, AnimatedProperty::ScaleY, AnimatedProperty::ScaleZ}, 2, 3},
    {"color", {AnimatedProperty::ColorR, AnimatedProperty::ColorG, AnimatedProperty::ColorB,
               AnimatedProperty::ColorA}, 3, 4},
    {"position.x", {AnimatedProperty::PositionX}, 0, 0},
    {"position.y", {AnimatedProperty::PositionY}, 0, 0},
    {"position.z", {AnimatedProperty::PositionZ}, 0, 0},
    {"scale.x", {AnimatedProperty::ScaleX}, 0, 0},
    {"scale.y", {AnimatedProperty::ScaleY}, 0, 0},
    {"scale.z", {AnimatedProperty::ScaleZ}, 0, 0},
    {"rotation", {AnimatedProperty::Rotation}, 0, 0},
    {"color.r", {AnimatedProperty::ColorR}, 0, 0},
    {"color.g", {AnimatedProperty::ColorG}, 0, 0},
    {"color.b", {AnimatedProperty::ColorB}, 0, 0},
    {"color.a", {AnimatedProperty::ColorA}, 0, 0},
    {"alpha", {AnimatedProperty::ColorA}, 0, 0},
    {"active", {AnimatedProperty::Active}, 0, 0},
    {"sprite", {AnimatedProperty::Sprite}, 0, 0},
};

// Turns one curve into one track per component, so a "position" curve with keys like [1, 2]
// becomes a PositionX and a PositionY track. A bad key is reported and skipped so that the keys
// after it are checked too. The clip's length grows to the latest key accepted.
void Parser::parseCurve(const json& j, AnimationClip& clip, const std::string& where) {
    if (!object(j, where)) return;
    checkKeys(j, where, {"path", "property", "interpolation", "keys"});
    std::string path, propName, interpName = "linear";
    bool ok = text(j, "path", path, where);
    // The read stands to the left of && ok so that it runs even after an earlier failure. Turned
    // round, a bad first field would hide problems in the next ones.
    ok = text(j, "property", propName, where, true) && ok;
    ok = text(j, "interpolation", interpName, where) && ok;

    const PropertyName* prop = nullptr;
    for (const auto& p : propertyNames)
        if (propName == p.name) prop = &p;
    // Tested only while ok holds, so a missing "property" is not reported a second time as an
    // unknown name.
    if (ok && !prop) {
        fail(where, "\"property\" must be one of position, scale, rotation, color, alpha, "
                    "active, sprite (or an axis such as position.x), got " + inQuotes(propName));
        ok = false;
    }
    Interpolation interp = Interpolation::Linear;
    if (interpName == "constant") interp = Interpolation::Constant;
    else if (interpName == "smooth") interp = Interpolation::Smooth;
    else if (interpName != "linear") {
        fail(where, "\"interpolation\" must be linear, constant or smooth, got " +
                        inQuotes(interpName));
        ok = false;
    }
    // Fetched before ok is looked at, so that missing keys are reported along with a wrong
    // property or interpolation.
    const json* keys = array(j, "keys", where, true);
    // Past this line prop is not null, since a name without a match has cleared ok.
    if (!keys || !ok) return;
    if (keys->empty()) {
        fail(where, "\"keys\" is empty");
        return;
    }

    bool isActive = prop->props[0] == AnimatedProperty::Active;
    bool isScale = prop->props[0] == AnimatedProperty::ScaleX ||
                   prop->props[0] == AnimatedProperty::ScaleY ||
                   prop->props[0] == AnimatedProperty::ScaleZ;
    NumberRange range = isScale ? scaleRange : anyNumber;
    bool isSprite = prop->props[0] == AnimatedProperty::Sprite;
    // Scalars, flags and sprites have a single component. For vectors -1 means that no key has
    // settled the count yet.
    int components = prop->minComponents == 0 ? 1 : -1;  // vectors: set by the first key
    // One track for the most components the property allows; those the keys do not use are cut off
    // at the end.
    std::vector<Track> tracks(prop->maxComponents == 0 ? 1 : prop->maxComponents);
    for (std::size_t c = 0; c < tracks.size(); ++c) {
        tracks[c].path = path;
        tracks[c].property = prop->props[c];
        // An active flag is either on or off, so its curve jumps between keys whatever
        // "interpolation" asks for.
        tracks[c].curve.interpolation = isActive ? Interpolation::Constant : interp;
    }

    float lastTime = 0.0f;
    for (std::size_t k = 0; k < keys->size(); ++k) {
        const json& key = (*keys)[k];
        std::string kw = where + ", key " + std::to_string(k);
        if (!object(key, kw)) continue;
        checkKeys(key, kw, {"time", "value"});
        float t = 0.0f;
        if (!number(key, "time", t, kw, true)) continue;
        if (t < 0.0f) {
            fail(kw, "\"time\" must not be negative, got " + valueOf(key, "time"));
            continue;
        }
        // Equal times pass, which allows a jump at one moment. With keys at 0, 0.5 and 0.3 the
        // third is refused.
        if (t < lastTime) {
            fail(kw, "keys must be in time order; " + valueOf(key, "time") +
                         " comes after " + std::to_string(lastTime));
            continue;
        }
        // Moves on before the value is checked, so a key with a bad value still counts for the
        // time order of those after it.
        lastTime = t;
        auto v = key.find("value");
        if (v == key.end()) {
            fail(kw, "missing required field \"value\"");
            continue;
        }
        if (isSprite) {
            if (!v->is_string()) {
                fail(kw, "\"value\" must be a sprite path, got " + describe(*v));
                continue;
            }
            SpriteFrame f;
            f.time = t;
            // Only the path is stored. The sprite is loaded when the animator first shows the
            // frame, so a missing image is no error here.
            f.sprite = v->get_ref<const std::string&>();
            tracks[0].frames.push_back(std::move(f));
        } else if (isActive) {
            if (!v->is_boolean()) {
                fail(kw, "\"value\" must be true or false, got " + describe(*v));
                continue;
            }
            // Stored as 1 or 0 so that a flag can share the float curve; the animator takes a
            // value above 0.5 as active.
            tracks[0].curve.keys.push_back({t, v->get<bool>() ? 1.0f : 0.0f});
        } else if (prop->minComponents == 0) {
            float x = 0.0f;
            std::string why;
            if (!readNumber(*v, x, why, range)) {
                fail(kw, "\"value\" " + why);
                continue;
            }
            tracks[0].curve.keys.push_back({t, x});
        } else {
            float xs[4] = {};
            std::string why;
            // The size is tested before the numbers are read because xs holds four; a longer array
            // is left unread and refused below.
            bool numbers = v->is_array() && v->size() <= 4;
            std::size_t at = 0;
            for (; numbers && at < v->size(); ++at)
                if (!readNumber((*v)[at], xs[at], why, range)) break;
            // The loop broke at the bad number without raising at, so the message names its index:
            // for [1, "a", 2] that is 1.
            if (!why.empty()) {
                fail(kw, "\"value\"[" + std::to_string(at) + "] " + why);
                continue;
            }
            // Zero stands for a value that is no array or has more than four entries, and the
            // check below refuses it with the full description of what was given.
            int n = numbers ? static_cast<int>(v->size()) : 0;
            if (!numbers || n < prop->minComponents || n > prop->maxComponents) {
                fail(kw, "\"value\" must be an array of " + std::to_string(prop->minComponents) +
                             " or " + std::to_string(prop->maxComponents) + " numbers, got " +
                             describe(*v));
                continue;
            }
            // The first usable key settles the count, and later keys must match it so that the
            // component tracks get the same number of keys.
            if (components < 0) components = n;
            if (n != components) {
                fail(kw, "\"value\" has " + std::to_string(n) + " numbers; the first key has " +
                             std::to_string(components));
                continue;
            }
            for (int c = 0; c < n; ++c)
                tracks[c].curve.keys.push_back({t, xs[c]});
        }
        // Reached only by keys that were stored, as the refused ones have left through continue.
        clip.length = std::max(clip.length, t);
    }
    if (components < 0) return;  // no usable key
    // Drops the components that were not given. Position keys of two numbers leave no Z track, so
    // the animator does not touch z, and a color of three numbers leaves alpha alone.
    tracks.resize(components);
    for (auto& tr : tracks) clip.tracks.push_back(std::move(tr));
}

// Adds the event only if its time, method and argument all passed; the checks run one after
// another, so several problems in one event can be reported together. The method name is not
// looked up here, since the components are known only while playing.
void Parser::parseEvent(const json& j, AnimationClip& clip, const std::string& where) {
    if (!object(j, where)) return;
    checkKeys(j, where, {"time", "method", "argument"});
    ClipEvent e;
    bool ok = number(j, "time", e.time, where, true);
    ok = text(j, "method", e.method, where, true) && ok;
    if (ok && e.time < 0.0f) {
        fail(where, "\"time\" must not be negative, got " + valueOf(j, "time"));
        ok = false;
    }
    if (ok && e.method.empty()) {
        fail(where, "\"method\" is empty");
        ok = false;
    }
    if (auto a = j.find("argument"); a != j.end()) {
        std::string why;
        int whole = 0;
        float x = 0.0f;
        // Turns false when a number is of a known kind but cannot be used. The failed && then
        // falls through the later tests to the !read branch, which reports the reason, instead of
        // the general message about types.
        bool read = true;
        // The argument keeps the kind written in the file: 1 is passed on as an int, 1.0 as a
        // float.
        if (a->is_boolean()) e.argument = a->get<bool>();
        else if (a->is_number_integer() && (read = readWhole(*a, whole, why))) e.argument = whole;
        else if (a->is_number_float() && (read = readNumber(*a, x, why))) e.argument = x;
        else if (a->is_string()) e.argument = a->get_ref<const std::string&>();
        else if (!read) {
            fail(where, "\"argument\" " + why);
            ok = false;
        } else {
            fail(where, "\"argument\" must be true/false, a number or a text, got " + describe(*a));
            ok = false;
        }
    }
    if (ok) clip.events.push_back(std::move(e));
}

// Gives null only for a value that is no object. With other problems the clip is still returned,
// so that states naming it do not add misleading messages about a missing entry; the recorded
// problems void the whole controller anyway.
std::shared_ptr<AnimationClip> Parser::parseClip(const json& j, const std::string& name,
                                                 const std::string& where) {
    if (!object(j, where)) return nullptr;
    checkKeys(j, where, {"length", "loop", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    boolean(j, "loop", clip->loop, where);
    // Curves are read before the length is worked out, because parseCurve() raises clip->length to
    // their last key.
    if (const json* curves = array(j, "curves", where))
        for (std::size_t i = 0; i < curves->size(); ++i)
            parseCurve((*curves)[i], *clip, where + ", curve " + std::to_string(i));
    if (const json* events = array(j, "events", where))
        for (std::size_t i = 0; i < events->size(); ++i)
            parseEvent((*events)[i], *clip, where + ", event " + std::to_string(i));
    float lastEvent = 0.0f;
    for (const auto& e : clip->events) lastEvent = std::max(lastEvent, e.time);
    // Without a "length" field the clip lasts until its latest key or event: a last key at 0.8 and
    // an event at 1.0 give 1.0.
    float length = std::max(clip->length, lastEvent);
    if (j.contains("length")) {
        float given = 0.0f;
        if (number(j, "length", given, where)) {
            // A given length may end before the last key, but not before the last event, which
            // playback would not reach. With an event at 1.0, a length of 0.9 is refused and 1.5
            // is accepted, which adds a rest at the end.
            if (given < 0.0f) fail(where, "\"length\" must not be negative, got " + valueOf(j, "length"));
            else if (given < lastEvent)
                fail(where, "an event at " + std::to_string(lastEvent) +
                                " s lies beyond \"length\" " + valueOf(j, "length"));
            else length = given;
        }
    }
    clip->length = length;
    // The animator calls events in list order and counts on that being time order. The stable sort
    // keeps events of equal time as they stand in the file.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

// Adds one parameter, whose place in the list becomes the index that conditions store. For this
// reason the parameters have to be complete before the layers are read.
void Parser::parseParameter(const json& j, AnimatorController& c, const std::string& where) {
    if (!object(j, where)) return;
    checkKeys(j, where, {"name", "type", "default"});
    AnimatorController::Parameter p;
    std::string typeName;
    bool ok = text(j, "name", p.name, where, true);
    ok = text(j, "type", typeName, where, true) && ok;
    if (!ok) return;
    std::string w = where + " " + inQuotes(p.name);
    // A second entry of the same name could not be reached, as parameterIndex() returns the first
    // match.
    if (c.parameterIndex(p.name) >= 0) {
        fail(w, "a parameter of this name is already declared");
        return;
    }
    if (typeName == "trigger") p.type = Type::Trigger;
    else if (typeName == "bool") p.type = Type::Bool;
    else if (typeName == "int") p.type = Type::Int;
    else if (typeName == "float") p.type = Type::Float;
    else {
        fail(w, "\"type\" must be trigger, bool, int or float, got " + inQuotes(typeName));
        return;
    }
    if (auto d = j.find("default"); d != j.end()) {
        switch (p.type) {
            case Type::Trigger:
                // A trigger starts unset and is raised from code, so a start value is refused
                // instead of being dropped silently.
                fail(w, "a trigger has no \"default\"");
                break;
            case Type::Bool: boolean(j, "default", p.defaultBool, w); break;
            case Type::Int: JsonFields(j, w, errors_).whole("default", p.defaultInt); break;
            case Type::Float: number(j, "default", p.defaultFloat, w); break;
        }
    }
    // Added even when its default was bad, so that conditions naming the parameter do not report
    // it as undeclared too.
    c.parameters.push_back(std::move(p));
}

// Fills out and returns true, or reports one problem and returns false. The type of the parameter
// decides which comparisons are allowed, so the name is resolved before the operators are looked
// at.
bool Parser::parseCondition(const json& j, const AnimatorController& c,
                            AnimatorController::Condition& out, const std::string& where) {
    if (!object(j, where)) return false;
    checkKeys(j, where, {"parameter", "equals", "notEquals", "greater", "less"});
    std::string name;
    if (!text(j, "parameter", name, where, true)) return false;
    out.parameter = c.parameterIndex(name);
    if (out.parameter < 0) {
        fail(where, "\"parameter\" names " + inQuotes(name) + "; no such parameter is declared");
        return false;
    }
    const auto& p = c.parameters[out.parameter];
    static const std::pair<const char*, Mode> ops[] = {
        {"equals", Mode::Equals}, {"notEquals", Mode::NotEquals},
        {"greater", Mode::Greater}, {"less", Mode::Less}};
    const json* value = nullptr;
    const char* opName = nullptr;
    int count = 0;
    // Counts the comparison fields present. value, opName and out.mode keep the last one found,
    // which is clear in meaning only when count is 1, so the checks below test count before using
    // them.
    for (const auto& [key, mode] : ops)
        if (auto it = j.find(key); it != j.end()) {
            value = &*it;
            opName = key;
            out.mode = mode;
            ++count;
        }
    std::string w = where + " on " + inQuotes(name);
    if (count > 1) {
        fail(w, "give one of \"equals\", \"notEquals\", \"greater\", \"less\", not several");
        return false;
    }
    switch (p.type) {
        case Type::Trigger:
            if (count) {
                fail(w, "a trigger takes no comparison, got " + inQuotes(opName));
                return false;
            }
            // Set marks a plain test of the trigger and leaves the threshold unused.
            out.mode = Mode::Set;
            return true;
        case Type::Bool:
            if (!count) {
                // A bool named without a comparison means "is true". Bools are stored as a
                // threshold of 1 or 0, and conditionsHold() reads above 0.5 as true, so "equals":
                // false becomes Equals with 0.
                out.mode = Mode::Equals;
                out.threshold = 1.0f;
                return true;
            }
            if (out.mode != Mode::Equals && out.mode != Mode::NotEquals) {
                fail(w, "a bool is compared with \"equals\" or \"notEquals\", got " + inQuotes(opName));
                return false;
            }
            if (!value->is_boolean()) {
                fail(w, inQuotes(opName) + " must be true or false, got " + describe(*value));
                return false;
            }
            out.threshold = value->get<bool>() ? 1.0f : 0.0f;  // checked just above
            return true;
        case Type::Int:
        case Type::Float:
            if (!count) {
                fail(w, "give one of \"equals\", \"notEquals\", \"greater\", \"less\"");
                return false;
            }
            if (p.type == Type::Int) {
                int whole = 0;
                // A value such as 1.5 for an int parameter is refused here, because
                // conditionsHold() would otherwise round it and compare with another number.
                if (!JsonFields(j, w, errors_).whole(opName, whole)) return false;
                out.threshold = static_cast<float>(whole);
                return true;
            }
            // The field is known to be present as count is 1, so success means that the threshold
            // was really read.
            return number(j, opName, out.threshold, w);
    }
    return false;
}

// Reads one transition and files it under its source. The layer's states must already be in place,
// since both ends are looked up by name. A problem in one field or condition keeps the whole
// transition out, but the remaining parts are still checked.
void Parser::parseTransition(const json& j, const AnimatorController& c,
                             AnimatorController::Layer& layer, const std::string& where) {
    if (!object(j, where)) return;
    checkKeys(j, where, {"from", "to", "conditions", "exitTime", "hasExitTime", "duration",
                         "offset", "canTransitionToSelf"});
    AnimatorController::Transition t;
    std::string from, to;
    bool ok = text(j, "from", from, where, true);
    ok = text(j, "to", to, where, true) && ok;
    if (ok) {
        // Tested before the lookup, so this name is reserved: a state called "Any State" could not
        // be used as a source. The index -1 marks the case for the filing at the end.
        if (from == "Any State") {
            t.from = -1;
        } else if ((t.from = layer.stateIndex(from)) < 0) {
            fail(where, "\"from\" names " + inQuotes(from) + "; the layer has no such state");
            ok = false;
        }
        // The target gets no such exception, since a transition has to end in one definite state.
        if ((t.to = layer.stateIndex(to)) < 0) {
            fail(where, "\"to\" names " + inQuotes(to) + "; the layer has no such state");
            ok = false;
        }
    }
    // Giving "exitTime" is enough to switch it on, and an explicit "hasExitTime", read afterwards,
    // has the last word. So "exitTime": 0.9 alone waits for 0.9, and with "hasExitTime": false it
    // does not wait.
    t.hasExitTime = j.contains("exitTime");
    ok = number(j, "exitTime", t.exitTime, where) && ok;
    ok = boolean(j, "hasExitTime", t.hasExitTime, where) && ok;
    ok = number(j, "duration", t.duration, where) && ok;
    ok = number(j, "offset", t.offset, where) && ok;
    ok = boolean(j, "canTransitionToSelf", t.canTransitionToSelf, where) && ok;
    if (t.exitTime < 0.0f) {
        fail(where, "\"exitTime\" must not be negative, got " + valueOf(j, "exitTime"));
        ok = false;
    }
    if (t.duration < 0.0f) {
        fail(where, "\"duration\" must not be negative, got " + valueOf(j, "duration"));
        ok = false;
    }
    // The offset is a share of the target clip's length, which startState() multiplies out, so 0.5
    // enters a 2 s clip at 1 s.
    if (t.offset < 0.0f || t.offset > 1.0f) {
        fail(where, "\"offset\" must lie in 0..1, got " + valueOf(j, "offset"));
        ok = false;
    }
    if (const json* conds = array(j, "conditions", where)) {
        for (std::size_t i = 0; i < conds->size(); ++i) {
            AnimatorController::Condition cond;
            if (parseCondition((*conds)[i], c, cond, where + ", condition " + std::to_string(i)))
                t.conditions.push_back(cond);
            else
                ok = false;
        }
    }
    if (!ok) return;
    // Both lists keep the order of the file, and that order is the priority: pickTransition()
    // takes the first match, with the any-state list ahead of the state's own.
    if (t.from < 0) layer.anyState.push_back(std::move(t));
    else layer.states[t.from].transitions.push_back(std::move(t));
}

// Builds a layer in a local and adds it at the end. The states are read first because the default
// state and the transitions refer to them by name.
void Parser::parseLayer(const json& j, AnimatorController& c, const std::string& where) {
    if (!object(j, where)) return;
    checkKeys(j, where, {"name", "defaultState", "weight", "states", "transitions"});
    AnimatorController::Layer layer;
    layer.name = "Layer " + std::to_string(c.layers.size());
    text(j, "name", layer.name, where);
    std::string w = where + " " + inQuotes(layer.name);
    if (number(j, "weight", layer.weight, w) && (layer.weight < 0.0f || layer.weight > 1.0f))
        fail(w, "\"weight\" must lie in 0..1, got " + valueOf(j, "weight"));

    if (const json* states = array(j, "states", w, true)) {
        if (states->empty()) fail(w, "\"states\" is empty; a layer needs at least one state");
        for (std::size_t i = 0; i < states->size(); ++i) {
            const json& sj = (*states)[i];
            std::string sw = w + ", state " + std::to_string(i);
            if (!object(sj, sw)) continue;
            checkKeys(sj, sw, {"name", "clip", "speed"});
            AnimatorController::State s;
            if (!text(sj, "name", s.name, sw, true)) continue;
            sw = w + ", state " + inQuotes(s.name);
            // Transitions and play() find a state by name and would reach only the first of two,
            // so the second is refused.
            if (layer.stateIndex(s.name) >= 0) {
                fail(sw, "the layer already has a state of this name");
                continue;
            }
            if (number(sj, "speed", s.speed, sw) && s.speed < 0.0f)
                fail(sw, "\"speed\" must not be negative, got " + valueOf(sj, "speed"));
            // The clip is optional, and a state without one plays nothing. A text picks a shared
            // entry from "clips"; an object is a clip of this state's own and takes the state's
            // name.
            if (auto cl = sj.find("clip"); cl != sj.end()) {
                if (cl->is_string()) {
                    const std::string& name = cl->get_ref<const std::string&>();
                    auto found = std::find_if(namedClips_.begin(), namedClips_.end(),
                                              [&](const auto& nc) { return nc.first == name; });
                    if (found == namedClips_.end())
                        fail(sw, "\"clip\" names " + inQuotes(name) + "; no such entry in \"clips\"");
                    else
                        s.clip = found->second;
                } else if (cl->is_object()) {
                    s.clip = parseClip(*cl, s.name, sw + ", clip");
                } else {
                    fail(sw, "\"clip\" must be a clip name or a clip object, got " + describe(*cl));
                }
            }
            // The state is kept even if its speed or clip was refused, so that transitions to it
            // do not report it as unknown on top of that.
            layer.states.push_back(std::move(s));
        }
    }
    std::string defaultState;
    // text() also returns true for an absent field, so contains() tells "not given" from "given";
    // if it is absent, the layer's initial default state stands.
    if (text(j, "defaultState", defaultState, w) && j.contains("defaultState")) {
        if ((layer.defaultState = layer.stateIndex(defaultState)) < 0) {
            fail(w, "\"defaultState\" names " + inQuotes(defaultState) +
                        "; the layer has no such state");
            // The failed lookup has left -1 in the field, so a valid index is put back while the
            // rest of the layer is checked.
            layer.defaultState = 0;
        }
    }
    if (const json* ts = array(j, "transitions", w))
        for (std::size_t i = 0; i < ts->size(); ++i)
            parseTransition((*ts)[i], c, layer, w + ", transition " + std::to_string(i));
    c.layers.push_back(std::move(layer));
}

// Reads the sections in the order in which they depend on each other, whatever their order in the
// file. A wrong format is reported but does not stop the reading.
std::shared_ptr<AnimatorController> Parser::parse(const json& root) {
    if (!object(root, "")) return nullptr;
    checkKeys(root, "", {"format", "parameters", "clips", "layers"});
    auto c = std::make_shared<AnimatorController>();
    c->file = errors_.file();
    int format = 0;
    std::string why;
    // Presence is tested first because operator[] on a const JSON object requires the key to
    // exist.
    if (!root.contains("format")) fail("", "missing required field \"format\"");
    else if (!readWhole(root["format"], format, why) || format != 1)
        fail("", "\"format\" must be 1, got " + describe(root["format"]));

    if (const json* params = array(root, "parameters", ""))
        for (std::size_t i = 0; i < params->size(); ++i)
            parseParameter((*params)[i], *c, "parameter " + std::to_string(i));
    // Clips are optional here, as states may carry their own. The key of each entry serves both as
    // the clip's name and as the name that states use.
    if (auto cl = root.find("clips"); cl != root.end()) {
        if (object(*cl, "\"clips\""))
            for (auto it = cl->begin(); it != cl->end(); ++it)
                if (auto clip = parseClip(it.value(), it.key(), "clip " + inQuotes(it.key())))
                    namedClips_.emplace_back(it.key(), std::move(clip));
    }
    if (const json* layers = array(root, "layers", "", true)) {
        if (layers->empty()) fail("", "\"layers\" is empty; a controller needs at least one layer");
        for (std::size_t i = 0; i < layers->size(); ++i)
            parseLayer((*layers)[i], *c, "layer " + std::to_string(i));
    }
    // The controller is handed out only if nothing was recorded, which is why the readers above
    // may keep half-read clips, states and parameters for the sake of later checks.
    return errors_.empty() ? c : nullptr;
}

}  // namespace

// Compares the exact name and returns the first match, or -1. The parser uses it to resolve names,
// and play() uses it at run time.
int AnimatorController::Layer::stateIndex(const std::string& stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The search gives the first match or -1. Besides the parser, the animator's setters and getters
// go through it on each call by name.
int AnimatorController::parameterIndex(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Text that does not parse as JSON ends the call before a Parser is made. After that, the result
// is either a complete controller with error emptied, or null with the collected problems in
// error. The file name serves for messages and is kept as the controller's file.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const std::string& text,
                                                                 const std::string& file,
                                                                 std::string& error) {
    json root;
    if (!parseJsonText(file, text, root, error)) return nullptr;
    Parser parser(file);
    auto controller = parser.parse(root);
    if (controller) {
        error.clear();
        return controller;
    }
    error = parser.errors().report("animation not loaded");
    return nullptr;
}

// Reads the text and leaves the rest to fromJson(); null means that either step failed.
// registerAnimation() installs this function as the loader for the animation asset kind.
std::shared_ptr<AnimatorController> AnimatorController::fromFile(const std::string& file,
                                                                 std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) return nullptr;
    return fromJson(text, file, error);
}

}  // namespace engine
