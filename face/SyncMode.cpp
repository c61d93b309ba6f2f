/*
 * Caches in a static whether an environment variable is present, whatever its value.
 */
#include "face/SyncMode.h"

#include "platform/Platform.h"

namespace face {

bool syncModeFromEnvironment() {
    static const bool on = platform::environment("FX_FACE_SYNC").has_value();
    return on;
}

}  // namespace face
