#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <climits>
#include <cstring>

namespace platform {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string documentsFolder() {
    // Looked up at run time so that the module does not link shell32 directly.
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return {};
    using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto getFolder = reinterpret_cast<GetFolderPathW>(GetProcAddress(shell, "SHGetFolderPathW"));
    std::string result;
    wchar_t buffer[MAX_PATH] = {};
    if (getFolder && SUCCEEDED(getFolder(nullptr, 5 /* CSIDL_PERSONAL */, nullptr, 0, buffer))) {
        result = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), wcslen(buffer)));
    }
    FreeLibrary(shell);
    return result;
}

std::vector<std::string> fontFolders() {
    std::vector<std::string> folders;
    const char* windir = std::getenv("WINDIR");
    folders.push_back(std::string(windir ? windir : "C:\\Windows") + "\\Fonts");
    if (const char* local = std::getenv("LOCALAPPDATA")) {
        folders.push_back(std::string(local) + "\\Microsoft\\Windows\\Fonts");
    }
    return folders;
}

char pathSeparator() { return '\\'; }

bool listDirectory(const std::string& narrowPath, std::vector<DirectoryEntry>& out) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((narrowPath + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        out.push_back({std::move(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX)) return out;
    const int inLen = static_cast<int>(utf8.size());
    UINT codePage = CP_UTF8;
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
std::wstring toWide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }
}  // namespace

namespace {

bool readOnly(const char* mode) { return mode[0] == 'r' && !std::strchr(mode, '+'); }

// Reading: only regular files, checked before opening (a pipe may wait) and again once open.
std::FILE* keepRegular(std::FILE* file) {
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
    if (!readOnly(mode)) return _wfopen(path.c_str(), toWide(mode).c_str());
    struct _stat64 st {};
    if (_wstat64(path.c_str(), &st) != 0 || !(st.st_mode & _S_IFREG)) return nullptr;
    return keepRegular(_wfopen(path.c_str(), toWide(mode).c_str()));
}

std::FILE* openNarrowFile(const std::string& narrowPath, const char* mode) {
    if (narrowPath.empty() || !mode) return nullptr;
    if (!readOnly(mode)) return std::fopen(narrowPath.c_str(), mode);
    struct _stat64 st {};
    if (_stat64(narrowPath.c_str(), &st) != 0 || !(st.st_mode & _S_IFREG)) return nullptr;
    return keepRegular(std::fopen(narrowPath.c_str(), mode));
}

std::optional<FileStatus> fileStatus(const std::string& utf8Path) {
    std::wstring path = toWide(utf8Path);
    struct _stat64 st {};
    if (path.empty() || _wstat64(path.c_str(), &st) != 0) return std::nullopt;
    return FileStatus{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size)};
}

int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool localTime(std::time_t when, std::tm& out) { return localtime_s(&out, &when) == 0; }

void lowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

void* currentGLContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

}  // namespace platform
