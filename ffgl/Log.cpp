/*
 * Forwards messages to one callback held in an atomic; `log` loads it once, so check and call see
 * the same pointer.
 */
#include "ffgl/Log.h"

#include <atomic>

namespace ffgl {
namespace {
std::atomic<LogCallback> g_callback{nullptr};
}

void setLogCallback(LogCallback callback) { g_callback.store(callback); }

void log(const char* text) {
    if (LogCallback callback = g_callback.load()) callback(text ? text : "");
}
}  // namespace ffgl
