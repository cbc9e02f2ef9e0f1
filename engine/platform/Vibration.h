#pragma once

namespace engine::platform {

// Device vibration: a short buzz when the player's object is destroyed.
class Vibration {
public:
    virtual ~Vibration() = default;
    // Milliseconds; zero or less does nothing.
    virtual void vibrate(int milliseconds) = 0;
};

// The vibration in use: the one installed with setVibration (not owned;
// returns the previous installed one), else the desktop's (SdlVibration).
Vibration& vibration();
Vibration* setVibration(Vibration* v);

// What the game calls.
void vibrate(int milliseconds);

}  // namespace engine::platform
