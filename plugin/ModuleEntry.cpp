// The two symbols the module exports.
#include "ffgl/Dispatch.h"
#include "ffgl/Log.h"
#ifndef ORV_LIBFACEDETECTION
#include "face/detector/DetectorRuntime.h"
#endif

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue, void* instanceID) {
    return ffgl::dispatch(functionCode, inputValue, instanceID);
}

// The detector's messages (a missing inference runtime) go to the host's log too.
FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallback callback) {
    ffgl::setLogCallback(callback);
#ifndef ORV_LIBFACEDETECTION
    detector::setLogFunction(&ffgl::log);
#endif
}
