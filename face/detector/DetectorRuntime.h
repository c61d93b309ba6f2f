// The detector's process-wide set-up: which inference runtime library it loads, where its
// messages go, and the one network that all detecting threads share. The network is built on
// the first detection; when the runtime or the model cannot be loaded, that is said once on the
// log and detections find no faces until the set-up changes.
#pragma once

#include "BlazeFace.h"

#include <memory>
#include <string>

namespace detector {

// Where the detector's messages go. Null (the start): the standard error stream.
using LogFunction = void (*)(const char* message);
void setLogFunction(LogFunction log);

// The runtime library to load, by full UTF-8 path; empty (the start): defaultRuntimeLibrary().
// The next detection loads it and builds the network anew.
void setRuntimeLibrary(const std::string& utf8Path);

// The runtime beside the module that holds this code: libonnxruntime.so, or onnxruntime.dll
// on Windows.
std::string defaultRuntimeLibrary();

// The shared network, built on first use; null when it cannot be built.
std::shared_ptr<const BlazeFace> sharedNetwork();
// Loads the runtime library now, when it has not been tried yet: the longer half of the network's
// build, which a thread about to detect would otherwise do inside its first detection. Never waits
// for a build in progress on another thread (that build loads the runtime itself).
void prepareRuntime();

// Where the shared network stands, read without waiting for a build in progress.
enum class NetworkState { NotTried, Ready, Failed };
NetworkState networkState();
// After a failed build, the next detection tries again (the runtime may have been put in place
// since). Does nothing otherwise.
void retryFailedNetwork();

}  // namespace detector
