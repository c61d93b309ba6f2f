// Every answer a module gives about itself through plugMain, before any instance exists: its
// identity and, per parameter, name, display name, group, kind, range, default and options with
// their values. One line each, tab-separated, numbers with all their digits: the same program
// built for Linux and for Windows prints the same text for the two builds of one module.
#pragma once

#include "host/ModuleClient.h"

#include <cstdio>

namespace host {

// Throws Failure when the module gives no identity or no parameter count, or a parameter has no
// name.
void printModuleAnswers(const ModuleClient& module, std::FILE* out);

}  // namespace host
