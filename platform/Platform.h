// Operating-system services the plugin uses, behind one interface with one implementation per
// system (Windows, POSIX). Nothing here knows about GL objects, effects or fonts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- environment ---------------------------------------------------------------------------
// The value of an environment variable as UTF-8, or nothing when it is not set (an empty value
// is set). (Windows: read as UTF-16, so values outside the ANSI code page come through whole.)
std::optional<std::string> environment(const char* name);

// ---- folders -------------------------------------------------------------------------------
// The current user's documents folder as UTF-8, or empty when it cannot be found.
// (Windows: SHGetFolderPathW looked up in "shell32.dll"; elsewhere the XDG documents folder or
// $HOME/Documents.)
std::string documentsFolder();

// The system's font folders as UTF-8 paths, in scan order.
std::vector<std::string> fontFolders();

// The separator the system's paths use between folder and name.
char pathSeparator();

struct DirectoryEntry {
    std::string name;    // UTF-8
    bool isDirectory = false;
};
// Lists one folder named by a UTF-8 path (wide-character functions on Windows). Returns false
// when it cannot be opened. "." and ".." are left out.
bool listDirectory(const std::string& utf8Path, std::vector<DirectoryEntry>& out);

// ---- files ---------------------------------------------------------------------------------
// UTF-8 to UTF-16: strict UTF-8 first; when the bytes are not valid UTF-8, the system ANSI code
// page (Windows) or Latin-1 (elsewhere). Empty when neither conversion gives anything.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Opens a file named by a UTF-8 path (wide-character functions on Windows). Null on failure.
// Every mode opens regular files only and never blocks: a folder, a FIFO or a device gives null;
// writing and appending modes may create a new regular file.
std::FILE* openFile(const std::string& utf8Path, const char* mode);

struct FileStatus {
    int64_t modifiedSeconds = 0;
    int64_t sizeBytes = 0;
};
// Status of a file named by a UTF-8 path; nothing when it cannot be stat-ed.
std::optional<FileStatus> fileStatus(const std::string& utf8Path);

// ---- time and threads ----------------------------------------------------------------------
// Monotonic clock in nanoseconds.
int64_t monotonicNanoseconds();
// Local calendar time of a moment; false when the conversion fails.
bool localTime(std::time_t when, std::tm& out);
// Lowers the calling thread's scheduling priority below normal (best effort).
void lowerCurrentThreadPriority();

// ---- OpenGL --------------------------------------------------------------------------------
// An opaque handle of the GL context current on the calling thread, or null.
void* currentGLContext();

// ---- modules and libraries -----------------------------------------------------------------
// The folder (UTF-8, without a trailing separator) of the module that holds this code: the
// plugin's shared library, or the program a static build is linked into. Empty when unknown.
// (Windows: GetModuleHandleExW on an address inside the module, then GetModuleFileNameW;
// elsewhere dladdr, made absolute.)
std::string moduleFolder();

// Loads a shared library by its full UTF-8 path (Windows: LoadLibraryExW with the library's own
// folder searched first for its dependencies). Null on failure, with the system's reason in
// `error`. A loaded library stays loaded until `unloadLibrary`, or for the life of the process.
void* loadLibrary(const std::string& utf8Path, std::string& error);
// Gives back a library `loadLibrary` loaded (the system unloads it when nothing else holds it).
void unloadLibrary(void* library);
// The address of an exported function of a loaded library, or null.
void* librarySymbol(void* library, const char* name);

}  // namespace platform
