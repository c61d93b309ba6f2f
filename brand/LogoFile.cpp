/*
 * Turns a control's text into a file path and looks files up by their status. A stamp of 0 stands
 * for an absent file, which findLogoFile uses as its existence test.
 */
#include "brand/LogoFile.h"

#include "platform/Platform.h"

#include <cctype>

namespace brand {

std::string cleanLogoPath(const std::string& text) {
    std::string s = text;
    auto trailing = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\''; };
    while (!s.empty() && trailing(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '"' || s[start] == '\'')) ++start;
    s.erase(0, start);
    // Quotes and blanks are gone by now, so the prefix is found at position 0 even in a quoted
    // link.
    if (s.compare(0, 7, "file://") == 0) {
        s.erase(0, 7);
        // "file:///C:/x.png": the slash before a drive letter is not part of the path.
        if (s.size() >= 3 && s[0] == '/' && std::isalpha(static_cast<unsigned char>(s[1])) && s[2] == ':') s.erase(0, 1);
    }
    return s;
}

int64_t fileStamp(const std::string& utf8Path) {
    auto status = platform::fileStatus(utf8Path);
    if (!status) return 0;
    // Including the size changes the stamp when a file is rewritten within the same second at
    // another length.
    return status->modifiedSeconds * 1000003 + status->sizeBytes + 1;
}

std::string findLogoFile(const std::vector<std::string>& folders) {
    static const char* kNames[] = {"logo.png", "Logo.png", "LOGO.png", "logo.jpg", "logo.jpeg", "Logo.jpg"};
    for (const auto& folder : folders)
        for (const char* name : kNames) {
            // No separator is inserted, so each folder must end with one.
            std::string candidate = folder + name;
            if (fileStamp(candidate) != 0) return candidate;
        }
    return {};
}

}  // namespace brand
