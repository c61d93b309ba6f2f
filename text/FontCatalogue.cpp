/*
 * Builds the font list in a fixed order: the pixel font, the embedded fonts, then installed fonts
 * sorted by name. Folders are scanned recursively into a list of candidates, one per face, which
 * is then sorted, stripped of repeated names and cut at the size limit.
 */
#include "text/FontCatalogue.h"

#include "platform/Platform.h"
#include "text/EmbeddedFonts.h"
#include "text/FontNames.h"

#include <algorithm>
#include <cctype>

namespace text {
namespace {

bool hasFontExtension(const std::string& name) {
    // Keeps substr in range and rejects a bare ".ttf"; "a.TTF" passes after lowercasing.
    if (name.size() <= 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

void addFontsOfFile(const std::string& path, std::vector<FontEntry>& candidates) {
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return;
    for (FaceName& face : readFaceNames(file)) {
        FontEntry entry;
        entry.name = std::move(face.displayName);
        entry.path = path;
        entry.faceIndex = face.faceIndex;
        candidates.push_back(std::move(entry));
    }
    std::fclose(file);
}

void scanFolder(const std::string& folder, int depth, std::vector<FontEntry>& candidates) {
    // Depths 0 to 3 are read. One large folder can still push the list past the limit.
    if (depth == kMaxFontFolderDepth || candidates.size() > kMaxFontCandidates) return;
    std::vector<platform::DirectoryEntry> items;
    if (!platform::listDirectory(folder, items)) return;
    for (const platform::DirectoryEntry& item : items) {
        if (item.name == "." || item.name == "..") continue;
        const std::string path = folder + platform::pathSeparator() + item.name;
        if (item.isDirectory) {
            scanFolder(path, depth + 1, candidates);
        } else if (hasFontExtension(item.name)) {
            addFontsOfFile(path, candidates);
        }
    }
}

}  // namespace

std::vector<FontEntry> buildFontCatalogue(const std::vector<std::string>& folders) {
    std::vector<FontEntry> catalogue;
    FontEntry builtIn;
    builtIn.name = "Built-in Pixel";
    catalogue.push_back(builtIn);
    for (const FontEntry& entry : embeddedFonts()) catalogue.push_back(entry);

    std::vector<FontEntry> candidates;
    for (const std::string& folder : folders) scanFolder(folder, 0, candidates);
    // Puts equal names side by side, which the duplicate test below relies on.
    std::sort(candidates.begin(), candidates.end(),
              [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });

    std::string lastName;
    for (FontEntry& candidate : candidates) {
        if (catalogue.size() >= kMaxCatalogueEntries) break;
        // lastName starts empty, so nameless faces, which sort first, are dropped as well.
        if (candidate.name == lastName) continue;
        // Must come before the move, which empties the candidate.
        lastName = candidate.name;
        catalogue.push_back(std::move(candidate));
    }
    return catalogue;
}

const std::vector<FontEntry>& fontCatalogue() {
    // A function-local static is built exactly once, concurrent first callers waiting for it.
    static const std::vector<FontEntry> catalogue = buildFontCatalogue(platform::fontFolders());
    return catalogue;
}

const FontEntry& fontForOption(const std::vector<FontEntry>& catalogue, int optionIndex) {
    // Needs a non-empty catalogue, which buildFontCatalogue guarantees. With ten entries, option
    // 12 gives entry 9 and option -1 gives entry 0.
    const int last = static_cast<int>(catalogue.size()) - 1;
    return catalogue[static_cast<size_t>(std::clamp(optionIndex, 0, last))];
}

}  // namespace text
