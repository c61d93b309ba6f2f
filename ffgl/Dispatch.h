// Turns the host's function codes into calls on the prototype or on an instance.
#pragma once

#include "ffgl/FFGLTypes.h"

namespace ffgl {
FFMixed dispatch(uint32_t functionCode, FFMixed inputValue, void* instance);
}
