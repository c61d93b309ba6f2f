// What the host programs throw when a module, a file or the command line makes a run impossible:
// one line for the user, printed by the program's main.
#pragma once

#include <stdexcept>

namespace host {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace host
