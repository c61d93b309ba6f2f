/*
 * Builds an OpenGL 4.1 core context through EGL without any window or surface, then loads the GL
 * functions with GLEW. create() works in a fixed order, display, API, config, context, current,
 * GLEW, version, because each step relies on those before it. A step that fails there puts its
 * reason in error_, and a context already made stays until destroy(), which the destructor and the
 * next create() both call.
 */
#include "host/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>

namespace headless {
namespace {

EGLDisplay openDisplay(std::string& error) {
    // Surfaceless Mesa first (no X, no GPU); the default display as a fallback.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    // The extension call may be absent or may refuse the platform; both cases leave EGL_NO_DISPLAY
    // and lead to the default display below.
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "eglInitialize failed";
        return EGL_NO_DISPLAY;
    }
    return display;
}

bool glVersionAtLeast41() {
    // The zeros make a query that writes nothing count as too old. Versions 3.3 and 4.0 fail, 4.1
    // and 5.0 pass.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 4 || (major == 4 && minor >= 1);
}

}  // namespace

Context::~Context() { destroy(); }

bool Context::create() {
    destroy();
    EGLDisplay display = openDisplay(error_);
    if (display == EGL_NO_DISPLAY) return false;
    display_ = display;
    // EGL creates OpenGL ES contexts unless told otherwise, so this must come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "eglBindAPI(EGL_OPENGL_API) failed";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        // Surfaceless displays may offer configs without a surface type.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        // A null config is not yet a failure: eglCreateContext can accept it on displays that
        // support contexts without a config, and reports an error otherwise.
        if (!eglChooseConfig(display, anyAttribs, &config, 1, &count) || count < 1) config = nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error_ = "cannot create an OpenGL 4.1 core context";
        return false;
    }
    context_ = context;
    if (!makeCurrent()) return false;
    // GLEW reads this flag inside glewInit, so it must be set first; glewInit in turn needs the
    // context to be current.
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    // Without an X display Debian's GLEW reports "no GLX display" after loading every entry point.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        error_ = "glewInit failed";
        return false;
    }
    // Reads away an error that glewInit may have left, so that a later glGetError does not blame
    // another call.
    glGetError();
    if (!glVersionAtLeast41()) {
        error_ = "OpenGL 4.1 or newer is needed";
        return false;
    }
    return true;
}

bool Context::makeCurrent() {
    if (!context_) return false;
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_))) {
        error_ = "eglMakeCurrent failed";
        return false;
    }
    return true;
}

void Context::clearCurrent() {
    EGLDisplay display = eglGetCurrentDisplay();
    // Works on whatever display is current in the calling thread, which is why it needs no Context
    // object.
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void Context::destroy() {
    if (context_) {
        // EGL puts off destroying a context that is still current, so it is released first.
        if (eglGetCurrentContext() == context_) clearCurrent();
        eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
        context_ = nullptr;
    }
    // The display is only forgotten, not terminated: EGL returns the same handle for the same
    // native display, and terminating it would also hit other contexts there.
    display_ = nullptr;
}

}  // namespace headless
