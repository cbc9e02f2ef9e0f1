#include "game/state/SettingsManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "engine/ui/ScreenRefs.h"
#include "engine/ui/Slider.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "game/state/Scenes.h"

namespace {

// Shown (and heard) while no volume has been chosen yet.
constexpr float kDefaultVolume = 0.5f;

}  // namespace

float storedVolume() {
    engine::Store& s = engine::store();
    float v = s.getFloat(FileNames::mainVolume);
    if (v == 0.0f && s.getInt(FileNames::gameHasBeenStarted) == 0) return kDefaultVolume;
    return v;
}

float volumeToDecibels(float volume) {
    // The negated test sends NaN to silence too.
    if (!(volume > 0.0f)) return engine::kSilenceDecibels;
    return 20.0f * std::log10(volume);
}

void applyVolume(engine::AudioMixer* mixer, float volume) {
    if (mixer) mixer->setFloat("mainVolume", volumeToDecibels(volume));
}

void SettingsManager::reflect(engine::Reflector& r) {
    engine::field(r, "volumeSlider", volumeSlider);
    engine::field(r, "audioMixer", audioMixer);
    engine::field(r, "newGamePlusButton", newGamePlusButton);
    engine::field(r, "infoText", infoText);
}

void SettingsManager::onEnable() {
    setVolume();
    pressesBehind.set(true);
}

void SettingsManager::onDisable() { pressesBehind.set(false); }

void SettingsManager::onUpdate() {
    if (!newGamePlusButton || !infoText) return;
    GameManager* gm = GameManager::get();
    const bool completed = gm && gm->isGameCompleted;
    setShown(newGamePlusButton.get(), completed);
    setShown(infoText.get(), completed);
}

void SettingsManager::setVolume() {
    const float v = storedVolume();
    // Without notifying: the slider's handler would write "mV", and reading
    // the volume back must not store the default as if it had been chosen.
    if (volumeSlider) volumeSlider->setValueWithoutNotify(v);
    applyVolume(audioMixer.get(), v);
}

void SettingsManager::setVolume(float value) {
    applyVolume(audioMixer.get(), value);
    engine::store().setFloat(FileNames::mainVolume, value);
}

void SettingsManager::resetProgress() {
    FileNames::eraseForResetProgress();
    if (GameManager* gm = GameManager::get()) gm->resetVariables();
    requestScene(kIntroScene);
}

void SettingsManager::newGamePlus() {
    // The skin selected in memory, not the stored one; without a manager
    // (a panel tried on its own) the stored one is all there is.
    GameManager* gm = GameManager::get();
    const int skin = gm ? gm->currentSkinIndex : engine::store().getInt(FileNames::currentskinIndex);
    FileNames::eraseForNewGamePlus(skin);
    requestScene(kMenuScene);
}

void SettingsManager::completeAll() {
    engine::Store& s = engine::store();
    for (int level = kFirstLevel; level <= kLastLevel; ++level) s.setInt(FileNames::planet(level), 1);
    requestScene(kMenuScene);
}

void SettingsManager::unlockAllPlanets() {
    engine::store().setInt(FileNames::allPlanetsAreUnlocked, 1);
    if (GameManager* gm = GameManager::get()) gm->allPlanetsAreUnlocked = true;
}

void SettingsManager::closeCongratulationPanel() {
    engine::store().setInt(FileNames::isGameCompleted, 1);
}

void SettingsManager::privacyPolicy() {
    const engine::Settings& settings = engine::settings();
    std::string why;
    const auto address =
        privacyPolicyAddress(settings.text("adverts.privacyPolicy"), settings.file(), &why);
    // Checked when the game started; a page removed since is only logged.
    if (!address) {
        engine::log::warn("not opening the privacy policy: %s", why.c_str());
        return;
    }
    engine::platform::openUrl(*address);
}

std::optional<std::string> privacyPolicyAddress(const std::string& where,
                                                const std::string& settingsFile,
                                                std::string* error) {
    // "https:", "market:", "javascript:": a scheme, so an address.
    const std::size_t colon = where.find(':');
    if (colon != std::string::npos && colon > 0 &&
        std::all_of(where.begin(), where.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        return engine::platform::desktopUrlFor(where, error);
    return engine::platform::bundledPageUrl(where, settingsFile, error);
}
