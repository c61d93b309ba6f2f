// The Windows services of the platform layer, run for real under wine: environment, documents and
// font folders, UTF-8 / UTF-16 conversion, files and folders with names outside any code page,
// and what the font catalogue and the user folders build on them.
#include "framework/UserFolders.h"
#include "platform/Platform.h"
#include "text/EmbeddedFonts.h"
#include "text/FontCache.h"
#include "text/FontCatalogue.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// wchar_t is 16 bits wide on Windows, so copying unit by unit loses nothing and a surrogate pair
// stays two units.
std::wstring wide(const std::string& utf8) {
    std::u16string w = platform::utf8ToUtf16(utf8);
    return std::wstring(w.begin(), w.end());
}

// Sets an environment variable (nullptr: removes it) for the test's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        // Windows limits a value to 32767 characters, so with the terminator the longest one fits
        // and n is a length, not a required buffer size.
        wchar_t buffer[32768];
        DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
        had_ = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (had_) old_.assign(buffer, n);
        SetEnvironmentVariableW(name, value);
    }
    // A variable that did not exist before is removed again instead of being left behind as an
    // empty string. Objects in one scope are destroyed in reverse order, so each one puts back
    // what it found.
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

private:
    std::wstring name_, old_;
    bool had_ = false;
};

// A fresh folder under the temporary folder whose name needs more than one code page.
class ScratchFolder {
public:
    // GetTempPathW ends its result with a backslash, so the name is appended directly. In process
    // 1234 the folder is called "orv Zoë 日本 1234". The process id keeps parallel runs apart, but
    // two of these alive in one process would ask for the same folder and the second creation
    // would fail.
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        std::u16string t(reinterpret_cast<const char16_t*>(temp));
        path_ = platform::utf16ToUtf8(t) + "orv Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC " + std::to_string(GetCurrentProcessId());
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function with a
        // value, which a constructor does not allow.
        EXPECT_TRUE(CreateDirectoryW(wide(path_).c_str(), nullptr));
    }
    // Also runs when an ASSERT leaves the test early, so a failed test still removes its folder.
    ~ScratchFolder() { removeTree(wide(path_)); }
    const std::string& path() const { return path_; }

private:
    // Works depth first, because RemoveDirectoryW refuses a folder that still has content. The
    // search handle is closed before that call, since an open one can keep the folder in place.
    static void removeTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                // Following "." would recurse into the same folder and ".." would climb out and
                // delete the parent's content. The continue jumps to the FindNextFileW condition,
                // so the loop still advances.
                if (name == L"." || name == L"..") continue;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(folder + L"\\" + name);
                else DeleteFileW((folder + L"\\" + name).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::string path_;
};

