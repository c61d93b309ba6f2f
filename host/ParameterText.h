// Parameters in words, for people at a command line: the listing of a module and its
// parameters, and setting one by name from a text (an option by its name, a boolean as on/off,
// a number in the parameter's own units, checked against its range).
#pragma once

#include "host/ControlNotes.h"
#include "host/ModuleClient.h"

#include <string>
#include <vector>

namespace host {

// A number as people write it: 1, 0.1, 2.5 (not 1.000000).
std::string number(double v);

// Prints the module's identity and its parameters to standard output, each parameter with the
// description its notes give it on the line below.
void listModule(const ModuleClient& module, const std::vector<Parameter>& params, const ControlNotes& notes = {});

// Sets parameter `name` (its name, or its display name in any case) of `instance` from `text`.
// Throws UsageError with a sentence for the user when there is no such parameter or the text
// does not fit it, Failure when the module refuses the value; notes on standard error when the module holds something else than it was sent.
void setParameter(const ModuleClient& module, void* instance, const std::vector<Parameter>& params,
                  const std::string& name, const std::string& text);

}  // namespace host
