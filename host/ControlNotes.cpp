/*
 * Reads the tab-separated notes beside a module into ControlNotes. readControlNotes loads the
 * whole file and hands it to parseControlNotes, which checks row by row and stops with a Failure
 * at the first bad one. Each accepted row goes into both byName and order, so the two hold the
 * same names, and code walking order can look each name up in the map.
 */
#include "host/ControlNotes.h"

#include "host/Failure.h"

#include <fstream>
#include <sstream>

namespace host {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline reports no empty part after a final separator, so it is added here. A row ending in
    // a tab then still has its last, empty field and is counted correctly.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// Tabs are deliberately left alone: trimming them from a row would remove empty fields at its
// ends. The "\r" covers files with Windows line ends.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \r") - first + 1);
}

int optionsListed(const std::string& field, int line) {
    if (field.empty()) return -1;
    size_t used = 0;
    int count = -1;
    try {
        count = std::stoi(field, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi accepts leading digits, so "12x" yields 12 with used at 2 of 3 characters and is
    // refused here. A failed or overflowing conversion set used to 0, which cannot match a field
    // that is not empty.
    if (used != field.size() || count < 1)
        throw Failure("control notes, line " + std::to_string(line) + ": options listed '" + field +
                      "' is not a whole number of at least 1");
    return count;
}

}  // namespace

const ControlNote* ControlNotes::find(const std::string& name) const {
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : &it->second;
}

std::string controlNotesPathFor(const std::string& modulePath) {
    const size_t slash = modulePath.find_last_of("/\\");
    const size_t dot = modulePath.find_last_of('.');
    // A dot counts only after the last slash: "v1.2/Orv" keeps its whole path and becomes
    // "v1.2/Orv.controls.tsv".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? modulePath.substr(0, dot) : modulePath) + ".controls.tsv";
}

ControlNotes parseControlNotes(const std::string& text) {
    ControlNotes notes;
    int lineNumber = 0;
    for (const std::string& raw : split(text, '\n')) {
        ++lineNumber;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 5)
            throw Failure("control notes, line " + std::to_string(lineNumber) + ": " + std::to_string(fields.size()) +
                          " fields where five are expected (name, section, looks, options listed, description)");
        const std::string name = trimmed(fields[0]);
        if (name.empty() || trimmed(fields[4]).empty())
            throw Failure("control notes, line " + std::to_string(lineNumber) + ": a row needs a name and a description");
        if (notes.byName.count(name))
            throw Failure("control notes, line " + std::to_string(lineNumber) + ": " + name + " is described twice");
        ControlNote note;
        note.section = trimmed(fields[1]);
        for (const std::string& look : split(fields[2], ','))
            if (!trimmed(look).empty()) note.looks.push_back(trimmed(look));
        note.optionsListed = optionsListed(trimmed(fields[3]), lineNumber);
        note.description = trimmed(fields[4]);
        bool known = false;
        // A linear search keeps the sections in order of first appearance, which a sorted set
        // would lose.
        for (const std::string& s : notes.sections) known = known || s == note.section;
        if (!known) notes.sections.push_back(note.section);
        notes.order.push_back(name);
        notes.byName.emplace(name, std::move(note));
    }
    return notes;
}

ControlNotes readControlNotes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened for whatever reason is treated like an absent one.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parseControlNotes(text.str());
}

}  // namespace host
