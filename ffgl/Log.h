// The host's log function, set through SetLogCallback. Messages go nowhere until a host sets one.
#pragma once

#include "ffgl/FFGLTypes.h"

namespace ffgl {
void setLogCallback(LogCallback callback);
void log(const char* text);
}  // namespace ffgl
