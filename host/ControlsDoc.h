// The reference of a module's controls for people (docs/controls.md), written from what the
// module answers through plugMain (kind, range, default, options, group, order) and from its
// control notes (section, looks, what it does), so that the page cannot drift from the module.
#pragma once

#include "host/ControlNotes.h"
#include "host/ModuleClient.h"

#include <string>
#include <vector>

namespace host {

// What does not fit between the module and its notes, one sentence each: a control without a
// note, a note for no control, a look that is not one of the options of `looksControl`.
std::vector<std::string> controlNoteProblems(const std::vector<Parameter>& params, const ControlNotes& notes,
                                             const std::string& looksControl = "Style");

// The page in Markdown: a heading per section, in the notes' order, and per section a table of
// its controls in the module's order. Controls without a note are left out (see the problems).
std::string controlsDoc(const std::string& moduleName, const std::vector<Parameter>& params,
                        const ControlNotes& notes);

}  // namespace host
