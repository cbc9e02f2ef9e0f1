/*
 * Builds a tree of volume groups from JSON text and turns its decibel levels into the linear gains
 * that samples are scaled by. Loading reads the whole file and hands the text to the parser, which
 * fills a fresh mixer and returns it only when each check has passed; otherwise the result is null
 * and the message says why. Groups refer to their parent, and exposed parameters to their group,
 * by index into one vector, so the order of that vector must not change afterwards. Levels stay in
 * decibels until a gain is asked for, when the path up to the root is multiplied out.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"

namespace engine {

float decibelsToGain(float decibels) {
    // The negated comparison is what lets NaN through to silence as well.
    if (!(decibels > kSilenceDecibels)) return 0.0f;
    // Capping before the power keeps plus infinity finite: it becomes 20 dB, a gain of 10.
    if (decibels > kMaxDecibels) decibels = kMaxDecibels;
    return std::pow(10.0f, decibels / 20.0f);
}

// A gain of 0.5 gives about -6.02 dB; 0.00001 would give -100 and is raised to -80. Zero,
// negatives and NaN leave before the logarithm.
float gainToDecibels(float gain) {
    if (!(gain > 0.0f)) return kSilenceDecibels;
    float db = 20.0f * std::log10(gain);
    if (db < kSilenceDecibels) return kSilenceDecibels;
    if (db > kMaxDecibels) return kMaxDecibels;
    return db;
}

namespace {

// NaN fails the negated comparison and so becomes -80, which keeps it out of the stored levels;
// +35 becomes +20.
float clampDecibels(float db) {
    if (!(db > kSilenceDecibels)) return kSilenceDecibels;
    return db > kMaxDecibels ? kMaxDecibels : db;
}

}  // namespace

AudioMixer::AudioMixer() {
    groups_.push_back({"Master", -1, 0.0f});
    exposed_.push_back({"mainVolume", 0});
}

std::shared_ptr<AudioMixer> AudioMixer::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": error: cannot open the mixer file";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file, error);
}

std::shared_ptr<AudioMixer> AudioMixer::parse(const std::string& json, const std::string& where,
                                              std::string& error) {
    nlohmann::json doc;
    if (!parseJsonText(where, json, doc, error)) return nullptr;
    auto fail = [&](const std::string& what) {
        error = where + ": error: " + what;
        return std::shared_ptr<AudioMixer>();
    };
    if (!doc.is_object()) return fail("not a JSON object");
    int format = 0;
    std::string why;
    // The key is looked for first because operator[] on a non-const JSON object would insert a
    // missing one as null.
    if (!doc.contains("format") || !readWhole(doc["format"], format, why) || format != 1)
        return fail("\"format\" must be 1");
    // An unknown group name falls back to index 0, so a mixer needs at least one group.
    if (!doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty())
        return fail("\"groups\" must be a non-empty array");

    auto mixer = std::make_shared<AudioMixer>();
    // The constructor has already added "Master" and "mainVolume". Both go, so that the file's
    // first group gets index 0 and only the parameters it lists are exposed.
    mixer->groups_.clear();
    mixer->exposed_.clear();
    for (const auto& g : doc["groups"]) {
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string())
            return fail("every group needs a \"name\" text");
        Group group;
        group.name = g["name"].get<std::string>();
        if (g.contains("volume")) {
            float db = 0.0f;
            if (!readNumber(g["volume"], db, why))
                return fail("group \"" + group.name + "\": \"volume\" must be a number (dB)");
            group.volumeDb = clampDecibels(db);
        }
        if (g.contains("parent")) {
            if (!g["parent"].is_string())
                return fail("group \"" + group.name + "\": \"parent\" must be a group name");
            // Parents come first in the file, which also rules out cycles.
            group.parent = mixer->findGroup(g["parent"].get<std::string>());
            // A group that names itself as parent fails here too, since it joins the list only
            // after this lookup.
            if (group.parent < 0)
                return fail("group \"" + group.name + "\": parent \"" +
                            g["parent"].get<std::string>() + "\" is not a group listed before it");
        } else if (!mixer->groups_.empty()) {
            // This keeps a single root, at index 0.
            return fail("group \"" + group.name + "\": only the first group may have no parent");
        }
        mixer->groups_.push_back(std::move(group));
    }
    if (doc.contains("exposed")) {
        if (!doc["exposed"].is_array()) return fail("\"exposed\" must be an array");
        for (const auto& e : doc["exposed"]) {
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
                !e.contains("group") || !e["group"].is_string())
                return fail("every exposed parameter needs a \"name\" and a \"group\"");
            int g = mixer->findGroup(e["group"].get<std::string>());
            if (g < 0)
                return fail("exposed \"" + e["name"].get<std::string>() + "\": no group named \"" +
                            e["group"].get<std::string>() + "\"");
            // The groups are complete by now, so the stored index stays right.
            mixer->exposed_.push_back({e["name"].get<std::string>(), g});
        }
    }
    return mixer;
}

// With duplicate names the first match is used, here and in getFloat, so a value set is the one
// read back.
bool AudioMixer::setFloat(const std::string& name, float decibels) {
    for (const auto& e : exposed_) {
        if (e.name != name) continue;
        groups_[e.group].volumeDb = clampDecibels(decibels);
        return true;
    }
    return false;
}

bool AudioMixer::getFloat(const std::string& name, float& out) const {
    for (const auto& e : exposed_) {
        if (e.name != name) continue;
        out = groups_[e.group].volumeDb;
        return true;
    }
    return false;
}

int AudioMixer::findGroup(const std::string& name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

float AudioMixer::groupGain(const std::string& name) const {
    int g = findGroup(name);
    return groupGain(g < 0 ? 0 : g);
}

// Walks from the group to the root. With Music at -3 dB under Master at -6 dB the gain is about
// 0.708 * 0.501 = 0.355, and a silent parent silences its whole branch. Parents have lower indexes
// than their children, so the walk ends. An index out of range gives 1.
float AudioMixer::groupGain(int index) const {
    float gain = 1.0f;
    for (int g = index; g >= 0 && g < static_cast<int>(groups_.size()); g = groups_[g].parent)
        gain *= decibelsToGain(groups_[g].volumeDb);
    return gain;
}

}  // namespace engine
