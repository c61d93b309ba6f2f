/*
 * Builds the candidate data folders from the system's documents folder and three environment
 * variables, then keeps the first non-empty list for the rest of the process.
 */
#include "framework/UserFolders.h"

#include "platform/Platform.h"

#include <mutex>

namespace fx {

std::vector<std::string> buildUserFolders(const std::string& documents, const std::optional<std::string>& oneDrive,
                                          const std::optional<std::string>& userProfile,
                                          const std::optional<std::string>& publicFolder, char sep) {
    const std::string s(1, sep);
    const std::string inDocuments = s + "Documents" + s + "OrvFX" + s;
    std::vector<std::string> folders;
    if (!documents.empty()) folders.push_back(documents + s + "OrvFX" + s);
    // Unset and empty variables are both skipped, since an empty base would yield a path at the
    // root. With "/" as separator, "/u" gives "/u/Documents/OrvFX/".
    for (const auto* base : {&oneDrive, &userProfile, &publicFolder})
        if (*base && !(*base)->empty()) folders.push_back(**base + inDocuments);
    return folders;
}

std::vector<std::string> userFolders() {
    static std::mutex mutex;
    static std::once_flag shellOnce;
    static std::string documents;
    static std::vector<std::string> folders;
    std::lock_guard<std::mutex> lock(mutex);
    // An empty list is not kept: the next call reads the environment again, but not the documents
    // folder, which is asked for once.
    if (!folders.empty()) return folders;
    std::call_once(shellOnce, [] { documents = platform::documentsFolder(); });
    folders = buildUserFolders(documents, platform::environment("OneDrive"), platform::environment("USERPROFILE"),
                               platform::environment("PUBLIC"), platform::pathSeparator());
    return folders;
}

}  // namespace fx
