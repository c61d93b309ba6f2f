// The candidate per-user data folders ("Documents/OrvFX/" and its fallbacks), in search order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fx {

// A copy of the process-wide list, built on the first call that finds any folder (so callers on
// other threads never read a list while it is rebuilt). Each ends with the system's path
// separator. Folders are listed whether or not they exist.
std::vector<std::string> userFolders();

// The list for a documents folder and the values of OneDrive, USERPROFILE and PUBLIC.
std::vector<std::string> buildUserFolders(const std::string& documents, const std::optional<std::string>& oneDrive,
                                          const std::optional<std::string>& userProfile,
                                          const std::optional<std::string>& publicFolder, char separator);

}  // namespace fx
