#pragma once

// Registers the shop's components and the settings they read.
void registerShop();
