// module-answers MODULE: loads an FFGL module through its exports and prints every answer it
// gives about itself (host/ModuleAnswers.h). Built for Linux and for Windows, so that the tests
// can compare the two builds of the module line by line.
#include "host/ModuleAnswers.h"

#include <cstdio>
#include <string>

namespace {

const char* kUsage =
    "usage: module-answers MODULE\n"
    "  prints what an FFGL module says of itself through plugMain: its identity and every\n"
    "  parameter (name, display name, group, kind, range, default, options), one line each\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && first.size() > 1 && first[0] == '-') {
        std::fprintf(stderr, "module-answers: unknown option %s (it takes --help or a module)\n", first.c_str());
        return 2;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        host::ModuleClient module(argv[1]);
        host::printModuleAnswers(module, stdout);
        return 0;
    } catch (const host::Failure& e) {
        std::fprintf(stderr, "module-answers: %s\n", e.what());
        return 1;
    }
}
