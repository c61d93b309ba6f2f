// wine-host: a small FFGL host for Windows, run under wine by the tests. It knows the module only
// through its exports, as a Windows host does, and draws on a WGL OpenGL 4.1 core context.
//   wine-host --cycles N MODULE
//       loads, instantiates, draws one frame, de-instantiates and unloads the module N times
//   wine-host --render MODULE PICTURE WxH FRAMES OUT.png
//       draws FRAMES frames of a picture as `ffgl-host` does (host time frame/60 s) and writes
//       the last one
//   wine-host --compare A.png B.png MAX_DIFFERENCE
//       fails when two pictures differ in size or in any channel by more than MAX_DIFFERENCE
#include "ffgl/FFGLTypes.h"
#include "host/FrameDriver.h"
#include "host/HostTextures.h"
#include "host/ModuleClient.h"
#include "host/StraightAlpha.h"

#include <GL/glew.h>
#include <GL/wglew.h>
#include <windows.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::Failure;

void FFGL_CALL printLog(const char* text) { std::fprintf(stderr, "[module] %s\n", text ? text : "(null)"); }

std::wstring widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

// The module as a Windows host loads it: both entry points exported.
std::unique_ptr<host::ModuleClient> loadModule(const std::string& path) {
    auto module = std::make_unique<host::ModuleClient>(path, &printLog);
    if (!module->setLog()) throw Failure("module " + path + " does not export plugMain and SetLogCallback");
    return module;
}

// A hidden window whose device context carries a WGL OpenGL 4.1 core context.
class WglContext {
public:
    WglContext() {
        WNDCLASSW wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvWineHost";
        RegisterClassW(&wc);
        window_ = CreateWindowW(wc.lpszClassName, L"wine-host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                wc.hInstance, nullptr);
        if (!window_) throw Failure("cannot create a window");
        dc_ = GetDC(window_);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cAlphaBits = 8;
        int format = ChoosePixelFormat(dc_, &pfd);
        if (!format || !SetPixelFormat(dc_, format, &pfd)) throw Failure("no pixel format for OpenGL");
        // A legacy context first, to look up wglCreateContextAttribsARB.
        HGLRC legacy = wglCreateContext(dc_);
        if (!legacy || !wglMakeCurrent(dc_, legacy)) throw Failure("cannot create an OpenGL context");
        auto createAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
        const int attribs[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4, WGL_CONTEXT_MINOR_VERSION_ARB, 1,
                               WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
        context_ = createAttribs ? createAttribs(dc_, nullptr, attribs) : nullptr;
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(legacy);
        if (!context_ || !wglMakeCurrent(dc_, context_)) throw Failure("cannot create an OpenGL 4.1 core context");
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) throw Failure("glewInit failed");
        glGetError();
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major < 4 || (major == 4 && minor < 1)) throw Failure("OpenGL 4.1 or newer is needed");
    }
    ~WglContext() {
        wglMakeCurrent(nullptr, nullptr);
        if (context_) wglDeleteContext(context_);
        if (dc_) ReleaseDC(window_, dc_);
        if (window_) DestroyWindow(window_);
    }
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
};

host::Picture loadPicture(const std::string& path) {
    host::Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) throw Failure("cannot read picture " + path + ": " + stbi_failure_reason());
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

// Draws frames the way ffgl-host does: initialise, instantiate, host info, then per frame the
// host time and one processOpenGL into the host's framebuffer, each call checked for GL state
// left changed. Returns the last frame, top row first.
std::vector<unsigned char> drawFrames(const host::ModuleClient& module, const host::Picture& picture, int width,
                                      int height, int frames) {
    host::HostTarget target = host::makeHostTarget(width, height);
    host::InputTexture input;
    input.upload(picture);
    module.initialise();
    std::vector<unsigned char> pixels;
    bool processed = true;
    int faults = 0;
    {
        host::FrameDriver driver(module, target, [](const std::string& line) {
            std::fprintf(stderr, "wine-host: %s\n", line.c_str());
        });
        SetHostinfoStruct hostInfo{"ffgl-host", "1.0"};
        module.call(ffgl::kSetHostInfo, &hostInfo, driver.instance());
        for (int f = 0; f < frames && processed; ++f) {
            driver.setTime(f / 60.0);
            processed = driver.process(input.record()).ok;
        }
        driver.readPixels(pixels);
        driver.deinstantiate();
        faults = driver.faults();
    }
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    if (!processed) throw Failure("the module failed to process a frame");
    if (faults) throw Failure("the module left GL state changed " + std::to_string(faults) + " time(s)");
    return host::flippedRows(pixels, width, height);
}

int cycles(int count, const std::string& path) {
    WglContext context;
    const host::Picture picture = {4, 4, std::vector<unsigned char>(4 * 4 * 4, 200)};
    for (int i = 1; i <= count; ++i) {
        const auto module = loadModule(path);
        drawFrames(*module, picture, 32, 18, 1);
        module->unload();
        if (GetModuleHandleW(widen(path).c_str()) != nullptr)
            throw Failure("the module stayed loaded after cycle " + std::to_string(i));
        std::printf("cycle %d: loaded, drew a frame, unloaded\n", i);
    }
    return 0;
}

int render(const std::string& path, const std::string& picturePath, const std::string& size, int frames,
           const std::string& out) {
    int width = 0, height = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 4096 ||
        height > 4096)
        throw Failure("bad size " + size);
    if (frames < 1) throw Failure("at least one frame");
    const host::Picture picture = loadPicture(picturePath);
    WglContext context;
    std::printf("GL: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
    const auto module = loadModule(path);
    std::vector<unsigned char> last = drawFrames(*module, picture, width, height, frames);
    headless::unpremultiply(last.data(), last.size() / 4);  // PNG holds straight alpha, as ffgl-host writes it
    if (!stbi_write_png(out.c_str(), width, height, 4, last.data(), width * 4)) throw Failure("cannot write " + out);
    return 0;
}

int compare(const std::string& a, const std::string& b, int allowed) {
    const host::Picture pa = loadPicture(a), pb = loadPicture(b);
    if (pa.width != pb.width || pa.height != pb.height) throw Failure("the pictures differ in size");
    int largest = 0;
    size_t differing = 0;
    for (size_t i = 0; i < pa.rgba.size(); ++i) {
        const int d = std::abs(pa.rgba[i] - pb.rgba[i]);
        largest = std::max(largest, d);
        differing += d > 0;
    }
    std::printf("%zu of %zu channels differ, by %d at most\n", differing, pa.rgba.size(), largest);
    return largest <= allowed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> a(argv + 1, argv + argc);
        if (a.size() == 3 && a[0] == "--cycles") return cycles(std::atoi(a[1].c_str()), a[2]);
        if (a.size() == 6 && a[0] == "--render") return render(a[1], a[2], a[3], std::atoi(a[4].c_str()), a[5]);
        if (a.size() == 4 && a[0] == "--compare") return compare(a[1], a[2], std::atoi(a[3].c_str()));
        std::fputs("usage: wine-host --cycles N MODULE | --render MODULE PICTURE WxH FRAMES OUT.png"
                   " | --compare A.png B.png MAX_DIFFERENCE\n",
                   stderr);
        return 2;
    } catch (const Failure& e) {
        std::fprintf(stderr, "wine-host: %s\n", e.what());
        return 1;
    }
}
