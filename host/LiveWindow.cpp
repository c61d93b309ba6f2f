/*
 * Opens a fixed-size GLFW window, gathers the keys pressed in it and copies rendered frames onto
 * it. Key events arrive while poll() handles the event queue: onKey() appends them to keys_, and
 * takeKeys() hands them over and leaves keys_ empty. Escape and the close button both end up in
 * the window's close flag, which open() reads. GLFW wants its events handled on the main thread,
 * and show() needs the window's context current.
 */
#include "host/LiveWindow.h"

#include "host/Failure.h"

#include <string>

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace host {

LiveWindow::LiveWindow(int width, int height, const std::string& title) {
    if (!glfwInit()) {
        // The window system's own reason, when it gives one, after ours.
        const char* why = nullptr;
        glfwGetError(&why);
        throw Failure(std::string("--window needs a display (is DISPLAY set?)") + (why ? std::string(": ") + why : ""));
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window_) {
        // A constructor that throws gets no destructor call, so each failure from here on undoes
        // the earlier steps itself.
        glfwTerminate();
        throw Failure("cannot open a window with an OpenGL 4.1 core context");
    }
    // onKey is static and finds its object through this pointer, which stays good because a
    // LiveWindow cannot be copied or moved.
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, &LiveWindow::onKey);
    // The swap interval and GLEW's loading both act on the current context, so this must come
    // before them.
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);  // the host clock paces the frames, not the display
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    glGetError();  // GLEW's look-up of the extension string leaves an error in a core context
    if (glew != GLEW_OK) {
        glfwDestroyWindow(window_);
        glfwTerminate();
        throw Failure("cannot load the OpenGL functions for the window");
    }
}

LiveWindow::~LiveWindow() {
    glfwDestroyWindow(window_);
    glfwTerminate();
}

bool LiveWindow::open() const { return !glfwWindowShouldClose(window_); }

void LiveWindow::poll(double seconds) {
    // A timeout of zero or less takes whatever is already queued and returns at once.
    if (seconds > 0) glfwWaitEventsTimeout(seconds);
    else glfwPollEvents();
}

std::vector<LiveWindow::Key> LiveWindow::takeKeys() {
    std::vector<Key> keys;
    keys.swap(keys_);
    return keys;
}

void LiveWindow::setTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

void LiveWindow::show(const HostTarget& target) {
    int width = 0, height = 0;
    // Asked in pixels, which on a scaled display can differ from the size given to the
    // constructor; the blit then stretches the frame with linear filtering.
    glfwGetFramebufferSize(window_, &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      width == target.width && height == target.height ? GL_NEAREST : GL_LINEAR);
    // Binds the target for drawing again, so that later GL calls do not land in the window's own
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glfwSwapBuffers(window_);
}

void LiveWindow::onKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
    switch (key) {
        case GLFW_KEY_LEFT: self->keys_.push_back(Key::Left); break;
        case GLFW_KEY_RIGHT: self->keys_.push_back(Key::Right); break;
        // A held arrow key repeats, but Space counts once per press.
        case GLFW_KEY_SPACE: if (action == GLFW_PRESS) self->keys_.push_back(Key::Space); break;
        case GLFW_KEY_ESCAPE: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
        default: break;
    }
}

}  // namespace host
