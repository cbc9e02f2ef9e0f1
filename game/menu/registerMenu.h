#pragma once

// Registers the galaxy menu's component types.
void registerMenu();
