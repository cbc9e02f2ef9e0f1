#pragma once

// Registers the flight components (player, wells, input, camera, parallax,
// stars, teleports) with the engine's component registry.
void registerFlight();
