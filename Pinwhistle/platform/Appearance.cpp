/*
 * Answers whether the appearance is dark through one replaceable, process-wide provider.
 */
#include "platform/Appearance.h"

#include <utility>

namespace Appearance {
namespace {

Provider& current() {
    static Provider provider;
    return provider;
}

} // namespace

bool isDark() {
    const Provider& provider = current();
    // Without a provider the answer is light.
    return provider ? provider() : false;
}

Provider setProvider(Provider provider) {
    // Returns the previous provider, so callers can restore it.
    return std::exchange(current(), std::move(provider));
}

} // namespace Appearance
