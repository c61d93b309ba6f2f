/*
 * Implements the platform services with POSIX calls, plus EGL and GLX lookups for the current
 * context and /proc for the program's path. Folder lookups build on environment, and text
 * conversion tries strict UTF-8 before a byte-by-byte fallback. Files are opened by descriptor
 * first, so that their kind can be checked before a stdio stream is made. Failures come back as
 * null, false or empty values.
 */
#include "platform/Platform.h"

#include <EGL/egl.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

namespace {
// Returns the first entry that comes out as an absolute path, or empty when the file is missing or
// has none. With home "/home/me", the value "$HOME/Docs" becomes "/home/me/Docs".
std::string xdgDocumentsFromConfig(const std::string& home) {
    // ~/.config/user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::string configHome = environment("XDG_CONFIG_HOME").value_or(home + "/.config");
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        // The key includes the opening quote, so only the closing one is left to remove.
        if (!value.empty() && value.back() == '"') value.pop_back();
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}
}  // namespace

std::string documentsFolder() {
    std::string home = environment("HOME").value_or("");
    if (home.empty()) return {};
    std::string xdg = xdgDocumentsFromConfig(home);
    return xdg.empty() ? home + "/Documents" : xdg;
}

std::vector<std::string> fontFolders() {
    std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    std::string home = environment("HOME").value_or("");
    // Without a data folder or a home to derive it from, this stays empty and only the system
    // folders are returned.
    std::string dataHome = environment("XDG_DATA_HOME").value_or(home.empty() ? "" : home + "/.local/share");
    if (!dataHome.empty()) folders.push_back(dataHome + "/fonts");
    if (!home.empty()) folders.push_back(home + "/.fonts");
    return folders;
}

char pathSeparator() { return '/'; }

// Entries are appended to `out`; what it already holds is kept.
bool listDirectory(const std::string& narrowPath, std::vector<DirectoryEntry>& out) {
    DIR* dir = opendir(narrowPath.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems give no type, and a link's type says nothing of its target. stat
        // follows the link, so a link to a folder counts as a folder and a broken link as a file.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            isDir = stat((narrowPath + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back({std::move(name), isDir});
    }
    closedir(dir);
    return true;
}

namespace {
// Strict UTF-8 decoding; false on any malformed, overlong or surrogate sequence.
bool decodeStrictUtf8(std::string_view in, std::u16string& out) {
    size_t i = 0;
    while (i < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        uint32_t cp;
        int extra;
        // The lead byte sets how many bytes follow. 0x80 to 0xBF cannot start a character, 0xC0
        // and 0xC1 would only start overlong forms, and 0xF5 upwards would exceed U+10FFFF.
        if (b < 0x80) { cp = b; extra = 0; }
        else if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; extra = 1; }
        else if (b >= 0xE0 && b <= 0xEF) { cp = b & 0x0F; extra = 2; }
        else if (b >= 0xF0 && b <= 0xF4) { cp = b & 0x07; extra = 3; }
        else return false;
        // Checked before the following bytes are read: a lead byte at index 4 with two to follow
        // needs a size of at least 7.
        if (i + static_cast<size_t>(extra) >= in.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte forms need no overlong test, as the 0xC2 lower bound has already excluded them.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
            // 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += 1 + extra;
    }
    return true;
}
}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    if (utf8.empty()) return out;
    // A failed decode can leave the characters before the bad byte in `out`, hence the clear
    // before the fallback.
    if (decodeStrictUtf8(utf8, out)) return out;
    // Not UTF-8: take the bytes as Latin-1, this system's stand-in for an ANSI code page.
    out.clear();
    // Going through unsigned char keeps byte 0xE9 as U+00E9; a signed char would extend to 0xFFE9.
    for (char c : utf8) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        // Joins a high surrogate with the low one after it, the reverse of the split above: 0xD83D
        // 0xDE00 gives U+1F600. The bound on i + 1 keeps a high surrogate at the end from reading
        // past the text.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner becomes the replacement character, since UTF-8
            // cannot encode surrogates.
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) { out.push_back(static_cast<char>(0xC0 | (cp >> 6))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) { out.push_back(static_cast<char>(0xE0 | (cp >> 12))); out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
        else { out.push_back(static_cast<char>(0xF0 | (cp >> 18))); out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F))); out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    }
    return out;
}