// The file is closed whatever fwrite returned, and a failing fclose counts as a failed write
// because buffered bytes may reach the disk only then.
bool writeFile(const std::string& utf8Path, const void* data, size_t size) {
    std::FILE* file = platform::openFile(utf8Path, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

const char* const kZoe = "Zo\xC3\xAB";                             // Zoë
const char* const kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";             // 日本
const char* const kOmegaFont = "\xCE\xA9mega \xC3\xBC.ttf";        // Ωmega ü.ttf
const char* const kSubfolder = "Ordner \xC3\x9F";                  // Ordner ß
const char* const kGrinning = "\xF0\x9F\x98\x80";                  // U+1F600, a surrogate pair

TEST(WindowsConversions, Utf8AndUtf16RoundTrip) {
    // The cases climb through the UTF-8 sequence lengths: é takes two bytes, 日 three and U+1F600
    // four, which become one, one and two UTF-16 units.
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"C:\\logo.png", u"C:\\logo.png"},
        {"C:\\Caf\xC3\xA9\\logo.png", u"C:\\Caf\u00E9\\logo.png"},
        {std::string("C:\\") + kNihon, u"C:\\\u65E5\u672C"},
        {kGrinning, u"\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(platform::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WindowsConversions, BytesThatAreNotUtf8AreTakenInTheAnsiCodePage) {
    // 0xE9 opens a three-byte UTF-8 sequence, but the backslash after it is no continuation byte,
    // so the string is not valid UTF-8.
    const std::string latin1 = "C:\\Caf\xE9\\logo.png";
    wchar_t expected[64] = {};
    // The expected text comes from the machine's own ANSI code page, so the test holds on any
    // locale. The length is passed explicitly, so n does not count a terminator.
    const int n = MultiByteToWideChar(CP_ACP, 0, latin1.data(), static_cast<int>(latin1.size()), expected, 64);
    ASSERT_GT(n, 0);
    const std::u16string converted = platform::utf8ToUtf16(latin1);
    EXPECT_EQ(converted, std::u16string(reinterpret_cast<const char16_t*>(expected), n));
    // The literal result is known for code page 1252 alone, where 0xE9 is é.
    if (GetACP() == 1252) {
        EXPECT_EQ(converted, u"C:\\Caf\u00E9\\logo.png");
    }
}

TEST(WindowsEnvironment, ValuesComeThroughAsUtf8WhateverTheirScript) {
    // 300 characters exceed MAX_PATH (260), and each ü takes two bytes in UTF-8, so the expected
    // result is 600 bytes long.
    const std::wstring longValue(300, L'\u00FC');
    ScopedVariable set(L"ORV_TEST_VALUE", L"Zo\u00EB \u65E5\u672C");
    ScopedVariable empty(L"ORV_TEST_EMPTY", L"");
    // Removes a value the process may have inherited, so that the lookup below really meets a
    // missing variable. A variable set to nothing must give an empty string, a missing one
    // nullopt.
    ScopedVariable unset(L"ORV_TEST_UNSET", nullptr);
    ScopedVariable longer(L"ORV_TEST_LONG", longValue.c_str());
    EXPECT_EQ(platform::environment("ORV_TEST_VALUE"), std::string(kZoe) + " " + kNihon);
    EXPECT_EQ(platform::environment("ORV_TEST_EMPTY"), std::string());
    EXPECT_EQ(platform::environment("ORV_TEST_UNSET"), std::nullopt);
    std::string expectedLong;
    for (int i = 0; i < 300; ++i) expectedLong += "\xC3\xBC";
    EXPECT_EQ(platform::environment("ORV_TEST_LONG"), expectedLong);
}

TEST(WindowsFolders, DocumentsFolderIsTheShellsAndExists) {
    wchar_t buffer[MAX_PATH] = {};
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    ASSERT_NE(shell, nullptr);
    using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // The detour through void (*)() avoids the compiler warning about casting between unrelated
    // function types.
    auto getFolder = reinterpret_cast<GetFolderPathW>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathW")));
    ASSERT_NE(getFolder, nullptr);
    ASSERT_TRUE(SUCCEEDED(getFolder(nullptr, 5, nullptr, 0, buffer)));
    // The path is already in the buffer. getFolder must not be called after this, as the library
    // may be gone.
    FreeLibrary(shell);
    const std::string documents = platform::documentsFolder();
    EXPECT_EQ(documents, platform::utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer)));
    EXPECT_FALSE(documents.empty());
    EXPECT_TRUE(platform::fileStatus(documents).has_value()) << documents;
}

TEST(WindowsFolders, FontFoldersFollowWindirAndLocalAppDataOutsideTheCodePage) {
    const std::string jurgen = "C:\\Users\\J\xC3\xBCrgen \xE6\x97\xA5\\AppData\\Local";
    {
        // Nothing here creates these folders, yet both are expected: the names come from the
        // variables, Windows folder first, without a check that they exist.
        ScopedVariable windir(L"WINDIR", L"D:\\Win \u65E5");
        ScopedVariable local(L"LOCALAPPDATA", L"C:\\Users\\J\u00FCrgen \u65E5\\AppData\\Local");
        const std::vector<std::string> expected = {"D:\\Win \xE6\x97\xA5\\Fonts",
                                                   jurgen + "\\Microsoft\\Windows\\Fonts"};
        EXPECT_EQ(platform::fontFolders(), expected);
    }
    {
        // With both variables missing, the Windows folder falls back to its usual place and the
        // per-user folder drops out of the list.
        ScopedVariable windir(L"WINDIR", nullptr);
        ScopedVariable local(L"LOCALAPPDATA", nullptr);
        EXPECT_EQ(platform::fontFolders(), std::vector<std::string>{"C:\\Windows\\Fonts"});
    }
}

