// The logo file: the "Logo" control's text as a path, the file stamp that tells a changed file,
// and the search for a logo file in the user folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brand {

// Strips trailing line breaks, blanks and quotes, leading blanks and quotes, and a "file://"
// prefix (with the "/" before a drive letter, as in "file:///C:/x.png").
std::string cleanLogoPath(const std::string& text);

// Modification time (s) x 1000003 + size + 1 of a file named by a UTF-8 path; 0 when absent.
int64_t fileStamp(const std::string& utf8Path);

// The first of the logo names that exists in the folders, folder by folder; empty when none.
std::string findLogoFile(const std::vector<std::string>& folders);

}  // namespace brand
