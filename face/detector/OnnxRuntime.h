// ONNX Runtime's C API, loaded at run time from a library file: its function table and the
// process's environment. The library stays loaded for the life of the process.
#pragma once

#include <onnxruntime_c_api.h>

#include <string>

namespace detector {

class OnnxRuntime {
public:
    // Loads the library at `path` and creates the environment, whose messages of error level and
    // above go to `log`. Throws std::runtime_error, with a message fit for a user, when the file
    // cannot be loaded, is not ONNX Runtime or is older than the C API this code is built for.
    OnnxRuntime(const std::string& path, OrtLoggingFunction log, void* logParam);
    ~OnnxRuntime();
    OnnxRuntime(const OnnxRuntime&) = delete;
    OnnxRuntime& operator=(const OnnxRuntime&) = delete;

    const OrtApi& api() const { return *api_; }
    OrtEnv* env() const { return env_; }
    const std::string& version() const { return version_; }

    // Releases `status`; throws std::runtime_error with the runtime's message when it is an error.
    void check(OrtStatus* status) const;

private:
    const OrtApi* api_ = nullptr;
    std::string version_;
    OrtEnv* env_ = nullptr;
};

}  // namespace detector