TEST(WindowsFiles, NamesOutsideTheCodePageAreListedOpenedAndStatted) {
    ScratchFolder scratch;
    const std::string folder = scratch.path();
    const std::string file = folder + "\\" + kOmegaFont;
    const std::string content = "twelve bytes";
    ASSERT_TRUE(writeFile(file, content.data(), content.size()));
    ASSERT_TRUE(CreateDirectoryW(wide(folder + "\\" + kSubfolder).c_str(), nullptr));

    // The name on disk is the one asked for, not a code-page approximation.
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(wide(file).c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(std::wstring(found.cFileName), L"\u03A9mega \u00FC.ttf");

    std::vector<platform::DirectoryEntry> items;
    ASSERT_TRUE(platform::listDirectory(folder, items));
    // Listing order is not guaranteed, so the items are sorted by bytes: "Ordner ß" starts with
    // 0x4F and comes before "Ωmega ü.ttf", which starts with 0xCE.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // Exactly two also means that "." and ".." are not reported.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, kSubfolder);
    EXPECT_TRUE(items[0].isDirectory);
    EXPECT_EQ(items[1].name, kOmegaFont);
    EXPECT_FALSE(items[1].isDirectory);

    std::optional<platform::FileStatus> status = platform::fileStatus(file);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->sizeBytes, static_cast<int64_t>(content.size()));
    EXPECT_GT(status->modifiedSeconds, 0);

    std::FILE* in = platform::openFile(file, "rb");
    ASSERT_NE(in, nullptr);
    // The buffer is zeroed and larger than the 12 bytes written, so the text ends in a null and
    // any surplus bytes in the file would show in the count.
    char back[32] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, in), content.size());
    std::fclose(in);
    EXPECT_EQ(std::string(back), content);
}

TEST(WindowsFiles, MissingFoldersAndFilesFailCleanly) {
    ScratchFolder scratch;
    std::vector<platform::DirectoryEntry> items;
    EXPECT_FALSE(platform::listDirectory(scratch.path() + "\\" + kNihon, items));
    // A failed listing must not leave entries behind in the caller's vector.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(platform::openFile(scratch.path() + "\\" + kOmegaFont, "rb"), nullptr);
    EXPECT_FALSE(platform::fileStatus(scratch.path() + "\\" + kOmegaFont).has_value());
    EXPECT_EQ(platform::openFile("", "rb"), nullptr);
    EXPECT_FALSE(platform::listDirectory("", items));
}

TEST(WindowsFonts, AFontInAFolderOutsideTheCodePageIsListedAndLoads) {
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "\\" + kSubfolder;
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
    // The embedded Anton serves as a real font file, written one folder below the scanned one so
    // that the scan has to descend.
    const text::FontEntry& anton = text::embeddedFonts()[0];
    ASSERT_TRUE(writeFile(folder + "\\" + kOmegaFont, anton.data, anton.dataSize));

    const std::vector<text::FontEntry> catalogue = text::buildFontCatalogue({scratch.path()});
    // One built-in font, eight embedded ones and the file just written make ten, so the installed
    // font has index 9. Its name is read from the file and lacks the " (Orv)" of the embedded
    // entry.
    ASSERT_EQ(catalogue.size(), 10u);
    EXPECT_EQ(catalogue[9].name, "Anton");
    EXPECT_EQ(catalogue[9].path, folder + "\\" + kOmegaFont);
    // This entry has a path and no data, so loadFont reads the file. The cached font keeps its own
    // bytes and survives the removal of the folder.
    EXPECT_TRUE(text::loadFont(catalogue[9]).ok);
}

TEST(WindowsUserFolders, CandidatesKeepNamesOutsideTheCodePage) {
    ScratchFolder scratch;
    const std::wstring oneDrive = wide(scratch.path());
    ScopedVariable set(L"OneDrive", oneDrive.c_str());
    const std::string documents = platform::documentsFolder();
    // The order is part of the check: the shell's documents folder, then OneDrive, then the two
    // variables below, which add nothing when unset or empty.
    std::vector<std::string> expected = {documents + "\\OrvFX\\", scratch.path() + "\\Documents\\OrvFX\\"};
    for (const char* name : {"USERPROFILE", "PUBLIC"})
        if (std::optional<std::string> base = platform::environment(name); base && !base->empty())
            expected.push_back(*base + "\\Documents\\OrvFX\\");
    EXPECT_EQ(fx::userFolders(), expected);

    // A logo there is found by the same calls the logo search makes.
    ASSERT_TRUE(CreateDirectoryW(wide(scratch.path() + "\\Documents").c_str(), nullptr));
    // CreateDirectoryW makes one level at a time, so "Documents" had to be created first.
    ASSERT_TRUE(CreateDirectoryW(wide(expected[1]).c_str(), nullptr));
    ASSERT_TRUE(writeFile(expected[1] + "logo.png", "png", 3));
    EXPECT_TRUE(platform::fileStatus(expected[1] + "logo.png").has_value());
}

TEST(WindowsContext, NoGLContextIsCurrentOnAPlainThread) { EXPECT_EQ(platform::currentGLContext(), nullptr); }

}  // namespace
