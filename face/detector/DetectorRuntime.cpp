#include "DetectorRuntime.h"

#include "DetectorModel.h"

#include "platform/Platform.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>

namespace detector {
namespace {

std::atomic<LogFunction> g_log{nullptr};

void log(const std::string& message) {
    const std::string line = "face detector: " + message;
    if (LogFunction f = g_log.load())
        f(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void ORT_API_CALL logRuntimeMessage(void*, OrtLoggingLevel, const char*, const char*, const char*,
                                    const char* message) {
    log(std::string("ONNX Runtime: ") + (message ? message : ""));
}

struct Setup {
    std::mutex mutex;
    std::atomic<NetworkState> state{NetworkState::NotTried};
    std::string library;  // empty: the default
    bool tried = false;
    std::shared_ptr<const BlazeFace> network;
    std::atomic<bool> runtimeTried{false};  // written with the mutex held
    std::shared_ptr<const OnnxRuntime> runtime;
};

// Never destroyed itself: see releaseNetworkAtExit. It lives in the module's own static storage
// rather than on the heap, so a host that unloads the module leaves no allocation behind.
Setup& setup() {
    alignas(Setup) static unsigned char storage[sizeof(Setup)];
    static Setup* const s = new (storage) Setup;
    return *s;
}

// Static objects are destroyed in the reverse order of their construction, and the runtime's own
// are constructed when its library is loaded. The network therefore goes in an exit step made
// after the first load, which runs while the runtime is still whole.
void releaseNetworkAtExit() {
    static const struct Release {
        ~Release() {
            Setup& s = setup();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.network.reset();
            s.runtime.reset();
        }
    } release;
    (void)release;
}

}  // namespace

void setLogFunction(LogFunction f) { g_log.store(f); }

void setRuntimeLibrary(const std::string& utf8Path) {
    Setup& s = setup();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.library = utf8Path;
    s.tried = false;
    s.network.reset();
    s.runtimeTried = false;
    s.runtime.reset();
    s.state = NetworkState::NotTried;
}

std::string defaultRuntimeLibrary() {
#ifdef _WIN32
    const char* name = "onnxruntime.dll";
#else
    const char* name = "libonnxruntime.so";
#endif
    const std::string folder = platform::moduleFolder();
    return folder.empty() ? std::string(name) : folder + platform::pathSeparator() + name;
}

namespace {

// With the set-up's mutex held. Loading the library is the longer half of building the network.
void loadRuntime(Setup& s) {
    if (s.runtimeTried) return;
    s.runtimeTried = true;
    const std::string path = s.library.empty() ? defaultRuntimeLibrary() : s.library;
    try {
        s.runtime = std::make_shared<const OnnxRuntime>(path, &logRuntimeMessage, nullptr);
        releaseNetworkAtExit();
    } catch (const std::exception& e) {
        log(std::string(e.what()) + "; faces are not detected");
    } catch (...) {
        log("the inference runtime cannot be loaded; faces are not detected");
    }
    if (!s.runtime) {
        s.tried = true;
        s.state = NetworkState::Failed;
    }
}

}  // namespace

void prepareRuntime() {
    Setup& s = setup();
    if (s.runtimeTried) return;
    // A holder of the mutex is building the network (which loads the runtime) or changing the
    // set-up: the caller, a render thread, does not wait for either.
    std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
    if (lock.owns_lock()) loadRuntime(s);
}

std::shared_ptr<const BlazeFace> sharedNetwork() {
    Setup& s = setup();
    std::lock_guard<std::mutex> lock(s.mutex);
    loadRuntime(s);
    if (s.tried) return s.network;
    s.tried = true;
    try {
        s.network = std::make_shared<const BlazeFace>(s.runtime, detector_model::face_detection_back_256x256_barracuda_onnx());
    } catch (const std::exception& e) {
        log(std::string(e.what()) + "; faces are not detected");
    } catch (...) {
        log("the network cannot be built; faces are not detected");
    }
    s.state = s.network ? NetworkState::Ready : NetworkState::Failed;
    return s.network;
}

NetworkState networkState() { return setup().state.load(); }

void retryFailedNetwork() {
    Setup& s = setup();
    // A build in progress holds the mutex; its outcome is what a retry would find anyway.
    std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !s.tried || s.network) return;
    s.tried = false;
    if (!s.runtime) s.runtimeTried = false;
    s.state = NetworkState::NotTried;
}

}  // namespace detector
