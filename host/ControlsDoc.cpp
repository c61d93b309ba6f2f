/*
 * Compares a module's parameters with its control notes and writes both out as a Markdown page.
 * controlNoteProblems looks in both directions, from parameters to notes and from notes to
 * parameters, and returns sentences instead of throwing. controlsDoc goes through the sections of
 * the notes and, for each, through all parameters, building a table row from the small text
 * helpers above it. The two functions share no state, so a caller who wants mismatches known has
 * to ask for them separately.
 */
#include "host/ControlsDoc.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// "%g" drops trailing zeros and keeps six significant digits: 1.0 prints as "1" and 0.25 as
// "0.25".
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// A table cell: a "|" would end it.
std::string cell(const std::string& text) {
    // The backslash goes in front of the bar, so "a|b" becomes "a\|b" and stays within one column.
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string kind(const Parameter& p) {
    switch (p.type) {
        case ffgl::kTypeStandard: return "range";
        case ffgl::kTypeInteger: return "whole number";
        case ffgl::kTypeOption: return "option";
        case ffgl::kTypeBoolean: return "on/off";
        case ffgl::kTypeEvent: return "event";
        case ffgl::kTypeText: return "text";
        case ffgl::kTypeFile: return "file";
        // An unlisted type still gets a readable cell with its number, so a row is never left
        // without a kind.
        default: return "type " + std::to_string(p.type);
    }
}

std::string rangeOrOptions(const Parameter& p, const ControlNote& note) {
    switch (p.type) {
        case ffgl::kTypeStandard:
        case ffgl::kTypeInteger:
            return number(p.min) + " to " + number(p.max);
        case ffgl::kTypeOption: {
            // The negative count is tested before the cast, since -1 as size_t would be a huge
            // number. The smaller of the two sizes keeps the loop inside the options when a note
            // asks for more than there are.
            const size_t listed = note.optionsListed < 0 ? p.options.size()
                                                         : std::min(p.options.size(), static_cast<size_t>(note.optionsListed));
            std::string text;
            for (size_t i = 0; i < listed; ++i) text += (i ? ", " : "") + quoted(p.options[i].label);
            // The ellipsis shows that the list was cut: a count of 2 with options A, B and C gives
            // "A", "B", ….
            if (listed < p.options.size()) text += ", …";
            return text;
        }
        case ffgl::kTypeBoolean:
        case ffgl::kTypeEvent:
            return "on, off";
        case ffgl::kTypeFile:
            return "a file name";
        default:
            return "any text";
    }
}

std::string defaultOf(const Parameter& p) {
    switch (p.type) {
        case ffgl::kTypeOption: {
            const int d = p.optionAt(p.defaultValue);
            // A negative index means that no option matches the default value, so the bare number
            // is shown instead of indexing the list with it.
            return d >= 0 ? quoted(p.options[static_cast<size_t>(d)].label) : number(p.defaultValue);
        }
        case ffgl::kTypeBoolean:
        case ffgl::kTypeEvent:
            // The default is a float even for switches; exactly 0.5 reads as off.
            return p.defaultValue > 0.5f ? "on" : "off";
        case ffgl::kTypeText:
        case ffgl::kTypeFile:
            return p.defaultText.empty() ? "empty" : quoted(p.defaultText);
        default:
            return number(p.defaultValue);
    }
}

std::string looksOf(const ControlNote& note) {
    std::string text;
    for (const std::string& look : note.looks) text += (text.empty() ? "" : ", ") + look;
    return text;
}

}  // namespace

std::vector<std::string> controlNoteProblems(const std::vector<Parameter>& params, const ControlNotes& notes,
                                             const std::string& looksControl) {
    std::vector<std::string> problems;
    const Parameter* looks = nullptr;
    for (const Parameter& p : params) {
        // Points into params, which must stay unchanged while the notes are checked below.
        if (p.name == looksControl) looks = &p;
        if (!notes.find(p.name)) problems.push_back("control " + p.name + " has no note");
    }
    for (const std::string& name : notes.order) {
        bool known = false;
        for (const Parameter& p : params) known = known || p.name == name;
        if (!known) problems.push_back("the note for " + name + " names no control of the module");
        // at() cannot throw here, because parseControlNotes puts every name of order into byName
        // as well.
        for (const std::string& look : notes.byName.at(name).looks) {
            // "all" is accepted for any module. When no parameter is called looksControl, looks
            // stays null and "all" is the only look that passes.
            bool isLook = look == "all";
            if (looks)
                for (const ParameterOption& o : looks->options) isLook = isLook || o.label == look;
            if (!isLook) problems.push_back("the note for " + name + " names " + quoted(look) + ", which is not a " +
                                            looksControl + " option");
        }
    }
    return problems;
}

std::string controlsDoc(const std::string& moduleName, const std::vector<Parameter>& params,
                        const ControlNotes& notes) {
    std::string page = "# Controls\n\n";
    page += "Every control of " + moduleName + ", as the host lists it (" + std::to_string(params.size()) +
            " controls, numbered from 0 in the host's order), grouped by what it is for. Ranges and "
            "defaults are in the control's own units, as FFGL 2 hosts show them; a host shows each "
            "name with spaces for underscores. \"Looks\" names the `Style` looks whose picture the "
            "control changes.\n\n";
    page += "This page is written by `build/controls-doc` from the module's own answers and the "
            "descriptions in `plugin/controls.tsv` (`make controls-doc` writes it again); a test fails "
            "when the two disagree. `ffgl-host MODULE --list` prints the same descriptions.\n";
    for (const std::string& section : notes.sections) {
        page += "\n## " + section + "\n\n";
        page += "| # | control | kind | range or options | default | looks | what it does |\n";
        page += "|---|---|---|---|---|---|---|\n";
        // The index runs over all parameters, not just those of the section, so the printed number
        // is the module's own and may jump within a table, for example from 2 to 7.
        for (size_t i = 0; i < params.size(); ++i) {
            const Parameter& p = params[i];
            const ControlNote* note = notes.find(p.name);
            // A parameter without a note appears in no table; controlNoteProblems is what reports
            // it.
            if (!note || note->section != section) continue;
            std::string control = "`" + p.name + "`";
            if (p.shownName() != p.name) control += " (" + p.shownName() + ")";
            if (!p.group.empty()) control += ", group " + quoted(p.group);
            // Cells holding text from the module or the notes pass through cell, since one
            // unescaped bar would shift the columns after it. The index and the kind are made here
            // and contain none.
            page += "| " + std::to_string(i) + " | " + cell(control) + " | " + kind(p) + " | " +
                    cell(rangeOrOptions(p, *note)) + " | " + cell(defaultOf(p)) + " | " + cell(looksOf(*note)) +
                    " | " + cell(note->description) + " |\n";
        }
    }
    return page;
}

}  // namespace host
