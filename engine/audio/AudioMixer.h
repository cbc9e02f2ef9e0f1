#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Levels are kept in decibels, the way the settings slider and the mixer file
// speak; the voices need a linear gain. Everything at or below -80 dB is
// silence (0), which also catches minus infinity (20*log10(0)) and NaN, so a
// slider at zero can never poison a gain. Boosts are capped at +20 dB.
inline constexpr float kSilenceDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;
float decibelsToGain(float decibels);
// The inverse, clamped to [-80, +20]; a gain of 0 (or below, or NaN) reads -80.
float gainToDecibels(float gain);

// A mixer asset (kind "mixer", a small JSON file): a tree of groups, each with
// a volume in decibels, and named parameters that scripts may set. The game's
// mixer has the group "Master" with its volume exposed as "mainVolume".
//
//   { "format": 1,
//     "groups":  [ { "name": "Master", "volume": 0 },
//                  { "name": "Music", "parent": "Master", "volume": -3 } ],
//     "exposed": [ { "name": "mainVolume", "group": "Master" } ] }
//
// One mixer is shared by every field that names its file (the asset cache),
// so a level set through one reference is heard by every source routed to it.
// Main thread only; the audio system reads the gains each frame.
class AudioMixer {
public:
    static constexpr const char* assetKind = "mixer";

    struct Group {
        std::string name;
        int parent = -1;  // index into groups(), -1 for the root
        float volumeDb = 0.0f;
    };
    struct Exposed {
        std::string name;
        int group = 0;
    };

    // A mixer with one group "Master" whose volume is exposed as "mainVolume".
    AudioMixer();

    static std::shared_ptr<AudioMixer> load(const std::string& file, std::string& error);
    // `where` names the text in messages (a file path).
    static std::shared_ptr<AudioMixer> parse(const std::string& json, const std::string& where,
                                             std::string& error);

    // Sets an exposed parameter in decibels, clamped to [-80, +20] (NaN and
    // minus infinity become -80). False when no parameter has that name.
    bool setFloat(const std::string& name, float decibels);
    // False, leaving `out` alone, when no parameter has that name.
    bool getFloat(const std::string& name, float& out) const;

    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Exposed>& exposed() const { return exposed_; }
    // The first group with that name, or -1.
    int findGroup(const std::string& name) const;
    // Linear gain of a group: the product of its own level and every parent's.
    // An unknown name routes to the root group.
    float groupGain(const std::string& name) const;
    float groupGain(int index) const;

private:
    std::vector<Group> groups_;
    std::vector<Exposed> exposed_;
};

}  // namespace engine
