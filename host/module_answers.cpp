// module-answers MODULE: loads an FFGL module through its exports and prints every answer it
// gives about itself (host/ModuleAnswers.h). Built for Linux and for Windows, so that the tests
// can compare the two builds of the module line by line.
#include "host/ModuleAnswers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <string>

namespace {

PlugMainFunction loadPlugMain(const std::string& path) {
#ifdef _WIN32
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], n);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) throw host::Failure("cannot load module " + path + " (error " + std::to_string(GetLastError()) + ")");
    auto symbol = reinterpret_cast<void (*)()>(GetProcAddress(module, "plugMain"));
#else
    void* module = dlopen(path.find('/') == std::string::npos ? ("./" + path).c_str() : path.c_str(), RTLD_NOW);
    if (!module) throw host::Failure("cannot load module " + path + ": " + dlerror());
    auto symbol = reinterpret_cast<void (*)()>(dlsym(module, "plugMain"));
#endif
    if (!symbol) throw host::Failure("module " + path + " has no plugMain");
    return reinterpret_cast<PlugMainFunction>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: module-answers MODULE\n", stderr);
        return 2;
    }
    try {
        PlugMainFunction plugMain = loadPlugMain(argv[1]);
        host::printModuleAnswers(plugMain, stdout);
        plugMain(ffgl::kDeinitialise, ffMixedUInt(0), nullptr);
        return 0;
    } catch (const host::Failure& e) {
        std::fprintf(stderr, "module-answers: %s\n", e.what());
        return 1;
    }
}
