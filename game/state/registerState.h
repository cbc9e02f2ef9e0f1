#pragma once

// Registers the game-state component types.
void registerState();
