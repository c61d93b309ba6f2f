/*
 * Opens ONNX Runtime at run time and turns its C-style errors into exceptions. The constructor
 * goes from library to exported symbol to function table to environment, and each step needs the
 * one before, so the first failure throws with the path or version that explains it. Later calls
 * go through that table, and `check` converts a returned status into a throw.
 */
#include "OnnxRuntime.h"

#include "platform/Platform.h"

#include <stdexcept>

namespace detector {
namespace {
using GetApiBase = const OrtApiBase*(ORT_API_CALL*)();
}

OnnxRuntime::OnnxRuntime(const std::string& path, OrtLoggingFunction log, void* logParam) {
    std::string error;
    void* library = platform::loadLibrary(path, error);
    if (!library) throw std::runtime_error("cannot load ONNX Runtime from " + path + ": " + error);
    const auto getApiBase = reinterpret_cast<GetApiBase>(platform::librarySymbol(library, "OrtGetApiBase"));
    const OrtApiBase* base = getApiBase ? getApiBase() : nullptr;
    if (!base) throw std::runtime_error(path + " is not ONNX Runtime (it has no OrtGetApiBase)");
    const char* version = base->GetVersionString ? base->GetVersionString() : nullptr;
    version_ = version ? version : "of unknown version";
    // GetApi answers null when the library is older than the requested API version, so the version
    // text is read beforehand for the message.
    api_ = base->GetApi(ORT_API_VERSION);
    if (!api_)
        throw std::runtime_error("ONNX Runtime " + version_ + " at " + path + " is too old: the detector needs 1." +
                                 std::to_string(ORT_API_VERSION) + " or newer");
    check(api_->CreateEnvWithCustomLogger(log, logParam, ORT_LOGGING_LEVEL_ERROR, "face-detector", &env_));
}

OnnxRuntime::~OnnxRuntime() {
    if (env_) api_->ReleaseEnv(env_);
}

void OnnxRuntime::check(OrtStatus* status) const {
    if (!status) return;
    // The text belongs to the status, so it is copied before the status is released.
    std::string message = api_->GetErrorMessage(status);
    api_->ReleaseStatus(status);
    throw std::runtime_error("ONNX Runtime: " + message);
}

}  // namespace detector
