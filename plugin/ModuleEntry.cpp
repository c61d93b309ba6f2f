// The two symbols the module exports.
#include "ffgl/Dispatch.h"
#include "ffgl/Log.h"

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue, void* instanceID) {
    return ffgl::dispatch(functionCode, inputValue, instanceID);
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallback callback) { ffgl::setLogCallback(callback); }
