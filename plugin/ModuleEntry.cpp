// The two symbols the module exports.
#include "ffgl/Dispatch.h"
#include "ffgl/Log.h"
#ifdef ORV_DETECTOR_LOG_HOOK
#include "face/detector/DetectorRuntime.h"
#endif

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue, void* instanceID) {
    return ffgl::dispatch(functionCode, inputValue, instanceID);
}

// The detector's messages (a missing inference runtime) go to the host's log too.
FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallback callback) {
    ffgl::setLogCallback(callback);
#ifdef ORV_DETECTOR_LOG_HOOK
    detector::setLogFunction(&ffgl::log);
#endif
}
