// controls-doc MODULE: the reference of a module's controls in Markdown (host/ControlsDoc.h), from
// its answers through plugMain and its control notes; --check compares it with a file instead.
#include "host/ControlsDoc.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* kUsage =
    "usage: controls-doc MODULE [--notes FILE] [--check FILE]\n"
    "  prints the reference of the module's controls in Markdown, from what the module answers\n"
    "  through plugMain and from its control notes (default: MODULE's name with .controls.tsv)\n"
    "  --check FILE   compare with FILE instead: exit status 1 and the first line that differs\n";

// A missing file and an empty one both give empty text, so callers tell them apart by found.
// Binary mode keeps the bytes as they are for the exact comparison of --check.
std::string fileText(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    if (found) text << in.rdbuf();
    return text.str();
}

// index counts from 0. A text with fewer lines gives the placeholder, which is what the report
// shows when one text is the beginning of the other.
std::string lineAt(const std::string& text, size_t index) {
    std::istringstream in(text);
    std::string line;
    for (size_t i = 0; i <= index; ++i)
        if (!std::getline(in, line)) return "(end of text)";
    return line;
}

// The first line of `a` and `b` that differs, counted from 0.
size_t firstDifferentLine(const std::string& a, const std::string& b) {
    // Counts the newlines in the common beginning: "a\nb" and "a\nc" share one newline, so the
    // answer is 1, the second line. Texts that are equal also give a number, so equality has to be
    // ruled out first.
    size_t line = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '\n') ++line;
    return line;
}

// The identity record's name: 16 characters, NUL-padded, not NUL-terminated when full.
std::string moduleName(const PluginInfoStruct& info) {
    const char* name = reinterpret_cast<const char*>(info.PluginName);
    // The length is tested before the character, so a name filling the whole field is never read
    // past its end.
    size_t length = 0;
    while (length < sizeof info.PluginName && name[length] != '\0') ++length;
    return std::string(name, length);
}

}  // namespace

// Exit status 2 means the command line was wrong; 1 means a failure, notes that do not match the
// module, or a page that differs; 0 means success.
int main(int argc, char** argv) {
    std::string module, notesPath, checkPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--notes" || arg == "--check") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "controls-doc: %s needs a file name\n", arg.c_str());
                return 2;
            }
            (arg == "--notes" ? notesPath : checkPath) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "controls-doc: unknown option %s (options: --notes FILE, --check FILE, --help)\n",
                         arg.c_str());
            return 2;
        } else if (module.empty()) {
            // The first plain argument is the module and a second one is an error. A lone "-" also
            // counts as a plain argument, since options need more than one character.
            module = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (module.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Worked out after the loop, because --notes may follow the module on the command line.
    if (notesPath.empty()) notesPath = host::controlNotesPathFor(module);
    try {
        bool found = false;
        // The text is parsed before found is tested, so a missing file passes through the parser
        // as empty text first.
        const host::ControlNotes notes = host::parseControlNotes(fileText(notesPath, found));
        if (!found) throw host::Failure("no control notes at " + notesPath);
        host::ModuleClient client(module);
        const std::vector<host::Parameter> params = client.parameters();
        const std::vector<std::string> problems = host::controlNoteProblems(params, notes);
        for (const std::string& problem : problems) std::fprintf(stderr, "controls-doc: %s\n", problem.c_str());
        // All problems are printed before stopping, and no page is produced or compared while any
        // remain.
        if (!problems.empty()) return 1;
        const std::string page = host::controlsDoc(moduleName(client.info()), params, notes);
        if (checkPath.empty()) {
            std::fputs(page.c_str(), stdout);
            return 0;
        }
        const std::string written = fileText(checkPath, found);
        if (!found) throw host::Failure("cannot read " + checkPath);
        if (written == page) return 0;
        // Reached only when the texts differ. The result counts from 0, as lineAt expects, and is
        // printed with 1 added.
        const size_t line = firstDifferentLine(page, written);
        std::fprintf(stderr,
                     "controls-doc: %s does not say what the module answers, from line %zu:\n"
                     "  module: %s\n  file:   %s\n(make controls-doc writes it again)\n",
                     checkPath.c_str(), line + 1, lineAt(page, line).c_str(), lineAt(written, line).c_str());
        return 1;
    } catch (const host::Failure& e) {
        std::fprintf(stderr, "controls-doc: %s\n", e.what());
        return 1;
    }
}
