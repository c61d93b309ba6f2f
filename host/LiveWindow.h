// A window on the desktop that shows the host's output frames as they are drawn, with its own
// OpenGL 4.1 core context (GLFW), on which the module is then run instead of the headless one.
// It opens fitted to the screen (never larger than the frames, their aspect kept), f toggles
// full screen, and the frames are shown as large as the window allows with black bars around.
#pragma once

#include "host/HostTextures.h"

#include <string>
#include <vector>

struct GLFWwindow;

namespace host {

class LiveWindow {
public:
    enum class Key { Left, Right, Space };

    // Opens a window for width x height frames and makes its context current. Throws Failure
    // when there is no display or no OpenGL 4.1 core context.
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
    void toggleFullScreen();

    GLFWwindow* window_ = nullptr;
    std::vector<Key> keys_;
    bool fullScreenAsked_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace host
