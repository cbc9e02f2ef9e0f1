#pragma once
#include <optional>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Object;
class Slider;
}  // namespace engine

// The settings panel: the master-volume slider and the mixer's master level,
// and the panel's buttons that erase or grant progress (reset progress, new
// game plus, complete all, unlock all), the privacy policy and the closing
// of the congratulation panel. It keeps nothing of its own: every value is
// in the store or in the game manager.
class SettingsManager : public engine::Component {
public:
    engine::Ref<engine::Slider> volumeSlider;         // shows and sets the master volume, linear 0..1
    engine::Asset<engine::AudioMixer> audioMixer;     // its "mainVolume" is the master level in dB
    engine::Ref<engine::Object> newGamePlusButton;    // shown only once the game is completed
    engine::Ref<engine::Object> infoText;             // shown together with that button

    void reflect(engine::Reflector& r) override;
    // Applies the stored volume; while the panel is shown, a press on it
    // reaches no planet of the menu behind it.
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;  // new game plus shown exactly while the game is completed

    // Applies the stored volume to the slider (without telling its
    // listeners, so nothing is written) and to the mixer. Called by the game
    // manager's start and whenever the panel is enabled.
    void setVolume();
    // The slider's change handler: the mixer gets the value's level and the
    // value is stored under "mV".
    void setVolume(float value);

    // Erases everything but the volume, selects skin 0, then the intro.
    void resetProgress();
    // Erases the progress but keeps EP, the boosters and the owned skins
    // (with the skin selected now), then the menu.
    void newGamePlus();
    // Marks every level (scenes 2..71) completed, then the menu.
    void completeAll();
    // Every level playable at once, without a scene load.
    void unlockAllPlanets();
    // The ending has been seen.
    void closeCongratulationPanel();
    // Opens the privacy policy ("adverts.privacyPolicy" in
    // content/settings.json, see privacyPolicyAddress) through the
    // platform's opener, in the system's browser.
    void privacyPolicy();

private:

    // A hold, counted by the input, so that another panel shown at the same
    // time keeps its own block.
    engine::UiPressBlockHold pressesBehind;
};

// The address the privacy-policy button opens for the setting `where`: an
// address (a scheme first: "https:") as it is; anything else names a page
// shipped with the game's files, relative to the real folder of the
// settings file `settingsFile` (symbolic links followed), and becomes a
// file:// address. Nothing, with the reason in `error`, when the system's
// opener would refuse the address, or the page climbs out of that folder or
// is not there.
std::optional<std::string> privacyPolicyAddress(const std::string& where,
                                                const std::string& settingsFile,
                                                std::string* error = nullptr);

// The master volume's slider value as the settings show it: "mV", except
// that 0 on a game never started ("gHBS" 0) counts as not set and gives the
// default 0.5.
float storedVolume();
// The mixer level of a slider value, 20·log10(v) dB in single precision.
// 20·log10(0) is minus infinity, which no mixer parameter should hold: a
// value of 0 or below (or NaN) gives engine::kSilenceDecibels instead, the
// level the mixer already treats as silence.
float volumeToDecibels(float volume);
// Sets the mixer's "mainVolume" to the level of `volume`; nothing without a mixer.
void applyVolume(engine::AudioMixer* mixer, float volume);