namespace {

// The open(2) flags of an fopen mode ("r", "w", "a", each with an optional "+" and "b").
int openFlags(const char* mode) {
    // The "+" may stand before or after "b", so the whole mode is searched for it.
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r': return both ? O_RDWR : O_RDONLY;
    case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT;  // truncated once known to be regular
    case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

// Every mode opens without blocking (a FIFO would wait for its other end) and keeps only regular
// files; "w" truncates only after that check, so a device is never truncated.
std::FILE* openPath(const std::string& path, const char* mode) {
    if (path.empty() || !mode) return nullptr;
    const int flags = openFlags(mode);
    if (flags < 0) return nullptr;
    // O_NOCTTY keeps a terminal from becoming the controlling one during the check, and O_CLOEXEC
    // keeps the descriptor out of programs started later. The umask reduces 0666 for a new file.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The tests run left to right and stop at the first failure. O_NONBLOCK is needed only for the
    // open and is cleared before the stream is made.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (mode[0] == 'w' && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

std::FILE* openFile(const std::string& utf8Path, const char* mode) { return openPath(utf8Path, mode); }

std::optional<FileStatus> fileStatus(const std::string& utf8Path) {
    struct stat st {};
    if (utf8Path.empty() || stat(utf8Path.c_str(), &st) != 0) return std::nullopt;
    return FileStatus{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size)};
}

// The starting point is unspecified, so only differences between two readings mean anything.
int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// localtime_r fills the caller's structure instead of a shared one, so threads do not overwrite
// each other's result.
bool localTime(std::time_t when, std::tm& out) { return localtime_r(&when, &out) != nullptr; }

void lowerCurrentThreadPriority() {
    // Per-thread nice value on Linux; raising niceness needs no privilege.
    pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    // The step is relative, so each call lowers the priority further, from 0 to 5 and then 10,
    // until the system's limit of 19.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), current + 5);
}

void* currentGLContext() {
    EGLContext egl = eglGetCurrentContext();
    if (egl != EGL_NO_CONTEXT) return egl;
    // A GLX host: ask libGL without linking GLX into the module.
    using GetContext = void* (*)();
    // Searches the libraries already loaded for the whole process, and keeps the result of the
    // first lookup for later calls.
    static GetContext glx = reinterpret_cast<GetContext>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    return glx ? glx() : nullptr;
}

std::string moduleFolder() {
    Dl_info info{};
    std::string path;
    // The function's own address identifies the shared library or program that contains it.
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) && info.dli_fname && *info.dli_fname)
        path = info.dli_fname;
    // The main program may be named as it was started; the kernel knows its full path.
    if (path.empty() || path.find('/') == std::string::npos) path = "/proc/self/exe";
    // Makes the path absolute and resolves links, so a linked module gives the folder of the real
    // file. The buffer is allocated by realpath and must be freed.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string full(real);
    std::free(real);
    const size_t slash = full.find_last_of('/');
    if (slash == std::string::npos) return {};
    // A file directly under the root keeps the slash, as cutting it would leave an empty path,
    // which means unknown.
    return slash == 0 ? std::string("/") : full.substr(0, slash);
}

void* loadLibrary(const std::string& utf8Path, std::string& error) {
    error.clear();
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from being used to resolve those of others.
    void* library = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Copied at once, since a later dl call may overwrite the message.
        const char* reason = dlerror();
        error = reason ? reason : "unknown error";
    }
    return library;
}

// The null test matters because glibc takes a null handle as a search through all global symbols.
void* librarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

// dlopen counts its references, so each successful load needs its own unload.
void unloadLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace platform
