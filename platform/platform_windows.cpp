/*
 * Wraps the Windows calls behind the platform interface: environment variables, known folders,
 * directory listings, files, clocks, the current thread and GL context, and libraries loaded at
 * run time. Text crosses the interface as UTF-8 and is widened to UTF-16 for the wide system
 * calls, and what they return is narrowed again; utf8ToUtf16 and utf16ToUtf8 do that work for the
 * small helpers. Failure shows in the return value, as an empty string, an empty optional, a null
 * pointer or false. Nothing is remembered between calls.
 */
#include "platform/Platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <climits>
#include <cstring>

namespace platform {
namespace {

// Names and values the system hands out as UTF-16 are passed on as UTF-8: the ANSI functions
// would turn what the code page lacks into '?'.
std::wstring wideFromUtf8(std::string_view utf8) {
    // Copying unit by unit is enough because wchar_t has 16 bits on Windows, so surrogate pairs
    // pass through unchanged.
    std::u16string w = utf8ToUtf16(utf8);
    return std::wstring(w.begin(), w.end());
}

std::string utf8FromWide(const wchar_t* wide) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide), wcslen(wide)));
}

}  // namespace

// An unset variable gives nullopt and one set to nothing gives an empty string, so callers can
// tell the two apart.
std::optional<std::string> environment(const char* name) {
    const std::wstring wideName = wideFromUtf8(name);
    if (wideName.empty()) return std::nullopt;
    std::wstring value(64, L'\0');
    for (;;) {
        // A length of 0 means either a missing variable or an empty value, and only the last error
        // tells which. It is cleared first so that a code left by an earlier call is not taken for
        // this one's.
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableW(wideName.c_str(), &value[0], static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // Too small a buffer gives the size needed, counting the terminating zero.
        if (length < value.size()) {
            value.resize(length);
            return utf8FromWide(value.c_str());
        }
        // A value of 100 characters returns 101 here, and the second pass then gets 100, which is
        // below the size. It is a loop rather than one retry because another thread may lengthen
        // the value in between.
        value.resize(length);
    }
}

std::string documentsFolder() {
    // Looked up at run time so that the module does not link shell32 directly.
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return {};
    using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto getFolder = reinterpret_cast<GetFolderPathW>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathW")));
    // Stays empty if the function is not found or the call fails, so every path after loading the
    // library reaches FreeLibrary.
    std::string result;
    wchar_t buffer[MAX_PATH] = {};
    if (getFolder && SUCCEEDED(getFolder(nullptr, 5 /* CSIDL_PERSONAL */, nullptr, 0, buffer))) {
        result = utf8FromWide(buffer);
    }
    FreeLibrary(shell);
    return result;
}

// The machine-wide folder comes first, then the per-user one if LOCALAPPDATA is set. Neither is
// checked for existence.
std::vector<std::string> fontFolders() {
    std::vector<std::string> folders;
    folders.push_back(environment("WINDIR").value_or("C:\\Windows") + "\\Fonts");
    if (std::optional<std::string> local = environment("LOCALAPPDATA")) {
        folders.push_back(*local + "\\Microsoft\\Windows\\Fonts");
    }
    return folders;
}

char pathSeparator() { return '\\'; }

// Appends to out without clearing it, and the names carry no path. When it returns false, out is
// untouched.
bool listDirectory(const std::string& utf8Path, std::vector<DirectoryEntry>& out) {
    // An empty path would list the root of the current drive.
    if (utf8Path.empty()) return false;
    const std::wstring pattern = wideFromUtf8(utf8Path + "\\*");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        std::string name = utf8FromWide(data.cFileName);
        // In a do-while loop, continue jumps to the condition, so the search still moves on to the
        // next entry.
        if (name.empty() || name == "." || name == "..") continue;
        out.push_back({std::move(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

// Tries strict UTF-8 first and falls back to the system's ANSI code page if the bytes are not
// valid UTF-8. Each conversion takes two calls, one to measure and one to write. Empty input, or
// input longer than an int can count, gives an empty string.
std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX)) return out;
    const int inLen = static_cast<int>(utf8.size());
    UINT codePage = CP_UTF8;
    // With this flag a malformed sequence makes the call fail instead of being replaced, which is
    // what triggers the fallback. A lone byte E9 fails here and becomes U+00E9 under code page
    // 1252.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int len = MultiByteToWideChar(codePage, flags, utf8.data(), inLen, nullptr, 0);
    if (len <= 0) {
        codePage = CP_ACP;
        flags = 0;
        len = MultiByteToWideChar(codePage, flags, utf8.data(), inLen, nullptr, 0);
        if (len <= 0) return out;
    }
    out.resize(static_cast<size_t>(len));
    int written = MultiByteToWideChar(codePage, flags, utf8.data(), inLen, reinterpret_cast<wchar_t*>(&out[0]), len);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

// There is no fallback in this direction. Lengths are passed explicitly, so no terminating zero is
// needed in the input or counted in the result.
std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    if (utf16.empty() || utf16.size() > static_cast<size_t>(INT_MAX)) return out;
    const wchar_t* in = reinterpret_cast<const wchar_t*>(utf16.data());
    const int inLen = static_cast<int>(utf16.size());
    int len = WideCharToMultiByte(CP_UTF8, 0, in, inLen, nullptr, 0, nullptr, nullptr);
    if (len <= 0) return out;
    out.resize(static_cast<size_t>(len));
    int written = WideCharToMultiByte(CP_UTF8, 0, in, inLen, &out[0], len, nullptr, nullptr);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

namespace {
std::wstring toWide(const std::string& utf8) {
    std::u16string w = utf8ToUtf16(utf8);
    return std::wstring(w.begin(), w.end());
}
// Widens each char by itself, which is right for ASCII only, such as the mode string given to
// openFile.
std::wstring toWide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }
}  // namespace

namespace {

// Only regular files, checked before opening (a pipe may wait) and again once open.
std::FILE* keepRegular(std::FILE* file) {
    // Takes over the file: it is either handed back open or closed here. A null file passes
    // straight through.
    struct _stat64 st {};
    if (file && (_fstat64(_fileno(file), &st) != 0 || !(st.st_mode & _S_IFREG))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
    std::wstring path = toWide(utf8Path);
    if (path.empty() || !mode) return nullptr;
    // An existing path must be a regular file; writing and appending may create a new one.
    struct _stat64 st {};
    const bool exists = _wstat64(path.c_str(), &st) == 0;
    // Reading a missing path stops here, while "wb" or "ab" on one goes on and creates it. A
    // directory is refused in every mode.
    if (exists ? !(st.st_mode & _S_IFREG) : mode[0] == 'r') return nullptr;
    return keepRegular(_wfopen(path.c_str(), toWide(mode).c_str()));
}

// The modification time is in whole seconds and the size in bytes. Directories get a status too,
// since the file type is not checked.
std::optional<FileStatus> fileStatus(const std::string& utf8Path) {
    std::wstring path = toWide(utf8Path);
    struct _stat64 st {};
    if (path.empty() || _wstat64(path.c_str(), &st) != 0) return std::nullopt;
    return FileStatus{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size)};
}

// Only differences between two readings mean anything; the starting point is not a calendar date.
int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Microsoft's localtime_s takes the result first and returns 0 on success.
bool localTime(std::time_t when, std::tm& out) { return localtime_s(&out, &when) == 0; }

void lowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

void* currentGLContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

namespace {
// The system's text for an error code, without the trailing line break.
std::string systemMessage(DWORD code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of &text below and the LocalFree afterwards.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length && text)
        message = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    // A code without any text still gives something readable, such as "error 126".
    return message.empty() ? "error " + std::to_string(code) : message;
}
}  // namespace

// Finds the module through the address of this very function, so the result is the folder of the
// module containing this code, even when a host program loaded it. The reference count is left
// alone, so there is nothing to release.
std::string moduleFolder() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolder), &module))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A buffer that is too small gives a truncated path and a length equal to its size, not
        // the size needed. So the buffer doubles from 260 up to 33280, and only a length below the
        // size counts as complete.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    // Drops the separator as well: "C:\fx\a.dll" becomes "C:\fx".
    path.resize(separator);
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
}

// On success error is empty and the handle should later go to unloadLibrary; on failure the result
// is null and error says why.
void* loadLibrary(const std::string& utf8Path, std::string& error) {
    error.clear();
    const std::wstring path = toWide(utf8Path);
    if (path.empty()) {
        error = "empty path";
        return nullptr;
    }
    // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH looks for the library's own dependencies in
    // its folder first, not in the host program's.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The last error is read straight after the load, before another system call can overwrite it.
    if (!library) error = systemMessage(GetLastError());
    return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

// Each successful load adds a reference and this takes one back. Once the last is gone, addresses
// from librarySymbol must not be used.
void unloadLibrary(void* library) {
    if (library) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

}  // namespace platform
