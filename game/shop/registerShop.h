#pragma once

// Registers the shop's and the daily rewards' components and the settings
// they read.
void registerShop();
