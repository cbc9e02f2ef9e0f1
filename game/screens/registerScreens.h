#pragma once

// Registers the scene-flow and screen component types.
void registerScreens();
