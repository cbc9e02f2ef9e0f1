#pragma once

// Registers the boosters' components (moon shield, anti-obstacle rocket).
void registerBoosters();
