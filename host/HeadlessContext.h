// A headless OpenGL 4.1+ core context (EGL, surfaceless, Mesa). Used by the command-line host and
// by the GL tests. Several contexts may exist at once; each is made current on demand.
#pragma once

#include <string>

namespace headless {

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Creates the context and makes it current; loads the GL entry points the first time.
    // On failure returns false and `error()` says why.
    bool create();
    bool makeCurrent();
    static void clearCurrent();
    void destroy();
    const std::string& error() const { return error_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};

}  // namespace headless
