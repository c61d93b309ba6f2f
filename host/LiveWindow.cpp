#include "host/LiveWindow.h"

#include "host/Failure.h"
#include "host/Letterbox.h"

#include <string>

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace host {
namespace {

// The window's size for width x height frames: as they are when they fit in nine tenths of the
// screen's working area, else as large as fits there with their aspect. Where it goes is the
// window manager's choice.
FitRect windowSize(int width, int height) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    if (monitor) glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
    if (areaWidth <= 0 || areaHeight <= 0) return {0, 0, width, height};
    const int boxWidth = areaWidth * 9 / 10, boxHeight = areaHeight * 9 / 10;
    FitRect size{0, 0, width, height};
    if (width > boxWidth || height > boxHeight) size = fitInside(width, height, boxWidth, boxHeight);
    return {0, 0, size.width, size.height};
}

}  // namespace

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
    const FitRect size = windowSize(width, height);
    window_ = glfwCreateWindow(size.width, size.height, title.c_str(), nullptr, nullptr);
    if (!window_) {
        glfwTerminate();
        throw Failure("cannot open a window with an OpenGL 4.1 core context");
    }
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, &LiveWindow::onKey);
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
    if (seconds > 0) glfwWaitEventsTimeout(seconds);
    else glfwPollEvents();
    // Changed here rather than in the key handler, outside the window system's event dispatch.
    if (fullScreenAsked_) {
        fullScreenAsked_ = false;
        toggleFullScreen();
    }
}

void LiveWindow::toggleFullScreen() {
    if (glfwGetWindowMonitor(window_)) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, 0);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) return;
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

std::vector<LiveWindow::Key> LiveWindow::takeKeys() {
    std::vector<Key> keys;
    keys.swap(keys_);
    return keys;
}

void LiveWindow::setTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

void LiveWindow::show(const HostTarget& target) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    const FitRect shown = fitInside(target.width, target.height, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The bars: cleared without touching the clear colour, which is the host's state.
    const GLfloat black[4] = {0, 0, 0, 1};
    if (shown.width != width || shown.height != height) glClearBufferfv(GL_COLOR, 0, black);
    glBlitFramebuffer(0, 0, target.width, target.height, shown.x, shown.y, shown.x + shown.width,
                      shown.y + shown.height, GL_COLOR_BUFFER_BIT,
                      shown.width == target.width && shown.height == target.height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glfwSwapBuffers(window_);
}

void LiveWindow::onKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
    switch (key) {
        case GLFW_KEY_LEFT: self->keys_.push_back(Key::Left); break;
        case GLFW_KEY_RIGHT: self->keys_.push_back(Key::Right); break;
        case GLFW_KEY_SPACE: if (action == GLFW_PRESS) self->keys_.push_back(Key::Space); break;
        case GLFW_KEY_F: if (action == GLFW_PRESS) self->fullScreenAsked_ = true; break;
        case GLFW_KEY_ESCAPE: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
        default: break;
    }
}

}  // namespace host
