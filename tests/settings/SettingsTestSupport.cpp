/*
 * Registers the fixed appearance with the test framework before main() runs.
 */
#include "SettingsTestSupport.h"

namespace {
FixedAppearance* environment = nullptr;
const bool registered = [] {
    environment = new FixedAppearance;
    ::testing::AddGlobalTestEnvironment(environment);
    return true;
}();
} // namespace
