/*
 * Holds the module's single plugin identity; registering again replaces it.
 */
#include "ffgl/PluginRegistry.h"

namespace ffgl {
namespace {
PluginIdentity& storage() {
    // Built on first use, so static initialisers in other files can register in any order.
    static PluginIdentity identity;
    return identity;
}
}  // namespace

void registerPlugin(const PluginIdentity& identity) { storage() = identity; }
const PluginIdentity& registeredPlugin() { return storage(); }
}  // namespace ffgl
