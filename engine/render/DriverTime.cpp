/*
 * Adds each Scope's lifetime to one unlocked running total; nested scopes count their shared time
 * twice.
 */
#include "engine/render/DriverTime.h"

namespace engine::driver_time {
namespace {

std::chrono::steady_clock::duration total{};

}  // namespace

Scope::~Scope() { total += std::chrono::steady_clock::now() - started_; }

double milliseconds() { return std::chrono::duration<double, std::milli>(total).count(); }

}  // namespace engine::driver_time
