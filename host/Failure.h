// What the host programs throw when a module, a file or the command line makes a run impossible:
// one line for the user, printed by the program's main.
#pragma once

#include <stdexcept>

namespace host {

// The run could not be done: a module, an input or an output that cannot be loaded, read or
// written (exit status 1).
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command line asks for something that cannot be: an unknown option, a value that is missing
// or not of the kind the option takes, a parameter the module does not have (exit status 2).
struct UsageError : Failure {
    using Failure::Failure;
};

}  // namespace host
