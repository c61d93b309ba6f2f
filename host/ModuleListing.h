// What a host learns of a module through plugMain alone: its parameters, and the listing that
// `ffgl-host --list` prints. Plain C++, no GL and no system calls, so the Linux host and the
// Windows test host print the same text for the same module.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ModuleParam {
    std::string name, displayName, group;
    uint32_t type = 0;
    float min = 0, max = 1;
    float defaultValue = 0;
    std::string defaultText;
    std::vector<std::string> options;
};

inline bool failed(FFMixed m) { return m.UIntValue == ffgl::kFailure; }

// Every parameter the module reports, in its order. Throws Failure when the module gives no count
// or a parameter without a name.
std::vector<ModuleParam> moduleParams(PlugMainFunction plugMain);

// Identity and parameters, one parameter a line.
void printModuleListing(PlugMainFunction plugMain, std::FILE* out);

}  // namespace host
