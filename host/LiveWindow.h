// A window on the desktop that shows the host's output frames as they are drawn, with its own
// OpenGL 4.1 core context (GLFW), on which the module is then run instead of the headless one.
#pragma once

#include "host/HostTextures.h"

#include <string>
#include <vector>

struct GLFWwindow;

namespace host {

class LiveWindow {
public:
    enum class Key { Left, Right, Space };

    // Opens a width x height window and makes its context current. Throws Failure when there is
    // no display or no OpenGL 4.1 core context.
    LiveWindow(int width, int height, const std::string& title);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // False once the window was closed or Esc was pressed.
    bool open() const;
    // Handles the window system's events, waiting at most `seconds` for one.
    void poll(double seconds);
    // The keys pressed since the last call, oldest first.
    std::vector<Key> takeKeys();
    void setTitle(const std::string& title);
    // Copies the target into the window and shows it.
    void show(const HostTarget& target);

private:
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    GLFWwindow* window_ = nullptr;
    std::vector<Key> keys_;
};

}  // namespace host
