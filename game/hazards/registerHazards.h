#pragma once

// Registers the hazards' component types with the scene loader.
void registerHazards();
