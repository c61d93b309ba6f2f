// What a module's controls do, in words for people: a tab-separated file beside the module,
// named after it (`OrvSablorne.so` -> `OrvSablorne.controls.tsv`), one row a control. The host
// still learns everything else about a control (kind, range, default, options) from plugMain;
// these notes only add the sentences that the FFGL interface has no call for.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace host {

struct ControlNote {
    std::string section;               // the heading it is listed under
    std::vector<std::string> looks;    // the looks whose picture it changes, or {"all"}
    int optionsListed = -1;            // how many options to list; -1 all
    std::string description;           // one or two sentences
};

struct ControlNotes {
    std::map<std::string, ControlNote> byName;
    std::vector<std::string> sections;  // in the order they first appear
    std::vector<std::string> order;     // control names in the order of the rows

    const ControlNote* find(const std::string& name) const;
};

// The notes file beside a module: its path with the extension replaced by ".controls.tsv".
std::string controlNotesPathFor(const std::string& modulePath);

// Reads a notes text. Throws Failure naming the line of a row that is not five fields, names a
// control twice or gives a bad count of options.
ControlNotes parseControlNotes(const std::string& text);

// Reads the notes file at `path`; an absent file gives no notes. Throws Failure as above.
ControlNotes readControlNotes(const std::string& path);

}  // namespace host
