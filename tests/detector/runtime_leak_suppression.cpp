// The prebuilt ONNX Runtime keeps a few hundred bytes of its own until the process ends (its
// environment alone leaves 14 bytes behind after ReleaseEnv). LeakSanitizer asks the program
// for suppressions through this hook; only allocations made inside the runtime's library are
// left out, so leaks of this project's code are still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libonnxruntime.so\n";
}
